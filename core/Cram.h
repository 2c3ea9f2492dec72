#pragma once
// The data memory: the used RAM cells and constants from data address 0, their initial and
// current images, the RAM word width, and the debugger's RAM table. Addresses at or beyond
// the cell count are no RAM: they read 0 and ignore stores (the ports live there).
// Also the block-RAM geometry, the component registry and the VHDL text helpers that the
// ROM's and every other emitter share.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Calu.h"
#include "core/VhdlText.h"

class CRAMView;
namespace ui {
class Grid;
class Lines;
}  // namespace ui

// A placed RAM cell as the link hands it over: a variable of one or more cells, or a constant
// (one cell), with its initial values as written (the RAM makes the data words of them).
struct SRamCell {
    std::string name;
    bool constant = false;
    std::vector<std::int64_t> values;  // one per cell
    std::int32_t address = 0;          // set when it is placed
    std::int32_t GetCellCount() const { return static_cast<std::int32_t>(values.size()); }
};

class CRAM {
public:
    CRAM();
    ~CRAM();
    CRAM(const CRAM&) = delete;
    CRAM& operator=(const CRAM&) = delete;

    // Empties the cells, both images and the component registry; keeps the width, the radix,
    // the block split, the INIT strings and the grid.
    void Clear();
    void AddCell(SRamCell cell);  // at the next free address
    void Reserve(std::size_t cells) { cells_.reserve(cells); }
    void BuildImage();                      // appends both images from the placed cells
    std::uint32_t GetCellCount() const { return cellCount_; }
    void SetDataWidth(std::uint32_t width) { width_ = width; }
    std::uint32_t GetDataWidth() const { return width_; }
    std::uint32_t GetAddressBits() const;
    const std::vector<SRamCell>& GetCells() const { return cells_; }
    const std::vector<std::uint32_t>& GetImage() const { return current_; }
    const std::vector<std::uint32_t>& GetInitialImage() const { return initial_; }

    bool TryReadCell(std::uint32_t address, std::uint32_t& value) const {
        value = 0;
        if (address >= current_.size()) return false;
        value = current_[address];
        return true;
    }
    std::uint32_t ReadCell(std::uint32_t address) const {
        return address < current_.size() ? current_[address] : 0u;
    }
    // Stores the low W bits; a store into a constant is reported in a box and done all the
    // same. The refresh is asked for only on the main thread (the step passes false).
    void WriteCell(std::uint32_t address, std::uint32_t value, bool refresh = true) {
        if (address >= current_.size()) return;
        if (constant_[address]) WarnConstant(address);
        current_[address] = Alu.Mask(value);
        if (refresh) RefreshGrid(0);
    }
    // A cell of the image that is no constant's: WritePlainCell(a, v) is WriteCell(a, v, false).
    bool IsPlainCell(std::uint32_t address) const { return address < current_.size() && !constant_[address]; }
    void WritePlainCell(std::uint32_t address, std::uint32_t value) { current_[address] = Alu.Mask(value); }
    void Reset(bool refresh = true);  // current image := initial image
    std::string GetCellName(std::uint32_t address) const;

    // The table (core/CramView.h): names bound now, values drawn as the last refresh took them.
    void ShowInGrid(ui::Grid* grid);
    void RefreshGrid(std::int32_t radix);
    std::int32_t GetRadix() const { return radix_; }
    // 10 or 16 becomes the view's radix, any other value keeps it; nothing is drawn (a clock
    // may be running: the next refresh draws in it).
    void SetRadix(std::int32_t radix) {
        if (radix == 10 || radix == 16) radix_ = radix;
    }

    // ---- Block RAMs, registry and VHDL (written in CramVhdl.cpp) --------------------------
    std::uint32_t GetBlockDepth(std::int32_t portWidth) const;
    std::uint32_t GetBlockAddressBits(std::int32_t portWidth) const;
    void ChooseBlockWidthsRamb16();
    void ChooseBlockWidthsRamb4();
    void ChooseBlockWidthsSpartan6();
    void BuildInitStrings();
    void RegisterComponent(const std::string& key);
    bool IsComponentRegistered(const std::string& key) const;
    void WriteVhdlDeclarations(ui::Lines& memo);
    void WriteVhdlBody(ui::Lines& memo);
    void WriteSpartan2Blocks(ui::Lines& memo);
    void WriteSpartan3Blocks(ui::Lines& memo);
    void WriteSpartan6Blocks(ui::Lines& memo);

private:
    // Index of the placed cell that holds the address, -1 for none.
    std::int32_t OwnerOf(std::uint32_t address) const;
    void WarnConstant(std::uint32_t address) const;

    std::vector<SRamCell> cells_;
    std::vector<std::uint32_t> initial_;
    std::vector<std::uint32_t> current_;
    std::vector<std::int32_t> owner_;     // by address: index into cells_
    std::vector<std::uint8_t> constant_;  // by address: a constant's cell, whose store is reported
    std::uint32_t cellCount_ = 0;
    std::uint32_t width_ = 0;
    std::int32_t radix_ = 16;
    ui::Grid* grid_ = nullptr;
    std::shared_ptr<CRAMView> view_;  // what grid_ shows

    // ---- VHDL state (used by CramVhdl.cpp) ------------------------------------------------
    std::uint32_t wLow_ = 0;
    std::uint32_t wHigh_ = 0;
    std::uint32_t nLow_ = 0;
    std::uint32_t nHigh_ = 0;
    // The INIT lines per part (0 low, 1 high), made as the blocks are written.
    vhdl::InitLines initLines_[2];
    std::vector<std::string> componentKeys_;
};

extern CRAM Ram;
