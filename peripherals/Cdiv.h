#pragma once
// The frequency dividers: named clocks derived from the processor clock by integer ratios.
// The divider check builds them from the dividers' grid; the UART pass adds the transmitters'
// quarter clocks; the link orders and chains them; the simulator ticks the UARTs and timers
// that run on them, which it knows only through the schedule (peripherals/Schedule.h).
#include <cstdint>
#include <string>
#include <vector>

#include "peripherals/Schedule.h"

namespace ui {
class Grid;
class Lines;
}  // namespace ui

class CDiv {
public:
    // Columns of the dividers' grid (row 0 is the header).
    CDiv() = default;
    ~CDiv();
    // One list: its step count is the schedule's.
    CDiv(const CDiv&) = delete;
    CDiv& operator=(const CDiv&) = delete;

    void Clear();
    // row: the divider's row of the grid; 0 (the default) takes its place in the list, from 1.
    // A divisor is up to four times the largest processor clock (a quarter clock of a divider
    // of ratio 999999999): beyond 32 bits, so the divisors are kept in 64.
    bool Add(const std::string& name, std::int64_t divisor, bool output, std::int32_t row = 0);
    // Adds the quarter clock name + "4" of a UART transmitter, once; false when there is no
    // divider of that name, or when a divider of the grid bears the quarter's name.
    bool AddQuarter(const std::string& name);
    bool Has(const std::string& name) const;
    void BuildChains();
    // One simulated clock (debugger's run thread). Only a clock at which a divider that drives a
    // UART or a timer is due costs more than the count.
    void Tick() {
        if (CountDown()) Service();
    }
    // The same in two halves, for a caller that takes the clock's fast path when it can: the
    // count, true when a divider is due at this clock, and then the ticks of those due.
    bool CountDown() { return --schedule::steps.left == 0; }
    void Service();
    // The clocks that can pass before the next at which a divider is due, and those clocks
    // counted off at once (a run of many clocks that has nothing due).
    std::int64_t ClocksBeforeDue() const { return schedule::steps.left - 1; }
    void CountOff(std::int64_t clocks) { schedule::steps.left -= clocks; }
    // The event path (see schedule::SSteps): the clocks that can pass before the next that must
    // be taken as a Step, the ticks in between being skipped; planned anew when unplanned. The
    // units catch up with the clocks counted off (the ticks due at the present clock included)
    // before anything looks at them.
    std::int64_t ClocksBeforeEvent() {
        if (!schedule::steps.planned || schedule::steps.eventAt <= schedule::Now()) [[unlikely]] Plan();
        return schedule::steps.eventAt - schedule::Now() - 1;
    }
    void CatchUp() {
        if (schedule::Now() >= schedule::steps.dueAt) [[unlikely]] CatchUpNow();
    }
    // The same for one unit, which alone is to be looked at (a run's store into its port, see
    // CYY::RunCommands): its divider's ticks, the others' waiting on. The unit last asked about
    // is known up to its divider's next tick, or past the ticks that `ignores` (nullptr: none)
    // says leave its store alone, which then wait too.
    using FIgnores = std::int64_t (*)(std::int32_t index);
    void CatchUpUnit(schedule::FTick tick, std::int32_t index, FIgnores ignores) {
        if (tick != lastTick_ || index != lastIndex_ || schedule::Now() >= lastNext_) [[unlikely]]
            CatchUpUnitNow(tick, index, ignores);
    }
    // The ticks of the unit's divider from its next tick through the present clock `now`:
    // those a catch-up would take, nothing moved (a run's fetch of a count, which the unit
    // works out ahead of the catch-up: CTimers::ReadAhead); 0 when none is due or none ticks it.
    std::int64_t TicksDue(schedule::FTick tick, std::int32_t index, std::int64_t now) {
        if (!cacheValid_) return 0;  // no tick to catch up (CatchUpNow's)
        const std::int32_t sink = SinkOf(tick, index);
        if (sink < 0) return 0;
        const SSink& s = sinks_[static_cast<std::size_t>(sink)];
        return s.next <= now ? s.Ticks(now - s.next) + 1 : 0;
    }
    // The service of a run at the clock of an event: the ticks at this clock of the dividers
    // whose plan does not hold them quiet; the others' wait for the next catch-up, which the
    // schedule then wants at once (dueAt no later than them).
    void ServiceEvent();
    // A unit changed otherwise than by its ticks (schedule::UnitChanged): its divider's part of
    // the plan ends at its next tick, where it is made again; the others' hold.
    void UnplanUnit(schedule::FTick tick, std::int32_t index);

