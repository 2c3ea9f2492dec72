#pragma once
// One processor command. A command takes one ROM word, or two when it carries an operand
// (ADDRESS, CONSTANT, JMP, JZ, CALL). Until placement a jump's operand holds a label number
// and a call's operand 0; placement turns both into ROM addresses.
#include <cstdint>
#include <string>
#include <vector>

class CCommand {
public:
    CCommand(std::string mnemonic, std::int32_t opcode);                        // one word
    CCommand(std::string mnemonic, std::int32_t opcode, std::int32_t operand);  // two words

    // Only a two-word command takes an operand.
    bool SetOperand(std::int32_t value);
    bool ResolveCall(std::int32_t address);
    // The operand is taken for a label only when it still equals it.
    bool ResolveJump(std::int32_t label, std::int32_t address);
    // Mnemonic, and for a two-word command a blank and the operand in upper-case hexadecimal,
    // padded with zeros to at least the given digits (negative: its 32-bit two's complement).
    std::string GetText(int digits) const;
    bool MatchAddress(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                      std::int32_t& size) const;
    bool HasOpcode(std::int32_t opcode) const { return opcode_ == opcode; }

    const std::string& GetMnemonic() const { return mnemonic_; }
    std::int32_t GetSize() const { return size_; }
    std::int32_t GetOpcode() const { return opcode_; }
    std::int32_t GetOperand() const { return operand_; }
    std::int32_t GetAddress() const { return address_; }
    void SetAddress(std::int32_t address) { address_ = address; }
    const std::vector<std::int32_t>& GetLabels() const { return labels_; }
    void SetLabels(std::vector<std::int32_t> labels) { labels_ = std::move(labels); }

private:
    std::string mnemonic_;
    std::int32_t size_;
    std::int32_t opcode_;
    std::int32_t operand_;
    std::int32_t address_ = 0;
    std::vector<std::int32_t> labels_;
};
