#pragma once
// The processor's primitive words, each described once: its name, the ROM words its command
// takes and whether the source may use it (the dictionary), what it does to the data stack
// (the stack model and the stacks' VHDL), whether and how the ALU computes it (the ALU's
// model, word list and VHDL), and where the control unit goes next and what it does to the
// return stack (the control unit's handlers, its run and its VHDL).
//
// The order of the rows numbers the opcodes of the ordinary primitives a program uses: it is
// part of the program image, and the rows there keep their places.
//
// An X-macro rather than a table of records alone: the command enum, the control unit's
// handlers and the labels of its run (labels as values cannot come out of a template) are all
// expanded from the rows, so a command cannot exist without a row nor a row without them. What
// a row needs written beside it fails the build until it is there: the ALU's result of a word
// it computes (CALU::Unsigned, CALU::Signed), its VHDL choice (CaluVhdl.cpp), and what the
// tests' reference model says the word does (tests/support/ReferenceModel.h, in its own code:
// it reads none of these columns), which the tests hold the model to; the random programs of
// the tests draw every visible row.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// What a command does to the data stack. The hardware's enable chain decides it per cell
// position: pop one or two, push one value, replace the top, exchange the top cells.
enum class EStackEffect : std::uint8_t {
    Keep,         // nothing
    Pop,          // the top is dropped: T takes N
    PopToAlu,     // the top is dropped and N takes the ALU's result (the two-operand words)
    Pop2,         // the two top cells are dropped
    PushTop,      // T again
    PushSecond,   // N on top
    PushOperand,  // the command's operand
    PushBus,      // the value the bus reads at the operand
    PushReturn,   // the entry the return stack has just given
    Swap,         // T and N change places
    Rot,          // the third cell comes up
    TopBus,       // T becomes the value the bus reads at T
    TopAlu,       // T becomes the ALU's result (the one-operand words)
};

// Whether and how the ALU computes a command.
enum class EAlu : std::uint8_t {
    No,        // not the ALU's
    Idle,      // the ALU's word list holds it, the result is 0: NOP, so that an ALU is always written
    Bits,      // from the bits alone: the same for signed and unsigned data
    Sign,      // signed data give another result
    BitsFlag,  // a comparison (all ones or 0) from the bits alone
    SignFlag,  // a comparison that signed data answer otherwise
};

// Where the control unit goes after the command.
enum class ENext : std::uint8_t {
    Fall,     // the command after it: the address plus its ROM words
    Branch,   // to the operand when T is 0, else falls (JZ)
    Jump,     // to the operand
    Return,   // to the address the return stack gives
    Restart,  // to 0, the program started afresh
};

// What the command does to the return stack.
enum class EReturn : std::uint8_t {
    None,
    Call,     // pushes the address after the command
    PushTop,  // pushes T
    Pop,      // removes the top entry
};

// Id, name, ROM words, visible to the source, data stack, ALU, next address, return stack.
// Hidden words are the system's own: the compiler emits them, the source cannot name them.
// (R@ only drops the top of the return stack: the data stack stays as it is.)
#define TVR_PRIMITIVES(X)                                                      \
    X(Plus,     "+",        1, true,  PopToAlu,    Bits,     Fall,    None)    \
    X(Minus,    "-",        1, true,  PopToAlu,    Bits,     Fall,    None)    \
    X(Mul,      "*",        1, true,  PopToAlu,    Sign,     Fall,    None)    \
    X(Inc1,     "1+",       1, true,  TopAlu,      Bits,     Fall,    None)    \
    X(Dec1,     "1-",       1, true,  TopAlu,      Bits,     Fall,    None)    \
    X(Inc2,     "2+",       1, true,  TopAlu,      Bits,     Fall,    None)    \
    X(Dec2,     "2-",       1, true,  TopAlu,      Bits,     Fall,    None)    \
    X(Not,      "NOT",      1, true,  TopAlu,      Bits,     Fall,    None)    \
    X(Or,       "OR",       1, true,  PopToAlu,    Bits,     Fall,    None)    \
    X(And,      "AND",      1, true,  PopToAlu,    Bits,     Fall,    None)    \
    X(Xor,      "XOR",      1, true,  PopToAlu,    Bits,     Fall,    None)    \
    X(Swap,     "SWAP",     1, true,  Swap,        No,       Fall,    None)    \
    X(Dup,      "DUP",      1, true,  PushTop,     No,       Fall,    None)    \
    X(Over,     "OVER",     1, true,  PushSecond,  No,       Fall,    None)    \
    X(Rot,      "ROT",      1, true,  Rot,         No,       Fall,    None)    \
    X(Drop,     "DROP",     1, true,  Pop,         No,       Fall,    None)    \
    X(Eq,       "=",        1, true,  PopToAlu,    BitsFlag, Fall,    None)    \
    X(Ne,       "<>",       1, true,  PopToAlu,    BitsFlag, Fall,    None)    \
    X(Lt,       "<",        1, true,  PopToAlu,    SignFlag, Fall,    None)    \
    X(Gt,       ">",        1, true,  PopToAlu,    SignFlag, Fall,    None)    \
    X(Ge,       ">=",       1, true,  PopToAlu,    SignFlag, Fall,    None)    \
    X(Le,       "<=",       1, true,  PopToAlu,    SignFlag, Fall,    None)    \
    X(ZeroEq,   "0=",       1, true,  TopAlu,      SignFlag, Fall,    None)    \
    X(ZeroLt,   "0<",       1, true,  TopAlu,      SignFlag, Fall,    None)    \
    X(ZeroGt,   "0>",       1, true,  TopAlu,      SignFlag, Fall,    None)    \
    X(Min,      "MIN",      1, true,  PopToAlu,    Sign,     Fall,    None)    \
    X(Max,      "MAX",      1, true,  PopToAlu,    Sign,     Fall,    None)    \
    X(Shl,      "2*",       1, true,  TopAlu,      Sign,     Fall,    None)    \
    X(Shr,      "2/",       1, true,  TopAlu,      Sign,     Fall,    None)    \
    X(Abs,      "ABS",      1, true,  TopAlu,      Sign,     Fall,    None)    \
    X(Negate,   "NEGATE",   1, true,  TopAlu,      Sign,     Fall,    None)    \
    X(Store,    "!",        1, true,  Pop2,        No,       Fall,    None)    \
    X(Fetch,    "@",        1, true,  TopBus,      No,       Fall,    None)    \
    X(ToR,      ">R",       1, true,  Pop,         No,       Fall,    PushTop) \
    X(RFrom,    "R>",       1, true,  PushReturn,  No,       Fall,    Pop)     \
    X(RFetch,   "R@",       1, true,  Keep,        No,       Fall,    Pop)     \
    X(Quit,     "QUIT",     1, true,  Keep,        No,       Restart, None)    \
    X(Address,  "ADDRESS",  2, false, PushOperand, No,       Fall,    None)    \
    X(Constant, "CONSTANT", 2, false, PushBus,     No,       Fall,    None)    \
    X(Jmp,      "JMP",      2, false, Keep,        No,       Jump,    None)    \
    X(Jz,       "JZ",       2, false, Pop,         No,       Branch,  None)    \
    X(Call,     "CALL",     2, false, Keep,        No,       Jump,    Call)    \
    X(Return,   "RETURN",   1, false, Keep,        No,       Return,  Pop)     \
    X(Nop,      "NOP",      1, false, Keep,        Idle,     Fall,    None)

