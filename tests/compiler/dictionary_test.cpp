#include <gtest/gtest.h>

#include "compiler/Cdictionary.h"
#include "compiler/Clinker.h"
#include "compiler/Cvariableword.h"
#include "compiler/Cword.h"
#include "core/Cprogram.h"
#include "core/Crom.h"
#include "peripherals/Cport.h"
#include "peripherals/Cports.h"
#include "support/ResetModels.h"
#include "ui/Cp1251.h"
#include "ui/NumberText.h"

namespace {

class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override { tvrtest::ResetModels(); }
    void TearDown() override { tvrtest::ResetModels(); }
    static std::int32_t Op(const char* name) {
        return Dictionary.FindStandardWord(name)->GetCode().GetFirstOpcode();
    }
    static bool Numbered(const char* name) {
        return Dictionary.FindStandardWord(name)->GetCode().GetCommandCount() > 0;
    }
};

}  // namespace

TEST(Words, ConstantAndVariableValues) {
    CVariableWord k("k", CWord::kConstant, true, 3, {1, 2, 3});
    EXPECT_EQ(k.GetCellCount(), 1);
    EXPECT_EQ(k.GetValues(), std::vector<std::int64_t>{1});
    CVariableWord v("v", CWord::kVariable, true, 4);
    EXPECT_EQ(v.GetValues(), (std::vector<std::int64_t>{0, 0, 0, 0}));
    EXPECT_THROW(CVariableWord("z", CWord::kVariable, true, 0), std::invalid_argument);
}

TEST(Words, InitialValueBounds) {
    CVariableWord v("v", CWord::kVariable, true, 3, {7, 8, 9});
    EXPECT_EQ(v.PlaceAt(5), 8);
    std::int64_t x = -1;
    EXPECT_FALSE(v.GetInitialValue(4, x));
    EXPECT_FALSE(v.GetInitialValue(8, x));
    EXPECT_FALSE(v.GetInitialValue(-1, x));  // taken as unsigned
    EXPECT_TRUE(v.GetInitialValue(7, x));
    EXPECT_EQ(x, 9);
}

TEST(Words, GenerateAndVisibility) {
    CStandartWord dup("DUP", 1, true);
    dup.Generate(7, 99);  // the operand is dropped
    ASSERT_EQ(dup.GetCode().GetCommandCount(), 1);
    EXPECT_EQ(dup.GetCode().GetSize(), 1);
    EXPECT_EQ(dup.GetCode().GetCommands()[0].GetOperand(), 0);
    EXPECT_TRUE(dup.HasOpcode(7));

    CStandartWord jmp("JMP", 2, false);
    EXPECT_FALSE(jmp.HasOpcode(0));  // no code yet
    EXPECT_FALSE(jmp.MatchesVisible("JMP", false));
    EXPECT_TRUE(jmp.MatchesVisible("JMP", true));
    EXPECT_TRUE(jmp.Matches("JMP"));
    EXPECT_FALSE(dup.Matches("dup"));

    CStandartWord copy = jmp;  // a copy keeps its empty code
    jmp.Generate(5, 3);
    EXPECT_EQ(copy.GetCode().GetCommandCount(), 0);
    EXPECT_EQ(jmp.GetCode().GetSize(), 2);

    CVariableWord c("c", CWord::kConstant, false, 1, {5});
    c.Generate(4, 6);
    EXPECT_EQ(c.GetRamAddress(), 6);
    EXPECT_EQ(c.GetCode().GetCommands()[0].GetMnemonic(), "CONSTANT");
    EXPECT_EQ(c.GetCode().GetText(), "c");
}

TEST(Numbers, IsNumber) {
    for (const char* yes : {"12", "-7", "+7", "0x1F", "0xff", "-", "+", "0x", "0"})
        EXPECT_TRUE(CDictionary::IsNumber(yes)) << yes;
    for (const char* no : {"0X1F", "1e3", "-0x10", "12a", "", "a1", "\xC0"})
        EXPECT_FALSE(CDictionary::IsNumber(no)) << no;
}

