// The run thread runs the clocks in stretches and judges only the clocks that can stop it;
// the reference (tests/support/ReferenceDebug.h) judges every clock. On generated programs
// (words calling words on pages 1 to 4 and beyond; timers, UARTs and input ports whose
// interrupts, under any name a user may give them, have handlers on any page that nest, wait
// for each other and come in again before the interrupted word is done; masks, restarts (also
// inside a called word or a handler), returns into the middle of a command, stores into a
// constant) both are pressed through the same random buttons: the three step modes, runs to a
// line (also to the line they are stopped on), marks (also on the line they are stopped on),
// interrupts raised by hand (the inputs dialog) and stops after a number of clocks. Every stop
// must fall on the same clock, at the same position, with the same state of the thread and of
// every model. Small programs pin the cases down where the two once agreed on a wrong position.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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
        std::vector<std::vector<std::string>> ports, timers, uarts;
        std::vector<std::string> cells;  // variables of one cell besides the program's own
        std::vector<std::vector<std::string>> pages;
        std::vector<std::string> starts;  // words the top level stores into at its start
        std::size_t sources = 0;          // interrupt sources
        bool handlersLow = false, handlersHigh = false;  // a handler on pages 1 to 4, beyond
    };

    SSpec Make() {
        SSpec s;
        const int widths[] = {8, 12, 16};
        s.options = COptions({{COptions::kSign, Pick(2)},
                              {COptions::kDataWidth, widths[Pick(3)]},
                              {COptions::kDataStackDepth, 8 + Pick(9)},
                              {COptions::kReturnStackDepth, 8 + Pick(9)}});
        s.dividers.push_back({"f", 2 + Pick(6)});
        if (Pick(2)) s.dividers.push_back({"g", 3 + Pick(12)});
        // Priorities of both classes: below 10 masked by irq_en, 10 and more also by irq_en_low.
        const char* priorities[] = {"1", "3", "12", "15"};
        names_ = {"k", "x", "y", "n", "f", "g", "u", "t0", "t1", "t2", "bad", "hop", "irq_en", "irq_en_low"};
        for (int w = 0; w < 10; ++w) names_.insert("w" + std::to_string(w));
        // Sources in the order the interrupt table numbers them: ports, UARTs, timers. Input
        // ports' interrupts come only from the inputs dialog, as a press raises them.
        std::vector<std::string> handlers, rearms;
        for (int p = Pick(3); p > 0; --p) {
            const std::string port = Pick(2) ? Fresh("p" + std::to_string(p)) : AnyName();
            const std::string irq = Source("IRQ_" + port);
            s.ports.push_back({port, "8", "+", irq, priorities[Pick(4)], Pick(2) ? "+" : "", ""});
            handlers.push_back(irq);
            rearms.emplace_back();
        }
        if (Pick(3) != 0) {
            const bool receive = Pick(3) == 0;
            const std::string in = receive ? Source("IRQ_u_in") : "";
            const std::string out = Source("IRQ_u_out");
            s.uarts.push_back({"u", "8", "f", receive ? "+" : "", in, receive ? priorities[Pick(4)] : "", "+", out,
                               priorities[Pick(4)]});
            for (const std::string& h : {in, out})
                if (!h.empty()) {
                    handlers.push_back(h);
                    rearms.emplace_back();
                }
            s.starts.push_back(std::to_string(Pick(200)) + " u !");
        }
        const int timers = Pick(3);
        for (int t = 0; t < timers; ++t) {
            const std::string n = "t" + std::to_string(t);
            const std::string irq = Source("IRQ_" + n);
            s.timers.push_back({n, "8", s.dividers[Pick(s.dividers.size())].first, irq, priorities[Pick(4)]});
            handlers.push_back(irq);
            // Two handlers in three give their timer a short period again: it comes back
            // before the word it interrupted is done.
            rearms.push_back(Pick(3) != 0 ? std::to_string(1 + Pick(3)) + " " + n + " !" : "");
            s.starts.push_back(std::to_string(2 + Pick(12)) + " " + n + " !");
        }
        s.sources = handlers.size();
        hasLow_ = hasHigh_ = false;
        for (const auto& p : s.ports) (std::stoi(p[4]) < 10 ? hasHigh_ : hasLow_) = true;
        for (const auto& t : s.timers) (std::stoi(t[4]) < 10 ? hasHigh_ : hasLow_) = true;
        for (const auto& u : s.uarts) {
            if (!u[4].empty()) (std::stoi(u[5]) < 10 ? hasHigh_ : hasLow_) = true;
            (std::stoi(u[8]) < 10 ? hasHigh_ : hasLow_) = true;
        }

        // Items in the order they must be defined: the words (each may call the ones before it),
        // the handlers, the top level; each a few lines, placed on pages in that order.
        std::vector<std::vector<std::string>> items;
        const int words = 2 + Pick(4);
        for (int w = 0; w < words; ++w) items.push_back(Word(": w" + std::to_string(w), w));
        // A word that returns into the middle of the program's first command: ROM yields none.
        if (Pick(8) == 0) items.push_back({": bad 1 >R ;"});
        const bool bad = items.back()[0] == ": bad 1 >R ;";
        // Most handlers of one line, as the short ones are written.
        const std::size_t firstHandler = items.size();
        for (std::size_t h = 0; h < handlers.size(); ++h)
            items.push_back(Word(": " + handlers[h], words, rearms[h], Pick(3) == 0 ? 3 : 1));
        const std::size_t endHandlers = items.size();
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
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (Pick(3) == 0) page = std::min(pageCount - 1, page + 1 + Pick(2));
            auto& p = s.pages[static_cast<std::size_t>(page)];
            p.insert(p.end(), items[i].begin(), items[i].end());
            if (i >= firstHandler && i < endHandlers) (page < 4 ? s.handlersLow : s.handlersHigh) = true;
        }
        for (auto& p : s.pages)
            if (p.empty()) p.push_back("");
        return s;
    }

    int Pick(std::size_t n) { return static_cast<int>(rng_() % n); }

