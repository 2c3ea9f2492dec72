// Clocks per second of a debugger run in the real main window, offscreen: a project opened
// from its file, compiled with F9, run with F6 (a loop on page 5, which no line rule stops,
// while a timer, a UART and a port keep busy) with the debugger page and the RAM, peripheral
// and stack views on screen (tests/support/DebuggerWindow.h), and stopped with F2; for
// comparison, the same with the views hidden, and with every thread of the program on one
// core. The chip runs at 50 MHz as a design would (chip:1), or interrupts every few clocks
// (chip:0, the stress test's program). Beside it, Yy.Run's rate on the same program in the same process, the time F2 takes
// to stop the run, the CPU the program uses while the debugger is stopped and the cores it
// keeps busy while it runs. After each stop the window must show the exact state
// (DebuggerWindow::NotShown).
//
// BM_Shape: the shapes a user makes, each in its own project, run with F6, with F4 to a line
// that is never reached, or with F8 (a loop that stays on its line never reaches the next),
// from where the user is stopped: on a one-line loop right after F9, after F2 inside it, after the
// stop F6 makes entering a word that loops, in one that calls a word (defined on its line), in
// loops that store to a plain port, a UART's and a timer's every pass, with a timer's interrupt
// every hundred clocks or so, on a marked line (F5) whose loop does not come back to where the
// run starts, in a BEGIN..WHILE..REPEAT on one line, with a UART's handler sending on; and with
// timers and UARTs on fast dividers, interrupting rarely or every 20 to 100 clocks (a handler
// sending on the UART). Each beside Yy.Run on the same program from where the run stopped.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTest>
#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Cram.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "shell/MainForm.h"
#include "support/DebuggerWindow.h"
#include "ui/widgets/Application.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunTime = std::chrono::milliseconds(1000);  // per run

tvrtest::DebuggerWindow* g_window = nullptr;
int g_made = -1;  // what the window was made for: a pace, or 100 + a shape

// One window at a time: the dialogs it makes are the program's globals.
TMainForm& Window(int what, const std::function<tvrtest::ProjectBuilder()>& project) {
    if (g_window && g_made != what) {
        delete g_window;
        g_window = nullptr;
    }
    if (!g_window) g_window = new tvrtest::DebuggerWindow(project());
    g_made = what;
    return *g_window->form;
}
TMainForm& Window(tvrtest::DebuggerWindow::EPace pace) {
    return Window(static_cast<int>(pace), [pace] { return tvrtest::DebuggerWindow::Standard(pace); });
}

// The CPU time of the whole process, every thread.
double ProcessSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Every thread of the process onto the given CPUs (threads made later inherit the caller's).
void PinThreads(const cpu_set_t& set) {
    DIR* d = opendir("/proc/self/task");
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const int tid = std::atoi(e->d_name);
        if (tid > 0) sched_setaffinity(tid, sizeof set, &set);
    }
    closedir(d);
}

