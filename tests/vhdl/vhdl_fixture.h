#pragma once
// Shared set-up of the VHDL tests: a program is compiled from Forth source and the
// declaration grids, linked with given options, and its VHDL text generated. No test
// framework here: the benchmark builds its programs with it too.
#include <string>
#include <vector>

#include "compiler/Ccompiler.h"
#include "compiler/Clinker.h"
#include "coprocessors/Cfilter.h"
#include "core/Cvhdl.h"
#include "peripherals/Cdiv.h"
#include "shell/Coptions.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"
#include "support/PageText.h"
#include "support/Text.h"

namespace tvrtest {


// What a program is built from: Forth lines, the RAM-cell and port rows, the options.
struct SProgram {
    std::vector<std::string> lines;                 // one page of Forth (UTF-8)
    std::vector<std::vector<std::string>> cells;    // RAM rows: name, count, type, values
    std::vector<std::vector<std::string>> ports;    // port rows, the 7 columns of the ports table
    std::vector<std::vector<std::string>> dividers; // frequency dividers: name, divisor, output pin
    std::vector<std::vector<std::string>> uarts;    // UART rows, the 9 columns of the UART table
    std::vector<std::vector<std::string>> timers;   // timer rows, the 5 columns of the timer table
    std::int32_t chip = 1;
    bool sign = false;
    std::int32_t width = 8;
    std::int32_t dataDepth = 8;
    std::int32_t returnDepth = 8;
};

class Builder {
public:
    // Compiles and links; false (with the messages in `messages`) on failure.
    bool Build(const SProgram& p) {
        Options = COptions(p.chip, p.sign ? 1 : 0, p.width, p.dataDepth, p.returnDepth);
        Div.Clear();
        for (const auto& d : p.dividers) Div.Add(d.at(0), std::stoi(d.at(1)), d.size() > 2 && !d[2].empty());
        Filters.Clear();
        SetRows(ram_, p.cells, 1);
        SetRows(ports_, p.ports, 0);
        SetRows(uarts_, p.uarts, 0);
        SetRows(timers_, p.timers, 0);
        compiler_.SetErrorOutput(&messages);
        compiler_.SetRamGrid(&ram_);
        compiler_.SetPortsGrid(&ports_);
        compiler_.SetUartGrid(&uarts_);
        compiler_.SetTimersGrid(&timers_);
        compiler_.SetDelitGrid(&delits_);
        Linker.SetErrorOutput(&messages);
        messages.Clear();
        const std::string page = tvrtest::PageTextUtf8(p.lines);
        if (!compiler_.Compile({page})) return false;
        return Linker.Link(Options);
    }

    // The generated text, lines joined with line feeds (CP1251).
    std::string Generate(const std::string& entity = "tvr_cpu") {
        CVhdl vhdl;
        vhdl.Generate(entity, memo);
        std::string text;
        for (const std::string& l : memo.All()) {
            text += l;
            text += '\n';
        }
        return text;
    }

    std::string Messages() const {
        std::string m;
        for (const std::string& l : messages.All()) m += cp1251::ToUtf8(l) + "\n";
        return m;
    }

    ui::Lines messages;
    ui::Lines memo;

private:
    // firstCol 1: the RAM table's column 0 is the row number, not read.
    static void SetRows(ui::Grid& g, const std::vector<std::vector<std::string>>& rows, int firstCol) {
        g.SetRowCount(static_cast<int>(rows.size()) + 1);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                g.SetCell(static_cast<int>(c) + firstCol, static_cast<int>(r) + 1, Cp(rows[r][c]));
    }

    ui::Grid ram_{tables::Ram::kCols, 1};
    ui::Grid ports_{tables::Ports::kCols, 1};
    ui::Grid uarts_{tables::Uarts::kCols, 1};
    ui::Grid timers_{tables::Timers::kCols, 1};
    ui::Grid delits_{tables::Delits::kCols, 1};
    CCompiler compiler_;
};

// The lines of a text.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// True when the text holds the line exactly.
inline bool HasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : SplitLines(text))
        if (l == line) return true;
    return false;
}

}  // namespace tvrtest
