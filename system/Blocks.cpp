// What the models and the compiler below the blocks' table call up into it: the processor's
// reset (core/ProcessorReset.h), the schedule's links to the units (peripherals/Schedule.h)
// and the compile's declaration passes (compiler/Ccompiler.h), each a plain function declared
// below and defined here, so that every program that links the library links these too and
// nothing is installed at start-up.
#include "system/Blocks.h"

#include <array>
#include <cstddef>
#include <utility>

#include "compiler/Ccompiler.h"
#include "core/ProcessorReset.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Schedule.h"

void blocks::Reset(EReset why) {
    ForEach([&]<EBlock B>(Tag<B>) {
        if constexpr (kHas<decltype(Row<B>::reset)>) Row<B>::reset(why);
    });
}

namespace {
using FPass = void (CCompiler::*)();
template <blocks::EBlock B>
constexpr FPass PassOf() {
    if constexpr (blocks::kHas<decltype(blocks::Row<B>::table)>) return blocks::Row<B>::table.declare;
    else return nullptr;
}
template <std::size_t... I>
constexpr std::array<FPass, blocks::kBlockCount> Passes(std::index_sequence<I...>) {
    return {PassOf<static_cast<blocks::EBlock>(I)>()...};
}
}  // namespace

void blocks::DeclareTables(CCompiler& compiler) {
    static constexpr auto kPasses = Passes(std::make_index_sequence<kBlockCount>{});
    for (const EBlock b : kDeclarationOrder) (compiler.*kPasses[static_cast<std::size_t>(b)])();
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

void PortWritten(const SPortDrive& drive, CPort& port) { stores::Store(drive, port); }

void UnitChanged(FTick tick, std::int32_t index) { Div.UnplanUnit(tick, index); }

}  // namespace schedule
