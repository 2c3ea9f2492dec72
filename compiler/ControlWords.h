#pragma once
// The control words of the Forth source and the code each one's occurrence holds, in one
// table: the page scanner and the dictionary tell control words by it, the use marking
// (CDictionary::MarkUsed) marks the words of an expansion, and the code generation (CMyWord)
// builds the occurrence from the same words. An expansion changed here changes what is marked
// and what is emitted alike.
#include <cstddef>
#include <span>
#include <string_view>

namespace control {

// The opening words first, then the middle and closing ones.
enum EWord : int {
    kNone = -1, kIf, kBegin, kDo, kThen, kElse, kLoop, kPlusLoop, kWhile, kUntil, kLeave, kRepeat, kCount
};

struct SWord {
    std::string_view name;  // as the source writes it
    std::string_view text;  // the listing text of its occurrence
    // The words of its occurrence, in execution order: primitives (hidden ones included) and
    // numbers, each standing for the constant cell of that spelling. The one jump among them
    // takes the label its structure gives it. THEN and BEGIN hold none: they only place labels.
    std::span<const std::string_view> code;
};

constexpr bool IsJump(std::string_view word) { return word == "JZ" || word == "JMP"; }

namespace expansion {
inline constexpr std::string_view kJz[] = {"JZ"};
inline constexpr std::string_view kJmp[] = {"JMP"};
// The loop's two items go to the return stack.
inline constexpr std::string_view kDo[] = {">R", ">R"};
// The loop's items leave the return stack ("R@" drops its top) before the jump out.
inline constexpr std::string_view kLeave[] = {"R@", "R@", "JMP"};
// LOOP pushes its step, the constant 1; +LOOP finds it on the data stack.
inline constexpr std::string_view kLoop[] = {"1", "R>", "SWAP", "R>", "+", "OVER", "OVER", "<", "JZ", "DROP", "DROP"};
}  // namespace expansion

inline constexpr SWord kWords[kCount] = {
    {"IF", "IF", expansion::kJz},
    {"BEGIN", "", {}},
    {"DO", "DO", expansion::kDo},
    {"THEN", "", {}},
    {"ELSE", "ELSE", expansion::kJmp},
    {"LOOP", "LOOP", expansion::kLoop},
    {"+LOOP", "LOOP", std::span(expansion::kLoop).subspan(1)},
    {"WHILE", "WHILE", expansion::kJz},
    {"UNTIL", "UNTIL", expansion::kJz},
    {"LEAVE", "LEAVE", expansion::kLeave},
    {"REPEAT", "REPEAT", expansion::kJmp},
};

namespace detail {
constexpr std::size_t Length(bool longest) {
    std::size_t n = kWords[0].name.size();
    for (const SWord& w : kWords)
        if (longest ? w.name.size() > n : w.name.size() < n) n = w.name.size();
    return n;
}
inline constexpr std::size_t kShortest = Length(false);
inline constexpr std::size_t kLongest = Length(true);
}  // namespace detail

// The control word of that name; kNone for any other word.
constexpr EWord Classify(std::string_view word) {
    // Most words of a program are refused by their length alone.
    if (word.size() < detail::kShortest || word.size() > detail::kLongest) return kNone;
    for (int i = 0; i < kCount; ++i)
        if (kWords[i].name == word) return static_cast<EWord>(i);
    return kNone;
}

constexpr bool IsOpening(EWord c) { return c == kIf || c == kBegin || c == kDo; }
// The middle and closing words: out of place outside their structure.
constexpr bool IsInner(EWord c) { return c >= kThen; }

namespace detail {
constexpr bool Sound() {
    for (int i = 0; i < kCount; ++i) {
        const SWord& w = kWords[i];
        if (w.name.empty() || Classify(w.name) != i || w.code.empty() != w.text.empty()) return false;
        int jumps = 0;
        for (std::string_view c : w.code) jumps += IsJump(c) ? 1 : 0;
        if (jumps > 1) return false;
    }
    return true;
}
}  // namespace detail
// Every control word has its row, named once, and no expansion holds two jumps.
static_assert(detail::Sound());

}  // namespace control
