#pragma once
// The identifiers a generated VHDL text declares or refers to in its architecture's scope:
// comments, literals, attribute names, the formals of port and generic maps and the insides
// of component declarations (their ports and generics live in the component) are left out.
#include <cctype>
#include <string>
#include <vector>

namespace tvrtest {

struct SIdentifier {
    std::string text;
    int line;
};

inline std::vector<SIdentifier> ScopeIdentifiers(const std::string& vhdl) {
    std::vector<SIdentifier> out;
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::size_t n = vhdl.size();
    int line = 1;
    bool inComponent = false, componentName = false;
    std::string previous;
    for (std::size_t i = 0; i < n;) {
        const char c = vhdl[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '-' && i + 1 < n && vhdl[i + 1] == '-') {
            while (i < n && vhdl[i] != '\n') ++i;
        } else if (c == '"') {
            for (++i; i < n && vhdl[i] != '"'; ++i) {}
            ++i;
        } else if (c == '\'') {
            if (i + 2 < n && vhdl[i + 2] == '\'') {
                i += 3;  // a character literal
            } else {
                for (++i; i < n && word(vhdl[i]); ++i) {}  // an attribute name
            }
        } else if (letter(c)) {
            const std::size_t start = i;
            while (i < n && word(vhdl[i])) ++i;
            const std::string id = vhdl.substr(start, i - start);
            const std::string l = lower(id);
            std::size_t next = i;
            while (next < n && vhdl[next] == ' ') ++next;
            const bool bitString = i < n && vhdl[i] == '"';
            const bool formal = next + 1 < n && vhdl[next] == '=' && vhdl[next + 1] == '>';
            if (l == "component") {
                if (lower(previous) == "end") {
                    inComponent = false;
                } else {
                    inComponent = true;
                    componentName = true;
                }
            } else if (!bitString && !formal && (!inComponent || componentName)) {
                out.push_back({id, line});
                componentName = false;
            }
            previous = id;
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace tvrtest
