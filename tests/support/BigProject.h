#pragma once
// The big projects of the end-to-end measures, on a 16-bit processor at 50 MHz, in pages of
// 500 lines. The headless build's benchmark and the window's both build them here.
//  - CalledWordsProject: n lines, line i defining a word and calling it from the top level,
//      : Wi i + DUP 2* SWAP - ; Wi
//  - ManyPortsProject: the same n lines, each storing into one of `ports` declared ports and
//    reading one of `units` UARTs and `units` timers,
//      : Wi i + Pk ! Uj @ ; Wi        (odd lines read the timer Tj)
//    each port with the interrupt the ports dialog names for an input, every tenth one and
//    every timer with its handler on the first lines (in both priority classes), the others
//    without one; the UARTs receiving and sending on one divider, the timers counting on
//    another.
#include <algorithm>
#include <string>

#include "base/Coptions.h"
#include "base/Tables.h"
#include "support/ProjectBuilder.h"

namespace tvrtest {

namespace big_project {

constexpr int kLinesPerPage = 500;

inline void Pages(int n, ProjectBuilder& b, const auto& line) {
    std::string page;
    for (int i = 0; i < n; ++i) {
        page += line(i);
        page += '\n';
        if ((i + 1) % kLinesPerPage == 0 || i + 1 == n) {
            b.Page("p" + std::to_string(i / kLinesPerPage + 1), page);
            page.clear();
        }
    }
}

}  // namespace big_project

inline void CalledWordsProject(int n, ProjectBuilder& b) {
    b.Options(COptions({{COptions::kChip, 1}, {COptions::kDataWidth, 16}})).Clock("50000000");
    big_project::Pages(n, b, [](int i) {
        const std::string w = "W" + std::to_string(i);
        return ": " + w + " " + std::to_string(i) + " + DUP 2* SWAP - ; " + w;
    });
}

inline void ManyPortsProject(int n, int ports, int units, ProjectBuilder& b) {
    const std::string on = tables::kFlagSet;
    const auto P = [](int k) { return "P" + std::to_string(k); };
    const auto U = [](int k) { return "U" + std::to_string(k); };
    const auto T = [](int k) { return "T" + std::to_string(k); };
    Rows portRows, uartRows, timerRows;
    for (int k = 0; k < ports; ++k) {
        const bool handled = k % 10 == 0;
        portRows.push_back({P(k), "8", on, "IRQ_" + P(k), handled ? std::to_string(k / 10 % 100) : "", on});
    }
    for (int k = 0; k < units; ++k) {
        uartRows.push_back({U(k), "8", "baud", on, "", "", on});
        timerRows.push_back({T(k), "16", "tick", "IRQ_" + T(k), std::to_string(k % 100)});
    }
    b.Options(COptions({{COptions::kChip, 1}, {COptions::kDataWidth, 16}})).Clock("50000000");
    b.Dividers({{"baud", "1000000"}, {"tick", "100000"}}).Ports(portRows).Uarts(uartRows).Timers(timerRows);
    // The handlers first: a word is known from its definition on.
    const int handlers = std::max(ports / 10, units);
    big_project::Pages(n, b, [&](int i) {
        std::string l;
        if (i < handlers) {
            if (i < ports / 10) l += ": IRQ_" + P(10 * i) + " " + P(10 * i) + " @ DROP ; ";
            if (i < units) l += ": IRQ_" + T(i) + " " + T(i) + " @ DROP ; ";
        }
        const std::string w = "W" + std::to_string(i);
        const std::string unit = i % 2 == 0 ? U(i / 2 % units) : T(i / 2 % units);
        return l + ": " + w + " " + std::to_string(i) + " + " + P(i % ports) + " ! " + unit + " @ ; " + w;
    });
}

}  // namespace tvrtest
