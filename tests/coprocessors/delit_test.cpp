// The coprocessor dividers: their VHDL text line by line, and quotients computed by that
// hardware in GHDL from linked programs, chosen and drawn at random (the processor model has
// no divider to compare with: the random ones are checked against the restoring rule).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "coprocessors/Cdelit.h"
#include "peripherals/vhdl_build.h"
#include "ui/MessageBox.h"
#include "vhdl/cosim.h"

namespace {

using V = std::vector<std::string>;

struct SCase;

class DelitTest : public tvrtest::BuildTest {
protected:
    // Each case in GHDL, see the definition.
    void RunInGhdl(const std::vector<SCase>& cases);
    // Compiles and links with the dividers of the grid, data of the given width and sign.
    void Build(const V& lines, std::int32_t dataWidth, bool sign) { BuildTest::Build(lines, dataWidth, 1, sign); }
    void Divider(const std::string& name) { Row(delits, {name, ""}); }
    static V Declarations() {
        ui::Lines m;
        Delits.WriteVhdlDeclarations(m);
        return m.All();
    }
    static V Body() {
        ui::Lines m;
        Delits.WriteVhdlBody(m);
        return m.All();
    }
};

TEST_F(DelitTest, TheListKeepsTheGridOrderAndAnEmptyListWritesNothing) {
    Build({"1 DROP"}, 8, false);
    EXPECT_EQ(Delits.Count(), 0);
    EXPECT_TRUE(Declarations().empty());
    EXPECT_TRUE(Body().empty());

    Divider("p");
    Divider("q");
    Build({"1 p1 ! 2 p2 ! p @ q @ DROP DROP"}, 8, false);
    ASSERT_EQ(Delits.Count(), 2);
    EXPECT_EQ(Delits.Get(0).name, "p");
    EXPECT_EQ(Delits.Get(1).name, "q");
    const V decl = Declarations();
    ASSERT_EQ(decl.size(), 10u);
    EXPECT_EQ(decl[0], "   signal p_i3_pr : std_logic_vector(7 downto 0);");
    EXPECT_EQ(decl[5], "   signal q_i3_pr : std_logic_vector(7 downto 0);");
    const V body = Body();
    EXPECT_EQ(std::count(body.begin(), body.end(), "--Del"), 1);
    EXPECT_EQ(body.front(), "--Del");
    auto at = [&](const std::string& l) { return std::find(body.begin(), body.end(), l) - body.begin(); };
    EXPECT_LT(at("  p_in <= p_i3_pr;"), at("  q_i1_pr <= q1_out;"));
}

TEST_F(DelitTest, AnUnsignedEightBitDivider) {
    Divider("d");
    Build({"200 d1 ! 7 d2 ! d @ DROP"}, 8, false);
    EXPECT_EQ(Declarations(), (V{"   signal d_i3_pr : std_logic_vector(7 downto 0);",
                                 "   signal d_i1_pr, d_i2_pr : std_logic_vector(7 downto 0);",
                                 "   signal d_de, d_res, d_dt : std_logic_vector(14 downto 0);",
                                 "   signal d_work, d_run, d_bm, d_end_work : std_logic;",
                                 "   signal d_st : std_logic_vector(4 downto 0);"}));
    EXPECT_EQ(Body(), (V{"--Del",
                         "  d_i1_pr <= d1_out;",
                         "  d_i2_pr <= d2_out;",
                         "p_drun: process(tv_rst, d_end_work, d2_out_irq) begin",
                         "      if tv_rst = '1' or d_end_work = '1' then d_run <= '0';",
                         "      else if d2_out_irq = '1' and d2_out_irq'event then d_run <= '1';",
                         "        end if; end if;",
                         "   end process;",
                         "p_dwork: process(d_run, clk) begin",
                         "      if d_run = '0' then d_work <= '0';",
                         "      else if clk = '1' and clk'event then d_work <= '1'; end if; end if;",
                         "   end process;",
                         "p_dend_work: process(tv_rst, clk) begin",
                         "      if tv_rst = '1' then d_end_work <= '0';",
                         "      else if clk = '1' and clk'event then ",
                         "        if d_st = \"1000\" then d_end_work <= '1';",
                         "        else d_end_work <= '0'; end if; end if;end if;",
                         "   end process;",
                         "p_dst: process(d_work, clk) begin",
                         "      if d_work = '0' then d_st <= (others => '0');",
                         "      else if clk = '1' and clk'event then d_st <= d_st + 1; end if; end if;",
                         "   end process;",
                         "p_dde: process(tv_rst, clk) begin",
                         "      if tv_rst = '1' then d_de <= (others => '0');",
                         "      else if clk = '1' and clk'event then if d_st = \"0000\" then",
                         "        d_de <= \"0000000\" & d_i1_pr;",
                         "        else d_de <= d_res; end if; end if; end if;",
                         "   end process;",
                         "p_dres: process(d_de, d_bm, d_dt) begin",
                         "      if d_de < d_dt then d_bm <= '0'; else d_bm <= '1'; end if;",
                         "      if d_bm = '0' then d_res <= d_de; else d_res <= d_de - d_dt; end if;",
                         "   end process;",
                         "p_ddt: process(tv_rst, clk) begin",
                         "      if tv_rst = '1' then d_dt <= (others => '0');",
                         "      else if clk = '1' and clk'event then if d_st = \"0000\" then",
                         "        d_dt <=  d_i2_pr & \"0000000\";",
                         "        else d_dt <= '0' & d_dt(14 downto 1); end if; end if; end if;",
                         "   end process;",
                         "p_do: process(tv_rst, clk) begin",
                         "      if tv_rst = '1' then d_i3_pr(7 downto 0) <= (others => '0');",
                         "      else if clk = '1' and clk'event then if d_work = '1' then",
                         "        d_i3_pr(7 downto 0) <= d_i3_pr(6 downto 0) & d_bm; end if; end if; end if;",
                         "   end process;",
                         "  d_in <= d_i3_pr;"}));
}

TEST_F(DelitTest, ASignedEightBitDividerWorksOnMagnitudes) {
    Divider("d");
    Build({"-7 d1 ! 2 d2 ! d @ DROP"}, 8, true);
    EXPECT_EQ(Declarations(), (V{"   signal d_i3_pr : std_logic_vector(7 downto 0);",
                                 "   signal d_i1_pr, d_i2_pr : std_logic_vector(6 downto 0);",
                                 "   signal d_de, d_res, d_dt : std_logic_vector(12 downto 0);",
                                 "   signal d_work, d_run, d_bm, d_end_work : std_logic;",
                                 "   signal d_st : std_logic_vector(3 downto 0);"}));
    const V body = Body();
    ASSERT_GE(body.size(), 3u);
    EXPECT_EQ(body[1], "  with d1_out(7) select d_i1_pr <= d1_out(6 downto 0) when '0', ((not d1_out(6 downto 0)) + 1) when others;");
    EXPECT_EQ(body[2], "  with d2_out(7) select d_i2_pr <= d2_out(6 downto 0) when '0', ((not d2_out(6 downto 0)) + 1) when others;");
    auto has = [&](const std::string& l) { return std::find(body.begin(), body.end(), l) != body.end(); };
    EXPECT_TRUE(has("        if d_st = \"111\" then d_end_work <= '1';"));
    EXPECT_TRUE(has("        d_de <= \"000000\" & d_i1_pr;"));
    EXPECT_TRUE(has("      if tv_rst = '1' then d_i3_pr(6 downto 0) <= (others => '0');"));
    EXPECT_TRUE(has("        d_i3_pr(6 downto 0) <= d_i3_pr(5 downto 0) & d_bm; end if; end if; end if;"));
    EXPECT_EQ(body[body.size() - 2], "   d_i3_pr(7) <= d1_out(7) xor d2_out(7);");
    EXPECT_EQ(body.back(),
              "   with d_i3_pr(7) select d_in <= d_i3_pr when '0', (d_i3_pr(7) & (not d_i3_pr(6 downto 0)) + 1) when others;");
}

// ---------------------------------------------------------------- quotients in GHDL

struct SCase {
    std::string name;
    bool sign;
    std::int32_t width;
    V stores;  // Forth that loads the operands
    std::uint32_t quotient;  // as the W-bit word the program fetches
    bool timed;  // check the clock at which the quotient is complete
};

std::vector<SCase> Cases() {
    return {
        {"unsigned_200_by_7", false, 8, {"200 d1 ! 7 d2 !"}, 28, true},
        {"unsigned_by_zero", false, 8, {"5 d1 ! 0 d2 !"}, 255, false},
        // A second store into the divisor while the division runs starts nothing.
        {"unsigned_second_divisor_ignored", false, 8, {"200 d1 ! 7 d2 ! 9 d2 !"}, 28, false},
        {"unsigned_16_bit", false, 16, {"60000 d1 ! 7 d2 !"}, 8571, false},
        {"signed_minus_7_by_2", true, 8, {"-7 d1 ! 2 d2 !"}, 0xFD, true},
        {"signed_7_by_minus_2", true, 8, {"7 d1 ! -2 d2 !"}, 0xFD, false},
        {"signed_most_negative", true, 8, {"-128 d1 ! 3 d2 !"}, 0, false},
        {"signed_by_zero", true, 8, {"-5 d1 ! 0 d2 !"}, 0x81, false},
        {"signed_3_bit", true, 3, {"3 d1 ! 1 d2 !"}, 3, false},
    };
}

// What the restoring divider yields for operands a and b as W-bit words: on magnitudes of
// W' bits (a signed operand's sign bit dropped and its low bits negated over W' bits, so the
// most negative value has magnitude 0), all ones for a divisor of 0, and on a signed
// processor the negation over W bits when the operands' signs differ.
std::uint32_t Quotient(bool sign, std::int32_t w, std::uint32_t a, std::uint32_t b) {
    const std::int32_t wm = sign ? w - 1 : w;
    const std::uint64_t low = (std::uint64_t{1} << wm) - 1, word = (std::uint64_t{1} << w) - 1;
    auto magnitude = [&](std::uint64_t v) { return sign && (v >> wm & 1) ? (~v + 1) & low : v & low; };
    const std::uint64_t ma = magnitude(a), mb = magnitude(b);
    const std::uint64_t q = mb == 0 ? low : ma / mb;
    if (!sign || ((a >> wm ^ b >> wm) & 1) == 0) return static_cast<std::uint32_t>(q);
    return static_cast<std::uint32_t>((((std::uint64_t{1} << wm) | (~q & low)) + 1) & word);
}

// Operands drawn over every width and both signs, edge values often: 0, 1, the largest and
// the most negative values, all ones.
std::vector<SCase> GeneratedCases() {
    std::mt19937 rng(20261218u);
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) { return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng); };
    std::vector<SCase> cases;
    for (int i = 0; i < 24; ++i) {
        const bool sign = pick(0, 1) != 0;
        const auto w = static_cast<std::int32_t>(pick(sign ? 3 : 2, 32));
        const std::uint32_t word = w == 32 ? ~0u : (1u << w) - 1;
        auto operand = [&] {
            switch (pick(0, 7)) {
                case 0: return 0u;
                case 1: return 1u;
                case 2: return word;                                   // all ones: -1 when signed
                case 3: return sign ? 1u << (w - 1) : word;            // the most negative
                case 4: return sign ? (1u << (w - 1)) - 1 : word - 1;  // the largest
                default: return pick(0, word);
            }
        };
        const std::uint32_t a = operand(), b = operand();
        // The literals as the compiler reads them: unsigned digits, or a minus sign on a signed
        // processor for a word whose sign bit is set.
        auto literal = [&](std::uint32_t v) {
            if (sign && (v >> (w - 1) & 1)) return "-" + std::to_string((std::uint64_t{1} << w) - v);
            return std::to_string(v);
        };
        cases.push_back({"generated_" + std::to_string(i) + (sign ? "_signed_" : "_unsigned_") + std::to_string(w) + "_" +
                             literal(a) + "_by_" + literal(b),
                         sign, w, {literal(a) + " d1 ! " + literal(b) + " d2 !"}, Quotient(sign, w, a, b), false});
    }
    return cases;
}

