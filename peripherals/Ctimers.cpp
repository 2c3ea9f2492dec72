#include "peripherals/Ctimers.h"

#include <algorithm>
#include <utility>

#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/CtimersView.h"
#include "peripherals/Schedule.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

CTimers Timers;

CTimers::STimer::STimer(std::string name_, std::string frequency_, std::int32_t width_, std::string irqName_)
    : name(std::move(name_)), frequency(std::move(frequency_)), width(width_), irqName(std::move(irqName_)) {}

CTimers::~CTimers() { timers_.clear(); }  // not Clear: the dividers may be gone already

void CTimers::Clear() {
    timers_.clear();
    schedule::ClockedChanged();
    portsRevision_ = irqRevision_ = ~std::uint64_t{0};
}

void CTimers::AddTimer(const std::string& name, const std::string& frequency, std::int32_t width,
                       const std::string& irqName) {
    timers_.emplace_back(name, frequency, width, irqName);
    schedule::ClockedChanged();
    portsRevision_ = irqRevision_ = ~std::uint64_t{0};
}

void CTimers::Reset() {
    schedule::Unplan();
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        STimer& t = timers_[i];
        t.running = false;
        t.storedAt = -1;
        t.lastPeriod = 0;
        t.ahead = 0;
        const std::int32_t p = PortIndex(i);
        if (p >= 0) Ports.At(p).SetInput(1);
    }
}

void CTimers::FindPorts() {
    portIndex_.resize(timers_.size());
    for (std::size_t i = 0; i < timers_.size(); ++i) portIndex_[i] = Ports.IndexOf(timers_[i].name);
    portsRevision_ = Ports.GetRevision();
}

void CTimers::FindSources() {
    sourceIndex_.resize(timers_.size());
    for (std::size_t i = 0; i < timers_.size(); ++i) sourceIndex_[i] = Irq.IndexOf(timers_[i].irqName);
    irqRevision_ = Irq.GetRevision();
}

void CTimers::TickTimer(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    // A clock the dividers do not know (the list changed since the compile) as one of theirs
    // fed by the processor clock.
    TickTimer(index, schedule::EdgeDelay(timers_[static_cast<std::size_t>(index)].frequency));
}

// A tick of the timer's clock, as the hardware's counter takes it: the count restarts at 1
// while the period is 0, where it equals the period, and after a store in the clock before
// (whose strobe holds it at 1); else it counts up. The request latch takes the compare of
// count and period at every tick, and is held clear while the period is 0.
void CTimers::TickTimer(std::int32_t index, std::int32_t delay) {
    if (index < 0 || index >= GetCount()) return;
    STimer& t = timers_[static_cast<std::size_t>(index)];
    std::int32_t p = PortIndex(static_cast<std::size_t>(index));
    if (p < 0) return;
    CPort& port = Ports.At(p);
    const std::uint32_t period = port.GetOutput(), count = port.GetInputValue();
    const bool work = period == 0, equal = count == period;
    const std::int32_t source = SourceIndex(static_cast<std::size_t>(index));
    if (t.storedAt == schedule::Now() - 1) {
        // The tick on the edge of a store: the strobe holds the count at 1. The store's compare
        // reaches the latch three delta cycles after the edge (the register, the port's signal,
        // the compare): a clock that rises before sees the compare of the count and period the
        // store found, which a period of 0 then clears.
        port.SetInput(1);
        const bool level = delay <= 2 ? t.periodBefore != 0 && t.countBefore == t.periodBefore : period == 1;
        Irq.SetRequest(source, !work && level, delay);
        return;
    }
    if (work || equal) port.SetInput(1);
    else port.SetInput(count + 1);
    Irq.SetRequest(source, !work && equal, delay);
}

void CTimers::Tick(std::int32_t index, std::int32_t delay) { Timers.TickTimer(index, delay); }

// A tick only counts unless it is the strobe's, it finds the count at the period (the request),
// or the request latch is set (which every tick rewrites) and still set then: the next edge,
// which comes before the next tick, takes a latch that nothing holds. Without a period, or
// without an interrupt to raise, no tick does more than count.
std::int64_t CTimers::QuietTicks(std::int32_t index, std::int64_t next) {
    if (index < 0 || index >= GetCount()) return schedule::kForever;
    const STimer& t = timers_[static_cast<std::size_t>(index)];
    const std::int32_t p = PortIndex(static_cast<std::size_t>(index));
    if (p < 0) return schedule::kForever;
    if (t.storedAt == next - 1) return 0;
    const std::int32_t source = SourceIndex(static_cast<std::size_t>(index));
    if (source >= 0 && Irq.IsRequested(source) && !Irq.LatchesAtNextEdge(source)) return 0;
    const CPort& port = Ports.At(p);
    const std::uint32_t period = port.GetOutput();
    if (period == 0 || source < 0) return schedule::kForever;
    // The ticks before the one that finds the count at the period.
    return static_cast<std::int64_t>((period - port.GetInputValue()) & port.Mask(~0u));
}

void CTimers::SkipTicks(std::int32_t index, std::int64_t ticks) {
    if (index < 0 || index >= GetCount() || ticks <= 0) return;
    // The first of them a fetch has put into the count already.
    STimer& t = timers_[static_cast<std::size_t>(index)];
    const std::int64_t taken = std::min(ticks, t.ahead);
    t.ahead -= taken;
    ticks -= taken;
    const std::int32_t p = PortIndex(static_cast<std::size_t>(index));
    if (p < 0 || ticks == 0) return;
    Count(Ports.At(p), ticks);
}

std::int64_t CTimers::Quiet(std::int32_t index, std::int64_t next) { return Timers.QuietTicks(index, next); }

void CTimers::Skip(std::int32_t index, std::int64_t ticks) { Timers.SkipTicks(index, ticks); }

void CTimers::OnClockTick(const std::string& dividerName) {
    for (std::size_t i = 0; i < timers_.size(); ++i)
        if (timers_[i].frequency == dividerName) TickTimer(static_cast<std::int32_t>(i));
}

void CTimers::OnPortWrite(const std::string& portName, std::uint32_t value) {
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].name != portName) continue;
        const std::int32_t p = PortIndex(i);
        Store(i, value, p >= 0 ? &Ports.At(p) : nullptr);
    }
}

void CTimers::ShowInGrid(ui::Grid* grid) { view_.Show(grid, *this, timers_.size()); }

void CTimers::RefreshGrid() { view_.Refresh(*this, timers_.size()); }
