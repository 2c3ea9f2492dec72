// The VHDL text itself: literal helpers, block geometry and split, INIT layout, and the lines
// the emitters write for the cases worth checking by eye (GHDL checks that the rest works).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Ccommandforth.h"
#include "core/Cfunction.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "core/VhdlText.h"
#include "ui/Lines.h"
#include "vhdl/vhdl_fixture.h"

namespace tvrtest {
namespace {

std::string Q(const std::string& s) { return "\"" + s + "\""; }
std::string Z(int n) { return std::string(static_cast<std::size_t>(n), '0'); }

// All the INIT lines of one part at once, out[block][line], from the whole words in memory.
void BuildInitLines(const std::vector<std::uint32_t>& words, std::uint32_t offset, std::uint32_t partWidth,
                    std::uint32_t blocks, std::uint32_t lines, std::vector<std::vector<std::string>>& out) {
    std::size_t at = 0;
    vhdl::InitLines init([&] { return words[at++]; }, words.size(), offset, partWidth);
    out.assign(blocks, std::vector<std::string>(lines));
    char digits[64];
    for (auto& block : out)
        for (auto& line : block) {
            init.Next(digits);
            line.assign(digits, sizeof digits);
        }
}

int CountLines(const std::string& text, const std::string& line) {
    int n = 0;
    for (const std::string& l : SplitLines(text)) n += l == line;
    return n;
}

TEST(VhdlHelpers, LiteralsAndRanges) {
    EXPECT_EQ(vhdl::FormatBinary(5, 4), Q("0101"));
    EXPECT_EQ(vhdl::FormatBinary(1, 1), "'1'");
    EXPECT_EQ(vhdl::FormatBinary(6, 2), Q("10"));
    EXPECT_EQ(vhdl::FormatBinary(0xFFFFFFFFu, 3), Q("111"));  // higher bits dropped
    EXPECT_EQ(vhdl::FormatBinary(1, 0), "''");
    EXPECT_EQ(vhdl::FormatBinary(1, -3), "''");
    EXPECT_EQ(vhdl::FormatBinary(0x80000001u, 33), Q("0" + std::string("1") + Z(30) + "1"));
    EXPECT_EQ(vhdl::FormatRange(7, 7), "(7)");
    EXPECT_EQ(vhdl::FormatRange(7, 0), "(7 downto 0)");
    EXPECT_EQ(vhdl::FormatRange(-1, 0), "(-1 downto 0)");
    EXPECT_EQ(vhdl::FormatDownto(7, 7), "(7 downto 7)");
    EXPECT_EQ(vhdl::FormatZeros(1), "'0'");
    EXPECT_EQ(vhdl::FormatZeros(3), Q("000"));
    EXPECT_EQ(vhdl::FormatZeros(0), Q(""));
    EXPECT_EQ(vhdl::FormatZeros(-2), Q(""));
    EXPECT_EQ(vhdl::VectorZeros(1), Q("0"));
    EXPECT_EQ(vhdl::VectorZeros(3), Q("000"));
    // The filter emitters' literals are of the magnitude.
    struct {
        std::int32_t v, w;
        const char* want;
    } magnitudes[] = {
        {5, 4, "\"0101\""}, {-5, 4, "\"0101\""}, {0, 1, "'0'"}, {-1, 1, "'1'"}, {3, -2, "''"},
        {-2147483647 - 1, 32, "\"10000000000000000000000000000000\""},
        {-1, 34, "\"0000000000000000000000000000000001\""},
    };
    for (const auto& c : magnitudes) EXPECT_EQ(vhdl::FormatMagnitude(c.v, c.w), c.want) << c.v << "," << c.w;
}

TEST(VhdlHelpers, BlockGeometry) {
    struct {
        int chip, w;
        unsigned depth, bits;
    } cases[] = {{0, 1, 4096, 12}, {0, 16, 256, 8}, {0, 32, 512, 9}, {0, 3, 0, 0},
                 {1, 1, 16384, 14}, {1, 8, 2048, 11}, {1, 32, 512, 9}, {1, 3, 0, 0},
                 {2, 2, 8192, 13}, {2, 16, 1024, 10}, {2, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(vhdl::BlockDepth(c.chip, c.w), c.depth) << c.chip << " " << c.w;
        EXPECT_EQ(vhdl::BlockAddressBits(c.chip, c.w), c.bits) << c.chip << " " << c.w;
    }
    EXPECT_EQ(vhdl::Spartan6LowBits(1), 0u);
    EXPECT_EQ(vhdl::Spartan6LowBits(8), 3u);
    EXPECT_EQ(vhdl::Spartan6LowBits(32), 5u);
}

TEST(VhdlHelpers, SplitRule) {
    struct {
        bool ramb4;
        unsigned w, n, low, high;
    } cases[] = {
        {false, 9, 1024, 16, 0}, {false, 9, 1025, 8, 1}, {true, 9, 256, 16, 0}, {true, 9, 257, 8, 1},
        {false, 5, 2048, 8, 0},  {false, 6, 2049, 4, 2}, {true, 5, 513, 4, 1},   {false, 3, 1, 4, 0},
        {false, 12, 1025, 8, 4}, {false, 13, 9999, 16, 0}, {true, 17, 10, 16, 1}, {true, 22, 1, 16, 8},
        {true, 32, 1, 16, 16},   {false, 17, 512, 32, 0}, {false, 24, 513, 16, 8}, {false, 32, 99999, 32, 0},
    };
    for (const auto& c : cases) {
        unsigned low = 0, high = 0;
        vhdl::SplitWidths(c.ramb4, c.w, c.n, low, high);
        EXPECT_EQ(low, c.low) << c.ramb4 << " W=" << c.w << " N=" << c.n;
        EXPECT_EQ(high, c.high) << c.ramb4 << " W=" << c.w << " N=" << c.n;
    }
    unsigned low = 7, high = 7;
    vhdl::SplitWidths(false, 0, 10, low, high);
    vhdl::SplitWidths(false, 33, 10, low, high);
    EXPECT_EQ(low + high, 14u);  // widths outside 1 to 32 leave the split alone
    EXPECT_EQ(vhdl::BlockCount(4097, 2048), 3u);
    EXPECT_EQ(vhdl::BlockCount(0, 2048), 0u);
}

TEST(VhdlHelpers, InitLayout) {
    std::vector<std::vector<std::string>> out;
    // Three 4-bit cells 1, 2, 3: word 0 at the right end of line 0.
    BuildInitLines({1, 2, 3}, 0, 4, 1, 64, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 64u);
    EXPECT_EQ(out[0][0], Z(61) + "321");
    for (int k = 1; k < 64; ++k) EXPECT_EQ(out[0][k], Z(64));
    // The ROM image 09 23 38 of 8-bit words in a Spartan 2 block of 16 lines.
    BuildInitLines({0x09, 0x23, 0x38}, 0, 8, 1, 16, out);
    EXPECT_EQ(out[0][0], Z(58) + "382309");
    // Ten bits: the last group is short and becomes the top digit.
    BuildInitLines({0x1F, 0x1F}, 0, 5, 1, 16, out);
    EXPECT_EQ(out[0][0], Z(61) + "3FF");
    // A high part takes its own bits: bits 8 and up of 9-bit words.
    BuildInitLines({0x1FF, 0x0FF, 0x100}, 8, 1, 1, 64, out);
    EXPECT_EQ(out[0][0], Z(63) + "5");
    // Word 64 of 4-bit words opens line 1; 256 words of 16 bits fill a Spartan 2 block, the
    // next starts block 1.
    std::vector<std::uint32_t> words(65, 0);
    words[64] = 0xA;
    BuildInitLines(words, 0, 4, 1, 64, out);
    EXPECT_EQ(out[0][1], Z(63) + "A");
    std::vector<std::uint32_t> wide(257, 0);
    wide[256] = 0xBEEF;
    BuildInitLines(wide, 0, 16, 2, 16, out);
    EXPECT_EQ(out[1][0], Z(60) + "BEEF");
    EXPECT_EQ(out[0][15], Z(64));
}

// The ROM emitter on a hand-made program of two-word commands.
class RomText : public ::testing::Test {
protected:
    void SetUp() override { ResetModels(); }  // the RAM's component registry empty too
    void TearDown() override { ResetModels(); }
    // A ROM of `words` words: two-word commands (and one NOP for an odd count).
    static void Load(std::uint32_t words, std::uint32_t k1, std::uint32_t k2, std::int32_t chip) {
        Options = COptions({{COptions::kChip, chip}});
        Rom.Clear();
        std::vector<CCommandForth> body;
        for (std::uint32_t i = 0; i + 1 < words; i += 2) body.emplace_back("CALL x", 1, 0x123, "CALL");
        if (words % 2) body.emplace_back("NOP", 3, "NOP");
        Rom.AddFunction(CFunction("main", body));
        Rom.SetCommandWidths(k1, k2);
    }
    static std::string Text() {
        ui::Lines memo;
        Rom.WriteVhdlDeclarations(memo);
        Rom.WriteVhdlBody(memo);
        std::string t;
        for (const std::string& l : memo.All()) t += l + "\n";
        return t;
    }
};

TEST_F(RomText, Spartan3SingleBlockExample) {
    Load(600, 6, 11, 1);
    const std::string t = Text();
    for (const char* line :
         {"   signal tv_rom_a_low_0,tv_rom_b_low_0 : std_logic_vector(15 downto 0);",
          "   signal tv_rom_a_low_spartan6_0,tv_rom_b_low_spartan6_0 : std_logic_vector(31 downto 0);",
          "   component RAMB16_S18_S18", "   signal tv_rom_a, tv_rom_b : std_logic_vector(8 downto 0);",
          "   signal tv_rom : std_logic_vector(17 downto 0);", "   signal tv_kod1 : std_logic_vector(5 downto 0);",
          "   signal tv_kod2 : std_logic_vector(10 downto 0);", "tv_rom_0_0:RAMB16_S18_S18",
          "   generic map(INIT_A => X\"00000\", INIT_B => X\"00000\",", "           SSRA => '0', SSRB => '0',",
          "           ADDRA => tv_address_commands_next(9 downto 0), ADDRB => tv_address_commands_next1(9 downto 0),",
          "           DOA => tv_rom_a_low_0, DOB => tv_rom_b_low_0);", "   tv_rom_a <= tv_rom_a_low_0(8 downto 0);",
          "   tv_rom_b <= tv_rom_b_low_0(8 downto 0);", "   tv_rom <= tv_rom_a & tv_rom_b;",
          "   tv_kod1 <= tv_rom(17 downto 12);", "   tv_kod2 <= tv_rom(10 downto 0);"})
        EXPECT_TRUE(HasLine(t, line)) << line;
    EXPECT_EQ(CountLines(t, "       INITP_00 => X\"" + Z(64) + "\","), 1);
    EXPECT_TRUE(HasLine(t, "       INIT_3F => X\"" + Z(64) + "\")"));
    EXPECT_EQ(t.find("tv_rom_addr"), std::string::npos);
    // CALL 0x123 with k1 = 6, k2 = 11: P = 0x1123, words 0x008 and 0x123 of 9 bits each in a
    // 16-bit slot, word 0 at the right.
    std::string line0;
    for (int i = 0; i < 8; ++i) line0 += "01230008";
    EXPECT_TRUE(HasLine(t, "       INIT_00 => X\"" + line0 + "\","));
}

TEST_F(RomText, Spartan2TwoBlocksExample) {
    Load(700, 6, 10, 0);
    const std::string t = Text();
    for (int j = 0; j < 2; ++j) {
        const std::string js = std::to_string(j);
        EXPECT_TRUE(HasLine(t, "           RSTA => tv_en_rom_low_a_" + js + ", RSTB => tv_en_rom_low_b_" + js + ","));
        EXPECT_TRUE(HasLine(t, "   tv_en_rom_low_a_" + js + " <= '0' when tv_address_commands_next(9) = '" + js +
                                   "' else '1';"));
        EXPECT_TRUE(HasLine(t, "   tv_en_rom_low_b_" + js + " <= '0' when tv_address_commands_next1(9) = '" + js +
                                   "' else '1';"));
    }
    EXPECT_EQ(CountLines(t, "           ADDRA => tv_address_commands_next(8 downto 0), ADDRB => "
                            "tv_address_commands_next1(8 downto 0),"),
              2);
    EXPECT_TRUE(HasLine(t, "   tv_rom_a(7 downto 0) <= tv_rom_a_low_0 or tv_rom_a_low_1;"));
    EXPECT_TRUE(HasLine(t, "   tv_rom_b(7 downto 0) <= tv_rom_b_low_0 or tv_rom_b_low_1;"));
    // CALL 0x123 with k1 = 6, k2 = 10: P = 0x523, words 05 and 23.
    std::string line;
    for (int i = 0; i < 16; ++i) line += "2305";
    EXPECT_EQ(CountLines(t, "       INIT_0F => X\"" + line + "\")"), 1);  // block 1 ends with zeros
}

TEST_F(RomText, EdgeCases) {
    Load(0, 4, 4, 1);
    EXPECT_EQ(SplitLines(Text()).size(), 6u);  // four declarations and the two zero lines
    EXPECT_TRUE(HasLine(Text(), "   tv_kod1 <= (others => '0');"));

    // Three blocks select on a bit pattern; the word (h = 3) is narrower than the 4-bit part.
    Load(9000, 2, 4, 1);
    std::string t = Text();
    EXPECT_TRUE(HasLine(t, "   tv_en_rom_low_a_2 <= '0' when tv_address_commands_next(13 downto 12) = \"10\" else '1';"));
    EXPECT_TRUE(HasLine(t, "   tv_rom_a <= tv_rom_a_low_0(2 downto 0) or tv_rom_a_low_1(2 downto 0) or "
                           "tv_rom_a_low_2(2 downto 0);"));

    // An operand of one bit is still a vector.
    Load(2, 3, 1, 1);
    EXPECT_TRUE(HasLine(Text(), "   tv_kod2 <= tv_rom(0 downto 0);"));

    // Spartan 6, h = 9 over 1,100 words: an 8-bit low part and a 1-bit high part whose block
    // takes the whole 14-bit address (a = 14, no zeros at the port).
    Load(1100, 7, 11, 2);
    t = Text();
    EXPECT_TRUE(HasLine(t, "   tv_rom_addr_a_height <= (\"000\" & tv_address_commands_next & \"\");"));
    EXPECT_TRUE(HasLine(t, "           ADDRA => tv_rom_addr_a_height, ADDRB => tv_rom_addr_b_height,"));
    EXPECT_TRUE(HasLine(t, "   tv_rom_a_height_0 <= tv_rom_a_height_spartan6_0(0 downto 0);"));
    EXPECT_TRUE(HasLine(t, "   tv_rom_a(8 downto 8) <= tv_rom_a_height_0;"));
    // The 8-bit part: its 11 address bits are the whole word address, above the z = 3 low
    // bits of the port, which stay zero.
    EXPECT_TRUE(HasLine(t, "           ADDRA => (tv_address_commands_next(10 downto 0) & \"000\"), "
                           "ADDRB => (tv_address_commands_next1(10 downto 0) & \"000\"),"));

    // 600 words on Spartan 6 (e = 10) in an 8-bit block (a = 11, z = 3): too wide for the
    // zeros on both sides of the address, so the zeros go to the right at the port.
    Load(600, 6, 10, 2);
    t = Text();
    EXPECT_TRUE(HasLine(t, "   tv_rom_addr_a_low <= ('0' & tv_address_commands_next);"));
    EXPECT_TRUE(HasLine(t, "           ADDRA => (tv_rom_addr_a_low & \"000\"), ADDRB => (tv_rom_addr_b_low & \"000\"),"));
}

TEST_F(RomText, ComponentRegisteredOnce) {
    Load(600, 6, 11, 1);
    Ram.RegisterComponent("RAMB_S16_S16");
    EXPECT_EQ(Text().find("component"), std::string::npos);
    Ram.Clear();
    Load(3000, 14, 2, 0);  // h = 8 on Spartan 2: six 8-bit blocks, one declaration
    EXPECT_EQ(CountLines(Text(), "   component RAMB4_S8_S8"), 1);
}

// The RAM emitter and the rest of the text, on programs compiled from Forth.
class GeneratedText : public ::testing::Test {
protected:
    std::string Make(SProgram p, const std::string& entity = "tvr_cpu") {
        EXPECT_TRUE(builder.Build(p)) << builder.Messages();
        return builder.Generate(entity);
    }
    static SProgram Buffer(std::int32_t chip, std::int32_t width, int cells, int ports = 0) {
        SProgram p;
        p.chip = chip;
        p.width = width;
        p.cells = {{"BUF", std::to_string(cells), "variable", "1, 2, 3"}};
        p.lines = {"BUF @ DROP"};
        for (int i = 0; i < ports; ++i) p.ports.push_back({"p" + std::to_string(i), "1", "1", "", "", "", ""});
        return p;
    }
    Builder builder;
};

TEST_F(GeneratedText, RamSpartan3SplitWordExample) {
    const std::string t = Make(Buffer(1, 9, 1500, 5));
    for (const char* line :
         {"   signal tv_ram_low_0 : std_logic_vector(7 downto 0);", "   component RAMB16_S9_S9",
          "   signal tv_ram_height_0 : std_logic_vector(0 downto 0);", "   component RAMB16_S1_S1",
          "   signal tv_ram_addr_height : std_logic_vector(13 downto 0);",
          "   signal tv_ram : std_logic_vector(8 downto 0);", "   tv_ram_addr_height <= (\"000\" & tv_address_data);",
          "tv_ram_0_0:RAMB16_S9_S9", "   generic map(INIT_A => X\"000\", INIT_B => X\"000\",",
          "  port map(DIA => (others => '0'), DIB => tv_stack_data(1)(7 downto 0),",
          "           ADDRA => tv_address_data(10 downto 0), ADDRB => tv_address_data(10 downto 0),",
          "           DOA => tv_ram_low_0);", "   tv_ram(7 downto 0) <= tv_ram_low_0;", "tv_ram_1_0:RAMB16_S1_S1",
          "   generic map(INIT_A => X\"0\", INIT_B => X\"0\",",
          "  port map(DIA => (others => '0'), DIB => tv_stack_data(1)(8 downto 8),",
          "           ADDRA => tv_ram_addr_height, ADDRB => tv_ram_addr_height,", "           DOA => tv_ram_height_0);",
          "   tv_ram(8 downto 8) <= tv_ram_height_0;"})
        EXPECT_TRUE(HasLine(t, line)) << line;
    EXPECT_EQ(CountLines(t, "       INITP_00 => X\"0000000000000000\","), 1);
    // Values 1, 2, 3, 3, ...: the low part holds bytes, the high part the ninth bits (all 0).
    EXPECT_TRUE(HasLine(t, "       INIT_00 => X\"" + [] {
        std::string s;
        for (int i = 0; i < 29; ++i) s += "03";
        return s + "030201";
    }() + "\","));
}

TEST_F(GeneratedText, RamSeveralBlocks) {
    std::string t = Make(Buffer(0, 8, 3000));
    for (int j = 0; j < 6; ++j) {
        const std::string js = std::to_string(j);
        EXPECT_TRUE(HasLine(t, "           RSTA => tv_en_ram_low_" + js + ", RSTB => '1',"));
        EXPECT_TRUE(HasLine(t, "           WEA => '0', WEB => tv_vz, ENA => '1', ENB => not tv_en_ram_low_" + js +
                                   ", CLKA => clk_not, CLKB => clk,"));
        EXPECT_TRUE(HasLine(t, "   tv_en_ram_low_" + js + " <= '0' when tv_address_data(11 downto 9) = " +
                                   vhdl::FormatBinary(static_cast<std::uint32_t>(j), 3) + " else '1';"));
    }
    EXPECT_EQ(CountLines(t, "           ADDRA => tv_address_data(8 downto 0), ADDRB => tv_address_data(8 downto 0),"), 6);
    EXPECT_TRUE(HasLine(t, "   tv_ram(7 downto 0) <= tv_ram_low_0 or tv_ram_low_1 or tv_ram_low_2 or tv_ram_low_3 or "
                           "tv_ram_low_4 or tv_ram_low_5;"));

    t = Make(Buffer(1, 8, 4096));
    EXPECT_TRUE(HasLine(t, "   tv_en_ram_low_1 <= '0' when tv_address_data(11) = '1' else '1';"));
}

TEST_F(GeneratedText, RamEdgeCases) {
    std::string t = Make(Buffer(1, 3, 10));
    EXPECT_TRUE(HasLine(t, "   tv_ram_di_low <= ('0' & tv_stack_data(1)(2 downto 0));"));
    EXPECT_TRUE(HasLine(t, "  port map(DIA => (others => '0'), DIB => tv_ram_di_low,"));
    EXPECT_TRUE(HasLine(t, "   tv_ram <= tv_ram_low_0(2 downto 0);"));

    t = Make(Buffer(0, 32, 5));  // 16 + 16 on Spartan 2: one component for both parts
    EXPECT_EQ(CountLines(t, "   component RAMB4_S16_S16"), 1);
    EXPECT_TRUE(HasLine(t, "   tv_ram(31 downto 16) <= tv_ram_height_0;"));

    t = Make(Buffer(2, 8, 100, 3));  // Spartan 6, dab = 7, a = 11, z = 3
    EXPECT_TRUE(HasLine(t, "   tv_ram_addr_low <= ('0' & tv_address_data & \"000\");"));
    EXPECT_TRUE(HasLine(t, "           ADDRA => (\"000\" & tv_ram_addr_low), ADDRB => (\"000\" & tv_ram_addr_low),"));
    EXPECT_TRUE(HasLine(t, "       DATA_WIDTH_A=>9,"));
    EXPECT_TRUE(HasLine(t, "   tv_ram_low_0 <= tv_ram_low_spartan6_0(7 downto 0);"));
    EXPECT_EQ(CountLines(t, "   tv_vz4 <= (others => tv_vz);"), 1);

    // Spartan 6 with the address as wide as the block's: the low z bits of the port stay zero.
    t = Make(Buffer(2, 8, 4000));
    EXPECT_EQ(CountLines(t, "           ADDRA => (tv_address_data(10 downto 0) & \"000\"), ADDRB => "
                            "(tv_address_data(10 downto 0) & \"000\"),"),
              2);
    // Several blocks share their outputs through "or": their resets act, at the clock edge.
    EXPECT_EQ(CountLines(t, "       EN_RSTRAM_A=>TRUE, EN_RSTRAM_B=>TRUE,"), 2);
    EXPECT_EQ(CountLines(t, "           RSTTYPE=>\"SYNC\","), 2);

    // No cells: the one zero line, and on Spartan 6 the byte enables are still declared.
    SProgram none;
    none.chip = 2;
    none.lines = {"DUP DROP"};
    t = Make(none);
    EXPECT_TRUE(HasLine(t, "   tv_ram <= (others => '0');"));
    EXPECT_TRUE(HasLine(t, "   signal tv_vz4 : std_logic_vector(3 downto 0);"));
    EXPECT_EQ(t.find("--храниние данных"_cp), std::string::npos);
}

TEST_F(GeneratedText, MoreThanAHundredBlocks) {
    // 27,000 cells of 16 bits on Spartan 2 need 106 blocks of 256 cells: all of them are
    // written, the last with its own values.
    SProgram p = Buffer(0, 16, 9000);
    p.cells.push_back({"B2", "9000", "variable", "0"});
    p.cells.push_back({"B3", "9000", "variable", "7"});
    p.lines = {"BUF @ B2 @ B3 @ DROP DROP DROP"};
    const std::string t = Make(p);
    EXPECT_TRUE(HasLine(t, "tv_ram_0_105:RAMB4_S16_S16"));
    EXPECT_EQ(t.find("tv_ram_0_106:"), std::string::npos);
    // Cells 26,880 to 26,999 (block 105) hold 7.
    std::string line0;
    for (int i = 0; i < 16; ++i) line0 += "0007";
    EXPECT_GE(CountLines(t, "       INIT_00 => X\"" + line0 + "\","), 1);
}

TEST_F(GeneratedText, WholeTextFrame) {
    SProgram p;
    p.lines = {"1 DROP"};
    const std::vector<std::string> lines = SplitLines(Make(p, "alu_test"));
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0].rfind("--", 0), 0u);
    const std::vector<std::string> head = {"library IEEE;",
                                           "use IEEE.STD_LOGIC_1164.ALL;",
                                           "use IEEE.STD_LOGIC_ARITH.ALL;",
                                           "use IEEE.STD_LOGIC_UNSIGNED.ALL;",
                                           "library unisim;",
                                           "use unisim.vcomponents.all;",
                                           "",
                                           "entity alu_test is",
                                           "    Port (",
                                           "           clk : in std_logic;",
                                           "           rst : in std_logic);",
                                           "end alu_test;",
                                           "",
                                           "architecture arch of alu_test is"};
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i + 1], head[i]);
    EXPECT_EQ(lines.back(), "end arch;");
    EXPECT_EQ(CountLines(Make(p, "alu_test"), "begin"), 1);

    // The name is written as it is, and a second generation replaces the first.
    const std::string untitled = Make(p, "Без имени"_cp);
    EXPECT_TRUE(HasLine(untitled, "entity "_cp + std::string("Без имени"_cp) + " is"));
    EXPECT_EQ(CountLines(untitled, "end arch;"), 1);
    EXPECT_EQ(untitled.find("alu_test"), std::string::npos);
}

