#include "core/Cstackdata.h"

#include <algorithm>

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
    for (std::int32_t i = depth - 1; i > 0; --i) cells[i] = cells[i - 1];
    cells[0] = top;
}

// Cells 0 .. depth-1-k take cells k .. depth-1; the k uncovered cells at the bottom are 0.
void PopUp(std::uint32_t* cells, std::int32_t depth, std::int32_t k) {
    for (std::int32_t i = 0; i < depth - k; ++i) cells[i] = cells[i + k];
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

namespace {

// What a command does to the data stack, by the rule per cell position: pop one or two, push
// one value, replace the top, or exchange the top cells.
enum : std::uint8_t { kKeep, kPop1, kPop2, kPush, kTop, kSwap, kRot };
enum : std::uint8_t { kFromT, kFromN, kFromOperand, kFromBus, kFromReturn, kFromAlu };
struct SEffect {
    std::uint8_t kind = kKeep;
    std::uint8_t value = kFromAlu;  // pushed value, or new top after a pop or in place
    bool newTop = false;            // kPop1: the top becomes `value` (the ALU's binary words)
};

constexpr SEffect EffectOf(EOp op) {
    switch (op) {
    case EOp::Plus: case EOp::Minus: case EOp::Mul: case EOp::And: case EOp::Or: case EOp::Xor:
    case EOp::Eq: case EOp::Ne: case EOp::Lt: case EOp::Gt: case EOp::Le: case EOp::Ge:
    case EOp::Min: case EOp::Max:
        return {kPop1, kFromAlu, true};
    case EOp::Drop: case EOp::Jz: case EOp::ToR: return {kPop1, kFromAlu, false};
    case EOp::Store: return {kPop2, kFromAlu, false};
    case EOp::Dup: return {kPush, kFromT, false};
    case EOp::Over: return {kPush, kFromN, false};
    case EOp::Address: return {kPush, kFromOperand, false};
    case EOp::Constant: return {kPush, kFromBus, false};
    case EOp::RFrom: return {kPush, kFromReturn, false};
    case EOp::Swap: return {kSwap, kFromAlu, false};
    case EOp::Rot: return {kRot, kFromAlu, false};
    case EOp::Fetch: return {kTop, kFromBus, false};
    case EOp::Not: case EOp::Shl: case EOp::Shr: case EOp::Inc1: case EOp::Dec1: case EOp::Inc2:
    case EOp::Dec2: case EOp::ZeroEq: case EOp::ZeroLt: case EOp::ZeroGt: case EOp::Abs:
    case EOp::Negate:
        return {kTop, kFromAlu, false};
    default: return {};  // QUIT, NOP, CALL, RETURN, JMP, R@ and unknown opcodes
    }
}

constexpr auto kEffects = [] {
    std::array<SEffect, kOpCount + 1> a{};
    for (int i = 0; i <= kOpCount; ++i) a[static_cast<std::size_t>(i)] = EffectOf(static_cast<EOp>(i));
    return a;
}();

}  // namespace

void CStackData::Step(EOp op, std::uint32_t aluResult, std::uint32_t operand, std::uint32_t returnTop,
                      std::uint32_t bus, bool refresh) {
    std::uint32_t* c = cells_.data();
    const std::uint32_t t = c[0], n = c[1];
    savedTop_ = t;
    savedSecond_ = n;
    const SEffect e = kEffects[static_cast<std::size_t>(op) <= kOpCount ? static_cast<std::size_t>(op)
                                                                         : static_cast<std::size_t>(kOpCount)];
    const std::uint32_t values[] = {t, n, Mask(operand), Mask(bus), Mask(returnTop), Mask(aluResult)};
    const std::uint32_t v = values[e.value];
    switch (e.kind) {
    case kPop1:
        PopUp(c, depth_, 1);
        if (e.newTop) c[0] = v;
        break;
    case kPop2: PopUp(c, depth_, 2); break;
    case kPush: PushDown(c, depth_, v); break;
    case kTop: c[0] = v; break;
    case kSwap:
        c[0] = n;
        c[1] = t;
        break;
    case kRot:
        c[0] = c[2];
        c[1] = t;
        c[2] = n;
        break;
    default: break;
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
    SetRadix(radix);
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
