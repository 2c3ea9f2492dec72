#pragma once
// Co-simulation: the same linked program runs clock by clock in the model (CYY::Step) and in
// GHDL's simulation of its generated VHDL; the two per-clock traces (command address, tops of
// both stacks, port outputs, and where asked output strobes and UART transmit lines) are
// compared. The differences that the design intends are named by the caller, each with its
// reason; any other difference is reported.
#include <algorithm>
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
#include "core/VhdlText.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Cuart.h"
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
// An interrupt pin (`irq` set) rises after sample step-2 and falls after sample step, so that
// an idle source's request is pending before model step `step`; one pin's pulses lie at least
// three clocks apart. A frame (`frame` set) is driven on the receive line of the UART named `port` from then on:
// the start bit, the value's bits from the lowest, then the line idles, each bit four periods
// of the UART's divider. Reception is no part of the model: there the bench does what the
// inputs dialog would, giving the UART's port what the hardware's receiver holds before each
// clock and marking its receive interrupt pending at the clock at which the hardware's is.
struct SInput {
    int step;
    std::string port;     // an input port's name, or an interrupt's port name with `irq` set
    std::uint32_t value;  // the input value; for an interrupt pin 1 (a pulse)
    bool irq = false;
    bool frame = false;
    // The interrupt the pin requests, or the receiver's: what the port's or the UART's row
    // names (RunCosim reads it from the case's tables).
    std::string source = {};
};

inline std::string Describe(const SState& s, const std::vector<std::string>& outs) {
    std::ostringstream o;
    o << "pc=" << s.pc << " T=" << s.t << " R=" << s.r;
    for (std::size_t i = 0; i < s.outs.size() && i < outs.size(); ++i) o << " " << outs[i] << "=" << s.outs[i];
    return o.str();
}

// What is traced beside the command address and the stacks: output registers, output strobes
// and UART transmit lines, by the name of their port or UART.
struct STraced {
    std::vector<std::string> outs, strobes, transmitters;
    // The labels of the compared values, in the order of SState::outs.
    std::vector<std::string> Labels() const {
        std::vector<std::string> l = outs;
        for (const std::string& s : strobes) l.push_back(s + "_out_irq");
        for (const std::string& t : transmitters) l.push_back(t + "_tx");
        return l;
    }
};

// What the hardware's receivers held before each clock, by the index of the hardware's
// samples: per receiving UART its port input and whether its receive interrupt was pending.
struct SReceived {
    std::string uart;
    std::string irq;  // its receive interrupt
    std::vector<std::uint32_t> in;
    std::vector<bool> pending;  // empty when the UART has no receive interrupt
};

// The index of the UART of that name; the count when there is none.
inline std::int32_t UartIndex(const std::string& name) {
    std::int32_t u = 0;
    while (u < Uarts.GetCount() && Uarts.At(u).name != name) ++u;
    return u;
}

