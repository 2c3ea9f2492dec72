/*
 * Packs a body's word occurrences, with their commands, texts and source positions, into one
 * memory block and reads them back. Append gathers them in separate arrays; Take then settles how
 * addresses are kept and copies the arrays one after another behind a head of counts. Readers find
 * each part from those counts alone, so what Take writes must agree with the offsets they compute.
 * Place and ResolveCall later change addresses and operands without resizing the block.
 */
#include "core/Cbody.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/Ccommandforth.h"

// ---- Builder ---------------------------------------------------------------------------------

void CBody::Builder::Reserve(std::size_t words) {
    words_.reserve(words);
    commands_.reserve(words);
}

void CBody::Builder::Append(const CCommandForth& word) {
    const CCommandList& list = word.GetCommands();
    const std::string& text = word.GetText();
    // Indices are 32-bit and the top bit of a text offset is the mnemonic flag, so the characters
    // must stay below 2^31. Testing before any change leaves the builder as it was when this
    // throws.
    if (commands_.size() + list.size() > 0xFFFFFFFFu || chars_.size() + text.size() >= kMnemonicText)
        throw std::length_error("word occurrences too long");
    const std::int32_t page = word.GetPage(), line = word.GetLine();
    if (runs_.empty() || runs_.back().page != page || runs_.back().line != line)
        runs_.push_back(SRun{static_cast<std::uint32_t>(words_.size()), page, line});
    SWord w{};
    w.first = static_cast<std::uint32_t>(commands_.size());
    // The offset is stored beside the flag although no characters are added, because the next
    // occurrence's text starts where this one ends.
    if (!list.empty() && list.front().GetMnemonic() == text) {
        // Most occurrences: a primitive, named like its command.
        w.text = static_cast<std::uint32_t>(chars_.size()) | kMnemonicText;
    } else {
        chars_ += text;
        w.text = static_cast<std::uint32_t>(chars_.size());
    }
    for (const CCommand& c : list) {
        const std::vector<std::int32_t>& labels = c.GetLabels();
        if (!labels.empty()) {
            // The count lets ForEachLabelled step to the next record: labels 7 and 9 on command 4
            // are stored as 4, 2, 7, 9.
            labels_.push_back(static_cast<std::int32_t>(commands_.size()));
            labels_.push_back(static_cast<std::int32_t>(labels.size()));
            labels_.insert(labels_.end(), labels.begin(), labels.end());
        }
        // Generated code comes unplaced: addresses are stored from the first that is not 0.
        if (c.GetAddress() != 0 && addresses_.empty()) addresses_.assign(commands_.size(), 0);
        // Once begun, the array also takes later zeros, to stay parallel to commands_. Two
        // commands at 0 and one at 7 give 0, 0, 7.
        if (!addresses_.empty()) addresses_.push_back(c.GetAddress());
        const std::int32_t opcode = c.GetOpcode();
        // Only 0 to 254 fit, because 255 is the marker; 255 itself and negative opcodes go to the
        // pairs.
        const bool narrow = opcode >= 0 && opcode < kWideOpcode;
        if (!narrow) {
            wide_.push_back(static_cast<std::int32_t>(commands_.size()));
            wide_.push_back(opcode);
        }
        SCommand& made = commands_.emplace_back();
        made.operand = c.GetOperand();
        made.mnemonic = c.GetMnemonicId();
        made.narrowOpcode = narrow ? static_cast<std::uint8_t>(opcode) : kWideOpcode;
        made.size = static_cast<std::uint8_t>(c.GetSize()) & 3u;
        made.labelled = labels.empty() ? 0u : 1u;
        size_ += c.GetSize();
    }
    words_.push_back(w);
}

