#pragma once
// The word occurrences of a compiled word or a ROM function, in flat arrays: one record per
// occurrence, one per command, the texts in one block of characters, the rare label lists
// beside them. A big program has hundreds of thousands of occurrences; held so they cost a
// few dozen bytes each and no allocation of their own. CCommandForth is the same occurrence
// as a value of its own, for the words' reference codes and for whoever wants one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCommandForth;

class CBody {
public:
    struct SCommand {
        const std::string* mnemonic;  // in the pool of CCommand's mnemonics
        std::int32_t opcode;
        std::int32_t operand;
        std::int32_t address;
        std::uint8_t size;      // 1 or 2 ROM words
        std::uint8_t labelled;  // labels_ holds a list for it
    };

    CBody() = default;
    explicit CBody(const std::vector<CCommandForth>& words);

    std::size_t Size() const { return words_.size(); }
    bool Empty() const { return words_.empty(); }
    void Clear();
    void Reserve(std::size_t words, std::size_t commands);
    // Appends a copy of the occurrence: its text, source position, commands and their labels.
    void Append(const CCommandForth& word);
    // The occurrence at i as a value of its own.
    CCommandForth Word(std::size_t i) const;
    std::vector<CCommandForth> Words() const;

    std::string_view Text(std::size_t i) const;
    std::int32_t Page(std::size_t i) const { return words_[i].page; }
    // The use-site line is the source line: the code generator sets both alike.
    std::int32_t Line(std::size_t i) const { return words_[i].line; }
    std::int32_t CommandCount(std::size_t i) const { return static_cast<std::int32_t>(words_[i].count); }
    std::int32_t WordSize(std::size_t i) const;  // ROM words of the occurrence
    std::int32_t TotalSize() const { return size_; }
    // The occurrence's commands, [First(i), First(i) + CommandCount(i)) of Commands().
    std::size_t First(std::size_t i) const { return words_[i].first; }
    const std::vector<SCommand>& Commands() const { return commands_; }
    // In place, for placement and resolution: their sizes stay.
    std::vector<SCommand>& Commands() { return commands_; }
    // The labels of command k of Commands(); empty when it carries none.
    std::vector<std::int32_t> LabelsOf(std::size_t k) const;
    // f(k, labels, n) for each labelled command k of Commands(), in order.
    template <class F>
    void ForEachLabelled(F f) const {
        for (std::size_t p = 0; p + 1 < labels_.size();) {
            const auto n = static_cast<std::size_t>(labels_[p + 1]);
            f(static_cast<std::size_t>(labels_[p]), labels_.data() + p + 2, n);
            p += 2 + n;
        }
    }
    // The address of the occurrence's first command; 0 when it has none.
    std::int32_t Address(std::size_t i) const {
        return words_[i].count != 0 ? commands_[words_[i].first].address : 0;
    }
    // Each command's listing text followed by one blank (CCommand::GetText).
    std::string Listing(std::size_t i, int digits) const;
    // "CALL <name>": the first command of occurrence i, when it is a CALL, takes the address.
    // False when the occurrence is no call of the name or has no command.
    bool ResolveCall(std::size_t i, std::string_view name, std::int32_t address);

private:
    struct SWord {
        std::uint32_t text;      // offset into chars_
        std::uint32_t length;    // of the text, or kMnemonicText: the first command's mnemonic
        std::uint32_t first;     // index of the first command in commands_
        std::uint32_t count;     // commands
        std::int32_t page;
        std::int32_t line;
    };
    static constexpr std::uint32_t kMnemonicText = 0xFFFFFFFFu;

    std::vector<SWord> words_;
    std::vector<SCommand> commands_;
    std::string chars_;
    // For each labelled command, in the order of commands_: its index, the number of labels,
    // then the labels.
    std::vector<std::int32_t> labels_;
    std::int32_t size_ = 0;  // ROM words of all commands
};
