/*
 * Checks how a compile reads the declaration tables: memory cells, ports, UARTs, timers, frequency
 * dividers, and the coprocessor's dividers and filters. Most tests put rows into the fixture's
 * grids or straight into a model, compile an empty page through Run(), and compare the complete
 * message list, in order. They then look into the shared models (Dictionary, Ports, Irq, Uarts,
 * Timers, Div, Delits) to see that an accepted row left its objects and a refused one left none.
 * Rows and options must be in place before the compile, and rows stay in their grids from one
 * compile to the next, so a test that wants an empty table empties it itself. The last test goes
 * on through the link and the VHDL text to see which interrupts remain.
 */
#include <cstring>
#include <functional>
#include <memory>

#include "compiler_fixture.h"

using tvrtest::CompilerTest;
using tvrtest::Cp;
using tvrtest::U8;

namespace {

// Adds to the compiler fixture a divider that rows can name as their clock, and turns the
// resulting models into short strings that a test can compare at once.
class DeclarationsTest : public CompilerTest {
protected:
    // The base set-up resets the models and has to run first; the divider "f" added after it is
    // the valid frequency that UART, timer and filter rows refer to. It takes row 1 of the divider
    // table, which some expected messages quote.
    void SetUp() override {
        CompilerTest::SetUp();
        Div.Add("f", 10, false);
    }
    // Compiles an empty page and gives the messages.
    std::vector<std::string> Run() {
        // The compile's result is not looked at here, because many tests expect errors; the
        // messages are what they judge. The pane holds only the messages of the latest compile, so
        // a test may call Run() several times and compare a full list each time.
        CompileLines({""});
        return Messages();
    }
    // Names come out in list order, separated by spaces, so a comparison checks the order of
    // declaration as well as the set. The names are stored in CP1251 and converted to UTF-8 to
    // match the literals in this source.
    static std::string PortNames() {
        std::string s;
        for (const CPort& p : Ports.GetPorts()) {
            if (!s.empty()) s += ' ';
            s += U8(p.GetName());
        }
        return s;
    }
    // Gives the interrupt sources by index, so that a comparison also fixes their order; the
    // result is an empty string when there are none.
    static std::string IrqNames() {
        std::string s;
        for (int i = 0; i < Irq.GetSourceCount(); ++i) {
            if (!s.empty()) s += ' ';
            s += U8(Irq.GetName(i));
        }
        return s;
    }
    // Filters are entered directly into their model, not through a grid, and so their messages
    // count rows from 0 where the grids count from 1. The copies stop one byte short of the field,
    // which leaves the last byte as the value-initialised record has it.
    static void AddFilter(const char* name, const char* freq) {
        auto f = std::make_unique<SFilter>();
        std::strncpy(f->name, name, SFilter::kTextBytes - 1);
        std::strncpy(f->freq, freq, SFilter::kTextBytes - 1);
        Filters.Insert(Filters.GetCount(), *f);
    }
    // Puts the common message prefix before texts that start with their row number: "портах" and
    // "5 : ..." give "Обшибка в портах, строка 5 : ...". The spelling is that of the program's own
    // messages and has to match them exactly.
    static std::vector<std::string> Lines(const std::string& where, const std::vector<std::string>& m) {
        std::vector<std::string> v;
        for (const std::string& s : m) v.push_back("Обшибка в " + where + ", строка " + s);
        return v;
    }
};

}  // namespace

// The value list is fitted to the cell count. A short list repeats its last value, so 4 cells with
// "1, 2" hold 1, 2, 2, 2; an empty list gives zeros; surplus values are dropped, so the constant
// with "7 8" holds 7. Commas and spaces both separate, and a count may be hexadecimal: 0x10 makes
// 16 cells.
TEST_F(DeclarationsTest, RamCells) {
    Row(ram, {"1", "buf", "4", "variable", "1, 2"});
    Row(ram, {"2", "zero", "3", "variable", ""});
    Row(ram, {"3", "k", "1", "const", "7 8"});
    Row(ram, {"4", "hex", "0x10", "variable", "-1"});
    EXPECT_EQ(Run(), std::vector<std::string>{});
    EXPECT_EQ(Dictionary.FindVariable("buf")->GetValues(), (std::vector<std::int64_t>{1, 2, 2, 2}));
    EXPECT_EQ(Dictionary.FindVariable("zero")->GetValues(), (std::vector<std::int64_t>{0, 0, 0}));
    const CVariableWord* k = Dictionary.FindVariable("k");
    EXPECT_EQ(k->GetKind(), CWord::kConstant);
    EXPECT_EQ(k->GetValues(), std::vector<std::int64_t>{7});
    EXPECT_TRUE(k->IsDeclared());
    EXPECT_EQ(Dictionary.FindVariable("hex")->GetCellCount(), 16);
    EXPECT_EQ(Dictionary.FindVariable("hex")->GetValues()[15], -1);
}

