#pragma once
// One number of a filter's floating-point format: sign, an (M-1)-bit magnitude without a
// hidden bit, and an E-bit two's-complement exponent. Value: (+1 or -1) x mantissa x
// 2^(e - (M-1)), e the exponent sign-extended from E bits; with exponent M-1 the value is the
// mantissa itself, which is how integer samples enter the format. A number is normalised when
// bit M-2 of its mantissa is set; any number with mantissa 0 is zero, and every operation that
// yields zero gives the zero number (positive, mantissa 0, exponent 0).
//
// The format (M, E) is one setting shared by every number, as the filter hardware has one
// format per filter: callers set it for the filter they are about to process and keep it for
// the whole batch. Every operation is bit-exact with what the generated filter computes, but
// for the points listed beside the adder in Cdatafilter.cpp.
//
// The record is stored in the project file as 12 bytes (sign byte, three padding bytes,
// mantissa, exponent); the image is built field by field in Cfilter.cpp.
#include <cstdint>
#include <string>

class CDataFilter {
public:
    CDataFilter() = default;  // the zero number

    bool positive = true;       // true for positive and for zero
    std::int32_t mantissa = 0;  // used as unsigned; the low M-1 bits
    std::int32_t exponent = 0;  // the E-bit pattern, upper bits 0

    // Sets M and E and the values derived from them. The dialog keeps M in 8..32 and E in
    // 6..30; a width outside 2..32 is brought to the nearest end, so that no shift of the
    // model reaches 32 bits.
    static void SetFormat(std::int32_t m, std::int32_t e);

    // This number takes the converted value; the result is a copy of it.
    CDataFilter FromInt(std::int32_t x);  // not normalised: exactly +-mantissa, exponent M-1
    CDataFilter FromDouble(double d);     // top M-1 bits, truncated; a non-finite d gives zero
    CDataFilter Add(const CDataFilter& other) const;
    CDataFilter Multiply(const CDataFilter& other) const;
    // Truncated toward zero; 0 for a magnitude of 2^(M-1) or more (no saturation).
    std::int32_t ToInt() const;

    // VHDL literals in the current format: "'0'"/"'1'", and the M-1 and E low bits between
    // double quotes.
    std::string FormatSign() const;
    std::string FormatMantissa() const;
    std::string FormatExponent() const;

    static std::int32_t MaskMantissa(std::int32_t x);        // x AND mantissaMask
    static std::int32_t MaskExponent(std::int32_t x);        // x AND (2^E - 1)
    static std::int32_t SignExtendExponent(std::int32_t x);  // the E-bit pattern as a signed value
    static std::int32_t WrapExponent(std::int32_t x);        // sign kept, low E-1 bits taken

    static std::int32_t mantissaBits;   // M
    static std::int32_t exponentBits;   // E
    static std::uint32_t mantissaMask;  // 2^(M-1) - 1
    static std::uint32_t exponentMask;  // 2^(E-1) - 1
    static std::uint32_t mantissaCarry; // 2^(M-1): the carry bit of a mantissa sum
    static std::uint32_t exponentSign;  // 2^(E-1): the exponent's sign bit
};
