#include <gtest/gtest.h>

#include <vector>

#include "shell/Cfile.h"
#include "shell/Coptions.h"
#include "shell/Cstring.h"

TEST(COptions, DefaultsAreSpartan2UnsignedWidth8Depths8) {
    COptions o;
    EXPECT_EQ(o.GetChip(), 0);
    EXPECT_EQ(o.GetSign(), 0);
    EXPECT_EQ(o.GetDataWidth(), 8);
    EXPECT_EQ(o.GetDataStackDepth(), 8);
    EXPECT_EQ(o.GetReturnStackDepth(), 8);
}

TEST(COptions, DefaultsWriteTheExactBlock) {
    COutFile out;
    ASSERT_TRUE(COptions().Save(out));
    std::vector<std::uint8_t> expected = {0, 0, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0};
    expected.resize(COptions::kFileBytes, 0);
    EXPECT_EQ(out.Bytes(), expected);
}

TEST(COptions, ChipIsWrittenBeforeTheSignedFlag) {
    COutFile out;
    COptions(2, 1, 16, 20, 12).Save(out);
    const auto& b = out.Bytes();
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[5], 16);
    EXPECT_EQ(b[9], 20);
    EXPECT_EQ(b[13], 12);
}

// The block is read whole or not at all: a cut anywhere in it, the reserved bytes included,
// is damage at the block's first byte.
TEST(COptions, BlockCutShortIsDamage) {
    COutFile out;
    COptions(2, 1, 16, 20, 12).Save(out);
    for (std::size_t size : {0u, 4u, 17u, 4016u}) {
        CInFile in(std::vector<std::uint8_t>(out.Bytes().begin(), out.Bytes().begin() + static_cast<std::ptrdiff_t>(size)));
        try {
            COptions o(in);
            ADD_FAILURE() << size << ": read";
        } catch (const CFileDamage& e) {
            EXPECT_EQ(e.At(), 0u) << size;
        }
    }
    CInFile whole(out.Bytes());
    EXPECT_EQ(COptions(whole).GetReturnStackDepth(), 12);
}

TEST(COptions, ReservedBytesAreIgnoredAndWrittenBackAsZeros) {
    COutFile out;
    COptions(1, 1, 12, 9, 10).Save(out);
    auto bytes = out.Bytes();
    for (std::size_t i = 17; i < bytes.size(); ++i) bytes[i] = 0xAB;
    CInFile in(bytes);
    COptions read(in);
    EXPECT_EQ(in.Remaining(), 0u);
    Options = read;
    COutFile again;
    Options.Save(again);
    EXPECT_EQ(again.Bytes()[100], 0);
    EXPECT_EQ(again.Bytes()[4016], 0);
    EXPECT_EQ(again.Bytes()[5], 12);
    Options = COptions();
}

TEST(COptions, ShortWriteGivesFalse) {
    for (std::size_t limit : {0u, 3u, 4u, 9u, 16u, 17u, 4016u}) {
        COutFile out;
        out.SetLimit(limit);
        EXPECT_FALSE(COptions().Save(out)) << limit;
    }
}
