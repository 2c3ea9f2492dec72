// Small programs run clock by clock in the model and in GHDL's simulation of their generated
// VHDL; the per-clock traces must agree but for the differences listed with each program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/VhdlText.h"
#include "ui/MessageBox.h"
#include "vhdl/cosim.h"
#include "vhdl/vhdl_fixture.h"

namespace tvr_vhdl {
namespace {

struct SCase {
    std::string name;
    SProgram program;
    int clocks;
    std::vector<std::string> outs;  // output ports traced
    std::vector<SInput> inputs;
    std::vector<SKnownDifference> known;
};

// Differences the design intends, with their reasons.
const std::string kSignedSum =
    "signed +, - and * in hardware keep the low W bits of the two's-complement result, the model "
    "keeps the sign of the exact result and its low W-1 bits";
const std::string kSignedHalf = "signed 2/ in hardware shifts the sign in (rounds down), the model truncates toward zero";
const std::string kRamAfterQuit = "QUIT resets the model's RAM to its initial values; the block RAMs keep what was stored";

SProgram Prog(std::vector<std::string> lines, std::vector<std::vector<std::string>> cells = {},
              std::vector<std::vector<std::string>> ports = {}) {
    SProgram p;
    p.lines = std::move(lines);
    p.cells = std::move(cells);
    p.ports = std::move(ports);
    return p;
}

SProgram With(SProgram p, std::int32_t chip, std::int32_t width, bool sign) {
    p.chip = chip;
    p.width = width;
    p.sign = sign;
    return p;
}

std::vector<SCase> Cases() {
    std::vector<SCase> c;
    const std::vector<std::string> arith = {
        "200 100 + DROP 5 7 - DROP 253 2/ DROP 255 1 < DROP 1 255 < DROP 6 7 * DROP",
        "12 10 AND DROP 12 10 OR DROP 12 10 XOR DROP 5 NOT DROP 5 1+ 1- 2+ 2- 2* DROP",
        "3 3 = DROP 3 4 <> DROP 3 4 > DROP 4 3 > DROP 3 4 >= DROP 3 3 <= DROP 4 3 <= DROP",
        "0 0= DROP 5 0= DROP 5 0> DROP 0 0> DROP 5 0< DROP 3 9 MIN DROP 9 3 MIN DROP",
        "3 9 MAX DROP 9 3 MAX DROP 7 ABS DROP 7 NEGATE DROP"};
    c.push_back({"arith_unsigned_s3", With(Prog(arith), 1, 8, false), 140, {}, {}, {}});
    c.push_back({"arith_unsigned_s2_w5", With(Prog(arith), 0, 5, false), 140, {}, {}, {}});
    c.push_back({"arith_unsigned_s6_w16", With(Prog(arith), 2, 16, false), 140, {}, {}, {}});
    const std::vector<std::string> signedArith = {
        "-5 3 + DROP 5 -7 - DROP -3 4 * DROP -2 3 * DROP 0 -5 * DROP -1 2* DROP -8 2/ DROP",
        "-1 1 < DROP 1 -1 < DROP -1 1 > DROP -3 -3 >= DROP -4 -3 <= DROP -2 0< DROP 2 0< DROP",
        "-2 0> DROP 2 0> DROP 0 0> DROP -3 9 MIN DROP -3 9 MAX DROP -7 ABS DROP 7 NEGATE DROP",
        "-128 NEGATE DROP 100 100 + DROP -3 2/ DROP"};
    c.push_back({"arith_signed_s3",
                 With(Prog(signedArith), 1, 8, true),
                 140,
                 {},
                 {},
                 {{"+", 2, "T", 72, 200, kSignedSum}, {"2/", 2, "T", 255, 254, kSignedHalf}}});
    c.push_back({"stack_words",
                 Prog({"1 2 3 SWAP ROT OVER DUP DROP DROP DROP DROP DROP", "9 8 >R >R R> R> DROP DROP",
                       "4 >R 5 >R R@ R> DROP 6 7 ! DROP"},
                      {}, {}),
                 80,
                 {},
                 {},
                 {}});
    c.push_back({"ram_store_fetch",
                 Prog({"X @ DROP 7 X ! X @ 1+ BUF 2+ ! BUF 2+ @ DROP QUIT"},
                      {{"X", "1", "variable", "5"}, {"BUF", "3", "variable", "1, 2, 3"}}),
                 60,
                 {},
                 {},
                 {{"@", 0, "T", 5, 7, kRamAfterQuit}}});
    c.push_back({"if_loops",
                 Prog({": pick IF 1 ELSE 2 THEN ;", "3 pick DROP 0 pick DROP",
                       "0 BEGIN 1+ DUP 4 = UNTIL DROP", "0 BEGIN DUP 3 < WHILE 1+ REPEAT DROP",
                       "3 0 DO LOOP 6 0 DO 2 +LOOP 9 0 DO LEAVE LOOP"}),
                 200,
                 {},
                 {},
                 {}});
    c.push_back({"calls",
                 Prog({": a 1+ ;", ": b a a ;", ": c b DUP a DROP ;", "1 c c DROP"}), 80, {}, {}, {}});
    c.push_back({"ports",
                 Prog({"led IN @ 3 + SWAP ! IN @ led ! led @ DROP"}, {},
                      {{"led", "4", "", "", "", "1", ""}, {"IN", "4", "1", "", "", "", ""}}),
                 60,
                 {"led"},
                 {{3, "IN", 6}},
                 {}});
    // One constant and one port: a data address of one bit.
    c.push_back({"one_bit_data_address", Prog({"5 led ! led @ DROP"}, {}, {{"led", "4", "", "", "", "1", ""}}), 30,
                 {"led"}, {}, {}});
    // More pops than pushes: the zeros below the bottom of both stacks come up to the top
    // (main's closing RETURN pops the return stack on every pass).
    SProgram under = Prog({"1 2 DROP DROP DROP DROP DROP DROP 3 DROP"});
    under.dataDepth = 4;
    under.returnDepth = 4;
    c.push_back({"stack_underflow", under, 60, {}, {}, {}});
    // 256 RAM cells (X, BUF and the constant 5) fill the 8 address bits of the RAM; the port's
    // address 256 cut to them would be X's.
    c.push_back({"port_above_ram",
                 With(Prog({"5 led ! X @ DROP BUF @ DROP led @ DROP"}, {{"X", "1", "variable", "9"}, {"BUF", "254", "variable", "0"}},
                           {{"led", "16", "", "", "", "1", ""}}),
                      0, 16, false),
                 20,
                 {"led"},
                 {},
                 {}});
    // Interrupts raised on input pins: a low-class one, then a high-class one while the first
    // runs (it nests), then the low one again. Each handler returns to the interrupted command.
    c.push_back({"interrupts",
                 Prog({": IRQ_key X @ 1+ X ! ;", ": IRQ_pin Y @ 2+ DUP Y ! led ! ;", "X @ led ! Y @ DROP"},
                      {{"X", "1", "variable", "0"}, {"Y", "1", "variable", "0"}},
                      {{"led", "4", "", "", "", "1", ""},
                       {"key", "1", "1", "IRQ_key", "3", "", ""},
                       {"pin", "1", "1", "IRQ_pin", "12", "", ""}}),
                 90,
                 {"led"},
                 {{12, "pin", 1, true}, {16, "key", 1, true}, {50, "pin", 1, true}, {70, "key", 1, true}},
                 {}});
    return c;
}

// The model and GHDL run every case; the GHDL runs go in parallel.
TEST(CoSimulation, ModelAndHardwareAgree) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    ui::ScriptedMessageBoxes boxes;
    const std::vector<SCase> cases = Cases();
    struct SRun {
        std::string design, bench;
        std::vector<SState> model;
        std::vector<std::string> executed;
        SRunResult result;
        std::unique_ptr<TempDir> dir;
    };
    std::vector<SRun> runs(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCase& k = cases[i];
        Builder b;
        ASSERT_TRUE(b.Build(k.program)) << k.name << "\n" << b.Messages();
        const std::string text = b.Generate();
        std::vector<std::string> pins;
        for (const std::string& o : k.outs) pins.push_back(o + "_out");
        std::vector<SStimulus> stimuli;
        for (const SInput& in : k.inputs) {
            std::string lit = in.irq ? (in.value ? "'1'" : "'0'") : "";
            if (!in.irq) {
                for (const SPin& p : EntityPins(text))
                    if (p.name == in.port + "_in")
                        lit = p.type == "std_logic" ? vhdl::FormatBinary(in.value, 1)
                                                    : vhdl::FormatBinary(in.value, std::stoi(p.type.substr(p.type.find('(') + 1)) + 1);
            }
            if (!in.irq) {
                stimuli.push_back({in.step - 1, in.port + "_in", lit});
                continue;
            }
            // The pin's edge is latched at once and becomes the pending request at the next
            // clock edge; the model's pending flag, which its inputs dialog sets, stands for
            // that request. So the pin rises one clock before the model's flag is set.
            stimuli.push_back({in.step - 2, in.port + "_irq", "'1'"});
            stimuli.push_back({in.step, in.port + "_irq", "'0'"});
        }
        runs[i].design = InsertMonitor(text, pins);
        runs[i].bench = MakeTestbench("tvr_cpu", EntityPins(text), k.clocks + 4, stimuli);
        runs[i].model = ModelTrace(k.clocks, k.outs, k.inputs, runs[i].executed);
        runs[i].dir = std::make_unique<TempDir>();
    }
    RunParallel(runs.size(), [&](std::size_t i) {
        runs[i].result = AnalyseAndRun(runs[i].dir->Path(), runs[i].design, runs[i].bench);
    });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCase& k = cases[i];
        SCOPED_TRACE(k.name);
        ASSERT_EQ(runs[i].result.status, 0) << FailureText(runs[i].result);
        if (std::getenv("TVR_KEEP_GHDL")) std::cout << k.name << ": " << runs[i].dir->Path() << "\n";
        const std::vector<SState> hw = ParseHardwareTrace(runs[i].result.output);
        EXPECT_EQ(CompareTraces(runs[i].model, runs[i].executed, hw, k.outs, k.known), "");
        // Every interrupt raised was entered.
        std::size_t raised = 0, entered = 0;
        for (const SInput& in : k.inputs) raised += in.irq;
        for (const SState& s : runs[i].model) entered += s.accepted != 0;
        EXPECT_EQ(entered, raised);
    }
}

}  // namespace
}  // namespace tvr_vhdl
