#include "core/Cstackdata.h"

#include <algorithm>
#include <cstring>

#include "ui/Grid.h"

CStackData StackData;
CStackReturn StackReturn;

namespace {

std::int32_t ClampDepth(std::int32_t depth) {
    return std::clamp<std::int32_t>(depth, CStackData::kMinDepth, CStackData::kCells);
}

std::uint32_t MaskOf(std::int32_t width) {
    return width >= 1 && width < 32 ? CALU::LowBits(width) : 0xFFFFFFFFu;
}

// Cells 1 .. depth-1 take cells 0 .. depth-2; the bottom one is lost.
void PushDown(std::uint32_t* cells, std::int32_t depth, std::uint32_t top) {
    std::memmove(cells + 1, cells, sizeof(std::uint32_t) * static_cast<std::size_t>(depth - 1));
    cells[0] = top;
}

// Cells 0 .. depth-1-k take cells k .. depth-1; the k uncovered cells at the bottom are 0.
void PopUp(std::uint32_t* cells, std::int32_t depth, std::int32_t k) {
    std::memmove(cells, cells + k, sizeof(std::uint32_t) * static_cast<std::size_t>(depth - k));
    for (std::int32_t i = depth - k; i < depth; ++i) cells[i] = 0;
}

void LayOutRows(ui::Grid* grid, std::int32_t depth) {
    grid->SetRowCount(depth + 1);
    grid->SetFixedRows(grid->RowCount() > 1 ? 1 : 0);
    for (std::int32_t r = 1; r <= depth && r < grid->RowCount(); ++r)
        grid->SetCell(0, r, std::to_string(r));
}

}  // namespace

// ---- Data stack ----------------------------------------------------------------------------

void CStackData::Clear() { cells_.fill(0); }

void CStackData::Reset(bool refresh) {
    cells_.fill(0);
    if (refresh) RefreshGrid(0);
}

std::uint32_t CStackData::GetCell(std::int32_t index) const {
    return index >= 0 && index < kCells ? cells_[static_cast<std::size_t>(index)] : 0u;
}

void CStackData::SetDepth(std::int32_t depth) {
    depth_ = ClampDepth(depth);
    for (std::int32_t i = depth_; i < kCells; ++i) cells_[static_cast<std::size_t>(i)] = 0;
}

void CStackData::SetWidth(std::int32_t width) {
    width_ = width;
    mask_ = MaskOf(width);
}

void CStackData::Step(const std::string& name, std::uint32_t aluResult, std::uint32_t operand,
                      std::uint32_t returnTop, std::uint32_t bus, bool refresh) {
    Step(OpFromName(name), aluResult, operand, returnTop, bus, refresh);
}

void CStackData::Step(EOp op, std::uint32_t aluResult, std::uint32_t operand, std::uint32_t returnTop,
                      std::uint32_t bus, bool refresh) {
    std::uint32_t* c = cells_.data();
    const std::uint32_t t = c[0], n = c[1];
    savedTop_ = t;
    savedSecond_ = n;
    switch (op) {
    case EOp::Plus: case EOp::Minus: case EOp::Mul: case EOp::And: case EOp::Or: case EOp::Xor:
    case EOp::Eq: case EOp::Ne: case EOp::Lt: case EOp::Gt: case EOp::Le: case EOp::Ge:
    case EOp::Min: case EOp::Max:
        PopUp(c, depth_, 1);
        c[0] = Mask(aluResult);
        break;
    case EOp::Drop: case EOp::Jz: case EOp::ToR:
        PopUp(c, depth_, 1);
        break;
    case EOp::Store:
        PopUp(c, depth_, 2);
        break;
    case EOp::Dup: PushDown(c, depth_, t); break;
    case EOp::Over: PushDown(c, depth_, n); break;
    case EOp::Address: PushDown(c, depth_, Mask(operand)); break;
    case EOp::Constant: PushDown(c, depth_, Mask(bus)); break;
    case EOp::RFrom: PushDown(c, depth_, Mask(returnTop)); break;
    case EOp::Swap:
        c[0] = n;
        c[1] = t;
        break;
    case EOp::Rot:
        c[0] = c[2];
        c[1] = t;
        c[2] = n;
        break;
    case EOp::Fetch: c[0] = Mask(bus); break;
    case EOp::Not: case EOp::Shl: case EOp::Shr: case EOp::Inc1: case EOp::Dec1: case EOp::Inc2:
    case EOp::Dec2: case EOp::ZeroEq: case EOp::ZeroLt: case EOp::ZeroGt: case EOp::Abs:
    case EOp::Negate:
        c[0] = Mask(aluResult);
        break;
    default: break;  // QUIT, NOP, CALL, RETURN, JMP, R@ and unknown opcodes
    }
    if (refresh) RefreshGrid(0);
}

