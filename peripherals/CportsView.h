#pragma once
// The debugger's ports view: one row per port of the list below the caption row, in
// hexadecimal only.
#include <cstdint>
#include <iterator>
#include <string>

#include "core/Bits.h"
#include "peripherals/Cports.h"
#include "ui/Columns.h"
#include "ui/Cp1251.h"

class CPortsView : public ui::ColumnSource<CPorts> {
public:
    static constexpr ui::SColumn<CPorts> kColumns[] = {
        // The data address, as many digits as the RAM's addresses take.
        {"Адрес"_cp, ui::ETaken::kBound,
         [](const CPorts& p, std::size_t i) {
             return bits::Hex(p.GetBase() + static_cast<std::uint32_t>(i), p.AddressDigits());
         }},
        {"Имя"_cp, ui::ETaken::kBound, [](const CPorts& p, std::size_t i) { return p.At(static_cast<std::int32_t>(i)).GetName(); }},
        // The value the port reads, digits for its width; empty for a port without an input.
        {"Вход"_cp, ui::ETaken::kRefreshed,
         [](const CPorts& p, std::size_t i) {
             const CPort& port = p.At(static_cast<std::int32_t>(i));
             return port.HasInput() ? bits::Hex(port.GetValue(), bits::HexDigits(port.GetWidth())) : std::string();
         }},
        // Its output register; empty for a port without one.
        {"Выход"_cp, ui::ETaken::kRefreshed,
         [](const CPorts& p, std::size_t i) {
             const CPort& port = p.At(static_cast<std::int32_t>(i));
             return port.HasOutput() ? bits::Hex(port.GetOutput(), bits::HexDigits(port.GetWidth())) : std::string();
         }},
    };
    static constexpr int kColCount = static_cast<int>(std::size(kColumns));

    explicit CPortsView(const CPorts& p) : ColumnSource(kColumns, p, static_cast<std::size_t>(p.GetCount())) {}
};
