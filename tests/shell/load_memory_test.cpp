// Memory taken by opening a project file, against the file's size, and what running out of
// memory while opening, saving or compiling (F9) leaves. The test program's operator new counts the bytes in
// use and their peak, and can fail an allocation on purpose (support/HeapCounter.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/Crom.h"
#include "fuzz/FuzzSupport.h"
#include "peripherals/Cdiv.h"
#include "shell/Cbuild.h"
#include "base/Cfile.h"
#include "shell/Cproject.h"
#include "base/Page.h"
#include "base/Tables.h"
#include "support/BatchRoad.h"
#include "support/HeapCounter.h"
#include "support/ProjectBuilder.h"
#include "support/RawProjectFile.h"
#include "support/ResetModels.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A project file of the given blocks; the rest empty.
struct Shape {
    const char* what;
    bool opens = true;
    std::int32_t emptyPages = 0;     // pages of no line (4 bytes each), each with its name
    std::int32_t oneLinePages = 0;   // pages of one line, each with its name
    std::int32_t longPageLines = 0;  // one page of this many lines
    std::int32_t ramRows = 0;        // empty rows of the RAM table
    std::int32_t portRows = 0;       // empty rows of the port table
    std::int32_t moduls = 0;         // empty module records, each with its row in "Модули1"
};