// Every primitive, in the order of the table. None stands for an opcode the control unit's
// table does not know, and for any name that is no primitive: a one-word command that does
// nothing.
enum class EOp : std::uint8_t {
#define TVR_PRIMITIVE_ID(id, ...) id,
    TVR_PRIMITIVES(TVR_PRIMITIVE_ID)
#undef TVR_PRIMITIVE_ID
    None
};
inline constexpr int kOpCount = static_cast<int>(EOp::None);

struct SPrimitive {
    std::string_view name;
    std::int32_t size;  // ROM words of its command: 1, or 2 for one with an operand
    bool visible;
    EStackEffect effect;
    EAlu alu;
    ENext next;
    EReturn ret;
};

// The rows, and after them None's.
inline constexpr SPrimitive kPrimitives[] = {
#define TVR_PRIMITIVE_ROW(id, name, size, visible, effect, alu, next, ret) \
    {name, size, visible, EStackEffect::effect, EAlu::alu, ENext::next, EReturn::ret},
    TVR_PRIMITIVES(TVR_PRIMITIVE_ROW)
#undef TVR_PRIMITIVE_ROW
    {"", 1, false, EStackEffect::Keep, EAlu::No, ENext::Fall, EReturn::None},
};
static_assert(std::size(kPrimitives) == static_cast<std::size_t>(kOpCount) + 1);

constexpr const SPrimitive& PrimitiveOf(EOp op) {
    const auto i = static_cast<std::size_t>(op);
    return kPrimitives[i < static_cast<std::size_t>(kOpCount) ? i : static_cast<std::size_t>(kOpCount)];
}

// The ALU's word list holds it (NOP too).
constexpr bool IsAluWord(EOp op) { return PrimitiveOf(op).alu != EAlu::No; }
// The ALU computes its result (the others give 0).
constexpr bool IsAluOp(EOp op) { return IsAluWord(op) && PrimitiveOf(op).alu != EAlu::Idle; }
// A comparison: all ones in W bits for true, 0 for false.
constexpr bool IsComparison(EOp op) {
    return PrimitiveOf(op).alu == EAlu::BitsFlag || PrimitiveOf(op).alu == EAlu::SignFlag;
}
// Its result on the same bits differs between signed and unsigned data.
constexpr bool DependsOnSign(EOp op) {
    return PrimitiveOf(op).alu == EAlu::Sign || PrimitiveOf(op).alu == EAlu::SignFlag;
}

// Exact, case-sensitive: "DUP" is Dup, "dup" is None.
EOp OpFromName(std::string_view name);
// The primitive's name; "" for None.
const std::string& OpName(EOp op);

// The commands of the table for which `has` holds: those of `first` in its order, then the
// others in the order of the table. The VHDL writers list commands by what the table says of
// them, in the orders their text has always had; a command those orders do not name still
// appears in its list. Each of `first` must have it, which AllHave checks at compile time.
template <std::size_t N, class FHas>
constexpr bool AllHave(const EOp (&first)[N], FHas has) {
    for (EOp op : first)
        if (!has(op)) return false;
    return true;
}
template <std::size_t N, class FHas>
std::vector<EOp> OpsWith(const EOp (&first)[N], FHas has) {
    std::vector<EOp> ops(std::begin(first), std::end(first));
    for (int i = 0; i < kOpCount; ++i) {
        const auto op = static_cast<EOp>(i);
        bool listed = false;
        for (EOp f : first) listed = listed || f == op;
        if (!listed && has(op)) ops.push_back(op);
    }
    return ops;
}
