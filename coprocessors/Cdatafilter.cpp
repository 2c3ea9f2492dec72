#include "coprocessors/Cdatafilter.h"

#include <algorithm>
#include <cmath>

// Mantissas, their sums and products are unsigned; exponent patterns are handled as unsigned
// E-bit values and sign-extended into 64 bits where they are compared or subtracted, so no
// arithmetic of the model overflows, also with E = 32.

std::int32_t CDataFilter::mantissaBits = 8;
std::int32_t CDataFilter::exponentBits = 8;
std::uint32_t CDataFilter::mantissaMask = 0x7Fu;
std::uint32_t CDataFilter::exponentMask = 0x7Fu;
std::uint32_t CDataFilter::mantissaCarry = 0x80u;
std::uint32_t CDataFilter::exponentSign = 0x80u;

namespace {

std::uint32_t U(std::int32_t x) { return static_cast<std::uint32_t>(x); }
std::int32_t S(std::uint32_t x) { return static_cast<std::int32_t>(x); }

std::uint32_t ExponentBitsMask() { return CDataFilter::exponentMask | CDataFilter::exponentSign; }

// The E-bit pattern as a signed value, in 64 bits.
std::int64_t Extend(std::int32_t pattern) {
    std::uint32_t p = U(pattern) & ExponentBitsMask();
    if (p & CDataFilter::exponentSign) return static_cast<std::int64_t>(p) - (std::int64_t{1} << CDataFilter::exponentBits);
    return static_cast<std::int64_t>(p);
}

// WrapExponent for a 64-bit value: the sign kept, the low E-1 bits taken.
std::uint32_t Wrap(std::int64_t x) {
    std::uint32_t low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(x)) & CDataFilter::exponentMask;
    return x >= 0 ? low : (low | CDataFilter::exponentSign);
}

// E-bit pattern arithmetic, modulo 2^E.
std::int32_t PatternAdd(std::int32_t pattern, std::int64_t delta) {
    std::uint32_t r = U(pattern) + static_cast<std::uint32_t>(static_cast<std::uint64_t>(delta));
    return S(r & ExponentBitsMask());
}

std::string Bits(std::uint32_t v, std::int32_t n) {
    std::string s;
    s.reserve(static_cast<std::size_t>(n) + 2);
    s += '"';
    for (std::int32_t i = n - 1; i >= 0; --i) s += (i < 32 && ((v >> i) & 1u)) ? '1' : '0';
    s += '"';
    return s;
}

}  // namespace

void CDataFilter::SetFormat(std::int32_t m, std::int32_t e) {
    mantissaBits = std::clamp(m, 2, 32);
    exponentBits = std::clamp(e, 2, 32);
    mantissaMask = 0x7FFFFFFFu >> (32 - mantissaBits);
    exponentMask = 0x7FFFFFFFu >> (32 - exponentBits);
    mantissaCarry = 1u << (mantissaBits - 1);
    exponentSign = 1u << (exponentBits - 1);
}

std::int32_t CDataFilter::MaskMantissa(std::int32_t x) { return S(U(x) & mantissaMask); }

std::int32_t CDataFilter::MaskExponent(std::int32_t x) { return S(U(x) & ExponentBitsMask()); }

std::int32_t CDataFilter::SignExtendExponent(std::int32_t x) {
    std::uint32_t p = U(x) & ExponentBitsMask();
    if (p & exponentSign) p |= ~ExponentBitsMask();
    return S(p);
}

std::int32_t CDataFilter::WrapExponent(std::int32_t x) { return S(Wrap(x)); }

CDataFilter CDataFilter::FromInt(std::int32_t x) {
    positive = x >= 0;
    std::uint32_t magnitude = x >= 0 ? U(x) : 0u - U(x);
    mantissa = MaskMantissa(S(magnitude));
    exponent = mantissa != 0 ? MaskExponent(mantissaBits - 1) : 0;
    return *this;
}

