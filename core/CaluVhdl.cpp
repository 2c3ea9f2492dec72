// The ALU as VHDL: the intermediate signals of the more complex words, then the result
// tv_alu selected by the raw opcode. The context clause makes +, -, * and the orderings on
// vectors unsigned, so signed data get explicit sign-bit logic. Only used words appear.
#include <string>

#include "core/Calu.h"
#include "core/Cprogram.h"
#include "core/Cram.h"
#include "core/Cstackdata.h"
#include "core/VhdlText.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

namespace {

bool Used(EOp op) { return Program.Uses(op); }
std::string Code(EOp op) { return Program.OpcodeLiteral(op); }
using vhdl::Num;
// Every width and slice is a vector, also of one bit.
std::string Downto(std::int32_t a, std::int32_t b) { return vhdl::FormatDownto(a, b); }

// What a choice of tv_alu reads: the operands' texts (with their slice when the stack is wider
// than the data), the top's sign bit, the data width and whether data are signed.
struct SOperands {
    std::string T, N, signT;
    std::int32_t W;
    bool sign;
};
struct SChoice {
    EOp op;
    std::string (*value)(const SOperands&);
    const char* when = " when ";
};
using Args = const SOperands&;

// One choice of tv_alu for each word the ALU computes, in the order of the text.
constexpr SChoice kChoices[] = {
    {EOp::Plus, [](Args x) { return x.N + " + " + x.T; }},
    {EOp::Minus, [](Args x) { return x.N + " - " + x.T; }},
    {EOp::Mul,
     [](Args x) {
         return x.sign ? "(tv_alu_mul(" + Num(2 * x.W - 2) + ") & tv_alu_mul" + Downto(x.W - 2, 0) + ")"
                       : "tv_alu_mul" + Downto(x.W - 1, 0);
     }},
    {EOp::Inc1, [](Args x) { return x.T + " + 1"; }},
    {EOp::Dec1, [](Args x) { return x.T + " - 1"; }},
    {EOp::Inc2, [](Args x) { return x.T + " + 2"; }},
    {EOp::Dec2, [](Args x) { return x.T + " - 2"; }},
    {EOp::Not, [](Args x) { return "not " + x.T; }},
    // The text has no blank between N and "when" in these three.
    {EOp::And, [](Args x) { return x.T + " and " + x.N; }, "when "},
    {EOp::Or, [](Args x) { return x.T + " or " + x.N; }, "when "},
    {EOp::Xor, [](Args x) { return x.T + " xor " + x.N; }, "when "},
    {EOp::Min, [](Args) { return std::string("tv_alu_min"); }},
    {EOp::Max, [](Args) { return std::string("tv_alu_max"); }},
    {EOp::Shr,
     [](Args x) {
         return (x.sign ? x.signT : std::string("'0'")) + " & tv_stack_data(0)" + Downto(x.W - 1, 1);
     }},
    // Signed: the sign stays and the bits below it shift left; at one bit only the sign is left.
    {EOp::Shl,
     [](Args x) {
         if (!x.sign) return "tv_stack_data(0)" + Downto(x.W - 2, 0) + " & '0'";
         if (x.W == 1) return "tv_stack_data(0)" + Downto(0, 0);
         return x.signT + " & tv_stack_data(0)" + Downto(x.W - 3, 0) + " & '0'";
     }},
    {EOp::Negate, [](Args) { return std::string("tv_alu_negate"); }},
    {EOp::Abs, [](Args) { return std::string("tv_alu_abs"); }},
    {EOp::Eq, [](Args) { return std::string("tv_alu_1r"); }},
    {EOp::Ne, [](Args) { return std::string("tv_alu_2r"); }},
    {EOp::Gt, [](Args) { return std::string("tv_alu_3r"); }},
    {EOp::Lt, [](Args) { return std::string("tv_alu_4r"); }},
    {EOp::Ge, [](Args) { return std::string("tv_alu_8r"); }},
    {EOp::Le, [](Args) { return std::string("tv_alu_9r"); }},
    {EOp::ZeroEq, [](Args) { return std::string("tv_alu_5r"); }},
    {EOp::ZeroGt, [](Args) { return std::string("tv_alu_6r"); }},
    {EOp::ZeroLt, [](Args) { return std::string("tv_alu_7r"); }},
};

constexpr bool OneChoiceForEachAluWord() {
    for (int i = 0; i < kOpCount; ++i) {
        const auto op = static_cast<EOp>(i);
        int n = 0;
        for (const SChoice& c : kChoices) n += c.op == op ? 1 : 0;
        if (n != (IsAluOp(op) ? 1 : 0)) return false;
    }
    return true;
}
static_assert(OneChoiceForEachAluWord(), "each word the ALU computes has one choice of tv_alu, no other command one");

}  // namespace

