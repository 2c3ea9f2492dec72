#include <string>
#include <vector>

#include "fixture.h"
#include "peripherals/Schedule.h"
#include "support/Text.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/MessageBox.h"

namespace {

using tvrtest::Cp;
using tvrtest::PeripheralsTest;

class DivTest : public PeripheralsTest {
protected:
    void SetUp() override {
        PeripheralsTest::SetUp();
        CDiv::SetDecimalSeparator(',');
    }
    // A dividers' grid: header row and one row per {name, frequency, output}.
    static void Fill(ui::Grid& g, const std::vector<std::vector<std::string>>& rows) {
        g.SetColCount(5);
        g.SetRowCount(static_cast<int>(rows.size()) + 1);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                g.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
    }
};

}  // namespace

TEST_F(DivTest, CheckChoosesTheNearestDivisorAndWritesRealFrequencyAndError) {
    struct Case {
        const char* clock;
        const char* wanted;
        std::int32_t divisor;
        const char* real;
        const char* error;
    } cases[] = {
        {"30", "12", 3, "10,000000000", "16,700000"},
        {"12", "5", 2, "6,000000000", "20,000000"},  // a tie keeps N
        {"50000000", "3000000", 17, "2941176,500000000", "1,960000"},
        {"50000000", "16666667", 3, "16666667,000000000", "0,000000"},
        {"1000", "5000", 1, "1000,000000000", "0,000000"},  // above the clock: the clock
    };
    for (const auto& c : cases) {
        ui::ScriptedMessageBoxes boxes;
        ui::Grid g;
        Fill(g, {{"f", c.wanted, ""}});
        std::string clock = c.clock;
        std::int32_t hz = -1;
        ASSERT_TRUE(Div.CheckGrid(g, clock, &hz)) << c.wanted;
        EXPECT_TRUE(boxes.Shown().empty());
        ASSERT_EQ(Div.GetCount(), 1);
        EXPECT_EQ(Div.GetDivisor(0), c.divisor) << c.wanted;
        EXPECT_EQ(g.Cell(3, 1), c.real) << c.wanted;
        EXPECT_EQ(g.Cell(4, 1), c.error) << c.wanted;
        EXPECT_EQ(hz, std::stoi(c.clock));
    }
}

TEST_F(DivTest, CheckCleansTheCellsAndReportsBadRowsWithoutStopping) {
    ui::ScriptedMessageBoxes boxes;
    ui::Grid g;
    Fill(g, {{" a b ", "00001000", "да"_cp},
             {"nofreq", "", ""},
             {"huge", "99999999999", ""},
             {"", "", ""},
             {"", "500", ""},
             {" ab", "250", "yes"}});
    std::string clock = "0050 000";
    std::int32_t hz = 0;
    ASSERT_TRUE(Div.CheckGrid(g, clock, &hz));
    EXPECT_EQ(clock, "50000");
    EXPECT_EQ(hz, 50000);
    EXPECT_EQ(g.Cell(0, 1), "ab");
    EXPECT_EQ(g.Cell(1, 1), "1000");
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[0].text, "Должна быть больше 0!"_cp);
    EXPECT_EQ(boxes.Shown()[0].caption, "Частота 'nofreq'"_cp);
    EXPECT_EQ(boxes.Shown()[0].flags, ui::MB_OK | ui::MB_ICONERROR | ui::MB_TASKMODAL);
    // More than a frequency holds: the digits as stored, no divider (not the clock's).
    EXPECT_EQ(boxes.Shown()[1].text, "Число '99999999999' больше 2147483647"_cp);
    EXPECT_EQ(boxes.Shown()[1].caption, "Частота 'huge'"_cp);
    EXPECT_EQ(g.Cell(1, 3), "99999999999");
    EXPECT_EQ(g.Cell(3, 3), "");
    EXPECT_EQ(boxes.Shown()[2].text, "С таким именем частота уже есть."_cp);
    EXPECT_EQ(boxes.Shown()[2].caption, "Частота 'ab'"_cp);
    EXPECT_EQ(g.Cell(3, 2), "");  // no divider: the row stays as it was
    // A frequency without a name makes a divider with the empty name.
    ASSERT_EQ(Div.GetCount(), 2);
    EXPECT_TRUE(Div.Has(""));
    EXPECT_TRUE(Div.GetOutput(0));
    EXPECT_FALSE(Div.GetOutput(1));
    // The duplicate row is not added, but its cells are rewritten.
    EXPECT_EQ(g.Cell(0, 6), "ab");
    EXPECT_EQ(g.Cell(3, 6), "250,000000000");
    EXPECT_EQ(Div.GetDivisor(0), 50);
}

