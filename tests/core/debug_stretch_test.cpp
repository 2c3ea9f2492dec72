// The run thread runs the clocks in stretches and judges only the clocks that can stop it;
// the reference (tests/support/ReferenceDebug.h) judges every clock. On generated programs
// (words calling words on pages 1 to 4 and beyond, timers and a UART whose handlers nest and
// wait for each other, masks, restarts, returns into the middle of a command, stores into a
// constant) both are pressed through the same random buttons: the three step modes, runs to a
// line (also to the line they stand on), marks (also on the line they stand on) and stops after
// a number of clocks. Every stop must fall on the same clock, at the same position, with the
// same state of the thread and of every model.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "support/ReferenceDebug.h"
#include "support/ReferenceModel.h"
#include "tests/core/debug_fixture.h"
#include "ui/MessageBox.h"

namespace {

using DPos = Debug::SPosition;

std::string Text(DPos p) { return "(" + std::to_string(p.line) + ", " + std::to_string(p.page) + ")"; }

// The state without what the control unit's last decode left, which a build does not reset
// and only a clock that runs writes.
tvrtest::SModelState WithoutDecode(tvrtest::SModelState s) {
    s.effective = s.decoded = "";
    s.opcode = s.operand = s.accepted = 0;
    s.bus = s.alu = 0;
    s.entered = false;
    return s;
}

// A random program: its declarations, its pages and the source positions of its words.
class CDebugProgram {
public:
    explicit CDebugProgram(std::uint32_t seed) : rng_(seed) {}

    struct SSpec {
        COptions options;
        std::vector<std::pair<std::string, int>> dividers;
        std::vector<std::vector<std::string>> timers, uarts;
        std::vector<std::vector<std::string>> pages;
        std::vector<std::string> starts;  // words the top level stores into at its start
    };

    SSpec Make() {
        SSpec s;
        const int widths[] = {8, 12, 16};
        s.options = COptions(0, static_cast<std::uint8_t>(Pick(2)), widths[Pick(3)], 8 + Pick(9), 8 + Pick(9));
        s.dividers.push_back({"f", 2 + Pick(6)});
        if (Pick(2)) s.dividers.push_back({"g", 3 + Pick(12)});
        // Priorities of both classes: below 10 masked by irq_en, 10 and more also by irq_en_low.
        const char* priorities[] = {"1", "3", "12", "15"};
        std::vector<std::string> handlers;
        const int timers = Pick(3);
        for (int t = 0; t < timers; ++t) {
            const std::string n = "t" + std::to_string(t);
            s.timers.push_back({n, "8", s.dividers[Pick(s.dividers.size())].first, "IRQ_" + n, priorities[Pick(4)]});
            handlers.push_back("IRQ_" + n);
            s.starts.push_back(std::to_string(2 + Pick(12)) + " " + n + " !");
        }
        if (Pick(3) != 0) {
            s.uarts.push_back({"u", "8", "f", "", "", "", "+", "IRQ_u_out", priorities[Pick(4)]});
            handlers.push_back("IRQ_u_out");
            s.starts.push_back(std::to_string(Pick(200)) + " u !");
        }
        hasLow_ = hasHigh_ = false;
        for (const auto& t : s.timers) (std::stoi(t[4]) < 10 ? hasHigh_ : hasLow_) = true;
        for (const auto& u : s.uarts) (std::stoi(u[8]) < 10 ? hasHigh_ : hasLow_) = true;

        // Items in the order they must be defined: the words (each may call the ones before it),
        // the handlers, the top level; each a few lines, placed on pages in that order.
        std::vector<std::vector<std::string>> items;
        const int words = 2 + Pick(4);
        for (int w = 0; w < words; ++w) items.push_back(Word(": w" + std::to_string(w), w));
        // A word that returns into the middle of the program's first command: ROM yields none.
        if (Pick(8) == 0) items.push_back({": bad 1 >R ;"});
        const bool bad = items.back()[0] == ": bad 1 >R ;";
        for (const std::string& h : handlers) items.push_back(Word(": " + h, words));
        // A word that returns past the first command of the DO after its call: into the middle
        // of a word, where the position stays the word's. (The loop then runs once and leaves
        // two items, and it takes one more entry off the return stack.)
        const bool hop = Pick(5) == 0;
        if (hop) items.push_back({": hop R> 1+ >R ;"});
        std::vector<std::string> top;
        std::string start;
        for (const std::string& st : s.starts) start += st + " ";
        top.push_back(start + "x @ DROP k DROP");
        top.push_back("BEGIN");
        const int lines = 2 + Pick(4);
        for (int l = 0; l < lines; ++l) top.push_back("  " + Body(words) + (bad && Pick(6) == 0 ? " bad" : ""));
        if (hop) top.push_back("  2 0 hop DO LOOP DROP DROP");
        if (Pick(4) == 0) top.push_back("  x @ 40 > IF QUIT THEN");
        // Now and then a store into the constant k (address 0), which keeps its value.
        if (Pick(5) == 0) top.push_back("  x @ 7 AND 0= IF 3 0 ! THEN");
        top.push_back("  0 UNTIL");
        items.push_back(top);

        // Half the programs start beyond page 4, where no line rule stops a run.
        const int pageCount = 1 + Pick(9);
        s.pages.assign(static_cast<std::size_t>(pageCount), {});
        int page = Pick(2) ? 0 : std::min(pageCount - 1, 4 + Pick(3));
        for (const auto& item : items) {
            if (Pick(3) == 0) page = std::min(pageCount - 1, page + 1 + Pick(2));
            auto& p = s.pages[static_cast<std::size_t>(page)];
            p.insert(p.end(), item.begin(), item.end());
        }
        for (auto& p : s.pages)
            if (p.empty()) p.push_back("");
        return s;
    }

