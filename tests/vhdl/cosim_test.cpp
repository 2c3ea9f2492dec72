// Small programs run clock by clock in the model and in GHDL's simulation of their generated
// VHDL; the per-clock traces must agree but for the differences listed with each program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/MessageBox.h"
#include "vhdl/cosim.h"

namespace tvrtest {
namespace {

using SCase = SCosimCase;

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
                 {}});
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
                 {}});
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
    // Interrupts of both classes declared, none left after the link (no handler word): the
    // masking ports stay, as the program uses them, and read back what it wrote.
    c.push_back({"masking_ports_without_sources",
                 Prog({"1 irq_en ! irq_en @ led ! 1 irq_en_low ! irq_en_low @ irq_en @ + led !",
                       "0 irq_en ! irq_en @ irq_en_low @ + led ! 0 irq_en_low ! irq_en_low @ led !"},
                      {},
                      {{"led", "4", "", "", "", "1", ""},
                       {"key", "1", "1", "IRQ_key", "3", "", ""},
                       {"pin", "1", "1", "IRQ_pin", "12", "", ""}}),
                 60,
                 {"led"},
                 {},
                 {}});
    return c;
}

// The model and GHDL run every case; the GHDL runs go in parallel.
TEST(CoSimulation, ModelAndHardwareAgree) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    ui::ScriptedMessageBoxes boxes;
    const std::vector<SCase> cases = Cases();
    const std::vector<SCosimResult> results = RunCosim(cases);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(results[i].problem, "");
        EXPECT_EQ(results[i].entered, results[i].raised);  // every interrupt raised was entered
    }
}

}  // namespace
}  // namespace tvrtest