CDataFilter CDataFilter::FromDouble(double d) {
    if (!std::isfinite(d)) {
        *this = CDataFilter();
        return *this;
    }
    positive = d >= 0;  // -0.0 too
    int p = 0;
    double f = std::frexp(std::fabs(d), &p);  // 0.5 <= f < 1, or 0 and p = 0
    // f has at most 53 significant bits and the scale is a power of two, so the product is
    // exact and below 2^(M-1); the conversion truncates toward zero.
    mantissa = S(static_cast<std::uint32_t>(std::ldexp(f, mantissaBits - 1)));
    exponent = S(Wrap(p));
    return *this;
}

// The model's adder. The hardware adder differs where noted in the filter VHDL: it takes the
// exponent difference to E bits instead of E-1 (the two differ only for exponents 2^(E-1) or
// more apart) and chooses the operands of equal exponents the other way round (no effect).
CDataFilter CDataFilter::Add(const CDataFilter& other) const {
    const CDataFilter& a = *this;
    const CDataFilter& b = other;
    const std::int64_t ea = Extend(a.exponent);
    const std::int64_t eb = Extend(b.exponent);
    const CDataFilter& big = ea > eb ? a : b;
    const CDataFilter& small = ea > eb ? b : a;
    const std::int64_t d = (ea > eb ? ea : eb) - (ea > eb ? eb : ea);
    const std::uint32_t s = Wrap(d);

    const std::uint32_t bigM = U(big.mantissa) & mantissaMask;
    std::uint32_t smallM = 0;
    bool smallPositive = true;
    if (s < static_cast<std::uint32_t>(mantissaBits - 1)) {
        smallM = (U(small.mantissa) & mantissaMask) >> s;
        smallPositive = small.positive;
    }

    std::uint32_t larger, smaller;
    bool sign;
    if (smallM > bigM) {
        larger = smallM;
        smaller = bigM;
        sign = smallPositive;
    } else {
        larger = bigM;
        smaller = smallM;
        sign = big.positive;
    }
    const std::uint32_t h = big.positive == smallPositive ? larger + smaller : larger - smaller;

    CDataFilter r;
    if (h == 0) return r;
    r.positive = sign;
    if (h & mantissaCarry) {
        r.mantissa = S(h >> 1);
        r.exponent = PatternAdd(big.exponent, 1);
        return r;
    }
    std::int32_t k = mantissaBits - 1;
    while (k > 1 && !((h >> (k - 1)) & 1u)) --k;
    const std::int32_t shift = mantissaBits - 1 - k;
    r.mantissa = MaskMantissa(S(h << shift));
    r.exponent = PatternAdd(big.exponent, -shift);
    return r;
}

CDataFilter CDataFilter::Multiply(const CDataFilter& other) const {
    const std::uint64_t p = static_cast<std::uint64_t>(U(mantissa) & mantissaMask) * (U(other.mantissa) & mantissaMask);
    CDataFilter r;
    if (p == 0) return r;
    r.positive = positive == other.positive;
    std::int32_t length = 2 * mantissaBits - 2;
    while (length > 1 && !((p >> (length - 1)) & 1u)) --length;
    if (length > mantissaBits - 1)
        r.mantissa = MaskMantissa(S(static_cast<std::uint32_t>(p >> (length - (mantissaBits - 1)))));
    else
        r.mantissa = MaskMantissa(S(static_cast<std::uint32_t>(p)));
    const std::int32_t sum = PatternAdd(MaskExponent(exponent), MaskExponent(other.exponent));
    r.exponent = PatternAdd(sum, length - 2 * (mantissaBits - 1));
    return r;
}

std::int32_t CDataFilter::ToInt() const {
    const std::int64_t e = Extend(exponent) - (mantissaBits - 1);
    if (e > 0) return 0;
    const std::int64_t s = -e;
    if (s >= mantissaBits - 1) return 0;
    const std::int32_t v = S((U(mantissa) & mantissaMask) >> s);
    return positive ? v : -v;
}

std::string CDataFilter::FormatSign() const { return positive ? "'0'" : "'1'"; }

std::string CDataFilter::FormatMantissa() const { return Bits(U(mantissa), mantissaBits - 1); }

std::string CDataFilter::FormatExponent() const { return Bits(U(exponent), exponentBits); }
