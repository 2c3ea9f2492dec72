#include "core/Cyy.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "core/Blocks.h"
#include "core/Cprogram.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"

alignas(64) CYY Yy;

namespace {

// Where a command goes next and what it does to the return stack, as the table says.
struct SFlow {
    ENext next = ENext::Fall;
    EReturn ret = EReturn::None;
};

constexpr SFlow FlowOf(EOp op) { return {PrimitiveOf(op).next, PrimitiveOf(op).ret}; }

// The commands that read the data bus, those whose stack effect takes the value it reads: at
// the operand (CONSTANT) or at T (a fetch).
constexpr bool IsFetching(EOp op) {
    return StackEffectOf(op) == EStackEffect::PushBus || StackEffectOf(op) == EStackEffect::TopBus;
}

}  // namespace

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

void CYY::Release() {
    Freeze();
    std::vector<SCode>().swap(code_);
    codeSize_ = 0;
    at_ = nullptr;
    builtFor_ = fastFor_ = kStale;
}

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
        c.next = (a + static_cast<std::uint32_t>(PrimitiveOf(c.op).size)) & addressMask_;
        c.target = c.operand & addressMask_;
    }
    for (SCode& c : code_) {
        // Every successor lies in the table, which covers the address width.
        c.nextCode = &code_[c.next];
        c.targetCode = &code_[c.target];
        c.nextLocated = c.next < n && code_[c.next].located;
        c.targetLocated = c.target < n && code_[c.target].located;
        c.run = RunOf(c);
    }
    at_ = &code_[0];
    builtFor_ = Rom.GetRevision();
    fastFor_ = kStale;
    LayWatch();
}

std::uint8_t CYY::RunOf(const SCode& c) {
    const ENext next = FlowOf(c.op).next;
    if (c.handler == &NoCommandHere || next == ENext::Restart) return kStepOnly;
    // (Where a return goes is known only when it runs: the run looks then.)
    const bool falls = next == ENext::Fall || next == ENext::Branch;  // a JZ not taken too
    const bool jumps = next == ENext::Jump || next == ENext::Branch;
    if ((falls && c.nextCode->handler == &NoCommandHere) || (jumps && c.targetCode->handler == &NoCommandHere))
        return kStepOnly;
    return static_cast<std::uint8_t>(c.op);
}

// ---- The debugger's watch --------------------------------------------------------------------

void CYY::SetWatch(std::vector<std::uint8_t> arrive) {
    watch_ = std::move(arrive);
    LayWatch();
}

void CYY::LayWatch() {
    for (std::size_t a = 0; a < code_.size(); ++a) code_[a].arrive = a < watch_.size() ? watch_[a] : 0;
    for (SCode& c : code_) LayWatchOn(c);
}

void CYY::LayWatchOn(SCode& c) {
    c.watched[0] = c.watched[1] = c.run;
    if (c.run == kStepOnly) return;
    // Where a return goes is known only when it runs: the run looks then.
    const SFlow flow = FlowOf(c.op);
    std::uint8_t arrive = 0;  // how the watch marks where the command may go
    if (flow.next == ENext::Fall || flow.next == ENext::Branch) arrive |= c.nextCode->arrive;  // JZ not taken too
    if (flow.next == ENext::Branch || flow.next == ENext::Jump) arrive |= c.targetCode->arrive;
    // A command arrives at the depth it runs at, but a call deeper: its callee runs there.
    if (arrive & (flow.ret == EReturn::Call ? kWatchDeep : kWatchTop)) c.watched[0] = kStepOnly;
    if (arrive & kWatchDeep) c.watched[1] = kStepOnly;
}

std::uint64_t CYY::RunWatched(std::uint64_t clocks, SWatchRun& watch) { return Stretch<true>(clocks, &watch); }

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

