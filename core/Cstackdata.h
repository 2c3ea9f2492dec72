#pragma once
// The two hardware stacks of the processor as clock-level models. A full stack loses its
// bottom cell, an emptied one fills with zeros; values are cut to the stack's width.
#include <array>
#include <cstdint>
#include <string>

#include "core/Calu.h"
#include "ui/Columns.h"

class CStackDataView;
class CStackReturnView;
namespace ui {
class Grid;
class Lines;
}  // namespace ui

// The cells of a stack of `depth` cells, cell 0 the top, in a ring of 128 slots in which the
// top moves instead of the cells: a push writes the slot above the top, a pop clears the slot
// below the bottom, which becomes the new bottom. That is the hardware's shift register: a
// push loses the bottom cell (its slot leaves the view), a pop fills the bottom with 0.
class CStackCells {
public:
    enum { kCells = 100, kMinDepth = 4, kSlots = 128 };  // more slots than cells, a power of two

    std::uint32_t Get(std::int32_t i) const { return slots_[Slot(top_ + static_cast<std::uint32_t>(i))]; }
    void Set(std::int32_t i, std::uint32_t v) { slots_[Slot(top_ + static_cast<std::uint32_t>(i))] = v; }
    std::uint32_t GetTop() const { return slots_[top_]; }
    void SetTop(std::uint32_t v) { slots_[top_] = v; }
    void Push(std::uint32_t v) {
        top_ = Slot(top_ - 1);
        slots_[top_] = v;
    }
    void Pop() {
        slots_[Slot(top_ + depth_)] = 0;
        top_ = Slot(top_ + 1);
    }
    void Fill0() { slots_.fill(0); }

    // The same ring with its top cell held apart, for a run of many clocks that keeps the top
    // and the ring index in registers: Hold takes them out, Release writes them back, and in
    // between only the held form may touch the cells.
    class CHeld {
    public:
        std::uint32_t Get(std::int32_t i) const { return i == 0 ? t_ : slots_[Slot(top_ + static_cast<std::uint32_t>(i))]; }
        void Set(std::int32_t i, std::uint32_t v) {
            if (i == 0) t_ = v;
            else slots_[Slot(top_ + static_cast<std::uint32_t>(i))] = v;
        }
        std::uint32_t GetTop() const { return t_; }
        void SetTop(std::uint32_t v) { t_ = v; }
        void Push(std::uint32_t v) {
            slots_[top_] = t_;
            top_ = static_cast<std::uint32_t>(Slot(top_ - 1));
            t_ = v;
        }
        void Pop() {
            slots_[Slot(top_ + depth_)] = 0;
            top_ = static_cast<std::uint32_t>(Slot(top_ + 1));
            t_ = slots_[top_];
        }

    private:
        friend class CStackCells;
        std::uint32_t* slots_ = nullptr;
        std::uint32_t top_ = 0;
        std::uint32_t depth_ = 0;
        std::uint32_t t_ = 0;
    };
    CHeld Hold() {
        CHeld h;
        h.slots_ = slots_.data();
        h.top_ = top_;
        h.depth_ = depth_;
        h.t_ = slots_[top_];
        return h;
    }
    void Release(const CHeld& h) {
        top_ = h.top_;
        slots_[top_] = h.t_;
    }
    std::int32_t GetDepth() const { return static_cast<std::int32_t>(depth_); }
    // Kept within 4 to 100; the cells above the new depth are gone, the others stay.
    void SetDepth(std::int32_t depth);

private:
    static std::size_t Slot(std::uint32_t i) { return i & (kSlots - 1); }

    // Only the slots of the cells in view are read; the one below the bottom is 0.
    std::array<std::uint32_t, kSlots> slots_{};
    std::uint32_t top_ = 0;  // 0 .. kSlots - 1
    std::uint32_t depth_ = 8;
};

// What the command does to the data stack, as the table of primitives says.
constexpr EStackEffect StackEffectOf(EOp op) { return PrimitiveOf(op).effect; }

class CStackData {
public:
    enum { kCells = CStackCells::kCells, kMinDepth = CStackCells::kMinDepth };

    // All cells 0, and the values the last clock saved (a new program starts from nothing); the
    // view is left alone. Reset is the processor's restart, which keeps the saved values.
    void Clear();
    void Reset(bool refresh = true);  // all cells 0, then the view is redrawn when asked

