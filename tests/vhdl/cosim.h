#pragma once
// Co-simulation: the same linked program runs clock by clock in the model (CYY::Step) and in
// GHDL's simulation of its generated VHDL; the two per-clock traces (command address, tops of
// both stacks, port outputs) are compared. The differences that the design intends are named
// by the caller, each with its reason; any other difference is reported.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Cram.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "core/VhdlText.h"
#include "vhdl/ghdl_runner.h"
#include "vhdl/vhdl_fixture.h"

namespace tvrtest {

// The state after one clock.
struct SState {
    bool reset = false;  // hardware only: the internal reset was high
    bool defined = true; // hardware only: every bit was 0 or 1
    std::uint32_t pc = 0, t = 0, r = 0;
    std::vector<std::uint32_t> outs;
    std::int32_t accepted = 0;  // model only: the interrupt this clock entered, 0 for none
    std::string text;  // as printed
};

// An input event: before model step `step` (1-based), which in hardware is after sample step-1.
struct SInput {
    int step;
    std::string port;     // an input port's name, or an interrupt's port name with `irq` set
    std::uint32_t value;  // the input value; for an interrupt pin 1 or 0
    bool irq = false;
};

inline std::string Describe(const SState& s, const std::vector<std::string>& outs) {
    std::ostringstream o;
    o << "pc=" << s.pc << " T=" << s.t << " R=" << s.r;
    for (std::size_t i = 0; i < s.outs.size() && i < outs.size(); ++i) o << " " << outs[i] << "=" << s.outs[i];
    return o.str();
}

// The model's trace: the state before the first clock, then after each of `steps` clocks.
// `executed` receives each clock's effective command ("" for the initial state).
inline std::vector<SState> ModelTrace(int steps, const std::vector<std::string>& outs,
                                      const std::vector<SInput>& inputs, std::vector<std::string>& executed) {
    Yy.Reset();
    Irq.Reset();
    Ram.Reset(false);
    auto snap = [&] {
        SState s;
        s.pc = Yy.GetAddress();
        s.t = StackData.GetTop();
        s.r = StackReturn.GetTop();
        for (const std::string& o : outs) {
            std::uint32_t v = 0;
            Ports.GetOutput(o, v);
            s.outs.push_back(v);
        }
        return s;
    };
    std::vector<SState> trace{snap()};
    executed.assign(1, "");
    for (int i = 1; i <= steps; ++i) {
        for (const SInput& in : inputs) {
            if (in.step != i) continue;
            if (in.irq) Irq.Raise("IRQ_" + in.port, in.value != 0);
            else Ports.SetInputByName(in.port, in.value);
        }
        if (!Yy.Step()) break;
        executed.push_back(Yy.GetEffectiveMnemonic());
        trace.push_back(snap());
        trace.back().accepted = Yy.GetAcceptedInterrupt();
    }
    return trace;
}

// The lines "@r pc T R outs..." that the monitor prints, as states.
inline std::vector<SState> ParseHardwareTrace(const std::string& output) {
    std::vector<SState> trace;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 2 || line[0] != '@') continue;
        std::istringstream f(line.substr(1));
        std::vector<std::string> fields;
        std::string w;
        while (f >> w) fields.push_back(w);
        if (fields.size() < 4) continue;
        SState s;
        s.text = line;
        std::vector<std::uint32_t> values;
        for (std::size_t i = 1; i < fields.size(); ++i) {
            std::uint32_t v = 0;
            for (char c : fields[i]) {
                if (c != '0' && c != '1') s.defined = false;
                v = (v << 1) | (c == '1' ? 1u : 0u);
            }
            values.push_back(v);
        }
        s.reset = fields[0] != "0";
        if (fields[0] != "0" && fields[0] != "1") s.defined = false;
        s.pc = values[0];
        s.t = values[1];
        s.r = values[2];
        s.outs.assign(values.begin() + 3, values.end());
        trace.push_back(s);
    }
    return trace;
}

// A difference the design intends: at the clock that executes the `occurrence`-th `command`
// (from 1; 0 for every occurrence), the field ("T", "R", "pc" or an output port's name) reads `model` in the model and
// `hardware` in the hardware.
struct SKnownDifference {
    std::string command;
    int occurrence;
    std::string field;
    std::uint32_t model, hardware;
    std::string reason;
};

