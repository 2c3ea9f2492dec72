// The filter's number format, bit for bit: conversions, adder, multiplier, conversion back,
// literals, and the limits of the widths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "coprocessors/Cdatafilter.h"

namespace {

struct SBits {
    bool positive;
    std::int32_t mantissa, exponent;
};

CDataFilter Make(bool positive, std::int32_t mantissa, std::int32_t exponent) {
    CDataFilter x;
    x.positive = positive;
    x.mantissa = mantissa;
    x.exponent = exponent;
    return x;
}

CDataFilter Int(std::int32_t v) { return CDataFilter().FromInt(v); }
CDataFilter Dbl(double v) { return CDataFilter().FromDouble(v); }
// A number with a signed exponent, its pattern taken to E bits.
CDataFilter Num(bool positive, std::int32_t mantissa, std::int32_t e) {
    return Make(positive, mantissa, CDataFilter::MaskExponent(e));
}

void ExpectBits(const CDataFilter& x, SBits want, const std::string& what) {
    EXPECT_EQ(x.positive, want.positive) << what;
    EXPECT_EQ(x.mantissa, want.mantissa) << what;
    EXPECT_EQ(x.exponent, want.exponent) << what;
}

void ExpectZero(const CDataFilter& x, const std::string& what) { ExpectBits(x, {true, 0, 0}, what); }

class FilterNumber : public ::testing::Test {
protected:
    void SetUp() override { CDataFilter::SetFormat(8, 8); }
};

TEST_F(FilterNumber, WorkedValuesAndTheirLiterals) {
    const CDataFilter product = Dbl(0.75).Multiply(Int(5));
    struct {
        const char* what;
        CDataFilter x;
        SBits want;
        const char *sign, *mantissa, *exponent;
    } cases[] = {
        {"0.75", Dbl(0.75), {true, 96, 0}, "'0'", "\"1100000\"", "\"00000000\""},
        {"-3.0", Dbl(-3.0), {false, 96, 2}, "'1'", "\"1100000\"", "\"00000010\""},
        {"1.0", Dbl(1.0), {true, 64, 1}, "'0'", "\"1000000\"", "\"00000001\""},
        {"int 5", Int(5), {true, 5, 7}, "'0'", "\"0000101\"", "\"00000111\""},
        {"0.75 x 5", product, {true, 120, 2}, "'0'", "\"1111000\"", "\"00000010\""},
        // 3.75 + 1 is 4: the product's bits below the unnormalised 1's exponent are lost.
        {"3.75 + 1", product.Add(Int(1)), {true, 64, 3}, "'0'", "\"1000000\"", "\"00000011\""},
    };
    for (const auto& c : cases) {
        ExpectBits(c.x, c.want, c.what);
        EXPECT_EQ(c.x.FormatSign(), c.sign) << c.what;
        EXPECT_EQ(c.x.FormatMantissa(), c.mantissa) << c.what;
        EXPECT_EQ(c.x.FormatExponent(), c.exponent) << c.what;
    }
}

TEST_F(FilterNumber, Conversions) {
    ExpectZero(Int(0), "int 0");
    ExpectZero(Dbl(0.0), "0.0");
    ExpectZero(Dbl(-0.0), "-0.0 is positive");
    // Magnitudes of 2^(M-1) or more keep their low M-1 bits.
    ExpectBits(Int(200), {true, 72, 7}, "int 200");
    ExpectBits(Int(-128), {false, 0, 0}, "int -128");
    ExpectBits(Int(-5), {false, 5, 7}, "int -5");
    // Truncation, not rounding: 0.999 is 0.1111111(1...) in binary.
    ExpectBits(Dbl(0.999), {true, 127, 0}, "0.999");
    ExpectBits(Dbl(-0.25), {false, 64, 0xFF}, "-0.25");
    // The exponent wraps within its sign's half, it is not clamped.
    CDataFilter::SetFormat(8, 6);
    ExpectBits(Dbl(std::ldexp(1.0, 40)), {true, 64, 9}, "2^40 with E = 6");
    ExpectBits(Dbl(-std::ldexp(1.0, -40)), {false, 64, 32 | (-39 & 31)}, "-2^-40 with E = 6");
    // A value that has no bits to give is zero.
    ExpectZero(Dbl(std::numeric_limits<double>::quiet_NaN()), "NaN");
    ExpectZero(Dbl(-std::numeric_limits<double>::infinity()), "-inf");
    // The conversions change the number they are called on and return a copy of it.
    CDataFilter x;
    CDataFilter copy = x.FromInt(3);
    EXPECT_EQ(x.mantissa, 3);
    EXPECT_EQ(copy.mantissa, 3);
}

TEST_F(FilterNumber, Masks) {
    EXPECT_EQ(CDataFilter::mantissaMask, 0x7Fu);
    EXPECT_EQ(CDataFilter::mantissaCarry, 0x80u);
    EXPECT_EQ(CDataFilter::exponentMask, 0x7Fu);
    EXPECT_EQ(CDataFilter::exponentSign, 0x80u);
    EXPECT_EQ(CDataFilter::MaskMantissa(0x1FF), 0x7F);
    EXPECT_EQ(CDataFilter::MaskExponent(-1), 0xFF);
    EXPECT_EQ(CDataFilter::SignExtendExponent(0xFF), -1);
    EXPECT_EQ(CDataFilter::SignExtendExponent(0x17F), 127);
    EXPECT_EQ(CDataFilter::WrapExponent(200), 72);
    EXPECT_EQ(CDataFilter::WrapExponent(-200), 128 | (-200 & 127));
    EXPECT_EQ(CDataFilter::SignExtendExponent(CDataFilter::WrapExponent(-200)), -72);
    EXPECT_EQ(CDataFilter::WrapExponent(-128), 128);
}

TEST_F(FilterNumber, Add) {
    const CDataFilter x = Num(true, 100, 10);
    struct {
        const char* what;
        CDataFilter a, b;
        SBits want;
    } cases[] = {
        {"x + -x", x, Num(false, 100, 10), {true, 0, 0}},
        {"-x + x", Num(false, 100, 10), x, {true, 0, 0}},
        // The carry drops the lowest bit of 253.
        {"127 + 126 at exponent 0", Num(true, 127, 0), Num(true, 126, 0), {true, 126, 1}},
        // Normalising a difference: 96 - 80 = 16 moves up by 2.
        {"96 - 80", Num(true, 96, 5), Num(false, 80, 5), {true, 64, 3}},
        {"80 - 96 takes the larger's sign", Num(true, 80, 5), Num(false, 96, 5), {false, 64, 3}},
        // Exponents M-1 or more apart, less than 2^(E-1): the big operand, normalised.
        {"7 apart", x, Num(true, 127, 3), {true, 100, 10}},
        {"100 apart", Num(false, 100, 50), Num(true, 127, -50), {false, 100, 50}},
        {"6 apart keeps one bit", Num(true, 64, 6), Num(true, 64, 0), {true, 65, 6}},
        // Zero is no identity: adding it to a normalised number with exponent -3 clears the
        // low 3 bits of its mantissa.
        {"0 + 127e-3", CDataFilter(), Num(true, 127, -3), {true, 120, 0xFD}},
        {"0 + -127e-3", CDataFilter(), Num(false, 127, -3), {false, 120, 0xFD}},
        {"127e-3 + 0", Num(true, 127, -3), CDataFilter(), {true, 120, 0xFD}},
        {"0 + 127e-7", CDataFilter(), Num(true, 127, -7), {true, 0, 0}},
        {"0 + 127e-127", CDataFilter(), Num(true, 127, -127), {true, 0, 0}},
        // The most negative exponent is 128 away: the shift wraps to 0.
        {"0 + 127e-128", CDataFilter(), Num(true, 127, -128), {true, 127, 0}},
        // The negative zero from FromInt(-128) adds like the zero number.
        {"127e-3 + (-128)", Num(true, 127, -3), Int(-128), {true, 120, 0xFD}},
        // Exponent overflow wraps modulo 2^E without notice.
        {"carry at exponent 127", Num(true, 127, 127), Num(true, 127, 127), {true, 127, 0x80}},
        {"normalising below -128", Num(true, 64, -128), Num(false, 63, -128), {true, 64, 0x7A}},
    };
    for (const auto& c : cases) ExpectBits(c.a.Add(c.b), c.want, c.what);
}

TEST_F(FilterNumber, AddWrapsLargeExponentDifferences) {
    // E = 6: exponents 20 and -15 are 35 apart, which the model takes modulo 32 and shifts by 3
    // (the hardware drops the small operand instead).
    CDataFilter::SetFormat(8, 6);
    const CDataFilter sum = Num(true, 64, 20).Add(Num(true, 64, -15));
    ExpectBits(sum, {true, 72, 20}, "20 and -15 with E = 6");
}

TEST_F(FilterNumber, Multiply) {
    struct {
        const char* what;
        CDataFilter a, b;
        SBits want;
    } cases[] = {
        {"0.75 x 5", Dbl(0.75), Int(5), {true, 120, 2}},
        {"-0.75 x 5", Dbl(-0.75), Int(5), {false, 120, 2}},
        {"-0.75 x -5", Dbl(-0.75), Int(-5), {true, 120, 2}},
        {"1 x 1", Dbl(1.0), Dbl(1.0), {true, 64, 1}},
        {"127 x 127 (L = 14)", Num(true, 127, 7), Num(true, 127, 7), {true, 126, 14}},
        // A product of bit length below M-1 keeps its bits as they stand.
        {"3 x 5 unnormalised", Num(true, 3, 0), Num(true, 5, 0), {true, 15, 0xF6}},
        {"zero factor, negative signs", Num(false, 0, 5), Num(false, 100, 3), {true, 0, 0}},
        {"negative zero from -128", Dbl(-0.5), Int(-128), {true, 0, 0}},
        // Exponent sums wrap modulo 2^E.
        {"127 + 127 exponents", Num(true, 64, 127), Num(true, 64, 127), {true, 64, 0xFD}},
    };
    for (const auto& c : cases) ExpectBits(c.a.Multiply(c.b), c.want, c.what);
}

TEST_F(FilterNumber, ToInt) {
    struct {
        CDataFilter x;
        std::int32_t want;
    } cases[] = {
        {Num(true, 96, 2), 3},     {Num(false, 96, 2), -3}, {Num(true, 96, 7), 96},
        {Num(true, 64, 8), 0},     // too large: 0, not saturated
        {Num(true, 127, 0), 0},    {Num(true, 127, -5), 0}, {Num(true, 127, 1), 1},
        {Int(-100), -100},         {Int(-128), 0},          {Dbl(-3.9), -3},
    };
    for (const auto& c : cases) EXPECT_EQ(c.x.ToInt(), c.want) << c.x.mantissa << "e" << c.x.exponent;
}

// The widest format the dialog allows and the limits of the 32-bit fields: no product or sum
// overflows, no shift reaches 32 bits.
TEST_F(FilterNumber, WidestFormat) {
    CDataFilter::SetFormat(32, 30);
    EXPECT_EQ(CDataFilter::mantissaMask, 0x7FFFFFFFu);
    EXPECT_EQ(CDataFilter::mantissaCarry, 0x80000000u);
    EXPECT_EQ(CDataFilter::exponentMask, 0x1FFFFFFFu);
    const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    ExpectBits(Int(kMax), {true, kMax, 31}, "int max");
    ExpectBits(Int(kMin), {false, 0, 0}, "int min keeps no bit");
    ExpectBits(Int(-kMax), {false, kMax, 31}, "-int max");
    EXPECT_EQ(Int(kMax).ToInt(), kMax);
    EXPECT_EQ(Int(-kMax).ToInt(), -kMax);
    ExpectBits(Dbl(1.0), {true, 0x40000000, 1}, "1.0");
    ExpectBits(Int(kMax).Add(Int(kMax)), {true, kMax, 32}, "max + max carries");
    ExpectBits(Int(kMax).Multiply(Int(kMax)), {true, kMax - 1, 62}, "max x max");
    ExpectBits(Int(kMax).Add(Int(-kMax)), {true, 0, 0}, "max - max");
    // An exponent far below the range wraps inside it.
    const CDataFilter tiny = Dbl(std::ldexp(1.0, -600));
    EXPECT_EQ(CDataFilter::SignExtendExponent(tiny.exponent), -599);
    EXPECT_EQ(tiny.FormatMantissa().size(), 31u + 2);
    EXPECT_EQ(tiny.FormatExponent().size(), 30u + 2);
}

TEST_F(FilterNumber, LiteralWidthsFollowTheFormat) {
    const std::int32_t formats[][2] = {{8, 6}, {8, 8}, {16, 10}, {32, 30}, {32, 32}};
    for (const auto& f : formats) {
        CDataFilter::SetFormat(f[0], f[1]);
        for (const CDataFilter& x : {CDataFilter(), Dbl(-1e-9), Dbl(123456.0), Int(-1)}) {
            const std::string m = x.FormatMantissa(), e = x.FormatExponent();
            EXPECT_EQ(m.size(), static_cast<std::size_t>(f[0] - 1 + 2)) << f[0];
            EXPECT_EQ(e.size(), static_cast<std::size_t>(f[1] + 2)) << f[1];
            EXPECT_EQ(m.front(), '"');
            EXPECT_EQ(m.back(), '"');
            EXPECT_EQ(m.find_first_not_of("01", 1), m.size() - 1);
            EXPECT_EQ(e.find_first_not_of("01", 1), e.size() - 1);
        }
    }
}

// Widths no dialog gives are brought to 2..32, so that the masks stay defined.
TEST_F(FilterNumber, WidthsOutsideTheRange) {
    CDataFilter::SetFormat(0, 100);
    EXPECT_EQ(CDataFilter::mantissaBits, 2);
    EXPECT_EQ(CDataFilter::exponentBits, 32);
    EXPECT_EQ(CDataFilter::mantissaMask, 1u);
    EXPECT_EQ(CDataFilter::exponentSign, 0x80000000u);
    // The exponents of a 32-bit format differ by up to 2^32 - 1 without overflow.
    const CDataFilter big = Make(true, 1, 0x7FFFFFFF), small = Make(true, 1, std::numeric_limits<std::int32_t>::min());
    ExpectBits(big.Add(small), {true, 1, 0x7FFFFFFF}, "exponents 2^32 - 1 apart");
    EXPECT_EQ(small.ToInt(), 0);
    EXPECT_EQ(big.ToInt(), 0);
}

}  // namespace
