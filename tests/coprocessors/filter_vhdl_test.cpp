// The filters' VHDL text: the text helpers, the declarations with the coefficient constants,
// and the statements of one filter line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "base/Coptions.h"
#include "ui/Lines.h"

namespace {

// Makes a record that holds what the generated text depends on: name, widths and N. Coefficients
// keep the values of a fresh SFilter until the test sets them. The name is appended to "filter" in
// the text, so "F" gives identifiers such as filterFinm.
std::unique_ptr<SFilter> Record(const std::string& name, std::int32_t m, std::int32_t e, std::int32_t n) {
    auto r = std::make_unique<SFilter>();
    r->SetName(name);
    // This string ends the clock's name in the text: "d" is why the registers expected below are
    // clocked by tv_clk_d.
    r->SetFreq("d");
    r->mantissaBits = m;
    r->exponentBits = e;
    r->size = n;
    return r;
}

// The list is not const here because writing the declarations also makes the test runs and stores
// their results in the records, where a test can read them afterwards.
std::vector<std::string> Declarations(CFilters& list) {
    ui::Lines memo;
    list.WriteVhdlDeclarations(memo);
    return memo.All();
}

// Returns the statement text for one processor data width. The list is const: the writer takes the
// names and widths from the records and refers to the coefficients by the names of their
// constants, so no test run has to come first.
std::vector<std::string> Body(const CFilters& list, std::int32_t width) {
    // The writer is given no width, it reads the global Options. They are therefore set before the
    // call and put back to the defaults after it, so that one test's width does not reach the
    // next.
    Options = COptions({{COptions::kChip, 1}, {COptions::kSign, 1}, {COptions::kDataWidth, width}});
    ui::Lines memo;
    list.WriteVhdlBody(memo);
    Options = COptions();
    return memo.All();
}

// Cuts an expected text into lines without their newlines. Every line, the last one included, must
// end in a newline: the last step then lands exactly on text.size() and the loop ends without
// adding an empty line. The raw strings passed in close on a line of their own for this reason.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Compares two texts line by line, so that a failure names the first line that differs.
void ExpectLines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    // Only the common part is compared here, so a text that is too short or too long is not read
    // past its end. A mismatch leaves this helper at once, but the calling test goes on with its
    // next statement.
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    // Reached only when the common lines agree; it catches lines missing from or added to the end.
    EXPECT_EQ(got.size(), want.size());
}

// Looks for a whole line, not a part of one: indentation, doubled or missing blanks and trailing
// blanks all count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(FilterVhdlText, NoFilterNoText) {
    CFilters list;
    EXPECT_TRUE(Declarations(list).empty());
    EXPECT_TRUE(Body(list, 16).empty());
}

// The compile skips a filter without a name and makes it no port: it has no VHDL, though
// its test run is made.
TEST(FilterVhdlText, FiltersWithoutANameAreLeftOut) {
    // The list puts nameless filters before, between and after a named one, so that leaving them
    // out cannot depend on the position.
    CFilters list;
    list.Insert(0, *Record("", 8, 8, 2));
    list.Insert(1, *Record("G", 8, 8, 2));
    // A name of blanks alone counts as no name.
    list.Insert(2, *Record("   ", 8, 8, 2));
    auto r = Record("", 8, 8, 2);
    r->offset = 3;
    r->b[0] = 1;
    list.Insert(3, *r);
    const std::vector<std::string> decl = Declarations(list), body = Body(list, 16);
    // 31 lines are exactly one filter with two taps: 13 lines that do not depend on N and 9 for
    // each tap, 13 + 9 * 2. A single line from a nameless filter would change the count.
    EXPECT_EQ(decl.size(), 31u);
    EXPECT_EQ(decl[0], "   signal filterGinm, filterGoutm : std_logic_vector(6 downto 0);");
    EXPECT_EQ(body[0], "--FiltersfilterG");
    // The search starts at position 1, so it accepts a header at the start of a line and rejects
    // one inside it. The count that follows deals with the headers that stand alone.
    for (const std::string& l : body) EXPECT_EQ(l.find("--Filtersfilter", 1), std::string::npos) << l;
    EXPECT_EQ(std::count(body.begin(), body.end(), "--FiltersfilterG"), 1);
    // The input is the constant 3 and b[0] is 1, so the hardware trace starts with 3. The run was
    // made while the declarations were written, although this record gave them no line.
    EXPECT_EQ(list.Get(3).samples[2][0], 3);
}