// One bad row does not stop the others: faults are reported in row order and the good rows are
// still declared. The first "d" stands and only its repeat is refused. Primitives and control
// words get different messages, as "DUP" and "IF" show.
TEST_F(DeclarationsTest, RamRowErrors) {
    Row(ram, {"1", "a", "0", "variable", ""});
    Row(ram, {"2", "b", "x", "variable", ""});
    Row(ram, {"3", "c", "2", "variable", "1 5a"});
    Row(ram, {"4", "c2", "1", "variable", "\t5"});  // an item that starts below code 17 is no number
    Row(ram, {"5", "d", "1", "variable", ""});
    Row(ram, {"6", "d", "1", "variable", ""});
    Row(ram, {"7", "", "1", "variable", ""});
    Row(ram, {"8", "DUP", "1", "variable", ""});
    Row(ram, {"9", "IF", "1", "variable", ""});
    Row(ram, {"10", "JMP", "1", "variable", ""});    // hidden primitive
    Row(ram, {"11", "irq_en", "1", "variable", ""});  // system port's name
    // One more than the largest count of a single row; the 10000 cells of rows 14 and 15 are
    // within it.
    Row(ram, {"12", "e", "10001", "variable", ""});
    Row(ram, {"13", "f", "-5", "variable", ""});
    // The list is 100000 characters long, one over the limit of 99999. The count beside it is
    // legal, so the length of the list is the only fault the row can be refused for.
    Row(ram, {"14", "g", "10000", "variable", std::string(100000, '1')});
    Row(ram, {"15", "ok", "10000", "variable", "1"});
    EXPECT_EQ(Run(), Lines("ОЗУ", {
                             "1 : Нельзя создать 0 ячеек памяти (столько не бывает)",
                             "2 : 'x' - Где вы видели такое измерение 'Количества' ячейки памяти 'b'",
                             "3 : '1 5a' - Вот вам пример непонятного значения ячейки памяти 'c'",
                             "4 : '\t5' - Вот вам пример непонятного значения ячейки памяти 'c2'",
                             "6 : Ячейка памяти 'd' уже существует",
                             "7 : Нельзя создать ячейку памяти с именем '' ('Ж', 'Ш' пишы с 'ы'!)",
                             "8 : Слово ФОРТ с именем 'DUP' изночально в словаре. Измените имя.",
                             "9 : Существует слово ФОРТ с именем 'IF'",
                             "10 : Слово ФОРТ с именем 'JMP' изночально в словаре. Измените имя.",
                             "11 : Имя 'irq_en' носит системный порт. Измените имя.",
                             "12 : Нельзя создать 10001 ячеек памяти (столько не бывает)",
                             "13 : Нельзя создать -5 ячеек памяти (столько не бывает)",
                             "14 : Слишком длинный список значений ячейки памяти 'g' (не более 99999 знаков)",
                         }));
    EXPECT_EQ(Dictionary.Variables().size(), 2u);  // d and ok
}

// Counts and values no 32-bit word holds are refused with the text as typed: read modulo 2^32
// "4294967297" was a row of 1 cell and "99999999999999999999" was named as 1661992959. Widths
// and priorities of any size fail their ranges.
TEST_F(DeclarationsTest, NumbersBeyond32BitsAreRefusedAsTyped) {
    // This is 2^32 + 1. The hexadecimal count of row 3 is the same number, and -4294967295 in row
    // 4 is also 1 modulo 2^32, so a count cut to 32 bits would let these rows through as single
    // cells.
    Row(ram, {"1", "a", "4294967297", "variable", ""});
    Row(ram, {"2", "b", "99999999999999999999", "variable", ""});
    Row(ram, {"3", "c", "0x100000001", "variable", ""});
    Row(ram, {"4", "d", "-4294967295", "variable", ""});
    // 4294967296 is 2^32, the first value too large for a cell. The message names that item alone
    // and not the whole list, so the valid 1 before it is not mentioned.
    Row(ram, {"5", "e", "2", "variable", "1, 4294967296"});
    // One below -2^31, the lowest value a cell takes.
    Row(ram, {"6", "f", "1", "variable", "-2147483649"});
    // The row that must pass. Leading zeros do not count towards a number's size, so the count is
    // 2, and the two values are the ends of the accepted range: 2^32 - 1 as an unsigned word and
    // -2^31 as a signed one.
    Row(ram, {"7", "ok", "000000000000000000002", "variable", "4294967295 -2147483648"});
    Row(ports, {"p", "4294967304", "есть"});  // 8 modulo 2^32
    // 4294967297 is 1 modulo 2^32, which would be a legal priority if the number were cut before
    // the range check.
    Row(ports, {"q", "1", "есть", "IRQ_q", "4294967297"});
    Row(uarts, {"u", "4294967304", "f", "есть"});
    Row(timers, {"t", "8", "f", "IRQ_t", "99999999999999999999"});
    std::vector<std::string> want = Lines("ОЗУ", {
        "1 : Нельзя создать 4294967297 ячеек памяти (столько не бывает)",
        "2 : Нельзя создать 99999999999999999999 ячеек памяти (столько не бывает)",
        "3 : Нельзя создать 0x100000001 ячеек памяти (столько не бывает)",
        "4 : Нельзя создать -4294967295 ячеек памяти (столько не бывает)",
        "5 : Число '4294967296' в значении ячейки памяти 'e' не умещается в 32 бита",
        "6 : Число '-2147483649' в значении ячейки памяти 'f' не умещается в 32 бита",
    });
    // These rows belong to three tables with different prefixes, so each message is built by
    // itself and appended. The sequence ports, UART, timers is the order in which the compile
    // reads the tables, and the comparison depends on it.
    for (const auto& [where, line] : std::vector<std::pair<const char*, const char*>>{
             {"портах", "1 : Разрядность порта 'p' не более 32"},
             {"портах", "2 : Приоритет прерывания 'IRQ_q' должен быть от 0 до 99"},
             {"UART", "1 : Разрядность порта 'u' должна быть от 1 до разрядности данных процессора"},
             {"Таймер", "1 : Приоритет прерывания 'IRQ_t' должен быть от 0 до 99"}})
        want.push_back(Lines(where, {line})[0]);
    EXPECT_EQ(Run(), want);
    ASSERT_EQ(Dictionary.Variables().size(), 1u);
    EXPECT_EQ(Dictionary.FindVariable("ok")->GetValues(), (std::vector<std::int64_t>{4294967295LL, -2147483648LL}));
    // The refused port, UART and timer rows leave nothing behind, not even an interrupt enable
    // port.
    EXPECT_EQ(Ports.GetCount(), 0);
}

// The limit on the whole table is separate from the limit on a row. Six rows give 60000 cells;
// 5537 more would make 65537 and is refused, while 5536 makes exactly 65536 and fits. It fits only
// because the refused row was not added to the total. After that a single constant is already one
// too many.
TEST_F(DeclarationsTest, RamTableHoldsAtMost65536CellsInAll) {
    for (int i = 1; i <= 6; ++i) Row(ram, {std::to_string(i), "b" + std::to_string(i), "10000", "variable", "0"});
    Row(ram, {"7", "over", "5537", "variable", "0"});
    Row(ram, {"8", "last", "5536", "variable", "0"});
    Row(ram, {"9", "one", "1", "const", "1"});
    EXPECT_EQ(Run(), Lines("ОЗУ", {
                             "7 : Всего ячеек памяти в ОЗУ не более 65536: с ячейкой 'over' их было бы 65537",
                             "9 : Всего ячеек памяти в ОЗУ не более 65536: с ячейкой 'one' их было бы 65537",
                         }));
    EXPECT_NE(Dictionary.FindVariable("last"), nullptr);
    EXPECT_EQ(Dictionary.FindVariable("over"), nullptr);
}

