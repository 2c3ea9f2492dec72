/*
 * Keeps a string grid's texts, counts, fixed area and selection, and checks and translates edit
 * masks. Stored rows lie in one flat vector; rows from the source's first row on are fetched when
 * read, with written_ holding the texts that differ from the source. Cell reads both kinds, and
 * Write changes both for SetCell and EditText. Both counts stay at 1 or more and each fixed count
 * below its total, which the clamps depend on. Slots parses a mask for AllowsChar and Accepts,
 * while ToQt walks it itself.
 */
#include "ui/Grid.h"

#include <algorithm>
#include <cassert>
#include <cctype>

namespace ui {

static const std::string kEmpty;

Grid::Grid(int colCount, int rowCount, int fixedRows, int fixedCols)
    : colCount_(std::max(1, colCount)),
      rowCount_(std::max(1, rowCount)),
      fixedRows_(0),
      fixedCols_(0),
      row_(0),
      col_(0) {
    // The setters clamp the fixed counts and push the selection out of the fixed area, so a 5 by 5
    // grid with one fixed row starts on row 1.
    Resize(colCount_);
    SetFixedRows(fixedRows);
    SetFixedCols(fixedCols);
}

// oldCols is the column count the cells are still laid out by; callers that change only rows pass
// colCount_. The counts and the source must already have their new values.
void Grid::Resize(int oldCols) {
    const auto rows = static_cast<std::size_t>(StoredRows());
    const auto cols = static_cast<std::size_t>(colCount_);
    if (oldCols != colCount_ && !cells_.empty()) {
        // Rows are laid end to end: a new column count moves every row.
        const auto old = static_cast<std::size_t>(oldCols);
        // A second vector keeps a widening grid from overwriting cells not yet moved. From 3
        // columns to 2, the cell at column 1, row 2 goes from index 7 to 5, and column 2 is
        // dropped.
        std::vector<std::string> moved(rows * cols);
        for (std::size_t r = 0; r < rows && r * old < cells_.size(); ++r)
            for (std::size_t c = 0; c < std::min(old, cols); ++c) moved[r * cols + c] = std::move(cells_[r * old + c]);
        cells_ = std::move(moved);
        return;
    }
    cells_.resize(rows * cols);
    // A grid that shrank a lot frees its spare capacity (a long listing replaced by a short one).
    if (cells_.capacity() > 4 * cells_.size() + 64) cells_.shrink_to_fit();
}

void Grid::Changed() {
    if (observer_) observer_->GridChanged();
}

void Grid::SelectionChanged() {
    if (observer_) observer_->GridSelectionChanged();
}

void Grid::SetColCount(int n) {
    n = std::max(1, n);
    if (n == colCount_) return;
    const int oldCols = colCount_;
    colCount_ = n;
    if (fixedCols_ >= colCount_) fixedCols_ = colCount_ - 1;
    std::erase_if(written_, [n](const auto& w) { return w.first.second >= n; });
    Resize(oldCols);
    // The column is pulled in without OnSelectCell or GridSelectionChanged, unlike the row in
    // SetRowCount.
    if (col_ >= colCount_) col_ = colCount_ - 1;
    Changed();
}

void Grid::SetRowCount(int n) {
    n = std::max(1, n);
    if (n == rowCount_) return;
    rowCount_ = n;
    if (fixedRows_ >= rowCount_) fixedRows_ = rowCount_ - 1;
    // Keys sort by row first, so everything from {rowCount_, 0} on belongs to rows that are gone.
    written_.erase(written_.lower_bound({rowCount_, 0}), written_.end());
    Resize(colCount_);
    Changed();
    if (row_ >= rowCount_) {
        int target = rowCount_ - 1;
        // The handler runs while row_ still has the old row, and its answer is not read.
        if (OnSelectCell) {
            bool can = true;
            OnSelectCell(col_, target, can);
        }
        row_ = target;  // the grid has no other row to stay on
        SelectionChanged();
    }
}

void Grid::SetFixedRows(int n) {
    n = std::clamp(n, 0, rowCount_ - 1);
    fixedRows_ = n;
    if (row_ < fixedRows_) row_ = fixedRows_;
    Changed();
}

void Grid::SetFixedCols(int n) {
    n = std::clamp(n, 0, colCount_ - 1);
    fixedCols_ = n;
    if (col_ < fixedCols_) col_ = fixedCols_;
    Changed();
}

const std::string& Grid::Cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return kEmpty;
    if (!FromSource(row)) return cells_[Index(col, row)];
    if (!written_.empty())
        if (auto it = written_.find({row, col}); it != written_.end()) return it->second;
    // The eight slots are used in turn: a reference outlasts seven more source reads and is
    // overwritten by the eighth.
    std::string& slot = slots_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % slots_.size();
    slot = source_->Text(col, row);
    return slot;
}

