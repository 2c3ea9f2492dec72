#pragma once
// The dividers' schedule: the service through which the peripheral models reach one another
// while the processor runs. The frequency dividers keep the clock (their step count, here) and
// tick the UARTs and timers that run on their clocks, which they know only as the units this
// collects; the timers learn their clock's edge delay here; the interrupt table reads the time
// and wakes the dividers here; a store into a port reaches the masks, the UARTs and the timers
// through here. Which units those are, the blocks' table says (system/Blocks.h); the calls
// here that reach the dividers and the units are defined with it (system/Blocks.cpp). The interrupt table stands below them all: the dividers give
// it each clock edge, the UARTs and timers their requests, and it calls none of them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

class CPort;
class CPorts;

namespace schedule {

// --- naming: a UART transmitter runs on the quarter clock of its divider, the divider named
// like its frequency followed by "4", which the compile adds.
std::string QuarterClock(std::string_view frequency);
bool IsQuarterClockOf(std::string_view divider, std::string_view frequency);

// --- the clock: the dividers' step count, one step a processor clock. It is dueAt - left:
// the count of the dividers' next service and the steps until then. Plain data here, so that a
// model reads the time, and the interrupt table wakes the dividers, without a call.
//
// Two paths take the ticks. A Step takes each tick at its clock (CDiv::Service): the clock by
// clock reference. A run of many clocks proceeds from event to event: eventAt is the first clock at
// which a tick may change something besides a count (a request, a latch, the end of a frame)
// or the interrupt table wants its edge; the ticks before it are skipped and the units caught
// up in one step each (CDiv::CatchUp), before anything reads or stores them (a store, only the
// units it reaches: CDiv::CatchUpUnit). At that clock the run services only the dividers whose
// part of the plan ends there (CDiv::ServiceEvent): the others' ticks wait, dueAt no later than
// the first of them, so that the next catch-up takes them. eventAt holds while planned; whatever may
// bring an event sooner (a store into a unit's port, which unplans its divider alone, an input
// set, a reset, a service) unplans it, and the next run plans again.
struct SSteps {
    std::int64_t dueAt = 1;
    std::int64_t left = 1;
    std::int64_t eventAt = 1;
    // The units' part of it (the first tick that may do more than count), which holds while
    // unitsPlanned: the interrupt table's edges come and go without a unit changing. Each
    // divider's part is its own, made again after its event and after an Unplan (revision).
    std::int64_t unitsAt = 1;
    std::int64_t wakeAt = 0;  // a clock the interrupt table asked to be serviced
    std::uint64_t revision = 0;
    std::uint64_t plans = 0;  // counts every change of a divider's part (a unit's store may skip)
    bool planned = false;
    bool unitsPlanned = false;
};
inline constinit SSteps steps;

inline std::int64_t Now() { return steps.dueAt - steps.left; }
// The next clock is serviced, so that the interrupt table sees its edge; the ticks due stay as
// they are, only the service comes sooner.
inline void WakeNextClock() {
    const std::int64_t next = Now() + 1;
    steps.wakeAt = next;
    if (steps.eventAt > next) steps.eventAt = next;
    if (steps.left > 1) {
        steps.dueAt = next;
        steps.left = 1;
    }
}
// A unit's state changed otherwise than by its ticks: the next run plans its events again.
inline void Unplan() {
    steps.planned = steps.unitsPlanned = false;
    ++steps.revision;
    ++steps.plans;
}
// The delta cycles after the processor's clock edge at which the divider's clock rises; a
// divider the list does not hold (it changed since the compile) counts as one fed by the
// processor clock.
std::int32_t EdgeDelay(const std::string& divider);
// The UARTs or the timers changed: which dividers drive which, and which ports drive which
// (unitsRevision), are looked at again.
void ClockedChanged();
inline constinit std::uint64_t unitsRevision = 0;

// --- what the dividers drive (the blocks' table, system/Blocks.h, says which units they are)
// One UART or timer on a divider: the tick its clock gives it, `delay` that clock's edge delay.
// quiet(index, next): how many of its ticks, the first at clock `next`, change nothing but what
// skip computes (kForever: none would); skip(index, n): n such ticks at once, as n ticks leave it.
inline constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();
using FTick = void (*)(std::int32_t index, std::int32_t delay);  // with the index, names the unit
struct SClocked {
    FTick tick;
    std::int64_t (*quiet)(std::int32_t index, std::int64_t next);
    void (*skip)(std::int32_t index, std::int64_t ticks);
    std::int32_t index;
};
// Appends the UARTs whose quarter clock the divider is, then the timers on it, in list order.
void CollectClocked(const std::string& divider, std::vector<SClocked>& into);

// --- events of the port list
// What a store into a port drives besides its register: the units of the blocks that take a
// store (the interrupt masks irq_en and irq_en_low, which read back their register, the UART
// and the timer of its name). The port list resolves it per port once the list or the units
// change (ResolveUnits), so that a store looks no name up; a port that drives nothing
// (declared, a coprocessor's, a filter's: the model has no coprocessor) is plain.
struct SPortDrive {
    static constexpr std::size_t kUnits = 4;  // blocks that take a store, at most (checked there)
    std::uint8_t drives = 0;  // bit k: units[k] takes the store, k the block's place among them
    // Whether a store leaves the interrupt table and the dividers' schedule alone: 0 always,
    // 1 unless the register becomes 0, 2 never (stores::EQuiet, the strictest of its units).
    std::uint8_t quiet = 0;
    // A unit's ticks change what the port reads (a timer's count): a run catches the units up
    // before it reads the port.
    bool ticked = false;
    std::array<std::int32_t, kUnits> units{-1, -1, -1, -1};
};
// A unit's state changed otherwise than by its ticks (a store): its divider's plan is made
// again from its next tick, which may be an event now. Until steps.plans moves, another store
// into the unit leaves it so.
void UnitChanged(FTick tick, std::int32_t index);
// Sets the units of `into` (one entry a port of the list, in its order) from the units' port
// names: each unit's port looked up once.
void ResolveUnits(const CPorts& ports, std::vector<SPortDrive>& into);
// Whether a store leaves the interrupt table and the dividers' schedule as they are, so that
// it may run among the commands of a run: a mask's may let a request start, a timer's period
// of 0 clears its request latch at the next edge. `output` is the register after the store.
inline bool LeavesScheduleAlone(const SPortDrive& d, std::uint32_t output) {
    return d.quiet == 0 || (d.quiet == 1 && output != 0);
}
// A store into a port that drives something: each unit it reaches sees it.
void PortWritten(const SPortDrive& drive, CPort& port);

}  // namespace schedule
