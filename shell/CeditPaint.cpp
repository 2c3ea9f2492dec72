/*
 * Maps between the page's lines and columns and the paint box's pixels, and keeps the view
 * position in step with the scroll bars. The view setters, mouse handlers and bar callbacks change
 * firstCol_, firstLine_ or the caret and end in Paint, unless batch_ is above zero: then an outer
 * step paints once at its end. Paint settles the view against the bars, colours the visible lines
 * from the top down and redraws rows that differ from the remembered ones, then draws the status
 * strip. The caret goes straight onto the canvas, and its row is marked for redrawing. The canvas
 * serial ties these together: whoever draws while the memo still holds must store the new serial
 * afterwards, or the next Paint draws the whole page.
 */
#include "shell/Cedit.h"

// The page's view: its geometry on the paint box, the scroll bars, the mouse, the painting and
// the caret.
#include <algorithm>
#include <cmath>

#include "ui/PaintBox.h"
#include "ui/ScrollBar.h"

namespace {
constexpr int kLen = CLine::kLength;
}  // namespace

// Takes the pointers without painting or moving the view; each may be null, and the code below
// tests them before use. The row memo need not be dropped, since Holds compares the canvas and its
// serial.
void CEdit::Attach(ui::PaintBox* box, ui::ScrollBar* scrollX, ui::ScrollBar* scrollY) {
    box_ = box;
    scrollX_ = scrollX;
    scrollY_ = scrollY;
}

int CEdit::BoxWidth() const { return box_ ? box_->Width() : 0; }
int CEdit::BoxHeight() const { return box_ ? box_->Height() : 0; }

int CEdit::ColumnToX(int column) const { return (column - firstCol_) * editor::kCellWidth + 1; }
int CEdit::LineToY(int line) const { return (line - firstLine_) * editor::kLineHeight; }

// The division truncates toward zero, so x = 0, one pixel left of the first cell, still gives the
// first visible column. A whole cell or more to the left gives column 0 of the page, not of the
// view, which lets a drag out of the box reach the line's start.
int CEdit::XToColumn(int x) const {
    int q = (x - 1) / editor::kCellWidth;
    return q < 0 ? 0 : q + firstCol_;
}

// Clamped to existing lines, so a point below the text gives the last line. The page must hold at
// least one line, or the bounds of the clamp are out of order.
int CEdit::YToLine(int y) const {
    return std::clamp(y / editor::kLineHeight + firstLine_, 0, lines_.Count() - 1);
}

// Three cells are held back at the right edge. Without a box the result is negative, which is why
// ScrollToCaret raises it to 1.
int CEdit::VisibleColumns() const { return (BoxWidth() - 3 * editor::kCellWidth) / editor::kCellWidth; }

int CEdit::VisibleLines() const {
    return static_cast<int>(std::trunc((BoxHeight() - 1.5 * editor::kFontSize) / editor::kPageStep));
}

void CEdit::SetScrollX(int position) {
    if (scrollX_) {
        scrollX_->SetPosition(position);
        // The bar may limit the position to its range, so the accepted value is read back and
        // taken as the view's.
        position = scrollX_->Position();
    } else {
        position = std::clamp(position, 0, kLen);
    }
    if (position != firstCol_) {
        firstCol_ = position;
        if (!batch_) Paint();
    }
}

void CEdit::SetScrollY(int position) {
    if (scrollY_) {
        scrollY_->SetPosition(position);
        position = scrollY_->Position();
    } else {
        position = std::clamp(position, 0, lines_.Count() - 1);
    }
    if (position != firstLine_) {
        firstLine_ = position;
        if (!batch_) Paint();
    }
}

// Follows a move of the bar. When the bar merely echoes a position the page has set from
// firstCol_, the two are equal and nothing is painted.
void CEdit::OnScrollX() {
    if (scrollX_ && scrollX_->Position() != firstCol_) {
        firstCol_ = scrollX_->Position();
        if (!batch_) Paint();
    }
}

void CEdit::OnScrollY() {
    if (scrollY_ && scrollY_->Position() != firstLine_) {
        firstLine_ = scrollY_->Position();
        if (!batch_) Paint();
    }
}

