#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ui/Grid.h"

namespace {
struct Selects {
    std::vector<std::tuple<int, int>> seen;
    void Attach(ui::Grid& g, bool allow = true) {
        g.OnSelectCell = [this, allow](int c, int r, bool& can) {
            seen.emplace_back(c, r);
            can = allow;
        };
    }
};
// Rows "r,c" for rows 1 to 3, as a listing gives them; it counts what it was asked.
struct Rows : ui::GridSource {
    mutable int asked = 0;
    int ColCount() const override { return 2; }
    std::string Text(int col, int row) const override {
        ++asked;
        return row >= 1 && row <= 3 ? std::to_string(row) + "," + std::to_string(col) : std::string();
    }
};

struct Changes : ui::GridObserver {
    int grid = 0;
    std::vector<std::tuple<int, int>> cells;
    void GridChanged() override { ++grid; }
    void GridCellChanged(int c, int r) override { cells.emplace_back(c, r); }
};
}  // namespace

TEST(Grid, RowCountNeverBelowOneAndFixedRowsFollow) {
    ui::Grid g(3, 4, 1);
    g.SetRowCount(0);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);  // a one-row grid has no fixed row
    g.SetRowCount(-5);
    EXPECT_EQ(g.RowCount(), 1);
    g.SetRowCount(3);
    g.SetFixedRows(5);
    EXPECT_EQ(g.FixedRows(), 2);  // at least one row stays scrollable
}

TEST(Grid, CellsOutsideTheGridReadEmptyAndIgnoreWrites) {
    ui::Grid g(2, 2, 0);
    g.SetCell(0, -1, "x");
    g.SetCell(0, 5, "x");
    EXPECT_EQ(g.Cell(5, 0), "");
    EXPECT_EQ(g.Cell(0, 5), "");
    g.SetCell(1, 1, "a");
    g.SetRowCount(1);
    g.SetRowCount(2);
    EXPECT_EQ(g.Cell(1, 1), "");  // a dropped row comes back empty
}

// A cell written outside the grid's columns, or a source of another column count, is a fault of
// the view that made it: a Debug build stops at it; a Release one drops the cell.
TEST(GridDeathTest, ACellOutsideTheColumnsStopsADebugBuild) {
    ui::Grid g(2, 2, 0);
#ifndef NDEBUG
    EXPECT_DEATH(g.SetCell(2, 0, "x"), "outside the grid's columns");
    ui::Grid three(3, 2, 0);
    EXPECT_DEATH(three.SetSource(std::make_shared<Rows>(), 1), "another column count");
#else
    g.SetCell(2, 0, "x");
    g.SetCell(-1, 0, "x");
    EXPECT_EQ(g.Cell(2, 0), "");
#endif
}

TEST(Grid, RowsOfASourceAreDrawnFromItAndMarkersKeptBesideIt) {
    ui::Grid g(2, 1, 0);
    g.SetCell(1, 0, "caption");
    auto rows = std::make_shared<Rows>();
    Changes seen;
    g.SetObserver(&seen);
    g.SetSource(rows, 1);
    g.SetRowCount(5);
    EXPECT_EQ(seen.grid, 2);
    EXPECT_EQ(g.Cell(1, 0), "caption");  // the rows above the source keep their cells
    EXPECT_EQ(g.Cell(0, 2), "2,0");
    EXPECT_EQ(g.Cell(1, 4), "");           // a row the source does not have
    EXPECT_EQ(g.Cell(0, 1) + g.Cell(1, 1) + g.Cell(0, 3) + g.Cell(1, 3), "1,01,13,03,1");  // read together

    g.SetCell(0, 2, "here");
    g.SetCell(0, 3, "3,0");  // the source's own text: nothing changes
    EXPECT_EQ(g.Cell(0, 2), "here");
    EXPECT_EQ(seen.cells, (std::vector<std::tuple<int, int>>{{0, 2}}));
    g.SetCell(0, 2, "2,0");  // back to the source's text
    g.SetCell(0, 2, "here");
    g.EditText(1, 3, "edited");
    EXPECT_EQ(g.Cell(1, 3), "edited");
    g.SetRowCount(3);  // a dropped row comes back without its marker
    g.SetRowCount(4);
    EXPECT_EQ(g.Cell(1, 3), "3,1");
    EXPECT_EQ(g.Cell(0, 2), "here");
    g.SetSource(rows, 1);  // shown anew: the written markers are dropped
    EXPECT_EQ(g.Cell(0, 2), "2,0");

    g.SetSource(nullptr, 0);  // every row holds cells again, empty
    const int asked = rows->asked;
    EXPECT_EQ(g.Cell(0, 2), "");
    EXPECT_EQ(g.Cell(1, 0), "caption");
    EXPECT_EQ(rows->asked, asked);
    g.SetCell(0, 2, "x");
    EXPECT_EQ(g.Cell(0, 2), "x");
    g.SetObserver(nullptr);
}

