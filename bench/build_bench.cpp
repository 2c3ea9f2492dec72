// The compile-and-link command end to end on big projects, as the headless driver runs it:
// open the project file, compile, link, write the VHDL and the ROM listing.
//  - Road/size/shape: the whole build for a project of that shape and size. Time: each timed
//    build frees what the one before it left, as F9 pressed again does; items_per_second is
//    size units (lines, pages, levels, rows) a second, which stays flat where the time grows
//    linearly. Counters, from one build run first thing in a fresh child process (this program
//    with --road-peak): peak_MB, the most heap bytes live at once above what was live before
//    the build (a counting allocator replaces operator new in this program, so every
//    allocation is counted, the project file's bytes and the loaded project too);
//    peak_per_file, that peak over the file's size; maxrss_MB, the child's peak resident size
//    (program and libraries in); allocs, the build's heap allocations.
//  - EndToEnd/size: the big project (tests/support/BigProject.h: each line defines a
//    word and calls it from the top level) at 1,000 to 100,000 lines, every iteration a build
//    in a fresh child process. Time: the build's wall time in the child (load to listing, not
//    the process's start); counters, the best of the iterations: wall_ms, cpu_ms, the child's
//    maxrss_MB (its peak resident size, program and libraries in), faults (minor page
//    faults during the build), peak_MB and allocs as above. The counting allocator costs the
//    child a little time per allocation.
//  - EndToEndPorts/size: the same build for a project of many ports, UARTs and timers used
//    from the pages (tests/support/BigProject.h), beside the big project of the same size.
//  - CompileAfterLink / CompileAfterCompile: the compile step alone (F9 pressed again), after
//    a whole build and after a compile; what the last command left behind must not make the
//    next compile much slower.
// Shapes (see Generate): chain and flat programs of one word a line, lines filled to all 200
// columns, chained words nine to a line, one word a page, deep nesting, many RAM rows, and lines of unknown words (a flood
// of errors, of which the compile lists the first thousand).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "shell/Cproject.h"
#include "tests/support/BatchRoad.h"
#include "tests/support/BigProject.h"
#include "tests/support/HeapCounter.h"
#include "tests/support/ProjectBuilder.h"

// ---- projects ----------------------------------------------------------------------------

