// Damaged project files: a project with every block filled, cut at every byte (a sample inside
// the filter record's bulk), with bits flipped and with its counts and lengths changed. Each
// file is refused with the damaged-file message, leaving the project there was as it was, or
// opens to a project that could have been saved (support/OpenProperty.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "base/Cfile.h"
#include "shell/Cproject.h"
#include "support/OpenProperty.h"
#include "support/ProjectBuilder.h"
#include "ui/Cp1251.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

tvrtest::ProjectBuilder Filled() {
    tvrtest::ProjectBuilder b;
    SFilter f;
    f.SetName("flt");
    f.SetFreq("f1");
    f.size = 3;
    f.a[1] = -0.5;
    f.b[0] = 0.25;
    f.samples[2][9999] = 1234;
    b.Options(COptions({{COptions::kChip, 1},
                        {COptions::kSign, 1},
                        {COptions::kDataWidth, 16},
                        {COptions::kDataStackDepth, 20},
                        {COptions::kReturnStackDepth, 12}}))
        .Clock("50000000")
        .Dividers({{"f1", "1000", "", "", ""}, {"f2", "10", "да"_cp, "", ""}})
        .Ports({{"led", "8", "", "", "", "есть"_cp, ""},
                {"key", "1", "есть"_cp, "IRQ_key", "1", "", ""},
                {"a", "4", "есть"_cp, "", "", "есть"_cp, ""},
                {"b", "16", "", "", "", "есть"_cp, "есть"_cp}})
        .Uarts({{"u", "8", "f1", "есть"_cp, "IRQ_u_in", "0", "есть"_cp, "", ""}})
        .Timers({{"t", "16", "f2", "IRQ_t", "1"}})
        .Ram(
            {{"1", "x", "1", "variable", "0"}, {"2", "c", "2", "const", "1 2"}, {"3", "буфер"_cp, "4", "variable", ""}})
        .Page("main"_cp, ": main x @ DROP ;\n\\ второй"_cp)
        .Page("lib", ": IRQ_key key @ led ! ;\n: IRQ_t t @ DROP ;\n")
        .Page("", "")
        .Spare(0x5A)
        .Filter(f)
        .Delits({{"dv", "dv1 ! dv2 ! dv @"}});
    for (const char* name : {"lcd", "uart2"}) {
        SModul m;
        m.name = name;
        m.ports.AddRow({"d", "4", "out", "internal"});
        m.ports.AddRow({"clk", "1", "in", "external"});
        m.signals = "signal s : std_logic;";
        m.architecture = "s <= '1';";
        b.Modul(m);
    }
    return b;
}

std::int32_t I32At(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
                                     (static_cast<std::uint32_t>(b[at + 2]) << 16) |
                                     (static_cast<std::uint32_t>(b[at + 3]) << 24));
}
void PutI32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// The file's layout, found by walking it as its format says (independently of the reader):
// every count and text length, each with a name, and the filter records' bulk, where cuts are
// sampled.
struct Layout {
    std::vector<std::pair<std::string, std::size_t>> counts;  // "table ОЗУ1 rows", "page 2 lines", ...
    std::size_t bulkFrom = 0, bulkTo = 0;
    std::size_t At(const std::string& name) const {
        for (const auto& [n, at] : counts)
            if (n == name) return at;
        ADD_FAILURE() << "no " << name;
        return 0;
    }
};