// What one command does, with the command known at compile time so that each kind keeps only
// its own code, on the data stack's cells in either form: the stack's own (a Step) or held in
// registers (a Run). Leaves the next command's address in next and returns its entry; the bus
// value and the ALU result go to bus and alu.
template <EOp op, bool full, class Cells>
[[gnu::always_inline]] inline const CYY::SCode* CYY::Command(CYY& yy, const SCode& c, std::uint32_t a, Cells& cells,
                                                            std::uint32_t& next, std::uint32_t& bus,
                                                            std::uint32_t& alu) {
    constexpr SFlow flow = FlowOf(op);
    const std::uint32_t t = cells.GetTop();
    const std::uint32_t n = cells.Get(1);
    if constexpr (IsFetching(op)) {
        const std::uint32_t at = StackEffectOf(op) == EStackEffect::PushBus ? c.operand : t;
        bus = Ports.Read(at) | Ram.ReadCell(at);  // RAM cells lie below the ports
    }
    if constexpr (IsAluOp(op)) {
        alu = full ? Alu.Execute(op, t, n) : Alu.ExecuteUnsigned<op>(t, n);
    }
    if constexpr (flow.ret == EReturn::Call) {
        StackReturn.Push(a + 2, 0);
    } else if constexpr (flow.ret == EReturn::PushTop) {
        StackReturn.Push(t, 0);
    } else if constexpr (flow.ret == EReturn::Pop) {
        StackReturn.Pop();  // RETURN, R> and R@ (which leaves the data stack as it is)
    }
    StackData.ApplyEffect(cells, StackEffectOf(op), alu, c.operand, StackReturn.GetSavedTop(), bus);
    next = c.next;
    const SCode* at = c.nextCode;
    bool located = c.nextLocated;
    if constexpr (flow.next == ENext::Branch) {
        // The data stack saw JZ: it pops the flag whether or not the command jumps.
        if (t == 0) {
            next = c.target;
            at = c.targetCode;
            located = c.targetLocated;
        }
    } else if constexpr (flow.next == ENext::Jump) {
        next = c.target;
        at = c.targetCode;
        located = c.targetLocated;
    } else if constexpr (flow.next == ENext::Return) {
        next = StackReturn.GetPoppedAddress() & yy.addressMask_;
        at = &yy.code_[next];  // the table covers the address width
        located = at->located;
        Irq.EndInterrupt(static_cast<std::int32_t>(StackReturn.GetPoppedTag()));
    } else if constexpr (flow.next == ENext::Restart) {
        static_assert(std::is_same_v<Cells, CStackCells>, "a restart resets the stack's own cells");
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
    // Most commands are the first of a word occurrence.
    if (located) [[likely]] Rom.SetLocated(next);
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
    return at;
}

// One clock of a command: the command on the stack's own cells, then the decode fields.
template <EOp op, bool full>
bool CYY::Execute(CYY& yy, const SCode& c, std::uint32_t a) {
    if constexpr (!full && IsAluOp(op) && DependsOnSign(op)) {
        if (Alu.GetSign()) return ExecuteFull<op>(yy, c, a);
    }
    if constexpr (!full && op == EOp::Store) {
        if (!IsPlainStore(StackData.GetTop())) return ExecuteFull<op>(yy, c, a);
    }
    CStackCells& cells = StackData.Cells();
    const std::uint32_t t = cells.GetTop();
    StackData.SaveTop();
    std::uint32_t next = 0, bus = 0, alu = 0;
    const SCode* at = Command<op, full>(yy, c, a, cells, next, bus, alu);
    // The control unit's own fields last: what the stores above wrote need not be read again.
    yy.address_ = next;
    yy.at_ = at;
    yy.stepAt_ = a;
    if constexpr (op == EOp::Jz) yy.jzTaken_ = t == 0;
    if constexpr (IsFetching(op)) yy.bus_ = bus;
    if constexpr (IsAluOp(op)) yy.aluResult_ = alu;
    return true;
}

// One command of a run, on the held cells: the signed ALU words through the full form.
template <EOp op>
[[gnu::always_inline]] inline const CYY::SCode* CYY::RunCommand(const SCode* c, CStackCells::CHeld& cells,
                                                               bool sign) {
    if constexpr (FlowOf(op).next == ENext::Restart) {
        return c;  // never: a restart leaves the run first
    } else {
        std::uint32_t next = 0, bus = 0, alu = 0;
        const auto a = static_cast<std::uint32_t>(c - code_.data());
        if constexpr (IsAluOp(op) && DependsOnSign(op)) {
            if (sign) return Command<op, true>(*this, *c, a, cells, next, bus, alu);
        }
        return Command<op, false>(*this, *c, a, cells, next, bus, alu);
    }
}

// What a store does besides its store, as Command does it, for a run that made the store
// itself: before the rest, which neither reads nor changes what a port's store changes.
[[gnu::always_inline]] inline const CYY::SCode* CYY::AfterStore(const SCode* c, CStackCells::CHeld& cells) {
    constexpr SFlow flow = FlowOf(EOp::Store);
    static_assert(flow.next == ENext::Fall && flow.ret == EReturn::None && !IsFetching(EOp::Store) &&
                  !IsAluOp(EOp::Store));
    StackData.ApplyEffect(cells, StackEffectOf(EOp::Store), 0, c->operand, StackReturn.GetSavedTop(), 0);
    if (c->nextLocated) [[likely]] Rom.SetLocated(c->next);
    return c->nextCode;
}

// Whether a command runs in the run: not where it is to run as a Step after it, which is a
// restart (it never gets here, see RunOf), a store that reaches a port or a constant (the run
// itself makes the quiet ones into a port: port_store), the end of an interrupt handler and a
// return to where no command starts. Watched, also not before a return that the watch names,
// and a return that runs counts the call depth down.
template <EOp op, bool kWatched>
[[gnu::always_inline]] inline bool CYY::RunsHere(const CStackCells::CHeld& cells, std::int32_t& depth, int& deep,
                                                 const SWatchRun* watch) const {
    constexpr SFlow flow = FlowOf(op);
    if constexpr (flow.next == ENext::Restart) return false;
    if constexpr (op == EOp::Store) return IsPlainStore(cells.GetTop());
    if constexpr (flow.next == ENext::Return) {
        // The end of an interrupt handler tells the interrupt table, which may let a request
        // start or want the dividers at the next clock. A return to where no command starts:
        // the failing clock after it must find the decode fields of this one.
        if (StackReturn.GetTopTag() != 0 || code_[StackReturn.GetTopAddress() & addressMask_].handler == &NoCommandHere)
            return false;
        if constexpr (kWatched) {
            const std::uint32_t to = StackReturn.GetTopAddress() & addressMask_;
            const std::int32_t after = depth > 0 ? depth - 1 : 0;
            // A return where a word starts arrives there, as the watch of that address says;
            // one elsewhere keeps the callee's position, at depth 0 after it.
            if ((depth == 1 && watch->topReturn && !code_[to].located) || to == watch->returnTo ||
                (code_[to].arrive & (after != 0 ? kWatchDeep : kWatchTop)))
                return false;
            depth = after;
            deep = after != 0;
        }
    }
    return true;
}

// (GCC would merge the commands' identical ends into one shared jump, the switch again. The
// run starts a cache line wherever the link places this unit: its speed moved by a few per
// cent with the code linked before it.)
template <bool kWatched>
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-crossjumping"), aligned(64)))
#endif
std::uint64_t CYY::RunCommands(std::uint64_t clocks, SWatchRun* watch) {
    CStackCells::CHeld cells = StackData.Cells().Hold();
    const bool sign = Alu.GetSign();
    const SCode* c = at_;
    std::uint64_t left = clocks;  // never 0 here
    counted_ = 0;
    // A watched run counts the call depth and dispatches by the watch at its depth.
    std::int32_t depth = kWatched ? watch->depth : 0;
    int deep = depth != 0;
    // Each command jumps to the next one's code itself (labels as values, which GCC and Clang
    // both have): one indirect jump a clock that the processor predicts from where it stands.
    // Every command of the table has its label and runs but those that leave the run before
    // they start (see kStepOnly and RunsHere). They run as a Step, after it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
    static const void* const kRun[] = {
#define TVR_RUN_LABEL(id, ...) &&L_##id,
        TVR_PRIMITIVES(TVR_RUN_LABEL)
#undef TVR_RUN_LABEL
        &&L_None, &&leave};
    static_assert(std::size(kRun) == kStepOnly + 1, "one label for each command, in the order of EOp");
#define TVR_NEXT                                      \
    if (--left == 0) goto leave;                      \
    goto* kRun[kWatched ? c->watched[deep] : c->run]
#define TVR_RUN(id, ...)                                                                \
    L_##id : if (!RunsHere<EOp::id, kWatched>(cells, depth, deep, watch)) {             \
        if constexpr (EOp::id == EOp::Store) goto port_store;                          \
        goto leave;                                                                    \
    }                                                                                  \
    c = RunCommand<EOp::id>(c, cells, sign);                                           \
    if constexpr (kWatched && FlowOf(EOp::id).ret == EReturn::Call) { /* the callee runs deeper */ \
        ++depth;                                                                       \
        deep = 1;                                                                      \
    }                                                                                  \
    TVR_NEXT;
    goto* kRun[kWatched ? c->watched[deep] : c->run];
    TVR_PRIMITIVES(TVR_RUN)
L_None:
    c = RunCommand<EOp::None>(c, cells, sign);  // an opcode the table does not name
    TVR_NEXT;
port_store:
    // A store that reaches no plain RAM cell: one into a port that leaves the interrupt table
    // and the schedule alone runs here, off the RAM store's road, with the clock counted off
    // to its own (the timer it may reach reads it).
    {
        const std::int32_t port = QuietPortStore(cells.GetTop(), cells.Get(1));
        if (port < 0) goto leave;
        Div.CountOff(static_cast<std::int64_t>(clocks - left + 1 - counted_));
        counted_ = clocks - left + 1;
        Ports.WriteAt(static_cast<std::uint32_t>(port), cells.Get(1));
        c = AfterStore(c, cells);
    }
    TVR_NEXT;
leave:
#undef TVR_RUN
#undef TVR_NEXT
#pragma GCC diagnostic pop
    StackData.Cells().Release(cells);
    at_ = c;
    address_ = static_cast<std::uint32_t>(c - code_.data());
    if constexpr (kWatched) watch->depth = depth;
    Div.CountOff(static_cast<std::int64_t>(clocks - left - counted_));
    return clocks - left;
}

