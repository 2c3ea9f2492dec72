#pragma once
// The control unit: one Step is one clock of the modelled processor and runs one whole
// command: divider tick, fetch, decode (an accepted interrupt becomes a CALL of its handler,
// a taken JZ becomes JMP), bus read, ALU, return stack, data stack, next address, store.
//
// The step runs from the ROM decoded once: per address the command's kind, operand and
// successor, and the source position of a word occurrence that starts there. The table is
// built again at the first step after the ROM or the command table changed. The decode
// fields that the step used to write at every clock are kept as the address they came from
// and read from the table when asked.
//
// Units: Cyy.cpp the clock (Step, its slow path, the look-ahead Decode, Reset, the decoded
// ROM and the decode fields); CyyRun.cpp the run machinery (Run, RunWatched, their
// stretches, the debugger's watch); CyyCommand.h what one command does, the only place of
// the commands' semantics, which every path below runs; CyyVhdl.cpp the VHDL.
//
// A stretch is a run of consecutive clocks in which nothing but commands happens (no
// divider tick that does more than count, no interrupt that may start), executed by
// RunCommands with the command address and the top of the data stack in registers.
//
// The paths, what each may skip, and the fields each leaves valid. "The decode fields" are
// what the getters below read: stepAt_, jzTaken_, stepIrq_, stepVector_, bus_, aluResult_,
// failed_, the look-ahead's look*_ and acceptedNewer_, and the frozen*_ copy; only the clock
// writes them. The run's own fields are counted_, serviced_, watch_ and each entry's run, arrive and
// watched, laid when the table is built or the watch set.
//
//   Step, fast path (inline below): taken while no divider is due at this clock, fastFor_
//     holds the ROM's revision (the decoded ROM is current, and no look-ahead, interrupt entry
//     or failed fetch has left fields for a step to clear) and no interrupt may start. Skips
//     the dividers' service, the table's build, the interrupt check and the clearing of the
//     decode fields (clear already, which is what fastFor_ says). Writes address_, at_,
//     stepAt_, jzTaken_ (JZ only), bus_ (a fetch, CONSTANT), aluResult_ (an ALU word) and the
//     data stack's saved T and N. Leaves every decode field valid.
//   StepSlowly, the slow path: the dividers' service when one is due, which ticks each unit
//     due at this clock by itself, the clock-by-clock path (then the fast path when it applies),
//     the table's build when the ROM changed, the failed fetch (only failed_ and fastFor_
//     change, after the ROM's box), the clearing of the look-ahead and of the last interrupt
//     entry, and an interrupt's entry in place of the command (stepAt_, stepIrq_, stepVector_:
//     a CALL of the handler, with the put-off command's opcode). Leaves every decode field
//     valid; after a failed fetch they are the last step's, failed_ set.
//   Decode, the look-ahead: writes only the look*_ fields and acceptedNewer_ (and, with
//     commit on, the interrupt it accepts); fastFor_ becomes stale so the next Step takes the
//     slow path and clears them. The accepted interrupt is then the look-ahead's, and so are
//     the decoded command, opcode and operand where a command starts; the effective command,
//     bus value and ALU result stay the last step's.
//   Run(n): all but the last clock in stretches (Stretch<false>), the last clock and every
//     clock a stretch leaves as a Step. Leaves every decode field valid: they are the last
//     clock's, a Step's.
//   RunWatched(n, watch), the debugger's (Stretch<true>): a stretch only, which also counts
//     the call depth and hands back before a clock the watch names. Leaves the decode fields
//     and the data stack's saved T and N as the last Step left them, not as the stretch's last
//     clock would: the caller reads the position, the depth, the entries and returns of
//     handlers it made, and the models, then runs the next clock by StepAfterRun.
//   A stretch (RunCommands), both forms: entered only where the fast path could be taken
//     (fastFor_ holds, or only the last Step's interrupt entry is to clear: EntryToClear, which
//     the run clears, the debugger's run leaves to the Step after it), no interrupt may
//     start, and then runs from one clock of the dividers' events to the next
//     (CDiv::ClocksBeforeEvent: a tick that may request, latch or end a frame, or an edge the
//     interrupt table wants). The divider ticks in between it skips: they only count, and
//     the units catch up with them in one step each (CDiv::CatchUp) when the stretch ends;
//     before a fetch of a count they hold, the unit works the count out ahead of the catch-up,
//     which then skips only the ticks after (CTimers::ReadAhead, the schedule kept); before a
//     store, only the units it reaches, as far as their store needs (CDiv::CatchUpUnit: a
//     UART's frame under way ignores it); a store that moves the plan (its unit's divider's
//     part, CDiv::UnplanUnit) makes it go no further than the event the store brought. It takes an event's clock itself as a Step would: the
//     service (CDiv::ServiceEvent, the ticks of the dividers whose plan ends there, the others'
//     left to catch up) and the clock's command, or an interrupt's entry in place of the
//     command (a CALL of the handler, its clock's command run again after the return); and
//     the end of a handler (the interrupt table told at its clock, the next clock an event
//     when a request may start). An entry whose handler starts no command, and one more
//     urgent request waiting after an entry, leave to a Step (serviced_ says when the clock's
//     service is made: StepAfterRun runs the rest). Watched, also an entry whose handler's
//     start the watch names, and the end of a handler that returns where no word starts (the
//     position is then the put-off word's, which the debugger restores) or where the watch
//     names; each entry and end it makes is listed for the debugger (SWatchRun::flows).
//     Skips, per clock: the dividers' countdown (counted off at
//     those points), the interrupt check (none can start: no event is due), the decode fields,
//     the data stack's saved T and N, and address_ and at_ (the command address and the top of
//     the data stack are in registers until it returns, so nothing may look at the models
//     meanwhile). Still done per clock: the ROM's located position, the return stack, the
//     stores into plain RAM cells and the quiet stores into ports. Leaves before a command that
//     must run as a Step (kStepOnly: no command, a restart, a command after which none starts;
//     a store into a constant or into a port that is not quiet; a return that leads where no
//     command starts, and, watched, one that the watch names).
//   Build and Release: freeze the decode fields as values (frozen*_, stepAt_ and lookAt_ at
//     kNoDecode) before the table changes; the getters read the frozen values until a step.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Calu.h"
#include "core/Cprogram.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"