// Scrolls by the least that shows the caret. With 20 visible columns, firstCol_ 0 and the caret at
// column 25, 0 + 20 <= 25 gives x = 25 - 20 + 1 = 6, so columns 6 to 25 show and the caret is in
// the last one.
bool CEdit::ScrollToCaret() {
    const int oldX = firstCol_, oldY = firstLine_;
    ++batch_;
    // The range comes first: after lines were added, the old maximum would hold back the position
    // set below.
    if (scrollY_) scrollY_->SetMax(lines_.Count() - 1);
    const int cols = std::max(VisibleColumns(), 1);
    const int rows = std::max(VisibleLines(), 1);
    int x = firstCol_;
    if (x > caretCol_) x = caretCol_;
    if (x + cols <= caretCol_) x = caretCol_ - cols + 1;
    SetScrollX(x);
    int y = firstLine_;
    if (y > caretLine_) y = caretLine_;
    if (y + rows <= caretLine_) y = caretLine_ - rows + 1;
    SetScrollY(y);
    --batch_;
    bool moved = firstCol_ != oldX || firstLine_ != oldY;
    if (moved && !batch_) Paint();
    return moved;
}

// Unlike ScrollToCaret this one works in pixels and jumps further, so that the caret gets some
// room around it.
bool CEdit::ScrollCaretIntoView() {
    const int oldX = firstCol_, oldY = firstLine_;
    const int w = BoxWidth(), h = BoxHeight();
    ++batch_;
    // The caret must stand at least three columns into the view. With cells two pixels wide or
    // more, a caret in view column 0 gives a / cell = -2 and a scroll of -3, which puts it in view
    // column 3; near column 0 of the page the range limits this. To the right, a / cell = 60
    // scrolls by 40 columns.
    int a = ColumnToX(caretCol_) - 3 * editor::kCellWidth + 1;
    if (a <= 0)
        SetScrollX(firstCol_ + a / editor::kCellWidth - 1);
    else if (a >= w)
        SetScrollX(firstCol_ + (a / editor::kCellWidth) * 2 / 3);
    // Downward the overshoot is counted in page steps and truncated after adding 1.5. Right at the
    // threshold the quotient is -1 and the view stays; half a step further it moves by one line.
    int y = LineToY(caretLine_);
    if (y < 0)
        SetScrollY(firstLine_ + y / editor::kPageStep);
    else if (y >= h - editor::kPageStep - 1.5 * editor::kFontSize)
        SetScrollY(static_cast<int>(
            std::trunc((y - h + 1.5 * editor::kFontSize) / editor::kPageStep + 1.5 + firstLine_)));
    --batch_;
    bool moved = firstCol_ != oldX || firstLine_ != oldY;
    if (moved && !batch_) Paint();
    return moved;
}

// Ten units of wheel movement make one line, and the count then restarts at zero: steps of 7 and 7
// scroll one line and the 4 left over are dropped. A change of direction first has to use up what
// was counted the other way.
void CEdit::Wheel(int step) {
    wheelCount_ += step;
    if (wheelCount_ >= 10) {
        wheelCount_ = 0;
        SetScrollY(firstLine_ + 1);
    } else if (wheelCount_ <= -10) {
        wheelCount_ = 0;
        SetScrollY(firstLine_ - 1);
    }
}

void CEdit::MouseDown(int x, int y) {
    // Half a cell is added so that a click on the right half of a character puts the caret behind
    // it.
    caretCol_ = XToColumn(static_cast<int>(std::trunc(x + editor::kCellWidth * 0.5)));
    caretLine_ = YToLine(y);
    buttonHeld_ = true;
    if (!shift_) StartSelection();
    // The scroll is batched because a paint must follow in any case: the selection may have
    // changed without the view moving.
    ++batch_;
    ScrollToCaret();
    --batch_;
    Paint();
}

void CEdit::MouseMove(int x, int y) {
    if (!buttonHeld_) return;
    caretCol_ = XToColumn(x);
    caretLine_ = YToLine(y);
    // Moves inside one cell leave the selection alone. UpdateSelection comes after the scroll, so
    // it works with the view already at its new place.
    if (caretCol_ != endCol_ || caretLine_ != endLine_) {
        ++batch_;
        ScrollToCaret();
        --batch_;
        UpdateSelection();
    }
}

