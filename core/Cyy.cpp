#include "core/Cyy.h"

#include <array>

#include "compiler/Cword.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"

CYY Yy;

namespace {

// Where a command goes next and what it does to the return stack, looked up rather than
// switched on, so that a clock takes few hard-to-predict jumps.
enum : std::uint8_t { kNextOne, kNextTwo, kNextOperand, kNextReturn, kNextQuit };
enum : std::uint8_t { kReturnNone, kReturnCall, kReturnPushTop, kReturnPop };
struct SFlow {
    std::uint8_t next = kNextOne;
    std::uint8_t ret = kReturnNone;
};

constexpr SFlow FlowOf(EOp op) {
    switch (op) {
    case EOp::Address: case EOp::Constant: case EOp::Jz: return {kNextTwo, kReturnNone};  // JZ not taken
    case EOp::Call: return {kNextOperand, kReturnCall};
    case EOp::Jmp: return {kNextOperand, kReturnNone};
    case EOp::Return: return {kNextReturn, kReturnPop};
    case EOp::Quit: return {kNextQuit, kReturnNone};
    case EOp::ToR: return {kNextOne, kReturnPushTop};
    case EOp::RFrom:
    case EOp::RFetch: return {kNextOne, kReturnPop};  // R@ drops the top of the return stack
    default: return {};
    }
}

constexpr auto kFlows = [] {
    std::array<SFlow, kOpCount + 1> a{};
    for (int i = 0; i <= kOpCount; ++i) a[static_cast<std::size_t>(i)] = FlowOf(static_cast<EOp>(i));
    return a;
}();

const SFlow& Flow(EOp op) {
    const auto i = static_cast<std::size_t>(op);
    return kFlows[i <= static_cast<std::size_t>(kOpCount) ? i : static_cast<std::size_t>(kOpCount)];
}

}  // namespace

CYY::CYY() = default;
CYY::~CYY() = default;

void CYY::SetCommands(std::vector<CStandartWord> words) {
    words_.clear();
    for (auto& w : words)
        if (w.GetUseCount() != 0) words_.push_back(std::move(w));

    // The opcode -> command table the step switches on, built once: the first used word that
    // holds an opcode names it, as MnemonicOf does.
    opOfOpcode_.clear();
    std::vector<bool> named;
    for (const auto& w : words_) {
        const CCommandForth code = w.GetCode();
        if (code.GetCommandCount() == 0) continue;
        const std::int32_t opcode = code.GetFirstOpcode();
        if (opcode < 0 || opcode > 0xFFFF) continue;
        const auto i = static_cast<std::size_t>(opcode);
        if (i >= opOfOpcode_.size()) {
            opOfOpcode_.resize(i + 1, EOp::None);
            named.resize(i + 1, false);
        }
        if (!named[i]) {
            named[i] = true;
            opOfOpcode_[i] = OpFromName(w.GetName());
        }
    }
}

std::int32_t CYY::GetCommandCount() const { return static_cast<std::int32_t>(words_.size()); }

const std::vector<CStandartWord>& CYY::GetCommands() const { return words_; }

std::string CYY::MnemonicOf(std::int32_t opcode) const {
    for (const auto& w : words_)
        if (w.GetUseCount() != 0 && w.HasOpcode(opcode)) return w.GetName();
    return {};
}

void CYY::Reset() {
    address_ = 0;
    StackReturn.Reset();
    StackData.Reset();
    Ports.Reset();
    Uarts.Reset();
    Timers.Reset();
}

EOp CYY::DecodeFetched(const CROM::SFetched* fetched, bool commit) {
    std::uint32_t vector = 0;
    accepted_ = Irq.GetSourceCount() != 0 ? Irq.Accept(vector, commit) : 0;
    if (!fetched) return EOp::None;
    opcode_ = fetched->opcode;
    operand_ = accepted_ != 0 ? static_cast<std::int32_t>(vector) : fetched->operand;
    EOp m = accepted_ != 0 ? EOp::Call : OpOf(opcode_);
    decoded_ = m;
    if (m == EOp::Jz && StackData.GetTop() == 0) m = EOp::Jmp;
    return m;
}

