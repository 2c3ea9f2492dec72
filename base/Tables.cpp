/*
 * Applies the column records to a grid, taking a record's index as its grid column, and checks the
 * text of a stored clock.
 */
#include "base/Tables.h"

#include "ui/Grid.h"

namespace tables {

bool ClockFits(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(Div::kClockPlaces)) return false;
    // Blanks may stand anywhere and an empty text passes: "12 4" fits, "12.4" does not.
    for (char c : text)
        if (c != ' ' && (c < '0' || c > '9')) return false;
    return true;
}

void WriteCaptions(ui::Grid& grid, std::span<const Column> columns) {
    for (const Column& c : columns) grid.SetCell(c.index, 0, c.caption);
}

const char* MaskOf(std::span<const Column> columns, int col) {
    return col >= 0 && col < static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(col)].mask : "";
}

const Column* Select(ui::Grid& grid, std::span<const Column> columns, int col) {
    if (col < 0 || col >= static_cast<int>(columns.size())) return nullptr;
    const Column& c = columns[static_cast<std::size_t>(col)];
    if (c.edit != Edit::Kept) grid.SetEditing(c.edit == Edit::On);
    return &c;
}

bool Toggle(ui::Grid& grid, const Column& column, int row) {
    // Any text counts as on, so a cell holding something other than column.flag is cleared, not
    // overwritten.
    const bool on = grid.Cell(column.index, row).empty();
    grid.SetCell(column.index, row, on ? column.flag : "");
    return on;
}

}  // namespace tables