// Compares the traces; "" when they agree up to the known differences, which must all occur.
// One rule holds for every program: the hardware spends one more clock after QUIT, with its
// internal reset high, before it runs address 0 again (the model restarts at once); that
// clock's sample is skipped.
inline std::string CompareTraces(const std::vector<SState>& model, const std::vector<std::string>& executed,
                                 const std::vector<SState>& hardware, const std::vector<std::string>& outs,
                                 const std::vector<SKnownDifference>& known) {
    std::ostringstream report;
    std::size_t j = 0;
    while (j < hardware.size() && hardware[j].reset) ++j;
    if (j == hardware.size()) return "the hardware never left its reset";
    std::vector<bool> seen(known.size(), false);
    std::vector<int> occurrences;
    std::vector<std::string> names;
    int problems = 0;
    for (std::size_t m = 0; m < model.size(); ++m, ++j) {
        if (m > 0 && hardware[j - 1].reset) {
            if (executed[m - 1] != "QUIT") {
                report << "clock " << m << ": the hardware was reset after " << executed[m - 1] << "\n";
                ++problems;
            }
            ++j;  // the extra clock after QUIT
        }
        if (j >= hardware.size()) {
            report << "the hardware trace ends at clock " << m << "\n";
            ++problems;
            break;
        }
        const SState& a = model[m];
        const SState& b = hardware[j];
        int occurrence = 0;
        if (m > 0) {
            std::size_t k = 0;
            for (; k < names.size() && names[k] != executed[m]; ++k) {}
            if (k == names.size()) {
                names.push_back(executed[m]);
                occurrences.push_back(0);
            }
            occurrence = ++occurrences[k];
        }
        auto check = [&](const std::string& field, std::uint32_t x, std::uint32_t y) {
            if (x == y) return;
            for (std::size_t k = 0; k < known.size(); ++k) {
                const SKnownDifference& d = known[k];
                if (m > 0 && d.command == executed[m] && (d.occurrence == 0 || d.occurrence == occurrence) && d.field == field &&
                    d.model == x && d.hardware == y) {
                    seen[k] = true;
                    return;
                }
            }
            ++problems;
            report << "clock " << m << " after " << (m ? executed[m] : std::string("reset")) << " #" << occurrence
                   << ": " << field << " model " << x << ", hardware " << y << "\n";
        };
        if (!b.defined) {
            ++problems;
            report << "clock " << m << ": undefined bits in the hardware: " << b.text << "\n";
        } else {
            check("pc", a.pc, b.pc);
            check("T", a.t, b.t);
            check("R", a.r, b.r);
            for (std::size_t k = 0; k < outs.size() && k < a.outs.size() && k < b.outs.size(); ++k)
                check(outs[k], a.outs[k], b.outs[k]);
        }
        if (problems > 0) {
            report << "  model:    " << Describe(a, outs) << "\n  hardware: " << b.text << "\n";
            break;
        }
    }
    for (std::size_t k = 0; k < known.size(); ++k)
        if (!seen[k])
            report << "known difference did not occur: " << known[k].command << " #" << known[k].occurrence << " "
                   << known[k].field << " (" << known[k].reason << ")\n";
    return report.str();
}

// A program to run both ways, with what to trace and feed.
struct SCosimCase {
    std::string name;
    SProgram program;
    int clocks;
    std::vector<std::string> outs;  // output ports traced
    std::vector<SInput> inputs;
    std::vector<SKnownDifference> known;
};

// What one case gave: "" in `problem` when the two traces agree up to the known differences.
struct SCosimResult {
    std::string problem;
    std::size_t raised = 0, entered = 0;  // interrupts raised by the inputs, and entered by the model
};

// Builds every case, runs the model, and runs GHDL's simulations in parallel.
inline std::vector<SCosimResult> RunCosim(const std::vector<SCosimCase>& cases) {
    struct SRun {
        std::string design, bench;
        std::vector<SState> model;
        std::vector<std::string> executed;
        SRunResult result;
        std::unique_ptr<TempDir> dir;
    };
    std::vector<SRun> runs(cases.size());
    std::vector<SCosimResult> out(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCosimCase& k = cases[i];
        Builder b;
        if (!b.Build(k.program)) {
            out[i].problem = "no link:\n" + b.Messages();
            continue;
        }
        const std::string text = b.Generate();
        std::vector<std::string> pins;
        for (const std::string& o : k.outs) pins.push_back(o + "_out");
        std::vector<SStimulus> stimuli;
        for (const SInput& in : k.inputs) {
            if (!in.irq) {
                std::string lit;
                for (const SPin& p : EntityPins(text))
                    if (p.name == in.port + "_in")
                        lit = p.type == "std_logic" ? vhdl::FormatBinary(in.value, 1)
                                                    : vhdl::FormatBinary(in.value, std::stoi(p.type.substr(p.type.find('(') + 1)) + 1);
                stimuli.push_back({in.step - 1, in.port + "_in", lit});
                continue;
            }
            // The pin's edge is latched at once and becomes the pending request at the next
            // clock edge; the model's pending flag, which its inputs dialog sets, stands for
            // that request. So the pin rises one clock before the model's flag is set.
            stimuli.push_back({in.step - 2, in.port + "_irq", "'1'"});
            stimuli.push_back({in.step, in.port + "_irq", "'0'"});
        }
        runs[i].design = InsertMonitor(text, pins);
        // Every QUIT costs the hardware one clock more than the model.
        runs[i].bench = MakeTestbench("tvr_cpu", EntityPins(text), k.clocks + k.clocks / 2 + 4, stimuli);
        runs[i].model = ModelTrace(k.clocks, k.outs, k.inputs, runs[i].executed);
        runs[i].dir = std::make_unique<TempDir>();
    }
    RunParallel(runs.size(), [&](std::size_t i) {
        if (runs[i].dir) runs[i].result = AnalyseAndRun(runs[i].dir->Path(), runs[i].design, runs[i].bench);
    });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCosimCase& k = cases[i];
        if (!runs[i].dir) continue;
        if (runs[i].result.status != 0) {
            out[i].problem = FailureText(runs[i].result);
            continue;
        }
        if (std::getenv("TVR_KEEP_GHDL")) std::cout << k.name << ": " << runs[i].dir->Path() << "\n";
        const std::vector<SState> hw = ParseHardwareTrace(runs[i].result.output);
        out[i].problem = CompareTraces(runs[i].model, runs[i].executed, hw, k.outs, k.known);
        for (const SInput& in : k.inputs) out[i].raised += in.irq;
        for (const SState& s : runs[i].model) out[i].entered += s.accepted != 0;
    }
    return out;
}

}  // namespace tvrtest
