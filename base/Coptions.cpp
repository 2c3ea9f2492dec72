/*
 * Turns the processor options and the text tables into file bytes and back, and copies tables to
 * and from a grid. Both read from a CInFile whose position moves on with each value, so loading
 * must take the parts in the order Save wrote them. Damage found on the way leaves as a
 * CFileDamage, while an option value outside its range is loaded as it stands and reported only
 * when RangeFault is asked. A table's cells lie in one flat vector, and the code that adds or
 * reads rows relies on its holding exactly rows_ times Stride() cells.
 */
#include "base/Coptions.h"

#include <algorithm>

#include "base/Cfile.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"

COptions Options;

COptions::COptions(CInFile& f) {
    // The block is read whole or not at all: the settings, then the reserved bytes, whose
    // content has no meaning.
    if (f.Remaining() < kFileBytes) ThrowCut("блок"_cp, f.Position(), f);
    for (const SOptionField& field : kFields) {
        std::int32_t& v = values_[static_cast<std::size_t>(field.id)];
        if (field.fileBytes == 1) {
            std::uint8_t b = 0;
            ReadU8(f, b);
            v = b;
        } else {
            ReadI32(f, v);
        }
    }
    // Read only to move the position past the block: 17 bytes of settings and 4000 reserved make
    // 4017.
    std::array<std::uint8_t, kReservedBytes> reserved;
    f.Read(reserved.data(), reserved.size());
}

// Stops at the first bad setting. A data width of 40 is reported at byte 5 (after 4 bytes of chip
// and 1 of sign) with the range 1 to 32.
std::string COptions::RangeFault() const {
    int offset = 0;  // in the file block
    for (const SOptionField& field : kFields) {
        const std::int32_t v = values_[static_cast<std::size_t>(field.id)];
        if (v < field.low || v > field.high)
            return std::string("параметр процессора '"_cp) + field.name + "' " + std::to_string(v) +
                   std::string(" на байте "_cp) + std::to_string(offset) + std::string(", а бывает от "_cp) +
                   std::to_string(field.low) + std::string(" до "_cp) + std::to_string(field.high);
        offset += field.fileBytes;
    }
    return {};
}

// Ranges are not checked here; a one-byte setting keeps only its low eight bits.
bool COptions::Save(COutFile& f) const {
    for (const SOptionField& field : kFields) {
        const std::int32_t v = values_[static_cast<std::size_t>(field.id)];
        if (!(field.fileBytes == 1 ? WriteU8(f, static_cast<std::uint8_t>(v)) : WriteI32(f, v))) return false;
    }
    static constexpr std::array<std::uint8_t, kReservedBytes> kZeros{};
    return f.Write(kZeros.data(), kZeros.size()) == kZeros.size();
}

// GetCell returns a reference, so a cell outside the table needs an empty string that outlives the
// call.
static const std::string kNoCell;

CTextOfGrid::CTextOfGrid(std::string name, int colCount) : colCount_(colCount), name_(std::move(name)) {}

CTextOfGrid::CTextOfGrid(std::string expectedName, int colCount, CInFile& f)
    : colCount_(colCount), name_(std::move(expectedName)) {
    const std::string place = "таблица '"_cp + name_ + "'";
    std::int32_t count = 0;
    try {
        // Positions are noted before each read, so that a message points at the start of the bad
        // value.
        const std::size_t at = f.Position();
        CString stored(f);
        if (stored.ToAnsiString() != name_)
            throw CFileDamage(ByteText(at) + " стоит другое имя: "_cp + ShownText(stored.ToAnsiString()), at);
        const std::size_t countAt = f.Position();
        if (!ReadI32(f, count)) ThrowCut("число строк"_cp, countAt, f);
        const std::string countText = "число строк "_cp + std::to_string(count) + " " + ByteText(countAt);
        if (count < 0) throw CFileDamage(countText + " меньше нуля"_cp, countAt);
        // Every cell takes at least 5 bytes of the file: a count the rest of the file cannot
        // hold is damage, found before anything is allocated for it.
        const std::size_t most = Stride() == 0 ? 0 : f.Remaining() / (5 * Stride());
        if (static_cast<std::size_t>(count) > most)
            throw CFileDamage(countText + ", а в оставшихся "_cp + std::to_string(f.Remaining()) +
                                  " байт умещается не больше "_cp + std::to_string(most),
                              countAt);
    } catch (CFileDamage& e) {
        throw e.Within(place);
    }
    const std::size_t cols = Stride();
    cells_.reserve(static_cast<std::size_t>(count) * cols);
    for (std::int32_t r = 0; r < count; ++r)
        for (std::size_t c = 0; c < cols; ++c) {
            try {
                cells_.emplace_back(f);
            } catch (CFileDamage& e) {
                throw e.Within(place + ", строка "_cp + std::to_string(r + 1) + ", столбец "_cp + std::to_string(c + 1));
            }
        }
    rows_ = count;
}

