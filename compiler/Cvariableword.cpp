/*
 * Holds a cell's initial values and its place in RAM; until Generate has run, GetCode gives an
 * empty occurrence.
 */
#include "compiler/Cvariableword.h"

#include <stdexcept>

CVariableWord::CVariableWord(std::string name, std::uint8_t kind, bool declared, std::int32_t count,
                             const std::vector<std::int64_t>& values)
    : CWord(std::move(name), kind), declared_(declared ? 1 : 0) {
    if (count <= 0) throw std::invalid_argument("cell count must be at least 1");
    // A constant has one value whatever the count. Missing values stay 0 and extra ones are
    // ignored: count 4 with {7, 8} gives 7, 8, 0, 0.
    const std::size_t n = kind == kConstant ? 1 : static_cast<std::size_t>(count);
    values_.assign(n, 0);
    for (std::size_t i = 0; i < n && i < values.size(); ++i) values_[i] = values[i];
}

void CVariableWord::Generate(std::int32_t opcode, std::int32_t operand) {
    ramAddress_ = operand;
    opcode_ = opcode;
    operand_ = operand;
    numbered_ = true;
}

CCommandForth CVariableWord::GetCode() const {
    if (!numbered_) return CCommandForth();
    return CCommandForth(name_, opcode_, operand_, kind_ == kConstant ? "CONSTANT" : "ADDRESS");
}

std::int32_t CVariableWord::PlaceAt(std::int32_t address) {
    ramAddress_ = address;
    return address + GetCellCount();
}

bool CVariableWord::GetInitialValue(std::int32_t address, std::int64_t& value) const {
    const std::uint32_t a = static_cast<std::uint32_t>(address);
    const std::uint32_t base = static_cast<std::uint32_t>(ramAddress_);
    // Testing a < base first keeps the unsigned difference from wrapping. With base 10 and 4
    // values, address 13 reads index 3 and 14 is refused, leaving value untouched.
    if (a < base || a - base >= values_.size()) return false;
    value = values_[a - base];
    return true;
}
