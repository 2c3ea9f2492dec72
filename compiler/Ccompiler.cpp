/*
 * Runs one compile: rebuilds the dictionary, has the tables declared into it, then reads the Forth
 * pages character by character and passes the checked top-level tokens to the linker. A single
 * position is shared by reference between the scanning methods; each leaves it on the last
 * character it used, and the calling loop steps past it. Words outside definitions gather in the
 * main token list, while a definition's body goes into the dictionary at its ";". Lookups see only
 * what is already declared, so the tables come before the pages and a word before its use. Errors
 * are counted and scanning continues, so one compile reports many.
 */
#include "compiler/Ccompiler.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "compiler/Cdictionary.h"
#include "compiler/Clinker.h"
#include "compiler/ControlWords.h"
#include "compiler/MessageText.h"
#include "peripherals/Cirq.h"
#include "base/Page.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"
#include "ui/NumberText.h"

namespace {

using message_text::Dec;
using message_text::Q;

// Deeper nesting is refused: the scanner and the code generator recurse once per level.
constexpr int kMaxNesting = 1000;
constexpr int kLineLength = page::kLineLength + 1;  // the characters and a line feed
// Errors listed in the message pane by one compile; the others are counted in one closing
// line. A page of unknown words would otherwise give a message line for every two bytes of
// the file.
constexpr std::int32_t kMaxListedErrors = 1000;

using control::Classify;
using control::IsInner;
using control::IsOpening;

}  // namespace

// ================================================================ compile step

bool CCompiler::Compile(const std::vector<std::string>& pages) {
    Reset();
    Linker.Clear();
    vhdlNames_.Clear();

    // The tables go first because ReadWord looks up every word of a page in the dictionary, and a
    // cell or port declared later would be reported as absent.
    blocks::DeclareTables(*this);
    if (!keepVhdlNames_) vhdlNames_.Clear();

    const SPortFlags enable{.input = true, .output = true, .system = true};
    // Whether these ports are needed is known only once the tables have declared their interrupt
    // sources. CheckReserved has kept both names free until now.
    if (Irq.CountHigh() > 0) Dictionary.AddPort(CIRQ::kEnablePort, 1, enable);
    if (Irq.CountLow() > 0) Dictionary.AddPort(CIRQ::kEnableLowPort, 1, enable);

    mainTokens_.clear();
    spilledTokens_.clear();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        page_ = static_cast<std::int32_t>(p + 1);
        // PageError puts this text into each message of the page, so it must be set before
        // ScanPage.
        where_ = "странице "_cp + Dec(page_);
        ScanPage(pages[p]);
    }
    Linker.SetMainTokens(JoinMainTokens());
    // Assigning an empty vector gives up the buffer that the definitions shared; clear() would
    // keep its capacity after the compile.
    body_ = Tokens();
    // The count goes on past the limit, so with 1005 errors 1000 are listed and this line gives
    // the other 5.
    if (errors_ && errorCount_ > kMaxListedErrors)
        errors_->Add("Показаны первые "_cp + Dec(kMaxListedErrors) + " ошибок, ещё "_cp +
                     Dec(errorCount_ - kMaxListedErrors) + " не показаны"_cp);
    return noError_;
}

// Called only between top-level items. ParseStructure holds an index into mainTokens_ for taking
// its tokens back, and moving the list away in the middle of a structure would make that index
// wrong.
void CCompiler::SpillMainTokens() {
    if (mainTokens_.size() < kTokenChunk) return;
    mainTokens_.shrink_to_fit();  // a structure may have run past the chunk
    spilledTokens_.push_back(std::move(mainTokens_));
    mainTokens_ = Tokens();
    mainTokens_.reserve(kTokenChunk);
}

// Chunks are joined in the order they were spilled, with the unfinished one last, so the tokens
// keep their source order. The member lists are left empty.
CCompiler::Tokens CCompiler::JoinMainTokens() {
    Tokens all;
    if (spilledTokens_.empty()) {
        all.swap(mainTokens_);
        return all;
    }
    std::size_t count = mainTokens_.size();
    for (const Tokens& chunk : spilledTokens_) count += chunk.size();
    all.reserve(count);
    for (Tokens& chunk : spilledTokens_) {
        std::move(chunk.begin(), chunk.end(), std::back_inserter(all));
        // Each chunk's memory is released as soon as its tokens are moved, so the old and new
        // storage do not both stay whole until the end.
        Tokens().swap(chunk);
    }
    std::move(mainTokens_.begin(), mainTokens_.end(), std::back_inserter(all));
    spilledTokens_.clear();
    Tokens().swap(mainTokens_);
    return all;
}

