/*
 * Shifts row texts by one at the cursor row through Cell and SetCell; Insert grows the grid first,
 * Remove shrinks it last.
 */
#include "ui/GridRows.h"

#include "ui/Grid.h"

namespace grid_rows {

void Insert(ui::Grid& g) {
    g.SetRowCount(g.RowCount() + 1);
    g.SetFixedRows(1);
    // Read after SetFixedRows, which can push the cursor from row 0 to 1.
    const int cur = g.Row();
    // Bottom up, so each row is copied before it is overwritten.
    for (int r = g.RowCount() - 1; r > cur; --r)
        for (int c = 0; c < g.ColCount(); ++c) g.SetCell(c, r, g.Cell(c, r - 1));
    for (int c = 0; c < g.ColCount(); ++c) g.SetCell(c, cur, "");
}

bool Remove(ui::Grid& g) {
    const int cur = g.Row();
    if (cur <= 0) return false;
    for (int r = cur; r < g.RowCount() - 1; ++r)
        for (int c = 0; c < g.ColCount(); ++c) g.SetCell(c, r, g.Cell(c, r + 1));
    g.SetRowCount(g.RowCount() - 1);
    return true;
}

}  // namespace grid_rows
