/*
 * Checks the VHDL text written by the interrupt controller and the clock dividers, comparing lines
 * down to the exact space. Most interrupt tests declare ports as rows, link a small program with
 * Build and then read the text from the global Irq; one fills Rom, Irq and StackReturn by hand
 * instead. The divider tests fill the global Div directly, and call BuildChains before reading
 * where one divider feeds another. Several tests also hand the result to GHDL and expect an empty
 * report.
 */
#include <string>
#include <vector>

#include "core/Ccommandforth.h"
#include "core/Cfunction.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/VhdlText.h"
#include "vhdl_build.h"

namespace tvrtest {
namespace {

using V = std::vector<std::string>;

// Takes a pointer to a const member so that both CIRQ writers share one path. The Lines object is
// new on each call, so the result holds only what that writer appended.
V Emit(void (CIRQ::*f)(ui::Lines&) const) {
    ui::Lines m;
    (Irq.*f)(m);
    return m.All();
}
V IrqDeclarations() { return Emit(&CIRQ::WriteVhdlDeclarations); }
V IrqBody() { return Emit(&CIRQ::WriteVhdlBody); }

// Matches a whole line, with its indentation and inner spaces; a line that merely contains the
// text does not count. Position is not checked, so tests that care about order compare the full
// vector.
bool Has(const V& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

using IrqVhdlTest = BuildTest;

// No source left: no controller, but a masking port the program uses still reads back what it
// last wrote, as in the model; unused, the link has dropped it and nothing is written.
TEST_F(IrqVhdlTest, NoSourceLeftWritesOnlyTheReadBackOfAMaskingPort) {
    struct Case {
        const char* program;
        V body;
    } cases[] = {
        {"a @ DROP irq_en @ DROP", {"   irq_en_in <= irq_en_out;"}},
        {"a @ DROP", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // The rows of the previous pass must go first, since the loop declares port a again for
        // each program.
        ClearRows();
        Port("a", "8", true, "IRQ_a", "1", false, false);  // no handler word
        Build({c.program});
        // The port names IRQ_a as its handler, but neither program defines that word, so the
        // source does not survive the link.
        EXPECT_EQ(Irq.GetSourceCount(), 0);
        EXPECT_TRUE(IrqDeclarations().empty());
        EXPECT_EQ(IrqBody(), c.body);
        EXPECT_EQ(GhdlOfLink(), "");
    }
}

// With a single source the run line and the number are plain std_logic, so their literals are '1'
// and '0' in single quotes. With more sources the run line becomes a vector.
TEST_F(IrqVhdlTest, OneSourceUsesSingleBits) {
    Port("a", "8", true, "IRQ_a", "1", false, false);
    Build({": IRQ_a a @ DROP ;", "a @ DROP"});
    ASSERT_EQ(Irq.GetSourceCount(), 1);
    ASSERT_EQ(StackReturn.GetTagBits(), 1);
    // Both sizes are read after Build, so the expected ranges follow the linked program instead of
    // fixing its size here.
    const int w = StackReturn.GetWidth();
    const int a = static_cast<int>(Rom.GetAddressBits());
    EXPECT_EQ(IrqDeclarations(), (V{"   signal IRQ_a : std_logic_vector(2 downto 0);",
                                    "   signal tv_irq_run_line, tv_irq_run_line_ok : std_logic;",
                                    "   signal tv_irq_run_number : std_logic;",
                                    "   signal tv_address_irq : std_logic_vector(" + std::to_string(a - 1) + " downto 0);"}));
    // The bits of IRQ_a form a chain: bit 0 is the latched request, bit 1 pending, bit 2 running.
    // Bit 0 moves to bit 1 at a clock edge, the run line then sets bit 2, and bit 2 clears bit 1
    // without waiting for the clock, which drops the run line again. A return clears bit 2 only if
    // the top bit of the return word, the one-bit tag, is 1; an ordinary return leaves it alone.
    EXPECT_EQ(IrqBody(),
              (V{"--так будут происходить прерывания"_cp,
                 "p_irq_state_IRQ_a: process (tv_rst, clk, IRQ_a(2)) begin",
                 "      if tv_rst = '1' or IRQ_a(2) = '1' then IRQ_a(1) <= '0';",
                 "      else if clk = '1' and clk'event then  if IRQ_a(0) = '1' then IRQ_a(1) <= '1'; end if; end if; end if;",
                 "   end process;",
                 "p_irq_run: process (clk) begin",
                 "      if clk = '1' and clk'event then",
                 "         if tv_rst = '1' or (tv_return = '1' and tv_stack_return(0)(" + std::to_string(w - 1) +
                     ") = '1') then IRQ_a(2) <= '0';",
                 "         else if tv_irq_run_line = '1' then IRQ_a(2) <= '1'; end if; end if; end if;",
                 "   end process;",
                 "   tv_irq_run_line <= IRQ_a(1);",
                 "   tv_irq_run_number <= ",
                 "      '1' when tv_irq_run_line = '1' else",
                 "      '0';",
                 "   with tv_irq_run_number select tv_address_irq <=",
                 "      " + vhdl::FormatBinary(Irq.GetVector(0), a) + " when '1',",
                 "      " + vhdl::FormatBinary(0, a) + " when others;"}));
    EXPECT_EQ(GhdlOfLink(), "");
}

// Priority 2 falls in the high class and 12 in the low one, so irq_en holds back both sources and
// irq_en_low only the second.
TEST_F(IrqVhdlTest, MaskingPortsAndPrioritiesShapeTheRunLines) {
    Port("a", "8", true, "IRQ_a", "2", false, false);
    Port("b", "8", true, "IRQ_b", "12", false, false);
    Build({": IRQ_a a @ DROP ;", ": IRQ_b b @ DROP ;", "irq_en @ irq_en_low @ DROP DROP"});
    V body = IrqBody();
    EXPECT_TRUE(Has(body, "   irq_en_low_in <= irq_en_low_out;"));
    EXPECT_TRUE(Has(body, "   irq_en_in <= irq_en_out;"));
    EXPECT_TRUE(Has(body, "   tv_irq_run_line(0) <= IRQ_a(1) and not irq_en_out;"));
    // The less urgent source waits while the other is pending or running. The line for source 0
    // has no term for IRQ_b, so it may interrupt b's handler.
    EXPECT_TRUE(Has(body, "   tv_irq_run_line(1) <= IRQ_b(1) and not irq_en_out and not irq_en_low_out and not IRQ_a(1) "
                          "and not IRQ_a(2);"));
    EXPECT_TRUE(Has(IrqDeclarations(), "   signal tv_irq_run_line: std_logic_vector(1 downto 0);"));
    EXPECT_EQ(GhdlOfLink(), "");

    // Only irq_en_low used: irq_en stays in the port list and reads back too, masking nothing.
    Build({": IRQ_a a @ DROP ;", ": IRQ_b b @ DROP ;", "1 irq_en_low !"});
    // This second Build uses the rows declared above, as ClearRows was not called in between.
    ASSERT_TRUE(Ports.Has("irq_en"));
    body = IrqBody();
    EXPECT_TRUE(Has(body, "   irq_en_in <= irq_en_out;"));
    EXPECT_TRUE(Has(body, "   tv_irq_run_line(0) <= IRQ_a(1);"));
    EXPECT_EQ(GhdlOfLink(), "");
}

// Between equal priorities declaration order decides: c waits only while d runs, whereas d also
// waits while c is pending. The less urgent e waits for both bits of both.
TEST_F(IrqVhdlTest, EqualPrioritiesAndThreeSourcesNumberedInTwoBits) {
    Port("c", "8", true, "IRQ_c", "5", false, false);
    Port("d", "8", true, "IRQ_d", "5", false, false);
    Port("e", "8", true, "IRQ_e", "7", false, false);
    Build({": IRQ_c c @ DROP ;", ": IRQ_d d @ DROP ;", ": IRQ_e e @ DROP ;", "c @ DROP"});
    // Three sources take the numbers 1 to 3 and 0 means no interrupt, so two bits are enough.
    ASSERT_EQ(StackReturn.GetTagBits(), 2);
    const int a = static_cast<int>(Rom.GetAddressBits());
    V body = IrqBody();
    EXPECT_TRUE(Has(body, "   tv_irq_run_line(0) <= IRQ_c(1) and not IRQ_d(2);"));
    EXPECT_TRUE(Has(body, "   tv_irq_run_line(1) <= IRQ_d(1) and not IRQ_c(1) and not IRQ_c(2);"));
    EXPECT_TRUE(Has(body, "   tv_irq_run_line(2) <= IRQ_e(1) and not IRQ_c(1) and not IRQ_d(1) and not IRQ_c(2) and "
                          "not IRQ_d(2);"));
    // Source i carries the number i + 1: source 0 is "01" and source 2 is "11". The same number
    // selects the handler's address.
    for (int i = 0; i < 3; ++i) {
        std::string n = vhdl::FormatBinary(static_cast<std::uint32_t>(i + 1), 2);
        EXPECT_TRUE(Has(body, "      " + n + " when tv_irq_run_line(" + std::to_string(i) + ") = '1' else"));
        EXPECT_TRUE(Has(body, "      " + vhdl::FormatBinary(Irq.GetVector(i), a) + " when " + n + ","));
    }
    // With no run line active the number is 0, and the address select then falls to its zero
    // default.
    EXPECT_TRUE(Has(body, "      \"00\";"));
    EXPECT_TRUE(Has(body, "      \"" + std::string(static_cast<std::size_t>(a), '0') + "\" when others;"));
    EXPECT_TRUE(Has(IrqDeclarations(), "   signal tv_irq_run_number : std_logic_vector(1 downto 0);"));
    EXPECT_EQ(GhdlOfLink(), "");
}

// A ROM of two words (the top-level code's RETURN and one handler's): the handler address is
// one bit, still a vector as the control unit reads it.
TEST_F(IrqVhdlTest, OneBitHandlerAddressIsAVector) {
    // Two functions of one command each take addresses 0 and 1, so one address bit suffices and
    // the handler's vector is 1.
    Rom.AddFunction(CFunction("main", {CCommandForth("RETURN", 2, "")}));
    Rom.AddFunction(CFunction("IRQ_x", {CCommandForth("RETURN", 2, "")}));
    ASSERT_EQ(Rom.GetAddressBits(), 1u);
    Irq.Add("IRQ_x", 1);
    // The functions must be in Rom by now: resolving looks up the handler by name and drops a
    // source that has none.
    Irq.ResolveVectors();
    // No link runs here, so the return stack's sizes are set by hand. Of the two bits the upper
    // one is the tag.
    StackReturn.SetWidth(2);
    StackReturn.SetTagBits(1);
    V decl = IrqDeclarations(), body = IrqBody();
    EXPECT_TRUE(Has(decl, "   signal tv_address_irq : std_logic_vector(0 downto 0);"));
    EXPECT_TRUE(Has(body, "      \"1\" when '1',"));
    EXPECT_TRUE(Has(body, "      \"0\" when others;"));
    if (GhdlAvailable()) {
        SCore core;
        core.addressBits = 0;
        // Must agree with the width given to StackReturn above, because the generated body tests
        // bit 1 of the return word.
        core.returnWidth = 2;
        EXPECT_EQ(Ghdl(core, {}, decl, body), "");
    }
}

// ---- dividers

V DivPins() {
    ui::Lines m;
    Div.WriteVhdlPorts(m);
    return m.All();
}
V DivDeclarations() {
    ui::Lines m;
    Div.WriteVhdlDeclarations(m);
    return m.All();
}
V DivBody() {
    ui::Lines m;
    Div.WriteVhdlBody(m);
    return m.All();
}

using DivVhdlTest = PeripheralsTest;

// Without dividers even the heading comment of the body is left out.
TEST_F(DivVhdlTest, NoDividersNoLines) {
    EXPECT_TRUE(DivPins().empty());
    EXPECT_TRUE(DivDeclarations().empty());
    EXPECT_TRUE(DivBody().empty());
}

// Ratio 1 needs no process, as the clock is passed straight through. Ratio 2 toggles on each
// rising edge of its source, so two source periods make one output period. Only a, added with the
// output flag, gets a pin.
TEST_F(DivVhdlTest, RatiosOneAndTwoWithAnOutputPin) {
    Div.Add("a", 1, true);
    Div.Add("b", 2, false);
    Div.BuildChains();  // b is chained to a, whose ratio is 1
    EXPECT_EQ(DivPins(), V{"           clk_a : out std_logic;"});
    EXPECT_EQ(DivDeclarations(), (V{"   signal tv_clk_a : std_logic;", "   signal tv_st_b : std_logic_vector(1 downto 0);",
                                    "   signal tv_clk_b : std_logic;"}));
    EXPECT_EQ(DivBody(), (V{"--делим частоту для внутренних и внешних потребностей"_cp,
                            "   clk_a <= tv_clk_a;",
                            "   tv_clk_a <= clk;",
                            "p_clk_b: process (tv_clk_a, tv_rst) begin",
                            "      if tv_rst = '1' then tv_clk_b <= '0'; else",
                            "      if tv_clk_a = '1' and tv_clk_a'event then tv_clk_b <= not tv_clk_b; end if; end if;",
                            "   end process;"}));
}

TEST_F(DivVhdlTest, EvenAndOddCountersAndAChainedQuarter) {
    Div.Add("f", 3, false);
    Div.AddQuarter("f");  // f4: ratio 12, chained to f with ratio 4
    Div.BuildChains();
    EXPECT_TRUE(DivPins().empty());
    EXPECT_EQ(DivDeclarations(), (V{"   signal tv_st_f : std_logic_vector(1 downto 0);",
                                    "   signal tv_clk_f, tv_clk_f_real : std_logic;",
                                    "   signal tv_st_f4 : std_logic_vector(1 downto 0);",
                                    "   signal tv_clk_f4 : std_logic;"}));
    EXPECT_EQ(DivBody(),
              (V{"--делим частоту для внутренних и внешних потребностей"_cp,
                 "p_st_f: process (tv_clk_f_real, tv_rst) begin",
                 "      if tv_rst = '1' then tv_st_f <= \"00\"; tv_clk_f <= '0';",
                 "      else if tv_clk_f_real = '1' and tv_clk_f_real'event then",
                 "         if tv_st_f = \"01\" then tv_st_f <= \"00\"; tv_clk_f <= not tv_clk_f; else tv_st_f <= tv_st_f + 1; "
                 "end if; end if; end if;",
                 "   end process;",
                 "   tv_clk_f_real <= tv_clk_f xor clk;",
                 "p_st_f4: process (tv_clk_f, tv_rst) begin",
                 "      if tv_rst = '1' then tv_st_f4 <= \"00\"; tv_clk_f4 <= '0';",
                 "      else if tv_clk_f = '1' and tv_clk_f'event then",
                 "         if tv_st_f4 = \"01\" then tv_st_f4 <= \"00\"; tv_clk_f4 <= not tv_clk_f4; else tv_st_f4 <= tv_st_f4 + 1; "
                 "end if; end if; end if;",
                 "   end process;"}));
}

// The last count is (ratio - 1) / 2 in whole numbers: 4 gives 1, 5 gives 2, 9 and 10 both give 4,
// and 40 gives 19, which needs five bits.
TEST_F(DivVhdlTest, CounterWidthAndLastValueByRatio) {
    struct Case {
        int ratio;
        const char* range;
        const char* last;
    } cases[] = {{4, "(1 downto 0)", "\"01\""}, {5, "(1 downto 0)", "\"10\""}, {9, "(2 downto 0)", "\"100\""},
                 {10, "(2 downto 0)", "\"100\""}, {40, "(4 downto 0)", "\"10011\""}};
    for (const auto& c : cases) {
        // The cases reuse the name x, so the divider of the previous case has to go first.
        Div.Clear();
        Div.Add("x", c.ratio, false);
        EXPECT_EQ(DivDeclarations()[0], std::string("   signal tv_st_x : std_logic_vector") + c.range + ";") << c.ratio;
        std::string head = std::string("         if tv_st_x = ") + c.last + " then tv_st_x <= ";
        // Index 4 is the comparing line, after the heading, the process line, the reset and the
        // clock edge. Using rfind from position 0 makes this a test of how the line begins.
        EXPECT_EQ(DivBody()[4].rfind(head, 0), 0u) << c.ratio << ": " << DivBody()[4];
    }
}

TEST_F(DivVhdlTest, TheDividersAnalyseInGhdl) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    int n = 0;
    // Names run from d0 to d7. Ratios 1, 4, 10 and 40 leave a remainder of 1 and so get an output
    // pin.
    for (int ratio : {1, 2, 3, 4, 5, 9, 10, 40}) Div.Add("d" + std::to_string(n++), ratio, ratio % 3 == 1);
    Div.AddQuarter("d2");
    // Comes after AddQuarter so that the quarter of d2, the ratio-3 divider, takes part in the
    // chaining.
    Div.BuildChains();
    SCore core;
    core.addressBits = 0;
    EXPECT_EQ(Ghdl(core, DivPins(), DivDeclarations(), DivBody()), "");
}

}  // namespace
}  // namespace tvrtest
