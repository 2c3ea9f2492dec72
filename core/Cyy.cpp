#include "core/Cyy.h"

#include <algorithm>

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

// Where a command goes next and what it does to the return stack.
enum class ENext : std::uint8_t { One, Two, Operand, Return, Quit };
enum class EReturn : std::uint8_t { None, Call, PushTop, Pop };
struct SFlow {
    ENext next = ENext::One;
    EReturn ret = EReturn::None;
};

constexpr SFlow FlowOf(EOp op) {
    switch (op) {
    case EOp::Address: case EOp::Constant: case EOp::Jz: return {ENext::Two, EReturn::None};  // JZ not taken
    case EOp::Call: return {ENext::Operand, EReturn::Call};
    case EOp::Jmp: return {ENext::Operand, EReturn::None};
    case EOp::Return: return {ENext::Return, EReturn::Pop};
    case EOp::Quit: return {ENext::Quit, EReturn::None};
    case EOp::ToR: return {ENext::One, EReturn::PushTop};
    case EOp::RFrom:
    case EOp::RFetch: return {ENext::One, EReturn::Pop};  // R@ drops the top of the return stack
    default: return {};
    }
}

// The commands that read the data bus: a fetch at T, CONSTANT at its operand.
constexpr bool IsFetching(EOp op) { return op == EOp::Fetch || op == EOp::Constant; }

}  // namespace

CYY::CYY() = default;
CYY::~CYY() = default;

void CYY::SetCommands(std::vector<CStandartWord> words) {
    words_.clear();
    for (auto& w : words)
        if (w.GetUseCount() != 0) words_.push_back(std::move(w));

    // The opcode -> command table the decode uses, built once: the first used word that holds
    // an opcode names it, as MnemonicOf does.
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
    builtFor_ = fastFor_ = kStale;  // the decoded ROM names the commands anew at the next step
}

std::int32_t CYY::GetCommandCount() const { return static_cast<std::int32_t>(words_.size()); }

const std::vector<CStandartWord>& CYY::GetCommands() const { return words_; }

std::string CYY::MnemonicOf(std::int32_t opcode) const {
    for (const auto& w : words_)
        if (w.GetUseCount() != 0 && w.HasOpcode(opcode)) return w.GetName();
    return {};
}

