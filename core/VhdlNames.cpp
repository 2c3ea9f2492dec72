/*
 * Works out which VHDL identifiers a port, interrupt or unit name leads to, and refuses names the
 * VHDL text could not hold. The functions ending in Names turn an object's name into its
 * identifiers; the rule functions judge one spelling by its form, the reserved words and the
 * core's own names. CNames keeps the identifiers accepted so far with their owners: a row goes
 * through Check, which changes nothing, and then Add, which reports nothing. Spellings are
 * compared with ASCII case folded, as VHDL ignores case. An empty text from a check means no
 * objection. EntityName, by contrast, repairs a name instead of refusing it.
 */
#include "core/VhdlNames.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "peripherals/Cirq.h"
#include "ui/Cp1251.h"

namespace vhdl {

namespace {

// Moves the strings over instead of copying them, so `more` must be a list the caller no longer
// needs; the callers here pass temporaries.
void Append(Identifiers& to, Identifiers&& more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Written out by range rather than with isalpha: the text is CP1251, whose Russian letters can be
// negative as char, which the <cctype> functions do not accept, and a locale could count them as
// letters.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What the names the text holds apart from the objects' are, as the refusals say (CP1251).
constexpr const char* kCoreSignal = "сигнал самого процессора"_cp;
constexpr const char* kCoreArchitecture = "архитектура самого процессора"_cp;
constexpr const char* kCoreProcess = "процесс самого процессора"_cp;
constexpr const char* kCoreLoop = "метка цикла самого процессора"_cp;
constexpr const char* kLibrary = "библиотека, которой пользуется VHDL процессора"_cp;
constexpr const char* kPackage = "пакет, которым пользуется VHDL процессора"_cp;
constexpr const char* kType = "тип, которым пользуется VHDL процессора"_cp;
constexpr const char* kLiteral = "предопределённое имя VHDL"_cp;
constexpr const char* kComponent = "компонент блочной памяти, которым пользуется VHDL процессора"_cp;
constexpr const char* kReservedWord = "служебное слово VHDL"_cp;

struct SKnownName {
    std::string_view name;  // lower case
    const char* what;
};

// The names the core writes on its own, besides the "tv_" ones and the interrupt-enable
// ports'.
constexpr SKnownName kCoreNames[] = {
    {"clk", kCoreSignal},        {"rst", kCoreSignal},           {"clk_not", kCoreSignal},
    {"arch", kCoreArchitecture}, {"p_commands", kCoreProcess},   {"p_commands_next", kCoreProcess},
    {"p_rst", kCoreProcess},     {"p_stack_data", kCoreProcess}, {"p_stack_return", kCoreProcess},
    {"p_port", kCoreProcess},    {"p_irq_run", kCoreProcess},    {"loop_ds", kCoreLoop},
    {"loop_ds_ce", kCoreLoop},   {"loop_rs", kCoreLoop},         {"loop_rs_ce", kCoreLoop}};

// Names the text takes from outside its architecture: libraries, packages, types, literals
// and the primitives' components. A design unit of such a name hides them where the text needs
// them, which GHDL refuses; a core name only hides the entity's own name, which is harmless.
constexpr SKnownName kOuterNames[] = {
    {"ieee", kLibrary}, {"std", kLibrary}, {"work", kLibrary}, {"unisim", kLibrary},
    {"std_logic_1164", kPackage}, {"std_logic_arith", kPackage}, {"std_logic_unsigned", kPackage},
    {"vcomponents", kPackage}, {"std_logic", kType}, {"std_logic_vector", kType}, {"bit_vector", kType},
    {"string", kType}, {"integer", kType}, {"boolean", kType}, {"true", kLiteral}, {"false", kLiteral},
    {"ramb16bwer", kComponent}};

// A plain walk through a table of names. The comparison is exact and the tables are in lower case,
// so `l` must be folded beforehand or a name in capitals slips through.
template <std::size_t N>
const char* WhatOf(const SKnownName (&names)[N], std::string_view l) {
    for (const SKnownName& n : names)
        if (n.name == l) return n.what;
    return nullptr;
}

// Declared ahead because OuterWhat needs it: the block-RAM components are recognised by their
// pattern and cannot be listed in kOuterNames.
bool IsBlockComponent(std::string_view l);

// What a name the text takes from outside is (l in lower case), or null.
const char* OuterWhat(std::string_view l) { return IsBlockComponent(l) ? kComponent : WhatOf(kOuterNames, l); }

bool IsOuterName(std::string_view l) { return OuterWhat(l) != nullptr; }

// The interrupt-enable ports are system ports of the port list that the compile adds itself:
// the port whose signal l (lower case) is, or null.
const char* EnablePortOf(std::string_view l) {
    // Built once, on the first call, from PortNames itself, so that the signals refused here
    // follow the spelling the emitters use. With these flags each port gives three: <port>_in,
    // <port>_out and tv_<port>_out.
    static const std::vector<std::pair<std::string, const char*>> ids = [] {
        std::vector<std::pair<std::string, const char*>> v;
        for (const char* port : {CIRQ::kEnablePort, CIRQ::kEnableLowPort})
            for (std::string& id : PortNames(port, {.input = true, .output = true, .system = true}))
                v.emplace_back(std::move(id), port);
        return v;
    }();
    for (const auto& [id, port] : ids)
        if (id == l) return port;
    return nullptr;
}

// Holds the words of the property language PSL too, such as assume, cover and vunit, which newer
// VHDL reserves. Entries must be in lower case, as IsReservedWord folds only its argument.
constexpr std::string_view kReserved[] = {
    "abs", "access", "after", "alias", "all", "and", "architecture", "array", "assert", "assume",
    "attribute", "begin", "block", "body", "buffer", "bus", "case", "component", "configuration",
    "constant", "context", "cover", "default", "disconnect", "downto", "else", "elsif", "end",
    "entity", "exit", "fairness", "file", "for", "force", "function", "generate", "generic",
    "group", "guarded", "if", "impure", "in", "inertial", "inout", "is", "label", "library",
    "linkage", "literal", "loop", "map", "mod", "nand", "new", "next", "nor", "not", "null", "of",
    "on", "open", "or", "others", "out", "package", "parameter", "port", "postponed", "procedure",
    "process", "property", "protected", "pure", "range", "record", "register", "reject", "release",
    "rem", "report", "restrict", "return", "rol", "ror", "select", "sequence", "severity", "signal",
    "shared", "sla", "sll", "sra", "srl", "strong", "subtype", "then", "to", "transport", "type",
    "unaffected", "units", "until", "use", "variable", "vmode", "vprop", "vunit", "wait", "when",
    "while", "with", "xnor", "xor"};

// A block-RAM component: RAMB4_S<a>_S<b> or RAMB16_S<a>_S<b>.
bool IsBlockComponent(std::string_view l) {
    // Traced for "ramb16_s9_s18": the head takes 8 characters, the digit 9 follows, then "_s",
    // then 18 up to the end, so it is a component. No name can begin with both heads, hence a
    // mismatch after a matching head settles the answer.
    for (std::string_view head : {std::string_view("ramb4_s"), std::string_view("ramb16_s")}) {
        if (l.substr(0, head.size()) != head) continue;
        std::size_t i = head.size();
        const std::size_t a = i;
        while (i < l.size() && IsDigit(l[i])) ++i;
        // At least one digit is required, and the second port too: "ramb16_s9" ends here, where
        // substr gives an empty view (i equals the size, which substr allows).
        if (i == a || l.substr(i, 2) != "_s") return false;
        i += 2;
        const std::size_t b = i;
        while (i < l.size() && IsDigit(l[i])) ++i;
        // Digits must reach the very end, so "ramb4_s1_s2x" is an ordinary name.
        return i > b && i == l.size();
    }
    return false;
}

const std::string& RuleText() {
    // Begins with its own colon, because it is appended directly to a sentence that says the name
    // does not suit VHDL.
    static const std::string t =
        ": нужны латинские буквы, цифры и '_' (первой - буква, без '__' и без '_' в конце)"_cp;
    return t;
}

std::string Q(std::string_view s) { return "'" + std::string(s) + "'"; }

const std::string& CaseNote() {
    static const std::string t = " (VHDL не различает заглавные и строчные буквы)"_cp;
    return t;
}

}  // namespace

// --- what the emitters write

Identifiers PortNames(const std::string& n, SPortFlags flags) {
    Identifiers ids;
    // For an ordinary input "P1" the list is P1_in, P1_irq and p_port_P1_irq. A system port gets
    // only P1_in: the units that need an interrupt signal add their own names for it.
    if (flags.input) ids.push_back(n + "_in");
    if (flags.input && !flags.system) {
        ids.push_back(n + "_irq");
        ids.push_back("p_port_" + n + "_irq");
    }
    if (flags.output) {
        ids.push_back(n + "_out");
        ids.push_back("tv_" + n + "_out");
        // `outputIrq` counts only together with `output`; alone it adds nothing.
        if (flags.outputIrq) ids.push_back(n + "_out_irq");
    }
    return ids;
}

// The interrupt's name stands in the text as it is, with no prefix or suffix. That is why
// NameFault holds it to stricter rules than a stem.
Identifiers InterruptNames(const std::string& n) { return {n, "p_irq_state_" + n}; }

// The bare name never appears, only longer forms of it. Those can still meet a core name: an
// output divider called "not" gives "clk_not", which Check refuses.
Identifiers DividerNames(const std::string& n, bool output) {
    Identifiers ids = {"tv_clk_" + n, "tv_st_" + n, "tv_clk_" + n + "_real", "p_clk_" + n, "p_st_" + n};
    if (output) ids.push_back("clk_" + n);
    return ids;
}

// Each direction brings its own signals and processes, so a UART with one direction leaves the
// other's names free; with neither flag the list is empty.
Identifiers UartNames(const std::string& n, bool receiver, bool transmitter) {
    Identifiers ids = PortNames(n, {.input = receiver, .output = transmitter, .system = true});
    if (receiver) {
        for (const char* s : {"_rx", "_st_work_in", "_work_in", "_in_irq", "_internal_clk_in"}) ids.push_back(n + s);
        for (const char* s : {"0", "1", "2", "3", "4", "_irq"}) ids.push_back("p_uart_" + n + "_in" + s);
    }
    if (transmitter) {
        for (const char* s : {"_tx", "_st_work_out", "_work_out", "_out_irq"}) ids.push_back(n + s);
        ids.push_back("p_uart_" + n + "_out");
        ids.push_back("p_uart_" + n + "_out_irq");
    }
    return ids;
}

Identifiers TimerNames(const std::string& n) {
    // Passed as a system port so that PortNames leaves out <n>_irq, which is added below;
    // otherwise the same identifier would be listed twice and Check would report the timer as
    // clashing with itself.
    Identifiers ids = PortNames(n, {.input = true, .output = true, .system = true});
    Append(ids, {"tv_" + n + "_new", n + "_irq", n + "_work", "p_timer_" + n + "_in", "p_timer_new" + n,
                 "p_timer_" + n + "_irq"});
    return ids;
}

Identifiers DelitNames(const std::string& n) {
    // One name takes three port names: "D" occupies D1_out, D2_out, D2_out_irq and D_in among
    // others. An output port named "D1" therefore clashes with it, though the two names differ.
    Identifiers ids = PortNames(n + "1", {.output = true, .system = true});
    Append(ids, PortNames(n + "2", {.output = true, .outputIrq = true, .system = true}));
    Append(ids, PortNames(n, {.input = true, .system = true}));
    for (const char* s : {"_i3_pr", "_i1_pr", "_i2_pr", "_de", "_res", "_dt", "_work", "_run", "_bm", "_end_work", "_st"})
        ids.push_back(n + s);
    for (const char* s : {"run", "work", "end_work", "st", "de", "res", "dt", "o"}) ids.push_back("p_" + n + s);
    return ids;
}

Identifiers FilterNames(const std::string& n, std::int32_t taps) {
    Identifiers ids = PortNames(n, {.input = true, .output = true, .outputIrq = true, .system = true});
    const std::string f = "filter" + n;
    for (const char* s : {"inm", "outm", "inp", "inz", "outz", "addm1", "addm2", "addm3", "addm4", "addm5", "addm7",
                          "addm", "addm6", "addm61", "addm62", "addm8", "addp1", "addp2", "addp3", "addp", "addpbm",
                          "addz1", "addz2", "addz3", "addz4", "addz", "mulm1", "mulmi1", "mulmi2", "mulm2", "mulm",
                          "mulpi1", "mulpi2", "mulp1", "mulp2", "mulp", "mulzi1", "mulzi2", "mulz", "beg", "work",
                          "work_end", "st"})
        ids.push_back(f + s);
    // Taps are numbered from 1, and each adds 14 identifiers: 12 signals and 2 register processes.
    // Three taps add 42; zero or a negative count adds none.
    for (std::int32_t i = 1; i <= taps; ++i) {
        const std::string k = std::to_string(i);
        for (const char* s : {"am", "az", "ap", "bm", "bz", "bp", "xm", "ym", "xz", "yz", "xp", "yp"})
            ids.push_back(f + s + k);
        ids.push_back("p_regx" + f + "_" + k);
        ids.push_back("p_regy" + f + "_" + k);
    }
    for (const char* s : {"p_addin", "p_add1", "p_add2", "p_add", "p_mulin", "p_mul1", "p_mul", "p_beg", "p_work",
                          "p_work_end", "p_st"})
        ids.push_back(s + f);
    return ids;
}

// --- the rules

std::string FoldCase(std::string_view s) {
    std::string r(s);
    // Only A to Z change. CP1251 letters pass through untouched, which does no harm to the rules,
    // as IsBasicIdentifier refuses them anyway.
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

bool IsBasicIdentifier(std::string_view s) {
    if (s.empty() || !IsAsciiLetter(s[0]) || s.back() == '_') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (!(IsAsciiLetter(c) || IsDigit(c) || c == '_')) return false;
        // Reading s[i - 1] is within bounds: the first character has been found to be a letter, so
        // an underscore here has i of at least 1.
        if (c == '_' && s[i - 1] == '_') return false;
    }
    return true;
}

bool IsReservedWord(std::string_view s) {
    const std::string l = FoldCase(s);
    return std::find(std::begin(kReserved), std::end(kReserved), l) != std::end(kReserved);
}

bool HasCorePrefix(std::string_view s) { return FoldCase(s.substr(0, 3)) == "tv_"; }

// Reserved words are not included; a caller that must exclude them too asks IsReservedWord
// separately, as Check does.
bool IsCoreName(std::string_view s) {
    const std::string l = FoldCase(s);
    return HasCorePrefix(l) || IsOuterName(l) || EnablePortOf(l) || WhatOf(kCoreNames, l);
}

std::string ClashText(std::string_view s) {
    // Empty here means only that there is no clash to describe, not that the name is good. Callers
    // test IsBasicIdentifier first and report a bad form themselves.
    if (!IsBasicIdentifier(s)) return {};
    const std::string l = FoldCase(s);
    if (HasCorePrefix(s))
        return "с 'tv_' начинаются имена самого процессора"_cp + (s.substr(0, 3) != "tv_" ? CaseNote() : "");
    std::string what;
    if (IsReservedWord(l)) {
        what = kReservedWord;
    } else if (const char* port = EnablePortOf(l)) {
        what = "сигнал порта "_cp + Q(port) + " самого процессора"_cp;
    } else if (const char* core = WhatOf(kCoreNames, l)) {
        what = core;
    } else if (const char* outer = OuterWhat(l)) {
        what = outer;
    } else {
        return {};
    }
    // The name is quoted folded, as VHDL sees it. For "CLK" the text speaks of 'clk' and adds the
    // note on case, since the user's spelling looks different.
    return Q(l) + " - " + what + (l != s ? CaseNote() : "");
}

// --- the entity

namespace {

// Latin spellings of the Russian letters а..я in CP1251 order (0xE0..0xFF); the capitals
// 0xC0..0xDF take the same with their first letter raised.
constexpr std::string_view kLatin[32] = {"a", "b", "v", "g", "d",  "e",    "zh", "z", "i", "y", "k",
                                         "l", "m", "n", "o", "p",  "r",    "s",  "t", "u", "f", "kh",
                                         "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya"};

std::string Spelt(unsigned char c) {
    // In CP1251 these two letters lie apart from the rest, below 0xC0, so they must be caught
    // before the next test turns them into an underscore.
    if (c == 0xA8 || c == 0xB8) return c == 0xA8 ? "Yo" : "yo";  // Ё ё
    if (c < 0xC0) return "_";
    std::string s(kLatin[(c - 0xC0) % 32]);
    // The hard and soft signs are spelt as nothing, hence the test for an empty string. 0xD9 gives
    // index 25, "shch", and so "Shch".
    if (c < 0xE0 && !s.empty()) s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

}  // namespace

std::string EntityName(std::string_view stem) {
    // A usable name is kept letter for letter. Names of the core such as "clk" pass as well; only
    // reserved words and names taken from outside the architecture force a change.
    if (IsBasicIdentifier(stem) && !IsReservedWord(stem) && !IsOuterName(FoldCase(stem))) return std::string(stem);
    std::string name;
    for (const char ch : stem) {
        const std::string part = IsAsciiLetter(ch) || IsDigit(ch) ? std::string(1, ch) : Spelt(static_cast<unsigned char>(ch));
        // Underscores are dropped at the start and after another one, so "a - b" becomes "a_b".
        // With the trimming of the end below, this keeps the rules of IsBasicIdentifier.
        for (const char c : part)
            if (c != '_' || (!name.empty() && name.back() != '_')) name += c;
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    if (name.empty()) return "project";
    // Only a letter or a digit can come first by now. "2-я плата" has become "2_ya_plata" and
    // turns into "top_2_ya_plata".
    if (IsDigit(name[0])) name = "top_" + name;
    // "signal" becomes "signal_top" and "work" becomes "work_top"; no reserved or outer name ends
    // that way, so one suffix is enough.
    if (IsReservedWord(name) || IsOuterName(FoldCase(name))) name += "_top";
    return name;
}

// --- the check

std::string CNames::NameFault(EName kind, const std::string& name) {
    switch (kind) {
        // A stem is used only with something added to it, so a reserved word is allowed: a port
        // "signal" gives "signal_in". Clashes of the finished identifiers are left to Check.
        case EName::Stem:
            if (!IsBasicIdentifier(name)) return "Имя "_cp + Q(name) + " не годится для VHDL"_cp + RuleText();
            if (HasCorePrefix(name)) return "Имя "_cp + Q(name) + " не годится для VHDL: "_cp + ClashText(name);
            return {};
        case EName::Interrupt: {
            if (!IsBasicIdentifier(name))
                return "Имя прерывания "_cp + Q(name) + " не годится для VHDL"_cp + RuleText() +
                       ", и не служебное слово VHDL"_cp;
            // The interrupt is an identifier of its own: it may be no other name of the text.
            const std::string clash = ClashText(name);
            if (clash.empty()) return {};
            return "Имя прерывания "_cp + Q(name) + " не годится для VHDL: "_cp + clash;
        }
        // A divider's name may even begin with a digit, as "50" gives tv_clk_50 and p_clk_50. Its
        // form is judged in Check, on the identifiers it leads to.
        case EName::Divider:
            return {};
    }
    return {};
}

namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a of the spelling in lower case.
std::uint64_t FoldedHash(std::string_view s) {
    // Folds character by character, without building a string. Spellings that EqualFolded calls
    // equal must hash alike, or Find would miss them; both therefore go through Folded.
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(Folded(c))) * 1099511628211ull;
    return h;
}

bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

}  // namespace

void CNames::Clear() {
    // Swapping with an empty object gives the memory back as well, which clear() would not do. The
    // four go together: slots_ numbers entries_, and entries_ points into text_ and owners_.
    std::string().swap(text_);
    std::vector<SEntry>().swap(entries_);
    std::vector<SOwner>().swap(owners_);
    std::vector<std::uint32_t>().swap(slots_);
}

// Linear probing from the hash's home slot. A slot holds the entry's index plus one, so that 0 can
// mean free; the loop ends because Insert leaves at least half the slots free.
std::uint32_t CNames::Find(std::string_view id) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = FoldedHash(id) & mask;; s = (s + 1) & mask) {
        const std::uint32_t e = slots_[s];
        if (e == 0) return kNone;
        if (EqualFolded(Id(entries_[e - 1]), id)) return e - 1;
    }
}

