#pragma once
// The processor's blocks, each described once: the control unit, the memories, the ALU, the
// stacks, the peripherals and the coprocessors, one row each with its hooks:
//
//   reset     what the processor's reset does to it (the debugger's close, QUIT's clock)
//   clear     back to the state the program starts in (the tests' ResetModels)
//   clocked   its units that a frequency divider ticks, each with its tick, and how many of
//             its ticks change only what a run may catch up at once (quiet, skip)
//   store     its units that a store into a port reaches, each with its store (its record of
//             peripherals/PortStores.h, which the run's port stores take inline)
//   view      its debugger view: bound, refreshed, emptied, its captions (its columns are its
//             view class's, and the main window's grid is made with their count)
//   vhdlPorts, vhdlDeclarations, vhdlBody   its part of the VHDL text
//   table     its declaration table (tables::ETable: its record, grid and project member,
//             base/Tables.h) and the compile's declaration pass over it
//
// Every list of the blocks is made from the rows: the resets, the schedule's ticks and port
// stores, the views' bind, refresh, unbind and clear, the VHDL writers' order, the compile's
// declaration passes and the tests' ResetModels. A hook the block does not have is written kNone; a row that leaves a hook out
// does not build, nor does a block without a row, nor a main window that does not name a new
// block in TMainForm::DebugGrid; a view whose grid that names as none fails the window's
// test of the views' grids.
//
// The rows' order is the order of the resets, the clears (the dividers after the UARTs and
// timers, which tell them), the units one divider ticks at one clock (UARTs before timers) and
// the views. The VHDL text has always had orders of its own: kEntityOrder and
// kArchitectureOrder below, which must name every block that writes that part (checked); so
// has the compile, kDeclarationOrder. Every table of the project is a block's or one of
// kProjectTables (checked), so a new table without its block's row does not build.
//
// It sits above every model (system/, which core/, peripherals/ and coprocessors/ do not
// include): included where the lists are made (system/Blocks.cpp, system/Cvhdl.cpp), by the
// main window and by the tests. The models call up into it only through functions declared
// below and defined in system/Blocks.cpp: the processor's reset (core/ProcessorReset.h) and
// the schedule's links to the units (peripherals/Schedule.h).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "compiler/Ccompiler.h"
#include "coprocessors/Cdelit.h"
#include "coprocessors/Cfilter.h"
#include "core/Calu.h"
#include "core/ProcessorReset.h"
#include "core/Cram.h"
#include "core/CramView.h"
#include "core/Crom.h"
#include "core/CromListing.h"
#include "core/Cstackdata.h"
#include "core/CstackView.h"
#include "core/Cyy.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/CirqView.h"
#include "peripherals/Cports.h"
#include "peripherals/CportsView.h"
#include "peripherals/Ctimers.h"
#include "peripherals/CtimersView.h"
#include "peripherals/Cuart.h"
#include "peripherals/CuartView.h"
#include "peripherals/PortStores.h"
#include "peripherals/Schedule.h"
#include "base/Tables.h"
#include "ui/Columns.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

namespace blocks {

#define TVR_BLOCKS(X) \
    X(Yy)             \
    X(Rom)            \
    X(Ram)            \
    X(Alu)            \
    X(StackData)      \
    X(StackReturn)    \
    X(Ports)          \
    X(Irq)            \
    X(Uarts)          \
    X(Timers)         \
    X(Div)            \
    X(Delits)         \
    X(Filters)

enum class EBlock : std::uint8_t {
#define TVR_BLOCK_ID(id) id,
    TVR_BLOCKS(TVR_BLOCK_ID)
#undef TVR_BLOCK_ID
};
inline constexpr std::size_t kBlockCount = 0
#define TVR_BLOCK_COUNT(id) +1
    TVR_BLOCKS(TVR_BLOCK_COUNT)
#undef TVR_BLOCK_COUNT
    ;

struct None {};
inline constexpr None kNone{};

// A debugger view: binds its model to a grid (nullptr unbinds), rewrites what changes while
// the program runs (nullptr: nothing does), leaves the grid as after start-up once the program
// is gone, and writes its captions; cols is its column count.
struct SView {
    void (*show)(ui::Grid* grid);
    void (*refresh)();
    void (*empty)(ui::Grid& grid);
    void (*captions)(ui::Grid& grid);
    int cols;
};

// A declaration table: which of the project's, and the compile's pass that reads it.
struct STable {
    tables::ETable id;
    void (CCompiler::*declare)();
};

template <class View>
void WriteViewCaptions(ui::Grid& grid) {
    ui::WriteCaptions(grid, View::kColumns);
}
inline void OnlyCaptions(ui::Grid& grid) { grid.SetRowCount(1); }
inline bool KeptSource(const std::string& interrupt) { return Irq.Has(interrupt); }

template <EBlock>
struct Row;

template <>
struct Row<EBlock::Yy> {
    static constexpr auto reset = kNone;  // its command address is its own (CYY::Reset)
    static constexpr auto clear = [] {
        Yy.SetCommands({});
        Yy.SetAddress(0);
    };
    static constexpr auto clocked = kNone;
    static constexpr auto store = kNone;
    static constexpr auto view = kNone;
    static constexpr auto vhdlPorts = kNone;
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Yy.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Yy.WriteVhdlBody(m); };
    static constexpr auto table = kNone;
};

