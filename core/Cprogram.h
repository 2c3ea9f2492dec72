#pragma once
// The linked program as the models and the VHDL writers take it: for each primitive whether
// the program uses it and its opcode, and the width of a data address. The link writes it,
// once the opcodes are numbered and the cells and ports placed; the ALU, the stacks, the
// control unit, the ports and their VHDL read it, so that nothing below the compiler has to
// ask the dictionary or the linker.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Primitives.h"

class CProgram {
public:
    struct SUse {
        std::int32_t useCount = 0;
        // The first opcode of the primitive's code; 0 while it has none (never numbered).
        std::int32_t opcode = 0;
        bool numbered = false;
    };
    // A used primitive and the opcode the control unit decodes it by.
    struct SCommand {
        EOp op;
        std::int32_t opcode;
    };

    // Nothing used, every opcode unnumbered, no data address.
    void Clear();
    void SetPrimitive(EOp op, std::int32_t useCount, std::int32_t opcode, bool numbered);
    void SetDataAddressBits(std::uint32_t bits) { dataAddressBits_ = bits; }

    const SUse& Of(EOp op) const { return primitives_[Index(op)]; }
    bool Uses(EOp op) const { return Of(op).useCount != 0; }
    // By name; false for a name that is no primitive.
    bool Uses(std::string_view name) const;
    // The primitive's opcode as a quoted VHDL bit string of the ROM's opcode width; for a
    // name that is no primitive the system's own complaint is written in its place.
    std::string OpcodeLiteral(std::string_view name) const;
    std::string OpcodeLiteral(EOp op) const;
    // The used and numbered primitives in the order of the primitive table.
    std::vector<SCommand> UsedCommands() const;
    // The name of the first used primitive that holds the opcode; "" when none does.
    std::string MnemonicOf(std::int32_t opcode) const;
    std::uint32_t GetDataAddressBits() const { return dataAddressBits_; }

private:
    static std::size_t Index(EOp op) {
        const auto i = static_cast<std::size_t>(op);
        return i < kNone ? i : kNone;
    }
    static constexpr std::size_t kNone = static_cast<std::size_t>(kOpCount);

    // One more than the primitives: EOp::None, never used.
    std::array<SUse, kNone + 1> primitives_{};
    std::uint32_t dataAddressBits_ = 0;
};

extern CProgram Program;
