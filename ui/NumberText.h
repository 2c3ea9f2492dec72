#pragma once
// The readers that turn the text of a cell, a field or a page into a number. Every one of
// them goes through one digit loop, which never wraps: a number beyond what the reader's
// caller can hold comes back as too large, so that it is refused with the text as typed
// rather than taken as some other number. They differ on purpose, each as its table or
// dialog has always read its text:
//
//   reader              reads              other characters   nothing to read   too large
//   ReadInteger         sign, 0x, digits   refused            refused           refused
//   ParsePositiveInt    decimal digits     skipped            -1                -1
//   ReadDigitsOrBlanks  decimal digits     blanks skipped,    0                 INT32_MAX
//                                          others refused
//   ReadHex             hex digits         refused            refused           refused
//   ParseHexText        hex digits         skipped            0                 UINT32_MAX
//
// Leading zeros count for nothing: "000000000000000000001" is 1. Only ReadInteger reads a
// sign: "-25" is 25 to the readers that skip, refused by the others. LeadingNumber and
// ParseCoefficients read decimal fractions.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace number_text {

// What a text came to.
enum class ERead : unsigned char {
    kNumber,    // a number within the reader's range
    kNone,      // no digit at all
    kOther,     // a character the reader does not take
    kTooLarge,  // digits beyond the reader's range: no number the caller can hold
};

// What the decimal readers pass over.
enum class ESkip : unsigned char {
    kBlanks,  // blanks only; any other character that is no digit is kOther
    kAll,     // every character that is no digit
};

// The number syntax of the pages and the RAM table (the dictionary's number test): an optional
// sign, then "0x" and hexadecimal digits (the text beginning with "0x") or decimal digits; a
// sign or "0x" alone is 0. The value exactly, when a 32-bit data word holds it, signed or
// unsigned: from -2147483648 to 4294967295. kNone for an empty text; value is set only for
// kNumber.
ERead ReadInteger(std::string_view text, std::int64_t& value);

// Decimal digits, the others as skip says; value is 0 for kNone and kOther, saturates at
// INT32_MAX for kTooLarge.
ERead ReadDecimal(std::string_view text, ESkip skip, std::int32_t& value);

// A coprocessor field (sample rate, frequencies, amplitudes, offset): "1.5" is 15 and
// "12 000" is 12000; -1 for no digit and for a value beyond 32 bits, so a bad field shows as
// such (the dialog refuses the latter before it stores anything).
std::int32_t ParsePositiveInt(std::string_view text);

// A width or priority column: false for a character other than a digit or a blank; a value
// too large stays large enough for every range check to refuse it. (The processor clock and a
// divider's frequency are read so too, through ReadDecimal with kBlanks, which tells a value
// too large apart.)
bool ReadDigitsOrBlanks(std::string_view text, std::int32_t& value);

// The inputs dialog's value column: hex digits only, no prefix or sign, at most 32 bits of
// value (leading zeros aside); kNone for an empty text. value is set only for kNumber.
ERead ReadHex(std::string_view text, std::uint32_t& value);
// The inputs dialog's address column, which the dialog writes itself: its hex digits.
std::uint32_t ParseHexText(std::string_view text);

// The message for a text a number cell cannot hold (CP1251): "'<typed>' - непонятное число" +
// where; where says in what (" в строке 'led'"), or is empty.
std::string NotANumber(std::string_view typed, std::string_view where = {});

// The message for a number no 32-bit word holds (CP1251): "Число '<typed>'" + where +
// " не умещается в 32 бита"; where says in what (" в строке 2"), or is empty. A field that
// holds less (a signed one) names its largest value instead: " больше <most>".
std::string TooLarge(std::string_view typed, std::string_view where = {}, std::uint32_t most = 0xFFFFFFFFu);

// The longest leading part of the text that forms a decimal number (optional sign, digits with
// an optional point, an optional exponent); 0 when there is none. Independent of the locale.
// Too large gives the largest finite value of its sign, too small 0: no infinity comes out.
double LeadingNumber(std::string_view s);

// A filter's coefficient field: the pieces between blanks, commas read as points, each by
// LeadingNumber, from array[0] on (at most array.size() of them); when fewer than n were
// given, the entries from there to n - 1 become 1.0.
void ParseCoefficients(std::string_view text, std::int32_t n, std::span<double> array);

}  // namespace number_text
