// The debugger's run thread on linked programs: where each run mode stops, the reports it
// sends and posts, the thread's own end when ROM yields no command, and stopping it without
// deadlock, whatever it is waiting for. The test thread plays the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "tests/core/link_fixture.h"
#include "ui/MessageBox.h"

using namespace tvrtest;

namespace {

struct SPosition {
    int line = 0;
    int page = 0;
    bool operator==(const SPosition&) const = default;
};

std::ostream& operator<<(std::ostream& o, const SPosition& p) { return o << "(line " << p.line << ", page " << p.page << ")"; }

// The main window's part: handles the sent reports on the test thread as the window does.
class FakeWindow : public CDebugReports {
public:
    Debug* debug = nullptr;
    std::atomic<int> waiting{0};  // ReportWaiting calls (run thread)
    std::vector<std::int32_t> handled;
    std::vector<SPosition> stops;
    int clocks = 0;
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<ui::MessageBoxCall> boxes;
    std::function<void(std::int32_t)> onMessage;  // after the handling, for the reentrant case

    void ReportWaiting() override { ++waiting; }
    void PostReport(std::int32_t w, std::int32_t l) override {
        std::lock_guard lk(m_);
        posted_.emplace_back(w, l);
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> Posted() {
        std::lock_guard lk(m_);
        return posted_;
    }
    void DebugMessage(std::int32_t w, std::int32_t) override {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        handled.push_back(w);
        if (w == Debug::kReportClock) ++clocks;
        if (w == Debug::kReportStopped && debug && !debug->IsTerminated()) {
            debug->Suspend();
            debug->SetMode(Debug::kIdle);
            stops.push_back({Rom.GetCurrentLine(), Rom.GetCurrentPage()});
        }
        if (onMessage) onMessage(w);
    }
    int ShowMessageBox(const ui::MessageBoxCall& box) override {
        EXPECT_EQ(std::this_thread::get_id(), mainThread) << "a box shown on the run thread";
        boxes.push_back(box);
        return ui::IDOK;
    }

private:
    std::mutex m_;
    std::vector<std::pair<std::int32_t, std::int32_t>> posted_;
};

class DebugThread : public LinkTest {
protected:
    void TearDown() override {
        debug.reset();
        Yy.Reset();
        LinkTest::TearDown();
    }

    // Compiles the pages (the first is page 1) and links them.
    void BuildPages(const std::vector<std::vector<std::string>>& pages) {
        ASSERT_TRUE(Compile(pages)) << MessageText();
        ASSERT_TRUE(Link(Options)) << MessageText();
    }

    // As the debugger's preparation does: control unit at 0, ROM located there, thread made.
    void Prepare(std::uint32_t address = 0) {
        Yy.Reset();
        Yy.SetAddress(address);
        Rom.LocateAddress(0);
        debug = std::make_unique<Debug>(std::vector<CEdit>{}, nullptr, &window);
        window.debug = debug.get();
        debug->RememberPosition();
    }

    // A step button: marks the position for modes 4 and 5, sets the mode, resumes, and serves
    // the reports until the thread stops (or ends, or maxClocks have run: then the stop button).
    // The stop position, and the clocks it took.
    std::pair<SPosition, int> Press(std::uint8_t mode, int maxClocks = 1000) {
        if (mode == Debug::kNextLine || mode == Debug::kIntoWord) debug->MarkPosition();
        const std::size_t stops = window.stops.size();
        const int clocks = window.clocks;
        debug->SetMode(mode);
        debug->Resume();
        Serve([&] { return window.stops.size() > stops || debug->IsFinished(); },
              [&] { return window.clocks - clocks >= maxClocks; });
        const SPosition at = window.stops.size() > stops ? window.stops.back() : SPosition{-1, -1};
        return {at, window.clocks - clocks};
    }

    // Serves reports until done(); when press() first holds, presses the stop button (mode 0).
    void Serve(const std::function<bool()>& done, const std::function<bool()>& pressStop = {}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool stopped = false;
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run thread did not stop";
            if (!stopped && pressStop && pressStop()) {
                debug->SetMode(Debug::kIdle);
                stopped = true;
            }
            debug->ServeReport(20);
        }
    }

    SPosition Marked() const { return {debug->GetCurrentLine(), debug->GetCurrentPage()}; }

    // Page 1: a word of two lines, called from line 3; line 4 falls through to the final
    // RETURN, which restarts the program at address 0.
    void BuildCallProgram() {
        RamCell("x", "1", "variable", "0");
        BuildPages({{": sq DUP", "  * ;", "3 sq x !", "BEGIN 1 UNTIL"}});
    }
    // Code only on page 5: line 1, then line 2 loops for ever.
    void BuildPage5Program() { BuildPages({{""}, {""}, {""}, {""}, {"1 2 + DROP", "BEGIN 0 UNTIL"}}); }

    FakeWindow window;
    std::unique_ptr<Debug> debug;
};

}  // namespace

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
    // Run: no line of page 5 stops it; the stop button does, after the clock in progress.
    std::tie(at, clocks) = Press(Debug::kRun, 50);
    EXPECT_EQ(at, (SPosition{2, 5}));
    EXPECT_GE(clocks, 50);
    EXPECT_TRUE(debug->IsSuspended());
    // Each clock was reported before the next ran, and the stop came last.
    ASSERT_FALSE(window.handled.empty());
    EXPECT_EQ(window.handled.back(), Debug::kReportStopped);
    EXPECT_EQ(std::count(window.handled.begin(), window.handled.end(), Debug::kReportClock), window.clocks);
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
    // Serve a few clocks, then leave one report waiting, as a busy main thread would.
    Serve([&] { return window.clocks >= 5; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window.waiting.load() <= window.clocks) ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    debug->Terminate();
    const int waitingAtRequest = window.waiting.load();
    const int clocksAtRequest = window.clocks;
    debug->WaitFor();
    EXPECT_TRUE(debug->IsFinished());
    EXPECT_EQ(window.clocks, clocksAtRequest + 1);     // the waiting report was handled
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
        if (w != Debug::kReportClock || window.clocks != 3) return;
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
    EXPECT_EQ(window.clocks, 3);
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
