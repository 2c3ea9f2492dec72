#pragma once
// Hardware lint of a generated design: GHDL's synthesis warns of nothing but the unbound block
// RAMs (and a name that hides the entity's) and drives no net with an X, which is what it
// makes of a latch; and yosys's check of that synthesis finds no combinational loop (what a
// latch of some bits of a signal becomes), no net driven twice and none read undriven.
//
// Yosys reads the netlist as Verilog, which GHDL 2.0 writes with one flaw: a selection of
// several inputs loses its default ("when others"), which makes yosys infer latches that are
// not there and, on some designs, crash. The default is put back from the same netlist
// written as VHDL, where it stands, under the same net names. The block RAMs, written once
// per instance as modules without bodies, are taken once each as black boxes.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "vhdl/ghdl_runner.h"

namespace tvrtest {

inline bool YosysAvailable() {
    static const bool found = std::system("yosys -V > /dev/null 2>&1") == 0;
    return found;
}

inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The Verilog netlist with the selections' defaults of the VHDL netlist and the black boxes.
inline std::string MendVerilog(const std::string& verilog, const std::string& vhdlNetlist) {
    std::map<std::string, std::string> defaults;  // net -> its default, as Verilog
    {
        static const std::regex select(R"(^\s*with .* select (\S+) <=$)");
        static const std::regex others(R"(^\s*(.*) when others;$)");
        std::istringstream in(vhdlNetlist);
        std::string line, net;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_match(line, m, select)) {
                net = m[1];
            } else if (!net.empty() && std::regex_match(line, m, others)) {
                std::string d = m[1];
                if (d.size() >= 2 && (d.front() == '"' || d.front() == '\''))
                    d = std::to_string(d.size() - 2) + "'b" + d.substr(1, d.size() - 2);
                defaults[net] = d;
                net.clear();
            }
        }
    }
    // One module at a time: the design's has nets, a black box none.
    static const std::regex module(R"(^module (\S+))");
    static const std::regex net(R"(^\s+(wire|reg|assign|always)\b.*)");
    static const std::regex choice(R"(^\s+\S+: (\S+) <= .*;$)");
    std::istringstream in(verilog);
    std::ostringstream out;
    std::set<std::string> modules;
    std::string line, name, body, target;
    bool nets = false;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, module)) {
            name = m[1];
            body.clear();
            nets = false;
        }
        nets = nets || std::regex_match(line, net);
        if (std::regex_match(line, m, choice)) target = m[1];
        if (line == "    endcase" && !target.empty()) {
            auto d = defaults.find(target);
            if (d != defaults.end()) body += "      default: " + target + " <= " + d->second + ";\n";
            target.clear();
        }
        body += line + "\n";
        if (line != "endmodule") continue;
        if (nets) out << body;
        else if (modules.insert(name).second) out << "(* blackbox *)\n" << body;
        body.clear();
    }
    return out.str();
}

// The nets GHDL's VHDL netlist drives with a constant that holds an X, one line each with the
// place in the design that GHDL names in the comment above it. GHDL 2.0 synthesizes a signal
// that an incomplete if of a combinational process keeps whole (a latch) as a constant X,
// with no warning and exit status 0 (a variable kept so it refuses), and writes a signal read
// but never assigned so too; a sound design has no X in its netlist. A plain scan: a regular
// expression for each line more than doubled the lint's time on the larger netlists.
inline bool HoldsX(std::string_view line) {
    if (line.find("'X'") != std::string_view::npos) return true;
    for (std::size_t open = line.find('"'); open != std::string_view::npos;) {
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string_view::npos) return false;
        const std::string_view bits = line.substr(open + 1, close - open - 1);
        if (bits.find('X') != std::string_view::npos && bits.find_first_not_of("01XZUWLH-") == std::string_view::npos)
            return true;
        open = line.find('"', close + 1);
    }
    return false;
}

// Only the lines with an X are looked at: GHDL writes its names in small letters.
inline std::string XDriven(const std::string& netlist) {
    const std::string_view text = netlist;
    struct SLine {
        std::size_t begin, end;
        std::string_view text;  // without the blanks in front
    };
    auto lineAt = [&](std::size_t pos) {
        const std::size_t feed = pos == 0 ? std::string_view::npos : text.rfind('\n', pos - 1);
        const std::size_t begin = feed == std::string_view::npos ? 0 : feed + 1;
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(begin, end - begin);
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        return SLine{begin, end, line};
    };
    std::string found;
    for (std::size_t x = text.find('X'); x != std::string_view::npos; x = text.find('X', lineAt(x).end)) {
        const SLine line = lineAt(x);
        if (line.text.starts_with("-- ") || !HoldsX(line.text)) continue;
        std::string_view place;
        if (line.begin > 0) {
            const std::string_view above = lineAt(line.begin - 1).text;
            if (above.starts_with("-- ")) place = above.substr(3);
        }
        found +=
            "driven by X (a latch, or never assigned) at " + std::string(place) + ": " + std::string(line.text) + "\n";
    }
    return found;
}

// "" when the design passes; else what the tools said.
inline std::string LintProblems(const std::string& dir, const std::string& components, const std::string& design,
                                const std::string& top = "tvr_cpu") {
    WriteFile(dir + "/design.vhd", design);
    const std::string opts = " --std=08 -fsynopsys --workdir=" + Quote(dir) + " -P" + Quote(components);
    const SRunResult synth = CaptureOutput("cd " + Quote(dir) + " && (ghdl -a" + opts + " design.vhd && ghdl -e" + opts +
                                           " " + top + ") 2>&1 && ghdl --synth" + opts + " " + top +
                                           " > synth.vhd 2> synth.err");
    if (synth.status != 0) return "synthesis failed:\n" + synth.output + FileText(dir + "/synth.err");
    std::string problems;
    std::istringstream warnings(synth.output + FileText(dir + "/synth.err"));
    for (std::string l; std::getline(warnings, l);)
        if (l.find("warning:") != std::string::npos && l.find("is not bound") == std::string::npos &&
            l.find("(in default configuration of") == std::string::npos &&
            l.find("[-Whide]") == std::string::npos)  // an interrupt named like the entity
            problems += l + "\n";
    problems += XDriven(FileText(dir + "/synth.vhd"));
    if (!YosysAvailable()) return problems;
    // Its warnings are those of the synthesis above.
    const SRunResult v = CaptureOutput("cd " + Quote(dir) + " && ghdl --synth" + opts + " --out=verilog " + top +
                                       " > synth.v 2> /dev/null");
    if (v.status != 0) return problems + "no Verilog netlist\n";
    WriteFile(dir + "/lint.v", MendVerilog(FileText(dir + "/synth.v"), FileText(dir + "/synth.vhd")));
    const SRunResult y = RunCommand("cd " + Quote(dir) +
                                    " && yosys -q -p 'read_verilog -sv lint.v; hierarchy -auto-top; proc; check -assert'");
    if (y.status != 0) problems += "yosys (status " + std::to_string(y.status) + "):\n" + y.output.substr(0, 3000);
    return problems;
}

}  // namespace tvrtest
