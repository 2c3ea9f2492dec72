/*
 * Holds the data memory as placed cells plus tables indexed by address. AddCell hands out
 * addresses; BuildImage must follow, because it derives the owner, constant and value tables that
 * reads, stores and names depend on. Reset copies the initial image back over the current one. The
 * grid draws through a view that takes the current values at each refresh.
 */
#include "core/Cram.h"

#include "core/Bits.h"
#include "core/Calu.h"
#include "core/CramView.h"
#include "core/Crom.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/MessageBox.h"

CRAM Ram;

CRAM::CRAM() = default;
CRAM::~CRAM() { Clear(); }

void CRAM::Clear() {
    cells_.clear();
    initial_.clear();
    current_.clear();
    owner_.clear();
    constant_.clear();
    cellCount_ = 0;
    componentKeys_.clear();
}

void CRAM::AddCell(SRamCell cell) {
    // Any address already in the cell is replaced. Cells of sizes 1 and 3 added to an empty RAM
    // get the addresses 0 and 1, and the next one gets 4.
    cell.address = static_cast<std::int32_t>(cellCount_);
    cellCount_ = static_cast<std::uint32_t>(cell.address + cell.GetCellCount());
    cells_.push_back(std::move(cell));
}

void CRAM::BuildImage() {
    // Built anew rather than appended to: a second call must not leave words beyond the cell
    // count, where the ports' addresses begin.
    owner_.assign(cellCount_, -1);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const auto base = static_cast<std::uint32_t>(cells_[i].address);
        for (std::int32_t k = 0; k < cells_[i].GetCellCount(); ++k) {
            const std::uint32_t a = base + static_cast<std::uint32_t>(k);
            // Where cells overlap, the first one keeps the address.
            if (a < cellCount_ && owner_[a] < 0) owner_[a] = static_cast<std::int32_t>(i);
        }
    }
    constant_.assign(cellCount_, 0);
    for (std::uint32_t a = 0; a < cellCount_; ++a)
        constant_[a] = owner_[a] >= 0 && cells_[static_cast<std::size_t>(owner_[a])].constant;
    initial_.assign(cellCount_, 0);
    for (std::uint32_t a = 0; a < cellCount_; ++a) {
        if (owner_[a] < 0) continue;
        const SRamCell& cell = cells_[static_cast<std::size_t>(owner_[a])];
        initial_[a] = Alu.FromInteger(cell.values[a - static_cast<std::uint32_t>(cell.address)]);
    }
    current_ = initial_;
}

std::uint32_t CRAM::GetAddressBits() const { return Bits(cellCount_); }

std::int32_t CRAM::OwnerOf(std::uint32_t address) const {
    return address < owner_.size() ? owner_[address] : -1;
}

void CRAM::WarnConstant(std::uint32_t address) const {
    // OwnerOf must not be -1 here. WriteCell ensures that by asking constant_ first, which is set
    // only for addresses with an owner.
    const SRamCell& cell = cells_[static_cast<std::size_t>(OwnerOf(address))];
    ui::MessageBox(std::string("Изменена константа '"_cp) + cell.name + "'", "ОЗУ"_cp,
                   ui::MB_TASKMODAL | ui::MB_ICONERROR | ui::MB_OK);
}

void CRAM::Reset(bool refresh) {
    current_ = initial_;
    if (refresh) RefreshGrid(0);
}

std::string CRAM::GetCellName(std::uint32_t address) const {
    const std::int32_t owner = OwnerOf(address);
    if (owner < 0) return {};
    const SRamCell& cell = cells_[static_cast<std::size_t>(owner)];
    if (cell.GetCellCount() <= 1) return cell.name;
    // A cell named buf with 3 values at address 4 shows address 6 as buf_2; a cell with a single
    // value has no suffix.
    return cell.name + "_" + std::to_string(address - static_cast<std::uint32_t>(cell.address));
}

void CRAM::ShowInGrid(ui::Grid* grid) {
    grid_ = grid;
    if (!grid_) return;
    view_ = std::make_shared<CRAMView>(*this);
    grid_->SetSource(view_, 1);
    grid_->SetRowCount(static_cast<int>(cellCount_) + 1);
    // The row count includes one heading row. With no cells that row is the only one, and it is
    // then not fixed.
    grid_->SetFixedRows(grid_->RowCount() > 1 ? 1 : 0);
    // The grid shows every row anew already.
    view_->Refresh(current_, radix_, bits::HexDigits(width_), grid_->RowCount(), [](int) {});
}

void CRAM::RefreshGrid(std::int32_t radix) {
    if (!grid_) return;
    SetRadix(radix);
    // The grid may have been given another source since; then the radix is still taken over, but
    // nothing is drawn.
    if (!view_ || grid_->Source() != view_.get()) return;
    ui::Grid& g = *grid_;
    view_->Refresh(current_, radix_, bits::HexDigits(width_), g.RowCount(),
                   [&g](int row) { g.SourceCellChanged(CRAMView::kValueCol, row); });
}
