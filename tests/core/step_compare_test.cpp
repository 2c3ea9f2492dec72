// The control unit's clock beside the plain reference model (tests/support/ReferenceModel.h):
// linked programs run in both, and the whole state that a view or the debugger can read must
// agree after every clock: stacks, RAM, ports, interrupt flags, dividers, UARTs, timers, the
// source position and the decode fields. And Yy.Run, many clocks at a time, beside Yy.Step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/RandomProgram.h"
#include "support/ReferenceModel.h"
#include "ui/MessageBox.h"
#include "vhdl/vhdl_fixture.h"

namespace {

using tvrtest::SProgram;
using tvrtest::CaptureGlobalState;
using tvrtest::CReferenceModel;

// What the inputs dialog does while the debugger is stopped before the clock: an input
// port's value (by port name) or an interrupt request (by source name).
struct SEvent {
    int clock;
    std::string name;
    std::uint32_t value;
    bool request = false;
};

struct SCase {
    std::string name;
    SProgram program;
    int clocks;
    std::vector<SEvent> events;
    bool lookAhead = false;     // the run thread's look-ahead before every clock, as in modes 3 and 4
    std::string unnumbered;     // a primitive taken out of the control unit's table after the link
    // The reference runs it too. Its timers, UARTs and divider phases are those of an older
    // model, which the hardware showed wrong; the co-simulation with GHDL holds the model's to
    // the hardware's, and the run is compared with the step.
    bool reference = true;
};

void PrintTo(const SCase& c, std::ostream* os) { *os << c.name; }

SCase Case(std::string name, SProgram program, int clocks, std::vector<SEvent> events = {}, bool lookAhead = false,
           std::string unnumbered = {}) {
    return SCase{std::move(name), std::move(program), clocks, std::move(events), lookAhead, std::move(unnumbered)};
}

SProgram Prog(std::vector<std::string> lines, std::int32_t width = 8, bool sign = false) {
    SProgram p;
    p.lines = std::move(lines);
    p.width = width;
    p.sign = sign;
    return p;
}

// Every primitive, the cells, a constant, the ports, a call, the loops and QUIT.
SProgram Primitives(std::int32_t width, bool sign) {
    SProgram p = Prog({": sq DUP * ;",
                       "200 100 + DROP 5 7 - DROP 6 7 * DROP 253 2/ DROP 5 2* DROP -3 2/ DROP",
                       "12 10 AND DROP 12 10 OR DROP 12 10 XOR DROP 5 NOT DROP 5 1+ 1- 2+ 2- DROP",
                       "3 3 = DROP 3 4 <> DROP 3 4 < DROP 4 3 > DROP 3 4 >= DROP 3 3 <= DROP 4 3 <= DROP",
                       "0 0= DROP 5 0= DROP -5 0< DROP 5 0> DROP -5 0> DROP -3 9 MIN DROP -3 9 MAX DROP",
                       "-7 ABS DROP 7 NEGATE DROP -128 NEGATE DROP 0 1- DUP 1+ DROP DUP 2/ DROP DUP * DROP",
                       "0 1- 0 1- + DROP 0 1- 1 MAX DROP 0 1- 1 MIN DROP 0 1- 1 < DROP 1 0 1- < DROP",
                       "1 2 3 SWAP ROT OVER DUP DROP DROP DROP DROP DROP",
                       "9 >R R> DROP 4 >R 5 >R R@ R> DROP",
                       "X @ 1+ X ! K DROP BUF 2+ @ BUF 1+ ! 77 led ! IN @ led @ + DROP 3 sq DROP",
                       "0 BEGIN 1+ DUP 4 = UNTIL DROP 3 0 DO LOOP 6 0 DO 2 +LOOP 0 BEGIN DUP 3 < WHILE 1+ REPEAT DROP",
                       "X @ IF 1 ELSE 2 THEN DROP QUIT"},
                      width, sign);
    p.cells = {{"X", "1", "variable", "5"}, {"BUF", "3", "variable", "1, 2, 3"}, {"K", "1", "constant", "7"}};
    p.ports = {{"led", "8", "", "", "", "1", ""}, {"IN", "6", "1", "", "", "", ""}};
    return p;
}

std::vector<SCase> Cases() {
    std::vector<SCase> c;
    for (std::int32_t width : {1, 8, 17, 32})
        for (bool sign : {false, true})
            c.push_back(Case("primitives_w" + std::to_string(width) + (sign ? "_signed" : "_unsigned"),
                         Primitives(width, sign), 1500, {{40, "IN", 0x2B}, {700, "IN", 0x3FF}}));
    c.push_back(Case("unknown_opcode", Primitives(8, false), 600, {}, false, "DUP"));

    // Both stacks overflow and underflow: the bottom is lost, the emptied cells read 0, and a
    // lost return address sends the program back to 0.
    SProgram deep = Prog({": a1 1+ ; : a2 a1 ; : a3 a2 ; : a4 a3 ; : a5 a4 ;",
                          ": r 1 >R 2 >R 3 >R 4 >R 5 >R R> R> R> R> R> + + + + DROP ;",
                          "1 2 3 4 5 6 7 + + + + + + DROP DROP DROP DROP DROP 0 a5 DROP r"});
    deep.dataDepth = 4;
    deep.returnDepth = 4;
    c.push_back(Case("stack_overflow", deep, 800, {}));

    // Input-pin interrupts: a low-class one, a high-class one nesting in it, one blocked while
    // a more urgent handler runs, requests set and cleared by the inputs dialog.
    SProgram irq = Prog({": IRQ_key X @ 1+ X ! ;", ": IRQ_pin Y @ 2+ DUP Y ! led ! ;",
                         ": IRQ_io X @ Y @ + led ! ;", "X @ led ! Y @ DROP IN @ DROP"});
    irq.cells = {{"X", "1", "variable", "0"}, {"Y", "1", "variable", "0"}};
    irq.ports = {{"led", "4", "", "", "", "1", ""},
                 {"key", "1", "1", "IRQ_key", "3", "", ""},
                 {"pin", "1", "1", "IRQ_pin", "12", "", ""},
                 {"io", "1", "1", "IRQ_io", "3", "", ""},
                 {"IN", "4", "1", "", "", "", ""}};
    const std::vector<SEvent> requests = {{12, "IRQ_pin", 1, true}, {16, "IRQ_key", 1, true}, {17, "IRQ_io", 1, true},
                                          {50, "IRQ_pin", 1, true}, {51, "IRQ_pin", 0, true}, {70, "IRQ_key", 1, true},
                                          {71, "IN", 9},          {90, "IRQ_io", 1, true},  {91, "IRQ_key", 1, true}};
    c.push_back(Case("interrupts", irq, 300, requests));
    c.push_back(Case("interrupts_look_ahead", irq, 300, requests, true));

    // Timers and UARTs that tick on small dividers and interrupt: handlers re-arm the UART,
    // count, change a period, stop a timer; a UART without a handler and one that only receives.
    SProgram per = Prog({": IRQ_t1 N @ 1+ DUP N ! 7 AND 0= IF 5 t2 ! THEN N @ 40 = IF 0 t1 ! THEN ;",
                         ": IRQ_t2 M @ 1+ M ! 2 t2 ! ;",
                         ": IRQ_u1_out N @ u1 ! ;", ": IRQ_u3_in u3 @ M ! ;",
                         "3 t1 ! 4 t2 ! 65 u1 ! 66 u2 ! 67 u3 !",
                         "BEGIN t1 @ t2 @ + DROP M @ 16 = IF 3 t1 ! 0 M ! 9 u2 ! THEN 0 UNTIL"});
    per.cells = {{"N", "1", "variable", "0"}, {"M", "1", "variable", "0"}};
    per.dividers = {{"f", "2"}, {"g", "3"}, {"h", "5"}};
    per.timers = {{"t1", "4", "f", "IRQ_t1", "4"}, {"t2", "3", "g", "IRQ_t2", "12"}};
    per.uarts = {{"u1", "8", "f", "", "", "", "1", "IRQ_u1_out", "2"},
                 {"u2", "5", "h", "", "", "", "1", "IRQ_u2_out", "3"},
                 {"u3", "8", "g", "1", "IRQ_u3_in", "5", "", "", ""}};
    c.push_back(Case("timers_and_uarts", per, 6000, {{3000, "IRQ_u3_in", 1, true}}));
    c.push_back(Case("timers_and_uarts_look_ahead", per, 3000, {{1500, "IRQ_u3_in", 1, true}}, true));
    c.back().reference = c[c.size() - 2].reference = false;

    // Stores into every kind of port in a loop that runs in stretches: a plain port, a UART's, a
    // timer's (periods 0 to 3, as the UART's interrupts count) and the mask irq_en (on for two
    // passes, off for two), while the timer and the UART interrupt; the timer's handler stops
    // the timer while it runs, on a period of 1 that has latched a request again.
    SProgram stores = Prog({": IRQ_t M @ 1+ M ! 1 t ! M @ DROP M @ DROP M @ DROP 0 t ! M @ DROP ;",
                            ": IRQ_u_out N @ 1+ N ! ;",
                            "BEGIN N @ DUP led ! DUP u ! 3 AND t ! K @ 1+ DUP K ! 2/ 1 AND irq_en ! 0 UNTIL"});
    stores.cells = {{"N", "1", "variable", "0"}, {"M", "1", "variable", "0"}, {"K", "1", "variable", "0"}};
    stores.ports = {{"led", "8", "", "", "", "1", ""}};
    stores.dividers = {{"f", "7"}, {"g", "5"}};
    stores.timers = {{"t", "4", "f", "IRQ_t", "4"}};
    stores.uarts = {{"u", "8", "g", "", "", "", "1", "IRQ_u_out", "3"}};
    c.push_back(Case("stores_into_ports", stores, 3000, {}));
    c.back().reference = false;

    // A store into a constant (a box each time), which QUIT leaves stored.
    SProgram constant = Prog({"5 K ! K @ DROP K 1+ DROP QUIT"});
    constant.cells = {{"K", "1", "constant", "7"}};
    c.push_back(Case("constant_store", constant, 40, {}));

    // A return into the middle of a two-word command: both models stop there.
    c.push_back(Case("return_into_a_command", Prog({": bad R> DROP 1 >R ;", "bad"}), 20, {}));
    return c;
}

// The cases the reference model runs.
std::vector<SCase> ReferenceCases() {
    std::vector<SCase> c = Cases();
    std::erase_if(c, [](const SCase& k) { return !k.reference; });
    return c;
}

// The inputs dialog's way: a copy of the model, edited, assigned back; the same on the
// reference when there is one.
void Apply(const SEvent& e, CReferenceModel* ref) {
    if (e.request) {
        CIRQ copy = Irq;
        const std::int32_t i = copy.IndexOf(e.name);
        ASSERT_GE(i, 0) << e.name;
        copy.SetPending(i, e.value != 0);
        Irq = copy;
        if (ref) ref->SetPending(static_cast<std::size_t>(i), e.value != 0);
    } else {
        CPorts copy = Ports;
        const std::int32_t i = copy.IndexOf(e.name);
        ASSERT_GE(i, 0) << e.name;
        const std::uint32_t address = copy.GetBase() + static_cast<std::uint32_t>(i);
        copy.SetInput(address, e.value);
        Ports = copy;
        if (ref) ref->SetInput(address, e.value);
    }
}

class StepCompare : public ::testing::TestWithParam<SCase> {};
class RunCompare : public ::testing::TestWithParam<SCase> {};

// Builds the case's program and prepares the model as the debugger does.
void Prepare(const SCase& k, tvrtest::Builder& b) {
    ASSERT_TRUE(b.Build(k.program)) << b.Messages();
    if (!k.unnumbered.empty()) {
        std::vector<CProgram::SCommand> commands;
        for (const CProgram::SCommand& c : Yy.GetCommands())
            if (OpName(c.op) != k.unnumbered) commands.push_back(c);
        Yy.SetCommands(commands);
    }
    Yy.Reset();
    Rom.LocateAddress(0);
}

TEST_P(StepCompare, SameStateAfterEveryClock) {
    const SCase& k = GetParam();
    ui::ScriptedMessageBoxes boxes;
    tvrtest::Builder b;
    ASSERT_NO_FATAL_FAILURE(Prepare(k, b));
    CReferenceModel ref;
    ASSERT_TRUE(ref.State() == CaptureGlobalState());

    std::vector<int> entered(static_cast<std::size_t>(Irq.GetSourceCount()), 0);
    int clock = 1;
    for (; clock <= k.clocks; ++clock) {
        for (const SEvent& e : k.events) {
            if (e.clock == clock) Apply(e, &ref);
        }
        if (k.lookAhead) {
            ASSERT_EQ(Yy.Decode(false), ref.Decode(false)) << "look-ahead before clock " << clock;
        }
        const bool ok = Yy.Step();
        ASSERT_EQ(ok, ref.Step()) << "clock " << clock;
        const tvrtest::SModelState s = CaptureGlobalState();
        const tvrtest::SModelState r = ref.State();
        ASSERT_TRUE(s == r) << "clock " << clock << " (reference / model):\n" << r.Diff(s);
        if (!ok) break;
        if (s.accepted != 0) ++entered[static_cast<std::size_t>(s.accepted - 1)];
    }
    // Every interrupt source of the program was entered at least once.
    for (std::size_t i = 0; i < entered.size(); ++i) EXPECT_GT(entered[i], 0) << Irq.GetName(static_cast<std::int32_t>(i));
    if (k.name == "return_into_a_command") {
        EXPECT_LE(clock, k.clocks) << "the program was meant to fail";
    } else {
        EXPECT_GT(clock, k.clocks);
    }
    std::size_t constantBoxes = 0;
    for (const auto& box : boxes.Shown()) constantBoxes += box.caption == "ОЗУ"_cp;
    EXPECT_EQ(constantBoxes, static_cast<std::size_t>(ref.GetConstantStores()));
}

// The states after the case's clocks run one Step at a time from the prepared state, with its
// events and look-aheads: element c after clock c + 1. A clock that found no command ends them,
// its state last (the dividers have ticked), and failed is set.
struct SStepStates {
    std::vector<tvrtest::SModelState> after;
    bool failed = false;
};
SStepStates StepStates(const SCase& k) {
    tvrtest::Builder b;
    SStepStates states;
    Prepare(k, b);
    if (::testing::Test::HasFatalFailure()) return states;
    for (int clock = 1; clock <= k.clocks && !states.failed; ++clock) {
        for (const SEvent& e : k.events)
            if (e.clock == clock) Apply(e, nullptr);
        if (k.lookAhead) Yy.Decode(false);
        states.failed = !Yy.Step();
        states.after.push_back(CaptureGlobalState());
    }
    return states;
}

// Yy.Run in stretches, the i-th of length(i) clocks, from the prepared state: after every
// stretch the state is the one as many Steps leave (states, from StepStates). A stretch also
// ends where an event of the inputs dialog comes, as the debugger stops for it. Only a
// stretch's last clock is a Step; the one before it shows in the Step's saved values (T and N
// before it), so passes with shifted stretches see every clock run without a Step.
void RunInStretches(const SCase& k, const SStepStates& states, const std::function<int(int)>& length) {
    tvrtest::Builder b;
    ASSERT_NO_FATAL_FAILURE(Prepare(k, b));
    const int steps = static_cast<int>(states.after.size()) - (states.failed ? 1 : 0);  // that found a command
    int clock = 1;
    bool ok = true;
    for (int stretch = 0; ok && clock <= k.clocks; ++stretch) {
        for (const SEvent& e : k.events)
            if (e.clock == clock) Apply(e, nullptr);
        if (k.lookAhead) Yy.Decode(false);
        int n = std::min(length(stretch), k.clocks - clock + 1);
        for (const SEvent& e : k.events)
            if (e.clock > clock && e.clock < clock + n) n = e.clock - clock;
        const int ran = std::min(n, steps - (clock - 1));
        ok = ran == n;
        ASSERT_EQ(Yy.Run(static_cast<std::uint64_t>(n)), static_cast<std::uint64_t>(ran)) << "clocks from " << clock;
        // After the stretch's clocks, and after the failing one when it came.
        const int last = clock + ran - (ok ? 1 : 0);
        if (last > 0) {
            const tvrtest::SModelState s = CaptureGlobalState();
            const tvrtest::SModelState& r = states.after[static_cast<std::size_t>(last - 1)];
            ASSERT_TRUE(s == r) << "after clock " << last << (ok ? "" : ", which failed") << " (step / run):\n"
                                << r.Diff(s);
        }
        clock += n;
    }
}

// Stretches of many lengths, then of five clocks shifted by one to five.
void RunInAllStretches(const SCase& k) {
    static const int kStretches[] = {1, 2, 3, 5, 8, 13, 64, 1, 1, 200, 4, 997};
    const SStepStates states = StepStates(k);
    if (::testing::Test::HasFatalFailure()) return;
    SCOPED_TRACE("stretches of many lengths");
    ASSERT_NO_FATAL_FAILURE(RunInStretches(
        k, states, [](int i) { return kStretches[static_cast<std::size_t>(i) % std::size(kStretches)]; }));
    for (int shift = 1; shift <= 5; ++shift) {
        SCOPED_TRACE("stretches of 5 after " + std::to_string(shift));
        ASSERT_NO_FATAL_FAILURE(RunInStretches(k, states, [shift](int i) { return i == 0 ? shift : 5; }));
    }
}

TEST_P(RunCompare, RunOfManyClocksEndsAsTheClocksOneByOne) {
    ui::ScriptedMessageBoxes boxes;
    RunInAllStretches(GetParam());
}

// Random programs on random options (tests/support/RandomProgram.h): the step beside the
// reference, the run beside the step.
TEST(StepCompareRandom, StepAndRunAgree) {
    ui::ScriptedMessageBoxes boxes;
    for (std::uint32_t seed = 1; seed <= 96; ++seed) {
        const SCase k = Case("seed " + std::to_string(seed), tvrtest::CProgramMaker(seed).Make(), 600);
        SCOPED_TRACE(k.name + "\n" + tvrtest::Describe(k.program));
        tvrtest::Builder b;
        ASSERT_NO_FATAL_FAILURE(Prepare(k, b));
        CReferenceModel ref;
        for (int clock = 1; clock <= k.clocks; ++clock) {
            ASSERT_TRUE(Yy.Step());
            ASSERT_TRUE(ref.Step());
            const tvrtest::SModelState s = CaptureGlobalState();
            const tvrtest::SModelState r = ref.State();
            ASSERT_TRUE(s == r) << "clock " << clock << " (reference / model):\n" << r.Diff(s);
        }
        ASSERT_NO_FATAL_FAILURE(RunInAllStretches(k));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, StepCompare, ::testing::ValuesIn(ReferenceCases()),
                         [](const ::testing::TestParamInfo<SCase>& i) { return i.param.name; });
INSTANTIATE_TEST_SUITE_P(Programs, RunCompare, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SCase>& i) { return i.param.name; });

}  // namespace
