// The generated hardware is sound beyond simulation: sample projects of every chip family
// synthesize with no latch, no combinational loop, no net driven twice and none read
// undriven. The lint is shown to see what it is there for on small designs of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/Cproject.h"
#include "support/BatchRoad.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "vhdl/synth_lint.h"

namespace tvrtest {
namespace {

// Each block of the processor in some project, on each family of chips.
const char* const kSamples[] = {
    "chip0_w1_unsigned", "chip0_w32_unsigned", "chip0_w8_signed", "chip1_w17_signed", "chip1_w8_unsigned",
    "chip2_w17_unsigned", "chip2_w32_signed", "medium", "prims_all", "depth4", "depth100", "iir_filters",
    "coproc_div", "uarts_both", "timers_two", "ports_irq_both", "ports_strobe", "interrupt_handlers", "quit",
};

TEST(HardwareLint, SampleProjectsOfEveryFamilyHaveNoLoopLatchOrStrayDriver) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    if (!YosysAvailable()) std::cout << "yosys not installed: GHDL's synthesis alone\n";
    ui::ScriptedMessageBoxes boxes;
    struct SCase {
        std::string name, text, problems;
        std::unique_ptr<TempDir> dir;
    };
    std::vector<SCase> cases;
    bool families[3] = {};
    for (const char* name : kSamples) {
        SCOPED_TRACE(name);
        CProject project;
        std::string error;
        ASSERT_TRUE(LoadProject(std::string(TVR_TESTS_DIR) + "/corpus/" + name + ".tvr", project, error))
            << cp1251::ToUtf8(error);
        families[project.options.GetChip()] = true;
        BatchRoad road;
        ASSERT_EQ(road.Run(project, "tvr_cpu"), EBuildResult::Linked);
        std::string text;
        for (const std::string& l : road.vhdl.All()) text += l + "\n";
        cases.push_back({name, text, {}, std::make_unique<TempDir>()});
    }
    EXPECT_TRUE(families[0] && families[1] && families[2]);
    TempDir components;
    ASSERT_TRUE(AnalyseComponents(components.Path()));
    RunParallel(cases.size(), [&](std::size_t i) {
        cases[i].problems = LintProblems(cases[i].dir->Path(), components.Path(), cases[i].text);
    });
    for (const SCase& c : cases) EXPECT_EQ(c.problems, "") << c.name;
}

// A latch (a signal an incomplete if of a combinational process keeps, all of it or some of
// its bits), a loop through the default of a selection (the input GHDL's Verilog leaves out),
// a register held by its reset alone, and a signal read but never driven: each is found, by
// the tool that is to find it.
TEST(HardwareLint, FindsLatchesLoopsAndUndrivenSignals) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    const std::string head =
        "library IEEE;\nuse IEEE.STD_LOGIC_1164.ALL;\nentity tvr_cpu is\n"
        "    Port (a : in std_logic_vector(1 downto 0); clk, rst : in std_logic; q : out std_logic);\n"
        "end tvr_cpu;\narchitecture arch of tvr_cpu is\n   signal x, y, z : std_logic;\n"
        "   signal r : std_logic_vector(1 downto 0);\nbegin\n";
    const struct {
        const char* name;
        std::string body;
        const char* says;  // a part of the problems; "" for none
        bool yosys;        // found by yosys alone
    } designs[] = {
        {"sound", "   with a select x <= '0' when \"00\", '1' when \"01\", a(1) when others;\n   q <= x;\n", "", false},
        {"latch",  // GHDL makes it a constant X, silently
         "   process (a) begin\n      if a(0) = '1' then x <= a(1); end if;\n   end process;\n   q <= x;\n",
         "driven by X (a latch, or never assigned) at design.vhd:7:", false},
        {"latch of some bits",  // GHDL makes it a loop through the kept bit
         "   process (a) begin\n      r(0) <= a(0);\n      if a(1) = '1' then r(1) <= a(0); end if;\n"
         "   end process;\n   q <= r(0) xor r(1);\n",
         "found logic loop", true},
        {"loop through the default",
         "   with a select x <= '0' when \"00\", '1' when \"01\", y when others;\n   y <= not x;\n   q <= x;\n",
         "found logic loop", true},
        {"held by its reset",  // as a register array's cell that only the reset writes
         "   process (clk, rst) begin\n      if rst = '1' then for i in 1 downto 0 loop r(i) <= '0'; end loop;\n"
         "      elsif clk = '1' and clk'event then r(0) <= a(0); end if;\n   end process;\n   q <= r(0) and r(1);\n",
         "found logic loop", true},
        {"undriven", "   q <= z and a(0);\n", "signal \"z\" is never assigned", false},
    };
    TempDir components;
    ASSERT_TRUE(AnalyseComponents(components.Path()));
    for (const auto& d : designs) {
        SCOPED_TRACE(d.name);
        TempDir dir;
        const std::string problems = LintProblems(dir.Path(), components.Path(), head + d.body + "end arch;\n");
        if (std::string(d.says).empty()) {
            EXPECT_EQ(problems, "");
        } else if (!d.yosys || YosysAvailable()) {
            EXPECT_NE(problems.find(d.says), std::string::npos) << problems;
        }
    }
}

}  // namespace
}  // namespace tvrtest
