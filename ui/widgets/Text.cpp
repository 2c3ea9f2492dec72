/*
 * Converts between CP1251 bytes and QString, one byte to one UTF-16 unit, so lengths and columns
 * agree on both sides. The way back uses a reverse table built from the forward one, and can fail.
 */
#include "ui/widgets/Text.h"

#include <array>

#include "ui/Cp1251.h"

namespace ui::widgets {

namespace {
// Code unit -> CP1251 byte, -1 where the code page has none (built once).
const std::array<short, 65536>& Reverse() {
    // One entry for every char16_t value, so lookups need no range check.
    static const std::array<short, 65536> table = [] {
        std::array<short, 65536> t{};
        t.fill(-1);
        for (int b = 0; b < 256; ++b) {
            char16_t u = cp1251::kToUnicode[static_cast<std::size_t>(b)];
            // 0xFFFF marks a byte without a character; skipping it leaves that unit at -1.
            if (u != 0xFFFF) t[u] = static_cast<short>(b);
        }
        return t;
    }();
    return table;
}
}  // namespace

QString ToQString(std::string_view cp) {
    QString out;
    out.resize(static_cast<qsizetype>(cp.size()));
    QChar* d = out.data();
    for (std::size_t i = 0; i < cp.size(); ++i) {
        char16_t u = cp1251::kToUnicode[static_cast<unsigned char>(cp[i])];
        d[i] = QChar(u == 0xFFFF ? char16_t(0xFFFD) : u);
    }
    return out;
}

std::optional<std::string> FromQString(const QString& s) {
    const auto& rev = Reverse();
    std::string out;
    out.reserve(static_cast<std::size_t>(s.size()));
    for (QChar c : s) {
        short b = rev[c.unicode()];  // surrogates have no entry, so they are refused
        // One unit without a byte refuses the whole string; no partial result is returned.
        if (b < 0) return std::nullopt;
        out.push_back(static_cast<char>(b));
    }
    return out;
}

bool Representable(const QString& s) {
    const auto& rev = Reverse();
    for (QChar c : s)
        if (rev[c.unicode()] < 0) return false;
    return true;
}

}  // namespace ui::widgets
