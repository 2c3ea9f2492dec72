// The batch tool, for the tests, builds and scripts: runs the compile-and-link build on a
// project file without windows.
//
//   tvr-batch PROJECT.tvr [--vhdl FILE] [--listing FILE] [--trace N] [--run N]
//
// Prints every line of the message pane to stdout in UTF-8 and exits 0 exactly when the
// link succeeded and every file asked for was written (a file it cannot write is reported on
// stderr and gives exit status 1, as a script must not take a missing file for a build; memory
// running out ends it with the message in the pane and on stderr, and exit status 1). --vhdl writes the VHDL
// text, --listing the ROM listing (address, function, word, commands: one row a line,
// tab-separated), both in UTF-8, each as the project's save writes: beside the old file and
// renamed over it once whole, so that a failed write leaves the old file as it was. An output
// that is the project file or the other output, under any name, is refused with exit status
// 2 before anything is read or written. --trace N runs N clocks of
// the model from address 0 and prints one line a clock: the clock number, the command's
// address, the mnemonic it ran as, then the data stack and the return stack from the top, in
// hexadecimal, separated by blanks. --run N runs N clocks from address 0 through the
// debugger's run thread, as a run to a line that is never reached would (no line rule stops
// it), and prints one line: the clocks run, the address of the command about to run, then the
// data stack and the return stack from the top; after it "-" when ROM yielded no command. The
// time the run took goes to standard error.
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "core/Bits.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "shell/Cbuild.h"
#include "base/Cfile.h"
#include "shell/Cpath.h"
#include "shell/Cproject.h"
#include "tests/support/BatchRoad.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"
#include "ui/MessageBox.h"

namespace {

struct Args {
    std::string project;
    std::string vhdl;
    std::string listing;
    long long trace = -1;
    long long run = -1;
};

int Usage() {
    std::cerr << "usage: tvr-batch PROJECT.tvr [--vhdl FILE] [--listing FILE] [--trace N] [--run N]\n";
    return 2;
}

bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto count = [&](long long& out) {  // a number of clocks, 0 or more
            std::string n;
            if (!value(n)) return false;
            char* end = nullptr;
            errno = 0;
            out = std::strtoll(n.c_str(), &end, 10);
            // Beyond what it holds strtoll gives its largest number: a count never typed.
            return !n.empty() && *end == '\0' && errno != ERANGE && out >= 0;
        };
        if (arg == "--vhdl") {
            if (!value(a.vhdl)) return false;
        } else if (arg == "--listing") {
            if (!value(a.listing)) return false;
        } else if (arg == "--trace") {
            if (!count(a.trace)) return false;
        } else if (arg == "--run") {
            if (!count(a.run)) return false;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else if (a.project.empty()) {
            a.project = arg;
        } else {
            return false;
        }
    }
    return !a.project.empty();
}

// Where a write to path lands, so that two names of one file are told from two files: a file
// that is there by its device and inode (a relative and an absolute path, "./", a symbolic or
// a hard link name the same one), one not there yet by its real folder and its name, found
// after the symbolic links that lead to it, as the write follows them.
struct SLanding {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string where;  // of a file not there yet
    bool operator==(const SLanding&) const = default;
};

SLanding LandingOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = path;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) return {true, st.st_dev, st.st_ino, {}};
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    fs::path real = fs::canonical(folder, ec);
    if (ec) real = fs::absolute(folder, ec).lexically_normal();
    return {false, 0, 0, (real / p.filename()).string()};
}

// An output that is the project would destroy it, one that is the other output would lose a
// file: each such pair is named on stderr, and nothing is read or written.
bool OutputsCollide(const Args& a) {
    const struct {
        const char* option;
        const std::string& path;
    } outputs[] = {{"--vhdl", a.vhdl}, {"--listing", a.listing}};
    const SLanding project = LandingOf(a.project);
    bool collide = false;
    for (const auto& o : outputs) {
        if (o.path.empty() || !(LandingOf(o.path) == project)) continue;
        std::cerr << "tvr-batch: " << o.option << " '" << o.path << "' is the project file '" << a.project
                  << "': nothing written\n";
        collide = true;
    }
    if (!collide && !a.vhdl.empty() && !a.listing.empty() && LandingOf(a.vhdl) == LandingOf(a.listing)) {
        std::cerr << "tvr-batch: --vhdl '" << a.vhdl << "' and --listing '" << a.listing
                  << "' are one file: nothing written\n";
        collide = true;
    }
    return collide;
}

// Writes count lines, line(i) giving line i in CP1251, as the project's save writes a file:
// the bytes are held until they are whole, then put beside the old file and renamed over it.
template <class Line>
bool WriteUtf8(const std::string& path, int count, Line line) {
    COutFile f;
    for (int i = 0; i < count; ++i) {
        const std::string text = cp1251::ToUtf8(line(i)) + '\n';
        f.Write(text.data(), text.size());
    }
    // A device or a pipe (/dev/stdout, a named pipe) is written into as it is: there is no file
    // to put a new one beside.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        std::ofstream out(path, std::ios::binary);
        const std::vector<std::uint8_t>& bytes = f.Bytes();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (out.flush()) return true;
        std::cerr << "tvr-batch: cannot write " << path << '\n';
        return false;
    }
    std::string error;
    if (f.Commit(path, error)) return true;
    std::cerr << "tvr-batch: cannot write " << path << ": " << cp1251::ToUtf8(error) << '\n';
    return false;
}