namespace {

constexpr int kLinesPerPage = 500;
// The many-ports project: its ports, and its UARTs and its timers.
constexpr int kPorts = 1000;
constexpr int kUnits = 100;

enum EShape { kChain, kFlat, kLongLines, kWords, kPages, kNesting, kRamRows, kErrors, kCalled, kManyPorts };

std::string W(int i) { return "W" + std::to_string(i); }

// The project of a shape and size, in pages of at most kLinesPerPage lines.
void Generate(EShape shape, int n, tvrtest::ProjectBuilder& b) {
    std::vector<std::string> lines;
    switch (shape) {
        case kChain:  // n lines: n - 1 words each calling the one before, the last line calls
            for (int i = 0; i + 1 < n; ++i) lines.push_back(": " + W(i) + (i > 0 ? " " + W(i - 1) : "") + " 1+ ;");
            lines.push_back("0 " + W(n - 2) + " DROP");
            break;
        case kFlat:  // n lines, each defining a word and calling it at top level
            for (int i = 0; i < n; ++i) lines.push_back(": " + W(i) + " " + std::to_string(i % 97) + " + ; " + W(i));
            break;
        case kLongLines:  // n lines of all 200 columns: a chained word whose body fills its line
            for (int i = 0; i < n; ++i) {
                std::string l = ": " + W(i) + (i > 0 ? " " + W(i - 1) : "");
                while (l.size() + 11 <= 200) l += " DUP DROP";
                l += " ;";
                l.resize(200, ' ');
                lines.push_back(l);
            }
            lines.push_back("0 " + W(n - 1) + " DROP");
            break;
        case kWords: {  // n chained words, nine definitions a line, the last line calls the last
            std::string l;
            for (int i = 0; i < n; ++i) {
                l += ": " + W(i) + (i > 0 ? " " + W(i - 1) : "") + " ; ";
                if (i % 9 == 8) lines.push_back(std::move(l)), l.clear();
            }
            lines.push_back(l);
            lines.push_back("0 " + W(n - 1) + " DROP");
            break;
        }
        case kPages:  // n pages of one line, chained across the pages
            for (int i = 0; i < n; ++i) {
                std::string l = ": " + W(i) + (i > 0 ? " " + W(i - 1) : "") + " 1+ ;";
                if (i == n - 1) l += " 0 " + W(i) + " DROP";
                b.Page("p" + std::to_string(i + 1), l);
            }
            return;
        case kNesting: {  // one word with n nested IF ... THEN, about thirty to a line
            std::string l = ": deep";
            for (int i = 0; i < 2 * n; ++i) {
                l += i < n ? " DUP IF" : " THEN";
                if (l.size() > 180) lines.push_back(std::move(l)), l.clear();
            }
            lines.push_back(l + " ;");
            lines.push_back("1 deep DROP");
            break;
        }
        case kRamRows: {  // n RAM rows of one cell each, every one read, ten to a line
            tvrtest::Rows rows;
            std::string l;
            for (int i = 0; i < n; ++i) {
                const std::string c = "c" + std::to_string(i);
                rows.push_back({std::to_string(i + 1), c, "1", "variable", std::to_string(i)});
                l += c + " @ DROP ";
                if (i % 10 == 9 || i == n - 1) lines.push_back(std::move(l)), l.clear();
            }
            b.Ram(rows);
            break;
        }
        case kCalled:  // n lines, each defining a word and calling it at top level
            tvrtest::CalledWordsProject(n, b);
            return;
        case kManyPorts:  // the same, each line storing into a port and reading a UART or timer
            tvrtest::ManyPortsProject(n, kPorts, kUnits, b);
            return;
        case kErrors:  // n lines of 99 unknown words each
            for (int i = 0; i < n; ++i) {
                std::string l;
                for (int k = 0; k < 99; ++k) l += "x ";
                lines.push_back(l);
            }
            break;
    }
    std::string page;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        page += lines[i];
        page += '\n';
        if ((i + 1) % kLinesPerPage == 0 || i + 1 == lines.size()) {
            b.Page("p" + std::to_string(i / kLinesPerPage + 1), page);
            page.clear();
        }
    }
}

EBuildResult Expected(EShape shape) { return shape == kErrors ? EBuildResult::CompileErrors : EBuildResult::Linked; }

// The project file of the shape and size, written once per process into the temp folder.
std::string ProjectFile(EShape shape, int n) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tvr_build_bench_" + std::to_string(getpid()) + "_" + std::to_string(shape) + "_" +
                               std::to_string(n) + ".tvr"))
                                 .string();
    if (std::filesystem::exists(path)) return path;
    tvrtest::ProjectBuilder b;
    b.Options(COptions({{COptions::kChip, 1}, {COptions::kDataWidth, 16}})).Clock("50000000");
    Generate(shape, n, b);
    if (!b.Write(path)) return std::string();
    return path;
}

struct RemoveFiles {
    ~RemoveFiles() {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("tvr_build_bench_" + std::to_string(getpid()) + "_", 0) == 0)
                std::filesystem::remove(e.path(), ec);
        }
    }
} removeFiles;

// One build: open, compile, link, VHDL, listing. NoClock when the file does not open.
EBuildResult Road(const std::string& path, tvrtest::BatchRoad& road) {
    CProject project;
    std::string error;
    if (!LoadProject(path, project, error)) return EBuildResult::NoClock;
    return road.Run(project, "bench");
}

// One build in a fresh process (this program run with --road-peak PATH), so that nothing a
// build before it left or kept memory for counts or helps: prints how the build ended, the peak
// of live heap bytes above what was live before it, its allocations, the process's peak
// resident size, the build's wall and CPU time and its minor page faults.
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

int MeasureInThisProcess(const std::string& path) {
    tvrtest::BatchRoad road;
    const std::size_t base = tvrtest::heap::InUse();
    tvrtest::heap::ResetPeak();
    const std::size_t before = tvrtest::heap::Allocations();
    rusage ru0{};
    getrusage(RUSAGE_SELF, &ru0);
    const auto t0 = std::chrono::steady_clock::now();
    const EBuildResult result = Road(path, road);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double cpu = Seconds(ru.ru_utime) + Seconds(ru.ru_stime) - Seconds(ru0.ru_utime) - Seconds(ru0.ru_stime);
    std::printf("%d %zu %zu %ld %.6f %.6f %ld\n", static_cast<int>(result), tvrtest::heap::Peak() - base,
                tvrtest::heap::Allocations() - before, ru.ru_maxrss, wall, cpu, ru.ru_minflt - ru0.ru_minflt);
    return 0;
}

