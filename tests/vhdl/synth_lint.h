#pragma once
// Hardware lint of a generated design: GHDL's synthesis, which refuses latches, warns of
// nothing but the unbound block RAMs (and a name that hides the entity's); and yosys's check
// of that synthesis finds no combinational loop, no net driven twice and none read undriven.
//
// Yosys reads the netlist as Verilog, which GHDL 2.0 writes with one flaw: a selection of
// several inputs loses its default ("when others"), which makes yosys infer latches that are
// not there and, on some designs, crash. The default is put back from the same netlist
// written as VHDL, where it stands, under the same net names. The block RAMs, written once
// per instance as modules without bodies, are taken once each as black boxes.
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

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
