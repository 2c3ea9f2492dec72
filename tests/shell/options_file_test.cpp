/*
 * Checks the fixed-size settings block that COptions writes through COutFile and reads back
 * through CInFile, down to byte positions. The tests save an object to memory, compare or alter
 * the bytes, and build a new object from them. A block that is too short must throw CFileDamage on
 * reading, and a write that hits the output's limit must make Save return false. Two tests also
 * assign the shared Options object and set it back to defaults at their end, so later tests don't
 * inherit their values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Cfile.h"
#include "base/Coptions.h"
#include "base/Cstring.h"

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
    // Four bytes of chip and one of sign come first, then three four-byte numbers, each 8 with its
    // low byte first: 17 bytes in all. The resize fills the rest of the block with zeros.
    std::vector<std::uint8_t> expected = {0, 0, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0};
    expected.resize(COptions::kFileBytes, 0);
    EXPECT_EQ(out.Bytes(), expected);
}

namespace {
// Every setting off its default.
COptions Sample() {
    // The five values differ from one another too, so two settings written in each other's place
    // would show.
    return COptions({{COptions::kChip, 2},
                     {COptions::kSign, 1},
                     {COptions::kDataWidth, 16},
                     {COptions::kDataStackDepth, 20},
                     {COptions::kReturnStackDepth, 12}});
}
}  // namespace

TEST(COptions, ChipIsWrittenBeforeTheSignedFlag) {
    COutFile out;
    Sample().Save(out);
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
    Sample().Save(out);
    // The cuts leave nothing, the chip alone, all five settings without the reserved bytes, and
    // all but the block's last byte.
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
    COptions({{COptions::kChip, 1},
              {COptions::kSign, 1},
              {COptions::kDataWidth, 12},
              {COptions::kDataStackDepth, 9},
              {COptions::kReturnStackDepth, 10}})
        .Save(out);
    auto bytes = out.Bytes();
    // The return stack depth takes bytes 13 to 16, so the reserved bytes start at 17.
    for (std::size_t i = 17; i < bytes.size(); ++i) bytes[i] = 0xAB;
    CInFile in(bytes);
    COptions read(in);
    // The reader must consume the reserved bytes as well, or whatever is read next would start
    // inside this block.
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
    // The limits fall before, inside and between settings, right after the last one (17), and one
    // byte short of the whole block (4016).
    for (std::size_t limit : {0u, 3u, 4u, 9u, 16u, 17u, 4016u}) {
        COutFile out;
        out.SetLimit(limit);
        EXPECT_FALSE(COptions().Save(out)) << limit;
    }
}

// Each setting, set alone to a value that is no default, reaches its own bytes of the block
// (little-endian) and nothing else, and comes back from them through its getter; a copy and
// the comparison see it. The places are those of the file layout, written out here.
TEST(COptions, EachSettingReachesItsBytesAndComesBack) {
    struct Case {
        COptions::EField field;
        std::size_t offset, size;
        std::int32_t value;
        std::int32_t (*get)(const COptions&);
    };
    const Case cases[] = {
        {COptions::kChip, 0, 4, 2, [](const COptions& o) { return o.GetChip(); }},
        {COptions::kSign, 4, 1, 1, [](const COptions& o) { return std::int32_t{o.GetSign()}; }},
        {COptions::kDataWidth, 5, 4, 0x1D, [](const COptions& o) { return o.GetDataWidth(); }},
        {COptions::kDataStackDepth, 9, 4, 0x39, [](const COptions& o) { return o.GetDataStackDepth(); }},
        {COptions::kReturnStackDepth, 13, 4, 0x5B, [](const COptions& o) { return o.GetReturnStackDepth(); }},
    };
    // A field added to the enumeration stops the test here until it gets its own row.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(COptions::kFieldCount)) << "a setting without its case";
    COutFile defaults;
    ASSERT_TRUE(COptions().Save(defaults));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        COptions o;
        o.Set(c.field, c.value);
        EXPECT_EQ(c.get(o), c.value);
        EXPECT_NE(o, COptions());
        EXPECT_EQ(o.RangeFault(), "");
        COutFile out;
        ASSERT_TRUE(o.Save(out));
        std::vector<std::uint8_t> expected = defaults.Bytes();
        // Only the setting's own bytes are replaced in the default block: width 0x1D puts 1D 00 00
        // 00 at bytes 5 to 8, while the sign writes byte 4 alone, since a second byte would
        // overwrite the width.
        for (std::size_t i = 0; i < c.size; ++i)
            expected[c.offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.value) >> (8 * i));
        EXPECT_EQ(out.Bytes(), expected);
        CInFile in(out.Bytes());
        const COptions read(in);
        EXPECT_EQ(read, o);
        // The address comparison picks out the setting under test; the other getters must still
        // give their defaults.
        for (const Case& other : cases) EXPECT_EQ(other.get(read), other.get(&other == &c ? o : COptions()));
        Options = read;
        EXPECT_EQ(c.get(COptions(Options)), c.value);
    }
    Options = COptions();
}