struct SMeasure {
    int result = -1;
    double peakMb = 0, allocs = 0, rssMb = 0, wall = 0, cpu = 0, faults = 0;
};

bool MeasureInChild(const std::string& path, SMeasure& m) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --road-peak '" + path + "'";
    FILE* f = popen(command.c_str(), "r");
    if (!f) return false;
    std::size_t peak = 0, count = 0;
    long rss = 0, faults = 0;
    const bool read = std::fscanf(f, "%d %zu %zu %ld %lf %lf %ld", &m.result, &peak, &count, &rss, &m.wall, &m.cpu,
                                  &faults) == 7;
    if (pclose(f) != 0 || !read) return false;
    m.peakMb = static_cast<double>(peak) / (1024.0 * 1024.0);
    m.allocs = static_cast<double>(count);
    m.rssMb = static_cast<double>(rss) / 1024.0;
    m.faults = static_cast<double>(faults);
    return true;
}

// Arguments: the size, the shape.
void BM_Road(benchmark::State& state) {
    const auto shape = static_cast<EShape>(state.range(1));
    const std::string path = ProjectFile(shape, static_cast<int>(state.range(0)));
    SMeasure m;
    if (path.empty() || !MeasureInChild(path, m) || m.result != static_cast<int>(Expected(shape))) {
        state.SkipWithError("the project did not end as expected");
        return;
    }
    const double fileMb = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    state.counters["file_MB"] = fileMb;
    state.counters["peak_MB"] = m.peakMb;
    state.counters["peak_per_file"] = m.peakMb / fileMb;
    state.counters["maxrss_MB"] = m.rssMb;
    state.counters["allocs"] = m.allocs;
    // Time: F9 again and again, each build freeing what the one before left.
    tvrtest::BatchRoad road;
    for (auto _ : state)
        if (Road(path, road) != Expected(shape)) state.SkipWithError("the road did not end as expected");
    state.SetItemsProcessed(state.iterations() * state.range(0));  // units of size a second
}
// A 20,000-line project and its growth from 1,000 to 40,000 lines.
BENCHMARK(BM_Road)
    ->ArgsProduct({{1000, 5000, 10000, 20000, 40000}, {kChain, kFlat}})
    ->ArgNames({"size", "shape"})
    ->Unit(benchmark::kMillisecond);
// The limits, each at three sizes: lines of all 200 columns, chained words up to 200,000,
// pages, nesting depth up to the largest allowed, RAM rows, lines of unknown words.
BENCHMARK(BM_Road)
    ->ArgNames({"size", "shape"})
    ->Args({5000, kLongLines})->Args({10000, kLongLines})->Args({20000, kLongLines})
    ->Args({50000, kWords})->Args({100000, kWords})->Args({200000, kWords})
    ->Args({2500, kPages})->Args({5000, kPages})->Args({10000, kPages})
    ->Args({250, kNesting})->Args({500, kNesting})->Args({1000, kNesting})
    ->Args({2500, kRamRows})->Args({5000, kRamRows})->Args({10000, kRamRows})
    ->Args({1000, kErrors})->Args({2000, kErrors})->Args({4000, kErrors})
    ->Unit(benchmark::kMillisecond);