// The model's trace: the state before the first clock, then after each of `steps` clocks.
// `executed` receives each clock's effective command ("" for the initial state). A UART's
// line follows the dividers, which tick before a clock's command and in hardware after its
// edge: the line after a model clock is the hardware's just before the edge of that clock,
// where the port's register still holds what it held before the clock.
// `firstSample` is the index of the hardware's sample of the initial state (for `received`).
inline std::vector<SState> ModelTraceOf(int steps, const STraced& traced, const std::vector<SInput>& inputs,
                                        std::vector<std::string>& executed, const std::vector<SReceived>& received = {},
                                        std::size_t firstSample = 0) {
    Yy.Reset();
    Irq.Reset();
    Ram.Reset(false);
    std::vector<std::uint32_t> strobeAt;
    for (const std::string& p : traced.strobes)
        strobeAt.push_back(Ports.GetBase() + static_cast<std::uint32_t>(Ports.IndexOf(p)));
    std::vector<std::int32_t> uarts;
    for (const std::string& t : traced.transmitters) {
        uarts.push_back(UartIndex(t));
    }
    std::vector<std::uint32_t> before(uarts.size(), 0);  // the UARTs' registers before the clock
    auto snap = [&](bool stepped) {
        SState s;
        s.pc = Yy.GetAddress();
        s.t = StackData.GetTop();
        s.r = StackReturn.GetTop();
        for (const std::string& o : traced.outs) {
            std::uint32_t v = 0;
            Ports.GetOutput(o, v);
            s.outs.push_back(v);
        }
        const bool stored = stepped && Yy.GetEffectiveMnemonic() == "!";
        for (std::uint32_t a : strobeAt) s.outs.push_back(stored && StackData.GetSavedTop() == a ? 1u : 0u);
        for (std::size_t k = 0; k < uarts.size(); ++k) {
            s.outs.push_back(Uarts.TxLine(uarts[k], before[k]) ? 1u : 0u);
            before[k] = 0;
            Ports.GetOutput(traced.transmitters[k], before[k]);
        }
        return s;
    };
    std::vector<SState> trace{snap(false)};
    executed.assign(1, "");
    std::size_t sample = firstSample;  // the hardware's sample of the state before the clock
    for (int i = 1; i <= steps; ++i) {
        for (const SInput& in : inputs) {
            // The pin rises in the clock before this one's: its latch takes the edge then.
            if (in.irq && in.value != 0 && in.step == i + 1) Irq.PinEdge(in.source);
            if (in.step != i || in.frame || in.irq) continue;
            Ports.SetInputByName(in.port, in.value);
        }
        // The hardware's sample of the state after this clock; QUIT costs it a clock more.
        sample += i > 1 && executed.back() == "QUIT" ? 2 : 1;
        for (const SReceived& r : received) {
            // What the hardware's receiver held just before the edge of this clock.
            if (sample < r.in.size()) Ports.SetInputByName(r.uart, r.in[sample]);
            if (sample < r.pending.size() && r.pending[sample] && !r.pending[sample - 1])
                Irq.SetPending(Irq.IndexOf(r.irq), true);
        }
        if (!Yy.Step()) break;
        executed.push_back(Yy.GetEffectiveMnemonic());
        trace.push_back(snap(true));
        trace.back().accepted = Yy.GetAcceptedInterrupt();
    }
    return trace;
}

inline std::vector<SState> ModelTrace(int steps, const std::vector<std::string>& outs,
                                      const std::vector<SInput>& inputs, std::vector<std::string>& executed) {
    return ModelTraceOf(steps, STraced{outs, {}, {}}, inputs, executed);
}

// The lines "@r pc T R outs..." that the monitor prints, as states (with `mark` '#', those
// of the monitor of the rising edges).
inline std::vector<SState> ParseHardwareTrace(const std::string& output, char mark = '@') {
    std::vector<SState> trace;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 2 || line[0] != mark) continue;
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
    std::vector<std::string> strobes = {};       // ports whose output strobes are traced
    std::vector<std::string> transmitters = {};  // UARTs whose transmit lines are traced
};

// What one case gave: "" in `problem` when the two traces agree up to the known differences.
struct SCosimResult {
    std::string problem;
    std::size_t raised = 0, entered = 0;  // interrupts raised by the inputs, and entered by the model
    std::vector<SState> model, hardware;  // the model's trace, the hardware's from its first sample
    std::vector<std::string> executed;    // the model's commands
    std::vector<std::string> sources;     // the program's interrupt sources, by number from 1
    std::size_t frames = 0;               // frames the hardware's receivers took
};

// A monitor of the rising clock edges: what the given signals held just before each edge.
inline std::string InsertEdgeMonitor(const std::string& text, const std::vector<std::string>& signals) {
    return InsertMonitor(text, signals, true);
}

// The literal of a value for the input pin of that name ("" when the entity has none).
inline std::string PinLiteral(const std::string& text, const std::string& pin, std::uint32_t value) {
    for (const SPin& p : EntityPins(text))
        if (p.name == pin)
            return p.type == "std_logic"
                       ? vhdl::FormatBinary(value, 1)
                       : vhdl::FormatBinary(value, std::stoi(p.type.substr(p.type.find('(') + 1)) + 1);
    return {};
}