TEST_F(DivTest, CheckWithoutAProcessorClockFailsAndLeavesTheGrid) {
    ui::ScriptedMessageBoxes boxes;
    Div.Add("old", 2, false);
    ui::Grid g;
    Fill(g, {{" x", "10", ""}});
    std::string clock = "        ";
    std::int32_t hz = 5;
    EXPECT_FALSE(Div.CheckGrid(g, clock, &hz));
    EXPECT_EQ(hz, 0);
    EXPECT_EQ(Div.GetCount(), 0);
    EXPECT_EQ(g.Cell(0, 1), " x");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Нет входной частоты?"_cp);
    EXPECT_EQ(boxes.Shown()[0].caption, "Частота процессора"_cp);
}

// What the frequency cell's mask cannot give, as a stored table may hold it: other characters
// and numbers beyond a frequency make no divider (read digit by digit, "1e3" was 13 Hz and
// "4294967304" would wrap to 8), the row's cells stay as stored and a box names the text; the
// compile then refuses the row (the compiler's tests). Blanks are passed over, as the mask's
// empty places read; an empty cell is no frequency.
TEST_F(DivTest, AFrequencyTheMaskCannotGiveMakesNoDivider) {
    struct Case {
        const char* text;
        std::int64_t divisor;  // 0: no divider
        const char* box;       // UTF-8; "" none
    } cases[] = {
        {"1e3", 0, "'1e3' - непонятное число"},
        {"-8", 0, "'-8' - непонятное число"},
        {"8x", 0, "'8x' - непонятное число"},
        {"0x10", 0, "'0x10' - непонятное число"},
        {"0x100000008", 0, "'0x100000008' - непонятное число"},
        {"8\t", 0, "'8\t' - непонятное число"},
        {"4294967304", 0, "Число '4294967304' больше 2147483647"},
        {"2147483648", 0, "Число '2147483648' больше 2147483647"},
        {"", 0, "Должна быть больше 0!"},
        {"0", 0, "Должна быть больше 0!"},
        {" 8", 125, ""},
        {"1 0 0", 10, ""},
        {"8", 125, ""},
        {"000000008", 125, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui::ScriptedMessageBoxes boxes;
        ui::Grid g;
        Fill(g, {{"f", Cp(c.text), "", "old real", "old error"}});
        std::string clock = "1000";
        std::int32_t hz = 0;
        ASSERT_TRUE(Div.CheckGrid(g, clock, &hz));
        ASSERT_EQ(Div.GetCount(), c.divisor == 0 ? 0 : 1);
        if (c.divisor == 0) {
            EXPECT_EQ(g.Cell(1, 1), Cp(c.text));
            EXPECT_EQ(g.Cell(3, 1), "old real");
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, Cp(c.box));
            EXPECT_EQ(boxes.Shown()[0].caption, "Частота 'f'"_cp);
        } else {
            EXPECT_EQ(Div.GetDivisor(0), c.divisor);
            EXPECT_EQ(g.Cell(1, 1), std::to_string(1000 / c.divisor));
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
}

// The clock field gives digits and blanks: a clock text of any other character is no clock
// ("0x100000008" was 100000008 Hz), refused as a missing one is, with its text.
TEST_F(DivTest, AClockOfOtherCharactersIsRefused) {
    for (const char* text : {"0x100000008", "1e3", "-50", "50 МГц", "1_000", "5\t", "+5"}) {
        SCOPED_TRACE(text);
        ui::ScriptedMessageBoxes boxes;
        Div.Add("old", 2, false);
        ui::Grid g;
        Fill(g, {{"x", "10", ""}});
        std::string clock = Cp(text);
        std::int32_t hz = 5;
        EXPECT_FALSE(Div.CheckGrid(g, clock, &hz));
        EXPECT_EQ(hz, 0);
        EXPECT_EQ(clock, Cp(text));
        EXPECT_EQ(Div.GetCount(), 0);
        EXPECT_EQ(g.Cell(1, 1), "10");
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text,
                  "'"_cp + Cp(text) + "' - непонятное число: в поле частоты процессора только цифры и пробелы"_cp);
        EXPECT_EQ(boxes.Shown()[0].caption, "Частота процессора"_cp);
    }
}

// The largest clock the nine places take, with what is slowest on it: a divisor of 999999999
// and its UART quarter clock of 3999999996, beyond 32 bits, kept exactly from the check to the
// VHDL's counter. A wanted frequency of any size becomes the clock; a clock text of more digits
// than the field holds is refused.
TEST_F(DivTest, TheLargestClockAndItsSlowestDividers) {
    ui::ScriptedMessageBoxes boxes;
    ui::Grid g;
    Fill(g, {{"slow", "1", ""}, {"huge", "99999999999999999999", ""}, {"z", "000000000000000000002", ""}});
    std::string clock = "999999999";
    std::int32_t hz = 0;
    ASSERT_TRUE(Div.CheckGrid(g, clock, &hz));
    // Beyond a 32-bit signed frequency: refused by its row, not taken as the clock.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Число '99999999999999999999' больше 2147483647"_cp);
    EXPECT_EQ(hz, 999999999);
    EXPECT_EQ(clock, "999999999");
    EXPECT_EQ(g.Cell(1, 2), "99999999999999999999");
    EXPECT_EQ(g.Cell(1, 3), "2");
    EXPECT_EQ(Div.GetDivisor(0), 999999999);
    EXPECT_EQ(g.Cell(3, 1), "1,000000000");
    EXPECT_EQ(g.Cell(4, 1), "0,000000");
    ASSERT_EQ(Div.GetCount(), 2);
    EXPECT_EQ(Div.GetDivisor(1), 499999999);  // both candidates are 2 in single precision: a tie keeps N
    // Above the clock but within range: the clock.
    Fill(g, {{"top", "2147483647", ""}});
    ASSERT_TRUE(Div.CheckGrid(g, clock, &hz));
    EXPECT_EQ(g.Cell(1, 1), "999999999");
    EXPECT_EQ(Div.GetDivisor(0), 1);
    Fill(g, {{"slow", "1", ""}});
    ASSERT_TRUE(Div.CheckGrid(g, clock, &hz));
    ASSERT_TRUE(Div.AddQuarter("slow"));
    EXPECT_EQ(Div.GetDivisor(Div.IndexOf("slow4")), 3999999996LL);
    Div.BuildChains();
    const std::int32_t q = Div.IndexOf("slow4");
    EXPECT_EQ(Div.GetFullDivisor(q), 3999999996LL);
    EXPECT_EQ(Div.GetDivisor(q), 4);  // chained to slow
    // The counters in VHDL: slow's counts to 499999999 in 29 bits; a quarter clock of its own
    // would count to 1999999997 in 31.
    ui::Lines memo;
    Div.WriteVhdlDeclarations(memo);
    EXPECT_NE(memo.Text().find("signal tv_st_slow : std_logic_vector(28 downto 0);"), std::string::npos) << memo.Text();
    Div.Clear();
    Div.Add("q", 3999999996LL, false);
    ui::Lines body;
    Div.WriteVhdlBody(body);
    EXPECT_NE(body.Text().find("if tv_st_q = \"1110111001101011001001111111101\""), std::string::npos) << body.Text();

    for (const char* text : {"1000000000", "99999999999", "99999999999999999999"}) {
        boxes.Clear();
        clock = text;
        hz = 5;
        EXPECT_FALSE(Div.CheckGrid(g, clock, &hz)) << text;
        EXPECT_EQ(hz, 0) << text;
        EXPECT_EQ(Div.GetCount(), 0) << text;
        ASSERT_EQ(boxes.Shown().size(), 1u) << text;
        EXPECT_EQ(boxes.Shown()[0].text, "Частота процессора "_cp + std::string(text) + " больше 999999999 Гц"_cp);
        EXPECT_EQ(boxes.Shown()[0].caption, "Частота процессора"_cp);
    }
}

TEST_F(DivTest, FixedNotationRoundsToSignificantDigits) {
    EXPECT_EQ(CDiv::FormatFixed(16.6666666, 3, 6, '.'), "16.700000");
    EXPECT_EQ(CDiv::FormatFixed(9.9996, 3, 2, '.'), "10.00");
    EXPECT_EQ(CDiv::FormatFixed(0.0123456, 3, 6, '.'), "0.012300");
    EXPECT_EQ(CDiv::FormatFixed(123456789, 3, 1, ','), "123000000,0");
    EXPECT_EQ(CDiv::FormatFixed(0, 9, 3, '.'), "0.000");
}

TEST_F(DivTest, AddRefusesATakenNameAndAddQuarterAddsOnce) {
    EXPECT_TRUE(Div.Add("x", 5, true));
    EXPECT_FALSE(Div.Add("x", 7, false));
    EXPECT_TRUE(Div.AddQuarter("x"));
    EXPECT_TRUE(Div.AddQuarter("x"));  // the quarter divider is there already
    EXPECT_FALSE(Div.AddQuarter("y"));
    ASSERT_EQ(Div.GetCount(), 2);
    EXPECT_EQ(Div.GetName(1), "x4");
    EXPECT_EQ(Div.GetDivisor(1), 20);
    EXPECT_FALSE(Div.GetOutput(1));
    EXPECT_EQ(Div.GetRow(0), 1);
    EXPECT_EQ(Div.GetRow(1), 0);  // a quarter clock has no row of the grid
    // A divider of the grid that bears the quarter's name is not taken for it.
    EXPECT_TRUE(Div.Add("z", 3, false, 7));
    EXPECT_TRUE(Div.Add("z4", 5, false, 8));
    EXPECT_FALSE(Div.AddQuarter("z"));
    EXPECT_EQ(Div.GetDivisor(Div.IndexOf("z4")), 5);
}

TEST_F(DivTest, TheQuarterClockIsTheFrequencyFollowedByFour) {
    EXPECT_EQ(schedule::QuarterClock("f"), "f4");
    const struct {
        const char* divider;
        const char* frequency;
        bool quarter;
    } cases[] = {{"f4", "f", true}, {"f", "f", false}, {"g4", "f", false}, {"ff4", "f", false},
                 {"f44", "f4", true}, {"4", "", true}, {"f5", "f", false}};
    for (const auto& c : cases)
        EXPECT_EQ(schedule::IsQuarterClockOf(c.divider, c.frequency), c.quarter) << c.divider << " " << c.frequency;
}

// The schedule hands each divider the UARTs whose quarter clock it is, then its timers.
TEST_F(DivTest, TheScheduleCollectsTheUnitsOnADivider) {
    Uarts.AddUart("a", "f", 8, "", "IRQ_a_out");
    Uarts.AddUart("b", "g", 8, "", "IRQ_b_out");
    Uarts.AddUart("c", "f", 8, "", "IRQ_c_out");
    Timers.AddTimer("t", "f4", 8, "IRQ_t");
    std::vector<schedule::SClocked> on;
    schedule::CollectClocked("f4", on);
    std::vector<std::int32_t> indexes;
    for (const auto& c : on) indexes.push_back(c.index);
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{0, 2, 0}));
    on.clear();
    schedule::CollectClocked("f", on);
    EXPECT_TRUE(on.empty());  // the divider itself drives no transmitter
}

