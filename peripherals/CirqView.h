#pragma once
// The debugger's interrupt view: one row per interrupt source below the caption row.
#include <iterator>
#include <string>

#include "peripherals/Cirq.h"
#include "ui/Columns.h"
#include "ui/Cp1251.h"

class CIRQView : public ui::ColumnSource<CIRQ> {
public:
    static constexpr ui::SColumn<CIRQ> kColumns[] = {
        {"Имя"_cp, ui::ETaken::kBound,
         [](const CIRQ& q, std::size_t i) { return q.GetName(static_cast<std::int32_t>(i)); }},
        // "выполн." while its handler runs, else "активное" while it is pending, else empty.
        {"Состояние"_cp, ui::ETaken::kRefreshed, [](const CIRQ& q, std::size_t i) { return std::string(q.StateText(i)); }},
        {"Приорит."_cp, ui::ETaken::kBound,
         [](const CIRQ& q, std::size_t i) { return std::to_string(q.GetPriority(static_cast<std::int32_t>(i))); }},
    };
    static constexpr int kColCount = static_cast<int>(std::size(kColumns));

    explicit CIRQView(const CIRQ& q) : ColumnSource(kColumns, q, static_cast<std::size_t>(q.GetSourceCount())) {}
};
