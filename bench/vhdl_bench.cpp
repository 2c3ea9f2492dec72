// VHDL generation and simulation speed.
//  - Generate: the whole text of a program with a ROM of about 20,000 words and a RAM of
//    5,000 cells, per chip family; it must stay well below 100 ms (the INIT lines are built
//    straight from the images, in time linear in the text).
//  - ModelVersusGhdl: the same program for the same number of clocks in the clock-level model
//    and in GHDL's simulation of its VHDL (with the block-RAM stand-ins of tests/vhdl/prims);
//    prints both rates in clocks per second and their ratio. Needs ghdl; runs once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Cyy.h"
#include "peripherals/Cirq.h"
#include "ui/MessageBox.h"

// The runner finds the stand-ins under the tests folder, next to its own header.
#define TVR_TESTS_DIR (std::filesystem::path(__FILE__).parent_path().parent_path().string())
#include "tests/vhdl/ghdl_runner.h"
#include "tests/vhdl/vhdl_fixture.h"

namespace {

using namespace tvr_vhdl;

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

// A loop of arithmetic, stack and RAM words that never ends.
SProgram Busy() {
    SProgram p;
    p.chip = 1;
    p.cells = {{"X", "1", "variable", "0"}};
    p.lines = {": step X @ 1+ DUP X ! 3 AND IF 1 ELSE 2 THEN + ;",
               "0 BEGIN step DUP 7 * 5 - SWAP DROP 0 UNTIL"};
    return p;
}

double Seconds(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void ModelVersusGhdl(benchmark::State& state) {
    if (!GhdlAvailable()) {
        state.SkipWithError("ghdl not installed");
        return;
    }
    ui::ScriptedMessageBoxes boxes;
    Builder builder;
    if (!builder.Build(Busy())) {
        state.SkipWithError("the program did not build");
        return;
    }
    const std::string text = builder.Generate();
    const int shortRun = 2000, longRun = 22000;
    double modelRate = 0, ghdlRate = 0;
    for (auto _ : state) {
        // The model: the same number of clocks (after one run to warm the caches).
        double tm = 0;
        for (int pass = 0; pass < 2; ++pass) {
            Yy.Reset();
            Irq.Reset();
            tm = Seconds([&] {
                for (int i = 0; i < longRun - shortRun; ++i)
                    if (!Yy.Step()) break;
            });
        }
        modelRate = (longRun - shortRun) / tm;
        // GHDL: the difference of a long and a short run leaves out analysis and elaboration.
        TempDir dir;
        double t[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int clocks = k == 0 ? shortRun : longRun;
            SRunResult r = AnalyseAndRun(dir.Path(), text, MakeTestbench("tvr_cpu", EntityPins(text), clocks));
            if (r.status != 0) {
                state.SkipWithError("ghdl failed");
                return;
            }
            const std::string run = "cd " + Quote(dir.Path()) + " && ghdl --elab-run --std=08 -fsynopsys --workdir=. -P. "
                                    "tvr_tb --ieee-asserts=disable-at-0 > /dev/null";
            t[k] = Seconds([&] { RunCommand(run); });
        }
        ghdlRate = (longRun - shortRun) / (t[1] - t[0]);
    }
    state.counters["model_clocks_per_s"] = modelRate;
    state.counters["ghdl_clocks_per_s"] = ghdlRate;
    state.counters["model_over_ghdl"] = modelRate / ghdlRate;
    std::printf("model %.0f clocks/s, GHDL %.0f clocks/s, model/GHDL %.0f\n", modelRate, ghdlRate,
                modelRate / ghdlRate);
}
BENCHMARK(ModelVersusGhdl)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
