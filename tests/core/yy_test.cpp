// The control unit's clock: hand-assembled programs, one Step at a time, with the state of
// the stacks, the RAM, the ports and the interrupts checked after each clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/Calu.h"
#include "core/Cfunction.h"
#include "core/Cprogram.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "support/ResetModels.h"
#include "ui/MessageBox.h"

namespace {

// Every primitive takes the opcode of its place in the table.
std::int32_t OpcodeOf(const std::string& name) { return static_cast<std::int32_t>(OpFromName(name)); }

bool IsTwoWords(const std::string& name) {
    return name == "ADDRESS" || name == "CONSTANT" || name == "JMP" || name == "JZ" || name == "CALL";
}

struct Cmd {
    std::string name;
    std::int32_t operand = 0;
};

CFunction Assemble(const std::string& fname, const std::vector<Cmd>& cmds) {
    std::vector<CCommandForth> body;
    for (const Cmd& c : cmds) {
        if (IsTwoWords(c.name))
            body.emplace_back(c.name, OpcodeOf(c.name), c.operand, "");
        else
            body.emplace_back(c.name, OpcodeOf(c.name), "");
    }
    return CFunction(fname, body);
}

class ControlUnit : public ::testing::Test {
protected:
    void SetUp() override {
        tvrtest::ResetModels();
        Alu.SetFormat(false, 8);
        StackData.SetDepth(8);
        StackData.SetWidth(8);
        StackReturn.SetDepth(8);
        StackReturn.SetWidth(10);
        StackReturn.SetTagBits(0);
        std::vector<CProgram::SCommand> commands;
        for (int i = 0; i < kOpCount; ++i) commands.push_back({static_cast<EOp>(i), i});
        Yy.SetCommands(commands);
        Yy.Reset();
    }
    void TearDown() override { tvrtest::ResetModels(); }

