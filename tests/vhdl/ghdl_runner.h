#pragma once
// Runs generated VHDL in GHDL: the block-RAM stand-ins of tests/vhdl/prims, the design, and
// a test bench made from the design's entity. Every design gets a directory of its own under
// one temporary directory, so that designs can be analysed and run in parallel.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/Command.h"
#include "support/TempDir.h"

namespace tvrtest {

namespace fs = std::filesystem;

inline const std::string& PrimsDir() {
    static const std::string dir = std::string(TVR_TESTS_DIR) + "/vhdl/prims";
    return dir;
}

inline bool GhdlAvailable() {
    static const bool found = std::system("ghdl --version > /dev/null 2>&1") == 0;
    return found;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// One pin of the entity's port list.
struct SPin {
    std::string name;
    bool input = false;
    std::string type;  // "std_logic" or "std_logic_vector(h downto l)"
};

// The pins of the design's entity, from the lines between "    Port (" and "end <entity>;".
inline std::vector<SPin> EntityPins(const std::string& text) {
    std::vector<SPin> pins;
    std::size_t at = text.find("    Port (\n");
    if (at == std::string::npos) return pins;
    at += 11;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.rfind("end ", 0) == 0) break;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string names = line.substr(0, colon);
        std::string rest = line.substr(colon + 1);
        while (!rest.empty() && (rest.back() == ';' || rest.back() == ' ')) rest.pop_back();
        if (!rest.empty() && rest.back() == ')' && std::count(rest.begin(), rest.end(), '(') <
                                                       std::count(rest.begin(), rest.end(), ')'))
            rest.pop_back();  // the closing parenthesis of the port clause
        std::size_t s = rest.find_first_not_of(' ');
        std::size_t sp = rest.find(' ', s);
        std::string mode = rest.substr(s, sp - s);
        std::string type = rest.substr(rest.find_first_not_of(' ', sp));
        std::size_t p = 0;
        while (p < names.size()) {
            std::size_t comma = names.find(',', p);
            if (comma == std::string::npos) comma = names.size();
            std::string n = names.substr(p, comma - p);
            n.erase(0, n.find_first_not_of(' '));
            n.erase(n.find_last_not_of(' ') + 1);
            if (!n.empty()) pins.push_back({n, mode == "in", type});
            p = comma + 1;
        }
    }
    return pins;
}

// A change of an input pin after the n-th falling clock edge of the trace (the first sample
// is 0).
struct SStimulus {
    int afterSample;
    std::string pin;
    std::string value;  // a VHDL literal: '1' or "0101"
};

// A test bench that holds rst for a few clocks, then runs `cycles` clocks; inputs are 0 until
// a stimulus changes them.
inline std::string MakeTestbench(const std::string& entity, const std::vector<SPin>& pins, int cycles,
                                 const std::vector<SStimulus>& stimuli = {}) {
    std::string tb = "library IEEE;\nuse IEEE.STD_LOGIC_1164.ALL;\n\nentity tvr_tb is\nend tvr_tb;\n\n"
                     "architecture sim of tvr_tb is\n";
    for (const SPin& p : pins) {
        tb += "   signal " + p.name + " : " + p.type;
        if (p.input && p.name == "rst") tb += " := '1'";
        else if (p.input) tb += p.type == "std_logic" ? " := '0'" : " := (others => '0')";
        tb += ";\n";
    }
    tb += "begin\n   dut: entity work." + entity + " port map (";
    for (std::size_t i = 0; i < pins.size(); ++i) tb += (i ? ", " : "") + pins[i].name + " => " + pins[i].name;
    tb += ");\n";
    tb += "   p_clk: process\n   begin\n      for i in 1 to " + std::to_string(cycles + 3) +
          " loop\n         clk <= '1'; wait for 5 ns; clk <= '0'; wait for 5 ns;\n      end loop;\n"
          "      wait;\n   end process;\n";
    // Released between the edges: the next rising edge is the reset's last.
    tb += "   p_rst: process\n   begin\n      wait for 27 ns; rst <= '0'; wait;\n   end process;\n";
    if (!stimuli.empty()) {
        std::vector<SStimulus> sorted = stimuli;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const SStimulus& a, const SStimulus& b) { return a.afterSample < b.afterSample; });
        // Samples are counted from the first falling edge after the reset's release.
        tb += "   p_in: process\n   begin\n      wait for 28 ns;\n";
        int at = -1;
        for (const SStimulus& s : sorted) {
            while (at < s.afterSample) {
                tb += "      wait until clk'event and clk = '0';\n";
                ++at;
            }
            tb += "      wait for 1 ns; " + s.pin + " <= " + s.value + ";\n";
        }
        tb += "      wait;\n   end process;\n";
    }
    tb += "end sim;\n";
    return tb;
}

