#include "ui/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ui/Cp1251.h"

namespace tvrtest {
namespace {

using namespace number_text;

// One text through every integer reader: the columns show which differences are meant.
TEST(NumberText, IntegerReadersSideBySide) {
    constexpr std::int32_t kNo = -2;  // ReadDigitsOrBlanks refused the text
    struct Case {
        const char* text;
        std::int32_t positive;   // ParsePositiveInt
        std::int32_t blanks;     // ReadDigitsOrBlanks
        std::uint32_t hex;       // ParseHexText
    } cases[] = {
        {"25", 25, 25, 0x25},
        {"", -1, 0, 0},              // nothing: -1, 0, 0
        {"   ", -1, 0, 0},
        {"abc", -1, kNo, 0xABC},     // letters: skipped, refused, or hex digits
        {"-25", 25, kNo, 0x25},      // no reader takes a sign
        {"1.5", 15, kNo, 0x15},
        {"12 000", 12000, 12000, 0x12000},
        {"0", 0, 0, 0},
        {"000000000000000000007", 7, 7, 7},
        {"2147483647", 2147483647, 2147483647, 0xFFFFFFFFu},  // as hex beyond 32 bits
        {"2147483648", -1, 2147483647, 0xFFFFFFFFu},  // too large: -1 or the largest, no wrap
        {"4294967297", -1, 2147483647, 0xFFFFFFFFu},
        {"99999999999999999999", -1, 2147483647, 0xFFFFFFFFu},
        {"00000000000000000000012345678", 12345678, 12345678, 0x12345678u},
        {"99", 99, 99, 0x99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParsePositiveInt(c.text), c.positive);
        std::int32_t v = kNo;
        const bool ok = ReadDigitsOrBlanks(c.text, v);
        EXPECT_EQ(ok ? v : kNo, c.blanks);
        EXPECT_EQ(ParseHexText(c.text), c.hex);
    }
    EXPECT_EQ(ParseHexText(" 0a-B "), 0xABu);
    EXPECT_EQ(ParseHexText("1F"), 0x1Fu);
    // The inputs dialog's values: hex digits only, a number too large told apart from a text
    // that is no number; the value is left as it was unless a number is read.
    std::uint32_t u = 0;
    EXPECT_EQ(ReadHex("1F", u), ERead::kNumber);
    EXPECT_EQ(u, 31u);
    EXPECT_EQ(ReadHex("000000000ffffffff", u), ERead::kNumber);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    const std::pair<const char*, ERead> refused[] = {
        {"0x1F", ERead::kOther}, {"-1", ERead::kOther},         {" 1", ERead::kOther},
        {"1g", ERead::kOther},   {"100000000x", ERead::kOther}, {"", ERead::kNone},
        {"100000000", ERead::kTooLarge}, {"FFFFFFFFFFFFFFFFFFFFFFFF", ERead::kTooLarge},
    };
    for (const auto& [text, read] : refused) {
        EXPECT_EQ(ReadHex(text, u), read) << text;
        EXPECT_EQ(u, 0xFFFFFFFFu) << text;
    }
    // The decimal readers say why: a coprocessor field refuses only what is too large.
    std::int32_t d = 0;
    EXPECT_EQ(ReadDecimal("12 000 000 000", ESkip::kAll, d), ERead::kTooLarge);
    EXPECT_EQ(d, 2147483647);
    EXPECT_EQ(ReadDecimal("-1.5 Гц"_cp, ESkip::kAll, d), ERead::kNumber);
    EXPECT_EQ(d, 15);
    EXPECT_EQ(ReadDecimal("Гц"_cp, ESkip::kAll, d), ERead::kNone);
    EXPECT_EQ(ReadDecimal("1 5x", ESkip::kBlanks, d), ERead::kOther);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(TooLarge("99", " в строке 2"_cp), "Число '99' в строке 2 не умещается в 32 бита"_cp);
    EXPECT_EQ(TooLarge("2147483648", " в поле 'f'"_cp, 2147483647), "Число '2147483648' в поле 'f' больше 2147483647"_cp);
}

TEST(NumberText, Coefficients) {
    struct Case {
        const char* text;
        int n;
        std::vector<double> want;
    } cases[] = {
        {"0,5 0,25", 2, {0.5, 0.25}},
        {"0.5", 3, {0.5, 1, 1}},  // fewer than n: the rest up to n - 1 is 1.0
        {"", 2, {1, 1}},
        {"  7   8 ", 2, {7, 8}},      // runs of blanks give no pieces
        {"abc 2x -.5e1q 1e 3.e-1", 5, {0, 2, -5, 1, 0.3}},  // the longest leading number of each piece
        {"1e999 -1e999 1e-999", 3, {DBL_MAX, -DBL_MAX, 0}},  // no infinity
        {"+4 inf nan 0x10", 4, {4, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        double a[8] = {-9, -9, -9, -9, -9, -9, -9, -9};
        ParseCoefficients(c.text, c.n, a);
        for (std::size_t k = 0; k < c.want.size(); ++k) EXPECT_EQ(a[k], c.want[k]) << c.text << " [" << k << "]";
        EXPECT_EQ(a[c.want.size()], -9) << c.text;  // nothing written past what was read or n
    }
    // More numbers than the array holds: the rest is dropped, nothing written past its end.
    std::string many;
    for (int k = 0; k < 150; ++k) many += std::to_string(k) + " ";
    double a[101];
    a[100] = -7;
    ParseCoefficients(many, 32, std::span<double>(a, 100));
    EXPECT_EQ(a[99], 99);
    EXPECT_EQ(a[100], -7);
    ParseCoefficients("", 500, std::span<double>(a, 100));  // n beyond the array: up to its end
    EXPECT_EQ(a[99], 1.0);
    EXPECT_EQ(a[100], -7);
}

// Texts drawn from what a user types into a cell, a field or a page (digits with runs of
// leading zeros, signs, "0x", hex letters, blanks, commas, a point, letters, a Cyrillic letter),
// of up to 40 characters, against a reference written from the rules: the digits' size judged
// by their count and their text after the leading zeros, the value read by the standard
// library only where it fits. The one digit loop must agree on every text.
TEST(NumberText, EveryReaderAgreesWithTheRulesOnRandomTexts) {
    std::mt19937 random(37);
    const char* const pieces[] = {"0", "00000000000", "1", "7", "9", "99999", "4294967295", "4294967296",
                                  "2147483648", "a", "F", "f", "x", "0x", "-", "+", " ", ",", ".", "\xC0"};
    auto draw = [&] {
        std::string t;
        for (int n = static_cast<int>(random() % 6); n >= 0 && t.size() < 40; --n)
            t += pieces[random() % std::size(pieces)];
        return t;
    };
    // The digits' magnitude after the leading zeros, against a limit of the same radix.
    auto fits = [](std::string digits, const std::string& limit) {
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
    };
    auto isDigit = [](char c, int radix) {
        return (c >= '0' && c <= '9') || (radix == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    int numbers = 0, tooLarge = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string t = draw();
        SCOPED_TRACE("'" + t + "'");
        // The page and RAM syntax.
        {
            ERead want = ERead::kOther;
            std::int64_t value = 0;
            if (t.empty()) {
                want = ERead::kNone;
            } else {
                const bool negative = t[0] == '-';
                std::size_t at = negative || t[0] == '+' ? 1 : 0;
                int radix = 10;
                if (t.rfind("0x", 0) == 0) radix = 16, at = 2;
                const std::string digits = t.substr(at);
                const bool shaped = (at > 0 || isDigit(t[0], 10)) &&
                                    std::all_of(digits.begin(), digits.end(), [&](char c) { return isDigit(c, radix); });
                if (shaped) {
                    const std::string limit = radix == 16 ? "ffffffff" : negative ? "2147483648" : "4294967295";
                    std::string lower = digits;
                    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    if (!fits(lower, limit)) {
                        want = ERead::kTooLarge;
                    } else {
                        want = ERead::kNumber;
                        value = digits.empty() ? 0 : static_cast<std::int64_t>(std::stoull(digits, nullptr, radix));
                        if (negative) value = -value;
                    }
                }
            }
            std::int64_t got = 12345;
            ASSERT_EQ(ReadInteger(t, got), want);
            if (want == ERead::kNumber) {
                ASSERT_EQ(got, value);
            }
            numbers += want == ERead::kNumber;
            tooLarge += want == ERead::kTooLarge;
        }
        // The decimal readers: blanks only, or everything, passed over.
        for (ESkip skip : {ESkip::kBlanks, ESkip::kAll}) {
            std::string digits;
            bool other = false;
            for (char c : t) {
                if (isDigit(c, 10)) digits += c;
                else if (skip == ESkip::kBlanks && c != ' ') other = true;
            }
            const ERead want = other             ? ERead::kOther
                               : digits.empty()  ? ERead::kNone
                               : fits(digits, "2147483647") ? ERead::kNumber
                                                            : ERead::kTooLarge;
            std::int32_t got = -5;
            ASSERT_EQ(ReadDecimal(t, skip, got), want);
            if (want == ERead::kNumber) {
                ASSERT_EQ(got, static_cast<std::int32_t>(std::stoll(digits)));
            }
            if (skip == ESkip::kAll) {
                ASSERT_EQ(ParsePositiveInt(t), want == ERead::kNumber ? got : -1);
            }
        }
        // The inputs dialog's values: hex digits only.
        {
            const bool hex = std::all_of(t.begin(), t.end(), [&](char c) { return isDigit(c, 16); });
            std::string lower = t;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const ERead want = t.empty()                ? ERead::kNone
                               : !hex                   ? ERead::kOther
                               : fits(lower, "ffffffff") ? ERead::kNumber
                                                         : ERead::kTooLarge;
            std::uint32_t got = 5;
            ASSERT_EQ(ReadHex(t, got), want);
            if (want == ERead::kNumber) {
                ASSERT_EQ(got, static_cast<std::uint32_t>(std::stoull(t, nullptr, 16)));
            }
        }
    }
    EXPECT_GT(numbers, 1000);
    EXPECT_GT(tooLarge, 500);
}

}  // namespace
}  // namespace tvrtest