TEST_F(GeneratedText, StackEnables) {
    SProgram p;
    p.dataDepth = 4;
    p.lines = {"1 2 SWAP DROP DROP"};
    std::string t = Make(p);
    EXPECT_EQ(t.find("   tv_sd_ce(4)"), std::string::npos);
    EXPECT_TRUE(HasLine(t, "   type tv_type_sd is array(5 downto 0) of std_logic_vector(7 downto 0);"));
    EXPECT_TRUE(HasLine(t, "   tv_sd_ce(2) <= tv_sd_ce(3);"));  // no ROT
    EXPECT_TRUE(HasLine(t, "   tv_sd_ce(1) <= '1' when tv_yy_kod1_2 = " + CYY::CodeLiteral("SWAP") + " else tv_sd_ce(2);"));

    p.dataDepth = 8;
    p.lines = {"0 @ DROP"};
    t = Make(p);
    for (int i = 4; i < 8; ++i) EXPECT_TRUE(HasLine(t, "   tv_sd_ce(" + std::to_string(i) + ") <= tv_sd_ce(3);"));
    EXPECT_TRUE(HasLine(t, "   tv_sd_ce(1) <= tv_sd_ce(2);"));  // no SWAP

    // Data width 4 with 20 cells: 5-bit cells, the bus and the ALU widened by one bit.
    p.width = 4;
    p.cells = {{"BUF", "20", "variable", "0"}};
    p.lines = {"BUF @ 1+ 2 DROP R> DROP"};
    t = Make(p);
    EXPECT_TRUE(HasLine(t, "                  when  " + CYY::CodeLiteral("CONSTANT") + " | " + CYY::CodeLiteral("@") +
                               "   => tv_stack_data(0) <= '0' & tv_bus_data;"));
    EXPECT_TRUE(HasLine(t, "                  when others => tv_stack_data(0) <= '0' & tv_alu;"));
    EXPECT_TRUE(HasLine(t, "                  when  " + CYY::CodeLiteral("R>") +
                               " => tv_stack_data(0) <= tv_stack_return(0)(4 downto 0);"));
    EXPECT_TRUE(HasLine(t, "      tv_stack_data(0)(3 downto 0) + 1 when " + CYY::CodeLiteral("1+") + ","));
}

