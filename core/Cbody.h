#pragma once
// The word occurrences of a compiled word or a ROM function, in one block of memory: one
// record per occurrence, one per command, the rare label lists and the texts after them. A
// big program has hundreds of thousands of occurrences; held so, they cost a few dozen bytes
// each and a body costs one allocation. A body is made whole by a CBody::Builder, which
// keeps its room for the next one. CCommandForth is the same occurrence as a value of its
// own, for the words' reference codes and for whoever wants one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CCommandForth;

class CBody {
public:
    // Its address is not held: the commands of a body lie end to end (see SHead).
    struct SCommand {
        std::int32_t opcode;
        std::int32_t operand;
        std::uint16_t mnemonic;  // CCommand::MnemonicOf
        std::uint8_t size;       // 1 or 2 ROM words
        std::uint8_t labelled;   // a label list is held for it
    };
    class Builder;

    CBody() = default;
    explicit CBody(const std::vector<CCommandForth>& words);
    CBody(const CBody& other);
    CBody& operator=(const CBody& other);
    CBody(CBody&&) noexcept = default;
    CBody& operator=(CBody&&) noexcept = default;
    ~CBody() = default;

    std::size_t Size() const { return Head().words; }
    bool Empty() const { return Head().words == 0; }
    // The occurrence at i as a value of its own.
    CCommandForth Word(std::size_t i) const;
    std::vector<CCommandForth> Words() const;

    std::string_view Text(std::size_t i) const;
    std::int32_t Page(std::size_t i) const { return WordAt(i).page; }
    // The use-site line is the source line: the code generator sets both alike.
    std::int32_t Line(std::size_t i) const { return WordAt(i).line; }
    std::int32_t CommandCount(std::size_t i) const { return WordAt(i).count; }
    std::int32_t WordSize(std::size_t i) const;  // ROM words of the occurrence
    std::int32_t TotalSize() const { return Head().size; }
    // The occurrence's commands are [First(i), First(i) + CommandCount(i)) of Commands(); in
    // place for placement and resolution, which change addresses and operands only.
    std::size_t First(std::size_t i) const { return WordAt(i).first; }
    std::span<const SCommand> Commands() const { return {CommandData(), Head().commands}; }
    std::span<SCommand> Commands() { return {CommandData(), Head().commands}; }
    static const std::string& Mnemonic(const SCommand& c);
    // f(k, labels, n) for each labelled command k of Commands(), in order.
    template <class F>
    void ForEachLabelled(F f) const {
        const std::int32_t* l = LabelData();
        for (std::size_t p = 0, end = Head().labels; p + 1 < end;) {
            const auto n = static_cast<std::size_t>(l[p + 1]);
            f(static_cast<std::size_t>(l[p]), l + p + 2, n);
            p += 2 + n;
        }
    }
    // The labels of command k of Commands(); empty when it carries none.
    std::vector<std::int32_t> LabelsOf(std::size_t k) const;
    // The address of the occurrence's first command; 0 when it has none. (Walks the body.)
    std::int32_t Address(std::size_t i) const;
    // f(command, its address) for every command in order.
    template <class F>
    void ForEachAddress(F f) const {
        const SHead& h = Head();
        const SCommand* c = CommandData();
        const std::int32_t* a = AddressData();
        std::int32_t running = h.start;
        for (std::uint32_t k = 0; k < h.commands; ++k) {
            f(c[k], a ? a[k] : h.layout == kUnplaced ? 0 : running);
            running += c[k].size;
        }
    }
    // Lays the commands out end to end from the address; returns the address after them.
    std::int32_t Place(std::int32_t address);
    // Each command's listing text followed by one blank (CCommand::GetText).
    std::string Listing(std::size_t i, int digits) const;
    // "CALL <name>": the first command of occurrence i, when it is a CALL, takes the address.
    // False when the occurrence is no call of the name or has no command.
    bool ResolveCall(std::size_t i, std::string_view name, std::int32_t address);

private:
    struct SWord {
        std::int32_t page;
        std::int32_t line;
        std::uint32_t first;   // index of the first command
        std::uint32_t text;    // offset into the characters, unless kMnemonicText
        std::uint16_t length;  // of the text, or kMnemonicText: the first command's mnemonic
        std::uint16_t count;   // commands
    };
    static constexpr std::uint16_t kMnemonicText = 0xFFFF;

    // The block: its head, then words SWord, commands SCommand, labels int32 (for each
    // labelled command in order: its index, the number of labels, the labels), chars
    // characters. No block for an empty body: a body costs one pointer besides its block.
    struct SHead {
        std::uint32_t words = 0;
        std::uint32_t commands = 0;
        std::uint32_t labels = 0;
        std::uint32_t chars = 0;
        std::int32_t size = 0;  // ROM words of all commands
        // Where the commands lie: kUnplaced, every address 0 (a word's body before it goes
        // into ROM); kEndToEnd from start (placed); kHeld, an address per command after the
        // commands (ones that came with addresses that lie otherwise).
        std::int32_t start = 0;
        std::uint32_t layout = kUnplaced;
    };
    enum : std::uint32_t { kUnplaced = 0, kEndToEnd = 1, kHeld = 2 };
    static const SHead kEmpty;
    const SHead& Head() const { return block_ ? *reinterpret_cast<const SHead*>(block_.get()) : kEmpty; }
    const SWord& WordAt(std::size_t i) const { return reinterpret_cast<const SWord*>(block_.get() + sizeof(SHead))[i]; }
    SCommand* CommandData() const {
        if (!block_) return nullptr;
        return reinterpret_cast<SCommand*>(block_.get() + sizeof(SHead) + Head().words * sizeof(SWord));
    }
    std::int32_t* AddressData() const {
        if (!block_ || Head().layout != kHeld) return nullptr;
        return reinterpret_cast<std::int32_t*>(reinterpret_cast<std::byte*>(CommandData()) +
                                               Head().commands * sizeof(SCommand));
    }
    const std::int32_t* LabelData() const {
        if (!block_) return nullptr;
        return reinterpret_cast<const std::int32_t*>(reinterpret_cast<const std::byte*>(CommandData()) +
                                                     Head().commands * (sizeof(SCommand) + (Head().layout == kHeld ? 4 : 0)));
    }
    const char* CharData() const {
        return block_ ? reinterpret_cast<const char*>(LabelData() + Head().labels) : nullptr;
    }
    static std::size_t Bytes(const SHead& h) {
        return sizeof(SHead) + h.words * sizeof(SWord) + h.commands * (sizeof(SCommand) + (h.layout == kHeld ? 4 : 0)) +
               h.labels * sizeof(std::int32_t) + h.chars;
    }

    std::unique_ptr<std::byte[]> block_;
};

// Collects one body's occurrences; Take makes the body and leaves the builder empty, with its
// room kept for the next body.
class CBody::Builder {
public:
    bool Empty() const { return words_.empty(); }
    // Appends a copy of the occurrence: its text, source position, commands and their labels.
    void Append(const CCommandForth& word);
    CBody Take();

private:
    static constexpr std::size_t kKeptRoom = 4096;  // occurrences

    std::vector<SWord> words_;
    std::vector<SCommand> commands_;
    std::vector<std::int32_t> addresses_;  // as they came
    std::vector<std::int32_t> labels_;
    std::string chars_;
    std::int32_t size_ = 0;
};
