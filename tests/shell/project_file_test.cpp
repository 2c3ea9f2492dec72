/*
 * Checks that a project saved in the .tvr format opens again and saves to the same bytes, and that
 * a refused file or save changes nothing. Str, I32 and Append build expected bytes by hand, while
 * FullProject gives a well-filled project to start from. The tests of refusals load into the
 * project that Marked makes and then ask IsMarked whether it survived. Error messages come back in
 * CP1251, so they are turned into UTF-8 or compared with _cp literals.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/Cfile.h"
#include "shell/Cproject.h"
#include "support/OpenProperty.h"
#include "support/ProjectBuilder.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A stored text is a four-byte little-endian length, the characters, and a zero that the length
// does not count: "f1" gives 02 00 00 00 66 31 00. Just the low length byte is filled in, so s
// must stay under 256 bytes.
Bytes Str(std::string_view s) {
    Bytes b = {static_cast<std::uint8_t>(s.size()), 0, 0, 0};
    for (char c : s) b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0);
    return b;
}
// Lowest byte first. Going through an unsigned type keeps the shifts plain for negative numbers
// too: 1 gives 01 00 00 00 and -1 gives FF FF FF FF.
Bytes I32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}
void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }
// Offset of the last occurrence of a stored text.
std::size_t FindLast(const Bytes& hay, std::string_view text) {
    // The needle carries its length and closing zero, so a longer text that merely contains these
    // characters does not match. The offset found is that of the length field, not of the first
    // character.
    Bytes needle = Str(text);
    auto it = std::find_end(hay.begin(), hay.end(), needle.begin(), needle.end());
    EXPECT_NE(it, hay.end()) << "no stored text of length " << text.size();
    return static_cast<std::size_t>(it - hay.begin());
}

std::string TempDir() { return tvrtest::FreshTempDir("tvr-project").string(); }
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The divider rows begin with f1 and f2, and the filter, the UART row and the timer row use those
// same names. One page has two lines with Cyrillic letters and the other is empty, so both kinds
// go through the byte comparison.
tvrtest::ProjectBuilder FullProject() {
    tvrtest::ProjectBuilder b;
    SFilter f;
    f.SetName("flt");
    f.SetFreq("f1");
    f.size = 3;
    f.a[1] = -0.5;
    f.b[0] = 0.25;
    f.samples[2][9999] = 1234;
    SModul m;
    m.name = "lcd";
    m.ports.AddRow({"d", "4", "out", "internal"});
    m.signals = "signal s : std_logic;";
    m.architecture = "s <= '1';";
    b.Options(COptions({{COptions::kChip, 2},
                        {COptions::kSign, 1},
                        {COptions::kDataWidth, 16},
                        {COptions::kDataStackDepth, 20},
                        {COptions::kReturnStackDepth, 12}}))
        .Clock("50000000")
        .Dividers({{"f1", "1000", "", "", ""}, {"f2", "10", "", "", ""}})
        .Ports({{"led", "8", "out", "", "", "", ""}})
        .Uarts({{"u", "8", "f1", "", "", "", "", "", ""}})
        .Timers({{"t", "16", "f2", "", ""}})
        .Ram({{"1", "x", "1", "variable", "0"}, {"2", "c", "2", "const", "1 2"}})
        .Page("main"_cp, ": main x @ DROP ;\n\\ второй"_cp)
        .Page("lib", "")
        .Spare(0x5A)
        .Filter(f)
        .Delits({{"dv", "dv1 ! dv2 ! dv @"}})
        .Modul(m);
    return b;
}

// The clock and the port row differ from those of a new project and of FullProject, so a load that
// replaced or cleared them on its way to failing is noticed.
CProject Marked() {
    CProject p;
    p.clock = "keep";
    p.portsTable.AddRow({"old", "1", "", "", "", "", ""});
    return p;
}
bool IsMarked(const CProject& p) { return p.clock == "keep" && p.portsTable.GetCell(0, 0) == "old"; }

}  // namespace

TEST(ProjectFile, NewProjectWritesTheBlocksInOrder) {
    COutFile out;
    CProject().Save(out);

    Bytes expected;
    COutFile opts;
    COptions().Save(opts);
    // The options block is taken from COptions itself, so this test fixes where the block stands,
    // not its layout; offsets inside it are pinned by OptionsOutsideTheDialogsRangesAreRefused.
    Append(expected, opts.Bytes());
    Append(expected, Str(""));  // processor clock
    for (const char* name : {"Делители1"_cp, "Порты1"_cp, "Uarts1", "Таймеры1"_cp, "ОЗУ1"_cp}) {
        Append(expected, Str(name));
        Append(expected, I32(0));
    }
    // The page names form a table of their own, one row per page, stored before the pages. Its row
    // count and the page count below must agree, or SaveProject refuses the project.
    Append(expected, Str("Техт1"_cp));
    Append(expected, I32(1));
    Append(expected, Str(""));  // the one page's empty name
    Append(expected, I32(1));   // page count
    Append(expected, I32(1));   // its one blank line
    // A page line is a bare run of 200 characters padded with blanks, with neither a length nor a
    // closing zero.
    expected.insert(expected.end(), 200, ' ');
    expected.push_back(0);  // spare byte
    for (const char* name : {"Фильтры1"_cp, "Делители2"_cp}) {
        Append(expected, Str(name));
        Append(expected, I32(0));
    }
    Append(expected, I32(0));  // filters
    Append(expected, Str("Модули1"_cp));
    Append(expected, I32(0));
    Append(expected, I32(0));  // modules
    EXPECT_EQ(out.Bytes(), expected);
}

TEST(ProjectFile, FullProjectRoundTripIsByteForByte) {
    std::string dir = TempDir();
    auto b = FullProject();
    Bytes bytes = b.Bytes();
    std::string path = dir + "/proj.tvr";
    ASSERT_TRUE(b.Write(path));
    EXPECT_EQ(ReadFile(path), bytes);

    CProject p;
    std::string error;
    ASSERT_TRUE(LoadProject(path, p, error)) << error;
    EXPECT_EQ(p.options.GetChip(), 2);
    EXPECT_EQ(p.options.GetReturnStackDepth(), 12);
    EXPECT_EQ(p.clock, "50000000");
    EXPECT_EQ(p.divTable.GetRowCount(), 2);
    EXPECT_EQ(p.ramTable.GetCell(1, 4), "1 2");
    EXPECT_EQ(p.uartsTable.GetCell(0, 2), "f1");
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(p.pageNames.GetCell(0, 0), "main"_cp);
    EXPECT_EQ(p.pages[0].GetText().substr(0, 17), ": main x @ DROP ;");
    // GetText puts one separator after each 200-column line, so the second line starts at 201 and
    // two lines make 2 * 201 = 402 characters.
    EXPECT_EQ(p.pages[0].GetText().substr(201, 8), "\\ второй"_cp);
    EXPECT_EQ(p.pages[0].GetText().size(), 402u);
    EXPECT_EQ(p.spare, 0x5A);
    ASSERT_EQ(p.filters.GetCount(), 1);
    EXPECT_EQ(p.filters.Get(0).GetFreq(), "f1");
    EXPECT_EQ(p.filters.Get(0).samples[2][9999], 1234);
    EXPECT_EQ(p.delitsTable.GetCell(0, 1), "dv1 ! dv2 ! dv @");
    ASSERT_EQ(p.moduls.Count(), 1);
    EXPECT_EQ(p.moduls.Get(0).ports.GetCell(0, 3), "internal");

    // Saving what was loaded compares the whole file, so it also covers the fields that the checks
    // above do not name, such as the timers and the module's signals.
    ASSERT_TRUE(SaveProject(dir + "/again.tvr", p, error)) << error;
    EXPECT_EQ(ReadFile(dir + "/again.tvr"), bytes);
}

TEST(ProjectFile, FileWithoutPagesGetsOneEmptyPage) {
    CProject src;
    // The names go with the pages, as the two counts must agree for the file to open.
    src.pages.clear();
    src.pageNames.Clear();
    COutFile out;
    src.Save(out);
    CProject p = Marked();
    std::string error;
    CInFile in(out.Bytes());
    ASSERT_TRUE(LoadProject(in, p, error)) << error;
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(p.pages[0].LineCount(), 1);
    EXPECT_EQ(p.pageNames.GetRowCount(), 1);  // its name row, so that the project saves whole
    EXPECT_EQ(p.clock, "");
    EXPECT_EQ(tvrtest::CheckOpenWholeOrNot(out.Bytes()), "");
}

// A table stored under another name (as an older project might) is damage, as its rows would
// be read as the blocks after it: no stored file opens through it.
TEST(ProjectFile, ATableUnderAnotherNameIsDamage) {
    CProject src;
    src.modulsTable = CTextOfGrid("Модули2"_cp, 1);
    COutFile out;
    src.Save(out);
    const Bytes b = out.Bytes();
    CProject p = Marked();
    std::string error;
    CInFile in(b);
    ASSERT_FALSE(LoadProject(in, p, error));
    EXPECT_EQ(cp1251::ToUtf8(error), "Файл проекта повреждён или обрезан: таблица 'Модули1': на байте " +
                                         std::to_string(FindLast(b, "Модули2"_cp)) + " стоит другое имя: 'Модули2'.");
    EXPECT_TRUE(IsMarked(p));
}

// Every sample project opens and, saved again, gives its file byte for byte.
TEST(ProjectFile, TheCorpusOpensAndRoundTripsByteForByte) {
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(TVR_TESTS_DIR) + "/corpus")) {
        if (e.path().extension() != ".tvr") continue;
        ++files;
        const Bytes bytes = ReadFile(e.path().string());
        CProject p;
        std::string error;
        CInFile in(bytes);
        ASSERT_TRUE(LoadProject(in, p, error)) << e.path() << ": " << cp1251::ToUtf8(error);
        COutFile out;
        p.Save(out);
        EXPECT_EQ(out.Bytes(), bytes) << e.path();
    }
    // Without this the test would pass on an empty folder, or if the extension filter matched
    // nothing.
    EXPECT_GT(files, 40);
}

// Paths that are no readable project file: the open error's first line, and a reason.
TEST(ProjectFile, WhatCannotBeReadGetsTheOpenError) {
    const std::string dir = TempDir();
    const std::string big = dir + "/big.tvr";
    // The comma creates the empty file and then yields its path to resize_file, which extends it
    // to one byte over the limit. The stream has written nothing, so closing it leaves that size
    // alone.
    std::filesystem::resize_file((std::ofstream(big), big), CInFile::kMaxBytes + 1);  // sparse
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing", dir + "/missing.tvr", "Нет файла"},
        {"a folder", dir, "это папка"},
        {"a read error", "/proc/self/mem", "Ошибка чтения"},
        {"too large", big, "больше 256 МБ"},
    };
    // /proc/self/mem opens but fails when read from offset 0, as nothing is mapped there, which
    // gives a read error without a faulty disk.
    for (const Case& c : cases) {
        CProject p = Marked();
        std::string error;
        EXPECT_FALSE(LoadProject(c.path, p, error)) << c.what;
        EXPECT_EQ(error.rfind("Не могу открыть файл.\n"_cp, 0), 0u) << c.what;
        EXPECT_NE(error.find(cp1251::FromUtf8Lossy(c.reason)), std::string::npos) << c.what;
        EXPECT_TRUE(IsMarked(p)) << c.what;
    }
    // One byte less is read (and then found damaged, being zeros).
    std::filesystem::resize_file(big, CInFile::kMaxBytes);
    // The limit is inclusive. Load is called by itself here, because LoadProject would go on to
    // parse the zeros and refuse them.
    CInFile in;
    std::string reason;
    ASSERT_TRUE(CInFile::Load(big, in, reason)) << reason;
    EXPECT_EQ(in.Size(), CInFile::kMaxBytes);
}

// A file of zeros is no project, whatever its size: its options are none a dialog writes.
TEST(ProjectFile, AFileOfZerosIsDamaged) {
    // Chip 0 and sign 0 are allowed values, so the first setting out of range is the width at byte
    // 5. Both sizes give the same message, since that fault lies at the start of the file.
    for (std::size_t size : {std::size_t{5000}, std::size_t{1} << 20}) {
        CProject p = Marked();
        std::string error;
        CInFile in(Bytes(size, 0));
        EXPECT_FALSE(LoadProject(in, p, error)) << size;
        EXPECT_EQ(cp1251::ToUtf8(error), "Файл проекта повреждён или обрезан: параметр процессора 'разрядность' 0 на "
                                         "байте 5, а бывает от 1 до 32.");
        EXPECT_TRUE(IsMarked(p));
    }
}

TEST(ProjectFile, OpenAndSaveFailuresLeaveWhatThereWas) {
    std::string dir = TempDir();
    std::string error;
    CProject p = Marked();
    EXPECT_FALSE(LoadProject(dir + "/missing.tvr", p, error));
    EXPECT_EQ(error.rfind("Не могу открыть файл."_cp, 0), 0u);
    EXPECT_TRUE(IsMarked(p));

    std::string path = dir + "/old.tvr";
    { std::ofstream(path, std::ios::binary) << "old contents"; }
    // The disk is full half-way through the new file.
    const COutFile::SysCalls previous = COutFile::SetSysCalls(
        {[](int, const void*, std::size_t) -> ssize_t { return errno = ENOSPC, -1; }, ::fsync, ::close, ::rename});
    EXPECT_FALSE(SaveProject(path, FullProject().Project(), error));
    // EXPECT lets the test go on after a mismatch, so the earlier calls come back in either case.
    // Left in place, the failing write could hide the reason of the save into a missing folder
    // below.
    COutFile::SetSysCalls(previous);
    EXPECT_EQ(error.rfind("Не могу сохранить информацию."_cp, 0), 0u);
    Bytes old = ReadFile(path);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old contents");

    EXPECT_FALSE(SaveProject(dir + "/no/such/dir/p.tvr", p, error));
}

// The options dialog keeps every setting in its range, so a file holding another is damaged:
// it is refused with the damaged-file message, which names the setting, and the project that
// was open stays as it was. Each setting at its limits and past them.
TEST(ProjectFile, OptionsOutsideTheDialogsRangesAreRefused) {
    struct Case {
        std::int32_t chip, sign, width, dataDepth, returnDepth;
        const char* fault;  // "" when the file opens
    };
    // Each refused row has one value out of range, so the message can name just that one. The
    // offsets show the stored widths: chip takes bytes 0 to 3, sign byte 4 alone, width bytes 5 to
    // 8. The width 4097 is 0x1001, whose low byte is 1, so a check of one byte would let it
    // through.
    const Case cases[] = {
        {0, 0, 1, 4, 4, ""},
        {2, 1, 32, 100, 100, ""},
        {-1, 0, 8, 8, 8, "'Микросхема' -1 на байте 0, а бывает от 0 до 2"},
        {3, 0, 8, 8, 8, "'Микросхема' 3 на байте 0, а бывает от 0 до 2"},
        {7, 0, 8, 8, 8, "'Микросхема' 7 на байте 0, а бывает от 0 до 2"},
        {0, 2, 8, 8, 8, "'знак' 2 на байте 4, а бывает от 0 до 1"},
        {0, 0, 0, 8, 8, "'разрядность' 0 на байте 5, а бывает от 1 до 32"},
        {0, 0, 33, 8, 8, "'разрядность' 33 на байте 5, а бывает от 1 до 32"},
        {0, 0, 64, 8, 8, "'разрядность' 64 на байте 5, а бывает от 1 до 32"},
        {0, 0, 4097, 8, 8, "'разрядность' 4097 на байте 5, а бывает от 1 до 32"},
        {0, 0, INT32_MIN, 8, 8, "'разрядность' -2147483648 на байте 5, а бывает от 1 до 32"},
        {0, 0, INT32_MAX, 8, 8, "'разрядность' 2147483647 на байте 5, а бывает от 1 до 32"},
        {0, 0, 8, 3, 8, "'Стек данных' 3 на байте 9, а бывает от 4 до 100"},
        {0, 0, 8, 101, 8, "'Стек данных' 101 на байте 9, а бывает от 4 до 100"},
        {0, 0, 8, 1000, 8, "'Стек данных' 1000 на байте 9, а бывает от 4 до 100"},
        {0, 0, 8, 8, 0, "'Стек возвратов' 0 на байте 13, а бывает от 4 до 100"},
        {0, 0, 8, 8, 101, "'Стек возвратов' 101 на байте 13, а бывает от 4 до 100"},
    };
    for (const Case& c : cases) {
        tvrtest::ProjectBuilder b = FullProject();
        b.Options(COptions({{COptions::kChip, c.chip},
                            {COptions::kSign, c.sign},
                            {COptions::kDataWidth, c.width},
                            {COptions::kDataStackDepth, c.dataDepth},
                            {COptions::kReturnStackDepth, c.returnDepth}}));
        // The bytes come from the builder, not through SaveProject, which turns down a project
        // whose file would not open again.
        CInFile in(b.Bytes());
        CProject p = Marked();
        std::string error;
        const bool ok = LoadProject(in, p, error);
        SCOPED_TRACE(c.fault);
        // An empty fault marks a row at the limits. Such a load replaces the marked project, so
        // the loop must go on before IsMarked is asked.
        if (*c.fault == '\0') {
            EXPECT_TRUE(ok) << cp1251::ToUtf8(error);
            EXPECT_EQ(p.options.GetDataWidth(), c.width);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(cp1251::ToUtf8(error),
                  std::string("Файл проекта повреждён или обрезан: параметр процессора ") + c.fault + ".");
        EXPECT_TRUE(IsMarked(p));
    }
}

// What is saved opens again: a project beyond the open's old limit of 32 MiB (about 167,000
// lines) saves and opens whole.
TEST(ProjectFile, AProjectOverTheOldLimitSavesAndOpens) {
    constexpr std::size_t kOldLimit = std::size_t{32} << 20;
    // Each line takes 200 bytes in the file, so this page alone is 170000 * 200 = 34,000,000 bytes
    // against an old limit of 33,554,432.
    constexpr int kLines = 170000;
    std::string text;
    for (int i = 0; i < kLines; ++i) text += ": W" + std::to_string(i) + " 1+ ;\n";
    tvrtest::ProjectBuilder b = FullProject();
    b.Page("big", text);
    const std::string path = TempDir() + "/big.tvr";
    std::string error;
    ASSERT_TRUE(SaveProject(path, b.Project(), error)) << cp1251::ToUtf8(error);
    EXPECT_GT(std::filesystem::file_size(path), kOldLimit);
    CProject p;
    ASSERT_TRUE(LoadProject(path, p, error)) << cp1251::ToUtf8(error);
    ASSERT_EQ(p.pages.size(), 3u);
    EXPECT_EQ(p.pages[2].LineCount(), kLines);
    EXPECT_EQ(p.pages[2].GetLine(kLines - 1).GetText().substr(0, 13), ": W169999 1+ ");
    EXPECT_TRUE(tvrtest::ProjectBlocks(p) == tvrtest::ProjectBlocks(b.Project()));
}

// A project whose file would be larger than the open reads, or that it would refuse, is not
// written: the file that was there stays, and the message says why.
TEST(ProjectFile, ASaveTheOpenCouldNotReadIsRefused) {
    const std::string path = TempDir() + "/old.tvr";
    { std::ofstream(path, std::ios::binary) << "old contents"; }
    const Bytes bytes = FullProject().Bytes();
    std::string error;
    // The last argument replaces the size limit, so one byte less than the file needs brings the
    // refusal without a huge project.
    EXPECT_FALSE(SaveProject(path, FullProject().Project(), error, bytes.size() - 1));
    EXPECT_EQ(cp1251::ToUtf8(error), "Не могу сохранить информацию.\nПроект занял бы " + std::to_string(bytes.size()) +
                                         " байт, а открыть можно файл не больше " + std::to_string(bytes.size() - 1) +
                                         " байт; файл на диске остался как был.");
    const Bytes old = ReadFile(path);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old contents");
    // Nor one the open would refuse: parts that disagree are a fault of the program.
    tvrtest::ProjectBuilder b = FullProject();
    // Three names now stand against two pages, main and lib, which is why the message gives 2 as
    // the page count.
    b.Project().pageNames.AddRow({"stray"});
    EXPECT_FALSE(SaveProject(path, b.Project(), error));
    EXPECT_EQ(cp1251::ToUtf8(error).rfind("Не могу сохранить информацию.\nФайл проекта не открылся бы: страницы: "
                                          "число страниц 2 на байте ", 0), 0u) << cp1251::ToUtf8(error);
    EXPECT_EQ(cp1251::ToUtf8(error.substr(error.rfind('\n') + 1)), "Файл на диске остался как был.");
    EXPECT_EQ(ReadFile(path), old);
    // A limit equal to the file's size is enough, and the same path is now replaced, so the
    // refusals above came from the limit and the project, not from the path.
    EXPECT_TRUE(SaveProject(path, FullProject().Project(), error, bytes.size()));
    EXPECT_EQ(ReadFile(path), bytes);
}
