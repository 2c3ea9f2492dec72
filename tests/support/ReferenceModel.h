#pragma once
// The processor model as it stood before the control unit ran from a pre-decoded ROM: the
// same clock, written the plain way and kept beside the fast one, so that a test can run
// both side by side and compare the whole state after every clock, and the model benchmark
// can give its figures as ratios against it. It reads the linked configuration (ROM, opcode
// table, widths, RAM, ports, interrupts, dividers, UARTs, timers) from the global models
// once, takes their present state as its own, and from then on changes only its own state.
//
// What it keeps of the old form: stacks as arrays whose cells all move on a push or a pop; a
// name for every opcode looked up in a table and a switch on it at every clock; the arbitration
// of every source at every clock; every divider counted down at every clock; the UART and
// timer hooks of a port store found by name; the source position looked up after every clock.
// The port records are shared: they are pure functions of their inputs.
//
// What each word does is its own code, apart from the primitive table's columns
// (core/Primitives.h): the ALU's result, the bus, the return stack, the data stack and the
// next address are each a switch that names every word and has no default, so a new row does
// not build until each of them says what the word does; a row whose columns say otherwise
// then differs from it at the first clock that runs the word.
//
// Its dividers, timers and UARTs keep the older timing (ticks at multiples of the divisor, the
// request in the same clock, a timer counting from 0), which the co-simulation with GHDL showed
// to differ from the hardware; the model now follows the hardware. So it is compared with the
// model on programs without timers and UARTs, and for those it is only the benchmark's measure.
// Its interrupts take the requests of the inputs dialog as the model does, but not the masks
// or the pin latches.
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/Bits.h"
#include "core/Calu.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"

namespace tvrtest {

// Everything a clock can change and a reader of the models can see.
struct SModelState {
    std::uint32_t address = 0;
    std::vector<std::uint32_t> data;  // cells 0 .. depth-1, top first
    std::uint32_t savedTop = 0, savedSecond = 0;
    std::vector<std::uint32_t> ret;
    std::uint32_t retSavedTop = 0;
    std::vector<std::uint32_t> ram;
    std::vector<std::uint32_t> portIn, portOut;
    std::vector<bool> pending, running;
    std::int64_t divSteps = 0;
    std::vector<std::int32_t> uartSteps;
    std::vector<bool> timerRunning;
    std::int32_t page = 0, line = 0;
    std::string effective, decoded;
    std::int32_t opcode = 0, operand = 0;
    std::uint32_t bus = 0, alu = 0;
    std::int32_t accepted = 0;
    bool entered = false;

    bool operator==(const SModelState&) const = default;

    // The fields that differ, "" when none does.
    std::string Diff(const SModelState& o) const {
        std::ostringstream s;
        auto one = [&](const char* n, auto a, auto b) {
            if (a != b) s << n << ": " << a << " / " << b << "\n";
        };
        auto many = [&](const char* n, const auto& a, const auto& b) {
            if (a == b) return;
            s << n << ":";
            for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
                if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
                s << " [" << i << "] ";
                if (i < a.size()) s << a[i]; else s << "-";
                s << " / ";
                if (i < b.size()) s << b[i]; else s << "-";
            }
            s << "\n";
        };
        one("address", address, o.address);
        many("data", data, o.data);
        one("saved top", savedTop, o.savedTop);
        one("saved second", savedSecond, o.savedSecond);
        many("return", ret, o.ret);
        one("return saved top", retSavedTop, o.retSavedTop);
        many("ram", ram, o.ram);
        many("port in", portIn, o.portIn);
        many("port out", portOut, o.portOut);
        many("pending", pending, o.pending);
        many("running", running, o.running);
        one("divider steps", divSteps, o.divSteps);
        many("uart steps", uartSteps, o.uartSteps);
        many("timer running", timerRunning, o.timerRunning);
        one("page", page, o.page);
        one("line", line, o.line);
        one("effective", effective, o.effective);
        one("decoded", decoded, o.decoded);
        one("opcode", opcode, o.opcode);
        one("operand", operand, o.operand);
        one("bus", bus, o.bus);
        one("alu", alu, o.alu);
        one("accepted", accepted, o.accepted);
        one("entered", entered, o.entered);
        return s.str();
    }
};

