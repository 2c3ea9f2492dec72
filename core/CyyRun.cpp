// The control unit's run machinery: many clocks at once (Run, RunWatched) in stretches of
// commands alone (see Cyy.h), each command jumping to the next one's code, and the debugger's
// watch that says where a watched stretch hands back. The clock it hands back to is Cyy.cpp's;
// the paths are listed in Cyy.h.
#include <algorithm>
#include <iterator>
#include <utility>

#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "core/CyyCommand.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/PortStores.h"
#include "peripherals/Schedule.h"

// The stretch's dispatch: labels as values (GCC and Clang), or a switch for other compilers
// and for cppcheck, which does not parse them (both forms run the same labels). GCC would
// merge the commands' identical ends into one shared jump, the switch again; and the run
// starts a cache line wherever the link places this unit: its speed moved by a few per cent
// with the code linked before it. (One condition for all of it: cppcheck tries each set of
// the macros a condition names, and takes the switch in every one.)
#if defined(__GNUC__) && !defined(__CPPCHECK__) && !defined(TVR_RUN_SWITCH)
#define TVR_LABEL_VALUES 1
#if !defined(__clang__)
#define TVR_RUN_ALIGNED __attribute__((optimize("no-crossjumping"), aligned(64)))
#endif
#else
#define TVR_LABEL_VALUES 0
#endif
#ifndef TVR_RUN_ALIGNED
#define TVR_RUN_ALIGNED
#endif

using cyy::FlowOf;
using cyy::IsFetching;
using cyy::SFlow;

// ---- How a run takes each entry ---------------------------------------------------------------

void CYY::LayRuns() {
    for (SCode& c : code_) c.run = RunOf(c);
    LayWatch();
}

std::uint8_t CYY::RunOf(const SCode& c) {
    const ENext next = FlowOf(c.op).next;
    if (c.handler == &NoCommandHere || next == ENext::Restart) return kStepOnly;
    // (Where a return leads is known only when it runs: the run looks then.)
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
    // Where a return leads is known only when it runs: the run looks then.
    const SFlow flow = FlowOf(c.op);
    std::uint8_t arrive = 0;  // how the watch marks where the command may go
    if (flow.next == ENext::Fall || flow.next == ENext::Branch) arrive |= c.nextCode->arrive;  // JZ not taken too
    if (flow.next == ENext::Branch || flow.next == ENext::Jump) arrive |= c.targetCode->arrive;
    // A command arrives at the depth it runs at, but a call deeper: its callee runs there.
    if (arrive & (flow.ret == EReturn::Call ? kWatchDeep : kWatchTop)) c.watched[0] = kStepOnly;
    if (arrive & kWatchDeep) c.watched[1] = kStepOnly;
}

// ---- The stretches (RunCommands) ---------------------------------------------------------------

// One command of a run, on the cells kept in registers: the signed ALU words through the full form.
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
            if ((depth == 1 && watch->topReturn && !code_[to].located) ||
                (code_[to].arrive & (after != 0 ? kWatchDeep : kWatchTop)))
                return false;
            depth = after;
            deep = after != 0;
        }
    }
    return true;
}

inline void CYY::CountOffTo(std::uint64_t ran) {
    Div.CountOff(static_cast<std::int64_t>(ran - counted_));
    counted_ = ran;
}

namespace {
// A run that `left` clocks from its end finds the dividers' next event `free` clocks away (0 or
// less: at the next clock) ends no later than that clock.
[[gnu::always_inline]] inline void EndByEvent(std::int64_t free, std::uint64_t& clocks, std::uint64_t& left) {
    const std::uint64_t until = free > 0 ? static_cast<std::uint64_t>(free) + 1 : 1;
    if (until < left) {
        clocks -= left - until;
        left = until;
    }
}
}  // namespace

