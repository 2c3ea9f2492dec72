#pragma once
// The big project of the end-to-end measures: n lines, line i defining a word and calling it
// from the top level,
//   : Wi i + DUP 2* SWAP - ; Wi
// in pages of 500 lines, on a 16-bit processor at 50 MHz. The headless road's benchmark and
// the window's both build it here.
#include <string>

#include "shell/Coptions.h"
#include "support/ProjectBuilder.h"

namespace tvrtest {

inline void CalledWordsProject(int n, ProjectBuilder& b) {
    constexpr int kLinesPerPage = 500;
    b.Options(COptions(1, 0, 16, 8, 8)).Clock("50000000");
    std::string page;
    for (int i = 0; i < n; ++i) {
        const std::string w = "W" + std::to_string(i);
        page += ": " + w + " " + std::to_string(i) + " + DUP 2* SWAP - ; " + w + "\n";
        if ((i + 1) % kLinesPerPage == 0 || i + 1 == n) {
            b.Page("p" + std::to_string(i / kLinesPerPage + 1), page);
            page.clear();
        }
    }
}

}  // namespace tvrtest
