// Test tool: writes the sample projects of tests/corpus into a folder.
//
//   make-corpus DIR
//
// Each sample is a small project file that shows one feature or a few; together they cover
// the declaration tables, the processor options, the language and the failures of compile and
// link. They serve as the common input of output comparisons (scripts/batch-golden.sh) and as
// seeds for fuzzing. The committed files are exactly what this tool writes: a test regenerates
// them and compares byte for byte, so edit the samples here and rewrite the folder with
//   rm -rf tests/corpus && build/tests/make-corpus tests/corpus
// Texts here are UTF-8, stored as CP1251. File names double as entity names, so they are
// VHDL identifiers.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/Tables.h"
#include "support/ProjectBuilder.h"
#include "support/Text.h"
#include "ui/Cp1251.h"

namespace {

using tvrtest::Rows;

using tvrtest::Cp;

// Overload for whole tables beside the string version, which the inner call picks for each cell.
// The rows come in by value, so a shared table such as kArithmeticCells stays in UTF-8 for the
// next sample that uses it.
Rows Cp(Rows rows, std::size_t columns) {
    for (auto& r : rows) {
        for (auto& c : r) c = Cp(c);
        // Samples leave out trailing cells they do not need; the row is filled up with empty
        // strings to the table's width. A port {"sw", "4", "есть"} thus gets empty interrupt,
        // priority, output and strobe cells. A row longer than the table would lose its last cells
        // here without a message.
        r.resize(columns);
    }
    return rows;
}

// The builder in UTF-8, with the defaults of the samples: processor clock 1 MHz.
class B {
public:
    // Runs before a sample's own calls, so a sample overrides the clock by calling Clock again;
    // no_clock does so with an empty string.
    B() { b_.Clock("1000000"); }
    // Both depths default to 8 cells, so samples that are not about the stacks name just chip,
    // sign and width. A sample that never calls Options keeps whatever the project builder starts
    // with.
    B& Options(std::int32_t chip, bool sign, std::int32_t width, std::int32_t dataDepth = 8, std::int32_t returnDepth = 8) {
        b_.Options(COptions({{COptions::kChip, chip},
                             {COptions::kSign, sign ? 1 : 0},
                             {COptions::kDataWidth, width},
                             {COptions::kDataStackDepth, dataDepth},
                             {COptions::kReturnStackDepth, returnDepth}}));
        return *this;
    }
    // The comma drops the inner builder's result and hands back this B, so a chain of calls stays
    // on the UTF-8 wrapper. Calls made on the inner builder would skip the conversion to CP1251.
    B& Clock(const std::string& hz) { return b_.Clock(hz), *this; }
    // name, count, type, values (the row number is added)
    B& Ram(Rows rows) {
        // The number goes in before Cp sets the row's length, because the RAM table's column count
        // includes it: {"x", "1", "variable", "5"} becomes {"1", "x", "1", "variable", "5"}. Added
        // after the resize, it would make the row one cell too long.
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i].insert(rows[i].begin(), std::to_string(i + 1));
        return b_.Ram(Cp(rows, tables::Ram::kCols)), *this;
    }
    // name, width, input, interrupt, priority, output, output strobe
    B& Ports(const Rows& rows) { return b_.Ports(Cp(rows, tables::Ports::kCols)), *this; }
    // name, width, divider, receiver, its interrupt, priority, transmitter, its interrupt, priority
    B& Uarts(const Rows& rows) { return b_.Uarts(Cp(rows, tables::Uarts::kCols)), *this; }
    // name, width, divider, interrupt, priority
    B& Timers(const Rows& rows) { return b_.Timers(Cp(rows, tables::Timers::kCols)), *this; }
    // name, wanted frequency in Hz, "да" for an output pin
    B& Dividers(const Rows& rows) { return b_.Dividers(Cp(rows, tables::Div::kCols)), *this; }
    // name, usage example
    B& Delits(const Rows& rows) { return b_.Delits(Cp(rows, tables::Delits::kCols)), *this; }
    // Page name and source text are both converted, so Cyrillic words, comments and page names
    // reach the project as single bytes. Pages keep the order of the calls, which matters where a
    // page uses words defined on an earlier one.
    B& Page(const std::string& name, const std::string& forth) { return b_.Page(Cp(name), Cp(forth)), *this; }
    // The filter's size comes from b alone. The list a may be shorter or empty, as in
    // err_peripherals, and the coefficients it does not give keep what SFilter starts with.
    // Neither length is checked here, so both lists have to fit the arrays of SFilter.
    B& Filter(const std::string& name, const std::string& divider, std::int32_t mantissa, std::int32_t exponent,
              const std::vector<double>& b, const std::vector<double>& a) {
        auto f = std::make_unique<SFilter>();
        f->SetName(Cp(name));
        f->SetFreq(Cp(divider));
        f->mantissaBits = mantissa;
        f->exponentBits = exponent;
        f->size = static_cast<std::int32_t>(b.size());
        for (std::size_t i = 0; i < b.size(); ++i) f->b[i] = b[i];
        for (std::size_t i = 0; i < a.size(); ++i) f->a[i] = a[i];
        // The same four values for each filter sample; they are no parameters, so a sample cannot
        // vary them.
        f->fr1 = 100, f->amp1 = 1000, f->fr2 = 3000, f->amp2 = 300;
        return b_.Filter(*f), *this;
    }
    // ports: name, width, "in"/"out", "external"/"internal"
    B& Modul(const std::string& name, const Rows& ports, const std::string& signals, const std::string& arch) {
        // Built from nothing on each call, so a module without ports or signals, like the second
        // one of user_modules, simply keeps an empty port table and empty text.
        SModul m;
        m.name = Cp(name);
        // Cp returns a new table that lives until the loop ends. With no port rows the loop adds
        // nothing.
        for (const auto& r : Cp(ports, tables::ModulPorts::kCols)) m.ports.AddRow(r);
        m.signals = Cp(signals);
        m.architecture = Cp(arch);
        return b_.Modul(m), *this;
    }
    // False when the file could not be written; main counts these and goes on with the next
    // sample.
    bool Write(const std::string& path) { return b_.Write(path); }

private:
    // Collects everything a sample declares until Write. Nothing clears it in between, so two
    // samples sharing one B would mix their tables and pages.
    tvrtest::ProjectBuilder b_;
};

// One sample: the file name without folder and extension, and the function that fills an empty
// builder. It is a plain function pointer, so the lambdas of the table can capture nothing; shared
// texts and cells have to be constants at namespace scope.
struct SSample {
    const char* file;
    void (*build)(B&);
};

