#include "core/Ccommandforth.h"
#include "core/Cfunction.h"
#include "fixture.h"
#include "peripherals/CirqView.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"

namespace {

using tvrtest::PeripheralsTest;

class IrqTest : public PeripheralsTest {
protected:
    // Sources by name and priority, with vectors 100 + index.
    void Declare(std::initializer_list<std::pair<const char*, int>> sources) {
        int i = 0;
        for (auto& [name, prio] : sources) {
            Irq.Add(name, prio);
            Irq.SetVector(name, 100u + static_cast<std::uint32_t>(i++));
        }
    }
    std::int32_t Take() {
        std::uint32_t v = 0;
        return Irq.Accept(v, true);
    }
};

}  // namespace

TEST_F(IrqTest, ClassesCountByPriority) {
    Declare({{"a", 0}, {"b", 9}, {"c", 10}, {"d", 99}, {"a", 3}});
    EXPECT_EQ(Irq.GetSourceCount(), 5);  // a repeated name makes a further source
    EXPECT_EQ(Irq.CountHigh(), 3);
    EXPECT_EQ(Irq.CountLow(), 2);
    EXPECT_TRUE(Irq.Has("c"));
    EXPECT_FALSE(Irq.Has("C"));
}

TEST_F(IrqTest, EqualPrioritiesGoInDeclarationOrderAndDoNotInterruptEachOther) {
    Declare({{"A", 5}, {"B", 5}});
    Irq.SetPending(1, true);
    Irq.SetPending(0, true);
    std::uint32_t vector = 0;
    EXPECT_EQ(Irq.Accept(vector, true), 1);
    EXPECT_EQ(vector, 100u);
    EXPECT_TRUE(Irq.IsRunning(0));
    EXPECT_FALSE(Irq.IsPending(0));
    EXPECT_EQ(Take(), 0);  // B waits for A's return
    Irq.EndInterrupt(1);
    EXPECT_EQ(Irq.Accept(vector, true), 2);
    EXPECT_EQ(vector, 101u);
}

TEST_F(IrqTest, OnlyAStrictlyMoreUrgentSourceInterruptsAndHandlersNest) {
    Declare({{"p5", 5}, {"p4", 4}, {"q5", 5}, {"p7", 7}});
    Irq.SetPending(0, true);
    EXPECT_EQ(Take(), 1);
    Irq.SetPending(2, true);
    Irq.SetPending(3, true);
    EXPECT_EQ(Take(), 0);  // equal and lower urgency wait
    Irq.SetPending(1, true);
    EXPECT_EQ(Take(), 2);  // priority 4 interrupts the priority-5 handler
    EXPECT_EQ(Irq.LowestRunningPriority(), 4);
    Irq.EndInterrupt(2);
    EXPECT_EQ(Irq.LowestRunningPriority(), 5);  // the interrupted handler still runs
    EXPECT_EQ(Take(), 0);
    Irq.EndInterrupt(1);
    EXPECT_EQ(Take(), 3);
}

TEST_F(IrqTest, LookAheadAnswersLikeTheCommitAndChangesNothing) {
    Declare({{"a", 3}, {"b", 1}});
    Irq.SetPending(0, true);
    Irq.SetPending(1, true);
    std::uint32_t peek = 7, vector = 0;
    EXPECT_EQ(Irq.Accept(peek, false), 2);
    EXPECT_TRUE(Irq.IsPending(1));
    EXPECT_FALSE(Irq.IsRunning(1));
    EXPECT_EQ(Irq.Accept(vector, true), 2);
    EXPECT_EQ(peek, vector);
}

TEST_F(IrqTest, WithoutSourcesNothingStartsAndEveryTagIsIgnored) {
    std::uint32_t vector = 42;
    EXPECT_EQ(Irq.Accept(vector, true), 0);
    EXPECT_EQ(vector, 42u);  // untouched
    EXPECT_EQ(Irq.LowestRunningPriority(), 10000);
    for (int tag : {-1, 0, 1, 5}) Irq.EndInterrupt(tag);
    Irq.SetPending(0, true);
    Irq.Raise("x", true);
    EXPECT_EQ(Irq.Accept(vector, true), 0);
}

TEST_F(IrqTest, TagZeroAndOutOfRangeTagsChangeNoFlag) {
    Declare({{"a", 1}});
    Irq.SetPending(0, true);
    Take();
    Irq.EndInterrupt(0);
    Irq.EndInterrupt(2);
    EXPECT_TRUE(Irq.IsRunning(0));
}

TEST_F(IrqTest, RaisePassesOverARunningSourceAndResetClearsEverything) {
    Declare({{"a", 1}, {"a", 2}});
    Irq.Raise("a", true);
    EXPECT_TRUE(Irq.IsPending(0));
    Take();
    Irq.Raise("a", true);  // the first runs: the second source of that name takes it
    EXPECT_TRUE(Irq.IsPending(1));
    Irq.Raise("nobody", true);
    Irq.SetPending(0, true);  // the inputs dialog may mark a running source pending
    EXPECT_TRUE(Irq.IsPending(0));
    EXPECT_TRUE(Irq.IsRunning(0));
    Irq.Reset();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Irq.IsPending(i));
        EXPECT_FALSE(Irq.IsRunning(i));
    }
    EXPECT_EQ(Irq.GetVector(0), 101u);  // vectors stay (the second SetVector of "a" found the first)
}

