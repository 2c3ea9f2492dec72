#pragma once
// The data half of a string grid: cells, counts, fixed rows, selection and the events the
// program relies on. No Qt here; ui/widgets/GridView shows a Grid and feeds clicks and keys back.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class GridObserver {
public:
    virtual ~GridObserver() = default;
    virtual void GridChanged() = 0;                 // counts, cells or fixed rows changed
    virtual void GridCellChanged(int, int) { GridChanged(); }  // one cell's text (col, row)
    virtual void GridSelectionChanged() {}          // the selected cell moved
};

// The texts of a grid's rows from some row on, made when they are asked for: a listing of
// a hundred thousand rows then holds no string per cell. Rows are counted as the grid counts
// them; a row the source does not have reads "". A grid shows a source of its own column
// count (ui/Columns.h: a view's columns give both).
class GridSource {
public:
    virtual ~GridSource() = default;
    virtual int ColCount() const = 0;
    virtual std::string Text(int col, int row) const = 0;
};

class Grid {
public:
    explicit Grid(int colCount = 5, int rowCount = 5, int fixedRows = 1, int fixedCols = 0);
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    int ColCount() const { return colCount_; }
    void SetColCount(int n);
    int RowCount() const { return rowCount_; }
    // Never below 1 row. Fixed rows are lowered when rows run out (a one-row grid has none);
    // when the selected row falls outside, the selection moves to the new last row and the
    // select event is raised at that moment.
    void SetRowCount(int n);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int n);

    // A row the source gives is made anew at each call, into one of a few slots the grid
    // reuses: the reference lives until a few more of its cells have been read.
    const std::string& Cell(int col, int row) const;
    // A cell of a source row keeps the text written into it beside the source (a marker), as
    // long as the text differs from the source's and the source is not set again. A column
    // outside the grid's is a caller's fault: a debug build stops there, a release build
    // drops the text.
    void SetCell(int col, int row, std::string text);

    // Rows from firstRow on are drawn from the source (shared with its owner, which may let it
    // go): only the rows above it hold cells. Setting it (the same one too) drops what was
    // written into its rows; none makes every row hold cells again, empty.
    void SetSource(std::shared_ptr<const GridSource> source, int firstRow);
    const GridSource* Source() const { return source_.get(); }
    // The source's text of a cell changed: shown anew unless a text written there overrides it.
    void SourceCellChanged(int col, int row);

    int Row() const { return row_; }
    int Col() const { return col_; }
    // Moves the selection as a click or a keyboard move does: raises OnSelectCell first, and
    // moves only when the handler lets it. Returns whether the selection moved.
    bool Select(int col, int row);
    // Keyboard move by a step, clamped to the non-fixed area.
    bool MoveSelection(int dCol, int dRow);

    // One editing switch per grid (the platform's goEditing option).
    bool Editing() const { return editing_; }
    void SetEditing(bool on);

    // The in-place editor reports each keystroke: the cell takes the text, then OnSetEditText.
    void EditText(int col, int row, const std::string& text);
    // Edit mask of a cell, as OnGetEditMask gives it ("" = none).
    std::string EditMask(int col, int row) const;

    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<std::string(int col, int row)> OnGetEditMask;
    std::function<void(int col, int row, const std::string& text)> OnSetEditText;
    std::function<void(int col, int row)> OnDblClick;

    void SetObserver(GridObserver* o) { observer_ = o; }
    GridObserver* Observer() const { return observer_; }

private:
    void Changed();
    void SelectionChanged();
    void Resize(int oldCols);
    int StoredRows() const { return source_ ? std::min(rowCount_, firstSourceRow_) : rowCount_; }
    bool FromSource(int row) const { return source_ && row >= firstSourceRow_; }
    void Write(int col, int row, std::string text);
    std::size_t Index(int col, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(colCount_) + static_cast<std::size_t>(col);
    }

    int colCount_;
    int rowCount_;
    int fixedRows_;
    int fixedCols_;
    int row_;
    int col_;
    bool editing_ = false;
    std::vector<std::string> cells_;  // the stored rows, row by row: [row * colCount + col]
    GridObserver* observer_ = nullptr;
    std::shared_ptr<const GridSource> source_;
    int firstSourceRow_ = 0;
    std::map<std::pair<int, int>, std::string> written_;  // (row, col) of a source row
    mutable std::array<std::string, 8> slots_;
    mutable std::size_t nextSlot_ = 0;
};

// Edit masks with the platform's meaning: '0' a required digit, '9' an optional digit,
// '#' an optional digit or sign, 'L'/'l' letter, 'A'/'a' letter or digit, 'C'/'c' any
// character (upper case required, lower case optional), '\' takes the next character
// literally, '>' '<' switch case, ';' starts the save-literals and blank-character fields.
namespace mask {
// Whether a finished text satisfies the mask (blanks stand for unfilled optional places).
bool Accepts(const std::string& mask, const std::string& text);
// Whether a character may stand at a position of the mask.
bool AllowsChar(const std::string& mask, std::size_t pos, char c);
// The same mask in the notation of Qt's line edit.
std::string ToQt(const std::string& mask);
}  // namespace mask

}  // namespace ui
