#pragma once
// The main window (support/MainWindow.h) with a project opened from its file and compiled
// with F9, the debugger page and the RAM, peripheral and stack views on screen:
// a program that keeps a timer, a UART and the views busy in a loop on page 5, which no line
// rule stops. For the debugger's benchmark and its stress test (offscreen).
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "peripherals/DivForm.h"
#include "shell/MainForm.h"
#include "support/MainWindow.h"
#include "support/ProjectBuilder.h"
#include "support/TempDir.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/Text.h"

namespace tvrtest {

class DebuggerWindow : public MainWindow {
public:
    // Pages 1 to 4 are empty; page 5 holds the handlers, then the loop on lines 5 to 7.
    static constexpr int kLoopLine = 5;
    // The chip's pace. kDense: a 1 MHz chip whose timer and UART interrupt every few clocks,
    // so that every run meets the handlers (the stress test). kChip: a 50 MHz chip as a design
    // runs it, a 115200-baud UART sending all the time and a 10 kHz timer (the benchmark).
    enum class EPace { kDense, kChip };

    explicit DebuggerWindow(EPace pace = EPace::kDense) {
        ProjectBuilder b = Standard(pace);
        Load(b);
    }
    // Any project, opened and compiled the same way (the debugger's benchmarks of other shapes).
    explicit DebuggerWindow(ProjectBuilder project) { Load(project); }

    static ProjectBuilder Standard(EPace pace) {
        const bool chip = pace == EPace::kChip;
        ProjectBuilder b;
        b.Clock(chip ? "50000000" : "1000000")
            .Dividers(chip ? Rows{{"f", "100000"}, {"b", "460800"}}
                           : Rows{{"f", "250000"}})
            .Ram({{"1", "x", "1", "variable", "0"}, {"2", "n", "1", "variable", "0"}, {"3", "a", "8", "variable", "0"}})
            .Ports({{"p", "8", "+", "", "", "+", ""}, {"k", "8", "+", "IRQ_k", "5", "", ""}})
            .Timers({{"t", "8", "f", "IRQ_t", "1"}})
            .Uarts({{"u", "8", chip ? "b" : "f", "", "", "", "+", "IRQ_u_out", "2"}});
        for (const char* name : {"1", "2", "3", "4"}) b.Page(name, "");
        b.Page("loop", std::string(": IRQ_t n @ 1+ n ! ;\n: IRQ_u_out x @ u ! ;\n: IRQ_k p @ DROP ;\n") +
                           (chip ? "10" : "3") + " t ! 1 u !\n" +
                           "BEGIN x @ 1+ DUP x !\n  DUP p ! a !\n  0 UNTIL");
        return b;
    }

    // What of the counter and the debugger's views the screen does not show as they stand now:
    // the counter's caption against the clock count, then each view's pixels on screen against a
    // fresh rendering of the window. Empty when the screen shows the exact state.
    std::string NotShown() const {
        TMainForm& f = *form;
        if (f.ButTakt->text() != ui::widgets::Q(TMainForm::ClockCountText(f.ClockCount, f.LinkedClock)))
            return "the counter's caption";
        const QImage screen = f.screen()->grabWindow(f.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::pair<QWidget*, const char*> views[] = {
            {f.ButTakt, "the counter"},                {f.grid_debug_RAMView, "the RAM view"},
            {f.grid_stack_dataView, "the data stack"}, {f.grid_stack_returnView, "the return stack"},
            {f.imagedView, "the source view"},         {f.StringGridEditsDView, "the page list"}};
        for (const auto& [w, what] : views) {
            const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
            if (screen.copy(r) != fresh.copy(r)) return what;
        }
        return {};
    }

private:
    void Load(ProjectBuilder& project) {
        // A folder of its own, gone once the project is open: the open dialog goes on watching
        // the folder it opened from.
        auto folder = std::make_unique<TempDir>("tvr-debugger");
        const std::string file = folder->Path() + "/debugger.tvr";
        if (!project.Write(file)) Fail("cannot write " + file);
        Open(file);
        folder.reset();
        form->CompileLinkerItemClick();
        if (!form->DebugThread) {
            for (const auto& l : form->EditError.All()) std::fprintf(stderr, "%s\n", l.c_str());
            Fail("the project did not compile");
        }
        form->PageControlLeft->setCurrentWidget(form->TabDebug);
        form->PageControlRight->setCurrentWidget(form->TabPeriph);
        form->PageControlPeriph->setCurrentIndex(0);  // the RAM view
        QApplication::processEvents();
    }
};

}  // namespace tvrtest