// The columns are name, width, input, interrupt, priority, output and output interrupt. Rows with
// an empty or blank name are passed over without a message but still count, so the first fault is
// reported in row 5. A port row is reported for its first fault only: "x(" has a bad width and a
// bad name, and only the width is named.
TEST_F(DeclarationsTest, PortRows) {
    Row(ports, {"", "8", "есть"});
    Row(ports, {"   ", "8", "есть"});
    Row(ports, {"led", "8", "", "", "", "есть", "есть"});
    Row(ports, {"key", "00", "есть", "IRQ_key", "05"});  // width 0 is fine without output
    Row(ports, {"x(", "33", "есть"});
    // Width 0 is refused here because the port has an output register; the input port "key" above
    // may have it.
    Row(ports, {"y(", "0", "", "", "", "есть"});
    Row(ports, {"7", "1", "есть"});
    Row(ports, {"a b", "1", "есть"});
    Row(ports, {"a;", "1", "есть"});
    Row(ports, {"DUP", "1", "есть"});
    Row(ports, {"IF", "1", "есть"});
    Row(ports, {"led", "1", "есть"});
    Row(ports, {"none", "1"});  // neither input nor output: no port, no message
    EXPECT_EQ(Run(), Lines("портах", {
                             "5 : Разрядность порта 'x(' не более 32",
                             "6 : Выходной регистр порта 'y(' не может состоять из ничего.",
                             "7 : Нельзя создать порт с именем '7' ('Ж', 'Ш' пишы с 'ы'!)",
                             "8 : Нельзя создать порт с именем 'a b' ('Ж', 'Ш' пишы с 'ы'!)",
                             "9 : Нельзя создать порт с именем 'a;' ('Ж', 'Ш' пишы с 'ы'!)",
                             "10 : Слово ФОРТ с именем 'DUP' изночально в словаре. Измените имя.",
                             "11 : Существует слово ФОРТ с именем 'IF'",
                             "12 : Порт 'led' уже существует",
                         }));
    // The enable port comes after the declared ones. IRQ_key's "05" is read as 5, one of the high
    // priorities below 10, so irq_en appears and irq_en_low does not.
    EXPECT_EQ(PortNames(), "led key irq_en");
    // The output interrupt column of "led" is only a flag of the port and adds no source to the
    // list.
    EXPECT_EQ(IrqNames(), "IRQ_key");
    const CPort& led = Ports.GetPorts()[0];
    EXPECT_TRUE(led.HasOutput() && led.HasOutputIrq() && !led.HasInput() && !led.IsSystem());
    EXPECT_EQ(led.GetWidth(), 8);
    EXPECT_EQ(Ports.GetPorts()[1].GetWidth(), 0);
}

// Covers clashes with names from elsewhere, names VHDL cannot hold, and malformed numbers. The
// word and cell names are matched exactly, but VHDL ignores letter case, so "LED" is free as a
// word and still refused beside "led".
TEST_F(DeclarationsTest, MendedPortChecks) {
    Row(ram, {"1", "v", "1", "variable", ""});
    Row(ports, {"v", "1", "есть"});
    Row(ports, {"irq_en", "1", "есть"});
    Row(ports, {"NOP", "1", "есть"});
    Row(ports, {"led", "1", "есть"});
    Row(ports, {"LED", "1", "есть"});
    Row(ports, {"лед", "1", "есть"});
    Row(ports, {"a__b", "1", "есть"});
    Row(ports, {"k", "1", "есть", "IRQ_k", "100"});  // priorities run 0 to 99: k4's 99 is taken
    Row(ports, {"k2", "1x", "есть"});
    Row(ports, {"k3", "1", "есть", "begin", "1"});
    Row(ports, {"k4", "1", "есть", "IRQ_k4", "99"});
    // The port name is new, but its interrupt was already taken by the row above, and that refuses
    // the whole row.
    Row(ports, {"k5", "1", "есть", "IRQ_k4", "1"});
    const std::string vhdl = ": нужны латинские буквы, цифры и '_' (первой - буква, без '__' и без '_' в конце)";
    EXPECT_EQ(Run(), Lines("портах", {
                             "1 : Ячейка памяти 'v' уже существует",
                             "2 : Имя 'irq_en' носит системный порт. Измените имя.",
                             "3 : Слово ФОРТ с именем 'NOP' изночально в словаре. Измените имя.",
                             "5 : Имя 'LED' совпадёт в VHDL с 'led' в портах, строка 4 (VHDL не различает заглавные и строчные буквы)",
                             "6 : Имя 'лед' не годится для VHDL" + vhdl,
                             "7 : Имя 'a__b' не годится для VHDL" + vhdl,
                             "8 : Приоритет прерывания 'IRQ_k' должен быть от 0 до 99",
                             "9 : '1x' - непонятное число в строке 'k2'",
                             "10 : Имя прерывания 'begin' не годится для VHDL: 'begin' - служебное слово VHDL",
                             "12 : Прерывание 'IRQ_k4' уже существует",
                         }));
    EXPECT_EQ(PortNames(), "led k4 irq_en_low");  // 99 is of the low priorities (10 and more)
}