CBody CBody::Builder::Take() {
    CBody b;
    SHead h;
    h.words = static_cast<std::uint32_t>(words_.size());
    h.runs = static_cast<std::uint32_t>(runs_.size());
    h.commands = static_cast<std::uint32_t>(commands_.size());
    h.labels = static_cast<std::uint32_t>(labels_.size());
    h.wide = static_cast<std::uint32_t>(wide_.size() / 2);
    h.chars = static_cast<std::uint32_t>(chars_.size());
    h.size = size_;
    const bool zero = addresses_.empty();
    bool endToEnd = true;
    // With sizes 2 and 1, addresses 100 and 102 are end to end and the start alone is enough to
    // derive them; 100 and 101 must be held.
    for (std::size_t k = 0; k < addresses_.size(); ++k) {
        endToEnd = endToEnd && (k == 0 || addresses_[k] == addresses_[k - 1] + commands_[k - 1].size);
    }
    if (!zero) {
        h.start = addresses_[0];
        h.layout = endToEnd ? kEndToEnd : kHeld;
    }
    if (h.words != 0 || h.commands != 0) {
        b.block_ = std::make_unique_for_overwrite<std::byte[]>(Bytes(h));
        std::byte* p = b.block_.get();
        auto put = [&p](const void* from, std::size_t n) {
            if (n) std::memcpy(p, from, n);
            p += n;
        };
        // Every part before the characters is a whole number of 32-bit units, so each stays
        // aligned; the characters, of any length, come last.
        put(&h, sizeof h);
        put(words_.data(), words_.size() * sizeof(SWord));
        put(runs_.data(), runs_.size() * sizeof(SRun));
        put(commands_.data(), commands_.size() * sizeof(SCommand));
        if (h.layout == kHeld) put(addresses_.data(), addresses_.size() * sizeof(std::int32_t));
        put(labels_.data(), labels_.size() * sizeof(std::int32_t));
        put(wide_.data(), wide_.size() * sizeof(std::int32_t));
        put(chars_.data(), chars_.size());
    }
    if (words_.capacity() > kKeptRoom) {  // a big body's memory is freed with it
        *this = Builder();
    } else {
        words_.clear();
        runs_.clear();
        commands_.clear();
        addresses_.clear();
        labels_.clear();
        wide_.clear();
        chars_.clear();
        size_ = 0;
    }
    return b;
}

// ---- Body ------------------------------------------------------------------------------------

CBody::CBody(const std::vector<CCommandForth>& words) {
    Builder b;
    for (const CCommandForth& w : words) b.Append(w);
    *this = b.Take();
}

const CBody::SHead CBody::kEmpty;

CBody::CBody(const CBody& o) {
    // The block refers to its parts by index and offset, not by pointer, so copying its bytes
    // gives an independent body.
    if (o.block_) {
        const std::size_t bytes = Bytes(o.Head());
        block_ = std::make_unique_for_overwrite<std::byte[]>(bytes);
        std::memcpy(block_.get(), o.block_.get(), bytes);
    }
}

CBody& CBody::operator=(const CBody& o) {
    if (this != &o) *this = CBody(o);
    return *this;
}

const std::string& CBody::Mnemonic(const SCommand& c) { return CCommand::MnemonicOf(c.mnemonic); }

std::int32_t CBody::WideOpcode(std::ptrdiff_t command) const {
    const std::int32_t* w = WideData();
    // Finds the last pair whose index is not above the command. Opcode asks only for commands
    // marked wide, so the pair exists. With pairs for commands 3, 9 and 20, command 9 moves lo to
    // 1, then hi to 2, and gets the second pair's opcode.
    std::uint32_t lo = 0, hi = Head().wide;  // the pairs are in command order
    while (lo + 1 < hi) {
        const std::uint32_t mid = (lo + hi) / 2;
        if (w[2 * mid] <= command)
            lo = mid;
        else
            hi = mid;
    }
    return w[2 * lo + 1];
}

const CBody::SRun& CBody::RunOf(std::size_t i) const {
    const SRun* first = RunData();
    const SRun* last = first + Head().runs;
    // Finds the first run starting after i, then steps back one: with runs at 0, 2 and 7,
    // occurrence 5 finds 7 and belongs to 2.
    const SRun* after = std::upper_bound(first, last, i, [](std::size_t word, const SRun& r) { return word < r.word; });
    return after[-1];  // the first run starts at occurrence 0
}

std::string_view CBody::Text(std::size_t i) const {
    const SWord& w = WordAt(i);
    // This view points into the mnemonic pool; the one below points into the block and lasts only
    // as long as the block does.
    if (w.text & kMnemonicText) return Mnemonic(CommandData()[w.first]);
    const std::uint32_t start = i == 0 ? 0 : WordAt(i - 1).text & ~kMnemonicText;
    return std::string_view(CharData() + start, w.text - start);
}

