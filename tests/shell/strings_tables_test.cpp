/*
 * Pins the byte layout in which texts and tables are stored, and how both behave when a file is
 * cut, damaged or full. A text is a four-byte little-endian length, its characters and a closing
 * zero; a table is its name as such a text, a four-byte row count, then its cells row by row as
 * texts. Most cases save into a COutFile in memory and compare its bytes, or feed bytes to a
 * CInFile and read them back. The last cases move tables to and from a ui::Grid, with and without
 * a caption row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Cfile.h"
#include "base/Coptions.h"
#include "base/Cstring.h"
#include "base/Tables.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"

namespace {

std::vector<std::uint8_t> Bytes(const COutFile& f) { return f.Bytes(); }

// Each cell is its row's letter and its column's digit, "a0" to "c4", so a swapped or shifted cell
// shows up. Two characters a cell also keep the offsets easy to compute: 11 bytes of name, 4 of
// count and 15 cells of 7 make 120 bytes.
CTextOfGrid ThreeByFive() {
    CTextOfGrid t("Порты1"_cp, 5);
    for (int r = 0; r < 3; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < 5; ++c) row.push_back(std::string(1, static_cast<char>('a' + r)) + std::to_string(c));
        t.AddRow(row);
    }
    return t;
}

}  // namespace

// The stored names and column counts are the project file's format: files written before must
// keep reading back whole.
TEST(TableSchema, StoredNamesAndColumnCountsAreTheFileFormat) {
    struct Case {
        tables::Spec spec;
        const char* utf8;
        int cols;
    };
    const Case cases[] = {
        {tables::Div::kSpec, "Делители1", 5},  {tables::Ports::kSpec, "Порты1", 7},
        {tables::Uarts::kSpec, "Uarts1", 9},    {tables::Timers::kSpec, "Таймеры1", 5},
        {tables::Ram::kSpec, "ОЗУ1", 5},        {tables::PageNames::kSpec, "Техт1", 1},
        {tables::Filters::kSpec, "Фильтры1", 2}, {tables::Delits::kSpec, "Делители2", 2},
        {tables::Moduls::kSpec, "Модули1", 1},  {tables::ModulPorts::kSpec, "Entity1", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1251::ToUtf8(c.spec.name), c.utf8);
        EXPECT_EQ(c.spec.cols, c.cols) << c.utf8;
        EXPECT_LE(c.spec.cols, CTextOfGrid::kCells) << c.utf8;
    }
    // Checks the raw bytes without going through ToUtf8. The literal is split before the 1 because
    // a hex escape takes every hex digit that follows, and \xF21 would be one escape too large for
    // a char.
    EXPECT_EQ(std::string(tables::PageNames::kSpec.name), "\xD2\xE5\xF5\xF2" "1");  // Cyrillic Т, е, х, т
}

TEST(CString, EmptyTextIsFiveBytesAndReadsBack) {
    COutFile out;
    CString("").Save(out);
    EXPECT_EQ(Bytes(out), (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
    CInFile in(Bytes(out));
    EXPECT_EQ(CString(in).ToAnsiString(), "");
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(CString, TextReadsToItsStoredLength) {
    // The text takes 4 + 3 + 1 = 8 of the nine bytes; the 'n' after it must stay unread for
    // whatever is stored next.
    CInFile in(std::vector<std::uint8_t>{3, 0, 0, 0, 'a', 'b', 'c', 0, 'n'});
    EXPECT_EQ(CString(in).ToAnsiString(), "abc");
    EXPECT_EQ(in.Remaining(), 1u);
}

// A text is read whole, to its stored length, before anything is allocated for it: anything
// else is damage at the byte named.
TEST(CString, ShortOrDamagedReadsAreDamage) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t at;
        const char* text;  // UTF-8, the start of the damage's text
    };
    // Damage to the length or the ending is reported at the text's first byte, 0. Only the inner
    // zero has its own place: 4 length bytes and the 'a' put it at byte 5. In "terminator missing"
    // both characters are there, but a length of 2 needs three more bytes and only two remain.
    const Case cases[] = {
        {"length cut", {1, 0}, 0, "текст на байте 0 обрывается"},
        {"text cut", {4, 0, 0, 0, 'a', 'b'}, 0, "длина текста 4 на байте 0 больше, чем осталось в файле (2 байт)"},
        {"terminator missing", {2, 0, 0, 0, 'a', 'b'}, 0, "длина текста 2"},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 0}, 0, "длина текста -1 на байте 0 меньше нуля"},
        {"huge length", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, 0, "длина текста 2147483647"},
        {"a zero inside", {3, 0, 0, 0, 'a', 0, 'c', 0}, 5, "ноль внутри текста длиной 3 на байте 5"},
        {"no zero at its end", {2, 0, 0, 0, 'a', 'b', 'c'}, 0, "текст длиной 2 на байте 0 не кончается нулём"},
    };
    for (const auto& c : cases) {
        CInFile in(c.bytes);
        try {
            CString s(in);
            ADD_FAILURE() << c.what << ": read";
        } catch (const CFileDamage& e) {
            EXPECT_EQ(e.At(), c.at) << c.what;
            // rfind from position 0 gives 0 only when the message starts with the expected text,
            // so a case may name just the beginning.
            EXPECT_EQ(cp1251::ToUtf8(e.What()).rfind(c.text, 0), 0u) << c.what << ": " << cp1251::ToUtf8(e.What());
        }
    }
}

// What a text holds after a zero is no part of it as stored: the file gets what reads back.
TEST(CString, SavesTheTextUpToItsFirstZero) {
    COutFile out;
    // The explicit length 4 carries the zero and the 'c' into the string; built from the bare
    // literal it would already end at "ab".
    CString(std::string("ab\0c", 4)).Save(out);
    EXPECT_EQ(Bytes(out), (std::vector<std::uint8_t>{2, 0, 0, 0, 'a', 'b', 0}));
}

TEST(CString, ShortWriteThrows) {
    COutFile out;
    // "abc" needs 8 bytes: a limit of 6 breaks off behind the length, the limit of 2 below inside
    // it.
    out.SetLimit(6);
    EXPECT_THROW(CString("abc").Save(out), CError);
    COutFile out2;
    out2.SetLimit(2);
    EXPECT_THROW(CString("abc").Save(out2), CError);
}

TEST(CString, CopiesAreIndependent) {
    CString a("один"_cp);
    CString b = a;
    b = CString("два"_cp);
    const CString& same = a;  // a self-assignment, through a reference so no compiler flags it
    a = same;
    EXPECT_EQ(a.ToAnsiString(), "один"_cp);
    EXPECT_EQ(b.ToAnsiString(), "два"_cp);
}

TEST(Abs, ValuesIncludingMostNegative) {
    EXPECT_EQ(Abs(-7), 7);
    EXPECT_EQ(Abs(7), 7);
    EXPECT_EQ(Abs(0), 0);
    // The positive counterpart does not fit in 32 bits, so the value must come back unchanged,
    // still negative.
    EXPECT_EQ(Abs(INT32_MIN), INT32_MIN);
}

TEST(CTextOfGrid, ThreeRowsOfFiveRoundTrip) {
    COutFile out;
    ASSERT_TRUE(ThreeByFive().Save(out));
    // name (4 + 6 + 1), count (4), fifteen two-letter cells (4 + 2 + 1 each)
    EXPECT_EQ(out.Bytes().size(), 11u + 4u + 15u * 7u);
    CInFile in(out.Bytes());
    CTextOfGrid back("Порты1"_cp, 5, in);
    ASSERT_EQ(back.GetRowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(back.GetCell(r, c), ThreeByFive().GetCell(r, c));
    EXPECT_EQ(in.Remaining(), 0u);
}

// A table is read whole or refused, the damage naming the table, the row and column, and the
// byte; a row count the rest of the file cannot hold is found before anything is allocated.
TEST(CTextOfGrid, DamagedTablesAreRefused) {
    COutFile three;
    ThreeByFive().Save(three);
    const std::vector<std::uint8_t> whole = three.Bytes();
    const std::size_t count = 4 + 6 + 1;  // behind the name
    // Cuts the saved table to size bytes and writes rows over its count, lowest byte first. When
    // the cut leaves fewer than the count's four bytes, rows is ignored, as in with(count + 1, 3).
    auto with = [&](std::size_t size, std::int32_t rows) {
        std::vector<std::uint8_t> b(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        if (b.size() >= count + 4)
            for (int i = 0; i < 4; ++i) b[count + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(rows) >> (8 * i));
        return b;
    };
    // This name is also six bytes long in CP1251 and the column count is the same, so only the
    // name's characters can give the mismatch away.
    CTextOfGrid uarts("Uarts1", 5);
    uarts.AddRow({"x"});
    COutFile other;
    uarts.Save(other);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t at;
        const char* text;  // UTF-8
    };
    // The 105 bytes behind the count hold at most 4 rows, since a row of five empty cells still
    // takes 5 * 5 = 25. Cut by 10, the file has 95 left, so a count of 3 passes that check and the
    // read fails later: row three starts at 15 + 70 = 85, its fourth cell at 85 + 21 = 106, which
    // is 120 - 14. Rows and columns in the messages count from 1.
    const Case cases[] = {
        {"another table's name", other.Bytes(), 0, "таблица 'Порты1': на байте 0 стоит другое имя: 'Uarts1'"},
        {"name cut", {6, 0}, 0, "таблица 'Порты1': текст на байте 0 обрывается"},
        {"row count cut", with(count + 1, 3), count, "таблица 'Порты1': число строк на байте 11 обрывается"},
        {"negative row count", with(whole.size(), -1), count, "таблица 'Порты1': число строк -1 на байте 11 меньше нуля"},
        {"more rows than the file holds", with(whole.size(), 0x7FFFFFFF), count,
         "таблица 'Порты1': число строк 2147483647 на байте 11, а в оставшихся 105 байт умещается не больше 4"},
        {"ends inside the third row", with(whole.size() - 10, 3), whole.size() - 14,
         "таблица 'Порты1', строка 3, столбец 4: длина текста 2"},
    };
    for (const auto& c : cases) {
        CInFile in(c.bytes);
        try {
            CTextOfGrid t("Порты1"_cp, 5, in);
            ADD_FAILURE() << c.what << ": read";
        } catch (const CFileDamage& e) {
            EXPECT_EQ(e.At(), c.at) << c.what;
            EXPECT_EQ(cp1251::ToUtf8(e.What()).rfind(c.text, 0), 0u) << c.what << ": " << cp1251::ToUtf8(e.What());
        }
    }
}

TEST(CTextOfGrid, ShortWritesOfCountOrCellGiveFalse) {
    COutFile out;
    // The outcome depends on where the space runs out. 12 bytes hold the name but not the count,
    // and 30 end inside the third cell, which starts at 29: both give false. 3 bytes cut the name
    // itself, and that throws.
    out.SetLimit(12);
    EXPECT_FALSE(ThreeByFive().Save(out));
    COutFile out2;
    out2.SetLimit(30);
    EXPECT_FALSE(ThreeByFive().Save(out2));
    COutFile out3;
    out3.SetLimit(3);
    EXPECT_THROW(ThreeByFive().Save(out3), CError);
}

TEST(CTextOfGrid, HeaderOnlyGridGivesEmptyTableAndStaysHeaderOnly) {
    ui::Grid g(5, 1);
    g.SetCell(0, 0, "Имя"_cp);
    CTextOfGrid t("Порты1"_cp, g, true);
    EXPECT_EQ(t.GetRowCount(), 0);
    EXPECT_EQ(t.GetColCount(), 5);
    // With no data rows the grid keeps its caption row, but as an ordinary row: the fixed row
    // count becomes 0.
    t.ToGrid(g, true);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
    EXPECT_EQ(g.Cell(0, 0), "Имя"_cp);
}

TEST(CTextOfGrid, FourRowsIntoGridWithHeaderKeepCaptions) {
    ui::Grid g(7, 1);
    g.SetCell(1, 0, "caption");
    CTextOfGrid t("Порты1"_cp, 5);
    for (int i = 0; i < 4; ++i) t.AddRow({std::to_string(i), "b"});
    // Table row r lands in grid row r + 1 below the captions, so "3" is found in grid row 4. The
    // grid takes column then row, the table's GetCell row then column.
    t.ToGrid(g, true);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Cell(1, 0), "caption");
    EXPECT_EQ(g.Cell(0, 4), "3");
    EXPECT_EQ(g.Cell(6, 4), "");  // beyond the table's columns: empty
}

TEST(CTextOfGrid, EmptyTableWithoutHeaderLeavesTheOneRowAlone) {
    ui::Grid g(2, 3, 0);
    g.SetCell(0, 0, "kept");
    // The grid shrinks from three rows to one, not to none, and that row's old text is not
    // cleared.
    CTextOfGrid("Техт1"_cp, 1).ToGrid(g, false);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.Cell(0, 0), "kept");
}

TEST(CTextOfGrid, TakenFromGridWithoutHeaderIncludesRowZero) {
    ui::Grid g(2, 2, 0);
    g.SetCell(0, 0, "a");
    g.SetCell(1, 1, "d");
    CTextOfGrid t("x", g, false);
    ASSERT_EQ(t.GetRowCount(), 2);
    EXPECT_EQ(t.GetCell(0, 0), "a");
    EXPECT_EQ(t.GetCell(1, 1), "d");
}
