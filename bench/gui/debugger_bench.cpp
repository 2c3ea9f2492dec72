// Clocks per second of a debugger run in the real main window, offscreen: a project opened
// from its file, compiled with F9, run with F6 (a loop on page 5, which no line rule stops)
// with the debugger page and the RAM, peripheral and stack views on screen, and stopped. After
// each stop the window must show the exact state: the counter's caption and every view as
// painted on screen equal to a fresh rendering of them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "coprocessors/SoprochForm.h"
#include "core/Debug.h"
#include "peripherals/DivForm.h"
#include "peripherals/InputForm.h"
#include "peripherals/PeripheryForm.h"
#include "peripherals/PortsForm.h"
#include "shell/AboutBox.h"
#include "shell/MainForm.h"
#include "shell/ModulForm.h"
#include "shell/OptionsProcForm.h"
#include "shell/PrintForm.h"
#include "shell/RamForm.h"
#include "shell/RunForm.h"
#include "support/ProjectBuilder.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/Text.h"

namespace {

constexpr int kClocks = 20000;  // per run

TMainForm* g_form = nullptr;

// The forms in the program's order, the project opened and compiled, the views on screen.
void MakeWindow() {
    auto* form = new TMainForm;
    OptionsProcForm = new TOptionsProcForm(form);
    PortsForm = new TPortsForm(form);
    InputForm = new TInputForm(form);
    DivForm = new TDivForm(form);
    AboutBox = new TAboutBox(form);
    RamForm = new TRamForm(form);
    RunForm = new TRunForm(form);
    PrintForm = new TPrintForm(form);
    AboutBox1 = new TAboutBox1(form);
    SoprochForm = new TSoprochForm(form);
    PeripheryForm = new TPeripheryForm(form);
    ModulForm = new TModulForm(form);
    form->resize(1280, 900);
    form->show();

    // A folder of its own: the open dialog goes on watching the folder it opened from.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tvr-debugger-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "bench.tvr").string();
    tvrtest::ProjectBuilder b;
    b.Clock("1000000")
        .Dividers({{"f", "250000"}})
        .Ram({{"1", "x", "1", "variable", "0"}, {"2", "n", "1", "variable", "0"}, {"3", "a", "8", "variable", "0"}})
        .Ports({{"p", "8", "+", "", "", "+", ""}, {"k", "8", "+", "IRQ_k", "5", "", ""}})
        .Timers({{"t", "8", "f", "IRQ_t", "1"}})
        .Uarts({{"u", "8", "f", "", "", "", "+", "IRQ_u_out", "2"}});
    for (const char* name : {"1", "2", "3", "4"}) b.Page(name, "");
    b.Page("loop", ": IRQ_t n @ 1+ n ! ;\n: IRQ_u_out x @ u ! ;\n: IRQ_k p @ DROP ;\n3 t ! 1 u !\n"
                   "BEGIN x @ 1+ DUP x ! DUP p ! a ! 0 UNTIL");
    if (!b.Write(file)) std::abort();
    const auto runner = ui::widgets::SetModalRunner([&](QDialog& d) {
        auto* f = qobject_cast<QFileDialog*>(&d);
        if (!f) return int(QDialog::Rejected);
        f->selectFile(QString::fromStdString(file));
        return int(QDialog::Accepted);
    });
    form->OpenDialog->setDirectory(QString::fromStdString(dir.string()));
    form->FileOpen();
    ui::widgets::SetModalRunner(runner);
    std::filesystem::remove_all(dir);
    form->CompileLinkerItemClick();
    if (!form->DebugThread) {
        for (const auto& l : form->EditError.All()) std::fprintf(stderr, "%s\n", l.c_str());
        std::abort();
    }
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    form->PageControlRight->setCurrentWidget(form->TabPeriph);
    form->PageControlPeriph->setCurrentIndex(0);  // the RAM view
    QApplication::processEvents();
    g_form = form;
}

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
    if (!g_form) MakeWindow();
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
    if (g_form) {
        g_form->SetSaved(true);
        delete g_form;
    }
    return 0;
}
