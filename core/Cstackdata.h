#pragma once
// The two hardware stacks of the processor as clock-level models. A full stack loses its
// bottom cell, an emptied one fills with zeros; values are cut to the stack's width.
#include <array>
#include <cstdint>
#include <string>

#include "core/Calu.h"

namespace ui {
class Grid;
class Lines;
}  // namespace ui

class CStackData {
public:
    enum { kCells = 100, kMinDepth = 4 };

    void Clear();                     // all cells 0; the view is left alone
    void Reset(bool refresh = true);  // all cells 0, then the view is redrawn when asked

    // Applies one executed command (the decoded name, so a taken JZ still pops its flag).
    void Step(const std::string& name, std::uint32_t aluResult, std::uint32_t operand,
              std::uint32_t returnTop, std::uint32_t bus, bool refresh);
    void Step(EOp op, std::uint32_t aluResult, std::uint32_t operand, std::uint32_t returnTop,
              std::uint32_t bus, bool refresh);

    std::uint32_t GetTop() const { return cells_[0]; }
    std::uint32_t GetSecond() const { return cells_[1]; }
    std::uint32_t GetSavedTop() const { return savedTop_; }
    std::uint32_t GetSavedSecond() const { return savedSecond_; }
    std::uint32_t GetCell(std::int32_t index) const;  // 0 outside 0 .. 99

    // Depth is kept within 4 to 100, the range the options allow.
    void SetDepth(std::int32_t depth);
    std::int32_t GetDepth() const { return depth_; }
    void SetWidth(std::int32_t width);
    std::int32_t GetWidth() const { return width_; }
    std::uint32_t Mask(std::uint32_t value) const { return value & mask_; }

    void ShowInGrid(ui::Grid* grid);
    void RefreshGrid(std::int32_t radix);
    std::int32_t GetRadix() const { return radix_; }
    // 10 or 16 becomes the view's radix, any other value keeps it; nothing is drawn (a clock
    // may be running: the next refresh draws in it).
    void SetRadix(std::int32_t radix) {
        if (radix == 10 || radix == 16) radix_ = radix;
    }

    // ---- VHDL emitters (written in CstackVhdl.cpp) ----------------------------------------
    void WriteVhdlDeclarations(ui::Lines& memo);
    void WriteVhdlBody(ui::Lines& memo);

private:
    std::array<std::uint32_t, kCells> cells_{};
    std::uint32_t savedTop_ = 0;
    std::uint32_t savedSecond_ = 0;
    std::int32_t depth_ = 8;
    std::int32_t width_ = 0;
    std::uint32_t mask_ = 0xFFFFFFFFu;
    std::int32_t radix_ = 16;
    ui::Grid* grid_ = nullptr;
};

class CStackReturn {
public:
    enum { kCells = 100, kMinDepth = 4 };

    void Clear();
    void Reset(bool refresh = true);

    // Pushes Mask(address + tag * 2^(width - tag bits)); the old bottom entry is lost.
    void Push(std::uint32_t address, std::uint32_t tag, bool refresh = false);
    // Removes the top entry into the saved top; the bottom fills with 0.
    void Pop(bool refresh = false);
    std::uint32_t GetSavedTop() const { return savedTop_; }
    std::uint32_t GetPoppedAddress() const;  // low width - s bits of the saved top
    std::uint32_t GetPoppedTag() const;      // top s bits of the saved top
    std::uint32_t GetTop() const { return cells_[0]; }
    std::uint32_t GetCell(std::int32_t index) const;

    void SetDepth(std::int32_t depth);
    std::int32_t GetDepth() const { return depth_; }
    void SetWidth(std::int32_t width);
    std::int32_t GetWidth() const { return width_; }
    void SetTagBits(std::int32_t bits);
    std::int32_t GetTagBits() const { return tagBits_; }
    std::uint32_t Mask(std::uint32_t value) const { return value & mask_; }

    void ShowInGrid(ui::Grid* grid);
    void RefreshGrid();

    // ---- VHDL emitters (written in CstackVhdl.cpp) -----------------------------------------
    void WriteVhdlDeclarations(ui::Lines& memo);
    void WriteVhdlBody(ui::Lines& memo);

private:
    std::int32_t EffectiveWidth() const { return width_ <= 0 || width_ > 32 ? 32 : width_; }

    std::array<std::uint32_t, kCells> cells_{};
    std::uint32_t savedTop_ = 0;
    std::int32_t depth_ = 8;
    std::int32_t width_ = 0;
    std::int32_t tagBits_ = 0;
    std::uint32_t mask_ = 0xFFFFFFFFu;
    ui::Grid* grid_ = nullptr;
};

extern CStackData StackData;
extern CStackReturn StackReturn;
