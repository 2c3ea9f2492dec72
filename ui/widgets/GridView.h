#pragma once
// Shows a ui::Grid: fixed rows and columns drawn as grey header cells that stay in place,
// the selected cell (or row), and an in-place editor. Clicks and keyboard moves go through
// Grid::Select / Grid::MoveSelection, so the grid's select event fires and can refuse. The
// editor opens only while the grid's Editing() is on, takes the cell's edit mask, and every
// keystroke calls Grid::EditText. Text a CP1251 cannot hold is refused at input. Enter ends
// an edit and keeps the focus in the grid; with no edit open it goes on to a dialog, whose
// default button takes it, and elsewhere opens the editor, as F2 does. Escape ends an edit
// with the cell's text as it was before it; with none open it is the dialog's (Cancel).
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QLineEdit>
#include <QRect>
#include <map>
#include <string>
#include <vector>

#include "ui/Grid.h"
#include "ui/widgets/Pacer.h"

namespace ui::widgets {

// While repaints are held (ui/widgets/Pacer.h) a changed cell is repainted at the next tick.
class GridView : public QAbstractScrollArea, public ui::GridObserver, public Paced {
    Q_OBJECT
public:
    explicit GridView(ui::Grid* grid, QWidget* parent = nullptr);
    ~GridView() override;
    ui::Grid* Grid() const { return grid_; }

    void SetColWidth(int col, int px);
    // The width, or more where the text now in row 0 (the caption) would be cut at it.
    void SetColWidthFitCaption(int col, int px);
    // The width, or more where the text (CP1251) would be cut at it.
    void SetColWidthFit(int col, int px, const std::string& text);
    int ColWidth(int col) const;
    // Every column at least as wide as the widest text it holds, the caption included, so that
    // no text is cut (a view whose texts the program writes: a listing, a state table).
    void SetFitColsToText(bool on);
    void SetDefaultRowHeight(int px);
    void SetRowSelect(bool on);      // the whole row shows selected
    void SetResizableCols(bool on);  // drag a column's right edge in a fixed row
    // Tab and Shift+Tab move the cursor to the next and the previous cell, row by row, as a
    // table does; an editor open on the cell opens again on the new one when it is editable,
    // so that what is typed next goes there. Past the last cell (before the first) the focus
    // goes on to the next (previous) control. Off: Tab leaves the grid.
    void SetTabKeys(bool on) { tabKeys_ = on; }

    // Pixel rectangle of a cell in the viewport (empty when scrolled out of sight).
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; false when there is none.
    bool CellAt(QPoint p, int& col, int& row) const;

    // In-place editor: opens on the selected cell when the grid's Editing() is on.
    bool ShowEditor();
    void HideEditor();
    bool EditorOpen() const;
    QLineEdit* Editor() const { return editor_; }
    // After a row was inserted at the cursor row: the cursor goes to the given column of that
    // row as a click puts it there (the select event sets the editing switch) and the keys come
    // here, so that what is typed next lands in the new row.
    void SelectInsertedRow(int col);
    // The cursor's cell selected anew, as a click selects it (the select event sets the
    // editing switch), and the keys come here: a dialog opened on a loaded table takes typing
    // in its selected cell at once. Nothing on a grid of only its fixed rows.
    void TakeTyping();

    void GridChanged() override;
    void GridCellChanged(int col, int row) override;
    void GridSelectionChanged() override;
    void FlushPaced() override;
    QSize sizeHint() const override;

protected:
    // Guarded: the grid's events reach the forms' handlers. Mouse and paint events come in
    // through the viewport, keys and focus through the view.
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    int ColX(int col) const;          // viewport x of a column's left edge
    int RowY(int row) const;          // viewport y of a row's top edge
    int FirstScrollCol() const;
    int FirstScrollRow() const;
    int VisibleRows() const;
    int SetWidth(int col) const;  // as set, before the texts widen it
    // The scroll bars' ranges: the rows' at once, the columns' (which the widths give) in a
    // view that fits them to its texts when it next needs them; Settle brings those up to date.
    void UpdateScrollBars() const;
    void UpdateRowBar() const;
    void UpdateColBar() const;
    void Settle() const;
    void ShapeChanged();
    void EnsureColVisible(int col) const;
    void EnsureVisible(int col, int row);
    void EditorTextEdited(const QString& text);
    // Tab's move (forward or back); false when the cursor is on the last (first) cell.
    bool TabMove(bool forward);
    void LeaveByTab(bool forward);
    int TextWidth(const std::string& text) const;  // a cell's text with its margins
    int WidthBound(const std::string& text) const;  // never below TextWidth, without shaping it
    void EnsureFitted() const;
    // Widens the columns to the texts of the rows [from, to); whether one grew.
    bool FitRows(int from, int to) const;
    bool FitRowsInView() const;  // the fixed rows and those in view
    void FitSlice();             // the next rows of a long grid, while the events go on
    void Refitted();             // a column grew: the columns move

    ui::Grid* grid_;
    QLineEdit* editor_ = nullptr;
    int editCol_ = -1, editRow_ = -1;
    std::string editWas_;  // the cell's text when the editor opened on it: Escape puts it back
    int defaultColWidth_ = 64;
    int rowHeight_ = 24;
    std::map<int, int> colWidths_;
    bool fitText_ = false;
    // The widths the texts need, measured anew after a change of the grid's shape; a cell's
    // new text only widens its column until then.
    mutable bool fitDirty_ = true;
    // Per column the set width, or the widest text where one is wider (as it was set then).
    mutable std::vector<int> fitted_;
    mutable int fitRow_ = 0;  // the rows before it are measured (in view ones may be too)
    mutable QBasicTimer fitSlices_;
    mutable std::vector<double> advances_;  // per CP1251 byte, in the view's font
    mutable bool colsDirty_ = false;
    mutable int pendingCol_ = -1;  // a column to bring in sight once the columns are measured
    bool rowSelect_ = false;
    bool resizableCols_ = false;
    bool tabKeys_ = false;
    int resizingCol_ = -1;
    int resizeStartX_ = 0, resizeStartW_ = 0;
    // The cells changed while repaints are held: the smallest block holding them.
    bool noted_ = false;
    int dirtyLeft_ = 0, dirtyTop_ = 0, dirtyRight_ = -1, dirtyBottom_ = -1;
};

}  // namespace ui::widgets