// The value of a number as written: exactly, the sign apart from the bits (4294967295 is not
// -1), or refused when no 32-bit data word holds it; never another number taken modulo 2^32.
TEST(Numbers, TheValueIsExactOrTooLarge) {
    using number_text::ERead;
    struct Case { const char* text; ERead read; std::int64_t value; };
    const Case cases[] = {
        {"+7", ERead::kNumber, 7},
        {"-0", ERead::kNumber, 0},
        {"0x", ERead::kNumber, 0},
        {"-", ERead::kNumber, 0},
        {"2147483648", ERead::kNumber, 2147483648LL},
        {"0xFFFFFFFF", ERead::kNumber, 4294967295LL},
        {"0x00000000FFFFFFFF", ERead::kNumber, 4294967295LL},
        {"4294967295", ERead::kNumber, 4294967295LL},
        {"000000000000000000001", ERead::kNumber, 1},
        {"-2147483648", ERead::kNumber, -2147483648LL},
        {"-5", ERead::kNumber, -5},
        {"4294967296", ERead::kTooLarge, 12345},
        {"4294967297", ERead::kTooLarge, 12345},  // once a row of 1 cell
        {"0x100000000", ERead::kTooLarge, 12345},
        {"-2147483649", ERead::kTooLarge, 12345},
        {"-4294967295", ERead::kTooLarge, 12345},
        {"99999999999999999999", ERead::kTooLarge, 12345},
        {"999999999999999999999999999999999999999", ERead::kTooLarge, 12345},
        {"12a", ERead::kOther, 12345},
        {"99999999999999999999a", ERead::kOther, 12345},  // no number at all, whatever its size
        {"-0x10", ERead::kOther, 12345},
        {"0X1F", ERead::kOther, 12345},
        {" 1", ERead::kOther, 12345},
        {"", ERead::kNone, 12345},
    };
    for (const Case& c : cases) {
        std::int64_t v = 12345;
        EXPECT_EQ(number_text::ReadInteger(c.text, v), c.read) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        // The number test and the reader agree: a number too large is a number, refused.
        EXPECT_EQ(CDictionary::IsNumber(c.text), c.read == ERead::kNumber || c.read == ERead::kTooLarge) << c.text;
    }
}

TEST_F(DictionaryTest, KindsAndPrecedence) {
    Ports.Add(CPort("led", 1, {.output = true}));
    EXPECT_TRUE(Dictionary.AddVariable("buf", CWord::kVariable, true, 2));
    EXPECT_TRUE(Dictionary.AddVariable("k", CWord::kConstant, true, 1, {3}));
    EXPECT_TRUE(Dictionary.AddUserWord("SQ", {CCommandString("DUP", 1, 1)}));
    struct Case { const char* name; int kind; };
    const Case cases[] = {
        {"DUP", CDictionary::kKindPrimitive}, {"JMP", CDictionary::kKindNone},
        {"THEN", CDictionary::kKindControl},  {"led", CDictionary::kKindPort},
        {"SQ", CDictionary::kKindUserWord},   {"buf", CDictionary::kKindVariable},
        {"k", CDictionary::kKindConstant},    {"dup", CDictionary::kKindNone},
    };
    for (const Case& c : cases) EXPECT_EQ(Dictionary.FindKind(c.name), c.kind) << c.name;
    // Taken names are refused by every add.
    EXPECT_FALSE(Dictionary.AddUserWord("led", {}));
    EXPECT_FALSE(Dictionary.AddUserWord("5", {}));
    EXPECT_FALSE(Dictionary.AddVariable("SQ", CWord::kVariable, true, 1));
    EXPECT_FALSE(Dictionary.AddPort("buf", 1, {.input = true}));
    EXPECT_FALSE(Dictionary.AddPort("p", 1, {}));  // neither input nor output
    EXPECT_TRUE(Dictionary.AddPort("p", 1, {.input = true}));
    EXPECT_EQ(Ports.GetCount(), 2);
    // The system's own lookups see hidden primitives.
    EXPECT_NE(Dictionary.FindStandardWord("JMP"), nullptr);
    EXPECT_EQ(Dictionary.FindWord("JMP"), nullptr);
    EXPECT_TRUE(Dictionary.IsHiddenPrimitive("NOP"));
    EXPECT_FALSE(Dictionary.IsHiddenPrimitive("DUP"));
}

