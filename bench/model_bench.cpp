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
#include <array>
#include <limits>
#include <sys/resource.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Cram.h"
#include "core/Crom.h"
#include "system/Cvhdl.h"
#include "core/Cprogram.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"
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

// ---- Peripherals that a run passes by: rare interrupts on fast dividers, and frequent ones

// The loop with timers and UARTs at work on fast dividers that interrupt it rarely, beside the
// same loop without them (argument: the shape). The timers count to their periods and raise
// an interrupt every 100,000 clocks or so; a UART sends a byte from a handler.
struct SRareShape {
    const char* name;
    SProgram program;
    SProgram alone;  // the loop without the peripherals
};

SRareShape RareShape(int shape) {
    SRareShape s{"", Loop(0), Loop(0)};
    SProgram& p = s.program;
    p.dividers.clear();
    switch (shape) {
    case 0:
        s.name = "timer on /10, interrupt every 100,000";
        p.dividers = {{"f", "10"}};
        p.timers = {{"t", "16", "f", "IRQ_t", "1"}};
        p.lines = {": IRQ_t TC @ 1+ TC ! ;", std::string("10000 t ! ") + kLoop};
        break;
    case 1:
        s.name = "timer on /2, its handler sends on a UART on /2";
        p.dividers = {{"f", "2"}};
        p.timers = {{"t", "16", "f", "IRQ_t", "1"}};
        p.uarts = {{"u", "8", "f", "", "", "", "1", "IRQ_u_out", "2"}};
        p.lines = {": IRQ_t TC @ 1+ DUP TC ! u ! ;", ": IRQ_u_out UC @ 1+ UC ! ;", std::string("50000 t ! ") + kLoop};
        break;
    case 2:
        s.name = "three timers and two UARTs on /1 to /5";
        p.dividers = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "5"}};
        p.timers = {{"t1", "16", "a", "IRQ_t1", "1"}, {"t2", "12", "c", "", ""}, {"t3", "16", "d", "IRQ_t3", "3"}};
        p.uarts = {{"u1", "8", "a", "", "", "", "1", "IRQ_u1_out", "2"}, {"u2", "8", "b", "", "", "", "1", "", ""}};
        p.lines = {": IRQ_t1 TC @ 1+ DUP TC ! u1 ! ;", ": IRQ_u1_out UC @ 1+ DUP UC ! u2 ! ;", ": IRQ_t3 TC @ 1+ TC ! ;",
                   std::string("60000 t1 ! 4000 t2 ! 30000 t3 ! ") + kLoop};
        break;
    default:
        // The loop reads the count every pass (alone, a RAM cell instead).
        s.name = "the loop reads a timer on /2 every pass";
        p.dividers = {{"f", "2"}};
        p.timers = {{"t", "16", "f", "IRQ_t", "1"}};
        p.cells.push_back({"y", "1", "variable", "0"});
        s.alone.cells.push_back({"y", "1", "variable", "0"});
        p.lines = {": IRQ_t TC @ 1+ TC ! ;", "50000 t ! BEGIN x @ 1+ DUP + x ! t @ y ! 0 UNTIL"};
        s.alone.lines = {"BEGIN x @ 1+ DUP + x ! y @ y ! 0 UNTIL"};
        break;
    }
    return s;
}
constexpr int kRareShapes = 4;

