#include "shell/Cmoduls.h"


#include "base/Cfile.h"
#include "ui/Cp1251.h"

CModuls Moduls;

SModul::SModul() : ports(tables::ModulPorts::kSpec) {}

namespace {
CString Text(CInFile& f, const char* what) {
    try {
        return CString(f);
    } catch (CFileDamage& e) {
        throw e.Within(what);
    }
}
}  // namespace

SModul::SModul(CInFile& f)
    : name(Text(f, "имя"_cp)), ports(tables::ModulPorts::kSpec, f), signals(Text(f, "сигналы"_cp)),
      architecture(Text(f, "архитектура"_cp)) {}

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

void CModuls::Load(CInFile& f) {
    moduls_.clear();
    const std::size_t at = f.Position();
    std::int32_t count = 0;
    if (!ReadI32(f, count)) ThrowCut("число модулей"_cp, at, f);
    const std::string countText = "число модулей "_cp + std::to_string(count) + " " + ByteText(at);
    if (count < 0) throw CFileDamage(countText + " меньше нуля"_cp, at);
    // Every module takes at least its three texts and its port table's name and row count
    // from the file: a count the rest of the file cannot hold is damage, found before
    // anything is allocated for it.
    constexpr std::size_t kLeastBytes = 3 * 5 + 12 + 4;
    const std::size_t most = f.Remaining() / kLeastBytes;
    if (static_cast<std::size_t>(count) > most)
        throw CFileDamage(countText + ", а в оставшихся "_cp + std::to_string(f.Remaining()) +
                              " байт умещается не больше "_cp + std::to_string(most),
                          at);
    std::vector<SModul> read;
    read.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        try {
            read.emplace_back(f);
        } catch (CFileDamage& e) {
            throw e.Within("модуль "_cp + std::to_string(i + 1));
        }
    }
    moduls_ = std::move(read);
}

bool CModuls::Save(COutFile& f) const {
    if (!WriteI32(f, Count())) return false;
    for (const auto& m : moduls_) m.Save(f);
    return true;
}
