#pragma once
// A Forth page in the form the compiler reads it, as the editor's GetText gives it: every
// line's 200 characters followed by one line feed.
#include <string>
#include <vector>

#include "ui/Cp1251.h"

namespace tvrtest {

// From lines that are CP1251 already (or plain ASCII).
inline std::string PageText(const std::vector<std::string>& lines) {
    std::string text;
    text.reserve(lines.size() * 201);
    for (std::string l : lines) {
        l.resize(200, ' ');
        text += l;
        text += '\n';
    }
    return text;
}

// From UTF-8 lines, converted to CP1251 first.
inline std::string PageTextUtf8(const std::vector<std::string>& linesUtf8) {
    std::vector<std::string> lines;
    lines.reserve(linesUtf8.size());
    for (const std::string& l : linesUtf8) lines.push_back(cp1251::FromUtf8Lossy(l));
    return PageText(lines);
}

}  // namespace tvrtest