void BM_RareInterrupts(benchmark::State& state) {
    ui::ScriptedMessageBoxes boxes;
    const SRareShape shape = RareShape(static_cast<int>(state.range(0)));
    state.SetLabel(shape.name);
    auto built = [&state](const SProgram& program) { return [&state, program] { return Build(state, program); }; };
    SByTurns t;
    for (auto _ : state)
        if (!ByTurns({built(shape.alone), built(shape.program)}, 10, 0.06, t)) return;
    // The interrupts come as the shape says.
    Yy.Reset();
    Ram.Reset(false);
    Irq.Reset();
    const std::uint64_t clocks = 2000000;
    if (Yy.Run(clocks) != clocks) state.SkipWithError("no command");
    const double taken = static_cast<double>(Ram.ReadCell(CellAddress("TC")));
    if (taken == 0) state.SkipWithError("the timer's interrupt was never taken");
    state.counters["irqs/Mclk"] = taken * 1e6 / static_cast<double>(clocks);
    state.counters["run clocks/s"] = t.best[1];
    state.counters["loop run clocks/s"] = t.best[0];
    state.counters["of loop"] = t.share[1];
}
BENCHMARK(BM_RareInterrupts)
    ->ArgName("shape")
    ->DenseRange(0, kRareShapes - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A careful interpreter of the instruction set, apart from the model: a plain switch over the
// linked program's commands, decoded once, with the dividers, timers, UARTs and interrupts as
// the hardware has them (a timer counts from 1 and its request reaches the pending bit at the
// next clock edge; a UART's end pulse requests when it falls), each tick at its clock. It reads
// the linked configuration from the models (the ROM's commands, the widths, the ports, the
// sources, the dividers' ratios and phases) and then runs by itself. It knows what the
// shapes below use: unsigned data, the words of their programs, no masks, pins or period 0;
// Make says when a program holds more.
class CPlainInterpreter {
public:
    // From the models as the reset left them; "" or what it cannot run.
    std::string Make() {
        std::vector<EOp> opOf;
        for (const CProgram::SCommand& c : Yy.GetCommands()) {
            const auto i = static_cast<std::size_t>(c.opcode);
            if (i >= opOf.size()) opOf.resize(i + 1, EOp::None);
            if (opOf[i] == EOp::None) opOf[i] = c.op;
        }
        const std::uint32_t width = Rom.GetAddressBits();
        if (width > 20) return "a ROM too large for the interpreter";
        addressMask_ = width == 0 ? 0xFFFFFFFFu : (1u << width) - 1;
        if (width == 0) return "no program";
        // Every address the address width holds (the ROM's size rounded up), so that a jump
        // anywhere finds an entry.
        code_.assign(std::max<std::size_t>(Rom.GetSize() + 1, std::size_t{addressMask_} + 1), SCode{});
        for (std::uint32_t a = 0; a < code_.size(); ++a) {
            const CROM::SFetched* f = Rom.CommandAt(a);
            if (!f) continue;
            const auto o = static_cast<std::size_t>(f->opcode);
            SCode& c = code_[a];
            c.op = o < opOf.size() ? opOf[o] : EOp::None;
            c.operand = static_cast<std::uint32_t>(f->operand);
            c.after = a + static_cast<std::uint32_t>(f->size);
            c.next = c.after & addressMask_;
            switch (c.op) {
            case EOp::Plus: case EOp::Minus: case EOp::Inc1: case EOp::Dec1: case EOp::Inc2: case EOp::Dec2:
            case EOp::And: case EOp::Or: case EOp::Xor: case EOp::Not: case EOp::Dup: case EOp::Drop:
            case EOp::Swap: case EOp::Over: case EOp::Fetch: case EOp::Store: case EOp::Address:
            case EOp::Constant: case EOp::Jmp: case EOp::Jz: case EOp::Call: case EOp::Return: case EOp::Nop:
                break;
            default: return "the interpreter does not know " + OpName(c.op);
            }
        }
        if (Alu.GetSign()) return "the interpreter knows unsigned data only";
        dataMask_ = MaskOf(Alu.GetWidth());
        stackMask_ = MaskOf(StackData.GetWidth());
        dataDepth_ = static_cast<std::uint32_t>(StackData.GetDepth());
        retDepth_ = static_cast<std::uint32_t>(StackReturn.GetDepth());
        const std::int32_t rw = StackReturn.GetWidth() <= 0 || StackReturn.GetWidth() > 32 ? 32 : StackReturn.GetWidth();
        retMask_ = MaskOf(rw);
        tagShift_ = static_cast<std::uint32_t>(rw - StackReturn.GetTagBits());
        retAddressMask_ = MaskOf(static_cast<std::int32_t>(tagShift_));
        ram_ = Ram.GetImage();
        base_ = Ports.GetBase();
        for (const CPort& p : Ports.GetPorts()) {
            SPort q;
            q.mask = MaskOf(p.GetWidth());
            q.input = p.HasInput();
            q.output = p.HasOutput();
            q.in = p.GetInputValue();
            q.out = p.GetOutputRegister();
            if (p.GetName() == CIRQ::kEnablePort || p.GetName() == CIRQ::kEnableLowPort) return "no masks";
            ports_.push_back(q);
        }
        for (std::int32_t i = 0; i < Irq.GetSourceCount(); ++i) {
            sources_.push_back({Irq.GetPriority(i), Irq.GetVector(i)});
        }
        for (std::int32_t i = 0; i < Timers.GetCount(); ++i) {
            STimer t;
            t.port = Ports.IndexOf(Timers.At(i).name);
            t.source = Irq.IndexOf(Timers.At(i).irqName);
            if (t.port >= 0) ports_[static_cast<std::size_t>(t.port)].timer = i;
            timers_.push_back(t);
        }
        for (std::int32_t i = 0; i < Uarts.GetCount(); ++i) {
            const CUarts::SUart& u = Uarts.At(i);
            SUart q;
            q.frame = static_cast<std::uint32_t>(u.FrameLength());
            q.mask = (1u << CDiv::CounterBits(u.FrameLength())) - 1;
            q.transmits = u.HasTransmitter();
            q.source = u.irqOut.empty() ? -1 : Irq.IndexOf(u.irqOut);
            const std::int32_t port = Ports.IndexOf(u.name);
            if (port >= 0) ports_[static_cast<std::size_t>(port)].uart = i;
            uarts_.push_back(q);
        }
        // The dividers in their order, each with the UARTs it is the quarter clock of, then its
        // timers; its first tick after the reset, its period and its clock's delay.
        now_ = Div.GetStepCount();
        for (std::int32_t d = 0; d < Div.GetCount(); ++d) {
            SDivider v;
            for (std::int32_t u = 0; u < Uarts.GetCount(); ++u)
                if (Div.GetName(d) == Uarts.At(u).freq + "4") v.uarts.push_back(u);
            for (std::int32_t t = 0; t < Timers.GetCount(); ++t)
                if (Div.GetName(d) == Timers.At(t).frequency) v.timers.push_back(t);
            if (v.uarts.empty() && v.timers.empty()) continue;
            v.next = now_ + Div.FirstTick(d);
            v.period = Div.GetFullDivisor(d);
            v.delay = Div.EdgeDelay(d);
            dividers_.push_back(std::move(v));
        }
        NextTick();
        return "";
    }

    void Run(std::uint64_t clocks) {
        std::uint32_t pc = pc_;
        for (std::uint64_t k = 0; k < clocks; ++k) {
            ++now_;
            if (requests_ != 0) Latch();
            if (now_ == nextTick_) Ticks();
            if (pending_ != 0 && Enter(pc)) continue;
            const SCode& c = code_[pc];
            const std::uint32_t t = Cell(0), n = Cell(1);
            pc = c.next;
            switch (c.op) {
            case EOp::Plus: Pop(); SetTop((n + t) & dataMask_); break;
            case EOp::Minus: Pop(); SetTop((n - t) & dataMask_); break;
            case EOp::And: Pop(); SetTop(n & t); break;
            case EOp::Or: Pop(); SetTop(n | t); break;
            case EOp::Xor: Pop(); SetTop(n ^ t); break;
            case EOp::Inc1: SetTop((t + 1) & dataMask_); break;
            case EOp::Dec1: SetTop((t - 1) & dataMask_); break;
            case EOp::Inc2: SetTop((t + 2) & dataMask_); break;
            case EOp::Dec2: SetTop((t - 2) & dataMask_); break;
            case EOp::Not: SetTop(~t & dataMask_); break;
            case EOp::Dup: Push(t); break;
            case EOp::Over: Push(n); break;
            case EOp::Drop: Pop(); break;
            case EOp::Swap: SetTop(n); data_[(top_ + 1) & 127] = t; break;
            case EOp::Fetch: SetTop(Read(t)); break;
            case EOp::Store: Pop(); Pop(); Write(t, n); break;
            case EOp::Address: Push(c.operand & stackMask_); break;
            case EOp::Constant: Push(Read(c.operand) & stackMask_); break;
            case EOp::Jmp: pc = c.operand & addressMask_; break;
            case EOp::Jz: Pop(); if (t == 0) pc = c.operand & addressMask_; break;
            case EOp::Call: PushReturn(c.after, 0); pc = c.operand & addressMask_; break;
            case EOp::Return: {
                const std::uint32_t e = ret_[rtop_];
                PopReturn();
                pc = e & retAddressMask_;
                const std::uint32_t tag = e >> tagShift_;
                if (tagShift_ < 32 && tag >= 1 && tag <= sources_.size()) {
                    sources_[tag - 1].running = false;
                    sources_[tag - 1].endedAt = now_;
                }
                pc &= addressMask_;
                break;
            }
            default: break;
            }
        }
        pc_ = pc;
    }

    // Where it differs from the model after the same clocks ("" where it does not).
    std::string Differs() const {
        if (pc_ != Yy.GetAddress()) return "command address " + std::to_string(pc_) + " / " + std::to_string(Yy.GetAddress());
        for (std::uint32_t i = 0; i < dataDepth_; ++i)
            if (data_[(top_ + i) & 127] != StackData.GetCell(static_cast<std::int32_t>(i))) return "data stack";
        for (std::uint32_t i = 0; i < retDepth_; ++i)
            if (ret_[(rtop_ + i) & 127] != StackReturn.GetCell(static_cast<std::int32_t>(i))) return "return stack";
        if (ram_ != Ram.GetImage()) return "RAM";
        for (std::size_t i = 0; i < ports_.size(); ++i)
            if (ports_[i].in != Ports.At(static_cast<std::int32_t>(i)).GetInputValue() ||
                ports_[i].out != Ports.At(static_cast<std::int32_t>(i)).GetOutputRegister())
                return "port " + Ports.At(static_cast<std::int32_t>(i)).GetName();
        for (std::size_t i = 0; i < sources_.size(); ++i)
            if (sources_[i].pending != Irq.IsPending(static_cast<std::int32_t>(i)) ||
                sources_[i].running != Irq.IsRunning(static_cast<std::int32_t>(i)))
                return "interrupt " + Irq.GetName(static_cast<std::int32_t>(i));
        return "";
    }

private:
    struct SCode {
        EOp op = EOp::None;
        std::uint32_t operand = 0, next = 0;
        std::uint32_t after = 0;  // the address after the command, not wrapped: a CALL's return
    };
    struct SPort {
        std::uint32_t mask = 0, in = 0, out = 0;
        bool input = false, output = false;
        std::int32_t timer = -1, uart = -1;
    };
    struct SSource {
        std::int32_t priority;
        std::uint32_t vector;
        bool pending = false, running = false, request = false;
        std::int64_t calledAt = -1, endedAt = -1;
    };
    struct STimer {
        std::int32_t port = -1, source = -1;
        std::int64_t storedAt = -1;
        std::uint32_t countBefore = 0, periodBefore = 0, lastPeriod = 0;
    };
    struct SUart {
        std::uint32_t frame = 0, mask = 0, counter = 0;
        bool work = false, pulse = false, transmits = false;
        std::int32_t source = -1;
    };
    struct SDivider {
        std::vector<std::int32_t> uarts, timers;
        std::int64_t next = 0, period = 1;
        std::int32_t delay = 1;
    };

    static std::uint32_t MaskOf(std::int32_t w) { return w <= 0 || w >= 32 ? 0xFFFFFFFFu : (1u << w) - 1; }
    std::uint32_t Cell(std::uint32_t i) const { return data_[(top_ + i) & 127]; }
    void SetTop(std::uint32_t v) { data_[top_] = v; }
    void Push(std::uint32_t v) {
        top_ = (top_ - 1) & 127;
        data_[top_] = v;
    }
    void Pop() {
        data_[(top_ + dataDepth_) & 127] = 0;
        top_ = (top_ + 1) & 127;
    }
    void PushReturn(std::uint32_t address, std::uint32_t tag) {
        rtop_ = (rtop_ - 1) & 127;
        ret_[rtop_] = (address + (tagShift_ < 32 ? tag << tagShift_ : 0)) & retMask_;
    }
    void PopReturn() {
        ret_[(rtop_ + retDepth_) & 127] = 0;
        rtop_ = (rtop_ + 1) & 127;
    }
    std::uint32_t Read(std::uint32_t a) const {
        if (a < base_) return a < ram_.size() ? ram_[a] : 0;
        const std::uint32_t i = a - base_;
        if (i >= ports_.size()) return 0;
        const SPort& p = ports_[i];
        return (p.input ? p.in : p.output ? p.out : 0) & dataMask_;
    }
    void Write(std::uint32_t a, std::uint32_t v) {
        if (a < base_) {
            if (a < ram_.size()) ram_[a] = v & dataMask_;
            return;
        }
        const std::uint32_t i = a - base_;
        if (i >= ports_.size()) return;
        SPort& p = ports_[i];
        p.out = v & p.mask;
        if (p.uart >= 0) {
            SUart& u = uarts_[static_cast<std::size_t>(p.uart)];
            if (!u.work && !u.pulse && u.transmits) u.work = true;
        }
        if (p.timer >= 0) {
            STimer& t = timers_[static_cast<std::size_t>(p.timer)];
            t.storedAt = now_;
            t.countBefore = p.in;
            t.periodBefore = t.lastPeriod;
            t.lastPeriod = p.out;
            p.in = 1 & p.mask;
        }
    }
    // The edge before the clock: a latched request becomes pending unless its handler runs (or
    // returned in the clock before).
    void Latch() {
        for (SSource& s : sources_)
            if (s.request && !s.pending && !s.running && s.endedAt != now_ - 1) {
                s.request = false;
                s.pending = true;
                --requests_;
                ++pending_;
            }
    }
    void SetRequest(std::int32_t i, bool state, std::int32_t delay) {
        if (i < 0) return;
        SSource& s = sources_[static_cast<std::size_t>(i)];
        const bool set = state && !(s.pending || (delay <= 1 && s.calledAt == now_ - 1));
        requests_ += static_cast<int>(set) - static_cast<int>(s.request);
        s.request = set;
    }
    void TickTimer(STimer& t, std::int32_t delay) {
        if (t.port < 0) return;
        SPort& p = ports_[static_cast<std::size_t>(t.port)];
        const std::uint32_t period = p.output ? p.out : 0, count = p.in;
        if (t.storedAt == now_ - 1) {
            p.in = 1 & p.mask;
            const bool level = delay <= 2 ? t.periodBefore != 0 && t.countBefore == t.periodBefore : period == 1;
            SetRequest(t.source, period != 0 && level, delay);
            return;
        }
        p.in = (period == 0 || count == period ? 1 : count + 1) & p.mask;
        SetRequest(t.source, period != 0 && count == period, delay);
    }
    void TickUart(SUart& u) {
        if (!u.work && !u.pulse && u.counter == 0) return;
        const std::uint32_t before = u.counter;
        u.counter = u.work ? (u.counter + 1) & u.mask : 0;
        const bool pulse = before == u.frame;
        if (u.pulse && !pulse && u.source >= 0) SetRequest(u.source, true, 2);
        u.pulse = pulse;
        if (pulse) u.work = false;
    }
    void Ticks() {
        for (SDivider& d : dividers_) {
            if (d.next != now_) continue;
            for (std::int32_t u : d.uarts) TickUart(uarts_[static_cast<std::size_t>(u)]);
            for (std::int32_t t : d.timers) TickTimer(timers_[static_cast<std::size_t>(t)], d.delay);
            d.next += d.period;
        }
        NextTick();
    }
    void NextTick() {
        nextTick_ = std::numeric_limits<std::int64_t>::max();
        for (const SDivider& d : dividers_) nextTick_ = std::min(nextTick_, d.next);
    }
    // The most urgent pending source starts unless a handler as urgent runs: a CALL of its
    // handler in place of the command, which runs again after the return.
    bool Enter(std::uint32_t& pc) {
        std::size_t best = sources_.size();
        std::int32_t low = CIRQ::kNoneRunning, bestPriority = CIRQ::kNoneRunning;
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            const SSource& s = sources_[i];
            if (s.running && s.priority < low) low = s.priority;
            if (s.pending && s.priority < bestPriority) {
                best = i;
                bestPriority = s.priority;
            }
        }
        if (best == sources_.size() || bestPriority >= low) return false;
        SSource& s = sources_[best];
        s.pending = false;
        s.running = true;
        s.calledAt = now_;
        --pending_;
        PushReturn(pc, static_cast<std::uint32_t>(best) + 1);
        pc = s.vector & addressMask_;
        return true;
    }

    std::vector<SCode> code_;
    std::uint32_t addressMask_ = 0, dataMask_ = 0, stackMask_ = 0, retMask_ = 0, retAddressMask_ = 0;
    std::uint32_t tagShift_ = 32, dataDepth_ = 8, retDepth_ = 8;
    std::array<std::uint32_t, 128> data_{}, ret_{};
    std::uint32_t top_ = 0, rtop_ = 0, pc_ = 0;
    std::vector<std::uint32_t> ram_;
    std::uint32_t base_ = 0;
    std::vector<SPort> ports_;
    std::vector<SSource> sources_;
    std::vector<STimer> timers_;
    std::vector<SUart> uarts_;
    std::vector<SDivider> dividers_;
    std::int64_t now_ = 0, nextTick_ = 0;
    int requests_ = 0, pending_ = 0;
};