// Paint events of one widget.
struct Paints : QObject {
    std::int64_t count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

void Key(TMainForm& f, Qt::Key key) { QTest::keyClick(&f, key); }

// The window's events for a while, sleeping between them as the program's own loop does (a
// loop of processEvents would keep a core busy by itself).
void ServeFor(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_Run(benchmark::State& state) {
    // Argument chip 1: the 50 MHz chip as a design runs it; 0: interrupts every few clocks.
    TMainForm& f = Window(state.range(2) != 0 ? tvrtest::DebuggerWindow::EPace::kChip
                                              : tvrtest::DebuggerWindow::EPace::kDense);
    // Argument views 0: the editor's page and the project's tables on screen in place of the views.
    const bool shown = state.range(0) != 0;
    const bool oneCore = state.range(1) != 0;
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    if (oneCore) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &all)) {
                CPU_SET(c, &one);
                break;
            }
        PinThreads(one);
    }
    f.PageControlLeft->setCurrentWidget(shown ? f.TabDebug : f.TabForth);
    f.PageControlRight->setCurrentWidget(shown ? f.TabPeriph : f.TabInit);
    QApplication::processEvents();
    std::int64_t clocks = 0;
    std::uint64_t modelClocks = 0;
    double running = 0, runningCpu = 0, worstStop = 0, modelTime = 0;
    Paints windowPaints, ramPaints;
    f.installEventFilter(&windowPaints);
    f.grid_debug_RAMView->viewport()->installEventFilter(&ramPaints);
    for (auto _ : state) {
        const std::int64_t start = f.ClockCount;
        const double cpu0 = ProcessSeconds();
        const auto t0 = Clock::now();
        Key(f, Qt::Key_F6);
        ServeFor(kRunTime);
        const auto pressed = Clock::now();
        Key(f, Qt::Key_F2);
        while (!f.DebugThread->IsSuspended()) ServeFor(std::chrono::milliseconds(1));
        worstStop = std::max(worstStop, Since(pressed));
        running += Since(t0);
        runningCpu += ProcessSeconds() - cpu0;
        clocks += f.ClockCount - start;
        state.PauseTiming();
        QApplication::processEvents();  // the stop's paints
        const std::string wrong = shown ? g_window->NotShown() : "";
        if (!wrong.empty()) {
            state.SkipWithError(("the stop does not show the state it is in: " + wrong).c_str());
            break;
        }
        // Yy.Run on the same program from where the debugger stopped, on this thread, timed as
        // the run is, by the wall clock, as long, right after it (a shared machine's load
        // changes from second to second).
        const auto model0 = Clock::now();
        while (Clock::now() - model0 < kRunTime) modelClocks += Yy.Run(1000000);
        modelTime += Since(model0);
        state.ResumeTiming();
    }
    f.removeEventFilter(&windowPaints);
    f.grid_debug_RAMView->viewport()->removeEventFilter(&ramPaints);

    // Stopped: what the program does with the CPU while the user reads the views.
    const double idleCpu0 = ProcessSeconds();
    const auto idle0 = Clock::now();
    ServeFor(std::chrono::milliseconds(500));
    const double idleShare = (ProcessSeconds() - idleCpu0) / Since(idle0);

    const double runRate = static_cast<double>(modelClocks) / modelTime;
    if (oneCore) PinThreads(all);

    const double rate = static_cast<double>(clocks) / running;
    state.counters["clocks/s"] = rate;
    state.counters["Yy.Run clocks/s"] = runRate;
    state.counters["of Yy.Run"] = rate / runRate;
    state.counters["F2 stop ms"] = worstStop * 1000;  // the slowest of the runs
    state.counters["cores running"] = runningCpu / running;
    state.counters["CPU stopped %"] = idleShare * 100;
    // Display rate: the RAM view repaints some 40 times a second, the window itself hardly.
    state.counters["RAM view paints/s"] = static_cast<double>(ramPaints.count) / running;
    state.counters["window paints/s"] = static_cast<double>(windowPaints.count) / running;
}
BENCHMARK(BM_Run)
    ->ArgNames({"views", "onecore", "chip"})
    ->Args({1, 0, 1})
    ->Args({0, 0, 1})
    ->Args({1, 1, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---- the user's shapes

enum class EStart {
    kOnItsLine,  // right after F9, standing on the loop's line
    kAfterF2,    // after F2 during a run of the loop
    kInTheWord,  // after the stop F6 makes where the word that loops is entered
};
struct SShape {
    const char* name;
    EStart start;
    // "" none, "p" a plain output port, "u" a UART, "t" a timer, "i" a timer's interrupts, "o" a
    // UART whose handler sends the next character; "r", "s", "h", "g" timers and UARTs at work
    // (see ShapeProject)
    const char* ports;
    const char* page1;  // the program's first page
    bool mark = false;  // F5 on the line of the start
};
// The loops are on one line of page 1: no other line stops F6. The handler of "i" is on page 5,
// where no line rule stops a run, so that F6 passes it.
const SShape kShapes[] = {
    {"one line, on its line", EStart::kOnItsLine, "", "BEGIN x @ 1+ x ! 0 UNTIL"},
    {"one line, after F2", EStart::kAfterF2, "", "BEGIN x @ 1+ x ! 0 UNTIL"},
    {"in a called word", EStart::kInTheWord, "", ": w BEGIN x @ 1+ x ! 0 UNTIL ;\nw"},
    {"calling a word", EStart::kAfterF2, "", ": inc x @ 1+ x ! ; BEGIN inc 0 UNTIL"},
    {"store to a port", EStart::kAfterF2, "p", "BEGIN x @ 1+ DUP x ! p ! 0 UNTIL"},
    {"store to a UART", EStart::kAfterF2, "u", "BEGIN x @ 1+ DUP x ! u ! 0 UNTIL"},
    {"store to a timer", EStart::kAfterF2, "t", "BEGIN x @ 1+ DUP x ! t ! 0 UNTIL"},
    {"interrupt every 100", EStart::kAfterF2, "i", "4 t ! BEGIN x @ 1+ x ! 0 UNTIL"},
    // A run from a marked line stops when it comes back to the command it started at: here
    // never, as the loop begins after it.
    {"one line, marked, on its line", EStart::kOnItsLine, "", "0 x ! BEGIN x @ 1+ x ! 0 UNTIL", true},
    {"while loop on one line", EStart::kAfterF2, "", "BEGIN x @ 1+ x ! 1 WHILE n @ DROP REPEAT"},
    {"a UART's handler", EStart::kAfterF2, "o", "4 u ! BEGIN x @ 1+ x ! 0 UNTIL"},
    {"timer on /10, interrupt every 100,000", EStart::kAfterF2, "r", "10000 t ! BEGIN x @ 1+ x ! 0 UNTIL"},
    {"timer on /2, its handler sends on a UART", EStart::kAfterF2, "s", "50000 t ! BEGIN x @ 1+ x ! 0 UNTIL"},
    {"timer every 100, UART every 1,100", EStart::kAfterF2, "h", "10 t ! 85 u ! BEGIN x @ 1+ x ! 0 UNTIL"},
    {"timer every 20, UART every 48", EStart::kAfterF2, "g", "10 t ! 85 u ! BEGIN x @ 1+ x ! 0 UNTIL"},
};
constexpr int kNeverLine = 3;  // (from 0) an empty line of page 1: F4 to it runs for ever

tvrtest::ProjectBuilder ShapeProject(const SShape& s) {
    using tvrtest::Rows;
    tvrtest::ProjectBuilder b;
    const std::string ports = s.ports;
    // A 50 MHz chip; the timer's divider ticks every 25 clocks and its period is 4.
    b.Clock("50000000")
        .Dividers(Rows{{"f", "2000000"}, {"b", "460800"}})
        .Ram({{"1", "x", "1", "variable", "0"}, {"2", "n", "1", "variable", "0"}});
    if (ports == "p") b.Ports({{"p", "8", "", "", "", "+", ""}});
    if (ports == "u") b.Uarts({{"u", "8", "b", "", "", "", "+", "", ""}});
    if (ports == "t") b.Timers({{"t", "8", "f", "", ""}});
    if (ports == "i") {
        // A handler that counts its interrupts; wide enough not to wrap.
        b.Timers({{"t", "8", "f", "IRQ_t", "1"}});
        b.Options(COptions({{COptions::kDataWidth, 32}}));
    }
    // Timers and UARTs at work, interrupting: a timer on /10 every 100,000 clocks ("r"); one on /2
    // whose handler sends on a UART on /2 ("s"); a timer every 100 clocks and a UART sending
    // from its handler on /25 ("h"), a timer every 20 and the UART on /1 ("g").
    std::string handlers = ports == "i" ? ": IRQ_t n @ 1+ n ! ;" : ports == "o" ? ": IRQ_u_out n @ 1+ DUP n ! u ! ;" : "";
    if (ports == "o") {
        // Each character sent raises the interrupt whose handler counts it and sends the next.
        b.Uarts({{"u", "8", "b", "", "", "", "+", "IRQ_u_out", "1"}});
        b.Options(COptions({{COptions::kDataWidth, 32}}));
    }
    if (ports == "r" || ports == "s" || ports == "h" || ports == "g") {
        const bool rare = ports == "r" || ports == "s";
        b.Ram({{"1", "x", "1", "variable", "0"}, {"2", "n", "1", "variable", "0"}, {"3", "m", "1", "variable", "0"}});
        b.Dividers(ports == "r"   ? Rows{{"f", "5000000"}}
                   : ports == "s" ? Rows{{"f", "25000000"}}
                   : ports == "h" ? Rows{{"f", "5000000"}, {"b", "2000000"}}
                                  : Rows{{"f", "25000000"}, {"b", "50000000"}});
        b.Timers({{"t", rare ? "16" : "8", "f", "IRQ_t", "1"}});
        if (ports != "r") b.Uarts({{"u", "8", ports == "s" ? "f" : "b", "", "", "", "+", "IRQ_u_out", "2"}});
        b.Options(COptions({{COptions::kDataWidth, 32}}));
        handlers = ports == "r"   ? ": IRQ_t n @ 1+ n ! ;"
                   : ports == "s" ? ": IRQ_t n @ 1+ DUP n ! u ! ;\n: IRQ_u_out m @ 1+ m ! ;"
                                  : ": IRQ_t n @ 1+ n ! ;\n: IRQ_u_out m @ 1+ DUP m ! u ! ;";
    }
    b.Page("1", std::string(s.page1) + "\n\n\n\n");  // room for the line F4 runs to
    for (const char* name : {"2", "3", "4"}) b.Page(name, "");
    b.Page("5", handlers);
    return b;
}

// The address of the handler's count.
std::uint32_t CountCell() {
    for (std::uint32_t a = 0; a < Ram.GetCellCount(); ++a)
        if (Ram.GetCellName(a) == "n") return a;
    return Ram.GetCellCount();  // none: reads 0
}

void WaitStopped(TMainForm& f) {
    while (f.DebugThread && !f.DebugThread->IsSuspended()) ServeFor(std::chrono::milliseconds(1));
}

// The state the shape's run starts from, untimed.
bool ReachStart(TMainForm& f, const SShape& s, bool first) {
    switch (s.start) {
        case EStart::kOnItsLine:
            if (!first) f.CompileLinkerItemClick();
            break;
        case EStart::kInTheWord:
            if (!first) break;  // F2 ends each run inside the word's loop
            Key(f, Qt::Key_F6);
            WaitStopped(f);
            break;
        case EStart::kAfterF2:
            Key(f, Qt::Key_F6);
            ServeFor(std::chrono::milliseconds(30));
            Key(f, Qt::Key_F2);
            WaitStopped(f);
            break;
    }
    // F2 may stop in the handler: F6 from there stops on the loop's line, as the user sees it.
    for (int i = 0; i < 10 && f.DebugThread && f.DebugThread->GetPresent().page != 1; ++i) {
        Key(f, Qt::Key_F6);
        WaitStopped(f);
    }
    if (!f.DebugThread || f.DebugThread->GetPresent().page != 1) return false;
    if (s.mark && !f.DebugThread->IsMarked(f.DebugThread->GetPresent())) {
        Key(f, Qt::Key_F5);  // on the line of the stop, which the source view has chosen
        return f.DebugThread->IsMarked(f.DebugThread->GetPresent());
    }
    return true;
}

void BM_Shape(benchmark::State& state) {
    const SShape& shape = kShapes[state.range(0)];
    const bool runTo = state.range(1) == Debug::kRunTo;
    const bool nextLine = state.range(1) == Debug::kNextLine;
    state.SetLabel(std::string(shape.name) + (runTo ? ", F4" : nextLine ? ", F8" : ", F6"));
    TMainForm& f = Window(100 + static_cast<int>(state.range(0)), [&] { return ShapeProject(shape); });
    QApplication::processEvents();
    std::int64_t clocks = 0;
    std::uint64_t modelClocks = 0;
    double running = 0, runningCpu = 0, worstStop = 0, modelTime = 0;
    std::uint32_t handled = 0;  // interrupts, for "i"
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (!ReachStart(f, shape, first)) {
            state.SkipWithError("the run does not start where the shape says");
            break;
        }
        first = false;
        if (runTo) {
            // The page of the loop shown, an empty line of it chosen.
            f.StringGridEditsDSelectCell(0);
            QTest::mouseClick(f.imagedView, Qt::LeftButton, {}, QPoint(40, f.DebugSource.LineToY(kNeverLine) + 5));
            if (f.ChosenLine() != Debug::SPosition{kNeverLine + 1, 1}) {
                state.SkipWithError("no line chosen");
                break;
            }
        }
        const std::uint32_t n0 = Ram.ReadCell(CountCell());
        state.ResumeTiming();
        const std::int64_t start = f.ClockCount;
        const double cpu0 = ProcessSeconds();
        const auto t0 = Clock::now();
        Key(f, runTo ? Qt::Key_F4 : nextLine ? Qt::Key_F8 : Qt::Key_F6);
        ServeFor(kRunTime);
        const bool ranOn = !f.DebugThread->IsSuspended();
        const auto pressed = Clock::now();
        Key(f, Qt::Key_F2);
        WaitStopped(f);
        worstStop = std::max(worstStop, Since(pressed));
        running += Since(t0);
        runningCpu += ProcessSeconds() - cpu0;
        clocks += f.ClockCount - start;
        state.PauseTiming();
        handled += Ram.ReadCell(CountCell()) - n0;
        if (!ranOn) {
            state.SkipWithError("the run stopped by itself");
            break;
        }
        const auto model0 = Clock::now();
        while (Clock::now() - model0 < kRunTime) modelClocks += Yy.Run(1000000);
        modelTime += Since(model0);
        state.ResumeTiming();
    }
    const double idleCpu0 = ProcessSeconds();
    const auto idle0 = Clock::now();
    ServeFor(std::chrono::milliseconds(300));
    const double idleShare = (ProcessSeconds() - idleCpu0) / Since(idle0);
    const double rate = static_cast<double>(clocks) / running;
    const double runRate = static_cast<double>(modelClocks) / modelTime;
    state.counters["clocks/s"] = rate;
    state.counters["Yy.Run clocks/s"] = runRate;
    state.counters["of Yy.Run"] = rate / runRate;
    state.counters["F2 stop ms"] = worstStop * 1000;
    state.counters["cores running"] = runningCpu / running;
    state.counters["CPU stopped %"] = idleShare * 100;
    if (handled > 0) state.counters["clocks/irq"] = static_cast<double>(clocks) / handled;
}
BENCHMARK(BM_Shape)
    ->ArgNames({"shape", "mode"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kShapes)) - 1, 1),
                   {Debug::kRun, Debug::kRunTo, Debug::kNextLine}})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::widgets::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_window;
    return 0;
}
