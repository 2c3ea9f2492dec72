/*
 * Checks the conversions between code page 1251 and UTF-8 in both directions, at run time and in
 * literals.
 */
#include <gtest/gtest.h>

#include "ui/Cp1251.h"

TEST(Cp1251, EveryDefinedByteRoundTripsThroughUtf8) {
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string utf8 = cp1251::ToUtf8(one);
        // The one byte without a character decodes to U+FFFD, which cannot be encoded again, so it
        // skips the round trip.
        if (b == 0x98) {
            EXPECT_FALSE(cp1251::IsDefined(0x98));
            EXPECT_EQ(utf8, "\xEF\xBF\xBD");  // U+FFFD
            EXPECT_FALSE(cp1251::FromUtf8(utf8).has_value());
            continue;
        }
        auto back = cp1251::FromUtf8(utf8);
        ASSERT_TRUE(back.has_value()) << "byte " << b;
        EXPECT_EQ(*back, one) << "byte " << b;
    }
}

TEST(Cp1251, KnownLettersAndSigns) {
    EXPECT_EQ(cp1251::ToUtf8("\xC0\xDF\xE0\xFF\xA8\xB8\xB9"), "АЯаяЁё№");
    EXPECT_EQ(cp1251::ToUtf8("\x88"), "€");
}

TEST(Cp1251, CharactersTheCodePageLacksAreRefused) {
    // The last two are malformed UTF-8: a lead byte without its continuation, and a byte UTF-8
    // never uses.
    for (const char* s : {"ā", "中", "😀", "abc\xC3", "\xFF"}) {
        EXPECT_FALSE(cp1251::FromUtf8(s).has_value()) << s;
    }
    EXPECT_EQ(cp1251::FromUtf8Lossy("aāb"), "a?b");
}

TEST(Cp1251, LiteralIsConvertedAtCompileTime) {
    constexpr const char* text = "Обшибка в "_cp;
    EXPECT_STREQ(text, "\xCE\xE1\xF8\xE8\xE1\xEA\xE0 \xE2 ");
    constexpr std::string_view v = "Ёж\0ик"_cpv;
    EXPECT_EQ(v.size(), 5u);  // the embedded zero is kept
    EXPECT_EQ(v, std::string_view("\xA8\xE6\0\xE8\xEA", 5));
    // Four Cyrillic letters and a digit: 5 bytes here, 9 in UTF-8.
    static_assert(std::string_view("Техт1"_cp).size() == 5);
}