// Expects a cell inside the grid, which both callers check, and tells no observer. Writing the
// source's own text back removes the override, so later changes in the source show again.
void Grid::Write(int col, int row, std::string text) {
    if (!FromSource(row)) {
        cells_[Index(col, row)] = std::move(text);
        return;
    }
    if (text == source_->Text(col, row))
        written_.erase({row, col});
    else
        written_[{row, col}] = std::move(text);
}

// text comes by value, so a caller may pass what Cell returned although Cell reuses its slots
// here.
void Grid::SetCell(int col, int row, std::string text) {
    assert(col >= 0 && col < colCount_ && "a cell outside the grid's columns");
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
    // The views rewrite every cell after each clock; only a change is worth showing.
    if (Cell(col, row) == text) return;
    Write(col, row, std::move(text));
    if (observer_) observer_->GridCellChanged(col, row);
}

void Grid::SetSource(std::shared_ptr<const GridSource> source, int firstRow) {
    // A source of more columns would lose the last ones, of fewer leave columns empty.
    assert((!source || source->ColCount() == colCount_) && "a source of another column count");
    source_ = std::move(source);
    firstSourceRow_ = std::max(0, firstRow);
    written_.clear();
    for (std::string& s : slots_) std::string().swap(s);
    // Must follow the new source and first row, which StoredRows reads. With 100 rows of 3 columns
    // and firstRow 1, the cells go from 300 to 3.
    Resize(colCount_);
    Changed();
}

void Grid::SourceCellChanged(int col, int row) {
    if (col < 0 || col >= colCount_ || row >= rowCount_ || !FromSource(row) || written_.count({row, col})) return;
    if (observer_) observer_->GridCellChanged(col, row);
}

bool Grid::Select(int col, int row) {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return false;
    bool can = true;
    // Raised before the move, so the handler still finds the old cell in Col() and Row(). Fixed
    // cells are not refused here; MoveSelection keeps out of them by its clamps.
    if (OnSelectCell) OnSelectCell(col, row, can);
    if (!can) return false;
    col_ = col;
    row_ = row;
    SelectionChanged();
    return true;
}

bool Grid::MoveSelection(int dCol, int dRow) {
    int c = std::clamp(col_ + dCol, fixedCols_, colCount_ - 1);
    int r = std::clamp(row_ + dRow, fixedRows_, rowCount_ - 1);
    if (c == col_ && r == row_) return false;
    return Select(c, r);
}

void Grid::SetEditing(bool on) {
    if (editing_ == on) return;
    editing_ = on;
    Changed();
}

// Unlike SetCell it does not call the observer, and it raises OnSetEditText even when the text is
// the same.
void Grid::EditText(int col, int row, const std::string& text) {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
    Write(col, row, text);
    if (OnSetEditText) OnSetEditText(col, row, text);
}

std::string Grid::EditMask(int col, int row) const {
    return OnGetEditMask ? OnGetEditMask(col, row) : std::string();
}

