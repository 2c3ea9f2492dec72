#pragma once
// The processor's arithmetic and logic unit: the data format (width W and sign), the words
// the linked program uses, and the result of one executed word from T and N. Also the three
// conversions every model uses to read a 32-bit value as a data word of this processor.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Primitives.h"

class CProgram;
namespace ui {
class Lines;
}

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
    // The same for the sign the caller knows: unsigned inline, signed out of line; and the
    // unsigned result of a word known at compile time (the control unit's clock).
    [[gnu::always_inline]] std::uint32_t ExecuteUnsigned(EOp op, std::uint32_t t, std::uint32_t n) const;
    std::uint32_t ExecuteSigned(EOp op, std::uint32_t t, std::uint32_t n) const;
    template <EOp op>
    [[gnu::always_inline]] std::uint32_t ExecuteUnsigned(std::uint32_t t, std::uint32_t n) const {
        return Unsigned<op>(t & mask_, n & mask_);
    }
    // The result of each word the ALU computes from T and N cut to W bits, one branch a word
    // (a word of the table that the ALU computes and has no branch here does not build): on
    // unsigned data, and on signed data for the words whose result depends on the sign
    // (written in Calu.cpp).
    template <EOp op>
    [[gnu::always_inline]] std::uint32_t Unsigned(std::uint32_t t, std::uint32_t n) const;
    template <EOp op>
    std::uint32_t Signed(std::uint32_t t, std::uint32_t n) const;
    // All ones in W bits for true, 0 for false; 0 for a name that is no comparison.
    std::uint32_t Compare(const std::string& name, std::uint32_t t, std::uint32_t n) const;
    std::uint32_t Compare(EOp op, std::uint32_t t, std::uint32_t n) const {
        return IsComparison(op) ? Execute(op, t, n) : 0u;
    }

    // The low W bits (all 32 when W is 32, or 0 before the first link).
    std::uint32_t Mask(std::uint32_t value) const { return value & mask_; }
    // The W-bit word as a number: two's complement when signed, else 0 .. 2^W - 1.
    std::int64_t ToInteger(std::uint32_t value) const;
    // Signed: the sign into bit W-1, the low W-1 bits below it, of i taken modulo 2^32.
    // Unsigned: |i| cut to W bits, so a value written without a minus sign (up to 2^32 - 1)
    // keeps its bits and one written with it gives its magnitude.
    std::uint32_t FromInteger(std::int64_t value) const;

    // Whether the name is one of the words the ALU knows (NOP among them).
    static bool IsAluWord(std::string_view name) { return ::IsAluWord(OpFromName(name)); }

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

// The operands are cut once, before the words' branches: GCC 12 miscompiles the switch when
// each branch cuts them itself (0> then tested T AND N rather than T).
inline std::uint32_t CALU::ExecuteUnsigned(EOp op, std::uint32_t t, std::uint32_t n) const {
    t &= mask_;
    n &= mask_;
    switch (op) {
#define TVR_ALU_CASE(id, ...) \
    case EOp::id: return Unsigned<EOp::id>(t, n);
        TVR_PRIMITIVES(TVR_ALU_CASE)
#undef TVR_ALU_CASE
    default: return 0;
    }
}

template <EOp op>
inline std::uint32_t CALU::Unsigned(std::uint32_t t, std::uint32_t n) const {
    auto flag = [&](bool r) { return r ? mask_ : 0u; };  // a comparison: all ones or 0
    if constexpr (op == EOp::Not) return Mask(~t);
    else if constexpr (op == EOp::And) return t & n;
    else if constexpr (op == EOp::Or) return t | n;
    else if constexpr (op == EOp::Xor) return t ^ n;
    else if constexpr (op == EOp::Eq) return flag(t == n);
    else if constexpr (op == EOp::Ne) return flag(t != n);
    else if constexpr (op == EOp::Lt) return flag(n < t);
    else if constexpr (op == EOp::Gt) return flag(n > t);
    else if constexpr (op == EOp::Le) return flag(n <= t);
    else if constexpr (op == EOp::Ge) return flag(n >= t);
    else if constexpr (op == EOp::ZeroEq) return flag(t == 0);
    else if constexpr (op == EOp::ZeroLt) return 0;  // an unsigned word is never below 0
    else if constexpr (op == EOp::ZeroGt) return flag(t != 0);
    else if constexpr (op == EOp::Plus) return Mask(n + t);
    else if constexpr (op == EOp::Minus) return Mask(n - t);
    else if constexpr (op == EOp::Mul) return Mask(n * t);
    else if constexpr (op == EOp::Inc1) return Mask(t + 1);
    else if constexpr (op == EOp::Dec1) return Mask(t - 1);
    else if constexpr (op == EOp::Inc2) return Mask(t + 2);
    else if constexpr (op == EOp::Dec2) return Mask(t - 2);
    else if constexpr (op == EOp::Shl) return Mask(t * 2);
    else if constexpr (op == EOp::Shr) return t >> 1;
    else if constexpr (op == EOp::Abs || op == EOp::Negate) return t;
    else if constexpr (op == EOp::Min) return t < n ? t : n;
    else if constexpr (op == EOp::Max) return t > n ? t : n;
    else {
        static_assert(!IsAluOp(op), "every word the ALU computes has its unsigned result here");
        return 0;
    }
}