std::string CYY::Decode(bool commit) {
    const CROM::SFetched* fetched = Rom.CommandAt(address_);
    if (!fetched) {
        std::uint32_t vector = 0;
        accepted_ = Irq.Accept(vector, commit);
        std::int32_t opcode = 0, operand = 0;
        Rom.FetchCommand(static_cast<std::int32_t>(address_), opcode, operand, commit);
        return {};
    }
    return OpName(DecodeFetched(fetched, commit));
}

bool CYY::Step() {
    entered_ = false;
    Div.Tick();
    const CROM::SFetched* fetched = Rom.CommandAt(address_);
    if (!fetched) {
        std::int32_t opcode = 0, operand = 0;
        Rom.FetchCommand(static_cast<std::int32_t>(address_), opcode, operand, true);
        return false;
    }
    effective_ = DecodeFetched(fetched, true);
    entered_ = accepted_ != 0;
    // Only a fetch and CONSTANT take the bus value, only ALU words a result: the others
    // would read or compute nothing that any model keeps.
    if (effective_ == EOp::Fetch || effective_ == EOp::Constant)
        ReadBus();
    else
        bus_ = 0;
    aluResult_ = IsAluOp(effective_) ? Alu.Execute(effective_, StackData.GetTop(), StackData.GetSecond()) : 0;
    UpdateReturnStack();
    UpdateDataStack();
    NextAddress();
    Store();
    Rom.LocateAddress(static_cast<std::int32_t>(address_));
    return true;
}

void CYY::ReadBus() {
    const std::uint32_t address =
        effective_ == EOp::Constant ? static_cast<std::uint32_t>(operand_) : StackData.GetTop();
    bus_ = Ports.Read(address) | Ram.ReadCell(address);
}

void CYY::UpdateReturnStack() {
    if (accepted_ != 0) {
        // The interrupted command runs again when the handler returns.
        StackReturn.Push(address_, static_cast<std::uint32_t>(accepted_));
        return;
    }
    const std::uint8_t ret = Flow(effective_).ret;
    if (ret == kReturnNone) return;
    if (ret == kReturnPop)
        StackReturn.Pop();  // RETURN, R> and R@ (which leaves the data stack as it is)
    else if (ret == kReturnCall)
        StackReturn.Push(address_ + 2, 0);
    else
        StackReturn.Push(StackData.GetTop(), 0);  // >R
}

void CYY::UpdateDataStack() {
    StackData.Step(decoded_, aluResult_, static_cast<std::uint32_t>(operand_), StackReturn.GetSavedTop(),
                   bus_, false);
}

void CYY::NextAddress() {
    const std::uint8_t next = Flow(effective_).next;  // CALL also on interrupt entry
    if (next == kNextOne) {
        address_ += 1;
    } else if (next == kNextTwo) {
        address_ += 2;
    } else if (next == kNextOperand) {
        address_ = static_cast<std::uint32_t>(operand_);  // CALL, JMP and a taken JZ
    } else if (next == kNextReturn) {
        address_ = StackReturn.GetPoppedAddress();
        Irq.EndInterrupt(static_cast<std::int32_t>(StackReturn.GetPoppedTag()));
    } else {
        // QUIT: a restart with fresh RAM, empty stacks, no interrupt and cleared ports.
        address_ = 0;
        Ram.Reset(false);
        StackData.Reset(false);
        StackReturn.Reset(false);
        Irq.Reset();
        Ports.Reset();
    }
    const std::uint32_t bits = Rom.GetAddressBits();
    if (bits != 0) address_ &= CALU::LowBits(bits);
}

void CYY::Store() {
    if (effective_ != EOp::Store) return;
    const std::uint32_t address = StackData.GetSavedTop();
    const std::uint32_t value = StackData.GetSavedSecond();
    Ports.Write(address, value);
    Ram.WriteCell(address, value, false);
}
