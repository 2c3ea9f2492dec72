/*
 * Builds VHDL literals and index ranges as plain strings without shared state; the magnitude,
 * range and vector-zero forms delegate to the others.
 */
#include "core/VhdlText.h"

namespace vhdl {

std::string FormatBinary(std::uint32_t value, std::int32_t n) {
    if (n <= 0) return "''";
    std::string digits;
    digits.reserve(static_cast<std::size_t>(n) + 2);
    // Shifting by 32 or more is undefined, so digits beyond bit 31 are written as '0'.
    for (std::int32_t i = n - 1; i >= 0; --i) digits += (i < 32 && ((value >> i) & 1u)) ? '1' : '0';
    const char q = n >= 2 ? '"' : '\'';
    return q + digits + q;
}

std::string FormatMagnitude(std::int32_t value, std::int32_t n) {
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    // Negating unsigned avoids overflow on the minimum value; -5 with n = 4 gives "0101".
    return FormatBinary(value < 0 ? 0u - v : v, n);
}

std::string FormatRange(std::int32_t a, std::int32_t b) {
    if (a == b) return "(" + Num(a) + ")";
    return FormatDownto(a, b);
}

std::string FormatDownto(std::int32_t a, std::int32_t b) { return "(" + Num(a) + " downto " + Num(b) + ")"; }

std::string FormatZeros(std::int32_t n) {
    if (n == 1) return "'0'";
    // A negative n would become a huge size_t.
    return "\"" + std::string(n > 0 ? static_cast<std::size_t>(n) : 0u, '0') + "\"";
}

std::string VectorZeros(std::int32_t n) { return n == 1 ? "\"0\"" : FormatZeros(n); }

}  // namespace vhdl
