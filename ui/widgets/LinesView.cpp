/*
 * Shows the text of a ui::Lines for reading, with a caret, a selection, scroll bars and copying. A
 * position is a line and a byte column; XOf and ColAt turn columns into pixels and back with the
 * byte widths that Measure stores, so painting, clicks and caret moves agree. The scroll bars hold
 * the view's origin, the vertical one in lines and the horizontal one in pixels. Keys and mouse
 * mostly end in MoveTo, which sets caret and anchor, scrolls and asks for a repaint. As the lines'
 * observer the view resets itself on a new text and follows added lines. Measure must run before
 * anything that divides by the line height.
 */
#include "ui/widgets/LinesView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "ui/Clipboard.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/Text.h"

namespace ui::widgets {

namespace {

constexpr int kLeft = 4;       // the text's margin left of its first column
constexpr int kTop = 2;        // and above the first line in view
constexpr double kTab = 80;    // tab stops, in pixels from the text's left edge
constexpr int kDragStep = 50;  // ms between the steps of a drag beyond the edge

// A letter, a digit or '_' of CP1251: what a double click selects and Ctrl+arrows step over.
bool IsWordByte(char c) {
    // char may be signed: without the cast the bytes from 0x80 up would be negative and fail the
    // test against 0xC0.
    const auto b = static_cast<unsigned char>(c);
    // In CP1251 the Russian letters fill 0xC0 to 0xFF, except the two forms of Ё, which lie apart
    // at 0xA8 and 0xB8.
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || b >= 0xC0 ||
           b == 0xA8 || b == 0xB8;
}

}  // namespace

// The view keeps a plain pointer to the lines and uses it here and in the destructor: it must not
// be null, and the lines must outlive the view.
LinesView::LinesView(ui::Lines* lines, QWidget* parent) : QAbstractScrollArea(parent), lines_(lines) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    ui::Font f;
    f.name = "Courier New";
    f.SetSize(10);
    setFont(MakeQFont(f));
    // After setFont, since it measures font(), and before SetObserver, since a call from the lines
    // leads to UpdateBars, which divides by lineHeight_.
    Measure();
    lines_->SetObserver(this);
    UpdateBars();
}

// Takes the view off the lines, which would otherwise go on calling a destroyed observer.
LinesView::~LinesView() { lines_->SetObserver(nullptr); }

// ---------------------------------------------------------------- geometry

void LinesView::Measure() {
    const QFontMetricsF m(font());
    // One width for each byte value: the text has one byte to a character, so a line's width is a
    // sum of table entries and needs no text layout.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        advances_[static_cast<std::size_t>(b)] = m.horizontalAdvance(ToQString(std::string_view(&c, 1)));
    }
    advance_ = advances_[' '];
    // Rounded up so that lines do not overlap (15.2 gives 16), and at least 1 because rows are
    // found by dividing by it.
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(m.lineSpacing())));
    ascent_ = static_cast<int>(std::round(m.ascent()));
    // The widest line was measured with the old widths; the next UpdateBars on a visible view
    // looks for it again.
    widthKnown_ = false;
}

// Pixels from the text's left edge to the left edge of a column, without kLeft or scrolling. A
// column outside the line counts as its nearest end. A tab goes to the next multiple of kTab: from
// 30 to 80, and from exactly 80 on to 160.
double LinesView::XOf(std::string_view line, int col) const {
    double x = 0;
    const auto n = std::min(static_cast<std::size_t>(std::max(col, 0)), line.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (line[i] == '\t')
            x = (std::floor(x / kTab) + 1) * kTab;
        else
            x += advances_[static_cast<unsigned char>(line[i])];
    }
    return x;
}

int LinesView::ColAt(std::string_view line, double x) const {
    // The column whose edge is nearest: a click on a character's right half goes after it.
    double left = 0;
    // The reverse of XOf, so tabs must advance by the same formula. With characters 8 wide, x = 3
    // gives column 0 and x = 4 column 1. An x left of the text gives 0, one past its end the
    // line's length.
    for (std::size_t i = 0; i < line.size(); ++i) {
        const double right = line[i] == '\t' ? (std::floor(left / kTab) + 1) * kTab
                                              : left + advances_[static_cast<unsigned char>(line[i])];
        if (x < (left + right) / 2) return static_cast<int>(i);
        left = right;
    }
    return static_cast<int>(line.size());
}

double LinesView::WidthOf(std::string_view line) const { return XOf(line, static_cast<int>(line.size())); }