// Builds every case, runs the model, and runs GHDL's simulations in parallel. A case that
// drives frames into a UART runs in the model after its hardware, whose receiver it follows.
inline std::vector<SCosimResult> RunCosim(const std::vector<SCosimCase>& cases) {
    struct SRun {
        std::string design, bench;
        std::vector<SInput> inputs;  // the case's, each with its interrupt
        STraced traced;
        std::vector<std::string> receivers;  // UARTs given frames, and with them a receive interrupt
        std::vector<bool> receiveIrq;
        std::vector<std::string> receiveSources;
        SRunResult result;
        std::unique_ptr<TempDir> dir;
    };
    std::vector<SRun> runs(cases.size());
    std::vector<SCosimResult> out(cases.size());
    // "" when case i links, else why not.
    auto build = [&](Builder& b, std::size_t i) {
        if (b.Build(cases[i].program)) return std::string();
        return "no link:\n" + b.Messages();
    };
    // The interrupt named in column `column` of the row of `rows` named `name`.
    auto named = [](const std::vector<std::vector<std::string>>& rows, const std::string& name, std::size_t column) {
        for (const auto& r : rows)
            if (!r.empty() && r[0] == name && r.size() > column) return r[column];
        return std::string();
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCosimCase& k = cases[i];
        SRun& run = runs[i];
        run.inputs = k.inputs;
        for (SInput& in : run.inputs)
            if (in.irq) in.source = named(k.program.ports, in.port, 3);
            else if (in.frame) in.source = named(k.program.uarts, in.port, 4);
        Builder b;
        out[i].problem = build(b, i);
        if (!out[i].problem.empty()) continue;
        const std::string text = b.Generate();
        for (std::int32_t q = 0; q < Irq.GetSourceCount(); ++q) out[i].sources.push_back(Irq.GetName(q));
        run.traced = STraced{k.outs, k.strobes, k.transmitters};
        std::vector<std::string> pins, edgePins;
        for (const std::string& o : k.outs) pins.push_back(o + "_out");
        for (const std::string& o : k.strobes) pins.push_back(o + "_out_irq");
        for (const std::string& t : k.transmitters) {
            pins.push_back(t + "_tx");
            edgePins.push_back(t + "_tx");
        }
        std::vector<SStimulus> stimuli;
        for (const SInput& in : run.inputs) {
            if (in.frame) {
                const std::int32_t u = UartIndex(in.port);
                if (u == Uarts.GetCount()) continue;
                if (std::find(run.receivers.begin(), run.receivers.end(), in.port) == run.receivers.end()) {
                    run.receivers.push_back(in.port);
                    run.receiveIrq.push_back(Irq.Has(in.source));
                    run.receiveSources.push_back(in.source);
                }
                const int bit = 4 * Div.GetFullDivisor(Div.IndexOf(Uarts.At(u).freq));
                const std::string rx = in.port + "_rx";
                stimuli.push_back({in.step - 1, rx, "'0'"});
                for (std::int32_t b2 = 0; b2 < Uarts.At(u).width; ++b2)
                    stimuli.push_back({in.step - 1 + bit * (1 + b2), rx, (in.value >> b2) & 1u ? "'1'" : "'0'"});
                stimuli.push_back({in.step - 1 + bit * (1 + Uarts.At(u).width), rx, "'1'"});
                continue;
            }
            if (!in.irq) {
                stimuli.push_back({in.step - 1, in.port + "_in", PinLiteral(text, in.port + "_in", in.value)});
                continue;
            }
            // The pin's edge is latched at once and becomes the pending request at the next
            // clock edge; the model's pending flag, which its inputs dialog sets, stands for
            // that request. So the pin rises one clock before the model's flag is set.
            stimuli.push_back({in.step - 2, in.port + "_irq", "'1'"});
            stimuli.push_back({in.step, in.port + "_irq", "'0'"});
        }
        for (std::size_t r = 0; r < run.receivers.size(); ++r) {
            edgePins.push_back(run.receivers[r] + "_in");
            if (run.receiveIrq[r]) edgePins.push_back(run.receiveSources[r] + "(1)");
        }
        run.design = InsertMonitor(text, pins);
        if (!edgePins.empty()) run.design = InsertEdgeMonitor(run.design, edgePins);
        // Every QUIT costs the hardware one clock more than the model.
        run.bench = MakeTestbench("tvr_cpu", EntityPins(text), k.clocks + k.clocks / 2 + 4, stimuli);
        // A receive line idles at '1', also while the processor is reset.
        for (const std::string& r : run.receivers) {
            const std::string from = "signal " + r + "_rx : std_logic := '0';";
            const std::size_t at = run.bench.find(from);
            if (at != std::string::npos) run.bench.replace(at, from.size(), "signal " + r + "_rx : std_logic := '1';");
        }
        if (run.receivers.empty()) out[i].model = ModelTraceOf(k.clocks, run.traced, run.inputs, out[i].executed);
        run.dir = std::make_unique<TempDir>();
    }
    RunParallel(runs.size(), [&](std::size_t i) {
        if (runs[i].dir) runs[i].result = AnalyseAndRun(runs[i].dir->Path(), runs[i].design, runs[i].bench);
    });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCosimCase& k = cases[i];
        SRun& run = runs[i];
        if (!run.dir) continue;
        if (run.result.status != 0) {
            out[i].problem = FailureText(run.result);
            continue;
        }
        if (std::getenv("TVR_KEEP_GHDL")) std::cout << k.name << ": " << run.dir->Path() << "\n";
        std::vector<SState> hw = ParseHardwareTrace(run.result.output);
        const std::vector<SState> edges = ParseHardwareTrace(run.result.output, '#');
        std::size_t first = 0;
        while (first < hw.size() && hw[first].reset) ++first;
        // The transmit lines as they were just before each edge; the clock of a QUIT, whose
        // reset the model has already applied, as the reset leaves them.
        const std::size_t tx = k.outs.size() + k.strobes.size();
        for (std::size_t j = 0; j < hw.size(); ++j)
            for (std::size_t t = 0; t < k.transmitters.size() && tx + t < hw[j].outs.size(); ++t) {
                if (hw[j].reset || j >= edges.size() || t >= edges[j].outs.size()) continue;
                hw[j].outs[tx + t] = edges[j].outs[t];
                hw[j].defined = hw[j].defined && edges[j].defined;
            }
        if (!run.receivers.empty()) {
            std::vector<SReceived> received;
            std::size_t field = k.transmitters.size();
            for (std::size_t r = 0; r < run.receivers.size(); ++r) {
                SReceived got{run.receivers[r], run.receiveSources[r], {}, {}};
                for (const SState& e : edges) {
                    got.in.push_back(field < e.outs.size() ? e.outs[field] : 0);
                    if (run.receiveIrq[r]) got.pending.push_back(field + 1 < e.outs.size() && e.outs[field + 1] != 0);
                }
                field += run.receiveIrq[r] ? 2 : 1;
                received.push_back(std::move(got));
            }
            Builder again;
            const std::string failed = build(again, i);
            if (!failed.empty()) {
                out[i].problem = failed;
                continue;
            }
            // Each frame is in the receiver's port by the middle of its stop bit.
            for (const SInput& in : k.inputs) {
                if (!in.frame) continue;
                const std::int32_t u = UartIndex(in.port);
                const std::int32_t w = Uarts.At(u).width;
                const std::size_t bit = 4 * static_cast<std::size_t>(Div.GetFullDivisor(Div.IndexOf(Uarts.At(u).freq)));
                const std::size_t at =
                    first + static_cast<std::size_t>(in.step - 1) + bit * static_cast<std::size_t>(w + 1) + bit / 2;
                const std::size_t r = static_cast<std::size_t>(
                    std::find(run.receivers.begin(), run.receivers.end(), in.port) - run.receivers.begin());
                const std::uint32_t want = w >= 32 ? in.value : in.value & ((1u << w) - 1);
                if (at < received[r].in.size() && received[r].in[at] == want)
                    ++out[i].frames;
                else
                    out[i].problem += "the frame " + std::to_string(want) + " sent to " + in.port + " before clock " +
                                      std::to_string(in.step) + " was not received\n";
            }
            out[i].model = ModelTraceOf(k.clocks, run.traced, run.inputs, out[i].executed, received, first);
        }
        out[i].problem += CompareTraces(out[i].model, out[i].executed, hw, run.traced.Labels(), k.known);
        for (const SInput& in : k.inputs) out[i].raised += in.irq;
        for (const SState& s : out[i].model) out[i].entered += s.accepted != 0;
        out[i].hardware.assign(hw.begin() + static_cast<std::ptrdiff_t>(first), hw.end());
    }
    return out;
}

}  // namespace tvrtest