    int Pick(std::size_t n) { return static_cast<int>(rng_() % n); }

private:
    // A word of one to three lines; it may call any of the first `callable` words.
    std::vector<std::string> Word(const std::string& head, int callable) {
        std::vector<std::string> lines{head + " " + Body(callable)};
        for (int l = Pick(3); l > 0; --l) lines.push_back("  " + Body(callable));
        lines.back() += " ;";
        return lines;
    }
    std::string Body(int callable) {
        std::string b;
        for (int i = 1 + Pick(3); i > 0; --i) {
            if (!b.empty()) b += " ";
            switch (Pick(callable > 0 ? 9 : 7)) {
                case 0: b += "x @ 1+ x !"; break;
                case 1: b += "n @ DROP"; break;
                case 2: b += std::to_string(1 + Pick(4)) + " 0 DO LOOP"; break;
                case 3: b += "x @ 1 AND IF y @ DROP ELSE 2 DROP THEN"; break;
                case 4: b += "DUP DROP"; break;
                case 5:
                    // Handlers wait while a program masks them.
                    if (hasHigh_) b += "1 irq_en ! 3 0 DO LOOP 0 irq_en !";
                    else if (hasLow_) b += "1 irq_en_low ! 3 0 DO LOOP 0 irq_en_low !";
                    else b += "y @ 1+ y !";
                    break;
                case 6: b += "n @ 1+ n !"; break;
                default: b += "w" + std::to_string(Pick(static_cast<std::size_t>(callable))); break;
            }
        }
        return b;
    }

    std::mt19937 rng_;
    bool hasLow_ = false, hasHigh_ = false;
};

class DebugStretches : public DebugThread {
protected:
    // The models as the debugger's preparation leaves them.
    void Restart() {
        Yy.Reset();
        Ram.Reset(false);
        Irq.Reset();
        Rom.LocateAddress(0);
    }

    bool BuildSpec(const CDebugProgram::SSpec& s) {
        ClearRows();
        Div.Clear();
        for (const auto& [name, divisor] : s.dividers) Div.Add(name, divisor, false);
        for (const auto& t : s.timers) Row(timers, t);
        for (const auto& u : s.uarts) Row(uarts, u);
        RamCell("k", "1", "const", "3");
        RamCell("x", "1", "variable", "0");
        RamCell("y", "1", "variable", "0");
        RamCell("n", "1", "variable", "0");
        Options = s.options;
        if (!Compile(s.pages) || !Link(Options)) {
            ADD_FAILURE() << MessageText();
            return false;
        }
        return true;
    }

    // The positions of the program's words, for run-to targets and marks.
    static std::vector<DPos> Positions() {
        std::vector<DPos> at;
        for (std::uint32_t a = 0; a <= Rom.GetSize(); ++a) {
            std::int32_t page = 0, line = 0;
            if (Rom.PositionAt(a, page, line)) at.push_back({line, page});
        }
        return at;
    }

