#pragma once
// The dividers' schedule: the one road between the peripheral models while the processor runs.
// The frequency dividers keep the clock (their step count) and tick the UARTs and timers that
// run on their clocks; the interrupt table sees each clock edge and takes the UARTs' and
// timers' requests, which those edges latch; a store into a port and the processor's reset
// reach the models through here. Each model includes this header and none of the others'
// clock operations: only Schedule.cpp knows them all.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPort;

namespace schedule {

// --- naming: a UART transmitter runs on the quarter clock of its divider, the divider named
// like its frequency followed by "4", which the compile adds.
std::string QuarterClock(std::string_view frequency);
bool IsQuarterClockOf(std::string_view divider, std::string_view frequency);

// --- the clock (the dividers' step count; one step a processor clock)
std::int64_t Now();
// The delta cycles after the processor's clock edge at which the divider's clock rises; a
// divider the list does not hold (it changed since the compile) counts as one fed by the
// processor clock.
std::int32_t EdgeDelay(const std::string& divider);
// The UARTs or the timers changed: which dividers drive which is looked at again.
void ClockedChanged();
// The next clock is serviced, so that the interrupt table sees its edge.
void WakeNextClock();

// --- what the dividers drive
// One UART or timer on a divider: the tick its clock gives it, `delay` that clock's edge delay.
struct SClocked {
    void (*tick)(std::int32_t index, std::int32_t delay);
    std::int32_t index;
};
// Appends the UARTs whose quarter clock the divider is, then the timers on it, in list order.
void CollectClocked(const std::string& divider, std::vector<SClocked>& into);
// The edge before clock `now`, before the ticks of that clock; whether the next edge can
// change a request latch.
void ClockEdge(std::int64_t now);
bool NeedsNextEdge();

// --- interrupt requests of the UARTs and timers, by source index (found by name once per
// revision of the interrupt table)
std::uint64_t SourcesRevision();
std::int32_t SourceIndex(const std::string& irqName);
void Request(std::int32_t source);
void SetRequest(std::int32_t source, bool state, std::int32_t delay);
void ClearRequestAfterEdge(const std::string& irqName);

// --- events of the port list
// A store into the port: the interrupt masks, the UART and the timer of that name see it.
void PortWritten(const CPort& port);
// The processor's reset (and QUIT's clock of it): UARTs, timers and divided clocks start again.
void Restart();

}  // namespace schedule