template <>
struct Row<EBlock::Rom> {
    static constexpr auto reset = kNone;
    static constexpr auto clear = [] {
        Rom.Clear();
        Rom.SetCommandWidths(0, 0);
    };
    static constexpr auto clocked = kNone;
    static constexpr auto store = kNone;
    // The listing does not change while the program runs; emptied, it lists the empty ROM.
    static constexpr SView view = {
        [](ui::Grid* g) { Rom.ShowInGrid(g); },
        nullptr,
        [](ui::Grid& g) {
            Rom.Clear();
            Rom.ShowInGrid(&g);
        },
        WriteViewCaptions<CROMListing>, kRomListingCols};
    static constexpr auto vhdlPorts = kNone;
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Rom.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Rom.WriteVhdlBody(m); };
    static constexpr auto table = kNone;
};

template <>
struct Row<EBlock::Ram> {
    static constexpr auto reset = kNone;  // the RAM keeps what was stored, as the block RAMs do
    static constexpr auto clear = [] {
        Ram.Clear();
        Ram.SetDataWidth(0);
        Ram.SetRadix(16);
    };
    static constexpr auto clocked = kNone;
    static constexpr auto store = kNone;  // its cells lie below the ports
    static constexpr SView view = {
        [](ui::Grid* g) { Ram.ShowInGrid(g); },
        [] { Ram.RefreshGrid(0); },  // in the radix its button names
        OnlyCaptions, WriteViewCaptions<CRAMView>, kRamViewCols};
    static constexpr auto vhdlPorts = kNone;
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Ram.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Ram.WriteVhdlBody(m); };
    static constexpr STable table = {tables::ETable::kRam, &CCompiler::DeclareRamCells};
};

template <>
struct Row<EBlock::Alu> {
    static constexpr auto reset = kNone;
    static constexpr auto clear = [] {
        Alu.ClearWords();
        Alu.SetFormat(false, 0);
    };
    static constexpr auto clocked = kNone;
    static constexpr auto store = kNone;
    static constexpr auto view = kNone;
    static constexpr auto vhdlPorts = kNone;
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Alu.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Alu.WriteVhdlBody(m); };
    static constexpr auto table = kNone;
};

