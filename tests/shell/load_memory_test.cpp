// Memory taken by opening a project file, against the file's size. The test program's
// operator new counts the bytes in use and their peak (support/HeapCounter.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/Cfile.h"
#include "shell/Cproject.h"
#include "shell/Page.h"
#include "shell/Tables.h"
#include "support/HeapCounter.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Text(COutFile& f, const std::string& s) { CString(s).Save(f); }
void Table(COutFile& f, const tables::Spec& spec, std::int32_t rows) {
    Text(f, spec.name);
    WriteI32(f, rows);
    for (std::int32_t r = 0; r < rows; ++r)
        for (int c = 0; c < spec.cols; ++c) Text(f, "");
}

// A project file of the given blocks; the rest empty.
struct Shape {
    const char* what;
    std::int32_t emptyPages = 0;         // pages of no line (4 bytes each)
    std::int32_t oneLinePages = 0;       // pages of one line
    std::int32_t longPageLines = 0;      // one page of this many lines
    std::int32_t pageNameRows = 0;       // empty rows of the one-column page-name table
    std::int32_t ramRows = 0;            // empty rows of the five-column RAM table
    std::int32_t moduls = 0;             // empty module records
};

Bytes FileOf(const Shape& s) {
    COutFile f;
    COptions().Save(f);
    Text(f, "1000000");
    Table(f, tables::Div::kSpec, 0);
    Table(f, tables::Ports::kSpec, 0);
    Table(f, tables::Uarts::kSpec, 0);
    Table(f, tables::Timers::kSpec, 0);
    Table(f, tables::Ram::kSpec, s.ramRows);
    Table(f, tables::PageNames::kSpec, s.pageNameRows);
    const std::string line(page::kLineLength, 'x');
    WriteI32(f, s.emptyPages + s.oneLinePages + (s.longPageLines ? 1 : 0));
    for (std::int32_t i = 0; i < s.emptyPages; ++i) WriteI32(f, 0);
    for (std::int32_t i = 0; i < s.oneLinePages; ++i) WriteI32(f, 1), f.Write(line.data(), line.size());
    if (s.longPageLines) {
        WriteI32(f, s.longPageLines);
        for (std::int32_t i = 0; i < s.longPageLines; ++i) f.Write(line.data(), line.size());
    }
    WriteU8(f, 0);
    Table(f, tables::Filters::kSpec, 0);
    Table(f, tables::Delits::kSpec, 0);
    WriteI32(f, 0);
    Table(f, tables::Moduls::kSpec, 0);
    WriteI32(f, s.moduls);
    for (std::int32_t i = 0; i < s.moduls; ++i) {
        Text(f, "");
        Table(f, tables::ModulPorts::kSpec, 0);
        Text(f, "");
        Text(f, "");
    }
    return f.Bytes();
}

}  // namespace

// The peak of memory while a file is opened (the file's bytes, read whole, included) stays
// within kFactor bytes for each byte of the file. The worst block is a page without lines:
// 4 bytes in the file, one page object in memory.
TEST(LoadMemory, PeakIsBoundedByTheFileSize) {
    constexpr std::size_t kFactor = 32;
    constexpr std::size_t kFixed = 256 << 10;  // a new project, the reader's buffers
    const Shape shapes[] = {
        {"500,000 empty pages", 500000},
        {"20,000 one-line pages", 0, 20000},
        {"a page of 20,000 lines", 0, 0, 20000},
        {"1,000,000 empty page names", 0, 0, 0, 1000000},
        {"200,000 empty RAM rows", 0, 0, 0, 0, 200000},
        {"100,000 empty modules", 0, 0, 0, 0, 0, 100000},
    };
    const auto dir = tvrtest::FreshTempDir("tvr-load-memory");
    for (const Shape& s : shapes) {
        const std::string path = (dir / "p.tvr").string();
        {
            const Bytes b = FileOf(s);
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                       static_cast<std::streamsize>(b.size()));
        }
        const std::size_t size = std::filesystem::file_size(path);
        CProject project;
        std::string error;
        const std::size_t base = tvrtest::heap::InUse();
        tvrtest::heap::ResetPeak();
        ASSERT_TRUE(LoadProject(path, project, error)) << s.what << ": " << error;
        const std::size_t peak = tvrtest::heap::Peak() - base;
        const std::size_t kept = tvrtest::heap::InUse() - base;  // named in the message only
        EXPECT_LE(peak, kFactor * size + kFixed)
            << s.what << ": file " << size << ", peak " << peak << ", kept " << kept;
    }
    std::filesystem::remove_all(dir);
}
