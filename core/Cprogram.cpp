/*
 * Keeps a table of the primitives, indexed by EOp, with use count and opcode, and answers queries
 * about it. The queries by name turn the name into an EOp and go on to the queries by EOp. Clear
 * must come before a new program is entered, or uses from the previous one remain.
 */
#include "core/Cprogram.h"

#include "core/Crom.h"
#include "ui/Cp1251.h"

CProgram Program;

void CProgram::Clear() {
    primitives_.fill(SUse{});
    dataAddressBits_ = 0;
}

void CProgram::SetPrimitive(EOp op, std::int32_t useCount, std::int32_t opcode, bool numbered) {
    const std::size_t i = Index(op);
    // The extra slot for EOp::None is never written, so Uses stays false for unknown names.
    if (i == kNone) return;
    primitives_[i] = {useCount, opcode, numbered};
}

bool CProgram::Uses(std::string_view name) const { return Uses(OpFromName(name)); }

std::string CProgram::OpcodeLiteral(std::string_view name) const { return OpcodeLiteral(OpFromName(name)); }

std::string CProgram::OpcodeLiteral(EOp op) const {
    if (op == EOp::None) return " ошибка программы (извините..)"_cp;
    const auto v = static_cast<std::uint32_t>(Of(op).opcode);
    std::uint32_t k = Rom.GetOpcodeWidth();
    // Shifting a 32-bit value by 32 or more is undefined, hence the limit. Bits go out highest
    // first: opcode 5 at width 4 becomes "0101".
    if (k > 32) k = 32;
    std::string s = "\"";
    for (std::uint32_t i = k; i-- > 0;) s += ((v >> i) & 1u) ? '1' : '0';
    s += '"';
    return s;
}

std::vector<CProgram::SCommand> CProgram::UsedCommands() const {
    std::vector<SCommand> used;
    for (std::size_t i = 0; i < kNone; ++i)
        if (primitives_[i].useCount != 0 && primitives_[i].numbered)
            used.push_back({static_cast<EOp>(i), primitives_[i].opcode});
    return used;
}

std::string CProgram::MnemonicOf(std::int32_t opcode) const {
    for (std::size_t i = 0; i < kNone; ++i) {
        const SUse& p = primitives_[i];
        if (p.useCount != 0 && p.numbered && p.opcode == opcode) return OpName(static_cast<EOp>(i));
    }
    return {};
}