template <>
struct Row<EBlock::StackData> {
    static constexpr auto reset = [](EReset why) {
        if (why != EReset::kPorts) StackData.Reset(why == EReset::kStop);
    };
    static constexpr auto clear = [] {
        StackData.Clear();
        StackData.SetDepth(8);
        StackData.SetWidth(0);
        StackData.SetRadix(16);
    };
    static constexpr auto clocked = kNone;
    static constexpr auto store = kNone;
    static constexpr SView view = {[](ui::Grid* g) { StackData.ShowInGrid(g); },
                                   [] { StackData.RefreshGrid(0); },  // in the radix its button names
                                   OnlyCaptions, WriteViewCaptions<CStackDataView>,
                                   CStackDataView::kColCount};
    static constexpr auto vhdlPorts = kNone;
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { StackData.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { StackData.WriteVhdlBody(m); };
    static constexpr auto table = kNone;
};

template <>
struct Row<EBlock::StackReturn> {
    static constexpr auto reset = [](EReset why) {
        if (why != EReset::kPorts) StackReturn.Reset(why == EReset::kStop);
    };
    static constexpr auto clear = [] {
        StackReturn.Clear();
        StackReturn.SetDepth(8);
        StackReturn.SetWidth(0);
        StackReturn.SetTagBits(0);
    };
    static constexpr auto clocked = kNone;
    static constexpr auto store = kNone;
    static constexpr SView view = {[](ui::Grid* g) { StackReturn.ShowInGrid(g); }, [] { StackReturn.RefreshGrid(); },
                                   OnlyCaptions, WriteViewCaptions<CStackReturnView>,
                                   CStackReturnView::kColCount};
    static constexpr auto vhdlPorts = kNone;
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { StackReturn.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { StackReturn.WriteVhdlBody(m); };
    static constexpr auto table = kNone;
};

template <>
struct Row<EBlock::Ports> {
    static constexpr auto reset = [](EReset) { Ports.ResetValues(); };
    static constexpr auto clear = [] {
        Ports.Clear();
        Ports.SetAddressing(0, 0);
    };
    static constexpr auto clocked = kNone;
    static constexpr auto store = kNone;  // the register itself is the port list's
    static constexpr SView view = {[](ui::Grid* g) { Ports.ShowInGrid(g); }, [] { Ports.RefreshGrid(); }, OnlyCaptions,
                                   WriteViewCaptions<CPortsView>, CPortsView::kColCount};
    // An input's interrupt pin, while the interrupt table kept its source.
    static constexpr auto vhdlPorts = [](ui::Lines& m) { Ports.WriteVhdlPorts(m, KeptSource); };
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Ports.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Ports.WriteVhdlBody(m, KeptSource); };
    static constexpr STable table = {tables::ETable::kPorts, &CCompiler::DeclarePorts};
};

template <>
struct Row<EBlock::Irq> {
    // A closed debugger leaves the flags as the last clock left them: the view shows them.
    static constexpr auto reset = [](EReset why) {
        if (why == EReset::kQuit) Irq.Reset();
    };
    static constexpr auto clear = [] { Irq.ClearSources(); };
    static constexpr auto clocked = kNone;
    static constexpr const stores::SStore& store = stores::kMasks;
    static constexpr SView view = {[](ui::Grid* g) { Irq.ShowInGrid(g); }, [] { Irq.RefreshGrid(); }, OnlyCaptions,
                                   WriteViewCaptions<CIRQView>, CIRQView::kColCount};
    static constexpr auto vhdlPorts = kNone;
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Irq.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Irq.WriteVhdlBody(m); };
    static constexpr auto table = kNone;
};

template <>
struct Row<EBlock::Uarts> {
    static constexpr auto reset = [](EReset) { Uarts.Reset(); };
    static constexpr auto clear = [] { Uarts.Clear(); };
    // A transmitter runs on its divider's quarter clock.
    static constexpr auto clocked = [](const std::string& divider, std::vector<schedule::SClocked>& into) {
        for (std::int32_t u = 0; u < Uarts.GetCount(); ++u)
            if (schedule::IsQuarterClockOf(divider, Uarts.At(u).freq))
                into.push_back({&CUarts::Tick, &CUarts::Quiet, &CUarts::Skip, u});
    };
    static constexpr const stores::SStore& store = stores::kUarts;
    static constexpr SView view = {[](ui::Grid* g) { Uarts.ShowInGrid(g); }, [] { Uarts.RefreshGrid(); }, OnlyCaptions,
                                   WriteViewCaptions<CUartsView>, CUartsView::kColCount};
    // The port lines record which pins the statements drive.
    static constexpr auto vhdlPorts = [](ui::Lines& m) { Uarts.WriteVhdlPorts(m); };
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Uarts.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Uarts.WriteVhdlBody(m); };
    static constexpr STable table = {tables::ETable::kUarts, &CCompiler::DeclareUarts};
};

