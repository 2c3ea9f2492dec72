#pragma once
// The pieces of the compiler's messages that the page scanner and the declaration passes
// share: a name between single quotes, a number in decimal.
#include <string>
#include <string_view>

namespace message_text {

inline std::string Q(std::string_view s) {
    std::string r;
    r.reserve(s.size() + 2);
    r += '\'';
    r += s;
    r += '\'';
    return r;
}

inline std::string Dec(long long v) { return std::to_string(v); }

}  // namespace message_text
