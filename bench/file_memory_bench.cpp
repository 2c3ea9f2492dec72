// Memory a project file costs against its size: opening it as the window does (read whole,
// checked, put into the document and every grid) and opening it and pressing F9 (the road of
// the headless driver: the grids filled from the tables, compile, link, VHDL, listing). The
// target: at most 20 bytes of heap a byte of file, plus a constant.
//
//  - Open/shape, OpenF9/shape: counters from one command run first thing in a fresh child
//    process (this program with --peak MODE PATH), whose operator new counts every heap byte
//    (support/HeapCounter.h): peak_per_byte, the most heap bytes live at once above what was
//    live before the command, over the file's size (the fixed cost of a small file included);
//    peak_MB; file_MB; maxrss_MB, the child's peak resident size (program and libraries in).
//    The time is that of the child's command.
// Shapes: the blocks of fewest file bytes per thing they make, damaged files that once cost the
// most (files of empty page blocks, with and without their names, and a file of zeros, all
// refused), and dense programs.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "shell/Cfile.h"
#include "shell/Cproject.h"
#include "shell/Page.h"
#include "shell/Tables.h"
#include "support/BatchRoad.h"
#include "support/HeapCounter.h"
#include "support/ProjectBuilder.h"
#include "support/RawProjectFile.h"

