/*
 * Keeps the processor commands of one word occurrence together and passes size, layout, label and
 * address work on to them. PlaceAt gives the commands consecutive addresses, which GetAddress,
 * CollectLabels and FindAddress then report. ResolveCall and ResolveJump hand target addresses
 * down to the commands. An occurrence without commands is valid: its size and address are 0.
 */
#include "core/Ccommandforth.h"

CCommandForth::CCommandForth(std::string text, std::int32_t opcode, std::string mnemonic)
    : text_(std::move(text)) {
    commands_.emplace_back(mnemonic.empty() ? text_ : std::move(mnemonic), opcode);
}

CCommandForth::CCommandForth(std::string text, std::int32_t opcode, std::int32_t operand,
                             std::string mnemonic)
    : text_(std::move(text)) {
    commands_.emplace_back(mnemonic.empty() ? text_ : std::move(mnemonic), opcode, operand);
}

std::int32_t CCommandForth::GetSize() const {
    std::int32_t n = 0;
    for (const CCommand& c : commands_) n += c.GetSize();
    return n;
}

std::int32_t CCommandForth::GetFirstOpcode() const {
    return commands_.empty() ? 0 : commands_.front().GetOpcode();
}

bool CCommandForth::HasOpcode(std::int32_t opcode) const {
    return !commands_.empty() && commands_.front().HasOpcode(opcode);
}

bool CCommandForth::SetOperand(std::int32_t value) {
    if (commands_.size() != 1) return false;
    return commands_.front().SetOperand(value);
}

void CCommandForth::AttachLabels(const std::vector<std::int32_t>& labels) {
    if (!commands_.empty()) commands_.front().SetLabels(labels);
}

CCommandForth CCommandForth::AppendCommands(const CCommandForth& other) {
    Append(other);
    return *this;
}

void CCommandForth::Append(const CCommandForth& other) {
    commands_.Append(other.commands_.begin(), other.commands_.end());
}

// Each command starts where the one before it ends: sizes 1, 2 and 1 placed at 10 get the
// addresses 10, 11 and 13, and 14 is returned as the start of whatever follows.
std::int32_t CCommandForth::PlaceAt(std::int32_t address) {
    address_ = address;
    for (CCommand& c : commands_) {
        c.SetAddress(address);
        address += c.GetSize();
    }
    return address;
}

std::int32_t CCommandForth::GetAddress() const {
    return commands_.empty() ? 0 : commands_.front().GetAddress();
}

bool CCommandForth::ResolveCall(const std::string& name, std::int32_t address) {
    // The 5 is the length of "CALL ": for the name DUP the text must be the 8 characters "CALL
    // DUP". Testing the length first also keeps the compare at position 5 inside the string.
    if (commands_.empty() || text_.size() != name.size() + 5 || text_.compare(0, 5, "CALL ") != 0 ||
        text_.compare(5, std::string::npos, name) != 0)
        return false;
    commands_.front().ResolveCall(address);
    return true;
}

bool CCommandForth::ResolveJump(std::int32_t label, std::int32_t address) {
    if (commands_.empty()) return false;
    for (CCommand& c : commands_) c.ResolveJump(label, address);
    // True says only that there were commands to ask, not that one of them carried the label.
    return true;
}

std::vector<std::int32_t> CCommandForth::CollectLabels(std::int32_t& address) const {
    for (const CCommand& c : commands_)
        if (!c.GetLabels().empty()) {
            // The address is written only on a hit; without labels the caller's value stays.
            address = GetAddress();
            return c.GetLabels();
        }
    return {};
}

std::string CCommandForth::GetListing(int digits) const {
    std::string s;
    for (const CCommand& c : commands_) {
        s += c.GetText(digits);
        s += ' ';
    }
    return s;
}

bool CCommandForth::FindAddress(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                                std::int32_t& size) const {
    for (const CCommand& c : commands_)
        if (c.MatchAddress(address, opcode, operand, size)) return true;
    return false;
}
