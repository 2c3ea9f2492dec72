#pragma once
// Every VHDL identifier that the generator writes from a name of the project, and the check
// the compile makes of them before the link. A declared object (a port, an interrupt, a
// frequency divider, a UART, a timer, a coprocessor divider, a filter) writes its pins,
// signals, constants and process labels from its name; the lists below give them all, a
// superset where what is written depends on the link (a divider's counter exists only for
// some divisors, an interrupt's latch only when a handler keeps the interrupt). RAM cells and
// user modules write no identifier. The core's own names all begin with "tv_" but for a few
// (kCoreNames in the unit), so a name that would put "tv_" at the front of an identifier is
// refused.
//
// VHDL ignores letter case, so two identifiers clash when they are equal ignoring it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "peripherals/Cport.h"

namespace vhdl {

using Identifiers = std::vector<std::string>;

// A port of the port list, the system ports of UARTs, timers and coprocessors included. An
// input port of the ports table may get an interrupt pin and its latch.
Identifiers PortNames(const std::string& name, SPortFlags flags);
Identifiers InterruptNames(const std::string& name);
// A frequency divider, whatever its divisor.
Identifiers DividerNames(const std::string& name, bool output);
// A UART with its port.
Identifiers UartNames(const std::string& name, bool receiver, bool transmitter);
// A timer with its port.
Identifiers TimerNames(const std::string& name);
// A coprocessor divider with its three ports.
Identifiers DelitNames(const std::string& name);
// A filter of `taps` coefficients a side (SFilter::Taps) with its port.
Identifiers FilterNames(const std::string& name, std::int32_t taps);

// A basic identifier: a Latin letter, then Latin letters, digits and single underscores,
// not ending in one.
bool IsBasicIdentifier(std::string_view s);
bool IsReservedWord(std::string_view s);  // any case
// A name the processor core writes on its own (any case); every "tv_" name counts.
bool IsCoreName(std::string_view s);
bool HasCorePrefix(std::string_view s);  // "tv_", any case
std::string FoldCase(std::string_view s);
// What a basic identifier clashes with when the processor's text holds it apart from the
// objects' names (a reserved word, a name of the core or of the interrupt-enable ports, a
// library, package, type, literal or component the text takes from outside), as the refusals
// say it (CP1251): "'<name in lower case>' - <what that is>", with a note when the name is
// spelt in other letter case; for a "tv_" name, what such names are. "" for any other name.
std::string ClashText(std::string_view s);

// The entity's name for a project file's name without directory and extension (CP1251). A
// name VHDL takes as it stands is kept; any other is made into one: Russian letters spelt in
// Latin ones, every other character an underscore, runs of them one, none at either end; a
// name that would begin with a digit gets "top_" before it, a reserved or library word "_top"
// after it, and nothing left gives "project". "Без имени" becomes "Bez_imeni".
std::string EntityName(std::string_view fileStem);

// The kinds of declared name, by how the name appears in the identifiers.
enum class EName {
    Stem,       // at the front of every identifier (a port, a UART, a timer, a coprocessor, a filter)
    Interrupt,  // an identifier of its own
    Divider,    // behind a prefix: may begin with a digit
};

// What a table row declares: its objects' names and identifiers.
struct SObject {
    // A constructor, not an aggregate: GCC 12 destroys a member twice when an exception (memory
    // running out) leaves an aggregate's initialisation half done.
    SObject(EName k, std::string n, Identifiers i) : kind(k), name(std::move(n)), ids(std::move(i)) {}
    EName kind;
    std::string name;
    Identifiers ids;
};

// The identifiers the compile has declared so far, each with the row that declared it. A
// project of many units declares hundreds of thousands of identifiers: their characters lie in
// one text and each is a record of a few integers, found through an open-addressing table by
// its spelling in lower case; the object's name and row are kept once for all its identifiers.
class CNames {
public:
    void Clear();

    // The message for a name that cannot appear in VHDL as its kind needs, or "" (CP1251).
    static std::string NameFault(EName kind, const std::string& name);
    // The message for the first identifier of the row that is no basic identifier, is the
    // core's, or clashes with one taken before or earlier in the row; "" when there is none.
    // `where` and `row` place the row as the compile's messages do.
    std::string Check(const std::string& where, std::int32_t row, const std::vector<SObject>& objects) const;
    void Add(const std::string& where, std::int32_t row, const std::vector<SObject>& objects);

    // Whether the identifier was declared in any case, and in exactly this spelling.
    bool Has(std::string_view id) const { return Find(id) != kNone; }
    bool HasExactly(std::string_view id) const {
        const std::uint32_t e = Find(id);
        return e != kNone && Id(entries_[e]) == id;
    }
    std::size_t Count() const { return entries_.size(); }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    struct SOwner {
        std::string name;  // the object's name
        std::string where;
        std::int32_t row;
    };
    struct SEntry {
        std::uint32_t offset;  // in text_, as written
        std::uint32_t length;
        std::uint32_t owner;   // in owners_
    };
    std::string_view Id(const SEntry& e) const { return std::string_view(text_).substr(e.offset, e.length); }
    // The entry of the identifier in any case, or kNone.
    std::uint32_t Find(std::string_view id) const;
    void Insert(std::string_view id, std::uint32_t owner);

    std::string text_;
    std::vector<SEntry> entries_;
    std::vector<SOwner> owners_;
    std::vector<std::uint32_t> slots_;  // an entry's index + 1, 0 for a free slot; a power of 2 long
};

}  // namespace vhdl
