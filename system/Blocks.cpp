// What the models below the blocks' table call up into it: the processor's reset
// (core/ProcessorReset.h) and the schedule's links to the units (peripherals/Schedule.h), each
// a plain function declared below and defined here, so that every program that links the
// models links these too and nothing is installed at start-up.
#include "system/Blocks.h"

#include "core/ProcessorReset.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Schedule.h"

void blocks::Reset(EReset why) {
    ForEach([&]<EBlock B>() {
        if constexpr (kHas<decltype(Row<B>::reset)>) Row<B>::reset(why);
    });
}

namespace schedule {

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

void CatchUpFor(const SPortDrive& drive) { blocks::CatchUpFor(drive); }

void UnitChanged(FTick tick, std::int32_t index) { Div.UnplanUnit(tick, index); }

}  // namespace schedule