// Whole lines only: a height of 100 with lines of 16 gives 98 / 16 = 6. At least 1, so that paging
// still moves in a very low view.
int LinesView::VisibleLines() const { return std::max(1, (viewport()->height() - kTop) / lineHeight_); }

LinesView::SPos LinesView::Clamp(SPos p) const {
    // The line comes first, as the column's limit is the length of the line it ends on. There must
    // be at least one line, or std::clamp would get its bounds in the wrong order.
    p.line = std::clamp(p.line, 0, LineCount() - 1);
    p.col = std::clamp(p.col, 0, static_cast<int>(Line(p.line).size()));
    return p;
}

LinesView::SPos LinesView::PosAt(QPoint at) const {
    const int dy = at.y() - kTop;
    // Division truncates towards zero, which would put points just above the text on row 0. With
    // lines of 16, dy from -1 to -16 gives row -1, and -17 gives -2.
    const int row = dy < 0 ? -1 - (-dy - 1) / lineHeight_ : dy / lineHeight_;
    SPos p;
    p.line = std::clamp(verticalScrollBar()->value() + row, 0, LineCount() - 1);
    // From viewport to text pixels: the margin off, the scrolled part on.
    p.col = ColAt(Line(p.line), at.x() - kLeft + horizontalScrollBar()->value());
    return p;
}

int LinesView::TopLine() const { return verticalScrollBar()->value(); }

void LinesView::UpdateBars() {
    // The widest line is looked for once the text is on screen: a page the user does not open
    // (the VHDL of a big program) is never read.
    if (!widthKnown_ && isVisible()) {
        widest_ = 0;
        for (std::string_view l : *lines_) widest_ = std::max(widest_, WidthOf(l));
        widthKnown_ = true;
    }
    QScrollBar* v = verticalScrollBar();
    // The last value puts the last line at the bottom of the view: 100 lines with 6 in view give
    // 94. A text that fits gives 0.
    v->setRange(0, std::max(0, LineCount() - VisibleLines()));
    v->setPageStep(VisibleLines());
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    // Room for the caret after the widest line's last character.
    const int content = static_cast<int>(std::ceil(widest_ + advance_)) + 2 * kLeft;
    // While the width is unknown there is nothing to scroll sideways; showEvent comes back here to
    // measure.
    h->setRange(0, widthKnown_ ? std::max(0, content - viewport()->width()) : 0);
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(std::max(1, static_cast<int>(std::lround(advance_))));
}

void LinesView::EnsureCaretVisible() {
    const SPos c = Caret();
    QScrollBar* v = verticalScrollBar();
    const int n = VisibleLines();
    if (c.line < v->value())
        v->setValue(c.line);
    else if (c.line >= v->value() + n)
        v->setValue(c.line - n + 1);
    QScrollBar* h = horizontalScrollBar();
    const double x = XOf(Line(c.line), c.col);
    // Both margins are left out, so a caret brought in from the right does not stand on the very
    // edge.
    const int room = std::max(1, viewport()->width() - 2 * kLeft);
    if (x < h->value())
        h->setValue(static_cast<int>(std::floor(x)));
    else if (x > h->value() + room)
        h->setValue(static_cast<int>(std::ceil(x)) - room);
}

// ---------------------------------------------------------------- the Lines change