// Interrupts every 100 and every 20 clocks or so, from a timer and a UART that sends from its
// handler, through Yy.Run beside the plain interpreter on the same program, by turns; both run
// the same clocks from the reset first, and must end in the same state.
SProgram FrequentShape(int shape) {
    SProgram p = Loop(0);
    if (shape == 0) {
        p.dividers = {{"f", "10"}, {"b", "25"}};  // the UART's bits at every 100 clocks
        p.uarts = {{"u", "8", "b", "", "", "", "1", "IRQ_u_out", "2"}};
    } else {
        p.dividers = {{"f", "2"}, {"b", "1"}};  // at every 4 clocks: a frame about every 50
        p.uarts = {{"u", "8", "b", "", "", "", "1", "IRQ_u_out", "2"}};
    }
    p.timers = {{"t", "8", "f", "IRQ_t", "1"}};
    p.lines = {": IRQ_t TC @ 1+ TC ! ;", ": IRQ_u_out UC @ 1+ DUP UC ! u ! ;", std::string("10 t ! 85 u ! ") + kLoop};
    return p;
}

void BM_VersusInterpreter(benchmark::State& state) {
    ui::ScriptedMessageBoxes boxes;
    const int shape = static_cast<int>(state.range(0));
    state.SetLabel(shape == 0 ? "timer every 100 clocks, UART every 1,100" : "timer every 20 clocks, UART every 48");
    if (!Build(state, FrequentShape(shape))) return;
    CPlainInterpreter plain;
    if (const std::string why = plain.Make(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The same clocks in both from the reset, the same state after them.
    const std::uint64_t check = 300001;
    plain.Run(check);
    if (Yy.Run(check) != check) {
        state.SkipWithError("no command");
        return;
    }
    if (const std::string d = plain.Differs(); !d.empty()) {
        state.SkipWithError(("the interpreter and the model differ: " + d).c_str());
        return;
    }
    std::vector<double> shares;
    double bestRun = 0, bestPlain = 0;
    for (auto _ : state) {
        for (int round = 0; round < 15; ++round) {
            SRates run, interpreted;
            for (const double until = CpuSeconds() + 0.04; CpuSeconds() < until;)
                run.Add(Seconds([&] { Yy.Run(kBatch); }));
            for (const double until = CpuSeconds() + 0.04; CpuSeconds() < until;)
                interpreted.Add(Seconds([&] { plain.Run(kBatch); }));
            shares.push_back(run.best / interpreted.best);
            bestRun = std::max(bestRun, run.best);
            bestPlain = std::max(bestPlain, interpreted.best);
        }
    }
    std::sort(shares.begin(), shares.end());
    const double irqs = static_cast<double>(Ram.ReadCell(CellAddress("TC")) + Ram.ReadCell(CellAddress("UC")));
    if (irqs == 0) state.SkipWithError("no interrupt was taken");
    state.counters["run clocks/s"] = bestRun;
    state.counters["interpreter clocks/s"] = bestPlain;
    state.counters["of interpreter"] = shares[shares.size() / 2];
}
BENCHMARK(BM_VersusInterpreter)->ArgName("shape")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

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
