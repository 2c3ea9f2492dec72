#include "ui/widgets/MemoView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

#include "ui/widgets/Application.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/Text.h"

namespace ui::widgets {

MemoView::MemoView(ui::Lines* lines, QWidget* parent) : QPlainTextEdit(parent), lines_(lines) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
    ui::Font f;
    f.name = "Courier New";
    f.SetSize(10);
    setFont(MakeQFont(f));
    lines_->SetObserver(this);
    connect(document(), &QTextDocument::contentsChange, this,
            Guard([this](int from, int removed, int added) { ContentsChange(from, removed, added); }));
    rebuild_ = true;
    Flush();
}

MemoView::~MemoView() { lines_->SetObserver(nullptr); }

void MemoView::Schedule() {
    if (scheduled_ || (whenShown_ && !isVisible())) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] { Flush(); });
}

void MemoView::LinesChanged() {
    rebuild_ = true;
    Schedule();
}

void MemoView::LineAdded(int) { Schedule(); }

void MemoView::Flush() {
    scheduled_ = false;
    const int count = lines_->Count();
    if (!rebuild_ && shown_ == count) return;
    applying_ = true;
    QScrollBar* v = verticalScrollBar();
    const bool atEnd = v->value() >= v->maximum();
    const bool rebuild = rebuild_ || shown_ > count;
    // The lines go in by pieces of some 64K characters: a copy of the whole text beside the
    // document (the VHDL of a big program) would take as much memory again as the document's own.
    int from = shown_;
    if (rebuild) {
        setPlainText(QString());
        from = 0;
    }
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    QString piece;
    for (int i = from; i < count; ++i) {
        if (i) piece += QLatin1Char('\n');
        piece += ToQString((*lines_)[i]);
        if (piece.size() >= 65536 || i + 1 == count) {
            c.insertText(piece);
            piece.clear();
        }
    }
    shown_ = count;
    rebuild_ = false;
    oldBlocks_ = document()->blockCount();
    if (atEnd && !rebuild) CaretToLastLine();
    applying_ = false;
}

void MemoView::ShowLastLine() {
    Flush();
    CaretToLastLine();
}

void MemoView::ShowLineAtTop(int line) {
    Flush();
    line = std::clamp(line, 0, std::max(document()->blockCount() - 1, 0));
    setTextCursor(QTextCursor(document()->findBlockByNumber(line)));
    // Without word wrap a line is a block, and the vertical bar counts blocks.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(line);
}

int MemoView::TopLine() const { return firstVisibleBlock().blockNumber(); }

void MemoView::CaretToLastLine() {
    // As after a line added to a memo: the caret at the start of the last line, which is in
    // view. Left at the end of that line, it would pull the view sideways at the next look for
    // the caret (a click, the focus, a key).
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::StartOfBlock);
    setTextCursor(c);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool MemoView::event(QEvent* e) {
    bool handled = true;
    Guarded([&] { handled = QPlainTextEdit::event(e); });
    return handled;
}

bool MemoView::viewportEvent(QEvent* e) {
    bool handled = true;
    Guarded([&] { handled = QPlainTextEdit::viewportEvent(e); });
    return handled;
}

void MemoView::paintEvent(QPaintEvent* e) { QPlainTextEdit::paintEvent(e); }

void MemoView::resizeEvent(QResizeEvent* e) {
    // A pane that showed its last line still does when it grows (the message pane starts 0
    // pixels high and is pulled open).
    QScrollBar* v = verticalScrollBar();
    const bool atEnd = v->value() >= v->maximum();
    QPlainTextEdit::resizeEvent(e);
    if (atEnd) v->setValue(v->maximum());
}

void MemoView::showEvent(QShowEvent* e) {
    QPlainTextEdit::showEvent(e);
    if (whenShown_) Flush();
}

void MemoView::ContentsChange(int position, int removed, int added) {
    (void)removed;
    if (applying_) return;
    // The user edited the text: write the blocks it touched back into the Lines.
    QTextDocument* doc = document();
    int newBlocks = doc->blockCount();
    int delta = newBlocks - oldBlocks_;
    int first = doc->findBlock(position).blockNumber();
    int lastNew = doc->findBlock(position + added).blockNumber();
    if (first < 0) first = 0;
    if (lastNew < first) lastNew = doc->blockCount() - 1;
    int lastOld = lastNew - delta;
    lines_->SetObserver(nullptr);
    while (lines_->Count() < oldBlocks_) lines_->Add("");  // an empty Lines shows one empty block
    for (int i = lastOld; i >= first && i < lines_->Count(); --i) lines_->Delete(i);
    for (int i = first; i <= lastNew; ++i) {
        auto cp = FromQString(doc->findBlockByNumber(i).text());
        lines_->Insert(i, cp ? *cp : std::string());
    }
    lines_->SetObserver(this);
    oldBlocks_ = newBlocks;
    shown_ = lines_->Count();
}

void MemoView::keyPressEvent(QKeyEvent* e) {
    if (!isReadOnly() && !e->text().isEmpty() && !Representable(e->text())) {
        QApplication::beep();  // refused: the code page cannot hold it
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void MemoView::inputMethodEvent(QInputMethodEvent* e) {
    if (!Representable(e->commitString())) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::inputMethodEvent(e);
}

void MemoView::insertFromMimeData(const QMimeData* source) {
    if (source->hasText() && !AcceptPastedText(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace ui::widgets
