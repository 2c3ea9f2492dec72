// Clocks per second of a debugger run in the real main window, offscreen: a project opened
// from its file, compiled with F9, run with F6 (a loop on page 5, which no line rule stops)
// with the debugger page and the RAM, peripheral and stack views on screen
// (tests/support/DebuggerWindow.h), and stopped. After each stop the window must show the
// exact state: the counter's caption and every view as painted on screen equal to a fresh
// rendering of them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <string>
#include <utility>

#include "core/Debug.h"
#include "peripherals/DivForm.h"
#include "shell/MainForm.h"
#include "support/DebuggerWindow.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/Text.h"

namespace {

constexpr int kClocks = 20000;  // per run

tvrtest::DebuggerWindow* g_window = nullptr;
TMainForm* g_form = nullptr;

// What the screen shows of a widget against a fresh rendering of the window there.
bool ShownAsRendered(QWidget* w, const QImage& screen, const QImage& fresh) {
    const QRect r(w->mapTo(g_form, QPoint(0, 0)), w->size());
    return screen.copy(r) == fresh.copy(r);
}

// Paint events of one widget.
struct Paints : QObject {
    std::int64_t count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

void BM_RunWithViewsShown(benchmark::State& state) {
    if (!g_window) {
        g_window = new tvrtest::DebuggerWindow;
        g_form = g_window->form;
    }
    TMainForm& f = *g_form;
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
        const std::string caption = TMainForm::ClockCountText(f.ClockCount, DivForm->GetProcessorClock());
        std::string wrong;
        if (f.ButTakt->text() != ui::widgets::Q(caption)) wrong = "the counter's caption";
        const QImage screen = f.screen()->grabWindow(f.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::pair<QWidget*, const char*> shown[] = {
            {f.ButTakt, "the counter"},           {f.grid_debug_RAMView, "the RAM view"},
            {f.grid_stack_dataView, "the data stack"}, {f.grid_stack_returnView, "the return stack"},
            {f.imagedView, "the source view"},    {f.StringGridEditsDView, "the page list"}};
        for (const auto& [w, what] : shown)
            if (wrong.empty() && !ShownAsRendered(w, screen, fresh)) wrong = what;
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
BENCHMARK(BM_RunWithViewsShown)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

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