// The columns are name, width, frequency, then switch, interrupt and priority for the receiver,
// and the same three for the transmitter. Unlike a port row, a UART row can report several faults
// at once: "x(" gets messages for its width, its name and its frequency.
TEST_F(DeclarationsTest, UartRows) {
    Row(uarts, {"x(", "0", "nof"});
    // Width 8 is accepted in the rows below, so 9 is the first width beyond the processor's data
    // here.
    Row(uarts, {"w9", "9", "f", "есть", "IRQ_w9_in", "1"});
    Row(uarts, {"p", "8", "f", "есть", "IRQ_p_in", "1"});
    Row(uarts, {"p", "8", "f", "есть"});
    Row(uarts, {"idle", "8", "f"});  // neither receiver nor transmitter: checked, declares nothing
    Row(uarts, {"u", "8", "f", "есть", "IRQ_u_in", "12", "есть", "IRQ_u_out", "3"});
    EXPECT_EQ(Run(), Lines("UART", {
                             "1 : Разрядность порта 'x(' должна быть от 1 до разрядности данных процессора",
                             "1 : Нельзя создать UART с именем 'x(' ('Ж', 'Ш' пишы с 'ы'!)",
                             "1 : Нет частоты: 'nof' для 'x('",
                             "2 : Разрядность порта 'w9' должна быть от 1 до разрядности данных процессора",
                             "4 : Порт 'p' уже существует",
                         }));
    // Both enable ports are needed: priorities 1 and 3 are high, and the 12 of IRQ_u_in is low.
    // The second "p" and "idle" add nothing.
    EXPECT_EQ(PortNames(), "p u irq_en irq_en_low");
    EXPECT_EQ(IrqNames(), "IRQ_p_in IRQ_u_in IRQ_u_out");
    EXPECT_EQ(Uarts.GetCount(), 2);
    EXPECT_TRUE(Div.Has("f4"));  // the transmitter's quarter clock
    const CPort& p = Ports.GetPorts()[0];
    // With only the receiver switched on, the port has an input and no output. It counts as a
    // system port, unlike one that comes from the ports table.
    EXPECT_TRUE(p.HasInput() && !p.HasOutput() && p.IsSystem());
}

TEST_F(DeclarationsTest, UartWidthIsCheckedOnSignedProcessorsToo) {
    // Replaces the options as a whole before the compile reads them; the data width is not set, so
    // 9 bits must fail as they do without the sign.
    Options = COptions({{COptions::kSign, 1}});
    Row(uarts, {"u", "9", "f", "есть"});
    EXPECT_EQ(Run(), Lines("UART", {"1 : Разрядность порта 'u' должна быть от 1 до разрядности данных процессора"}));
}

// A timer row needs a known frequency, a width from 1 up to the data width, and a usable name. The
// fourth row's interrupt "IRQ_x(" is unusable too, but only the timer's name is reported.
TEST_F(DeclarationsTest, TimerRows) {
    Row(timers, {"t0", "8", "nof", "IRQ_t0", "1"});
    Row(timers, {"t1", "8", "f", "IRQ_t1", "10"});
    Row(timers, {"t2", "0", "f", "IRQ_t2", "10"});
    Row(timers, {"x(", "8", "f", "IRQ_x(", "10"});
    EXPECT_EQ(Run(), Lines("Таймер", {
                             "1 : Нет частоты: 'nof' для 't0'",
                             "3 : Разрядность порта 't2' должна быть от 1 до разрядности данных процессора",
                             "4 : Нельзя создать timer с именем 'x(' ('Ж', 'Ш' пишы с 'ы'!)",
                         }));
    // Priority 10 is the first of the low ones, so irq_en_low alone is made. The refused "t0"
    // asked for priority 1, and the absence of irq_en shows that its interrupt was not counted.
    EXPECT_EQ(PortNames(), "t1 irq_en_low");
    EXPECT_EQ(IrqNames(), "IRQ_t1");
    EXPECT_EQ(Timers.GetCount(), 1);
}

TEST_F(DeclarationsTest, SameInterruptFromPortAndUartIsRefused) {
    // Port "u_out" and a transmitting UART "u" both name IRQ_u_out: only one could get a vector.
    Row(ports, {"u_out", "1", "есть", "IRQ_u_out", "1"});
    Row(uarts, {"u", "8", "f", "", "", "", "есть", "IRQ_u_out", "2"});
    // The clash can also lie inside one row: receiver and transmitter share a name. The row is
    // then refused whole, so that IRQ_v is not left in the list for the receiver.
    Row(uarts, {"v", "8", "f", "есть", "IRQ_v", "2", "есть", "IRQ_v", "2"});
    EXPECT_EQ(Run(), Lines("UART", {"1 : Прерывание 'IRQ_u_out' уже существует",
                                    "2 : Прерывание 'IRQ_v' уже существует"}));
    EXPECT_EQ(IrqNames(), "IRQ_u_out");
    EXPECT_EQ(Uarts.GetCount(), 0);
}