template <>
struct Row<EBlock::Timers> {
    static constexpr auto reset = [](EReset) { Timers.Reset(); };
    static constexpr auto clear = [] { Timers.Clear(); };
    static constexpr auto clocked = [](const std::string& divider, std::vector<schedule::SClocked>& into) {
        for (std::int32_t t = 0; t < Timers.GetCount(); ++t)
            if (Timers.At(t).frequency == divider)
                into.push_back({&CTimers::Tick, &CTimers::Quiet, &CTimers::Skip, t});
    };
    static constexpr const stores::SStore& store = stores::kTimers;
    static constexpr SView view = {[](ui::Grid* g) { Timers.ShowInGrid(g); }, [] { Timers.RefreshGrid(); },
                                   OnlyCaptions, WriteViewCaptions<CTimersView>, CTimersView::kColCount};
    static constexpr auto vhdlPorts = kNone;
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Timers.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Timers.WriteVhdlBody(m); };
    static constexpr STable table = {tables::ETable::kTimers, &CCompiler::DeclareTimers};
};

template <>
struct Row<EBlock::Div> {
    static constexpr auto reset = [](EReset) { Div.Restart(); };
    static constexpr auto clear = [] { Div.Clear(); };
    static constexpr auto clocked = kNone;  // the clocks themselves
    static constexpr auto store = kNone;
    static constexpr auto view = kNone;
    static constexpr auto vhdlPorts = [](ui::Lines& m) { Div.WriteVhdlPorts(m); };
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Div.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Div.WriteVhdlBody(m); };
    static constexpr STable table = {tables::ETable::kDiv, &CCompiler::CheckFrequencyDividers};
};

// The coprocessors have no model that runs: VHDL only.
template <>
struct Row<EBlock::Delits> {
    static constexpr auto reset = kNone;
    static constexpr auto clear = [] { Delits.Clear(); };
    static constexpr auto clocked = kNone;
    static constexpr auto store = kNone;
    static constexpr auto view = kNone;
    static constexpr auto vhdlPorts = kNone;
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Delits.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Delits.WriteVhdlBody(m); };
    static constexpr STable table = {tables::ETable::kDelits, &CCompiler::DeclareDividers};
};

template <>
struct Row<EBlock::Filters> {
    static constexpr auto reset = kNone;
    static constexpr auto clear = [] { Filters.Clear(); };
    static constexpr auto clocked = kNone;
    static constexpr auto store = kNone;
    static constexpr auto view = kNone;
    static constexpr auto vhdlPorts = kNone;
    // Runs every filter's test again and keeps its results in the filter records first.
    static constexpr auto vhdlDeclarations = [](ui::Lines& m) { Filters.WriteVhdlDeclarations(m); };
    static constexpr auto vhdlBody = [](ui::Lines& m) { Filters.WriteVhdlBody(m); };
    static constexpr STable table = {tables::ETable::kFilters, &CCompiler::DeclareFilters};
};

// The orders of the VHDL text: the entity's port lines come first (the ports and UARTs count
// what their later parts read), every declaration before every statement (the memories choose
// their block split in the declarations), and the RAM declares its block components before
// the ROM, which then skips the ones already declared.
inline constexpr EBlock kEntityOrder[] = {EBlock::Ports, EBlock::Uarts, EBlock::Div};
inline constexpr EBlock kArchitectureOrder[] = {
    EBlock::Yy,     EBlock::Ports,  EBlock::Ram,     EBlock::Rom,       EBlock::Alu,
    EBlock::Div,    EBlock::Timers, EBlock::Uarts,   EBlock::Delits,    EBlock::Filters,
    EBlock::StackData, EBlock::StackReturn, EBlock::Irq};

// The compile's declaration passes: the frequency dividers first (every later table may name
// one), the RAM cells before the ports (which lie above them), the coprocessor dividers' and
// the filters' VHDL names last.
inline constexpr EBlock kDeclarationOrder[] = {EBlock::Div,    EBlock::Ram,    EBlock::Ports,  EBlock::Uarts,
                                               EBlock::Timers, EBlock::Delits, EBlock::Filters};
// The tables of the project that no block declares through: the page names and the modules.
inline constexpr tables::ETable kProjectTables[] = {tables::ETable::kPageNames, tables::ETable::kModuls};

// ---- what the rows make -----------------------------------------------------------------

template <class H>
inline constexpr bool kHas = !std::is_same_v<std::remove_cvref_t<H>, None>;

// f(Tag<B>{}) for every block, in the rows' order. The lambdas take the block as a tag
// argument, not as an explicit template argument: cppcheck cannot parse `[]<EBlock B>()`.
template <EBlock B>
using Tag = std::integral_constant<EBlock, B>;
template <class F>
void ForEach(F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(Tag<static_cast<EBlock>(I)>{}), ...);
    }(std::make_index_sequence<kBlockCount>{});
}