    // Applies one executed command (the decoded name, so a taken JZ still pops its flag).
    void Step(const std::string& name, std::uint32_t aluResult, std::uint32_t operand,
              std::uint32_t returnTop, std::uint32_t bus, bool refresh);
    void Step(EOp op, std::uint32_t aluResult, std::uint32_t operand, std::uint32_t returnTop,
              std::uint32_t bus, bool refresh);
    // The same without the view; the control unit calls it with the effect known, so that
    // only that effect's code is left.
    [[gnu::always_inline]] void Apply(EStackEffect e, std::uint32_t aluResult, std::uint32_t operand,
                                      std::uint32_t returnTop, std::uint32_t bus) {
        SaveTop();
        ApplyEffect(cells_, e, aluResult, operand, returnTop, bus);
    }
    // The effect on cells in either form, the stack's own or held (CStackCells::CHeld).
    template <class Cells>
    [[gnu::always_inline]] void ApplyEffect(Cells& cells, EStackEffect e, std::uint32_t aluResult,
                                            std::uint32_t operand, std::uint32_t returnTop, std::uint32_t bus) const {
        const std::uint32_t t = cells.GetTop(), n = cells.Get(1);
        switch (e) {
        case EStackEffect::Keep: break;
        case EStackEffect::Pop: cells.Pop(); break;
        case EStackEffect::PopToAlu:
            cells.Pop();
            cells.SetTop(Mask(aluResult));
            break;
        case EStackEffect::Pop2:
            cells.Pop();
            cells.Pop();
            break;
        case EStackEffect::PushTop: cells.Push(t); break;
        case EStackEffect::PushSecond: cells.Push(n); break;
        case EStackEffect::PushOperand: cells.Push(Mask(operand)); break;
        case EStackEffect::PushBus: cells.Push(Mask(bus)); break;
        case EStackEffect::PushReturn: cells.Push(Mask(returnTop)); break;
        case EStackEffect::Swap:
            cells.SetTop(n);
            cells.Set(1, t);
            break;
        case EStackEffect::Rot:
            cells.SetTop(cells.Get(2));
            cells.Set(1, t);
            cells.Set(2, n);
            break;
        case EStackEffect::TopBus: cells.SetTop(Mask(bus)); break;
        case EStackEffect::TopAlu: cells.SetTop(Mask(aluResult)); break;
        }
    }
    CStackCells& Cells() { return cells_; }  // the control unit's clock

    std::uint32_t GetTop() const { return cells_.GetTop(); }
    std::uint32_t GetSecond() const { return cells_.Get(1); }
    std::uint32_t GetSavedTop() const { return savedTop_; }
    std::uint32_t GetSavedSecond() const { return savedSecond_; }
    // The control unit's interrupt entry leaves the cells alone, as a CALL does.
    void SaveTop() {
        savedTop_ = cells_.Get(0);
        savedSecond_ = cells_.Get(1);
    }
    std::uint32_t GetCell(std::int32_t index) const;  // 0 outside 0 .. depth-1

    // Depth is kept within 4 to 100, the range the options allow.
    void SetDepth(std::int32_t depth);
    std::int32_t GetDepth() const { return cells_.GetDepth(); }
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
    CStackCells cells_;
    // (Not side by side: two plain stores at every clock are cheaper than the packing the
    // compiler makes of adjacent ones.)
    std::uint32_t savedTop_ = 0;
    std::uint32_t mask_ = 0xFFFFFFFFu;
    std::uint32_t savedSecond_ = 0;
    std::int32_t width_ = 0;
    std::int32_t radix_ = 16;
    ui::BoundView<CStackDataView> view_;
};

class CStackReturn {
public:
    enum { kCells = CStackCells::kCells, kMinDepth = CStackCells::kMinDepth };

    void Clear();  // as the data stack's
    void Reset(bool refresh = true);

    // Pushes Mask(address + tag * 2^(width - tag bits)); the old bottom entry is lost.
    void Push(std::uint32_t address, std::uint32_t tag, bool refresh = false) {
        savedTop_ = cells_.Get(0);
        cells_.Push(Mask(address + ((tag << tagShift_) & tagMask_)));
        if (refresh) RefreshGrid();
    }
    // Removes the top entry into the saved top; the bottom fills with 0.
    void Pop(bool refresh = false) {
        savedTop_ = cells_.Get(0);
        cells_.Pop();
        if (refresh) RefreshGrid();
    }
    std::uint32_t GetSavedTop() const { return savedTop_; }
    // Low width - s bits of the saved top.
    std::uint32_t GetPoppedAddress() const { return savedTop_ & addressMask_; }
    // The address and the tag a pop would give now.
    std::uint32_t GetTopAddress() const { return cells_.Get(0) & addressMask_; }
    std::uint32_t GetTopTag() const { return (cells_.Get(0) >> tagShift_) & (tagMask_ >> tagShift_); }
    // Top s bits of the saved top.
    std::uint32_t GetPoppedTag() const { return (savedTop_ >> tagShift_) & (tagMask_ >> tagShift_); }
    std::uint32_t GetTop() const { return cells_.Get(0); }
    std::uint32_t GetCell(std::int32_t index) const;

    void SetDepth(std::int32_t depth);
    std::int32_t GetDepth() const { return cells_.GetDepth(); }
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
    void SetFields();  // the shift and masks below, from the width and the tag bits

    CStackCells cells_;
    std::uint32_t savedTop_ = 0;
    std::int32_t width_ = 0;
    std::int32_t tagBits_ = 0;
    std::uint32_t mask_ = 0xFFFFFFFFu;
    // The tag occupies the bits from tagShift_ up that tagMask_ holds (none without tag bits);
    // the address below them.
    std::uint32_t tagShift_ = 0;
    std::uint32_t tagMask_ = 0;
    std::uint32_t addressMask_ = 0xFFFFFFFFu;
    ui::BoundView<CStackReturnView> view_;
};

extern CStackData StackData;
extern CStackReturn StackReturn;
