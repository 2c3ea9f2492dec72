// Clocks per second of the processor model, without views:
//  - TightLoop: a loop of RAM, ALU and stack words with no peripheral.
//  - TimerAndUart: the same loop while a timer and a transmitting UART on one divider tick and
//    interrupt; their handlers count the interrupts taken in RAM, and the benchmark reports them.
//  - Peripherals/N: the loop with N/2 timers and N/2 transmitting UARTs at the rates they run
//    at on a 50 MHz processor clock (standard baud rates, timers at 1 kHz to 100 kHz).
// Each reports its rate through Yy.Step (one clock a call, as the debugger's run thread steps)
// and through Yy.Run (many clocks a call: "run clocks/s"), beside that of the reference model
// (the plain form of the same clock, tests/support/ReferenceModel.h), measured in the same run
// on the same program.
//  - StoreLoop/to/units: a loop that stores its count into a port every pass (to: 1 a plain
//    output port, 2 a UART's, 3 a timer's), with 1 or 8 UARTs and timers declared, through
//    Yy.Run, and its share of the same loop storing into RAM ("of RAM loop").
//  - InterruptEvery100/ports: the tight loop while a timer interrupts it every hundred clocks,
//    with 0 or 1,000 output ports declared besides, and its share of the loop without the
//    timer ("of loop").
//  - ModelVersusGhdl/chip: the tight loop in the model (Yy.Run; step/ghdl for Yy.Step) and in
//    GHDL's simulation of its VHDL, per chip family; GHDL's rate is the difference of a long
//    and a short run, which leaves out its analysis and elaboration. A GHDL run that exits
//    other than 0 or prints an error fails the benchmark.
// Rates are by CPU time (the model's thread, GHDL's processes), which the load of a shared
// machine disturbs less than the wall clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sys/resource.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cvhdl.h"
#include "core/Cyy.h"
#include "peripherals/Cirq.h"
#include "support/ReferenceModel.h"
#include "ui/MessageBox.h"
#include "vhdl/ghdl_runner.h"
#include "vhdl/vhdl_fixture.h"

namespace {

using tvrtest::SProgram;

constexpr int kBatch = 100000;

const char* const kLoop = "BEGIN x @ 1+ DUP + x ! 0 UNTIL";

// The thread's CPU time: on a loaded machine the wall clock also counts the time slices that
// other processes took.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Seconds(const std::function<void()>& f) {
    const double t0 = CpuSeconds();
    f();
    return CpuSeconds() - t0;
}

// The CPU time of the child processes that f waits for (GHDL).
double ChildSeconds(const std::function<void()>& f) {
    auto total = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    const double t0 = total();
    f();
    return total() - t0;
}

// The loop, and with n > 0 n/2 timers and n/2 transmitting UARTs, each on a divider of its own
// at a rate such peripherals run at on a 50 MHz processor clock: the UARTs at standard baud
// rates (their divider at four times the baud rate, the transmitter stepping once a bit on the
// quarter clock), the timers ticking at 1 kHz to 100 kHz. Each has a handler that counts in
// RAM (TC for the timers, UC for the UARTs); a UART's handler also sends its next byte.
SProgram Loop(int n, std::int32_t chip = 0) {
    SProgram p;
    p.chip = chip;
    p.width = 16;
    p.cells = {{"x", "1", "variable", "0"}, {"TC", "1", "variable", "0"}, {"UC", "1", "variable", "0"}};
    // 115200, 9600, 57600, 19200, 230400, 38400, 115200, 115200 baud; 10, 1, 100, 2, 50, 5,
    // 100, 20 kHz.
    static const int kUartDivisors[] = {108, 1302, 217, 651, 54, 326, 108, 108};
    static const int kTimerDivisors[] = {5000, 50000, 500, 25000, 1000, 10000, 500, 2500};
    std::string start;
    for (int i = 0; i < n / 2; ++i) {
        const std::string k = std::to_string(i + 1);
        p.dividers.push_back({"b" + k, std::to_string(kUartDivisors[i % 8])});
        p.dividers.push_back({"f" + k, std::to_string(kTimerDivisors[i % 8])});
        p.timers.push_back({"t" + k, "8", "f" + k, "IRQ_t" + k, std::to_string(1 + i)});
        p.uarts.push_back({"u" + k, "8", "b" + k, "", "", "", "1", "IRQ_u" + k + "_out", std::to_string(11 + i)});
        p.lines.push_back(": IRQ_t" + k + " TC @ 1+ TC ! ;");
        p.lines.push_back(": IRQ_u" + k + "_out UC @ 1+ UC ! 85 u" + k + " ! ;");
        start += std::to_string(10 + 5 * i) + " t" + k + " ! 85 u" + k + " ! ";
    }
    p.lines.push_back(start + kLoop);
    return p;
}

