/*
 * Keeps a program's functions laid end to end in ROM, encodes their commands into words and
 * answers lookups by address and by name. AddFunction places each function after the previous one
 * and resolves the calls to it that are already recorded. A change of program or of command widths
 * goes through Invalidate, which marks the derived index and image as stale. The image is then
 * rebuilt on the next GetImage. A listing may read the functions in place, so it is detached
 * before they change.
 */
#include "core/Crom.h"

#include <algorithm>
#include <span>

#include "core/Bits.h"
#include "core/Cbody.h"
#include "core/Cfunction.h"
#include "core/CromListing.h"
#include "core/OpenTable.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/MessageBox.h"

CROM Rom;

namespace {

// Shifting a 32-bit value by 32 or more is undefined in C++, so such shifts give 0 here.
std::uint32_t ShiftRight(std::uint32_t v, std::uint32_t by) { return by >= 32 ? 0u : v >> by; }
std::uint32_t ShiftLeft(std::uint32_t v, std::uint32_t by) { return by >= 32 ? 0u : v << by; }

}  // namespace

// ---- Command words -------------------------------------------------------------------------

SCommandFormat SCommandFormat::Of(std::uint32_t opcodeBits, std::uint32_t operandBits) {
    SCommandFormat f;
    f.k1 = opcodeBits;
    f.k2 = operandBits;
    // Half the total width, rounded up, so that a pair splits into two words of equal width.
    // Widths 5 and 8 make 13 bits and h = 7: the pair has 14 bits, the opcode starts at bit 9, the
    // operand fills bits 0 to 7 and bit 8 stays 0.
    f.h = (opcodeBits + operandBits) / 2 + (opcodeBits + operandBits) % 2;
    return f;
}

std::uint32_t SCommandFormat::Pair(std::uint32_t opcode, std::uint32_t operand) const {
    // Bits beyond the widths are cut off. With widths 5 and 8, opcode 3 and operand 5 give 3 * 512
    // + 5 = 1541, whose high word is 12 and low word 5.
    return ShiftLeft(opcode & bits::LowBits(k1), 2 * h - k1) | (operand & bits::LowBits(k2));
}

std::uint32_t SCommandFormat::HighWord(std::uint32_t pair) const { return ShiftRight(pair, h); }

std::uint32_t SCommandFormat::LowWord(std::uint32_t pair) const { return pair & bits::LowBits(h); }

std::uint32_t SCommandFormat::OpcodeOf(std::uint32_t pair) const {
    return ShiftRight(pair, 2 * h - k1) & bits::LowBits(k1);
}

std::uint32_t SCommandFormat::OperandOf(std::uint32_t pair) const { return pair & bits::LowBits(k2); }

// ---- ROM -----------------------------------------------------------------------------------

CROM::CROM() = default;
CROM::~CROM() { Clear(); }

// Must run before functions_ changes, while a listing that reads them in place still sees the old
// program. If something besides this object holds the listing, it is given the functions to keep:
// moved when the ROM is being cleared, copied when the ROM goes on using them.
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

void CROM::Invalidate() {
    // The position is read through the getters and stored before the reset below, so the last
    // known page and line outlast the change.
    currentPage_ = GetCurrentPage();
    currentLine_ = GetCurrentLine();
    locatedAt_ = 0xFFFFFFFFu;
    indexDirty_ = imageDirty_ = true;
    ++revision_;
}

void CROM::Clear() {
    LeaveListing(true);
    Invalidate();
    // The memory is freed too: the next program is built while nothing reads these.
    std::vector<CFunction>().swap(functions_);
    std::vector<SCallSite>().swap(callSites_);
    std::vector<SCallHead>().swap(callHeads_);
    callNames_ = 0;
    // No functions and no call sites agree with each other, so the next AddFunction has only its
    // own function to index.
    callsIndexed_ = true;
    functionsByName_ = {};
    functionsNamed_ = 0;
    std::vector<SFetched>().swap(index_);
    std::vector<SPosition>().swap(positions_);
    std::vector<std::uint32_t>().swap(image_);
    size_ = 0;
    addressBits_ = 0;
}

void CROM::Reserve(std::size_t functions) { functions_.reserve(functions); }

