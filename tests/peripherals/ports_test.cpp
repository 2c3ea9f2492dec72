#include "core/Ccommandforth.h"
#include "fixture.h"
#include "peripherals/CportsView.h"
#include "peripherals/CtimersView.h"
#include "peripherals/CuartView.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"

using PortsTest = tvrtest::PeripheralsTest;

TEST_F(PortsTest, MaskKeepsTheLowWidthBitsAndAllBitsForWidthsZeroAndThirtyTwo) {
    struct Case {
        std::int32_t width;
        std::uint32_t in, kept;
    } cases[] = {
        {8, 0x1FF, 0xFF},        {1, 0xFFFFFFFF, 1},      {31, 0xFFFFFFFF, 0x7FFFFFFF},
        {32, 0xFFFFFFFF, 0xFFFFFFFF}, {0, 0x12345678, 0x12345678},
        // Widths the record should never get still give a defined mask.
        {-1, 0xFFFFFFFF, 0xFFFFFFFF >> 1}, {33, 0xFFFFFFFF, 0xFFFFFFFF >> 31},
    };
    for (const auto& c : cases) {
        CPort p("p", c.width, {.input = true, .output = true});
        EXPECT_TRUE(p.SetInput(c.in));
        EXPECT_TRUE(p.SetOutput(c.in));
        EXPECT_EQ(p.GetInputValue(), c.kept) << c.width;
        EXPECT_EQ(p.GetOutputRegister(), c.kept) << c.width;
    }
}

TEST_F(PortsTest, ValueIsTheInputWhenThereIsOneElseTheOutputRegister) {
    CPort in("i", 8, {.input = true}), out("o", 8, {.output = true});
    EXPECT_FALSE(in.SetOutput(5));  // stored all the same, but not readable
    EXPECT_EQ(in.GetOutput(), 0u);
    in.SetInput(7);
    EXPECT_EQ(in.GetValue(), 7u);
    EXPECT_FALSE(out.SetInput(9));
    out.SetOutput(3);
    EXPECT_EQ(out.GetValue(), 3u);
}

TEST_F(PortsTest, ReadAndWriteByDataAddressAfterTheRamCells) {
    Ports.Add(CPort("A", 8, {.input = true, .output = true}));
    Ports.Add(CPort("B", 8, {.output = true}));
    Ports.SetAddressing(7, 3);
    Ports.Write(3, 5);     // A
    Ports.SetInput(3, 0x1FF);
    Ports.Write(4, 0x42);  // B
    Ports.Write(2, 1);     // RAM, not a port
    Ports.Write(5, 1);     // beyond the last port
    EXPECT_EQ(Ports.Read(3), 0xFFu);  // an input port reads its input
    EXPECT_EQ(Ports.Read(4), 0x42u);
    EXPECT_EQ(Ports.Read(2), 0u);
    EXPECT_EQ(Ports.Read(5), 0u);
    EXPECT_EQ(Ports.Read(0xFFFFFFFF), 0u);
    std::uint32_t v = 0;
    ASSERT_TRUE(Ports.GetOutput("A", v));
    EXPECT_EQ(v, 5u);
    v = 99;
    EXPECT_FALSE(Ports.GetValue("C", v));
    EXPECT_EQ(v, 99u);

    Alu.SetFormat(false, 4);
    EXPECT_EQ(Ports.Read(3), 0xFu);  // masked to the data width
}

TEST_F(PortsTest, CodeIsAnAddressCommandOfBasePlusIndex) {
    Ports.Add(CPort("A", 8, {.input = true}));
    Ports.Add(CPort("B", 8, {.input = true}));
    Ports.SetAddressing(6, 10);
    CCommandForth code = Ports.GetCode("B");
    EXPECT_EQ(code.GetText(), "B");
    ASSERT_EQ(code.GetCommandCount(), 1);
    const CCommand& c = code.GetCommands()[0];
    EXPECT_EQ(c.GetMnemonic(), "ADDRESS");
    EXPECT_EQ(c.GetOpcode(), 6);
    EXPECT_EQ(c.GetOperand(), 11);
    EXPECT_EQ(c.GetSize(), 2);
    EXPECT_EQ(Ports.GetCode("C").GetCommandCount(), 0);
}

