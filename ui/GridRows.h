#pragma once
// Row insertion and deletion as the forms' grids do them (declaration dialogs, RAM cells,
// modules, coprocessors): an empty row goes in at the cursor row, the cursor row goes out.
// A form that fills the new row or keeps a list beside the grid does that after the call.
namespace ui { class Grid; }

namespace grid_rows {

// One more row, one fixed header row (the cursor lands on row 1 when the grid had only its
// header), the rows from the cursor row down moved one down, the cursor row emptied.
void Insert(ui::Grid& grid);

// Nothing when the cursor is on row 0; else the rows below the cursor row move one up and the
// row count drops by one. Returns whether a row was removed.
bool Remove(ui::Grid& grid);

}  // namespace grid_rows
