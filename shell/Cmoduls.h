#pragma once
// The user's own VHDL modules: project data only, kept in the project file. No part of the
// compiler or the VHDL generator reads them.
#include <cstdint>
#include <vector>

#include "base/Coptions.h"
#include "base/Cstring.h"

class CInFile;
class COutFile;

// Qt defines "signals" as a keyword macro; the field keeps its name in units that include Qt.
#pragma push_macro("signals")
#undef signals
struct SModul {
    SModul();  // empty name, empty port table "Entity1" of 4 columns, empty texts
    // Reads name, port table, signals and architecture, each whole; a damaged or cut one
    // throws CFileDamage.
    explicit SModul(CInFile& f);
    // Writes the four in the same order; a short write of a text throws CError.
    void Save(COutFile& f) const;

    CString name;
    CTextOfGrid ports;  // "Entity1": name, width, "in"/"out", "external"/"internal"
    CString signals;
    CString architecture;
};
#pragma pop_macro("signals")

class CModuls {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(moduls_.size()); }
    // A copy of module i, or a new module for an index outside the list.
    SModul Get(std::int32_t i) const;
    // Inserts before i (appends for i = count); the new count, or 0 for i outside 0..count.
    std::int32_t Insert(std::int32_t i, const SModul& m);
    bool Delete(std::int32_t i);
    // Delete and Insert at i; the new count, or 0 for an index outside the list.
    std::int32_t Replace(std::int32_t i, const SModul& m);
    void Clear() { moduls_.clear(); }
    // Replaces the list by the block read whole: a count from 0 to what the rest of the file
    // can hold, and that many modules. A block cut short or damaged throws CFileDamage (naming
    // the module) and leaves the list empty.
    void Load(CInFile& f);
    // Writes the count (false when that write is short) and every module; CError as SModul.
    bool Save(COutFile& f) const;

private:
    std::vector<SModul> moduls_;
};

extern CModuls Moduls;