namespace detail {
template <std::size_t... I>
constexpr std::array<bool, kBlockCount> Stores(std::index_sequence<I...>) {
    return {kHas<decltype(Row<static_cast<EBlock>(I)>::store)>...};
}
template <std::size_t... I>
constexpr std::array<bool, kBlockCount> Tables(std::index_sequence<I...>) {
    return {kHas<decltype(Row<static_cast<EBlock>(I)>::table)>...};
}
template <EBlock B>
constexpr int TableOf() {
    if constexpr (kHas<decltype(Row<B>::table)>) return static_cast<int>(Row<B>::table.id);
    else return -1;
}
// Every table is named once: by a block's row or among kProjectTables.
template <std::size_t... I>
constexpr bool NamesEveryTable(std::index_sequence<I...>) {
    std::array<int, tables::kTableCount> seen{};
    for (const int t : {TableOf<static_cast<EBlock>(I)>()...})
        if (t >= 0) ++seen[static_cast<std::size_t>(t)];
    for (const tables::ETable t : kProjectTables) ++seen[static_cast<std::size_t>(t)];
    for (const int n : seen)
        if (n != 1) return false;
    return true;
}
template <std::size_t... I>
constexpr std::array<bool, kBlockCount> EntityParts(std::index_sequence<I...>) {
    return {kHas<decltype(Row<static_cast<EBlock>(I)>::vhdlPorts)>...};
}
template <std::size_t... I>
constexpr std::array<bool, kBlockCount> ArchitectureParts(std::index_sequence<I...>) {
    return {(kHas<decltype(Row<static_cast<EBlock>(I)>::vhdlDeclarations)> ||
             kHas<decltype(Row<static_cast<EBlock>(I)>::vhdlBody)>)...};
}
// The order names exactly the blocks that have the part, each once.
template <std::size_t N>
constexpr bool NamesExactly(const EBlock (&order)[N], const std::array<bool, kBlockCount>& has) {
    std::array<int, kBlockCount> seen{};
    for (EBlock b : order) {
        const auto i = static_cast<std::size_t>(b);
        if (!has[i] || seen[i]++ != 0) return false;
    }
    std::size_t n = 0;
    for (bool h : has) n += h ? 1 : 0;
    return n == N;
}
}  // namespace detail

inline constexpr std::array<bool, kBlockCount> kStores = detail::Stores(std::make_index_sequence<kBlockCount>{});
static_assert(detail::NamesExactly(kEntityOrder, detail::EntityParts(std::make_index_sequence<kBlockCount>{})),
              "kEntityOrder names every block with entity port lines, once");
static_assert(detail::NamesExactly(kDeclarationOrder, detail::Tables(std::make_index_sequence<kBlockCount>{})),
              "kDeclarationOrder names every block with a declaration table, once");
static_assert(detail::NamesEveryTable(std::make_index_sequence<kBlockCount>{}),
              "every table of the project is one block's or one of kProjectTables");
static_assert(detail::NamesExactly(kArchitectureOrder,
                                   detail::ArchitectureParts(std::make_index_sequence<kBlockCount>{})),
              "kArchitectureOrder names every block with declarations or statements, once");

// A block's place among those that take a store: its bit in schedule::SPortDrive.
constexpr std::size_t StoreSlot(EBlock b) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(b); ++i) k += kStores[i] ? 1 : 0;
    return k;
}
// The rows' stores are the port stores' records, each at its slot (peripherals/PortStores.h).
namespace detail {
template <EBlock B>
constexpr bool AtItsSlot() {
    if constexpr (kHas<decltype(Row<B>::store)>) return stores::kBySlot[StoreSlot(B)] == &Row<B>::store;
    else return true;
}
template <std::size_t... I>
constexpr bool StoresAtTheirSlots(std::index_sequence<I...>) {
    return (AtItsSlot<static_cast<EBlock>(I)>() && ...);
}
}  // namespace detail
static_assert(StoreSlot(static_cast<EBlock>(kBlockCount - 1)) + (kStores[kBlockCount - 1] ? 1 : 0) ==
                  std::size(stores::kBySlot),
              "every record of stores::kBySlot is a block's store");
