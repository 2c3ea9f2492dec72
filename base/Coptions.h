#pragma once
// The processor options and the named text tables that every declaration dialog edits.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "base/Cstring.h"
#include "base/Tables.h"
#include "ui/Cp1251.h"

class CInFile;
class COutFile;
namespace ui { class Grid; }

// How the options dialog shows a setting: a list whose entry i is the value low + i, a check
// box for 0 and 1 named by its caption, or a spin edit kept in the range, its name on the left
// and its unit, if any, on the right.
enum class EOptionControl { kList, kCheck, kSpin };

// One processor setting: the record's copy and comparison, the file block, the range check
// and the dialog are all made from these.
struct SOptionField {
    int id;            // its COptions::EField, the index of its value
    const char* name;  // CP1251: the dialog's label or caption, and the name in RangeFault
    std::int32_t initial, low, high;
    int fileBytes;  // 1 (unsigned) or 4 (signed, little-endian), in the order of the records
    EOptionControl control;
    int page, row;                            // in the dialog
    const char* unit = nullptr;               // CP1251, a spin edit's text on its right
    std::span<const char* const> items = {};  // a list's entries
};

constexpr int FileBytesOf(std::span<const SOptionField> fields) {
    int n = 0;
    for (const SOptionField& f : fields) n += f.fileBytes;
    return n;
}

class COptions {
public:
    // The settings, in the order of the file block.
    enum EField : int { kChip, kSign, kDataWidth, kDataStackDepth, kReturnStackDepth, kFieldCount };
    // The chip families of the chip index: each has its own block-RAM primitives (RAMB4 for
    // Spartan 2, RAMB16_S for Spartan 3, RAMB16BWER for Spartan 6).
    enum EChip : std::int32_t { kSpartan2 = 0, kSpartan3 = 1, kSpartan6 = 2 };
    enum : std::int32_t { kMinWidth = 1, kMaxWidth = 32, kMinDepth = 4, kMaxDepth = 100 };

    // The dialog's pages, in their order.
    static constexpr const char* kPages[] = {"Микросхема"_cp, "Данные"_cp, "Стеки"_cp};
    static constexpr const char* kChipNames[] = {"Spartan 2", "Spartan 3", "Spartan 6"};
    static constexpr SOptionField kFields[] = {
        {kChip, "Микросхема"_cp, kSpartan2, kSpartan2, kSpartan6, 4, EOptionControl::kList, 0, 0, nullptr, kChipNames},
        {kSign, "знак"_cp, 0, 0, 1, 1, EOptionControl::kCheck, 1, 1},
        {kDataWidth, "разрядность"_cp, 8, kMinWidth, kMaxWidth, 4, EOptionControl::kSpin, 1, 0},
        {kDataStackDepth, "Стек данных"_cp, 8, kMinDepth, kMaxDepth, 4, EOptionControl::kSpin, 2, 0,
         "глубина, слов"_cp},
        {kReturnStackDepth, "Стек возвратов"_cp, 8, kMinDepth, kMaxDepth, 4, EOptionControl::kSpin, 2, 1,
         "глубина, слов"_cp},
    };

    // The file block has a fixed size: the settings, then reserved bytes up to its end, which
    // have no meaning and are written as zeros. The settings of the files already written keep
    // their bytes (kKeptOffsets, in the order of the records); a new setting takes its bytes
    // from the reserved ones, where those files hold zero, so its range must hold 0.
    static constexpr int kFileBytes = 4017;
    static constexpr int kReservedBytes = kFileBytes - FileBytesOf(kFields);
    static constexpr int kKeptOffsets[] = {0, 4, 5, 9, 13};

    COptions() = default;
    // The settings named, each by its EField; the others at their defaults.
    struct SSetting {
        EField field;
        std::int32_t value;
    };
    explicit COptions(std::initializer_list<SSetting> settings) {
        for (const SSetting& s : settings) Set(s.field, s.value);
    }
    // Reads the file block whole; a block cut short throws CFileDamage. The values are taken as
    // they stand (RangeFault tells whether a dialog could have made them).
    explicit COptions(CInFile& f);
    COptions(const COptions&) = default;
    COptions& operator=(const COptions&) = default;
    bool operator==(const COptions&) const = default;

