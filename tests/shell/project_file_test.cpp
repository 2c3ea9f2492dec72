#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "shell/Cfile.h"
#include "shell/Cproject.h"
#include "support/ProjectBuilder.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Str(std::string_view s) {
    Bytes b = {static_cast<std::uint8_t>(s.size()), 0, 0, 0};
    for (char c : s) b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0);
    return b;
}
Bytes I32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}
void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }
void Put(Bytes& b, std::size_t off, std::int32_t v) {
    Bytes x = I32(v);
    std::copy(x.begin(), x.end(), b.begin() + static_cast<std::ptrdiff_t>(off));
}
// Offset of the last occurrence of a stored text.
std::size_t FindLast(const Bytes& hay, std::string_view text) {
    Bytes needle = Str(text);
    auto it = std::find_end(hay.begin(), hay.end(), needle.begin(), needle.end());
    EXPECT_NE(it, hay.end()) << "no stored text of length " << text.size();
    return static_cast<std::size_t>(it - hay.begin());
}
std::size_t After(const Bytes& hay, std::string_view text) { return FindLast(hay, text) + Str(text).size(); }

std::string TempDir() { return tvrtest::FreshTempDir("tvr-project").string(); }
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
    b.Options(COptions(2, 1, 16, 20, 12))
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
    Append(expected, opts.Bytes());
    Append(expected, Str(""));  // processor clock
    for (const char* name : {"Делители1"_cp, "Порты1"_cp, "Uarts1", "Таймеры1"_cp, "ОЗУ1"_cp}) {
        Append(expected, Str(name));
        Append(expected, I32(0));
    }
    Append(expected, Str("Техт1"_cp));
    Append(expected, I32(1));
    Append(expected, Str(""));  // the one page's empty name
    Append(expected, I32(1));   // page count
    Append(expected, I32(1));   // its one blank line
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
    EXPECT_EQ(p.pages[0].GetText().substr(201, 8), "\\ второй"_cp);
    EXPECT_EQ(p.pages[0].GetText().size(), 402u);
    EXPECT_EQ(p.spare, 0x5A);
    ASSERT_EQ(p.filters.GetCount(), 1);
    EXPECT_EQ(p.filters.Get(0).GetFreq(), "f1");
    EXPECT_EQ(p.filters.Get(0).samples[2][9999], 1234);
    EXPECT_EQ(p.delitsTable.GetCell(0, 1), "dv1 ! dv2 ! dv @");
    ASSERT_EQ(p.moduls.Count(), 1);
    EXPECT_EQ(p.moduls.Get(0).ports.GetCell(0, 3), "internal");

    ASSERT_TRUE(SaveProject(dir + "/again.tvr", p, error)) << error;
    EXPECT_EQ(ReadFile(dir + "/again.tvr"), bytes);
}

TEST(ProjectFile, FileWithoutPagesGetsOneEmptyPage) {
    CProject src;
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
    EXPECT_EQ(p.clock, "");
}

// Every cut of the file fails without touching the project there was, but for the cuts
// after the name of the table "Модули1" and before the first module's data, which open with
// an empty module list.
TEST(ProjectFile, CutAnywhereLoadsWithoutCrashOrLeavesTheProjectAsItWas) {
    Bytes bytes = FullProject().Bytes();
    const std::size_t modulsName = FindLast(bytes, "Модули1"_cp);
    const std::size_t modulsRows = After(bytes, "Модули1"_cp);
    const std::size_t modulsCount = modulsRows + 4 + Str("lcd").size();
    const std::size_t filterStart = modulsName - SFilter::kRecordBytes;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        if (cut > filterStart + 64 && cut + 64 < modulsName)  // inside the record: a sample
            cut = std::min(cut + 4093, modulsName - 64);
        CProject p = Marked();
        std::string error;
        CInFile in(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        bool ok = LoadProject(in, p, error);
        bool expectOk = cut == bytes.size() || (cut >= modulsRows && cut < modulsCount + 4);
        ASSERT_EQ(ok, expectOk) << "cut at " << cut << " of " << bytes.size();
        if (!ok) {
            ASSERT_TRUE(IsMarked(p)) << "cut at " << cut;
            ASSERT_FALSE(error.empty());
        } else if (cut < bytes.size()) {
            ASSERT_EQ(p.moduls.Count(), 0);
            ASSERT_EQ(p.filters.GetCount(), 1);
            ASSERT_EQ(p.pages.size(), 2u);
        }
    }
}

