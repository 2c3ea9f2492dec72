#pragma once
// The readers that turn the text of a cell or a field into a number. They differ on purpose,
// each as its table or dialog has always read its text; the differences are:
//
//   reader               reads            other characters   nothing to read   too large
//   ParsePositiveInt     decimal digits   skipped            -1                -1
//   ReadFrequency        decimal digits   skipped            0                 INT32_MAX
//   ReadDigitsOrBlanks   decimal digits   blanks skipped,    0                 1,000,000,000
//                                         others refused
//   ParseHexText         hex digits       skipped            0                 wraps at 32 bits
//   ParseHex             hex digits       refused            refused           wraps at 32 bits
//
// A sign is never read by any of them: "-25" is 25 to the ones that skip, refused by the
// ones that refuse. LeadingNumber and ParseCoefficients read decimal fractions.
#include <cstdint>
#include <span>
#include <string_view>

namespace number_text {

// A coprocessor field (sample rate, frequencies, amplitudes, offset): "1.5" is 15 and
// "12 000" is 12000; -1 also for a value beyond 32 bits, so a bad field shows as such.
std::int32_t ParsePositiveInt(std::string_view text);

// A divider's wanted frequency and the processor clock field.
std::int32_t ReadFrequency(std::string_view text);

// A width or priority column: false for a character other than a digit or a blank; a value
// too large stays large enough for every range check to refuse it.
bool ReadDigitsOrBlanks(std::string_view text, std::int32_t& value);

// The inputs dialog's address column, read left to right as value * 16 + digit.
std::uint32_t ParseHexText(std::string_view text);
// The inputs dialog's value column: hex digits only, no prefix or sign; false for anything
// else, the value then unchanged.
bool ParseHex(std::string_view text, std::int32_t& value);

// The longest leading part of the text that forms a decimal number (optional sign, digits with
// an optional point, an optional exponent); 0 when there is none. Independent of the locale.
// Too large gives the largest finite value of its sign, too small 0: no infinity comes out.
double LeadingNumber(std::string_view s);

// A filter's coefficient field: the pieces between blanks, commas read as points, each by
// LeadingNumber, from array[0] on (at most array.size() of them); when fewer than n were
// given, the entries from there to n - 1 become 1.0.
void ParseCoefficients(std::string_view text, std::int32_t n, std::span<double> array);

}  // namespace number_text
