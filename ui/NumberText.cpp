#include "ui/NumberText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <limits>
#include <string>

#include "ui/Cp1251.h"

namespace number_text {

namespace {

constexpr std::uint64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kUint32Max = std::numeric_limits<std::uint32_t>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A digit's value in the radix (10 or 16), or -1. Characters are taken as signed bytes: no
// Cyrillic letter is ever a digit.
int DigitValue(char c, int radix) {
    if (IsDigit(c)) return c - '0';
    if (radix == 16) {
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    }
    return -1;
}

enum class EPass : unsigned char { kNothing, kBlanks, kAll };

// The one digit loop of every reader, left to right: a character that is no digit of the radix
// is passed over as pass says, or makes the text kOther, which wins over kTooLarge. A value
// above most is kTooLarge, value then most; no arithmetic goes beyond 64 bits.
ERead Digits(std::string_view text, int radix, EPass pass, std::uint64_t most, std::uint64_t& value) {
    std::uint64_t v = 0;
    bool any = false, over = false;
    for (char c : text) {
        const int d = DigitValue(c, radix);
        if (d < 0) {
            if (pass == EPass::kAll || (pass == EPass::kBlanks && c == ' ')) continue;
            return ERead::kOther;
        }
        any = true;
        if (over) continue;
        v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);  // v <= most <= 2^32 before
        if (v > most) over = true;
    }
    value = over ? most : v;
    if (over) return ERead::kTooLarge;
    return any ? ERead::kNumber : ERead::kNone;
}

EPass Pass(ESkip skip) { return skip == ESkip::kBlanks ? EPass::kBlanks : EPass::kAll; }

}  // namespace

ERead ReadInteger(std::string_view text, std::int64_t& value) {
    if (text.empty()) return ERead::kNone;
    std::size_t digits = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') digits = 1;
    int radix = 10;
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') radix = 16, digits = 2;
    // The first character is a digit or a sign: "x1" is no number even where skipping is off.
    if (digits == 0 && !IsDigit(text[0])) return ERead::kOther;
    std::uint64_t v = 0;
    const std::uint64_t most = negative ? kInt32Max + 1 : kUint32Max;
    const ERead read = Digits(text.substr(digits), radix, EPass::kNothing, most, v);
    if (read == ERead::kOther || read == ERead::kTooLarge) return read;
    value = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);  // kNone: a sign or 0x alone
    return ERead::kNumber;
}

ERead ReadDecimal(std::string_view text, ESkip skip, std::int32_t& value) {
    std::uint64_t v = 0;
    const ERead read = Digits(text, 10, Pass(skip), kInt32Max, v);
    value = read == ERead::kNumber || read == ERead::kTooLarge ? static_cast<std::int32_t>(v) : 0;
    return read;
}

std::int32_t ParsePositiveInt(std::string_view text) {
    std::int32_t v = 0;
    return ReadDecimal(text, ESkip::kAll, v) == ERead::kNumber ? v : -1;
}

bool ReadDigitsOrBlanks(std::string_view text, std::int32_t& value) {
    std::int32_t v = 0;
    if (ReadDecimal(text, ESkip::kBlanks, v) == ERead::kOther) return false;
    value = v;
    return true;
}

ERead ReadHex(std::string_view text, std::uint32_t& value) {
    std::uint64_t v = 0;
    const ERead read = Digits(text, 16, EPass::kNothing, kUint32Max, v);
    if (read == ERead::kNumber) value = static_cast<std::uint32_t>(v);
    return read;
}

std::uint32_t ParseHexText(std::string_view text) {
    std::uint64_t v = 0;
    Digits(text, 16, EPass::kAll, kUint32Max, v);
    return static_cast<std::uint32_t>(v);
}

std::string NotANumber(std::string_view typed, std::string_view where) {
    std::string s = "'";
    s += typed;
    s += "' - непонятное число"_cp;
    s += where;
    return s;
}

std::string TooLarge(std::string_view typed, std::string_view where, std::uint32_t most) {
    std::string s = "Число '"_cp;
    s += typed;
    s += '\'';
    s += where;
    if (most != kUint32Max) return s + " больше "_cp + std::to_string(most);
    return s + " не умещается в 32 бита"_cp;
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
