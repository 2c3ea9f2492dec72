// Memory a project file costs against its size: opening it as the window does (read whole,
// checked, put into the document and every grid) and opening it and pressing F9 (the build of
// the headless driver: the grids filled from the tables, compile, link, VHDL, listing). The
// targets: at most 20 bytes of heap a byte of file for the open, and for F9 at most 20 bytes a
// byte of file, 1.5 a byte of the VHDL text it writes, and 30 MB.
//
//  - Open/shape, OpenF9/shape: counters from one command run first thing in a fresh child
//    process (this program with --peak MODE PATH), whose operator new counts every heap byte
//    (support/HeapCounter.h): peak_per_byte, the most heap bytes live at once above what was
//    live before the command, over the file's size (the fixed cost of a small file included);
//    peak_MB; file_MB; maxrss_MB, the child's peak resident size (program and libraries in).
//    F9 also: vhdl_MB, the text written (a line feed a line); budget_MB, the target above;
//    peak_per_budget, at most 1 on target. The time is that of the child's command.
//    A shape that does not open, refuse or build as it should fails, and so does one that
//    links and writes no VHDL.
// Shapes: the blocks of fewest file bytes per thing they make, damaged files that once cost the
// most (files of empty page blocks, with and without their names, and a file of zeros, all
// refused), dense programs, and dense peripherals: 20,000 timers, UARTs, coprocessor dividers
// or RAM cells, and 2,000 interrupts of timers, UARTs or ports with their handlers.
// `--write SHAPE PATH` writes a shape's file, to run `--peak f9 PATH` under a heap profiler.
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
#include "base/Cfile.h"
#include "shell/Cproject.h"
#include "base/Page.h"
#include "base/Tables.h"
#include "support/BatchRoad.h"
#include "support/HeapCounter.h"
#include "support/ProjectBuilder.h"
#include "support/RawProjectFile.h"
#include "ui/Cp1251.h"

namespace {

// ---- files ---------------------------------------------------------------------------------

using tvrtest::raw::Table;

// What a file of the shape holds: empty rows of the tables, pages, modules.
struct SBlocks {
    std::int32_t divRows = 0, portRows = 0, uartRows = 0, timerRows = 0, ramRows = 0, modulRows = 0;
    std::int32_t pages = 1;  // each of pageLines lines, with an empty name
    std::int32_t pageLines = 1;
    // The text of line l of page p (blank-padded to 200); none: blank lines but the first,
    // top-level code that lets the program link.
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
            std::string line = s.line ? s.line(p, l) : p == 0 && l == 0 ? "1 DROP" : std::string();
            line.resize(page::kLineLength, ' ');
            f.Write(line.data(), line.size());
        }
    }
    tvrtest::raw::Tail(f, s.modulRows);
    return f.Bytes();
}

constexpr std::int32_t kMB = 1 << 20;

// Pages of the snippets given, as many on a line as fit, each page of at most 1,000 lines.
void PackedPages(tvrtest::ProjectBuilder& b, const std::vector<std::string>& snippets) {
    std::string page, line;
    int lines = 0;
    const auto endLine = [&] {
        page += line + "\n";
        line.clear();
        if (++lines == 1000) b.Page("", page), page.clear(), lines = 0;
    };
    for (const std::string& s : snippets) {
        if (!line.empty() && line.size() + 1 + s.size() > page::kLineLength) endLine();
        line += (line.empty() ? "" : " ") + s;
    }
    if (!line.empty()) endLine();
    if (!page.empty()) b.Page("", page);
}

// Units that each make a port, a unit of the model and its VHDL, with interrupts or without;
// coprocessor dividers (three ports each); RAM cells, each fetched by the top-level code.
enum class EUnit { Timer, Uart, Port, Delit, Ram };
constexpr int kUnits = 20000;
// The interrupt controller's VHDL grows with the square of the sources (each one's run line
// names those ahead of it): 20,000 of them would write 8 GB.
constexpr int kInterrupts = 2000;

