/*
 * Holds one command's mnemonic, opcode and operand, patches the operand once ROM addresses are
 * known, and renders or looks up the result.
 */
#include "compiler/Ccommand.h"

#include <cstdio>

CCommand::CCommand(std::string mnemonic, std::int32_t opcode)
    : mnemonic_(std::move(mnemonic)), size_(1), opcode_(opcode), operand_(0) {}

CCommand::CCommand(std::string mnemonic, std::int32_t opcode, std::int32_t operand)
    : mnemonic_(std::move(mnemonic)), size_(2), opcode_(opcode), operand_(operand) {}

bool CCommand::SetOperand(std::int32_t value) {
    if (size_ < 2) return false;
    operand_ = value;
    return true;
}

// Unlike ResolveJump, this checks no old operand, so a repeated call overwrites the address.
bool CCommand::ResolveCall(std::int32_t address) {
    if (mnemonic_ != "CALL") return false;
    operand_ = address;
    return true;
}

bool CCommand::ResolveJump(std::int32_t label, std::int32_t address) {
    // After a match the operand is an address, so a later label with the same number would match
    // again.
    if ((mnemonic_ != "JMP" && mnemonic_ != "JZ") || operand_ != label) return false;
    operand_ = address;
    return true;
}

std::string CCommand::GetText(int digits) const {
    if (size_ < 2) return mnemonic_;
    // A negative width would make printf left-justify; 16 digits fit the buffer. With 4 digits,
    // operand 10 prints as 000A.
    if (digits < 0) digits = 0;
    if (digits > 16) digits = 16;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(static_cast<std::uint32_t>(operand_)));
    return mnemonic_ + " " + buf;
}

bool CCommand::MatchAddress(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                            std::int32_t& size) const {
    // On a mismatch the three outputs keep their old values.
    if (address_ != address) return false;
    opcode = opcode_;
    operand = operand_;
    size = size_;
    return true;
}