// The state of the global models, as the views and the debugger read it.
inline SModelState CaptureGlobalState() {
    SModelState s;
    s.address = Yy.GetAddress();
    for (std::int32_t i = 0; i < StackData.GetDepth(); ++i) s.data.push_back(StackData.GetCell(i));
    s.savedTop = StackData.GetSavedTop();
    s.savedSecond = StackData.GetSavedSecond();
    for (std::int32_t i = 0; i < StackReturn.GetDepth(); ++i) s.ret.push_back(StackReturn.GetCell(i));
    s.retSavedTop = StackReturn.GetSavedTop();
    s.ram = Ram.GetImage();
    for (const CPort& p : Ports.GetPorts()) {
        s.portIn.push_back(p.GetInputValue());
        s.portOut.push_back(p.GetOutputRegister());
    }
    for (std::int32_t i = 0; i < Irq.GetSourceCount(); ++i) {
        s.pending.push_back(Irq.IsPending(i));
        s.running.push_back(Irq.IsRunning(i));
    }
    s.divSteps = Div.GetStepCount();
    for (std::int32_t i = 0; i < Uarts.GetCount(); ++i) s.uartSteps.push_back(Uarts.At(i).step);
    for (std::int32_t i = 0; i < Timers.GetCount(); ++i) s.timerRunning.push_back(Timers.At(i).running);
    s.page = Rom.GetCurrentPage();
    s.line = Rom.GetCurrentLine();
    s.effective = Yy.GetEffectiveMnemonic();
    s.decoded = Yy.GetDecodedMnemonic();
    s.opcode = Yy.GetOpcode();
    s.operand = Yy.GetOperand();
    s.bus = Yy.GetBusValue();
    s.alu = Yy.GetAluResult();
    s.accepted = Yy.GetAcceptedInterrupt();
    s.entered = Yy.InterruptEntered();
    return s;
}

class CReferenceModel {
public:
    CReferenceModel() {
        // The opcode table as CYY::MnemonicOf names it.
        const std::uint32_t k1 = Rom.GetOpcodeWidth();
        const std::size_t opcodes = k1 >= 16 ? 65536u : (std::size_t{1} << k1);
        for (std::size_t op = 0; op < opcodes; ++op)
            opOf_.push_back(OpFromName(Yy.MnemonicOf(static_cast<std::int32_t>(op))));
        addressBits_ = Rom.GetAddressBits();
        aluMask_ = MaskOfWidth(Alu.GetWidth());
        aluSign_ = Alu.GetSign();
        signBit_ = Alu.GetWidth() >= 1 && Alu.GetWidth() < 32 ? 1u << (Alu.GetWidth() - 1) : 0x80000000u;

        dataDepth_ = StackData.GetDepth();
        dataMask_ = MaskOfWidth(StackData.GetWidth());
        retDepth_ = StackReturn.GetDepth();
        retWidth_ = StackReturn.GetWidth() <= 0 || StackReturn.GetWidth() > 32 ? 32 : StackReturn.GetWidth();
        retMask_ = MaskOfWidth(StackReturn.GetWidth());
        tagBits_ = StackReturn.GetTagBits();

        ramInitial_ = Ram.GetInitialImage();
        // A store into a constant's cell: the first placed cell that holds the address decides.
        ramConstant_.assign(ramInitial_.size(), 2);
        for (const SRamCell& c : Ram.GetCells())
            for (std::int32_t k = 0; k < c.GetCellCount(); ++k) {
                const auto a = static_cast<std::size_t>(c.address + k);
                if (a < ramConstant_.size() && ramConstant_[a] == 2) ramConstant_[a] = c.constant;
            }

        ports_ = Ports.GetPorts();
        base_ = Ports.GetBase();

        for (std::int32_t i = 0; i < Irq.GetSourceCount(); ++i) {
            irqNames_.push_back(Irq.GetName(i));
            priorities_.push_back(Irq.GetPriority(i));
            vectors_.push_back(Irq.GetVector(i));
        }

        for (std::int32_t i = 0; i < Uarts.GetCount(); ++i) uarts_.push_back(Uarts.At(i));
        for (std::int32_t i = 0; i < Timers.GetCount(); ++i) timers_.push_back(Timers.At(i));
        for (std::int32_t i = 0; i < Div.GetCount(); ++i) {
            SSink s;
            s.name = Div.GetName(i);
            s.fullDivisor = Div.GetFullDivisor(i);
            for (std::size_t u = 0; u < uarts_.size(); ++u)
                if (s.name == uarts_[u].freq + "4") s.uarts.push_back(u);
            for (std::size_t t = 0; t < timers_.size(); ++t)
                if (timers_[t].frequency == s.name) s.timers.push_back(t);
            if (!s.uarts.empty() || !s.timers.empty()) sinks_.push_back(std::move(s));
        }

        TakeState(CaptureGlobalState());
    }