Bytes FileOf(const Shape& s) {
    COutFile f;
    tvrtest::raw::SHead head;
    head.portRows = s.portRows;
    head.ramRows = s.ramRows;
    tvrtest::raw::Head(f, head);
    const std::int32_t pages = s.emptyPages + s.oneLinePages + (s.longPageLines ? 1 : 0);
    tvrtest::raw::Table(f, tables::PageNames::kSpec, pages);
    const std::string line(page::kLineLength, 'x');
    WriteI32(f, pages);
    for (std::int32_t i = 0; i < s.emptyPages; ++i) WriteI32(f, 0);
    for (std::int32_t i = 0; i < s.oneLinePages; ++i) WriteI32(f, 1), f.Write(line.data(), line.size());
    if (s.longPageLines) {
        WriteI32(f, s.longPageLines);
        for (std::int32_t i = 0; i < s.longPageLines; ++i) f.Write(line.data(), line.size());
    }
    tvrtest::raw::Tail(f, s.moduls);
    return f.Bytes();
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The peak of memory while the window's project opens a file (the file's bytes, read whole,
// the project read from them and shown in every grid) stays within kFactor bytes for each byte
// of the file, for a file that opens and for one refused. The costliest blocks are those of
// least bytes: empty table rows, shown in a grid too, and pages of one line.
TEST(LoadMemory, PeakIsBoundedByTheFileSize) {
    constexpr std::size_t kFactor = 20;
    constexpr std::size_t kFixed = 256 << 10;  // a new project, the reader's buffers
    const Shape shapes[] = {
        {"20,000 one-line pages", true, 0, 20000},
        {"a page of 20,000 lines", true, 0, 0, 20000},
        {"200,000 empty RAM rows", true, 0, 0, 0, 200000},
        {"100,000 empty port rows", true, 0, 0, 0, 0, 100000},
        {"100,000 empty modules", true, 0, 0, 0, 0, 0, 100000},
        {"500,000 pages of no line (refused)", false, 500000},
    };
    fuzz::Window window;
    for (const Shape& s : shapes) {
        const Bytes b = FileOf(s);
        window.Reset();
        const std::size_t base = tvrtest::heap::InUse();
        tvrtest::heap::ResetPeak();
        EXPECT_EQ(window.Open(b.data(), b.size()), s.opens) << s.what;
        const std::size_t peak = tvrtest::heap::Peak() - base;
        const std::size_t kept = tvrtest::heap::InUse() - base;  // named in the message only
        EXPECT_LE(peak, kFactor * b.size() + kFixed)
            << s.what << ": file " << b.size() << ", peak " << peak << ", kept " << kept;
    }
    window.Reset();
}

// Memory running out at any allocation of Open leaves the open project as it was in every
// view, with a message; at any allocation of Save, the file on disk and the project as they
// were. Each allocation fails in turn, until the command needs no more.
TEST(LoadMemory, RunningOutOfMemoryInOpenOrSaveLosesNothing) {
    SFilter f;
    f.SetName("flt");
    SModul m;
    m.name = "lcd";
    tvrtest::ProjectBuilder a;
    a.Ports({{"led", "8", "", "", "", "есть"_cp, ""}}).Page("main", "led @ DROP").Page("lib", ": w ;").Filter(f).Modul(m);
    tvrtest::ProjectBuilder b;
    b.Ram({{"1", "x", "1", "variable", "0"}}).Page("other", "x @ DROP");
    const Bytes bytesA = a.Bytes(), bytesB = b.Bytes();

    fuzz::Window window;
    CDocument& doc = window.doc;
    const auto dir = tvrtest::FreshTempDir("tvr-no-memory");
    const std::string path = (dir / "a.tvr").string();
    struct State {
        std::string name;
        bool saved;
        std::vector<std::string> pages;
        std::string port, ram, pageName;
        int filters, moduls;
        bool operator==(const State&) const = default;
    };
    auto state = [&] {
        State s{doc.fileName, doc.IsSaved(), {}, window.ports.Cell(0, 1), window.ram.Cell(1, 1),
                window.pageList.Cell(0, 0), Filters.GetCount(), Moduls.Count()};
        for (const CEdit& p : doc.pages) s.pages.push_back(p.GetText());
        return s;
    };
    std::string error;
    ASSERT_TRUE(window.Open(bytesA.data(), bytesA.size()));
    ASSERT_TRUE(doc.SaveAs(cp1251::FromUtf8Lossy(path), error)) << cp1251::ToUtf8(error);
    doc.pages[0].KeyPress('Z', false);
    doc.SetSaved(false);
    const State before = state();
    ASSERT_EQ(before.port, "led");

    int failures = 0;
    for (long k = 0;; ++k) {
        const std::string otherPath = (dir / "b.tvr").string();
        { std::ofstream(otherPath, std::ios::binary).write(reinterpret_cast<const char*>(bytesB.data()), static_cast<std::streamsize>(bytesB.size())); }
        const std::string other = cp1251::FromUtf8Lossy(otherPath);
        tvrtest::heap::FailAfter(k);
        bool ok = false;
        try {
            ok = doc.Open(other, error);
        } catch (const std::bad_alloc&) {
            tvrtest::heap::FailAfter(-1);
            FAIL() << "Open let memory running out escape at allocation " << k;
        }
        const bool failed = tvrtest::heap::detail::failIn.load() < 0;
        tvrtest::heap::FailAfter(-1);
        if (ok) {
            ASSERT_FALSE(failed) << "Open succeeded although allocation " << k << " failed";
            EXPECT_EQ(window.ram.Cell(1, 1), "x");
            break;
        }
        ++failures;
        ASSERT_EQ(cp1251::ToUtf8(error).rfind("Не хватает памяти, чтобы открыть файл", 0), 0u) << k << ": " << cp1251::ToUtf8(error);
        ASSERT_TRUE(state() == before) << "allocation " << k;
    }
    EXPECT_GT(failures, 30);

    // Saving the project that was open: back to it first.
    ASSERT_TRUE(doc.Open(cp1251::FromUtf8Lossy(path), error));
    doc.pages[0].KeyPress('Z', false);
    doc.SetSaved(false);
    const State unsaved = state();
    std::vector<Bytes> seen;  // the file after each failed save
    failures = 0;
    for (long k = 0;; ++k) {
        tvrtest::heap::FailAfter(k);
        bool ok = false;
        try {
            ok = doc.Save(error) == CDocument::EResult::kDone;
        } catch (const std::bad_alloc&) {
            tvrtest::heap::FailAfter(-1);
            FAIL() << "Save let memory running out escape at allocation " << k;
        }
        tvrtest::heap::FailAfter(-1);
        if (ok) {
            EXPECT_TRUE(doc.IsSaved());
            break;
        }
        ++failures;
        ASSERT_EQ(cp1251::ToUtf8(error).rfind("Не могу сохранить информацию.\nНе хватает памяти", 0), 0u)
            << k << ": " << cp1251::ToUtf8(error);
        seen.push_back(ReadFile(path));
        ASSERT_TRUE(state() == unsaved) << "allocation " << k;
    }
    // A failed save left the file that was there: once the new file has taken its place, the
    // tidying after it (sweeping what killed saves left) cannot fail the save.
    const Bytes saved = ReadFile(path);
    EXPECT_NE(saved, bytesA);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i] == bytesA) << "save " << i;
    EXPECT_GT(failures, 10);
    window.Reset();
    std::filesystem::remove_all(dir);
}