void CROM::AddFunction(CFunction function) {
    LeaveListing(false);
    const std::int32_t start = static_cast<std::int32_t>(size_);
    const std::int32_t next = function.PlaceAt(start);
    size_ = next > start ? static_cast<std::uint32_t>(next) : size_;
    addressBits_ = Bits(size_);
    functions_.push_back(std::move(function));
    // After EndPlacement the call tables are gone, so the calls of all earlier functions are
    // collected again; the new function is indexed just below in either case.
    if (!callsIndexed_) {
        for (std::uint32_t f = 0; f + 1 < functions_.size(); ++f) IndexCalls(f);
        callsIndexed_ = true;
    }
    IndexCalls(static_cast<std::uint32_t>(functions_.size() - 1));
    const std::string& name = functions_.back().GetName();
    // The new function's own calls are indexed by now, so recursive calls are resolved too. The
    // walk goes from the newest site back through the before links. Names with equal hashes share
    // a chain, hence the name is passed along with the site.
    for (std::uint32_t k = FindCallHead(std::hash<std::string_view>()(name) | 1u); k != kNoSite; k = callSites_[k].before)
            functions_[callSites_[k].function].ResolveCallAt(static_cast<std::int32_t>(callSites_[k].occurrence), name,
                                                             start);
    Invalidate();
}

// Records each source line that yields a command and starts with "CALL ", keyed by the text after
// those five characters. The new site links to the former head and becomes the head itself: if
// site 3 follows site 0 for one name, the head is 3 and its before is 0.
void CROM::IndexCalls(std::uint32_t function) {
    const CBody& body = functions_[function].Body();
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < body.Size(); ++i) {
        const std::string_view t = body.Text(i);
        if (body.CommandCount(i) == 0 || t.size() < 5 || t.substr(0, 5) != "CALL ") continue;
        // The | 1u keeps the hash from being 0, which marks a free slot. The reference points into
        // callHeads_ and holds only until the next CallHead call, which may make room.
        std::uint32_t& head = CallHead(hash(t.substr(5)) | 1u);
        callSites_.push_back({function, static_cast<std::uint32_t>(i), head});
        head = static_cast<std::uint32_t>(callSites_.size() - 1);
    }
}

std::uint32_t CROM::FindCallHead(std::size_t hash) const {
    if (callHeads_.empty()) return kNoSite;
    const std::size_t mask = callHeads_.size() - 1;
    // Linear probing: the mask needs a table size that is a power of two, and the loop needs a
    // free slot to end on a missing name. Bit 0 is shifted out because it is 1 in every stored
    // hash.
    for (std::size_t i = (hash >> 1) & mask;; i = (i + 1) & mask) {
        if (callHeads_[i].hash == 0) return kNoSite;
        if (callHeads_[i].hash == hash) return callHeads_[i].site;
    }
}

std::uint32_t& CROM::CallHead(std::size_t hash) {
    // Comes before the mask is taken, as making room may change the table's size.
    open_table::MakeRoom(callHeads_, callNames_);
    const std::size_t mask = callHeads_.size() - 1;
    std::size_t i = (hash >> 1) & mask;
    for (; callHeads_[i].hash != 0; i = (i + 1) & mask)
        if (callHeads_[i].hash == hash) return callHeads_[i].site;
    callHeads_[i].hash = hash;
    ++callNames_;
    return callHeads_[i].site;
}

void CROM::EndPlacement() {
    std::vector<SCallSite>().swap(callSites_);
    std::vector<SCallHead>().swap(callHeads_);
    callNames_ = 0;
    // Makes a later AddFunction rebuild the tables freed here.
    callsIndexed_ = false;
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
    // The index and the image hold values encoded with the old widths.
    Invalidate();
}

void CROM::BuildIndex() {
    index_.assign(size_, SFetched{});
    // One entry more than there are words, for source lines that stand after the last command.
    positions_.assign(static_cast<std::size_t>(size_) + 1, SPosition{});
    std::uint32_t running = 0;
    for (const auto& f : functions_) {
        const CBody& body = f.Body();
        body.ForEachSource([&](std::size_t i, std::int32_t page, std::int32_t line) {
            // Lines without words share the address of the next line, and the last one written
            // wins: word sizes 2, 0 and 1 put the lines at 0, 2 and 2, so entry 2 holds the third
            // line and entry 1 stays unset.
            if (running < positions_.size()) positions_[running] = SPosition{page, line, true};
            running += static_cast<std::uint32_t>(body.WordSize(i));
        });
        body.ForEachAddress([&](const CBody::SCommand& cmd, std::int32_t address) {
            const auto a = static_cast<std::uint32_t>(address);
            // The first command at an address is kept; addresses outside the ROM are skipped.
            if (a >= size_ || index_[a].size != 0) return;
            const bool two = cmd.size == 2;
            const std::uint32_t pair = format_.Pair(static_cast<std::uint32_t>(body.Opcode(cmd)),
                                                    two ? static_cast<std::uint32_t>(cmd.operand) : 0u);
            // Taken back out of the pair, so a fetch sees the values as cut to the widths: with an
            // 8-bit operand, 300 is fetched as 44.
            index_[a] = SFetched{static_cast<std::int32_t>(format_.OpcodeOf(pair)),
                                 static_cast<std::int32_t>(format_.OperandOf(pair)), two ? 2 : 1};
        });
    }
    indexDirty_ = false;
}

