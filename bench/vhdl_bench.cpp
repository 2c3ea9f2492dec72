// VHDL generation speed.
//  - Generate: the whole text of a program with a ROM of about 20,000 words and a RAM of
//    5,000 cells, per chip family; it must stay well below 100 ms (the INIT lines are built
//    straight from the images, in time linear in the text).
#include <benchmark/benchmark.h>

#include <string>

#include "core/Crom.h"
#include "ui/MessageBox.h"
#include "vhdl/vhdl_fixture.h"

namespace {

using namespace tvrtest;

// About 20,000 ROM words (267 lines of 25 "1 DROP" pairs, 3 words each) and 5,000 cells.
SProgram Large(std::int32_t chip) {
    SProgram p;
    p.chip = chip;
    p.width = 16;
    p.cells = {{"BUF", "5000", "variable", "1, 2, 3"}};
    p.lines = {": fill"};
    for (int i = 0; i < 267; ++i) {
        std::string line;
        for (int k = 0; k < 25; ++k) line += "1 DROP ";
        p.lines.push_back(line);
    }
    p.lines.push_back(";");
    p.lines.push_back("BUF @ DROP fill");
    return p;
}

void Generate(benchmark::State& state) {
    static Builder builder;
    ui::ScriptedMessageBoxes boxes;
    if (!builder.Build(Large(static_cast<std::int32_t>(state.range(0))))) {
        state.SkipWithError("the program did not build");
        return;
    }
    CVhdl vhdl;
    for (auto _ : state) {
        vhdl.Generate("tvr_cpu", builder.memo);
        benchmark::DoNotOptimize(builder.memo.Count());
    }
    state.counters["rom_words"] = static_cast<double>(Rom.GetSize());
    state.counters["lines"] = static_cast<double>(builder.memo.Count());
}
BENCHMARK(Generate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