namespace cyy {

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

}  // namespace cyy

namespace ui {
class Lines;
}

class CYY {
public:
    CYY();
    ~CYY();
    CYY(const CYY&) = delete;
    CYY& operator=(const CYY&) = delete;

    // The commands the program uses, with their opcodes (Program.UsedCommands() after a link).
    void SetCommands(std::vector<CProgram::SCommand> commands);
    std::int32_t GetCommandCount() const;
    const std::vector<CProgram::SCommand>& GetCommands() const;
    // Name of the first command holding the opcode; "" when none does.
    std::string MnemonicOf(std::int32_t opcode) const;

    std::uint32_t GetAddress() const { return address_; }
    void SetAddress(std::uint32_t address) {  // tests and tools
        address_ = address;
        fastFor_ = kStale;  // the next step sees whether a command starts there
    }
    // Address 0; return and data stack, ports, UARTs and timers reset (RAM and interrupts not).
    // Lets the decoded ROM go when the ROM changed; the next clock builds it.
    void Reset();
    // The decoded ROM's memory is freed when the ROM changed (a compile cleared it); the next clock
    // builds it for the program as it then stands.
    void ReleaseIfStale() {
        if (builtFor_ != Rom.GetRevision()) Release();
    }

    // One clock; false when no command starts at the command address (only the divider
    // tick has happened then). (Inline: the fast path is a few loads before the handler.)
    // The clock's paths are listed at the top.
    bool Step() {
        if (Div.CountDown()) [[unlikely]] return StepSlowly(true);
        if (fastFor_ != Rom.GetRevision() || Irq.MayStart()) [[unlikely]] return StepSlowly(false);
        const SCode& c = *at_;
        return c.handler(*this, c, address_);
    }
    // Up to `clocks` clocks, ending in the state as many Steps leave, decode fields included.
    // Returns the clocks run: fewer than asked only when one found no command (that one is not
    // counted). Stretches of commands with nothing else due (but divider ticks that only count)
    // run with the top of the data stack and the command address in registers, so nothing may
    // look at the models until it returns.
    std::uint64_t Run(std::uint64_t clocks);
    // The effective mnemonic of the command at the command address ("" when none starts
    // there). With commit off nothing but the decode fields changes (the run thread's look).
    std::string Decode(bool commit);