TEST(Grid, SelectAndMoveRaiseTheEventAndMayBeRefused) {
    ui::Grid g(3, 5, 1);
    Selects s;
    s.Attach(g);
    EXPECT_TRUE(g.Select(2, 3));
    EXPECT_TRUE(g.MoveSelection(0, 1));
    EXPECT_EQ(s.seen, (std::vector<std::tuple<int, int>>{{2, 3}, {2, 4}}));
    EXPECT_FALSE(g.MoveSelection(0, 1));  // already on the last row: no event
    EXPECT_TRUE(g.MoveSelection(0, -10));
    EXPECT_EQ(g.Row(), 1);  // clamped to the first row below the fixed one

    Selects refuse;
    refuse.Attach(g, false);
    EXPECT_FALSE(g.Select(0, 2));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(refuse.seen.size(), 1u);
}

TEST(Grid, RowCountDropBelowSelectionMovesItAndRaisesTheEventThen) {
    ui::Grid g(2, 5, 1);
    g.Select(1, 4);
    int rowCountInHandler = -1;
    std::vector<std::tuple<int, int>> seen;
    g.OnSelectCell = [&](int c, int r, bool& can) {
        seen.emplace_back(c, r);
        rowCountInHandler = g.RowCount();
        can = false;  // refusing cannot keep a row that is gone
    };
    g.SetRowCount(3);
    EXPECT_EQ(seen, (std::vector<std::tuple<int, int>>{{1, 2}}));
    EXPECT_EQ(rowCountInHandler, 3);
    EXPECT_EQ(g.Row(), 2);
    seen.clear();
    g.SetRowCount(4);  // growing, or dropping above the selection, raises nothing
    g.SetRowCount(3);
    EXPECT_TRUE(seen.empty());
}

TEST(Grid, EditTextWritesTheCellAndRaisesTheEvent) {
    ui::Grid g(2, 2, 0);
    std::vector<std::string> texts;
    g.OnSetEditText = [&](int c, int r, const std::string& t) {
        EXPECT_EQ(g.Cell(c, r), t);  // the cell holds the text when the event runs
        texts.push_back(t);
    };
    g.EditText(1, 1, "a");
    g.EditText(1, 1, "ab");
    g.EditText(9, 9, "lost");
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "ab"}));
}

TEST(GridMask, RequiredAndOptionalDigits) {
    struct Case {
        const char* mask;
        const char* text;
        bool ok;
    } cases[] = {
        {"000", "123", true},  {"000", "12", false}, {"000", "12 ", false}, {"000", "1a3", false},
        {"999", "1", true},    {"999", "", true},    {"999", "1 3", true},  {"999", "1234", false},
        {"09", "5", true},     {"09", " 5", false},  {"0\\-0", "1-2", true}, {"0\\-0", "1+2", false},
        {"", "anything", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::mask::Accepts(c.mask, c.text), c.ok) << c.mask << " / " << c.text;
    EXPECT_TRUE(ui::mask::AllowsChar("09", 1, '7'));
    EXPECT_FALSE(ui::mask::AllowsChar("09", 1, 'x'));
    EXPECT_FALSE(ui::mask::AllowsChar("09", 2, '7'));
}

TEST(GridMask, QtNotationSwapsRequiredAndOptionalDigits) {
    EXPECT_EQ(ui::mask::ToQt("009"), "990;_");
    EXPECT_EQ(ui::mask::ToQt("00;1;*"), "99;*");
    EXPECT_EQ(ui::mask::ToQt("L\\9"), "A\\9;_");
}