// irq_en holds back every source while its register is 1, irq_en_low the low class; the most
// urgent request, once masked, holds back the rest. Each port reads back its register.
TEST_F(IrqTest, MasksHoldBackTheirClassAndReadBack) {
    Ports.Add(CPort("irq_en", 1, {.input = true, .output = true, .system = true}));
    Ports.Add(CPort("irq_en_low", 1, {.input = true, .output = true, .system = true}));
    Ports.SetAddressing(0, 0);
    Declare({{"high", 3}, {"low", 12}});
    Irq.SetPending(1, true);
    Ports.Write(1, 1);
    EXPECT_EQ(Ports.Read(1), 1u);
    EXPECT_EQ(Take(), 0);
    Irq.SetPending(0, true);
    EXPECT_EQ(Take(), 1);  // the high class is not masked by irq_en_low
    Irq.EndInterrupt(1);
    Ports.Write(0, 1);
    Ports.Write(1, 0);
    EXPECT_EQ(Ports.Read(0), 1u);
    EXPECT_EQ(Take(), 0);
    Ports.Write(0, 0);
    EXPECT_EQ(Take(), 2);
}

// A pin's edge reaches its latch in the clock after it rises; the latch becomes pending at the
// next edge at which the handler does not run (not that of the clock of its return). An edge
// while the request is pending is lost.
TEST_F(IrqTest, APinsRequestWaitsForItsHandlerAndIsLostWhilePending) {
    Declare({{"a", 5}});
    auto clock = [](int n) {
        for (int k = 0; k < n; ++k) Div.Tick();
    };
    Irq.PinEdge("a");
    clock(1);
    EXPECT_FALSE(Irq.IsPending(0));
    clock(1);
    EXPECT_EQ(Take(), 1);
    Irq.PinEdge("a");
    clock(2);
    EXPECT_FALSE(Irq.IsPending(0));
    Irq.EndInterrupt(1);
    clock(1);
    EXPECT_FALSE(Irq.IsPending(0));
    clock(1);
    EXPECT_TRUE(Irq.IsPending(0));
    Irq.PinEdge("a");
    clock(2);
    EXPECT_EQ(Take(), 1);
    Irq.EndInterrupt(1);
    clock(2);
    EXPECT_FALSE(Irq.IsPending(0));
}

TEST_F(IrqTest, ResolvingDropsSourcesWithoutAHandlerAndRenumbersTheRest) {
    auto body = [] { return std::vector<CCommandForth>{CCommandForth("RETURN", 2, "")}; };
    Rom.AddFunction(CFunction("main", body()));
    Rom.AddFunction(CFunction("IRQ_b", body()));
    Rom.AddFunction(CFunction("IRQ_x_in", body()));
    Irq.Add("IRQ_a", 1);  // no handler
    Irq.Add("IRQ_b", 2);
    Irq.Add("IRQ_x_in", 3);
    Irq.Add("IRQ_c", 4);  // no handler
    Irq.Add("IRQ_x_in", 5);  // a port "x_in" and a UART "x" name one handler
    Irq.ResolveVectors();
    ASSERT_EQ(Irq.GetSourceCount(), 3);
    EXPECT_EQ(Irq.GetName(0), "IRQ_b");
    EXPECT_EQ(Irq.GetVector(0), Rom.FindFunctionAddress("IRQ_b"));
    EXPECT_EQ(Irq.GetVector(1), Rom.FindFunctionAddress("IRQ_x_in"));
    EXPECT_EQ(Irq.GetVector(2), Rom.FindFunctionAddress("IRQ_x_in"));  // not left at 0
    EXPECT_NE(Irq.GetVector(2), 0u);
}

TEST_F(IrqTest, ViewShowsNameStateAndPriority) {
    ui::Grid grid(CIRQView::kColCount, 1);
    Irq.ShowInGrid(&grid);
    EXPECT_EQ(grid.RowCount(), 1);
    Declare({{"a", 3}, {"b", 12}});
    Irq.SetPending(1, true);
    Irq.ShowInGrid(&grid);
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.Cell(0, 2), "b");
    EXPECT_EQ(grid.Cell(1, 2), "активное"_cp);
    EXPECT_EQ(grid.Cell(2, 2), "12");
    Take();
    Irq.SetPending(1, true);
    Irq.RefreshGrid();
    EXPECT_EQ(grid.Cell(1, 1), "");
    EXPECT_EQ(grid.Cell(1, 2), "выполн."_cp);  // running is shown before pending

    ui::Grid state(2, 1);
    Irq.FillStateGrid(state);
    ASSERT_EQ(state.RowCount(), 3);
    EXPECT_EQ(state.Cell(0, 2), "b");
    EXPECT_EQ(state.Cell(1, 1), "");
    EXPECT_EQ(state.Cell(1, 2), "активное"_cp);  // pending; running is not shown there
}