template <bool kWatched>
TVR_RUN_ALIGNED std::uint64_t CYY::RunCommands(std::uint64_t budget, std::uint64_t quiet, SWatchRun* watch) {
    CStackCells::CHeld cells = StackData.Cells().Hold();
    const bool sign = Alu.GetSign();
    const SCode* c = at_;
    // The clocks run are clocks - left; the run continues to the end of the budget or to the
    // clock of the dividers' next event (whichever comes first), where left reaches 0.
    std::uint64_t clocks = std::min(budget, quiet);
    std::uint64_t left = clocks;
    counted_ = 0;
    // A watched run counts the call depth and dispatches by the watch at its depth.
    std::int32_t depth = kWatched ? watch->depth : 0;
    int deep = depth != 0;
    // Each command jumps to the next one's code itself (labels as values, which GCC and Clang
    // both have): one indirect jump a clock that the processor predicts from where it stands.
    // Every command of the table has its label and runs but those that leave the run before
    // they start (see kStepOnly and RunsHere). They run as a Step, after it. Elsewhere (and for
    // the static analysis, which does not parse labels as values) the jump passes through a
    // switch to the same labels.
#if TVR_LABEL_VALUES
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
    static const void* const kRun[] = {
#define TVR_RUN_LABEL(id, ...) &&L_##id,
        TVR_PRIMITIVES(TVR_RUN_LABEL)
#undef TVR_RUN_LABEL
        &&L_None, &&leave};
    static_assert(std::size(kRun) == kStepOnly + 1, "one label for each command, in the order of EOp");
#define TVR_GO(k) goto* kRun[k]
#else
    std::uint8_t go = 0;
#define TVR_GO(k) \
    go = (k);     \
    goto dispatch
#endif
#define TVR_NEXT                    \
    if (--left == 0) goto boundary; \
    TVR_GO(kWatched ? c->watched[deep] : c->run)
#define TVR_RUN(id, ...)                                                                \
    L_##id : if (!RunsHere<EOp::id, kWatched>(cells, depth, deep, watch)) {             \
        if constexpr (EOp::id == EOp::Store) goto port_store;                          \
        if constexpr (FlowOf(EOp::id).next == ENext::Return) goto handler_return;       \
        goto leave;                                                                    \
    }                                                                                  \
    if constexpr (IsFetching(EOp::id)) { /* a timer's count: its ticks so far first */ \
        if (Ports.TickedAt(FetchAddress<EOp::id>(*c, cells))) [[unlikely]]             \
            ReadAheadAt(clocks - left + 1, FetchAddress<EOp::id>(*c, cells));         \
    }                                                                                  \
    c = RunCommand<EOp::id>(c, cells, sign);                                           \
    if constexpr (kWatched && FlowOf(EOp::id).ret == EReturn::Call) { /* the callee runs deeper */ \
        ++depth;                                                                       \
        deep = 1;                                                                      \
    }                                                                                  \
    TVR_NEXT;
    if (left == 0) goto boundary;  // the next clock is the dividers' event
    TVR_GO(kWatched ? c->watched[deep] : c->run);
#if !TVR_LABEL_VALUES
dispatch:
    switch (go) {
#define TVR_RUN_CASE(id, ...) \
    case static_cast<std::uint8_t>(EOp::id): goto L_##id;
        TVR_PRIMITIVES(TVR_RUN_CASE)
#undef TVR_RUN_CASE
    case static_cast<std::uint8_t>(EOp::None): goto L_None;
    default: goto leave;  // kStepOnly
    }
#endif
    TVR_PRIMITIVES(TVR_RUN)
L_None:
    c = RunCommand<EOp::None>(c, cells, sign);  // an opcode the table does not name
    TVR_NEXT;
port_store:
    // A store that reaches no plain RAM cell: one into a port that leaves the interrupt table
    // and the schedule alone runs here, off the RAM store's path, with the clock counted off
    // to its own (the timer it may reach reads it).
    {
        const std::int32_t port = QuietPortStore(cells.GetTop(), cells.Get(1));
        if (port < 0) goto leave;
        const auto index = static_cast<std::uint32_t>(port);
        CountOffTo(clocks - left + 1);
        const schedule::SPortDrive& drive = Ports.DriveOf(index);
        if (drive.drives == 0) {
            Ports.WriteAt(index, cells.Get(1));
        } else {
            // A UART or a timer takes it as it stands at this clock (caught up, while ticks
            // wait, as far as its store needs; the others' wait on); what it does then may
            // bring an event nearer, which the run does not pass. (Ports.WriteAt's store, with
            // the drive at hand and its units' code inline.)
            if (schedule::Now() >= schedule::steps.dueAt) [[unlikely]] stores::CatchUpFor(drive);
            const std::int64_t before = schedule::steps.eventAt;
            CPort& p = Ports.At(static_cast<std::int32_t>(index));
            p.SetOutput(cells.Get(1));
            stores::Store(drive, p);
            if (!schedule::steps.planned || schedule::steps.eventAt != before) {
                EndByEvent(Div.ClocksBeforeEvent(), clocks, left);
            }
        }
        c = AfterStore(c, cells);
    }
    TVR_NEXT;
handler_return:
    // The end of an interrupt handler: the interrupt table takes it at its clock, and what it
    // lets start, or the edge it wants, the run does not pass. Watched, only a return to where
    // a word starts (the position is then that word's, not the put-off one's) that the watch
    // does not name; the caller is told the tag, as it ends the entry's record.
    if (code_[StackReturn.GetTopAddress() & addressMask_].handler == &NoCommandHere) goto leave;
    if constexpr (kWatched) {
        const std::uint32_t to = StackReturn.GetTopAddress() & addressMask_;
        const std::int32_t after = depth > 0 ? depth - 1 : 0;
        if (StackReturn.GetTopTag() == 0 || !code_[to].located || watch->flowCount == SWatchRun::kMaxFlows ||
            (code_[to].arrive & (after != 0 ? kWatchDeep : kWatchTop)))
            goto leave;
        watch->flows[watch->flowCount++] = {false, StackReturn.GetTopTag(), to, 0, 0};
        depth = after;
        deep = after != 0;
    }
    {
        const std::uint64_t ran = clocks - left + 1;
        CountOffTo(ran);
        c = RunCommand<EOp::Return>(c, cells, sign);
        EndByEvent(Irq.MayStart() ? 0 : Div.ClocksBeforeEvent(), clocks, left);
    }
    TVR_NEXT;