void CNames::Insert(std::string_view id, std::uint32_t owner) {
    if (Find(id) != kNone) return;  // the first spelling stays, as a checked row never clashes
    // The first name makes 64 slots. They take 32 entries; for the 33rd, 66 > 64 and the table
    // doubles to 128. The size stays a power of two, which the masks rely on.
    if (2 * (entries_.size() + 1) > slots_.size()) {
        // At most half full, so that a probe ends soon at a free slot.
        std::vector<std::uint32_t> grown(std::max<std::size_t>(64, 2 * slots_.size()), 0);
        const std::size_t mask = grown.size() - 1;
        // Hashes are not stored, so each is computed again from the text. The new name is not in
        // entries_ yet, which keeps it from being placed twice.
        for (std::uint32_t e = 0; e < entries_.size(); ++e) {
            std::size_t s = FoldedHash(Id(entries_[e])) & mask;
            while (grown[s] != 0) s = (s + 1) & mask;
            grown[s] = e + 1;
        }
        slots_.swap(grown);
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = FoldedHash(id) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    // The offset is the length of text_ before the name is appended, so this line must come before
    // the next one. After it, the size of entries_ is the new index plus one, just what the slot
    // stores.
    entries_.push_back({static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(id.size()), owner});
    text_ += id;
    slots_[s] = static_cast<std::uint32_t>(entries_.size());
}

// Compares finished identifiers, not names, since different names can meet: an output "a" with an
// interrupt and an ordinary input "a_out" both give "a_out_irq". Stops at the first fault and
// returns its text, naming the other object and where it stands.
std::string CNames::Check(const std::string& where, std::int32_t row, const std::vector<SObject>& objects) const {
    // The row's own identifiers, so that two of its objects cannot clash either.
    struct SMine {
        const std::string* id;
        const std::string* name;
    };
    // Holds pointers into `objects`, which outlives the map, so no spelling is copied but the key.
    std::unordered_map<std::string, SMine> mine;
    for (const SObject& o : objects) {
        for (const std::string& id : o.ids) {
            if (!IsBasicIdentifier(id))
                return "Имя "_cp + Q(o.name) + " не годится для VHDL (в VHDL это "_cp + Q(id) + ")" + RuleText();
            // No name may begin with "tv_", so a row's "tv_" identifiers are its objects' own forms
            // (tv_<n>_out, tv_<n>_new, tv_clk_<n>, tv_st_<n>), which the core never writes.
            if (IsReservedWord(id) || (!HasCorePrefix(id) && IsCoreName(id)))
                return "Имя "_cp + Q(o.name) + " не годится для VHDL: в VHDL это "_cp + Q(id) + ", а "_cp +
                       ClashText(id);
            std::string otherId, otherName, otherWhere;
            // Starts as the row being checked, which is the answer when the clash lies inside the
            // row; a clash with an accepted row overwrites it.
            std::int32_t otherRow = row;
            bool clash = false;
            if (const std::uint32_t e = Find(id); e != kNone) {
                const SOwner& w = owners_[entries_[e].owner];
                otherId = Id(entries_[e]), otherName = w.name, otherWhere = w.where, otherRow = w.row;
                clash = true;
            } else if (auto m = mine.find(FoldCase(id)); m != mine.end()) {
                otherId = *m->second.id, otherName = *m->second.name, otherWhere = where;
                clash = true;
            }
            if (clash) {
                std::string text = "Имя "_cp + Q(o.name) + " совпадёт в VHDL с "_cp + Q(otherName) + " в "_cp +
                                   otherWhere + ", строка "_cp + std::to_string(otherRow);
                const std::string& caseNote = CaseNote();
                // Three wordings: the names themselves agree apart from case ("P1" and "p1"),
                // different names give one identical identifier, or the identifiers differ in case
                // alone, in which case both are shown.
                if (FoldCase(o.name) == FoldCase(otherName)) return text + caseNote;
                if (id == otherId) return text + ": оба дают "_cp + Q(id);
                return text + ": " + Q(id) + " и "_cp + Q(otherId) + caseNote;
            }
            // The map compares exactly, so its key is folded here, while Find folds by itself.
            mine.emplace(FoldCase(id), SMine{&id, &o.name});
        }
    }
    return {};
}

// Call it only for a row that Check has passed: an identifier already present is skipped silently
// and stays with its first owner.
void CNames::Add(const std::string& where, std::int32_t row, const std::vector<SObject>& objects) {
    for (const SObject& o : objects) {
        const auto owner = static_cast<std::uint32_t>(owners_.size());
        // Pushed before the identifiers go in, so that the index handed to Insert is already
        // valid. The object's identifiers share this one record instead of each carrying a copy of
        // the name and place.
        owners_.push_back({o.name, where, row});
        for (const std::string& id : o.ids) Insert(id, owner);
    }
}

}  // namespace vhdl
