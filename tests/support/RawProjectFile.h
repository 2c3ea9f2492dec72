#pragma once
// Project files written block by block, without a project behind them: empty rows, empty
// records and any page blocks, for the memory and damage measures that need files of shapes
// no project saves. The blocks are those the open reads, in its order.
#include <cstdint>
#include <string>

#include "base/Cfile.h"
#include "base/Coptions.h"
#include "base/Cstring.h"
#include "base/Tables.h"

namespace tvrtest::raw {

inline void Text(COutFile& f, const std::string& s) { CString(s).Save(f); }

// A table of that many rows of empty cells.
inline void Table(COutFile& f, const tables::Spec& spec, std::int32_t rows) {
    Text(f, spec.name);
    WriteI32(f, rows);
    for (std::int32_t r = 0; r < rows; ++r)
        for (int c = 0; c < spec.cols; ++c) Text(f, "");
}

// Everything before the page-name table: default options, the clock, the declaration tables.
struct SHead {
    std::string clock = "1000000";
    std::int32_t divRows = 0, portRows = 0, uartRows = 0, timerRows = 0, ramRows = 0;
};
inline void Head(COutFile& f, const SHead& h) {
    COptions().Save(f);
    Text(f, h.clock);
    Table(f, tables::Div::kSpec, h.divRows);
    Table(f, tables::Ports::kSpec, h.portRows);
    Table(f, tables::Uarts::kSpec, h.uartRows);
    Table(f, tables::Timers::kSpec, h.timerRows);
    Table(f, tables::Ram::kSpec, h.ramRows);
}

// Everything after the pages: the reserved byte, no filter or coprocessor divider, and that
// many empty module records, each with its row in the module table.
inline void Tail(COutFile& f, std::int32_t moduls) {
    WriteU8(f, 0);
    Table(f, tables::Filters::kSpec, 0);
    Table(f, tables::Delits::kSpec, 0);
    WriteI32(f, 0);
    Table(f, tables::Moduls::kSpec, moduls);
    WriteI32(f, moduls);
    for (std::int32_t i = 0; i < moduls; ++i) {
        Text(f, "");
        Table(f, tables::ModulPorts::kSpec, 0);
        Text(f, "");
        Text(f, "");
    }
}

}  // namespace tvrtest::raw