TEST_F(DictionaryTest, FillStandardWordsStartsAfresh) {
    Dictionary.AddUserWord("W", {});
    Dictionary.AddVariable("v", CWord::kVariable, true, 1);
    Dictionary.MarkUsed("DUP");
    Dictionary.FillStandardWords();
    EXPECT_EQ(Dictionary.StandardWords().size(), 44u);
    EXPECT_EQ(Dictionary.StandardWords().front().GetName(), "+");
    EXPECT_EQ(Dictionary.StandardWords().back().GetName(), "NOP");
    EXPECT_TRUE(Dictionary.UserWords().empty());
    EXPECT_TRUE(Dictionary.Variables().empty());
    EXPECT_EQ(Dictionary.GetUseCount("DUP"), 0);
}

// The primitives' order numbers the opcodes of every program: it is part of the image. Each
// spelled out with its ROM words and whether the source may use it.
TEST_F(DictionaryTest, PrimitivesInTheOrderOfTheImage) {
    const std::string order =
        "+ - * 1+ 1- 2+ 2- NOT OR AND XOR SWAP DUP OVER ROT DROP = <> < > >= <= 0= 0< 0> MIN MAX 2* 2/ ABS "
        "NEGATE ! @ >R R> R@ QUIT ADDRESS:2h CONSTANT:2h JMP:2h JZ:2h CALL:2h RETURN:1h NOP:1h";
    std::string described;
    for (const CStandartWord& w : Dictionary.StandardWords()) {
        if (!described.empty()) described += ' ';
        described += w.GetName();
        if (!w.IsVisible()) described += ":" + std::to_string(w.GetSize()) + "h";
        else if (w.GetSize() != 1) described += ":" + std::to_string(w.GetSize());
    }
    EXPECT_EQ(described, order);
}

TEST_F(DictionaryTest, OpcodesOfBeginUntil) {
    // BEGIN 5 UNTIL: QUIT 0, CALL 1, RETURN 2, NOP 3, CONSTANT 4, then JMP 5 and JZ 6.
    Dictionary.AddVariable("5", CWord::kConstant, false, 1, {5});
    for (const char* t : {"BEGIN", "5", "UNTIL"}) Dictionary.MarkUsed(t);
    EXPECT_EQ(Dictionary.AssignOpcodes(), 3);
    EXPECT_EQ(Op("QUIT"), 0);
    EXPECT_EQ(Op("CALL"), 1);
    EXPECT_EQ(Op("RETURN"), 2);
    EXPECT_EQ(Op("NOP"), 3);
    EXPECT_EQ(Op("CONSTANT"), 4);
    EXPECT_EQ(Op("JMP"), 5);
    EXPECT_EQ(Op("JZ"), 6);
    EXPECT_FALSE(Numbered("ADDRESS"));
    EXPECT_FALSE(Numbered("DUP"));
}

TEST_F(DictionaryTest, AddressOpcodeAndPortBase) {
    // Variables used, no constant: ADDRESS is 4 and the ports start after the used cells.
    Dictionary.AddVariable("unused", CWord::kVariable, true, 7);
    Dictionary.AddVariable("v", CWord::kVariable, true, 3);
    Dictionary.AddVariable("k", CWord::kConstant, true, 1, {9});
    Ports.Add(CPort("led", 1, {.output = true}));
    Dictionary.MarkUsed("v");
    Dictionary.MarkUsed("k");
    Dictionary.MarkUsed("v");
    Dictionary.AssignOpcodes();
    EXPECT_EQ(Op("ADDRESS"), 4);
    EXPECT_EQ(Op("CONSTANT"), 5);
    EXPECT_EQ(Dictionary.FindVariable("v")->GetRamAddress(), 0);
    EXPECT_EQ(Dictionary.FindVariable("k")->GetRamAddress(), 3);
    EXPECT_EQ(Ports.GetAddressOpcode(), 4);
    EXPECT_EQ(Ports.GetBase(), 4u);
    EXPECT_EQ(Dictionary.GetCode("led").GetCommands()[0].GetOperand(), 4);
}

