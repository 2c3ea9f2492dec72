#include "peripherals/Cuart.h"

#include <algorithm>
#include <utility>

#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/CuartView.h"
#include "peripherals/Schedule.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

CUarts Uarts;

CUarts::SUart::SUart(std::string name_, std::string freq_, std::int32_t width_, std::string irqIn_,
                     std::string irqOut_)
    : name(std::move(name_)),
      freq(std::move(freq_)),
      width(width_),
      irqIn(std::move(irqIn_)),
      irqOut(std::move(irqOut_)),
      counterMask(CDiv::CounterBits(width_ + 2) >= 32 ? 0xFFFFFFFFu : (1u << CDiv::CounterBits(width_ + 2)) - 1) {}

CUarts::~CUarts() { uarts_.clear(); }  // not Clear: the dividers may be gone already

void CUarts::Clear() {
    uarts_.clear();
    irqRevision_ = ~std::uint64_t{0};
    schedule::ClockedChanged();
}

void CUarts::AddUart(const std::string& name, const std::string& freq, std::int32_t width,
                     const std::string& irqIn, const std::string& irqOut) {
    uarts_.emplace_back(name, freq, width, irqIn, irqOut);
    irqRevision_ = ~std::uint64_t{0};
    schedule::ClockedChanged();
}

std::int32_t CUarts::OutSource(std::size_t uart) {
    if (irqRevision_ != Irq.GetRevision()) {
        outSource_.resize(uarts_.size());
        for (std::size_t i = 0; i < uarts_.size(); ++i)
            outSource_[i] = uarts_[i].irqOut.empty() ? -1 : Irq.IndexOf(uarts_[i].irqOut);
        irqRevision_ = Irq.GetRevision();
    }
    return outSource_[uart];
}

void CUarts::Reset() {
    schedule::Unplan();
    for (auto& u : uarts_) {
        u.step = -1;
        u.work = u.pulse = false;
        u.counter = 0;
    }
}

// A tick of the quarter clock, as the hardware's transmitter takes it: the step counter counts
// while a frame is under way; the tick that finds the stop bit (FrameLength) raises the end
// pulse, which ends the frame at once; the next one drops it, and that falling edge requests
// the transmit interrupt.
void CUarts::TickUart(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    SUart& u = uarts_[static_cast<std::size_t>(index)];
    if (!u.work && !u.pulse && u.counter == 0) return;
    const std::int32_t before = u.counter;
    u.counter = u.work ? static_cast<std::int32_t>((static_cast<std::uint32_t>(u.counter) + 1) & u.CounterMask()) : 0;
    const bool pulse = before == u.FrameLength();
    if (u.pulse && !pulse && !u.irqOut.empty()) Irq.Request(OutSource(static_cast<std::size_t>(index)));
    u.pulse = pulse;
    if (pulse) u.work = false;
    u.step = u.work || u.pulse || u.counter != 0 ? u.counter : -1;
}

void CUarts::Tick(std::int32_t index, std::int32_t) { Uarts.TickUart(index); }

// A frame under way counts up to the tick that finds the stop bit, which raises the end pulse;
// the tick after drops it and requests the interrupt. Only that one does more than count, and
// only with a transmit interrupt to request.
std::int64_t CUarts::QuietTicks(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return schedule::kForever;
    const SUart& u = uarts_[static_cast<std::size_t>(index)];
    if (!u.work && !u.pulse && u.counter == 0) return schedule::kForever;  // idle
    if (u.irqOut.empty() || OutSource(static_cast<std::size_t>(index)) < 0) return schedule::kForever;
    if (u.work && !u.pulse) {
        const std::uint32_t mask = u.CounterMask();
        return static_cast<std::int64_t>((static_cast<std::uint32_t>(u.FrameLength() - u.counter) & mask) + 1);
    }
    return 0;
}

void CUarts::SkipTicks(std::int32_t index, std::int64_t ticks) {
    if (index < 0 || index >= GetCount()) return;
    SUart& u = uarts_[static_cast<std::size_t>(index)];
    const std::uint32_t mask = u.CounterMask();
    while (ticks > 0 && (u.work || u.pulse || u.counter != 0)) {
        if (u.work && !u.pulse) {
            // The ticks that count, then the one that finds the stop bit.
            const std::int64_t reach =
                (static_cast<std::uint32_t>(u.FrameLength() - u.counter) & mask) + std::int64_t{1};
            const std::int64_t n = std::min(ticks, reach);
            u.counter = static_cast<std::int32_t>((static_cast<std::uint32_t>(u.counter) + static_cast<std::uint32_t>(n)) & mask);
            if (n == reach) {
                u.pulse = true;
                u.work = false;
            }
            u.step = u.counter;
            ticks -= n;
        } else {
            TickUart(index);  // the end pulse's fall (nothing to request) or a state no frame leaves
            --ticks;
        }
    }
}

std::int64_t CUarts::Quiet(std::int32_t index, std::int64_t) { return Uarts.QuietTicks(index); }

void CUarts::Skip(std::int32_t index, std::int64_t ticks) { Uarts.SkipTicks(index, ticks); }

bool CUarts::TxLine(std::int32_t index) const {
    std::uint32_t out = 0;
    if (index >= 0 && index < GetCount()) Ports.GetOutput(uarts_[static_cast<std::size_t>(index)].name, out);
    return TxLine(index, out);
}

bool CUarts::TxLine(std::int32_t index, std::uint32_t data) const {
    if (index < 0 || index >= GetCount()) return true;
    const SUart& u = uarts_[static_cast<std::size_t>(index)];
    if (u.counter == 1) return false;
    if (u.counter < 2 || u.counter > u.width + 1) return true;
    return ((data >> (u.counter - 2)) & 1u) != 0;
}

void CUarts::OnClockTick(const std::string& dividerName) {
    for (std::size_t i = 0; i < uarts_.size(); ++i) {
        if (schedule::IsQuarterClockOf(dividerName, uarts_[i].freq)) TickUart(static_cast<std::int32_t>(i));
    }
}

void CUarts::OnPortWrite(const std::string& portName) {
    for (std::size_t i = 0; i < uarts_.size(); ++i)
        if (uarts_[i].name == portName) Store(static_cast<std::int32_t>(i));
}

void CUarts::ShowInGrid(ui::Grid* grid) { view_.Show(grid, *this, uarts_.size()); }

void CUarts::RefreshGrid() { view_.Refresh(*this, uarts_.size()); }