Layout Walk(const Bytes& b) {
    Layout l;
    std::size_t p = 0;
    l.counts = {{"chip", 0}, {"width", 5}, {"data depth", 9}, {"return depth", 13}};
    p = COptions::kFileBytes;
    auto text = [&](const std::string& name) {
        l.counts.emplace_back(name, p);
        p += 4 + static_cast<std::size_t>(I32At(b, p)) + 1;
    };
    auto table = [&](const std::string& name, int cols) {
        text("table " + name);
        l.counts.emplace_back("table " + name + " rows", p);
        const std::int32_t rows = I32At(b, p);
        p += 4;
        for (std::int32_t i = 0; i < rows * cols; ++i) text("table " + name + " cell " + std::to_string(i + 1));
    };
    text("clock");
    for (const tables::Spec& t : {tables::Div::kSpec, tables::Ports::kSpec, tables::Uarts::kSpec,
                                  tables::Timers::kSpec, tables::Ram::kSpec, tables::PageNames::kSpec})
        table(cp1251::ToUtf8(t.name), t.cols);
    l.counts.emplace_back("pages", p);
    const std::int32_t pages = I32At(b, p);
    p += 4;
    for (std::int32_t i = 0; i < pages; ++i) {
        l.counts.emplace_back("page " + std::to_string(i + 1) + " lines", p);
        p += 4 + 200 * static_cast<std::size_t>(I32At(b, p));
    }
    p += 1;  // spare byte
    for (const tables::Spec& t : {tables::Filters::kSpec, tables::Delits::kSpec}) table(cp1251::ToUtf8(t.name), t.cols);
    l.counts.emplace_back("filters", p);
    const std::int32_t filters = I32At(b, p);
    p += 4;
    for (std::int32_t i = 0; i < filters; ++i) {
        const std::string f = "filter " + std::to_string(i + 1);
        l.counts.emplace_back(f + " M", p + 200);
        l.counts.emplace_back(f + " E", p + 204);
        l.counts.emplace_back(f + " N", p + 208);
        l.bulkFrom = p + 1848 + 64;  // spectra and samples
        l.bulkTo = p + 318456 - 64;
        p += SFilter::kRecordBytes;
    }
    table(cp1251::ToUtf8(tables::Moduls::kSpec.name), 1);
    l.counts.emplace_back("moduls", p);
    const std::int32_t moduls = I32At(b, p);
    p += 4;
    for (std::int32_t i = 0; i < moduls; ++i) {
        const std::string m = "modul " + std::to_string(i + 1);
        text(m + " name");
        table(m + " Entity1", 4);
        text(m + " signals");
        text(m + " architecture");
    }
    EXPECT_EQ(p, b.size()) << "the walk ends where the file does";
    return l;
}

CProject Marked() {
    CProject p;
    p.clock = "keep";
    p.portsTable.AddRow({"old", "1", "", "", "", "", ""});
    return p;
}
bool IsMarked(const CProject& p) {
    return p.clock == "keep" && p.portsTable.GetRowCount() == 1 && p.portsTable.GetCell(0, 0) == "old" &&
           p.pages.size() == 1;
}

const std::string kDamaged = "Файл проекта повреждён или обрезан: "_cp;

}  // namespace

TEST(ProjectDamage, TheFilledProjectOpensWhole) {
    const Bytes bytes = Filled().Bytes();
    Walk(bytes);
    bool opened = false;
    EXPECT_EQ(tvrtest::CheckOpenWholeOrNot(bytes, &opened), "");
    EXPECT_TRUE(opened);
    CProject p;
    std::string error;
    CInFile in(bytes);
    ASSERT_TRUE(LoadProject(in, p, error)) << cp1251::ToUtf8(error);
    COutFile again;
    p.Save(again);
    EXPECT_EQ(again.Bytes(), bytes);
}

// A file ends at its last block: every cut is refused with the message, the project that
// was there untouched.
TEST(ProjectDamage, EveryCutIsRefused) {
    const Bytes bytes = Filled().Bytes();
    const Layout l = Walk(bytes);
    int cases = 0;
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        if (cut > l.bulkFrom && cut < l.bulkTo) cut = std::min(cut + 251, l.bulkTo);
        CProject p = Marked();
        std::string error;
        CInFile in(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        ASSERT_FALSE(LoadProject(in, p, error)) << "cut at " << cut;
        ASSERT_EQ(error.rfind(kDamaged, 0), 0u) << "cut at " << cut << ": " << cp1251::ToUtf8(error);
        ASSERT_TRUE(IsMarked(p)) << "cut at " << cut;
        ++cases;
    }
    EXPECT_GT(cases, 5000);
}

