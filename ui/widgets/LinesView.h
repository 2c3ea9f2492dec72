#pragma once
// Shows a ui::Lines for reading (the VHDL page): it draws the lines in view straight from the
// Lines and holds nothing a line, so a text of hundreds of thousands of lines costs no more
// on screen than the lines shown. No word wrap, both scroll bars, the vertical one in lines.
//
// The text reads as every line followed by a line feed, as the platform's memo holds lines
// added to it: the caret can stand on the empty line after the last, and Ctrl+A, Ctrl+C
// copies every line with its line feed. A caret, and a selection by the mouse (drag,
// Shift+click, double click for a word, a third click for the line) and by the keys (Shift with the arrows, Home, End,
// PgUp, PgDn, Ctrl+Home, Ctrl+End); the wheel, the scroll bars, the page keys.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <array>
#include <string>
#include <string_view>

#include "ui/Lines.h"

namespace ui::widgets {

class LinesView : public QAbstractScrollArea, public ui::LinesObserver {
    Q_OBJECT
public:
    // A place in the text: a line (from 0 to the line count, the empty line after the last)
    // and a column, the characters before it (from 0 to the line's length).
    struct SPos {
        int line = 0;
        int col = 0;
        auto operator<=>(const SPos&) const = default;
    };

    explicit LinesView(ui::Lines* lines, QWidget* parent = nullptr);
    ~LinesView() override;

    SPos Caret() const { return Clamp(caret_); }
    SPos Anchor() const { return Clamp(anchor_); }
    bool HasSelection() const { return Caret() != Anchor(); }
    // From the anchor to the caret (or back): lines joined by line feeds, in CP1251.
    std::string SelectedText() const;
    void SelectAll();
    // The selection to the clipboard; nothing without one.
    void Copy() const;
    int TopLine() const;

    void LinesChanged() override;
    void LineAdded(int index) override;

protected:
    bool event(QEvent* e) override;  // guarded: the view's handlers
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int LineCount() const { return lines_->Count() + 1; }  // with the empty line after the last
    std::string_view Line(int i) const { return i < lines_->Count() ? (*lines_)[i] : std::string_view(); }
    SPos Clamp(SPos p) const;
    // Pixel geometry, in the text's own coordinates (x from its left edge, no scrolling).
    void Measure();
    double XOf(std::string_view line, int col) const;
    int ColAt(std::string_view line, double x) const;
    double WidthOf(std::string_view line) const;
    int VisibleLines() const;  // lines shown whole
    SPos PosAt(QPoint viewportPoint) const;
    void UpdateBars();
    void EnsureCaretVisible();
    // Moves the caret; the anchor follows unless the selection is extended.
    void MoveTo(SPos p, bool extend, bool keepX = false);
    void WordAt(SPos p, SPos& from, SPos& to) const;
    SPos WordStep(SPos p, bool forward) const;
    void RestartBlink();
    void CopyToSelectionClipboard() const;

    ui::Lines* lines_;
    SPos caret_, anchor_;
    double wantedX_ = 0;  // the caret's x that up and down keep
    std::array<double, 256> advances_{};  // per CP1251 byte, in the view's font
    bool monospace_ = true;
    double advance_ = 8;  // of a blank
    int lineHeight_ = 16;
    int ascent_ = 12;
    double widest_ = 0;         // the widest line's width
    bool widthKnown_ = false;   // widest_ holds for the text as it stands
    bool dragging_ = false;
    QPoint dragAt_;
    QBasicTimer dragScroll_;
    QBasicTimer tripleClick_;  // runs for a double click's time after one
    QPoint tripleAt_;          // where that double click was, on the screen
    QBasicTimer blink_;
    bool caretOn_ = true;
};

}  // namespace ui::widgets
