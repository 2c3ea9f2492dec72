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

bool Used(const char* name) { return Program.Uses(name); }
std::string Code(const char* name) { return Program.OpcodeLiteral(name); }
using vhdl::Num;
// Every width and slice is a vector, also of one bit.
std::string Downto(std::int32_t a, std::int32_t b) { return vhdl::FormatDownto(a, b); }

}  // namespace

void CALU::WriteVhdlDeclarations(ui::Lines& memo) {
    if (GetWordCount() == 0) return;
    const std::int32_t W = width_;
    const std::string vec = " : std_logic_vector" + Downto(W - 1, 0) + ";";
    memo.Add("   signal tv_alu" + vec);
    if (Used("MIN")) memo.Add("   signal tv_alu_min" + vec);
    if (Used("MAX")) memo.Add("   signal tv_alu_max" + vec);
    if (Used("ABS")) memo.Add("   signal tv_alu_abs" + vec);
    if (Used("NEGATE") || (Used("ABS") && sign_)) memo.Add("   signal tv_alu_negate" + vec);
    if (Used("=")) memo.Add("   signal tv_alu_1r" + vec);
    if (Used("<>")) memo.Add("   signal tv_alu_2r" + vec);
    if (Used(">")) memo.Add("   signal tv_alu_3r" + vec);
    if (Used("<")) memo.Add("   signal tv_alu_4r" + vec);
    if (Used(">=")) memo.Add("   signal tv_alu_8r" + vec);
    if (Used("<=")) memo.Add("   signal tv_alu_9r" + vec);
    if (Used("0=")) memo.Add("   signal tv_alu_5r" + vec);
    if (Used("0>")) memo.Add("   signal tv_alu_6r" + vec);
    if (Used("0<")) memo.Add("   signal tv_alu_7r" + vec);
    if (Used("*"))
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
    if (Used("MIN")) {
        if (sign_)
            memo.Add("   tv_alu_min <= " + T + " when((not " + signT + " & " + T + ") < " + " (not " + signN + " & " + N +
                     ")) else " + N + ";");
        else
            memo.Add("   tv_alu_min <= " + T + " when " + T + " < " + N + " else " + N + ";");
    }
    if (Used("MAX")) {
        if (sign_)
            memo.Add("   tv_alu_max <= " + T + " when((not " + signT + " & " + T + ") > " + " (not " + signN + " & " + N +
                     ")) else " + N + ";");
        else
            memo.Add("   tv_alu_max <= " + T + " when " + T + " > " + N + " else " + N + ";");
    }
    if (Used("ABS")) {
        if (sign_)
            memo.Add("   with " + signT + " select tv_alu_abs <= " + T + " when '0', tv_alu_negate when others;");
        else
            memo.Add("   tv_alu_abs <= " + T + ";");
    }
    if (Used("NEGATE") || (Used("ABS") && sign_)) {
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
    if (Used("*")) {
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
    if (Used("=")) memo.Add("   tv_alu_1r <= " + yes + " when " + T + " = " + N + " else " + no + ";");
    if (Used("<>")) memo.Add("   tv_alu_2r <= " + yes + " when " + T + " /= " + N + " else " + no + ";");
    // Signed orderings put the inverted sign bit in front of each operand and compare the
    // W + 1-bit vectors as unsigned numbers.
    auto ordering = [&](const char* sig, const char* op) {
        if (sign_)
            memo.Add(std::string("   ") + sig + " <= " + yes + " when((not " + signN + " & " + N + ") " + op + " " +
                     " (not " + signT + " & " + T + ")) else " + no + ";");
        else
            memo.Add(std::string("   ") + sig + " <= " + yes + " when " + N + " " + op + " " + T + " else " + no + ";");
    };
    if (Used(">")) ordering("tv_alu_3r", ">");
    if (Used("<")) ordering("tv_alu_4r", "<");
    if (Used(">=")) ordering("tv_alu_8r", ">=");
    if (Used("<=")) ordering("tv_alu_9r", "<=");
    if (Used("0=")) memo.Add("   tv_alu_5r <= " + yes + " when " + T + " = " + zeros + " else " + no + ";");
    if (Used("0>")) {
        if (sign_)
            memo.Add("   tv_alu_6r <= " + no + " when " + T + " = " + zeros + " else" + " (others => not " + signT +
                     ");");
        else
            memo.Add("   tv_alu_6r <= " + yes + " when " + T + " /= " + zeros + " else " + no + ";");
    }
    if (Used("0<")) {
        if (sign_) memo.Add("   tv_alu_7r <= (others => " + signT + ");");
        else memo.Add("   tv_alu_7r <= (others => '0');");
    }

    memo.Add("   with tv_kod1 select tv_alu <=");
    const std::string pad = "      ";
    auto choice = [&](const char* word, const std::string& expr, const char* when = " when ") {
        if (Used(word)) memo.Add(pad + expr + when + Code(word) + ",");
    };
    choice("+", N + " + " + T);
    choice("-", N + " - " + T);
    choice("*", sign_ ? "(tv_alu_mul(" + Num(2 * W - 2) + ") & tv_alu_mul" + Downto(W - 2, 0) + ")"
                      : "tv_alu_mul" + Downto(W - 1, 0));
    choice("1+", T + " + 1");
    choice("1-", T + " - 1");
    choice("2+", T + " + 2");
    choice("2-", T + " - 2");
    choice("NOT", "not " + T);
    // The text has no blank between N and "when" in these three.
    choice("AND", T + " and " + N, "when ");
    choice("OR", T + " or " + N, "when ");
    choice("XOR", T + " xor " + N, "when ");
    choice("MIN", "tv_alu_min");
    choice("MAX", "tv_alu_max");
    choice("2/", sign_ ? signT + " & tv_stack_data(0)" + Downto(W - 1, 1) : "'0' & tv_stack_data(0)" + Downto(W - 1, 1));
    // Signed: the sign stays and the bits below it shift left; at one bit only the sign is left.
    choice("2*", sign_ ? (W == 1 ? "tv_stack_data(0)" + Downto(0, 0)
                                 : signT + " & tv_stack_data(0)" + Downto(W - 3, 0) + " & '0'")
                       : "tv_stack_data(0)" + Downto(W - 2, 0) + " & '0'");
    choice("NEGATE", "tv_alu_negate");
    choice("ABS", "tv_alu_abs");
    choice("=", "tv_alu_1r");
    choice("<>", "tv_alu_2r");
    choice(">", "tv_alu_3r");
    choice("<", "tv_alu_4r");
    choice(">=", "tv_alu_8r");
    choice("<=", "tv_alu_9r");
    choice("0=", "tv_alu_5r");
    choice("0>", "tv_alu_6r");
    choice("0<", "tv_alu_7r");
    memo.Add("      (others => '0') when others;");
}
