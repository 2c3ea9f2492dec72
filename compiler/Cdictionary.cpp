/*
 * Keeps the words known to the compiler in three vectors (primitives, user words, variables) and
 * one hash table that maps a name to its indexes in them. A name can hold a hidden primitive and a
 * later definition at once, and each lookup decides which of them wins. Definitions check that the
 * name is free, append to a vector and then record the index through Enter; ports live in the
 * global Ports and are asked last. Once the program's uses are marked, AssignOpcodes gives opcodes
 * to used primitives, lays out cell addresses and compiles the user words.
 */
#include "compiler/Cdictionary.h"

#include <climits>

#include "compiler/ControlWords.h"
#include "ui/Cp1251.h"
#include "ui/NumberText.h"

#include "core/OpenTable.h"
#include "core/Crom.h"
#include "core/Primitives.h"
#include "peripherals/Cport.h"
#include "peripherals/Cports.h"

CDictionary Dictionary;

CDictionary::CDictionary() { FillStandardWords(); }

// ---------------------------------------------------------------- lookups

const std::string& CDictionary::NameOf(const SEntry& e) const {
    if (e.standard >= 0) return standard_[static_cast<std::size_t>(e.standard)].GetName();
    if (e.user >= 0) return userWords_[static_cast<std::size_t>(e.user)].GetName();
    return variables_[static_cast<std::size_t>(e.variable)].GetName();
}

const CDictionary::SEntry* CDictionary::Find(std::string_view name) const {
    if (slots_.empty()) return nullptr;
    const std::uint32_t h = open_table::HashOf(name);
    const std::size_t mask = slots_.size() - 1;
    // The mask works as a modulus only while the table size is a power of two. With 8 slots and
    // hash 47 the search starts at 23 & 7 = 7 and goes on at slot 0. A hash of 0 marks a free slot
    // and ends the search, so the table must never be full.
    for (std::size_t i = (h >> 1) & mask;; i = (i + 1) & mask) {
        const SSlot& s = slots_[i];
        if (s.hash == 0) return nullptr;
        if (s.hash == h && NameOf(s.entry) == name) return &s.entry;
    }
}

// A name already present gets its old entry back, so a definition can join a hidden primitive
// without losing it. Use the reference before the next Enter, which may move the slots.
CDictionary::SEntry& CDictionary::Enter(std::string_view name) {
    if (const SEntry* e = Find(name)) return const_cast<SEntry&>(*e);
    open_table::MakeRoom(slots_, entries_);
    const std::uint32_t h = open_table::HashOf(name);
    // Looked for only after MakeRoom, because a position in the table before it grew would not
    // hold afterwards.
    const std::size_t i = open_table::FreeSlot(slots_, h);
    slots_[i].hash = h;
    slots_[i].entry = SEntry{};
    ++entries_;
    return slots_[i].entry;
}

int CDictionary::FindKind(std::string_view name) const {
    if (const SEntry* e = Find(name)) {
        // A hidden primitive does not count here: the search goes on to the other kinds, and with
        // none of them the name is reported as free to define.
        if (e->standard >= 0 && standard_[static_cast<std::size_t>(e->standard)].IsVisible()) return kKindPrimitive;
        if (e->user >= 0) return kKindUserWord;
        if (e->variable >= 0) return variables_[static_cast<std::size_t>(e->variable)].GetKind();
    }
    if (IsControlWord(name)) return kKindControl;
    if (Ports.Has(name)) return kKindPort;
    return kKindNone;
}

