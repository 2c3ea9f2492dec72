#include "shell/Cmoduls.h"

#include <algorithm>

#include "shell/Cfile.h"

CModuls Moduls;

SModul::SModul() : ports(tables::ModulPorts::kSpec) {}

SModul::SModul(CInFile& f) : name(f), ports(tables::ModulPorts::kSpec, f), signals(f), architecture(f) {}

void SModul::Save(COutFile& f) const {
    name.Save(f);
    ports.Save(f);  // its rows' errors stay inside; a short write of its name throws
    signals.Save(f);
    architecture.Save(f);
}

SModul CModuls::Get(std::int32_t i) const {
    if (i < 0 || i >= Count()) return SModul();
    return moduls_[static_cast<std::size_t>(i)];
}

std::int32_t CModuls::Insert(std::int32_t i, const SModul& m) {
    if (i < 0 || i > Count()) return 0;
    moduls_.insert(moduls_.begin() + i, m);
    return Count();
}

bool CModuls::Delete(std::int32_t i) {
    if (i < 0 || i >= Count()) return false;
    moduls_.erase(moduls_.begin() + i);
    return true;
}

std::int32_t CModuls::Replace(std::int32_t i, const SModul& m) {
    if (i < 0 || i >= Count()) return 0;
    Delete(i);
    return Insert(i, m);
}

bool CModuls::Load(CInFile& f) {
    moduls_.clear();
    std::int32_t count = 0;
    if (!ReadI32(f, count)) return false;
    // Every module takes at least its three texts and its port table's name and row count
    // from the file: room for no more than the file holds, and a damaged count ends in a
    // short read (CError).
    constexpr std::size_t kLeastBytes = 3 * 5 + 12 + 4;
    if (count > 0) moduls_.reserve(std::min(static_cast<std::size_t>(count), f.Remaining() / kLeastBytes));
    for (std::int32_t i = 0; i < count; ++i) moduls_.emplace_back(f);
    return true;
}

bool CModuls::Save(COutFile& f) const {
    if (!WriteI32(f, Count())) return false;
    for (const auto& m : moduls_) m.Save(f);
    return true;
}
