// The run of many clocks goes from event to event: it skips the divider ticks that only count
// and catches the timers and UARTs up in one step. Checked here against the clock-by-clock path, one
// Yy.Step a clock, whose dividers tick at every clock: random peripheral projects (dividers /1
// to /1000 and chains of them, timers of every width whose periods the program changes, stops
// and lowers below the count, UARTs that send from their handlers and from the loop, receivers
// and input ports that the inputs dialog sets, interrupt pins, the masks, QUIT) run both ways
// in runs of random length, as Yy.Run and as the debugger's watched stretches, with the inputs
// dialog's changes between runs; after every run the whole state that the program, the views
// and the next clocks see must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Cyy.h"
#include "peripherals/Cuart.h"
#include "support/LoopLines.h"
#include "support/ReferenceModel.h"
#include "ui/MessageBox.h"
#include "vhdl/vhdl_fixture.h"

namespace {

using tvrtest::SProgram;
using Row = std::vector<std::string>;

// What the inputs dialog (or a pin) does before a run.
struct SInput {
    enum EKind { kPortValue, kPending, kPin } kind;
    std::string name;  // a port, or an interrupt source
    std::uint32_t value;
};

struct SRun {
    std::uint64_t clocks;
    bool watched;  // as the debugger runs: watched stretches and a Step between
    std::vector<SInput> inputs;
};

struct SProject {
    SProgram program;
    std::vector<SRun> runs;
    std::string text;  // what it is, for a failure
};

class CProjectMaker {
public:
    explicit CProjectMaker(std::uint32_t seed) : rng_(seed) {}

