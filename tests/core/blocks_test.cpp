// The blocks' table: the processor's resets reach the blocks their rows say. The debugger's
// close leaves the interrupt flags (the views keep them), QUIT's clock clears them as well,
// the ports' part leaves the stacks and the interrupts to QUIT.
#include <gtest/gtest.h>

#include "system/Blocks.h"
#include "support/ResetModels.h"

namespace {

struct BlocksReset : ::testing::Test {
    void SetUp() override {
        tvrtest::ResetModels();
        Alu.SetFormat(false, 8);
        StackData.SetWidth(8);
        StackReturn.SetWidth(8);
        Ports.Add(CPort("u", 8, {.output = true, .system = true}));
        Ports.Add(CPort("t", 8, {.input = true, .output = true, .system = true}));
        Uarts.AddUart("u", "f", 8, "", "IRQ_u_out");
        Timers.AddTimer("t", "f", 8, "IRQ_t");
        Irq.Add("IRQ_t", 1);
        Ports.Write(0, 0x55);  // the UART sends
        Ports.Write(1, 3);     // the timer counts
        Irq.SetPending(0, true);
        StackData.Step(EOp::Address, 0, 7, 0, 0, false);
        StackReturn.Push(5, 0);
    }
    void TearDown() override { tvrtest::ResetModels(); }
};

TEST_F(BlocksReset, EachResetReachesTheBlocksItsRowsName) {
    struct Case {
        blocks::EReset why;
        bool stacks, interrupts;  // whether they start again; the ports and their units always do
    };
    for (const Case c : {Case{blocks::EReset::kStop, true, false}, Case{blocks::EReset::kQuit, true, true},
                         Case{blocks::EReset::kPorts, false, false}}) {
        SetUp();
        ASSERT_GE(Uarts.At(0).step, 0);
        ASSERT_TRUE(Timers.At(0).running);
        blocks::Reset(c.why);
        const int why = static_cast<int>(c.why);
        EXPECT_EQ(StackData.GetTop() == 0, c.stacks) << why;
        EXPECT_EQ(StackReturn.GetTop() == 0, c.stacks) << why;
        EXPECT_EQ(!Irq.IsPending(0), c.interrupts) << why;
        EXPECT_EQ(Ports.At(0).GetOutput(), 0u) << why;
        EXPECT_EQ(Ports.At(1).GetOutput(), 0u) << why;
        EXPECT_EQ(Uarts.At(0).step, -1) << why;
        EXPECT_FALSE(Timers.At(0).running) << why;
    }
}

// The control unit's reset is the debugger's close; the ports' reset is their part.
TEST_F(BlocksReset, TheControlUnitAndThePortsResetThroughTheTable) {
    Yy.Reset();
    EXPECT_EQ(StackData.GetTop(), 0u);
    EXPECT_TRUE(Irq.IsPending(0));
    EXPECT_EQ(Uarts.At(0).step, -1);
    SetUp();
    Ports.Reset();
    EXPECT_EQ(StackData.GetTop(), 7u);
    EXPECT_FALSE(Timers.At(0).running);
}

}  // namespace
