#pragma once
// The debugger's views of the two stacks: one row per cell below the caption row, the top
// first, numbered from 1.
#include <cstdint>
#include <iterator>
#include <string>

#include "core/Bits.h"
#include "core/Calu.h"
#include "core/Cstackdata.h"
#include "ui/Columns.h"
#include "ui/Cp1251.h"

class CStackDataView : public ui::ColumnSource<CStackData> {
public:
    static constexpr ui::SColumn<CStackData> kColumns[] = {
        {"№"_cp, ui::ETaken::kBound, [](const CStackData&, std::size_t i) { return std::to_string(i + 1); }},
        // In the view's radix: hexadecimal digits for the stack's width, or the data word's
        // integer (the ALU's width and sign).
        {"Значение"_cp, ui::ETaken::kRefreshed,
         [](const CStackData& s, std::size_t i) {
             const std::uint32_t v = s.GetCell(static_cast<std::int32_t>(i));
             return s.GetRadix() == 10 ? std::to_string(Alu.ToInteger(v)) : bits::Hex(v, bits::HexDigits(s.GetWidth()));
         }},
    };
    static constexpr int kColCount = static_cast<int>(std::size(kColumns));

    explicit CStackDataView(const CStackData& s) : ColumnSource(kColumns, s, static_cast<std::size_t>(s.GetDepth())) {}
};

class CStackReturnView : public ui::ColumnSource<CStackReturn> {
public:
    static constexpr ui::SColumn<CStackReturn> kColumns[] = {
        {"№"_cp, ui::ETaken::kBound, [](const CStackReturn&, std::size_t i) { return std::to_string(i + 1); }},
        // Hexadecimal only, digits for the entry's width.
        {"Значение"_cp, ui::ETaken::kRefreshed,
         [](const CStackReturn& s, std::size_t i) {
             return bits::Hex(s.GetCell(static_cast<std::int32_t>(i)), bits::HexDigits(s.GetWidth()));
         }},
    };
    static constexpr int kColCount = static_cast<int>(std::size(kColumns));

    explicit CStackReturnView(const CStackReturn& s)
        : ColumnSource(kColumns, s, static_cast<std::size_t>(s.GetDepth())) {}
};