    SProject Make() {
        SProject out;
        SProgram& p = out.program;
        p.chip = Pick(3);
        static const std::int32_t widths[] = {8, 8, 12, 16, 16, 17, 24, 32};
        width_ = p.width = widths[Pick(std::size(widths))];
        sign_ = p.sign = Pick(2) == 1;
        p.dataDepth = 8 + Pick(8);
        p.returnDepth = 8 + Pick(8);
        p.cells = {{"C0", "1", "variable", "0"}, {"C1", "1", "variable", "0"}, {"C2", "1", "variable", "0"},
                   {"C3", "1", "variable", "0"}};

        // Dividers: a chain whose ratios divide each other, and ratios of their own, /1 to /1000.
        const int dividers = 1 + Pick(4);
        std::int32_t chain = 1 + Pick(7);
        for (int d = 0; d < dividers; ++d) {
            std::int32_t ratio;
            if (Pick(2) == 0) {
                ratio = chain;
                static const int steps[] = {2, 3, 4, 5, 10};
                chain = std::min(1000, chain * steps[Pick(std::size(steps))]);
            } else {
                static const int spread[] = {1, 2, 3, 7, 10, 25, 64, 99, 250, 333, 1000};
                ratio = std::max(1, spread[Pick(std::size(spread))] - Pick(3));
            }
            ratios_.push_back(ratio);
            p.dividers.push_back({"d" + std::to_string(d), std::to_string(ratio), Pick(4) == 0 ? "1" : ""});
        }

        std::vector<std::string> handlers, arm, loop;
        outs_ = {"o0"};
        p.ports.push_back({"o0", std::to_string(1 + Pick(static_cast<std::size_t>(width_))), "", "", "", "1", ""});
        for (int i = 0, n = Pick(3); i < n; ++i) {
            const std::string name = "i" + std::to_string(i);
            p.ports.push_back({name, std::to_string(1 + Pick(static_cast<std::size_t>(width_))), "1", "", "", "", ""});
            inputs_.push_back(name);
            loop.push_back(name + " @ " + Out() + " !");
        }
        for (int k = 0, n = Pick(3); k < n; ++k) {
            const std::string name = "k" + std::to_string(k);
            p.ports.push_back({name, "1", "1", "IRQ_" + name, std::to_string(Priority()), "", ""});
            handlers.push_back(": IRQ_" + name + " " + Count("C3") + " ;");
            pins_.push_back("IRQ_" + name);
        }

        // Timers, with handlers that count, re-arm, stop, read the count or lower the period;
        // some without a handler, whose interrupt the link drops.
        for (int t = 0, n = Pick(4); t < n; ++t) {
            const std::string name = "t" + std::to_string(t);
            const std::int32_t w = Pick(5) == 0 ? width_ : 1 + Pick(static_cast<std::size_t>(std::min(width_, 16)));
            const std::uint32_t top = w >= 32 ? 0xFFFFFFFFu : (1u << w) - 1;
            p.timers.push_back({name, std::to_string(w), Divider(), "IRQ_" + name, std::to_string(Priority())});
            arm.push_back(Lit(Period(top)) + " " + name + " !");
            counts_.push_back(name);
            std::string body;
            switch (Pick(6)) {
            case 0: body = Count("C1"); break;
            case 1: body = "C1 @ 1+ DUP C1 ! " + Lit(top) + " AND 1 OR " + name + " !"; break;
            case 2: body = Count("C1") + " C1 @ " + Lit(3 + Pick(5)) + " AND 0= IF 0 " + name + " ! THEN"; break;
            case 3: body = name + " @ " + Out() + " ! " + Count("C1"); break;
            case 4: body = Count("C1") + " " + Lit(Period(top)) + " " + name + " !"; break;
            default: body = "";  // no handler
            }
            if (!body.empty()) handlers.push_back(": IRQ_" + name + " " + body + " ;");
            if (Pick(2) == 0) loop.push_back(name + " @ " + Out() + " !");
            // A new period now and then: 0, 1, below the count, above it.
            if (Pick(2) == 0) {
                const std::uint32_t v = Pick(3) == 0 ? 0 : Period(top);
                loop.push_back("C0 @ " + Lit(15 + 16 * Pick(4)) + " AND 0= IF " + Lit(v) + " " + name + " ! THEN");
            }
            if (Pick(3) == 0)
                loop.push_back(name + " @ " + Lit(std::min<std::uint32_t>(top, 2 + Pick(8))) + " > IF " +
                               Lit(1 + Pick(2)) + " " + name + " ! THEN");
        }

        // UARTs: transmitters that send from their handler or from the loop, receivers whose
        // handler reads what the inputs dialog gave.
        for (int u = 0, n = Pick(4); u < n; ++u) {
            const std::string name = "u" + std::to_string(u);
            const std::int32_t w = Pick(5) == 0 ? width_ : 1 + Pick(8);
            const bool rx = Pick(3) == 0, tx = !rx || Pick(2) == 0;
            const bool txHandler = tx && Pick(4) != 0, rxHandler = rx && Pick(4) != 0;
            p.uarts.push_back({name, std::to_string(w), Divider(), rx ? "1" : "", rx ? "IRQ_" + name + "_in" : "",
                               std::to_string(Priority(rx)), tx ? "1" : "", tx ? "IRQ_" + name + "_out" : "",
                               std::to_string(Priority(tx))});
            if (tx) {
                arm.push_back(Lit(Pick(200)) + " " + name + " !");
                if (txHandler) handlers.push_back(": IRQ_" + name + "_out C2 @ 1+ DUP C2 ! " + name + " ! ;");
                if (!txHandler || Pick(3) == 0)
                    loop.push_back("C0 @ " + Lit(3 + Pick(60)) + " AND 0= IF C0 @ " + name + " ! THEN");
            }
            if (rx) {
                receivers_.push_back(name);
                if (rxHandler) handlers.push_back(": IRQ_" + name + "_in " + name + " @ " + Out() + " ! ;");
                else loop.push_back(name + " @ " + Out() + " !");
            }
        }

        // The masks for a while, and now and then a restart.
        if (high_ && Pick(3) == 0) loop.push_back("1 irq_en ! " + Count("C2") + " 0 irq_en !");
        if (low_ && Pick(3) == 0) loop.push_back("1 irq_en_low ! " + Count("C2") + " 0 irq_en_low !");
        loop.push_back(Count("C0"));
        if (Pick(4) == 0) loop.push_back("C0 @ " + Lit(100 + Pick(2000)) + " = IF QUIT THEN");
        for (const std::string& h : handlers) p.lines.push_back(h);
        std::string a;
        for (const std::string& s : arm) a += s + " ";
        p.lines.push_back(a);
        tvrtest::PushLoopLines(p.lines, loop);

        // Runs of every length, mostly long, with the inputs dialog's changes before some.
        const std::uint64_t total = 20000 + rng_() % 120000;
        for (std::uint64_t clocks = 0; clocks < total;) {
            SRun r;
            switch (Pick(4)) {
            case 0: r.clocks = 1 + Pick(20); break;
            case 1: r.clocks = 20 + Pick(2000); break;
            default: r.clocks = 2000 + rng_() % 40000; break;
            }
            r.watched = Pick(3) == 0;
            if (Pick(3) == 0) r.inputs.push_back(Input());
            clocks += r.clocks;
            out.runs.push_back(std::move(r));
        }
        std::ostringstream o;
        o << "width " << p.width << (p.sign ? " signed" : "") << ", chip " << p.chip << "\n";
        for (const Row& d : p.dividers) o << "divider " << d[0] << " /" << d[1] << "\n";
        for (const auto* table : {&p.ports, &p.timers, &p.uarts})
            for (const Row& r : *table) {
                for (const std::string& c : r) o << "[" << c << "] ";
                o << "\n";
            }
        for (const std::string& line : p.lines) o << line << "\n";
        out.text = o.str();
        return out;
    }

private:
    int Pick(std::size_t n) { return static_cast<int>(rng_() % n); }
    std::string Divider() { return "d" + std::to_string(Pick(ratios_.size())); }
    // Of either class; a declared interrupt gives the program its class's mask.
    std::int32_t Priority(bool declared = true) {
        const std::int32_t p = Pick(2) == 0 ? Pick(10) : 10 + Pick(90);
        if (declared) (p < 10 ? high_ : low_) = true;
        return p;
    }
    std::uint32_t Period(std::uint32_t top) {
        switch (Pick(4)) {
        case 0: return 1 + static_cast<std::uint32_t>(Pick(3)) % top;
        case 1: return 1 + rng_() % std::min(top, 60u);
        default: return 1 + rng_() % std::min(top, 5000u);
        }
    }
    std::string Out() { return outs_[static_cast<std::size_t>(Pick(outs_.size()))]; }
    static std::string Count(const std::string& cell) { return cell + " @ 1+ " + cell + " !"; }
    std::string Lit(std::uint32_t v) {
        const std::uint32_t mask = width_ >= 32 ? 0xFFFFFFFFu : (1u << width_) - 1;
        v &= mask;
        if (sign_ && (v >> (width_ - 1)) & 1u)
            return std::to_string(static_cast<std::int64_t>(v) - (std::int64_t{1} << width_));
        return std::to_string(v);
    }
    // A value typed into the inputs dialog (a port, a timer's count, a receiver's byte), a
    // request marked or cleared there, or a pin that rises.
    SInput Input() {
        for (;;) {
            switch (Pick(5)) {
            case 0:
                if (!inputs_.empty()) return {SInput::kPortValue, inputs_[Pick(inputs_.size())], static_cast<std::uint32_t>(rng_())};
                break;
            case 1:
                if (!counts_.empty()) return {SInput::kPortValue, counts_[Pick(counts_.size())], static_cast<std::uint32_t>(rng_() % 70)};
                break;
            case 2:
                if (!receivers_.empty())  // a byte received, and its interrupt
                    return {SInput::kPortValue, receivers_[Pick(receivers_.size())], static_cast<std::uint32_t>(rng_())};
                break;
            case 3:
                if (!pins_.empty()) return {SInput::kPin, pins_[Pick(pins_.size())], 1};
                break;
            default: return {SInput::kPending, "", static_cast<std::uint32_t>(Pick(2))};  // a source drawn at the time
            }
        }
    }

