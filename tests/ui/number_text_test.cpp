#include "ui/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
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
        std::int32_t frequency;  // ReadFrequency
        std::int32_t blanks;     // ReadDigitsOrBlanks
        std::uint32_t hex;       // ParseHexText
    } cases[] = {
        {"25", 25, 25, 25, 0x25},
        {"", -1, 0, 0, 0},                      // nothing: -1, 0, 0, 0
        {"   ", -1, 0, 0, 0},
        {"abc", -1, 0, kNo, 0xABC},             // letters: skipped, refused, or hex digits
        {"-25", 25, 25, kNo, 0x25},             // no reader takes a sign
        {"1.5", 15, 15, kNo, 0x15},
        {"12 000", 12000, 12000, 12000, 0x12000},
        {"0", 0, 0, 0, 0},
        {"000000000000000000007", 7, 7, 7, 7},
        {"2147483647", 2147483647, 2147483647, 2147483647, 0xFFFFFFFFu},  // as hex beyond 32 bits
        {"2147483648", -1, 2147483647, 2147483647, 0xFFFFFFFFu},  // too large: -1 or the largest, no wrap
        {"4294967297", -1, 2147483647, 2147483647, 0xFFFFFFFFu},
        {"99999999999999999999", -1, 2147483647, 2147483647, 0xFFFFFFFFu},
        {"00000000000000000000012345678", 12345678, 12345678, 12345678, 0x12345678u},
        {"99", 99, 99, 99, 0x99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParsePositiveInt(c.text), c.positive);
        EXPECT_EQ(ReadFrequency(c.text), c.frequency);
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

}  // namespace
}  // namespace tvrtest