std::int32_t CBody::WordSize(std::size_t i) const {
    const SCommand* c = CommandData();
    std::int32_t n = 0;
    for (std::uint32_t k = WordAt(i).first, end = End(i); k < end; ++k) n += c[k].size;
    return n;
}

std::vector<std::int32_t> CBody::LabelsOf(std::size_t k) const {
    std::vector<std::int32_t> found;
    if (k >= Head().commands || !CommandData()[k].labelled) return found;
    ForEachLabelled([&](std::size_t at, const std::int32_t* labels, std::size_t n) {
        if (at == k && found.empty()) found.assign(labels, labels + n);
    });
    return found;
}

std::int32_t CBody::Address(std::size_t i) const {
    const SWord& w = WordAt(i);
    // Without this test an occurrence with no command would report the address of the next
    // occurrence's first command, whose index it shares.
    if (End(i) == w.first) return 0;
    std::int32_t address = 0;
    std::uint32_t k = 0;
    ForEachAddress([&](const SCommand&, std::int32_t a) {
        if (k++ == w.first) address = a;
    });
    return address;
}

std::int32_t CBody::Place(std::int32_t address) {
    if (!block_) return address;
    auto* h = reinterpret_cast<SHead*>(block_.get());
    h->start = address;
    // A held layout stays held: labels, wide opcodes and characters lie after the address array,
    // and another layout would shift their offsets. The array is overwritten instead: sizes 1, 2
    // and 1 from 100 give 100, 101 and 103, and 104 is returned.
    if (h->layout != kHeld) h->layout = kEndToEnd;
    std::int32_t* held = AddressData();
    const SCommand* c = CommandData();
    for (std::uint32_t k = 0; k < h->commands; ++k) {
        if (held) held[k] = address;
        address += c[k].size;
    }
    return address;
}

CCommandForth CBody::Word(std::size_t i) const {
    const SWord& w = WordAt(i);
    std::vector<std::int32_t> addresses;
    addresses.reserve(Head().commands);
    ForEachAddress([&](const SCommand&, std::int32_t a) { addresses.push_back(a); });
    CCommandForth word;
    word.SetText(std::string(Text(i)));
    word.SetSource(Page(i), Line(i));
    CCommandList& list = word.Commands();
    list.reserve(End(i) - w.first);
    for (std::uint32_t k = w.first; k < End(i); ++k) {
        // This must be a reference into the block, since Opcode works out a wide opcode's command
        // index from the address of c.
        const SCommand& c = CommandData()[k];
        CCommand& made = list.emplace_back(CCommand(c.mnemonic, c.size, Opcode(c), c.operand, addresses[k]));
        if (c.labelled) made.SetLabels(LabelsOf(k));
    }
    return word;
}

std::vector<CCommandForth> CBody::Words() const {
    std::vector<CCommandForth> words;
    words.reserve(Size());
    for (std::size_t i = 0; i < Size(); ++i) words.push_back(Word(i));
    return words;
}

std::string CBody::Listing(std::size_t i, int digits) const {
    std::string s;
    for (std::uint32_t k = WordAt(i).first, end = End(i); k < end; ++k) {
        const SCommand& c = CommandData()[k];
        s += CCommand::Text(Mnemonic(c), c.size, c.operand, digits);
        s += ' ';
    }
    return s;
}

bool CBody::ResolveCall(std::size_t i, std::string_view name, std::int32_t address) {
    const SWord& w = WordAt(i);
    if (End(i) == w.first) return false;
    const std::string_view text = Text(i);
    // Comparing lengths first keeps both cuts at 5 within the text. For the name DUP only the 8
    // characters "CALL DUP" match.
    if (text.size() != name.size() + 5 || text.substr(0, 5) != "CALL " || text.substr(5) != name) return false;
    SCommand& c = CommandData()[w.first];
    // If the text matches but the command is another, its operand is kept and the result is still
    // true.
    if (Mnemonic(c) == "CALL") c.operand = address;
    return true;
}
