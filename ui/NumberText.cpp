#include "ui/NumberText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <limits>
#include <string>

namespace number_text {

namespace {
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A hexadecimal digit's value, or -1.
int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::int32_t ParsePositiveInt(std::string_view text) {
    std::int64_t v = 0;
    bool any = false;
    for (char c : text) {
        if (!IsDigit(c)) continue;
        any = true;
        v = v * 10 + (c - '0');
        if (v > kInt32Max) return -1;
    }
    return any ? static_cast<std::int32_t>(v) : -1;
}

std::int32_t ReadFrequency(std::string_view text) {
    std::int64_t v = 0;
    for (char c : text) {
        if (!IsDigit(c)) continue;
        v = std::min(v * 10 + (c - '0'), kInt32Max);
    }
    return static_cast<std::int32_t>(v);
}

bool ReadDigitsOrBlanks(std::string_view text, std::int32_t& value) {
    constexpr std::int64_t kCap = 1000000000;
    std::int64_t v = 0;
    for (char c : text) {
        if (c == ' ') continue;
        if (!IsDigit(c)) return false;
        if (v < kCap) v = v * 10 + (c - '0');
    }
    value = static_cast<std::int32_t>(std::min(v, kCap));
    return true;
}

std::uint32_t ParseHexText(std::string_view text) {
    std::uint32_t v = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d >= 0) v = v * 16u + static_cast<std::uint32_t>(d);
    }
    return v;
}

bool ParseHex(std::string_view text, std::int32_t& value) {
    if (text.empty()) return false;
    std::uint32_t v = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        v = v * 16u + static_cast<std::uint32_t>(d);
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

double LeadingNumber(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t begin = i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    std::size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t k = j;
        while (k < s.size() && IsDigit(s[k])) ++k;
        if (k > j) end = k;
    }
    double v = 0;
    auto res = std::from_chars(s.data() + begin, s.data() + end, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large stays the largest finite value, so that no infinity reaches the test run;
        // too small is 0.
        const std::string_view body = s.substr(begin, end - begin);
        const std::size_t e = body.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        v = tiny ? 0.0 : DBL_MAX;
    }
    return negative ? -v : v;
}

void ParseCoefficients(std::string_view text, std::int32_t n, std::span<double> array) {
    std::string t(text);
    t += ' ';
    const std::size_t capacity = array.size();
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < t.size() && count < capacity) {
        std::size_t next = t.find(' ', pos);
        if (next == std::string::npos) next = t.size();
        if (next > pos) {
            std::string piece = t.substr(pos, next - pos);
            std::replace(piece.begin(), piece.end(), ',', '.');
            array[count++] = LeadingNumber(piece);
        }
        pos = next + 1;
    }
    const std::size_t last = std::min(static_cast<std::size_t>(std::max<std::int32_t>(n, 0)), capacity);
    for (std::size_t k = count; k < last; ++k) array[k] = 1.0;
}

}  // namespace number_text