    // Makes the given state this model's own.
    void TakeState(const SModelState& s) {
        address_ = s.address;
        data_.fill(0);
        for (std::size_t i = 0; i < s.data.size(); ++i) data_[i] = s.data[i];
        savedTop_ = s.savedTop;
        savedSecond_ = s.savedSecond;
        ret_.fill(0);
        for (std::size_t i = 0; i < s.ret.size(); ++i) ret_[i] = s.ret[i];
        retSavedTop_ = s.retSavedTop;
        ram_ = s.ram;
        for (std::size_t i = 0; i < ports_.size(); ++i) {
            ports_[i].SetInput(s.portIn[i]);
            ports_[i].SetOutput(s.portOut[i]);
        }
        pending_.assign(s.pending.begin(), s.pending.end());
        running_.assign(s.running.begin(), s.running.end());
        divSteps_ = s.divSteps;
        for (SSink& k : sinks_) k.remaining = k.fullDivisor - divSteps_ % k.fullDivisor;
        for (std::size_t i = 0; i < uarts_.size(); ++i) uarts_[i].step = s.uartSteps[i];
        for (std::size_t i = 0; i < timers_.size(); ++i) timers_[i].running = s.timerRunning[i];
        page_ = s.page;
        line_ = s.line;
        effective_ = OpFromName(s.effective);
        decoded_ = OpFromName(s.decoded);
        opcode_ = s.opcode;
        operand_ = s.operand;
        bus_ = s.bus;
        alu_ = s.alu;
        accepted_ = s.accepted;
        entered_ = s.entered;
    }

    SModelState State() const {
        SModelState s;
        s.address = address_;
        s.data.assign(data_.begin(), data_.begin() + dataDepth_);
        s.savedTop = savedTop_;
        s.savedSecond = savedSecond_;
        s.ret.assign(ret_.begin(), ret_.begin() + retDepth_);
        s.retSavedTop = retSavedTop_;
        s.ram = ram_;
        for (const CPort& p : ports_) {
            s.portIn.push_back(p.GetInputValue());
            s.portOut.push_back(p.GetOutputRegister());
        }
        s.pending.assign(pending_.begin(), pending_.end());
        s.running.assign(running_.begin(), running_.end());
        s.divSteps = divSteps_;
        for (const auto& u : uarts_) s.uartSteps.push_back(u.step);
        for (const auto& t : timers_) s.timerRunning.push_back(t.running);
        s.page = page_;
        s.line = line_;
        s.effective = OpName(effective_);
        s.decoded = OpName(decoded_);
        s.opcode = opcode_;
        s.operand = operand_;
        s.bus = bus_;
        s.alu = alu_;
        s.accepted = accepted_;
        s.entered = entered_;
        return s;
    }

    // The inputs dialog's two settings.
    void SetInput(std::uint32_t address, std::uint32_t value) {
        if (address >= base_ && address - base_ < ports_.size()) ports_[address - base_].SetInput(value);
    }
    void SetPending(std::size_t index, bool state) {
        if (index < pending_.size()) pending_[index] = state;
    }
    // A peripheral's request, as CIRQ::Raise.
    void Raise(const std::string& name, bool state) {
        for (std::size_t i = 0; i < irqNames_.size(); ++i)
            if (irqNames_[i] == name && !running_[i]) {
                pending_[i] = state;
                return;
            }
    }