TEST_F(GeneratedText, SignedAbsNeedsTheNegation) {
    SProgram p;
    p.sign = true;
    p.lines = {"5 ABS DROP"};
    std::string t = Make(p);
    EXPECT_TRUE(HasLine(t, "   signal tv_alu_negate : std_logic_vector(7 downto 0);"));
    EXPECT_TRUE(HasLine(t, "   with tv_stack_data(0)(7) select tv_alu_abs <= tv_stack_data(0) when '0', tv_alu_negate when others;"));
    p.sign = false;
    t = Make(p);
    EXPECT_EQ(t.find("tv_alu_negate"), std::string::npos);
    EXPECT_TRUE(HasLine(t, "   tv_alu_abs <= tv_stack_data(0);"));
}

TEST_F(GeneratedText, ControlUnitWithoutTwoWordCommands) {
    SProgram p;
    p.lines = {": w DUP ;", "w"};
    const std::string t = Make(p);
    const std::string rab = vhdl::FormatDownto(static_cast<std::int32_t>(Rom.GetAddressBits()) - 1, 0);
    EXPECT_TRUE(HasLine(t, "         when " + CYY::CodeLiteral("CALL") + " => tv_address_commands_next <= tv_yy_kod2" +
                               rab + ";"));
    EXPECT_EQ(t.find("tv_address_commands_next <= tv_address_commands2;"), std::string::npos);
    const std::size_t sens = t.find("p_commands_next: process (");
    ASSERT_NE(sens, std::string::npos);
    EXPECT_EQ(t.substr(sens, t.find('\n', sens) - sens).find("tv_address_commands2"), std::string::npos);
    EXPECT_TRUE(HasLine(t, "   tv_yy_kod1_2 <=  tv_kod1;"));
    EXPECT_TRUE(HasLine(t, "   tv_yy_kod1 <= tv_yy_kod1_2;"));
    EXPECT_TRUE(HasLine(t, "   tv_yy_kod2 <= tv_kod2;"));
    EXPECT_TRUE(HasLine(t, "   tv_address_data <= tv_stack_data(0)(-1 downto 0);"));
    // Nothing is stored: the strobe is tied low, not left undriven.
    EXPECT_TRUE(HasLine(t, "   tv_vz <= '0';"));
    // The ALU holds only NOP: its result is zeros.
    EXPECT_TRUE(HasLine(t, "   with tv_kod1 select tv_alu <="));
    EXPECT_TRUE(HasLine(t, "      (others => '0') when others;"));
}

}  // namespace
}  // namespace tvrtest
