// The page block of the project file and the text the compiler reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edit_fixture.h"

using tvrtest::Block;
using tvrtest::Page;

TEST(CEditFile, BlockIsTheCountAndTheRawLines) {
    Page p({"DUP", "  SWAP \xC0"});  // CP1251 bytes go through unchanged
    COutFile out;
    EXPECT_TRUE(p->Save(out));
    const auto& b = out.Bytes();
    ASSERT_EQ(b.size(), 4u + 400u);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.begin() + 4), (std::vector<std::uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 204), CLine("DUP").GetText());
    EXPECT_EQ(b[204 + 7], 0xC0);

    CInFile in(b);
    CEdit back(in, nullptr, nullptr, nullptr);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back.Lines(), p->Lines());
    EXPECT_EQ(back.CaretColumn(), 0);
    EXPECT_EQ(back.CaretLine(), 0);
}

TEST(CEditFile, LoadResetsCaretViewAndUndo) {
    Page p({"abc"});
    p->SetCaret(3, 0);
    p.Keys("xyz");
    CInFile f = Block({"one", "two"});
    EXPECT_TRUE(p->Load(f));
    EXPECT_EQ(p.Lines(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(p->CaretColumn(), 0);
    p.Keys("{^Z}");  // every snapshot is the loaded page
    EXPECT_EQ(p.Lines(), (std::vector<std::string>{"one", "two"}));
}

// A block is whole or refused: a damaged one reads no line beyond its count (so costs no
// memory) and leaves the page one blank line, as a new page holds.
TEST(CEditFile, DamagedBlocks) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> expect;
        bool whole;
        std::size_t left;  // bytes left unread
    };
    auto block = [](std::int32_t count, const std::vector<std::string>& lines, std::size_t cut = 0) {
        CInFile f = Block(lines, count);
        std::vector<std::uint8_t> b(f.Size());
        f.Read(b.data(), b.size());
        b.resize(b.size() - cut);
        return b;
    };
    std::vector<Case> cases = {
        {"no lines", block(0, {}), {""}, false, 0},
        {"count cut short", {1, 0}, {""}, false, 0},
        {"negative count", block(-5, {"a"}), {""}, false, 200},
        {"count beyond the file", block(0x7FFFFFFF, {"a", "b"}), {""}, false, 400},
        {"last line cut short", block(2, {"a", "bc"}, 150), {""}, false, 250},
        {"what follows is left for the next block", block(1, {"a", "next"}), {"a"}, true, 200},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Page p({"old"});
        CInFile in(c.bytes);
        EXPECT_EQ(p->Load(in), c.whole);
        EXPECT_EQ(p.Lines(), c.expect);
        EXPECT_EQ(in.Remaining(), c.left);
    }
}

TEST(CEditFile, SaveStopsWhenTheCountCannotBeWritten) {
    Page p({"a"});
    COutFile out;
    out.SetLimit(3);
    EXPECT_FALSE(p->Save(out));
    EXPECT_EQ(out.Bytes().size(), 3u);
    COutFile part;
    part.SetLimit(100);
    EXPECT_FALSE(p->Save(part));
}

TEST(CEditFile, CompilerTextIsEachLineAndALineFeed) {
    Page p({"1 2 +", "", "DUP"});
    std::string t = p->GetText();
    ASSERT_EQ(t.size(), 3u * 201u);
    EXPECT_EQ(t.substr(0, 5), "1 2 +");
    EXPECT_EQ(t[200], '\n');
    EXPECT_EQ(t[401], '\n');
    EXPECT_EQ(t.substr(402, 3), "DUP");
    EXPECT_EQ(t.substr(405, 195), std::string(195, ' '));
    EXPECT_EQ(t.back(), '\n');
    // A position p lies on line p / 201 + 1.
    EXPECT_EQ(t.find("DUP") / 201 + 1, 3u);
}
