#include "core/Cfunction.h"

#include <unordered_map>

CFunction::CFunction(std::string name, std::vector<CCommandForth> body)
    : name_(std::move(name)), body_(std::move(body)) {}

const CCommandForth* CFunction::At(std::int32_t index) const {
    if (index < 0 || index >= GetWordCount()) return nullptr;
    return &body_[static_cast<std::size_t>(index)];
}

std::int32_t CFunction::GetSize(std::int32_t index) const {
    if (index < 0) {
        std::int32_t n = 0;
        for (const CCommandForth& w : body_) n += w.GetSize();
        return n;
    }
    const CCommandForth* w = At(index);
    return w ? w->GetSize() : 0;
}

std::int32_t CFunction::GetCommandCount() const {
    std::int32_t n = 0;
    for (const CCommandForth& w : body_) n += w.GetCommandCount();
    return n;
}

std::int32_t CFunction::PlaceAt(std::int32_t address) {
    start_ = address;
    for (CCommandForth& w : body_) address = w.PlaceAt(address);
    ResolveJumps();
    return address;
}

std::int32_t CFunction::GetAddress() const {
    return body_.empty() ? 0 : body_.front().GetAddress();
}

bool CFunction::ResolveCalls(const std::string& name, std::int32_t address) {
    for (CCommandForth& w : body_) w.ResolveCall(name, address);
    return true;
}

void CFunction::ResolveCallAt(std::int32_t index, const std::string& name, std::int32_t address) {
    if (index >= 0 && index < GetWordCount()) body_[static_cast<std::size_t>(index)].ResolveCall(name, address);
}

void CFunction::ResolveJumps() {
    // label -> address of the first occurrence that carries it
    std::unordered_map<std::int32_t, std::int32_t> target;
    for (const CCommandForth& w : body_) {
        std::int32_t addr = 0;
        for (std::int32_t label : w.CollectLabels(addr)) target.emplace(label, addr);
    }
    if (target.empty()) return;
    for (CCommandForth& w : body_)
        for (CCommand& c : w.Commands()) {
            if (c.GetMnemonic() != "JMP" && c.GetMnemonic() != "JZ") continue;
            auto it = target.find(c.GetOperand());
            if (it != target.end()) c.ResolveJump(it->first, it->second);
        }
}

std::string CFunction::GetWordText(std::int32_t index) const {
    const CCommandForth* w = At(index);
    return w ? w->GetText() : std::string();
}

std::int32_t CFunction::GetWordLine(std::int32_t index) const {
    const CCommandForth* w = At(index);
    return w ? w->GetLine() : 0;
}

std::string CFunction::GetWordListing(std::int32_t index, int digits) const {
    const CCommandForth* w = At(index);
    return w ? w->GetListing(digits) : std::string();
}

bool CFunction::FindAddress(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                            std::int32_t& size) const {
    for (const CCommandForth& w : body_)
        if (w.FindAddress(address, opcode, operand, size)) return true;
    size = 0;
    return false;
}