    // ---- the debugger's run ---------------------------------------------------------------
    // Where arriving may fire one of the debugger's stop rules, per ROM address: kWatchTop at
    // call depth 0, kWatchDeep deeper. Kept (and laid on the decoded ROM again when it is
    // built anew) until set again; an empty list watches nothing.
    enum : std::uint8_t { kWatchTop = 1, kWatchDeep = 2 };
    void SetWatch(std::vector<std::uint8_t> arrive);
    struct SWatchRun {
        std::int32_t depth = 0;            // calls entered and not returned from, never below 0: in and out
        bool topReturn = false;            // a return to depth 0 where no word starts is watched
        // The interrupts the run entered and the handlers' returns it made, in their order, for
        // the caller's record of what each entry put off: an entry's number, the address of the
        // command it put off and the source position there; a return's tag (the number of the
        // entry it pops). Out only; a run that would make more hands the next back.
        struct SHandlerFlow {
            bool entry;
            std::uint32_t number;
            std::uint32_t address;
            std::int32_t line, page;
        };
        static constexpr std::size_t kMaxFlows = 16;
        std::size_t flowCount = 0;
        SHandlerFlow flows[kMaxFlows];
    };
    // Clocks of commands alone, at most `clocks`, each as a Step would run it, counting the
    // call depth as the debugger does (a CALL and an interrupt's entry add one, a RETURN takes
    // one while above 0). It returns before a clock that must run as a Step (a restart, a
    // handler's return where no word starts, ...) and before one that may arrive where the
    // watch says or return as it says: the caller runs that clock by StepAfterRun. Returns
    // the clocks run; the decode fields are those of the last Step.
    std::uint64_t RunWatched(std::uint64_t clocks, SWatchRun& watch);
    // The clock after a run as a Step: the rest of a clock the run left after making its
    // dividers' service (an interrupt's entry it did not take), else Step.
    bool StepAfterRun() {
        if (serviced_) [[unlikely]] {
            serviced_ = false;
            return StepSlowly(false);
        }
        return Step();
    }

    // What the last decode (a step's or a look-ahead's) found; the effective command, the bus
    // value and the ALU result are the last step's.
    EOp GetEffectiveOp() const;
    const std::string& GetEffectiveMnemonic() const { return OpName(GetEffectiveOp()); }
    const std::string& GetDecodedMnemonic() const { return OpName(DecodedOp()); }
    std::int32_t GetOpcode() const;
    std::int32_t GetOperand() const;
    std::uint32_t GetBusValue() const;   // 0 unless the step was a fetch or CONSTANT
    std::uint32_t GetAluResult() const;  // 0 unless the step was an ALU word
    std::int32_t GetAcceptedInterrupt() const { return acceptedNewer_ ? lookAccepted_ : stepIrq_; }
    // Whether the last Step entered an interrupt handler instead of running its command. Unlike
    // the accepted interrupt, a look-ahead decode leaves it alone; a step at an address where no
    // command starts clears it.
    bool InterruptEntered() const { return stepIrq_ != 0 && !failed_; }

    // ---- VHDL emitters and text helper (written in CyyVhdl.cpp) ----------------------------
    // The opcode of the named primitive as a quoted binary literal of the opcode width.
    static std::string CodeLiteral(const std::string& name);
    void WriteVhdlDeclarations(ui::Lines& memo);
    void WriteVhdlBody(ui::Lines& memo);

private:
    struct SCode;
    // Runs the command decoded at the address; one per kind of command, so that a clock
    // dispatches by one indirect jump to code that knows its command at compile time.
    using FHandler = bool (*)(CYY& yy, const SCode& c, std::uint32_t a);
    // One ROM address, decoded.
    struct SCode {
        FHandler handler = nullptr;  // NoCommandHere where no command starts
        std::uint32_t operand = 0;   // cut to the operand width; 0 for a one-word command
        std::uint32_t next = 0;      // the address after the command, within the ROM
        std::uint32_t target = 0;    // the operand as an address within the ROM (CALL, JMP, JZ)
        // The entries at next and target: the fast path follows these rather than indexing
        // the table by the address, one step less between a clock and the next.
        const SCode* nextCode = nullptr;
        const SCode* targetCode = nullptr;
        EOp op = EOp::None;          // what the opcode names; None also where no command starts
        bool located = false;        // a word occurrence starts here
        bool nextLocated = false;    // ... at next
        bool targetLocated = false;  // ... at target
        std::int32_t opcode = 0;     // cut to the opcode width
        // The run's (CyyRun.cpp, laid by LayRuns when the table is built):
        std::uint8_t run = 0;     // how a run takes it: the EOp, or kStepOnly
        std::uint8_t arrive = 0;  // the debugger's watch of arriving here (kWatchTop, kWatchDeep)
        // How a watched run takes it at depth 0 and deeper: as `run`, or kStepOnly where the
        // command may arrive somewhere watched.
        std::uint8_t watched[2] = {0, 0};
    };
    // A run leaves before these, which run as a Step: an address where no command starts, a
    // restart, and a command after which no command starts (the failing clock after it must
    // find the decode fields that only a Step leaves).
    enum : std::uint8_t { kStepOnly = kOpCount + 1 };
    enum : std::uint32_t { kNoDecode = 0xFFFFFFFFu };
    static constexpr std::uint64_t kStale = ~std::uint64_t{0};
    // (The table covers every address of the ROM address width, so that on the fast path
    // every successor has its entry.)