    struct SPress {
        std::uint8_t mode = Debug::kIdle;
        std::uint64_t limit = 0;
        DPos runTo;
        bool here = false;        // the run-to position is where the press finds the thread
        std::vector<DPos> marks;  // toggled before the press
        bool markHere = false;    // then the line the press finds the thread on marked, for the press
        std::uint32_t jump = 0;   // the command address set before the press, when not 0
    };
    struct SStop {
        std::uint64_t clocks = 0;
        bool failed = false;
        DPos present, current, lastStop;
        std::int32_t depth = 0;
        std::size_t boxes = 0;  // shown during the press
        tvrtest::SModelState state;
        std::string Diff(const SStop& o) const {
            std::ostringstream d;
            if (clocks != o.clocks) d << "clocks " << clocks << " / " << o.clocks << "\n";
            if (failed != o.failed) d << "failed " << failed << " / " << o.failed << "\n";
            if (present != o.present) d << "present " << Text(present) << " / " << Text(o.present) << "\n";
            if (current != o.current) d << "current " << Text(current) << " / " << Text(o.current) << "\n";
            if (lastStop != o.lastStop) d << "last stop " << Text(lastStop) << " / " << Text(o.lastStop) << "\n";
            if (depth != o.depth) d << "depth " << depth << " / " << o.depth << "\n";
            if (boxes != o.boxes) d << "boxes " << boxes << " / " << o.boxes << "\n";
            // A press whose first clock found no command leaves the decode of the build.
            return d.str() + (clocks == 0 ? WithoutDecode(state).Diff(WithoutDecode(o.state)) : state.Diff(o.state));
        }
    };

    std::vector<SPress> Presses(CDebugProgram& g, const std::vector<DPos>& positions) {
        std::vector<SPress> presses;
        const std::uint64_t limits[] = {1, 3, 40, 700, 5000, 20000};
        auto anywhere = [&] { return positions[static_cast<std::size_t>(g.Pick(positions.size()))]; };
        for (int i = 0; i < 24; ++i) {
            SPress p;
            p.limit = limits[g.Pick(6)];
            switch (g.Pick(12)) {
                case 0: case 1: case 2: p.mode = Debug::kNextLine; break;
                case 3: case 4: case 5: p.mode = Debug::kIntoWord; break;
                case 6: case 7: p.mode = Debug::kRun; break;
                case 8: p.mode = Debug::kRun; p.runTo = anywhere(); break;  // "Остановить здесь..."
                case 9: case 10: p.mode = Debug::kRunTo; p.runTo = anywhere(); break;
                default: p.mode = Debug::kRunTo; break;  // to a mark, or the clock limit
            }
            if (p.mode == Debug::kRunTo || p.runTo != DPos{}) p.here = g.Pick(3) == 0;
            if (g.Pick(4) == 0) p.marks.push_back(anywhere());
            p.markHere = g.Pick(4) == 0;
            if (g.Pick(100) == 0) p.jump = 1;  // inside the program's first, two-word command
            presses.push_back(p);
        }
        return presses;
    }

    std::vector<SStop> RunReference(const std::vector<SPress>& presses) {
        ui::ScriptedMessageBoxes boxes;  // ROM's box when no command starts
        Restart();
        tvrtest::CReferenceDebug ref;
        std::vector<SStop> stops;
        for (const SPress& p : presses) {
            for (DPos m : p.marks) ref.ToggleMark(m);
            const DPos here = ref.Present();
            const bool markHere = p.markHere && !ref.IsMarked(here);
            if (markHere) ref.ToggleMark(here);
            if (p.jump) Yy.SetAddress(p.jump);
            if (p.mode == Debug::kNextLine || p.mode == Debug::kIntoWord) ref.MarkPosition();
            ref.SetRunTo(p.here ? ref.Present() : p.runTo);
            const std::size_t shown = ref.Boxes().size();
            const auto end = ref.Run(p.mode, p.limit);
            stops.push_back({end.clocks, end.failed, ref.Present(), ref.Current(), ref.LastStop(), ref.Depth(),
                             ref.Boxes().size() - shown, tvrtest::CaptureGlobalState()});
            if (end.failed) break;
            if (markHere) ref.ToggleMark(here);
        }
        return stops;
    }

