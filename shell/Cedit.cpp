#include "shell/Cedit.h"

// The page's text, its selection, clipboard, undo and keys; its view is in CeditPaint.cpp.

#include <algorithm>
#include <utility>

#include "base/Cfile.h"
#include "ui/Clipboard.h"
#include "ui/Cp1251.h"
#include "ui/Keys.h"
#include "ui/MessageBox.h"

namespace {
constexpr int kLen = CLine::kLength;
constexpr int kTab = 8;  // the blanks a Tab inserts

bool HasText(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c != ' '; });
}

// The clipboard's text as the page takes it: a tab as the Tab key puts it, eight blanks (the
// tab separates no words of Forth, so kept as it is it would join two into one). Any other
// control character but the line breaks is refused: the first such one's line (from 1) and
// code in line and code, and false.
bool TextForPage(std::string_view clip, std::string& text, int& line, int& code) {
    text.clear();
    line = 1;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const auto c = static_cast<unsigned char>(clip[i]);
        if (c == '\n' || (c == '\r' && (i + 1 == clip.size() || clip[i + 1] != '\n'))) ++line;
        if (c == '\t') {
            text.append(kTab, ' ');
            continue;
        }
        if ((c < ui::CH_FIRST_PRINTABLE && c != '\n' && c != '\r') || c == 0x7F) {
            code = c;
            return false;
        }
        text.push_back(static_cast<char>(c));
    }
    return true;
}

