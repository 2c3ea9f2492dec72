// Whatever peripherals a project declares, the model and the hardware agree: random projects
// with output ports (some with strobes), input ports whose values change, interrupt pins of
// both classes, frequency dividers, UARTs receiving frames, timers and UART transmitters, with
// handlers that count, read, re-arm, stop and send, and main programs that arm them, mask a
// class for a while and restart, on random chips, widths, signedness and stack depths, run
// clock by clock in the model and in GHDL's simulation of their VHDL. The traces compared
// take in the output strobes and the transmit lines; a receiver's frames must arrive. The
// interrupts bear the names the dialogs write or names typed into the tables by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/LoopLines.h"
#include "ui/MessageBox.h"
#include "vhdl/cosim.h"

namespace tvrtest {
namespace {

using Row = std::vector<std::string>;

class CPeripheralsMaker {
public:
    // `timed`: timers and UART transmitters too.
    CPeripheralsMaker(std::uint32_t seed, bool timed) : rng_(seed), timed_(timed) {}

    SCosimCase Make(int clocks) {
        SCosimCase c{"", {}, clocks, {}, {}, {}};
        SProgram& p = c.program;
        p.chip = Pick(3);
        static const std::int32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 9, 12, 16, 16, 17, 24, 31, 32};
        p.width = widths[Pick(sizeof widths / sizeof widths[0])];
        p.sign = Pick(2) == 1;
        p.dataDepth = 6 + Pick(8);
        p.returnDepth = 6 + Pick(8);
        width_ = p.width;
        sign_ = p.sign;
        p.cells = {{"C0", "1", "variable", "0"}, {"C1", "1", "variable", "0"}, {"C2", "1", "variable", "0"}};

