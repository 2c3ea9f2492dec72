#include "core/Crom.h"

#include "core/Calu.h"
#include "core/Cfunction.h"
#include "core/CromListing.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/MessageBox.h"

CROM Rom;

namespace {

std::uint32_t ShiftRight(std::uint32_t v, std::uint32_t by) { return by >= 32 ? 0u : v >> by; }
std::uint32_t ShiftLeft(std::uint32_t v, std::uint32_t by) { return by >= 32 ? 0u : v << by; }

}  // namespace

// ---- Command words -------------------------------------------------------------------------

SCommandFormat SCommandFormat::Of(std::uint32_t opcodeBits, std::uint32_t operandBits) {
    SCommandFormat f;
    f.k1 = opcodeBits;
    f.k2 = operandBits;
    f.h = (opcodeBits + operandBits) / 2 + (opcodeBits + operandBits) % 2;
    return f;
}

std::uint32_t SCommandFormat::Pair(std::uint32_t opcode, std::uint32_t operand) const {
    return ShiftLeft(opcode & CALU::LowBits(k1), 2 * h - k1) | (operand & CALU::LowBits(k2));
}

std::uint32_t SCommandFormat::HighWord(std::uint32_t pair) const { return ShiftRight(pair, h); }

std::uint32_t SCommandFormat::LowWord(std::uint32_t pair) const { return pair & CALU::LowBits(h); }

std::uint32_t SCommandFormat::OpcodeOf(std::uint32_t pair) const {
    return ShiftRight(pair, 2 * h - k1) & CALU::LowBits(k1);
}

std::uint32_t SCommandFormat::OperandOf(std::uint32_t pair) const { return pair & CALU::LowBits(k2); }

// ---- ROM -----------------------------------------------------------------------------------

CROM::CROM() = default;
CROM::~CROM() { Clear(); }

void CROM::LeaveListing(bool cleared) {
    if (!listing_ || !listing_->ReadsRom()) return;
    if (listing_.use_count() == 1) {
        listing_.reset();  // no grid shows it
        return;
    }
    if (cleared)
        listing_->Keep(std::move(functions_));
    else
        listing_->Keep(functions_);
}

void CROM::Clear() {
    LeaveListing(true);
    functions_.clear();
    callSites_.clear();
    size_ = 0;
    addressBits_ = 0;
    dirty_ = true;
    ++revision_;
}

void CROM::Reserve(std::size_t functions) { functions_.reserve(functions); }

void CROM::AddFunction(CFunction function) {
    LeaveListing(false);
    const std::int32_t start = static_cast<std::int32_t>(size_);
    const std::int32_t next = function.PlaceAt(start);
    size_ = next > start ? static_cast<std::uint32_t>(next) : size_;
    addressBits_ = Bits(size_);
    functions_.push_back(std::move(function));
    const std::size_t added = functions_.size() - 1;
    const std::vector<CCommandForth>& body = functions_.back().GetBody();
    for (std::size_t i = 0; i < body.size(); ++i) {
        const std::string& t = body[i].GetText();
        if (body[i].GetCommandCount() == 0 || t.size() < 5 || t.compare(0, 5, "CALL ") != 0) continue;
        callSites_[t.substr(5)].emplace_back(added, static_cast<std::int32_t>(i));
    }
    const std::string& name = functions_.back().GetName();
    auto it = callSites_.find(name);
    if (it != callSites_.end())
        for (const auto& [f, occurrence] : it->second) functions_[f].ResolveCallAt(occurrence, name, start);
    dirty_ = true;
    ++revision_;
}

std::int32_t CROM::CountCommands() const {
    std::int32_t n = 0;
    for (const auto& f : functions_) n += f.GetCommandCount();
    return n;
}

std::int32_t CROM::CountWords() const {
    std::int32_t n = 0;
    for (const auto& f : functions_) n += f.GetWordCount();
    return n;
}

const std::vector<CFunction>& CROM::GetFunctions() const { return functions_; }

void CROM::SetCommandWidths(std::uint32_t opcodeBits, std::uint32_t operandBits) {
    format_ = SCommandFormat::Of(opcodeBits, operandBits);
    BuildIndex();
    ++revision_;
}

void CROM::BuildIndex() {
    // The present position keeps its values, whatever the new program holds at its address.
    currentPage_ = GetCurrentPage();
    currentLine_ = GetCurrentLine();
    locatedAt_ = 0xFFFFFFFFu;
    index_.assign(size_, SFetched{});
    positions_.assign(static_cast<std::size_t>(size_) + 1, SPosition{});
    image_.assign(size_, 0);
    std::uint32_t running = 0;
    for (const auto& f : functions_) {
        for (const auto& occ : f.GetBody()) {
            if (running < positions_.size())
                positions_[running] = SPosition{occ.GetPage(), occ.GetUseLine(), true};
            running += static_cast<std::uint32_t>(occ.GetSize());
            for (const auto& cmd : occ.GetCommands()) {
                const auto a = static_cast<std::uint32_t>(cmd.GetAddress());
                if (a >= size_ || index_[a].size != 0) continue;
                const bool two = cmd.GetSize() == 2;
                const std::uint32_t pair = format_.Pair(static_cast<std::uint32_t>(cmd.GetOpcode()),
                                                        two ? static_cast<std::uint32_t>(cmd.GetOperand()) : 0u);
                index_[a] = SFetched{static_cast<std::int32_t>(format_.OpcodeOf(pair)),
                                     static_cast<std::int32_t>(format_.OperandOf(pair)), two ? 2 : 1};
                image_[a] = format_.HighWord(pair);
                if (two && a + 1 < size_) image_[a + 1] = format_.LowWord(pair);
            }
        }
    }
    dirty_ = false;
}

const std::vector<std::uint32_t>& CROM::GetImage() {
    if (dirty_) BuildIndex();
    return image_;
}

void CROM::ShowInGrid(ui::Grid* grid) {
    grid_ = grid;
    if (!grid_) return;
    // Shown again while the program stands (the debugger's preparation, then the compile
    // command): the same listing.
    if (!listing_ || !listing_->ReadsRom())
        listing_ = std::make_shared<CROMListing>(functions_, GetAddressBits());
    grid_->SetSource(listing_, 1);
    grid_->SetRowCount(listing_->RowCount() + 1);
    grid_->SetFixedRows(grid_->RowCount() > 1 ? 1 : 0);
}

std::int32_t CROM::ListingRowAt(std::uint32_t address) const { return listing_ ? listing_->RowAt(address) : 0; }

std::string CROM::NoCommandMessage(std::uint32_t address) {
    return std::string("По адресу "_cp) + CALU::Hex(address, 4) +
           " у меня не записано начало команды.\nНикому больше команды не дам!"_cp;
}

bool CROM::FetchCommand(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                        bool showError) {
    opcode = 0;
    operand = 0;
    const SFetched* c = CommandAt(static_cast<std::uint32_t>(address));
    if (c) {
        opcode = c->opcode;
        operand = c->operand;
        return true;
    }
    if (showError)
        ui::MessageBox(NoCommandMessage(static_cast<std::uint32_t>(address)), "ПЗУ"_cp,
                       ui::MB_TASKMODAL | ui::MB_ICONERROR);
    return false;
}

std::uint32_t CROM::FindFunctionAddress(const std::string& name) const {
    for (const auto& f : functions_)
        if (f.GetName() == name) return static_cast<std::uint32_t>(f.GetAddress());
    return 0;
}