void CALU::WriteVhdlDeclarations(ui::Lines& memo) {
    if (GetWordCount() == 0) return;
    const std::int32_t W = width_;
    const std::string vec = " : std_logic_vector" + Downto(W - 1, 0) + ";";
    memo.Add("   signal tv_alu" + vec);
    if (Used(EOp::Min)) memo.Add("   signal tv_alu_min" + vec);
    if (Used(EOp::Max)) memo.Add("   signal tv_alu_max" + vec);
    if (Used(EOp::Abs)) memo.Add("   signal tv_alu_abs" + vec);
    if (Used(EOp::Negate) || (Used(EOp::Abs) && sign_)) memo.Add("   signal tv_alu_negate" + vec);
    if (Used(EOp::Eq)) memo.Add("   signal tv_alu_1r" + vec);
    if (Used(EOp::Ne)) memo.Add("   signal tv_alu_2r" + vec);
    if (Used(EOp::Gt)) memo.Add("   signal tv_alu_3r" + vec);
    if (Used(EOp::Lt)) memo.Add("   signal tv_alu_4r" + vec);
    if (Used(EOp::Ge)) memo.Add("   signal tv_alu_8r" + vec);
    if (Used(EOp::Le)) memo.Add("   signal tv_alu_9r" + vec);
    if (Used(EOp::ZeroEq)) memo.Add("   signal tv_alu_5r" + vec);
    if (Used(EOp::ZeroGt)) memo.Add("   signal tv_alu_6r" + vec);
    if (Used(EOp::ZeroLt)) memo.Add("   signal tv_alu_7r" + vec);
    if (Used(EOp::Mul))
        memo.Add("   signal tv_alu_mul : std_logic_vector" + (sign_ ? Downto(2 * W - 2, 0) : Downto(2 * W - 1, 0)) +
                 ";");
}