TEST_F(PortsTest, RemovingAPortMovesOnlyThePortsBehindIt) {
    // P, Q, then the interrupt-enable ports; dropping them never moves P or Q.
    for (const char* n : {"P", "Q", "irq_en", "irq_en_low"}) Ports.Add(CPort(n, 1, {.input = true, .output = true}));
    Ports.MarkUsed("irq_en_low");
    Ports.MarkUsed("nothing");
    EXPECT_FALSE(Ports.IsUsed("irq_en"));
    EXPECT_TRUE(Ports.IsUsed("irq_en_low"));
    EXPECT_FALSE(Ports.IsUsed("absent"));
    Ports.Remove("irq_en");
    Ports.Remove("absent");
    ASSERT_EQ(Ports.GetCount(), 3);
    EXPECT_EQ(Ports.IndexOf("P"), 0);
    EXPECT_EQ(Ports.IndexOf("Q"), 1);
    EXPECT_EQ(Ports.IndexOf("irq_en_low"), 2);
    EXPECT_FALSE(Ports.Has("irq_en"));
}

TEST_F(PortsTest, ResetZeroesValuesAndKeepsUseCounts) {
    Ports.Add(CPort("A", 8, {.input = true, .output = true}));
    Ports.MarkUsed("A");
    Ports.Write(0, 5);
    Ports.SetInputByName("A", 6);
    Ports.Reset();
    EXPECT_EQ(Ports.At(0).GetInputValue(), 0u);
    EXPECT_EQ(Ports.At(0).GetOutputRegister(), 0u);
    EXPECT_TRUE(Ports.IsUsed("A"));
}

TEST_F(PortsTest, ViewShowsAddressesNamesAndValuesInHexadecimal) {
    ui::Grid grid(CPortsView::kColCount, 1);
    Ports.ShowInGrid(&grid);
    EXPECT_EQ(grid.RowCount(), 1);  // empty list: the header row only

    Ports.Add(CPort("io", 8, {.input = true, .output = true}));
    Ports.Add(CPort("o", 12, {.output = true}));
    Ports.Add(CPort("i", 4, {.input = true}));
    Ports.SetAddressing(0, 0x1A);
    Ports.ShowInGrid(&grid);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.Cell(0, 1), "1A");
    EXPECT_EQ(grid.Cell(1, 2), "o");
    EXPECT_EQ(grid.Cell(2, 2), "");     // no input
    EXPECT_EQ(grid.Cell(3, 2), "000");  // 12 bits: three digits
    EXPECT_EQ(grid.Cell(3, 3), "");     // no output

    Ports.Write(0x1A, 5);
    Ports.SetInput(0x1A, 0xAB);
    Ports.Write(0x1C, 9);  // input-only: nothing to show
    Ports.RefreshGrid();
    EXPECT_EQ(grid.Cell(2, 1), "AB");
    EXPECT_EQ(grid.Cell(3, 1), "05");
    EXPECT_EQ(grid.Cell(2, 3), "0");
    EXPECT_EQ(grid.Cell(3, 3), "");

    // A shorter list leaves the rows of the old one alone.
    Ports.Remove("i");
    Ports.RefreshGrid();
    EXPECT_EQ(grid.Cell(2, 3), "0");
}

TEST_F(PortsTest, InputGridListsTheInputPortsOnly) {
    ui::Grid grid(3, 5);
    Ports.FillInputGrid(grid);
    EXPECT_EQ(grid.RowCount(), 1);
    Ports.Add(CPort("o", 8, {.output = true}));
    Ports.Add(CPort("i", 8, {.input = true, .system = true}));
    Ports.SetAddressing(0, 2);
    Ports.SetInput(3, 0x3C);
    Ports.FillInputGrid(grid);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 1), "3");
    EXPECT_EQ(grid.Cell(1, 1), "i");
    EXPECT_EQ(grid.Cell(2, 1), "3C");
}

