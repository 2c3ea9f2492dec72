/*
 * Implements one source line as a fixed array of 200 characters padded with blanks, so editing
 * moves characters inside the array and must refill what it vacates. Colorize turns the text into
 * one style number per column, asking a replaceable word lookup about each word and passing an
 * open "(" comment on from line to line. Draw then paints the band from those numbers, with the
 * selection laid over them. Lines must therefore be coloured in page order, each before it is
 * drawn.
 */
#include "shell/Cline.h"

#include <algorithm>
#include <cstring>

#include "compiler/Cdictionary.h"
#include "base/Cfile.h"
#include "ui/PaintBox.h"

// The position in this table is the style number that Colorize and ColorizeWord store, so entries
// cannot be reordered alone.
const std::array<STextStyle, 9> TextStyles = {{
    {ui::clBlack, 0},
    {ui::clGreen, 0},                  // 1 found nowhere
    {ui::clBlue, ui::fsItalic},        // 2 number
    {ui::clSilver, ui::fsStrikeOut},   // 3 comment
    {ui::clRed, 0},                    // 4 after "\\"
    {ui::clBlack, ui::fsBold},         // 5 primitive
    {ui::clBlack, 0},                  // 6 user word, variable cell, port
    {ui::clBlack, ui::fsBold},         // 7 punctuation, control word
    {ui::clWhite, 0},                  // 8 selected
}};

// ---------------------------------------------------------------------------------------------
// Word lookup: the dictionary's three answers, as the last compile left it.

namespace {

bool DictIsControlWord(const std::string& w) { return CDictionary::IsControlWord(w); }
int DictFindKind(const std::string& w) { return Dictionary.FindKind(w); }
bool DictIsNumber(const std::string& w) { return CDictionary::IsNumber(w); }

SWordLookup DefaultLookup() { return {&DictIsControlWord, &DictFindKind, &DictIsNumber}; }

// A static inside the function is set up at first use, so it is ready even for a call made while
// other globals are being constructed.
SWordLookup& Lookup() {
    static SWordLookup l = DefaultLookup();
    return l;
}

bool IsBlank(char c) { return c == ' '; }

// Whether any of the characters is no blank.
bool AnyText(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return !IsBlank(c); });
}

// Without a break the result is the text's length; callers compare it with the size to tell the
// two cases apart.
std::size_t BreakOf(std::string_view text) {
    std::size_t b = text.find_first_of("\r\n");
    return b == std::string_view::npos ? text.size() : b;
}

}  // namespace

// The three functions are taken together or not at all: if one is null, the dictionary's answers
// come back. The returned lookup lets the caller restore the former one.
SWordLookup SetWordLookup(const SWordLookup& lookup) {
    SWordLookup old = Lookup();
    if (lookup.isControlWord && lookup.findKind && lookup.isNumber)
        Lookup() = lookup;
    else
        Lookup() = DefaultLookup();
    return old;
}

// ---------------------------------------------------------------------------------------------
// Construction and text access.

CLine::CLine() { text_.fill(' '); }

// Blanks go in first, so a short read leaves the rest of the line blank.
CLine::CLine(CInFile& f) {
    text_.fill(' ');
    f.Read(text_.data(), kLength);
}

CLine::CLine(std::string_view text) {
    text_.fill(' ');
    std::size_t n = std::min<std::size_t>(BreakOf(text), kLength);
    std::memcpy(text_.data(), text.data(), n);
}

bool CLine::Save(COutFile& f) const { return f.Write(text_.data(), kLength) == kLength; }

void CLine::Clear() { text_.fill(' '); }

int CLine::LastNonSpace() const {
    for (int i = kLength - 1; i >= 0; --i)
        if (!IsBlank(text_[static_cast<std::size_t>(i)])) return i;
    return -1;
}

// A blank line gives 0 here but -1 from LastNonSpace, so a loop up to the last character does not
// run at all.
int CLine::FirstNonSpace() const {
    for (int i = 0; i < kLength; ++i)
        if (!IsBlank(text_[static_cast<std::size_t>(i)])) return i;
    return 0;
}

bool CLine::IsBlankFrom(int column) const {
    if (column >= kLength) return true;
    return !AnyText(View().substr(static_cast<std::size_t>(std::max(column, 0))));
}

// ---------------------------------------------------------------------------------------------
// Editing.

void CLine::DeleteChar(int column) {
    if (column < 0 || column >= kLength) return;
    auto c = static_cast<std::size_t>(column);
    std::memmove(text_.data() + c, text_.data() + c + 1, kLength - 1 - c);
    text_[kLength - 1] = ' ';
}

