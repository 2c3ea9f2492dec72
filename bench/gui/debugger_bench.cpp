// Clocks per second of a debugger run in the real main window, offscreen: a project opened
// from its file, compiled with F9, run with F6 (a loop on page 5, which no line rule stops)
// with the debugger page and the RAM, peripheral and stack views on screen
// (tests/support/DebuggerWindow.h), and stopped; for comparison, the same with the views
// hidden. After each stop the window must show the exact state (DebuggerWindow::NotShown).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <string>

#include "core/Debug.h"
#include "shell/MainForm.h"
#include "support/DebuggerWindow.h"
#include "ui/widgets/Application.h"

namespace {

constexpr int kClocks = 20000;  // per run

tvrtest::DebuggerWindow* g_window = nullptr;
TMainForm* g_form = nullptr;

// Paint events of one widget.
struct Paints : QObject {
    std::int64_t count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

void BM_Run(benchmark::State& state) {
    if (!g_window) {
        g_window = new tvrtest::DebuggerWindow;
        g_form = g_window->form;
    }
    TMainForm& f = *g_form;
    // Argument 0: the editor's page and the project's tables on screen in place of the views.
    const bool shown = state.range(0) != 0;
    f.PageControlLeft->setCurrentWidget(shown ? f.TabDebug : f.TabForth);
    f.PageControlRight->setCurrentWidget(shown ? f.TabPeriph : f.TabInit);
    QApplication::processEvents();
    std::int64_t clocks = 0;
    Paints windowPaints, ramPaints;
    f.installEventFilter(&windowPaints);
    f.grid_debug_RAMView->viewport()->installEventFilter(&ramPaints);
    for (auto _ : state) {
        const int start = f.ClockCount;
        f.ButAllCommands2Click();
        while (f.ClockCount < start + kClocks) QApplication::processEvents(QEventLoop::AllEvents, 5);
        f.ButDebugStop2Click();
        while (!f.DebugThread->IsSuspended()) QApplication::processEvents(QEventLoop::AllEvents, 5);
        clocks += f.ClockCount - start;
        state.PauseTiming();
        QApplication::processEvents();  // the stop's paints
        const std::string wrong = shown ? g_window->NotShown() : "";
        if (!wrong.empty()) {
            state.SkipWithError(("the stop does not show the state it is in: " + wrong).c_str());
            break;
        }
        state.ResumeTiming();
    }
    f.removeEventFilter(&windowPaints);
    f.grid_debug_RAMView->viewport()->removeEventFilter(&ramPaints);
    state.counters["clocks/s"] = benchmark::Counter(static_cast<double>(clocks), benchmark::Counter::kIsRate);
    // Display rate: the RAM view repaints some 40 times a second, the window itself hardly.
    state.counters["RAM view paints/s"] =
        benchmark::Counter(static_cast<double>(ramPaints.count), benchmark::Counter::kIsRate);
    state.counters["window paints/s"] =
        benchmark::Counter(static_cast<double>(windowPaints.count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Run)->ArgName("views")->Arg(1)->Arg(0)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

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
