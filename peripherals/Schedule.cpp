#include "peripherals/Schedule.h"

#include "core/Blocks.h"
#include "peripherals/Cdiv.h"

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

void CollectClocked(const std::string& divider, std::vector<SClocked>& into) { blocks::CollectClocked(divider, into); }

void ResolveUnits(const CPorts& ports, std::vector<SPortDrive>& into) { blocks::ResolveStores(ports, into); }

void PortWritten(const SPortDrive& drive, CPort& port) { blocks::Store(drive, port); }

void UnitChanged(FTick tick, std::int32_t index) { Div.UnplanUnit(tick, index); }

}  // namespace schedule