// The range excludes to and is clipped to the line. Removing 10 to 15 returns five characters,
// moves columns 15 to 199 left by five and blanks columns 195 to 199.
std::string CLine::Extract(int from, int to, bool remove) {
    from = std::max(from, 0);
    to = std::min(to, kLength);
    if (to <= from) return std::string();
    auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
    std::string out(text_.data() + f, t - f);
    if (remove) {
        std::memmove(text_.data() + f, text_.data() + t, kLength - t);
        std::fill(text_.begin() + static_cast<std::ptrdiff_t>(kLength - (t - f)), text_.end(), ' ');
    }
    return out;
}

// Casting const away is sound because Extract writes to the line only when remove is true.
std::string CLine::Copy(int from, int to) const { return const_cast<CLine*>(this)->Extract(from, to, false); }

// Tells whether Insert would lose visible characters; blanks may fall off the end. Inserting 3
// characters at column 10 gives room 190 and keep 187, so columns 197 to 199 must be blank.
// Overwriting does not ask about the characters it replaces, and with a line break the rest of the
// line is handed back by Insert instead of being pushed out.
bool CLine::Fits(int column, std::string_view text, bool insertMode) const {
    column = std::max(column, 0);
    std::string_view piece = text.substr(0, BreakOf(text));
    if (column >= kLength) return !AnyText(piece);
    auto c = static_cast<std::size_t>(column);
    std::size_t room = kLength - c;
    // The text's own characters beyond column 199.
    if (piece.size() > room && AnyText(piece.substr(room))) return false;
    if (insertMode && piece.size() == text.size()) {
        // Without a break the line's characters from the column on move right; those pushed
        // past column 199 are lost.
        std::size_t keep = piece.size() >= room ? 0 : room - piece.size();
        if (AnyText(View().substr(c + keep))) return false;
    }
    return true;
}

// Writes the text up to its first break. In insert mode with a break it returns the characters
// from the column on, blanks included, for the caller to place. An empty result can mean either a
// refusal or an insertion without a remainder; Fits tells which.
std::string CLine::Insert(int column, std::string_view text, bool insertMode) {
    column = std::max(column, 0);
    if (column >= kLength) return std::string();
    if (!Fits(column, text, insertMode)) return std::string();
    auto c = static_cast<std::size_t>(column);
    std::size_t brk = BreakOf(text);
    std::size_t n = brk;
    std::size_t room = kLength - c;
    std::string tail;
    if (insertMode) {
        if (brk >= text.size()) {  // no line break in the text
            // When the text fills all the room, nothing of the old line remains to be moved.
            if (n < room) std::memmove(text_.data() + c + n, text_.data() + c, room - n);
        } else {
            tail.assign(text_.data() + c, room);
            std::fill(text_.begin() + static_cast<std::ptrdiff_t>(c), text_.end(), ' ');
        }
    }
    // Fits lets trailing blanks run past column 199, so the length is cut here.
    std::memcpy(text_.data() + c, text.data(), std::min(n, room));
    return tail;
}

// ---------------------------------------------------------------------------------------------
// Colouring.

CLine::Styles& CLine::StylesToSet() {
    // Made on first colouring, so a line that was not coloured carries no style array.
    if (!styles_) styles_ = std::make_unique<Styles>();
    return *styles_;
}

