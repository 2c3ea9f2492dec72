/*
 * Sets up and clears the models of the data and return stacks, and passes their cells to the
 * debugger's views. Both classes keep their cells in a CStackCells ring and derive their masks
 * from the width. A data stack step turns a command into its stack effect, applies it to the cells
 * and then redraws if asked. The return stack also splits each entry into an address and a tag
 * above it.
 */
#include "core/Cstackdata.h"

#include <algorithm>

#include "core/Bits.h"
#include "core/CstackView.h"
#include "ui/Grid.h"

CStackData StackData;
CStackReturn StackReturn;

namespace {

// Width 8 gives 0xFF; a width outside 1 to 31, such as the initial 0, gives all 32 bits.
std::uint32_t MaskOf(std::int32_t width) {
    return width >= 1 && width < 32 ? bits::LowBits(width) : 0xFFFFFFFFu;
}

}  // namespace

// ---- Cells --------------------------------------------------------------------------------

void CStackCells::SetDepth(std::int32_t depth) {
    depth = std::clamp<std::int32_t>(depth, kMinDepth, kCells);
    // The top may sit at any slot, so the surviving cells are copied out in logical order before
    // the ring restarts at slot 0. Going from 8 to 4 keeps cells 0 to 3; going from 4 to 8 adds
    // four zero cells at the bottom.
    std::array<std::uint32_t, kCells> cells{};
    for (std::int32_t i = 0; i < std::min(depth, GetDepth()); ++i) cells[static_cast<std::size_t>(i)] = Get(i);
    slots_.fill(0);
    top_ = 0;
    depth_ = static_cast<std::uint32_t>(depth);
    std::copy_n(cells.begin(), depth, slots_.begin());
}

// ---- Data stack ----------------------------------------------------------------------------

void CStackData::Clear() {
    cells_.Fill0();
    savedTop_ = savedSecond_ = 0;
}

void CStackData::Reset(bool refresh) {
    cells_.Fill0();
    // 0 is neither 10 nor 16, so the view keeps its radix.
    if (refresh) RefreshGrid(0);
}

std::uint32_t CStackData::GetCell(std::int32_t index) const {
    return index >= 0 && index < cells_.GetDepth() ? cells_.Get(index) : 0u;
}

void CStackData::SetDepth(std::int32_t depth) { cells_.SetDepth(depth); }

void CStackData::SetWidth(std::int32_t width) {
    width_ = width;
    // Cells already stored are not cut again; the mask acts on values written later.
    mask_ = MaskOf(width);
}

void CStackData::Step(const std::string& name, std::uint32_t aluResult, std::uint32_t operand,
                      std::uint32_t returnTop, std::uint32_t bus, bool refresh) {
    Step(OpFromName(name), aluResult, operand, returnTop, bus, refresh);
}

void CStackData::Step(EOp op, std::uint32_t aluResult, std::uint32_t operand, std::uint32_t returnTop,
                      std::uint32_t bus, bool refresh) {
    // Apply saves the top two cells before changing them, so the saved values are those from
    // before this command.
    Apply(StackEffectOf(op), aluResult, operand, returnTop, bus);
    if (refresh) RefreshGrid(0);
}

void CStackData::ShowInGrid(ui::Grid* grid) { view_.Show(grid, *this, static_cast<std::size_t>(GetDepth())); }

void CStackData::RefreshGrid(std::int32_t radix) {
    // Without a bound grid the radix stays unchanged too.
    if (!view_.Bound()) return;
    SetRadix(radix);
    view_.Refresh(*this, static_cast<std::size_t>(GetDepth()));
}

// ---- Return stack --------------------------------------------------------------------------

void CStackReturn::Clear() {
    cells_.Fill0();
    savedTop_ = 0;
}

void CStackReturn::Reset(bool refresh) {
    cells_.Fill0();
    if (refresh) RefreshGrid();
}

std::uint32_t CStackReturn::GetCell(std::int32_t index) const {
    return index >= 0 && index < cells_.GetDepth() ? cells_.Get(index) : 0u;
}

void CStackReturn::SetDepth(std::int32_t depth) { cells_.SetDepth(depth); }

void CStackReturn::SetWidth(std::int32_t width) {
    width_ = width;
    mask_ = MaskOf(width);
    SetFields();
}

void CStackReturn::SetTagBits(std::int32_t bits) {
    tagBits_ = std::clamp<std::int32_t>(bits, 0, 32);
    // Both setters recompute the fields, so width and tag bits may be set in either order.
    SetFields();
}

void CStackReturn::SetFields() {
    const std::int32_t shift = EffectiveWidth() - tagBits_;
    addressMask_ = bits::LowBits(shift);
    // Width 16 with 4 tag bits gives shift 12, address mask 0x0FFF and tag mask 0xF000. Without
    // tag bits a 32-bit entry would give shift 32, which is undefined for a 32-bit value, so the
    // shift is 0 and the empty mask drops the tag.
    if (tagBits_ == 0 || shift < 0) {
        tagShift_ = 0;
        tagMask_ = 0;
    } else {
        tagShift_ = static_cast<std::uint32_t>(shift);
        tagMask_ = bits::LowBits(EffectiveWidth()) & ~bits::LowBits(shift);
    }
}

void CStackReturn::ShowInGrid(ui::Grid* grid) { view_.Show(grid, *this, static_cast<std::size_t>(GetDepth())); }

void CStackReturn::RefreshGrid() { view_.Refresh(*this, static_cast<std::size_t>(GetDepth())); }