void PrintPane(const ui::Lines& pane) {
    for (const std::string& l : pane.All()) std::cout << cp1251::ToUtf8(l) << '\n';
}

void Trace(long long clocks) {
    const int addressDigits = bits::HexDigits(Rom.GetAddressBits());
    const int dataDigits = bits::HexDigits(StackData.GetWidth());
    const int returnDigits = bits::HexDigits(StackReturn.GetWidth());
    for (long long clock = 1; clock <= clocks; ++clock) {
        const std::uint32_t address = Yy.GetAddress();
        if (!Yy.Step()) {
            std::cout << clock << ' ' << bits::Hex(address, addressDigits) << " -\n";
            return;
        }
        const std::string& m = Yy.GetEffectiveMnemonic();
        std::string line = std::to_string(clock) + ' ' + bits::Hex(address, addressDigits) + ' ' + (m.empty() ? "?" : m);
        for (int i = 0; i < StackData.GetDepth(); ++i) line += ' ' + bits::Hex(StackData.GetCell(i), dataDigits);
        for (int i = 0; i < StackReturn.GetDepth(); ++i)
            line += ' ' + bits::Hex(StackReturn.GetCell(i), returnDigits);
        std::cout << line << '\n';
    }
}

// The main window's part for a run without windows: the reports handled on this thread.
class CBatchReports : public CDebugReports {
public:
    Debug* debug = nullptr;
    std::int64_t clocks = 0;
    bool done = false;
    std::atomic<bool> ended{false};  // posted by the run thread

    void ReportWaiting() override {}
    void PostReport(std::int32_t, std::int32_t) override { ended = true; }
    void DebugMessage(std::int32_t w, std::int32_t l) override {
        if (w == Debug::kReportClock) clocks += l;
        if (w == Debug::kReportStopped) {
            debug->Suspend();
            done = true;
        }
    }
    int ShowMessageBox(const ui::MessageBoxCall& box) override {
        std::cerr << "tvr-batch: " << cp1251::ToUtf8(box.caption) << ": " << cp1251::ToUtf8(box.text) << '\n';
        return ui::IDOK;
    }
};

int Run(const CProject& project, long long clocks) {
    // As the debugger's preparation leaves the models.
    Yy.Reset();
    Rom.LocateAddress(0);
    CBatchReports reports;
    Debug debug(&reports);
    reports.debug = &debug;
    debug.RememberPosition();
    debug.SetClockLimit(static_cast<std::uint64_t>(clocks));
    const auto start = std::chrono::steady_clock::now();
    if (clocks > 0) {
        debug.SetMode(Debug::kRunTo);
        debug.Resume();
        while (!reports.done && !reports.ended) debug.ServeReport(50);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (reports.ended) {
        debug.Terminate();
        debug.WaitFor();
    }
    std::string line = std::to_string(reports.clocks) + ' ' + bits::Hex(Yy.GetAddress(), bits::HexDigits(Rom.GetAddressBits()));
    for (int i = 0; i < StackData.GetDepth(); ++i)
        line += ' ' + bits::Hex(StackData.GetCell(i), bits::HexDigits(StackData.GetWidth()));
    for (int i = 0; i < StackReturn.GetDepth(); ++i)
        line += ' ' + bits::Hex(StackReturn.GetCell(i), bits::HexDigits(StackReturn.GetWidth()));
    std::cout << line << (reports.ended ? " -" : "") << '\n';
    std::cerr << "tvr-batch: " << reports.clocks << " clocks in " << seconds << " s ("
              << (seconds > 0 ? static_cast<double>(reports.clocks) / seconds : 0.0) << " clocks/s)\n";
    return 0;
}

int Main(const Args& args) {
    CProject project;
    std::string error;
    if (!LoadProject(args.project, project, error)) {
        std::cerr << "tvr-batch: " << cp1251::ToUtf8(error) << '\n';
        return 1;
    }
    tvrtest::BatchRoad road;
    const EBuildResult result = road.Run(project, filepath::WithoutExtension(cp1251::FromUtf8Lossy(args.project), false));
    Rom.ShowInGrid(nullptr);  // the listing grid ends with this function
    if (result == EBuildResult::NoClock) return 1;
    PrintPane(road.pane);
    if (result == EBuildResult::NoMemory) std::cerr << "tvr-batch: " << cp1251::ToUtf8(kBuildOutOfMemory) << '\n';
    if (result != EBuildResult::Linked) return 1;

    bool written = true;
    if (!args.vhdl.empty())
        written &= WriteUtf8(args.vhdl, road.vhdl.Count(), [&](int i) { return road.vhdl[i]; });
    if (!args.listing.empty()) {
        const ui::Grid& g = road.listing;
        written &= WriteUtf8(args.listing, g.RowCount() - 1, [&](int i) {
            const int r = i + 1;
            return g.Cell(1, r) + '\t' + g.Cell(2, r) + '\t' + g.Cell(3, r) + '\t' + g.Cell(4, r);
        });
    }
    if (args.trace >= 0) Trace(args.trace);
    const int ran = args.run >= 0 ? Run(project, args.run) : 0;
    return written ? ran : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!ParseArgs(argc, argv, args)) return Usage();
    try {
        if (OutputsCollide(args)) return 2;
        return Main(args);
    } catch (const std::bad_alloc&) {
        // Past the build: writing the outputs, or the run.
        std::cerr << "tvr-batch: " << cp1251::ToUtf8("Не хватает памяти: команда прервана."_cp) << '\n';
        return 1;
    }
}