void CEdit::Paint() {
    if (!box_) return;
    ui::Canvas& cv = *box_->GetCanvas();
    const int w = box_->Width(), h = box_->Height();
    // Show the page's own view position on the shared bars (the range first, so that the
    // position is not clamped by another page's line count).
    ++batch_;
    if (scrollX_ && scrollX_->Position() != firstCol_) scrollX_->SetPosition(firstCol_);
    if (scrollY_) {
        // Range and position in one step: a range clamp alone would look like a scroll.
        int keep = std::clamp(firstLine_, 0, lines_.Count() - 1);
        firstLine_ = keep;
        scrollY_->SetParams(keep, scrollY_->Min(), lines_.Count() - 1);
    }
    // The bars have the last word: a position they limited becomes the view's, so that drawing and
    // bars agree.
    if (scrollX_) firstCol_ = scrollX_->Position();
    if (scrollY_) firstLine_ = scrollY_->Position();
    --batch_;

    ui::CanvasBatch drawing(cv);  // the whole page in one go on the canvas
    cv.font.name = editor::kTextFont;
    cv.font.SetSize(editor::kFontSize);

    // The rows that show what they showed are left as they are, when nothing else drew on the
    // canvas since and no glyph reaches into a neighbouring row (which a full paint covers in
    // its order); else every row is drawn.
    Shown& shown = shown_.Make();
    bool keep = shown.Holds(cv) && shown.width == w && shown.height == h && shown.firstCol == firstCol_;
    // The font name and size must be set by now, as the cells are measured with them. Starting at
    // 1 loses nothing, since entry 0 has the same plain font style as entry 1.
    for (std::size_t k = 1; keep && k < TextStyles.size(); ++k) {
        cv.font.style = TextStyles[k].styles;
        keep = cv.CellsStayWithin(editor::kLineHeight);
    }
    // With no remembered rows, the loop below finds nothing to compare and draws each row.
    if (!keep) shown.rows.clear();
    shown.canvas = &cv;
    shown.width = w;
    shown.height = h;
    shown.firstCol = firstCol_;

    cv.brush.color = editor::kBackground;
    cv.brush.style = ui::BrushStyle::Solid;
    cv.font.style = 0;
    cv.pen.color = ui::clBlack;

    int fc = 0, tc = 0, fl = 0, tl = -1;
    if (selActive_) GetSelection(fc, tc, fl, tl);

    // A "(" comment opened above the view goes on into it.
    bool comment = lines_.CommentBefore(firstLine_);
    const int lowest = h - 2 * editor::kFontSize;
    CLine scratch;
    std::size_t row = 0;
    for (int r = firstLine_; r < lines_.Count(); ++r, ++row) {
        int y = LineToY(r);
        if (y > lowest) break;
        int sf = 0, st = 0;
        if (selActive_ && r >= fl && r <= tl) {
            if (fl == tl) { sf = fc; st = tc; }
            else if (r == fl) { sf = fc; st = kLen; }
            else if (r == tl) { sf = 0; st = tc; }
            else { sf = 0; st = kLen; }
        }
        // A copy is coloured, so the page's own lines do not take on style arrays.
        scratch = lines_[r];
        // Must run for skipped rows too: it carries the comment state to the next line, and a "("
        // typed further up can change the look of lines whose text stayed the same.
        scratch.Colorize(comment);
        if (row < shown.rows.size()) {
            const ShownRow& was = shown.rows[row];
            if (was.valid && was.selFrom == sf && was.selTo == st && was.line.LooksLike(scratch)) continue;
        } else {
            shown.rows.resize(row + 1);
        }
        scratch.Draw(*box_, y, firstCol_, 0, sf, st);
        shown.rows[row] = {scratch, sf, st, true};
    }
    // Rows past the last drawn line are dropped, so a line that appears there later is not
    // compared with one the background has covered.
    shown.rows.resize(row);  // below the last line the background
    int end = LineToY(lines_.Count());
    if (end < lowest) {
        cv.brush.color = editor::kBackground;
        cv.brush.style = ui::BrushStyle::Solid;
        cv.FillRect({0, end, w, static_cast<int>(std::trunc(h - 1.5 * editor::kFontSize))});
    }
    // Every row the caret was drawn on was drawn again: no caret stays drawn.
    lastCaretX_ = -1;
    // Has to precede DrawStatus, which renews the serial only if the memo holds when it starts.
    shown.serial = cv.Serial();
    // The status strip last, so that the lowest line does not cover it.
    DrawStatus();
}

// The sign is tested before dividing, since a small negative y would truncate to row 0.
void CEdit::ForgetRowAt(int y) {
    Shown* shown = shown_.Get();
    if (!shown || y < 0) return;
    const auto row = static_cast<std::size_t>(y / editor::kLineHeight);
    if (row < shown->rows.size()) shown->rows[row].valid = false;
}