// Builds the program and prepares the model as the debugger does.
bool Build(benchmark::State& state, const SProgram& p) {
    static tvrtest::Builder builder;
    if (!builder.Build(p)) {
        std::fprintf(stderr, "%s", builder.Messages().c_str());
        state.SkipWithError("the program did not build");
        return false;
    }
    Yy.Reset();
    Ram.Reset(false);
    Irq.Reset();
    return true;
}

std::uint32_t CellAddress(const std::string& name) {
    for (const SRamCell& c : Ram.GetCells())
        if (c.name == name) return static_cast<std::uint32_t>(c.address);
    return 0;
}

// Rates are of batches of kBatch clocks, each timed by itself: the best batch is the model's
// speed, the mean what the machine's load left of it.
struct SRates {
    double best = 0;
    double sum = 0;
    int batches = 0;
    void Add(double seconds) {
        best = std::max(best, kBatch / seconds);
        sum += seconds;
        ++batches;
    }
    double Mean() const { return batches * static_cast<double>(kBatch) / sum; }
};

// The reference model's rates on the program as built, from address 0.
SRates ReferenceRates() {
    Yy.Reset();
    Ram.Reset(false);
    Irq.Reset();
    tvrtest::CReferenceModel reference;
    SRates r;
    for (const double until = CpuSeconds() + 0.3; CpuSeconds() < until;)
        r.Add(Seconds([&] {
            for (int i = 0; i < kBatch; ++i) reference.Step();
        }));
    return r;
}

double g_tightLoopRate = 0;  // the best of BM_TightLoop in this run, for the others' ratio

// Runs the built program for the benchmark's batches, counting the interrupts taken.
SRates Run(benchmark::State& state, bool counting) {
    const std::uint32_t tc = CellAddress("TC"), uc = CellAddress("UC");
    double timerIrqs = 0, uartIrqs = 0;
    // The counts' growth over each batch, modulo the 16-bit cells: a handler may be between
    // its fetch and its store when a batch ends, so the benchmark leaves the cells alone.
    std::uint32_t lastTc = Ram.ReadCell(tc), lastUc = Ram.ReadCell(uc);
    auto grown = [](std::uint32_t now, std::uint32_t& last) {
        const std::uint32_t d = (now - last) & 0xFFFFu;
        last = now;
        return static_cast<double>(d);
    };
    SRates r;
    for (auto _ : state) {
        r.Add(Seconds([&] {
            for (int i = 0; i < kBatch; ++i)
                if (!Yy.Step()) state.SkipWithError("no command");
        }));
        if (counting) {
            timerIrqs += grown(Ram.ReadCell(tc), lastTc);
            uartIrqs += grown(Ram.ReadCell(uc), lastUc);
        }
    }
    if (counting) {
        const double clocks = static_cast<double>(state.iterations()) * kBatch;
        if (timerIrqs == 0 || uartIrqs == 0) state.SkipWithError("an interrupt was never taken");
        state.counters["timer irqs/Mclk"] = timerIrqs * 1e6 / clocks;
        state.counters["uart irqs/Mclk"] = uartIrqs * 1e6 / clocks;
    }
    return r;
}