// Every count and length set to the values damage gives it, and bits flipped in every count
// and length and in a sample of all other bytes: refused, or opened whole.
TEST(ProjectDamage, ChangedCountsAndFlippedBitsAreRefusedOrOpenWhole) {
    const Bytes bytes = Filled().Bytes();
    const Layout l = Walk(bytes);
    int refused = 0, opened = 0;
    auto check = [&](Bytes b, const std::string& what) {
        bool open = false;
        const std::string broken = tvrtest::CheckOpenWholeOrNot(std::move(b), &open);
        EXPECT_EQ(broken, "") << what;
        ++(open ? opened : refused);
        return broken.empty();
    };
    for (const auto& [name, at] : l.counts) {
        const std::int32_t v = I32At(bytes, at);
        for (std::int32_t to : {-1, INT_MIN, INT_MAX, 0, v + 1, v - 1, 1 << 24}) {
            if (to == v) continue;
            Bytes b = bytes;
            PutI32(b, at, to);
            if (!check(std::move(b), name + " from " + std::to_string(v) + " to " + std::to_string(to)))
                return;
        }
        for (std::size_t byte = at; byte < at + 4; ++byte)
            for (int bit = 0; bit < 8; ++bit) {
                Bytes b = bytes;
                b[byte] ^= static_cast<std::uint8_t>(1 << bit);
                if (!check(std::move(b), "bit " + std::to_string(bit) + " of byte " + std::to_string(byte) + " of " + name)) return;
            }
    }
    std::mt19937 random(29);
    for (int i = 0; i < 1500; ++i) {
        // Inside the filter's bulk and the options' reserved bytes any bit gives another
        // project that could have been saved: a few of them suffice.
        std::size_t byte = random() % bytes.size();
        if (byte > l.bulkFrom && byte < l.bulkTo && i % 16 != 0) byte = random() % l.bulkFrom;
        if (byte >= 17 && byte < COptions::kFileBytes && i % 16 != 0)
            byte = COptions::kFileBytes + random() % (l.bulkFrom - COptions::kFileBytes);
        const int bit = static_cast<int>(random() % 8);
        Bytes b = bytes;
        b[byte] ^= static_cast<std::uint8_t>(1 << bit);
        if (!check(std::move(b), "bit " + std::to_string(bit) + " of byte " + std::to_string(byte))) return;
    }
    EXPECT_GT(refused + opened, 4000);
    RecordProperty("refused", refused);
    RecordProperty("opened", opened);
}

// Records of another size: a table stored with a column more or less, a filter record a word
// longer or shorter. None reads as the project it was written from.
TEST(ProjectDamage, RecordsOfAnotherSizeAreRefused) {
    auto withPorts = [](int cols) {
        tvrtest::ProjectBuilder b = Filled();
        CTextOfGrid& ports = b.Project().portsTable;
        CTextOfGrid other(tables::Ports::kSpec.name, cols);
        for (int r = 0; r < ports.GetRowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < cols; ++c) row.push_back(ports.GetCell(r, c));
            other.AddRow(row);
        }
        ports = other;
        return b.Bytes();
    };
    auto withFilterRecord = [](std::ptrdiff_t change) {
        Bytes b = Filled().Bytes();
        const std::size_t record = Walk(b).bulkFrom - 1848 - 64;
        if (change > 0) b.insert(b.begin() + static_cast<std::ptrdiff_t>(record + 320860), static_cast<std::size_t>(change), 0);
        else b.erase(b.begin() + static_cast<std::ptrdiff_t>(record + 320860), b.begin() + static_cast<std::ptrdiff_t>(record + 320860 - change));
        return b;
    };
    const std::pair<const char*, Bytes> cases[] = {
        {"ports of 6 columns", withPorts(6)},
        {"ports of 8 columns", withPorts(8)},
        {"a filter record 4 bytes longer", withFilterRecord(4)},
        {"a filter record 4 bytes shorter", withFilterRecord(-4)},
    };
    for (const auto& [what, b] : cases) {
        CProject p = Marked();
        std::string error;
        CInFile in(b);
        EXPECT_FALSE(LoadProject(in, p, error)) << what;
        EXPECT_EQ(error.rfind(kDamaged, 0), 0u) << what << ": " << cp1251::ToUtf8(error);
        EXPECT_TRUE(IsMarked(p)) << what;
    }
}