// Restores only the dictionary and the error state; Compile itself clears the linker, the VHDL
// names and the token lists.
void CCompiler::Reset() {
    Dictionary.FillStandardWords();
    noError_ = true;
    errorCount_ = 0;
}

void CCompiler::ReportError(const std::string& where, std::int32_t line, const std::string& message) {
    noError_ = false;
    // The increment stands first in the condition so that an error is counted even past the limit
    // or with no message pane set.
    if (++errorCount_ <= kMaxListedErrors && errors_)
        errors_->Add("Обшибка в "_cp + where + ", строка "_cp + Dec(line) + " : " + message);
}

// NUL is in the set because At returns it past the end, which is what stops WordEnd. The full stop
// also separates, so "2.5" reads as the two words "2" and "5". A tab does not separate and becomes
// part of a word. IsValidName uses the same set to refuse names that the scanner could not read
// back as one word.
bool CCompiler::IsSeparator(char c) {
    switch (c) {
        case '\0': case '\n': case '\r': case ' ': case '(': case ')': case '\\':
        case ':': case ';': case '.': case ',': case '{': case '}':
            return true;
        default:
            return false;
    }
}

std::int32_t CCompiler::LineOfPosition(std::size_t position) {
    // With lines of 200 characters and a line feed, position 200 (the line feed) gives 200 / 201 +
    // 1 = 1, and position 201 gives 2. The result is right only if every line is padded to full
    // length.
    return static_cast<std::int32_t>(position / kLineLength + 1);
}

// ================================================================ page scanner

std::string CCompiler::GetText(std::size_t from, std::size_t to) const {
    if (from >= text_.size()) return std::string();
    std::string_view v = text_.substr(from, std::min(to, text_.size()) - from);
    return std::string(v.substr(0, v.find('\0')));
}

std::size_t CCompiler::WordEnd(std::size_t pos) const {
    while (!IsSeparator(At(pos))) ++pos;
    return pos;
}

void CCompiler::PageError(std::size_t pos, const std::string& message) {
    ReportError("(на) "_cp + where_, LineOfPosition(pos), message);
}

CCommandString CCompiler::Token(std::string word, std::size_t lastChar) const {
    return CCommandString(std::move(word), page_, LineOfPosition(lastChar));
}

// Handles the characters that are no word: blanks and the like, comments, a stray ")".
// Returns false when the character at pos starts something else (a word, ":" or ";").
bool CCompiler::SkipComment(std::size_t& pos) {
    switch (At(pos)) {
        case ' ':
            while (At(pos + 1) == ' ') ++pos;  // pages are mostly blanks
            return true;
        case '\n': case '\r': case ',': case '.': case '{': case '}':
            return true;
        case '(': {
            // The comment may run over several lines and does not nest: the first ")" ends it.
            // Without one, it takes the rest of the page and no error is reported.
            std::size_t p = pos + 1;
            while (At(p) != '\0' && At(p) != ')') ++p;
            pos = p;  // on the ")" (passed over next) or at the end
            return true;
        }
        case '\\': {
            std::size_t p = pos + 1;
            while (At(p) != '\0' && At(p) != '\n') ++p;
            pos = p;
            return true;
        }
        case ')':
            // Only an unmatched ")" gets here, since the "(" case steps over the one that ends its
            // comment.
            PageError(pos, "')' Нельзя закончить комментарий, его не начиная"_cp);
            return true;
        default:
            return false;
    }
}

bool CCompiler::ScanPage(std::string_view text) {
    // The page ends at its end or at a NUL.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    // A view, not a copy: the caller's page must stay alive until text_ is emptied below.
    text_ = text;
    depth_ = 0;
    for (std::size_t pos = 0; At(pos) != '\0'; ++pos) {
        if (SkipComment(pos)) continue;
        const char c = At(pos);
        if (c == ';') {
            PageError(pos, "';' Нельзя закончить опредение, его не начиная"_cp);
            continue;
        }
        if (c == ':') {
            ParseDefinition(pos);
            continue;
        }
        bool accepted = false;
        std::string w = ReadWord(pos, accepted, Mode::Using);
        if (!accepted) continue;
        const control::EWord cw = Classify(w);
        if (IsOpening(cw)) {
            ParseStructure(pos, cw, mainTokens_);
            SpillMainTokens();
        } else if (IsInner(cw)) {
            PageError(pos, Q(w) + " - это словечко не на своём месте."_cp);
        } else {
            mainTokens_.push_back(Token(std::move(w), pos));
            SpillMainTokens();
        }
    }
    text_ = {};
    // This covers everything since the last Reset, so an error in a table or an earlier page also
    // makes it false.
    return noError_;
}