// The same program from address 0 through Yy.Run, batches of kBatch clocks at a time.
SRates RunRates() {
    Yy.Reset();
    Ram.Reset(false);
    Irq.Reset();
    SRates r;
    for (const double until = CpuSeconds() + 0.3; CpuSeconds() < until;)
        r.Add(Seconds([&] { Yy.Run(kBatch); }));
    return r;
}

void Measure(benchmark::State& state, const SProgram& p, bool counting, bool tightLoop = false) {
    ui::ScriptedMessageBoxes boxes;
    if (!Build(state, p)) return;
    const SRates rate = Run(state, counting);
    const SRates run = RunRates();
    state.counters["run clocks/s"] = run.best;
    const SRates old = ReferenceRates();
    state.counters["clocks/s"] = rate.best;
    state.counters["mean clocks/s"] = rate.Mean();
    state.counters["old clocks/s"] = old.best;
    state.counters["x old"] = rate.best / old.best;
    if (tightLoop) g_tightLoopRate = rate.best;
    else if (g_tightLoopRate > 0) state.counters["of tight loop"] = rate.best / g_tightLoopRate;
}

void BM_TightLoop(benchmark::State& state) { Measure(state, Loop(0), false, true); }
BENCHMARK(BM_TightLoop);

void BM_TimerAndUart(benchmark::State& state) {
    SProgram p = Loop(0);
    p.dividers = {{"f", "10"}};
    p.timers = {{"t", "8", "f", "IRQ_t", "1"}};
    p.uarts = {{"u", "8", "f", "", "", "", "1", "IRQ_u_out", "2"}};
    p.lines = {": IRQ_t TC @ 1+ TC ! ;", ": IRQ_u_out UC @ 1+ UC ! 65 u ! ;", std::string("50 t ! 65 u ! ") + kLoop};
    Measure(state, p, true);
}
BENCHMARK(BM_TimerAndUart);

void BM_Peripherals(benchmark::State& state) { Measure(state, Loop(static_cast<int>(state.range(0))), true); }
BENCHMARK(BM_Peripherals)->Arg(4)->Arg(16);

// The loop storing its count into RAM (the word LR), and the same loop storing it into a port
// instead (LP): a plain output port, a UART's, a timer's. The project declares `units` UARTs
// and as many timers at the rates of Loop(); none has a handler, so nothing interrupts.
enum EStoreTo { kToPlain = 1, kToUart, kToTimer };

SProgram StoreLoop(EStoreTo to, int units) {
    SProgram p;
    p.width = 16;
    p.cells = {{"x", "1", "variable", "0"}, {"y", "1", "variable", "0"}};
    p.ports = {{"p", "16", "", "", "", "1", ""}};
    static const int kUartDivisors[] = {108, 1302, 217, 651, 54, 326, 108, 108};
    static const int kTimerDivisors[] = {5000, 50000, 500, 25000, 1000, 10000, 500, 2500};
    for (int i = 0; i < units; ++i) {
        const std::string k = std::to_string(i + 1);
        p.dividers.push_back({"b" + k, std::to_string(kUartDivisors[i % 8])});
        p.dividers.push_back({"f" + k, std::to_string(kTimerDivisors[i % 8])});
        p.timers.push_back({"t" + k, "8", "f" + k, "IRQ_t" + k, std::to_string(1 + i)});
        p.uarts.push_back({"u" + k, "8", "b" + k, "", "", "", "1", "IRQ_u" + k + "_out", std::to_string(11 + i)});
    }
    static const char* const kTarget[] = {"", "p", "u1", "t1"};
    p.lines = {": LR BEGIN x @ 1+ DUP x ! y ! 0 UNTIL ;",
               std::string(": LP BEGIN x @ 1+ DUP x ! ") + kTarget[to] + " ! 0 UNTIL ;", "LR LP"};
    return p;
}