    void Load(const std::vector<std::pair<std::string, std::vector<Cmd>>>& functions) {
        for (const auto& [name, cmds] : functions) Rom.AddFunction(Assemble(name, cmds));
        Rom.SetCommandWidths(6, 10);
        Yy.Reset();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(Yy.Step()) << "clock " << i;
    }
    static std::vector<std::uint32_t> Data(int n) {
        std::vector<std::uint32_t> v;
        for (int i = 0; i < n; ++i) v.push_back(StackData.GetCell(i));
        return v;
    }
};

TEST_F(ControlUnit, JzJumpsOnZeroAndPopsEitherWay) {
    Load({{"main", {{"ADDRESS", 0}, {"JZ", 7}, {"ADDRESS", 1}, {"JZ", 9}, {"QUIT"}, {"NOP"}}}});
    Steps(2);
    EXPECT_EQ(Yy.GetAddress(), 7u);
    EXPECT_EQ(Yy.GetDecodedMnemonic(), "JZ");
    EXPECT_EQ(Yy.GetEffectiveMnemonic(), "JMP");
    EXPECT_EQ(Data(1), (std::vector<std::uint32_t>{0}));
    Yy.SetAddress(4);
    Steps(2);
    EXPECT_EQ(Yy.GetAddress(), 8u);  // not taken: past the two words
    EXPECT_EQ(Yy.GetEffectiveMnemonic(), "JZ");
    EXPECT_EQ(Data(2), (std::vector<std::uint32_t>{0, 0}));
}

TEST_F(ControlUnit, CallAndReturn) {
    Load({{"main", {{"CALL", 3}, {"QUIT"}}}, {"w", {{"NOP"}, {"RETURN"}}}});
    Steps(1);
    EXPECT_EQ(Yy.GetAddress(), 3u);
    EXPECT_EQ(StackReturn.GetTop(), 2u);
    Steps(2);
    EXPECT_EQ(Yy.GetAddress(), 2u);
    EXPECT_EQ(StackReturn.GetTop(), 0u);
    EXPECT_EQ(StackReturn.GetPoppedTag(), 0u);
}

TEST_F(ControlUnit, ReturnStackMoves) {
    Load({{"main", {{"ADDRESS", 5}, {">R"}, {"R>"}, {"ADDRESS", 6}, {">R"}, {"R@"}, {"R>"}, {"QUIT"}}}});
    Steps(2);
    EXPECT_EQ(Data(1), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(StackReturn.GetTop(), 5u);
    Steps(1);  // R>
    EXPECT_EQ(Data(2), (std::vector<std::uint32_t>{5, 0}));
    EXPECT_EQ(StackReturn.GetTop(), 0u);
    Steps(3);  // ADDRESS 6, >R, R@: the 6 is dropped from the return stack, data untouched
    EXPECT_EQ(Data(2), (std::vector<std::uint32_t>{5, 0}));
    EXPECT_EQ(StackReturn.GetTop(), 0u);
    StackReturn.Push(0x1FF, 0);
    Steps(1);  // R> cuts the entry to the data stack's width
    EXPECT_EQ(Data(2), (std::vector<std::uint32_t>{0xFF, 5}));
}

TEST_F(ControlUnit, MemoryAndPorts) {
    Ram.AddCell({"x", false, {3}});
    Ram.AddCell({"k", true, {7}});
    Ram.BuildImage();
    Ports.Add(CPort("p", 8, {.output = true}));
    Ports.SetAddressing(OpcodeOf("ADDRESS"), 2);
    Load({{"main",
           {{"CONSTANT", 1}, {"ADDRESS", 0}, {"@"}, {"ADDRESS", 42}, {"ADDRESS", 0}, {"!"},
            {"ADDRESS", 0x55}, {"ADDRESS", 2}, {"!"}, {"ADDRESS", 2}, {"@"}, {"QUIT"}}}});
    Steps(3);
    EXPECT_EQ(Data(2), (std::vector<std::uint32_t>{3, 7}));
    Steps(3);
    EXPECT_EQ(Ram.ReadCell(0), 42u);
    EXPECT_EQ(Data(2), (std::vector<std::uint32_t>{3, 7}));
    Steps(5);
    EXPECT_EQ(Ram.GetImage().size(), 2u);  // the port's store leaves the RAM alone
    EXPECT_EQ(Data(1), (std::vector<std::uint32_t>{0x55}));

    // QUIT: address 0, stacks empty, ports cleared; the RAM keeps what was stored.
    Steps(1);
    EXPECT_EQ(Yy.GetAddress(), 0u);
    EXPECT_EQ(Ram.ReadCell(0), 42u);
    EXPECT_EQ(Data(3), (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_EQ(Ports.Read(2), 0u);
}

TEST_F(ControlUnit, AddressWrapsWithinTheRom) {
    Load({{"main", {{"NOP"}, {"NOP"}, {"NOP"}, {"NOP"}, {"NOP"}, {"NOP"}, {"NOP"}, {"DUP"}}}});
    ASSERT_EQ(Rom.GetAddressBits(), 3u);
    Yy.SetAddress(7);
    Steps(1);
    EXPECT_EQ(Yy.GetAddress(), 0u);
}

TEST_F(ControlUnit, NoCommandHereChangesOnlyTheDividerClock) {
    Load({{"main", {{"ADDRESS", 9}, {"JMP", 1}}}});
    Steps(2);
    EXPECT_EQ(Yy.GetAddress(), 1u);
    const auto clocks = Div.GetStepCount();
    ui::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(Yy.Step());
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Div.GetStepCount(), clocks + 1);
    EXPECT_EQ(Yy.GetAddress(), 1u);
    EXPECT_EQ(Data(2), (std::vector<std::uint32_t>{9, 0}));
    EXPECT_EQ(Yy.Decode(false), "");
    EXPECT_EQ(boxes.Shown().size(), 1u);  // a look-ahead asks for no box
}

TEST_F(ControlUnit, InterruptEntersAtAStoreAndReturnsToIt) {
    Ram.AddCell({"x", false, {3}});
    Ram.BuildImage();
    Irq.Add("IRQ_a", 1);
    Load({{"main", {{"ADDRESS", 42}, {"ADDRESS", 0}, {"!"}, {"QUIT"}}}, {"IRQ_a", {{"NOP"}, {"RETURN"}}}});
    Irq.ResolveVectors();
    ASSERT_EQ(Irq.GetSourceCount(), 1);
    StackReturn.SetTagBits(1);
    StackReturn.SetWidth(4);  // 3 address bits and the tag
    Steps(2);
    Irq.SetPending(0, true);
    EXPECT_EQ(Yy.Decode(false), "CALL");  // the look-ahead sees the entry without taking it
    EXPECT_TRUE(Irq.IsPending(0));
    Steps(1);
    EXPECT_EQ(Yy.GetAcceptedInterrupt(), 1);
    EXPECT_TRUE(Yy.InterruptEntered());
    EXPECT_EQ(Yy.Decode(false), "NOP");
    EXPECT_TRUE(Yy.InterruptEntered());  // a look-ahead does not clear the step's flag
    EXPECT_EQ(Yy.GetAddress(), 6u);
    EXPECT_EQ(StackReturn.GetTop(), 8u + 4u);  // tag 1 in the top bit, address 4
    EXPECT_EQ(Ram.ReadCell(0), 3u);            // no store on entry
    EXPECT_EQ(Data(2), (std::vector<std::uint32_t>{0, 42}));
    EXPECT_TRUE(Irq.IsRunning(0));
    Steps(2);  // NOP, RETURN
    EXPECT_FALSE(Yy.InterruptEntered());
    EXPECT_EQ(Yy.GetAddress(), 4u);
    EXPECT_FALSE(Irq.IsRunning(0));
    Steps(1);  // the "!" runs now
    EXPECT_EQ(Ram.ReadCell(0), 42u);
}

TEST_F(ControlUnit, ResetKeepsRamAndInterrupts) {
    Ram.AddCell({"x", false, {3}});
    Ram.BuildImage();
    Load({{"main", {{"ADDRESS", 7}, {"ADDRESS", 0}, {"!"}, {"ADDRESS", 1}, {"CALL", 0}, {"QUIT"}}}});
    Steps(5);
    Yy.Reset();
    EXPECT_EQ(Yy.GetAddress(), 0u);
    EXPECT_EQ(Data(1), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(StackReturn.GetTop(), 0u);
    EXPECT_EQ(Ram.ReadCell(0), 7u);
}

TEST_F(ControlUnit, TakesTheUsedNumberedPrimitivesAndNamesOpcodes) {
    CProgram program;
    program.Clear();
    program.SetPrimitive(EOp::Dup, 1, 4, true);
    program.SetPrimitive(EOp::Drop, 0, 5, true);   // numbered, not used
    program.SetPrimitive(EOp::Swap, 1, 0, false);  // used but never numbered: holds no opcode
    program.SetPrimitive(EOp::Over, 1, 4, true);   // the same opcode again: the first names it
    CYY yy;
    yy.SetCommands(program.UsedCommands());
    EXPECT_EQ(yy.GetCommandCount(), 2);
    EXPECT_EQ(yy.MnemonicOf(4), "DUP");
    EXPECT_EQ(yy.MnemonicOf(5), "");
    EXPECT_EQ(yy.MnemonicOf(0), "");
    EXPECT_EQ(yy.MnemonicOf(-1), "");
}

}  // namespace

// ---- The step allocates nothing ------------------------------------------------------------

// The thread checker's run-time owns operator new: under it the count is left out, so that
// this program links there too.
#if defined(__SANITIZE_THREAD__)
#define TVR_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TVR_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TVR_COUNT_ALLOCATIONS
#define TVR_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

#if TVR_COUNT_ALLOCATIONS
// GCC takes the replaced pair for a mismatch when it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

TEST_F(ControlUnit, StepAllocatesNothing) {
    if (!TVR_COUNT_ALLOCATIONS) GTEST_SKIP() << "operator new belongs to the thread checker here";
    Ram.AddCell({"x", false, {3}});
    Ram.BuildImage();
    Load({{"main", {{"ADDRESS", 0}, {"@"}, {"1+"}, {"DUP"}, {">R"}, {"R>"}, {"ADDRESS", 0}, {"!"},
                    {"CALL", 16}, {"ADDRESS", 0}, {"JZ", 0}}},
          {"w", {{"NOP"}, {"RETURN"}}}});
    ASSERT_TRUE(Yy.Step());  // the first clock after a link builds the decoded ROM
    g_allocations = 0;
    g_counting = true;
    bool ok = true;
    for (int i = 0; i < 1000; ++i) ok = ok && Yy.Step();
    g_counting = false;
    EXPECT_TRUE(ok);
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