void CYY::Reset() {
    // The debugger is prepared through here: the decoded ROM is built now rather than at the
    // first clock.
    if (builtFor_ != Rom.GetRevision()) Build();
    address_ = 0;
    at_ = code_.empty() ? nullptr : &code_[0];
    StackReturn.Reset();
    StackData.Reset();
    Ports.Reset();
    Uarts.Reset();
    Timers.Reset();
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

std::uint32_t CYY::GetBusValue() const { return IsFetching(GetEffectiveOp()) ? bus_ : 0u; }

std::uint32_t CYY::GetAluResult() const { return IsAluOp(GetEffectiveOp()) ? aluResult_ : 0u; }

void CYY::Freeze() {
    frozenEffective_ = GetEffectiveOp();
    frozenDecoded_ = DecodedOp();
    frozenOpcode_ = GetOpcode();
    frozenOperand_ = GetOperand();
    stepAt_ = lookAt_ = kNoDecode;
}

// ---- The decoded ROM -------------------------------------------------------------------------

void CYY::Build() {
    Freeze();
    const std::uint32_t bits = Rom.GetAddressBits();
    addressMask_ = bits != 0 ? CALU::LowBits(bits) : 0xFFFFFFFFu;
    // Every address a successor within the address width can take, and the one after the last
    // command, where a word occurrence without commands may start.
    std::size_t n = static_cast<std::size_t>(Rom.GetSize()) + 1;
    if (bits != 0 && bits < 32) n = std::max(n, std::size_t{1} << bits);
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
        c.next = (a + (FlowOf(c.op).next == ENext::Two ? 2u : 1u)) & addressMask_;
        c.target = c.operand & addressMask_;
    }
    for (SCode& c : code_) {
        // Every successor lies in the table, which covers the address width.
        c.nextCode = &code_[c.next];
        c.targetCode = &code_[c.target];
        c.nextLocated = c.next < n && code_[c.next].located;
        c.targetLocated = c.target < n && code_[c.target].located;
    }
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

// One command, with what it is known at compile time: each kind keeps only its own code.
template <EOp op, bool full>
bool CYY::Execute(CYY& yy, const SCode& c, std::uint32_t a) {
    if constexpr (!full && IsAluOp(op) && CALU::DependsOnSign(op)) {
        if (Alu.GetSign()) return ExecuteFull<op>(yy, c, a);
    }
    if constexpr (!full && op == EOp::Store) {
        const std::uint32_t at = StackData.GetTop();
        if (!Ram.IsPlainCell(at) || Ports.Holds(at)) return ExecuteFull<op>(yy, c, a);
    }
    constexpr SFlow flow = FlowOf(op);
    const std::uint32_t t = StackData.GetTop();
    const std::uint32_t n = StackData.GetSecond();
    std::uint32_t bus = 0, alu = 0;
    if constexpr (IsFetching(op)) {
        const std::uint32_t at = op == EOp::Constant ? c.operand : t;
        bus = Ports.Read(at) | Ram.ReadCell(at);  // RAM cells lie below the ports
    }
    if constexpr (IsAluOp(op)) {
        alu = full ? Alu.Execute(op, t, n) : Alu.ExecuteUnsigned(op, t, n);
    }
    if constexpr (flow.ret == EReturn::Call) {
        StackReturn.Push(a + 2, 0);
    } else if constexpr (flow.ret == EReturn::PushTop) {
        StackReturn.Push(t, 0);
    } else if constexpr (flow.ret == EReturn::Pop) {
        StackReturn.Pop();  // RETURN, R> and R@ (which leaves the data stack as it is)
    }
    StackData.Apply(StackEffectOf(op), alu, c.operand, StackReturn.GetSavedTop(), bus);
    std::uint32_t next = c.next;
    const SCode* at = c.nextCode;
    bool located = c.nextLocated;
    if constexpr (op == EOp::Jz) {
        // The data stack saw JZ: it pops the flag whether or not the command jumps.
        if (t == 0) {
            next = c.target;
            at = c.targetCode;
            located = c.targetLocated;
        }
    } else if constexpr (flow.next == ENext::Operand) {
        next = c.target;
        at = c.targetCode;
        located = c.targetLocated;
    } else if constexpr (flow.next == ENext::Return) {
        next = StackReturn.GetPoppedAddress() & yy.addressMask_;
        at = &yy.code_[next];  // the table covers the address width
        located = at->located;
        Irq.EndInterrupt(static_cast<std::int32_t>(StackReturn.GetPoppedTag()));
    } else if constexpr (flow.next == ENext::Quit) {
        // A restart with empty stacks, no interrupt and cleared ports. The RAM keeps what was
        // stored, as the block RAMs do: only loading the chip gives them their initial values.
        next = 0;
        at = &yy.code_[0];
        located = at->located;
        StackData.Reset(false);
        StackReturn.Reset(false);
        Irq.Reset();
        Ports.Reset();
    }
    if (located) Rom.SetLocated(next);
    if constexpr (op == EOp::Store) {
        // N to the address in T, as they were before the step; each model ignores an address
        // that is not its own.
        if constexpr (full) {
            Ports.Write(t, n);
            Ram.WriteCell(t, n, false);
        } else {
            Ram.WritePlainCell(t, n);
        }
    }
    // The control unit's own fields last: what the stores above wrote need not be read again.
    yy.address_ = next;
    yy.at_ = at;
    yy.stepAt_ = a;
    if constexpr (op == EOp::Jz) yy.jzTaken_ = t == 0;
    if constexpr (IsFetching(op)) yy.bus_ = bus;
    if constexpr (IsAluOp(op)) yy.aluResult_ = alu;
    return true;
}

// The handlers by command, in the order of EOp.
CYY::FHandler CYY::HandlerOf(EOp op) {
    static constexpr FHandler kHandlers[] = {
        &Execute<EOp::Plus>,
        &Execute<EOp::Minus>,
        &Execute<EOp::Mul>,
        &Execute<EOp::Inc1>,
        &Execute<EOp::Dec1>,
        &Execute<EOp::Inc2>,
        &Execute<EOp::Dec2>,
        &Execute<EOp::Not>,
        &Execute<EOp::Or>,
        &Execute<EOp::And>,
        &Execute<EOp::Xor>,
        &Execute<EOp::Swap>,
        &Execute<EOp::Dup>,
        &Execute<EOp::Over>,
        &Execute<EOp::Rot>,
        &Execute<EOp::Drop>,
        &Execute<EOp::Eq>,
        &Execute<EOp::Ne>,
        &Execute<EOp::Lt>,
        &Execute<EOp::Gt>,
        &Execute<EOp::Ge>,
        &Execute<EOp::Le>,
        &Execute<EOp::ZeroEq>,
        &Execute<EOp::ZeroLt>,
        &Execute<EOp::ZeroGt>,
        &Execute<EOp::Min>,
        &Execute<EOp::Max>,
        &Execute<EOp::Shl>,
        &Execute<EOp::Shr>,
        &Execute<EOp::Abs>,
        &Execute<EOp::Negate>,
        &Execute<EOp::Store>,
        &Execute<EOp::Fetch>,
        &Execute<EOp::ToR>,
        &Execute<EOp::RFrom>,
        &Execute<EOp::RFetch>,
        &Execute<EOp::Quit>,
        &Execute<EOp::Address>,
        &Execute<EOp::Constant>,
        &Execute<EOp::Jmp>,
        &Execute<EOp::Jz>,
        &Execute<EOp::Call>,
        &Execute<EOp::Return>,
        &Execute<EOp::Nop>,
        &Execute<EOp::None>,
    };
    const auto i = static_cast<std::size_t>(op);
    return kHandlers[i <= static_cast<std::size_t>(kOpCount) ? i : static_cast<std::size_t>(kOpCount)];
}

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

