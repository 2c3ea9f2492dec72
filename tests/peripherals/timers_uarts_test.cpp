#include <string>
#include <vector>

#include "fixture.h"
#include "peripherals/CtimersView.h"
#include "peripherals/CuartView.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"

namespace {

using tvrtest::PeripheralsTest;

class TimerTest : public PeripheralsTest {
protected:
    // A timer "t" of the given width on the divider "f" (ratio 1), its port at data address 0.
    void Make(std::int32_t width, bool withSource = true) {
        Ports.Add(CPort("t", width, {.input = true, .output = true, .system = true}));
        Timers.AddTimer("t", "f", width, "IRQ_t");
        if (withSource) Irq.Add("IRQ_t", 1);
        Div.Add("f", 1, false);
        Div.BuildChains();
    }
    std::uint32_t Count() const { return Ports.At(0).GetInputValue(); }
    // The counts read after each of n ticks, and whether the interrupt became pending at each.
    std::string Run(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            Div.Tick();
            s += std::to_string(Count());
            if (Irq.GetSourceCount() && Irq.IsPending(0)) {
                s += '!';
                Irq.SetPending(0, false);
            }
            s += ' ';
        }
        return s;
    }
};

using UartTest = TimerTest;

}  // namespace

// The count runs 1, 2, ..., P and back to 1, where the request is latched; it becomes pending
// at the next clock. The tick in the clock after a store finds the count held at 1.
TEST_F(TimerTest, CountsFromOneToThePeriodAndRequestsAsItStartsAgain) {
    Make(8);
    EXPECT_EQ(Run(2), "1 1 ");  // period 0: stopped at 1
    Ports.Write(0, 3);
    EXPECT_EQ(Run(8), "1 2 3 1 2! 3 1 2! ");
}

// A new period restarts the count at 1, so that the count never passes the period.
TEST_F(TimerTest, AStoreOfZeroStopsAndANewPeriodRestartsTheCount) {
    Make(8);
    ui::Grid view(CTimersView::kColCount, 1);
    Timers.ShowInGrid(&view);
    EXPECT_EQ(view.Cell(1, 1), "");
    Ports.Write(0, 10);
    Run(4);
    Timers.RefreshGrid();
    EXPECT_EQ(view.Cell(1, 1), "счёт"_cp);
    EXPECT_EQ(Count(), 4u);
    Ports.Write(0, 20);
    EXPECT_EQ(Count(), 1u);
    Ports.Write(0, 0);
    Timers.RefreshGrid();
    EXPECT_EQ(view.Cell(1, 1), "");
    EXPECT_EQ(Run(2), "1 1 ");
}

// A store of 0 clears the request latch only after its clock's edge: a request that the tick
// before latched still becomes pending.
TEST_F(TimerTest, AStoreOfZeroClearsTheRequestAfterTheEdge) {
    Make(8);
    Ports.Write(0, 1);
    EXPECT_EQ(Run(2), "1 1 ");
    Ports.Write(0, 0);
    EXPECT_EQ(Run(2), "1! 1 ");
}

TEST_F(TimerTest, WithoutItsSourceTheTimerCountsAndRaisesNothing) {
    Make(8, false);
    Ports.Write(0, 2);
    EXPECT_EQ(Run(3), "1 2 1 ");
}

TEST_F(TimerTest, ResetStopsAndCountsFromOne) {
    Make(8);
    Ports.Write(0, 2);
    Run(1);
    Ports.Reset();
    ui::Grid view(CTimersView::kColCount, 1);
    Timers.ShowInGrid(&view);
    EXPECT_EQ(view.Cell(1, 1), "");
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Run(1), "1 ");  // the reset zeroed the period
}

TEST_F(TimerTest, TwoTimersOnOneDividerTickTogether) {
    Make(8);
    Ports.Add(CPort("t2", 8, {.input = true, .output = true, .system = true}));
    Timers.AddTimer("t2", "f", 8, "IRQ_t2");
    Ports.Write(0, 9);
    Ports.Write(1, 9);
    Run(3);
    EXPECT_EQ(Ports.At(1).GetInputValue(), 3u);
    Timers.OnClockTick("f");  // by name, as the dividers' callers may
    EXPECT_EQ(Ports.At(1).GetInputValue(), 4u);
    Timers.OnClockTick("g");
    EXPECT_EQ(Ports.At(1).GetInputValue(), 4u);
}

// A divider check after the compile may leave a timer on a clock the dividers no longer hold:
// its ticks by name still count.
TEST_F(TimerTest, ATimerOnAClockTheDividersDoNotHoldStillCounts) {
    Make(8);
    Div.Clear();
    Ports.Write(0, 9);
    Timers.OnClockTick("f");
    Timers.OnClockTick("f");
    EXPECT_EQ(Count(), 3u);  // 1 from the store
}