// An interrupt named for an end that is switched off names nothing the hardware can request:
// the row is refused, the interrupt and the empty columns named. So is one of a row that makes
// no port or UART at all (the ports dialog leaves the interrupt when "Вход" is erased). A row
// of neither end that names no interrupt makes nothing and says nothing; a name of any form
// beside an end that is on is the port's.
TEST_F(DeclarationsTest, AnInterruptThatCannotComeIsRefused) {
    const std::string port = "Обшибка в портах, строка 1 : Прерывание ";
    const std::string uart = "Обшибка в UART, строка 1 : Прерывание ";
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> ports, uarts;
        std::vector<std::string> messages;
        const char* portNames;  // the port list after the compile
        const char* irqNames;
    } cases[] = {
        {"a port's interrupt without its input", {{"led", "1", "", "IRQ_led", "1", "есть"}}, {},
         {port + "'IRQ_led' не придёт: у порта 'led' пуст столбец 'Вход'"}, "", ""},
        {"a port of neither end with an interrupt", {{"p", "1", "", "tick", "1", "", ""}}, {},
         {port + "'tick' не придёт: у порта 'p' пусты столбцы 'Вход' и 'Выход'"}, "", ""},
        {"a port of neither end and no interrupt", {{"p", "1", "", "", "1", "", "есть"}}, {}, {}, "", ""},
        {"an input port's interrupt of any name", {{"key", "1", "есть", "Pressed", "1"}}, {}, {}, "key irq_en",
         "Pressed"},
        {"a receive interrupt without the receiver", {}, {{"u", "8", "f", "", "Got", "1", "есть", "IRQ_u_out", "2"}},
         {uart + "'Got' не придёт: у UART 'u' пуст столбец 'Приём'"}, "", ""},
        {"a transmit interrupt without the transmitter", {}, {{"u", "8", "f", "есть", "IRQ_u_in", "1", "", "Sent", "2"}},
         {uart + "'Sent' не придёт: у UART 'u' пуст столбец 'Передача'"}, "", ""},
        {"a UART of neither end with both interrupts", {}, {{"u", "8", "f", "", "Got", "1", "", "Sent", "2"}},
         {uart + "'Got' не придёт: у UART 'u' пусты столбцы 'Приём' и 'Передача'"}, "", ""},
        {"a UART of neither end with a transmit interrupt", {}, {{"u", "8", "f", "", "", "", "", "Sent", "2"}},
         {uart + "'Sent' не придёт: у UART 'u' пусты столбцы 'Приём' и 'Передача'"}, "", ""},
        {"a UART of neither end and no interrupt", {}, {{"u", "8", "f", "", "", "1", "", "", "2"}}, {}, "", ""},
        // The row's other faults come first, as for any row.
        {"a UART of neither end with a bad width", {}, {{"u", "0", "f", "", "Got", "1"}},
         {"Обшибка в UART, строка 1 : Разрядность порта 'u' должна быть от 1 до разрядности данных процессора"}, "",
         ""},
    };
    // A row yields one message even when both of its interrupts are at fault: the UART with "Got"
    // and "Sent" is reported for "Got", the receiver's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both grids are set in each case, even from an empty list, so that rows of the case
        // before do not take part.
        SetRows(ports, c.ports);
        SetRows(uarts, c.uarts);
        EXPECT_EQ(Run(), c.messages);
        EXPECT_EQ(PortNames(), c.portNames);
        EXPECT_EQ(IrqNames(), c.irqNames);
        // Holds for each case: the UART rows here are either refused or have neither end switched
        // on.
        EXPECT_EQ(Uarts.GetCount(), 0);
    }
}

// What a user may type into a timer's interrupt cell: every name VHDL cannot hold as a signal
// of its own is refused, naming the row; the others are the interrupt's.
TEST_F(DeclarationsTest, HandTypedInterruptNames) {
    // The position matters: the first name goes to timer "t0" in row 1, and later names are chosen
    // to collide with what that row already wrote.
    const char* const names[] = {"Tick", "тик", "a b", "9a", "_a", "a_", "a__b", "signal", "SIGNAL", "Clk", "TV_x",
                                 "IRQ_T0", "t0_IRQ", "tick", "p_irq_state_Tick", "x1"};
    int row = 0;
    // The timers get distinct names and a valid width, frequency and priority, which leaves the
    // interrupt name as the only possible fault in a row.
    for (const char* n : names) Row(timers, {"t" + std::to_string(row++), "8", "f", n, "1"});
    const std::string rule = ": нужны латинские буквы, цифры и '_' (первой - буква, без '__' и без '_' в конце)";
    const std::string bad = " не годится для VHDL" + rule + ", и не служебное слово VHDL";
    // This ending is expected only where the two spellings differ in case: "SIGNAL" gets it
    // against the reserved word "signal", while "signal" itself does not.
    const std::string ci = " (VHDL не различает заглавные и строчные буквы)";
    const std::string clash = " не годится для VHDL: ";
    // Row 12, "IRQ_T0", is missing from the list because it is accepted. Row 13 fails against a
    // signal derived from the timer "t0", namely "t0_irq", and row 15 against the name
    // "p_irq_state_Tick" derived from the interrupt of row 1. A clash is therefore looked for
    // among derived identifiers too, not just among typed names.
    EXPECT_EQ(Run(), Lines("Таймер", {
                             "2 : Имя прерывания 'тик'" + bad, "3 : Имя прерывания 'a b'" + bad,
                             "4 : Имя прерывания '9a'" + bad, "5 : Имя прерывания '_a'" + bad,
                             "6 : Имя прерывания 'a_'" + bad, "7 : Имя прерывания 'a__b'" + bad,
                             "8 : Имя прерывания 'signal'" + clash + "'signal' - служебное слово VHDL",
                             "9 : Имя прерывания 'SIGNAL'" + clash + "'signal' - служебное слово VHDL" + ci,
                             "10 : Имя прерывания 'Clk'" + clash + "'clk' - сигнал самого процессора" + ci,
                             "11 : Имя прерывания 'TV_x'" + clash + "с 'tv_' начинаются имена самого процессора" + ci,
                             "13 : Имя 't0_IRQ' совпадёт в VHDL с 't0' в Таймер, строка 1: 't0_IRQ' и 't0_irq'" + ci,
                             "14 : Имя 'tick' совпадёт в VHDL с 'Tick' в Таймер, строка 1" + ci,
                             "15 : Имя 'p_irq_state_Tick' совпадёт в VHDL с 'Tick' в Таймер, строка 1: оба дают "
                             "'p_irq_state_Tick'",
                         }));
    EXPECT_EQ(IrqNames(), "Tick IRQ_T0 x1");
}