void LinesView::LinesChanged() {
    // A new text: shown from its start, as a memo shows a text set anew.
    caret_ = anchor_ = {};
    wantedX_ = 0;
    // Must come before UpdateBars, which would otherwise keep the old text's width.
    widthKnown_ = false;
    // A drag under way holds positions of the old text, so it ends here along with its scrolling.
    dragging_ = false;
    dragScroll_.stop();
    UpdateBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void LinesView::LineAdded(int index) {
    // Only the new line is measured, so adding many lines does not read the whole text each time.
    // With the width unknown, the later full search will count this line too.
    if (widthKnown_) widest_ = std::max(widest_, WidthOf(Line(index)));
    QScrollBar* v = verticalScrollBar();
    // Asked before UpdateBars raises the maximum. A view at the end follows the text (94 of 94
    // becomes 95 of 95), while one scrolled up stays where the user reads.
    const bool atEnd = v->value() >= v->maximum();
    UpdateBars();
    if (atEnd) v->setValue(v->maximum());
    viewport()->update();
}

// ---------------------------------------------------------------- selection

void LinesView::MoveTo(SPos p, bool extend, bool keepX) {
    // Without extend the anchor joins the caret, which empties the selection. keepX is for moves
    // up and down: wantedX_ then survives a short line, and the caret returns to its old column on
    // the next long one.
    caret_ = Clamp(p);
    if (!extend) anchor_ = caret_;
    if (!keepX) wantedX_ = XOf(Line(caret_.line), caret_.col);
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
}

std::string LinesView::SelectedText() const {
    // The caret may stand before the anchor, so the two ends are put in order first.
    const SPos a = std::min(Caret(), Anchor()), b = std::max(Caret(), Anchor());
    auto piece = [&](int i) {
        const std::string_view l = Line(i);
        const std::size_t from = i == a.line ? static_cast<std::size_t>(a.col) : 0;
        const std::size_t to = i == b.line ? static_cast<std::size_t>(b.col) : l.size();
        return l.substr(from, to - from);
    };
    std::size_t size = 0;
    for (int i = a.line; i <= b.line; ++i) size += piece(i).size() + (i < b.line ? 1 : 0);
    std::string out;
    out.reserve(size);
    for (int i = a.line; i <= b.line; ++i) {
        out += piece(i);
        if (i < b.line) out += '\n';
    }
    return out;
}

void LinesView::SelectAll() {
    // Sets both ends itself and not through MoveTo, so the view does not scroll to the caret.
    anchor_ = {};
    caret_ = {LineCount() - 1, 0};
    wantedX_ = 0;
    RestartBlink();
    viewport()->update();
}

void LinesView::Copy() const {
    // With nothing selected, the clipboard keeps what it had.
    if (HasSelection()) ui::clipboard::SetText(SelectedText());
}

void LinesView::CopyToSelectionClipboard() const {
    // As the platform's text views do: what the mouse selected is the X11 selection too.
    QClipboard* c = QGuiApplication::clipboard();
    // Platforms without such a selection are left out, and the ordinary clipboard is not touched.
    if (HasSelection() && c->supportsSelection()) c->setText(ToQString(SelectedText()), QClipboard::Selection);
}

void LinesView::WordAt(SPos p, SPos& from, SPos& to) const {
    // The character right of the position decides first, then the one left of it. In "ab cd"
    // column 3 gives 3 to 5, and column 2, on the blank, gives 0 to 2, the word that ends there.
    // On an empty line both ends are equal.
    p = Clamp(p);
    const std::string_view l = Line(p.line);
    int a = p.col, b = p.col;
    if (a < static_cast<int>(l.size()) && IsWordByte(l[static_cast<std::size_t>(a)])) {
        while (a > 0 && IsWordByte(l[static_cast<std::size_t>(a) - 1])) --a;
        while (b < static_cast<int>(l.size()) && IsWordByte(l[static_cast<std::size_t>(b)])) ++b;
    } else if (a > 0 && IsWordByte(l[static_cast<std::size_t>(a) - 1])) {
        while (a > 0 && IsWordByte(l[static_cast<std::size_t>(a) - 1])) --a;
    } else if (b < static_cast<int>(l.size())) {
        ++b;  // a character of no word: it alone
    }
    from = {p.line, a};
    to = {p.line, b};
}

LinesView::SPos LinesView::WordStep(SPos p, bool forward) const {
    p = Clamp(p);
    std::string_view l = Line(p.line);
    // Does no range check: each loop below tests its column before it calls this.
    auto at = [&](int i) { return l[static_cast<std::size_t>(i)]; };
    const int n = static_cast<int>(l.size());
    if (forward) {
        // To the start of the next word; from a line's end, to the next line's start.
        if (p.col >= n) return p.line + 1 < LineCount() ? SPos{p.line + 1, 0} : p;
        while (p.col < n && IsWordByte(at(p.col))) ++p.col;
        while (p.col < n && !IsWordByte(at(p.col))) ++p.col;
        // In "ab, cd" column 0 leads to 4, past the word and then the characters of no word. With
        // no further word on the line this is the line's end, and the next step crosses to the
        // next line.
        return p;
    }
    // To the start of this word or the one before; from a line's start, to the line before's end.
    if (p.col == 0) return p.line > 0 ? SPos{p.line - 1, static_cast<int>(Line(p.line - 1).size())} : p;
    while (p.col > 0 && !IsWordByte(at(p.col - 1))) --p.col;
    while (p.col > 0 && IsWordByte(at(p.col - 1))) --p.col;
    // The mirror of the way forward: blanks first, then the word, so in "ab, cd" column 4 leads to
    // 0.
    return p;
}

// ---------------------------------------------------------------- painting

void LinesView::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRect area = e->rect();
    p.fillRect(area, palette().color(QPalette::Base));
    p.setFont(font());
    const int hx = horizontalScrollBar()->value();
    const int first = verticalScrollBar()->value();
    const SPos a = std::min(Caret(), Anchor()), b = std::max(Caret(), Anchor());
    // The selection stays visible without the focus, in the palette's inactive colours.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QColor text = palette().color(group, QPalette::Text);
    const QColor hi = palette().color(group, QPalette::Highlight);
    const QColor hiText = palette().color(group, QPalette::HighlightedText);
    const double x0 = kLeft - hx;
    // QRect::right() is the last pixel inside, so one more gives the edge.
    const double right = area.right() + 1;
    // A line's characters in a colour, each run between tabs where its first character stands.
    auto draw = [&](std::string_view line, int y, const QColor& colour) {
        p.setPen(colour);
        // Tabs are not given to drawText, which knows nothing of kTab: the text is cut at them and
        // XOf places each run. The first run that starts right of the area ends the line, as those
        // after it lie further right.
        std::size_t from = 0;
        while (from < line.size()) {
            std::size_t to = line.find('\t', from);
            if (to == std::string_view::npos) to = line.size();
            const double x = x0 + XOf(line, static_cast<int>(from));
            if (x >= right) break;
            if (to > from) p.drawText(QPointF(x, y + ascent_), ToQString(line.substr(from, to - from)));
            from = to + 1;
        }
    };
    // The whole lines in view, the one cut off at the bottom and one to spare; the loop stops
    // earlier at the area's edge.
    const int end = std::min(LineCount(), first + (viewport()->height() - kTop) / lineHeight_ + 2);
    for (int i = first; i < end; ++i) {
        const int y = kTop + (i - first) * lineHeight_;
        if (y >= area.bottom() + 1) break;
        if (y + lineHeight_ <= area.top()) continue;
        const std::string_view line = Line(i);
        // The whole line is drawn in the plain colour, then again in the selection's colour
        // clipped to the band. The characters thus keep their places, and one that reaches over
        // the band's edge changes colour exactly there.
        draw(line, y, text);
        if (a != b && i >= a.line && i <= b.line) {
            const double from = XOf(line, i == a.line ? a.col : 0);
            // A selected line feed shows as a blank's width after the line.
            const double to = i == b.line ? XOf(line, b.col) : WidthOf(line) + advance_;
            const QRectF band(x0 + from, y, to - from, lineHeight_);
            p.fillRect(band, hi);
            // The clip must be undone, or the lines below would be cut to this band.
            p.save();
            p.setClipRect(band);
            draw(line, y, hiText);
            p.restore();
        }
    }
    // Drawn last, so that the selection's band does not cover it.
    const SPos c = Caret();
    if (hasFocus() && caretOn_ && c.line >= first && c.line < end) {
        const double x = x0 + XOf(Line(c.line), c.col);
        p.fillRect(QRectF(x, kTop + (c.line - first) * lineHeight_, 1, lineHeight_), text);
    }
}

