#pragma once
// The debugger's timer view: one row per timer below the caption row.
#include <iterator>
#include <string>

#include "peripherals/Ctimers.h"
#include "ui/Columns.h"
#include "ui/Cp1251.h"

class CTimersView : public ui::ColumnSource<CTimers> {
public:
    static constexpr ui::SColumn<CTimers> kColumns[] = {
        {"Имя"_cp, ui::ETaken::kBound, [](const CTimers& t, std::size_t i) { return t.At(static_cast<std::int32_t>(i)).name; }},
        // "счёт" while it counts (a period other than 0 stored), else empty.
        {"Сост."_cp, ui::ETaken::kRefreshed,
         [](const CTimers& t, std::size_t i) { return std::string(t.At(static_cast<std::int32_t>(i)).running ? "счёт"_cp : ""); }},
    };
    static constexpr int kColCount = static_cast<int>(std::size(kColumns));

    explicit CTimersView(const CTimers& t) : ColumnSource(kColumns, t, static_cast<std::size_t>(t.GetCount())) {}
};
