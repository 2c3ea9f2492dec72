// The RAM model: placing cells, their images and names, stores, the constant warning, reset
// and the table view.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "core/Calu.h"
#include "core/Cram.h"
#include "core/CramView.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/MessageBox.h"

namespace {

class RamTest : public ::testing::Test {
protected:
    void SetUp() override { Alu.SetFormat(false, 8); }
    void TearDown() override { Alu.SetFormat(false, 0); }

    // a (one cell, 5), buf (three cells, 1 2 3), constant k (7).
    void PlaceThree(CRAM& ram) {
        ram.AddCell({"a", false, {5}});
        ram.AddCell({"buf", false, {1, 2, 3}});
        ram.AddCell({"k", true, {7}});
        ram.SetDataWidth(8);
        ram.BuildImage();
    }
};

TEST_F(RamTest, PlacesCellsWithNamesAndImages) {
    CRAM ram;
    PlaceThree(ram);
    EXPECT_EQ(ram.GetCellCount(), 5u);
    EXPECT_EQ(ram.GetAddressBits(), 3u);
    EXPECT_EQ(ram.GetImage(), (std::vector<std::uint32_t>{5, 1, 2, 3, 7}));
    EXPECT_EQ(ram.GetInitialImage(), ram.GetImage());
    const char* names[] = {"a", "buf_0", "buf_1", "buf_2", "k"};
    for (std::uint32_t a = 0; a < 5; ++a) EXPECT_EQ(ram.GetCellName(a), names[a]);
    EXPECT_EQ(ram.GetCellName(5), "");
    ram.BuildImage();  // building again does not grow the image into the ports' addresses
    EXPECT_EQ(ram.GetImage().size(), 5u);
    EXPECT_EQ(ram.ReadCell(5), 0u);
}

TEST_F(RamTest, StoresMaskAndIgnoreNonRamAddresses) {
    CRAM ram;
    PlaceThree(ram);
    ram.WriteCell(0, 300);
    EXPECT_EQ(ram.ReadCell(0), 44u);
    ram.WriteCell(5, 9);  // the first port's address
    EXPECT_EQ(ram.GetImage().size(), 5u);
    std::uint32_t v = 1;
    EXPECT_FALSE(ram.TryReadCell(5, v));
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(ram.TryReadCell(1, v));
    EXPECT_EQ(v, 1u);
}

TEST_F(RamTest, StoreIntoConstantWarnsAndResetRestores) {
    CRAM ram;
    PlaceThree(ram);
    ui::ScriptedMessageBoxes boxes;
    ram.WriteCell(4, 9);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, std::string("Изменена константа 'k'"_cp));
    EXPECT_EQ(boxes.Shown()[0].caption, std::string("ОЗУ"_cp));
    EXPECT_EQ(boxes.Shown()[0].flags, ui::MB_TASKMODAL | ui::MB_ICONERROR | ui::MB_OK);
    EXPECT_EQ(ram.ReadCell(4), 9u);
    ram.WriteCell(1, 9);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    ram.Reset();
    EXPECT_EQ(ram.GetImage(), (std::vector<std::uint32_t>{5, 1, 2, 3, 7}));
}

TEST_F(RamTest, InitialValuesFollowTheDataFormat) {
    Alu.SetFormat(true, 8);
    CRAM ram;
    ram.AddCell({"m", false, {-1, 200}});
    ram.BuildImage();
    EXPECT_EQ(ram.GetImage(), (std::vector<std::uint32_t>{0xFF, 72}));
    Alu.SetFormat(false, 8);
    CRAM u;
    u.AddCell({"m", false, {-5}});
    u.BuildImage();
    EXPECT_EQ(u.ReadCell(0), 5u);
}