// A process placed into the design that prints, at every falling clock edge (at every rising
// one with rising set), the internal reset, the command address, the tops of both stacks and
// the given signals; its lines begin with "@" ("#" at the rising edges).
inline std::string InsertMonitor(const std::string& text, const std::vector<std::string>& outputs,
                                 bool rising = false) {
    std::string mon = std::string(rising ? "tv_trace_edge" : "tv_trace") +
                      ": process (clk)\n"
                      "   variable l : std.textio.line;\n"
                      "begin\n"
                      "   if clk'event and clk = '" +
                      (rising ? "1" : "0") +
                      "' then\n"
                      "      std.textio.write(l, \"" +
                      (rising ? "#" : "@") +
                      "\" & to_string(tv_rst) & \" \" & to_string(tv_address_commands) & \" \" &"
                      " to_string(tv_stack_data(0)) & \" \" & to_string(tv_stack_return(0))";
    for (const std::string& o : outputs) mon += " & \" \" & to_string(" + o + ")";
    mon += ");\n      std.textio.writeline(std.textio.output, l);\n   end if;\nend process;\n";
    std::size_t end = text.rfind("end arch;");
    return text.substr(0, end) + mon + text.substr(end);
}

// What a failed run said, errors first: the lines with "error", then the end of the output.
inline std::string FailureText(const SRunResult& r) {
    std::string errors, line;
    for (char c : r.output) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.find("error") != std::string::npos && errors.size() < 3000) errors += line + "\n";
        line.clear();
    }
    std::size_t tail = r.output.size() > 1500 ? r.output.size() - 1500 : 0;
    return errors + "...\n" + r.output.substr(tail);
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// GHDL's answers kept for one run of the test command (scripts/run-tests.sh), which runs the
// same designs in its plain build and again under the sanitizers: with TVR_GHDL_CACHE naming a
// folder, a run whose every input (the kind of run, the design, the bench, the stand-ins'
// sources) is byte for byte one run before gives that run's status, output and file. A text
// the sanitizers' build generates differently is a new key and goes to GHDL.
class CGhdlCache {
public:
    // The answer of an earlier run of these inputs, or false.
    static bool Find(const std::string& key, SRunResult& result, std::string& file) {
        const std::string path = Path(key);
        if (path.empty()) return false;
        std::ifstream in(path, std::ios::binary);
        std::string kept, output;
        if (!ReadPart(in, kept) || kept != key || !ReadPart(in, output) || !ReadPart(in, file)) return false;
        int status = 0;
        if (!(in >> status)) return false;
        result = {status, std::move(output)};
        return true;
    }
    static void Keep(const std::string& key, const SRunResult& result, const std::string& file) {
        const std::string path = Path(key);
        if (path.empty() || result.status < 0) return;
        // Written aside and renamed: the suites run designs in parallel, in several programs.
        static std::atomic<unsigned> serial{0};
        const std::string part = path + "." + std::to_string(::getpid()) + "." + std::to_string(serial++);
        {
            std::ofstream out(part, std::ios::binary);
            WritePart(out, key);
            WritePart(out, result.output);
            WritePart(out, file);
            out << result.status;
            if (!out) return;
        }
        std::error_code ec;
        fs::rename(part, path, ec);
    }
    // The inputs of a run, the sources of the stand-ins among them.
    static std::string Key(const std::string& kind, const std::vector<std::string>& texts) {
        static const std::string prims = [] {
            std::vector<fs::path> files;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(PrimsDir(), ec)) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            std::string all;
            for (const fs::path& f : files) {
                std::ifstream in(f, std::ios::binary);
                all += f.filename().string() + "\n" + std::string(std::istreambuf_iterator<char>(in), {});
            }
            return Hash(all);
        }();
        std::string key = kind + '\n' + prims + '\n';
        for (const std::string& t : texts) key += std::to_string(t.size()) + '\n' + t;
        return key;
    }