namespace mask {

namespace {
// The mask's character positions: the mask part before the first unescaped ';', with the
// case switches dropped and escapes resolved. literal = true for a fixed character.
struct Slot {
    char ch;
    bool literal;
};

std::vector<Slot> Slots(const std::string& m) {
    std::vector<Slot> out;
    for (std::size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        if (c == ';') break;
        if (c == '\\' && i + 1 < m.size()) {
            out.push_back({m[++i], true});
            continue;
        }
        if (c == '>' || c == '<' || c == '!') continue;
        bool special = std::string_view("09#LlAaCc").find(c) != std::string_view::npos;
        out.push_back({c, !special});
    }
    return out;
}

// Takes unsigned char because isalpha must not get a negative value and the high codes are
// compared as numbers.
bool IsLetter(unsigned char c) { return std::isalpha(c) || c >= 0xC0 || c == 0xA8 || c == 0xB8; }

bool Fits(char m, unsigned char c) {
    switch (m) {
        case '0': case '9': return std::isdigit(c) != 0;
        case '#': return std::isdigit(c) || c == '+' || c == '-';
        case 'L': case 'l': return IsLetter(c);
        case 'A': case 'a': return IsLetter(c) || std::isdigit(c);
        default: return true;  // 'C', 'c'
    }
}

bool Required(char m) { return m == '0' || m == 'L' || m == 'A' || m == 'C'; }
}  // namespace

// With an empty mask every position is refused here, while Accepts takes any text.
bool AllowsChar(const std::string& m, std::size_t pos, char c) {
    auto s = Slots(m);
    if (pos >= s.size()) return false;
    if (s[pos].literal) return c == s[pos].ch;
    return Fits(s[pos].ch, static_cast<unsigned char>(c));
}

// Blanks and missing characters count alike. Mask "09" takes "5", since the '9' may stay open, but
// not " 5", whose required '0' is blank. A literal may be left out but not replaced.
bool Accepts(const std::string& m, const std::string& text) {
    auto s = Slots(m);
    if (s.empty()) return true;
    if (text.size() > s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool have = i < text.size() && text[i] != ' ';
        if (s[i].literal) {
            if (have && text[i] != s[i].ch) return false;
            continue;
        }
        if (!have) {
            if (Required(s[i].ch)) return false;
            continue;
        }
        if (!Fits(s[i].ch, static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::string ToQt(const std::string& m) {
    std::string out;
    std::size_t i = 0;
    for (; i < m.size(); ++i) {
        char c = m[i];
        if (c == ';') break;
        if (c == '\\' && i + 1 < m.size()) {
            out += '\\';
            out += m[++i];
            continue;
        }
        // Qt has the digit codes the other way round, '9' required and '0' optional, so "00.99"
        // becomes "99.00;_".
        switch (c) {
            case '0': out += '9'; break;
            case '9': out += '0'; break;
            case '#': out += '#'; break;
            case 'L': out += 'A'; break;
            case 'l': out += 'a'; break;
            case 'A': out += 'N'; break;
            case 'a': out += 'n'; break;
            case 'C': out += 'X'; break;
            case 'c': out += 'x'; break;
            case '>': case '<': case '!': out += c; break;
            default:
                // Letters such as 'D' or 'H' are plain text in this mask but codes in Qt's, hence
                // the backslash.
                if (std::string_view("9aAnNxXdDhHbB0#").find(c) != std::string_view::npos) out += '\\';
                out += c;
        }
    }
    // Blank character: the last field after the second ';' (default '_' as on the platform).
    char blank = '_';
    // i stands on the first ';' or at the end. In "00;1;*" i is 2 and second is 4, giving '*';
    // "00;1" keeps '_'.
    std::size_t second = m.find(';', i + 1);
    if (i < m.size() && second != std::string::npos && second + 1 < m.size()) blank = m[second + 1];
    out += ';';
    out += blank;
    return out;
}

}  // namespace mask
}  // namespace ui