private:
    // An interrupt's name: now and then the one the dialog writes, else any a user may type
    // into the cell.
    std::string Source(const std::string& standard) { return Pick(3) == 0 ? Fresh(standard) : AnyName(); }
    // A name a user may give a port or an interrupt: a VHDL identifier that is no word of VHDL
    // (it holds a digit), does not begin as the core's own signals do, and is no other name here.
    std::string AnyName() {
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        static const char kMore[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string n(1, kLetters[Pick(sizeof kLetters - 1)]);
        for (int i = Pick(5); i >= 0; --i) n += kMore[Pick(sizeof kMore - 1)];
        if (Pick(3) == 0) n += "_";
        n += std::to_string(Pick(100));
        if (std::tolower(static_cast<unsigned char>(n[0])) == 't' &&
            std::tolower(static_cast<unsigned char>(n[1])) == 'v')
            n[1] = '0';  // not "tv_"
        return Fresh(n);
    }
    // The name, made unique (VHDL does not tell the cases apart) with a suffix when it is taken.
    std::string Fresh(std::string name) {
        auto key = [](std::string n) {
            for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return n;
        };
        while (!names_.insert(key(name)).second) name += "z";
        return name;
    }
    // A word of one to `most` lines; it may call any of the first `callable` words; `tail` ends it.
    std::vector<std::string> Word(const std::string& head, int callable, const std::string& tail = "", int most = 3) {
        std::vector<std::string> lines{head + " " + Body(callable)};
        for (int l = Pick(static_cast<std::size_t>(most)); l > 0; --l) lines.push_back("  " + Body(callable));
        // Now and then a restart from inside the word (a handler too), every few passes: the
        // calls and the interrupt it is inside never return.
        if (Pick(5) == 0)
            lines[static_cast<std::size_t>(Pick(lines.size()))] +=
                " n @ 1+ DUP n ! " + std::to_string(Pick(6)) + " > IF 0 n ! QUIT THEN";
        if (!tail.empty()) lines.back() += " " + tail;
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
    // Names taken, in lower case: the program's own, then every unit's and interrupt's.
    std::set<std::string> names_;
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
        for (const auto& p : s.ports) Row(ports, p);
        for (const auto& t : s.timers) Row(timers, t);
        for (const auto& u : s.uarts) Row(uarts, u);
        RamCell("k", "1", "const", "3");
        RamCell("x", "1", "variable", "0");
        RamCell("y", "1", "variable", "0");
        RamCell("n", "1", "variable", "0");
        for (const std::string& c : s.cells) RamCell(c, "1", "variable", "0");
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
        std::vector<std::int32_t> raise;  // interrupt sources made pending before it (the inputs dialog)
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

    std::vector<SPress> Presses(CDebugProgram& g, const std::vector<DPos>& positions, std::size_t sources) {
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
            // Also a source whose handler runs: it comes in again after its return.
            if (sources != 0 && g.Pick(3) == 0) p.raise.push_back(g.Pick(sources));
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
            for (const std::int32_t i : p.raise) Irq.SetPending(i, true);
            if (p.mode == Debug::kNextLine || p.mode == Debug::kIntoWord) ref.MarkPosition();
            ref.SetRunTo(p.here ? ref.Present() : p.runTo);
            const std::size_t shown = ref.Boxes().size();
            const auto end = ref.Run(p.mode, p.limit);
            stops.push_back({end.clocks, end.failed, ref.Present(), ref.Current(), ref.LastStop(), ref.Depth(),
                             ref.Boxes().size() - shown, tvrtest::CaptureGlobalState()});
            if (end.failed) break;
            if (markHere) ref.ToggleMark(here);
        }
        entriesBeforeAWordStart += ref.EntriesBeforeAWordStart();
        quitsInCalls += ref.QuitsInCalls();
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
            for (const std::int32_t i : p.raise) Irq.SetPending(i, true);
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

    std::uint64_t entriesBeforeAWordStart = 0;  // of every reference run
    std::uint64_t quitsInCalls = 0;
};

}  // namespace

