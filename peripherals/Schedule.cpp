#include "peripherals/Schedule.h"

#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cport.h"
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

void ClockedChanged() { Div.Invalidate(); }

void CollectClocked(const std::string& divider, std::vector<SClocked>& into) {
    for (std::int32_t u = 0; u < Uarts.GetCount(); ++u)
        if (IsQuarterClockOf(divider, Uarts.At(u).freq))
            into.push_back({&CUarts::Tick, u});
    for (std::int32_t t = 0; t < Timers.GetCount(); ++t)
        if (Timers.At(t).frequency == divider)
            into.push_back({&CTimers::Tick, t});
}

void PortWritten(const CPort& port) {
    if (port.IsSystem() && (port.GetName() == CIRQ::kEnablePort || port.GetName() == CIRQ::kEnableLowPort))
        Irq.MasksChanged();
    Uarts.OnPortWrite(port.GetName());
    Timers.OnPortWrite(port.GetName(), port.GetOutput());
}

void Restart() {
    Uarts.Reset();
    Timers.Reset();
    Div.Restart();
}

}  // namespace schedule
