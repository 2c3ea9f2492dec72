#include "ui/widgets/GridView.h"

// The keys and the in-place editor of a grid view.
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <algorithm>

#include "ui/widgets/Application.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/Text.h"

namespace ui::widgets {

void GridView::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
        case Qt::Key_Up: grid_->MoveSelection(0, -1); return;
        case Qt::Key_Down: grid_->MoveSelection(0, 1); return;
        case Qt::Key_Left: if (!rowSelect_) grid_->MoveSelection(-1, 0); return;
        case Qt::Key_Right: if (!rowSelect_) grid_->MoveSelection(1, 0); return;
        case Qt::Key_PageUp: grid_->MoveSelection(0, -VisibleRows()); return;
        case Qt::Key_PageDown: grid_->MoveSelection(0, VisibleRows()); return;
        case Qt::Key_Home:
            if (ctrl) grid_->MoveSelection(0, -grid_->RowCount());
            else if (!rowSelect_) grid_->MoveSelection(-grid_->ColCount(), 0);
            return;
        case Qt::Key_End:
            if (ctrl) grid_->MoveSelection(0, grid_->RowCount());
            else if (!rowSelect_) grid_->MoveSelection(grid_->ColCount(), 0);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no cell being edited Enter in a dialog is the dialog's: its default button
            // takes it. Elsewhere (the main window's tables) nothing waits for it, and it opens
            // the editor, as F2 does; typing opens it too.
            if (qobject_cast<QDialog*>(window())) {
                e->ignore();
                return;
            }
            [[fallthrough]];
        case Qt::Key_F2:
            if (grid_->Editing()) ShowEditor();
            return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!tabKeys_ || ctrl || (e->modifiers() & Qt::AltModifier)) break;
            {
                const bool forward = e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier);
                if (!TabMove(forward)) LeaveByTab(forward);
            }
            return;
        default: break;
    }
    QString t = e->text();
    if (grid_->Editing() && !t.isEmpty() && t[0].isPrint() && !ctrl) {
        if (!Representable(t)) return;  // refused: the code page cannot hold it
        if (EditorOpen()) {
            QCoreApplication::sendEvent(editor_, e);
        } else if (ShowEditor()) {
            // The key typed over the whole cell, as a keystroke in the editor (a masked cell
            // refuses what its mask does not allow there, with the bell).
            editor_->selectAll();
            QCoreApplication::sendEvent(editor_, e);
        }
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

bool GridView::ShowEditor() {
    if (!grid_->Editing()) return false;
    int col = grid_->Col(), row = grid_->Row();
    if (row < grid_->FixedRows() || col < grid_->FixedCols()) return false;
    if (EditorOpen() && editCol_ == col && editRow_ == row) return true;
    HideEditor();
    EnsureVisible(col, row);
    QRect r = CellRect(col, row);
    if (r.isEmpty()) return false;
    if (!editor_) {
        // An edit of the code page: it refuses what the code page cannot hold, a paste with a
        // word why.
        editor_ = new Edit(viewport());
        editor_->setFrame(false);
        editor_->installEventFilter(this);
        connect(editor_, &QLineEdit::textEdited, this, Guard([this](const QString& t) { EditorTextEdited(t); }));
    }
    editCol_ = col;
    editRow_ = row;
    editWas_ = grid_->Cell(col, row);
    std::string mask = grid_->EditMask(col, row);
    editor_->setInputMask(mask.empty() ? QString() : ToQString(ui::mask::ToQt(mask)));
    editor_->setText(ToQString(grid_->Cell(col, row)));
    editor_->setGeometry(r);
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    editor_->selectAll();
    return true;
}

void GridView::SelectInsertedRow(int col) {
    HideEditor();
    grid_->Select(col, grid_->Row());
    setFocus(Qt::OtherFocusReason);
}

void GridView::TakeTyping() {
    if (grid_->Row() < grid_->FixedRows() || grid_->Row() >= grid_->RowCount()) return;
    SelectInsertedRow(std::max(grid_->Col(), grid_->FixedCols()));
}

bool GridView::TabMove(bool forward) {
    const int first = grid_->FixedCols(), last = grid_->ColCount() - 1;
    int c = grid_->Col(), r = grid_->Row();
    if (r < grid_->FixedRows()) return false;
    if (forward) {
        if (c < last) {
            ++c;
        } else if (r + 1 < grid_->RowCount()) {
            c = first;
            ++r;
        } else {
            return false;
        }
    } else if (c > first) {
        --c;
    } else if (r > grid_->FixedRows()) {
        c = last;
        --r;
    } else {
        return false;
    }
    // The cell typed into already holds every keystroke; editing goes on in the next one
    // when its select event lets it.
    const bool editing = EditorOpen();
    HideEditor();
    if (!grid_->Select(c, r)) return true;  // refused: the cursor stays, and so does the focus
    if (editing && grid_->Editing()) ShowEditor();
    return true;
}

void GridView::LeaveByTab(bool forward) {
    HideEditor();
    QAbstractScrollArea::focusNextPrevChild(forward);
}

void GridView::HideEditor() {
    if (!EditorOpen()) return;
    bool hadFocus = editor_->hasFocus();
    editCol_ = editRow_ = -1;
    editor_->hide();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

bool GridView::EditorOpen() const { return editor_ && editCol_ >= 0 && editor_->isVisibleTo(viewport()); }

void GridView::EditorTextEdited(const QString& text) {
    if (editCol_ < 0) return;
    auto cp = FromQString(text);
    if (!cp) return;  // the validator keeps such text out
    grid_->EditText(editCol_, editRow_, *cp);
    viewport()->update();
}

bool GridView::eventFilter(QObject* o, QEvent* e) {
    if (o == editor_) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            switch (k->key()) {
                case Qt::Key_Escape:
                    // The cell's text before this edit comes back, through the grid's edit
                    // event, so that what the dialog derives from it follows.
                    if (grid_->Cell(editCol_, editRow_) != editWas_) grid_->EditText(editCol_, editRow_, editWas_);
                    HideEditor();
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    HideEditor();
                    return true;
                case Qt::Key_Up:
                case Qt::Key_Down:
                case Qt::Key_PageUp:
                case Qt::Key_PageDown:
                    HideEditor();
                    keyPressEvent(k);
                    return true;
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                    if (!tabKeys_ || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) break;
                    keyPressEvent(k);
                    return true;
                default: break;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // Leaving the editor ends editing; the cell already holds every keystroke.
            auto* self = this;
            QMetaObject::invokeMethod(self, [self] {
                if (self->EditorOpen() && !self->editor_->hasFocus()) self->HideEditor();
            }, Qt::QueuedConnection);
        }
    }
    return QAbstractScrollArea::eventFilter(o, e);
}

}  // namespace ui::widgets
