#include "core/Cyy.h"

#include <algorithm>
#include <iterator>

#include "core/Bits.h"
#include "core/Cprogram.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/ProcessorReset.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"

// The clock: Step's slow path, the look-ahead, the decoded ROM and the decode fields. The
// handlers a Step dispatches to are CyyStep.cpp, the run machinery CyyRun.cpp; the paths a
// clock can take are listed in Cyy.h.

alignas(64) CYY Yy;

CYY::CYY() = default;
CYY::~CYY() = default;

void CYY::SetCommands(std::vector<CProgram::SCommand> commands) {
    commands_ = std::move(commands);

    // The opcode -> command table the decode uses, built once: the first command that holds
    // an opcode names it, as MnemonicOf does.
    opOfOpcode_.clear();
    std::vector<bool> named;
    for (const CProgram::SCommand& c : commands_) {
        if (c.opcode < 0 || c.opcode > 0xFFFF) continue;
        const auto i = static_cast<std::size_t>(c.opcode);
        if (i >= opOfOpcode_.size()) {
            opOfOpcode_.resize(i + 1, EOp::None);
            named.resize(i + 1, false);
        }
        if (!named[i]) {
            named[i] = true;
            opOfOpcode_[i] = c.op;
        }
    }
    builtFor_ = fastFor_ = kStale;  // the decoded ROM names the commands anew at the next step
}

std::int32_t CYY::GetCommandCount() const { return static_cast<std::int32_t>(commands_.size()); }

const std::vector<CProgram::SCommand>& CYY::GetCommands() const { return commands_; }

std::string CYY::MnemonicOf(std::int32_t opcode) const {
    for (const CProgram::SCommand& c : commands_)
        if (c.opcode == opcode) return OpName(c.op);
    return {};
}

void CYY::Reset() {
    // The debugger is prepared through here, after every link. The decoded ROM of a program
    // that changed goes now and is built at the first clock: a link that no clock follows
    // (and the compile after it) keeps none of its room.
    ReleaseIfStale();
    address_ = 0;
    at_ = code_.empty() ? nullptr : &code_[0];
    blocks::Reset(blocks::EReset::kStop);
}

// ---- Decode fields ---------------------------------------------------------------------------

EOp CYY::GetEffectiveOp() const {
    if (stepAt_ >= codeSize_) return frozenEffective_;
    if (stepIrq_ != 0) return EOp::Call;
    const EOp op = code_[stepAt_].op;
    return op == EOp::Jz && jzTaken_ ? EOp::Jmp : op;
}

EOp CYY::DecodedOp() const {
    const std::uint32_t at = lookNewer_ ? lookAt_ : stepAt_;
    if (at >= codeSize_) return frozenDecoded_;
    return (lookNewer_ ? lookIrq_ : stepIrq_) != 0 ? EOp::Call : code_[at].op;
}

std::int32_t CYY::GetOpcode() const {
    const std::uint32_t at = lookNewer_ ? lookAt_ : stepAt_;
    return at < codeSize_ ? code_[at].opcode : frozenOpcode_;
}

std::int32_t CYY::GetOperand() const {
    const std::uint32_t at = lookNewer_ ? lookAt_ : stepAt_;
    if (at >= codeSize_) return frozenOperand_;
    if ((lookNewer_ ? lookIrq_ : stepIrq_) != 0) return static_cast<std::int32_t>(lookNewer_ ? lookVector_ : stepVector_);
    return static_cast<std::int32_t>(code_[at].operand);
}

std::uint32_t CYY::GetBusValue() const { return cyy::IsFetching(GetEffectiveOp()) ? bus_ : 0u; }

std::uint32_t CYY::GetAluResult() const { return IsAluOp(GetEffectiveOp()) ? aluResult_ : 0u; }

void CYY::Freeze() {
    frozenEffective_ = GetEffectiveOp();
    frozenDecoded_ = DecodedOp();
    frozenOpcode_ = GetOpcode();
    frozenOperand_ = GetOperand();
    stepAt_ = lookAt_ = kNoDecode;
}

// ---- The decoded ROM -------------------------------------------------------------------------

void CYY::Release() {
    Freeze();
    std::vector<SCode>().swap(code_);
    codeSize_ = 0;
    at_ = nullptr;
    builtFor_ = fastFor_ = kStale;
}