    std::vector<SStop> RunThread(const std::vector<SPress>& presses) {
        Restart();
        debug = std::make_unique<Debug>(&window);
        window.debug = debug.get();
        debug->RememberPosition();
        std::vector<SStop> stops;
        for (const SPress& p : presses) {
            for (DPos m : p.marks) debug->ToggleMark(m);
            const DPos here = debug->GetPresent();
            const bool markHere = p.markHere && !debug->IsMarked(here);
            if (markHere) debug->ToggleMark(here);
            if (p.jump) Yy.SetAddress(p.jump);
            if (p.mode == Debug::kNextLine || p.mode == Debug::kIntoWord) debug->MarkPosition();
            debug->SetRunTo(p.here ? debug->GetPresent() : p.runTo);
            debug->SetClockLimit(p.limit);
            const int clocks = window.clocks;
            const std::size_t reported = window.stops.size();
            const std::size_t boxes = window.boxes.size();
            debug->SetMode(p.mode);
            debug->Resume();
            Serve([&] { return window.stops.size() > reported || debug->IsFinished(); });
            const bool failed = window.stops.size() == reported;
            // When ROM yields no command, the second of its two boxes is the thread's own.
            const std::size_t shown = window.boxes.size() - boxes - (failed ? 1 : 0);
            stops.push_back({static_cast<std::uint64_t>(window.clocks - clocks), failed, debug->GetPresent(),
                             debug->GetCurrent(), debug->GetLastStop(), debug->GetCallDepth(), shown,
                             tvrtest::CaptureGlobalState()});
            if (failed) break;
            EXPECT_EQ(debug->GetRunTo(), DPos{}) << "a stop forgets the run-to position";
            if (markHere) debug->ToggleMark(here);
        }
        debug.reset();
        return stops;
    }
};

}  // namespace

// The thread checker's build runs a tenth of the programs: it is some twenty times slower.
#if defined(__SANITIZE_THREAD__)
constexpr std::uint32_t kPrograms = 100;
#else
constexpr std::uint32_t kPrograms = 1000;
#endif

TEST_F(DebugStretches, EveryStopAsWhenEachClockIsJudged) {
    int failedFetches = 0, restarts = 0, longRuns = 0, boxStops = 0, backHere = 0, backOnMark = 0;
    for (std::uint32_t seed = 1; seed <= kPrograms && !HasFailure(); ++seed) {
        CDebugProgram g(seed);
        const CDebugProgram::SSpec spec = g.Make();
        std::string source;
        for (std::size_t p = 0; p < spec.pages.size(); ++p)
            for (const std::string& l : spec.pages[p]) source += "page " + std::to_string(p + 1) + ": " + l + "\n";
        SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + source);
        // Each side from the program just built, as a compile leaves it.
        if (!BuildSpec(spec)) break;
        const std::vector<SPress> presses = Presses(g, Positions());
        Restart();
        const tvrtest::SModelState start = WithoutDecode(tvrtest::CaptureGlobalState());
        const std::vector<SStop> ref = RunReference(presses);
        if (!BuildSpec(spec)) break;
        Restart();
        ASSERT_EQ(WithoutDecode(tvrtest::CaptureGlobalState()).Diff(start), "");
        const std::vector<SStop> got = RunThread(presses);
        ASSERT_EQ(got.size(), ref.size());
        for (std::size_t i = 0; i < ref.size(); ++i) {
            const std::string diff = got[i].Diff(ref[i]);
            ASSERT_EQ(diff, "") << "press " << i << " (mode " << int(presses[i].mode) << ", limit " << presses[i].limit
                                << ", run to " << Text(presses[i].runTo) << ")";
            if (ref[i].clocks >= 700) ++longRuns;
            boxStops += ref[i].boxes != 0;
            // A run to the line it stood on, or from a mark there, stopped there by the rules
            // before its limit.
            const DPos from = i == 0 ? DPos{} : ref[i - 1].present;
            const bool running = presses[i].mode == Debug::kRun || presses[i].mode == Debug::kRunTo;
            if (i > 0 && running && !ref[i].failed && ref[i].clocks < presses[i].limit && ref[i].boxes == 0 &&
                ref[i].present == from) {
                if (presses[i].here) ++backHere;
                else if (presses[i].markHere) ++backOnMark;
            }
        }
        failedFetches += ref.back().failed;
        restarts += source.find("QUIT") != std::string::npos;
    }
    // The generator reaches what it is meant to.
    const int programs = static_cast<int>(kPrograms);
    EXPECT_GT(failedFetches, programs / 10);
    EXPECT_GT(restarts, programs / 10);
    EXPECT_GT(longRuns, programs * 2 / 5);
    EXPECT_GT(boxStops, programs / 20);
    EXPECT_GT(backHere, programs / 10);
    EXPECT_GT(backOnMark, programs / 10);
    std::printf("%d stops after a box, %d runs to their own line and %d from a mark back where they started\n",
                boxStops, backHere, backOnMark);
}