void CLine::SetStyle(int from, int to, int style) {
    from = std::max(from, 0);
    to = std::min(to, kLength);
    if (from >= to) return;
    Styles& styles = StylesToSet();
    for (int i = from; i < to; ++i) styles[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(style);
}

bool CLine::IsSeparator(char c) {
    switch (c) {
    case '\0': case '\n': case '\r': case ' ': case '(': case ')': case ',': case '.':
    case ':': case ';': case '\\': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// Inside a comment all characters but ")" are skipped, so a backslash there has no special
// meaning. The comment flag comes in from the line above and goes out to the one below.
void CLine::Colorize(bool& comment) {
    Styles& styles = StylesToSet();
    // Style 1 is the ground; the cases below overwrite it, and blanks outside comments keep it.
    styles.fill(1);
    for (int i = 0; i < kLength; ++i) {
        char ch = text_[static_cast<std::size_t>(i)];
        if (comment) {
            styles[static_cast<std::size_t>(i)] = 3;
            if (ch != ')') continue;
        }
        switch (ch) {
        case ' ': case '\n': case '\r':
            break;
        case '(':
            styles[static_cast<std::size_t>(i)] = 3;
            comment = true;
            break;
        case ')':
            styles[static_cast<std::size_t>(i)] = 3;
            comment = false;
            break;
        case ',': case '.': case '{': case '}': case ':': case ';':
            styles[static_cast<std::size_t>(i)] = 7;
            break;
        case '\\': {
            // One backslash greys the rest of the line as a comment, two give it style 4.
            // Returning here keeps a "(" behind it from opening a comment for the next line.
            bool dbl = i < kLength - 1 && text_[static_cast<std::size_t>(i) + 1] == '\\';
            SetStyle(i, kLength, dbl ? 4 : 3);
            return;
        }
        default:
            ColorizeWord(i);
            break;
        }
    }
}

// Follows the same comment rules as Colorize without styles or lookups, so the two must change
// together. Words need no care here, as "(" and the backslash are separators and cannot be inside
// one.
bool CLine::CommentAfter(bool comment) const {
    for (int i = 0; i < kLength; ++i) {
        char ch = text_[static_cast<std::size_t>(i)];
        if (comment) {
            if (ch == ')') comment = false;
            continue;
        }
        if (ch == '(') comment = true;
        else if (ch == '\\') return comment;
    }
    return comment;
}

// Leaves column on the word's last character, because the caller's loop adds one: a word in
// columns 4 to 6 sets it to 6 and scanning goes on at 7.
void CLine::ColorizeWord(int& column) {
    int start = std::max(column, 0);
    int end = start;
    while (end < kLength && !IsSeparator(text_[static_cast<std::size_t>(end)])) ++end;
    // A zero character gets here as well; being a separator it makes an empty word, and column
    // stays for the loop to step over.
    if (end == start) return;
    std::string word(text_.data() + start, static_cast<std::size_t>(end - start));
    column = end - 1;
    const SWordLookup& l = Lookup();
    int style;
    // The order decides: a control word wins over a dictionary entry, and an entry of kind 0, 1, 3
    // or 4 wins over a number, so a defined word spelled like a number shows as a word.
    if (l.isControlWord(word)) {
        style = 7;
    } else {
        switch (l.findKind(word)) {
        case 0: style = 5; break;
        case 1: case 3: case 4: style = 6; break;
        default: style = l.isNumber(word) ? 2 : 1; break;
        }
    }
    SetStyle(start, end, style);
}

// ---------------------------------------------------------------------------------------------
// Painting.

void CLine::Paint(ui::PaintBox& box, int y, int firstColumn, int xOffset, bool& comment, int selFrom,
                  int selTo) {
    // CEdit::Paint calls these two steps itself, to compare the coloured line with what is on the
    // canvas before drawing it.
    Colorize(comment);
    Draw(box, y, firstColumn, xOffset, selFrom, selTo);
}

void CLine::Draw(ui::PaintBox& box, int y, int firstColumn, int xOffset, int selFrom, int selTo) const {
    ui::Canvas& cv = *box.GetCanvas();
    const int w = box.Width();
    const int cell = editor::kCellWidth;
    const int bottom = y + editor::kLineHeight;
    auto xOf = [&](int c) { return xOffset + (c - firstColumn) * cell + 1; };
    // Each cell is its character on the background or selection colour, together with the
    // one-pixel gap before it; the whole band is filled, so nothing of an earlier paint (a
    // caret, a scrolled line) stays behind. The band right of column 199 is background too.
    cv.brush.style = ui::BrushStyle::Solid;
    cv.brush.color = editor::kBackground;
    cv.FillRect({xOf(firstColumn) - 1, y, w, bottom});
    // The selection starts at the first visible column at the earliest, and its band is cut at the
    // box's right edge; equal ends paint none.
    int sf = std::max(selFrom, firstColumn), st = std::min(selTo, kLength);
    if (sf < st) {
        cv.brush.color = editor::kSelection;
        cv.FillRect({xOf(sf) - 1, y, std::min(xOf(st) - 1, w), bottom});
    }
    // The characters in runs of one look (colour and font style), each run one text drawn in
    // the cells; blanks and control codes show nothing and so join the run around them.
    auto shown = [&](int c) { return static_cast<unsigned char>(text_[static_cast<std::size_t>(c)]) > ' '; };
    auto look = [&](int c) -> const STextStyle& {
        // The selection's look replaces the style of the cell, so a run also ends where the
        // selection begins or stops.
        return TextStyles[c >= selFrom && c < selTo ? 8 : StyleNumber(c)];
    };
    const int last = LastNonSpace();
    for (int c = std::max(firstColumn, 0); c <= last && xOf(c) <= w;) {
        if (!shown(c)) {
            ++c;
            continue;
        }
        const STextStyle& style = look(c);
        int end = c + 1;  // one past the run's last character
        // Blanks are passed over without moving end, so they belong to a run only if a character
        // of the same look follows. In "12 DUP" the number's run ends at column 2, and the D, with
        // another look, begins a new run at column 3.
        for (int k = end; k <= last && xOf(k) <= w; ++k) {
            if (!shown(k)) continue;
            if (!(look(k) == style)) break;
            end = k + 1;
        }
        cv.font.color = style.color;
        cv.font.style = style.styles;
        cv.TextOutCells(xOf(c), y, View().substr(static_cast<std::size_t>(c), static_cast<std::size_t>(end - c)), cell);
        c = end;
    }
    cv.brush.style = ui::BrushStyle::Solid;
    cv.brush.color = editor::kBackground;
    cv.pen.color = editor::kBackground;
}