TEST_F(DictionaryTest, PortsWithoutCellsAndNeither) {
    Ports.Add(CPort("led", 1, {.output = true}));
    Dictionary.AssignOpcodes();  // no port used: ADDRESS is numbered anyway
    EXPECT_EQ(Op("ADDRESS"), 4);
    EXPECT_EQ(Ports.GetBase(), 0u);

    Ports.Clear();
    Dictionary.FillStandardWords();
    EXPECT_EQ(Dictionary.AssignOpcodes(), 2);
    EXPECT_FALSE(Numbered("ADDRESS"));
}

TEST_F(DictionaryTest, OpcodeWidth) {
    // 4 fixed opcodes plus n ordinary primitives.
    const char* prims[] = {"+", "-", "*", "1+", "1-", "2+", "2-", "NOT", "OR", "AND", "XOR", "SWAP", "DUP"};
    for (int i = 0; i < 12; ++i) Dictionary.MarkUsed(prims[i]);
    EXPECT_EQ(Dictionary.AssignOpcodes(), 4);  // 16 opcodes
    Dictionary.FillStandardWords();
    for (int i = 0; i < 13; ++i) Dictionary.MarkUsed(prims[i]);
    EXPECT_EQ(Dictionary.AssignOpcodes(), 5);  // 17 opcodes
    EXPECT_EQ(Op("+"), 4);                      // table order after the fixed four
    EXPECT_EQ(Op("DUP"), 16);
}

TEST_F(DictionaryTest, MarkingOfControlWords) {
    Dictionary.MarkUsed("ELSE");
    EXPECT_EQ(Dictionary.GetUseCount("JMP"), 1);
    EXPECT_EQ(Dictionary.GetUseCount("JZ"), 0);
    Dictionary.MarkUsed("WHILE");
    EXPECT_EQ(Dictionary.GetUseCount("JZ"), 1);
    Dictionary.MarkUsed("DO");  // marked by its LOOP: a name alone, an interrupt's, marks nothing
    EXPECT_EQ(Dictionary.GetUseCount(">R"), 0);
    Dictionary.AddVariable("1", CWord::kConstant, false, 1, {1});
    Dictionary.MarkUsed("LOOP");
    for (const char* w : {"+", "R>", ">R", "SWAP", "OVER", "<", "JZ", "DROP"})
        EXPECT_GT(Dictionary.GetUseCount(w), 0) << w;
    EXPECT_EQ(Dictionary.FindVariable("1")->GetUseCount(), 1);
    Dictionary.MarkUsed("LEAVE");  // LEAVE also drops the loop's items from the return stack
    EXPECT_GT(Dictionary.GetUseCount("R@"), 0);
    Dictionary.MarkUsed("nothing");  // found nowhere: no effect
}

// What the link hands the models and the VHDL writers of the numbering.
TEST_F(DictionaryTest, ProgramDescriptionOfTheNumbering) {
    Dictionary.AssignOpcodes();
    Linker.DescribeProgram();
    Rom.SetCommandWidths(3, 4);
    EXPECT_EQ(Program.OpcodeLiteral("NOP"), "\"011\"");
    EXPECT_EQ(Program.OpcodeLiteral("QUIT"), "\"000\"");
    EXPECT_EQ(Program.OpcodeLiteral("DUP"), "\"000\"");  // never numbered
    EXPECT_EQ(cp1251::ToUtf8(Program.OpcodeLiteral("SQ")), " ошибка программы (извините..)");
    EXPECT_TRUE(Program.Uses("CALL"));
    EXPECT_FALSE(Program.Uses("DUP"));
    EXPECT_FALSE(Program.Uses("SQ"));
    EXPECT_EQ(Program.MnemonicOf(2), "RETURN");
    EXPECT_EQ(Program.MnemonicOf(4), "");
    std::vector<std::string> used;
    for (const auto& c : Program.UsedCommands()) used.push_back(OpName(c.op) + "=" + std::to_string(c.opcode));
    EXPECT_EQ(used, (std::vector<std::string>{"QUIT=0", "CALL=1", "RETURN=2", "NOP=3"}));
}

