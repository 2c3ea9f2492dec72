// The debugger's run thread on linked programs: where each run mode stops, the reports it
// sends and posts, the thread's own end when ROM yields no command, and stopping it without
// deadlock, whatever it is waiting for. The test thread plays the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "tests/core/debug_fixture.h"
#include "ui/MessageBox.h"

using tvrtest::U8;

TEST_F(DebugThread, StopRulesOfTheThreeModes) {
    BuildCallProgram();
    if (HasFailure()) return;
    struct Step {
        std::uint8_t mode;
        SPosition stop;
        int clocks;
    };
    struct Case {
        const char* what;
        std::vector<Step> presses;
    };
    const Case cases[] = {
        // The next line of a line calling a word of page 1 is the first line of its body.
        {"F8 into a call, F8 within the word, F8 out of it",
         {{Debug::kNextLine, {1, 1}, 2}, {Debug::kNextLine, {2, 1}, 1}, {Debug::kNextLine, {3, 1}, 2}}},
        // Two commands of line 3 (3 and CALL) run without a stop between them.
        {"F7 through a line into the word", {{Debug::kIntoWord, {1, 1}, 2}, {Debug::kIntoWord, {2, 1}, 1}}},
        // Run stops at every arrival at a new line of pages 1 to 4.
        {"F6", {{Debug::kRun, {1, 1}, 2}, {Debug::kRun, {2, 1}, 1}, {Debug::kRun, {3, 1}, 2}, {Debug::kRun, {4, 1}, 2}}},
        {"F8 over the last line restarts at line 3", {{Debug::kNextLine, {1, 1}, 2}, {Debug::kRun, {2, 1}, 1},
                                                      {Debug::kNextLine, {3, 1}, 2}, {Debug::kNextLine, {4, 1}, 2},
                                                      {Debug::kNextLine, {3, 1}, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare();
        EXPECT_EQ(Marked(), (SPosition{3, 1}));
        for (const Step& s : c.presses) {
            const auto [at, clocks] = Press(s.mode);
            EXPECT_EQ(at, s.stop);
            EXPECT_EQ(clocks, s.clocks);
            EXPECT_EQ(debug->GetMode(), Debug::kIdle);
            EXPECT_TRUE(debug->IsSuspended());
            EXPECT_EQ(Marked(), s.stop);  // the stop remembers where it is
            EXPECT_EQ(debug->GetCallDepth(), 0);
        }
        debug.reset();
    }
    EXPECT_TRUE(window.Posted().empty());
}

TEST_F(DebugThread, CodeBeyondPageFourStopsOnlyByModeFiveOrTheStopButton) {
    BuildPage5Program();
    if (HasFailure()) return;
    Prepare();
    EXPECT_EQ(Marked(), (SPosition{1, 5}));
    // Into the word: the first change of position, whatever the page.
    auto [at, clocks] = Press(Debug::kIntoWord);
    EXPECT_EQ(at, (SPosition{2, 5}));
    EXPECT_EQ(clocks, 4);
    // Run: no line of page 5 stops it; the stop button does. The clocks are reported at
    // display rate, far fewer reports than clocks, all of them before the stop.
    const std::size_t before = window.handled.size();
    std::tie(at, clocks) = Press(Debug::kRun, 50);
    EXPECT_EQ(at, (SPosition{2, 5}));
    EXPECT_GE(clocks, 50);
    EXPECT_TRUE(debug->IsSuspended());
    ASSERT_GE(window.handled.size(), before + 2);
    EXPECT_EQ(window.handled.back(), Debug::kReportStopped);
    EXPECT_EQ(window.handled[window.handled.size() - 2], Debug::kReportClock);
    EXPECT_LT(window.handled.size() - before, static_cast<std::size_t>(clocks / 1000));

    // A clock limit stops a run as the stop button would, on the very clock.
    debug->SetClockLimit(1000003);
    std::tie(at, clocks) = Press(Debug::kRun, 1 << 30);
    EXPECT_EQ(clocks, 1000003);
    EXPECT_EQ(at, (SPosition{2, 5}));
}

TEST_F(DebugThread, ResumedIdleItReportsAStopInsteadOfRunningDeaf) {
    // The stop button between a run button's mode and the thread's first look: the thread
    // comes back suspended without a clock.
    BuildCallProgram();
    if (HasFailure()) return;
    Prepare();
    const auto [at, clocks] = Press(Debug::kIdle);
    EXPECT_EQ(at, (SPosition{3, 1}));
    EXPECT_EQ(clocks, 0);
    EXPECT_TRUE(debug->IsSuspended());
}

TEST_F(DebugThread, NoCommandAtTheAddressEndsTheThreadAfterBothBoxes) {
    BuildCallProgram();
    if (HasFailure()) return;
    Prepare(1);  // the second word of "3" (CONSTANT)
    debug->MarkPosition();
    debug->SetMode(Debug::kIntoWord);
    debug->Resume();
    Serve([&] { return debug->IsFinished(); });
    while (debug->ServeReport()) {
    }
    ASSERT_EQ(window.boxes.size(), 2u);  // both shown by the main thread
    EXPECT_EQ(U8(window.boxes[0].caption), "ПЗУ");
    EXPECT_EQ(U8(window.boxes[0].text).rfind("По адресу 0001 у меня", 0), 0u);
    EXPECT_EQ(U8(window.boxes[1].text), "ПЗУ не даёт новой команды. Всё...");
    EXPECT_EQ(U8(window.boxes[1].caption), "Процессор");
    EXPECT_EQ(window.boxes[1].flags, unsigned(ui::MB_ICONERROR | ui::MB_TASKMODAL));
    const auto posted = window.Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (std::pair<std::int32_t, std::int32_t>{Debug::kReportEnded, 1}));
    EXPECT_TRUE(window.handled.empty());              // neither a clock nor a stop
    EXPECT_EQ(debug->GetMode(), Debug::kIntoWord);    // the mode stays as it was
    EXPECT_FALSE(debug->IsTerminated());              // it ended itself
    EXPECT_EQ(Yy.GetAddress(), 1u);
    debug->Terminate();  // the window's close on report 0
    debug->WaitFor();
}

TEST_F(DebugThread, StopServesTheReportSentBeforeItAndNoneAfter) {
    BuildPage5Program();
    if (HasFailure()) return;
    Prepare();
    debug->SetMode(Debug::kRun);
    debug->Resume();
    // Serve a report, then leave the next one waiting, as a busy main thread would.
    Serve([&] { return window.clocks > 0; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window.waiting.load() <= static_cast<int>(window.handled.size()))
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    debug->Terminate();
    const int waitingAtRequest = window.waiting.load();
    const std::size_t handledAtRequest = window.handled.size();
    const int clocksAtRequest = window.clocks;
    debug->WaitFor();
    EXPECT_TRUE(debug->IsFinished());
    EXPECT_EQ(window.handled.size(), handledAtRequest + 1);  // the waiting report was handled
    EXPECT_GT(window.clocks, clocksAtRequest);
    EXPECT_EQ(window.waiting.load(), waitingAtRequest);  // and nothing was sent after the request
    EXPECT_TRUE(window.Posted().empty());
    EXPECT_EQ(std::count(window.handled.begin(), window.handled.end(), Debug::kReportStopped), 0);
}

TEST_F(DebugThread, DestroyedWhileAReportWaitsOrFromInsideItsHandling) {
    BuildPage5Program();
    if (HasFailure()) return;
    // Destroyed with a report waiting that no one will handle: the report is abandoned.
    Prepare();
    debug->SetMode(Debug::kRun);
    debug->Resume();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window.waiting.load() == 0) ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    debug.reset();
    EXPECT_TRUE(window.handled.empty());

    // Closed by the handler of its own report (a stop let in by a box's loop): the stop does
    // not wait for the handling below it, and the handling survives the object.
    Prepare();
    window.onMessage = [this](std::int32_t w) {
        if (w != Debug::kReportClock) return;
        Debug* d = debug.release();
        window.debug = nullptr;
        d->Terminate();
        d->WaitFor();
        delete d;
    };
    Debug* raw = debug.get();
    raw->SetMode(Debug::kRun);
    raw->Resume();
    while (debug) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        debug->ServeReport(20);
    }
    EXPECT_EQ(std::count(window.handled.begin(), window.handled.end(), Debug::kReportClock), 1);
}

// F8 steps over a call whatever interrupts arrive during it, and over a handler entered at
// the line itself, also one that puts off a command in the middle of a word (a LOOP's eleven
// commands): the position comes back to that word when the handler returns. The timer counts
// 1 to its period on a divider of 2, so its interrupt comes every 6 or 8 clocks, raised by the
// divider's tick inside the clock; the first comes during the step to line 8 (a longer period
// comes after it).
TEST_F(DebugThread, NextLineStepsOverCallsAndHandlersWhateverInterruptsArrive) {
    for (const int period : {3, 4}) {
        SCOPED_TRACE("timer period " + std::to_string(period));
        ClearRows();
        Div.Clear();
        Div.Add("f", 2, false);
        Row(timers, {"t", "8", "f", "IRQ_t", "1"});
        RamCell("n", "1", "variable", "0");
        BuildPages({{""}, {""}, {""}, {""},
                    {": IRQ_t n @ 1 + n !", "  ;", ": w 1 DROP 2 DROP", "  3 DROP 4 DROP ;", ": v 5 0 DO LOOP ;",
                     std::to_string(period) + " t !", "w", "v", "8 0 DO LOOP", "BEGIN 0 UNTIL"}});
        if (HasFailure()) return;
        Prepare();
        EXPECT_EQ(Marked(), (SPosition{6, 5}));
        std::uint32_t handled = 0;
        for (const int line : {7, 8, 9, 10}) {
            EXPECT_EQ(Press(Debug::kNextLine).first, (SPosition{line, 5}));
            EXPECT_EQ(debug->GetPresent(), (Debug::SPosition{line, 5}));
            if (line > 7) {
                EXPECT_NE(Ram.ReadCell(0), handled) << "no interrupt came during the step to line " << line;
                handled = Ram.ReadCell(0);
            }
        }
        debug.reset();
        Yy.Reset();
    }
}

// A run to the line the thread is stopped on ("Дебагить до..." and "Остановить здесь..." there),
// inside a loop that stays on that line: it stops after one turn, at the command it started
// at, also when the turn calls a word on another line. Without the run-to position F6 runs on.
TEST_F(DebugThread, RunToItsOwnLineStopsAfterOneTurn) {
    struct Case {
        const char* what;
        std::vector<std::string> page5;
        int turn;  // clocks of one turn
    };
    const Case cases[] = {
        {"a loop on one line", {"BEGIN x @ 1+ x ! 0 UNTIL"}, 7},
        {"a loop calling a word", {": inc x @ 1+ x ! ;", "BEGIN inc 0 UNTIL"}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRows();
        RamCell("x", "1", "variable", "0");
        BuildPages({{""}, {""}, {""}, {""}, c.page5});
        if (HasFailure()) return;
        Prepare();
        const Debug::SPosition here = debug->GetPresent();
        for (const std::uint8_t mode : {Debug::kRunTo, Debug::kRun}) {
            const std::uint32_t x = Ram.ReadCell(0);
            debug->SetRunTo(here);
            const auto [at, clocks] = Press(mode);
            EXPECT_EQ(clocks, c.turn) << "mode " << int(mode);
            EXPECT_EQ(Yy.GetAddress(), 0u);
            EXPECT_EQ(debug->GetPresent(), here);
            EXPECT_EQ(Ram.ReadCell(0), x + 1);
        }
        // F6 from there: nothing stops it but the stop button.
        EXPECT_GE(Press(Debug::kRun, 5000).second, 5000);
        debug.reset();
    }
}

// A mark on the line a run (F6, F4, F8) starts on, inside a loop that stays on that line: the
// run stops after one turn, back at the command it started at, also when the turn calls a word
// on another line, and however the timer's handler comes in (its return to that command is no
// turn). Unmarked, F6 and F8 run on.
TEST_F(DebugThread, AMarkOnTheLineARunStartsOnStopsItAfterOneTurn) {
    struct Case {
        const char* what;
        std::vector<std::string> page5;
        int turn;  // clocks of one turn; 0 with interrupts coming in
    };
    const Case cases[] = {
        {"a loop on one line", {"BEGIN x @ 1+ x ! 0 UNTIL"}, 7},
        {"a loop calling a word", {": inc x @ 1+ x ! ;", "BEGIN inc 0 UNTIL"}, 9},
        {"with a timer's interrupts", {": IRQ_t n @ 1 + n !", "  ;", "3 t !", "BEGIN x @ 1+ x ! 0 UNTIL"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRows();
        Div.Clear();
        Div.Add("f", 2, false);
        if (c.turn == 0) Row(timers, {"t", "8", "f", "IRQ_t", "1"});
        RamCell("x", "1", "variable", "0");
        RamCell("n", "1", "variable", "0");
        BuildPages({{""}, {""}, {""}, {""}, c.page5});
        if (HasFailure()) return;
        Prepare();
        if (c.turn == 0) Press(Debug::kNextLine);  // past the timer's start, onto the loop
        const Debug::SPosition here = debug->GetPresent();
        ASSERT_EQ(here, (Debug::SPosition{static_cast<int>(c.page5.size()), 5}));
        const std::uint32_t start = Yy.GetAddress();
        debug->ToggleMark(here);
        for (int i = 0; i < 40; ++i) {
            const std::uint8_t modes[] = {Debug::kRun, Debug::kNextLine, Debug::kRun, Debug::kRunTo};
            const std::uint8_t mode = modes[i % 4];
            const std::uint32_t x = Ram.ReadCell(0);
            const auto [at, clocks] = Press(mode);
            if (c.turn != 0) {
                EXPECT_EQ(clocks, c.turn) << "mode " << int(mode);
            }
            EXPECT_EQ(Yy.GetAddress(), start);
            EXPECT_EQ(debug->GetPresent(), here);
            ASSERT_EQ(Ram.ReadCell(0), x + 1) << "press " << i;
        }
        if (c.turn == 0) {
            EXPECT_GT(Ram.ReadCell(1), 20u) << "the handler ran";
        }
        debug->ToggleMark(here);
        EXPECT_GE(Press(Debug::kNextLine, 5000).second, 5000);
        EXPECT_GE(Press(Debug::kRun, 5000).second, 5000);
        debug.reset();
    }
}