// The message says which block and which byte. One case for each kind of damage that once
// opened with blocks lost, and the other checks of the blocks' agreement.
TEST(ProjectDamage, TheMessageSaysWhereTheDamageIs) {
    const Bytes base = Filled().Bytes();
    const Layout l = Walk(base);
    const std::size_t ramCell = l.At("table ОЗУ1 cell 1"), divName = l.At("table Делители1");
    const std::size_t filterRecord = l.At("filter 1 M") - 200, moduls = l.At("moduls"), pages = l.At("pages");
    const std::size_t page2 = l.At("page 2 lines");
    const auto n = [](std::size_t v) { return std::to_string(v); };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::string text;  // the message after the damaged-file text, UTF-8
    };
    const Case cases[] = {
        {"the length of the RAM table's first cell 1 -> 5", [&](Bytes& b) { PutI32(b, ramCell, 5); },
         "таблица 'ОЗУ1', строка 1, столбец 1: ноль внутри текста длиной 5 на байте " + n(ramCell + 5) + "."},
        {"bit 0 of the length of the name 'Делители1'", [&](Bytes& b) { b[divName] ^= 1; },
         "таблица 'Делители1': текст длиной 8 на байте " + n(divName) + " не кончается нулём."},
        {"a cut 30,000 bytes into the filter record", [&](Bytes& b) { b.resize(filterRecord + 30000); },
         "фильтры: число фильтров 1 на байте " + n(filterRecord - 4) + ", а в оставшихся 30000 байт умещается не больше 0."},
        {"a module count of 0 with two modules listed", [&](Bytes& b) { PutI32(b, moduls, 0); },
         "модули: число модулей 0 на байте " + n(moduls) + ", а строк в таблице 'Модули1' 2."},
        {"a page count the page names do not match", [&](Bytes& b) { PutI32(b, pages, 2); },
         "страницы: число страниц 2 на байте " + n(pages) + ", а имён страниц в таблице 'Техт1' 3."},
        {"a page of no line", [&](Bytes& b) { PutI32(b, page2, 0); },
         "страница 2: число строк на байте " + n(page2) + " не от 1 до " + n((base.size() - page2 - 4) / 200) +
             " (столько строк умещается в остаток файла)."},
        {"a filter's mantissa width no dialog gives", [&](Bytes& b) { PutI32(b, filterRecord + 200, 99); },
         "фильтры: фильтр 1: разрядность мантиссы 99 на байте " + n(filterRecord + 200) + ", а бывает от 8 до 32."},
        {"a filter's sign byte of 0xFF", [&](Bytes& b) { b[filterRecord + 318456] = 0xFF; },
         "фильтры: фильтр 1: знак квантованного коэффициента b[0] 255 на байте " + n(filterRecord + 318456) +
             ", а бывает от 0 до 1."},
        {"bytes after the last block", [&](Bytes& b) { b.insert(b.end(), {1, 2, 3}); },
         "после последнего блока ещё 3 байт, с байта " + n(base.size()) + "."},
    };
    for (const Case& c : cases) {
        Bytes b = base;
        c.damage(b);
        CProject p = Marked();
        std::string error;
        CInFile in(b);
        ASSERT_FALSE(LoadProject(in, p, error)) << c.what;
        EXPECT_EQ(cp1251::ToUtf8(error), cp1251::ToUtf8(kDamaged) + c.text) << c.what;
        EXPECT_TRUE(IsMarked(p)) << c.what;
    }
}