template <bool kWatched>
std::uint64_t CYY::Stretch(std::uint64_t clocks, SWatchRun* watch) {
    if (clocks == 0 || fastFor_ != Rom.GetRevision() || Irq.MayStart()) return 0;
    const std::int64_t free = Div.ClocksBeforeDue();
    const std::uint64_t k = std::min<std::uint64_t>(clocks, free > 0 ? static_cast<std::uint64_t>(free) : 0);
    if (k == 0) return 0;
    return RunCommands<kWatched>(k, watch);
}

std::uint64_t CYY::Run(std::uint64_t clocks) {
    std::uint64_t done = 0;
    while (done < clocks) {
        // All but the last clock as commands alone while nothing else is due; the last, and
        // every clock with more to do, as a Step, which leaves the decode fields as a Step does.
        if (clocks - done > 1) done += Stretch<false>(clocks - done - 1, nullptr);
        if (!Step()) return done;
        ++done;
    }
    return done;
}

// The handlers by command, in the order of EOp.
CYY::FHandler CYY::HandlerOf(EOp op) {
    static constexpr FHandler kHandlers[] = {
#define TVR_HANDLER(id, ...) &Execute<EOp::id>,
        TVR_PRIMITIVES(TVR_HANDLER)
#undef TVR_HANDLER
        &Execute<EOp::None>,
    };
    static_assert(std::size(kHandlers) == static_cast<std::size_t>(kOpCount) + 1);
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

