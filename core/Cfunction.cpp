/*
 * Lays a function's word occurrences out in ROM and turns symbolic targets into addresses. PlaceAt
 * first fixes every command's address and then runs ResolveJumps, which needs those addresses to
 * replace label numbers in jump operands. Calls are resolved separately, by name, through
 * ResolveCalls or ResolveCallAt. The per-word getters check the index and answer 0 or an empty
 * string when it is out of range.
 */
#include "core/Cfunction.h"

#include <unordered_map>

CFunction::CFunction(std::string name, const std::vector<CCommandForth>& body)
    : name_(std::move(name)), body_(body) {}

CFunction::CFunction(std::string name, CBody body) : name_(std::move(name)), body_(std::move(body)) {}

std::int32_t CFunction::GetSize(std::int32_t index) const {
    if (index < 0) return body_.TotalSize();
    return In(index) ? body_.WordSize(static_cast<std::size_t>(index)) : 0;
}

std::int32_t CFunction::PlaceAt(std::int32_t address) {
    start_ = address;
    address = body_.Place(address);
    ResolveJumps();
    return address;
}

std::int32_t CFunction::GetAddress() const { return body_.Empty() ? 0 : body_.Address(0); }

bool CFunction::ResolveCalls(const std::string& name, std::int32_t address) {
    for (std::size_t i = 0; i < body_.Size(); ++i) body_.ResolveCall(i, name, address);
    return true;
}

void CFunction::ResolveCallAt(std::int32_t index, std::string_view name, std::int32_t address) {
    if (In(index)) body_.ResolveCall(static_cast<std::size_t>(index), name, address);
}

void CFunction::ResolveJumps() {
    // label -> address of the first occurrence that carries it; an occurrence's labels are
    // those of its first labelled command, and its address that of its first command.
    std::unordered_map<std::int32_t, std::int32_t> target;
    std::vector<std::int32_t> addresses;  // of the commands, when any carries a label
    std::size_t occurrence = 0;
    std::size_t taken = body_.Size();  // the occurrence whose labels were taken last
    // The walk relies on k rising from call to call, so occurrence only moves forward. Empty
    // occurrences are stepped over: with firsts 0, 2, 2 and counts 2, 0, 3, command 3 belongs to
    // occurrence 2.
    body_.ForEachLabelled([&](std::size_t k, const std::int32_t* labels, std::size_t n) {
        while (k >= body_.First(occurrence) + static_cast<std::size_t>(body_.CommandCount(occurrence))) ++occurrence;
        if (taken == occurrence) return;
        taken = occurrence;
        // The address list is filled at the first label found, so a function without labels never
        // pays for it.
        if (addresses.empty())
            body_.ForEachAddress([&](const CBody::SCommand&, std::int32_t a) { addresses.push_back(a); });
        const std::int32_t address =
            body_.CommandCount(occurrence) != 0 ? addresses[body_.First(occurrence)] : 0;
        // emplace does not overwrite, so a label carried by two occurrences keeps the address of
        // the earlier one.
        for (std::size_t j = 0; j < n; ++j) target.emplace(labels[j], address);
    });
    if (target.empty()) return;
    for (CBody::SCommand& c : body_.Commands()) {
        const std::string& m = CBody::Mnemonic(c);
        if (m != "JMP" && m != "JZ") continue;
        // The operand is looked up once and then overwritten, so from here on it holds an address
        // and no longer a label number.
        auto it = target.find(c.operand);
        if (it != target.end()) c.operand = it->second;
    }
}

std::string CFunction::GetWordText(std::int32_t index) const {
    return In(index) ? std::string(body_.Text(static_cast<std::size_t>(index))) : std::string();
}

std::int32_t CFunction::GetWordPage(std::int32_t index) const {
    return In(index) ? body_.Page(static_cast<std::size_t>(index)) : 0;
}

std::int32_t CFunction::GetWordLine(std::int32_t index) const {
    return In(index) ? body_.Line(static_cast<std::size_t>(index)) : 0;
}

std::string CFunction::GetWordListing(std::int32_t index, int digits) const {
    return In(index) ? body_.Listing(static_cast<std::size_t>(index), digits) : std::string();
}

bool CFunction::FindAddress(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                            std::int32_t& size) const {
    bool found = false;
    // The visitor cannot report a hit by its return value, so found makes the later calls do
    // nothing and keeps the first match. Without a match opcode and operand stay as the caller
    // left them.
    body_.ForEachAddress([&](const CBody::SCommand& c, std::int32_t a) {
        if (found || a != address) return;
        opcode = body_.Opcode(c);
        operand = c.operand;
        size = c.size;
        found = true;
    });
    if (!found) size = 0;
    return found;
}