TEST_F(DeclarationsTest, DividersAndFilters) {
    // Filters need a signed processor; without this option they would be refused before their
    // names and frequencies were checked.
    Options = COptions({{COptions::kSign, 1}});
    Row(delits, {"dv", "4 dv1 ! ..."});
    Row(delits, {""});
    Row(delits, {"IF"});
    Row(delits, {"d v"});
    // Collides with a port that the divider "dv" creates, not with a name typed anywhere: dividers
    // are declared before filters, so "dv1" is taken by the time this filter is read.
    AddFilter("dv1", "f");
    AddFilter("flt", "f");
    AddFilter("", "f");
    AddFilter("x(", "nof");
    // Divider rows count from 1 and filters from 0 under the same heading. The empty divider row
    // and the unnamed filter are skipped silently but keep their numbers, so "x(" is reported in
    // row 3, for both its name and its frequency.
    EXPECT_EQ(Run(), (std::vector<std::string>{
                         "Обшибка в Сопроцессор, строка 3 : Существует слово ФОРТ с именем 'IF'",
                         "Обшибка в Сопроцессор, строка 4 : Нельзя создать делитель с именем 'd v' ('Ж', 'Ш' пишы с 'ы'!)",
                         "Обшибка в Сопроцессор, строка 0 : Порт 'dv1' уже существует",
                         "Обшибка в Сопроцессор, строка 3 : Нельзя создать Фильтр с именем 'x(' ('Ж', 'Ш' пишы с 'ы'!)",
                         "Обшибка в Сопроцессор, строка 3 : Нет частоты: 'nof' для 'x('",
                     }));
    // One coprocessor divider makes three ports: its name with 1, its name with 2, and the plain
    // name. A filter makes one.
    EXPECT_EQ(PortNames(), "dv1 dv2 dv flt");
    EXPECT_EQ(Delits.Count(), 1);
    EXPECT_EQ(U8(Delits.Get(0).name), "dv");
    const auto& p = Ports.GetPorts();
    // The divider's first port is a plain output, the second an output with an output interrupt,
    // and the third is input only. The filter uses a single port in both directions.
    EXPECT_TRUE(p[0].HasOutput() && !p[0].HasOutputIrq() && !p[0].HasInput());
    EXPECT_TRUE(p[1].HasOutput() && p[1].HasOutputIrq());
    EXPECT_TRUE(p[2].HasInput() && !p[2].HasOutput());
    EXPECT_TRUE(p[3].HasInput() && p[3].HasOutput() && p[3].HasOutputIrq() && p[3].IsSystem());
    EXPECT_EQ(p[3].GetWidth(), 8);
}

// A divider is accepted with all three of its ports or not at all. "dv2" is a memory cell, so "dv"
// is refused and "dv1" does not stay in the list. This is also why "Dv" passes: the refused row
// reserved no VHDL identifiers, and as a word "Dv2" differs from the cell "dv2".
TEST_F(DeclarationsTest, DividerWithTakenPortNamesIsRefused) {
    Row(ram, {"1", "dv2", "1", "variable", ""});
    Row(delits, {"dv"});
    Row(delits, {"Dv"});
    EXPECT_EQ(Run(), Lines("Сопроцессор", {"1 : Ячейка памяти 'dv2' уже существует"}));
    EXPECT_EQ(PortNames(), "Dv1 Dv2 Dv");
    Options = COptions({{COptions::kDataWidth, 1}});  // a 1-bit quotient has no VHDL
    Ports.Clear();
    // Removes the memory cell, since a row count of 1 leaves no declarations in the grid. The only
    // thing left to refuse both dividers for is the data width.
    ram.SetRowCount(1);
    EXPECT_EQ(Run(), Lines("Сопроцессор", {"1 : Нельзя создать делитель 'dv': данных процессора нужно не менее 2 бит",
                                           "2 : Нельзя создать делитель 'Dv': данных процессора нужно не менее 2 бит"}));
    EXPECT_EQ(Delits.Count(), 0);
}

// An unsigned processor is no fault while there are no filters, so the first run is silent. With
// two filters there is still one message, for row 0, because the reason applies to the processor
// and not to a row.
TEST_F(DeclarationsTest, FiltersOnUnsignedProcessor) {
    EXPECT_EQ(Run(), std::vector<std::string>{});
    AddFilter("a", "f");
    AddFilter("b", "f");
    EXPECT_EQ(Run(), Lines("Сопроцессор", {"0 : Нельзя создать Фильтр в беззнаковом процессоре"}));
    EXPECT_EQ(Ports.GetCount(), 0);
}

TEST_F(DeclarationsTest, PortListOrderAndInterruptEnablePorts) {
    Options = COptions({{COptions::kSign, 1}});
    Row(ports, {"led", "1", "", "", "", "есть"});
    Row(uarts, {"u", "8", "f", "есть", "IRQ_u_in", "20"});
    Row(timers, {"t", "8", "f", "IRQ_t", "3"});
    Row(delits, {"dv"});
    AddFilter("flt", "f");
    EXPECT_EQ(Run(), std::vector<std::string>{});
    // Ports are listed table by table: ports, UARTs, timers, coprocessor dividers, filters, and
    // last the enable ports. Here the timer's priority 3 calls for irq_en and the UART's 20 for
    // irq_en_low.
    EXPECT_EQ(PortNames(), "led u t dv1 dv2 dv flt irq_en irq_en_low");
    // Declared names can no longer be defined in the pages.
    CompileLines({": led ;", ": IRQ_t DROP ;"});
    // Only "led" is refused. The definition of IRQ_t draws no message, because an interrupt's name
    // has to stay free for the word that handles it.
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Обшибка в (на) странице 1, строка 1 : Есть такой порт 'led'",
                              "Обшибка в (на) странице 1, строка 1 : Слово с именем 'led' Словарь НЕ принимает",
                          }));
}

// The models are rebuilt from the grids at each compile. When the rows are gone, so are the cell,
// the port, the interrupt and the enable port that the interrupt had brought in.
TEST_F(DeclarationsTest, EachCompileStartsAfresh) {
    Row(ram, {"1", "v", "1", "variable", ""});
    Row(ports, {"led", "1", "есть", "IRQ_led", "1"});
    EXPECT_EQ(Run(), std::vector<std::string>{});
    ram.SetRowCount(1);
    ports.SetRowCount(1);
    EXPECT_EQ(Run(), std::vector<std::string>{});
    EXPECT_EQ(Dictionary.FindKind("v"), CDictionary::kKindNone);
    EXPECT_EQ(Ports.GetCount(), 0);
    EXPECT_EQ(Irq.GetSourceCount(), 0);
}