// Finds kind and code with one table search. For user words, control words and unknown names, code
// is left as the caller passed it.
int CDictionary::FindKind(std::string_view name, CCommandForth& code) const {
    const SEntry* e = Find(name);
    int kind = kKindNone;
    std::int32_t port = -1;
    if (e && e->standard >= 0 && standard_[static_cast<std::size_t>(e->standard)].IsVisible()) kind = kKindPrimitive;
    else if (e && e->user >= 0) kind = kKindUserWord;
    else if (e && e->variable >= 0) kind = variables_[static_cast<std::size_t>(e->variable)].GetKind();
    else if (IsControlWord(name)) kind = kKindControl;
    else if ((port = Ports.IndexOf(name)) >= 0) kind = kKindPort;
    if (kind == kKindUserWord || kind == kKindControl || kind == kKindNone) return kind;
    // As GetCode has it: a hidden primitive of the name comes before the cell or port.
    if (e && e->standard >= 0) code = standard_[static_cast<std::size_t>(e->standard)].GetCode();
    else if (kind == kKindPort) code = Ports.GetCodeAt(port);
    else code = variables_[static_cast<std::size_t>(e->variable)].GetCode();
    return kind;
}

// The pointer leads into one of the vectors, so adding another user word or variable can make it
// invalid.
CWord* CDictionary::FindWord(std::string_view name) {
    const SEntry* e = Find(name);
    if (!e) return nullptr;
    if (e->standard >= 0 && standard_[static_cast<std::size_t>(e->standard)].IsVisible())
        return &standard_[static_cast<std::size_t>(e->standard)];
    if (e->user >= 0) return &userWords_[static_cast<std::size_t>(e->user)];
    if (e->variable >= 0) return &variables_[static_cast<std::size_t>(e->variable)];
    return nullptr;
}

CMyWord* CDictionary::FindUserWord(std::string_view name) {
    const SEntry* e = Find(name);
    return e && e->user >= 0 ? &userWords_[static_cast<std::size_t>(e->user)] : nullptr;
}

CVariableWord* CDictionary::FindVariable(std::string_view name) {
    const SEntry* e = Find(name);
    return e && e->variable >= 0 ? &variables_[static_cast<std::size_t>(e->variable)] : nullptr;
}

// Unlike FindWord, this also returns hidden primitives, even when a user word or variable has the
// same name.
CStandartWord* CDictionary::FindStandardWord(std::string_view name) {
    const SEntry* e = Find(name);
    return e && e->standard >= 0 ? &standard_[static_cast<std::size_t>(e->standard)] : nullptr;
}

const CStandartWord* CDictionary::FindStandardWord(std::string_view name) const {
    const SEntry* e = Find(name);
    return e && e->standard >= 0 ? &standard_[static_cast<std::size_t>(e->standard)] : nullptr;
}

bool CDictionary::IsHiddenPrimitive(std::string_view name) const {
    const CStandartWord* w = FindStandardWord(name);
    return w && !w->IsVisible();
}

bool CDictionary::IsControlWord(std::string_view name) { return control::Classify(name) != control::kNone; }

// Visibility is not asked, so a hidden primitive's code wins over that of a user word or variable
// with its name.
CCommandForth CDictionary::GetCode(std::string_view name) const {
    if (const SEntry* e = Find(name)) {
        if (e->standard >= 0) return standard_[static_cast<std::size_t>(e->standard)].GetCode();
        if (e->user >= 0) return userWords_[static_cast<std::size_t>(e->user)].GetCode();
        if (e->variable >= 0) return variables_[static_cast<std::size_t>(e->variable)].GetCode();
    }
    return Ports.GetCode(name);  // an empty occurrence when no port has the name
}

std::int32_t CDictionary::GetUseCount(std::string_view name) const {
    const CStandartWord* w = FindStandardWord(name);
    return w ? w->GetUseCount() : 0;
}

// ---------------------------------------------------------------- numbers

bool CDictionary::IsNumber(std::string_view text) {
    std::int64_t v = 0;
    const number_text::ERead read = number_text::ReadInteger(text, v);
    return read == number_text::ERead::kNumber || read == number_text::ERead::kTooLarge;
}

// ---------------------------------------------------------------- changes