void CEdit::DrawStatus() {
    if (!box_) return;
    ui::Canvas& cv = *box_->GetCanvas();
    Shown* shown = shown_.Get();
    // Must be asked before the first drawing call, which may change the serial.
    const bool own = shown && shown->Holds(cv);
    const int w = box_->Width(), h = box_->Height();
    const int t = static_cast<int>(std::trunc(h - 1.5 * editor::kFontSize));
    cv.font.name = editor::kStatusFont;
    cv.font.SetSize(editor::kFontSize);
    cv.font.style = 0;
    cv.brush.color = editor::kBackground;
    cv.brush.style = ui::BrushStyle::Solid;
    cv.FillRect({0, h - 2 * editor::kFontSize + 1, w, h});
    if (scrollY_) {
        // Lowering the range may move the bar; batched, that updates firstLine_ without a paint
        // from inside this drawing.
        ++batch_;
        scrollY_->SetMax(lines_.Count() - 1);
        --batch_;
        if (scrollY_->Position() != firstLine_) firstLine_ = scrollY_->Position();
    }
    cv.font.color = ui::clBlack;
    cv.TextOut(1, t, std::to_string(caretCol_ + 1) + ":" + std::to_string(caretLine_ + 1));
    cv.TextOut(50, t, insertMode_ ? "Insert     " : "Overwrite");
    cv.pen.color = ui::clBlack;
    cv.MoveTo(0, t);
    cv.LineTo(w - 1, t);
    cv.LineTo(w - 1, h - 1);
    cv.LineTo(0, h - 1);
    cv.LineTo(0, h - 2 * editor::kFontSize + 5);
    // The strip is drawn whole each time: what the rows show stays known.
    if (own) shown->serial = cv.Serial();
}

// False does not hide the caret: it draws it in its present state, and caretShown_ decides. The
// state is set even without a box.
void CEdit::DrawCaret(bool show) {
    if (show) caretShown_ = true;
    if (!box_) return;
    ui::Canvas& cv = *box_->GetCanvas();
    Shown* shown = shown_.Get();
    const bool own = shown && shown->Holds(cv);
    const int x = ColumnToX(caretCol_), y = LineToY(caretLine_);
    const int top = 2, bottom = editor::kFontSize + 4;
    auto bar = [&](int bx, int by) {
        cv.MoveTo(bx - 1, by + top);
        cv.LineTo(bx - 1, by + bottom);
        cv.MoveTo(bx, by + top);
        cv.LineTo(bx, by + bottom);
    };
    // The old caret is wiped in the colour of what lies beneath, so its place is tested against
    // the selection: whole rows between the first and last line, and by x on those two.
    if (lastCaretX_ >= 0) {
        bool inside = false;
        if (selActive_) {
            int fc, tc, fl, tl;
            GetSelection(fc, tc, fl, tl);
            const int y1 = LineToY(fl), y2 = LineToY(tl), x1 = ColumnToX(fc), x2 = ColumnToX(tc);
            const int lx = lastCaretX_, ly = lastCaretY_;
            if (ly > y1 && ly < y2) inside = true;
            else if (fl == tl) inside = ly == y1 && lx >= x1 && lx <= x2;
            else if (ly == y1) inside = lx > x1;
            else if (ly == y2) inside = lx < x2;
        }
        cv.pen.color = inside ? editor::kSelection : editor::kBackground;
        bar(lastCaretX_, lastCaretY_);
        ForgetRowAt(lastCaretY_);
        lastCaretX_ = -1;
    }
    if (caretShown_) {
        cv.pen.color = ui::clBlack;
        lastCaretX_ = x;
        lastCaretY_ = y;
    } else {
        cv.pen.color = editor::kBackground;
    }
    bar(x, y);
    // The bars cross the cells' glyphs: those rows are drawn whole at the next paint.
    ForgetRowAt(y);
    if (own) shown->serial = cv.Serial();
}

// Without focus the caret is forced off, so a timer may go on calling this.
void CEdit::BlinkCaret() {
    caretShown_ = focused_ ? !caretShown_ : false;
    DrawCaret(false);
}

void CEdit::SetFocused(bool value) {
    focused_ = caretShown_ = value;
    BlinkCaret();
}
