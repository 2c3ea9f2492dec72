#pragma once
// The open-addressed tables of names (the dictionary's, the ROM's call index): a power-of-two
// number of slots, at most three quarters full, each slot's `hash` nonzero when it is taken
// and its home slot chosen by the hash without its lowest bit.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace open_table {

// The first free slot from the hash's home on.
template <class Slot>
std::size_t FreeSlot(const std::vector<Slot>& table, std::size_t hash) {
    const std::size_t mask = table.size() - 1;
    std::size_t i = (hash >> 1) & mask;
    while (table[i].hash != 0) i = (i + 1) & mask;
    return i;
}

// Room for one entry more beside `entries`: a full table moves into one twice the size.
template <class Slot>
void MakeRoom(std::vector<Slot>& table, std::size_t entries) {
    if (4 * (entries + 1) <= 3 * table.size()) return;
    std::vector<Slot> old = std::move(table);
    table.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
    for (const Slot& s : old)
        if (s.hash != 0) table[FreeSlot(table, s.hash)] = s;
}

}  // namespace open_table
