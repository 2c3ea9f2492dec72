// The data stack's effect of every kind of command, the return stack's tagged entries, and
// both views.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Calu.h"
#include "core/Cstackdata.h"
#include "core/CstackView.h"
#include "ui/Grid.h"

namespace {

using Cells = std::vector<std::uint32_t>;

// Set the depth and the width first: each value goes in as an Address operand and is cut to the
// width, as 0x1234 becomes 0x34 at width 8.
void Load(CStackData& s, const Cells& cells) {
    // Pushing from the bottom up leaves cells[0] on top.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) s.Step(EOp::Address, 0, *it, 0, 0, false);
}

// Cell 0 is the top. n may pass the depth, since a cell below it reads 0.
Cells Top(const CStackData& s, int n) {
    Cells out;
    for (int i = 0; i < n; ++i) out.push_back(s.GetCell(i));
    return out;
}

struct StackCase {
    const char* command;
    Cells before;
    // Every Step gets all four inputs and the command selects at most one: alu for +, < and NOT,
    // operand for ADDRESS, returnTop for R>, bus for @ and CONSTANT.
    std::uint32_t alu, operand, returnTop, bus;
    Cells after;  // all 8 cells
};

class DataStackEffects : public ::testing::TestWithParam<StackCase> {};

TEST_P(DataStackEffects, Step) {
    const StackCase& c = GetParam();
    CStackData s;
    s.SetDepth(8);
    s.SetWidth(8);
    Load(s, c.before);
    s.Step(c.command, c.alu, c.operand, c.returnTop, c.bus, false);
    EXPECT_EQ(Top(s, 8), c.after) << c.command;
    // The saved pair holds the top two cells as they were before the step: SWAP on 1, 2, 3 leaves
    // 2 on top but saves 1 and 2.
    EXPECT_EQ(s.GetSavedTop(), c.before.empty() ? 0u : c.before[0]);
    EXPECT_EQ(s.GetSavedSecond(), c.before.size() < 2 ? 0u : c.before[1]);
}

const Cells k1to8 = {1, 2, 3, 4, 5, 6, 7, 8};

// Unused inputs are nonzero where taking the wrong one would show: CONSTANT has operand 3 yet
// takes the bus, and CALL, RETURN, QUIT and JMP get 7, 8, 9, 10 and must leave the cells alone.
INSTANTIATE_TEST_SUITE_P(
    Table, DataStackEffects,
    ::testing::Values(
        StackCase{"DUP", k1to8, 0, 0, 0, 0, {1, 1, 2, 3, 4, 5, 6, 7}},  // bottom cell lost
        StackCase{"OVER", {1, 2, 3}, 0, 0, 0, 0, {2, 1, 2, 3, 0, 0, 0, 0}},
        StackCase{"SWAP", {1, 2, 3}, 0, 0, 0, 0, {2, 1, 3, 0, 0, 0, 0, 0}},
        StackCase{"ROT", {1, 2, 3, 4}, 0, 0, 0, 0, {3, 1, 2, 4, 0, 0, 0, 0}},
        StackCase{"!", k1to8, 0, 0, 0, 0, {3, 4, 5, 6, 7, 8, 0, 0}},
        StackCase{"DROP", k1to8, 0, 0, 0, 0, {2, 3, 4, 5, 6, 7, 8, 0}},
        StackCase{"JZ", {0, 2, 3}, 0, 0, 0, 0, {2, 3, 0, 0, 0, 0, 0, 0}},
        StackCase{">R", {5, 6}, 0, 0, 0, 0, {6, 0, 0, 0, 0, 0, 0, 0}},
        StackCase{"+", k1to8, 9, 0, 0, 0, {9, 3, 4, 5, 6, 7, 8, 0}},
        StackCase{"<", {1, 2}, 0xFF, 0, 0, 0, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
        StackCase{"NOT", {1, 2}, 0xFE, 0, 0, 0, {0xFE, 2, 0, 0, 0, 0, 0, 0}},
        StackCase{"@", {4, 2}, 0, 0, 0, 0x77, {0x77, 2, 0, 0, 0, 0, 0, 0}},
        StackCase{"CONSTANT", {4}, 0, 3, 0, 0x1A5, {0xA5, 4, 0, 0, 0, 0, 0, 0}},  // bus cut to width
        StackCase{"ADDRESS", {4}, 0, 0x1234, 0, 0, {0x34, 4, 0, 0, 0, 0, 0, 0}},
        StackCase{"R>", {4}, 0, 0, 0x155, 0, {0x55, 4, 0, 0, 0, 0, 0, 0}},
        StackCase{"R@", {5}, 0, 0, 9, 0, {5, 0, 0, 0, 0, 0, 0, 0}},
        StackCase{"CALL", {5, 6}, 7, 8, 9, 10, {5, 6, 0, 0, 0, 0, 0, 0}},
        StackCase{"RETURN", {5, 6}, 7, 8, 9, 10, {5, 6, 0, 0, 0, 0, 0, 0}},
        StackCase{"QUIT", {5, 6}, 7, 8, 9, 10, {5, 6, 0, 0, 0, 0, 0, 0}},
        StackCase{"JMP", {5, 6}, 7, 8, 9, 10, {5, 6, 0, 0, 0, 0, 0, 0}},
        StackCase{"", {5, 6}, 7, 8, 9, 10, {5, 6, 0, 0, 0, 0, 0, 0}}));

TEST(DataStack, DepthAndWidth) {
    CStackData s;
    s.SetDepth(1000);  // a damaged project cannot reach past the cells
    EXPECT_EQ(s.GetDepth(), CStackData::kCells);
    s.SetDepth(4);
    s.SetWidth(0);  // before the link every bit is kept
    Load(s, {0xFFFFFFFF, 2, 3, 4});
    EXPECT_EQ(s.GetTop(), 0xFFFFFFFFu);
    // With depth 4 the copy pushes the 4 out of the last cell, so the fifth cell must still read
    // 0.
    s.Step(EOp::Dup, 0, 0, 0, 0, false);
    EXPECT_EQ(Top(s, 5), (Cells{0xFFFFFFFF, 0xFFFFFFFF, 2, 3, 0}));  // nothing below depth
    s.Reset();
    EXPECT_EQ(Top(s, 4), (Cells{0, 0, 0, 0}));
}

TEST(ReturnStack, TaggedEntries) {
    CStackReturn r;
    r.SetDepth(8);
    r.SetWidth(10);
    // Two tag bits out of ten leave eight for the address, so the tag starts at bit 8.
    r.SetTagBits(2);
    r.Push(37, 2);
    EXPECT_EQ(r.GetTop(), 549u);  // 2 * 256 + 37
    r.Push(0x3FF + 5, 0);         // cut to 10 bits
    EXPECT_EQ(r.GetTop(), 4u);
    // The first pop takes the 4 and the second the 549. The saved top and the popped fields
    // describe the entry taken last.
    r.Pop();
    r.Pop();
    EXPECT_EQ(r.GetSavedTop(), 549u);
    EXPECT_EQ(r.GetPoppedAddress(), 37u);
    EXPECT_EQ(r.GetPoppedTag(), 2u);

    // Without tag bits the whole entry is the address. 0x155 needs nine bits, so a split left at
    // eight would give address 0x55 and tag 1.
    r.SetTagBits(0);
    r.Push(0x155, 0);
    r.Pop();
    EXPECT_EQ(r.GetPoppedAddress(), 0x155u);
    EXPECT_EQ(r.GetPoppedTag(), 0u);
}

TEST(ReturnStack, PopFillsBottomAndPushLosesIt) {
    CStackReturn r;
    r.SetDepth(4);
    r.SetWidth(16);
    for (std::uint32_t v : {6, 7, 8, 9}) r.Push(v, 0);
    r.Pop();
    EXPECT_EQ(r.GetSavedTop(), 9u);
    EXPECT_EQ((Cells{r.GetCell(0), r.GetCell(1), r.GetCell(2), r.GetCell(3)}), (Cells{8, 7, 6, 0}));
    // The 1 moves the filled-in 0 out (1, 8, 7, 6), then the 2 moves the 6 out.
    for (std::uint32_t v : {1, 2}) r.Push(v, 0);
    EXPECT_EQ((Cells{r.GetCell(0), r.GetCell(1), r.GetCell(2), r.GetCell(3)}), (Cells{2, 1, 8, 7}));
}

TEST(StackViews, RowsRadixAndDigits) {
    // The decimal view reads cells in the ALU's format, here signed with 4 bits.
    Alu.SetFormat(true, 4);
    CStackData s;
    s.SetDepth(4);
    s.SetWidth(5);  // 4-bit data, 20 data addresses
    ui::Grid g(CStackDataView::kColCount, 1, 0);
    s.ShowInGrid(&g);
    // One heading row and four cells. Cell takes the column first: column 0 numbers the rows from
    // the top, column 1 holds the values.
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Cell(0, 1), "1");
    EXPECT_EQ(g.Cell(0, 4), "4");
    EXPECT_EQ(g.Cell(1, 1), "00");
    s.Step(EOp::Address, 0, 31, 0, 0, false);
    s.RefreshGrid(0);
    EXPECT_EQ(g.Cell(1, 1), "1F");
    // 31 is 11111 in binary. Its low four bits, 1111, read as -1, while radix 16 shows all five
    // bits.
    s.RefreshGrid(10);
    EXPECT_EQ(g.Cell(1, 1), "-1");  // the low 4 bits, read as a signed data word
    s.RefreshGrid(0);               // the radix stays
    EXPECT_EQ(g.Cell(1, 1), "-1");
    s.RefreshGrid(16);
    EXPECT_EQ(g.Cell(1, 1), "1F");

    CStackReturn r;
    r.SetDepth(4);
    r.SetWidth(9);
    ui::Grid rg(CStackReturnView::kColCount, 1, 0);
    r.ShowInGrid(&rg);
    // The last argument, true, makes the push redraw the grid itself, so no RefreshGrid follows.
    // Nine bits take three hex digits.
    r.Push(0x1AB, 0, true);
    EXPECT_EQ(rg.Cell(1, 1), "1AB");
    EXPECT_EQ(rg.Cell(1, 2), "000");
    // Alu is global and outlives the test, so the format set above is undone for the tests that
    // follow.
    Alu.SetFormat(false, 0);
}

}  // namespace