// Every primitive the source can name but QUIT (which has a sample of its own), each at least
// once, in short runs that leave the stack as they found it.
const char* const kAllPrimitives =
    "\\ every primitive word\n"
    "200 100 + DROP 5 7 - DROP 6 7 * DROP\n"
    "5 1+ 1- 2+ 2- 2* 2/ DROP\n"
    "12 10 AND DROP 12 10 OR DROP 12 10 XOR DROP 5 NOT DROP\n"
    "1 2 3 SWAP ROT OVER DUP DROP DROP DROP DROP DROP\n"
    "3 3 = DROP 3 4 <> DROP 3 4 < DROP 4 3 > DROP 3 4 >= DROP 3 3 <= DROP\n"
    "0 0= DROP 5 0< DROP 5 0> DROP 3 9 MIN DROP 3 9 MAX DROP\n"
    "7 ABS DROP 7 NEGATE DROP\n"
    "9 8 >R >R R@ DROP R> R> DROP DROP\n"
    "7 x ! x @ DROP\n";

// Shared by six samples that differ in chip, sign and width, so differences between their outputs
// come from the options. Operands sit at the limits: 100 100 + gives 200, above the signed 8-bit
// maximum of 127, and 255 1 + gives 256, one bit too many for 8. Each run drops what it pushed, so
// the stack is level at the end and more code can be appended, as chip0_w32_unsigned does.
const char* const kArithmetic =
    "\\ the ALU at this width\n"
    "-5 3 + DROP 5 -7 - DROP -3 4 * DROP -1 2* DROP -8 2/ DROP -3 2/ DROP\n"
    "-1 1 < DROP 1 -1 < DROP -1 1 > DROP -3 -3 >= DROP -4 -3 <= DROP\n"
    "-2 0< DROP -2 0> DROP 0 0= DROP -3 9 MIN DROP -3 9 MAX DROP\n"
    "-7 ABS DROP 7 NEGATE DROP 100 100 + DROP 255 1 + DROP\n"
    "0x7F 0x80 AND DROP 0x55 NOT DROP 12 10 XOR 12 10 OR DROP DROP\n"
    "big @ 1+ big ! big @ small @ * DROP\n";

// 0x7FFFFFFF is the largest signed 32-bit number, so at width 32 the 1+ on big steps over the sign
// limit, while at 8 and 17 bits the initial value is already wider than the cell. The -1 in small
// has all bits set at any width.
const Rows kArithmeticCells = {{"big", "1", "variable", "0x7FFFFFFF"}, {"small", "1", "variable", "-1"}};

// A middle-sized program on five pages: a tick clock on a timer, a message sent on a UART, a
// ring buffer of received bytes, key debouncing, numeric routines with their self-test, and a
// state machine.
const char* const kMediumLib =
    "\\ library: stack and arithmetic helpers\n"
    "( nothing here runs by itself: main on the last page calls what it needs )\n"
    "\n"
    ": 2DUP ( a b -- a b a b ) OVER OVER ;\n"
    ": 2DROP ( a b -- ) DROP DROP ;\n"
    ": NIP ( a b -- b ) SWAP DROP ;\n"
    ": TUCK ( a b -- b a b ) SWAP OVER ;\n"
    ": -ROT ( a b c -- c a b ) ROT ROT ;\n"
    ": SQ ( a -- a*a ) DUP * ;\n"
    ": CUBE ( a -- a*a*a ) DUP SQ * ;\n"
    ": 4* ( a -- 4a ) 2* 2* ;\n"
    ": 4/ ( a -- a/4 ) 2/ 2/ ;\n"
    ": CLAMP ( v lo hi -- v' ) ROT MIN MAX ;\n"
    ": SIGN ( v -- -1|0|1 )\n"
    "  DUP 0< IF DROP -1 ELSE 0> IF 1 ELSE 0 THEN THEN ;\n"
    ": BETWEEN ( v lo hi -- flag ) >R OVER >R >= R> R> <= AND ;\n"
    "\n"
    "\\ integer multiplication by shifts and adds, the sum kept on the return stack\n"
    ": UMUL ( a b -- a*b )\n"
    "  0 >R\n"
    "  BEGIN DUP WHILE\n"
    "    DUP 1 AND IF OVER R> + >R THEN\n"
    "    SWAP 2* SWAP 2/\n"
    "  REPEAT 2DROP R> ;\n"
    "\n"
    "\\ greatest common divisor by subtraction\n"
    ": GCD ( a b -- g )\n"
    "  BEGIN 2DUP <> WHILE\n"
    "    2DUP > IF TUCK - SWAP ELSE OVER - THEN\n"
    "  REPEAT DROP ;\n"
    "\n"
    "\\ sum of 1..n with a counted loop\n"
    ": TRI ( n -- sum ) 0 SWAP 1+ 1 DO R@ + LOOP ;\n"
    "\n"
    "\\ a counted loop with a step and an early way out\n"
    ": EVENS ( -- n ) 0 20 0 DO 1+ DUP 7 = IF 100 + THEN 2 +LOOP ;\n"
    ": FIRST5 ( -- n ) 0 50 0 DO 1+ DUP 5 >= IF THEN LOOP ;\n"
    ": SEEK ( -- n ) 0 50 0 DO 1+ LEAVE LOOP ;\n"
    "\n"
    "\\ hardware division on the coprocessor\n"
    ": HWDIV ( a b -- q ) SWAP dv1 ! dv2 ! dv @ ;\n"
    ": HWMOD ( a b -- r ) 2DUP HWDIV * - ;\n";