    // The UARTs or the timers changed: which dividers drive which is looked at again.
    void Invalidate() { ServiceAt(GetStepCount() + 1); }
    // The interrupt table holds a request that becomes pending at a clock edge: the next clock
    // is serviced, so that the table sees that edge first.
    void WakeNextClock() { schedule::WakeNextClock(); }
    // The processor's reset (and QUIT, which resets it for a clock): the divided clocks start
    // again from their reset state, the next clock being the first after it.
    void Restart() {
        origin_ = GetStepCount();
        Invalidate();
    }

    // The divider check: rebuilds the dividers from the grid (rows from 1) and the processor
    // clock text, writes names, frequencies, real frequencies and errors back into the grid and
    // the clock text, shows the row messages. clockHz receives the processor clock (0 when the
    // text holds none). Returns false, after its message, when there is no processor clock.
    bool CheckGrid(ui::Grid& grid, std::string& clockText, std::int32_t* clockHz);
    // The same check on the grid and the clock text alone, the dividers left as they are (the
    // divider dialog's, while the debugger runs on them): what CheckGrid would build goes into
    // dividers, when given, a name met before left out after its message.
    struct SChecked {
        std::string name;
        std::int64_t divisor;
        bool output;
        std::int32_t row;
    };
    static bool Check(ui::Grid& grid, std::string& clockText, std::int32_t* clockHz, std::vector<SChecked>* dividers);

    // Fixed notation of the check: rounded to `significant` digits, exactly `decimals` digits
    // after the separator (rounded at the last of them where they hold fewer digits).
    static std::string FormatFixed(double value, int significant, int decimals, char separator);
    // The decimal separator of the user's locale ('.' unless the locale says otherwise).
    static char DecimalSeparator();
    static void SetDecimalSeparator(char c);

    // The least e from 2 to 99 with 2^e > n; 2 when there is none.
    static std::int32_t CounterBits(std::int64_t n);

    void WriteVhdlPorts(ui::Lines& memo) const;
    void WriteVhdlDeclarations(ui::Lines& memo) const;
    void WriteVhdlBody(ui::Lines& memo) const;

