// The command words in ROM: encoding, fetch and its failures, listing, source positions,
// call resolution and the lookup of a function's address.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/Bits.h"
#include "core/Cfunction.h"
#include "core/Crom.h"
#include "core/CromListing.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/MessageBox.h"

namespace {

// The name serves both as the source text and, in the listing, as the mnemonic: One("DUP", 5)
// shows as "DUP" and "DUP ". Such a command takes one ROM word.
CCommandForth One(const std::string& name, std::int32_t opcode) { return CCommandForth(name, opcode, ""); }
// An operand makes the command two ROM words long, even when it is 0. The arguments here run text,
// mnemonic, opcode, operand, while the constructor wants the mnemonic last.
CCommandForth Two(const std::string& text, const std::string& mnemonic, std::int32_t opcode,
                  std::int32_t operand) {
    return CCommandForth(text, opcode, operand, mnemonic);
}
// Works on its own copy and returns it, so a source position can be attached inside an initializer
// list.
CCommandForth At(CCommandForth occ, std::int32_t page, std::int32_t line) {
    occ.SetSource(page, line);
    return occ;
}

// One row of the encoding table: the widths and raw values going in, then the word width h, the
// stored words and the values a fetch must give back. The decoded pair differs from the raw one
// where a value is too wide for its field.
struct EncodingCase {
    std::uint32_t k1, k2;
    std::int32_t opcode, operand;
    bool twoWords;
    std::uint32_t h, first, second;  // second only for two-word commands
    std::int32_t decodedOpcode, decodedOperand;
};

class CommandWords : public ::testing::TestWithParam<EncodingCase> {};

// Stores the command at address 0 with a one-word END after it, so the image has three words for a
// two-word command and two otherwise. The words are checked first and then decoded, which tells a
// wrong encoding from a wrong fetch.
TEST_P(CommandWords, EncodeStoreAndFetch) {
    const EncodingCase& c = GetParam();
    CROM rom;
    std::vector<CCommandForth> body;
    body.push_back(c.twoWords ? Two("X", "JMP", c.opcode, c.operand) : One("X", c.opcode));
    body.push_back(One("END", 0));
    rom.AddFunction(CFunction("main", body));
    rom.SetCommandWidths(c.k1, c.k2);
    EXPECT_EQ(static_cast<std::uint32_t>(rom.GetWordWidth()), c.h);
    const auto& image = rom.GetImage();
    ASSERT_EQ(image.size(), c.twoWords ? 3u : 2u);
    EXPECT_EQ(image[0], c.first);
    if (c.twoWords) {
        EXPECT_EQ(image[1], c.second);
    }
    // Neither -1 is an expected result, so a fetch that leaves an output untouched fails the test.
    // For a one-word command the operand must come back as 0.
    std::int32_t opcode = -1, operand = -1;
    ASSERT_TRUE(rom.FetchCommand(0, opcode, operand, false));
    EXPECT_EQ(opcode, c.decodedOpcode);
    EXPECT_EQ(operand, c.decodedOperand);
}

// The opcode sits at the top of 2h bits and the operand at the bottom. With widths 5 and 10, h is
// 8, so opcode 1 and operand 0x123 give 1 << 11 | 0x123 = 0x0923, stored as 0x09 and 0x23. In the
// cut case 0x25 becomes 5 and 0x7123 becomes 0x123, giving 0x2923.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandWords,
    ::testing::Values(
        // h = 8 with one zero bit between opcode and operand.
        EncodingCase{5, 10, 1, 0x123, true, 8, 0x09, 0x23, 1, 0x123},
        EncodingCase{5, 10, 7, 0, false, 8, 0x38, 0, 7, 0},
        // h = 7, no gap: all ones fill both words.
        EncodingCase{4, 10, 0xF, 0x3FF, true, 7, 0x7F, 0x7F, 0xF, 0x3FF},
        // Opcode and operand are cut to their widths before the pair is formed.
        EncodingCase{5, 10, 0x25, 0x7123, true, 8, 0x29, 0x23, 5, 0x123},
        EncodingCase{2, 1, 3, 1, true, 2, 3, 1, 3, 1},
        EncodingCase{16, 16, 0xABCD, 0x1234, true, 16, 0xABCD, 0x1234, 0xABCD, 0x1234},
        EncodingCase{3, 13, 5, 0x1FFF, true, 8, 0xBF, 0xFF, 5, 0x1FFF}));

