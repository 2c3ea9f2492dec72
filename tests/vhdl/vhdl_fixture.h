#pragma once
// Shared set-up of the VHDL tests: a program is compiled from Forth source and the
// declaration grids, linked with given options, and its VHDL text generated. No test
// framework here: the benchmark builds its programs with it too.
#include <string>
#include <vector>

#include "peripherals/Cdiv.h"
#include "base/Coptions.h"
#include "support/BuildFixture.h"
#include "support/ResetModels.h"

namespace tvrtest {


// What a program is built from: Forth lines, the RAM-cell and port rows, the options.
struct SProgram {
    std::vector<std::string> lines;                 // one page of Forth (UTF-8)
    std::vector<std::vector<std::string>> cells;    // RAM rows: name, count, type, values
    std::vector<std::vector<std::string>> ports;    // port rows, in the ports table's columns
    std::vector<std::vector<std::string>> dividers; // frequency dividers: name, divisor, output pin
    std::vector<std::vector<std::string>> uarts;    // UART rows, in the UART table's columns
    std::vector<std::vector<std::string>> timers;   // timer rows, in the timer table's columns
    std::int32_t chip = 1;
    bool sign = false;
    std::int32_t width = 8;
    std::int32_t dataDepth = 8;
    std::int32_t returnDepth = 8;
};

class Builder : public BuildFixture {
public:
    // Puts every model back to its start state, then compiles and links the program; false
    // (with the messages in `messages`) on failure.
    bool Build(const SProgram& p) {
        ResetModels();
        for (const auto& d : p.dividers) Div.Add(d.at(0), std::stoi(d.at(1)), d.size() > 2 && !d[2].empty());
        SetRows(ram, p.cells, 1);  // column 0 of the RAM table is the row number, not read
        SetRows(ports, p.ports);
        SetRows(uarts, p.uarts);
        SetRows(timers, p.timers);
        return BuildFixture::Build(p.lines, COptions({{COptions::kChip, p.chip},
                                                      {COptions::kSign, p.sign ? 1 : 0},
                                                      {COptions::kDataWidth, p.width},
                                                      {COptions::kDataStackDepth, p.dataDepth},
                                                      {COptions::kReturnStackDepth, p.returnDepth}}));
    }

    std::string Messages() const { return MessageText(); }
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