void CYY::Build() {
    Freeze();
    const std::uint32_t width = Rom.GetAddressBits();
    addressMask_ = width != 0 ? bits::LowBits(width) : 0xFFFFFFFFu;
    // Every address a successor within the address width can take, and the one after the last
    // command, where a word occurrence without commands may start.
    std::size_t n = static_cast<std::size_t>(Rom.GetSize()) + 1;
    if (width != 0 && width < 32) n = std::max(n, std::size_t{1} << width);
    SCode none;
    none.handler = &NoCommandHere;
    code_.assign(n, none);
    codeSize_ = static_cast<std::uint32_t>(n);
    for (std::uint32_t a = 0; a < n; ++a) {
        SCode& c = code_[a];
        c.located = Rom.IsLocated(a);
        const CROM::SFetched* f = Rom.CommandAt(a);
        if (!f) continue;
        c.op = OpOf(f->opcode);
        c.handler = HandlerOf(c.op);
        c.opcode = f->opcode;
        c.operand = static_cast<std::uint32_t>(f->operand);
        c.next = (a + static_cast<std::uint32_t>(PrimitiveOf(c.op).size)) & addressMask_;
        c.target = c.operand & addressMask_;
    }
    for (SCode& c : code_) {
        // Every successor lies in the table, which covers the address width.
        c.nextCode = &code_[c.next];
        c.targetCode = &code_[c.target];
        c.nextLocated = c.next < n && code_[c.next].located;
        c.targetLocated = c.target < n && code_[c.target].located;
    }
    LayRuns();
    at_ = &code_[0];
    builtFor_ = Rom.GetRevision();
    fastFor_ = kStale;
}

// ---- The clock -------------------------------------------------------------------------------

std::string CYY::Decode(bool commit) {
    if (builtFor_ != Rom.GetRevision()) Build();
    std::uint32_t vector = 0;
    const std::int32_t accepted = Irq.Accept(vector, commit);
    lookAccepted_ = accepted;
    acceptedNewer_ = true;
    fastFor_ = kStale;  // the next step puts the step's own decode back
    const SCode* c = CodeAt(address_);
    if (!c) {
        std::int32_t opcode = 0, operand = 0;
        Rom.FetchCommand(static_cast<std::int32_t>(address_), opcode, operand, commit);
        return {};
    }
    lookNewer_ = true;
    lookAt_ = address_;
    lookIrq_ = accepted;
    lookVector_ = vector;
    EOp m = accepted != 0 ? EOp::Call : c->op;
    if (m == EOp::Jz && StackData.GetTop() == 0) m = EOp::Jmp;
    return OpName(m);
}

bool CYY::NoCommand() {
    failed_ = true;
    fastFor_ = kStale;  // the next step that runs clears the mark
    std::int32_t opcode = 0, operand = 0;
    Rom.FetchCommand(static_cast<std::int32_t>(address_), opcode, operand, true);
    return false;
}

bool CYY::NoCommandHere(CYY& yy, const SCode&, std::uint32_t) { return yy.NoCommand(); }

bool CYY::StepSlowly(bool due) {
    if (due) {
        Div.Service();
        if (fastFor_ == Rom.GetRevision() && !Irq.MayStart()) return code_[address_].handler(*this, code_[address_], address_);
    }
    if (builtFor_ != Rom.GetRevision()) Build();
    const std::uint32_t a = address_;
    const SCode* c = CodeAt(a);
    if (!c) return NoCommand();
    // The step runs: what a look-ahead, the last interrupt entry or a step without a command
    // left goes.
    stepIrq_ = 0;
    lookNewer_ = acceptedNewer_ = failed_ = false;
    fastFor_ = builtFor_;
    if (Irq.MayStart()) {
        std::uint32_t vector = 0;
        const std::int32_t n = Irq.Accept(vector, true);
        if (n != 0) {
            // The interrupt replaces the command by a CALL of its handler; the interrupted
            // command runs again when the handler returns. The data stack stays as it is.
            StackData.SaveTop();
            StackReturn.Push(a, static_cast<std::uint32_t>(n));
            address_ = vector & addressMask_;
            stepAt_ = a;
            stepIrq_ = n;
            stepVector_ = vector;
            fastFor_ = kStale;  // the next step clears the entry
            Locate(address_);
            return true;
        }
    }
    return c->handler(*this, *c, a);
}