        // Dividers of small ratios, so that things happen within a few thousand clocks.
        const int dividers = 1 + Pick(3);
        for (int d = 0; d < dividers; ++d) {
            static const int ratios[] = {1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
            p.dividers.push_back({"d" + std::to_string(d), std::to_string(ratios[Pick(12)]), Pick(4) == 0 ? "1" : ""});
        }
        auto divider = [&] { return "d" + std::to_string(Pick(static_cast<std::size_t>(dividers))); };

        std::vector<std::string> handlers, arm, loop;
        // Output ports, one of them maybe with a strobe; input ports; pins that interrupt.
        const int outputs = 1 + Pick(2);
        for (int o = 0; o < outputs; ++o) {
            const std::string n = "o" + std::to_string(o);
            const bool strobe = Pick(2) == 0;
            p.ports.push_back({n, std::to_string(PortWidth()), "", "", "", "1", strobe ? "1" : ""});
            c.outs.push_back(n);
            if (strobe) c.strobes.push_back(n);
            outs_.push_back(n);
        }
        const int inputs = Pick(3);
        for (int i = 0; i < inputs; ++i) {
            const std::string n = "i" + std::to_string(i);
            const std::int32_t w = PortWidth();
            p.ports.push_back({n, std::to_string(w), "1", "", "", "", ""});
            for (int e = 0; e < 3; ++e)
                c.inputs.push_back({1 + Pick(static_cast<std::size_t>(clocks - 1)), n, Value(w)});
            loop.push_back(n + " @ " + Out() + " !");
        }
        const int pins = Pick(3);
        for (int k = 0; k < pins; ++k) {
            const std::string n = "k" + std::to_string(k);
            // An input of no bits exists for its interrupt pin alone.
            const std::string irq = Interrupt("IRQ_" + n, 'k');
            p.ports.push_back({n, Pick(3) == 0 ? "0" : "1", "1", irq, std::to_string(Priority(true)), "", ""});
            handlers.push_back(": " + irq + " " + Count("C0") + " ;");
            // Pulses far apart: a pin rises for each.
            for (int e = 0; e < 3; ++e)
                c.inputs.push_back(
                    {3 + e * (clocks / 3) + Pick(static_cast<std::size_t>(clocks / 3 - 10)), n, 1, true});
        }

        // Timers: a handler that counts, re-arms with another period, stops it, or reads it.
        const int timers = timed_ ? Pick(3) : 0;
        for (int t = 0; t < timers; ++t) {
            const std::string n = "t" + std::to_string(t);
            const std::int32_t w =
                Pick(6) == 0 ? width_ : 1 + Pick(static_cast<std::size_t>(std::min(width_, Pick(4) == 0 ? 16 : 5)));
            const std::string irq = Interrupt("IRQ_" + n, 't');
            p.timers.push_back({n, std::to_string(w), divider(), irq, std::to_string(Priority(true))});
            const std::uint32_t top = w >= 32 ? 0xFFFFFFFFu : (1u << w) - 1;
            const std::uint32_t period = 1 + rng_() % std::min(top, 40u);
            arm.push_back(Lit(period) + " " + n + " !");
            std::string body;
            switch (Pick(4)) {
            case 0: body = Count("C1"); break;
            case 1: body = "C1 @ 1+ DUP C1 ! " + Lit(top) + " AND 1 OR " + n + " !"; break;
            case 2: body = Count("C1") + " C1 @ " + Lit(3 + Pick(5)) + " = IF 0 " + n + " ! THEN"; break;
            default: body = n + " @ " + Out() + " ! " + Count("C1"); break;
            }
            handlers.push_back(": " + irq + " " + body + " ;");
            if (Pick(3) == 0) loop.push_back(n + " @ " + Out() + " !");
            if (Pick(4) == 0)
                loop.push_back("C0 @ " + Lit(7 + Pick(9)) + " AND 0= IF " + Lit(1 + rng_() % std::min(top, 20u)) + " " +
                               n + " ! THEN");
        }

        // UARTs: transmitters whose handler sends the next byte, receivers whose handler reads.
        const int uarts = Pick(4);
        for (int u = 0; u < uarts; ++u) {
            const std::string n = "u" + std::to_string(u);
            const std::int32_t w =
                Pick(6) == 0 ? width_ : 1 + Pick(static_cast<std::size_t>(std::min(width_, Pick(4) == 0 ? 12 : 8)));
            const bool rx = !timed_ || Pick(2) == 0, tx = timed_ && (!rx || Pick(2) == 0);
            const bool rxIrq = rx && Pick(4) != 0, txIrq = tx && Pick(4) != 0;
            const std::string f = divider();
            const std::string in = rx ? Interrupt("IRQ_" + n + "_in", 'r') : "";
            const std::string out = tx ? Interrupt("IRQ_" + n + "_out", 's') : "";
            p.uarts.push_back({n, std::to_string(w), f, rx ? "1" : "", in, std::to_string(Priority(rx)), tx ? "1" : "",
                               out, std::to_string(Priority(tx))});
            if (tx) {
                arm.push_back(Lit(Value(w)) + " " + n + " !");
                c.transmitters.push_back(n);
                if (txIrq) handlers.push_back(": " + out + " C2 @ 1+ DUP C2 ! " + n + " ! ;");
                if (!txIrq || Pick(3) == 0)
                    loop.push_back("C0 @ " + Lit(3 + Pick(13)) + " AND 0= IF C0 @ " + n + " ! THEN");
            }
            if (rx) {
                if (rxIrq)
                    handlers.push_back(": " + in + " " + n + " @ " + Out() + " ! ;");
                else
                    loop.push_back(n + " @ " + Out() + " !");
                // Frames far enough apart for the receiver to see each start bit.
                int ratio = 1;
                for (const Row& d : p.dividers)
                    if (d[0] == f) ratio = std::stoi(d[1]);
                const int frame = 4 * ratio * (w + 3);
                for (int at = 20 + Pick(60); at + frame < clocks;
                     at += frame + Pick(static_cast<std::size_t>(3 * frame)))
                    c.inputs.push_back({at, n, Value(w), false, true});
            }
        }

        // Now and then the program masks a class for a while, and restarts (in projects whose
        // inputs do not count the clocks across it).
        if (high_ && Pick(4) == 0) loop.push_back("1 irq_en ! " + Count("C2") + " 0 irq_en !");
        if (low_ && Pick(4) == 0) loop.push_back("1 irq_en_low ! " + Count("C2") + " 0 irq_en_low !");
        loop.push_back(Count("C0"));
        if (c.inputs.empty() && Pick(3) == 0) loop.push_back("C0 @ " + Lit(50 + Pick(200)) + " = IF QUIT THEN");
        for (const std::string& h : handlers) p.lines.push_back(h);
        std::string a;
        for (const std::string& s : arm) a += s + " ";
        p.lines.push_back(a);
        tvrtest::PushLoopLines(p.lines, loop);
        return c;
    }