// That many units of a kind on one divider; with handlers, each unit's interrupts have their
// words (a source without one is dropped at link). The top-level code stores into the first.
std::vector<std::uint8_t> Peripherals(int count, EUnit kind, bool handlers) {
    tvrtest::ProjectBuilder b;
    b.Clock("50000000").Dividers({{"d", "1000", "", "", ""}});
    tvrtest::Rows rows;
    std::vector<std::string> words;
    const std::string on = "есть"_cp;
    for (int i = 0; i < count; ++i) {
        // A divider's ports add "1" and "2" to its name: "u1" would collide with "u11"'s port.
        const std::string n = "u" + std::to_string(i) + (kind == EUnit::Delit ? "d" : ""), prio = std::to_string(i % 100);
        std::vector<std::string> irqs;
        switch (kind) {
            case EUnit::Timer:
                rows.push_back({n, "8", "d", "IRQ_" + n, prio});
                irqs = {"IRQ_" + n};
                break;
            case EUnit::Uart:
                rows.push_back({n, "8", "d", on, "IRQ_" + n + "_in", prio, on, "IRQ_" + n + "_out", prio});
                irqs = {"IRQ_" + n + "_in", "IRQ_" + n + "_out"};
                break;
            case EUnit::Port:
                rows.push_back({n, "8", on, "IRQ_" + n, prio, on, on});
                irqs = {"IRQ_" + n};
                break;
            case EUnit::Delit:
                rows.push_back({n, ""});
                break;
            case EUnit::Ram:
                rows.push_back({"", n, "1", "variable", std::to_string(i % 256)});
                words.push_back(n + " @ DROP");
                break;
        }
        if (handlers)
            for (const std::string& irq : irqs) words.push_back(": " + irq + " " + n + " @ DROP ;");
    }
    if (kind == EUnit::Timer) b.Timers(rows);
    if (kind == EUnit::Uart) b.Uarts(rows);
    if (kind == EUnit::Port) b.Ports(rows);
    if (kind == EUnit::Delit) b.Delits(rows);
    if (kind == EUnit::Ram) b.Ram(rows);
    words.push_back(kind == EUnit::Delit ? "4 u0d1 ! 2 u0d2 ! u0d @ DROP" : kind == EUnit::Ram ? "BEGIN 0 UNTIL" : "5 u0 ! BEGIN 0 UNTIL");
    PackedPages(b, words);
    return b.Bytes();
}