// A main of three one-word commands and a two-word jump, then a function "w".
void LoadSmallProgram(CROM& rom) {
    // The commands start at DUP 0, JZ 1, CALL 3 and RETURN 5, then in "w" DROP 6 and RETURN 7,
    // eight words in total. Many expectations below rest on these addresses. The call's operand 0
    // is a placeholder that becomes 6 once "w" is added.
    rom.AddFunction(CFunction("main", {At(One("DUP", 5), 1, 2), At(Two("IF", "JZ", 6, 7), 1, 3),
                                       At(Two("CALL w", "CALL", 1, 0), 1, 4), At(One("RETURN", 2), 1, 4)}));
    rom.AddFunction(CFunction("w", {At(One("DROP", 4), 2, 9), At(One("RETURN", 2), 2, 9)}));
    rom.SetCommandWidths(3, 4);
}

// A failed fetch returns false and zeroes both outputs. The last argument decides whether it also
// shows a message box.
TEST(Rom, FetchFailsWhereNoCommandStarts) {
    CROM rom;
    LoadSmallProgram(rom);
    ASSERT_EQ(rom.GetSize(), 8u);
    ui::ScriptedMessageBoxes boxes;
    std::int32_t opcode = 9, operand = 9;
    EXPECT_TRUE(rom.FetchCommand(1, opcode, operand, true));
    EXPECT_EQ(opcode, 6);
    EXPECT_EQ(operand, 7);
    EXPECT_FALSE(rom.FetchCommand(2, opcode, operand, false));  // second word of the JZ
    EXPECT_EQ(opcode, 0);
    EXPECT_EQ(operand, 0);
    EXPECT_TRUE(boxes.Shown().empty());
    // Address 8 is one past the last word. Of the three failures here, the two that pass true show
    // a box, hence the count of 2.
    EXPECT_FALSE(rom.FetchCommand(8, opcode, operand, true));
    EXPECT_FALSE(rom.FetchCommand(-1, opcode, operand, false));
    EXPECT_FALSE(rom.FetchCommand(0x12345, opcode, operand, true));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text,
              std::string("По адресу 0008 у меня не записано начало команды.\nНикому больше команды не дам!"_cp));
    EXPECT_EQ(boxes.Shown()[0].caption, std::string("ПЗУ"_cp));
    EXPECT_EQ(boxes.Shown()[0].flags, ui::MB_TASKMODAL | ui::MB_ICONERROR);
    // The address is printed in hex with at least four digits, so 8 reads 0008 while 12345 keeps
    // its five. In the one-byte encoding the first 15 characters end just after the address.
    EXPECT_EQ(boxes.Shown()[1].text.substr(0, 15), std::string("По адресу 12345"_cp));
}

// Compares CommandAt with a plain scan of the functions by FindAddress. The range takes in -1,
// which the cast turns into the largest unsigned address, the second words at 2 and 4, and
// addresses past the end at 8.
TEST(Rom, IndexAgreesWithTheFunctionsAtEveryAddress) {
    CROM rom;
    LoadSmallProgram(rom);
    for (std::int32_t a = -1; a <= 10; ++a) {
        bool scanned = false;
        std::int32_t op = 0, operand = 0, size = 0;
        for (const auto& f : rom.GetFunctions())
            if (f.FindAddress(a, op, operand, size)) {
                scanned = true;
                break;
            }
        const auto* c = rom.CommandAt(static_cast<std::uint32_t>(a));
        ASSERT_EQ(c != nullptr, scanned) << a;
        if (c) {
            EXPECT_EQ(c->opcode, op);
            // For a one-word command the index must hold operand 0, whatever the scan put in its
            // own operand variable.
            EXPECT_EQ(c->operand, size == 2 ? operand : 0);
            EXPECT_EQ(c->size, size);
        }
    }
}

