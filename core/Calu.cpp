#include "core/Calu.h"

#include <array>

#include "compiler/Cword.h"

CALU Alu;

namespace {

// In the order of EOp, which is the order of the primitive table.
const std::array<std::string, kOpCount + 1> kOpNames = {
    "+",   "-",   "*",   "1+",  "1-",  "2+",     "2-",  "NOT", "OR",  "AND", "XOR",
    "SWAP", "DUP", "OVER", "ROT", "DROP",
    "=",   "<>",  "<",   ">",   ">=",  "<=",     "0=",  "0<",  "0>",  "MIN", "MAX",
    "2*",  "2/",  "ABS", "NEGATE",
    "!",   "@",   ">R",  "R>",  "R@",  "QUIT",
    "ADDRESS", "CONSTANT", "JMP", "JZ", "CALL", "RETURN", "NOP",
    "",
};

const std::vector<std::string> kAluNames = {
    "+",  "-",  "*",  "NOT", "OR", "AND", "XOR", "=",   "<>",     "<",  ">=", "<=", ">", "0=",
    "0<", "0>", "MIN", "MAX", "2*", "2/", "ABS", "NEGATE", "1+", "1-", "2+", "2-", "NOP",
};

// Wrapping 32-bit two's-complement arithmetic, without signed overflow.
std::int32_t Wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::int32_t Add(std::int32_t a, std::int32_t b) {
    return Wrap(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return Wrap(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t Mul(std::int32_t a, std::int32_t b) {
    return Wrap(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
std::int32_t Neg(std::int32_t a) { return Wrap(0u - static_cast<std::uint32_t>(a)); }

}  // namespace

EOp OpFromName(std::string_view name) {
    for (int i = 0; i < kOpCount; ++i)
        if (kOpNames[static_cast<std::size_t>(i)] == name) return static_cast<EOp>(i);
    return EOp::None;
}

const std::string& OpName(EOp op) {
    auto i = static_cast<std::size_t>(op);
    return kOpNames[i <= static_cast<std::size_t>(kOpCount) ? i : static_cast<std::size_t>(kOpCount)];
}

CALU::CALU() = default;
CALU::~CALU() { ClearWords(); }

void CALU::SetFormat(bool sign, std::int32_t width) {
    sign_ = sign;
    width_ = width;
    mask_ = width >= 1 && width < 32 ? LowBits(width) : 0xFFFFFFFFu;
}

void CALU::ClearWords() { words_.clear(); }

void CALU::CollectUsedOperations(std::vector<CStandartWord> words) {
    for (auto& w : words)
        if (w.GetUseCount() != 0 && IsAluWord(w.GetName())) words_.push_back(std::move(w));
}

std::int32_t CALU::GetWordCount() const { return static_cast<std::int32_t>(words_.size()); }
const std::vector<CStandartWord>& CALU::GetWords() const { return words_; }

bool CALU::IsUsed(const std::string& name) const {
    for (const auto& w : words_)
        if (w.GetName() == name) return true;
    return false;
}

bool CALU::IsAluWord(std::string_view name) {
    for (const auto& n : kAluNames)
        if (n == name) return true;
    return false;
}


std::string CALU::Hex(std::uint32_t value, std::int32_t digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    char buf[8];
    int n = 0;
    do {
        buf[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string out;
    if (digits > n) out.assign(static_cast<std::size_t>(digits - n), '0');
    while (n > 0) out.push_back(buf[--n]);
    return out;
}

std::int64_t CALU::ToInteger(std::uint32_t value) const {
    if (width_ < 1 || width_ >= 32)
        return sign_ ? static_cast<std::int64_t>(Wrap(value)) : static_cast<std::int64_t>(value);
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
    return signBit | (u & LowBits(width_ - 1));
}

std::uint32_t CALU::Execute(const std::string& name, std::uint32_t t, std::uint32_t n) const {
    return Execute(OpFromName(name), t, n);
}

std::uint32_t CALU::Compare(const std::string& name, std::uint32_t t, std::uint32_t n) const {
    return Compare(OpFromName(name), t, n);
}

std::uint32_t CALU::Compare(EOp op, std::uint32_t t, std::uint32_t n) const {
    t &= mask_;
    n &= mask_;
    bool r = false;
    if (!sign_) {
        switch (op) {
        case EOp::Eq: r = t == n; break;
        case EOp::Ne: r = t != n; break;
        case EOp::Lt: r = n < t; break;
        case EOp::Gt: r = n > t; break;
        case EOp::Le: r = n <= t; break;
        case EOp::Ge: r = n >= t; break;
        case EOp::ZeroEq: r = t == 0; break;
        case EOp::ZeroLt: r = false; break;
        case EOp::ZeroGt: r = t != 0; break;
        default: return 0;
        }
    } else {
        std::int64_t ti = ToInteger(t), ni = ToInteger(n);
        switch (op) {
        case EOp::Eq: r = ti == ni; break;
        case EOp::Ne: r = ti != ni; break;
        case EOp::Lt: r = ni < ti; break;
        case EOp::Gt: r = ni > ti; break;
        case EOp::Le: r = ni <= ti; break;
        case EOp::Ge: r = ni >= ti; break;
        case EOp::ZeroEq: r = ti == 0; break;
        case EOp::ZeroLt: r = ti < 0; break;
        case EOp::ZeroGt: r = ti > 0; break;
        default: return 0;
        }
    }
    return r ? mask_ : 0u;
}

std::uint32_t CALU::Execute(EOp op, std::uint32_t t, std::uint32_t n) const {
    t &= mask_;
    n &= mask_;
    switch (op) {
    case EOp::Not: return Mask(~t);
    case EOp::And: return t & n;
    case EOp::Or: return t | n;
    case EOp::Xor: return t ^ n;
    case EOp::Eq: case EOp::Ne: case EOp::Lt: case EOp::Gt: case EOp::Le: case EOp::Ge:
    case EOp::ZeroEq: case EOp::ZeroLt: case EOp::ZeroGt:
        return Compare(op, t, n);
    default: break;
    }
    if (!sign_) {
        switch (op) {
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
    // ToInteger of a masked word fits 32 bits for every width.
    auto ti = static_cast<std::int32_t>(ToInteger(t));
    auto ni = static_cast<std::int32_t>(ToInteger(n));
    switch (op) {
    case EOp::Plus: return Mask(FromInteger(Add(ni, ti)));
    case EOp::Minus: return Mask(FromInteger(Sub(ni, ti)));
    case EOp::Mul: return Mask(FromInteger(Mul(ni, ti)));
    case EOp::Inc1: return Mask(FromInteger(Add(ti, 1)));
    case EOp::Dec1: return Mask(FromInteger(Sub(ti, 1)));
    case EOp::Inc2: return Mask(FromInteger(Add(ti, 2)));
    case EOp::Dec2: return Mask(FromInteger(Sub(ti, 2)));
    case EOp::Shl: return Mask(FromInteger(Mul(ti, 2)));
    case EOp::Shr: return Mask(FromInteger(ti / 2));
    case EOp::Abs: return FromInteger(ti < 0 ? Neg(ti) : ti);
    case EOp::Negate: return FromInteger(Neg(ti));
    case EOp::Min: return ti < ni ? t : n;
    case EOp::Max: return ti > ni ? t : n;
    default: return 0;
    }
}