// Each case's program stores the operands, waits longer than any division takes and stores
// the quotient into led; the run's last clock shows it. Timed cases also check the clock at
// which the quotient stands.
void DelitTest::RunInGhdl(const std::vector<SCase>& cases) {
    ui::ScriptedMessageBoxes boxes;
    const V outs = {"led_out", "d_in", "d2_out_irq"};
    struct SRun {
        std::string design, bench;
        tvrtest::SRunResult result;
        std::unique_ptr<tvrtest::TempDir> dir;
    };
    std::vector<SRun> runs(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCase& c = cases[i];
        SCOPED_TRACE(c.name);
        PeripheralsTest::SetUp();
        ClearRows();
        Divider("d");
        Port("led", std::to_string(c.width), false, "", "", true, false);
        V lines = c.stores;
        lines.push_back("1 DROP 1 DROP 1 DROP 1 DROP 1 DROP 1 DROP 1 DROP 1 DROP 1 DROP 1 DROP");
        lines.push_back("1 DROP 1 DROP 1 DROP 1 DROP 1 DROP 1 DROP 1 DROP 1 DROP 1 DROP 1 DROP");
        lines.push_back("d @ led ! BEGIN 0 UNTIL");
        ASSERT_NO_FATAL_FAILURE(Build(lines, c.width, c.sign));
        const std::string text = Generate();
        runs[i].design = tvrtest::InsertMonitor(text, outs);
        runs[i].bench = tvrtest::MakeTestbench("tvr_cpu", tvrtest::EntityPins(text), 200);
        runs[i].dir = std::make_unique<tvrtest::TempDir>();
    }
    tvrtest::RunParallel(runs.size(), [&](std::size_t i) {
        runs[i].result = tvrtest::AnalyseAndRun(runs[i].dir->Path(), runs[i].design, runs[i].bench);
    });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCase& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runs[i].result.status, 0) << tvrtest::FailureText(runs[i].result);
        const std::vector<tvrtest::SState> hw = tvrtest::ParseHardwareTrace(runs[i].result.output);
        ASSERT_GE(hw.size(), 200u);
        ASSERT_TRUE(hw.back().defined) << hw.back().text;
        EXPECT_EQ(hw.back().outs[0], c.quotient) << hw.back().text;
        if (!c.timed) continue;
        // Edge 0 stores the divisor and raises its strobe; the quotient stands after edge W'+2.
        std::size_t edge0 = 0;
        while (edge0 < hw.size() && hw[edge0].outs[2] == 0) ++edge0;
        ASSERT_LT(edge0, hw.size());
        const std::size_t done = edge0 + static_cast<std::size_t>((c.sign ? c.width - 1 : c.width) + 2);
        ASSERT_LT(done, hw.size());
        EXPECT_NE(hw[done - 1].outs[1], c.quotient) << hw[done - 1].text;
        for (std::size_t k = done; k < hw.size(); ++k) ASSERT_EQ(hw[k].outs[1], c.quotient) << "sample " << k;
    }
}

TEST_F(DelitTest, TheHardwareDivides) {
    if (!tvrtest::GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    RunInGhdl(Cases());
}

TEST_F(DelitTest, GeneratedDivisionsFollowTheRestoringRule) {
    if (!tvrtest::GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    // The rule itself, on the chosen cases.
    for (const SCase& c : Cases()) {
        if (c.name == "unsigned_second_divisor_ignored") continue;
        std::int64_t a = 0, b = 0;
        ASSERT_EQ(std::sscanf(c.stores[0].c_str(), "%ld d1 ! %ld d2 !", &a, &b), 2) << c.name;
        const std::uint32_t word = (1u << c.width) - 1;
        EXPECT_EQ(Quotient(c.sign, c.width, static_cast<std::uint32_t>(a) & word, static_cast<std::uint32_t>(b) & word),
                  c.quotient)
            << c.name;
    }
    RunInGhdl(GeneratedCases());
}

}  // namespace
