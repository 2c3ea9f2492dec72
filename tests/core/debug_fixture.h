#pragma once
// The debugger's run thread on linked programs, for its tests: a window that handles the
// reports on the test thread as the main window does, and a fixture that builds the pages,
// prepares the debugger as the window does, and presses the step buttons. The test thread
// plays the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "tests/core/link_fixture.h"
#include "ui/MessageBox.h"

namespace {

struct SPosition {
    int line = 0;
    int page = 0;
    bool operator==(const SPosition&) const = default;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& o, const SPosition& p) { return o << "(line " << p.line << ", page " << p.page << ")"; }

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
    void DebugMessage(std::int32_t w, std::int32_t l) override {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        handled.push_back(w);
        if (w == Debug::kReportClock) {
            EXPECT_GT(l, 0) << "a report of no clocks";
            clocks += l;
        }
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

class DebugThread : public tvrtest::LinkTest {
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
        debug = std::make_unique<Debug>(&window);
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