    // As CYY::Reset.
    void Reset() {
        address_ = 0;
        ret_.fill(0);
        data_.fill(0);
        for (CPort& p : ports_) p.ResetValues();
        for (auto& u : uarts_) u.step = -1;
        for (auto& t : timers_) t.running = false;
    }

    // One clock; false when no command starts at the address (only the dividers moved then).
    bool Step() {
        entered_ = false;
        TickDividers();
        const CROM::SFetched* fetched = Rom.CommandAt(address_);
        if (!fetched) {
            std::int32_t opcode = 0, operand = 0;
            Rom.FetchCommand(static_cast<std::int32_t>(address_), opcode, operand, true);
            return false;
        }
        effective_ = DecodeFetched(fetched, true);
        entered_ = accepted_ != 0;
        const EBus bus = BusOf(effective_);
        bus_ = 0;
        if (bus == EBus::ReadTop || bus == EBus::ReadOperand) {
            const std::uint32_t a = bus == EBus::ReadOperand ? static_cast<std::uint32_t>(operand_) : data_[0];
            bus_ = ReadPort(a) | (a < ram_.size() ? ram_[a] : 0u);
        }
        alu_ = 0;  // the words of the ALU set it, with their stack effect
        UpdateReturnStack();
        UpdateDataStack();
        NextAddress();
        if (bus == EBus::WriteTop) {
            WritePort(savedTop_, savedSecond_);
            WriteRam(savedTop_, savedSecond_);
        }
        Locate(address_);
        return true;
    }

    // As CYY::Decode: with commit off only the decode fields change.
    std::string Decode(bool commit) {
        const CROM::SFetched* fetched = Rom.CommandAt(address_);
        if (!fetched) {
            std::uint32_t vector = 0;
            accepted_ = Accept(vector, commit);
            std::int32_t opcode = 0, operand = 0;
            Rom.FetchCommand(static_cast<std::int32_t>(address_), opcode, operand, commit);
            return {};
        }
        return OpName(DecodeFetched(fetched, commit));
    }

    std::uint32_t GetAddress() const { return address_; }
    std::int32_t GetConstantStores() const { return constantStores_; }

private:
    struct SSink {
        std::string name;
        std::int64_t fullDivisor = 1;  // up to four times a nine-digit clock
        std::int64_t remaining = 1;
        std::vector<std::size_t> uarts, timers;
    };

    static std::uint32_t MaskOfWidth(std::int32_t w) { return w >= 1 && w < 32 ? bits::LowBits(w) : 0xFFFFFFFFu; }

    // What the command does on the data bus: reads at T or at its operand, or writes N at T.
    enum class EBus : std::uint8_t { None, ReadTop, ReadOperand, WriteTop };
    static EBus BusOf(EOp op) {
        switch (op) {
        case EOp::Fetch: return EBus::ReadTop;
        case EOp::Constant: return EBus::ReadOperand;
        case EOp::Store: return EBus::WriteTop;
        case EOp::Plus: case EOp::Minus: case EOp::Mul: case EOp::Inc1: case EOp::Dec1: case EOp::Inc2:
        case EOp::Dec2: case EOp::Not: case EOp::Or: case EOp::And: case EOp::Xor: case EOp::Swap: case EOp::Dup:
        case EOp::Over: case EOp::Rot: case EOp::Drop: case EOp::Eq: case EOp::Ne: case EOp::Lt: case EOp::Gt:
        case EOp::Ge: case EOp::Le: case EOp::ZeroEq: case EOp::ZeroLt: case EOp::ZeroGt: case EOp::Min:
        case EOp::Max: case EOp::Shl: case EOp::Shr: case EOp::Abs: case EOp::Negate: case EOp::ToR:
        case EOp::RFrom: case EOp::RFetch: case EOp::Quit: case EOp::Address: case EOp::Jmp: case EOp::Jz:
        case EOp::Call: case EOp::Return: case EOp::Nop: case EOp::None:
            return EBus::None;
        }
        return EBus::None;
    }

