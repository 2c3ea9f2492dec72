#pragma once
// The word occurrences of a compiled word or a ROM function, in one block of memory: one
// record per occurrence, one per run of occurrences from the same source line, one per
// command, the rare label lists and the texts after them. A big program has millions of
// occurrences; stored so, one costs some 16 bytes with its command, and a body costs one
// allocation. A body is made whole by a CBody::Builder, which keeps its capacity for the next
// one. CCommandForth is the same occurrence as a value of its own, for the words'
// reference codes and for whoever wants one.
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
    // Its address is not stored: the commands of a body lie end to end (see SHead). Its opcode
    // is read through Opcode: one that does not fit a byte (no linked program has one) is
    // stored apart.
    struct SCommand {
        std::int32_t operand;
        std::uint16_t mnemonic;     // CCommand::MnemonicOf
        std::uint8_t narrowOpcode;  // the opcode, or kWideOpcode
        std::uint8_t size : 2;      // 1 or 2 ROM words
        std::uint8_t labelled : 1;  // a label list is stored for it
    };
    static constexpr std::uint8_t kWideOpcode = 0xFF;
    static_assert(sizeof(SCommand) == 8);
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
    std::int32_t Page(std::size_t i) const { return RunOf(i).page; }
    // The use-site line is the source line: the code generator sets both alike.
    std::int32_t Line(std::size_t i) const { return RunOf(i).line; }
    // f(i, page, line) for every occurrence in order.
    template <class F>
    void ForEachSource(F f) const {
        const SRun* r = RunData();
        const std::uint32_t words = Head().words, runs = Head().runs;
        for (std::uint32_t k = 0; k < runs; ++k) {
            const std::uint32_t end = k + 1 < runs ? r[k + 1].word : words;
            for (std::uint32_t i = r[k].word; i < end; ++i) f(static_cast<std::size_t>(i), r[k].page, r[k].line);
        }
    }
    std::int32_t CommandCount(std::size_t i) const { return static_cast<std::int32_t>(End(i) - WordAt(i).first); }
    std::int32_t WordSize(std::size_t i) const;  // ROM words of the occurrence
    std::int32_t TotalSize() const { return Head().size; }
    // The occurrence's commands are [First(i), First(i) + CommandCount(i)) of Commands(); in
    // place for placement and resolution, which change addresses and operands only.
    std::size_t First(std::size_t i) const { return WordAt(i).first; }
    std::span<const SCommand> Commands() const { return {CommandData(), Head().commands}; }
    std::span<SCommand> Commands() { return {CommandData(), Head().commands}; }
    static const std::string& Mnemonic(const SCommand& c);
    // The opcode of a command where it lies in Commands().
    std::int32_t Opcode(const SCommand& c) const {
        return c.narrowOpcode != kWideOpcode ? c.narrowOpcode : WideOpcode(&c - CommandData());
    }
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
    // An occurrence's commands run from its first to the next one's first; its text from
    // where the one before it ends to where it ends (the texts lie end to end).
    struct SWord {
        std::uint32_t first;  // index of the first command
        std::uint32_t text;   // where its text ends in the characters; kMnemonicText set: its
                              // text is its first command's mnemonic and holds no characters
    };
    static constexpr std::uint32_t kMnemonicText = 0x80000000u;
    // The occurrences from `word` up to the next run's first share one source position.
    struct SRun {
        std::uint32_t word;
        std::int32_t page;
        std::int32_t line;
    };

    // The block: its head, then words SWord, runs SRun, commands SCommand, labels int32 (for
    // each labelled command in order: its index, the number of labels, the labels), the wide
    // opcodes (for each in order: its command's index and the opcode), chars characters. No
    // block for an empty body: a body costs one pointer besides its block.
    struct SHead {
        std::uint32_t words = 0;
        std::uint32_t runs = 0;
        std::uint32_t commands = 0;
        std::uint32_t labels = 0;
        std::uint32_t wide = 0;  // commands of a wide opcode
        std::uint32_t chars = 0;
        std::int32_t size = 0;  // ROM words of all commands
        // Where the commands lie: kUnplaced, every address 0 (a word's body before it goes
        // into ROM); kEndToEnd from start (placed); kHeld, an address per command stored after the
        // commands (ones that came with addresses that lie otherwise).
        std::int32_t start = 0;
        std::uint32_t layout = kUnplaced;
    };
    enum : std::uint32_t { kUnplaced = 0, kEndToEnd = 1, kHeld = 2 };
    static const SHead kEmpty;
    const SHead& Head() const { return block_ ? *reinterpret_cast<const SHead*>(block_.get()) : kEmpty; }
    const SWord& WordAt(std::size_t i) const { return reinterpret_cast<const SWord*>(block_.get() + sizeof(SHead))[i]; }
    // The index after the occurrence's last command.
    std::uint32_t End(std::size_t i) const { return i + 1 < Head().words ? WordAt(i + 1).first : Head().commands; }
    const SRun* RunData() const {
        if (!block_) return nullptr;
        return reinterpret_cast<const SRun*>(block_.get() + sizeof(SHead) + Head().words * sizeof(SWord));
    }
    const SRun& RunOf(std::size_t i) const;
    std::int32_t WideOpcode(std::ptrdiff_t command) const;
    SCommand* CommandData() const {
        if (!block_) return nullptr;
        return reinterpret_cast<SCommand*>(block_.get() + sizeof(SHead) + Head().words * sizeof(SWord) +
                                           Head().runs * sizeof(SRun));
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
    const std::int32_t* WideData() const { return block_ ? LabelData() + Head().labels : nullptr; }
    const char* CharData() const {
        return block_ ? reinterpret_cast<const char*>(WideData() + 2 * Head().wide) : nullptr;
    }
    static std::size_t Bytes(const SHead& h) {
        return sizeof(SHead) + h.words * sizeof(SWord) + h.runs * sizeof(SRun) +
               h.commands * (sizeof(SCommand) + (h.layout == kHeld ? 4 : 0)) +
               (h.labels + 2 * h.wide) * sizeof(std::int32_t) + h.chars;
    }

    std::unique_ptr<std::byte[]> block_;
};

// Collects one body's occurrences; Take makes the body and leaves the builder empty, with its
// capacity kept for the next body.
class CBody::Builder {
public:
    bool Empty() const { return words_.empty(); }
    // Capacity for that many occurrences of one command each.
    void Reserve(std::size_t words);
    // Appends a copy of the occurrence: its text, source position, commands and their labels.
    void Append(const CCommandForth& word);
    CBody Take();

private:
    static constexpr std::size_t kKeptRoom = 4096;  // occurrences

    std::vector<SWord> words_;
    std::vector<SRun> runs_;
    std::vector<SCommand> commands_;
    std::vector<std::int32_t> addresses_;  // as they came; none while every one was 0
    std::vector<std::int32_t> labels_;
    std::vector<std::int32_t> wide_;  // command index, opcode
    std::string chars_;
    std::int32_t size_ = 0;
};