TEST(FilterVhdlText, DeclarationsOfOneFilter) {
    auto r = Record("F", 8, 8, 2);
    // The a coefficients reach the constants with their sign turned, so that the filter can add
    // every product. a[1] = -0.25 becomes +0.25, and a[0] = 1 becomes -1 with sign '1'; the b
    // coefficients keep their sign.
    r->b[0] = 1.0, r->b[1] = 0.5, r->a[0] = 1, r->a[1] = -0.25;
    CFilters list;
    list.Insert(0, *r);
    // Stale quantised coefficients: the declarations run the test run first.
    const std::vector<std::string> got = Declarations(list);
    // With M = 8 a mantissa has 7 bits, a product of two has 14, and a sum has 8 to hold the
    // carry. A constant's value is mantissa / 128 * 2^exponent: 1.0 is 64 with exponent 1, 0.5 is
    // 64 with exponent 0, and 0.25 is 64 with exponent -1, written as "11111111" in 8-bit two's
    // complement.
    ExpectLines(got, Split(R"(   signal filterFinm, filterFoutm : std_logic_vector(6 downto 0);
   signal filterFinp : std_logic_vector(7 downto 0);
   signal filterFinz, filterFoutz : std_logic;
   signal filterFaddm1, filterFaddm2, filterFaddm3, filterFaddm4, filterFaddm5, filterFaddm7, filterFaddm : std_logic_vector(6 downto 0);
   signal filterFaddm6, filterFaddm61, filterFaddm62, filterFaddm8 : std_logic_vector(7 downto 0);
   signal filterFaddp1, filterFaddp2, filterFaddp3, filterFaddp : std_logic_vector(7 downto 0);
   signal filterFaddpbm, filterFaddz1, filterFaddz2, filterFaddz3, filterFaddz4, filterFaddz : std_logic;
   signal filterFmulm1 : std_logic_vector(13 downto 0);
   signal filterFmulmi1, filterFmulmi2, filterFmulm2, filterFmulm : std_logic_vector(6 downto 0);
   signal filterFmulpi1, filterFmulpi2, filterFmulp1, filterFmulp2, filterFmulp : std_logic_vector(7 downto 0);
   signal filterFmulzi1, filterFmulzi2, filterFmulz : std_logic;
   constant filterFam1 : std_logic_vector(6 downto 0) := "1000000";
   constant filterFaz1 : std_logic := '1';
   constant filterFap1 : std_logic_vector(7 downto 0) := "00000001";
   constant filterFbm1 : std_logic_vector(6 downto 0) := "1000000";
   constant filterFbz1 : std_logic := '0';
   constant filterFbp1 : std_logic_vector(7 downto 0) := "00000001";
   signal filterFxm1, filterFym1 : std_logic_vector(6 downto 0);
   signal filterFxz1, filterFyz1 : std_logic;
   signal filterFxp1, filterFyp1 : std_logic_vector(7 downto 0);
   constant filterFam2 : std_logic_vector(6 downto 0) := "1000000";
   constant filterFaz2 : std_logic := '0';
   constant filterFap2 : std_logic_vector(7 downto 0) := "11111111";
   constant filterFbm2 : std_logic_vector(6 downto 0) := "1000000";
   constant filterFbz2 : std_logic := '0';
   constant filterFbp2 : std_logic_vector(7 downto 0) := "00000000";
   signal filterFxm2, filterFym2 : std_logic_vector(6 downto 0);
   signal filterFxz2, filterFyz2 : std_logic;
   signal filterFxp2, filterFyp2 : std_logic_vector(7 downto 0);
   signal filterFbeg, filterFwork, filterFwork_end : std_logic;
   signal filterFst : std_logic_vector(1 downto 0);
)"));
    // The record took the test run's results.
    EXPECT_FALSE(list.Get(0).quantNegA[0].positive);
    // 0.5 is half of 2^(M-1) = 128, hence 64 with exponent 0.
    EXPECT_EQ(list.Get(0).quantB[1].mantissa, 64);
}

TEST(FilterVhdlText, EachFilterInItsOwnFormat) {
    // The number format is static state of CDataFilter, shared by all filters. Three different
    // formats in one list show that it is set anew for each filter before its literals are
    // written; a format left over from the filter before would give literals of the wrong length.
    CFilters list;
    list.Insert(0, *Record("A", 8, 6, 16));
    list.Insert(1, *Record("B", 20, 12, 17));
    auto r = Record("C", 32, 30, 32);
    // 1.5 is 0.75 * 2, so the mantissa starts with the bits 11 and the exponent is 1. The sign
    // stays '1' because b is not negated. Using the last tap also checks that the constants are
    // numbered from 1: b[31] is filterCbm32.
    r->b[31] = -1.5;
    list.Insert(2, *r);
    const std::vector<std::string> got = Declarations(list);
    // The 13 lines that do not depend on N for each of three filters, and 9 for each of the 65
    // taps: 39 + 585 = 624.
    EXPECT_EQ(got.size(), static_cast<std::size_t>(3 * 13 + 9 * (16 + 17 + 32)));
    EXPECT_TRUE(Has(got, "   constant filterAbm16 : std_logic_vector(6 downto 0) := \"0000000\";"));
    EXPECT_TRUE(Has(got, "   constant filterAap16 : std_logic_vector(5 downto 0) := \"000000\";"));
    EXPECT_TRUE(Has(got, "   signal filterAst : std_logic_vector(4 downto 0);"));
    EXPECT_TRUE(Has(got, "   constant filterBbm17 : std_logic_vector(18 downto 0) := \"0000000000000000000\";"));
    EXPECT_TRUE(Has(got, "   signal filterBst : std_logic_vector(5 downto 0);"));
    // The product of two 31-bit mantissas needs 62 bits, the widest signal of the widest format.
    EXPECT_TRUE(Has(got, "   signal filterCmulm1 : std_logic_vector(61 downto 0);"));
    EXPECT_TRUE(Has(got, "   constant filterCbm32 : std_logic_vector(30 downto 0) := \"1100000000000000000000000000000\";"));
    EXPECT_TRUE(Has(got, "   constant filterCbz32 : std_logic := '1';"));
    EXPECT_TRUE(Has(got, "   constant filterCbp32 : std_logic_vector(29 downto 0) := \"000000000000000000000000000001\";"));
}

TEST(FilterVhdlText, StepCounterWidth) {
    // A run takes 2N steps, numbered 0 to 2N - 1, and the counter must hold the last number. N = 4
    // ends at 7 and needs 3 bits; N = 5 ends at 9 and needs 4. The cases stand on both sides of
    // the powers of two, where the width changes.
    struct {
        std::int32_t n;
        const char* range;
    } cases[] = {{2, "(1 downto 0)"}, {3, "(2 downto 0)"}, {4, "(2 downto 0)"}, {5, "(3 downto 0)"},
                 {8, "(3 downto 0)"}, {9, "(4 downto 0)"}, {16, "(4 downto 0)"}, {17, "(5 downto 0)"},
                 {32, "(5 downto 0)"}};
    for (const auto& c : cases) {
        CFilters list;
        list.Insert(0, *Record("F", 8, 8, c.n));
        // The step counter is the last declaration of a filter, so back() finds it whatever N is.
        EXPECT_EQ(Declarations(list).back(), std::string("   signal filterFst : std_logic_vector") + c.range + ";")
            << c.n;
    }
}

// The whole statement text of one filter with M = 8, E = 8, N = 2 on a 16-bit processor.
TEST(FilterVhdlText, StatementsOfOneFilter) {
    // The first statements convert. An input becomes sign and magnitude with the fixed exponent 7
    // = M - 1, not normalised: 5 is mantissa 5, exponent 7. Zero gets exponent 0 instead. The
    // output is read from filterFym2 by shifting right by 7 minus the exponent: 3 is held as 96
    // with exponent 2, and its top two bits give 3. Exponents outside 1 to 7 give 0. The output's
    // sign is cleared when the shifted mantissa is zero, so that no negative zero leaves the
    // filter.
    CFilters list;
    // The last y register is also the accumulator. Step 00 saves the previous output to y1 and
    // clears y2 on the same edge, which works because both read the values from before it. Step 01
    // adds b2 * x1 and loads the input into x2, step 10 adds a2 * y1, step 11 adds b1 * x2 and
    // ends the run. x1 takes x2 at step 10, not at step 01: on that earlier edge x2 still holds
    // the old sample.
    list.Insert(0, *Record("F", 8, 8, 2));
    // The adder compares exponents with the inverted sign bit in front, so that an unsigned
    // comparison orders signed values. It shifts the operand with the smaller exponent right, adds
    // or subtracts the magnitudes and normalises: 96 - 80 = 16 has bit 4 on top, moves up by 2 to
    // 64, and the exponent drops by 2. The multiplier takes 7 bits from the top one of the
    // product: 1.0 * 0.5 is 64 * 64 = 4096, bit 12 is on top, bits 12 to 6 give 64, and the
    // exponent is 1 + 0 - 1 = 0.
    ExpectLines(Body(list, 16), Split(R"(--FiltersfilterF
  filterFinz <= F_out(15);
  with filterFinz select filterFinm <= F_out(6 downto 0) when '0', ((not F_out(6 downto 0))+"0000001") when others;
  with F_out select filterFinp <= (others=>'0') when "0000000000000000", "00000111" when others;
  with filterFyp2 select filterFoutm <= filterFym2 when "00000111", 
    '0'&filterFym2(6 downto 1) when "00000110", "00"&filterFym2(6 downto 2) when "00000101", "000"&filterFym2(6 downto 3) when "00000100", "0000"&filterFym2(6 downto 4) when "00000011", "00000"&filterFym2(6 downto 5) when "00000010", "000000"&filterFym2(6) when "00000001", "0000000" when others;
  with filterFoutm select filterFoutz <= '0' when "0000000", filterFyz2 when others;
  with filterFoutz select F_in(14 downto 0) <= "00000000" & filterFoutm when '0', ((not ("00000000" & filterFoutm))+ "0000001") when others;
  F_in(15) <= filterFoutz;
  filterFaddpbm <= '1' when ((not filterFmulp(7)&filterFmulp) > (not filterFyp2(7) & filterFyp2)) else '0';
p_addinfilterF: process (filterFaddpbm, filterFmulm, filterFmulp, filterFmulz, filterFym2, filterFyp2, filterFyz2) begin
  if filterFaddpbm = '1' then filterFaddm1 <= filterFmulm; filterFaddp1 <= filterFmulp; filterFaddz1 <= filterFmulz;
    filterFaddm2 <= filterFym2; filterFaddp2 <= filterFyp2; filterFaddz2 <= filterFyz2;
  else filterFaddm2 <= filterFmulm; filterFaddp2 <= filterFmulp; filterFaddz2 <= filterFmulz;
    filterFaddm1 <= filterFym2; filterFaddp1 <= filterFyp2; filterFaddz1 <= filterFyz2;
  end if;
end process;
  filterFaddp3 <= filterFaddp1 - filterFaddp2;
p_add1filterF: process (filterFaddp3, filterFaddm2) begin
  case filterFaddp3 is
    when "00000110" => filterFaddm3 <= "000000" & filterFaddm2(6);
    when "00000101" => filterFaddm3 <= "00000" & filterFaddm2(6 downto 5);
    when "00000100" => filterFaddm3 <= "0000" & filterFaddm2(6 downto 4);
    when "00000011" => filterFaddm3 <= "000" & filterFaddm2(6 downto 3);
    when "00000010" => filterFaddm3 <= "00" & filterFaddm2(6 downto 2);
    when "00000001" => filterFaddm3 <= '0' & filterFaddm2(6 downto 1);
    when "00000000" => filterFaddm3 <= filterFaddm2;
    when others => filterFaddm3 <= (others => '0');
    end case;
end process;
  filterFaddz3 <= '0' when filterFaddm3 = "0000000" else filterFaddz2;
p_add2filterF: process (filterFaddm1, filterFaddm3, filterFaddz1, filterFaddz3) begin
  if filterFaddm1 > filterFaddm3 then filterFaddm4 <= filterFaddm1; filterFaddm5 <= filterFaddm3; filterFaddz4 <= filterFaddz1;
  else filterFaddm4 <= filterFaddm3; filterFaddm5 <= filterFaddm1; filterFaddz4 <= filterFaddz3; end if;
end process;
  filterFaddm61 <= '0'&filterFaddm4;
  filterFaddm62 <= '0'&filterFaddm5;
  filterFaddm6 <= filterFaddm61 + filterFaddm62;
  filterFaddm7 <= filterFaddm4 - filterFaddm5;
  filterFaddm8 <= filterFaddm6 when filterFaddz1 = filterFaddz3 else '0' & filterFaddm7;
p_addfilterF: process (filterFaddm8, filterFaddz4,filterFaddp1) begin
  if filterFaddm8 = "0000000" then
    filterFaddz <= '0';
    filterFaddm <= (others => '0');
    filterFaddp <= (others => '0');
  else
    filterFaddz <= filterFaddz4;
    if filterFaddm8(7) = '1' then filterFaddm <= filterFaddm8(7 downto 1); filterFaddp <= filterFaddp1 + "00000001";
    else if filterFaddm8(6) = '1' then filterFaddm <= filterFaddm8(6 downto 0); filterFaddp <= filterFaddp1;
    else if filterFaddm8(5) = '1' then filterFaddm <= filterFaddm8(5 downto 0)&'0'; filterFaddp <= filterFaddp1 - "00000001";
    else if filterFaddm8(4) = '1' then filterFaddm <= filterFaddm8(4 downto 0)&"00"; filterFaddp <= filterFaddp1 - "00000010";
    else if filterFaddm8(3) = '1' then filterFaddm <= filterFaddm8(3 downto 0)&"000"; filterFaddp <= filterFaddp1 - "00000011";
    else if filterFaddm8(2) = '1' then filterFaddm <= filterFaddm8(2 downto 0)&"0000"; filterFaddp <= filterFaddp1 - "00000100";
    else if filterFaddm8(1) = '1' then filterFaddm <= filterFaddm8(1 downto 0)&"00000"; filterFaddp <= filterFaddp1 - "00000101";
    else filterFaddm <= filterFaddm8(0)&"000000"; filterFaddp <= filterFaddp1 - "00000110";
    end if; end if; end if; end if; end if; end if; end if; 
  end if;
end process;
p_mulinfilterF: process (filterFxm1, filterFxp1, filterFxz1, filterFym1, filterFyp1, filterFyz1, filterFxm2, filterFxp2, filterFxz2, filterFym2, filterFyp2, filterFyz2, filterFst) begin
  case filterFst is
    when "01" => filterFmulmi1 <= filterFbm2; filterFmulpi1 <=filterFbp2; filterFmulzi1 <= filterFbz2; filterFmulmi2 <= filterFxm1; filterFmulpi2 <= filterFxp1; filterFmulzi2 <= filterFxz1;
    when "10" => filterFmulmi1 <= filterFam2; filterFmulpi1 <= filterFap2; filterFmulzi1 <= filterFaz2; filterFmulmi2 <= filterFym1; filterFmulpi2 <= filterFyp1; filterFmulzi2 <= filterFyz1;
    when others => filterFmulmi1 <= filterFbm1; filterFmulpi1 <= filterFbp1; filterFmulzi1 <= filterFbz1; filterFmulmi2 <= filterFxm2; filterFmulpi2 <= filterFxp2; filterFmulzi2 <= filterFxz2;
    end case;
end process;
  filterFmulm1 <= filterFmulmi1 * filterFmulmi2;
  filterFmulp1 <= filterFmulpi1 + filterFmulpi2;
p_mul1filterF: process (filterFmulm1, filterFmulm2, filterFmulp2) begin
  if filterFmulm1(13) = '1' then filterFmulm2 <= filterFmulm1(13 downto 7); filterFmulp2 <= "00000000";
  else if filterFmulm1(12) = '1' then filterFmulm2 <= filterFmulm1(12 downto 6); filterFmulp2 <= "00000001";
  else if filterFmulm1(11) = '1' then filterFmulm2 <= filterFmulm1(11 downto 5); filterFmulp2 <= "00000010";
  else if filterFmulm1(10) = '1' then filterFmulm2 <= filterFmulm1(10 downto 4); filterFmulp2 <= "00000011";
  else if filterFmulm1(9) = '1' then filterFmulm2 <= filterFmulm1(9 downto 3); filterFmulp2 <= "00000100";
  else if filterFmulm1(8) = '1' then filterFmulm2 <= filterFmulm1(8 downto 2); filterFmulp2 <= "00000101";
  else if filterFmulm1(7) = '1' then filterFmulm2 <= filterFmulm1(7 downto 1); filterFmulp2 <= "00000110";
  else filterFmulm2 <= filterFmulm1(6 downto 0); filterFmulp2 <= "00000111";
  end if; end if; end if; end if; end if; end if; end if; 
end process;
p_mulfilterF: process (filterFmulm2, filterFmulzi1, filterFmulzi2,filterFmulp1, filterFmulp2) begin
  if filterFmulm2 = "0000000" then
    filterFmulz <= '0';
    filterFmulm <= (others => '0');
    filterFmulp <= (others => '0');
  else
    filterFmulz <= filterFmulzi1 xor filterFmulzi2;
    filterFmulm <= filterFmulm2;
    filterFmulp <= filterFmulp1 - filterFmulp2;
  end if;
end process;
p_regxfilterF_1: process (tv_clk_d, tv_rst) begin
  if tv_rst = '1' then filterFxm1 <= (others=>'0'); filterFxp1 <= (others=>'0'); filterFxz1 <= '0';
  else if tv_clk_d = '1' and tv_clk_d'event then if filterFwork='1' and filterFst="10" then
    filterFxm1 <= filterFxm2; filterFxp1 <= filterFxp2; filterFxz1 <= filterFxz2;
  end if; end if; end if;
end process;
p_regyfilterF_1: process (tv_clk_d, tv_rst) begin
  if tv_rst = '1' then filterFym1 <= (others=>'0'); filterFyp1 <= (others=>'0'); filterFyz1 <= '0';
  else if tv_clk_d = '1' and tv_clk_d'event then if filterFwork='1' and filterFst="00" then
    filterFym1 <= filterFym2; filterFyp1 <= filterFyp2; filterFyz1 <= filterFyz2;
  end if; end if; end if;
end process;
p_regxfilterF_2: process (tv_clk_d, tv_rst) begin
  if tv_rst = '1' then filterFxm2 <= (others=>'0'); filterFxp2 <= (others=>'0'); filterFxz2 <= '0';
  else if tv_clk_d = '1' and tv_clk_d'event then if filterFwork='1' and filterFst="01" then
    filterFxm2 <= filterFinm; filterFxp2 <= filterFinp; filterFxz2 <= filterFinz;
  end if; end if; end if;
end process;
p_regyfilterF_2: process (tv_clk_d, tv_rst) begin
  if tv_rst = '1' then filterFym2 <= (others=>'0'); filterFyp2 <= (others=>'0'); filterFyz2 <= '0';
  else if tv_clk_d = '1' and tv_clk_d'event then if filterFwork='1' then
    if filterFst="00" then filterFym2 <= "0000000"; filterFyp2 <= "00000000"; filterFyz2 <= '0';else filterFym2 <= filterFaddm; filterFyp2 <= filterFaddp; filterFyz2 <= filterFaddz; end if;
  end if; end if; end if;
end process;
p_begfilterF: process (F_out_irq, filterFwork_end, tv_rst) begin
  if tv_rst = '1' or filterFwork_end = '1' then filterFbeg <= '0';
  else if F_out_irq = '1' and F_out_irq'event then
    filterFbeg <= '1';
  end if; end if;
end process;
p_workfilterF: process (tv_clk_d, filterFwork_end, tv_rst) begin
  if tv_rst = '1' or filterFwork_end = '1' then filterFwork <= '0';
  else if tv_clk_d = '1' and tv_clk_d'event then
    if filterFbeg = '1' then filterFwork <= '1'; end if;
  end if; end if;
end process;
p_work_endfilterF: process (tv_clk_d, filterFwork) begin
  if filterFwork = '0' then filterFwork_end <= '0';
  else if tv_clk_d = '1' and tv_clk_d'event then
    if filterFst = "11" then filterFwork_end <= '1'; end if;
  end if; end if;
end process;
p_stfilterF: process (tv_clk_d, filterFwork) begin
  if filterFwork = '0' then filterFst <= (others => '0');
  else if tv_clk_d = '1' and tv_clk_d'event then
    filterFst <= filterFst + 1;
  end if; end if;
end process;
)"));
}

// The converters' lines for the data widths around the mantissa width.
TEST(FilterVhdlText, ConvertersForEachDataWidth) {
    // w is the data width and m the mantissa width; w - 1 value bits meet m - 1 mantissa bits. The
    // wider side is filled with zeros: 16 against 8 puts 15 - 7 = 8 of them before the output, 3
    // against 8 puts 7 - 2 = 5 before the input. A single digit is written as a character, '0' or
    // '1', not as a string, which is why widths one apart and the smallest widths have cases of
    // their own.
    struct {
        std::int32_t w, m;
        const char *in, *out;
    } cases[] = {
        {16, 8,
         "  with filterFinz select filterFinm <= F_out(6 downto 0) when '0', ((not F_out(6 downto 0))+\"0000001\") when others;",
         "  with filterFoutz select F_in(14 downto 0) <= \"00000000\" & filterFoutm when '0', ((not (\"00000000\" & filterFoutm))+ \"0000001\") when others;"},
        {9, 8,
         "  with filterFinz select filterFinm <= F_out(6 downto 0) when '0', ((not F_out(6 downto 0))+\"0000001\") when others;",
         "  with filterFoutz select F_in(7 downto 0) <= '0' & filterFoutm when '0', ((not ('0' & filterFoutm))+ \"0000001\") when others;"},
        {8, 8,
         "  with filterFinz select filterFinm <= F_out(6 downto 0) when '0', ((not F_out(6 downto 0))+\"0000001\") when others;",
         "  with filterFoutz select F_in(6 downto 0) <= filterFoutm(6 downto 0) when '0', ((not filterFoutm(6 downto 0))+ \"000001\") when others;"},
        {8, 16,
         "  with filterFinz select filterFinm <= \"00000000\" & F_out(6 downto 0) when '0', ((\"00000000\" & (not F_out(6 downto 0)))+\"0000001\") when others;",
         "  with filterFoutz select F_in(6 downto 0) <= filterFoutm(6 downto 0) when '0', ((not filterFoutm(6 downto 0))+ \"000001\") when others;"},
        {3, 8,
         "  with filterFinz select filterFinm <= \"00000\" & F_out(1 downto 0) when '0', ((\"00000\" & (not F_out(1 downto 0)))+\"01\") when others;",
         "  with filterFoutz select F_in(1 downto 0) <= filterFoutm(1 downto 0) when '0', ((not filterFoutm(1 downto 0))+ '1') when others;"},
        // Two bits: one value bit, whose two's complement is itself.
        {2, 8,
         "  with filterFinz select filterFinm <= \"000000\" & F_out(0 downto 0) when '0', ((\"000000\" & (not F_out(0 downto 0)))+'1') when others;",
         "  F_in(0) <= filterFoutm(0);"},
    };
    for (const auto& c : cases) {
        CFilters list;
        list.Insert(0, *Record("F", c.m, 8, 2));
        const std::vector<std::string> got = Body(list, c.w);
        // The converters open the filter's text in a fixed order, so their lines are found by
        // index: 1 is the input's sign, 2 its magnitude, 7 the output's value bits and 8 the
        // output's sign. A list with one filter keeps these places valid for every case.
        EXPECT_EQ(got[2], c.in) << c.w << " " << c.m;
        EXPECT_EQ(got[7], c.out) << c.w << " " << c.m;
        EXPECT_EQ(got[1], "  filterFinz <= F_out(" + std::to_string(c.w - 1) + ");");
        EXPECT_EQ(got[8], "  F_in(" + std::to_string(c.w - 1) + ") <= filterFoutz;");
    }
    // One bit: the port's signals are single bits and there are no value bits.
    CFilters list;
    // A one-bit signed port carries only a sign: '0' is 0 and '1' is -1. The magnitude is
    // therefore a constant, 0 or 1, chosen by that bit.
    list.Insert(0, *Record("F", 8, 8, 2));
    const std::vector<std::string> got = Body(list, 1);
    EXPECT_EQ(got[1], "  filterFinz <= F_out;");
    EXPECT_EQ(got[2], "  with filterFinz select filterFinm <= \"0000000\" when '0', \"0000001\" when others;");
    EXPECT_EQ(got[3], "  with F_out select filterFinp <= (others=>'0') when '0', \"00000111\" when others;");
    // With no value bits the sign assignment is the whole output, and it takes the place that the
    // value bits have at wider widths.
    EXPECT_EQ(got[7], "  F_in <= filterFoutz;");
}

TEST(FilterVhdlText, ScheduleOfThreeAndOfThirtyTwoTaps) {
    CFilters list;
    // Both filters go into one text, so this also shows that their names, step widths and last
    // steps stay apart.
    list.Insert(0, *Record("G", 8, 8, 3));
    list.Insert(1, *Record("H", 8, 8, 32));
    const std::vector<std::string> got = Body(list, 16);
    const std::string g = "filterG";
    // For j from 1 to N - 1, step 2j - 1 multiplies b(N+1-j) by x(j) and step 2j multiplies
    // a(N+1-j) by y(j); the oldest sample, x1, meets the highest coefficient. With N = 3, step 3
    // has j = 2 and uses b2 and x2. The last step, 2N - 1, falls to the others branch with b1 and
    // the newest sample. The missing blank after "<=" in the b lines belongs to the expected text.
    for (const std::string& line : std::vector<std::string>{
             "    when \"001\" => " + g + "mulmi1 <= " + g + "bm3; " + g + "mulpi1 <=" + g + "bp3; " + g + "mulzi1 <= " + g +
                 "bz3; " + g + "mulmi2 <= " + g + "xm1; " + g + "mulpi2 <= " + g + "xp1; " + g + "mulzi2 <= " + g + "xz1;",
             "    when \"010\" => " + g + "mulmi1 <= " + g + "am3; " + g + "mulpi1 <= " + g + "ap3; " + g + "mulzi1 <= " + g +
                 "az3; " + g + "mulmi2 <= " + g + "ym1; " + g + "mulpi2 <= " + g + "yp1; " + g + "mulzi2 <= " + g + "yz1;",
             "    when \"011\" => " + g + "mulmi1 <= " + g + "bm2; " + g + "mulpi1 <=" + g + "bp2; " + g + "mulzi1 <= " + g +
                 "bz2; " + g + "mulmi2 <= " + g + "xm2; " + g + "mulpi2 <= " + g + "xp2; " + g + "mulzi2 <= " + g + "xz2;",
             "    when \"100\" => " + g + "mulmi1 <= " + g + "am2; " + g + "mulpi1 <= " + g + "ap2; " + g + "mulzi1 <= " + g +
                 "az2; " + g + "mulmi2 <= " + g + "ym2; " + g + "mulpi2 <= " + g + "yp2; " + g + "mulzi2 <= " + g + "yz2;",
             "    when others => " + g + "mulmi1 <= " + g + "bm1; " + g + "mulpi1 <= " + g + "bp1; " + g + "mulzi1 <= " + g +
                 "bz1; " + g + "mulmi2 <= " + g + "xm3; " + g + "mulpi2 <= " + g + "xp3; " + g + "mulzi2 <= " + g + "xz3;",
             // x1 at step 1, x2 at step 3, x3 takes the input at step 1; y1 at step 2, y2 at step 0.
             "  else if tv_clk_d = '1' and tv_clk_d'event then if filterGwork='1' and filterGst=\"001\" then",
             "    filterGxm1 <= filterGxm2; filterGxp1 <= filterGxp2; filterGxz1 <= filterGxz2;",
             "  else if tv_clk_d = '1' and tv_clk_d'event then if filterGwork='1' and filterGst=\"011\" then",
             "    filterGxm3 <= filterGinm; filterGxp3 <= filterGinp; filterGxz3 <= filterGinz;",
             "    if filterGst = \"101\" then filterGwork_end <= '1'; end if;",
             "    if filterHst = \"111111\" then filterHwork_end <= '1'; end if;",
             "--FiltersfilterH",
         })
        EXPECT_TRUE(Has(got, line)) << line;
    // The history processes in their order: x1, y1, x2, y2, x3, y3, with their steps.
    std::vector<std::string> heads, steps;
    // Collects the register processes of G alone, as H writes its own under the same prefix. Their
    // order in the text is the order in these two lists.
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].rfind("p_reg", 0) == 0 && got[i].find("filterG") != std::string::npos) {
            heads.push_back(got[i].substr(0, got[i].find(':')));
            // A process's head is followed by its reset line and then by the line with the clock
            // edge and, where there is one, the step condition.
            const std::string& l = got[i + 2];
            std::size_t at = l.find("st=");
            // Five characters are the two quotes and the 3-bit step number of N = 3. A filter with
            // a wider counter would need a longer cut.
            steps.push_back(at == std::string::npos ? "" : l.substr(at + 3, 5));
        }
    // The x and y registers of one tap stand next to each other, from the oldest tap to the
    // newest.
    EXPECT_EQ(heads, (std::vector<std::string>{"p_regxfilterG_1", "p_regyfilterG_1", "p_regxfilterG_2", "p_regyfilterG_2",
                                               "p_regxfilterG_3", "p_regyfilterG_3"}));
    // The last entry is empty because y3, the accumulator, is written at every working step. y2
    // takes it at step 000, on the edge that clears it; a later step would save a partial sum of
    // the new output.
    EXPECT_EQ(steps, (std::vector<std::string>{"\"001\"", "\"010\"", "\"011\"", "\"000\"", "\"001\"", ""}));
    // 32 taps: 31 pairs of steps before the others line.
    EXPECT_TRUE(Has(got, "    when \"111110\" => filterHmulmi1 <= filterHam2; filterHmulpi1 <= filterHap2; filterHmulzi1 <= "
                         "filterHaz2; filterHmulmi2 <= filterHym31; filterHmulpi2 <= filterHyp31; filterHmulzi2 <= filterHyz31;"));
}

