/*
 * Reads and writes two kinds of project data: a fixed-size block of processor options and named
 * text tables that can also be exchanged with a UI grid. Each reading constructor takes fields in
 * the order its Save writes them, so the two must be changed together. A table travels as its
 * name, a row count and then the cells row by row, with at most kCells per row. The name is
 * checked before any row is accepted.
 */
#include "shell/Coptions.h"

#include <algorithm>

#include "shell/Cfile.h"
#include "ui/Grid.h"

COptions Options;

COptions::COptions(std::int32_t chip, std::uint8_t sign, std::int32_t dataWidth, std::int32_t dataStackDepth,
                   std::int32_t returnStackDepth)
    : sign_(sign), chip_(chip), dataWidth_(dataWidth), dataStackDepth_(dataStackDepth),
      returnStackDepth_(returnStackDepth) {}

// A failed read returns at once, so that field and the later ones keep their member defaults, such
// as 8 for the width and depths.
COptions::COptions(CInFile& f) {
    std::int32_t v = 0;
    std::uint8_t b = 0;
    if (!ReadI32(f, v)) return;
    chip_ = v;
    if (!ReadU8(f, b)) return;
    sign_ = b;
    if (!ReadI32(f, v)) return;
    dataWidth_ = v;
    if (!ReadI32(f, v)) return;
    dataStackDepth_ = v;
    if (!ReadI32(f, v)) return;
    returnStackDepth_ = v;
    f.Read(reserved_.data(), reserved_.size());  // read past them; their content has no meaning
    // Save writes this array out, so bytes taken from the file must not linger in it.
    reserved_.fill(0);
}

// reserved_ is left out on purpose: its member initializer zeroes it in the copy.
COptions::COptions(const COptions& o)
    : sign_(o.sign_), chip_(o.chip_), dataWidth_(o.dataWidth_), dataStackDepth_(o.dataStackDepth_),
      returnStackDepth_(o.returnStackDepth_) {}

COptions& COptions::operator=(const COptions& o) {
    if (this != &o) {
        sign_ = o.sign_;
        chip_ = o.chip_;
        dataWidth_ = o.dataWidth_;
        dataStackDepth_ = o.dataStackDepth_;
        returnStackDepth_ = o.returnStackDepth_;
    }
    return *this;
}

// The block is 4 + 1 + 4 + 4 + 4 + 4000 = 4017 bytes, matching kFileBytes; && stops at the first
// failed write.
bool COptions::Save(COutFile& f) const {
    return WriteI32(f, chip_) && WriteU8(f, sign_) && WriteI32(f, dataWidth_) && WriteI32(f, dataStackDepth_) &&
           WriteI32(f, returnStackDepth_) && f.Write(reserved_.data(), reserved_.size()) == reserved_.size();
}

// GetCell returns a reference, so its result for an outside index needs static storage.
static const std::string kNoCell;

CTextOfGrid::CTextOfGrid(std::string name, int colCount) : colCount_(colCount), name_(std::move(name)) {}

CTextOfGrid::CTextOfGrid(std::string expectedName, int colCount, CInFile& f, bool* recognised)
    : colCount_(colCount), name_(std::move(expectedName)) {
    CString stored(f);  // CError reaches the caller
    const bool same = stored.ToAnsiString() == name_;
    if (recognised) *recognised = same;
    // The stored name has already been consumed here, and the table stays without rows.
    if (!same) return;
    std::int32_t count = 0;
    if (!ReadI32(f, count)) return;
    int cols = std::clamp(colCount_, 0, static_cast<int>(kCells));
    try {
        for (std::int32_t r = 0; r < count; ++r) {
            SStroka row;
            for (int c = 0; c < cols; ++c) row.cells[c] = CString(f);
            if (cols == 0 && f.Remaining() == 0) break;  // empty rows cost no bytes: keep the count bounded
            // A row is added only after all its cells were read, so an exception midway drops the
            // partial row.
            rows_.push_back(row);
        }
    } catch (const CError&) {
        // the rows read so far stay; the caller goes on from where the file stands
    }
}

CTextOfGrid::CTextOfGrid(std::string name, const ui::Grid& grid, bool header)
    : colCount_(std::min(grid.ColCount(), static_cast<int>(kCells))), name_(std::move(name)) {
    for (int r = header ? 1 : 0; r < grid.RowCount(); ++r) {
        SStroka row;
        for (int c = 0; c < colCount_; ++c) row.cells[c] = grid.Cell(c, r);
        rows_.push_back(row);
    }
}

void CTextOfGrid::ToGrid(ui::Grid& grid, bool header) const {
    grid.SetRowCount(GetRowCount() + (header ? 1 : 0));
    // Row 0 is fixed only when a data row follows it.
    if (header && grid.RowCount() > 1) grid.SetFixedRows(1);
    if (rows_.empty()) return;
    std::size_t next = 0;
    int cols = std::min(grid.ColCount(), static_cast<int>(kCells));
    // With a header and 3 stored rows the grid has 4 rows, and stored row 0 lands in grid row 1.
    for (int r = header ? 1 : 0; r < grid.RowCount() && next < rows_.size(); ++r, ++next)
        for (int c = 0; c < cols; ++c) grid.SetCell(c, r, rows_[next].cells[c].ToAnsiString());
}

bool CTextOfGrid::Save(COutFile& f) const {
    CString(name_).Save(f);  // CError reaches the caller
    if (!WriteI32(f, static_cast<std::int32_t>(rows_.size()))) return false;
    // This must be the same clamp as in the reading constructor, or rows would be split at the
    // wrong cells.
    int cols = std::clamp(colCount_, 0, static_cast<int>(kCells));
    try {
        for (const auto& row : rows_)
            for (int c = 0; c < cols; ++c) row.cells[c].Save(f);
    } catch (const CError&) {
        return false;
    }
    return true;
}

const std::string& CTextOfGrid::GetCell(int row, int col) const {
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= kCells) return kNoCell;
    return rows_[static_cast<std::size_t>(row)].cells[col].ToAnsiString();
}

void CTextOfGrid::SetCell(int row, int col, std::string text) {
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= kCells) return;
    rows_[static_cast<std::size_t>(row)].cells[col] = CString(std::move(text));
}

void CTextOfGrid::AddRow(const std::vector<std::string>& cells) {
    SStroka row;
    // Cells past the tenth are dropped; a shorter list leaves the remaining cells
    // default-constructed.
    for (std::size_t c = 0; c < cells.size() && c < kCells; ++c) row.cells[c] = cells[c];
    rows_.push_back(row);
}
