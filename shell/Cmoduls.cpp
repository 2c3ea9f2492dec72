#include "shell/Cmoduls.h"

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
    // No room is reserved for the count: every module takes at least its three texts from the
    // file, so a damaged count ends in a short read (CError) long before memory runs out.
    for (std::int32_t i = 0; i < count; ++i) moduls_.emplace_back(f);
    return true;
}

bool CModuls::Save(COutFile& f) const {
    if (!WriteI32(f, Count())) return false;
    for (const auto& m : moduls_) m.Save(f);
    return true;
}
