#pragma once
// One function in ROM: the top-level code ("main") or one kept user word, as a list of word
// occurrences laid end to end from its start address.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/Cbody.h"
#include "core/Ccommandforth.h"

class CFunction {
public:
    CFunction(std::string name, const std::vector<CCommandForth>& body);
    CFunction(std::string name, std::initializer_list<CCommandForth> body)
        : CFunction(std::move(name), std::vector<CCommandForth>(body)) {}
    CFunction(std::string name, CBody body);

    // index in range: that occurrence's size; at or past the end: 0; negative: the whole function.
    std::int32_t GetSize(std::int32_t index) const;
    const std::string& GetName() const { return name_; }
    std::int32_t GetWordCount() const { return static_cast<std::int32_t>(body_.Size()); }
    std::int32_t GetCommandCount() const { return static_cast<std::int32_t>(body_.Commands().size()); }
    // Places the occurrences from the address, resolves the jumps; returns the address after it.
    std::int32_t PlaceAt(std::int32_t address);
    std::int32_t GetAddress() const;
    bool ResolveCalls(const std::string& name, std::int32_t address);
    // The same for the one occurrence at the index, for a caller that already knows where
    // its calls are.
    void ResolveCallAt(std::int32_t index, std::string_view name, std::int32_t address);
    // Every JMP/JZ takes the address of the occurrence that carries its label. Each jump is
    // resolved once, from the label number it carried before: an address equal to a later label number
    // is never taken for that label. A jump whose label is attached nowhere keeps its number.
    void ResolveJumps();

    std::string GetWordText(std::int32_t index) const;
    std::int32_t GetWordPage(std::int32_t index) const;
    std::int32_t GetWordLine(std::int32_t index) const;
    std::int32_t GetWordUseLine(std::int32_t index) const { return GetWordLine(index); }
    std::string GetWordListing(std::int32_t index, int digits) const;
    // The command that starts at the address; size 0 and false when none does.
    bool FindAddress(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                     std::int32_t& size) const;

    std::int32_t GetStartAddress() const { return start_; }
    // Copies of the occurrences, each a value of its own.
    std::vector<CCommandForth> GetBody() const { return body_.Words(); }
    const CBody& Body() const { return body_; }

private:
    bool In(std::int32_t index) const { return index >= 0 && index < GetWordCount(); }

    std::string name_;
    CBody body_;
    std::int32_t start_ = 0;
};