CTextOfGrid::CTextOfGrid(std::string name, const ui::Grid& grid, bool header)
    : colCount_(std::min(grid.ColCount(), static_cast<int>(kCells))), name_(std::move(name)) {
    const std::size_t cols = Stride();
    for (int r = header ? 1 : 0; r < grid.RowCount(); ++r, ++rows_)
        for (std::size_t c = 0; c < cols; ++c) cells_.emplace_back(grid.Cell(static_cast<int>(c), r));
}

// A column count of 12 gives 10 and a negative one gives 0, though GetColCount still returns the
// number as given.
std::size_t CTextOfGrid::Stride() const { return static_cast<std::size_t>(std::clamp(colCount_, 0, static_cast<int>(kCells))); }

// With a header, table row 0 goes to grid row 1, and the text of grid row 0 is left to the caller.
// Grid columns past Stride() are set empty, as GetCell returns an empty string there.
void CTextOfGrid::ToGrid(ui::Grid& grid, bool header) const {
    grid.SetRowCount(GetRowCount() + (header ? 1 : 0));
    if (header && grid.RowCount() > 1) grid.SetFixedRows(1);
    if (rows_ == 0) return;
    int next = 0;
    int cols = std::min(grid.ColCount(), static_cast<int>(kCells));
    for (int r = header ? 1 : 0; r < grid.RowCount() && next < rows_; ++r, ++next)
        for (int c = 0; c < cols; ++c) grid.SetCell(c, r, GetCell(next, c));
}

// The column count is not stored: the reader must pass the same one, or the cells fall into the
// wrong rows.
bool CTextOfGrid::Save(COutFile& f) const {
    CString(name_).Save(f);  // CError reaches the caller
    if (!WriteI32(f, rows_)) return false;
    try {
        for (const CString& cell : cells_) cell.Save(f);
    } catch (const CError&) {
        return false;
    }
    return true;
}

const std::string& CTextOfGrid::GetCell(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || static_cast<std::size_t>(col) >= Stride()) return kNoCell;
    // With 3 columns, row 2, column 1 is cell 2 * 3 + 1 = 7.
    return cells_[static_cast<std::size_t>(row) * Stride() + static_cast<std::size_t>(col)].ToAnsiString();
}

void CTextOfGrid::SetCell(int row, int col, std::string text) {
    if (row < 0 || row >= rows_ || col < 0 || static_cast<std::size_t>(col) >= Stride()) return;
    cells_[static_cast<std::size_t>(row) * Stride() + static_cast<std::size_t>(col)] = CString(std::move(text));
}

void CTextOfGrid::AddRow(const SStroka& row) {
    for (std::size_t c = 0; c < Stride(); ++c) cells_.push_back(row.cells[c]);
    ++rows_;
}

// Missing cells are filled with empty ones and surplus ones dropped, so each row adds exactly
// Stride() cells.
void CTextOfGrid::AddRow(const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < Stride(); ++c) cells_.emplace_back(c < cells.size() ? cells[c] : std::string());
    ++rows_;
}