    // The source behind each interrupt name: 'k' a pin, 't' a timer, 'r' a receiver, 's' a
    // transmitter.
    const std::map<std::string, char>& Kinds() const { return kinds_; }

private:
    int Pick(std::size_t n) { return static_cast<int>(rng_() % n); }

    // An interrupt's name: now the one the dialogs write, now one typed into the table by hand.
    // Typed ones are words of either case and of any length, with digits and single
    // underscores; another object's standard name in any case; names beside the object's own
    // signals, or a divider's or a cell's name in another case. Every name is new to VHDL
    // (which ignores case) and to Forth, and none is a reserved word.
    std::string Interrupt(const std::string& standard, char kind) {
        std::string name;
        do {
            name = TypedName(standard);
        } while (!taken_.insert(Folded(name)).second);
        kinds_[name] = kind;
        return name;
    }
    std::string TypedName(const std::string& standard) {
        static const char* const kWords[] = {"tick", "Tock", "sent", "Rx", "done", "Ready", "go", "GotIt", "pulse",
                                             "Alarm", "bell", "evt", "Fire", "ping", "IRQ", "irq", "Int", "z", "Q"};
        static const char* const kBeside[] = {"_int", "_done", "_end", "_Go", "_x2", "_Irq2", "_ready", "_evt"};
        const std::string object = standard.substr(4, standard.find('_', 4) - 4);  // "k0" of "IRQ_k0_in"
        auto word = [&] { return std::string(kWords[Pick(std::size(kWords))]); };
        switch (Pick(8)) {
            case 0: case 1: case 2: return standard;
            case 3: return Recased(standard);
            case 4: {  // another object's standard name, which that object must then do without
                static const char* const kOthers[] = {"IRQ_k0", "IRQ_k1", "IRQ_k2", "IRQ_t0", "IRQ_t1", "IRQ_t2",
                                                      "IRQ_u0_in", "IRQ_u1_out", "IRQ_u2_in", "IRQ_u3_out"};
                return Pick(2) ? Recased(kOthers[Pick(std::size(kOthers))]) : kOthers[Pick(std::size(kOthers))];
            }
            case 5: return Recased(object + kBeside[Pick(std::size(kBeside))]);
            case 6: {  // a divider's name or a cell's as VHDL sees it, which Forth tells apart
                const std::string n = std::to_string(Pick(3));
                return Pick(2) ? "D" + n : "c" + n;
            }
            default: {  // words joined by underscores, digits here and there
                std::string s = word();
                for (int k = Pick(4); k > 0; --k) s += (Pick(2) ? "_" : "") + (Pick(2) ? word() : std::to_string(Pick(100)));
                // A plain word of two letters or more gets a digit, keeping it off the reserved words.
                if (s.size() > 1 && std::none_of(s.begin(), s.end(), [](char c) { return c == '_' || std::isdigit(static_cast<unsigned char>(c)); }))
                    s += std::to_string(Pick(10));
                return s;
            }
        }
    }
    std::string Recased(std::string s) {
        for (char& c : s)
            if (std::isalpha(static_cast<unsigned char>(c)) && Pick(2))
                c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
        return s;
    }
    static std::string Folded(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    std::int32_t PortWidth() { return 1 + Pick(static_cast<std::size_t>(width_)); }
    // A priority of either class; `declared` when the table declares the interrupt, which
    // gives the program its class's masking port.
    std::int32_t Priority(bool declared) {
        const std::int32_t p = Pick(2) == 0 ? Pick(10) : 10 + Pick(90);
        if (declared) (p < 10 ? high_ : low_) = true;
        return p;
    }
    std::uint32_t Value(std::int32_t w) { return w >= 32 ? rng_() : rng_() % (1u << w); }
    std::string Out() { return outs_[static_cast<std::size_t>(Pick(outs_.size()))]; }
    std::string Count(const std::string& cell) { return cell + " @ 1+ " + cell + " !"; }
    // The value as a literal of the data width: cut to it, negative where signed data read so.
    std::string Lit(std::uint32_t v) {
        const std::uint32_t mask = width_ >= 32 ? 0xFFFFFFFFu : (1u << width_) - 1;
        v &= mask;
        if (sign_ && width_ < 33 && (v >> (width_ - 1)) & 1u)
            return std::to_string(static_cast<std::int64_t>(v) - (std::int64_t{1} << width_));
        return std::to_string(v);
    }

    std::mt19937 rng_;
    std::int32_t width_ = 8;
    bool sign_ = false;
    bool timed_;
    std::vector<std::string> outs_;
    bool high_ = false, low_ = false;  // interrupts of either class were declared
    std::set<std::string> taken_;      // the interrupt names, folded
    std::map<std::string, char> kinds_;
};

std::string Describe(const SProgram& p, const std::vector<SInput>& inputs = {}) {
    std::ostringstream o;
    o << "chip " << p.chip << ", width " << p.width << (p.sign ? " signed" : " unsigned") << ", stacks " << p.dataDepth
      << "/" << p.returnDepth << "\n";
    for (const Row& d : p.dividers) o << "divider " << d[0] << " /" << d[1] << (d[2].empty() ? "" : " pin") << "\n";
    for (const Row& r : p.ports) {
        o << "port";
        for (const std::string& c : r) o << " [" << c << "]";
        o << "\n";
    }
    for (const Row& r : p.timers) {
        o << "timer";
        for (const std::string& c : r) o << " [" << c << "]";
        o << "\n";
    }
    for (const Row& r : p.uarts) {
        o << "uart";
        for (const std::string& c : r) o << " [" << c << "]";
        o << "\n";
    }
    for (const std::string& l : p.lines) o << l << "\n";
    for (const SInput& in : inputs) {
        const char* kind = in.frame ? "frame" : in.irq ? "pin" : "input";
        o << "before clock " << in.step << ": " << kind << " " << in.port << " " << in.value << "\n";
    }
    return o.str();
}

// What the runs of a shard showed of the peripherals at work.
struct SActivity {
    int pins = 0, receives = 0, timers = 0, sends = 0;  // handlers entered, by their source
    int frames = 0, starts = 0, strobes = 0;            // frames received, start bits sent, strobes raised
    int typed = 0;  // handlers entered of names that are not "IRQ_"-something
};

void Tally(const SCosimCase& c, const std::map<std::string, char>& kinds, const SCosimResult& r, SActivity& a) {
    for (const SState& s : r.model) {
        if (s.accepted <= 0 || static_cast<std::size_t>(s.accepted) > r.sources.size()) continue;
        const std::string& n = r.sources[static_cast<std::size_t>(s.accepted - 1)];
        const auto k = kinds.find(n);
        if (k == kinds.end()) continue;
        ++(k->second == 'k' ? a.pins : k->second == 't' ? a.timers : k->second == 'r' ? a.receives : a.sends);
        a.typed += n.rfind("IRQ_", 0) != 0;
    }
    a.frames += static_cast<int>(r.frames);
    const std::size_t strobes = c.outs.size(), lines = strobes + c.strobes.size();
    for (std::size_t j = 1; j < r.hardware.size(); ++j)
        for (std::size_t k = strobes; k < r.hardware[j].outs.size(); ++k) {
            const bool rose = r.hardware[j].outs[k] == 1 && r.hardware[j - 1].outs[k] == 0;
            const bool fell = r.hardware[j].outs[k] == 0 && r.hardware[j - 1].outs[k] == 1;
            if (k < lines)
                a.strobes += rose;
            else
                a.starts += fell;
        }
}

constexpr int kShards = 8;
constexpr int kClocks = 3000;

// Runs one shard of the projects and reports every disagreement, with the traces before it.
SActivity RunShard(int shard, int projects, bool timed, std::uint32_t seed) {
    ui::ScriptedMessageBoxes boxes;
    std::vector<SCosimCase> cases;
    std::vector<std::map<std::string, char>> kinds;
    for (int i = shard; i < projects; i += kShards) {
        CPeripheralsMaker maker(seed + static_cast<std::uint32_t>(i), timed);
        cases.push_back(maker.Make(kClocks));
        cases.back().name = "project " + std::to_string(i);
        kinds.push_back(maker.Kinds());
    }
    const std::vector<SCosimResult> results = RunCosim(cases);
    SActivity activity;
    int failures = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Tally(cases[i], kinds[i], results[i], activity);
        const std::string& problem = results[i].problem;
        if (problem.empty() || ++failures > 5) continue;
        std::ostringstream window;
        const std::size_t at = problem.rfind("clock ", 0) == 0 ? std::stoul(problem.substr(6)) : 0;
        const std::vector<std::string> labels =
            STraced{cases[i].outs, cases[i].strobes, cases[i].transmitters}.Labels();
        for (std::size_t m = at > 12 ? at - 12 : 0; m <= at && m < results[i].model.size(); ++m)
            window << "  model " << m << " " << results[i].executed[m] << ": " << Describe(results[i].model[m], labels)
                   << "\n";
        ADD_FAILURE() << cases[i].name << "\n"
                      << Describe(cases[i].program, cases[i].inputs) << problem << window.str();
    }
    EXPECT_EQ(failures, 0);
    return activity;
}

class PeripheralsCoSimulation : public ::testing::TestWithParam<int> {};

// Ports, strobes, interrupt pins, masks, receivers and restarts.
TEST_P(PeripheralsCoSimulation, RandomProjectsAgree) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    const SActivity a = RunShard(GetParam(), 128, false, 20270301u);
    EXPECT_GT(a.pins, 0);
    EXPECT_GT(a.receives, 0);
    EXPECT_GT(a.frames, 0);
    EXPECT_GT(a.strobes, 0);
    EXPECT_GT(a.typed, 0);
}

// The whole mix, timers and transmitters with it: the divided clocks' phase from the reset,
// the timer's count from 1 that a store restarts, the transmitter's end pulse, the clock from a
// request to its pending bit, a request kept while its handler runs.
TEST_P(PeripheralsCoSimulation, TimersAndTransmittersAgree) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    const SActivity a = RunShard(GetParam(), 128, true, 20270401u);
    EXPECT_GT(a.timers, 0);
    EXPECT_GT(a.sends, 0);
    EXPECT_GT(a.starts, 0);
    EXPECT_GT(a.receives, 0);
    EXPECT_GT(a.typed, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, PeripheralsCoSimulation, ::testing::Range(0, kShards));

// Small cases of what the random ones found. A request waits while the masks hold back its
// class, and reading a mask gives what was stored; a pin that rises again while its request
// waits is lost. A pin that rises while its own handler runs calls the handler again after
// its return.
TEST(PeripheralsCoSimulationCases, MasksAndPinRequestsAsTheHardwareTakesThem) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    ui::ScriptedMessageBoxes boxes;
    SProgram masks;
    masks.cells = {{"C0", "1", "variable", "0"}, {"C1", "1", "variable", "0"}};
    masks.ports = {{"o0", "4", "", "", "", "1", ""},
                   {"k0", "1", "1", "IRQ_k0", "3", "", ""},
                   {"k1", "1", "1", "IRQ_k1", "12", "", ""}};
    masks.lines = {": IRQ_k0 C0 @ 1+ C0 ! ;", ": IRQ_k1 C1 @ 1+ C1 ! ;",
                   "1 irq_en_low ! 1 irq_en ! irq_en @ irq_en_low @ + o0 ! 0 irq_en ! C0 @ o0 ! 0 irq_en_low !",
                   "BEGIN C0 @ C1 @ + o0 ! 0 UNTIL"};
    SProgram again;
    again.cells = {{"C0", "1", "variable", "0"}};
    again.ports = {{"o0", "4", "", "", "", "1", ""}, {"k0", "1", "1", "IRQ_k0", "3", "", ""}};
    again.lines = {": IRQ_k0 C0 @ 1+ DUP C0 ! o0 ! ;", "BEGIN 0 UNTIL"};
    const std::vector<SCosimCase> cases = {
        {"masks", masks, 80, {"o0"}, {{8, "k1", 1, true}, {9, "k0", 1, true}, {12, "k0", 1, true}}, {}},
        {"pin while its handler runs", again, 60, {"o0"}, {{6, "k0", 1, true}, {9, "k0", 1, true}}, {}}};
    const std::vector<std::vector<int>> entries = {{1, 1}, {2}};  // per source
    const std::vector<SCosimResult> results = RunCosim(cases);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(results[i].problem, "");
        std::vector<int> entered(results[i].sources.size(), 0);
        for (const SState& st : results[i].model)
            if (st.accepted > 0) ++entered[static_cast<std::size_t>(st.accepted - 1)];
        EXPECT_EQ(entered, entries[i]);
    }
}

}  // namespace
}  // namespace tvrtest
