#pragma once
// The timers: counters paced by a frequency divider and reached through a port named like the
// timer, whose output register is the period and whose input value is the count.
#include <cstdint>
#include <string>
#include <vector>

#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "ui/Columns.h"

class CTimersView;
namespace ui {
class Grid;
class Lines;
}  // namespace ui

class CTimers {
public:
    struct STimer {
        STimer(std::string name, std::string frequency, std::int32_t width, std::string irqName);
        std::string name;
        std::string frequency;
        std::int32_t width;
        std::string irqName;
        bool running = false;
        std::int64_t storedAt = -1;  // the clock of the last store into the port
        std::uint32_t countBefore = 0, periodBefore = 0;  // the count and period that store found
        std::uint32_t lastPeriod = 0;
        std::uint64_t plannedAt = ~std::uint64_t{0};  // schedule::steps.plans after its last store
        // The ticks that a run's fetch has put into the count before the dividers' catch-up
        // takes them (ReadAhead): the first of the ticks the catch-up skips.
        std::int64_t ahead = 0;
    };

    CTimers() = default;
    ~CTimers();

    // Both tell the dividers, which drive the timers by index.
    void Clear();
    void AddTimer(const std::string& name, const std::string& frequency, std::int32_t width,
                  const std::string& irqName);
    // The processor's reset: every timer stops, its count at 1.
    void Reset();

    // --- simulation (debugger's run thread)
    void OnClockTick(const std::string& dividerName);
    void OnPortWrite(const std::string& portName, std::uint32_t value);
    // A store into the port of one timer, by its index, the port given: what the port list's
    // store calls, the port's register after the store being the value.
    void Store(std::int32_t index, CPort& port) {
        if (index >= 0 && index < GetCount()) Store(static_cast<std::size_t>(index), port.GetOutput(), &port);
    }
    // The tick of one timer, by its index; the dividers call it for the timers they drive.
    void TickTimer(std::int32_t index);
    // The same for a clock that rises `delay` delta cycles after the processor's edge (the
    // dividers know it of their clocks: schedule::EdgeDelay).
    void TickTimer(std::int32_t index, std::int32_t delay);
    // The same of the global list: what the schedule hands the dividers (schedule::SClocked).
    static void Tick(std::int32_t index, std::int32_t delay);
    // For a run that goes from event to event: how many of the timer's ticks, the first at
    // clock `next`, only count (none is the tick of a store's strobe, none touches its request
    // latch); and that many ticks at once. The count is a function of the ticks since it was
    // last set: up to the period, then round from 1.
    std::int64_t QuietTicks(std::int32_t index, std::int64_t next);
    void SkipTicks(std::int32_t index, std::int64_t ticks);
    // A run's fetch of the count while its divider's ticks wait: the count as `ticks` of them
    // leave it (CDiv::TicksDue, from the divider's next tick through the present clock), the
    // dividers left as they are; their catch-up then skips only the ticks after those.
    void ReadAhead(std::int32_t index, std::int64_t ticks) {
        if (ticks <= 0 || static_cast<std::size_t>(index) >= timers_.size()) return;
        STimer& t = timers_[static_cast<std::size_t>(index)];
        if (ticks <= t.ahead) return;
        const std::int32_t p = PortIndex(static_cast<std::size_t>(index));
        if (p < 0) return;
        Count(Ports.At(p), ticks - t.ahead);
        t.ahead = ticks;
    }
    static std::int64_t Quiet(std::int32_t index, std::int64_t next);
    static void Skip(std::int32_t index, std::int64_t ticks);

    // --- views (main thread)
    void ShowInGrid(ui::Grid* grid);
    void RefreshGrid();

    // --- VHDL (CtimersVhdl.cpp)
    void WriteVhdlDeclarations(ui::Lines& memo) const;
    void WriteVhdlBody(ui::Lines& memo) const;

    std::int32_t GetCount() const { return static_cast<std::int32_t>(timers_.size()); }
    const STimer& At(std::int32_t i) const { return timers_[static_cast<std::size_t>(i)]; }

private:
    // `ticks` ticks (at least one) that only count, on the port's count.
    static void Count(CPort& port, std::int64_t ticks) {
        const std::uint64_t period = port.GetOutput(), count = port.GetInputValue(), mask = port.Mask(~0u);
        const auto n = static_cast<std::uint64_t>(ticks);
        if (period == 0) {
            port.SetInput(1);
            return;
        }
        // The tick that finds the count at the period restarts it at 1; from there it goes round.
        const std::uint64_t reach = ((period - count) & mask) + 1;
        if (n < reach) port.SetInput(static_cast<std::uint32_t>(count + n));
        else if (n - reach < period) port.SetInput(static_cast<std::uint32_t>(n - reach + 1));
        else port.SetInput(static_cast<std::uint32_t>((n - reach) % period + 1));
    }
    // A store restarts the count at 1 (the port's input value, when there is a port); a period
    // of 0 also clears the request latch.
    void Store(std::size_t i, std::uint32_t value, CPort* port) {
        STimer& t = timers_[i];
        t.running = value != 0;
        t.storedAt = schedule::Now();
        t.countBefore = port ? port->GetInputValue() : 0;
        t.periodBefore = t.lastPeriod;
        t.lastPeriod = value;
        t.ahead = 0;  // a run caught it up first
        // A loop that stores at every pass: the first store's plan holds until a plan changes.
        if (t.plannedAt != schedule::steps.plans) {
            schedule::UnitChanged(&Tick, static_cast<std::int32_t>(i));
            t.plannedAt = schedule::steps.plans;
        }
        if (port) port->SetInput(1);
        if (value == 0) Irq.ClearRequestAfterEdge(SourceIndex(i));
    }
    // The port of a timer, found by name once per change of the port list rather than at
    // every tick.
    std::int32_t PortIndex(std::size_t timer) {
        if (portsRevision_ != Ports.GetRevision()) FindPorts();
        return portIndex_[timer];
    }
    void FindPorts();
    // Its interrupt source, likewise once per change of the interrupt table.
    std::int32_t SourceIndex(std::size_t timer) {
        if (irqRevision_ != Irq.GetRevision()) FindSources();
        return sourceIndex_[timer];
    }
    void FindSources();

    std::vector<STimer> timers_;
    ui::BoundView<CTimersView> view_;
    // The port of each timer, valid while the port list has portsRevision_; its interrupt
    // source, while the interrupt table has irqRevision_.
    std::vector<std::int32_t> portIndex_;
    std::uint64_t portsRevision_ = ~std::uint64_t{0};
    std::vector<std::int32_t> sourceIndex_;
    std::uint64_t irqRevision_ = ~std::uint64_t{0};
};

extern CTimers Timers;
