// The ALU's results and conversions, signed and unsigned, at the edges of the data widths.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/Bits.h"
#include "core/Calu.h"
#include "core/Cprogram.h"

namespace {

struct AluCase {
    bool sign;
    std::int32_t width;
    const char* word;
    std::uint32_t n;  // left operand (second cell)
    std::uint32_t t;  // top
    std::uint32_t expected;
};

class AluResults : public ::testing::TestWithParam<AluCase> {};

TEST_P(AluResults, Execute) {
    const AluCase& c = GetParam();
    CALU alu;
    alu.SetFormat(c.sign, c.width);
    EXPECT_EQ(alu.Execute(c.word, c.t, c.n), c.expected)
        << (c.sign ? "signed " : "unsigned ") << c.width << ": " << c.n << " " << c.t << " " << c.word;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AluResults,
    ::testing::Values(
        // 8-bit unsigned: wrap-around and the sense of the comparisons (N is the left operand).
        AluCase{false, 8, "+", 200, 100, 44}, AluCase{false, 8, "-", 5, 7, 254},
        AluCase{false, 8, "*", 16, 17, 16}, AluCase{false, 8, "2/", 0, 253, 126},
        AluCase{false, 8, "2*", 0, 200, 144}, AluCase{false, 8, "<", 255, 1, 0},
        AluCase{false, 8, "<", 1, 255, 255}, AluCase{false, 8, ">", 255, 1, 255},
        AluCase{false, 8, "<=", 7, 7, 255}, AluCase{false, 8, ">=", 6, 7, 0},
        AluCase{false, 8, "=", 7, 7, 255}, AluCase{false, 8, "<>", 7, 7, 0},
        AluCase{false, 8, "0<", 0, 200, 0}, AluCase{false, 8, "0<", 0, 0, 0},
        AluCase{false, 8, "0>", 0, 200, 255}, AluCase{false, 8, "0>", 0, 0, 0},
        AluCase{false, 8, "0=", 0, 0, 255}, AluCase{false, 8, "NOT", 0, 0x0F, 0xF0},
        AluCase{false, 8, "AND", 0x3C, 0x0F, 0x0C}, AluCase{false, 8, "OR", 0x30, 0x0F, 0x3F},
        AluCase{false, 8, "XOR", 0xFF, 0x0F, 0xF0}, AluCase{false, 8, "1-", 0, 0, 255},
        AluCase{false, 8, "2+", 0, 255, 1}, AluCase{false, 8, "2-", 0, 1, 255},
        AluCase{false, 8, "ABS", 0, 200, 200}, AluCase{false, 8, "NEGATE", 0, 200, 200},
        AluCase{false, 8, "MIN", 200, 100, 100}, AluCase{false, 8, "MAX", 200, 100, 200},
        AluCase{false, 8, "MIN", 9, 9, 9},
        // Operands wider than W are cut first.
        AluCase{false, 8, "+", 0x1FF, 0x101, 0},
        // 8-bit signed, as the hardware computes: sums wrap at 8 bits, 2/ repeats the sign
        // (-3 gives -2, -1 stays -1), * takes the signs' exclusive or and the low bits' product.
        AluCase{true, 8, "+", 100, 100, 200}, AluCase{true, 8, "1+", 0, 127, 0x80},
        AluCase{true, 8, "2/", 0, 0xFD, 0xFE}, AluCase{true, 8, "2/", 0, 0xFF, 0xFF},
        AluCase{true, 8, "*", 0xFE, 3, 0xFA}, AluCase{true, 8, "*", 0, 0xFB, 0},
        AluCase{true, 8, "*", 0x40, 4, 0}, AluCase{true, 8, "2*", 0, 0x40, 0},
        AluCase{true, 8, "2*", 0, 0xFF, 0xFE}, AluCase{true, 8, "<", 0xFF, 1, 255},
        AluCase{true, 8, ">", 0xFF, 1, 0}, AluCase{true, 8, "0<", 0, 0x80, 255},
        AluCase{true, 8, "0>", 0, 0x80, 0}, AluCase{true, 8, "NEGATE", 0, 0x80, 0},
        AluCase{true, 8, "ABS", 0, 0x80, 0}, AluCase{true, 8, "ABS", 0, 0xFB, 5},
        AluCase{true, 8, "NEGATE", 0, 5, 0xFB}, AluCase{true, 8, "MIN", 0xFF, 1, 0xFF},
        AluCase{true, 8, "MAX", 0xFF, 1, 1}, AluCase{true, 8, "-", 0x80, 1, 0x7F},
        // 32 bits: all bits kept; the most negative number negates to 0, as at every width.
        AluCase{false, 32, "+", 0xFFFFFFFF, 1, 0}, AluCase{false, 32, "MAX", 0xFFFFFFFF, 1, 0xFFFFFFFF},
        AluCase{false, 32, "<", 1, 0xFFFFFFFF, 0xFFFFFFFF}, AluCase{false, 32, "2/", 0, 0xFFFFFFFF, 0x7FFFFFFF},
        AluCase{true, 32, "NEGATE", 0, 0x80000000, 0}, AluCase{true, 32, "ABS", 0, 0x80000000, 0},
        AluCase{true, 32, "*", 0x10001, 0x8000, 0x00008000}, AluCase{true, 32, "2*", 0, 0xFFFFFFFD, 0xFFFFFFFA},
        AluCase{true, 32, "1+", 0, 0x7FFFFFFF, 0x80000000}, AluCase{true, 32, "<", 0xFFFFFFFF, 0, 0xFFFFFFFF},
        AluCase{true, 32, "*", 0x10000, 0x10000, 0}, AluCase{true, 32, "2/", 0, 0x80000000, 0xC0000000},
        // 1 bit: the sign bit is the whole word.
        AluCase{false, 1, "+", 1, 1, 0}, AluCase{false, 1, "NOT", 0, 0, 1},
        AluCase{true, 1, "0<", 0, 1, 1}, AluCase{true, 1, "<", 1, 0, 1},
        AluCase{true, 1, "NEGATE", 0, 1, 0},
        // No ALU operation.
        AluCase{false, 8, "DUP", 3, 4, 0}, AluCase{false, 8, "NOP", 3, 4, 0},
        AluCase{true, 8, "JZ", 3, 4, 0}));

TEST(Alu, Conversions) {
    CALU alu;
    alu.SetFormat(false, 8);
    EXPECT_EQ(alu.FromInteger(-5), 5u);
    EXPECT_EQ(alu.FromInteger(300), 44u);
    EXPECT_EQ(alu.ToInteger(0xFF), 255);
    alu.SetFormat(true, 8);
    EXPECT_EQ(alu.FromInteger(200), 72u);
    EXPECT_EQ(alu.FromInteger(-200), 184u);
    EXPECT_EQ(alu.ToInteger(184), -72);
    EXPECT_EQ(alu.ToInteger(0x1FF), -1);  // only the low W bits are read
    alu.SetFormat(true, 32);
    EXPECT_EQ(alu.ToInteger(0xFFFFFFFEu), -2);
    EXPECT_EQ(alu.FromInteger(INT32_MIN), 0x80000000u);
    EXPECT_EQ(alu.FromInteger(4294967295LL), 0xFFFFFFFFu);  // modulo 2^32, as -1
    EXPECT_EQ(alu.FromInteger(3000000000LL), 3000000000u);
    alu.SetFormat(false, 32);
    EXPECT_EQ(alu.ToInteger(0xFFFFFFFFu), 4294967295LL);
    EXPECT_EQ(alu.FromInteger(INT32_MIN), 0x80000000u);  // |most negative| wraps to itself
    // Written without a minus sign a value keeps its bits; with it, it gives its magnitude.
    EXPECT_EQ(alu.FromInteger(3000000000LL), 3000000000u);
    EXPECT_EQ(alu.FromInteger(4294967295LL), 0xFFFFFFFFu);
    EXPECT_EQ(alu.FromInteger(-4294967295LL), 0xFFFFFFFFu);
    EXPECT_EQ(alu.FromInteger(-5), 5u);
    EXPECT_EQ(alu.Mask(0xFFFFFFFFu), 0xFFFFFFFFu);
    alu.SetFormat(true, 1);
    EXPECT_EQ(alu.FromInteger(-1), 1u);
    EXPECT_EQ(alu.FromInteger(1), 0u);
    EXPECT_EQ(alu.ToInteger(1), -1);
    alu.SetFormat(false, 0);  // before the first link every bit counts
    EXPECT_EQ(alu.Mask(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(Alu, CollectsOnlyUsedAluWords) {
    CProgram program;
    program.Clear();
    for (EOp op : {EOp::Nop, EOp::Plus, EOp::Dup, EOp::Jz}) program.SetPrimitive(op, 1, 0, true);  // DUP, JZ: no ALU words
    program.SetPrimitive(EOp::Negate, 0, 5, true);                                         // numbered, not used
    CALU alu;
    alu.CollectUsedOperations(program);
    // In the order of the primitive table.
    EXPECT_EQ(alu.GetWords(), (std::vector<EOp>{EOp::Plus, EOp::Nop}));
    EXPECT_TRUE(alu.IsUsed("+"));
    EXPECT_FALSE(alu.IsUsed("<"));
    alu.ClearWords();
    EXPECT_EQ(alu.GetWordCount(), 0);
}

TEST(Alu, OpNamesRoundTrip) {
    for (int i = 0; i < kOpCount; ++i) {
        auto op = static_cast<EOp>(i);
        EXPECT_EQ(OpFromName(OpName(op)), op) << OpName(op);
    }
    EXPECT_EQ(OpFromName("dup"), EOp::None);
    EXPECT_EQ(OpName(EOp::None), "");
}

}  // namespace

namespace {

// Every width from 1 to 32, signed and unsigned: results stay within W bits, and a data word
// read as a number and turned back is the same word.
TEST(Alu, EveryWidthKeepsItsBits) {
    for (int width = 1; width <= 32; ++width) {
        for (bool sign : {false, true}) {
            CALU alu;
            alu.SetFormat(sign, width);
            const std::uint32_t mask = bits::LowBits(width);
            const std::uint32_t top = 1u << (width - 1);
            const std::uint32_t patterns[] = {0, 1, mask, top, top - 1, mask - 1, 0xFFFFFFFFu, 0x5A5A5A5Au};
            for (std::uint32_t t : patterns) {
                const std::int64_t v = alu.ToInteger(t);
                if (sign) {
                    EXPECT_GE(v, -(std::int64_t{1} << (width - 1)));
                    EXPECT_LT(v, std::int64_t{1} << (width - 1));
                    EXPECT_EQ(alu.FromInteger(static_cast<std::int32_t>(v)), t & mask) << width << " " << t;
                } else {
                    EXPECT_EQ(v, static_cast<std::int64_t>(t & mask));
                }
                for (std::uint32_t n : patterns)
                    for (int op = 0; op < kOpCount; ++op) {
                        const std::uint32_t r = alu.Execute(static_cast<EOp>(op), t, n);
                        EXPECT_EQ(r & ~mask, 0u) << width << (sign ? " signed " : " ") << OpName(static_cast<EOp>(op));
                    }
            }
        }
    }
}

}  // namespace