TEST_F(DivTest, ChainsSortByDivisorAndLinkToTheNearestDividingOne) {
    struct Case {
        std::vector<std::pair<const char*, int>> dividers;
        std::vector<const char*> order;
        std::vector<int> divisors, parents;
    } cases[] = {
        {{{"x", 3}, {"y", 3}, {"z", 1}}, {"z", "y", "x"}, {1, 3, 1}, {-1, 0, 1}},
        {{{"f", 10}, {"f4", 40}}, {"f", "f4"}, {10, 4}, {-1, 0}},
        {{{"a", 6}, {"b", 4}}, {"b", "a"}, {4, 6}, {-1, -1}},
    };
    for (const auto& c : cases) {
        Div.Clear();
        for (auto& [n, d] : c.dividers) Div.Add(n, d, false);
        Div.BuildChains();
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            auto k = static_cast<std::int32_t>(i);
            EXPECT_EQ(Div.GetName(k), c.order[i]);
            EXPECT_EQ(Div.GetDivisor(k), c.divisors[i]) << c.order[i];
            EXPECT_EQ(Div.GetParent(k), c.parents[i]) << c.order[i];
        }
        if (c.order[1] == std::string("f4")) {
            EXPECT_EQ(Div.GetFullDivisor(1), 40);  // the simulator's ratio
        }
    }
}