    std::int32_t GetCount() const { return static_cast<std::int32_t>(names_.size()); }
    const std::string& GetName(std::int32_t i) const { return names_[static_cast<std::size_t>(i)]; }
    std::int64_t GetDivisor(std::int32_t i) const { return divisors_[static_cast<std::size_t>(i)]; }
    std::int64_t GetFullDivisor(std::int32_t i) const { return fullDivisors_[static_cast<std::size_t>(i)]; }
    std::int32_t GetParent(std::int32_t i) const { return parents_[static_cast<std::size_t>(i)]; }
    bool GetOutput(std::int32_t i) const { return outputs_[static_cast<std::size_t>(i)] != 0; }
    // The grid row a divider came from; 0 for a quarter clock.
    std::int32_t GetRow(std::int32_t i) const { return rows_[static_cast<std::size_t>(i)]; }
    std::int64_t GetStepCount() const { return schedule::Now(); }
    std::int32_t IndexOf(const std::string& name) const;
    // The clock after the reset (from 1) at which divider i first ticks: in hardware the first
    // rising edge of its divided clock falls on the edge before that clock.
    std::int64_t FirstTick(std::int32_t i) const;
    // The delta cycles after the processor's clock edge at which divider i's clock rises: what
    // a process on it sees of the registers and signals that edge changes.
    std::int32_t EdgeDelay(std::int32_t i) const;

private:
    // Per divider that drives anything, in list order: its divisor and the UARTs and timers it
    // drives (actions_[first .. first + count - 1]); and the step counts of their next ticks in
    // the order they come (in list order at the same step), so that a service looks only at the
    // dividers due: one that has ticked returns to its place, which for the fast ones, that
    // tick most, is near the front. Rebuilt whenever the dividers, UARTs or timers change.
    struct SSink {
        std::int64_t fullDivisor;
        std::int32_t first;
        std::int32_t count;
        std::int32_t delay;  // EdgeDelay of the divider
        // 2^64 / fullDivisor rounded up: a quotient of a count below 2^32 by the divisor is the
        // high half of its product with it (a run that skips ticks divides at every end).
        std::uint64_t reciprocal;
        // Its part of the plan: the first of its ticks that may do more than count, from its
        // units as they stand before its next tick. It holds while revision is the schedule's.
        std::int64_t eventAt = 0;
        std::uint64_t revision = kUnplanned;
        std::int64_t next = 0;  // the step count of its next tick, as its entry of dues_ holds
        // The ticks in `past` clocks after one.
        std::int64_t Ticks(std::int64_t past) const {
            if (fullDivisor == 1 || past < fullDivisor) return fullDivisor == 1 ? past : 0;
            if (past >> 32 != 0) return past / fullDivisor;
            // Exact for a dividend and a divisor below 2^32, the reciprocal rounded up.
            __extension__ using U128 = unsigned __int128;
            return static_cast<std::int64_t>((static_cast<U128>(reciprocal) * static_cast<std::uint64_t>(past)) >> 64);
        }
        bool Planned() const { return revision == schedule::steps.revision; }
    };
    static constexpr std::uint64_t kUnplanned = ~std::uint64_t{0};
    struct SDue {
        std::int64_t step;
        std::int32_t sink;
        bool operator<(const SDue& o) const { return step != o.step ? step < o.step : sink < o.sink; }
    };
    void Touch() { Invalidate(); }
    void RebuildSinks(std::int64_t stepCount);
    void Plan();
    // The units of sink s take `ticks` ticks that only count, or one tick at the present clock.
    void Skip(const SSink& s, std::int64_t ticks);
    // The sink's ticks from its due one through the step count skipped, its due moved past them.
    void SkipThrough(SDue& due, SSink& s, std::int64_t stepCount);
    void TickNow(const SSink& s);
    // The sink that ticks the unit, -1 for none; the last answer kept, as a loop stores into one
    // unit again and again.
    std::int32_t SinkOf(schedule::FTick tick, std::int32_t index) {
        return tick == lastTick_ && index == lastIndex_ ? lastSink_ : FindSink(tick, index);
    }
    std::int32_t FindSink(schedule::FTick tick, std::int32_t index);
    // Every tick due up to the step count, skipped (none of them an event).
    void SkipTo(std::int64_t stepCount);
    void SortDues();
    void CatchUpNow();  // to the present clock, and its next service
    void CatchUpUnitNow(schedule::FTick tick, std::int32_t index, FIgnores ignores);
    void NextService(std::int64_t now);
    // The next Service at that step count, with the sinks looked at again.
    void ServiceAt(std::int64_t stepCount) {
        cacheValid_ = false;
        schedule::steps.left = 1;
        schedule::steps.dueAt = stepCount;
        // A wake is for the next clock at most: one later is of a clock that was set back.
        // (The units' plan is dropped with it: Unplan.)
        if (schedule::steps.wakeAt > stepCount) schedule::steps.wakeAt = 0;
        schedule::Unplan();
    }

    // The step count itself is the schedule's (schedule::steps): one clock for the whole
    // processor, which the interrupt table and the timers read too.
    std::int64_t origin_ = 0;  // the step count at the last reset
    std::vector<std::string> names_;
    std::vector<std::int64_t> divisors_;
    std::vector<std::int64_t> fullDivisors_;
    std::vector<std::int32_t> parents_;
    std::vector<std::uint8_t> outputs_;
    std::vector<std::int32_t> rows_;

    std::vector<SDue> dues_;
    std::vector<SSink> sinks_;
    std::vector<schedule::SClocked> actions_;
    schedule::FTick lastTick_ = nullptr;
    std::int32_t lastIndex_ = -1, lastSink_ = -1;
    // The clock up to which the last unit needs no catch-up, as CatchUpUnitNow left it: ticks
    // move on, never back, while the sinks stand (a rebuild forgets the unit, another unit
    // asked about the clock).
    std::int64_t lastNext_ = 0;
    bool cacheValid_ = false;
};

extern CDiv Div;