// Reads the word at pos and looks it up. In Using mode, accepted tells whether the word may be
// compiled. In Naming mode it stays false and a name already taken is reported, yet the word is
// still returned so that ParseDefinition can go on to check the body.
std::string CCompiler::ReadWord(std::size_t& pos, bool& accepted, Mode mode) {
    const std::size_t end = WordEnd(pos);
    std::string w = GetText(pos, end);
    // A word at 10 to 12 has its end at 13, so pos becomes 12 and the caller's loop steps to 13.
    // The word must not be empty, or pos would move backwards and the loop would never advance;
    // callers therefore deal with every separator before calling.
    pos = end - 1;
    accepted = false;
    if (mode == Mode::Using && CDictionary::IsControlWord(w)) {
        accepted = true;
        return w;
    }
    const int kind = Dictionary.FindKind(w);
    const bool naming = mode == Mode::Naming;
    switch (kind) {
        case CDictionary::kKindPrimitive:
            if (naming)
                PageError(pos, "Слово ФОРТ с именем "_cp + Q(w) + " изночально в словаре. Определяйте другие!"_cp);
            else
                accepted = true;
            break;
        case CDictionary::kKindUserWord:
            if (naming)
                PageError(pos, "Слово ФОРТ с именем "_cp + Q(w) + " уже в словаре"_cp);
            else
                accepted = true;
            break;
        case CDictionary::kKindConstant:
        case CDictionary::kKindVariable:
            // The first letter is a Latin capital C.
            if (naming)
                PageError(pos, "Cуществует ячейка памяти "_cp + Q(w));
            else
                accepted = true;
            break;
        case CDictionary::kKindPort:
            if (naming)
                PageError(pos, "Есть такой порт "_cp + Q(w));
            else
                accepted = true;
            break;
        default: {
            if (naming) break;
            std::int64_t v = 0;
            switch (number_text::ReadInteger(w, v)) {
                case number_text::ERead::kNumber:
                    // A number is entered as a one-cell constant named by its own spelling, so the
                    // token can be kept as text like any other word.
                    Dictionary.AddVariable(w, CWord::kConstant, false, 1, {v});
                    accepted = true;
                    break;
                case number_text::ERead::kTooLarge: PageError(pos, number_text::TooLarge(w)); break;
                case number_text::ERead::kNone:
                case number_text::ERead::kOther: PageError(pos, "Слово "_cp + Q(w) + " отсутствует в словаре"_cp); break;
            }
            break;
        }
    }
    return w;
}

// Starts on the ":" and finishes on the ";" or at the end of the page; a definition cannot
// continue on the next page. The name enters the dictionary only at the ";", so the body is
// checked against the words declared before it.
void CCompiler::ParseDefinition(std::size_t& pos) {
    const std::size_t colon = pos;
    std::size_t start = pos;
    std::string name;
    bool failed = false;
    Tokens& body = body_;
    body.clear();
    for (++pos; At(pos) != '\0'; ++pos) {
        if (SkipComment(pos)) continue;
        const char c = At(pos);
        if (c == ':') {
            PageError(pos, "':' Нельзя начать опредение, не закончив предыдущее"_cp);
            continue;
        }
        if (c == ';') {
            // A ":" followed by ";" with no name between them is dropped without a message.
            if (name.empty()) return;
            if (failed) {
                PageError(start, "Из-за вышеуказаных ошибок слово "_cp + Q(name) +
                                     " не занесено в ловарь. Не понимаюююю"_cp);
            } else if (!Dictionary.AddUserWord(name, Tokens(std::make_move_iterator(body.begin()),
                                                            std::make_move_iterator(body.end())))) {
                PageError(pos - 1, "Слово с именем "_cp + Q(name) + " Словарь НЕ принимает"_cp);
            }
            return;
        }
        bool accepted = false;
        if (name.empty()) {
            // Later messages about the whole definition point to the line of its name, not to
            // where the fault was noticed.
            start = pos;
            name = ReadWord(pos, accepted, Mode::Naming);
            continue;
        }
        std::string w = ReadWord(pos, accepted, Mode::Using);
        const control::EWord cw = Classify(w);
        if (!accepted) {
            // The word will not be added, but the rest of the body is still read so that its other
            // errors are reported too.
            failed = true;
        } else if (IsOpening(cw)) {
            ParseStructure(pos, cw, body);
        } else if (IsInner(cw)) {
            PageError(pos, Q(w) + " - это словечко не на своём месте."_cp);
        } else {
            body.push_back(Token(std::move(w), pos));
        }
    }
    // Reached only when the page ends before a ";". Nothing has been added to the dictionary.
    if (name.empty())
        PageError(colon, "Нет конца определения слова.. (имени слова так же нет)"_cp);
    else if (failed)
        PageError(start, "Из-за вышеуказаных ошибок слово "_cp + Q(name) + " не оределено"_cp);
    else
        PageError(start, "Нет конца определения слова "_cp + Q(name));
}

