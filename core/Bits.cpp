/*
 * Turns a word into hexadecimal text by collecting digits lowest first, then reversing them behind
 * the zeros.
 */
#include "core/Bits.h"

namespace bits {

std::string Hex(std::uint32_t value, std::int32_t digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    char buf[8];
    int n = 0;
    // Tested last so that 0 still yields one digit.
    do {
        buf[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string out;
    if (digits > n) out.assign(static_cast<std::size_t>(digits - n), '0');
    while (n > 0) out.push_back(buf[--n]);
    return out;
}

}  // namespace bits