// Memory running out at any allocation of F9 (divider check, compile, link, VHDL, listing)
// ends the build with its message and no exception, leaves no VHDL and no half-built program,
// and the project as a save writes it (pages, every table, the filters with their test runs,
// the clock) stays byte for byte; F9 afterwards writes the same VHDL as before.
TEST(LoadMemory, RunningOutOfMemoryInF9LosesNothing) {
    const std::string on = "есть"_cp;
    auto f = std::make_unique<SFilter>();
    f->SetName("flt");
    f->SetFreq("d");
    f->size = 3;
    f->b[0] = 0.25, f->b[1] = 0.5, f->b[2] = 0.25;
    f->a[1] = -0.2;
    f->fr1 = 100, f->amp1 = 1000;
    tvrtest::ProjectBuilder a;
    a.Options(COptions({{COptions::kSign, 1}, {COptions::kDataWidth, 16}}))
        .Clock("50000000")
        .Dividers({{"d", "1000", "", "", ""}})
        .Ports({{"led", "8", "", "", "", on, ""}, {"key", "1", on, "IRQ_key", "3", "", ""}})
        .Uarts({{"u", "8", "d", on, "IRQ_u_in", "5", on, "IRQ_u_out", "12"}})
        .Timers({{"t", "8", "d", "IRQ_t", "2"}})
        .Ram({{"1", "x", "2", "variable", "1, 2"}})
        .Delits({{"dv", ""}})
        .Page("main", "5 t ! BEGIN x @ led ! 7 u ! 4 dv1 ! 2 dv2 ! dv @ flt ! 0 UNTIL")
        .Page("irq", ": IRQ_key x @ 1+ x ! ;\n: IRQ_t key @ led ! ;\n: IRQ_u_in u @ DROP ;\n: IRQ_u_out 1 u ! ;")
        .Filter(*f);
    const Bytes bytes = a.Bytes();

    tvrtest::ResetModels();
    fuzz::Window window;
    CDocument& doc = window.doc;
    ASSERT_TRUE(window.Open(bytes.data(), bytes.size()));
    // The headless build, on the document's tables and clock as the window's F9 hands them.
    tvrtest::BatchRoad road;
    SBuild& b = road.build;
    ui::Lines& pane = road.pane;
    ui::Lines& memo = road.vhdl;
    CBuildGrids grids;
    grids.Fill(doc, {.ram = doc.views.grids.ram, .pageNames = doc.views.grids.pageNames});
    b.grids = grids.Grids();
    b.checkDividers = [&] {
        std::int32_t hz = 0;
        std::string clock = doc.clock;
        return Div.CheckGrid(grids.Dividers(), clock, &hz);
    };
    const auto pages = [&] {
        std::vector<std::string> texts;
        for (const CEdit& p : doc.pages) texts.push_back(p.GetText());
        return texts;
    };
    const auto dir = tvrtest::FreshTempDir("tvr-f9-memory");
    const auto saved = [&] {
        std::string error;
        const std::string path = (dir / "p.tvr").string();
        EXPECT_TRUE(doc.SaveAs(cp1251::FromUtf8Lossy(path), error)) << cp1251::ToUtf8(error);
        return ReadFile(path);
    };

    // The first F9 runs the filter's test run, which every F9 after it repeats as it is.
    ASSERT_EQ(RunBuild(b, pages(), "p"), EBuildResult::Linked) << cp1251::ToUtf8(pane.Text());
    const std::string vhdl = memo.Text();
    const Bytes project = saved();
    const std::size_t before = tvrtest::heap::Allocations();
    ASSERT_EQ(RunBuild(b, pages(), "p"), EBuildResult::Linked);
    const long count = static_cast<long>(tvrtest::heap::Allocations() - before);
    ASSERT_GT(count, 1000);

    // Every allocation of the first 300, then 300 spread over the rest.
    int failures = 0;
    for (long k = 0; k < count; k += k < 300 ? 1 : std::max(1L, (count - 300) / 300)) {
        SCOPED_TRACE(k);
        std::vector<std::string> texts = pages();
        tvrtest::heap::FailAfter(k);
        EBuildResult result = EBuildResult::Linked;
        try {
            result = RunBuild(b, std::move(texts), "p");
        } catch (const std::bad_alloc&) {
            tvrtest::heap::FailAfter(-1);
            FAIL() << "F9 let memory running out escape at allocation " << k;
        }
        const bool failed = tvrtest::heap::detail::failIn.load() < 0;
        tvrtest::heap::FailAfter(-1);
        if (result == EBuildResult::Linked) {
            // Past the build's last allocation, or at one that may fail (a sort's buffer, which
            // the sort does without): the same text.
            EXPECT_EQ(memo.Text(), vhdl);
            if (!failed) break;
            continue;
        }
        ASSERT_TRUE(failed);
        ++failures;
        ASSERT_EQ(result, EBuildResult::NoMemory);
        ASSERT_GT(pane.Count(), 0);
        EXPECT_EQ(pane[pane.Count() - 1], kBuildOutOfMemory);
        EXPECT_EQ(memo.Count(), 0);
        EXPECT_EQ(Rom.CountWords(), 0);  // the half-built program is freed
        ASSERT_TRUE(saved() == project);
    }
    EXPECT_GT(failures, 500);
    ASSERT_EQ(RunBuild(b, pages(), "p"), EBuildResult::Linked);
    EXPECT_EQ(memo.Text(), vhdl);
    EXPECT_TRUE(saved() == project);

    window.Reset();
    tvrtest::ResetModels();
    std::filesystem::remove_all(dir);
}
