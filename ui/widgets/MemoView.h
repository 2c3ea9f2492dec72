#pragma once
// Shows a ui::Lines (message pane, VHDL page): no word wrap, both scroll bars. Added lines are
// appended in one batch when the event loop next runs (or at Flush), so a generator that adds
// 100k lines one by one costs one insert, not a rebuild per line. When editable, the user's
// edits are written back into the Lines.
#include <QPlainTextEdit>

#include "ui/Lines.h"

namespace ui::widgets {

class MemoView : public QPlainTextEdit, public ui::LinesObserver {
    Q_OBJECT
public:
    explicit MemoView(ui::Lines* lines, QWidget* parent = nullptr);
    ~MemoView() override;
    // Brings the widget up to date with the Lines now.
    void Flush();
    // Flush, then the last line in view from its first column, the caret at its start.
    void ShowLastLine();
    // Flush, then the line (from 0) as the top line of the view (or as near the top as the
    // text's end lets it), from its first column, the caret at its start.
    void ShowLineAtTop(int line);
    // The line at the top of the view.
    int TopLine() const;
    // While the memo is not on screen, its text waits for it to be shown (a long text on a
    // page the user may not open: the VHDL of a big program); Flush brings it up to date.
    void SetFilledWhenShown(bool on) { whenShown_ = on; }

    void LinesChanged() override;
    void LineAdded(int index) override;

protected:
    bool event(QEvent* e) override;          // guarded: the memo's key and change handlers
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void Schedule();
    void CaretToLastLine();
    void ContentsChange(int position, int removed, int added);
    ui::Lines* lines_;
    int shown_ = 0;          // lines of the Lines the widget shows
    bool rebuild_ = false;   // the whole text must be set again
    bool scheduled_ = false;
    bool applying_ = false;  // the widget is being changed by the program
    bool whenShown_ = false;
    int oldBlocks_ = 1;
};

}  // namespace ui::widgets