// Needs 2DUP and 4/ from the library page and the cells declared in the medium sample. SAT+ relies
// on unsigned 8-bit wraparound: 200 100 + leaves 44, which is below 200, so the result becomes
// 255. PUSHHIST moves the oldest sample first, since the other order would copy the new values
// over the old. BCD turns 99 into 9 * 16 + 9 = 153. SINE masks its index with 15, so it stays
// inside the 16 cells. PWM gives 1 while the counter is below duty: 4 means 4 calls out of 16.
const char* const kMediumMath =
    "\\ numeric routines\n"
    "\n"
    "\\ bits\n"
    ": BIT ( n -- mask ) 1 SWAP BEGIN DUP WHILE 1- SWAP 2* SWAP REPEAT DROP ;\n"
    ": SETBIT ( v n -- v' ) BIT OR ;\n"
    ": CLRBIT ( v n -- v' ) BIT NOT AND ;\n"
    ": TESTBIT ( v n -- flag ) BIT AND 0= 0= ;\n"
    ": POPCOUNT ( v -- n )\n"
    "  0 SWAP\n"
    "  BEGIN DUP WHILE\n"
    "    DUP 1 AND ROT + SWAP 2/\n"
    "  REPEAT DROP ;\n"
    "\n"
    "\\ small statistics\n"
    ": MAX3 ( a b c -- m ) MAX MAX ;\n"
    ": MIN3 ( a b c -- m ) MIN MIN ;\n"
    ": AVG ( a b -- m ) + 2/ ;\n"
    ": ABSDIFF ( a b -- d ) 2DUP > IF - ELSE SWAP - THEN ;\n"
    ": SAT+ ( a b -- s ) OVER + DUP ROT < IF DROP 255 THEN ;\n"
    "\n"
    "\\ the last four samples, newest first, and their mean\n"
    ": PUSHHIST ( v -- )\n"
    "  hist 2+ @ hist 3 + !\n"
    "  hist 1+ @ hist 2+ !\n"
    "  hist @ hist 1+ !\n"
    "  hist ! ;\n"
    ": SUMHIST ( -- s ) hist @ hist 1+ @ + hist 2+ @ + hist 3 + @ + ;\n"
    ": MEAN ( -- m ) SUMHIST 4/ ;\n"
    "\n"
    "\\ decimal digits\n"
    ": DIGITS ( n -- tens ones )\n"
    "  0 SWAP\n"
    "  BEGIN DUP 9 > WHILE\n"
    "    10 - SWAP 1+ SWAP\n"
    "  REPEAT ;\n"
    ": BCD ( n -- b ) DIGITS SWAP 2* 2* 2* 2* OR ;\n"
    "\n"
    "\\ an exclusive-or checksum of the message\n"
    ": CHECKSUM ( -- s )\n"
    "  0 idx ! 0\n"
    "  BEGIN idx @ msglen < WHILE\n"
    "    msg idx @ + @ XOR\n"
    "    idx @ 1+ idx !\n"
    "  REPEAT ;\n"
    "\n"
    "\\ a table of sixteen samples of a sine, and a pulse-width output\n"
    ": SINE ( i -- v ) 15 AND sine + @ ;\n"
    ": WAVE ( -- ) phase @ 1+ DUP phase ! SINE disp ! ;\n"
    ": PWM ( duty -- )\n"
    "  pwmcnt @ 1+ 15 AND DUP pwmcnt !\n"
    "  > IF 1 ELSE 0 THEN pwm ! ;\n";

// SELFTEST clears both counters, runs the five groups and shows 255 on the LEDs after any failure,
// otherwise the number of passes. There are 39 CHECK calls, so a count of passes cannot be
// mistaken for 255; adding a line changes the number shown. Lines ending in "DROP 1 CHECK" count a
// pass without comparing the result. The run leaves traces: hist ends as 16 12 8 4, whose mean is
// the expected 10, and idx ends at 6.
const char* const kMediumTest =
    "\\ self-test: each line checks one routine (the coprocessor divider runs in hardware only)\n"
    "\n"
    ": CHECK ( flag -- ) IF passed @ 1+ passed ! ELSE failed @ 1+ failed ! THEN ;\n"
    "\n"
    ": TESTSTACK\n"
    "  1 2 2DUP + + + 6 = CHECK\n"
    "  1 2 NIP 2 = CHECK\n"
    "  1 2 TUCK + + 5 = CHECK\n"
    "  1 2 3 -ROT + + 6 = CHECK\n"
    "  4 5 2DROP 1 CHECK ;\n"
    "\n"
    ": TESTARITH\n"
    "  5 SQ 25 = CHECK\n"
    "  3 CUBE 27 = CHECK\n"
    "  3 4* 12 = CHECK\n"
    "  20 4/ 5 = CHECK\n"
    "  50 0 9 CLAMP 9 = CHECK\n"
    "  5 3 9 BETWEEN CHECK\n"
    "  2 3 9 BETWEEN 0= CHECK\n"
    "  6 7 UMUL 42 = CHECK\n"
    "  0 7 UMUL 0= CHECK\n"
    "  12 18 GCD 6 = CHECK\n"
    "  7 5 GCD 1 = CHECK\n"
    "  4 TRI DROP 1 CHECK ;\n"
    "\n"
    ": TESTBITS\n"
    "  0 BIT 1 = CHECK\n"
    "  3 BIT 8 = CHECK\n"
    "  0 2 SETBIT 4 = CHECK\n"
    "  15 0 CLRBIT 14 = CHECK\n"
    "  10 1 TESTBIT CHECK\n"
    "  10 2 TESTBIT 0= CHECK\n"
    "  255 POPCOUNT 8 = CHECK\n"
    "  0 POPCOUNT 0= CHECK ;\n"
    "\n"
    ": TESTSTATS\n"
    "  3 9 5 MAX3 9 = CHECK\n"
    "  3 9 5 MIN3 3 = CHECK\n"
    "  4 8 AVG 6 = CHECK\n"
    "  3 8 ABSDIFF 5 = CHECK\n"
    "  8 3 ABSDIFF 5 = CHECK\n"
    "  200 100 SAT+ 255 = CHECK\n"
    "  20 10 SAT+ 30 = CHECK\n"
    "  4 PUSHHIST 8 PUSHHIST 12 PUSHHIST 16 PUSHHIST\n"
    "  MEAN 10 = CHECK ;\n"
    "\n"
    ": TESTDIGITS\n"
    "  47 DIGITS 7 = CHECK 4 = CHECK\n"
    "  5 DIGITS 5 = CHECK 0= CHECK\n"
    "  99 BCD 153 = CHECK\n"
    "  CHECKSUM DROP 1 CHECK ;\n"
    "\n"
    ": SELFTEST\n"
    "  0 passed ! 0 failed !\n"
    "  TESTSTACK TESTARITH TESTBITS\n"
    "  TESTSTATS TESTDIGITS\n"
    "  failed @ IF 255 ELSE passed @ THEN leds ! ;\n";