void LinesView::scrollContentsBy(int dx, int dy) {
    // What stays in view is moved, not drawn again: a notch of the wheel draws the lines it
    // brings in. The first line in view always stands below the top margin.
    const QRect text(0, kTop, viewport()->width(), viewport()->height() - kTop);
    if (dx == 0 && std::abs(dy) < VisibleLines())
        viewport()->scroll(0, dy * lineHeight_, text);
    else if (dy == 0 && std::abs(dx) < viewport()->width())
        viewport()->scroll(dx, 0, text);
    else
        viewport()->update();
}

void LinesView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The bars' ranges and page steps depend on the viewport's size.
    UpdateBars();
}

void LinesView::showEvent(QShowEvent* e) {
    QAbstractScrollArea::showEvent(e);
    // The view counts as visible by now, so this is where a text set while it was hidden gets its
    // width measured.
    UpdateBars();
}

void LinesView::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Measure also marks the width as unknown, so UpdateBars after it works with the new
        // font's widths.
        Measure();
        UpdateBars();
        viewport()->update();
    }
}

// ---------------------------------------------------------------- caret

void LinesView::RestartBlink() {
    // Starts with the caret shown, so that it does not vanish while it moves.
    caretOn_ = true;
    // The flash time covers both the shown and the hidden phase, hence the half: 1000 gives a
    // change every 500 ms. Zero or less means no blinking, and the caret stays on.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void LinesView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    RestartBlink();
    viewport()->update();
}