    bool Save(COutFile& f) const;

    // "" when every setting lies in the dialog's ranges; else, for the first that does not, a
    // CP1251 text naming it, its value, its place in the file block and its range. Read from a
    // file, such a value means the file is damaged: no dialog can write it.
    std::string RangeFault() const;

    std::int32_t Get(EField f) const { return values_[f]; }
    void Set(EField f, std::int32_t v) { values_[f] = v; }

    std::int32_t GetChip() const { return values_[kChip]; }
    std::uint8_t GetSign() const { return static_cast<std::uint8_t>(values_[kSign]); }
    std::int32_t GetDataWidth() const { return values_[kDataWidth]; }
    std::int32_t GetDataStackDepth() const { return values_[kDataStackDepth]; }
    std::int32_t GetReturnStackDepth() const { return values_[kReturnStackDepth]; }

private:
    static constexpr std::array<std::int32_t, kFieldCount> Initial() {
        std::array<std::int32_t, kFieldCount> v{};
        for (const SOptionField& f : kFields) v[static_cast<std::size_t>(f.id)] = f.initial;
        return v;
    }

    // One value a setting, at its EField; the reserved bytes are not kept, as they are never
    // set, copied or read in memory.
    std::array<std::int32_t, kFieldCount> values_ = Initial();
};

// Checks of the records, each failing the build with its own message: every setting has one
// record, in its place; the settings of older files keep their bytes; each record's range fits
// its default, its file width and its control; each lies on a page of the dialog, on a row of
// its own.
constexpr bool OptionFieldsInOrder() {
    const auto& fields = COptions::kFields;
    if (std::size(fields) != static_cast<std::size_t>(COptions::kFieldCount)) return false;
    for (std::size_t i = 0; i < std::size(fields); ++i)
        if (fields[i].id != static_cast<int>(i)) return false;
    return COptions::kReservedBytes >= 0;
}
static_assert(OptionFieldsInOrder(), "COptions::kFields: one record per setting, in the order of EField");

constexpr bool OptionPlacesKept() {
    int offset = 0;
    for (std::size_t i = 0; i < std::size(COptions::kFields); ++i) {
        const SOptionField& f = COptions::kFields[i];
        if (i < std::size(COptions::kKeptOffsets) ? offset != COptions::kKeptOffsets[i] : f.low > 0 || f.high < 0)
            return false;
        offset += f.fileBytes;
    }
    return true;
}
static_assert(OptionPlacesKept(),
              "COptions::kFields: a setting of older files moved, or a new one whose range misses 0");

constexpr bool OptionRangesFit() {
    for (const SOptionField& f : COptions::kFields) {
        if (f.low > f.initial || f.initial > f.high) return false;
        if (f.fileBytes != 4 && (f.fileBytes != 1 || f.low < 0 || f.high > 255)) return false;
        switch (f.control) {
        case EOptionControl::kList:
            if (static_cast<std::int64_t>(f.items.size()) != std::int64_t{f.high} - f.low + 1) return false;
            break;
        case EOptionControl::kCheck:
            if (f.low != 0 || f.high != 1) return false;
            break;
        case EOptionControl::kSpin: break;
        }
    }
    return true;
}
static_assert(OptionRangesFit(), "COptions::kFields: a range that misses its default, its file width or its control");

constexpr bool OptionRowsFit() {
    for (const SOptionField& f : COptions::kFields) {
        if (f.page < 0 || f.page >= static_cast<int>(std::size(COptions::kPages))) return false;
        // The rows of a page are 0, 1, ... with one setting each.
        int onRow = 0, above = 0;
        for (const SOptionField& g : COptions::kFields)
            if (g.page == f.page) {
                onRow += g.row == f.row;
                above += g.row < f.row;
            }
        if (onRow != 1 || above != f.row) return false;
    }
    return true;
}
static_assert(OptionRowsFit(), "COptions::kFields: a setting on no page of the dialog, or not on a row of its own");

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