    // ---- the clock (Cyy.cpp) ------------------------------------------------------------
    EOp OpOf(std::int32_t opcode) const {
        return opcode >= 0 && static_cast<std::size_t>(opcode) < opOfOpcode_.size()
                   ? opOfOpcode_[static_cast<std::size_t>(opcode)]
                   : EOp::None;
    }
    const SCode* CodeAt(std::uint32_t address) const {
        return address < codeSize_ && code_[address].handler != &NoCommandHere ? &code_[address] : nullptr;
    }
    EOp DecodedOp() const;
    void Build();          // the decoded ROM, when the ROM or the command table changed
    void Release();        // frees the decoded ROM's memory, the decode fields kept as values
    void Freeze();         // the decode fields as values, before the table is freed
    bool NoCommand();      // the fetch's failure, with its box
    static bool NoCommandHere(CYY& yy, const SCode& c, std::uint32_t a);
    bool StepSlowly(bool due);  // a clock with more to do than the command (due: a divider is)
    // A Step's command: what it does (Command) on the stack's own cells, then the decode
    // fields. The short form runs the usual case; the full form (out of line, so that the
    // short one hands over by a jump before it has done anything) also an ALU word on signed
    // data, and a store that reaches a port or a constant.
    template <EOp op, bool full = false>
    static bool Execute(CYY& yy, const SCode& c, std::uint32_t a);
    template <EOp op>
    [[gnu::noinline]] static bool ExecuteFull(CYY& yy, const SCode& c, std::uint32_t a) {
        return Execute<op, true>(yy, c, a);
    }
    static FHandler HandlerOf(EOp op);
    // The source position the ROM model keeps follows the command address.
    void Locate(std::uint32_t address) const {
        if (address < codeSize_ && code_[address].located) Rom.SetLocated(address);
    }

    // ---- what one command does, for every path (CyyCommand.h) ------------------------------
    // On the data stack's cells in either form, the stack's own (a Step) or kept in registers
    // (a run); full as for Execute.
    template <EOp op, bool full, class Cells>
    static const SCode* Command(CYY& yy, const SCode& c, std::uint32_t a, Cells& cells, std::uint32_t& next,
                                std::uint32_t& bus, std::uint32_t& alu);
    // A store the short forms make: into a RAM cell that is no constant's.
    static bool IsPlainStore(std::uint32_t address) { return Ram.IsPlainCell(address) && !Ports.Holds(address); }

