#pragma once
// One line of a Forth page: exactly 200 columns of CP1251 text, each with a text style of its
// own, and the Forth syntax colouring that fills the styles.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/Page.h"
#include "ui/Canvas.h"

class CInFile;
class COutFile;

namespace ui {
class PaintBox;
}

struct STextStyle {
    ui::Color color = 0;
    ui::FontStyles styles = 0;
    bool operator==(const STextStyle&) const = default;
};

// The editor's eight styles; index 0 is the default (colour 0, no font style), the style of
// a column before its line is first coloured, so that TextStyles[k] is style k.
//  1 word found nowhere, 2 number, 3 comment, 4 rest of a line after "\\", 5 primitive word,
//  6 user word, variable cell or port, 7 punctuation and control words, 8 selected text.
extern const std::array<STextStyle, 9> TextStyles;

// Drawing settings shared by the line painter and the page view.
namespace editor {
inline constexpr int kFontSize = 10;                 // s, in points
inline constexpr int kCellWidth = kFontSize - 1;     // 9 pixels
inline constexpr int kLineHeight = kFontSize + 6;    // 16 pixels
inline constexpr int kPageStep = kFontSize + 4;      // 14 pixels: page keys, visible lines
inline constexpr ui::Color kBackground = ui::clWhite;
inline constexpr ui::Color kSelection = ui::clBlue;
inline constexpr const char* kTextFont = "Courier New";
inline constexpr const char* kStatusFont = "Times New Roman";
}  // namespace editor

// What the colouring asks about a word. The default answers come from the global dictionary;
// a test may put its own answers in place.
struct SWordLookup {
    bool (*isControlWord)(const std::string& word) = nullptr;
    int (*findKind)(const std::string& word) = nullptr;  // 0 primitive .. 6 none
    bool (*isNumber)(const std::string& word) = nullptr;
};
// Installs a lookup and returns the one it replaces; a lookup with null members restores
// the default.
SWordLookup SetWordLookup(const SWordLookup& lookup);

class CLine {
public:
    static constexpr int kLength = page::kLineLength;

    CLine();                                   // 200 blanks
    explicit CLine(CInFile& f);                // 200 raw bytes; a short read leaves blanks
    explicit CLine(std::string_view text);     // up to the first CR or LF, at most 200
    CLine(const CLine& other) : text_(other.text_), styles_(other.styles_ ? std::make_unique<Styles>(*other.styles_) : nullptr) {}
    CLine& operator=(const CLine& other) {
        if (this != &other) *this = CLine(other);
        return *this;
    }
    CLine(CLine&&) noexcept = default;
    CLine& operator=(CLine&&) noexcept = default;

    // Text access.
    std::string GetText() const { return std::string(text_.data(), kLength); }
    std::string_view View() const { return std::string_view(text_.data(), kLength); }
    char At(int column) const { return text_[static_cast<std::size_t>(column)]; }
    bool Save(COutFile& f) const;
    void Clear();
    int Length() const { return kLength; }
    int LastNonSpace() const;
    int FirstNonSpace() const;
    bool IsBlankFrom(int column) const;

    // Editing.
    void DeleteChar(int column);
    std::string Extract(int from, int to, bool remove);
    std::string Copy(int from, int to) const;
    std::string Cut(int from, int to) { return Extract(from, to, true); }
    // Writes text at the column. Returns the tail the text's line break split off (insert
    // mode), else "". Text that would be pushed or written past column 199 is never dropped:
    // when anything non-blank would be lost, the line stays as it was and "" is returned.
    std::string Insert(int column, std::string_view text, bool insertMode);
    // Whether Insert would keep every non-blank character (and so change the line).
    bool Fits(int column, std::string_view text, bool insertMode) const;

    // Colouring and painting.
    // The style of a column: one of TextStyles (index 0 before the first colouring).
    const STextStyle& Style(int column) const { return TextStyles[static_cast<std::size_t>(StyleNumber(column))]; }
    int StyleNumber(int column) const { return styles_ ? (*styles_)[static_cast<std::size_t>(column)] : 0; }
    void SetStyle(int from, int to, int style);  // style 1 to 8
    static bool IsSeparator(char c);
    void Colorize(bool& comment);
    void ColorizeWord(int& column);
    // The comment flag after this line, as Colorize leaves it, without touching the styles.
    bool CommentAfter(bool comment) const;
    void Paint(ui::PaintBox& box, int y, int firstColumn, int xOffset, bool& comment,
               int selFrom, int selTo);
    // Paint without the colouring: the line as its styles stand.
    void Draw(ui::PaintBox& box, int y, int firstColumn, int xOffset, int selFrom, int selTo) const;
    // The same text in the same styles.
    bool LooksLike(const CLine& o) const {
        return text_ == o.text_ && (styles_ && o.styles_ ? *styles_ == *o.styles_ : !styles_ && !o.styles_);
    }

    bool operator==(const CLine& o) const { return text_ == o.text_; }

private:
    using Styles = std::array<std::uint8_t, kLength>;
    Styles& StylesToSet();  // made (all 0) at the first colouring

    std::array<char, kLength> text_;
    // Numbers of TextStyles, only for a line that was coloured (painted): a project's lines
    // are loaded and compiled without them.
    std::unique_ptr<Styles> styles_;
};
