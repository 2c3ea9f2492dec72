#pragma once
// Bit masks and hexadecimal text of words of any width up to 32 bits: what the models, their
// views and the listing share. Depends on nothing of the project, so any unit may include it.
#include <cstdint>
#include <string>

namespace bits {

// All ones in the low n bits; 0 for 0 bits, all 32 for 32 or more.
constexpr std::uint32_t LowBits(std::int64_t n) { return n <= 0 ? 0u : n >= 32 ? 0xFFFFFFFFu : ((1u << n) - 1u); }

// Upper-case hexadecimal without prefix, at least `digits` digits (zeros in front).
std::string Hex(std::uint32_t value, std::int32_t digits);

// ceil(width / 4): the hexadecimal digits of a width-bit word.
constexpr std::int32_t HexDigits(std::int64_t width) {
    return width <= 0 ? 0 : static_cast<std::int32_t>((width + 3) / 4);
}

}  // namespace bits
