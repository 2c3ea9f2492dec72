#pragma once
// A table as its dialog edits it, made from the table's record (base/Tables.h): the grid the
// dialog shows with the record's captions and edit masks, each column's editing switch and
// flag, rows added and removed at the cursor, and the rows of the project's table loaded into
// it. Every dialog that edits a table of the project edits it through a page, and runs through
// EditTables, which stores the pages into their tables on OK only: Cancel, Escape and the
// window's close button leave the project as it was, and what the compile reads with it.
#include <functional>
#include <initializer_list>
#include <span>

#include "base/Coptions.h"
#include "base/Tables.h"
#include "ui/Grid.h"

namespace tables {

class CTablePage {
public:
    // rows: the grid's rows before the first load, the caption row included.
    template <class Record>
    explicit CTablePage(const Record&, int rows = 2) : CTablePage(Record::kSpec, Record::kColumns, rows) {}
    CTablePage(const Spec& spec, std::span<const Column> columns, int rows = 2);
    CTablePage(const CTablePage&) = delete;
    CTablePage& operator=(const CTablePage&) = delete;

    ui::Grid grid;  // row 0 the captions, the table's rows below

    std::span<const Column> Columns() const { return columns_; }

    // The table into the grid below the captions.
    void Load(const CTextOfGrid& table);
    // The grid's rows as the table, under the table's stored name.
    CTextOfGrid Table() const;
    // An empty row at the cursor row; the cursor row removed (nothing on the caption row).
    void Insert();
    void Remove();
    // Runs f as a move of the program's, not the user's: the selections the grid makes
    // meanwhile toggle no flag and reach no OnSelected.
    void Moving(const std::function<void()>& f);

    // A cell below the captions selected by the user, after the column's editing switch was set
    // and its flag, if it has one, toggled. The dialog's own part (a flag that names an
    // interrupt, a row whose record follows it); it may refuse the selection.
    std::function<void(const Column& column, int row, bool& canSelect)> OnSelected;

private:
    void SelectCell(int col, int row, bool& canSelect);

    const Spec& spec_;
    std::span<const Column> columns_;
    bool moving_ = false;
};

// A page and the project's table it edits.
struct SPageTable {
    CTablePage& page;
    CTextOfGrid& table;
};

// One run of a table dialog, the same for every one: each page loaded from its table, then
// show (the dialog shown modally, true when it closed with OK), and on OK only each table
// replaced by its page's rows. Returns what show returned.
bool EditTables(std::initializer_list<SPageTable> pages, const std::function<bool()>& show);

}  // namespace tables
