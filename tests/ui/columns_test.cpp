// A view's columns: the grid draws its rows from them below its caption row; a refresh takes
// the refreshed columns anew and tells the grid of the cells that changed, and only of those.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ui/Columns.h"
#include "ui/Grid.h"

namespace {

struct Model {
    std::vector<std::string> names;
    std::vector<int> values;
};

constexpr ui::SColumn<Model> kColumns[] = {
    {"Name", ui::ETaken::kBound, [](const Model& m, std::size_t i) { return m.names[i]; }},
    {"Value", ui::ETaken::kRefreshed, [](const Model& m, std::size_t i) { return std::to_string(m.values[i]); }},
};

struct Changes : ui::GridObserver {
    std::vector<std::tuple<int, int>> cells;
    void GridChanged() override {}
    void GridCellChanged(int c, int r) override { cells.emplace_back(c, r); }
};

TEST(Columns, BoundColumnsStayRefreshedOnesFollowTheModel) {
    Model m{{"a", "b", "c"}, {1, 2, 3}};
    ui::Grid g(2, 1, 0);
    ui::WriteCaptions(g, kColumns);
    auto view = std::make_shared<ui::ColumnSource<Model>>(kColumns, m, m.names.size());
    EXPECT_EQ(view->ColCount(), 2);
    g.SetSource(view, 1);
    g.SetRowCount(4);
    EXPECT_EQ(g.Cell(0, 0), "Name");
    EXPECT_EQ(g.Cell(1, 0), "Value");
    EXPECT_EQ(g.Cell(0, 2), "b");
    EXPECT_EQ(g.Cell(1, 3), "3");
    EXPECT_EQ(g.Cell(2, 1), "");  // no such column

    Changes seen;
    g.SetObserver(&seen);
    m.names[1] = "x";
    m.values = {1, 5, 3};
    view->Refresh(m, m.names.size(), g);
    EXPECT_EQ(g.Cell(0, 2), "b");  // taken when bound
    EXPECT_EQ(g.Cell(1, 2), "5");
    EXPECT_EQ(seen.cells, (std::vector<std::tuple<int, int>>{{1, 2}}));

    // A shorter list leaves the rows beyond it as they were; a grid of fewer rows is not
    // refreshed beyond them.
    m.values = {7, 8};
    seen.cells.clear();
    view->Refresh(m, 2, g);
    EXPECT_EQ(g.Cell(1, 3), "3");
    g.SetRowCount(2);
    m.values = {9, 9, 9};
    view->Refresh(m, 3, g);
    EXPECT_EQ(seen.cells, (std::vector<std::tuple<int, int>>{{1, 1}, {1, 2}, {1, 1}}));
    g.SetObserver(nullptr);
}

}  // namespace
