#include "peripherals/Schedule.h"

#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cport.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"

namespace schedule {

std::string QuarterClock(std::string_view frequency) { return std::string(frequency) + "4"; }

bool IsQuarterClockOf(std::string_view divider, std::string_view frequency) {
    return divider.size() == frequency.size() + 1 && divider.back() == '4' &&
           divider.compare(0, frequency.size(), frequency) == 0;
}

std::int32_t EdgeDelay(const std::string& divider) {
    const std::int32_t d = Div.IndexOf(divider);
    return d >= 0 ? Div.EdgeDelay(d) : 1;
}

void ClockedChanged() {
    Div.Invalidate();
    ++unitsRevision;
}

void CollectClocked(const std::string& divider, std::vector<SClocked>& into) {
    for (std::int32_t u = 0; u < Uarts.GetCount(); ++u)
        if (IsQuarterClockOf(divider, Uarts.At(u).freq))
            into.push_back({&CUarts::Tick, u});
    for (std::int32_t t = 0; t < Timers.GetCount(); ++t)
        if (Timers.At(t).frequency == divider)
            into.push_back({&CTimers::Tick, t});
}

void ResolveUnits(const CPorts& ports, std::vector<SPortDrive>& into) {
    // The compile makes the names of ports, UARTs and timers unique; of units that share one
    // (only a hand-made list has them) the first takes the port.
    for (std::int32_t u = 0; u < Uarts.GetCount(); ++u) {
        const std::int32_t p = ports.IndexOf(Uarts.At(u).name);
        if (p < 0 || (into[static_cast<std::size_t>(p)].drives & SPortDrive::kUart)) continue;
        into[static_cast<std::size_t>(p)].drives |= SPortDrive::kUart;
        into[static_cast<std::size_t>(p)].uart = u;
    }
    for (std::int32_t t = 0; t < Timers.GetCount(); ++t) {
        const std::int32_t p = ports.IndexOf(Timers.At(t).name);
        if (p < 0 || (into[static_cast<std::size_t>(p)].drives & SPortDrive::kTimer)) continue;
        into[static_cast<std::size_t>(p)].drives |= SPortDrive::kTimer;
        into[static_cast<std::size_t>(p)].timer = t;
    }
}

void PortWritten(const SPortDrive& drive, CPort& port) {
    if (drive.drives & SPortDrive::kMask) Irq.MasksChanged();
    if (drive.drives & SPortDrive::kUart) Uarts.Store(drive.uart);
    if (drive.drives & SPortDrive::kTimer) Timers.Store(drive.timer, port);
}

void Restart() {
    Uarts.Reset();
    Timers.Reset();
    Div.Restart();
}

}  // namespace schedule