private:
    static std::string Path(const std::string& key) {
        const char* dir = std::getenv("TVR_GHDL_CACHE");
        if (!dir || !*dir) return {};
        return std::string(dir) + "/" + Hash(key);
    }
    static std::string Hash(const std::string& text) {
        std::uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        char name[32];
        std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
        return name;
    }
    static void WritePart(std::ostream& out, const std::string& s) { out << s.size() << '\n' << s; }
    static bool ReadPart(std::istream& in, std::string& s) {
        std::size_t n = 0;
        if (!(in >> n) || in.get() != '\n') return false;
        s.resize(n);
        return static_cast<bool>(in.read(s.data(), static_cast<std::streamsize>(n)));
    }
};

// The stand-ins analysed once by the build (tests/vhdl/StandIns.cmake) for every suite: the vendor
// library unisim, and a work library that each design's folder starts from.
#ifndef TVR_GHDL_STAND_INS
#error "a program that runs GHDL is to be named in TVR_GHDL_TEST_DIRS (tests/) or TVR_GHDL_BENCHES (bench/)"
#endif
inline std::string StandInsDir() { return TVR_GHDL_STAND_INS; }

// Analyses the design and the test bench in `dir`, over the stand-ins, and runs the bench.
inline SRunResult AnalyseAndRun(const std::string& dir, const std::string& design, const std::string& bench) {
    WriteFile(dir + "/design.vhd", design);
    WriteFile(dir + "/tb.vhd", bench);
    const std::string key = CGhdlCache::Key("run", {design, bench});
    SRunResult r;
    std::string none;
    if (CGhdlCache::Find(key, r, none)) return r;
    // The component that the Spartan 6 text takes from the vendor library binds to an entity
    // of that library; the components the text declares bind to entities of the work library.
    std::error_code ec;
    fs::copy_file(StandInsDir() + "/work-obj08.cf", dir + "/work-obj08.cf", fs::copy_options::overwrite_existing, ec);
    if (ec) return {-1, "the build analysed no stand-ins in " + StandInsDir() + ": " + ec.message()};
    const std::string opts = " --std=08 -fsynopsys --workdir=" + Quote(dir) + " -P" + Quote(StandInsDir());
    r = RunCommand("cd " + Quote(dir) + " && ghdl -a" + opts + " design.vhd tb.vhd && ghdl --elab-run" + opts +
                   " tvr_tb --assert-level=error --ieee-asserts=disable-at-0");
    // An instance left unbound would run with open ports: count it as a failure.
    if (r.status == 0 && r.output.find("is not bound") != std::string::npos) r.status = 1;
    CGhdlCache::Keep(key, r, none);
    return r;
}

// The primitives' component declarations, analysed once into the library unisim.
inline bool AnalyseComponents(const std::string& dir) {
    return RunCommand("ghdl -a --std=08 -fsynopsys --workdir=" + Quote(dir) + " --work=unisim " +
                      Quote(PrimsDir() + "/unisim_vcomponents.vhd"))
               .status == 0;
}

// Analysis of the design, elaboration and synthesis; the block RAMs stay unbound.
inline SRunResult Synthesize(const std::string& dir, const std::string& components, const std::string& design,
                             const std::string& top = "tvr_cpu") {
    WriteFile(dir + "/design.vhd", design);
    // The components come from the stand-ins' sources, which the key holds.
    const std::string key = CGhdlCache::Key("synth " + top, {design});
    SRunResult r;
    std::string synth;
    if (CGhdlCache::Find(key, r, synth)) {
        WriteFile(dir + "/synth.vhd", synth);
        return r;
    }
    const std::string opts = " --std=08 -fsynopsys --workdir=" + Quote(dir) + " -P" + Quote(components);
    r = RunCommand("cd " + Quote(dir) + " && ghdl -a" + opts + " design.vhd && ghdl -e" + opts + " " + top +
                   " && ghdl --synth" + opts + " " + top + " > synth.vhd");
    std::ifstream in(dir + "/synth.vhd", std::ios::binary);
    CGhdlCache::Keep(key, r, std::string(std::istreambuf_iterator<char>(in), {}));
    return r;
}

// Runs the jobs on a few threads at once.
inline void RunParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) job(i);
        });
    for (std::thread& t : pool) t.join();
}

}  // namespace tvrtest