// The thread checker's build runs a tenth of the programs: it is some twenty times slower.
#if defined(__SANITIZE_THREAD__)
constexpr std::uint32_t kPrograms = 100;
#else
constexpr std::uint32_t kPrograms = 1000;
#endif

// The seeds run: 1 to kPrograms, or FIRST-LAST from TVR_STRETCH_SEEDS (a longer run by hand).
static std::pair<std::uint32_t, std::uint32_t> Seeds() {
    unsigned long first = 1, last = kPrograms;
    if (const char* e = std::getenv("TVR_STRETCH_SEEDS"); e && *e) {
        char* end = nullptr;
        first = std::strtoul(e, &end, 10);
        last = end && *end == '-' ? std::strtoul(end + 1, nullptr, 10) : first;
        if (first == 0 || last < first) ADD_FAILURE() << "TVR_STRETCH_SEEDS is FIRST-LAST, from 1: " << e;
    }
    return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)};
}

TEST_F(DebugStretches, EveryStopAsWhenEachClockIsJudged) {
    int failedFetches = 0, restarts = 0, longRuns = 0, boxStops = 0, backHere = 0, backOnMark = 0, reentered = 0,
        handlersLow = 0, handlersHigh = 0, quitsDeep = 0;
    const auto [firstSeed, lastSeed] = Seeds();
    for (std::uint32_t seed = firstSeed; seed <= lastSeed && !HasFailure(); ++seed) {
        CDebugProgram g(seed);
        const CDebugProgram::SSpec spec = g.Make();
        std::string source;
        for (std::size_t p = 0; p < spec.pages.size(); ++p)
            for (const std::string& l : spec.pages[p]) source += "page " + std::to_string(p + 1) + ": " + l + "\n";
        SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + source);
        // Each side from the program just built, as a compile leaves it.
        if (!BuildSpec(spec)) break;
        const std::vector<SPress> presses = Presses(g, Positions(), spec.sources);
        Restart();
        const tvrtest::SModelState start = WithoutDecode(tvrtest::CaptureGlobalState());
        const std::uint64_t entries = entriesBeforeAWordStart, quits = quitsInCalls;
        const std::vector<SStop> ref = RunReference(presses);
        reentered += entriesBeforeAWordStart != entries;
        quitsDeep += quitsInCalls != quits;
        handlersLow += spec.handlersLow;
        handlersHigh += spec.handlersHigh;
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
            // A run to the line it was stopped on, or from a mark there, stopped there by the rules
            // before its limit.
            const DPos from = i == 0 ? DPos{} : ref[i - 1].present;
            const bool running = presses[i].mode == Debug::kRun || presses[i].mode == Debug::kRunTo;
            const bool comesBack = running || (presses[i].mode == Debug::kNextLine && presses[i].markHere);
            if (i > 0 && comesBack && !ref[i].failed && ref[i].clocks < presses[i].limit && ref[i].boxes == 0 &&
                ref[i].present == from) {
                if (presses[i].here) ++backHere;
                else if (presses[i].markHere) ++backOnMark;
            }
        }
        failedFetches += ref.back().failed;
        restarts += source.find("QUIT") != std::string::npos;
    }
    // The generator reaches what it is meant to.
    const int programs = static_cast<int>(lastSeed - firstSeed + 1);
    EXPECT_GT(failedFetches, programs / 10);
    EXPECT_GT(restarts, programs / 10);
    EXPECT_GT(longRuns, programs * 2 / 5);
    EXPECT_GT(boxStops, programs / 20);
    EXPECT_GT(backHere, programs / 10);
    EXPECT_GT(backOnMark, programs / 10);
    EXPECT_GT(reentered, programs / 10);
    EXPECT_GT(handlersLow, programs / 10);
    EXPECT_GT(handlersHigh, programs / 10);
    EXPECT_GT(quitsDeep, programs / 10);
    std::printf(
        "seeds %u to %u: %d stops after a box, %d runs to their own line and %d from a mark back where they "
        "started; %d programs entered a handler before the word its return went back into was done, "
        "%d have a handler on pages 1 to 4, %d beyond, %d ran QUIT inside a word or a handler\n",
        firstSeed, lastSeed, boxStops, backHere, backOnMark, reentered, handlersLow, handlersHigh, quitsDeep);
}

