/*
 * Ties a grid's selection events to its column records and copies rows between the grid and the
 * project's table. Changes made by the program run with moving_ set, which SelectCell tests before
 * it toggles a flag or calls OnSelected.
 */
#include "base/TablePage.h"

#include "ui/GridRows.h"
#include "ui/ScopedFlag.h"

namespace tables {

CTablePage::CTablePage(const Spec& spec, std::span<const Column> columns, int rows)
    : grid(spec.cols, rows, 1, 0), spec_(spec), columns_(columns) {
    WriteCaptions(grid, columns_);
    grid.SetEditing(false);
    // Both callbacks capture this, so the page has to stay at one address while the grid can call
    // them.
    grid.OnGetEditMask = [this](int col, int) { return std::string(MaskOf(columns_, col)); };
    grid.OnSelectCell = [this](int col, int row, bool& canSelect) { SelectCell(col, row, canSelect); };
}

void CTablePage::Load(const CTextOfGrid& table) {
    ui::ScopedFlag moving(moving_);
    table.ToGrid(grid, true);
}

CTextOfGrid CTablePage::Table() const { return CTextOfGrid(spec_, grid, true); }

void CTablePage::Insert() { grid_rows::Insert(grid); }

void CTablePage::Remove() {
    ui::ScopedFlag moving(moving_);
    grid_rows::Remove(grid);
}

void CTablePage::Moving(const std::function<void()>& f) {
    ui::ScopedFlag moving(moving_);
    f();
}

void CTablePage::SelectCell(int col, int row, bool& canSelect) {
    if (row == 0) return;
    // Runs before moving_ is tested, so the editing switch follows the selected column even during
    // a load.
    const Column* column = Select(grid, columns_, col);
    if (!column || moving_) return;
    // Toggled first, so OnSelected finds the cell's new text.
    if (column->flag) Toggle(grid, *column, row);
    if (OnSelected) OnSelected(*column, row, canSelect);
}

bool EditTables(std::initializer_list<SPageTable> pages, const std::function<bool()>& show) {
    for (const SPageTable& p : pages) p.page.Load(p.table);
    if (!show()) return false;
    for (const SPageTable& p : pages) p.table = p.page.Table();
    return true;
}

}  // namespace tables
