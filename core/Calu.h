#pragma once
// The processor's arithmetic and logic unit: the data format (width W and sign), the words
// the linked program uses, and the result of one executed word from T and N. Also the three
// conversions every model uses to read a 32-bit value as a data word of this processor.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CProgram;
namespace ui {
class Lines;
}

// Every primitive the core executes, in the order of the primitive table, so that an
// executed command is switched on without comparing names at every clock. None stands for
// an opcode the control unit's table does not know (and for any other name).
enum class EOp : std::uint8_t {
    Plus, Minus, Mul, Inc1, Dec1, Inc2, Dec2, Not, Or, And, Xor,
    Swap, Dup, Over, Rot, Drop,
    Eq, Ne, Lt, Gt, Ge, Le, ZeroEq, ZeroLt, ZeroGt, Min, Max,
    Shl, Shr, Abs, Negate,
    Store, Fetch, ToR, RFrom, RFetch, Quit,
    Address, Constant, Jmp, Jz, Call, Return, Nop,
    None
};
inline constexpr int kOpCount = static_cast<int>(EOp::None);

// The commands whose result the ALU computes (the others give 0).
constexpr bool IsAluOp(EOp op) {
    return (op >= EOp::Plus && op <= EOp::Xor) || (op >= EOp::Eq && op <= EOp::Negate);
}

// Exact, case-sensitive: "DUP" is Dup, "dup" is None.
EOp OpFromName(std::string_view name);
// The primitive's name; "" for None.
const std::string& OpName(EOp op);

class CALU {
public:
    CALU();
    ~CALU();
    CALU(const CALU&) = delete;
    CALU& operator=(const CALU&) = delete;

    void SetFormat(bool sign, std::int32_t width);
    void ClearWords();
    // Appends, in the order of the primitive table, the ALU words the program uses.
    void CollectUsedOperations(const CProgram& program);
    std::int32_t GetWordCount() const;
    const std::vector<EOp>& GetWords() const;
    // True when the program uses the ALU word of that name (for the VHDL emitters).
    bool IsUsed(const std::string& name) const;
    std::int32_t GetWidth() const { return width_; }
    bool GetSign() const { return sign_; }

    // The result of the named word from T and N; 0 for a name that is no ALU operation.
    std::uint32_t Execute(const std::string& name, std::uint32_t t, std::uint32_t n) const;
    std::uint32_t Execute(EOp op, std::uint32_t t, std::uint32_t n) const {
        return sign_ ? ExecuteSigned(op, t, n) : ExecuteUnsigned(op, t, n);
    }
    // The same for the sign the caller knows: the control unit's clock, which calls them with
    // the command known, unsigned inline, signed out of line.
    [[gnu::always_inline]] std::uint32_t ExecuteUnsigned(EOp op, std::uint32_t t, std::uint32_t n) const;
    std::uint32_t ExecuteSigned(EOp op, std::uint32_t t, std::uint32_t n) const;
    // The words whose result on the same bits differs between signed and unsigned data.
    static constexpr bool DependsOnSign(EOp op) {
        switch (op) {
        case EOp::Not: case EOp::And: case EOp::Or: case EOp::Xor: case EOp::Eq: case EOp::Ne:
        case EOp::Plus: case EOp::Minus: case EOp::Inc1: case EOp::Dec1: case EOp::Inc2: case EOp::Dec2:
            return false;
        default: return true;
        }
    }
    // All ones in W bits for true, 0 for false; 0 for a name that is no comparison.
    std::uint32_t Compare(const std::string& name, std::uint32_t t, std::uint32_t n) const;
    std::uint32_t Compare(EOp op, std::uint32_t t, std::uint32_t n) const {
        return op >= EOp::Eq && op <= EOp::ZeroGt ? Execute(op, t, n) : 0u;
    }

    // The low W bits (all 32 when W is 32, or 0 before the first link).
    std::uint32_t Mask(std::uint32_t value) const { return value & mask_; }
    // The W-bit word as a number: two's complement when signed, else 0 .. 2^W - 1.
    std::int64_t ToInteger(std::uint32_t value) const;
    // Signed: the sign into bit W-1, the low W-1 bits below it, of i taken modulo 2^32.
    // Unsigned: |i| cut to W bits, so a value written without a minus sign (up to 2^32 - 1)
    // keeps its bits and one written with it gives its magnitude.
    std::uint32_t FromInteger(std::int64_t value) const;

    // Whether the name is one of the 27 the ALU knows.
    static bool IsAluWord(std::string_view name);
    // All ones in the low `bits` bits; 0 for 0 bits, all 32 for 32 or more.
    static constexpr std::uint32_t LowBits(std::int64_t bits) {
        return bits <= 0 ? 0u : bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
    }
    // Upper-case hexadecimal without prefix, at least `digits` digits (zeros in front).
    static std::string Hex(std::uint32_t value, std::int32_t digits);
    // ceil(width / 4): the hexadecimal digits of a width-bit word.
    static std::int32_t HexDigits(std::int64_t width) { return width <= 0 ? 0 : static_cast<std::int32_t>((width + 3) / 4); }

    // ---- VHDL emitters (written in CaluVhdl.cpp) ------------------------------------------
    void WriteVhdlDeclarations(ui::Lines& memo);
    void WriteVhdlBody(ui::Lines& memo);

private:
    std::int32_t width_ = 0;
    bool sign_ = false;
    std::uint32_t mask_ = 0xFFFFFFFFu;
    std::vector<EOp> words_;
};

extern CALU Alu;

// ---- Execution ------------------------------------------------------------------------------

inline std::uint32_t CALU::ExecuteUnsigned(EOp op, std::uint32_t t, std::uint32_t n) const {
    t &= mask_;
    n &= mask_;
    auto flag = [&](bool r) { return r ? mask_ : 0u; };  // a comparison: all ones or 0
    switch (op) {
    case EOp::Not: return Mask(~t);
    case EOp::And: return t & n;
    case EOp::Or: return t | n;
    case EOp::Xor: return t ^ n;
    case EOp::Eq: return flag(t == n);
    case EOp::Ne: return flag(t != n);
    case EOp::Lt: return flag(n < t);
    case EOp::Gt: return flag(n > t);
    case EOp::Le: return flag(n <= t);
    case EOp::Ge: return flag(n >= t);
    case EOp::ZeroEq: return flag(t == 0);
    case EOp::ZeroLt: return 0;  // an unsigned word is never below 0
    case EOp::ZeroGt: return flag(t != 0);
    case EOp::Plus: return Mask(n + t);
    case EOp::Minus: return Mask(n - t);
    case EOp::Mul: return Mask(n * t);
    case EOp::Inc1: return Mask(t + 1);
    case EOp::Dec1: return Mask(t - 1);
    case EOp::Inc2: return Mask(t + 2);
    case EOp::Dec2: return Mask(t - 2);
    case EOp::Shl: return Mask(t * 2);
    case EOp::Shr: return t >> 1;
    case EOp::Abs: case EOp::Negate: return t;
    case EOp::Min: return t < n ? t : n;
    case EOp::Max: return t > n ? t : n;
    default: return 0;
    }
}