// RXPUT stores the byte first and moves rxhead only if that would not meet rxtail, so the ring
// holds 15 bytes of its 16 cells. With rxtail 0 and rxhead 15 the next index is 0: the head stays
// and the byte is not kept. RXGET does not test for empty, so RXEMPTY has to be asked first. SEND
// answers each transmit interrupt with one character; after the sixth it sets txpos back to 0 and
// sends nothing, which ends the chain. The IRQ_ names must match those in the peripheral tables.
const char* const kMediumIo =
    "\\ input and output\n"
    "\n"
    "\\ ring buffer of received bytes: rxhead, rxtail index rxbuf (16 cells)\n"
    ": RXNEXT ( i -- i' ) 1+ 15 AND ;\n"
    ": RXPUT ( c -- )\n"
    "  rxbuf rxhead @ + !\n"
    "  rxhead @ RXNEXT DUP rxtail @ = IF DROP ELSE rxhead ! THEN ;\n"
    ": RXEMPTY ( -- flag ) rxhead @ rxtail @ = ;\n"
    ": RXGET ( -- c ) rxbuf rxtail @ + @ rxtail @ RXNEXT rxtail ! ;\n"
    "\n"
    "\\ the message in RAM, sent one character per transmit interrupt\n"
    ": SEND ( -- )\n"
    "  txpos @ msglen < IF\n"
    "    msg txpos @ + @ com !\n"
    "    txpos @ 1+ txpos !\n"
    "  ELSE 0 txpos ! THEN ;\n"
    "\n"
    "\\ interrupt handlers\n"
    ": IRQ_com_in com @ RXPUT ;\n"
    ": IRQ_com_out SEND ;\n"
    ": IRQ_tick\n"
    "  ticks @ 1+ DUP ticks !\n"
    "  10 = IF 0 ticks ! seconds @ 1+ seconds ! THEN ;\n"
    ": IRQ_key\n"
    "  keys @ debounce @ = IF\n"
    "    presses @ 1+ presses !\n"
    "  THEN keys @ debounce ! ;\n"
    "\n"
    "\\ LEDs show the state; the strobe tells the display to take the value\n"
    ": SHOW ( v -- ) DUP leds ! disp ! ;\n";

// START sets the indices to 0 and unmasks the interrupts before SEND puts out the first character,
// which the transmit interrupt then continues. RUN reads state once and keeps it on the stack, so
// a change made by a step counts from the next round, and STEP0 to STEP2 must leave the stack
// level or the following comparison sees a wrong value. The states advance on seconds: from 1 to 2
// at 2 seconds, from 2 to 3 at 4. The loop ends once seconds passes 100.
const char* const kMediumMain =
    "\\ main: start the peripherals, then run the state machine\n"
    "\n"
    ": START\n"
    "  0 ticks ! 0 seconds ! 0 presses ! 0 state !\n"
    "  0 rxhead ! 0 rxtail ! 0 txpos !\n"
    "  5 tick !                    \\ the timer's period\n"
    "  0 irq_en ! 0 irq_en_low !   \\ neither class masked\n"
    "  SEND ;\n"
    "\n"
    "\\ every few rounds a sample of the sine, the pulse width and the mean of the keys\n"
    ": OUTPUTS WAVE ticks @ PWM keys @ PUSHHIST MEAN DROP ;\n"
    "\n"
    ": STEP0 presses @ seconds @ OR IF 1 state ! THEN ;\n"
    ": STEP1 seconds @ 2 >= IF 2 state ! THEN 15 SHOW ;\n"
    ": STEP2\n"
    "  RXEMPTY 0= IF RXGET SHOW THEN\n"
    "  seconds @ 4 >= IF 3 state ! THEN ;\n"
    ": STEP3\n"
    "  12 18 GCD 6 = IF 36 10 HWDIV SHOW THEN\n"
    "  7 5 UMUL 35 = IF 4 TRI SHOW THEN\n"
    "  -9 SIGN 1+ 0= IF 0 state ! 0 seconds ! THEN ;\n"
    ": RUN\n"
    "  state @ DUP 0 = IF STEP0 THEN\n"
    "  DUP 1 = IF STEP1 THEN\n"
    "  DUP 2 = IF STEP2 THEN\n"
    "  3 = IF STEP3 THEN ;\n"
    "\n"
    "START SELFTEST\n"
    "BEGIN\n"
    "  RUN OUTPUTS\n"
    "  EVENS FIRST5 SEEK + + DROP\n"
    "  3 -5 9 CLAMP DROP 5 1 9 BETWEEN DROP\n"
    "  2 CUBE 4* 4/ NIP DROP\n"
    "  17 5 HWMOD DROP\n"
    "  seconds @ 100 >\n"
    "UNTIL\n"
    "QUIT\n";