void CDictionary::FillStandardWords() {
    standard_.clear();
    userWords_.clear();
    variables_.clear();
    // The entries are indexes into the vectors just cleared, so they must go too. The swap also
    // gives back the memory, which clear would keep.
    std::vector<SSlot>().swap(slots_);
    entries_ = 0;
    // The table's order numbers the ordinary primitives' opcodes: it is part of the program image.
    standard_.reserve(kOpCount);
    for (int i = 0; i < kOpCount; ++i) {
        const SPrimitive& p = kPrimitives[i];
        standard_.emplace_back(std::string(p.name), p.size, p.visible);
        Enter(p.name).standard = static_cast<std::int32_t>(standard_.size() - 1);
    }
}

bool CDictionary::AddUserWord(const std::string& name, const std::vector<CCommandString>& tokens) {
    return AddUserWord(name, std::vector<CCommandString>(tokens));
}

bool CDictionary::AddUserWord(const std::string& name, std::vector<CCommandString>&& tokens) {
    // The check comes before the move, so on false neither the dictionary nor the caller's tokens
    // have changed.
    if (FindKind(name) != kKindNone || IsNumber(name)) return false;
    userWords_.emplace_back(name, std::move(tokens));
    // The word is appended first, so its index is the new size less one: the third user word gets
    // 2.
    Enter(name).user = static_cast<std::int32_t>(userWords_.size() - 1);
    return true;
}

bool CDictionary::AddVariable(const std::string& name, std::uint8_t kind, bool declared, std::int32_t count,
                              const std::vector<std::int64_t>& values) {
    // Number texts are not refused here as they are for user words, because MarkCode enters
    // constants whose name is the number itself.
    if (FindKind(name) != kKindNone) return false;
    variables_.emplace_back(name, kind, declared, count, values);
    Enter(name).variable = static_cast<std::int32_t>(variables_.size() - 1);
    return true;
}

bool CDictionary::AddPort(const std::string& name, std::int32_t width, SPortFlags flags) {
    // A port with neither direction is refused, as is a name already in use.
    if (FindKind(name) != kKindNone || !(flags.input || flags.output)) return false;
    Ports.Add(CPort(name, width, flags));
    return true;
}

// ---------------------------------------------------------------- marking and numbering

void CDictionary::MarkUsed(std::string_view name) {
    // A word of the dictionary comes first, as FindKind has it (no control word is one).
    if (CWord* w = FindWord(name)) {
        w->MarkUsed();
        return;
    }
    if (const control::EWord c = control::Classify(name); c != control::kNone) {
        // DO's code is marked by the LOOP or +LOOP that closes it, which the page scanner
        // guarantees: the union is the same in a program, and a name marked alone (an
        // interrupt named DO) marks nothing.
        if (c == control::kDo) return;
        MarkCode(control::kWords[c]);
        if (c == control::kLoop || c == control::kPlusLoop) MarkCode(control::kWords[control::kDo]);
        return;
    }
    Ports.MarkUsed(name);
}

void CDictionary::MarkCode(const control::SWord& word) {
    for (std::string_view name : word.code) {
        // Looked up among the primitives directly, so hidden ones are found and a user word of the
        // same name cannot take their place.
        if (CStandartWord* p = FindStandardWord(name)) {
            p->MarkUsed();
            // The control unit turns a taken JZ into a JMP: JMP needs an opcode wherever JZ has one.
            if (name == "JZ")
                if (CStandartWord* jmp = FindStandardWord("JMP")) jmp->MarkUsed();
            continue;
        }
        // A constant the source may never have written (LOOP its step 1): entered as a number
        // met in code is.
        std::int64_t v = 0;
        if (FindKind(name) == kKindNone && number_text::ReadInteger(name, v) == number_text::ERead::kNumber)
            AddVariable(std::string(name), CWord::kConstant, false, 1, {v});
        MarkUsed(name);
    }
}

