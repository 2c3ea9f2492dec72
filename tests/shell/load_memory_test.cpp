// Memory taken by opening a project file, against the file's size, and what running out of
// memory while opening or saving leaves. The test program's operator new counts the bytes in
// use and their peak, and can fail an allocation on purpose (support/HeapCounter.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "shell/Cfile.h"
#include "shell/Cproject.h"
#include "shell/Page.h"
#include "shell/Tables.h"
#include "support/HeapCounter.h"
#include "support/ProjectBuilder.h"
#include "support/RawProjectFile.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"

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