// Written in this order, one file each. Names must differ, since two equal ones would mean the
// same path and the later sample would replace the earlier. The lambdas run only when main calls
// them, not while the table is being set up.
const std::vector<SSample> kSamples = {
    // RAM cells
    {"ram_variables", [](B& b) {
         // Counts and value lists that do not match: a short list repeats its last value, an empty
         // one gives zeros, and a count may be hexadecimal (0x10 is 16 cells). The code touches
         // the last cell of each array, where a wrong length would show: x @ buf 3 + @ + is 5 + 2,
         // so 7 goes to the third cell of zero.
         b.Ram({{"x", "1", "variable", "5"},
                {"buf", "4", "variable", "1, 2"},      // 1 2 2 2
                {"zero", "3", "variable", ""},         // three zeros
                {"hex", "0x10", "variable", "-1 0x7F, 3"},
                {"table", "8", "variable", "10 20 30 40 50 60 70 80 90"}})  // one value too many
             .Page("cells", "x @ buf 3 + @ + zero 2+ !\nhex 15 + @ DROP table 7 + @ x !\nbuf @ buf 1+ @ DROP DROP");
     }},
    {"ram_constants", [](B& b) {
         // Constants with one value, with several, with more values than their count, and a
         // negative one. Both cells of v start as 4, because the single value repeats. The second
         // line mixes spellings of numbers: 5 + 5 + 05 + 0x10 - 3 is 28.
         b.Ram({{"k", "1", "const", "7 8"}, {"three", "3", "const", "1 2 3"}, {"neg", "1", "const", "-2"},
                {"v", "2", "variable", "4"}})
             .Page("", "k three + neg * v ! v 1+ @ k + DROP\n5 5 05 0x10 -3 + + + + DROP");
     }},
    {"ram_cyrillic", [](B& b) {
         // Cyrillic names for cells, words and the page. The letter ё matters here: in CP1251 it
         // lies apart from the unbroken run of А to я, so a test for letters by that range alone
         // would miss it. Two calls of шаг bring счёт to 2, not to предел, so the IF is not taken.
         b.Ram({{"счёт", "1", "variable", "0"}, {"предел", "1", "const", "3"}, {"массив", "3", "variable", "9 8 7"}})
             .Page("главная", "\\ имена по-русски\n: шаг счёт @ 1+ счёт ! ;\n: сброс 0 счёт ! ;\n"
                              "шаг шаг массив 1+ @ DROP\nсчёт @ предел = IF сброс THEN");
     }},
    {"ram_unused", [](B& b) {
         // Cells nothing uses are warned about and take no address; number constants go quietly.
         b.Ram({{"used", "1", "variable", "1"}, {"spare", "4", "variable", "1"}, {"idle", "1", "const", "9"},
                {"last", "2", "variable", "3 4"}})
             .Page("", ": never 42 DROP ;\n: empty ;\n: hollow ;\nhollow used @ last 1+ @ + used !");
     }},

    // ports and their interrupts
    {"ports_in_out", [](B& b) {
         // Each combination of directions: input only, output only, both, and "none" with neither.
         // The widths include 1, 16 and 0. The code also reads led, which is declared as an output
         // only.
         b.Ports({{"sw", "4", "есть"}, {"led", "8", "", "", "", "есть"}, {"io", "16", "есть", "", "", "есть"},
                  {"bit", "1", "есть", "", "", "есть"}, {"flag", "0", "есть"}, {"none", "3"}})
             .Page("", "sw @ led ! io @ 1+ io ! bit @ NOT bit ! flag @ DROP led @ DROP");
     }},
    {"ports_strobe", [](B& b) {
         // The seventh cell asks for the strobe. It is shown on an output-only port, on one that
         // is read as well, and on a port of a single bit.
         b.Ram({{"n", "1", "variable", "0"}})
             .Ports({{"disp", "8", "", "", "", "есть", "есть"}, {"cmd", "4", "есть", "", "", "есть", "есть"},
                     {"ping", "1", "", "", "", "есть", "есть"}})
             .Page("", "n @ 1+ DUP n ! disp ! cmd @ cmd ! 1 ping !");
     }},
    {"ports_irq_high", [](B& b) {
         // Priorities 3 and 0, with 0 stored to irq_en before the loop. The loop never ends, as 0
         // UNTIL always goes back, so the main program stays alive for the interrupts and keeps
         // showing hits.
         b.Ram({{"hits", "1", "variable", "0"}})
             .Ports({{"key", "1", "есть", "IRQ_key", "3"}, {"pin", "4", "есть", "IRQ_pin", "0"},
                     {"led", "4", "", "", "", "есть"}})
             .Page("", ": IRQ_key hits @ 1+ hits ! ;\n: IRQ_pin pin @ led ! ;\n0 irq_en ! BEGIN hits @ led ! 0 UNTIL");
     }},
    {"ports_irq_low", [](B& b) {
         // Counterpart of ports_irq_high with the large priorities 12 and 99. The mask irq_en_low
         // is read but not stored to, and the main program runs to its end without a loop.
         b.Ram({{"hits", "1", "variable", "0"}})
             .Ports({{"key", "1", "есть", "IRQ_key", "12"}, {"slow", "2", "есть", "IRQ_slow", "99"},
                     {"led", "4", "", "", "", "есть"}})
             .Page("", ": IRQ_key hits @ 1+ hits ! ;\n: IRQ_slow slow @ led ! ;\nirq_en_low @ DROP hits @ led !");
     }},
    {"ports_irq_both", [](B& b) {
         // Both classes; irq_en stays unused but keeps its place below the used irq_en_low. An
         // interrupt whose handler is missing is dropped.
         b.Ram({{"x", "1", "variable", "0"}, {"y", "1", "variable", "0"}})
             .Ports({{"led", "4", "", "", "", "есть"}, {"key", "1", "есть", "IRQ_key", "3"},
                     {"pin", "1", "есть", "IRQ_pin", "12"}, {"lost", "1", "есть", "IRQ_lost", "5"}})
             .Page("", ": IRQ_key x @ 1+ x ! ;\n: IRQ_pin y @ 2+ DUP y ! led ! ;\n0 irq_en_low ! x @ led ! y @ DROP");
     }},

    // frequency dividers, UARTs, timers
    {"dividers", [](B& b) {
         // Divisors 10, 20, 30, 7 and 1: chains where one divides another, an odd ratio, a clock
         // above the processor's, output pins.
         b.Clock("1000000")
             .Dividers({{"f100k", "100000", "да"}, {"f50k", "50000", ""}, {"f33k", "33333", "да"},
                        {"f7", "142857"}, {"fast", "2000000", "да"}})
             .Timers({{"t", "8", "f50k", "IRQ_t", "4"}})
             .Page("", ": IRQ_t t @ DROP ;\n3 t ! BEGIN 0 UNTIL");
     }},
    {"timer", [](B& b) {
         // The divider takes 1 MHz down to 100 kHz, a divisor of 10. Storing 5 starts the timer;
         // the main loop watches ticks and stores 0 to stop it when the count is 20.
         b.Dividers({{"f", "100000"}})
             .Ram({{"ticks", "1", "variable", "0"}})
             .Timers({{"t", "8", "f", "IRQ_t", "2"}})
             .Page("", ": IRQ_t ticks @ 1+ ticks ! ;\n5 t ! BEGIN ticks @ 20 = IF 0 t ! THEN 0 UNTIL");
     }},
    {"timers_two", [](B& b) {
         // Two timers on two dividers, one interrupt of each class; a store of 0 stops one.
         b.Dividers({{"fa", "100000"}, {"fb", "250000"}})
             .Ram({{"a", "1", "variable", "0"}, {"b", "1", "variable", "0"}})
             .Timers({{"ta", "8", "fa", "IRQ_ta", "1"}, {"tb", "4", "fb", "IRQ_tb", "20"}})
             .Page("", ": IRQ_ta a @ 1+ a ! ;\n: IRQ_tb b @ 1+ DUP b ! 8 = IF 0 tb ! THEN ;\n"
                       "7 ta ! 3 tb ! BEGIN a @ b @ + 0 = UNTIL BEGIN 0 UNTIL");
     }},
    {"uart_tx", [](B& b) {
         // Each transmit interrupt sends the next character.
         b.Dividers({{"baud", "100000"}})
             .Ram({{"c", "1", "variable", "65"}})
             .Uarts({{"tx", "8", "baud", "", "", "", "есть", "IRQ_tx_out", "2"}})
             .Page("", ": IRQ_tx_out c @ 1+ DUP c ! tx ! ;\nc @ tx ! BEGIN 0 UNTIL");
     }},
    {"uart_rx", [](B& b) {
         // A receiver alone: the row stops after the receive priority, and the transmitter cells
         // are filled in empty. The handler keeps the byte in last, where the main loop waits for
         // 13 before it clears the LEDs.
         b.Dividers({{"baud", "100000"}})
             .Ram({{"last", "1", "variable", "0"}})
             .Ports({{"led", "8", "", "", "", "есть"}})
             .Uarts({{"rx", "8", "baud", "есть", "IRQ_rx_in", "15"}})
             .Page("", ": IRQ_rx_in rx @ DUP last ! led ! ;\nBEGIN last @ 13 = UNTIL 0 led !");
     }},
    {"uarts_both", [](B& b) {
         // Two UARTs on one divider share its quarter clock; a third one of 5 bits only sends.
         b.Dividers({{"baud", "50000", "да"}, {"slow", "10000"}})
             .Ram({{"echo", "1", "variable", "0"}})
             .Uarts({{"u", "8", "baud", "есть", "IRQ_u_in", "1", "есть", "IRQ_u_out", "12"},
                     {"v", "8", "baud", "есть", "IRQ_v_in", "11", "", "", ""},
                     {"w", "5", "slow", "", "", "", "есть", "IRQ_w_out", "3"}})
             .Page("", ": IRQ_u_in u @ echo ! ;\n: IRQ_u_out echo @ u ! ;\n: IRQ_v_in v @ DROP ;\n"
                       ": IRQ_w_out 21 w ! ;\n0 irq_en ! 0 irq_en_low ! 85 u ! 10 w ! BEGIN 0 UNTIL");
     }},

    // coprocessors and modules
    {"iir_filters", [](B& b) {
         // Signed data, since the same kind of project with the sign off is the error sample
         // err_filter_unsigned. The filters differ in length (3 and 2 coefficients in b) and in
         // mantissa and exponent bits, and share one divider of 100. The code chains them: the
         // output of lp goes into hp.
         b.Options(1, true, 16)
             .Dividers({{"fs", "10000"}})
             .Filter("lp", "fs", 8, 8, {0.25, 0.5, 0.25}, {1.0, -0.2, 0.1})
             .Filter("hp", "fs", 10, 6, {0.5, -0.5}, {1.0, 0.3})
             .Page("", "1000 lp ! lp @ hp ! hp @ DROP");
     }},
    {"coproc_div", [](B& b) {
         // A divider named dv brings three words: dv1 takes the dividend, dv2 the divisor, and dv
         // reads the quotient. The usage example is text only, so q works without one. The runs
         // cover 100 by 7, a negative dividend, and a divisor of 0 at the end.
         b.Options(1, true, 16)
             .Delits({{"dv", "dv1 ! dv2 ! dv @"}, {"q", ""}})
             .Page("", "100 dv1 ! 7 dv2 ! dv @ DROP\n-100 q1 ! 7 q2 ! q @ dv1 ! 0 dv2 ! dv @ DROP");
     }},
    {"user_modules", [](B& b) {
         // One module with everything (ports in both directions, external and internal, signals, a
         // clocked process) and one with no ports or signals, a Cyrillic name and a mere comment
         // as its body. The source uses neither; it only writes the port.
         b.Ports({{"led", "8", "", "", "", "есть"}})
             .Modul("lcd", {{"data", "8", "in", "external"}, {"rs", "1", "out", "external"}, {"busy", "1", "out", "internal"}},
                    "signal cnt : std_logic_vector(7 downto 0);\nsignal ready : std_logic;",
                    "process(clk)\nbegin\n  if rising_edge(clk) then cnt <= cnt + 1; end if;\nend process;\nrs <= cnt(7);")
             .Modul("пустой", {}, "", "-- ничего")
             .Page("", "5 led !");
     }},

    // processor options: chip families, data widths, signs, stack depths
    {"chip0_w1_unsigned", [](B& b) {
         // The narrowest data width, where a cell holds 0 or 1. NOT turns the first cell's 1 into
         // 0, which goes to the second cell and on to the one-bit port.
         b.Options(0, false, 1).Ram({{"b", "2", "variable", "1 0"}}).Ports({{"out", "1", "", "", "", "есть"}})
             .Page("", "b @ NOT b 1+ ! b 1+ @ out ! 1 1 AND 0 OR 1 XOR DROP 0 0= DROP");
     }},
    {"chip0_w8_signed", [](B& b) { b.Options(0, true, 8).Ram(kArithmeticCells).Page("", kArithmetic); }},
    {"chip1_w8_unsigned", [](B& b) {
         // Same source as chip0_w8_signed with the sign off: -1 in 8 bits is then 255, so -1 1 <
         // compares 255 with 1 and the comparisons turn out differently.
         b.Options(1, false, 8).Ram(kArithmeticCells).Page("", kArithmetic);
     }},
    {"chip1_w17_signed", [](B& b) { b.Options(1, true, 17).Ram(kArithmeticCells).Page("", kArithmetic); }},
    {"chip2_w17_unsigned", [](B& b) { b.Options(2, false, 17).Ram(kArithmeticCells).Page("", kArithmetic); }},
    {"chip2_w32_signed", [](B& b) { b.Options(2, true, 32).Ram(kArithmeticCells).Page("", kArithmetic); }},
    {"chip0_w32_unsigned", [](B& b) {
         // Two more limits for 32 bits without sign: 0x7FFFFFFF 1+ passes the signed maximum but
         // still fits, and 65535 * 65537 is 4294967295, the largest 32-bit value. The std::string
         // is needed because two C strings cannot be joined with +.
         b.Options(0, false, 32).Ram(kArithmeticCells).Page("", std::string(kArithmetic) + "0x7FFFFFFF 1+ DROP 65535 65537 * DROP");
     }},
    {"depth4", [](B& b) {
         // Small stacks that are not overrun: three numbers on the data stack and two nested
         // calls, b and a, against a depth of 4. The samples overflow_data and overflow_return go
         // beyond such a depth.
         b.Options(1, false, 8, 4, 4).Page("", ": a 1+ ; : b a ;\n1 2 3 b + + DROP");
     }},
    {"depth100", [](B& b) {
         // Sixteen numbers and then 30 loop indices, pushed by R@, make 46 cells, far beyond the
         // default depth of 8. The last loop drops cells until the top is 0, which is the first
         // index pushed, so it stops with the sixteen numbers still below.
         b.Options(2, true, 12, 100, 100).Page("", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n"
                                                   ": deep 30 0 DO R@ LOOP ;\ndeep\n"
                                                   "BEGIN DROP DUP 0= UNTIL");
     }},

    // the language
    {"prims_all", [](B& b) { b.Ram({{"x", "1", "variable", "0"}}).Page("", kAllPrimitives); }},
    {"control_if", [](B& b) {
         // IF with and without ELSE, and one IF inside the ELSE of another. The calls take both
         // ways: 3 pick gives 1 and 0 pick gives 2, 0 only leaves r alone, 20 nest is cut to 10
         // and 5 nest gives 6.
         b.Ram({{"r", "1", "variable", "0"}})
             .Page("", ": pick IF 1 ELSE 2 THEN ;\n: only IF 5 r ! THEN ;\n"
                       ": nest DUP 0< IF DROP 0 ELSE DUP 10 > IF DROP 10 ELSE 1+ THEN THEN ;\n"
                       "3 pick DROP 0 pick DROP 1 only 0 only -4 nest 20 nest 5 nest + + r !");
     }},
    {"control_loops", [](B& b) {
         // One run of each loop form. The DO loop brings n to 3, the step of 2 makes passes at 0,
         // 2 and 4, and the later UNTIL loop counts n back to 0. BEGIN REPEAT without WHILE never
         // ends, so it has to stay last.
         b.Ram({{"n", "1", "variable", "0"}})
             .Page("", "0 BEGIN 1+ DUP 4 = UNTIL DROP\n0 BEGIN DUP 3 < WHILE 1+ REPEAT DROP\n"
                       "3 0 DO n @ 1+ n ! LOOP\n6 0 DO 2 +LOOP\n9 0 DO LEAVE LOOP\n"
                       "BEGIN n @ 1- DUP n ! 0= UNTIL\nBEGIN REPEAT");
     }},
    {"control_nested", [](B& b) {
         // Loops in called words, loops within loops, LEAVE inside an inner loop, and code after a
         // LEAVE. In each of its two rounds outer adds 3 and then 1, so s reaches 8. 5 w counts
         // through 4 3 2 1 0: odd values clear s, even ones run the inner loop until s is above 3.
         b.Ram({{"s", "1", "variable", "0"}})
             .Page("", ": inner 3 0 DO s @ 1+ s ! LOOP ;\n"
                       ": outer 2 0 DO inner 5 0 DO s @ 1+ s ! LEAVE LOOP LOOP ;\n"
                       ": both 4 0 DO s @ 2 > IF 0 s ! THEN LEAVE s @ 1+ s ! LEAVE LOOP ;\n"
                       ": w BEGIN DUP WHILE 1- DUP 1 AND IF 0 s ! ELSE BEGIN s @ 1+ DUP s ! 3 > UNTIL THEN REPEAT DROP ;\n"
                       "outer both 5 w");
     }},
    {"calls", [](B& b) {
         // Words reached only through others, a word nothing calls, empty words used and unused.
         b.Page("", ": a 1+ ;\n: b a a ;\n: c b DUP a DROP ;\n: unused c c ;\n: nothing ;\n: blank ;\n"
                    "1 c c blank DROP");
     }},
    {"interrupt_handlers", [](B& b) {
         // Handlers calling shared words; a timer interrupt that nests in a lower one.
         b.Dividers({{"f", "200000"}, {"g", "100000"}})
             .Ram({{"cnt", "2", "variable", "0"}})
             .Timers({{"fast", "8", "f", "IRQ_fast", "1"}, {"slow", "8", "g", "IRQ_slow", "30"}})
             .Page("", ": bump ( a -- ) DUP @ 1+ SWAP ! ;\n: IRQ_fast cnt bump ;\n"
                       ": IRQ_slow cnt 1+ bump 20 0 DO LOOP ;\n3 fast ! 2 slow ! BEGIN 0 UNTIL");
     }},
    {"quit", [](B& b) {
         // QUIT restarts with the cells' initial values.
         b.Ram({{"x", "1", "variable", "5"}})
             .Page("", "x @ 1+ x ! x @ 8 = IF QUIT THEN\n7 x ! x @ DROP QUIT");
     }},
    {"overflow_data", [](B& b) {
         // Six pushes on a data stack of 4 cells go two too far. The six DROPs and the three on
         // the next line then take more than was ever pushed, so the stack also runs below empty
         // before 7 is pushed again.
         b.Options(1, false, 8, 4, 8).Page("", "1 2 3 4 5 6 DROP DROP DROP DROP DROP DROP\nDROP DROP DROP 7 DROP");
     }},
    {"overflow_return", [](B& b) {
         // Two ways past a return stack of 4: six nested calls from f down to a, then six values
         // moved over by >R. The data stack keeps 8 cells, so the six values coming back fit there
         // and only the return stack is overrun.
         b.Options(1, false, 8, 8, 4)
             .Page("", ": a 1+ ;\n: b a ;\n: c b ;\n: d c ;\n: e d ;\n: f e ;\n0 f DROP\n1 >R 2 >R 3 >R 4 >R 5 >R 6 >R\n"
                       "R> R> R> R> R> R> DROP DROP DROP DROP DROP DROP");
     }},
    {"pages", [](B& b) {
         // Words defined on one page and used on later ones; an empty page; top-level code of
         // every page runs in page order.
         b.Ram({{"acc", "1", "variable", "0"}})
             .Page("words", ": add acc @ + acc ! ;\n: twice DUP add add ;")
             .Page("empty", "")
             .Page("first", "1 add")
             .Page("второй", "\\ comment only\n( and more )\n2 twice")
             .Page("", "acc @ DROP");
     }},
    {"comments_separators", [](B& b) {
         // Words end without spaces here: a comment in parentheses separates DUP from DROP, and
         // the point, comma and braces part 1.2,3{4}5 into five numbers, which the four additions
         // sum to 15. A parenthesised comment may run over a line end, while a backslash comment
         // stops there.
         b.Page("", "DUP(x)DROP 1.2,3{4}5 + + + + DROP\n( a comment\n over lines ) 7 \\ to the end\n"
                    "DROP \\\\ red rest\n: sq DUP * ; 3 sq DROP");
     }},
    {"medium", [](B& b) {
         // Page order counts: each page uses words of the ones before it. Some sizes belong
         // together with the source: rxbuf and sine have 16 cells because their indices are masked
         // with 15, msglen must equal the 6 characters of msg, and hist has the 4 cells PUSHHIST
         // shifts through. The width of 8 without sign is what SAT+ and its self-test expect.
         b.Options(1, false, 8, 16, 16)
             .Clock("1000000")
             .Dividers({{"baud", "100000"}, {"ms", "100000"}})
             .Ram({{"ticks", "1", "variable", "0"}, {"seconds", "1", "variable", "0"}, {"presses", "1", "variable", "0"},
                   {"keys", "1", "variable", "0"}, {"debounce", "1", "variable", "0"}, {"state", "1", "variable", "0"},
                   {"rxhead", "1", "variable", "0"}, {"rxtail", "1", "variable", "0"}, {"rxbuf", "16", "variable", "0"},
                   {"txpos", "1", "variable", "0"}, {"msglen", "1", "const", "6"},
                   {"msg", "6", "variable", "72 101 108 108 111 13"}, {"idx", "1", "variable", "0"},
                   {"hist", "4", "variable", "0"}, {"phase", "1", "variable", "0"}, {"pwmcnt", "1", "variable", "0"},
                   {"sine", "16", "variable", "128 177 218 245 255 245 218 177 128 79 38 11 1 11 38 79"},
                   {"passed", "1", "variable", "0"}, {"failed", "1", "variable", "0"}})
             .Ports({{"leds", "8", "", "", "", "есть"}, {"disp", "8", "", "", "", "есть", "есть"},
                     {"key", "4", "есть", "IRQ_key", "5"}, {"pwm", "1", "", "", "", "есть"}})
             .Uarts({{"com", "8", "baud", "есть", "IRQ_com_in", "3", "есть", "IRQ_com_out", "12"}})
             .Timers({{"tick", "8", "ms", "IRQ_tick", "1"}})
             .Delits({{"dv", ""}})
             .Page("lib", kMediumLib)
             .Page("math", kMediumMath)
             .Page("io", kMediumIo)
             .Page("test", kMediumTest)
             .Page("main", kMediumMain);
     }},

    // compile errors
    {"err_words", [](B& b) {
         // The first page has unknown and lower-case words, words glued to a comment or a tab, and
         // closing words with nothing open. The second is about names: a primitive, a control word
         // and numbers as names, and SQ defined twice.
         b.Page("", "DUPP dup JMP abc(def)ghi DUP\tX\n) ;\nTHEN LOOP")
             .Page("", ": F X ;\n: G Y\n;\n: DUP 1 + ;\n: SQ DUP * ;\n: SQ DUP * ;\n5 : 5 DUP ;\n: IF DUP ;\n: 7 DUP ;");
     }},
    {"err_structure", [](B& b) {
         // Blocks closed by the wrong word, a second ELSE or WHILE, and a definition opened inside
         // an IF. Each of the three pages also ends with a block still open, which can be shown
         // only once per page.
         b.Page("", "IF DUP ELSE DROP ELSE SWAP THEN\nBEGIN DUP WHILE DROP UNTIL SWAP REPEAT\n"
                    "BEGIN DUP WHILE DROP WHILE REPEAT\nDO IF LEAVE THEN LOOP\nDO THEN ELSE WHILE REPEAT UNTIL LOOP\n"
                    "BEGIN LOOP +LOOP ELSE THEN LEAVE UNTIL\nIF : ; THEN\n: F THEN ;\nDUP\nIF DROP")
             .Page("", "BEGIN\nDUP")
             .Page("", "DO IF THEN");
     }},
    {"err_definitions", [](B& b) {
         // A colon inside a definition and a word that uses itself, then definitions that the end
         // of the page cuts off: after an unknown word, after a good one, and right after the
         // colon, before any name. Each needs a page of its own, since it takes the page's end to
         // show it.
         b.Page("", ": A : DUP ;\n: F F ;")
             .Page("", ": G X")
             .Page("", "\n: H DUP")
             .Page("", "DUP :");
     }},
    {"err_ram", [](B& b) {
         // Bad counts (0, a letter, a negative number), a value that is no number, and names that
         // are empty, repeated or already words of the language. The last cell is in order and the
         // page uses it, so a good row stands beside the bad ones.
         b.Ports({{"led", "1", "есть"}})
             .Ram({{"a", "0", "variable", ""}, {"b", "x", "variable", ""}, {"c", "2", "variable", "1 5a"},
                   {"d", "1", "variable", ""}, {"d", "1", "variable", ""}, {"", "1", "variable", ""},
                   {"DUP", "1", "variable", ""}, {"IF", "1", "variable", ""}, {"e", "-5", "variable", ""},
                   {"ячейка", "1", "variable", "1"}})
             .Page("", "ячейка @ DROP");
     }},
    {"err_ports", [](B& b) {
         // Bad names and bad widths, alone and together: "x(" is also too wide with 33, and "y("
         // has width 0. The name v is in order by itself but is already taken by the RAM cell.
         b.Ram({{"v", "1", "variable", ""}})
             .Ports({{"", "8", "есть"}, {"x(", "33", "есть"}, {"y(", "0", "", "", "", "есть"}, {"7", "1", "есть"},
                     {"a b", "1", "есть"}, {"DUP", "1", "есть"}, {"IF", "1", "есть"}, {"v", "1", "есть"},
                     {"led", "1", "есть"}, {"led", "1", "есть"}})
             .Page("", "led @ DROP");
     }},
    {"err_peripherals", [](B& b) {
         // Names are checked across tables here: p is a UART twice and a timer as well, and the
         // filter dv1 meets the dividend word that the divider dv brings. "nof" is a frequency
         // divider that does not exist, used by a UART, a timer and a filter. The sign is on, so
         // that the filters do not also run into the case of err_filter_unsigned.
         b.Options(0, true, 8)
             .Dividers({{"f", "1000"}})
             .Uarts({{"x(", "0", "nof"}, {"w9", "9", "f", "есть", "IRQ_w9_in", "1"}, {"p", "8", "f", "есть"},
                     {"p", "8", "f", "есть"}, {"DROP", "8", "f", "", "", "", "есть"}})
             .Timers({{"t0", "8", "nof", "IRQ_t0", "1"}, {"t2", "0", "f", "IRQ_t2", "10"}, {"p", "8", "f", "IRQ_p", "2"}})
             .Delits({{"IF"}, {"d v"}, {"dv"}, {"dv"}})
             .Filter("dv1", "f", 8, 8, {1.0, 0.0}, {})
             .Filter("flt", "nof", 8, 8, {1.0, 0.0}, {})
             .Page("", "p @ DROP");
     }},
    {"err_filter_unsigned", [](B& b) {
         // A single fault: the filter, its divider and the page are in order, and only the sign
         // option is off.
         b.Options(1, false, 8).Dividers({{"fs", "1000"}}).Filter("lp", "fs", 8, 8, {0.5, 0.5}, {1.0, 0.0}).Page("", "1 DROP");
     }},

    // link failures and a missing clock
    {"link_no_code", [](B& b) { b.Ram({{"x", "1", "variable", "0"}}).Page("", ": w DUP ;\n: v w ;"); }},
    {"link_empty_main", [](B& b) { b.Page("", ": nothing ;\nnothing"); }},
    {"no_clock", [](B& b) { b.Clock("").Page("", "1 DROP"); }},
};

}  // namespace

// Exit status 2 for a wrong call, 1 when at least one file could not be written, 0 otherwise, so a
// script can tell the cases apart.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-corpus DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // An existing folder is no error. The result in ec is not looked at: a folder that cannot be
    // made shows up as failed writes below. Files already there are not removed, so those of
    // renamed samples stay until the folder is deleted.
    std::filesystem::create_directories(dir, ec);
    int failed = 0;
    for (const SSample& s : kSamples) {
        // A new builder for each sample, with the default clock and no tables or pages from the
        // one before.
        B b;
        s.build(b);
        const std::string path = (dir / (std::string(s.file) + ".tvr")).string();
        // A failure does not stop the run: the path is reported and the remaining samples are
        // still written.
        if (!b.Write(path)) {
            std::cerr << "make-corpus: cannot write " << path << '\n';
            ++failed;
        }
    }
    // The count becomes a plain 1, because two failures returned as a number would look like the
    // status for wrong usage.
    return failed ? 1 : 0;
}