TEST_F(PortsTest, AStoreReachesTheTimerAndTheUartOfThatName) {
    Ports.Add(CPort("t", 8, {.input = true, .output = true, .system = true}));
    Ports.Add(CPort("u", 8, {.output = true, .system = true}));
    Timers.AddTimer("t", "f", 8, "IRQ_t");
    Uarts.AddUart("u", "f", 8, "", "IRQ_u_out");
    ui::Grid tg(CTimersView::kColCount, 1), ug(CUartsView::kColCount, 1);
    Timers.ShowInGrid(&tg);
    Uarts.ShowInGrid(&ug);
    Ports.Write(0, 3);
    Ports.Write(1, 0x55);
    Timers.RefreshGrid();
    Uarts.RefreshGrid();
    EXPECT_EQ(tg.Cell(1, 1), "счёт"_cp);
    EXPECT_EQ(ug.Cell(1, 1), "передача"_cp);
}

// What a store drives is looked up by name once, and again after the list or the units
// changed: a UART declared after a store, ports that move up when one before them is removed.
TEST_F(PortsTest, AStoreDrivesTheUnitsAsTheListAndTheUnitsStandNow) {
    Ports.Add(CPort("p", 8, {.output = true}));
    Ports.Add(CPort("u", 8, {.output = true, .system = true}));
    Ports.Add(CPort("t", 8, {.input = true, .output = true, .system = true}));
    Ports.Write(1, 0x55);  // no UART of that name yet
    Uarts.AddUart("u", "f", 8, "", "IRQ_u_out");
    EXPECT_EQ(Uarts.At(0).step, -1);
    Ports.Write(1, 0x55);
    EXPECT_EQ(Uarts.At(0).step, 0);
    Timers.AddTimer("t", "f", 8, "IRQ_t");
    Ports.Remove("p");  // u at 0, t at 1
    Ports.Write(1, 3);
    EXPECT_TRUE(Timers.At(0).running);
    EXPECT_EQ(Ports.At(1).GetInputValue(), 1u);  // the store restarts the count at 1
    EXPECT_EQ(Ports.At(0).GetOutput(), 0x55u);
}

// A run of commands alone makes only the stores that leave the interrupt table and the
// dividers' clock alone: into a plain port, a UART's, a timer's of a period other than 0 (after
// the mask); not a period of 0, which clears the timer's request at the next edge, nor a mask's,
// which may let a held-back request start.
TEST_F(PortsTest, QuietStoresLeaveTheInterruptsAndTheClockAlone) {
    Ports.Add(CPort("p", 8, {.output = true}));
    Ports.Add(CPort("u", 8, {.output = true, .system = true}));
    Ports.Add(CPort("t", 4, {.input = true, .output = true, .system = true}));
    Ports.Add(CPort(CIRQ::kEnablePort, 1, {.input = true, .output = true, .system = true}));
    Uarts.AddUart("u", "f", 8, "", "IRQ_u_out");
    Timers.AddTimer("t", "f", 4, "IRQ_t");
    Ports.SetAddressing(7, 2);
    const struct {
        std::uint32_t address, value;
        std::int32_t port;
    } cases[] = {{2, 9, 0}, {3, 9, 1}, {4, 3, 2}, {4, 0x10, -1}, {4, 0, -1}, {5, 1, -1}, {1, 5, -1}, {6, 5, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Ports.QuietStore(c.address, c.value), c.port) << c.address << " " << c.value;
}

TEST_F(PortsTest, ACopyIsIndependentAndCarriesTheList) {
    Ports.Add(CPort("i", 8, {.input = true}));
    CPorts copy = Ports;
    copy.SetInput(0, 7);
    EXPECT_EQ(Ports.Read(0), 0u);
    Ports = copy;
    EXPECT_EQ(Ports.Read(0), 7u);
}
