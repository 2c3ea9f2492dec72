#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/GridRows.h"
#include "ui/Grid.h"
#include "ui/ScopedFlag.h"

namespace {
// A two-column grid: header "h", then rows a, b, c, ... in column 0 and their upper case in 1.
void Fill(ui::Grid& g, const std::string& rows) {
    g.SetRowCount(static_cast<int>(rows.size()) + 1);
    g.SetFixedRows(1);
    g.SetCell(0, 0, "h");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        g.SetCell(0, static_cast<int>(i) + 1, std::string(1, rows[i]));
        g.SetCell(1, static_cast<int>(i) + 1, std::string(1, static_cast<char>(rows[i] - 'a' + 'A')));
    }
}
// Column 0 below the header, an empty cell as '.'; column 1 must agree with it.
std::string Rows(const ui::Grid& g) {
    std::string out;
    for (int r = 1; r < g.RowCount(); ++r) {
        const std::string& c0 = g.Cell(0, r);
        const std::string& c1 = g.Cell(1, r);
        EXPECT_EQ(c0.empty(), c1.empty()) << "row " << r;
        out += c0.empty() ? '.' : c0[0];
    }
    return out;
}
}  // namespace

TEST(GridRows, InsertAndRemoveAtTheCursorRow) {
    struct Case {
        const char* rows;
        int cursor;
        bool insert;
        const char* expected;
        int rowCount;
    };
    const Case cases[] = {
        {"abcd", 2, true, "a.bcd", 6},   // rows from the cursor move one down, all columns
        {"abcd", 4, true, "abc.d", 6},
        {"abcd", 1, false, "bcd", 4},
        {"abcd", 4, false, "abc", 4},
        {"a", 1, false, "", 1},          // only the header is left
    };
    for (const Case& c : cases) {
        ui::Grid g(2, 2, 1, 0);
        Fill(g, c.rows);
        ASSERT_TRUE(g.Select(0, c.cursor));
        if (c.insert) grid_rows::Insert(g);
        else EXPECT_TRUE(grid_rows::Remove(g));
        EXPECT_EQ(Rows(g), c.expected) << c.rows << " cursor " << c.cursor;
        EXPECT_EQ(g.RowCount(), c.rowCount);
        EXPECT_EQ(g.Cell(0, 0), "h");
    }
}

TEST(GridRows, HeaderOnlyGrid) {
    ui::Grid g(2, 1, 0, 0);
    g.SetCell(0, 0, "h");
    EXPECT_FALSE(grid_rows::Remove(g));  // the cursor is on the header: nothing is removed
    EXPECT_EQ(g.RowCount(), 1);
    grid_rows::Insert(g);  // an empty data row below a fixed header, the cursor on it
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Cell(0, 0), "h");
    EXPECT_EQ(g.Cell(0, 1), "");
}

TEST(ScopedFlag, RestoresTheOldValueHoweverTheScopeIsLeft) {
    bool flag = false;
    try {
        ui::ScopedFlag outer(flag);
        {
            ui::ScopedFlag inner(flag);  // nested: leaving it keeps the outer one's true
        }
        EXPECT_TRUE(flag);
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(flag);
}