void CDictionary::MarkTokensOf(const CMyWord& word) {
    // An explicit work list: a long chain of words calling each other must not nest calls.
    markQueue_.push_back(&word);
    // A call made while the loop below is running only queues its word, and the outer call works
    // it off.
    if (marking_) return;
    marking_ = true;
    while (!markQueue_.empty()) {
        const CMyWord* w = markQueue_.back();
        // Taken off before its tokens are marked, since marking may push more words and move the
        // queue's memory. The queued pointers hold only while no user word is added.
        markQueue_.pop_back();
        for (const CCommandString& t : w->GetTokens()) MarkUsed(t.GetText());
    }
    marking_ = false;
    if (markQueue_.capacity() > 1024) std::vector<const CMyWord*>().swap(markQueue_);  // a long chain's memory
}

void CDictionary::Number(const char* name, std::int32_t opcode) {
    if (CStandartWord* w = FindStandardWord(name)) w->Generate(opcode, 0);
}

// Numbers QUIT first, then the call, return and no-operation primitives, then CONSTANT and ADDRESS
// when first needed, then the other used primitives in table order. Uses must be marked
// beforehand, since unmarked words get neither opcode nor cells.
std::int32_t CDictionary::AssignOpcodes() {
    std::int32_t q = 0;
    std::int64_t s = 0;
    auto markAndNumber = [&](const char* name) {
        if (CStandartWord* w = FindStandardWord(name)) w->MarkUsed();
        Number(name, q++);
    };
    markAndNumber("QUIT");
    for (int i = 0; i < kOpCount; ++i) {
        const auto op = static_cast<EOp>(i);
        if (op == EOp::Call || op == EOp::Return || op == EOp::Nop) markAndNumber(OpName(op).c_str());
    }
    std::int32_t constantOp = -1;
    std::int32_t addressOp = -1;
    for (CVariableWord& v : variables_) {
        if (v.GetUseCount() == 0) continue;
        std::int32_t op;
        if (v.GetKind() == CWord::kConstant) {
            // All constants share one opcode and all other variables another. Whichever kind is
            // used first in definition order gets the lower number.
            if (constantOp < 0) {
                constantOp = q;
                markAndNumber("CONSTANT");
            }
            op = constantOp;
        } else {
            if (addressOp < 0) {
                addressOp = q;
                markAndNumber("ADDRESS");
            }
            op = addressOp;
        }
        // The address is the sum of the cells before it: used variables of 1, 2 and 4 cells start
        // at 0, 1 and 3, and s ends at 7.
        v.Generate(op, static_cast<std::int32_t>(s));
        s += v.GetCellCount();
        // The sum is 64 bits wide, so it cannot wrap before this test, and the casts to 32 bits
        // stay in range.
        if (s > INT32_MAX) s = INT32_MAX;
    }
    // Port addressing gets the first cell number after the variables. With no such variable in
    // use, ADDRESS still takes an opcode if there is a port, whether or not it is used.
    if (addressOp >= 0) {
        Ports.SetAddressing(addressOp, static_cast<std::uint32_t>(s));
    } else if (Ports.GetCount() > 0) {
        addressOp = q;
        markAndNumber("ADDRESS");
        Ports.SetAddressing(addressOp, static_cast<std::uint32_t>(s));
    }
    for (CStandartWord& w : standard_) {
        const std::string& n = w.GetName();
        // These names were dealt with above, and numbering them again would replace an opcode
        // already handed to variables or ports.
        if (w.GetUseCount() <= 0 || n == "QUIT" || n == "ADDRESS" || n == "CONSTANT" || n == "CALL" ||
            n == "RETURN" || n == "NOP")
            continue;
        w.Generate(q++, 0);
    }
    // Compiled last, when the opcodes and addresses of the words they use are settled.
    for (CMyWord& w : userWords_) w.Compile();
    // Here q is the count of opcodes, one more than the highest given out.
    return static_cast<std::int32_t>(Bits(static_cast<std::uint32_t>(q)));
}
