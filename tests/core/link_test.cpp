// The link from source: the report, the notices and warnings, every width, the interrupt
// vectors and tags, the interrupt-enable ports, and the ROM and RAM images it leaves.
#include <algorithm>
#include <string>
#include <vector>

#include "compiler/Cdictionary.h"
#include "compiler/Cword.h"
#include "core/Calu.h"
#include "core/Cprogram.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/CromListing.h"
#include "core/Cstackdata.h"
#include "system/Cvhdl.h"
#include "core/Cyy.h"
#include "link_fixture.h"
#include "peripherals/Cports.h"
#include "ui/Grid.h"

namespace tvrtest {
namespace {

using Lines = std::vector<std::string>;

Lines Report(int ram, int ports, int dataBits, int words, int commands, int romWords, int romBits, int romWord,
             int alu, int control, bool ok, int dataDepth = 8, int returnDepth = 8, int ramWidth = 8) {
    auto s = [](int v) { return std::to_string(v); };
    return {"",
            "Отчитываюсь:",
            "Стек данных:\t\t" + s(dataDepth) + " слов",
            "Стек возвратов:\t" + s(returnDepth) + " слов",
            "АЛУ:\t\tсчитает родными " + s(alu) + " команд",
            "Устройство управления:\tвоспринимает " + s(control) + " команд",
            "Размер ОЗУ вот такой - " + s(ram) + " слов",
            "Количество портов - " + s(ports),
            "\t\tРазрядность шины адреса данных - " + s(dataBits),
            "\t\tРазрядность слова ОЗУ - " + s(ramWidth),
            "Далее, по ПЗУ:\tзаписано " + s(words) + " команд ФОРТ,",
            "\t\tчто составило " + s(commands) + " команд процессора.",
            "\t\tИспользуется " + s(romWords) + " слов ПЗУ.",
            "\t\tРазрядность шины адреса ПЗУ - " + s(romBits),
            "\t\tРазрядность слова ПЗУ - " + s(romWord),
            ok ? "и ладно" : "что писал, всё зря"};
}

TEST_F(LinkTest, SmallProgramReportListingAndImages) {
    RamCell("x", "1", "variable", "0");
    ASSERT_TRUE(Build({": sq DUP * ;", "3 sq x !"}));
    // Opcodes: QUIT 0, CALL 1, RETURN 2, NOP 3, ADDRESS 4 (x), CONSTANT 5 (3), * 6, DUP 7, ! 8.
    EXPECT_EQ(Messages(), Report(2, 0, 1, 8, 8, 11, 4, 4, 2, 9, true));
    EXPECT_EQ(Linker.GetOpcodeWidth(), 4u);
    EXPECT_EQ(Linker.GetOperandWidth(), 4u);
    EXPECT_EQ(Rom.GetImage(), (std::vector<std::uint32_t>{5, 1, 1, 8, 4, 0, 8, 2, 7, 6, 2}));
    EXPECT_EQ(Ram.GetImage(), (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(Ram.GetCellName(1), "3");
    EXPECT_EQ(StackData.GetWidth(), 8);
    EXPECT_EQ(StackReturn.GetWidth(), 4);
    EXPECT_EQ(StackReturn.GetTagBits(), 0);

    ui::Grid g(kRomListingCols, 1, 0);
    Rom.ShowInGrid(&g);
    const std::vector<std::vector<std::string>> rows = {
        {"0", "main", "3", "CONSTANT 1 "}, {"2", "", "CALL sq", "CALL 8 "}, {"4", "", "x", "ADDRESS 0 "},
        {"6", "", "!", "! "},              {"7", "", "RETURN", "RETURN "},  {"8", "sq", "DUP", "DUP "},
        {"9", "", "*", "* "},              {"A", "", "RETURN", "RETURN "},
    };
    ASSERT_EQ(g.RowCount(), 9);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(U8(g.Cell(c + 1, r + 1)), rows[r][c]) << r << "," << c;

    // Eight clocks: the loop of main stores 9 into x and starts again.
    Yy.Reset();
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Yy.Step());
    EXPECT_EQ(Ram.ReadCell(0), 9u);
    EXPECT_EQ(Yy.GetAddress(), 0u);
}

// The control unit's table is the program's description of the primitives: the dictionary's
// used words, opcode for opcode, and nothing else.
TEST_F(LinkTest, TheControlUnitTakesTheDictionarysNumbering) {
    RamCell("x", "1", "variable", "0");
    ASSERT_TRUE(Build({": sq DUP * ;", "3 sq x ! BEGIN x @ 1- DUP x ! 0= UNTIL"}));
    std::vector<std::string> numbered, described, decoded;
    for (const CStandartWord& w : Dictionary.StandardWords())
        if (w.GetUseCount() != 0) numbered.push_back(w.GetName() + "=" + std::to_string(w.GetCode().GetFirstOpcode()));
    for (const auto& c : Program.UsedCommands()) described.push_back(OpName(c.op) + "=" + std::to_string(c.opcode));
    for (const auto& c : Yy.GetCommands()) decoded.push_back(OpName(c.op) + "=" + std::to_string(c.opcode));
    EXPECT_EQ(described, numbered);
    EXPECT_EQ(decoded, numbered);
    EXPECT_EQ(Yy.GetCommandCount(), static_cast<std::int32_t>(numbered.size()));
    for (std::int32_t opcode = -1; opcode <= 16; ++opcode) EXPECT_EQ(Program.MnemonicOf(opcode), Yy.MnemonicOf(opcode)) << opcode;
    EXPECT_EQ(Program.GetDataAddressBits(), Linker.GetDataAddressBits());
    EXPECT_EQ(Alu.GetWordCount(), 4);  // *, 1-, 0= and NOP
}

TEST_F(LinkTest, NoticesFromTheLastWordToTheFirstThenWarnings) {
    RamCell("y", "1", "variable", "0");
    RamCell("z", "2", "variable", "4 5");
    ASSERT_TRUE(Build({": a ;", ": b ;", ": c DUP ;", ": d b DROP z ;", "d"}));
    const Lines m = Messages();
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(m[0], "Уведомляю, что слово 'c' будет отсутствовать в ПЗУ, т.к. никому не нужно");
    EXPECT_EQ(m[1], "Уведомляю, что слово 'b' будет отсутствовать в ПЗУ по причине безполезности");
    EXPECT_EQ(m[2],
              "Уведомляю, что слово 'a' будет отсутствовать в ПЗУ из-за своей безполезности и невостребованости");
    EXPECT_EQ(m[3], "Предупреждаю, что ячейка памяти 'y' удалена из-за нечастого использования");
    EXPECT_EQ(m[4], "");
    EXPECT_EQ(m[5], "Отчитываюсь:");
    // The unused y takes no address: z starts at 0.
    EXPECT_EQ(Ram.GetCellCount(), 2u);
    EXPECT_EQ(Ram.GetCellName(0), "z_0");
    EXPECT_EQ(Ram.GetImage(), (std::vector<std::uint32_t>{4, 5}));
}

TEST_F(LinkTest, NoTopLevelCodeFails) {
    Port("p", true, false, "IRQ_p", "1");
    ASSERT_FALSE(Build({": w DUP ;", ": IRQ_p DROP ;"}));
    EXPECT_TRUE(compiled);
    // No notices on words without a main; every interrupt source is dropped, so no tag bits.
    EXPECT_EQ(Messages(), Report(0, 1, 1, 0, 0, 0, 0, 2, 1, 6, false));  // ADDRESS for the port, DROP of IRQ_p
    EXPECT_EQ(Irq.GetSourceCount(), 0);
    EXPECT_EQ(StackReturn.GetTagBits(), 0);
}

TEST_F(LinkTest, MainOfAnEmptyCallFails) {
    ASSERT_FALSE(Build({": e ;", "e"}));
    const Lines m = Messages();
    EXPECT_EQ(m.front(), "Уведомляю, что слово 'e' будет отсутствовать в ПЗУ по причине безполезности");
    EXPECT_EQ(m.back(), "что писал, всё зря");
    EXPECT_EQ(Rom.GetSize(), 1u);
}

TEST_F(LinkTest, WidthsOfOperandDataAddressAndStacks) {
    Options = COptions({{COptions::kDataWidth, 2}, {COptions::kDataStackDepth, 6}, {COptions::kReturnStackDepth, 5}});
    RamCell("buf", "5", "variable", "");
    Port("p1", true, false);
    Port("p2", true, false);
    Port("p3", false, true);
    std::vector<std::string> lines = {"buf"};
    for (int i = 0; i < 97; ++i) lines.push_back("DUP");
    ASSERT_TRUE(Build(lines));
    EXPECT_EQ(Rom.GetSize(), 100u);
    EXPECT_EQ(Linker.GetDataAddressBits(), 3u);  // 5 cells + 3 ports
    EXPECT_EQ(Linker.GetOperandWidth(), 7u);     // 100 ROM words
    EXPECT_EQ(StackData.GetWidth(), 3);          // wider than the 2-bit data
    EXPECT_EQ(StackData.GetDepth(), 6);
    EXPECT_EQ(StackReturn.GetDepth(), 5);
    EXPECT_EQ(StackReturn.GetWidth(), 7);  // no >R or R>: the ROM address alone
    EXPECT_EQ(Messages()[2], "Стек данных:\t\t6 слов");
    EXPECT_EQ(Messages()[9], "\t\tРазрядность слова ОЗУ - 2");
    EXPECT_EQ(Rom.GetWordWidth(), 5);  // opcode 3 bits + operand 7 bits

    // Moving data to the return stack widens it to the data stack.
    Options = COptions({{COptions::kSign, 1}, {COptions::kDataWidth, 16}});
    ASSERT_TRUE(Build({"5 >R R> DROP"}));
    EXPECT_EQ(StackReturn.GetWidth(), 16);
    EXPECT_TRUE(Alu.GetSign());
}

struct IrqCase {
    const char* what;
    std::vector<std::string> irqs;      // ports with these interrupts, priority from the name's digit
    std::vector<std::string> priorities;
    std::vector<std::string> program;
    std::vector<std::string> portsLeft;  // names after the link
    int sources, tagBits;
};

class IrqLink : public LinkTest, public ::testing::WithParamInterface<IrqCase> {};

TEST_P(IrqLink, VectorsTagsAndEnablePorts) {
    const IrqCase& c = GetParam();
    for (std::size_t i = 0; i < c.irqs.size(); ++i)
        Port("q" + std::to_string(i), true, false, c.irqs[i], c.priorities[i]);
    ASSERT_TRUE(Build(c.program)) << c.what;
    std::vector<std::string> names;
    for (const auto& p : Ports.GetPorts()) names.push_back(p.GetName());
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.irqs.size(); ++i) expected.push_back("q" + std::to_string(i));
    expected.insert(expected.end(), c.portsLeft.begin(), c.portsLeft.end());
    EXPECT_EQ(names, expected) << c.what;
    EXPECT_EQ(Irq.GetSourceCount(), c.sources) << c.what;
    EXPECT_EQ(StackReturn.GetTagBits(), c.tagBits) << c.what;
    for (int i = 0; i < Irq.GetSourceCount(); ++i)
        EXPECT_EQ(Irq.GetVector(i), Rom.FindFunctionAddress(Irq.GetName(i))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, IrqLink,
    ::testing::Values(
        IrqCase{"one handler, reached only by its interrupt", {"IRQ_a"}, {"1"}, {": IRQ_a DROP ;", "DUP DROP"}, {}, 1, 1},
        IrqCase{"a source without a handler is dropped", {"IRQ_a", "IRQ_b"}, {"1", "2"},
                {": IRQ_a DROP ;", "DUP DROP"}, {}, 1, 1},
        IrqCase{"three handlers", {"IRQ_a", "IRQ_b", "IRQ_c"}, {"1", "2", "3"},
                {": IRQ_a ; : IRQ_b DUP ;", ": IRQ_c DUP ; : IRQ_a2 ;", "IRQ_a2"}, {}, 2, 2},
        IrqCase{"three of three", {"IRQ_a", "IRQ_b", "IRQ_c"}, {"1", "2", "3"},
                {": IRQ_a DUP ; : IRQ_b DUP ; : IRQ_c DUP ;", "DUP DROP"}, {}, 3, 2},
        IrqCase{"four", {"IRQ_a", "IRQ_b", "IRQ_c", "IRQ_d"}, {"1", "2", "3", "4"},
                {": IRQ_a DUP ; : IRQ_b DUP ; : IRQ_c DUP ; : IRQ_d DUP ;", "DUP DROP"}, {}, 4, 3},
        IrqCase{"both classes, neither enable used", {"IRQ_a", "IRQ_b"}, {"1", "20"},
                {": IRQ_a DUP ; : IRQ_b DUP ;", "DUP DROP"}, {}, 2, 2},
        IrqCase{"only irq_en used: irq_en_low goes alone", {"IRQ_a", "IRQ_b"}, {"1", "20"},
                {": IRQ_a DUP ; : IRQ_b DUP ;", "1 irq_en !"}, {"irq_en"}, 2, 2},
        IrqCase{"irq_en_low used: irq_en stays though unused", {"IRQ_a", "IRQ_b"}, {"1", "20"},
                {": IRQ_a DUP ; : IRQ_b DUP ;", "1 irq_en_low !"}, {"irq_en", "irq_en_low"}, 2, 2}));

TEST_F(LinkTest, KeptEnablePortKeepsTheAddressTheProgramHolds) {
    RamCell("v", "1", "variable", "0");
    Port("a", true, false, "IRQ_a", "1");
    Port("b", true, false, "IRQ_b", "20");
    ASSERT_TRUE(Build({": IRQ_a DUP ; : IRQ_b DUP ;", "1 irq_en_low ! v @ DROP"}));
    // v at 0, "1" at 1, then a, b, irq_en, irq_en_low from 2.
    ASSERT_EQ(Ports.GetCount(), 4);
    EXPECT_EQ(Ports.At(3).GetName(), "irq_en_low");
    // The ADDRESS of irq_en_low in main is base + its index, the same after the drop.
    std::int32_t opcode = 0, operand = 0;
    ASSERT_TRUE(Rom.FetchCommand(2, opcode, operand, false));
    EXPECT_EQ(operand, static_cast<std::int32_t>(Ram.GetCellCount()) + 3);
    EXPECT_EQ(Messages()[7], "Количество портов - 4");
    EXPECT_EQ(Linker.GetDataAddressBits(), 3u);  // 2 cells + 4 ports
}

// Whole programs run clock by clock from source, up to the QUIT that would restart them.
class RunTest : public LinkTest {
protected:
    void RunToQuit(int limit) {
        Yy.Reset();
        Ram.Reset(false);
        for (int i = 0; i < limit; ++i) {
            if (Yy.Decode(false) == "QUIT") return;
            ASSERT_TRUE(Yy.Step()) << "clock " << i;
        }
        FAIL() << "no QUIT within " << limit << " clocks";
    }
};

TEST_F(RunTest, DoLoopRunsFromStartToLimitInclusive) {
    RamCell("n", "1", "variable", "0");
    ASSERT_TRUE(Build({": count 5 0 DO n @ 1+ n ! LOOP ;", "count QUIT"}));
    RunToQuit(300);
    EXPECT_EQ(Ram.ReadCell(0), 6u);
    EXPECT_EQ(StackReturn.GetTop(), 0u);
}

TEST_F(RunTest, LeaveDropsTheLoopFromTheReturnStack) {
    RamCell("n", "1", "variable", "0");
    RamCell("done", "1", "variable", "0");
    // LEAVE in the first pass; the word then returns to main through its own return address.
    ASSERT_TRUE(Build({": w 9 0 DO n @ 1+ n ! LEAVE LOOP ;", "w 1 done ! QUIT"}));
    RunToQuit(300);
    EXPECT_EQ(Ram.ReadCell(0), 1u);
    EXPECT_EQ(Ram.ReadCell(1), 1u);
    EXPECT_EQ(StackReturn.GetTop(), 0u);
}

TEST_F(RunTest, SignedArithmeticAndComparisons) {
    Options = COptions({{COptions::kSign, 1}});
    RamCell("r", "4", "variable", "0");
    ASSERT_TRUE(Build({"-3 2/ r ! 100 100 + r 1+ ! -1 1 < r 2+ ! -128 NEGATE r 3 + ! QUIT"}));
    RunToQuit(100);
    EXPECT_EQ((std::vector<std::uint32_t>(Ram.GetImage().begin(), Ram.GetImage().begin() + 4)),
              (std::vector<std::uint32_t>{0xFE, 200, 0xFF, 0}));  // -2, -56, true, 0: as the hardware
}

// A one-bit signed word holds 0 or -1: a literal keeps its sign and drops the magnitude bits
// that do not fit, so 1 (out of range) stores 0 and -1 stores the set bit, in RAM and at a port.
TEST_F(RunTest, OneBitSignedLiteralsKeepTheirSign) {
    Options = COptions({{COptions::kSign, 1}, {COptions::kDataWidth, 1}});
    RamCell("x", "1", "variable", "0");
    RamCell("y", "1", "variable", "0");
    Row(ports, {"p", "1", "", "", "", "+", ""});
    Row(ports, {"q", "1", "", "", "", "+", ""});
    ASSERT_TRUE(Build({"1 x ! -1 y ! 1 p ! -1 q ! QUIT"}));
    RunToQuit(100);
    EXPECT_EQ(Ram.ReadCell(0), 0u);
    EXPECT_EQ(Ram.ReadCell(1), 1u);
    EXPECT_EQ(Ports.Read(Ram.GetCellCount()), 0u);
    EXPECT_EQ(Ports.Read(Ram.GetCellCount() + 1), 1u);
}

// On an unsigned 32-bit processor a number written without a minus sign keeps its bit pattern,
// 2^31 and above too; one written with it gives its magnitude. So it is in the RAM image, in
// what the program computes from literals, and in the RAM blocks' INIT of the VHDL.
TEST_F(RunTest, UnsignedWordsKeepTheirBitsFromTheTopBitUp) {
    Options = COptions({{COptions::kChip, 1}, {COptions::kDataWidth, 32}});
    RamCell("big", "4", "variable", "3000000000, 4294967295, 4000000000, -5");
    RamCell("x", "1", "variable", "0");
    RamCell("y", "1", "variable", "0");
    ASSERT_TRUE(Build({"big @ DROP 3000000000 x ! 4294967295 1 + y ! QUIT"}));
    const std::vector<std::uint32_t> image = {3000000000u, 0xFFFFFFFFu, 4000000000u, 5u};
    for (std::uint32_t a = 0; a < 4; ++a) EXPECT_EQ(Ram.ReadCell(a), image[a]) << a;
    ui::Lines memo;
    CVhdl().Generate("tvr_cpu", memo);
    // INIT_00 holds words 7 down to 0: the literals 4294967295 and 3000000000, y, x, big.
    const std::string init0 = "       INIT_00 => X\"FFFFFFFFB2D05E00000000000000000000000005EE6B2800FFFFFFFFB2D05E00\",";
    EXPECT_EQ(std::count(memo.begin(), memo.end(), init0), 1) << init0;
    RunToQuit(100);
    EXPECT_EQ(Ram.ReadCell(4), 3000000000u);
    EXPECT_EQ(Ram.ReadCell(5), 0u);  // all ones and 1 wrap to 0
}

TEST_F(RunTest, BeginUntilCountsDownAtWidthOne) {
    Options = COptions({{COptions::kDataWidth, 1}});
    RamCell("b", "1", "variable", "1");
    ASSERT_TRUE(Build({"BEGIN b @ 1- DUP b ! 0= UNTIL QUIT"}));
    RunToQuit(100);
    EXPECT_EQ(Ram.ReadCell(0), 0u);
}

}  // namespace
}  // namespace tvrtest