// One IF, BEGIN or DO structure; pos is on the opening word's last character. Its tokens are
// appended to out, and taken back out again when the structure has no end.
void CCompiler::ParseStructure(std::size_t& pos, int kind, Tokens& out) {
    using enum control::EWord;
    const std::size_t open = pos;
    if (depth_ >= kMaxNesting) {
        PageError(open, "Слишком глубокая вложенность 'IF', 'BEGIN' и 'DO' (не более "_cp + Dec(kMaxNesting) + ")");
        return;
    }
    ++depth_;
    // Marks where this structure's tokens begin in out, which may already hold those of enclosing
    // structures.
    const std::size_t first = out.size();
    out.push_back(Token(std::string(control::kWords[kind].name), pos));
    bool middle = false;  // ELSE in IF, WHILE in BEGIN
    for (++pos; At(pos) != '\0'; ++pos) {
        if (SkipComment(pos)) continue;
        const char c = At(pos);
        // A ";" here does not end the surrounding definition. Both characters are reported and
        // passed over, and the search for the closing word goes on.
        if (c == ':' || c == ';') {
            PageError(pos, "Явно не в тему - ';'"_cp);
            continue;
        }
        bool accepted = false;
        std::string w = ReadWord(pos, accepted, Mode::Using);
        const control::EWord cw = Classify(w);
        if (IsOpening(cw)) {
            // The nested call uses up its own closing word, so any THEN, LOOP or the like seen in
            // this loop belongs to this level.
            ParseStructure(pos, cw, out);
            continue;
        }
        bool misplaced = false, closing = false;
        switch (kind) {
            case kIf:
                // LEAVE is refused here and under BEGIN; it is accepted only directly inside a DO.
                misplaced = cw == kLoop || cw == kPlusLoop || cw == kWhile || cw == kRepeat || cw == kUntil ||
                            cw == kLeave;
                closing = cw == kThen;
                if (cw == kElse) {
                    if (middle) {
                        PageError(pos, "'ELSE' не должно быть больше чем 'IF'"_cp);
                        continue;
                    }
                    middle = true;
                }
                break;
            case kBegin:
                misplaced = cw == kLoop || cw == kPlusLoop || cw == kElse || cw == kThen || cw == kLeave;
                if (cw == kWhile) {
                    if (middle) {
                        PageError(pos, "'WHILE' не должно быть больше чем 'BEGIN'"_cp);
                        continue;
                    }
                    middle = true;
                } else if (cw == kUntil && middle) {
                    PageError(pos, "В цикле 'BEGIN ... UNTIL' нет места 'WHILE'"_cp);
                    continue;
                }
                closing = cw == kRepeat || cw == kUntil;
                break;
            default:
                misplaced = cw == kThen || cw == kElse || cw == kWhile || cw == kRepeat || cw == kUntil;
                closing = cw == kLoop || cw == kPlusLoop;
                break;
        }
        if (misplaced) {
            // The word is left out and the structure stays open, so its real end can still be
            // found.
            PageError(pos, Q(w) + " - это словечко не на своём месте."_cp);
            continue;
        }
        out.push_back(Token(std::move(w), pos));
        if (closing) {
            --depth_;
            return;
        }
    }
    static const char* const kMissing[] = {
        "В этой строке есть 'IF', но где его 'THEN'?"_cp,
        "В этой строке есть 'BEGIN', но где его 'REPEAT' или 'UNTIL'?"_cp,
        "В этой строке есть 'DO', но где его 'LOOP' или '+LOOP'?"_cp,
    };
    // Indexed by kind, so the opening words must have the values 0, 1 and 2 for IF, BEGIN and DO.
    // With "DO IF" at the end of a page the inner IF is reported first; the outer loop then also
    // meets the end and reports the DO.
    PageError(open, kMissing[kind]);
    // Also removes the tokens of complete structures nested inside this one, so the caller's list
    // is as it was before the opening word.
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    --depth_;
}