static_assert(detail::StoresAtTheirSlots(std::make_index_sequence<kBlockCount>{}),
              "each block's store is the record at its slot of stores::kBySlot, in the rows' order");

// Every block back to the state the program starts in (no view bound: see UnbindViews).
inline void Clear() {
    ForEach([]<EBlock B>(Tag<B>) { Row<B>::clear(); });
}

// f(block, view) for every block with a view, in the rows' order.
template <class F>
void ForEachView(F&& f) {
    ForEach([&]<EBlock B>(Tag<B>) {
        if constexpr (kHas<decltype(Row<B>::view)>) f(B, Row<B>::view);
    });
}

// Every view bound to nothing: the models outlive the grids.
inline void UnbindViews() {
    ForEachView([](EBlock, const SView& v) { v.show(nullptr); });
}

// Every view redrawn from its model.
inline void RefreshViews() {
    ForEachView([](EBlock, const SView& v) {
        if (v.refresh) v.refresh();
    });
}

// The units of every block that the divider ticks: the UARTs whose quarter clock it is, then
// the timers on it, in list order.
inline void CollectClocked(const std::string& divider, std::vector<schedule::SClocked>& into) {
    ForEach([&]<EBlock B>(Tag<B>) {
        if constexpr (kHas<decltype(Row<B>::clocked)>) Row<B>::clocked(divider, into);
    });
}

// Sets the units of `into` (one entry a port of the list, in its order) that take each port's
// store: each unit's port looked up once.
inline void ResolveStores(const CPorts& ports, std::vector<schedule::SPortDrive>& into) {
    ForEach([&]<EBlock B>(Tag<B>) {
        if constexpr (kHas<decltype(Row<B>::store)>) {
            constexpr stores::SStore s = Row<B>::store;
            constexpr std::size_t k = StoreSlot(B);
            for (std::int32_t u = 0; u < s.count(); ++u) {
                const std::int32_t p = ports.IndexOf(s.port(u));
                if (p < 0 || (s.systemOnly && !ports.At(p).IsSystem())) continue;
                schedule::SPortDrive& d = into[static_cast<std::size_t>(p)];
                if (d.drives & (1u << k)) continue;
                d.drives = static_cast<std::uint8_t>(d.drives | (1u << k));
                d.units[k] = u;
                d.quiet = std::max(d.quiet, static_cast<std::uint8_t>(s.quiet));
                d.ticked = d.ticked || s.ticked;
            }
        }
    });
}

// The VHDL text's parts, in its orders.
namespace detail {
using FVhdl = void (*)(ui::Lines&);
template <EBlock B>
constexpr FVhdl PortsOf() {
    if constexpr (kHas<decltype(Row<B>::vhdlPorts)>) return +Row<B>::vhdlPorts;
    else return nullptr;
}
template <EBlock B>
constexpr FVhdl DeclarationsOf() {
    if constexpr (kHas<decltype(Row<B>::vhdlDeclarations)>) return +Row<B>::vhdlDeclarations;
    else return nullptr;
}
template <EBlock B>
constexpr FVhdl BodyOf() {
    if constexpr (kHas<decltype(Row<B>::vhdlBody)>) return +Row<B>::vhdlBody;
    else return nullptr;
}
template <std::size_t... I>
constexpr std::array<std::array<FVhdl, 3>, kBlockCount> VhdlParts(std::index_sequence<I...>) {
    return {{{PortsOf<static_cast<EBlock>(I)>(), DeclarationsOf<static_cast<EBlock>(I)>(),
              BodyOf<static_cast<EBlock>(I)>()}...}};
}
inline constexpr auto kVhdl = VhdlParts(std::make_index_sequence<kBlockCount>{});
template <std::size_t N>
void Write(const EBlock (&order)[N], std::size_t part, ui::Lines& memo) {
    for (EBlock b : order)
        if (const FVhdl f = kVhdl[static_cast<std::size_t>(b)][part]) f(memo);
}
}  // namespace detail

inline void WriteVhdlPorts(ui::Lines& memo) { detail::Write(kEntityOrder, 0, memo); }
inline void WriteVhdlDeclarations(ui::Lines& memo) { detail::Write(kArchitectureOrder, 1, memo); }
inline void WriteVhdlBody(ui::Lines& memo) { detail::Write(kArchitectureOrder, 2, memo); }

}  // namespace blocks
