#pragma once
// The processor options and the named text tables that every declaration dialog edits.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "shell/Cstring.h"
#include "shell/Tables.h"

class CInFile;
class COutFile;
namespace ui { class Grid; }

class COptions {
public:
    enum { kReservedBytes = 4000, kFileBytes = 4017 };
    // The chip families of the chip index: each has its own block-RAM primitives (RAMB4 for
    // Spartan 2, RAMB16_S for Spartan 3, RAMB16BWER for Spartan 6).
    enum EChip : std::int32_t { kSpartan2 = 0, kSpartan3 = 1, kSpartan6 = 2 };
    // The ranges the options dialog keeps its fields in.
    enum : std::int32_t { kMinWidth = 1, kMaxWidth = 32, kMinDepth = 4, kMaxDepth = 100 };

    COptions() = default;
    COptions(std::int32_t chip, std::uint8_t sign, std::int32_t dataWidth, std::int32_t dataStackDepth,
             std::int32_t returnStackDepth);
    // Reads the file block whole; a block cut short throws CFileDamage. The values are taken as
    // they stand (RangeFault tells whether a dialog could have made them).
    explicit COptions(CInFile& f);
    COptions(const COptions& o);
    COptions& operator=(const COptions& o);

    bool Save(COutFile& f) const;

    // "" when every setting lies in the dialog's ranges; else, for the first that does not, a
    // CP1251 text naming it, its value, its place in the file block and its range. Read from a
    // file, such a value means the file is damaged: no dialog can write it.
    std::string RangeFault() const;

    std::int32_t GetChip() const { return chip_; }
    std::uint8_t GetSign() const { return sign_; }
    std::int32_t GetDataWidth() const { return dataWidth_; }
    std::int32_t GetDataStackDepth() const { return dataStackDepth_; }
    std::int32_t GetReturnStackDepth() const { return returnStackDepth_; }

private:
    std::uint8_t sign_ = 0;
    std::int32_t chip_ = 0;
    std::int32_t dataWidth_ = 8;
    std::int32_t dataStackDepth_ = 8;
    std::int32_t returnStackDepth_ = 8;
    // Never set, copied or read in memory: Options always writes zeros here.
    std::array<std::uint8_t, kReservedBytes> reserved_{};
};

extern COptions Options;

class CTextOfGrid {
public:
    enum { kCells = 10 };
    struct SStroka {
        CString cells[kCells];
    };

    CTextOfGrid(std::string name, int colCount);
    // Reads a table whole: its stored name, which must be the expected one, a row count from 0
    // to what the rest of the file can hold, and every row's cells. Anything else throws
    // CFileDamage naming the table (and the row and column).
    CTextOfGrid(std::string expectedName, int colCount, CInFile& f);
    // Takes the table from a grid: all its columns, from row 1 when header is set.
    CTextOfGrid(std::string name, const ui::Grid& grid, bool header);
    // The same for one of the project's tables, by its stored name and column count.
    explicit CTextOfGrid(const tables::Spec& t) : CTextOfGrid(t.name, t.cols) {}
    CTextOfGrid(const tables::Spec& t, CInFile& f) : CTextOfGrid(t.name, t.cols, f) {}
    CTextOfGrid(const tables::Spec& t, const ui::Grid& grid, bool header) : CTextOfGrid(t.name, grid, header) {}
    CTextOfGrid(const CTextOfGrid&) = default;
    CTextOfGrid& operator=(const CTextOfGrid&) = default;
    CTextOfGrid(CTextOfGrid&&) noexcept = default;
    CTextOfGrid& operator=(CTextOfGrid&&) noexcept = default;

    void ToGrid(ui::Grid& grid, bool header) const;
    bool Save(COutFile& f) const;  // a short write of the name throws CError

    const std::string& GetName() const { return name_; }
    int GetColCount() const { return colCount_; }
    int GetRowCount() const { return rows_; }
    // Cells beyond the column count exist in every row and stay empty: setting one does
    // nothing.
    const std::string& GetCell(int row, int col) const;
    void SetCell(int row, int col, std::string text);
    void AddRow(const SStroka& row);
    void AddRow(const std::vector<std::string>& cells);
    void AddRow(std::initializer_list<std::string> cells) { AddRow(std::vector<std::string>(cells)); }
    void Clear() { cells_.clear(), rows_ = 0; }

private:
    // The cells a row stores: the column count, at most ten.
    std::size_t Stride() const;

    std::int32_t colCount_;
    std::string name_;
    // Row by row, Stride() cells each: a row of a narrow table costs its own cells only.
    std::vector<CString> cells_;
    std::int32_t rows_ = 0;
};