    std::mt19937 rng_;
    std::int32_t width_ = 8;
    bool sign_ = false;
    bool high_ = false, low_ = false;
    std::vector<std::int32_t> ratios_;
    std::vector<std::string> outs_, inputs_, counts_, receivers_, pins_;
};

// Everything the program, the views and the clocks to come can see, beside the models' state
// as the step comparisons take it: the transmit lines and the request latches.
struct SSeen {
    tvrtest::SModelState model;
    std::vector<bool> lines, requested;
    bool operator==(const SSeen&) const = default;
    std::string Diff(const SSeen& o) const {
        std::string d = model.Diff(o.model);
        if (lines != o.lines) d += "transmit lines differ\n";
        if (requested != o.requested) d += "request latches differ\n";
        return d;
    }
};

SSeen Seen() {
    SSeen s{tvrtest::CaptureGlobalState(), {}, {}};
    for (std::int32_t u = 0; u < Uarts.GetCount(); ++u) s.lines.push_back(Uarts.TxLine(u));
    for (std::int32_t i = 0; i < Irq.GetSourceCount(); ++i) s.requested.push_back(Irq.IsRequested(i));
    return s;
}

// The inputs dialog's way: a copy of the model, edited, assigned back; a pin rises in the
// model itself. A pending input without a name takes the source its value's draw points at.
void Apply(const SInput& in, std::uint32_t draw) {
    switch (in.kind) {
    case SInput::kPortValue: {
        CPorts copy = Ports;
        const std::int32_t i = copy.IndexOf(in.name);
        if (i < 0) return;
        copy.SetInput(copy.GetBase() + static_cast<std::uint32_t>(i), in.value);
        if (in.name[0] == 'u' && Irq.Has("IRQ_" + in.name + "_in")) {
            CIRQ irq = Irq;
            irq.SetPending(irq.IndexOf("IRQ_" + in.name + "_in"), true);
            Irq = irq;
        }
        Ports = copy;
        break;
    }
    case SInput::kPending: {
        CIRQ copy = Irq;
        const std::int32_t i = in.name.empty() ? (copy.GetSourceCount() == 0 ? -1 : static_cast<std::int32_t>(draw % static_cast<std::uint32_t>(copy.GetSourceCount())))
                                               : copy.IndexOf(in.name);
        if (i < 0) return;
        copy.SetPending(i, in.value != 0 || !in.name.empty());
        Irq = copy;
        break;
    }
    case SInput::kPin: Irq.PinEdge(in.name); break;
    }
}

bool Prepare(tvrtest::Builder& b, const SProject& project) {
    if (!b.Build(project.program)) {
        ADD_FAILURE() << b.Messages() << project.text;
        return false;
    }
    Yy.Reset();
    Ram.Reset(false);
    Irq.Reset();
    Rom.LocateAddress(0);
    Yy.SetWatch({});
    return true;
}

// The handlers entered, by the kind of their source.
struct SEntered {
    int timers = 0, sends = 0, receives = 0, pins = 0;
    std::uint64_t clocks = 0;
};

// The states after each run, one Step a clock.
std::vector<SSeen> ClockByClock(const SProject& project, SEntered& entered) {
    tvrtest::Builder b;
    std::vector<SSeen> seen;
    if (!Prepare(b, project)) return seen;
    std::uint32_t draw = 0;
    for (const SRun& r : project.runs) {
        for (const SInput& in : r.inputs) Apply(in, draw++);
        for (std::uint64_t c = 0; c < r.clocks; ++c) {
            if (!Yy.Step()) {
                ADD_FAILURE() << "no command\n" << project.text;
                return seen;
            }
            if (Yy.InterruptEntered()) {
                const std::string& n = Irq.GetName(Yy.GetAcceptedInterrupt() - 1);
                if (n.rfind("IRQ_t", 0) == 0) ++entered.timers;
                else if (n.rfind("IRQ_k", 0) == 0) ++entered.pins;
                else if (n.size() > 3 && n.compare(n.size() - 3, 3, "_in") == 0) ++entered.receives;
                else ++entered.sends;
            }
        }
        entered.clocks += r.clocks;
        seen.push_back(Seen());
    }
    return seen;
}

// The same runs on the event-driven path; the first run whose end differs, or "".
std::string EventRoad(const SProject& project, const std::vector<SSeen>& expected) {
    tvrtest::Builder b;
    if (!Prepare(b, project)) return "did not build";
    std::uint32_t draw = 0;
    for (std::size_t k = 0; k < project.runs.size() && k < expected.size(); ++k) {
        const SRun& r = project.runs[k];
        for (const SInput& in : r.inputs) Apply(in, draw++);
        if (!r.watched) {
            if (Yy.Run(r.clocks) != r.clocks) return "run " + std::to_string(k) + ": no command";
        } else {
            // As the debugger's run thread runs: stretches that hand back, each next clock a Step.
            for (std::uint64_t left = r.clocks; left > 0;) {
                if (left > 1) {
                    CYY::SWatchRun w;
                    left -= Yy.RunWatched(left - 1, w);
                }
                if (!Yy.Step()) return "run " + std::to_string(k) + ": no command";
                --left;
            }
        }
        const SSeen s = Seen();
        if (!(s == expected[k]))
            return "after run " + std::to_string(k) + " (" + std::to_string(r.clocks) + " clocks" +
                   (r.watched ? ", watched" : "") + ") clock by clock / events:\n" + expected[k].Diff(s);
    }
    return "";
}

TEST(PeripheralEvents, EventRoadEndsEveryRunAsClockByClock) {
    ui::ScriptedMessageBoxes boxes;
    SEntered entered;
    int failures = 0;
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        const SProject project = CProjectMaker(seed * 7919u).Make();
        const std::vector<SSeen> expected = ClockByClock(project, entered);
        if (::testing::Test::HasFailure()) return;
        const std::string problem = EventRoad(project, expected);
        if (!problem.empty() && ++failures <= 3) ADD_FAILURE() << "seed " << seed << ": " << problem << project.text;
    }
    EXPECT_EQ(failures, 0);
    // The projects kept every kind of interrupt busy, over millions of clocks.
    EXPECT_GT(entered.timers, 1000);
    EXPECT_GT(entered.sends, 1000);
    EXPECT_GT(entered.receives, 10);
    EXPECT_GT(entered.pins, 10);
    EXPECT_GT(entered.clocks, 5000000u);
    std::printf("%llu clocks; handlers entered: %d timers, %d sends, %d receives, %d pins\n",
                static_cast<unsigned long long>(entered.clocks), entered.timers, entered.sends, entered.receives,
                entered.pins);
}

}  // namespace