// The code generator asks the kind and the code of a token in one lookup: both as the two
// lookups apart give them, hidden primitives first as GetCode has it.
TEST_F(DictionaryTest, KindWithCodeAnswersAsKindAndCodeApart) {
    Ports.Add(CPort("led", 1, {.output = true}));
    Ports.Add(CPort("CALL", 1, {.output = true}));  // a port the declarations would refuse
    Dictionary.AddVariable("buf", CWord::kVariable, true, 2);
    Dictionary.AddVariable("k", CWord::kConstant, true, 1, {3});
    Dictionary.AddVariable("NOP", CWord::kConstant, true, 1, {4});
    Dictionary.AddUserWord("SQ", {CCommandString("DUP", 1, 1)});
    Dictionary.MarkUsed("buf");
    Dictionary.MarkUsed("k");
    Dictionary.MarkUsed("DUP");
    Dictionary.AssignOpcodes();
    auto describe = [](const CCommandForth& c) {
        std::string s = c.GetText();
        for (const CCommand& k : c.GetCommands())
            s += " " + k.GetMnemonic() + "/" + std::to_string(k.GetOpcode()) + "/" + std::to_string(k.GetOperand());
        return s;
    };
    for (const char* name : {"DUP", "JMP", "buf", "k", "NOP", "led", "CALL", "SQ", "THEN", "nothing"}) {
        CCommandForth code;
        const int kind = Dictionary.FindKind(name, code);
        EXPECT_EQ(kind, Dictionary.FindKind(name)) << name;
        const bool coded = kind == CDictionary::kKindPrimitive || kind == CDictionary::kKindConstant ||
                           kind == CDictionary::kKindVariable || kind == CDictionary::kKindPort;
        EXPECT_EQ(describe(code), coded ? describe(Dictionary.GetCode(name)) : "") << name;
    }
}

// Ports are found by name however long the list is and however it changes.
TEST_F(DictionaryTest, PortsAreFoundByNameAsTheListChanges) {
    for (int i = 0; i < 300; ++i) Ports.Add(CPort("P" + std::to_string(i), 8, {.input = true}));
    Dictionary.AssignOpcodes();  // base 0: a port's operand is its index
    auto operand = [](const char* name) { return Dictionary.GetCode(name).GetCommands()[0].GetOperand(); };
    EXPECT_EQ(Dictionary.FindKind("P0"), CDictionary::kKindPort);
    EXPECT_EQ(operand("P150"), 150);
    EXPECT_EQ(operand("P299"), 299);
    for (const char* absent : {"P300", "p1", "P", ""}) EXPECT_EQ(Dictionary.FindKind(absent), CDictionary::kKindNone) << absent;

    Ports.Remove("P0");  // the others move up
    EXPECT_EQ(Dictionary.FindKind("P0"), CDictionary::kKindNone);
    EXPECT_EQ(operand("P1"), 0);
    EXPECT_EQ(operand("P299"), 298);
    Dictionary.MarkUsed("P7");
    EXPECT_EQ(Ports.At(6).GetUseCount(), 1);
    EXPECT_TRUE(Ports.IsUsed("P7"));
    const CPorts copy = Ports;  // the inputs dialog works on a copy
    EXPECT_EQ(copy.IndexOf("P150"), 149);

    Ports.Clear();
    EXPECT_EQ(Dictionary.FindKind("P1"), CDictionary::kKindNone);
    Ports.Add(CPort("P1", 8, {.input = true}));
    EXPECT_EQ(Ports.IndexOf("P1"), 0);
}

// Only a list given ports without the compile's checks holds two of one name: the first is
// the one found, and a use raises both.
TEST_F(DictionaryTest, TwoPortsOfOneName) {
    Ports.Add(CPort("d", 8, {.input = true}));
    Ports.Add(CPort("e", 8, {.input = true}));
    Ports.Add(CPort("d", 4, {.output = true}));
    EXPECT_EQ(Ports.IndexOf("d"), 0);
    Dictionary.MarkUsed("d");
    EXPECT_EQ(Ports.At(0).GetUseCount(), 1);
    EXPECT_EQ(Ports.At(1).GetUseCount(), 0);
    EXPECT_EQ(Ports.At(2).GetUseCount(), 1);
    Ports.Remove("d");
    EXPECT_EQ(Ports.IndexOf("d"), 1);
    EXPECT_EQ(Ports.At(1).GetWidth(), 4);
}
