// Whatever the program and the processor's options, the model and the hardware agree: random
// programs (every primitive, literals at the edges of the data width, RAM cells and a port,
// IF/ELSE, loops, calls) on random chips, widths, signedness and stack depths are run clock
// by clock in the model and in GHDL's simulation of their VHDL, and the traces compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/MessageBox.h"
#include "support/RandomProgram.h"
#include "vhdl/cosim.h"

namespace tvrtest {
namespace {

constexpr int kPrograms = 96;
constexpr int kShards = 4;
constexpr int kClocks = 400;

class CoSimulationProperty : public ::testing::TestWithParam<int> {};

TEST_P(CoSimulationProperty, RandomProgramsAgree) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    ui::ScriptedMessageBoxes boxes;
    std::vector<SCosimCase> cases;
    for (int i = GetParam(); i < kPrograms; i += kShards) {
        CProgramMaker maker(20261216u + static_cast<std::uint32_t>(i));
        cases.push_back({"program " + std::to_string(i), maker.Make(), kClocks, {"led"}, {}, {}});
    }
    const std::vector<SCosimResult> results = RunCosim(cases);
    int failures = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (results[i].problem.empty()) continue;
        if (++failures > 5) continue;
        ADD_FAILURE() << cases[i].name << "\n" << Describe(cases[i].program) << results[i].problem;
    }
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, CoSimulationProperty, ::testing::Range(0, kShards));

}  // namespace
}  // namespace tvrtest