namespace {

// ---- files ---------------------------------------------------------------------------------

using tvrtest::raw::Table;

// What a file of the shape holds: empty rows of the tables, pages, modules.
struct SBlocks {
    std::int32_t divRows = 0, portRows = 0, uartRows = 0, timerRows = 0, ramRows = 0, modulRows = 0;
    std::int32_t pages = 0;  // each of pageLines lines, with an empty name
    std::int32_t pageLines = 1;
    // The text of line l of page p (blank-padded to 200); none: blank lines.
    std::function<std::string(std::int32_t p, std::int32_t l)> line;
    bool emptyPageBlocks = false;  // pages of no line: damage
    bool unnamedPages = false;     // a page-name table of no row: damage
};

std::vector<std::uint8_t> FileOf(const SBlocks& s) {
    COutFile f;
    tvrtest::raw::Head(f, {"50000000", s.divRows, s.portRows, s.uartRows, s.timerRows, s.ramRows});
    Table(f, tables::PageNames::kSpec, s.unnamedPages ? 0 : s.pages);
    WriteI32(f, s.pages);
    for (std::int32_t p = 0; p < s.pages; ++p) {
        if (s.emptyPageBlocks) {
            WriteI32(f, 0);
            continue;
        }
        WriteI32(f, s.pageLines);
        for (std::int32_t l = 0; l < s.pageLines; ++l) {
            std::string line = s.line ? s.line(p, l) : std::string();
            line.resize(page::kLineLength, ' ');
            f.Write(line.data(), line.size());
        }
    }
    tvrtest::raw::Tail(f, s.modulRows);
    return f.Bytes();
}

constexpr std::int32_t kMB = 1 << 20;

struct SShape {
    const char* name;
    int road;  // how F9 ends (EBuildResult), -1 for a file refused
    std::function<std::vector<std::uint8_t>()> file;
};
constexpr int kRefused = -1, kCompileErrors = static_cast<int>(EBuildResult::CompileErrors),
              kLinkErrors = static_cast<int>(EBuildResult::LinkErrors), kLinked = static_cast<int>(EBuildResult::Linked);

// About 4 MB each (the measure is per byte), and the damaged ones of 31 MB, below the size the
// open once read at most.
const std::vector<SShape>& Shapes() {
    static const std::vector<SShape> shapes = {
        {"empty_page_blocks_31MB", kRefused,
         [] {
             SBlocks s;
             s.pages = 31 * kMB / 9;  // a name of 5 bytes and a line count of 4 each
             s.emptyPageBlocks = true;
             return FileOf(s);
         }},
        {"unnamed_empty_page_blocks_31MB", kRefused,  // 4 bytes a page: once the costliest
         [] {
             SBlocks s;
             s.pages = 31 * kMB / 4;
             s.emptyPageBlocks = s.unnamedPages = true;
             return FileOf(s);
         }},
        {"zeros_31MB", kRefused, [] { return std::vector<std::uint8_t>(31 * kMB, 0); }},
        {"blank_pages", kLinkErrors,
         [] {
             SBlocks s;
             s.pages = 4 * kMB / 209;
             return FileOf(s);
         }},
        {"blank_lines", kLinkErrors,
         [] {
             SBlocks s;
             s.pages = 1;
             s.pageLines = 4 * kMB / 200;
             return FileOf(s);
         }},
        {"dense_words", kLinked,  // chained words, each filling its line with one-letter literals
         [] {
             SBlocks s;
             s.pages = 20;
             s.pageLines = 4 * kMB / 200 / 20;
             const std::int32_t last = s.pages * s.pageLines - 1;
             s.line = [pageLines = s.pageLines, last](std::int32_t p, std::int32_t l) {
                 const std::int32_t i = p * pageLines + l;
                 if (i == last) return "w" + std::to_string(i - 1) + " DROP";
                 std::string t = ": w" + std::to_string(i) + (i > 0 ? " w" + std::to_string(i - 1) : "");
                 while (t.size() + 6 <= 200) t += " 1 +";
                 return t + " ;";
             };
             return FileOf(s);
         }},
        {"dense_top_level", kLinked,  // top-level code: one-letter literals and DROP, all columns
         [] {
             SBlocks s;
             s.pages = 20;
             s.pageLines = 4 * kMB / 200 / 20;
             s.line = [](std::int32_t, std::int32_t) {
                 std::string t;
                 while (t.size() + 7 <= 200) t += "1 DROP ";
                 return t;
             };
             return FileOf(s);
         }},
        {"unknown_words", kCompileErrors,  // lines of one-letter words the dictionary lacks
         [] {
             SBlocks s;
             s.pages = 20;
             s.pageLines = 4 * kMB / 200 / 20;
             s.line = [](std::int32_t, std::int32_t) {
                 std::string t;
                 while (t.size() + 2 <= 200) t += "x ";
                 return t;
             };
             return FileOf(s);
         }},
        {"filters", kLinked,  // twelve filter records on a divider, compiled and simulated by F9
         [] {
             tvrtest::ProjectBuilder b;
             b.Options(COptions(0, 1, 16, 8, 8)).Clock("50000000").Dividers({{"fs", "1000", "", "", ""}}).Page("", "1 DROP");
             for (int i = 0; i < 12; ++i) {
                 auto f = std::make_unique<SFilter>();
                 f->SetName("f" + std::to_string(i));
                 f->SetFreq("fs");
                 f->size = 3;
                 f->b[0] = 0.25, f->b[1] = 0.5, f->b[2] = 0.25;
                 f->a[1] = -0.2, f->a[2] = 0.1;
                 f->fr1 = 100, f->amp1 = 1000;
                 b.Filter(*f);
             }
             return b.Bytes();
         }},
        {"empty_ram_rows", kCompileErrors, [] { SBlocks s; s.ramRows = 4 * kMB / 25; return FileOf(s); }},
        {"empty_port_rows", kLinkErrors, [] { SBlocks s; s.portRows = 4 * kMB / 35; return FileOf(s); }},
        {"empty_uart_rows", kLinkErrors, [] { SBlocks s; s.uartRows = 4 * kMB / 45; return FileOf(s); }},
        {"empty_timer_rows", kLinkErrors, [] { SBlocks s; s.timerRows = 4 * kMB / 25; return FileOf(s); }},
        {"empty_divider_rows", kLinkErrors, [] { SBlocks s; s.divRows = 4 * kMB / 25; return FileOf(s); }},
        {"empty_modules", kLinkErrors, [] { SBlocks s; s.modulRows = 4 * kMB / 36; return FileOf(s); }},
    };
    return shapes;
}

std::string PathOf(std::size_t shape) {
    return (std::filesystem::temp_directory_path() /
            ("tvr_file_memory_bench_" + std::to_string(getpid()) + "_" + std::to_string(shape) + ".tvr"))
        .string();
}

struct RemoveFiles {
    ~RemoveFiles() {
        for (std::size_t i = 0; i < Shapes().size(); ++i) std::filesystem::remove(PathOf(i));
    }
} removeFiles;

std::string FileFor(std::size_t shape) {
    const std::string path = PathOf(shape);
    if (std::filesystem::exists(path)) return path;
    const std::vector<std::uint8_t> bytes = Shapes()[shape].file();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok ? path : std::string();
}

// ---- the child -----------------------------------------------------------------------------

// Prints: how the command ended (refused; for open kLinked when the file opened; for F9 the
// road's end), the heap's peak above what was live before, the maxrss in
// KB and the command's seconds. The road's grids and models are made before the peak is reset.
int MeasureInThisProcess(const std::string& mode, const std::string& path) {
    fuzz::Window window;
    tvrtest::BatchRoad road;
    const std::size_t base = tvrtest::heap::InUse();
    tvrtest::heap::ResetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    bool opened = false;
    int result = kRefused;
    if (mode == "open") {
        std::string error;
        opened = window.doc.Open(path, error);  // the path is ASCII: CP1251 as it stands
        result = opened ? kLinked : kRefused;
    } else {
        CProject project;
        std::string error;
        opened = LoadProject(path, project, error);
        if (opened) result = static_cast<int>(road.Run(project, "bench"));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%d %zu %ld %.6f\n", result, tvrtest::heap::Peak() - base, ru.ru_maxrss, seconds);
    return 0;
}

struct SMeasure {
    int result = kRefused;
    double peak = 0, rssKb = 0, seconds = 0;
};

bool MeasureInChild(const std::string& mode, const std::string& path, SMeasure& m) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --peak " + mode + " '" + path + "'";
    FILE* f = popen(command.c_str(), "r");
    if (!f) return false;
    std::size_t peak = 0;
    long rss = 0;
    const bool read = std::fscanf(f, "%d %zu %ld %lf", &m.result, &peak, &rss, &m.seconds) == 4;
    if (pclose(f) != 0 || !read) return false;
    m.peak = static_cast<double>(peak);
    m.rssKb = static_cast<double>(rss);
    return true;
}

void Measure(benchmark::State& state, const std::string& mode) {
    const auto shape = static_cast<std::size_t>(state.range(0));
    const SShape& s = Shapes()[shape];
    state.SetLabel(s.name);
    const std::string path = FileFor(shape);
    SMeasure m;
    for (auto _ : state) {
        const int expected = mode == "open" && s.road != kRefused ? kLinked : s.road;
        if (path.empty() || !MeasureInChild(mode, path, m) || m.result != expected) {
            state.SkipWithError("the file did not open, refuse or build as expected");
            return;
        }
        state.SetIterationTime(m.seconds);
    }
    const double file = static_cast<double>(std::filesystem::file_size(path));
    state.counters["file_MB"] = file / kMB;
    state.counters["peak_MB"] = m.peak / kMB;
    state.counters["peak_per_byte"] = m.peak / file;
    state.counters["maxrss_MB"] = m.rssKb / 1024;
}

void BM_Open(benchmark::State& state) { Measure(state, "open"); }
void BM_OpenF9(benchmark::State& state) { Measure(state, "f9"); }

void EveryShape(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < Shapes().size(); ++i) b->Arg(static_cast<std::int64_t>(i));
    b->ArgName("shape")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Open)->Apply(EveryShape);
BENCHMARK(BM_OpenF9)->Apply(EveryShape);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peak") return MeasureInThisProcess(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
