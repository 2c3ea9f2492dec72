#pragma once
// A table of the project made from rows of cells, and its rows read back: what the dialogs'
// tests hand in and check.
#include <string>
#include <vector>

#include "base/Coptions.h"
#include "base/Tables.h"

namespace tvrtest {

using Strings = std::vector<std::string>;

inline CTextOfGrid Table(const tables::Spec& spec, const std::vector<Strings>& rows) {
    CTextOfGrid t(spec);
    for (const auto& r : rows) t.AddRow(r);
    return t;
}

inline std::vector<Strings> RowsOf(const CTextOfGrid& t) {
    std::vector<Strings> out;
    for (int r = 0; r < t.GetRowCount(); ++r) {
        Strings row;
        for (int c = 0; c < t.GetColCount(); ++c) row.push_back(t.GetCell(r, c));
        out.push_back(row);
    }
    return out;
}

}  // namespace tvrtest