// A clock opens when the field holds it as it stands (nine places of digits and blanks: an
// older file's eight, today's boards' ninth digit), and then saves back byte for byte; any
// other, which the field would show otherwise and a save would change, is refused with its
// place. Every one- and two-byte change of the clock's text is checked against the same.
TEST(ProjectDamage, AClockOpensOnlyAsTheFieldHoldsIt) {
    const struct {
        const char* clock;
        bool opens;
    } cases[] = {
        {"123456789", true}, {"999999999", true}, {"100000000", true}, {"000000001", true}, {"12345678", true},
        {"1 3 5 7 9", true}, {"12345678 ", true}, {"         ", true}, {"", true},
        {"1234567890", false}, {"9999999999", false}, {"99999999999999999999", false}, {"123456789 ", false},
        {"50 МГц", false}, {"-1", false}, {"1_000", false}, {"\t1", false}, {"1,5", false},
    };
    for (const auto& c : cases) {
        const Bytes bytes = Filled().Clock(c.clock).Bytes();
        bool opened = false;
        EXPECT_EQ(tvrtest::CheckOpenWholeOrNot(bytes, &opened), "") << c.clock;
        EXPECT_EQ(opened, c.opens) << c.clock;
        if (opened) continue;
        CProject p = Marked();
        std::string error;
        CInFile in(bytes);
        ASSERT_FALSE(LoadProject(in, p, error));
        EXPECT_EQ(error, kDamaged + "частота процессора: "_cp + ShownText(c.clock) +
                             " на байте 4017, а в поле умещается не более 9 цифр и пробелов."_cp);
        EXPECT_TRUE(IsMarked(p)) << c.clock;
    }
    // Every byte of a nine-digit clock set to every value: as many open as are digits or blanks.
    const Bytes base = Filled().Clock("123456789").Bytes();
    int opened = 0, refused = 0;
    for (std::size_t at = 4021; at < 4030; ++at)
        for (int v = 1; v < 256; ++v) {
            Bytes b = base;
            b[at] = static_cast<std::uint8_t>(v);
            bool open = false;
            ASSERT_EQ(tvrtest::CheckOpenWholeOrNot(std::move(b), &open), "") << at << " " << v;
            ASSERT_EQ(open, v == ' ' || (v >= '0' && v <= '9')) << at << " " << v;
            ++(open ? opened : refused);
        }
    EXPECT_EQ(opened, 9 * 11);
    EXPECT_EQ(refused, 9 * 244);
}

// A quantised coefficient's sign byte is 1 (positive) or 0: any other value is damage, refused
// with its place, as the options' sign byte is, and the project there was stays; 0 and 1 open
// and save back byte for byte. Every value of the first and last sign byte of both lists.
TEST(ProjectDamage, AFilterSignByteOpensOnlyAsZeroOrOne) {
    const Bytes base = Filled().Bytes();
    const std::size_t record = Walk(base).At("filter 1 M") - 200;
    int opened = 0, refused = 0;
    const struct {
        const char* list;
        std::size_t offset;  // of the list in the record
        int k;
    } signs[] = {{"b", 318456, 0}, {"b", 318456, 99}, {"-a", 319656, 0}, {"-a", 319656, 99}};
    for (const auto& sign : signs) {
        const std::size_t at = record + sign.offset + 12 * static_cast<std::size_t>(sign.k);
        for (int v = 0; v < 256; ++v) {
            SCOPED_TRACE(std::to_string(at) + " " + std::to_string(v));
            Bytes b = base;
            b[at] = static_cast<std::uint8_t>(v);
            CProject p = Marked();
            std::string error;
            CInFile in(b);
            if (LoadProject(in, p, error)) {
                ++opened;
                ASSERT_LE(v, 1);
                COutFile again;
                p.Save(again);
                ASSERT_EQ(again.Bytes(), b);
                continue;
            }
            ++refused;
            ASSERT_GT(v, 1);
            ASSERT_EQ(cp1251::ToUtf8(error), cp1251::ToUtf8(kDamaged) + "фильтры: фильтр 1: знак квантованного "
                                                 "коэффициента " + sign.list + "[" + std::to_string(sign.k) + "] " +
                                                 std::to_string(v) + " на байте " + std::to_string(at) +
                                                 ", а бывает от 0 до 1.");
            ASSERT_TRUE(IsMarked(p));
        }
    }
    EXPECT_EQ(opened, 4 * 2);
    EXPECT_EQ(refused, 4 * 254);
}