    // The word's value as a number: unsigned, or two's complement in the data width.
    std::int64_t Value(std::uint32_t x) const {
        if (!aluSign_ || (x & signBit_) == 0) return static_cast<std::int64_t>(x);
        return static_cast<std::int64_t>(x) - 2 * static_cast<std::int64_t>(signBit_);
    }
    // Signed data follow the hardware's sign-bit logic: 2* and 2/ keep the sign bit, * takes
    // the exclusive or of the signs (none when an operand is 0) over the product of the bits
    // below, NEGATE inverts the sign over the negated bits below (0 stays 0).
    std::uint32_t Negated(std::uint32_t t) const {
        const std::uint32_t low = signBit_ - 1;
        return t == 0 ? 0u : ((t ^ signBit_) & signBit_) | ((0u - (t & low)) & low);
    }
    // The ALU's result from T and N cut to the data width; 0 for a word it does not compute.
    std::uint32_t AluResult(EOp op, std::uint32_t t, std::uint32_t n) const {
        const std::uint32_t m = aluMask_, low = signBit_ - 1;
        auto flag = [m](bool r) { return r ? m : 0u; };
        switch (op) {
        case EOp::Plus: return (n + t) & m;
        case EOp::Minus: return (n - t) & m;
        case EOp::Mul:
            if (!aluSign_) return (n * t) & m;
            return (t == 0 || n == 0 ? 0u : (t ^ n) & signBit_) |
                   static_cast<std::uint32_t>(static_cast<std::uint64_t>(t & low) * (n & low) & low);
        case EOp::Inc1: return (t + 1) & m;
        case EOp::Dec1: return (t - 1) & m;
        case EOp::Inc2: return (t + 2) & m;
        case EOp::Dec2: return (t - 2) & m;
        case EOp::Not: return ~t & m;
        case EOp::Or: return t | n;
        case EOp::And: return t & n;
        case EOp::Xor: return t ^ n;
        case EOp::Eq: return flag(t == n);
        case EOp::Ne: return flag(t != n);
        case EOp::Lt: return flag(Value(n) < Value(t));
        case EOp::Gt: return flag(Value(n) > Value(t));
        case EOp::Ge: return flag(Value(n) >= Value(t));
        case EOp::Le: return flag(Value(n) <= Value(t));
        case EOp::ZeroEq: return flag(t == 0);
        case EOp::ZeroLt: return flag(Value(t) < 0);
        case EOp::ZeroGt: return flag(Value(t) > 0);
        case EOp::Min: return Value(t) < Value(n) ? t : n;
        case EOp::Max: return Value(t) > Value(n) ? t : n;
        case EOp::Shl: return aluSign_ ? (t & signBit_) | ((t << 1) & low) : (t << 1) & m;
        case EOp::Shr: return aluSign_ ? (t >> 1) | (t & signBit_) : t >> 1;
        case EOp::Abs: return aluSign_ && (t & signBit_) != 0 ? Negated(t) : t;
        case EOp::Negate: return aluSign_ ? Negated(t) : t;
        case EOp::Swap: case EOp::Dup: case EOp::Over: case EOp::Rot: case EOp::Drop: case EOp::Store:
        case EOp::Fetch: case EOp::ToR: case EOp::RFrom: case EOp::RFetch: case EOp::Quit: case EOp::Address:
        case EOp::Constant: case EOp::Jmp: case EOp::Jz: case EOp::Call: case EOp::Return: case EOp::Nop:
        case EOp::None:
            return 0;
        }
        return 0;
    }

    // Cells 1 .. depth-1 take cells 0 .. depth-2, the bottom one is lost.
    template <std::size_t N>
    static void PushDown(std::array<std::uint32_t, N>& c, std::int32_t depth, std::uint32_t top) {
        for (std::int32_t i = depth - 1; i > 0; --i) c[static_cast<std::size_t>(i)] = c[static_cast<std::size_t>(i - 1)];
        c[0] = top;
    }
    // Cells 0 .. depth-1-k take cells k .. depth-1, the k cells at the bottom are 0.
    template <std::size_t N>
    static void PopUp(std::array<std::uint32_t, N>& c, std::int32_t depth, std::int32_t k) {
        for (std::int32_t i = 0; i < depth - k; ++i) c[static_cast<std::size_t>(i)] = c[static_cast<std::size_t>(i + k)];
        for (std::int32_t i = depth - k; i < depth; ++i) c[static_cast<std::size_t>(i)] = 0;
    }

