#pragma once
// The control unit: one Step is one clock of the modelled processor and runs one whole
// command: divider tick, fetch, decode (an accepted interrupt becomes a CALL of its handler,
// a taken JZ becomes JMP), bus read, ALU, return stack, data stack, next address, store.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Calu.h"
#include "core/Crom.h"

class CStandartWord;
namespace ui {
class Lines;
}

class CYY {
public:
    CYY();
    ~CYY();
    CYY(const CYY&) = delete;
    CYY& operator=(const CYY&) = delete;

    // The used primitives (use count not 0), in the given order, with their opcodes.
    void SetCommands(std::vector<CStandartWord> words);
    std::int32_t GetCommandCount() const;
    const std::vector<CStandartWord>& GetCommands() const;
    // Name of the first used word holding the opcode; "" when none does.
    std::string MnemonicOf(std::int32_t opcode) const;

    std::uint32_t GetAddress() const { return address_; }
    void SetAddress(std::uint32_t address) { address_ = address; }  // tests and tools
    // Address 0; return and data stack, ports, UARTs and timers reset (RAM and interrupts not).
    void Reset();

    // One clock; false when no command starts at the command address (only the divider
    // tick has happened then).
    bool Step();
    // The effective mnemonic of the command at the command address ("" when none starts
    // there). With commit off nothing but the decode fields changes (the run thread's look).
    std::string Decode(bool commit);

    // The step's parts, in the order Step runs them.
    void ReadBus();
    void UpdateReturnStack();
    void UpdateDataStack();
    void NextAddress();
    void Store();

    // What the last decode found.
    EOp GetEffectiveOp() const { return effective_; }
    const std::string& GetEffectiveMnemonic() const { return OpName(effective_); }
    const std::string& GetDecodedMnemonic() const { return OpName(decoded_); }
    std::int32_t GetOpcode() const { return opcode_; }
    std::int32_t GetOperand() const { return operand_; }
    std::int32_t GetAcceptedInterrupt() const { return accepted_; }
    // Whether the last Step entered an interrupt handler instead of running its command. Unlike
    // the accepted interrupt, a look-ahead decode leaves it alone.
    bool InterruptEntered() const { return entered_; }

    // ---- VHDL emitters and text helper (written in CyyVhdl.cpp) ----------------------------
    // The opcode of the named primitive as a quoted binary literal of the opcode width.
    static std::string CodeLiteral(const std::string& name);
    void WriteVhdlDeclarations(ui::Lines& memo);
    void WriteVhdlBody(ui::Lines& memo);

private:
    // Decode from an already fetched command (fetched == nullptr: none starts there).
    EOp DecodeFetched(const CROM::SFetched* fetched, bool commit);
    EOp OpOf(std::int32_t opcode) const {
        return opcode >= 0 && static_cast<std::size_t>(opcode) < opOfOpcode_.size()
                   ? opOfOpcode_[static_cast<std::size_t>(opcode)]
                   : EOp::None;
    }

    std::vector<CStandartWord> words_;
    std::vector<EOp> opOfOpcode_;  // by opcode: what MnemonicOf names, as an EOp
    std::uint32_t address_ = 0;
    EOp effective_ = EOp::None;
    EOp decoded_ = EOp::None;
    std::int32_t opcode_ = 0;
    std::int32_t operand_ = 0;
    std::uint32_t bus_ = 0;
    std::uint32_t aluResult_ = 0;
    std::int32_t accepted_ = 0;
    bool entered_ = false;
};

extern CYY Yy;