void CStackData::ShowInGrid(ui::Grid* grid) {
    grid_ = grid;
    if (!grid_) return;
    LayOutRows(grid_, depth_);
    RefreshGrid(0);
}

void CStackData::RefreshGrid(std::int32_t radix) {
    if (!grid_) return;
    if (radix == 10 || radix == 16) radix_ = radix;
    const std::int32_t digits = CALU::HexDigits(width_);
    for (std::int32_t k = 1; k <= depth_ && k < grid_->RowCount(); ++k) {
        std::uint32_t v = cells_[static_cast<std::size_t>(k - 1)];
        grid_->SetCell(1, k, radix_ == 10 ? std::to_string(Alu.ToInteger(v)) : CALU::Hex(v, digits));
    }
}

// ---- Return stack --------------------------------------------------------------------------

void CStackReturn::Clear() { cells_.fill(0); }

void CStackReturn::Reset(bool refresh) {
    cells_.fill(0);
    if (refresh) RefreshGrid();
}

std::uint32_t CStackReturn::GetCell(std::int32_t index) const {
    return index >= 0 && index < kCells ? cells_[static_cast<std::size_t>(index)] : 0u;
}

void CStackReturn::SetDepth(std::int32_t depth) {
    depth_ = ClampDepth(depth);
    for (std::int32_t i = depth_; i < kCells; ++i) cells_[static_cast<std::size_t>(i)] = 0;
}

void CStackReturn::SetWidth(std::int32_t width) {
    width_ = width;
    mask_ = MaskOf(width);
}

void CStackReturn::SetTagBits(std::int32_t bits) { tagBits_ = std::clamp<std::int32_t>(bits, 0, 32); }

void CStackReturn::Push(std::uint32_t address, std::uint32_t tag, bool refresh) {
    const std::int32_t shift = EffectiveWidth() - tagBits_;
    const std::uint32_t tagPart = shift >= 0 && shift < 32 ? tag << shift : 0u;
    savedTop_ = cells_[0];
    PushDown(cells_.data(), depth_, Mask(address + tagPart));
    if (refresh) RefreshGrid();
}

void CStackReturn::Pop(bool refresh) {
    savedTop_ = cells_[0];
    PopUp(cells_.data(), depth_, 1);
    if (refresh) RefreshGrid();
}

std::uint32_t CStackReturn::GetPoppedAddress() const {
    return savedTop_ & CALU::LowBits(EffectiveWidth() - tagBits_);
}

std::uint32_t CStackReturn::GetPoppedTag() const {
    const std::int32_t shift = EffectiveWidth() - tagBits_;
    if (tagBits_ == 0 || shift < 0 || shift >= 32) return 0;
    return (savedTop_ >> shift) & CALU::LowBits(tagBits_);
}

void CStackReturn::ShowInGrid(ui::Grid* grid) {
    grid_ = grid;
    if (!grid_) return;
    LayOutRows(grid_, depth_);
    RefreshGrid();
}

void CStackReturn::RefreshGrid() {
    if (!grid_) return;
    const std::int32_t digits = CALU::HexDigits(width_);
    for (std::int32_t k = 1; k <= depth_ && k < grid_->RowCount(); ++k)
        grid_->SetCell(1, k, CALU::Hex(cells_[static_cast<std::size_t>(k - 1)], digits));
}
