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
    // The same in two halves, for a caller that takes the clock's short road when it can: the
    // count, true when a divider is due at this clock, and then the ticks of those due.
    bool CountDown() { return --schedule::steps.left == 0; }
    void Service();
    // The clocks that can pass before the next at which a divider is due, and those clocks
    // counted off at once (a run of many clocks that has nothing due).
    std::int64_t ClocksBeforeDue() const { return schedule::steps.left - 1; }
    void CountOff(std::int64_t clocks) { schedule::steps.left -= clocks; }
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
    // dividers due: one that has ticked goes back to its place, which for the fast ones, that
    // tick most, is near the front. Rebuilt whenever the dividers, UARTs or timers change.
    struct SSink {
        std::int64_t fullDivisor;
        std::int32_t first;
        std::int32_t count;
        std::int32_t delay;  // EdgeDelay of the divider
    };
    struct SDue {
        std::int64_t step;
        std::int32_t sink;
        bool operator<(const SDue& o) const { return step != o.step ? step < o.step : sink < o.sink; }
    };
    void Touch() { Invalidate(); }
    void RebuildSinks(std::int64_t stepCount);
    // The next Service at that step count, with the sinks looked at again.
    void ServiceAt(std::int64_t stepCount) {
        cacheValid_ = false;
        schedule::steps.left = 1;
        schedule::steps.dueAt = stepCount;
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
    bool cacheValid_ = false;
};

extern CDiv Div;