TEST_F(DivTest, CounterBitsHoldTheValueInAtLeastTwoBits) {
    std::pair<std::int64_t, std::int32_t> cases[] = {{-5, 2},         {0, 2},          {3, 2},
                                                      {4, 3},          {8, 4},          {255, 8},
                                                      {256, 9},        {2147483647, 31}, {2147483648LL, 32},
                                                      {3999999996LL, 32}};
    for (auto [n, bits] : cases) EXPECT_EQ(CDiv::CounterBits(n), bits) << n;
}

// A divided clock first rises where the hardware's does after the reset, then every full
// divisor; a tick reaches the clock after its edge. The steps are those GHDL shows for twelve
// dividers of the ratios 1 to 12 and one of 4 more, chained as the link chains them: fed by
// another divided clock, a divider already counts the reset's last edge.
TEST_F(DivTest, DividersFirstTickWhereTheHardwaresClocksRise) {
    struct SCase {
        std::vector<int> ratios;
        std::vector<std::int64_t> first;  // in the order of the ratios, which is the link's
    } cases[] = {
        {{1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 1, 2, 1, 1, 3, 2, 4, 1, 5, 3, 6, 2}},
        {{2}, {2}},  // fed by the processor clock, held at the reset's last edge
        {{4}, {3}},
        {{3}, {2}},
    };
    for (const SCase& c : cases) {
        Div.Clear();
        for (std::size_t i = 0; i < c.ratios.size(); ++i) Div.Add("d" + std::to_string(i), c.ratios[i], false);
        Div.BuildChains();
        for (std::size_t i = 0; i < c.ratios.size(); ++i)
            EXPECT_EQ(Div.FirstTick(static_cast<std::int32_t>(i)), c.first[i]) << c.ratios.size() << " " << c.ratios[i];
    }
}

