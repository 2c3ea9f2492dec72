// The debugger of the real window started, run, stepped and stopped a thousand times in random
// modes: stopped by its button, closed or compiled anew while it runs, a divider check during a
// run, ROM ending a run now and then, lines marked and runs to a chosen line; a timer's and a
// UART's interrupts arrive all the while.
// After each cycle the debugger is stopped (or closed, as the cycle asks) and shows the state it
// is in. The thread checker's build runs it too (scripts/check-tsan.sh).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "core/Crom.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "peripherals/DivForm.h"
#include "shell/MainForm.h"
#include "support/DebuggerWindow.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/Text.h"

namespace {

class DebuggerStress : public ::testing::Test {
protected:
    // Serves the window's events until done(); false after 60 s (a hang).
    static bool ServeUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
};

}  // namespace

TEST_F(DebuggerStress, ThousandRandomCycles) {
    const char* seedText = std::getenv("TVR_STRESS_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 13u;
    SCOPED_TRACE("TVR_STRESS_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };

    tvrtest::DebuggerWindow window;
    TMainForm& f = *window.form;
    ui::ScriptedMessageBoxes boxes;  // ROM's two boxes when a run ends there
    auto suspended = [&] { return f.DebugThread && f.DebugThread->IsSuspended(); };
    auto closed = [&] { return f.DebugThread == nullptr; };
    // A running mode left to run for some clocks.
    auto runFor = [&](unsigned clocks) {
        const std::int64_t start = f.ClockCount;
        return ServeUntil([&] { return f.ClockCount >= start + clocks || suspended() || closed(); });
    };
    // A line of the loop's page chosen in the source view, as the user clicks it.
    auto choose = [&] {
        const int line = static_cast<int>(below(static_cast<unsigned>(f.DebugSource.LineCount())));
        QTest::mouseClick(f.imagedView, Qt::LeftButton, {}, QPoint(30, f.DebugSource.LineToY(line) + 5));
    };
    enum { kRunStop, kRunClose, kRunCompile, kRunCheck, kNextLine, kIntoWord, kRomEnds, kStopIdle, kMark, kRunTo,
           kStopHere, kActions };
    // The compile of a new debugger costs the most: one cycle in five closes it or compiles anew.
    std::discrete_distribution<int> pick({4, 1, 1, 1, 3, 3, 1, 1, 2, 2, 2});
    int counts[kActions] = {};

    for (int cycle = 0; cycle < 1000 && !HasFailure(); ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        if (!f.DebugThread) f.CompileLinkerItemClick();  // started anew
        ASSERT_TRUE(suspended());
        const int action = pick(random);
        ++counts[action];
        bool closes = false;
        switch (action) {
            case kRunStop:
            case kRunClose:
            case kRunCompile:
            case kRunCheck:
                f.ButAllCommands2Click();
                ASSERT_TRUE(runFor(below(400)));
                if (action == kRunStop) {
                    f.ButDebugStop2Click();
                } else if (action == kRunClose) {
                    f.StopDebugging();
                    closes = true;
                } else if (action == kRunCompile) {
                    f.CompileLinkerItemClick();  // a new debugger, stopped
                } else {
                    // The divider dialog's check leaves the run going on the linked dividers.
                    const bool running = !suspended();  // a marked line may have stopped it
                    const std::int64_t before = f.ClockCount;
                    DivForm->SetInputClk("1000");
                    ASSERT_TRUE(DivForm->Check());
                    ASSERT_TRUE(runFor(50));
                    // The run may come to a mark in the same clock it was seen running.
                    if (running && !(suspended() && f.DebugThread->IsMarked(f.DebugThread->GetPresent()))) {
                        EXPECT_GT(f.ClockCount, before);
                    }
                    if (!suspended()) f.ButDebugStop2Click();
                }
                break;
            case kNextLine:
            case kIntoWord:
                // F8 at the loop's last line runs round it: a long way with the interrupts.
                (action == kNextLine ? f.ButNextWord1Click() : f.ButNextComFort1Click());
                ASSERT_TRUE(runFor(2000));
                if (!suspended()) f.ButDebugStop2Click();
                break;
            case kRomEnds:
                Yy.SetAddress(1);  // the second word of the first command: no command starts there
                f.ButNextComFort1Click();
                closes = true;
                break;
            case kStopIdle:
                f.ButDebugStop2Click();  // nothing runs: only the buttons
                break;
            case kMark:
                choose();
                f.ButStopPoint1Click();  // a mark on a line of the loop or a handler, or none again
                break;
            case kRunTo:
            case kStopHere:
                // To a line the program may never reach: then the stop button after a while.
                choose();
                (action == kRunTo ? f.ButDebugTo1Click() : f.ButSetCommand1Click());
                ASSERT_TRUE(runFor(below(2000)));
                if (!suspended()) f.ButDebugStop2Click();
                break;
        }
        ASSERT_TRUE(ServeUntil(closes ? std::function<bool()>(closed) : std::function<bool()>(suspended)))
            << "action " << action;
        if (closes) continue;
        // The stop shows its state: the counter and the listing's marker.
        QApplication::processEvents();
        EXPECT_EQ(f.ButTakt->text(),
                  ui::widgets::Q(TMainForm::ClockCountText(f.ClockCount, f.LinkedClock)));
        EXPECT_EQ(f.DebugSourcePage, 4);
        EXPECT_EQ(f.DebugThread->GetMode(), Debug::kIdle);
    }
    // Every action came up; ROM's boxes only where ROM ended a run, two each time.
    for (int a = 0; a < kActions; ++a) EXPECT_GT(counts[a], 30) << "action " << a;
    EXPECT_EQ(boxes.Shown().size(), 2u * static_cast<unsigned>(counts[kRomEnds]));
}

// A stop after a run shows the exact state at once, though the views repaint at display rate
// while running: the counter and every view on screen as a fresh rendering of the window.
// With TVR_SHOTS set, the screen of the last run while running and at its stop goes there.
TEST_F(DebuggerStress, AStopShowsTheStateItIsIn) {
    tvrtest::DebuggerWindow window;
    TMainForm& f = *window.form;
    const char* shots = std::getenv("TVR_SHOTS");
    auto shoot = [&](const char* name) {
        if (shots && *shots) {
            EXPECT_TRUE(f.screen()->grabWindow(f.winId()).save(QString::fromUtf8(shots) + "/" + name));
        }
    };
    for (int clocks : {1, 997, 20000}) {
        SCOPED_TRACE(clocks);
        const std::int64_t start = f.ClockCount;
        f.ButAllCommands2Click();
        ASSERT_TRUE(ServeUntil([&] { return f.ClockCount >= start + clocks / 2; }));
        shoot("debugger_running.png");
        ASSERT_TRUE(ServeUntil([&] { return f.ClockCount >= start + clocks; }));
        f.ButDebugStop2Click();
        ASSERT_TRUE(ServeUntil([&] { return f.DebugThread->IsSuspended(); }));
        QApplication::processEvents();
        EXPECT_EQ(window.NotShown(), "");
        shoot("debugger_stopped.png");
    }
}
