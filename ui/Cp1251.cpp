/*
 * Converts whole strings between UTF-8 and CP1251, using the header's table and decoder. The two
 * directions into CP1251 differ only in whether an unconvertible character ends the work or is
 * replaced.
 */
#include "ui/Cp1251.h"

namespace cp1251 {

std::optional<std::string> FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = DecodeUtf8(utf8, i);
        int b = cp == 0xFFFFFFFF ? -1 : FromUnicode(cp);
        if (b < 0) return std::nullopt;
        out.push_back(static_cast<char>(b));
    }
    return out;
}

std::string FromUtf8Lossy(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = DecodeUtf8(utf8, i);
        int b = cp == 0xFFFFFFFF ? -1 : FromUnicode(cp);
        // A bad sequence advances by one byte, so a cut-off E2 82 gives two question marks, while
        // a valid character outside the code page gives one.
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

std::string ToUtf8(std::string_view cp) {
    std::string out;
    out.reserve(cp.size() * 2);
    for (unsigned char b : cp) {
        char32_t u = kToUnicode[b];
        if (u == 0xFFFF) u = 0xFFFD;
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            // Three bytes suffice, as table entries are 16 bits wide: 0x88 is U+20AC and becomes
            // E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

}  // namespace cp1251