void LinesView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    // Repaints without the caret and with the selection in its inactive colours.
    viewport()->update();
}

void LinesView::timerEvent(QTimerEvent* e) {
    // Three timers end up here and are told apart by id; any other goes to the base class.
    if (e->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        // Only the caret's row is repainted at a blink. The row may lie outside the viewport, and
        // then nothing is drawn.
        const int row = Caret().line - verticalScrollBar()->value();
        viewport()->update(0, kTop + row * lineHeight_, viewport()->width(), lineHeight_);
        return;
    }
    if (e->timerId() == tripleClick_.timerId()) {
        // The time for a third click is over. A QBasicTimer repeats until stopped.
        tripleClick_.stop();
        return;
    }
    if (e->timerId() == dragScroll_.timerId()) {
        // The pointer held beyond an edge during a drag: the view moves towards it.
        const QRect r = viewport()->rect();
        QScrollBar* v = verticalScrollBar();
        QScrollBar* h = horizontalScrollBar();
        // The further out the pointer, the faster: with lines of 16, 40 pixels above the edge
        // scroll 1 + 40 / 16 = 3 lines a step. Sideways each 8 pixels add a single step. The bars
        // keep the values in range.
        if (dragAt_.y() < 0) v->setValue(v->value() - 1 - (-dragAt_.y()) / lineHeight_);
        if (dragAt_.y() > r.bottom()) v->setValue(v->value() + 1 + (dragAt_.y() - r.bottom()) / lineHeight_);
        if (dragAt_.x() < 0) h->setValue(h->value() - h->singleStep() * (1 + (-dragAt_.x()) / 8));
        if (dragAt_.x() > r.right()) h->setValue(h->value() + h->singleStep() * (1 + (dragAt_.x() - r.right()) / 8));
        // Brought back inside, so that the caret takes the outermost text in view and not text
        // beyond it.
        const QPoint inside(std::clamp(dragAt_.x(), 0, r.right()), std::clamp(dragAt_.y(), 0, r.bottom()));
        // Not through MoveTo: it would scroll once more if the bottom line is cut off. The anchor
        // stays, so the selection grows.
        caret_ = PosAt(inside);
        wantedX_ = XOf(Line(caret_.line), caret_.col);
        viewport()->update();
        return;
    }
    QAbstractScrollArea::timerEvent(e);
}

// ---------------------------------------------------------------- keys and mouse

