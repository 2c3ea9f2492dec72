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
#include <string>
#include <vector>

#include "core/Cyy.h"
#include "core/Debug.h"
#include "shell/MainForm.h"
#include "support/DebuggerWindow.h"
#include "ui/widgets/Application.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunTime = std::chrono::milliseconds(1000);  // per run

tvrtest::DebuggerWindow* g_window = nullptr;
tvrtest::DebuggerWindow::EPace g_pace{};

// One window at a time: the dialogs it makes are the program's globals.
TMainForm& Window(tvrtest::DebuggerWindow::EPace pace) {
    if (g_window && g_pace != pace) {
        delete g_window;
        g_window = nullptr;
    }
    if (!g_window) g_window = new tvrtest::DebuggerWindow(pace);
    g_pace = pace;
    return *g_window->form;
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