TEST(FilterVhdlText, ChainsFollowTheMantissaWidth) {
    CFilters list;
    list.Insert(0, *Record("F", 32, 30, 2));
    const std::vector<std::string> got = Body(list, 32);
    // The counters tell the chains apart by how their lines begin. The schedule also writes lines
    // that start with "    when ", so the shift cases are picked out by the signal they assign.
    std::size_t ifs = 0, elseIfs = 0, cases = 0;
    for (const std::string& l : got) {
        if (l.rfind("  if filterFmulm1(", 0) == 0) ++ifs;
        if (l.rfind("  else if filterFmulm1(", 0) == 0) ++elseIfs;
        if (l.rfind("    when ", 0) == 0 && l.find("filterFaddm3 <=") != std::string::npos) ++cases;
    }
    EXPECT_EQ(ifs, 1u);
    // With M = 32 the first test is for bit 61 and the 30 that follow are for bits 60 to 31. The
    // plain else takes the low 31 bits as they are, so a short product is not normalised.
    EXPECT_EQ(elseIfs, 30u);
    EXPECT_EQ(cases, 30u + 1 + 1);  // shifts 30 to 1, 0, others
    // A product with its top bit set needs no correction of the exponent, and each lower position
    // adds one to the amount taken off.
    EXPECT_TRUE(Has(got, "  if filterFmulm1(61) = '1' then filterFmulm2 <= filterFmulm1(61 downto 31); filterFmulp2 <= "
                         "\"000000000000000000000000000000\";"));
    // One "end if" for each of the 31 tests, all on one line with a blank at its end. The adder's
    // normalising chain closes with the same text, so finding the line once does not tell which of
    // the two wrote it.
    std::string closing = "  ";
    for (int i = 0; i < 31; ++i) closing += "end if; ";
    EXPECT_TRUE(Has(got, closing));
    // When the data is no wider than the mantissa, the one added to the output has w - 2 digits:
    // 30 here, 6 for 8 bits.
    EXPECT_TRUE(Has(got, "  with filterFoutz select F_in(30 downto 0) <= filterFoutm(30 downto 0) when '0', ((not "
                         "filterFoutm(30 downto 0))+ \"000000000000000000000000000001\") when others;"));
}

}  // namespace
