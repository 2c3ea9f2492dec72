#include "core/Calu.h"

#include "core/Bits.h"
#include "core/Cprogram.h"

CALU Alu;

CALU::CALU() = default;
CALU::~CALU() { ClearWords(); }

void CALU::SetFormat(bool sign, std::int32_t width) {
    sign_ = sign;
    width_ = width;
    mask_ = width >= 1 && width < 32 ? bits::LowBits(width) : 0xFFFFFFFFu;
}

void CALU::ClearWords() { words_.clear(); }

void CALU::CollectUsedOperations(const CProgram& program) {
    for (int i = 0; i < kOpCount; ++i) {
        const auto op = static_cast<EOp>(i);
        if (program.Uses(op) && ::IsAluWord(op)) words_.push_back(op);
    }
}

std::int32_t CALU::GetWordCount() const { return static_cast<std::int32_t>(words_.size()); }
const std::vector<EOp>& CALU::GetWords() const { return words_; }

bool CALU::IsUsed(const std::string& name) const {
    const EOp op = OpFromName(name);
    for (EOp w : words_)
        if (w == op) return true;
    return false;
}

std::int64_t CALU::ToInteger(std::uint32_t value) const {
    if (width_ < 1 || width_ >= 32)
        return sign_ ? static_cast<std::int64_t>(static_cast<std::int32_t>(value)) : static_cast<std::int64_t>(value);
    std::uint32_t x = value & mask_;
    if (sign_ && (x >> (width_ - 1)) != 0)
        return static_cast<std::int64_t>(x) - (static_cast<std::int64_t>(1) << width_);
    return static_cast<std::int64_t>(x);
}

std::uint32_t CALU::FromInteger(std::int64_t wide) const {
    if (!sign_) {
        const auto magnitude = wide < 0 ? 0 - static_cast<std::uint64_t>(wide) : static_cast<std::uint64_t>(wide);
        return Mask(static_cast<std::uint32_t>(magnitude));
    }
    const auto u = static_cast<std::uint32_t>(wide);
    const auto value = static_cast<std::int32_t>(u);
    if (width_ < 1 || width_ >= 32) return u;
    std::uint32_t signBit = value < 0 ? (1u << (width_ - 1)) : 0u;
    return signBit | (u & bits::LowBits(width_ - 1));
}

std::uint32_t CALU::Execute(const std::string& name, std::uint32_t t, std::uint32_t n) const {
    return Execute(OpFromName(name), t, n);
}

std::uint32_t CALU::Compare(const std::string& name, std::uint32_t t, std::uint32_t n) const {
    return Compare(OpFromName(name), t, n);
}

// Signed data: what the generated hardware computes, bit for bit, so that a run in the
// debugger shows what the chip will do. 2/ repeats the sign bit; 2* keeps it and shifts the
// bits below; * multiplies the bits below the sign and takes the exclusive or of the signs (0
// when an operand is 0); NEGATE gives 0 for 0 and otherwise the inverted sign with the
// complement of the low bits minus one. The other words give what unsigned data give.
template <EOp op>
std::uint32_t CALU::Signed(std::uint32_t t, std::uint32_t n) const {
    if constexpr (!DependsOnSign(op)) {
        return Unsigned<op>(t, n);
    } else {
        auto flag = [&](bool r) { return r ? mask_ : 0u; };
        // ToInteger of a cut word fits 32 bits for every width.
        const std::int64_t ti = ToInteger(t), ni = ToInteger(n);
        const std::uint32_t sign = width_ >= 1 && width_ < 32 ? 1u << (width_ - 1) : 0x80000000u;
        const std::uint32_t low = sign - 1;
        auto negate = [&](std::uint32_t x) { return x == 0 ? 0u : (~x & sign) | (~((x & low) - 1) & low); };
        if constexpr (op == EOp::Lt) return flag(ni < ti);
        else if constexpr (op == EOp::Gt) return flag(ni > ti);
        else if constexpr (op == EOp::Le) return flag(ni <= ti);
        else if constexpr (op == EOp::Ge) return flag(ni >= ti);
        else if constexpr (op == EOp::ZeroEq) return flag(ti == 0);
        else if constexpr (op == EOp::ZeroLt) return flag(ti < 0);
        else if constexpr (op == EOp::ZeroGt) return flag(ti > 0);
        else if constexpr (op == EOp::Mul) {
            const std::uint32_t top = t == 0 || n == 0 ? 0u : (t ^ n) & sign;
            return top | static_cast<std::uint32_t>(static_cast<std::uint64_t>(t & low) * (n & low) & low);
        }
        else if constexpr (op == EOp::Shl) return (t & sign) | ((t << 1) & low);
        else if constexpr (op == EOp::Shr) return (t >> 1) | (t & sign);
        else if constexpr (op == EOp::Abs) return (t & sign) == 0 ? t : negate(t);
        else if constexpr (op == EOp::Negate) return negate(t);
        else if constexpr (op == EOp::Min) return ti < ni ? t : n;
        else if constexpr (op == EOp::Max) return ti > ni ? t : n;
        else {
            static_assert(!IsAluOp(op), "every word signed data answer otherwise has its signed result here");
            return 0;
        }
    }
}

std::uint32_t CALU::ExecuteSigned(EOp op, std::uint32_t t, std::uint32_t n) const {
    t &= mask_;  // once, as in ExecuteUnsigned
    n &= mask_;
    switch (op) {
#define TVR_ALU_CASE(id, ...) \
    case EOp::id: return Signed<EOp::id>(t, n);
        TVR_PRIMITIVES(TVR_ALU_CASE)
#undef TVR_ALU_CASE
    default: return 0;
    }
}
