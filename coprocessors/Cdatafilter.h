#pragma once
// One number of a filter's floating-point format: sign, an (M-1)-bit magnitude without a
// hidden bit, and an E-bit two's-complement exponent. The format (M, E) is one setting shared
// by every number; callers set it for the filter they are about to process.
//
// The record's data and its zero value are defined here; the arithmetic is implemented in
// Cdatafilter.cpp.
#include <cstdint>
#include <string>

class CDataFilter {
public:
    CDataFilter() = default;  // the zero number: positive, mantissa 0, exponent 0

    bool positive = true;
    std::int32_t mantissa = 0;  // used as unsigned; the low M-1 bits
    std::int32_t exponent = 0;  // the E-bit pattern, upper bits 0

    static void SetFormat(std::int32_t m, std::int32_t e);

    CDataFilter FromInt(std::int32_t x);
    CDataFilter FromDouble(double d);
    CDataFilter Add(const CDataFilter& other) const;
    CDataFilter Multiply(const CDataFilter& other) const;
    std::int32_t ToInt() const;
    std::string FormatSign() const;
    std::string FormatMantissa() const;
    std::string FormatExponent() const;

    static std::int32_t MaskMantissa(std::int32_t x);
    static std::int32_t MaskExponent(std::int32_t x);
    static std::int32_t SignExtendExponent(std::int32_t x);
    static std::int32_t WrapExponent(std::int32_t x);

    static std::int32_t mantissaBits;
    static std::int32_t exponentBits;
    static std::int32_t mantissaMask;
    static std::int32_t exponentMask;
    static std::int32_t mantissaCarry;
    static std::int32_t exponentSign;
};