// Yy.Run's rates on several cases by turns: a turn readies one case (false: it could not) and
// runs batches of it for `seconds`; the turns go round the cases `rounds` times, so that the
// machine's load and clock fall on all alike. Per case its best batch, and its share of the
// first case: the median over the rounds of the round's best batches' ratio.
struct SByTurns {
    std::vector<double> best;
    std::vector<double> share;
};

bool ByTurns(const std::vector<std::function<bool()>>& ready, int rounds, double seconds, SByTurns& out) {
    const std::size_t n = ready.size();
    out.best.assign(n, 0);
    std::vector<std::vector<double>> shares(n);
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> turn(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (!ready[i]()) return false;
            SRates r;
            for (const double until = CpuSeconds() + seconds; CpuSeconds() < until;)
                r.Add(Seconds([&] { Yy.Run(kBatch); }));
            turn[i] = r.best;
            out.best[i] = std::max(out.best[i], r.best);
        }
        for (std::size_t i = 0; i < n; ++i) shares[i].push_back(turn[i] / turn[0]);
    }
    out.share.clear();
    for (auto& s : shares) {
        std::sort(s.begin(), s.end());
        out.share.push_back(s[s.size() / 2]);
    }
    return true;
}

// Arguments: where the loop stores (EStoreTo), the UARTs and timers declared. Both loops run
// in one program, each started at its word.
void BM_StoreLoop(benchmark::State& state) {
    ui::ScriptedMessageBoxes boxes;
    const auto to = static_cast<EStoreTo>(state.range(0));
    if (!Build(state, StoreLoop(to, static_cast<int>(state.range(1))))) return;
    const std::uint32_t ram = Rom.FindFunctionAddress("LR"), port = Rom.FindFunctionAddress("LP");
    if (ram == 0 || port == 0) {
        state.SkipWithError("the loops' words are not in ROM");
        return;
    }
    auto at = [](std::uint32_t address) {
        return [address] {
            Yy.SetAddress(address);
            return true;
        };
    };
    SByTurns t;
    for (auto _ : state)
        if (!ByTurns({at(ram), at(port)}, 15, 0.04, t)) return;
    state.counters["run clocks/s"] = t.best[1];
    state.counters["RAM loop run clocks/s"] = t.best[0];
    state.counters["of RAM loop"] = t.share[1];
}
BENCHMARK(BM_StoreLoop)
    ->ArgNames({"to", "units"})
    ->ArgsProduct({{kToPlain, kToUart, kToTimer}, {1, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The tight loop while a timer interrupts it every hundred clocks (its divider 10, its period
// 10), beside the tight loop without the timer, each program built anew at its turn. Argument:
// the output ports both programs declare besides (a project with many ports).
void BM_InterruptEvery100(benchmark::State& state) {
    ui::ScriptedMessageBoxes boxes;
    SProgram loop = Loop(0);
    for (std::int64_t i = 0; i < state.range(0); ++i)
        loop.ports.push_back({"q" + std::to_string(i), "8", "", "", "", "1", ""});
    SProgram p = loop;
    p.dividers = {{"f", "10"}};
    p.timers = {{"t", "8", "f", "IRQ_t", "1"}};
    p.lines = {": IRQ_t TC @ 1+ TC ! ;", std::string("10 t ! ") + kLoop};
    auto built = [&state](SProgram program) { return [&state, program] { return Build(state, program); }; };
    SByTurns t;
    for (auto _ : state)
        if (!ByTurns({built(loop), built(p)}, 10, 0.06, t)) return;
    // The interrupts taken over a known number of clocks.
    Yy.Reset();
    Ram.Reset(false);
    Irq.Reset();
    const std::uint32_t before = Ram.ReadCell(CellAddress("TC"));
    const std::uint64_t clocks = 60000;
    if (Yy.Run(clocks) != clocks) state.SkipWithError("no command");
    const double taken = static_cast<double>((Ram.ReadCell(CellAddress("TC")) - before) & 0xFFFFu);
    if (taken == 0) state.SkipWithError("the interrupt was never taken");
    state.counters["irqs/Mclk"] = taken * 1e6 / static_cast<double>(clocks);
    state.counters["run clocks/s"] = t.best[1];
    state.counters["loop run clocks/s"] = t.best[0];
    state.counters["of loop"] = t.share[1];
}
BENCHMARK(BM_InterruptEvery100)->ArgName("ports")->Arg(0)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// Whether GHDL did what it was asked: it exited 0 and printed no error. Otherwise the
// benchmark fails with what GHDL said: its first line of an error, else its first line.
bool GhdlSucceeded(benchmark::State& state, const tvrtest::SRunResult& r) {
    if (r.status == 0 && r.output.find("error") == std::string::npos) return true;
    const std::vector<std::string> lines = r.Lines();
    std::string said = lines.empty() ? std::string() : lines.front();
    for (const std::string& l : lines)
        if (l.find("error") != std::string::npos) {
            said = l;
            break;
        }
    state.SkipWithError(("ghdl failed (exit " + std::to_string(r.status) + "): " + said).c_str());
    return false;
}

// The tight loop in the model and in GHDL, per chip family. GHDL runs the design without a
// monitor; each run is timed whole, and the difference of a long and a short run is the
// simulation alone.
void BM_ModelVersusGhdl(benchmark::State& state) {
    if (!tvrtest::GhdlAvailable()) {
        state.SkipWithError("ghdl not installed");
        return;
    }
    ui::ScriptedMessageBoxes boxes;
    if (!Build(state, Loop(0, static_cast<std::int32_t>(state.range(0))))) return;
    const std::string text = [&] {
        CVhdl vhdl;
        ui::Lines memo;
        vhdl.Generate("tvr_cpu", memo);
        std::string t;
        for (const std::string& l : memo.All()) t += l + "\n";
        return t;
    }();
    const long shortRun = 20000, longRun = 520000;
    double modelRate = 0, stepRate = 0, ghdlRate = 0;
    for (auto _ : state) {
        Yy.Reset();
        SRates model, step;
        for (int batch = 0; batch < 200; ++batch) {
            model.Add(Seconds([&] { Yy.Run(kBatch); }));
            step.Add(Seconds([&] {
                for (int i = 0; i < kBatch; ++i) Yy.Step();
            }));
        }
        modelRate = model.best;
        stepRate = step.best;
        tvrtest::TempDir dir;
        double t[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int clocks = static_cast<int>(k == 0 ? shortRun : longRun);
            const tvrtest::SRunResult r = tvrtest::AnalyseAndRun(
                dir.Path(), text, tvrtest::MakeTestbench("tvr_cpu", tvrtest::EntityPins(text), clocks));
            if (!GhdlSucceeded(state, r)) return;
            // The design as analysed above, over the same stand-ins, run again for its time.
            const std::string run = "cd " + tvrtest::Quote(dir.Path()) +
                                    " && ghdl --elab-run --std=08 -fsynopsys --workdir=. -P" +
                                    tvrtest::Quote(tvrtest::StandInsDir()) +
                                    " tvr_tb --assert-level=error --ieee-asserts=disable-at-0";
            t[k] = 1e9;
            for (int pass = 0; pass < 2; ++pass) {
                tvrtest::SRunResult timed;
                t[k] = std::min(t[k], ChildSeconds([&] { timed = tvrtest::RunCommand(run); }));
                if (!GhdlSucceeded(state, timed)) return;
            }
        }
        // Half a million clocks more cannot take GHDL no time: a failed run would.
        if (!(t[1] > t[0])) {
            state.SkipWithError("the long GHDL run took no longer than the short one");
            return;
        }
        ghdlRate = static_cast<double>(longRun - shortRun) / (t[1] - t[0]);
    }
    state.counters["model clocks/s"] = modelRate;
    state.counters["ghdl clocks/s"] = ghdlRate;
    state.counters["model/ghdl"] = modelRate / ghdlRate;
    state.counters["step/ghdl"] = stepRate / ghdlRate;
}
BENCHMARK(BM_ModelVersusGhdl)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