boundary:
    // The end of the budget, or the clock of the dividers' next event, which the run takes
    // itself as its Step would: the service and its command, or an interrupt's entry in place
    // of the command; one that is to run as a Step leaves after the service (see serviced_).
    if (clocks < budget) {
        const std::uint64_t ran = clocks;
        CountOffTo(ran + 1);
        Div.ServiceEvent();
        std::uint64_t entered = 0;  // the clocks the entry of an interrupt took: this one
        // Where no command starts (the run began there: a return led there), the clock fails
        // as a Step's, which no entry replaces.
        if (c->handler == &NoCommandHere) goto leave;
        if (Irq.MayStart()) {
            // The entry replaces this clock's command by a call of the handler, as a Step's
            // would; one whose handler starts no command is left to a Step. Watched, also one
            // whose handler's start the watch names (one call deeper); the caller is told what
            // it put off and the position there, which is the located one throughout the run.
            std::uint32_t vector = 0;
            const std::int32_t n = Irq.Accept(vector, false);
            if (n != 0) {
                const std::uint32_t to = vector & addressMask_;
                if (to >= codeSize_ || code_[to].handler == &NoCommandHere) goto leave;
                if constexpr (kWatched) {
                    if (watch->flowCount == SWatchRun::kMaxFlows || (code_[to].arrive & kWatchDeep)) goto leave;
                    watch->flows[watch->flowCount++] = {true, static_cast<std::uint32_t>(n),
                                                        static_cast<std::uint32_t>(c - code_.data()),
                                                        Rom.GetCurrentLine(), Rom.GetCurrentPage()};
                    ++depth;
                    deep = 1;
                }
                Irq.Commit(n);
                StackReturn.Push(static_cast<std::uint32_t>(c - code_.data()), static_cast<std::uint32_t>(n));
                c = &code_[to];
                Locate(to);
                entered = 1;
                // A more urgent request that waits starts at the next clock, as a Step.
                if (Irq.MayStart() || ran + 1 == budget) {
                    clocks = ran + 1;
                    left = 0;
                    goto leave;
                }
            }
        }
        const std::int64_t free = Div.ClocksBeforeEvent();
        left = std::min<std::uint64_t>(budget - ran - entered,
                                       free > 0 ? static_cast<std::uint64_t>(free) + 1 - entered : 1 - entered);
        clocks = ran + entered + left;
        if (left == 0) goto boundary;
        TVR_GO(kWatched ? c->watched[deep] : c->run);
    }
leave:
#undef TVR_RUN
#undef TVR_NEXT
#undef TVR_GO
#if TVR_LABEL_VALUES
#pragma GCC diagnostic pop
#endif
    StackData.Cells().Release(cells);
    at_ = c;
    address_ = static_cast<std::uint32_t>(c - code_.data());
    if constexpr (kWatched) watch->depth = depth;
    // A clock counted off and serviced whose command did not run: the Step after the run
    // takes it without its service (StepSlowly(false)).
    if (counted_ > clocks - left) serviced_ = true;
    else Div.CountOff(static_cast<std::int64_t>(clocks - left - counted_));
    Div.CatchUp();  // the ticks the run went past
    return clocks - left;
}

void CYY::ReadAheadAt(std::uint64_t ran, std::uint32_t address) {
    CountOffTo(ran);
    const std::int64_t now = schedule::Now();
    if (now >= schedule::steps.dueAt) stores::ReadAheadFor(Ports.DriveOf(address - Ports.GetBase()), now);
}

template <bool kWatched>
std::uint64_t CYY::Stretch(std::uint64_t clocks, SWatchRun* watch) {
    if (clocks == 0 || Irq.MayStart()) return 0;
    if (fastFor_ != Rom.GetRevision()) [[unlikely]] {
        // Right after an interrupt's entry a run clears it itself, as the slow path would,
        // rather than take that clock as a Step. The debugger's run leaves the decode fields as
        // the entry left them, for the Step after it to clear.
        if (!EntryToClear()) return 0;
        if constexpr (!kWatched) {
            stepIrq_ = 0;
            fastFor_ = builtFor_;
        }
        at_ = &code_[address_];
    }
    const std::int64_t free = Div.ClocksBeforeEvent();
    const std::uint64_t quiet = free > 0 ? static_cast<std::uint64_t>(free) : 0;
    return RunCommands<kWatched>(clocks, quiet, watch);
}

std::uint64_t CYY::Run(std::uint64_t clocks) {
    std::uint64_t done = 0;
    while (done < clocks) {
        // All but the last clock as commands alone while nothing else is due; the last, and
        // every clock with more to do, as a Step, which leaves the decode fields as a Step does.
        if (clocks - done > 1) done += Stretch<false>(clocks - done - 1, nullptr);
        if (!StepAfterRun()) return done;
        ++done;
    }
    return done;
}

std::uint64_t CYY::RunWatched(std::uint64_t clocks, SWatchRun& watch) { return Stretch<true>(clocks, &watch); }
