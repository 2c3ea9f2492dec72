#pragma once
// The dictionary's words: the base CWord and the primitive CStandartWord. Words are stored by
// value in the dictionary's lists and copied freely (the ALU and the control unit get copies
// of the primitives after the link).
#include <cstdint>
#include <memory>
#include <string>

#include "core/Ccommandforth.h"

class CWord {
public:
    enum : std::uint8_t { kPrimitive = 0, kUserWord = 1, kConstant = 2, kVariable = 3 };

    virtual ~CWord() = default;

    // Exact, byte-by-byte comparison (case-sensitive); never depends on visibility.
    virtual bool Matches(const std::string& name) const;
    // Raises the use count by one.
    virtual CWord& MarkUsed();
    // The reference code becomes one two-word command named like the word.
    virtual void Generate(std::int32_t opcode, std::int32_t operand);
    // A copy of the reference code; empty until the word is numbered.
    virtual CCommandForth GetCode() const;

    const std::string& GetName() const { return name_; }
    std::uint8_t GetKind() const { return kind_; }
    std::int32_t GetUseCount() const { return useCount_; }

protected:
    CWord(std::string name, std::uint8_t kind) : kind_(kind), name_(std::move(name)) {}
    CWord(const CWord& other);
    CWord& operator=(const CWord& other);
    CWord(CWord&&) noexcept = default;
    CWord& operator=(CWord&&) noexcept = default;

    std::uint8_t kind_;
    std::int32_t useCount_ = 0;
    std::string name_;
    // Null until the word is numbered: a user word never is, and a big program has many.
    std::unique_ptr<CCommandForth> code_;
};

// A processor primitive. Hidden ones (ADDRESS, CONSTANT, JMP, JZ, CALL, RETURN, NOP) are
// found only by the system's own lookups, never by source text.
class CStandartWord : public CWord {
public:
    CStandartWord(std::string name, std::int32_t size, bool visible);

    // Size 1: one one-word command, the operand dropped; size 2: one two-word command.
    void Generate(std::int32_t opcode, std::int32_t operand) override;
    bool MatchesVisible(const std::string& name, bool force) const;
    // The first command of the reference code has the opcode; no command never matches.
    bool HasOpcode(std::int32_t opcode) const { return code_ && code_->HasOpcode(opcode); }

    std::int32_t GetSize() const { return size_; }
    bool IsVisible() const { return visible_ != 0; }

private:
    std::int32_t size_;
    std::uint8_t visible_;
};