// Damaged counts and lengths: never a crash, never more elements than the file can hold.
TEST(ProjectFile, DamagedCountsAreBoundedByTheFile) {
    const Bytes base = FullProject().Bytes();
    const std::size_t clock = COptions::kFileBytes;
    const std::size_t portsRows = After(base, "Порты1"_cp);
    const std::size_t pageCount = After(base, "Техт1"_cp) + 4 + Str("main"_cp).size() + Str("lib").size();
    const std::size_t lineCount = pageCount + 4;
    const std::size_t filterCount = After(base, "Делители2"_cp) + 4 + Str("dv").size() + Str("dv1 ! dv2 ! dv @").size();
    const std::size_t modulCount = After(base, "Модули1"_cp) + 4 + Str("lcd").size();
    ASSERT_EQ(base[lineCount], 2);  // the first page has two lines
    ASSERT_EQ(base[filterCount], 1);
    ASSERT_EQ(base[modulCount], 1);

    struct Case {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    } cases[] = {
        {"clock length huge", clock, 0x7FFFFFFF},
        {"clock length negative", clock, -2},
        {"port rows huge", portsRows, 0x7FFFFFFF},
        {"port rows negative", portsRows, -1},
        {"page count huge", pageCount, 0x7FFFFFFF},
        {"page count negative", pageCount, -100},
        {"line count huge", lineCount, 0x7FFFFFFF},
        {"line count negative", lineCount, -1},
        {"filter count huge", filterCount, 0x7FFFFFFF},
        {"filter count negative", filterCount, INT32_MIN},
        {"module count huge", modulCount, 0x7FFFFFFF},
        {"module count negative", modulCount, -3},
    };
    for (const auto& c : cases) {
        Bytes b = base;
        Put(b, c.offset, c.value);
        {  // the parts read stay within what the file holds
            CProject p;
            CInFile in(b);
            try {
                p.Load(in);
            } catch (const CError&) {
            }
            std::size_t n = b.size();
            EXPECT_LE(p.pages.size(), n / 4) << c.what;
            for (const auto& page : p.pages) EXPECT_LE(static_cast<std::size_t>(page.LineCount()), n / 200 + 1) << c.what;
            for (const CTextOfGrid* t : {&p.divTable, &p.portsTable, &p.uartsTable, &p.timersTable, &p.ramTable,
                                         &p.pageNames, &p.filtersTable, &p.delitsTable, &p.modulsTable})
                EXPECT_LE(static_cast<std::size_t>(t->GetRowCount()), n / 5) << c.what;
            EXPECT_LE(p.filters.GetCount(), 1) << c.what;
            EXPECT_LE(p.moduls.Count(), 1) << c.what;
        }
        CProject p = Marked();
        std::string error;
        CInFile in(b);
        if (!LoadProject(in, p, error)) {
            EXPECT_TRUE(IsMarked(p)) << c.what;
            EXPECT_FALSE(error.empty()) << c.what;
        } else {
            EXPECT_FALSE(p.pages.empty()) << c.what;
        }
    }
}

TEST(ProjectFile, WrongTableName) {
    {  // "Модули1" misnamed in a project without modules: the table is empty, its row count
       // is then read as the module count (0), and the project opens
        CProject src;
        src.modulsTable = CTextOfGrid("Модули2"_cp, 1);
        src.clock = "1";
        COutFile out;
        src.Save(out);
        CProject p = Marked();
        std::string error;
        CInFile in(out.Bytes());
        ASSERT_TRUE(LoadProject(in, p, error)) << error;
        EXPECT_EQ(p.modulsTable.GetName(), "Модули1"_cp);
        EXPECT_EQ(p.modulsTable.GetRowCount(), 0);
        EXPECT_EQ(p.moduls.Count(), 0);
        EXPECT_EQ(p.clock, "1");
    }
    {  // "Порты1" misnamed in a full project: what follows is read from the wrong place
        Bytes b = FullProject().Bytes();
        std::size_t at = FindLast(b, "Порты1"_cp);
        b[at + 4 + 5] = '2';
        CProject p = Marked();
        std::string error;
        CInFile in(b);
        if (!LoadProject(in, p, error)) EXPECT_TRUE(IsMarked(p));
        else EXPECT_EQ(p.portsTable.GetRowCount(), 0);
    }
}

// Paths that are no readable project file: the open error's first line, and a reason.
TEST(ProjectFile, WhatCannotBeReadGetsTheOpenError) {
    const std::string dir = TempDir();
    const std::string big = dir + "/big.tvr";
    std::filesystem::resize_file((std::ofstream(big), big), CInFile::kMaxBytes + 1);  // sparse
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing", dir + "/missing.tvr", "Нет файла"},
        {"a folder", dir, "это папка"},
        {"a read error", "/proc/self/mem", "Ошибка чтения"},
        {"too large", big, "больше 32 МБ"},
    };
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
    CInFile in;
    std::string reason;
    ASSERT_TRUE(CInFile::Load(big, in, reason)) << reason;
    EXPECT_EQ(in.Size(), CInFile::kMaxBytes);
}

// A file in which no table stands under its own name is not a project, whatever its size.
TEST(ProjectFile, AFileOfZerosIsDamaged) {
    for (std::size_t size : {std::size_t{5000}, std::size_t{1} << 20}) {
        CProject p = Marked();
        std::string error;
        CInFile in(Bytes(size, 0));
        EXPECT_FALSE(LoadProject(in, p, error)) << size;
        EXPECT_EQ(error, "Файл проекта повреждён: в нём нет ни одной таблицы проекта."_cp);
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
        b.Options(COptions(c.chip, static_cast<std::uint8_t>(c.sign), c.width, c.dataDepth, c.returnDepth));
        CInFile in(b.Bytes());
        CProject p = Marked();
        std::string error;
        const bool ok = LoadProject(in, p, error);
        SCOPED_TRACE(c.fault);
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