TEST(Rom, CallsResolveWhenTheCalleeIsAdded) {
    CROM rom;
    LoadSmallProgram(rom);
    std::int32_t opcode = 0, operand = 0;
    ASSERT_TRUE(rom.FetchCommand(3, opcode, operand, false));
    EXPECT_EQ(operand, 6);  // "w" starts at 6
    EXPECT_EQ(rom.FindFunctionAddress("w"), 6u);
    EXPECT_EQ(rom.FindFunctionAddress("main"), 0u);
    // Names are case-sensitive, and an unknown name gives 0. That is also the address of "main",
    // so the result alone cannot tell the two apart.
    EXPECT_EQ(rom.FindFunctionAddress("W"), 0u);

    // Recursion resolves to the function's own start; a callee placed before its caller does not.
    CROM r2;
    r2.AddFunction(CFunction("main", {One("NOP", 3), One("RETURN", 2)}));
    r2.AddFunction(CFunction("a", {One("NOP", 3), One("RETURN", 2)}));
    // "main" takes addresses 0 and 1, "a" 2 and 3, so "b" starts at 4 with its calls at 4 and 6.
    // The call to itself becomes 4; the call to "a", added earlier, keeps its operand 0.
    r2.AddFunction(CFunction("b", {Two("CALL b", "CALL", 1, 0), Two("CALL a", "CALL", 1, 0), One("RETURN", 2)}));
    r2.SetCommandWidths(2, 4);
    ASSERT_TRUE(r2.FetchCommand(4, opcode, operand, false));
    EXPECT_EQ(operand, 4);
    ASSERT_TRUE(r2.FetchCommand(6, opcode, operand, false));
    EXPECT_EQ(operand, 0);
    // Both counts are 2 + 2 + 3 = 7, with a two-word call counted once, although the program fills
    // nine ROM words.
    EXPECT_EQ(r2.CountWords(), 7);
    EXPECT_EQ(r2.CountCommands(), 7);
}

TEST(Rom, AddressWidthAndListingDigits) {
    struct Case {
        std::int32_t size;
        std::uint32_t bits;
        std::size_t digits;
    };
    // The address width is the smallest that reaches the last address, but at least one bit, and
    // the listing uses one hex digit per four bits or part of them. At 257 words the last address
    // is 0x100, so 9 bits and 3 digits are needed.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 1, 1}, Case{3, 2, 1}, Case{4, 2, 1}, Case{5, 3, 1},
                          Case{256, 8, 2}, Case{257, 9, 3}}) {
        CROM rom;
        std::vector<CCommandForth> body;
        for (std::int32_t i = 0; i < c.size; ++i) body.push_back(One("NOP", 3));
        rom.AddFunction(CFunction("main", body));
        rom.SetCommandWidths(2, 9);
        EXPECT_EQ(rom.GetAddressBits(), c.bits) << c.size;
        ui::Grid g(kRomListingCols, 1, 0);
        rom.ShowInGrid(&g);
        EXPECT_EQ(g.Cell(1, g.RowCount() - 1).size(), c.digits) << c.size;
    }
}

TEST(Rom, EmptyRom) {
    CROM rom;
    // The grid is built with 4 and 1 rather than 1 and 0, so the row counts checked below must
    // come from ShowInGrid.
    ui::Grid g(kRomListingCols, 4, 1);
    rom.ShowInGrid(&g);
    EXPECT_EQ(rom.GetSize(), 0u);
    EXPECT_EQ(rom.GetAddressBits(), 0u);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
    EXPECT_EQ(rom.FindFunctionAddress("main"), 0u);
    EXPECT_EQ(rom.CommandAt(0), nullptr);
}

TEST(Rom, Listing) {
    CROM rom;
    LoadSmallProgram(rom);
    ui::Grid g(kRomListingCols, 1, 0);
    rom.ShowInGrid(&g);
    ASSERT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.FixedRows(), 1);
    // Columns 1 to 4 are the hex address, the function name on its first row only, the source
    // text, and the mnemonic with its operand. The address steps from 1 to 3 because JZ takes two
    // words, and the call shows its resolved operand.
    const std::vector<std::vector<std::string>> rows = {
        {"", "0", "main", "DUP", "DUP "},       {"", "1", "", "IF", "JZ 7 "},
        {"", "3", "", "CALL w", "CALL 6 "},     {"", "5", "", "RETURN", "RETURN "},
        {"", "6", "w", "DROP", "DROP "},        {"", "7", "", "RETURN", "RETURN "},
    };
    for (int r = 0; r < 6; ++r)
        for (int col = 0; col < 5; ++col) EXPECT_EQ(g.Cell(col, r + 1), rows[r][col]) << r << "," << col;
}