namespace {

// The stops a table of presses makes, the same for the thread and the reference: each press's
// clocks and the position it stops at.
class DebugFixedPrograms : public DebugStretches {
protected:
    struct SExpected {
        std::uint64_t clocks;
        DPos at;
    };
    void ExpectStops(const CDebugProgram::SSpec& spec, const std::vector<SPress>& presses,
                     const std::vector<SExpected>& expected) {
        if (!BuildSpec(spec)) return;
        const std::vector<SStop> ref = RunReference(presses);
        if (!BuildSpec(spec)) return;
        const std::vector<SStop> got = RunThread(presses);
        ASSERT_EQ(ref.size(), expected.size());
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("press " + std::to_string(i));
            EXPECT_EQ(ref[i].clocks, expected[i].clocks) << "reference";
            EXPECT_EQ(Text(ref[i].present), Text(expected[i].at)) << "reference";
            EXPECT_EQ(got[i].Diff(ref[i]), "");
        }
    }
    // A press in the mode; the limit only keeps a wrong rule from running on.
    static SPress F(std::uint8_t mode, std::uint64_t limit = 1000) {
        SPress p;
        p.mode = mode;
        p.limit = limit;
        return p;
    }
};

}  // namespace

// A timer's handler of one line, which gives its timer a short period again: its return goes
// back into the middle of the LOOP (11 commands), and it comes in again before the LOOP is done.
// Every entry is a word start, its line the position: F7 stops at each, a stop inside it (the
// stop button, here a clock limit) shows the handler's line, and a mark or a run to that line
// catches the entry. Each return into the LOOP gives the loop's line back.
TEST_F(DebugFixedPrograms, AHandlerEnteredAgainBeforeTheNextWordStartIsOnItsLine) {
    CDebugProgram::SSpec spec;
    spec.dividers = {{"f", 2}};  // 25 MHz of 50
    spec.timers = {{"t0", "8", "f", "IRQ_t0", "1"}};
    spec.cells = {"C3", "C0"};
    spec.pages = {
        {""}, {""}, {""}, {""}, {": IRQ_t0 C3 @ 1+ C3 ! 2 t0 ! ;", "2 t0 !", "BEGIN 5 0 DO LOOP C0 @ 1+ C0 ! 0 UNTIL"}};
    const DPos handler{1, 5}, loop{3, 5};
    const SPress f7 = F(Debug::kIntoWord);
    const std::vector<SPress> to18{f7, f7, f7};  // in the LOOP after the first return
    const std::vector<SExpected> at18{{3, loop}, {6, handler}, {9, loop}};
    struct Case {
        const char* what;
        std::vector<SPress> then;
        std::vector<SExpected> stops;
    };
    SPress mark = F(Debug::kRun);
    mark.marks = {handler};
    SPress runTo = F(Debug::kRunTo);
    runTo.runTo = handler;
    SPress stopHere = F(Debug::kRun);
    stopHere.runTo = handler;
    const Case cases[] = {
        {"F7 at every entry and return", {f7, f7, f7, f7}, {{5, handler}, {9, loop}, {5, handler}, {9, loop}}},
        {"F2 in the handler entered again", {F(Debug::kRun, 7)}, {{7, handler}}},
        // Then from the marked line: back at the handler's entry one interrupt later.
        {"F6 to a mark on the handler's line", {mark, F(Debug::kRun)}, {{5, handler}, {14, handler}}},
        {"F4 to the handler's line", {runTo}, {{5, handler}}},
        {"stop here on the handler's line", {stopHere}, {{5, handler}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SPress> presses = to18;
        presses.insert(presses.end(), c.then.begin(), c.then.end());
        std::vector<SExpected> stops = at18;
        stops.insert(stops.end(), c.stops.begin(), c.stops.end());
        ExpectStops(spec, presses, stops);
    }
}

// An input port's interrupt comes in at a command in the middle of the LOOP; its handler takes
// its entry off the return stack and goes back there by a plain RETURN, which is no
// interrupt's return: the position stays the handler's until the next word starts (F7 stops
// there), and is not the LOOP's at that return.
TEST_F(DebugFixedPrograms, APlainReturnToTheCommandAnInterruptPutOffIsNoInterruptsReturn) {
    CDebugProgram::SSpec spec;
    spec.dividers = {{"f", 2}};
    spec.ports = {{"p", "8", "+", "knock", "1", "", ""}};
    // Address 8 is the LOOP's third command (the loop's two constants and DO before it).
    spec.pages = {{""}, {""}, {""}, {""}, {": knock R> DROP 8 >R ;", "BEGIN 5 0 DO LOOP 0 UNTIL"}};
    const DPos handler{1, 5}, loop{2, 5};
    SPress in = F(Debug::kIntoWord);
    in.raise = {0};
    ExpectStops(spec, {F(Debug::kRun, 5), in, F(Debug::kIntoWord)}, {{5, loop}, {1, handler}, {13, loop}});
    EXPECT_EQ(Yy.GetAddress(), 4u) << "F7 stops where the next word starts";
}

// QUIT inside a called word or a handler restarts the program with empty stacks: the call (or
// the interrupt's entry) it left is never returned from, so the depth is 0 again after it and
// F8 stops at the restart's first change of line. Counted by hand: F7 runs line 2 (five
// commands) to the call on line 3; F8 then runs w three times (the call, nine commands, its
// RETURN, then 0 and UNTIL: 13 clocks each) and a fourth time to its QUIT (11 clocks), which
// goes to line 2 at address 0; F8 there runs line 2 again. The handler: the timer's interrupt comes in at the sixth clock
// of line 3, its QUIT is the seventh.
TEST_F(DebugFixedPrograms, QuitInAWordOrAHandlerEndsEveryOpenCall) {
    const DPos top{2, 5}, loop{3, 5};
    {
        SCOPED_TRACE("QUIT in a called word");
        CDebugProgram::SSpec spec;
        spec.cells = {"V0", "V1"};
        spec.pages = {
            {""}, {""}, {""}, {""}, {": w V0 @ 1+ DUP V0 ! 3 > IF QUIT THEN ;", "V1 @ 1+ V1 !", "BEGIN w 0 UNTIL"}};
        ExpectStops(spec, {F(Debug::kIntoWord), F(Debug::kNextLine), F(Debug::kNextLine)},
                    {{5, loop}, {3 * 13 + 11, top}, {5, loop}});
    }
    {
        SCOPED_TRACE("QUIT in a handler");
        CDebugProgram::SSpec spec;
        spec.dividers = {{"f", 2}};
        spec.timers = {{"t0", "8", "f", "IRQ_t0", "1"}};
        spec.pages = {{""}, {""}, {""}, {""}, {": IRQ_t0 QUIT ;", "2 t0 !", "BEGIN 5 0 DO LOOP 0 UNTIL"}};
        ExpectStops(spec, {F(Debug::kIntoWord), F(Debug::kNextLine)}, {{3, loop}, {7, top}});
    }
}