// The project end to end, each build in a fresh process; the best of the iterations.
void BM_EndToEnd(benchmark::State& state) {
    const std::string path = ProjectFile(kCalled, static_cast<int>(state.range(0)));
    SMeasure best;
    bool first = true;
    for (auto _ : state) {
        SMeasure m;
        if (path.empty() || !MeasureInChild(path, m) || m.result != static_cast<int>(EBuildResult::Linked)) {
            state.SkipWithError("the project did not link");
            return;
        }
        state.SetIterationTime(m.wall);
        if (first || m.wall < best.wall) best.wall = m.wall;
        if (first || m.cpu < best.cpu) best.cpu = m.cpu;
        if (first || m.rssMb < best.rssMb) best.rssMb = m.rssMb;
        if (first || m.faults < best.faults) best.faults = m.faults;
        best.peakMb = m.peakMb;
        best.allocs = m.allocs;
        first = false;
    }
    state.counters["wall_ms"] = best.wall * 1000;
    state.counters["cpu_ms"] = best.cpu * 1000;
    state.counters["maxrss_MB"] = best.rssMb;
    state.counters["faults"] = best.faults;
    state.counters["peak_MB"] = best.peakMb;
    state.counters["allocs"] = best.allocs;
    state.counters["maxrss_per_line_KB"] = best.rssMb * 1024 / static_cast<double>(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));  // lines a second
}
BENCHMARK(BM_EndToEnd)
    ->ArgName("lines")
    ->Arg(1000)->Arg(5000)->Arg(20000)->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The many-ports project end to end beside the plain big project of the same size, the two
// builds in fresh processes taking turns; the best of the iterations of each. ratio_cpu and
// ratio_wall: the many-ports build's time over the plain one's; peak_MB, maxrss_MB: the
// many-ports build's, plain_peak_MB beside them.
void BM_EndToEndPorts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string ports = ProjectFile(kManyPorts, n);
    const std::string plain = ProjectFile(kCalled, n);
    SMeasure best[2];
    bool first = true;
    for (auto _ : state) {
        SMeasure m[2];
        for (int k = 0; k < 2; ++k) {
            const std::string& path = k == 0 ? ports : plain;
            if (path.empty() || !MeasureInChild(path, m[k]) || m[k].result != static_cast<int>(EBuildResult::Linked)) {
                state.SkipWithError("the project did not link");
                return;
            }
            if (first || m[k].wall < best[k].wall) best[k].wall = m[k].wall;
            if (first || m[k].cpu < best[k].cpu) best[k].cpu = m[k].cpu;
            if (first || m[k].rssMb < best[k].rssMb) best[k].rssMb = m[k].rssMb;
            best[k].peakMb = m[k].peakMb;
        }
        state.SetIterationTime(m[0].wall);
        first = false;
    }
    state.counters["wall_ms"] = best[0].wall * 1000;
    state.counters["cpu_ms"] = best[0].cpu * 1000;
    state.counters["plain_cpu_ms"] = best[1].cpu * 1000;
    state.counters["ratio_cpu"] = best[0].cpu / best[1].cpu;
    state.counters["ratio_wall"] = best[0].wall / best[1].wall;
    state.counters["peak_MB"] = best[0].peakMb;
    state.counters["plain_peak_MB"] = best[1].peakMb;
    state.counters["maxrss_MB"] = best[0].rssMb;
    state.SetItemsProcessed(state.iterations() * state.range(0));  // lines a second
}
BENCHMARK(BM_EndToEndPorts)
    ->ArgName("lines")
    ->Arg(20000)->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The compile step after a whole build (link, VHDL and listing left behind) or after a compile.
void Compile(benchmark::State& state, bool afterLink) {
    const auto shape = static_cast<EShape>(state.range(1));
    const std::string path = ProjectFile(shape, static_cast<int>(state.range(0)));
    CProject project;
    std::string error;
    tvrtest::BatchRoad road;
    if (path.empty() || !LoadProject(path, project, error) || road.Run(project, "bench") != EBuildResult::Linked) {
        state.SkipWithError("the road did not link");
        return;
    }
    const std::vector<std::string> pages = tvrtest::BatchRoad::PageTexts(project);
    for (auto _ : state) {
        state.PauseTiming();
        if (afterLink) road.Run(project, "bench");
        state.ResumeTiming();
        if (!road.compiler.Compile(pages)) state.SkipWithError("compile failed");
    }
}
void BM_CompileAfterLink(benchmark::State& state) { Compile(state, true); }
void BM_CompileAfterCompile(benchmark::State& state) { Compile(state, false); }
BENCHMARK(BM_CompileAfterLink)
    ->ArgsProduct({{20000}, {kChain, kFlat}})
    ->ArgNames({"size", "shape"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileAfterCompile)
    ->ArgsProduct({{20000}, {kChain, kFlat}})
    ->ArgNames({"size", "shape"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--road-peak") return MeasureInThisProcess(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