TEST(Rom, ListingShowsItsProgramUntilShownAnew) {
    CROM rom;
    LoadSmallProgram(rom);
    ui::Grid g(kRomListingCols, 1, 0);
    rom.ShowInGrid(&g);
    rom.Clear();  // a compile that then fails: the listing stays as it was
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Cell(2, 5), "w");
    EXPECT_EQ(g.Cell(4, 3), "CALL 6 ");
    rom.AddFunction(CFunction("main", {One("NOP", 3), One("RETURN", 2)}));
    rom.SetCommandWidths(2, 4);
    EXPECT_EQ(g.Cell(3, 1), "DUP");
    rom.ShowInGrid(&g);
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cell(3, 1), "NOP");
    EXPECT_EQ(g.Cell(1, 2), "1");
    rom.AddFunction(CFunction("w", {One("DROP", 4)}));  // a function added while it is shown
    EXPECT_EQ(g.Cell(3, 2), "RETURN");
    // The grid still has three rows, so row 3 lies outside it and reads as empty.
    EXPECT_EQ(g.Cell(3, 3), "");
    rom.ShowInGrid(nullptr);
}

// The row of an address is the occurrence whose commands hold it: of several starting there
// the one with a command, and the one of a two-word command at its second word.
TEST(Rom, ListingRowOfAnAddressHoldsItsCommand) {
    CROM rom;
    ui::Grid g(kRomListingCols, 1, 0);
    EXPECT_EQ(rom.ListingRowAt(0), 0);  // no listing shown
    rom.AddFunction(CFunction("main", {One("DUP", 5), CCommandForth(), One("DROP", 4), One("RETURN", 2)}));
    rom.AddFunction(CFunction("none", {}));  // no row of its own
    rom.AddFunction(CFunction("w", {Two("5", "CONSTANT", 6, 5), One("RETURN", 2)}));
    rom.SetCommandWidths(3, 3);
    rom.ShowInGrid(&g);
    // The default-constructed command in row 2 takes no word, so address 1 belongs to DROP in row
    // 3. CONSTANT fills 3 and 4, so both give row 5. Address 6 is past the end and gives 0, the
    // header row.
    const std::pair<std::uint32_t, std::int32_t> rows[] = {{0, 1}, {1, 3}, {2, 4}, {3, 5}, {4, 5}, {5, 6}, {6, 0}};
    for (const auto& [address, row] : rows) {
        EXPECT_EQ(rom.ListingRowAt(address), row) << address;
        // Address 4 is left out because its row shows the start of the command, 3. Decimal text
        // matches the hex column here since the addresses stay below 10.
        if (row > 0 && address != 4) {
            EXPECT_EQ(g.Cell(1, row), std::to_string(address)) << address;
        }
    }
    EXPECT_EQ(g.Cell(2, 5), "w");
    EXPECT_EQ(g.Cell(4, 5), "CONSTANT 5 ");
    EXPECT_EQ(g.Cell(3, 4), "RETURN");
    EXPECT_EQ(g.Cell(2, 1), "main");
    EXPECT_EQ(g.Cell(3, 6), "RETURN");
    rom.ShowInGrid(nullptr);
}

