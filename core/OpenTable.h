#pragma once
// The open-addressed tables of names (the dictionary's, the ROM's call index, the name
// indexes of the port list, the interrupt table and the ROM's functions): a power-of-two
// number of slots, at most three quarters full, each slot's `hash` nonzero when it is taken
// and its home slot chosen by the hash without its lowest bit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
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

// Makes space for one entry more beside `entries`: past 3/4 full, the table moves into one twice the size.
template <class Slot>
void MakeRoom(std::vector<Slot>& table, std::size_t entries) {
    if (4 * (entries + 1) <= 3 * table.size()) return;
    std::vector<Slot> old = std::move(table);
    table.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
    for (const Slot& s : old)
        if (s.hash != 0) table[FreeSlot(table, s.hash)] = s;
}

// A name's hash, never 0 (its lowest bit set): FNV-1a, then mixed, as names are short and
// alike ("P1", "P2", ...).
inline std::uint32_t HashOf(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9u;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h) | 1u;
}

// The position of each name of a list in it: the first position of each name. The list keeps
// the names; `nameAt(position)` reads one. Names compare exactly, byte by byte.
class NameIndex {
public:
    void Clear() {
        slots_.clear();
        entries_ = 0;
    }
    // Enters the name at `position`; false (and nothing entered) when an earlier position
    // holds the name.
    template <class NameAt>
    bool Add(std::string_view name, std::int32_t position, const NameAt& nameAt) {
        if (Find(name, nameAt) >= 0) return false;
        MakeRoom(slots_, entries_);
        const std::uint32_t h = HashOf(name);
        slots_[FreeSlot(slots_, h)] = SSlot{h, position};
        ++entries_;
        return true;
    }
    // The position of the name; -1 when it is not there.
    template <class NameAt>
    std::int32_t Find(std::string_view name, const NameAt& nameAt) const {
        if (slots_.empty()) return -1;
        const std::uint32_t h = HashOf(name);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = (h >> 1) & mask;; i = (i + 1) & mask) {
            const SSlot& s = slots_[i];
            if (s.hash == 0) return -1;
            if (s.hash == h && std::string_view(nameAt(s.position)) == name) return s.position;
        }
    }

private:
    struct SSlot {
        std::uint32_t hash = 0;  // 0: empty
        std::int32_t position = 0;
    };
    std::vector<SSlot> slots_;
    std::size_t entries_ = 0;
};

}  // namespace open_table