// Every identifier an object writes in VHDL is checked: against the rule, the processor's own
// names, and every identifier of the rows before it, ignoring letter case. Each case starts
// from the divider "f" of row 1.
TEST_F(DeclarationsTest, VhdlIdentifiersOfEveryObject) {
    const std::string rule = ": нужны латинские буквы, цифры и '_' (первой - буква, без '__' и без '_' в конце)";
    const std::string ci = " (VHDL не различает заглавные и строчные буквы)";
    struct Case {
        const char* what;
        std::function<void()> rows;
        std::vector<std::string> messages;
    };
    // The rows are kept as functions so that they run after the loop has emptied the tables. A
    // divider's VHDL name depends on the third argument of Div.Add: "clk_" plus the name for a
    // pin, "tv_clk_" plus the name otherwise. The fourth argument is the row that messages quote,
    // as the 4 given for "F" shows.
    const std::vector<Case> cases = {
        {"a divider with a frequency and no name", [] { Div.Add("", 5, false); },
         {"Обшибка в Делитель частоты, строка 2 : Имя '' не годится для VHDL (в VHDL это 'tv_clk_')" + rule}},
        {"dividers f and F", [] { Div.Add("F", 5, false, 4); },
         {"Обшибка в Делитель частоты, строка 4 : Имя 'F' совпадёт в VHDL с 'f' в Делитель частоты, строка 1" + ci}},
        {"divider names that no identifier may hold",
         [] {
             // Five names are added but only four refused. "9" passes because the rule applies to
             // the complete identifier, "tv_clk_9", which begins with a letter.
             for (const char* n : {"a_", "a__b", "a-b", "_a", "9"}) Div.Add(n, 5, false);
         },
         {"Обшибка в Делитель частоты, строка 2 : Имя 'a_' не годится для VHDL (в VHDL это 'tv_clk_a_')" + rule,
          "Обшибка в Делитель частоты, строка 3 : Имя 'a__b' не годится для VHDL (в VHDL это 'tv_clk_a__b')" + rule,
          "Обшибка в Делитель частоты, строка 4 : Имя 'a-b' не годится для VHDL (в VHDL это 'tv_clk_a-b')" + rule,
          "Обшибка в Делитель частоты, строка 5 : Имя '_a' не годится для VHDL (в VHDL это 'tv_clk__a')" + rule}},
        {"a divider pin named like the inverted clock", [] { Div.Add("not", 5, true); },
         {"Обшибка в Делитель частоты, строка 2 : Имя 'not' не годится для VHDL: в VHDL это 'clk_not', а 'clk_not' - "
          "сигнал самого процессора"}},
        {"a divider named like another's odd-divisor clock", [] { Div.Add("f_real", 5, false); },
         {"Обшибка в Делитель частоты, строка 2 : Имя 'f_real' совпадёт в VHDL с 'f' в Делитель частоты, строка 1: "
          "оба дают 'tv_clk_f_real'"}},
        {"an interrupt of two underscores",
         [this] { Row(ports, {"x", "1", "есть", "IRQ__x", "1"}); },
         {"Обшибка в портах, строка 1 : Имя прерывания 'IRQ__x' не годится для VHDL" + rule +
          ", и не служебное слово VHDL"}},
        {"an interrupt named like a type the text uses",
         [this] { Row(ports, {"x", "1", "есть", "std_logic", "1"}); },
         {"Обшибка в портах, строка 1 : Имя прерывания 'std_logic' не годится для VHDL: 'std_logic' - тип, которым "
          "пользуется VHDL процессора"}},
        {"a port IRQ_u beside a UART u", [this] {
             // An input port writes a pin made of its name and "_in", so "IRQ_u" yields
             // "IRQ_u_in", which is the name the UART row gives its receive interrupt.
             Row(ports, {"IRQ_u", "1", "есть"});
             Row(uarts, {"u", "8", "f", "есть", "IRQ_u_in", "1"});
         },
         {"Обшибка в UART, строка 1 : Имя 'IRQ_u_in' совпадёт в VHDL с 'IRQ_u' в портах, строка 1: оба дают 'IRQ_u_in'"}},
        {"a port's interrupt named like the port's pin",
         [this] { Row(ports, {"k", "1", "есть", "k_in", "1"}); },
         {"Обшибка в портах, строка 1 : Имя 'k_in' совпадёт в VHDL с 'k' в портах, строка 1: оба дают 'k_in'"}},
        {"a timer's interrupt against its own compare signal",
         [this] { Row(timers, {"irq", "8", "f", "IRQ_irq", "1"}); },
         {"Обшибка в Таймер, строка 1 : Имя 'IRQ_irq' совпадёт в VHDL с 'irq' в Таймер, строка 1: 'IRQ_irq' и "
          "'irq_irq'" + ci}},
        {"a name with the core's prefix", [this] { Row(ports, {"tv_x", "1", "есть"}); },
         {"Обшибка в портах, строка 1 : Имя 'tv_x' не годится для VHDL: с 'tv_' начинаются имена самого процессора"}},
        {"a coprocessor divider that writes the reset's process label", [this] { Row(delits, {"r"}); },
         {"Обшибка в Сопроцессор, строка 1 : Имя 'r' не годится для VHDL: в VHDL это 'p_rst', а 'p_rst' - процесс "
          "самого процессора"}},
        {"a divider of the grid named like a transmitter's quarter clock", [this] {
             // A transmitter runs on a quarter of its frequency, under the name of the divider
             // followed by 4. Here "fu4" is taken by a grid divider of 7, so the UART is refused
             // rather than given a clock of another rate.
             Div.Add("fu", 5, false);
             Div.Add("fu4", 7, false);
             Row(uarts, {"u", "8", "fu", "", "", "", "есть", "IRQ_u_out", "1"});
         },
         {"Обшибка в UART, строка 1 : Передатчику UART 'u' нужна частота 'fu4' (четверть 'fu'), а это имя уже носит "
          "делитель в Делитель частоты, строка 3"}},
        {"a grid divider against a quarter clock in another case", [this] {
             // "FU4" is a different divider name from "fu4", so this is caught by the VHDL
             // comparison instead, and the message differs from the case above.
             Div.Add("FU4", 7, false);
             Div.Add("fu", 5, false);
             Row(uarts, {"u", "8", "fu", "", "", "", "есть", "IRQ_u_out", "1"});
         },
         {"Обшибка в UART, строка 1 : Имя 'fu4' совпадёт в VHDL с 'FU4' в Делитель частоты, строка 2" + ci}},
        {"two transmitters share their quarter clock; a transmitter without interrupt gets it too", [this] {
             // Keep this case last: the two checks after the loop read the models it leaves.
             Row(uarts, {"u", "8", "f", "", "", "", "есть", "IRQ_u_out", "1"});
             Row(uarts, {"v", "8", "f", "", "", "", "есть", "", ""});
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Divider "f" is put back first so that it is row 1 again, the row several messages quote,
        // and so that quarter clocks made for earlier cases are gone.
        Div.Clear();
        Div.Add("f", 10, false);
        for (ui::Grid* g : {&ram, &ports, &uarts, &timers, &delits}) g->SetRowCount(1);
        c.rows();
        EXPECT_EQ(Run(), c.messages);
    }
    // State of the final case: both transmitters were declared, and the single "f4" that the first
    // one created did not count as a clash for the second.
    EXPECT_TRUE(Div.Has("f4"));
    EXPECT_EQ(Uarts.GetCount(), 2);
}

// A frequency the dividers' cell cannot give, which the divider check made no divider of, is
// refused at F9 with its row and its text as stored; one the check read is the divider's.
TEST_F(DeclarationsTest, StoredDividerFrequenciesTheMaskCannotGiveAreRefused) {
    // The fixture's grids are taken as they are with only the divider table replaced. The compiler
    // is given the address of this local grid, so it has to exist until Run() has returned.
    ui::Grid div(tables::Div::kCols, 1);
    tables::SGrids grids = Grids();
    grids.div = &div;
    compiler.SetGrids(grids);
    const std::string where = "Обшибка в Делитель частоты, строка ";
    // Accepted are a leading space, leading zeros, an empty frequency, and 2147483647, which is
    // 2^31 - 1 and the largest value allowed. Hexadecimal is not read here, though the memory
    // table takes it. "4294967304" is 2^32 + 8 and would pass as 8 if cut to 32 bits. Row 11 has
    // no name but is refused for its text, while row 12, empty in both cells, is passed over.
    SetRows(div, {{"a", "1e3"}, {"b", "-8"}, {"c", "8x"}, {"d", "0x10"}, {"e", "0x100000008"}, {"f1", "4294967304"},
                  {"g", "99999999999999999999"}, {"h", " 8"}, {"i", ""}, {"j", "000000008"}, {"", "5y"}, {"", ""},
                  {"k", "2147483647"}});
    EXPECT_EQ(Run(), (std::vector<std::string>{
                         where + "1 : '1e3' - непонятное число в строке 'a'",
                         where + "2 : '-8' - непонятное число в строке 'b'",
                         where + "3 : '8x' - непонятное число в строке 'c'",
                         where + "4 : '0x10' - непонятное число в строке 'd'",
                         where + "5 : '0x100000008' - непонятное число в строке 'e'",
                         where + "6 : Число '4294967304' в строке 'f1' больше 2147483647",
                         where + "7 : Число '99999999999999999999' в строке 'g' больше 2147483647",
                         where + "11 : '5y' - непонятное число в строке ''",
                     }));
}

// The ports dialog names an interrupt for every input; the link keeps those with a handler,
// in their order, with their priorities and vectors, and finds them by name afterwards, as the
// VHDL does for the ports' interrupt pins. A second link starts from its own ROM.
TEST_F(DeclarationsTest, InterruptsWithoutHandlerGoAtTheLink) {
    Options = COptions({{COptions::kSign, 1}});
    // Three hundred inputs with an interrupt each. Priorities repeat after 100 rows, so p7, p107
    // and p207 share priority 7 and the kept sources cannot be told apart by priority alone.
    for (int k = 0; k < 300; ++k) {
        const std::string p = "p" + std::to_string(k);
        Row(ports, {p, "1", "есть", "IRQ_" + p, std::to_string(k % 100)});
    }
    // The link drops the sources without a handler from the shared list, so the second round works
    // only if its compile restores them from the grid: IRQ_p11 is dropped in the round for 7 and
    // needed in the round for 11.
    for (const int every : {7, 11}) {
        std::vector<std::string> lines;
        std::string kept;
        for (int k = every; k < 300; k += every) {
            const std::string p = "p" + std::to_string(k);
            // A word with the interrupt's name is its handler. The loop starts at k = every, so p0
            // gets none and is read by the main program instead.
            lines.push_back(": IRQ_" + p + " " + p + " @ DROP ;");
            kept += (kept.empty() ? "" : " ") + ("IRQ_" + p);
        }
        lines.push_back("p0 @ DROP");
        // The compile has to be repeated in each round, because a link uses up the compiled
        // program and a second link of it is refused.
        ASSERT_TRUE(CompileLines(lines)) << ::testing::PrintToString(Messages());
        ASSERT_TRUE(Link(Options)) << ::testing::PrintToString(Messages());
        EXPECT_EQ(IrqNames(), kept) << every;
        for (int i = 0; i < Irq.GetSourceCount(); ++i) {
            // Handlers were written for multiples of the step, beginning with the step itself, so
            // source 0 belongs to p7 in the first round and source 2 to p21. This ties an index
            // after the removal back to the original row and its priority.
            const int k = every * (i + 1);
            EXPECT_EQ(Irq.IndexOf(Irq.GetName(i)), i);
            EXPECT_EQ(Irq.GetPriority(i), k % 100);
            EXPECT_EQ(Irq.GetVector(i), Rom.FindFunctionAddress(Irq.GetName(i)));
            // Needed beside the comparison above, which would also hold if both sides were 0.
            EXPECT_NE(Irq.GetVector(i), 0u);
        }
        // 1 is a multiple of neither step, so this interrupt has no handler in either round, and
        // the search by name must report it as absent.
        EXPECT_EQ(Irq.IndexOf("IRQ_p1"), -1);
        const std::string vhdl = Generate();
        // The generated text has to agree with the reduced list: the first kept interrupt has its
        // pin, and p1, whose interrupt was dropped, has none.
        EXPECT_NE(vhdl.find(" p" + std::to_string(every) + "_irq : in std_logic;"), std::string::npos);
        EXPECT_EQ(vhdl.find(" p1_irq "), std::string::npos);
    }
}