// Numbers no data word holds in the stored tables are cells like any other to the open: the
// project opens whole and saves back as it was; F9 refuses their rows (the compile's tests).
TEST(ProjectDamage, TablesWithHugeNumbersOpenWhole) {
    tvrtest::ProjectBuilder b = Filled();
    b.Clock("999999999")
        .Dividers({{"f1", "99999999999999999999", "", "", ""}, {"f2", "000000000000000000001", "да"_cp, "", ""}})
        .Ports({{"led", "4294967304", "", "", "", "есть"_cp, ""}, {"key", "1", "есть"_cp, "IRQ_key", "4294967297", "", ""}})
        .Uarts({{"u", "18446744073709551617", "f1", "есть"_cp, "IRQ_u_in", "-1", "", "", ""}})
        .Timers({{"t", "16", "f2", "IRQ_t", "99999999999999999999999999999999"}})
        .Ram({{"1", "x", "4294967297", "variable", "4294967296 -2147483649"}, {"2", "c", "0x100000000", "const", "1"}});
    const Bytes bytes = b.Bytes();
    Walk(bytes);
    bool opened = false;
    EXPECT_EQ(tvrtest::CheckOpenWholeOrNot(bytes, &opened), "");
    EXPECT_TRUE(opened);
}

// In the document (the window's project) a refused file changes nothing: name, saved state,
// pages, grids.
TEST(ProjectDamage, ARefusedFileLeavesTheDocumentAsItWas) {
    const Bytes base = Filled().Bytes();
    const Layout l = Walk(base);
    fuzz::Window window;
    ASSERT_TRUE(window.Open(base.data(), base.size()));
    CDocument& doc = window.doc;
    const std::string name = doc.fileName;
    doc.SetSaved(false);
    doc.pages[0].SetCaret(0, 0);
    doc.pages[0].KeyPress('Z', false);
    const std::string text = doc.pages[0].GetText();
    // What the window read stays what its save looks for.
    const SFileStamp read = doc.DiskStamp();
    ASSERT_EQ(read, SFileStamp::Of(base.data(), base.size()));
    int cases = 0;
    for (const auto& [what, at] : l.counts) {
        Bytes b = base;
        PutI32(b, at, -1);
        if (window.Open(b.data(), b.size())) continue;  // a text length or count of -1 in range
        ++cases;
        ASSERT_EQ(doc.fileName, name) << what;
        ASSERT_FALSE(doc.IsSaved()) << what;
        ASSERT_EQ(doc.pages.size(), 3u) << what;
        ASSERT_EQ(doc.pages[0].GetText(), text) << what;
        ASSERT_EQ(window.ports.RowCount(), 5) << what;
        ASSERT_EQ(window.ports.Cell(0, 4), "b") << what;
        ASSERT_EQ(window.pageList.Cell(0, 1), "lib") << what;
        ASSERT_EQ(Filters.GetCount(), 1) << what;
        ASSERT_EQ(Moduls.Count(), 2) << what;
        ASSERT_EQ(doc.DiskStamp(), read) << what;
    }
    EXPECT_GT(cases, 100);
    window.Reset();
}