// Ticks reach timers by their divider's name. Chained to the ratio 1, the ratio 2 ticks at the
// steps 1, 3, 5, ..., the ratio 3 at 2, 5, 8; the tick after the store finds the count held.
TEST_F(DivTest, TickPassesTicksEveryFullDivisorSteps) {
    Ports.Add(CPort("t2", 8, {.input = true, .output = true, .system = true}));
    Ports.Add(CPort("t3", 8, {.input = true, .output = true, .system = true}));
    Timers.AddTimer("t2", "two", 8, "IRQ_t2");
    Timers.AddTimer("t3", "three", 8, "IRQ_t3");
    Ports.Write(0, 200);
    Ports.Write(1, 200);
    Div.Add("three", 3, false);
    Div.Add("two", 2, false);
    Div.Add("idle", 1, false);
    Div.BuildChains();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> counts;
    for (int step = 1; step <= 9; ++step) {
        Div.Tick();
        counts.emplace_back(Ports.At(0).GetInputValue(), Ports.At(1).GetInputValue());
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {1, 1}, {1, 2}, {2, 2}, {2, 2}, {3, 3}, {3, 3}, {4, 3}, {4, 4}, {5, 4}};
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(Div.GetStepCount(), 9);
}

// A check after the compile rebuilds the list; the simulator then ticks the new list at once.
TEST_F(DivTest, TickFollowsADividerListRebuiltAfterTheLink) {
    Ports.Add(CPort("t", 8, {.input = true, .output = true, .system = true}));
    Timers.AddTimer("t", "f", 8, "IRQ_t");
    Ports.Write(0, 200);
    Div.Add("f", 4, false);
    Div.BuildChains();
    Div.Tick();
    Div.Clear();
    Div.Add("f", 1, false);
    Div.Tick();
    Div.Tick();
    EXPECT_EQ(Ports.At(0).GetInputValue(), 2u);
}
