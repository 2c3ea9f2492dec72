#pragma once
// The linker: turns a compiled program into the program image and the processor's
// dimensions: marks what "main" and the interrupt handlers reach, has the opcodes numbered,
// places the words in ROM and the cells in RAM, drops the unused interrupt-enable ports,
// sets every width, chains the frequency dividers, and reports into the message pane.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCommandString;
class CMyWord;
class COptions;
namespace ui {
class Lines;
}

class CLinker {
public:
    CLinker();
    ~CLinker();
    CLinker(const CLinker&) = delete;
    CLinker& operator=(const CLinker&) = delete;

    void SetErrorOutput(ui::Lines* output) { output_ = output; }

    // Empties the linker's lists and the models the link fills (the program's description,
    // ALU words, ROM, RAM, both stacks, the port list). The widths stay.
    void Clear();
    void SetMainTokens(const std::vector<CCommandString>& tokens);
    void SetMainTokens(std::vector<CCommandString>&& tokens);
    const std::vector<CCommandString>& GetMainTokens() const;

    // The whole link; true when the ROM holds at least 2 words.
    bool Link(const COptions& options);

    std::uint32_t GetDataAddressBits() const { return dataAddressBits_; }
    std::uint32_t GetOpcodeWidth() const { return opcodeBits_; }
    std::uint32_t GetOperandWidth() const { return operandBits_; }

    // The link's steps that have names of their own.
    void MarkHandlersUsed();
    // What the models and the VHDL writers take of the link: the primitives' use and opcodes,
    // the data-address width (Program).
    void DescribeProgram();
    void PlaceWords();
    void PlaceCells();
    void BuildRom();
    void DropUnusedIrqPorts();
    bool Report();

private:
    void Write(std::string_view line);
    void MakeMain();

    ui::Lines* output_ = nullptr;
    std::vector<CCommandString> mainTokens_;
    std::unique_ptr<CMyWord> main_;
    std::vector<CMyWord*> romWords_;
    bool placed_ = false;  // the words are in the ROM: the compile is used up
    std::uint32_t opcodeBits_ = 0;
    std::uint32_t operandBits_ = 0;
    std::uint32_t dataAddressBits_ = 0;
};

extern CLinker Linker;