// A listing of hundreds of rows, whose row addresses are made from a few stored ones: rows of
// no command and a function of none where those stored addresses change, read in any order.
TEST(Rom, ListingAddressesOfALongProgramInAnyOrder) {
    CROM rom;
    std::vector<std::uint32_t> address, size;  // of each row, from row 1
    std::uint32_t running = 0;
    for (int f = 0; f < 5; ++f) {
        std::vector<CCommandForth> body;
        for (int i = 0; i < (f == 2 ? 0 : 61 + 7 * f); ++i) {
            // Five successive values of i give each kind once: one empty command, two of one word
            // and two of two words, six words per five rows. Function 2 has no body, so function 3
            // starts where function 1 ended.
            const int kind = (i * 7 + f) % 5;
            body.push_back(kind == 0 ? CCommandForth() : kind < 3 ? One("NOP", 3) : Two("5", "CONSTANT", 6, 5));
            address.push_back(running);
            size.push_back(kind == 0 ? 0 : kind < 3 ? 1 : 2);
            running += size.back();
        }
        rom.AddFunction(CFunction("f" + std::to_string(f), body));
    }
    rom.SetCommandWidths(3, 9);
    ui::Grid g(kRomListingCols, 1, 0);
    rom.ShowInGrid(&g);
    const auto rows = static_cast<std::int32_t>(address.size());
    ASSERT_EQ(g.RowCount(), rows + 1);
    // The program has 358 words, which needs 9 address bits and so three hex digits.
    auto hex = [](std::uint32_t a) {
        char s[8];
        std::snprintf(s, sizeof s, "%03X", a);
        return std::string(s);
    };
    // Reading backwards and then forwards in steps of three shows that a row's address does not
    // depend on which row was read before.
    for (std::int32_t r = rows; r >= 1; --r) EXPECT_EQ(g.Cell(1, r), hex(address[r - 1])) << r;
    for (std::int32_t r = 1; r <= rows; r += 3) EXPECT_EQ(g.Cell(1, r), hex(address[r - 1])) << r;
    for (std::uint32_t a = 0; a <= running; ++a) {
        std::int32_t holds = 0;
        for (std::int32_t r = 1; r <= rows; ++r)
            if (address[r - 1] <= a && a < address[r - 1] + size[r - 1]) holds = r;
        EXPECT_EQ(rom.ListingRowAt(a), holds) << a;
    }
    rom.ShowInGrid(nullptr);
}

TEST(Rom, LocateKeepsTheLastOccurrenceStartingThere) {
    CROM rom;
    // This command takes no word, so it starts at address 1 together with DROP. Its position 3, 30
    // must lose to the later 2, 20.
    CCommandForth empty;
    empty.SetSource(3, 30);
    rom.AddFunction(CFunction("main", {At(One("DUP", 5), 1, 10), empty, At(One("DROP", 4), 2, 20),
                                       At(One("RETURN", 2), 2, 21)}));
    rom.SetCommandWidths(3, 2);
    rom.LocateAddress(1);
    EXPECT_EQ(rom.GetCurrentPage(), 2);
    EXPECT_EQ(rom.GetCurrentLine(), 20);
    rom.LocateAddress(7);  // nothing starts there: the position stays
    EXPECT_EQ(rom.GetCurrentLine(), 20);
    rom.LocateAddress(0);
    EXPECT_EQ(rom.GetCurrentPage(), 1);
    EXPECT_EQ(rom.GetCurrentLine(), 10);
}

}  // namespace

namespace {

// The pair decodes to the opcode and operand cut to their widths, for every split of 32 bits.
TEST(Rom, EncodingRoundTripsAtEveryWidth) {
    // The opcode has at least one bit, so the operand has at most 31. An operand width of 0 is
    // included and must decode to 0.
    for (std::uint32_t k1 = 1; k1 <= 16; ++k1)
        for (std::uint32_t k2 = 0; k1 + k2 <= 32; ++k2) {
            const SCommandFormat f = SCommandFormat::Of(k1, k2);
            // Half the total width, rounded up; an odd total leaves one spare bit in the pair.
            ASSERT_EQ(f.h, (k1 + k2 + 1) / 2);
            for (std::uint32_t op : {0u, 1u, 0x5555u, 0xFFFFFFFFu})
                for (std::uint32_t operand : {0u, 1u, 0xAAAAAAAAu, 0xFFFFFFFFu}) {
                    const std::uint32_t p = f.Pair(op, operand);
                    EXPECT_EQ(f.OpcodeOf(p), op & bits::LowBits(k1)) << k1 << "," << k2;
                    EXPECT_EQ(f.OperandOf(p), operand & bits::LowBits(k2)) << k1 << "," << k2;
                    // The two ROM words rebuild the pair; the opcode tops the first word
                    // whenever it fits there.
                    const std::uint64_t joined = (std::uint64_t{f.HighWord(p)} << f.h) | f.LowWord(p);
                    EXPECT_EQ(joined, p);
                    // With k1 = 16 and k2 = 0, h is 8 and the opcode spreads over both words. The
                    // shift by h - k1 would then be negative, so such splits skip this check.
                    if (k1 <= f.h) {
                        EXPECT_EQ(f.HighWord(p) >> (f.h - k1), op & bits::LowBits(k1));
                    }
                }
        }
}

}  // namespace
