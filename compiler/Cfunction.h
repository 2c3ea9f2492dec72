#pragma once
// One function in ROM: the top-level code ("main") or one kept user word, as a list of word
// occurrences laid end to end from its start address.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/Ccommandforth.h"

class CFunction {
public:
    CFunction(std::string name, std::vector<CCommandForth> body);

    // index in range: that occurrence's size; at or past the end: 0; negative: the whole function.
    std::int32_t GetSize(std::int32_t index) const;
    const std::string& GetName() const { return name_; }
    std::int32_t GetWordCount() const { return static_cast<std::int32_t>(body_.size()); }
    std::int32_t GetCommandCount() const;
    // Places the occurrences from the address, resolves the jumps; returns the address after it.
    std::int32_t PlaceAt(std::int32_t address);
    std::int32_t GetAddress() const;
    bool ResolveCalls(const std::string& name, std::int32_t address);
    // Every JMP/JZ takes the address of the occurrence that carries its label. Each jump is
    // resolved once, from the label it held before: an address equal to a later label number
    // is never taken for that label. A jump whose label is attached nowhere keeps its number.
    void ResolveJumps();

    std::string GetWordText(std::int32_t index) const;
    std::int32_t GetWordPage(std::int32_t index) const;
    std::int32_t GetWordLine(std::int32_t index) const;
    std::int32_t GetWordUseLine(std::int32_t index) const;
    std::string GetWordListing(std::int32_t index, int digits) const;
    // The command that starts at the address; size 0 and false when none does.
    bool FindAddress(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                     std::int32_t& size) const;

    std::int32_t GetStartAddress() const { return start_; }
    const std::vector<CCommandForth>& GetBody() const { return body_; }

private:
    const CCommandForth* At(std::int32_t index) const;
    static std::uint64_t NameBit(const std::string& name);

    std::string name_;
    std::vector<CCommandForth> body_;
    std::int32_t start_ = 0;
    // The calls of the body by callee name, and a cheap filter over those names: the ROM asks
    // every placed function about every newly placed name.
    std::unordered_map<std::string, std::vector<std::int32_t>> calls_;
    std::uint64_t callMask_ = 0;
};