// Whether a piece placed on a line of its own keeps every non-blank character.
bool PieceFits(std::string_view piece) {
    std::size_t brk = piece.find_first_of("\r\n");
    std::string_view body = piece.substr(0, brk == std::string_view::npos ? piece.size() : brk);
    return body.size() <= static_cast<std::size_t>(kLen) || !HasText(body.substr(kLen));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading a pasted text.

std::string ReadTextLine(const std::string& text, int& position) {
    std::string out;
    const int len = static_cast<int>(text.size());
    int p = std::max(position, 1);
    while (p <= len) {
        char c = text[static_cast<std::size_t>(p - 1)];
        out.push_back(c);
        if (c == '\n') break;
        if (c == '\r') {
            if (p < len && text[static_cast<std::size_t>(p)] == '\n') ++p;
            break;
        }
        ++p;
    }
    position = p;  // the break, or len + 1 when the text ran out
    return out;
}

// ---------------------------------------------------------------------------------------------
// Construction and storage.

CEdit::CEdit(ui::PaintBox* box, ui::ScrollBar* scrollX, ui::ScrollBar* scrollY)
    : lines_(CLineList::Blank()), ring_(RingOf(lines_)) {
    Attach(box, scrollX, scrollY);
}

CEdit::CEdit(CInFile& f, ui::PaintBox* box, ui::ScrollBar* scrollX, ui::ScrollBar* scrollY)
    : CEdit(box, scrollX, scrollY) {
    Load(f);
}

std::shared_ptr<CEdit::Ring> CEdit::RingOf(const CLineList& lines) {
    static const std::shared_ptr<Ring> blank = [] {
        auto r = std::make_shared<Ring>();
        for (Snapshot& s : *r) s.lines = CLineList::Blank();
        return r;
    }();
    if (lines.Count() == 1 && lines == CLineList::Blank()) return blank;
    auto r = std::make_shared<Ring>();
    for (Snapshot& s : *r) s.lines = lines;
    return r;
}

CEdit::Ring& CEdit::EditRing() {
    if (ring_.use_count() > 1) ring_ = std::make_shared<Ring>(*ring_);
    return *ring_;
}

void CEdit::EnsureLine() {
    if (lines_.Empty()) lines_ = CLineList::Blank();
}

bool CEdit::Load(CInFile& f) {
    lines_.Clear();
    // A block is whole when its count is one line or more (every page holds one) and the file
    // holds all of its lines; a damaged one reads no line, so costs nothing.
    std::int32_t n = 0;
    const bool whole =
        ReadI32(f, n) && n > 0 && static_cast<std::size_t>(n) <= f.Remaining() / static_cast<std::size_t>(kLen);
    if (whole) lines_.Read(f, n);
    // A page without lines holds one blank line, as a new page does.
    EnsureLine();
    caretCol_ = caretLine_ = 0;
    ring_ = RingOf(lines_);
    wheelCount_ = 0;
    firstCol_ = firstLine_ = 0;
    anchorCol_ = endCol_ = anchorLine_ = endLine_ = 0;
    selActive_ = false;
    return whole;
}

bool CEdit::Save(COutFile& f) const {
    if (!WriteI32(f, lines_.Count())) return false;
    bool ok = true;
    for (int i = 0; i < lines_.Count(); ++i) ok = lines_[i].Save(f) && ok;
    return ok;
}

std::string CEdit::GetText() const {
    std::string out;
    out.reserve(static_cast<std::size_t>(lines_.Count()) * (kLen + 1));
    for (int i = 0; i < lines_.Count(); ++i) {
        out.append(lines_[i].View());
        out.push_back('\n');
    }
    return out;
}

void CEdit::SetCaret(int column, int line) {
    caretCol_ = std::max(column, 0);
    caretLine_ = std::clamp(line, 0, lines_.Count() - 1);
}

// ---------------------------------------------------------------------------------------------
// Selection.

void CEdit::GetSelection(int& fromCol, int& toCol, int& fromLine, int& toLine) const {
    const int last = lines_.Count() - 1;
    int al = std::clamp(anchorLine_, 0, last), el = std::clamp(endLine_, 0, last);
    int ac = std::max(anchorCol_, 0), ec = std::max(endCol_, 0);
    fromLine = std::min(al, el);
    toLine = std::max(al, el);
    if (al == el) {
        fromCol = std::min(ac, ec);
        toCol = std::max(ac, ec);
    } else if (al < el) {
        fromCol = ac;
        toCol = ec;
    } else {
        fromCol = ec;
        toCol = ac;
    }
}

void CEdit::StartSelection() {
    anchorCol_ = endCol_ = caretCol_;
    anchorLine_ = endLine_ = caretLine_;
}

void CEdit::UpdateSelection() {
    if (shift_ || buttonHeld_) {
        endCol_ = caretCol_;
        endLine_ = caretLine_;
        selActive_ = true;
    } else {
        selActive_ = false;
    }
    Paint();
}

std::string CEdit::SelectedText(bool remove) {
    int fc, tc, fl, tl;
    GetSelection(fc, tc, fl, tl);
    auto take = [&](int line, int from, int to) {
        return remove ? lines_.Mutable(line).Extract(from, to, true) : lines_[line].Copy(from, to);
    };
    if (fl == tl) return take(fl, fc, tc);
    std::string text = take(fl, fc, kLen) + '\n';
    for (int r = fl + 1; r < tl; ++r) text += take(r, 0, kLen) + '\n';
    text += take(tl, 0, tc);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Editing.

std::string CEdit::InsertText(const std::string& text) {
    if (selActive_) DeleteSelection(false);
    inserted_ = lines_[caretLine_].Fits(caretCol_, text, insertMode_) && caretCol_ < kLen;
    if (!inserted_) return std::string();
    return lines_.Mutable(caretLine_).Insert(caretCol_, text, insertMode_);
}

void CEdit::InsertLine(const std::string& text, bool indent) {
    int n = indent ? lines_[caretLine_].FirstNonSpace() : 0;
    std::string body = std::string(static_cast<std::size_t>(n), ' ') + text;
    caretCol_ = n;
    if (insertMode_) {
        lines_.Insert(caretLine_ + 1, CLine(body));
    } else if (caretLine_ == lines_.Count() - 1) {
        lines_.PushBack(CLine(body));
    } else {
        // Overwrite mode writes the text over the next line rather than losing it.
        lines_.Mutable(caretLine_ + 1).Insert(0, body, false);
    }
    ++caretLine_;
}

void CEdit::JoinNextLine() {
    if (caretLine_ >= lines_.Count() - 1) return;
    std::string next = lines_[caretLine_ + 1].Copy(0, kLen);
    // What does not fit would be lost: then the lines stay as they are.
    if (!lines_[caretLine_].Fits(caretCol_, next, true)) return;
    PushUndo();
    lines_.Mutable(caretLine_).Insert(caretCol_, next, true);
    lines_.Erase(caretLine_ + 1);
}

void CEdit::DeleteSelection(bool toClipboard) {
    if (!selActive_) return;
    int fc, tc, fl, tl;
    GetSelection(fc, tc, fl, tl);
    std::string text = SelectedText(true);
    if (tl > fl) lines_.EraseRange(fc > 0 ? fl + 1 : fl, tl);
    caretCol_ = fc;
    caretLine_ = fl;
    if (toClipboard) ui::clipboard::SetText(text);
}

void CEdit::Copy() {
    if (!selActive_) return;
    ui::clipboard::SetText(SelectedText(false));
}

bool CEdit::PasteFits(const std::string& clip) const {
    std::string text = clip;
    int pos = 1;
    std::string first = ReadTextLine(text, pos);
    const CLine& line = lines_[caretLine_];
    if (!line.Fits(caretCol_, first, insertMode_)) return false;
    bool hasBreak = !first.empty() && (first.back() == '\n' || first.back() == '\r');
    if (insertMode_ && hasBreak && caretCol_ < kLen) text += line.Copy(caretCol_, kLen);
    const int len = static_cast<int>(text.size());
    while (pos <= len) {
        ++pos;
        std::string piece = ReadTextLine(text, pos);
        if (!piece.empty() && !PieceFits(piece)) return false;
    }
    return true;
}

void CEdit::Paste() {
    std::optional<std::string> clip = ui::clipboard::GetText();
    if (!clip || clip->empty()) return;
    // A paste goes in whole or not at all, and a box says why not: nothing of it is cut
    // without a word. So too a clipboard beyond what one paste takes: a text that large is
    // mostly the wrong thing copied, whose owner wants the page as it was, and one cut where
    // the limit falls would leave half a definition to find and remove; the box says how much
    // one paste takes, so a text really meant goes in in parts.
    const std::string caption = "Буфер обмена"_cp;
    const auto refuse = [&](const std::string& why) {
        ui::MessageBox("Текст в буфере обмена не вставлен: "_cp + why, caption,
                       ui::MB_OK | ui::MB_ICONWARNING | ui::MB_TASKMODAL);
    };
    if (clip->size() > kPasteLimit) {
        refuse("в нём "_cp + std::to_string(clip->size()) + " знаков, а за один раз вставляется не больше "_cp +
               std::to_string(kPasteLimit) + ".");
        return;
    }
    std::string text;
    int line = 0, code = 0;
    if (!TextForPage(*clip, text, line, code)) {
        refuse("в строке "_cp + std::to_string(line) + " есть управляющий знак с кодом "_cp + std::to_string(code) +
               ".");
        return;
    }
    // A paste that would push text past column 199.
    if (!PasteFits(text)) {
        const std::string tooLong = "строка страницы вышла бы длиннее 200 знаков."_cp;
        refuse(tooLong);
        return;
    }
    int pos = 1;
    std::string first = ReadTextLine(text, pos);
    text += lines_.Mutable(caretLine_).Insert(caretCol_, first, insertMode_);
    const int len = static_cast<int>(text.size());
    while (pos <= len) {
        ++pos;
        std::string piece = ReadTextLine(text, pos);
        if (!piece.empty()) InsertLine(piece, false);
    }
}

void CEdit::PushUndo() {
    Ring& ring = EditRing();
    std::move_backward(ring.begin(), ring.end() - 1, ring.end());
    ring[0] = {lines_, caretCol_, caretLine_};
}

void CEdit::Undo() {
    Ring& ring = EditRing();
    std::rotate(ring.begin(), ring.begin() + 1, ring.end());
    // The former snapshot 0 is now last: swap it with the current state.
    Snapshot& last = ring[kSnapshots - 1];
    std::swap(lines_, last.lines);
    std::swap(caretCol_, last.col);
    std::swap(caretLine_, last.line);
    EnsureLine();
    caretLine_ = std::clamp(caretLine_, 0, lines_.Count() - 1);
}

bool CEdit::KeyPress(unsigned char key, bool isVirtual) {
    const CLineList before = lines_;  // shared, not copied: every edit snapshots the lines first anyway
    const int oldCol = caretCol_, oldLine = caretLine_;
    const int last = lines_.Count() - 1;
    if (isVirtual) {
        switch (key) {
        case ui::VK_TAB:
            if (caretCol_ < kLen - kTab && (selActive_ || lines_[caretLine_].Fits(caretCol_, std::string(kTab, ' '), insertMode_))) {
                PushUndo();
                InsertText(std::string(kTab, ' '));
                if (inserted_) caretCol_ += kTab;
            }
            break;
        case ui::VK_PRIOR:
            caretLine_ = std::max(caretLine_ - BoxHeight() / editor::kPageStep, 0);
            break;
        case ui::VK_NEXT:
            caretLine_ = std::min(caretLine_ + BoxHeight() / editor::kPageStep, last);
            break;
        case ui::VK_END:
            caretCol_ = lines_[caretLine_].LastNonSpace() + 1;
            break;
        case ui::VK_HOME:
            caretCol_ = 0;
            break;
        case ui::VK_LEFT:
            if (caretCol_ > 0) --caretCol_;
            break;
        case ui::VK_UP:
            if (caretLine_ > 0) --caretLine_;
            break;
        case ui::VK_RIGHT:
            if (caretCol_ < kLen - 1) ++caretCol_;
            break;
        case ui::VK_DOWN:
            if (caretLine_ < last) ++caretLine_;
            break;
        case ui::VK_INSERT:
            insertMode_ = !insertMode_;
            break;
        case ui::VK_DELETE:
            if (selActive_) {
                PushUndo();
                DeleteSelection(false);
            } else if (lines_[caretLine_].IsBlankFrom(caretCol_)) {
                JoinNextLine();
            } else {
                PushUndo();
                lines_.Mutable(caretLine_).DeleteChar(caretCol_);
            }
            break;
        default:
            break;
        }
    } else {
        switch (key) {
        case ui::CH_CTRL_C:  // the copy alone, the view stays as it is
            Copy();
            return false;
        case ui::CH_BACK:
            if (caretCol_ > 0) {
                PushUndo();
                --caretCol_;
                lines_.Mutable(caretLine_).DeleteChar(caretCol_);
            }
            break;
        case ui::CH_RETURN:
            if (insertMode_) {
                PushUndo();
                std::string tail = lines_.Mutable(caretLine_).Cut(caretCol_, kLen);
                InsertLine(tail, true);
            } else if (caretLine_ < last) {
                ++caretLine_;
                caretCol_ = lines_[caretLine_].FirstNonSpace();
            }
            break;
        case ui::CH_CTRL_V:
            PushUndo();
            Paste();
            break;
        case ui::CH_CTRL_X:
            PushUndo();
            DeleteSelection(true);
            break;
        case ui::CH_CTRL_Z:
            Undo();
            break;
        default:
            if (key >= ui::CH_FIRST_PRINTABLE && caretCol_ <= kLen - 2) {
                std::string ch(1, static_cast<char>(key));
                // A character that would push text past column 199 is not typed.
                if (selActive_ || lines_[caretLine_].Fits(caretCol_, ch, insertMode_)) {
                    PushUndo();
                    InsertText(ch);
                    if (inserted_) ++caretCol_;
                }
            }
            break;
        }
    }
    ++batch_;
    if (caretCol_ != oldCol || caretLine_ != oldLine) ScrollCaretIntoView();
    ScrollToCaret();
    --batch_;
    UpdateSelection();
    DrawCaret(true);
    return !(lines_ == before);
}
