/*
 * Gives dictionary words their name match, use count and reference code. A word starts without
 * code; Generate builds it from the opcode and replaces any earlier one, and GetCode hands out a
 * copy, so callers cannot alter the word's own.
 */
#include "compiler/Cword.h"

// The command is cloned because a unique_ptr cannot be shared: numbering the copy later leaves the
// original's code as it was, and a null code stays null.
CWord::CWord(const CWord& o)
    : kind_(o.kind_),
      useCount_(o.useCount_),
      name_(o.name_),
      code_(o.code_ ? std::make_unique<CCommandForth>(*o.code_) : nullptr) {}

CWord& CWord::operator=(const CWord& o) {
    if (this != &o) {
        kind_ = o.kind_;
        useCount_ = o.useCount_;
        name_ = o.name_;
        code_ = o.code_ ? std::make_unique<CCommandForth>(*o.code_) : nullptr;
    }
    return *this;
}

bool CWord::Matches(const std::string& name) const { return name == name_; }

CWord& CWord::MarkUsed() {
    ++useCount_;
    return *this;
}

void CWord::Generate(std::int32_t opcode, std::int32_t operand) {
    code_ = std::make_unique<CCommandForth>(name_, opcode, operand, name_);
}

CCommandForth CWord::GetCode() const { return code_ ? *code_ : CCommandForth(); }

CStandartWord::CStandartWord(std::string name, std::int32_t size, bool visible)
    : CWord(std::move(name), kPrimitive), size_(size), visible_(visible ? 1 : 0) {}

void CStandartWord::Generate(std::int32_t opcode, std::int32_t operand) {
    if (size_ > 1)
        code_ = std::make_unique<CCommandForth>(name_, opcode, operand, name_);
    else
        code_ = std::make_unique<CCommandForth>(name_, opcode, name_);
}

bool CStandartWord::MatchesVisible(const std::string& name, bool force) const {
    if (!force && !visible_) return false;
    return Matches(name);
}