    void TickDividers() {
        ++divSteps_;
        for (SSink& s : sinks_) {
            if (--s.remaining != 0) continue;
            s.remaining = s.fullDivisor;
            for (std::size_t u : s.uarts) TickUart(uarts_[u]);
            for (std::size_t t : s.timers) TickTimer(timers_[t]);
        }
    }

    void TickUart(CUarts::SUart& u) {
        if (u.step < 0) return;
        if (u.step >= u.width + 1) {
            u.step = -1;
            if (!u.irqOut.empty()) Raise(u.irqOut, true);
        } else {
            ++u.step;
        }
    }

    CPort* PortNamed(const std::string& name) {
        for (CPort& p : ports_)
            if (p.GetName() == name) return &p;
        return nullptr;
    }

    void TickTimer(const CTimers::STimer& t) {
        CPort* port = PortNamed(t.name);
        if (!port || port->GetOutput() == 0) return;
        port->SetInput(port->GetValue() + 1);
        if (port->GetValue() == port->GetOutput()) {
            Raise(t.irqName, true);
            port->SetInput(0);
        }
    }

    std::int32_t Accept(std::uint32_t& vector, bool commit) {
        std::size_t best = irqNames_.size();
        std::int32_t bestPriority = CIRQ::kNoneRunning;
        for (std::size_t i = 0; i < irqNames_.size(); ++i)
            if (pending_[i] && priorities_[i] < bestPriority) {
                best = i;
                bestPriority = priorities_[i];
            }
        if (best == irqNames_.size()) return 0;
        std::int32_t lowest = CIRQ::kNoneRunning;
        for (std::size_t i = 0; i < irqNames_.size(); ++i)
            if (running_[i] && priorities_[i] < lowest) lowest = priorities_[i];
        if (!(bestPriority < lowest)) return 0;
        if (commit) {
            running_[best] = true;
            pending_[best] = false;
        }
        vector = vectors_[best];
        return static_cast<std::int32_t>(best) + 1;
    }

    EOp DecodeFetched(const CROM::SFetched* fetched, bool commit) {
        std::uint32_t vector = 0;
        accepted_ = irqNames_.empty() ? 0 : Accept(vector, commit);
        opcode_ = fetched->opcode;
        operand_ = accepted_ != 0 ? static_cast<std::int32_t>(vector) : fetched->operand;
        EOp m = accepted_ != 0 ? EOp::Call
                : opcode_ >= 0 && static_cast<std::size_t>(opcode_) < opOf_.size() ? opOf_[static_cast<std::size_t>(opcode_)]
                                                                                    : EOp::None;
        decoded_ = m;
        if (m == EOp::Jz && data_[0] == 0) m = EOp::Jmp;
        return m;
    }

    std::uint32_t ReadPort(std::uint32_t address) const {
        if (address < base_) return 0;
        const std::uint32_t i = address - base_;
        return Alu.Mask(i < ports_.size() ? ports_[i].GetValue() : 0u);
    }

    void WritePort(std::uint32_t address, std::uint32_t value) {
        if (address < base_ || address - base_ >= ports_.size()) return;
        CPort& p = ports_[address - base_];
        p.SetOutput(value);
        for (auto& u : uarts_)
            if (u.name == p.GetName()) u.step = 0;
        const std::uint32_t out = p.GetOutput();
        for (auto& t : timers_) {
            if (t.name != p.GetName()) continue;
            t.running = out != 0;
            if (out == 0)
                if (CPort* q = PortNamed(t.name)) q->SetInput(0);
        }
    }

    void WriteRam(std::uint32_t address, std::uint32_t value) {
        if (address >= ram_.size()) return;
        if (ramConstant_[address] == 1) ++constantStores_;
        ram_[address] = Alu.Mask(value);
    }

