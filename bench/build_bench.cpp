// The compile-and-link command end to end on big projects, as the headless driver runs it:
// open the project file, compile, link, write the VHDL and the ROM listing.
//  - Road/<lines>: the whole road for a project of that many source lines; its time per
//    line should stay flat from 1,000 to 40,000 lines (items_per_second: lines a second); each
//    timed road frees what the one before it left, as F9 pressed again does. Counters, from
//    one road run first thing in a fresh child process (this program with --road-peak):
//    peak_MB, the most heap bytes live at once above what was live before the road (a
//    counting allocator replaces operator new in this program, so every allocation is
//    counted, the project file's bytes and the loaded project too), allocs, its heap
//    allocations, and maxrss_MB, the child's peak resident size (program and libraries in).
//  - CompileAfterLink / CompileAfterCompile: the compile step alone (F9 pressed again), after
//    a whole road and after a compile; what the last command left behind must not make the
//    next compile slower.
// Shapes: "chain" (every line defines a word that calls the one before it, the last line
// calls the last word) and "flat" (every line defines a word and calls it at top level).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "shell/Cproject.h"
#include "tests/support/BatchRoad.h"
#include "tests/support/ProjectBuilder.h"

// ---- counting allocator ------------------------------------------------------------------

namespace {
std::atomic<long long> gLive{0}, gPeak{0}, gCount{0};

void* Allocate(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p) throw std::bad_alloc();
    const long long live = gLive.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                           static_cast<long long>(malloc_usable_size(p));
    long long peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    gCount.fetch_add(1);
    return p;
}

void Free(void* p) {
    if (!p) return;
    gLive.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

// The peak from here on starts at what is live now.
void ResetPeak() { gPeak.store(gLive.load()); }
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

// ---- projects ----------------------------------------------------------------------------

namespace {

constexpr int kLinesPerPage = 500;

enum EShape { kChain = 0, kFlat = 1 };

std::string SourceLine(int i, int lines, EShape shape) {
    const std::string w = "W" + std::to_string(i);
    if (shape == kFlat) return ": " + w + " " + std::to_string(i % 97) + " + ; " + w;
    if (i == lines - 1) return "0 W" + std::to_string(i - 1) + " DROP";
    return ": " + w + (i > 0 ? " W" + std::to_string(i - 1) : std::string()) + " 1+ ;";
}

// The project file of the shape and size, written once per process into the temp folder.
std::string ProjectFile(int lines, EShape shape) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tvr_build_bench_" + std::to_string(getpid()) + "_" + std::to_string(shape) + "_" +
                               std::to_string(lines) + ".tvr"))
                                 .string();
    if (std::filesystem::exists(path)) return path;
    tvrtest::ProjectBuilder b;
    b.Options(COptions(1, 0, 16, 8, 8)).Clock("50000000");
    std::string page;
    for (int i = 0; i < lines; ++i) {
        page += SourceLine(i, lines, shape);
        page += '\n';
        if ((i + 1) % kLinesPerPage == 0 || i == lines - 1) {
            b.Page("p" + std::to_string(i / kLinesPerPage + 1), page);
            page.clear();
        }
    }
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

// One road: open, compile, link, VHDL, listing.
bool Road(const std::string& path, tvrtest::BatchRoad& road) {
    CProject project;
    std::string error;
    if (!LoadProject(path, project, error)) return false;
    return road.Run(project, "bench") == EBuildResult::Linked;
}

// One road in a fresh process (this program run with --road-peak PATH), so that nothing a
// road before it left or kept room for counts or helps: prints the peak of live heap bytes
// above what was live before the road, its allocations and the process's peak resident size.
int MeasureInThisProcess(const std::string& path) {
    tvrtest::BatchRoad road;
    const long long base = gLive.load();
    ResetPeak();
    const long long before = gCount.load();
    if (!Road(path, road)) return 1;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%lld %lld %ld\n", gPeak.load() - base, gCount.load() - before, ru.ru_maxrss);
    return 0;
}

bool MeasureInChild(const std::string& path, double& peakMb, double& allocs, double& rssMb) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --road-peak '" + path + "'";
    FILE* f = popen(command.c_str(), "r");
    if (!f) return false;
    long long peak = 0, count = 0;
    long rss = 0;
    const bool read = std::fscanf(f, "%lld %lld %ld", &peak, &count, &rss) == 3;
    if (pclose(f) != 0 || !read) return false;
    peakMb = static_cast<double>(peak) / (1024.0 * 1024.0);
    allocs = static_cast<double>(count);
    rssMb = static_cast<double>(rss) / 1024.0;
    return true;
}

void BM_Road(benchmark::State& state) {
    const auto shape = static_cast<EShape>(state.range(1));
    const std::string path = ProjectFile(static_cast<int>(state.range(0)), shape);
    double peakMb = 0, allocs = 0, rssMb = 0;
    if (path.empty() || !MeasureInChild(path, peakMb, allocs, rssMb)) {
        state.SkipWithError("the project did not build");
        return;
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["allocs"] = allocs;
    state.counters["maxrss_MB"] = rssMb;
    // Time: F9 again and again, each road freeing what the one before left.
    tvrtest::BatchRoad road;
    for (auto _ : state)
        if (!Road(path, road)) state.SkipWithError("the road did not link");
    state.SetItemsProcessed(state.iterations() * state.range(0));  // lines a second
}
BENCHMARK(BM_Road)
    ->ArgsProduct({{1000, 5000, 10000, 20000, 40000}, {kChain, kFlat}})
    ->ArgNames({"lines", "shape"})
    ->Unit(benchmark::kMillisecond);

// The compile step after a whole road (link, VHDL and listing left behind) or after a compile.
void Compile(benchmark::State& state, bool afterLink) {
    const auto shape = static_cast<EShape>(state.range(1));
    const std::string path = ProjectFile(static_cast<int>(state.range(0)), shape);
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
    ->ArgNames({"lines", "shape"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileAfterCompile)
    ->ArgsProduct({{20000}, {kChain, kFlat}})
    ->ArgNames({"lines", "shape"})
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