void CALU::WriteVhdlBody(ui::Lines& memo) {
    if (GetWordCount() == 0) return;
    const std::int32_t W = width_;
    const bool narrow = StackData.GetWidth() != W;
    const std::string T = "tv_stack_data(0)" + (narrow ? Downto(W - 1, 0) : std::string());
    const std::string N = "tv_stack_data(1)" + (narrow ? Downto(W - 1, 0) : std::string());
    const std::string top = Num(W - 1);
    const std::string signT = "tv_stack_data(0)(" + top + ")";
    const std::string signN = "tv_stack_data(1)(" + top + ")";
    // A zero vector of W bits, a vector literal also at one bit.
    const std::string zeros = vhdl::VectorZeros(W);
    const std::string yes = "(others => '1')", no = "(others => '0')";

    memo.Add("--а здесь АЛУ"_cp);
    if (Used(EOp::Min)) {
        if (sign_)
            memo.Add("   tv_alu_min <= " + T + " when((not " + signT + " & " + T + ") < " + " (not " + signN + " & " + N +
                     ")) else " + N + ";");
        else
            memo.Add("   tv_alu_min <= " + T + " when " + T + " < " + N + " else " + N + ";");
    }
    if (Used(EOp::Max)) {
        if (sign_)
            memo.Add("   tv_alu_max <= " + T + " when((not " + signT + " & " + T + ") > " + " (not " + signN + " & " + N +
                     ")) else " + N + ";");
        else
            memo.Add("   tv_alu_max <= " + T + " when " + T + " > " + N + " else " + N + ";");
    }
    if (Used(EOp::Abs)) {
        if (sign_)
            memo.Add("   with " + signT + " select tv_alu_abs <= " + T + " when '0', tv_alu_negate when others;");
        else
            memo.Add("   tv_alu_abs <= " + T + ";");
    }
    if (Used(EOp::Negate) || (Used(EOp::Abs) && sign_)) {
        // At one bit only the sign is left, and it flips.
        if (sign_ && W == 1)
            memo.Add("   with " + T + " select tv_alu_negate <= " + zeros + " when " + zeros +
                     ", (not tv_stack_data(0)" + Downto(0, 0) + ") when others;");
        else if (sign_)
            memo.Add("   with " + T + " select tv_alu_negate <= " + zeros + " when " + zeros + ", (not " + signT +
                     " & not (tv_stack_data(0)" + Downto(W - 2, 0) + " - 1)) when others;");
        else
            memo.Add("   tv_alu_negate <= " + T + ";");
    }
    if (Used(EOp::Mul)) {
        if (sign_) {
            memo.Add("   tv_alu_mul(" + Num(2 * W - 2) + ") <= '0' when (" + T + " = " + zeros + " or " + N + " = " +
                     zeros + ") else (" + signT + " xor " + signN + ");");
            // At one bit the product is its sign alone: there are no magnitude bits to multiply.
            if (W > 1)
                memo.Add("   tv_alu_mul" + Downto(2 * W - 3, 0) + " <= tv_stack_data(0)" + Downto(W - 2, 0) +
                         " * tv_stack_data(1)" + Downto(W - 2, 0) + ";");
        } else {
            memo.Add("   tv_alu_mul <= " + T + " * " + N + ";");
        }
    }
    if (Used(EOp::Eq)) memo.Add("   tv_alu_1r <= " + yes + " when " + T + " = " + N + " else " + no + ";");
    if (Used(EOp::Ne)) memo.Add("   tv_alu_2r <= " + yes + " when " + T + " /= " + N + " else " + no + ";");
    // Signed orderings put the inverted sign bit in front of each operand and compare the
    // W + 1-bit vectors as unsigned numbers.
    auto ordering = [&](const char* sig, const char* op) {
        if (sign_)
            memo.Add(std::string("   ") + sig + " <= " + yes + " when((not " + signN + " & " + N + ") " + op + " " +
                     " (not " + signT + " & " + T + ")) else " + no + ";");
        else
            memo.Add(std::string("   ") + sig + " <= " + yes + " when " + N + " " + op + " " + T + " else " + no + ";");
    };
    if (Used(EOp::Gt)) ordering("tv_alu_3r", ">");
    if (Used(EOp::Lt)) ordering("tv_alu_4r", "<");
    if (Used(EOp::Ge)) ordering("tv_alu_8r", ">=");
    if (Used(EOp::Le)) ordering("tv_alu_9r", "<=");
    if (Used(EOp::ZeroEq)) memo.Add("   tv_alu_5r <= " + yes + " when " + T + " = " + zeros + " else " + no + ";");
    if (Used(EOp::ZeroGt)) {
        if (sign_)
            memo.Add("   tv_alu_6r <= " + no + " when " + T + " = " + zeros + " else" + " (others => not " + signT +
                     ");");
        else
            memo.Add("   tv_alu_6r <= " + yes + " when " + T + " /= " + zeros + " else " + no + ";");
    }
    if (Used(EOp::ZeroLt)) {
        if (sign_) memo.Add("   tv_alu_7r <= (others => " + signT + ");");
        else memo.Add("   tv_alu_7r <= (others => '0');");
    }

    memo.Add("   with tv_kod1 select tv_alu <=");
    const SOperands x{T, N, signT, W, sign_};
    for (const SChoice& c : kChoices)
        if (Used(c.op)) memo.Add("      " + c.value(x) + c.when + Code(c.op) + ",");
    memo.Add("      (others => '0') when others;");
}