TEST_F(RamTest, TableView) {
    CRAM ram;
    PlaceThree(ram);
    ui::Grid g(kRamViewCols, 1, 0);
    ram.ShowInGrid(&g);
    ASSERT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Cell(0, 1), "0");
    EXPECT_EQ(g.Cell(1, 2), "buf_0");
    EXPECT_EQ(g.Cell(2, 5), "07");
    ram.WriteCell(0, 255);
    EXPECT_EQ(g.Cell(2, 1), "FF");
    ram.RefreshGrid(10);
    EXPECT_EQ(g.Cell(2, 1), "255");
    Alu.SetFormat(true, 8);
    ram.RefreshGrid(0);
    EXPECT_EQ(g.Cell(2, 1), "-1");
    // A store from the run thread leaves the table to the next report.
    ram.WriteCell(1, 4, false);
    EXPECT_EQ(g.Cell(2, 2), "1");

    ram.Clear();  // fewer cells: rows beyond the image are left as they were
    ram.AddCell({"x", false, {3}});
    ram.BuildImage();
    ram.RefreshGrid(16);
    EXPECT_EQ(g.Cell(2, 1), "03");
    EXPECT_EQ(g.Cell(2, 2), "1");
}

// The debugger refreshes the table after every report: only a cell whose text changes is shown anew.
TEST_F(RamTest, TableViewShowsAnewOnlyWhatChanged) {
    struct Seen : ui::GridObserver {
        int grid = 0;
        std::vector<std::tuple<int, int>> cells;
        void GridChanged() override { ++grid; }
        void GridCellChanged(int c, int r) override { cells.emplace_back(c, r); }
    } seen;
    CRAM ram;
    PlaceThree(ram);
    ui::Grid g(kRamViewCols, 1, 0);
    g.SetObserver(&seen);
    ram.ShowInGrid(&g);
    EXPECT_GT(seen.grid, 0);
    EXPECT_TRUE(seen.cells.empty());  // bound: the whole grid is shown anew
    ram.RefreshGrid(0);
    ram.WritePlainCell(2, 9);
    ram.WriteCell(0, 5);  // the same value
    EXPECT_EQ(seen.cells, (std::vector<std::tuple<int, int>>{{2, 3}}));
    EXPECT_EQ(g.Cell(2, 3), "09");
    seen.cells.clear();
    Alu.SetFormat(false, 8);
    ram.SetDataWidth(4);  // one hex digit: 5, 1, 9, 3 and 7 read the same in both radices
    ram.RefreshGrid(16);
    EXPECT_EQ(seen.cells.size(), 5u);
    seen.cells.clear();
    ram.RefreshGrid(10);
    EXPECT_TRUE(seen.cells.empty());
    EXPECT_EQ(g.Cell(2, 3), "9");
    g.SetObserver(nullptr);
}

TEST_F(RamTest, WidthsOfAddressesAndValues) {
    CRAM empty;
    ui::Grid g(kRamViewCols, 4, 1);
    empty.ShowInGrid(&g);
    EXPECT_EQ(empty.GetAddressBits(), 0u);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
    EXPECT_EQ(empty.ReadCell(0), 0u);

    Alu.SetFormat(false, 12);
    CRAM big;
    big.AddCell({"v", false, std::vector<std::int64_t>(17)});
    big.SetDataWidth(12);
    big.BuildImage();
    ui::Grid h(kRamViewCols, 1, 0);
    big.ShowInGrid(&h);
    EXPECT_EQ(big.GetAddressBits(), 5u);
    EXPECT_EQ(h.Cell(0, 17), "10");
    EXPECT_EQ(h.Cell(1, 17), "v_16");
    EXPECT_EQ(h.Cell(2, 17), "000");

    Alu.SetFormat(false, 1);
    CRAM bit;
    bit.AddCell({"b", false, {1}});
    bit.SetDataWidth(1);
    bit.BuildImage();
    ui::Grid b(kRamViewCols, 1, 0);
    bit.ShowInGrid(&b);
    EXPECT_EQ(b.Cell(2, 1), "1");
}

}  // namespace
