#pragma once
// The debugger's UART view: one row per UART below the caption row.
#include <iterator>
#include <string>

#include "peripherals/Cuart.h"
#include "ui/Columns.h"
#include "ui/Cp1251.h"

class CUartsView : public ui::ColumnSource<CUarts> {
public:
    static constexpr ui::SColumn<CUarts> kColumns[] = {
        {"Имя"_cp, ui::ETaken::kBound, [](const CUarts& u, std::size_t i) { return u.At(static_cast<std::int32_t>(i)).name; }},
        // "передача" while its transmitter works, else empty.
        {"Сост."_cp, ui::ETaken::kRefreshed,
         [](const CUarts& u, std::size_t i) { return std::string(u.At(static_cast<std::int32_t>(i)).step >= 0 ? "передача"_cp : ""); }},
    };
    static constexpr int kColCount = static_cast<int>(std::size(kColumns));

    explicit CUartsView(const CUarts& u) : ColumnSource(kColumns, u, static_cast<std::size_t>(u.GetCount())) {}
};