    void PushReturn(std::uint32_t address, std::uint32_t tag) {
        const std::int32_t shift = retWidth_ - tagBits_;
        const std::uint32_t tagPart = shift >= 0 && shift < 32 ? tag << shift : 0u;
        retSavedTop_ = ret_[0];
        PushDown(ret_, retDepth_, (address + tagPart) & retMask_);
    }
    void PopReturn() {
        retSavedTop_ = ret_[0];
        PopUp(ret_, retDepth_, 1);
    }

    void UpdateReturnStack() {
        if (accepted_ != 0) {
            PushReturn(address_, static_cast<std::uint32_t>(accepted_));
            return;
        }
        switch (effective_) {
        case EOp::Call: PushReturn(address_ + 2, 0); break;
        case EOp::ToR: PushReturn(data_[0], 0); break;
        case EOp::Return: case EOp::RFrom: case EOp::RFetch: PopReturn(); break;
        case EOp::Plus: case EOp::Minus: case EOp::Mul: case EOp::Inc1: case EOp::Dec1: case EOp::Inc2:
        case EOp::Dec2: case EOp::Not: case EOp::Or: case EOp::And: case EOp::Xor: case EOp::Swap: case EOp::Dup:
        case EOp::Over: case EOp::Rot: case EOp::Drop: case EOp::Eq: case EOp::Ne: case EOp::Lt: case EOp::Gt:
        case EOp::Ge: case EOp::Le: case EOp::ZeroEq: case EOp::ZeroLt: case EOp::ZeroGt: case EOp::Min:
        case EOp::Max: case EOp::Shl: case EOp::Shr: case EOp::Abs: case EOp::Negate: case EOp::Store:
        case EOp::Fetch: case EOp::Quit: case EOp::Address: case EOp::Constant: case EOp::Jmp: case EOp::Jz:
        case EOp::Nop: case EOp::None:
            break;
        }
    }

    void UpdateDataStack() {
        const std::uint32_t t = data_[0], n = data_[1];
        savedTop_ = t;
        savedSecond_ = n;
        switch (decoded_) {
        case EOp::Plus: case EOp::Minus: case EOp::Mul: case EOp::And: case EOp::Or: case EOp::Xor:
        case EOp::Eq: case EOp::Ne: case EOp::Lt: case EOp::Gt: case EOp::Le: case EOp::Ge:
        case EOp::Min: case EOp::Max:
            alu_ = AluResult(decoded_, t & aluMask_, n & aluMask_);
            PopUp(data_, dataDepth_, 1);
            data_[0] = alu_ & dataMask_;
            break;
        case EOp::Drop: case EOp::Jz: case EOp::ToR: PopUp(data_, dataDepth_, 1); break;
        case EOp::Store: PopUp(data_, dataDepth_, 2); break;
        case EOp::Dup: PushDown(data_, dataDepth_, t); break;
        case EOp::Over: PushDown(data_, dataDepth_, n); break;
        case EOp::Address: PushDown(data_, dataDepth_, static_cast<std::uint32_t>(operand_) & dataMask_); break;
        case EOp::Constant: PushDown(data_, dataDepth_, bus_ & dataMask_); break;
        case EOp::RFrom: PushDown(data_, dataDepth_, retSavedTop_ & dataMask_); break;
        case EOp::Swap:
            data_[0] = n;
            data_[1] = t;
            break;
        case EOp::Rot:
            data_[0] = data_[2];
            data_[1] = t;
            data_[2] = n;
            break;
        case EOp::Fetch: data_[0] = bus_ & dataMask_; break;
        case EOp::Not: case EOp::Shl: case EOp::Shr: case EOp::Inc1: case EOp::Dec1: case EOp::Inc2:
        case EOp::Dec2: case EOp::ZeroEq: case EOp::ZeroLt: case EOp::ZeroGt: case EOp::Abs: case EOp::Negate:
            alu_ = AluResult(decoded_, t & aluMask_, n & aluMask_);
            data_[0] = alu_ & dataMask_;
            break;
        // R@ only drops the top of the return stack; None is an opcode the table does not name.
        case EOp::Quit: case EOp::Nop: case EOp::Call: case EOp::Return: case EOp::Jmp: case EOp::RFetch:
        case EOp::None:
            break;
        }
    }