void LinesView::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    if (e->matches(QKeySequence::Copy)) {  // Ctrl+C, Ctrl+Insert
        Copy();
        return;
    }
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const SPos c = Caret();
    const SPos from = std::min(c, Anchor()), to = std::max(c, Anchor());
    auto len = [&](int line) { return static_cast<int>(Line(line).size()); };
    switch (e->key()) {
        case Qt::Key_Left:
            // A plain arrow with a selection goes to the selection's end on that side, wherever
            // the caret is: with columns 2 to 5 selected, Left goes to 2 and Right to 5.
            if (!shift && HasSelection() && !ctrl)
                MoveTo(from, false);
            else if (ctrl)
                MoveTo(WordStep(c, false), shift);
            else if (c.col > 0)
                MoveTo({c.line, c.col - 1}, shift);
            else if (c.line > 0)
                MoveTo({c.line - 1, len(c.line - 1)}, shift);
            else
                MoveTo(c, shift);
            return;
        case Qt::Key_Right:
            if (!shift && HasSelection() && !ctrl)
                MoveTo(to, false);
            else if (ctrl)
                MoveTo(WordStep(c, true), shift);
            else if (c.col < len(c.line))
                MoveTo({c.line, c.col + 1}, shift);
            else if (c.line + 1 < LineCount())
                MoveTo({c.line + 1, 0}, shift);
            else
                MoveTo(c, shift);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // On the first or last line the caret stays on its line. The column comes from
            // wantedX_, which the last argument of MoveTo keeps.
            const int line = std::clamp(c.line + (e->key() == Qt::Key_Up ? -1 : 1), 0, LineCount() - 1);
            MoveTo({line, ColAt(Line(line), wantedX_)}, shift, true);
            return;
        }
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // The view and the caret a page on; the caret keeps its place in the view.
            const int step = (e->key() == Qt::Key_PageUp ? -1 : 1) * VisibleLines();
            const int line = std::clamp(c.line + step, 0, LineCount() - 1);
            // The view moves before the caret: MoveTo would otherwise scroll only far enough to
            // show it, and its place in the view would be lost.
            verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
            MoveTo({line, ColAt(Line(line), wantedX_)}, shift, true);
            return;
        }
        case Qt::Key_Home: MoveTo(ctrl ? SPos{} : SPos{c.line, 0}, shift); return;
        case Qt::Key_End: MoveTo(ctrl ? SPos{LineCount() - 1, 0} : SPos{c.line, len(c.line)}, shift); return;
        default: break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void LinesView::mousePressEvent(QMouseEvent* e) {
    // Before the test of the button, so that a right click takes the focus too, yet leaves the
    // selection for the menu's Copy.
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton) return;
    dragAt_ = e->position().toPoint();
    // Qt reports a third click as an ordinary press; the timer started by the double click and the
    // distance from it tell it apart.
    if (tripleClick_.isActive() &&
        (e->globalPosition().toPoint() - tripleAt_).manhattanLength() < QApplication::startDragDistance()) {
        // A third click: the line, with its line feed, as the platform's text views take it.
        tripleClick_.stop();
        const SPos at = PosAt(dragAt_);
        // The caret goes to the next line's start, which takes in the line feed; the last line has
        // none and ends at its own end. dragging_ is not set, so moving the mouse afterwards does
        // not change the selection.
        anchor_ = {at.line, 0};
        MoveTo(at.line + 1 < LineCount() ? SPos{at.line + 1, 0} : SPos{at.line, static_cast<int>(Line(at.line).size())},
               true);
        CopyToSelectionClipboard();
        return;
    }
    // With Shift the anchor stays, and the click extends the selection.
    MoveTo(PosAt(dragAt_), e->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
}

void LinesView::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
    dragAt_ = e->position().toPoint();
    const SPos p = PosAt(dragAt_);
    // Small moves within the same column cause no repaint.
    if (p != Caret()) MoveTo(p, true);
    if (viewport()->rect().contains(dragAt_))
        dragScroll_.stop();
    else if (!dragScroll_.isActive())
        dragScroll_.start(kDragStep, this);
}

void LinesView::mouseReleaseEvent(QMouseEvent* e) {
    // The release after a double or triple click finds dragging_ false; those have copied their
    // selection already.
    if (e->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    dragScroll_.stop();
    CopyToSelectionClipboard();
}

void LinesView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    SPos from, to;
    WordAt(PosAt(e->position().toPoint()), from, to);
    // Set before MoveTo, which with extend leaves the anchor alone: the word lies between the two.
    anchor_ = from;
    MoveTo(to, true);
    dragging_ = false;
    CopyToSelectionClipboard();
    // Lets mousePressEvent take a press near here, within the double-click interval, as the third
    // click.
    tripleAt_ = e->globalPosition().toPoint();
    tripleClick_.start(QApplication::doubleClickInterval(), this);
}

void LinesView::contextMenuEvent(QContextMenuEvent* e) {
    // The two items of a text view's menu that reading needs, in the toolkit's own words.
    QMenu menu(this);
    // What follows the tab stands in the menu's shortcut column as text only; keyPressEvent acts
    // on the keys.
    QAction* copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy") + QLatin1Char('\t') +
                                   QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    copy->setEnabled(HasSelection());
    connect(copy, &QAction::triggered, this, Guard([this] { Copy(); }));
    menu.addSeparator();
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All") +
                                  QLatin1Char('\t') +
                                  QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
    connect(all, &QAction::triggered, this, Guard([this] { SelectAll(); }));
    // Returns once the menu is closed, so the menu can live on the stack.
    menu.exec(e->globalPos());
}

// Events of the widget itself (keys, focus, timers) pass through here and those of the viewport
// (painting, mouse) through viewportEvent, which puts the handlers above inside Guarded. handled
// stays true unless the base class's call returns and sets it.
bool LinesView::event(QEvent* e) {
    bool handled = true;
    Guarded([&] { handled = QAbstractScrollArea::event(e); });
    return handled;
}

bool LinesView::viewportEvent(QEvent* e) {
    bool handled = true;
    Guarded([&] { handled = QAbstractScrollArea::viewportEvent(e); });
    return handled;
}

}  // namespace ui::widgets
