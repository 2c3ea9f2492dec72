#pragma once
// A RAM cell: a variable of one or more cells, or a constant (one cell read from RAM), either
// declared in the RAM table or made for a number spelled in the source.
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/Cword.h"

class CVariableWord : public CWord {
public:
    // count <= 0 throws std::invalid_argument (callers rule it out). A constant keeps only
    // values[0]; any other kind takes count values. Missing values (an empty list, or one
    // shorter than count) are 0.
    CVariableWord(std::string name, std::uint8_t kind, bool declared, std::int32_t count,
                  const std::vector<std::int64_t>& values = {});

    // The RAM address becomes the operand; the code pushes CONSTANT or ADDRESS with it.
    void Generate(std::int32_t opcode, std::int32_t operand) override;
    // Made from the opcode and the address when asked for: a program has thousands of cells.
    CCommandForth GetCode() const override;
    // Returns address + cell count.
    std::int32_t PlaceAt(std::int32_t address);
    // The value as written (number_text::ReadInteger); the RAM makes the data word of it.
    bool GetInitialValue(std::int32_t address, std::int64_t& value) const;
    std::int32_t GetCellCount() const { return static_cast<std::int32_t>(values_.size()); }
    std::int32_t GetRamAddress() const { return ramAddress_; }
    bool IsDeclared() const { return declared_ != 0; }
    const std::vector<std::int64_t>& GetValues() const { return values_; }

private:
    std::vector<std::int64_t> values_;
    std::uint8_t declared_;
    bool numbered_ = false;
    std::int32_t opcode_ = 0;
    std::int32_t operand_ = 0;  // the code's, as Generate gave it
    std::int32_t ramAddress_ = 0;
};
