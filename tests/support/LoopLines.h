#pragma once
// A random program's main loop on page lines: the parts one after another behind BEGIN, and
// where a line would pass 170 characters its parts so far become a word that the next line's
// BEGIN calls, so no line outgrows the editor's.
#include <cstddef>
#include <string>
#include <vector>

namespace tvrtest {

inline void PushLoopLines(std::vector<std::string>& lines, const std::vector<std::string>& loop) {
    std::string l = "BEGIN";
    for (std::size_t k = 0; k < loop.size(); ++k) {
        if (l.size() + loop[k].size() > 170) {
            lines.push_back(": w" + std::to_string(k) + " " + l.substr(6) + " ;");
            l = "BEGIN w" + std::to_string(k);
        }
        l += " " + loop[k];
    }
    lines.push_back(l + " 0 UNTIL");
}

}  // namespace tvrtest
