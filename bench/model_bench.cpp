// Clocks per second of the processor model, without views: a tight loop, and a loop that
// keeps a timer and a UART busy on a frequency divider.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/Ccompiler.h"
#include "compiler/Clinker.h"
#include "core/Cram.h"
#include "core/Cyy.h"
#include "peripherals/Cdiv.h"
#include "shell/Coptions.h"
#include "ui/Grid.h"
#include "ui/Lines.h"
#include "support/PageText.h"

namespace {

constexpr int kBatch = 100000;

std::string Page(const std::vector<std::string>& lines) { return tvrtest::PageText(lines); }

void Row(ui::Grid& g, const std::vector<std::string>& cells) {
    const int r = g.RowCount();
    g.SetRowCount(r + 1);
    for (std::size_t c = 0; c < cells.size(); ++c) g.SetCell(static_cast<int>(c), r, cells[c]);
}

// Compiles and links the program; the model then stands at address 0.
void Build(const std::vector<std::string>& lines, bool peripherals) {
    static ui::Lines out;
    static ui::Grid ram{tables::Ram::kCols, 1}, ports{tables::Ports::kCols, 1}, uarts{tables::Uarts::kCols, 1},
        timers{tables::Timers::kCols, 1}, delits{tables::Delits::kCols, 1};
    static CCompiler compiler;
    for (ui::Grid* g : {&ram, &ports, &uarts, &timers, &delits}) g->SetRowCount(1);
    out.Clear();
    Options = COptions(0, 0, 16, 8, 8);
    Div.Clear();
    Row(ram, {"", "x", "1", "variable", "0"});
    if (peripherals) {
        Div.Add("f", 10, false);
        Row(timers, {"t", "8", "f", "IRQ_t", "1"});
        Row(uarts, {"u", "8", "f", "", "", "", "+", "", ""});
    }
    compiler.SetErrorOutput(&out);
    compiler.SetRamGrid(&ram);
    compiler.SetPortsGrid(&ports);
    compiler.SetUartGrid(&uarts);
    compiler.SetTimersGrid(&timers);
    compiler.SetDelitGrid(&delits);
    Linker.SetErrorOutput(&out);
    if (!compiler.Compile({Page(lines)}) || !Linker.Link(Options)) {
        for (const auto& l : out.All()) std::fprintf(stderr, "%s\n", l.c_str());
        std::abort();
    }
    Yy.Reset();
    Ram.Reset(false);
}

void Run(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            if (!Yy.Step()) state.SkipWithError("no command");
    }
    state.counters["clocks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}

void BM_TightLoop(benchmark::State& state) {
    Build({"BEGIN x @ 1+ DUP + x ! 0 UNTIL"}, false);
    Run(state);
}
BENCHMARK(BM_TightLoop);

void BM_TimerAndUart(benchmark::State& state) {
    Build({": IRQ_t x @ 2+ x ! ;", "BEGIN 50 t ! 65 u ! x @ 1+ x ! 0 UNTIL"}, true);
    Run(state);
}
BENCHMARK(BM_TimerAndUart);

}  // namespace