namespace {

// A generator that returns the next ROM word at each call. It reads the functions through a
// pointer, so they must stay unchanged while it is in use; the format is its own copy.
struct SRomWords {
    const std::vector<CFunction>* functions;
    SCommandFormat format;
    std::size_t function = 0;
    std::size_t command = 0;
    bool second = false;  // the second word of a two-word command comes next
    std::uint32_t secondWord = 0;

    std::uint32_t operator()() {
        if (second) {
            second = false;
            return secondWord;
        }
        for (; function < functions->size(); ++function, command = 0) {
            const CBody& body = (*functions)[function].Body();
            const std::span<const CBody::SCommand> commands = body.Commands();
            // The function is used up or empty: the loop moves to the next one and starts again at
            // command 0.
            if (command == commands.size()) continue;
            const CBody::SCommand& c = commands[command++];
            const bool two = c.size == 2;
            const std::uint32_t pair = format.Pair(static_cast<std::uint32_t>(body.Opcode(c)),
                                                   two ? static_cast<std::uint32_t>(c.operand) : 0u);
            // A one-word command gives only its high word; for a two-word command the low word
            // waits for the next call.
            second = two;
            secondWord = format.LowWord(pair);
            return format.HighWord(pair);
        }
        // Past the last command each further call gives 0.
        return 0;
    }
};

}  // namespace

// AddFunction lays the functions end to end from address 0, so their commands in order are
// the ROM's words, address by address.
std::function<std::uint32_t()> CROM::Words() const { return SRomWords{&functions_, format_}; }

void CROM::BuildImage() {
    image_.resize(size_);
    std::generate(image_.begin(), image_.end(), Words());
    imageDirty_ = false;
}

const std::vector<std::uint32_t>& CROM::GetImage() {
    if (imageDirty_) BuildImage();
    return image_;
}

// Finds the source position by walking the lines instead of reading positions_. An address inside
// a two-word command matches no line and leaves page and line as they were: with sizes 2 and 1 the
// running address goes 0, 2 and passes 1.
void CROM::LocateAlong(std::uint32_t address) {
    // The last occurrence whose running address is the address; the running address only grows.
    std::uint32_t running = 0;
    for (const auto& f : functions_) {
        const CBody& body = f.Body();
        for (std::size_t i = 0; i < body.Size(); ++i) {
            if (running > address) return;
            if (running == address) {
                currentPage_ = body.Page(i);
                currentLine_ = body.Line(i);
                locatedAt_ = 0xFFFFFFFFu;
            }
            running += static_cast<std::uint32_t>(body.WordSize(i));
        }
    }
}

void CROM::ShowInGrid(ui::Grid* grid) {
    grid_ = grid;
    if (!grid_) return;
    // Shown again while the program is unchanged (the debugger's preparation, then the compile
    // command): the same listing.
    if (!listing_ || !listing_->ReadsRom())
        listing_ = std::make_shared<CROMListing>(functions_, GetAddressBits());
    grid_->SetSource(listing_, 1);
    grid_->SetRowCount(listing_->RowCount() + 1);
    // The caption row is fixed only when there are rows below it.
    grid_->SetFixedRows(grid_->RowCount() > 1 ? 1 : 0);
}

std::int32_t CROM::ListingRowAt(std::uint32_t address) const { return listing_ ? listing_->RowAt(address) : 0; }

std::string CROM::NoCommandMessage(std::uint32_t address) {
    return std::string("По адресу "_cp) + bits::Hex(address, 4) +
           " у меня не записано начало команды.\nНикому больше команды не дам!"_cp;
}

bool CROM::FetchCommand(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                        bool showError) {
    // Cleared first, so a failed fetch leaves 0 in both rather than the caller's old values.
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

// Functions added since the last lookup enter the name table here, and functionsNamed_ counts
// those already in it; Clear must reset both together. The table is given indexes, and nameAt
// turns an index back into a name. An unknown name gives 0, which is also the address where
// placement starts.
std::uint32_t CROM::FindFunctionAddress(const std::string& name) const {
    auto nameAt = [this](std::int32_t i) -> const std::string& {
        return functions_[static_cast<std::size_t>(i)].GetName();
    };
    for (; functionsNamed_ < functions_.size(); ++functionsNamed_)
        functionsByName_.Add(functions_[functionsNamed_].GetName(), static_cast<std::int32_t>(functionsNamed_), nameAt);
    const std::int32_t i = functionsByName_.Find(name, nameAt);
    return i < 0 ? 0 : static_cast<std::uint32_t>(functions_[static_cast<std::size_t>(i)].GetAddress());
}