    void NextAddress() {
        switch (effective_) {
        case EOp::Address: case EOp::Constant: case EOp::Jz: address_ += 2; break;
        case EOp::Call: case EOp::Jmp: address_ = static_cast<std::uint32_t>(operand_); break;
        case EOp::Return: {
            const std::int32_t low = retWidth_ - tagBits_;
            address_ = retSavedTop_ & bits::LowBits(low);
            std::uint32_t tag = 0;
            if (tagBits_ != 0 && low >= 0 && low < 32) tag = (retSavedTop_ >> low) & bits::LowBits(tagBits_);
            if (tag >= 1 && tag <= running_.size()) running_[tag - 1] = false;
            break;
        }
        case EOp::Quit:
            address_ = 0;
            data_.fill(0);
            ret_.fill(0);
            for (std::size_t i = 0; i < pending_.size(); ++i) pending_[i] = running_[i] = false;
            for (CPort& p : ports_) p.ResetValues();
            break;
        case EOp::Plus: case EOp::Minus: case EOp::Mul: case EOp::Inc1: case EOp::Dec1: case EOp::Inc2:
        case EOp::Dec2: case EOp::Not: case EOp::Or: case EOp::And: case EOp::Xor: case EOp::Swap: case EOp::Dup:
        case EOp::Over: case EOp::Rot: case EOp::Drop: case EOp::Eq: case EOp::Ne: case EOp::Lt: case EOp::Gt:
        case EOp::Ge: case EOp::Le: case EOp::ZeroEq: case EOp::ZeroLt: case EOp::ZeroGt: case EOp::Min:
        case EOp::Max: case EOp::Shl: case EOp::Shr: case EOp::Abs: case EOp::Negate: case EOp::Store:
        case EOp::Fetch: case EOp::ToR: case EOp::RFrom: case EOp::RFetch: case EOp::Nop: case EOp::None:
            address_ += 1;
            break;
        }
        if (addressBits_ != 0) address_ &= bits::LowBits(addressBits_);
    }

    void Locate(std::uint32_t address) {
        std::int32_t page = 0, line = 0;
        if (Rom.PositionAt(address, page, line)) {
            page_ = page;
            line_ = line;
        }
    }

    // Configuration.
    std::vector<EOp> opOf_;
    std::uint32_t addressBits_ = 0;
    std::uint32_t aluMask_ = 0xFFFFFFFFu, signBit_ = 0x80000000u;
    bool aluSign_ = false;
    std::int32_t dataDepth_ = 8, retDepth_ = 8, retWidth_ = 32, tagBits_ = 0;
    std::uint32_t dataMask_ = 0xFFFFFFFFu, retMask_ = 0xFFFFFFFFu;
    std::vector<std::uint32_t> ramInitial_;
    std::vector<std::uint8_t> ramConstant_;  // 1 constant, 0 variable, 2 no cell
    std::uint32_t base_ = 0;
    std::vector<std::string> irqNames_;
    std::vector<std::int32_t> priorities_;
    std::vector<std::uint32_t> vectors_;
    std::vector<SSink> sinks_;

    // State.
    std::uint32_t address_ = 0;
    std::array<std::uint32_t, CStackData::kCells> data_{};
    std::uint32_t savedTop_ = 0, savedSecond_ = 0;
    std::array<std::uint32_t, CStackReturn::kCells> ret_{};
    std::uint32_t retSavedTop_ = 0;
    std::vector<std::uint32_t> ram_;
    std::vector<CPort> ports_;
    std::vector<std::uint8_t> pending_, running_;
    std::int64_t divSteps_ = 0;
    std::vector<CUarts::SUart> uarts_;
    std::vector<CTimers::STimer> timers_;
    std::int32_t page_ = 0, line_ = 0;
    EOp effective_ = EOp::None, decoded_ = EOp::None;
    std::int32_t opcode_ = 0, operand_ = 0;
    std::uint32_t bus_ = 0, alu_ = 0;
    std::int32_t accepted_ = 0;
    bool entered_ = false;
    std::int32_t constantStores_ = 0;
};

}  // namespace tvrtest