struct SShape {
    const char* name;
    int road;  // how F9 ends (EBuildResult), -1 for a file refused
    std::function<std::vector<std::uint8_t>()> file;
};
constexpr int kRefused = -1, kCompileErrors = static_cast<int>(EBuildResult::CompileErrors),
              kLinked = static_cast<int>(EBuildResult::Linked);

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
        {"blank_pages", kLinked,
         [] {
             SBlocks s;
             s.pages = 4 * kMB / 209;
             return FileOf(s);
         }},
        {"blank_lines", kLinked,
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
             b.Options(COptions({{COptions::kSign, 1}, {COptions::kDataWidth, 16}}))
                 .Clock("50000000")
                 .Dividers({{"fs", "1000", "", "", ""}})
                 .Page("", "1 DROP");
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
        {"dense_timers", kLinked, [] { return Peripherals(kUnits, EUnit::Timer, false); }},
        {"dense_timer_interrupts", kLinked, [] { return Peripherals(kInterrupts, EUnit::Timer, true); }},
        {"dense_uarts", kLinked, [] { return Peripherals(kUnits, EUnit::Uart, false); }},
        {"dense_uart_interrupts", kLinked, [] { return Peripherals(kInterrupts / 2, EUnit::Uart, true); }},
        {"dense_port_interrupts", kLinked, [] { return Peripherals(kInterrupts, EUnit::Port, true); }},
        {"dense_coprocessor_dividers", kLinked, [] { return Peripherals(kUnits, EUnit::Delit, false); }},
        {"dense_ram_cells", kLinked, [] { return Peripherals(kUnits, EUnit::Ram, false); }},
        {"empty_ram_rows", kCompileErrors, [] { SBlocks s; s.ramRows = 4 * kMB / 25; return FileOf(s); }},
        {"empty_port_rows", kLinked, [] { SBlocks s; s.portRows = 4 * kMB / 35; return FileOf(s); }},
        {"empty_uart_rows", kLinked, [] { SBlocks s; s.uartRows = 4 * kMB / 45; return FileOf(s); }},
        {"empty_timer_rows", kLinked, [] { SBlocks s; s.timerRows = 4 * kMB / 25; return FileOf(s); }},
        {"empty_divider_rows", kLinked, [] { SBlocks s; s.divRows = 4 * kMB / 25; return FileOf(s); }},
        {"empty_modules", kLinked, [] { SBlocks s; s.modulRows = 4 * kMB / 36; return FileOf(s); }},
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

// The file of the shape named, written to path (to look at it, or to profile F9 on it with
// this program's --peak f9 PATH under a heap profiler).
bool WriteShape(const std::string& name, const std::string& path) {
    for (const SShape& s : Shapes()) {
        if (name != s.name) continue;
        const std::vector<std::uint8_t> bytes = s.file();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    }
    std::fprintf(stderr, "no shape %s\n", name.c_str());
    return false;
}

// ---- the child -----------------------------------------------------------------------------

// Prints: how the command ended (refused; for open kLinked when the file opened; for F9 the
// build's end), the heap's peak above what was live before, the maxrss in
// KB and the command's seconds. The build's grids and models are made before the peak is reset.
int MeasureInThisProcess(const std::string& mode, const std::string& path) {
    fuzz::Window window;
    tvrtest::BatchRoad road;
    const std::size_t base = tvrtest::heap::InUse();
    tvrtest::heap::ResetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    bool opened = false;
    int result = kRefused;
    std::size_t vhdlBytes = 0;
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
    // The text as a file holds it, a line feed after each line.
    for (std::string_view line : road.vhdl) vhdlBytes += line.size() + 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%d %zu %ld %.6f %zu\n", result, tvrtest::heap::Peak() - base, ru.ru_maxrss, seconds, vhdlBytes);
    return 0;
}

struct SMeasure {
    int result = kRefused;
    double peak = 0, rssKb = 0, seconds = 0, vhdl = 0;
};

bool MeasureInChild(const std::string& mode, const std::string& path, SMeasure& m) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --peak " + mode + " '" + path + "'";
    FILE* f = popen(command.c_str(), "r");
    if (!f) return false;
    std::size_t peak = 0, vhdl = 0;
    long rss = 0;
    const bool read = std::fscanf(f, "%d %zu %ld %lf %zu", &m.result, &peak, &rss, &m.seconds, &vhdl) == 5;
    if (pclose(f) != 0 || !read) return false;
    m.peak = static_cast<double>(peak);
    m.vhdl = static_cast<double>(vhdl);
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
        if (mode == "f9" && expected == kLinked && m.vhdl == 0) {
            state.SkipWithError("linked, but no VHDL was written");
            return;
        }
        state.SetIterationTime(m.seconds);
    }
    const double file = static_cast<double>(std::filesystem::file_size(path));
    state.counters["file_MB"] = file / kMB;
    state.counters["peak_MB"] = m.peak / kMB;
    state.counters["peak_per_byte"] = m.peak / file;
    state.counters["maxrss_MB"] = m.rssKb / 1024;
    if (mode == "f9") {
        // The target: 20 bytes a file byte, 1.5 a byte of the VHDL text, and 30 MB.
        const double budget = 20 * file + 1.5 * m.vhdl + 30.0 * kMB;
        state.counters["vhdl_MB"] = m.vhdl / kMB;
        state.counters["budget_MB"] = budget / kMB;
        state.counters["peak_per_budget"] = m.peak / budget;
    }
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
    if (argc == 4 && std::string(argv[1]) == "--write") return WriteShape(argv[2], argv[3]) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