    // ---- the run machinery (CyyRun.cpp) ----------------------------------------------------
    // A store a run makes besides: into a port that no RAM cell shares, which leaves the
    // interrupt table and the dividers' schedule alone (CPorts::QuietStore); the port's index,
    // -1 for any other store.
    static std::int32_t QuietPortStore(std::uint32_t address, std::uint32_t value) {
        return address >= Ram.GetImage().size() ? Ports.QuietStore(address, value) : -1;
    }
    template <EOp op>
    const SCode* RunCommand(const SCode* c, CStackCells::CHeld& cells, bool sign);
    // Where a fetching command reads: at its operand (CONSTANT), else at T.
    template <EOp op>
    static std::uint32_t FetchAddress(const SCode& c, const CStackCells::CHeld& cells) {
        return StackEffectOf(op) == EStackEffect::PushBus ? c.operand : cells.GetTop();
    }
    // The dividers counted off to the run's clock `ran` (from 1, the present one), and the port
    // at `address` as its units' ticks up to it leave it: before a run's fetch from it.
    [[gnu::noinline]] void ReadAheadAt(std::uint64_t ran, std::uint32_t address);
    // The dividers' countdown brought to the run's clock `ran` (of those counted off so far).
    [[gnu::always_inline]] void CountOffTo(std::uint64_t ran);
    const SCode* AfterStore(const SCode* c, CStackCells::CHeld& cells);
    template <EOp op, bool kWatched>
    bool RunsHere(const CStackCells::CHeld& cells, std::int32_t& depth, int& deep, const SWatchRun* watch) const;
    // Clocks of commands from the command address, up to `budget`, the first `quiet` of them
    // before the dividers' next event: the stretch above. Nothing in between may change the
    // dividers' count, which the run counts off as it ends (and before a store into a port, a
    // fetch of a count and an event's clock). Returns the clocks run. Watched (the debugger's
    // run), it also stops before what the watch names and counts the depth.
    template <bool kWatched>
    std::uint64_t RunCommands(std::uint64_t budget, std::uint64_t quiet, SWatchRun* watch);
    // RunCommands for at most `clocks`, where commands alone may run: while no interrupt may
    // start, and no further than the clock before the dividers' next event.
    template <bool kWatched>
    std::uint64_t Stretch(std::uint64_t clocks, SWatchRun* watch);
    // The last Step entered an interrupt, and nothing but that entry keeps the fast path from
    // the next clock: the decoded ROM is current and a command starts at the handler.
    bool EntryToClear() const {
        return stepIrq_ != 0 && !failed_ && !lookNewer_ && !acceptedNewer_ && builtFor_ == Rom.GetRevision() &&
               address_ < codeSize_ && code_[address_].handler != &NoCommandHere;
    }
    void LayRuns();        // how a run takes each entry, and the watch: Build calls it
    static std::uint8_t RunOf(const SCode& c);
    void LayWatch();       // the watch on the decoded ROM
    static void LayWatchOn(SCode& c);  // its watched runs, at depth 0 and deeper

    // Fields. The decoded ROM and the fast path's state (the clock's, read by the run):
    std::vector<CProgram::SCommand> commands_;
    std::vector<EOp> opOfOpcode_;  // by opcode: what MnemonicOf names, as an EOp
    std::vector<SCode> code_;      // by ROM address
    std::vector<std::uint8_t> watch_;  // the run's: the debugger's watch, by ROM address
    std::uint32_t codeSize_ = 0;
    std::uint64_t builtFor_ = kStale;  // the ROM revision code_ was built from
    // The ROM revision for which a clock may take the fast path: stale while a look-ahead or
    // an interrupt entry has left decode fields that the next step clears, and while the
    // address may lie outside the table.
    std::uint64_t fastFor_ = kStale;
    std::uint32_t addressMask_ = 0xFFFFFFFFu;  // the ROM address width's bits
    std::uint64_t counted_ = 0;  // the run's: the clocks a run counted off before a store into a port
    // The run's: it left at a clock whose dividers' service it made, and the command of that
    // clock is to run as the rest of a Step (StepSlowly(false)).
    bool serviced_ = false;

    std::uint32_t address_ = 0;
    const SCode* at_ = nullptr;  // code_[address_] while the fast path may be taken
    // The decode fields, the clock's alone (a run leaves them as the last Step did).
    std::uint32_t bus_ = 0;  // between address_ and stepAt_: see CStackData's saved values
    // The last step's: the address it ran, the interrupt it entered (0 for none) with its
    // handler's address, whether its JZ jumped. The last look-ahead's, which stand when it
    // came after the last step. A decode at kNoDecode reads the frozen values.
    std::uint32_t stepAt_ = kNoDecode;
    bool jzTaken_ = false;
    std::int32_t stepIrq_ = 0;
    std::uint32_t stepVector_ = 0;
    bool lookNewer_ = false;      // the look-ahead's decode stands
    bool acceptedNewer_ = false;  // the look-ahead's accepted interrupt stands
    std::uint32_t lookAt_ = kNoDecode;
    std::int32_t lookIrq_ = 0;
    std::uint32_t lookVector_ = 0;
    std::int32_t lookAccepted_ = 0;
    std::uint32_t aluResult_ = 0;
    bool failed_ = false;  // the last step found no command
    EOp frozenEffective_ = EOp::None;
    EOp frozenDecoded_ = EOp::None;
    std::int32_t frozenOpcode_ = 0;
    std::int32_t frozenOperand_ = 0;
};

extern CYY Yy;
