/*
 * Checks the list of modules that a project file ends with: the bytes it is stored as, its reading
 * back, and its operations by index. MakeModul derives a module's texts from one name, and Str
 * gives the stored form of a text, used both for expected bytes and to work out where a fault
 * lies. Damage is reported by a CFileDamage exception that carries the byte of the fault.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Cfile.h"
#include "shell/Cmoduls.h"
#include "base/Cstring.h"

namespace {

SModul MakeModul(const std::string& name, int ports) {
    SModul m;
    m.name = name;
    for (int i = 0; i < ports; ++i) m.ports.AddRow({name + "_p" + std::to_string(i), "8", "in", "external"});
    m.signals = "signal s_" + name + " : std_logic;";
    m.architecture = "s_" + name + " <= '1';";
    return m;
}

std::vector<std::uint8_t> Str(const std::string& s) {
    std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(s.size()), 0, 0, 0};
    for (char c : s) b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0);
    return b;
}

}  // namespace

TEST(CModuls, BlockLayout) {
    CModuls list;
    SModul m;
    m.name = "lcd";
    m.ports.AddRow({"d", "4", "out", "internal"});
    m.signals = "s";
    m.architecture = "";
    list.Insert(0, m);
    COutFile out;
    ASSERT_TRUE(list.Save(out));

    // In order: the module count, the name, the ports table as its own name, row count and cells,
    // then signals and architecture. An empty text still takes five bytes, four of length and the
    // closing zero.
    std::vector<std::uint8_t> expected = {1, 0, 0, 0};
    for (auto part : {Str("lcd"), Str("Entity1"), std::vector<std::uint8_t>{1, 0, 0, 0}, Str("d"), Str("4"),
                      Str("out"), Str("internal"), Str("s"), Str("")})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(out.Bytes(), expected);
}

TEST(CModuls, RoundTrip) {
    CModuls list;
    list.Insert(0, MakeModul("a", 2));
    list.Insert(1, MakeModul("b", 0));
    COutFile out;
    list.Save(out);
    CModuls back;
    CInFile in(out.Bytes());
    back.Load(in);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Get(0).ports.GetRowCount(), 2);
    EXPECT_EQ(back.Get(0).ports.GetCell(1, 0), "a_p1");
    EXPECT_EQ(back.Get(1).architecture.ToAnsiString(), "s_b <= '1';");
    COutFile again;
    back.Save(again);
    EXPECT_EQ(again.Bytes(), out.Bytes());
}

// A block is read whole or refused with the byte of the fault, the list left empty; a count
// the rest of the file cannot hold is found before any module is read.
TEST(CModuls, DamagedBlocksAreRefused) {
    COutFile one;
    CModuls src;
    src.Insert(0, MakeModul("a", 1));
    src.Save(one);
    const std::vector<std::uint8_t> whole = one.Bytes();
    // Overwrites the four count bytes at the front, lowest first, and leaves the rest whole:
    // count(-16) begins F0 FF FF FF.
    auto count = [&](std::int32_t n) {
        std::vector<std::uint8_t> b = whole;
        for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(n) >> (8 * i));
        return b;
    };
    // Counted back from the end, where the signals and architecture texts stand: 23 and 11
    // characters, each with 5 more bytes, put it 44 bytes before the end. Adding 4 + 2 skips the
    // length and lands on the g of "signal".
    const std::size_t signals = whole.size() - Str("s_a <= '1';").size() - Str("signal s_a : std_logic;").size();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t at;
    } cases[] = {
        {"count missing", {1, 0}, 0},
        {"huge count", count(0x7FFFFFFF), 0},
        {"two counted, one there", count(2), whole.size()},
        {"negative count", count(-16), 0},
        {"cut inside the module's texts", std::vector<std::uint8_t>(whole.begin(), whole.end() - 3),
         whole.size() - Str("s_a <= '1';").size()},
        {"a zero inside the signals", [&] {
             auto b = whole;
             b[signals + 4 + 2] = 0;
             return b;
         }(),
         signals + 4 + 2},
    };
    for (const Case& c : cases) {
        CModuls list;
        // The list starts with a module in it, so a count of 0 afterwards shows that the failed
        // load emptied it.
        list.Insert(0, SModul());
        CInFile in(c.bytes);
        try {
            list.Load(in);
            ADD_FAILURE() << c.what << ": read";
        } catch (const CFileDamage& e) {
            EXPECT_EQ(e.At(), c.at) << c.what;
        }
        EXPECT_EQ(list.Count(), 0) << c.what;
    }
}

TEST(CModuls, ListOperationsCheckTheirIndexes) {
    CModuls list;
    // Insert and Replace return the number of modules, or 0 when the index is refused. Insert also
    // takes the index just past the end, so the list grows as a, then a c, then a b c, and Replace
    // turns the first into A.
    EXPECT_EQ(list.Insert(1, MakeModul("x", 0)), 0);
    EXPECT_EQ(list.Insert(0, MakeModul("a", 0)), 1);
    EXPECT_EQ(list.Insert(1, MakeModul("c", 0)), 2);
    EXPECT_EQ(list.Insert(1, MakeModul("b", 1)), 3);
    EXPECT_EQ(list.Replace(0, MakeModul("A", 0)), 3);
    EXPECT_EQ(list.Replace(3, MakeModul("x", 0)), 0);
    EXPECT_EQ(list.Replace(-1, MakeModul("x", 0)), 0);
    EXPECT_FALSE(list.Delete(3));
    std::string names;
    for (int i = 0; i < list.Count(); ++i) names += list.Get(i).name.ToAnsiString();
    EXPECT_EQ(names, "Abc");
    EXPECT_TRUE(list.Delete(1));
    EXPECT_EQ(list.Get(1).name.ToAnsiString(), "c");
    SModul none = list.Get(5);  // outside: a new module
    EXPECT_TRUE(none.name.IsEmpty());
    EXPECT_EQ(none.ports.GetName(), "Entity1");
    EXPECT_EQ(none.ports.GetColCount(), 4);
    EXPECT_EQ(none.ports.GetRowCount(), 0);
}
