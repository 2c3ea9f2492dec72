#pragma once
// What a store into a port reaches besides its register, one record a kind of unit: the
// interrupt masks, the UARTs, the timers. The blocks' table (system/Blocks.h) names each record
// in its block's row and resolves from them which port drives which units; the records lie
// here, below the control unit, so that the run's port store (core/CyyRun.cpp) takes them
// inline, with no call out of its loop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cport.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"
#include "peripherals/Schedule.h"

namespace stores {

// The units of a kind that a store into a port reaches: unit u takes the stores into the
// port named port(u) (the first unit of a name, when a hand-made list repeats one; with
// systemOnly, only a system port of that name), and take(u, port) is its store.
enum class EQuiet : std::uint8_t {
    kAlways,      // a store leaves the interrupt table and the dividers' schedule alone
    kUnlessZero,  // unless the register becomes 0
    kNever,       // it may change them
};
// ticked: the unit's ticks change what its port reads, which a run then catches up first.
// tick: the unit's tick as the dividers know it (schedule::SClocked), nullptr where none ticks;
// ignores(u): how many of its next ticks leave its store as it would take it now, the unit
// caught up (nullptr: none, every tick may change what a store does). readAhead(u, ticks): a
// ticked unit's port as `ticks` ticks of its divider leave it (CDiv::TicksDue), for a fetch,
// ahead of its catch-up.
struct SStore {
    std::int32_t (*count)();
    const std::string& (*port)(std::int32_t unit);
    bool systemOnly;
    EQuiet quiet;
    bool ticked;
    void (*take)(std::int32_t unit, CPort& port);
    schedule::FTick tick;
    std::int64_t (*ignores)(std::int32_t unit);
    void (*readAhead)(std::int32_t unit, std::int64_t ticks) = nullptr;
};

// The masks irq_en and irq_en_low: each reads back its register, and a request they kept from
// starting may start now.
inline constexpr SStore kMasks = {
    [] { return std::int32_t{2}; },
    [](std::int32_t u) -> const std::string& {
        static const std::string names[2] = {CIRQ::kEnablePort, CIRQ::kEnableLowPort};
        return names[u];
    },
    true, EQuiet::kNever, false,
    [](std::int32_t, CPort& p) {
        p.SetInput(p.GetOutput());
        Irq.MasksChanged();
    },
    nullptr, nullptr};

inline constexpr SStore kUarts = {[] { return Uarts.GetCount(); },
                                  [](std::int32_t u) -> const std::string& { return Uarts.At(u).name; }, false,
                                  EQuiet::kAlways, false, [](std::int32_t u, CPort&) { Uarts.Store(u); },
                                  &CUarts::Tick, [](std::int32_t u) { return Uarts.StoreIgnores(u); }};

// A period of 0 clears its request latch at the next edge. Its ticks are its port's count.
inline constexpr SStore kTimers = {[] { return Timers.GetCount(); },
                                   [](std::int32_t t) -> const std::string& { return Timers.At(t).name; }, false,
                                   EQuiet::kUnlessZero, true, [](std::int32_t t, CPort& p) { Timers.Store(t, p); },
                                   &CTimers::Tick, nullptr,
                                   [](std::int32_t t, std::int64_t ticks) { Timers.ReadAhead(t, ticks); }};

// Record k takes the units of bit k of schedule::SPortDrive, in the order of the blocks' rows
// (checked there).
inline constexpr const SStore* kBySlot[] = {&kMasks, &kUarts, &kTimers};
static_assert(std::size(kBySlot) <= schedule::SPortDrive::kUnits,
              "schedule::SPortDrive holds a unit for every kind that takes a store");

namespace detail {
// f(Slot<K>{}) for every slot: the slot as a tag argument, which cppcheck parses.
template <std::size_t K>
using Slot = std::integral_constant<std::size_t, K>;
template <class F, std::size_t... K>
[[gnu::always_inline]] inline void EachSlot(F&& f, std::index_sequence<K...>) {
    (f(Slot<K>{}), ...);
}
}  // namespace detail

// A store into a port that drives something: each unit it reaches takes it, in slot order.
[[gnu::always_inline]] inline void Store(const schedule::SPortDrive& d, CPort& port) {
    detail::EachSlot(
        [&]<std::size_t K>(detail::Slot<K>) {
            constexpr SStore s = *kBySlot[K];
            if (d.drives & (1u << K)) s.take(d.units[K], port);
        },
        std::make_index_sequence<std::size(kBySlot)>{});
}

// Before a run's store into a port that drives something, while ticks wait to be caught up:
// the units it reaches, as far as their store needs (the others' ticks wait on).
inline void CatchUpFor(const schedule::SPortDrive& d) {
    detail::EachSlot(
        [&]<std::size_t K>(detail::Slot<K>) {
            constexpr SStore s = *kBySlot[K];
            if (d.drives & (1u << K)) {
                if (s.tick != nullptr) Div.CatchUpUnit(s.tick, d.units[K], s.ignores);
                else Div.CatchUp();
            }
        },
        std::make_index_sequence<std::size(kBySlot)>{});
}

// Before a run's fetch from a port whose units' ticks change what it reads, while ticks wait
// to be caught up: the port as those units' ticks through the present clock `now` leave it,
// the schedule left alone.
inline void ReadAheadFor(const schedule::SPortDrive& d, std::int64_t now) {
    detail::EachSlot(
        [&]<std::size_t K>(detail::Slot<K>) {
            constexpr SStore s = *kBySlot[K];
            // A run-time test: the sanitizer build takes no function's address as a constant
            // (at -O3 it folds alike).
            if (s.readAhead != nullptr) {
                if (d.drives & (1u << K)) s.readAhead(d.units[K], Div.TicksDue(s.tick, d.units[K], now));
            } else if constexpr (s.ticked) {
                if (d.drives & (1u << K)) Div.CatchUp();
            }
        },
        std::make_index_sequence<std::size(kBySlot)>{});
}

}  // namespace stores
