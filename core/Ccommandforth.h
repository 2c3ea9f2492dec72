#pragma once
// One occurrence of a Forth word in the compiled program: the text the listing shows, the
// processor commands it stands for (in execution order), where it lies in ROM and which
// source position it came from.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Ccommand.h"

class CCommandForth {
public:
    CCommandForth() = default;
    // One one-word command; an empty mnemonic means the text.
    CCommandForth(std::string text, std::int32_t opcode, std::string mnemonic);
    // One two-word command; an empty mnemonic means the text.
    CCommandForth(std::string text, std::int32_t opcode, std::int32_t operand, std::string mnemonic);

    std::int32_t GetSize() const;
    std::int32_t GetCommandCount() const { return static_cast<std::int32_t>(commands_.size()); }
    std::int32_t GetFirstOpcode() const;
    bool HasOpcode(std::int32_t opcode) const;
    // Only an occurrence of exactly one command takes an operand.
    bool SetOperand(std::int32_t value);
    // The first command's labels become these; an occurrence without commands loses them.
    void AttachLabels(const std::vector<std::int32_t>& labels);
    // Appends the other's commands to this one's and returns a copy of the result.
    CCommandForth AppendCommands(const CCommandForth& other);
    // The same without the copy, for building long occurrences.
    void Append(const CCommandForth& other);
    // Lays the commands out from the address; returns the address after the last one.
    std::int32_t PlaceAt(std::int32_t address);
    std::int32_t GetAddress() const;
    // A call is recognised by its text "CALL <name>".
    bool ResolveCall(const std::string& name, std::int32_t address);
    bool ResolveJump(std::int32_t label, std::int32_t address);
    // Labels of the first command that carries any, and the occurrence's address.
    std::vector<std::int32_t> CollectLabels(std::int32_t& address) const;
    std::string GetListing(int digits) const;
    bool FindAddress(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                     std::int32_t& size) const;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    std::int32_t GetPage() const { return page_; }
    std::int32_t GetLine() const { return line_; }
    std::int32_t GetUseLine() const { return useLine_; }
    // Page and line of the source token; the use-site line is set to the same line.
    void SetSource(std::int32_t page, std::int32_t line) { page_ = page; line_ = line; useLine_ = line; }
    const CCommandList& GetCommands() const { return commands_; }
    CCommandList& Commands() { return commands_; }

private:
    std::string text_;
    CCommandList commands_;
    std::int32_t address_ = 0;
    std::int32_t page_ = 0;
    std::int32_t line_ = 0;
    std::int32_t useLine_ = 0;
};