// A frame takes width + 3 quarter ticks (start bit, data bits, stop bit); the next tick
// drops the end pulse, whose falling edge requests the interrupt, pending at the clock after.
TEST_F(UartTest, ATransmissionRequestsWidthPlusFourQuarterTicksAfterTheStore) {
    Ports.Add(CPort("u", 8, {.output = true, .system = true}));
    Uarts.AddUart("u", "f", 8, "", "IRQ_u_out");
    Irq.Add("IRQ_u_out", 2);
    Div.Add("f", 3, false);
    Div.AddQuarter("f");
    Div.BuildChains();
    ui::Grid view(CUartsView::kColCount, 1);
    Uarts.ShowInGrid(&view);
    ASSERT_EQ(view.RowCount(), 2);
    EXPECT_EQ(view.Cell(0, 1), "u");
    Ports.Write(0, 0x41);
    std::vector<int> endedAt;
    std::string line;
    for (int tick = 1; tick <= 14; ++tick) {
        for (int k = 0; k < 12; ++k) Div.Tick();  // 12 steps: one tick of the quarter clock
        line += Uarts.TxLine(0) ? '1' : '0';
        if (Irq.IsPending(0)) {
            endedAt.push_back(tick);
            Irq.SetPending(0, false);
        }
        if (tick == 11) {
            Uarts.RefreshGrid();
            EXPECT_EQ(view.Cell(1, 1), "передача"_cp);
        }
    }
    EXPECT_EQ(line, "01000001011111");  // 0x41 from its lowest bit between start and stop
    EXPECT_EQ(endedAt, std::vector<int>{12});
    Uarts.RefreshGrid();
    EXPECT_EQ(view.Cell(1, 1), "");
}

// Only the quarter clock advances a frame; a store during one, or while its end pulse holds
// the transmitter, starts none; a receive-only UART sends nothing.
TEST_F(UartTest, OnlyTheQuarterClockAdvancesAndAFrameRunsToItsEnd) {
    Uarts.AddUart("a", "f", 2, "", "IRQ_a_out");
    Uarts.AddUart("b", "f", 2, "IRQ_b_in", "");
    Irq.Add("IRQ_a_out", 1);
    Uarts.OnPortWrite("a");
    Uarts.OnPortWrite("b");
    Uarts.OnClockTick("f");  // the divider itself: nothing
    EXPECT_EQ(Uarts.At(0).step, 0);
    Uarts.OnClockTick("f4");
    Uarts.OnClockTick("f4");
    EXPECT_EQ(Uarts.At(0).step, 2);
    EXPECT_EQ(Uarts.At(1).step, -1);
    Uarts.OnPortWrite("a");
    Uarts.OnClockTick("f4");
    Uarts.OnClockTick("f4");
    EXPECT_EQ(Uarts.At(0).step, 4);  // the stop bit
    Uarts.OnClockTick("f4");         // the end pulse
    Uarts.OnPortWrite("a");
    Uarts.OnClockTick("f4");
    EXPECT_EQ(Uarts.At(0).step, -1);
    Div.Tick();  // the edge after the request
    EXPECT_TRUE(Irq.IsPending(0));
    Uarts.Reset();
    EXPECT_EQ(Uarts.At(0).step, -1);
}

TEST_F(UartTest, ARequestWhileTheHandlerRunsWaitsForItsReturn) {
    Uarts.AddUart("a", "f", 1, "", "IRQ_a_out");
    Irq.Add("IRQ_a_out", 1);
    Irq.SetPending(0, true);
    std::uint32_t v;
    Irq.Accept(v, true);
    Uarts.OnPortWrite("a");
    for (int i = 0; i < 5; ++i) Uarts.OnClockTick("f4");
    EXPECT_EQ(Uarts.At(0).step, -1);
    Div.Tick();
    EXPECT_FALSE(Irq.IsPending(0));
    Irq.EndInterrupt(1);
    Div.Tick();
    EXPECT_FALSE(Irq.IsPending(0));  // the edge of the return's clock still sees it run
    Div.Tick();
    EXPECT_TRUE(Irq.IsPending(0));
}

TEST_F(UartTest, WithoutUartsTheViewKeepsItsHeaderRow) {
    ui::Grid view(CUartsView::kColCount, 1);
    Uarts.ShowInGrid(&view);
    EXPECT_EQ(view.RowCount(), 1);
    Uarts.OnPortWrite("x");
    Uarts.OnClockTick("x4");
    Uarts.RefreshGrid();
    EXPECT_EQ(view.RowCount(), 1);
}
