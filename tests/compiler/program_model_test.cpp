/*
 * Builds commands, word occurrences and whole functions by hand, with no source text or compiler
 * run, and checks the arithmetic and lookups that linking rests on. A command takes one word, or
 * two when it has an operand; an occurrence holds zero or more commands, and a function holds
 * occurrences in address order. The tests follow that layering: command rules first, then
 * placement inside an occurrence, then functions. Jump operands start as label numbers and call
 * operands as 0, and both become addresses only once resolved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/Ccommandstring.h"
#include "core/Ccommand.h"
#include "core/Ccommandforth.h"
#include "core/Cfunction.h"

namespace {

// Every jump gets opcode 5, whatever its mnemonic, and its operand starts as the label number it
// waits for.
CCommandForth Jump(const char* mnemonic, std::int32_t label) {
    return CCommandForth(mnemonic, 5, label, mnemonic);
}

// Takes the occurrence by value, so the labels go on a copy and the call can be written inside an
// initializer list.
CCommandForth Labelled(CCommandForth w, std::vector<std::int32_t> labels) {
    w.AttachLabels(labels);
    return w;
}

}  // namespace

TEST(Command, OperandOnlyOnTwoWordCommands) {
    CCommand one("DUP", 7);
    // A command built without an operand refuses one and goes on reading 0, so it cannot grow from
    // one word to two after addresses were counted.
    EXPECT_FALSE(one.SetOperand(9));
    EXPECT_EQ(one.GetOperand(), 0);
    EXPECT_EQ(one.GetSize(), 1);
    CCommand two("JZ", 6, 1);
    EXPECT_TRUE(two.SetOperand(9));
    EXPECT_EQ(two.GetOperand(), 9);
    EXPECT_EQ(two.GetSize(), 2);
}

TEST(Command, ResolveOnlyMatchingKinds) {
    CCommand call("CALL", 1, 0);
    EXPECT_TRUE(call.ResolveCall(40));
    EXPECT_EQ(call.GetOperand(), 40);
    CCommand jz("JZ", 6, 3);
    EXPECT_FALSE(jz.ResolveCall(40));
    EXPECT_FALSE(jz.ResolveJump(4, 99));  // another label
    // An unresolved jump matches on the label in its operand: 3 is replaced by address 99, while
    // the attempt with label 4 left it alone.
    EXPECT_TRUE(jz.ResolveJump(3, 99));
    EXPECT_EQ(jz.GetOperand(), 99);
    // The operand equals the label here too, so the refusal shows that the kind of command is
    // tested as well as the number.
    CCommand addr("ADDRESS", 4, 3);
    EXPECT_FALSE(addr.ResolveJump(3, 99));
}

TEST(Command, ListingText) {
    // The digit count is a minimum width: 300 is 12C and is padded to 012C, while 26 still prints
    // as 1A when one digit is asked for. A negative operand prints as its 32-bit two's complement.
    struct Case { CCommand cmd; int digits; const char* text; };
    const Case cases[] = {
        {CCommand("CALL", 1, 300), 4, "CALL 012C"},
        {CCommand("JZ", 6, 26), 4, "JZ 001A"},
        {CCommand("JMP", 5, 26), 1, "JMP 1A"},
        {CCommand("CONSTANT", 4, -1), 2, "CONSTANT FFFFFFFF"},
        {CCommand("DUP", 7), 4, "DUP"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.cmd.GetText(c.digits), c.text);
}

TEST(CommandForth, EmptyOccurrence) {
    CCommandForth w;
    EXPECT_EQ(w.GetSize(), 0);
    EXPECT_EQ(w.GetAddress(), 0);
    EXPECT_EQ(w.GetFirstOpcode(), 0);
    EXPECT_FALSE(w.HasOpcode(0));
    EXPECT_EQ(w.GetListing(4), "");
    // With no command to carry it, the label is dropped, and the address passed by reference below
    // must not advance.
    w.AttachLabels({1});
    std::int32_t addr = 77;
    EXPECT_TRUE(w.CollectLabels(addr).empty());
    EXPECT_EQ(addr, 77);
    EXPECT_FALSE(w.ResolveJump(1, 5));
}

TEST(CommandForth, PlaceAppendAndListing) {
    CCommandForth w("DO", 9, "");
    EXPECT_EQ(w.GetCommands()[0].GetMnemonic(), "DO");  // empty mnemonic means the text
    // Appending changes the occurrence itself and also returns it, so both the copy and w count
    // two commands.
    CCommandForth copy = w.AppendCommands(CCommandForth("x", 4, 2, "ADDRESS"));
    EXPECT_EQ(copy.GetCommandCount(), 2);
    EXPECT_EQ(w.GetCommandCount(), 2);
    EXPECT_FALSE(w.SetOperand(1));  // two commands
    // DO takes word 10 and ADDRESS words 11 and 12, so the returned next free address is 13.
    EXPECT_EQ(w.PlaceAt(10), 13);
    EXPECT_EQ(w.GetCommands()[0].GetAddress(), 10);
    EXPECT_EQ(w.GetCommands()[1].GetAddress(), 11);
    EXPECT_EQ(w.GetAddress(), 10);
    EXPECT_EQ(w.GetListing(2), "DO ADDRESS 02 ");
    // The -1 values make it visible that a failed lookup leaves the size as it was.
    std::int32_t op = -1, operand = -1, size = -1;
    EXPECT_FALSE(w.FindAddress(12, op, operand, size));  // second word of ADDRESS
    EXPECT_EQ(size, -1);
    EXPECT_TRUE(w.FindAddress(11, op, operand, size));
    EXPECT_EQ(op, 4);
    EXPECT_EQ(operand, 2);
    EXPECT_EQ(size, 2);
}

TEST(CommandForth, ResolveCallMatchesWholeName) {
    // The word called is read from the text after "CALL ", so neither a prefix of SQ nor a longer
    // name may match.
    CCommandForth call("CALL SQ", 1, 0, "CALL");
    EXPECT_FALSE(call.ResolveCall("S", 8));
    EXPECT_FALSE(call.ResolveCall("SQR", 8));
    EXPECT_TRUE(call.ResolveCall("SQ", 8));
    EXPECT_EQ(call.GetCommands()[0].GetOperand(), 8);
}

TEST(CommandForth, CopiesAreDeep) {
    CCommandForth a = Labelled(Jump("JZ", 1), {3});
    CCommandForth b = a;
    // Changing the operand and labels of b must not reach a, which would happen if the two shared
    // their commands.
    b.SetOperand(7);
    b.AttachLabels({4, 5});
    EXPECT_EQ(a.GetCommands()[0].GetOperand(), 1);
    EXPECT_EQ(a.GetCommands()[0].GetLabels(), std::vector<std::int32_t>{3});
}

TEST(CommandString, Fields) {
    CCommandString t("DUP", 2, 14);
    CCommandString u;
    u = t;
    EXPECT_EQ(u.GetText(), "DUP");
    EXPECT_EQ(u.GetPage(), 2);
    EXPECT_EQ(u.GetLine(), 14);
}

TEST(Function, SizesAndCounts) {
    CFunction f("w", {CCommandForth("A", 5, ""), CCommandForth("B", 6, ""), CCommandForth("C", 7, ""),
                      CCommandForth("x", 4, 0, "ADDRESS")});
    // Index -1 asks for the whole function, 1 + 1 + 1 + 2 = 5 words. An index past the end gives 0
    // or an empty text instead of failing.
    EXPECT_EQ(f.GetSize(-1), 5);
    EXPECT_EQ(f.GetSize(3), 2);
    EXPECT_EQ(f.GetSize(4), 0);
    EXPECT_EQ(f.GetWordCount(), 4);
    EXPECT_EQ(f.GetCommandCount(), 4);
    EXPECT_EQ(f.GetWordText(1), "B");
    EXPECT_EQ(f.GetWordText(-1), "");
    EXPECT_EQ(f.GetWordText(4), "");
    EXPECT_EQ(f.GetWordLine(9), 0);
    EXPECT_EQ(f.GetAddress(), 0);
    EXPECT_EQ(CFunction("e", {}).GetAddress(), 0);
}

TEST(Function, JumpsResolveOnceFromTheirLabel) {
    // Placed at 4: label 5 sits on the occurrence at 9, label 9 on the one at 12.
    // The first jump must end at 9 and not move on to 12.
    CFunction f("w", {
                         Jump("JZ", 5),                                  // 4..5
                         Jump("JMP", 9),                                 // 6..7
                         CCommandForth("A", 7, ""),                      // 8
                         Labelled(CCommandForth("B", 8, ""), {5}),       // 9
                         Jump("JMP", 77),                                // 10..11, label nowhere
                         Labelled(CCommandForth("RETURN", 2, ""), {9}),  // 12
                     });
    EXPECT_EQ(f.PlaceAt(4), 13);
    EXPECT_EQ(f.GetStartAddress(), 4);
    EXPECT_EQ(f.GetAddress(), 4);
    const auto& body = f.GetBody();
    EXPECT_EQ(body[0].GetCommands()[0].GetOperand(), 9);
    EXPECT_EQ(body[1].GetCommands()[0].GetOperand(), 12);
    // No occurrence carries label 77, so the operand stays the bare label number.
    EXPECT_EQ(body[4].GetCommands()[0].GetOperand(), 77);
}

TEST(Function, FindAddressAndCalls) {
    CFunction f("main", {CCommandForth("CALL SQ", 1, 0, "CALL"), CCommandForth("DUP", 7, ""),
                         CCommandForth("CALL SQ", 1, 0, "CALL")});
    f.PlaceAt(0);
    // One call patches every matching occurrence; the lookup at address 3 reads the second CALL,
    // which follows CALL at 0..1 and DUP at 2.
    EXPECT_TRUE(f.ResolveCalls("SQ", 30));
    std::int32_t op = -1, operand = -1, size = -1;
    EXPECT_TRUE(f.FindAddress(3, op, operand, size));
    EXPECT_EQ(op, 1);
    EXPECT_EQ(operand, 30);
    EXPECT_EQ(size, 2);
    // Address 1 is the operand word of the first CALL. Unlike the lookup in a single occurrence, a
    // miss in a function sets the size to 0.
    EXPECT_FALSE(f.FindAddress(1, op, operand, size));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(f.GetWordListing(2, 4), "CALL 001E ");
}

// Opcodes outside what a linked program numbers, texts, positions and command counts of a
// function are what its occurrences came with.
TEST(Function, KeepsEveryOpcodeTextAndPosition) {
    std::vector<CCommandForth> words;
    const std::int32_t opcodes[] = {0, 254, 255, 300, -1, 70000, INT32_MIN, 3};
    for (std::size_t i = 0; i < std::size(opcodes); ++i) {
        // Odd indices make two-word commands and even ones a single word, so addresses and indices
        // drift apart.
        CCommandForth w = i % 2 ? CCommandForth("x" + std::to_string(i), opcodes[i], 7, "CONSTANT")
                                : CCommandForth("NOP", opcodes[i], "");
        w.SetSource(1 + static_cast<std::int32_t>(i) / 3, 10 + static_cast<std::int32_t>(i) / 2);
        words.push_back(w);
    }
    // The empty occurrence shifts the later indices by one but takes no address.
    words.insert(words.begin() + 3, CCommandForth());  // no command, empty text
    CFunction f("w", words);
    // Four one-word and four two-word commands make 4 + 8 = 12.
    ASSERT_EQ(f.PlaceAt(0), 12);
    const std::vector<CCommandForth> body = f.GetBody();
    ASSERT_EQ(body.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto n = static_cast<std::int32_t>(i);
        EXPECT_EQ(body[i].GetText(), words[i].GetText()) << i;
        EXPECT_EQ(f.GetWordText(n), words[i].GetText()) << i;
        EXPECT_EQ(f.GetWordPage(n), words[i].GetPage()) << i;
        EXPECT_EQ(f.GetWordLine(n), words[i].GetLine()) << i;
        EXPECT_EQ(body[i].GetCommandCount(), words[i].GetCommandCount()) << i;
        EXPECT_EQ(body[i].GetFirstOpcode(), words[i].GetFirstOpcode()) << i;
    }
    // Steps by the size each lookup returns, so a wrong size makes the next lookup miss or find
    // another opcode.
    std::int32_t address = 0;
    for (std::int32_t op : opcodes) {
        std::int32_t found = 0, operand = 0, size = 0;
        ASSERT_TRUE(f.FindAddress(address, found, operand, size)) << address;
        EXPECT_EQ(found, op) << address;
        address += size;
    }
}
