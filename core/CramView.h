#pragma once
// The RAM table as the debugger's grid shows it: one row per data address below the caption
// row (address, cell name, value), its texts made when a row is drawn. The names are taken
// when the table is bound, each value as a number at every refresh with the radix and digits
// it is shown in, so that a row the refresh does not reach keeps its text (rows beyond a
// smaller image after the next link).
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ui/Cp1251.h"
#include "ui/Grid.h"

class CRAM;

class CRAMView : public ui::GridSource {
public:
    // A column: its caption and the text of a row's cell, the cell's index from 0.
    struct SColumn {
        const char* caption;
        std::string (*text)(const CRAMView& view, std::size_t cell);
    };
    static const SColumn kColumns[];
    static constexpr int kValueCol = 2;  // the column a refresh rewrites

    explicit CRAMView(const CRAM& ram);

    int ColCount() const override;
    std::string Text(int col, int row) const override;
    // The values of the image for rows 1 to rows - 1 that it has, in the radix (10 or 16) and
    // with the hexadecimal digits; changed(row) for each row whose text changes.
    void Refresh(const std::vector<std::uint32_t>& image, std::int32_t radix, std::int32_t digits, int rows,
                 const std::function<void(int row)>& changed);

private:
    static std::string Address(const CRAMView& v, std::size_t cell);
    static std::string Name(const CRAMView& v, std::size_t cell);
    static std::string Value(const CRAMView& v, std::size_t cell);

    struct SValue {
        std::int64_t number = 0;  // the word, or its integer in radix 10
        std::uint8_t radix = 0;   // 0 before the first refresh: no text
        std::uint8_t digits = 0;
        bool operator==(const SValue&) const = default;
    };
    std::int32_t addressDigits_;
    std::string names_;                    // the names end to end
    std::vector<std::uint32_t> nameEnds_;  // per row from row 1, where its name ends in names_
    std::vector<SValue> values_;           // per row from row 1
};

inline constexpr CRAMView::SColumn CRAMView::kColumns[] = {
    {"Адрес"_cp, &CRAMView::Address},  // the data address in hexadecimal
    {"Имя"_cp, &CRAMView::Name},       // the cell's name, a variable's with its offset
    {"Значение"_cp, &CRAMView::Value},  // in the radix of the last refresh; empty before it
};
inline constexpr int kRamViewCols = static_cast<int>(std::size(CRAMView::kColumns));
static_assert(CRAMView::kValueCol < kRamViewCols);
