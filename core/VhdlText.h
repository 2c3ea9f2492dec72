#pragma once
// The VHDL text helpers with which every emitter (core, peripherals, coprocessors) writes its
// literals, index and range texts (written in VhdlText.cpp), and what the ROM's and the RAM's
// emitters share: the block geometry for a given chip family, the rule that splits a memory
// word into a low and a high block part, and the INIT lines of one part (written in
// CramVhdl.cpp). All numbers are written in decimal, a negative one with its minus sign.
#include <cstdint>
#include <functional>
#include <string>

namespace ui {
class Lines;
}

namespace vhdl {

// ---- Text helpers ---------------------------------------------------------------------------

inline std::string Num(std::int64_t v) { return std::to_string(v); }

// The n low bits of value, most significant first: in double quotes for n >= 2, in single
// quotes for n <= 1 (a one-bit value is a character literal; n <= 0 gives two single quotes).
std::string FormatBinary(std::uint32_t value, std::int32_t n);
// The filter emitters' literal: FormatBinary of the value's magnitude, so -5 and 5 give the
// same bits (the most negative value is its own magnitude).
std::string FormatMagnitude(std::int32_t value, std::int32_t n);
// "(a)" when a equals b, else "(a downto b)": the single-index form is meant for one bit.
std::string FormatRange(std::int32_t a, std::int32_t b);
// Always "(a downto b)", also for a equal to b: the form that declares or slices a vector.
std::string FormatDownto(std::int32_t a, std::int32_t b);
// "'0'" for one bit, else n zeros in double quotes (an empty pair for n <= 0).
std::string FormatZeros(std::int32_t n);
// A zero vector literal that is a vector also for one bit: "0" in double quotes for n = 1,
// else as FormatZeros.
std::string VectorZeros(std::int32_t n);

// ---- Block RAMs -----------------------------------------------------------------------------

// Words per block and address bits of one block for a port width (1, 2, 4, 8, 16 or 32);
// 0 for any other width. Chip 0 is Spartan 2, every other index uses the RAMB16 geometry.
std::uint32_t BlockDepth(std::int32_t chip, std::int32_t portWidth);
std::uint32_t BlockAddressBits(std::int32_t chip, std::int32_t portWidth);
// INIT lines (generics INIT_00 onwards) of one block: 16 on Spartan 2, 64 on the RAMB16 blocks.
std::uint32_t BlockInitLines(std::int32_t chip);
// On Spartan 6, the low bits of the 14-bit block address that a port of this width ignores.
std::uint32_t Spartan6LowBits(std::int32_t portWidth);

// The low and high port widths for a word of `width` bits and `words` words; a width of 0
// or above 32 leaves both as they were.
void SplitWidths(bool ramb4, std::uint32_t width, std::uint32_t words, std::uint32_t& low,
                 std::uint32_t& high);
// Blocks of the given depth needed for the words; 0 for a depth of 0.
std::uint32_t BlockCount(std::uint32_t words, std::uint32_t depth);

// The INIT lines (64 hexadecimal digits each) of one part, made one at a time in the order
// the blocks write them, line 0 of block 0 first: bits offset .. offset+partWidth-1 of every
// word, word 0 lowest. The words come from `next` in address order, `words` of them, and a
// line past them is all zeros. Nothing of a part's text is kept in memory but the line being made.
class InitLines {
public:
    InitLines() = default;
    InitLines(std::function<std::uint32_t()> next, std::uint64_t words, std::uint32_t offset,
              std::uint32_t partWidth);
    // The next line, most significant digit first.
    void Next(char (&digits)[64]);

private:
    std::function<std::uint32_t()> next_;
    std::uint64_t left_ = 0;  // words not yet taken
    std::uint32_t offset_ = 0;
    std::uint32_t width_ = 0;
    std::uint64_t carry_ = 0;  // bits of the last word taken that its line had no room for
    std::uint32_t carried_ = 0;
};

// The `lines` "INIT_xx => X"..."" generic lines of one block, the next lines of `init`; the
// last one ends with `lastEnd` ("," or ")"), the others with ",".
void WriteInitGenerics(ui::Lines& memo, InitLines& init, std::uint32_t lines, const char* lastEnd);

// The component declaration of one block primitive; `indent` starts the RAMB16 generic rows
// after the first (the ROM indents them by one blank more than the RAM).
void WriteBlockComponent(ui::Lines& memo, std::int32_t chip, std::int32_t w, std::int32_t a, const char* indent);

// The label line and the generic map of one block instance, up to its port map. The ROM and
// the RAM word it differently only in the Spartan 3 parity zeros and in the indent of the
// Spartan 6 generics after the INIT lines (the RAM adds a blank-only line there). The INIT
// lines are the block's next lines of `init`.
void WriteBlockGenerics(ui::Lines& memo, std::int32_t chip, const std::string& label, std::int32_t w,
                        std::uint32_t blocks, InitLines& init, const std::string& initpZeros,
                        const char* tailIndent, bool tailSpacer);

}  // namespace vhdl
