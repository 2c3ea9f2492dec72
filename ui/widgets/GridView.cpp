#include "ui/widgets/GridView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/widgets/Application.h"
#include "ui/widgets/Text.h"

namespace ui::widgets {

namespace {
constexpr int kLine = 1;  // grid line width
const QColor kFixedColor(240, 240, 240);
const QColor kLineColor(192, 192, 192);
const QColor kFixedLineColor(160, 160, 160);
}  // namespace

GridView::GridView(ui::Grid* grid, QWidget* parent) : QAbstractScrollArea(parent), grid_(grid) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    grid_->SetObserver(this);
    UpdateScrollBars();
}

GridView::~GridView() {
    if (grid_->Observer() == this) grid_->SetObserver(nullptr);
}

int GridView::SetWidth(int col) const {
    auto it = colWidths_.find(col);
    return it == colWidths_.end() ? defaultColWidth_ : it->second;
}

void GridView::SetColWidth(int col, int px) {
    px = std::max(1, px);
    // A text narrower than the old width went unmeasured: narrower, it may be the widest.
    if (px < SetWidth(col)) fitDirty_ = true;
    colWidths_[col] = px;
    ShapeChanged();
}

void GridView::SetColWidthFitCaption(int col, int px) { SetColWidthFit(col, px, grid_->Cell(col, 0)); }

void GridView::SetColWidthFit(int col, int px, const std::string& text) { SetColWidth(col, std::max(px, TextWidth(text))); }

int GridView::ColWidth(int col) const {
    const int set = SetWidth(col);
    if (!fitText_) return set;
    EnsureFitted();
    return col >= 0 && col < static_cast<int>(fitted_.size()) ? std::max(set, fitted_[static_cast<std::size_t>(col)]) : set;
}

void GridView::SetFitColsToText(bool on) {
    fitText_ = on;
    GridChanged();
}

int GridView::TextWidth(const std::string& text) const {
    // The cell's text stands 2 pixels in from either side (see the painting).
    return text.empty() ? 0 : fontMetrics().horizontalAdvance(ToQString(text)) + 4;
}

int GridView::WidthBound(const std::string& text) const {
    if (advances_.empty()) {
        // Each character's advance alone, as the text's shaping starts from it.
        const QFontMetricsF m(font());
        advances_.resize(256);
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            advances_[static_cast<std::size_t>(b)] = m.horizontalAdvance(ToQString(one));
        }
    }
    double w = 0;
    for (const char c : text) w += advances_[static_cast<unsigned char>(c)];
    // Room for kerning and rounding, a pixel a character, more than a font ever takes.
    return static_cast<int>(std::ceil(w)) + static_cast<int>(text.size()) + 2 + 4;
}

namespace {
// Cells a grid measures at once for its widths; a longer one (a listing of a hundred thousand
// rows) measures the rows in view at once and the others a slice at a time while the events
// go on, so that its first show waits for no row it does not show.
constexpr long kFitAtOnce = 20000;
}  // namespace

bool GridView::FitRows(int from, int to) const {
    const int cols = std::min(grid_->ColCount(), static_cast<int>(fitted_.size()));
    bool wider = false;
    // A text whose bound stays within what its column has already (its set width, or a text
    // measured before) cannot widen it and is not measured: a listing measures its few long
    // texts.
    for (int r = std::max(from, 0); r < std::min(to, grid_->RowCount()); ++r)
        for (int c = 0; c < cols; ++c) {
            const std::string& t = grid_->Cell(c, r);
            int& f = fitted_[static_cast<std::size_t>(c)];
            if (t.empty() || WidthBound(t) <= f) continue;
            if (const int w = TextWidth(t); w > f) {
                f = w;
                wider = true;
            }
        }
    return wider;
}

bool GridView::FitRowsInView() const {
    const bool fixed = FitRows(0, grid_->FixedRows());
    return FitRows(FirstScrollRow(), FirstScrollRow() + VisibleRows() + 1) || fixed;
}

void GridView::EnsureFitted() const {
    if (!fitDirty_) return;
    fitDirty_ = false;
    const int cols = grid_->ColCount();
    fitted_.assign(static_cast<std::size_t>(cols), 0);
    for (int c = 0; c < cols; ++c) fitted_[static_cast<std::size_t>(c)] = SetWidth(c);
    if (static_cast<long>(grid_->RowCount()) * cols <= kFitAtOnce) {
        FitRows(0, grid_->RowCount());
        fitRow_ = grid_->RowCount();
        fitSlices_.stop();
        return;
    }
    // Every row shown is measured before it is painted (paintEvent); the others follow.
    FitRowsInView();
    fitRow_ = 0;
    fitSlices_.start(0, const_cast<GridView*>(this));  // (no view is a const object)
}

void GridView::FitSlice() {
    if (fitDirty_ || fitRow_ >= grid_->RowCount()) {
        fitSlices_.stop();
        return;
    }
    const int to = static_cast<int>(std::min<long>(grid_->RowCount(), fitRow_ + kFitAtOnce / std::max(grid_->ColCount(), 1)));
    const bool wider = FitRows(fitRow_, to);
    fitRow_ = to;
    if (fitRow_ >= grid_->RowCount()) fitSlices_.stop();
    if (wider) Refitted();
}

void GridView::Refitted() {
    // The columns to the right move: all of it is painted anew.
    colsDirty_ = true;
    Settle();
    if (EditorOpen()) editor_->setGeometry(CellRect(editCol_, editRow_));
    viewport()->update();
}

void GridView::timerEvent(QTimerEvent* e) {
    if (e->timerId() == fitSlices_.timerId()) {
        FitSlice();
        return;
    }
    QAbstractScrollArea::timerEvent(e);
}

void GridView::SetDefaultRowHeight(int px) {
    rowHeight_ = std::max(1, px);
    ShapeChanged();
}

void GridView::SetRowSelect(bool on) {
    rowSelect_ = on;
    viewport()->update();
}

void GridView::SetResizableCols(bool on) { resizableCols_ = on; }

int GridView::FirstScrollCol() const { return grid_->FixedCols() + horizontalScrollBar()->value(); }
int GridView::FirstScrollRow() const { return grid_->FixedRows() + verticalScrollBar()->value(); }

int GridView::ColX(int col) const {
    int x = 0;
    int fixed = grid_->FixedCols();
    if (col < fixed) {
        for (int c = 0; c < col; ++c) x += ColWidth(c) + kLine;
        return x;
    }
    for (int c = 0; c < fixed; ++c) x += ColWidth(c) + kLine;
    int first = FirstScrollCol();
    if (col < first) return -1;
    for (int c = first; c < col; ++c) x += ColWidth(c) + kLine;
    return x;
}

int GridView::RowY(int row) const {
    int fixed = grid_->FixedRows();
    if (row < fixed) return row * (rowHeight_ + kLine);
    int first = FirstScrollRow();
    if (row < first) return -1;
    return (fixed + row - first) * (rowHeight_ + kLine);
}

QRect GridView::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= grid_->ColCount() || row >= grid_->RowCount()) return {};
    Settle();
    int x = ColX(col), y = RowY(row);
    if (x < 0 || y < 0) return {};
    QRect r(x, y, ColWidth(col), rowHeight_);
    if (!r.intersects(viewport()->rect())) return {};
    return r;
}

bool GridView::CellAt(QPoint p, int& col, int& row) const {
    if (p.x() < 0 || p.y() < 0) return false;
    Settle();
    int fixedRows = grid_->FixedRows();
    int pitch = rowHeight_ + kLine;
    int r = p.y() / pitch;
    row = r < fixedRows ? r : FirstScrollRow() + (r - fixedRows);
    if (row >= grid_->RowCount()) return false;
    int x = 0;
    int fixedCols = grid_->FixedCols();
    for (int c = 0; c < fixedCols; ++c) {
        if (p.x() < x + ColWidth(c) + kLine) {
            col = c;
            return true;
        }
        x += ColWidth(c) + kLine;
    }
    for (int c = FirstScrollCol(); c < grid_->ColCount(); ++c) {
        if (p.x() < x + ColWidth(c) + kLine) {
            col = c;
            return true;
        }
        x += ColWidth(c) + kLine;
    }
    return false;
}

int GridView::VisibleRows() const {
    int h = viewport()->height() - grid_->FixedRows() * (rowHeight_ + kLine);
    return std::max(1, h / (rowHeight_ + kLine));
}

void GridView::Settle() const {
    if (!colsDirty_) return;
    UpdateColBar();
    if (pendingCol_ >= 0) EnsureColVisible(std::exchange(pendingCol_, -1));
}

void GridView::UpdateScrollBars() const {
    UpdateRowBar();
    UpdateColBar();
}

void GridView::UpdateRowBar() const {
    int scrollRows = grid_->RowCount() - grid_->FixedRows();
    verticalScrollBar()->setRange(0, std::max(0, scrollRows - VisibleRows()));
    verticalScrollBar()->setPageStep(VisibleRows());
}

void GridView::UpdateColBar() const {
    colsDirty_ = false;
    // The first scrollable column from which the rest fits.
    int avail = viewport()->width();
    for (int c = 0; c < grid_->FixedCols(); ++c) avail -= ColWidth(c) + kLine;
    int fits = 0, w = 0;
    for (int c = grid_->ColCount() - 1; c >= grid_->FixedCols(); --c) {
        w += ColWidth(c) + kLine;
        if (w > avail) break;
        ++fits;
    }
    int scrollCols = grid_->ColCount() - grid_->FixedCols();
    horizontalScrollBar()->setRange(0, std::max(0, scrollCols - std::max(1, fits)));
}

void GridView::EnsureVisible(int col, int row) {
    if (row >= grid_->FixedRows()) {
        int first = FirstScrollRow();
        if (row < first)
            verticalScrollBar()->setValue(row - grid_->FixedRows());
        else if (row >= first + VisibleRows())
            verticalScrollBar()->setValue(row - grid_->FixedRows() - VisibleRows() + 1);
    }
    // Where the columns wait to be measured, the column is brought in sight then.
    if (colsDirty_)
        pendingCol_ = col;
    else
        EnsureColVisible(col);
}

void GridView::EnsureColVisible(int col) const {
    if (col < grid_->FixedCols() || col >= grid_->ColCount()) return;
    int first = FirstScrollCol();
    if (col < first) {
        horizontalScrollBar()->setValue(col - grid_->FixedCols());
        return;
    }
    int right = ColX(col) + ColWidth(col);
    while (right > viewport()->width() && FirstScrollCol() < col) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 1);
        right = ColX(col) + ColWidth(col);
        if (horizontalScrollBar()->value() == horizontalScrollBar()->maximum()) break;
    }
}

void GridView::GridChanged() {
    fitDirty_ = true;
    if (EditorOpen() && (!grid_->Editing() || editCol_ >= grid_->ColCount() || editRow_ >= grid_->RowCount()))
        HideEditor();
    ShapeChanged();
}

void GridView::ShapeChanged() {
    UpdateRowBar();
    if (!fitText_) {
        UpdateColBar();
    } else if (!colsDirty_) {
        // The widths ask for the texts measured: once, when the view next needs its columns
        // (the grid is being filled, or not on screen), not at every change.
        colsDirty_ = true;
        if (isVisible()) QMetaObject::invokeMethod(this, [this] { Settle(); }, Qt::QueuedConnection);
    }
    if (EditorOpen()) editor_->setGeometry(CellRect(editCol_, editRow_));
    viewport()->update();
}

void GridView::GridCellChanged(int col, int row) {
    if (fitText_) {
        // While the widths wait to be measured anew, a cell's place is not known yet: the
        // next painting measures them once (a listing of thousands of rows is being filled).
        if (fitDirty_) {
            viewport()->update();
            return;
        }
        const std::string& t = grid_->Cell(col, row);
        int& fitted = fitted_[static_cast<std::size_t>(col)];
        if (const int w = WidthBound(t) > fitted ? TextWidth(t) : 0; w > fitted) {
            fitted = w;
            Refitted();
            return;
        }
    }
    if (!RepaintsHeld()) {
        viewport()->update(CellRect(col, row));
        return;
    }
    if (!noted_) {
        noted_ = true;
        dirtyLeft_ = dirtyRight_ = col;
        dirtyTop_ = dirtyBottom_ = row;
        NotePaced(this);
        return;
    }
    dirtyLeft_ = std::min(dirtyLeft_, col);
    dirtyRight_ = std::max(dirtyRight_, col);
    dirtyTop_ = std::min(dirtyTop_, row);
    dirtyBottom_ = std::max(dirtyBottom_, row);
}

void GridView::FlushPaced() {
    if (!noted_) return;
    noted_ = false;
    QRegion dirty;
    for (int r = dirtyTop_; r <= dirtyBottom_; ++r)
        for (int c = dirtyLeft_; c <= dirtyRight_; ++c) dirty += CellRect(c, r);
    if (!dirty.isEmpty()) viewport()->update(dirty);
}

void GridView::GridSelectionChanged() {
    if (EditorOpen() && (grid_->Col() != editCol_ || grid_->Row() != editRow_)) HideEditor();
    EnsureVisible(grid_->Col(), grid_->Row());
    viewport()->update();
}

QSize GridView::sizeHint() const {
    int w = 2 * frameWidth();
    for (int c = 0; c < grid_->ColCount(); ++c) w += ColWidth(c) + kLine;
    int h = 2 * frameWidth() + std::min(grid_->RowCount(), 8) * (rowHeight_ + kLine);
    return {std::min(w, 600), h};
}

void GridView::paintEvent(QPaintEvent* e) {
    // Rows not measured yet are measured as they come in sight: no text shown is cut. A
    // column that grows moves the ones right of it: all of the view is painted anew.
    if (fitText_ && !fitDirty_ && fitRow_ < grid_->RowCount() && FitRowsInView()) {
        colsDirty_ = true;
        viewport()->update();
    }
    Settle();
    QPainter p(viewport());
    // Only the cells in the part to paint: a scroll by the wheel paints the rows it brings in.
    const QRect area = e->rect();
    p.fillRect(area, palette().color(QPalette::Base));
    const int fixedRows = grid_->FixedRows(), fixedCols = grid_->FixedCols();
    const int pitch = rowHeight_ + kLine;
    const bool focused = hasFocus() || (EditorOpen() && editor_->hasFocus());
    // Without the focus the selection shows in a light tint, so that a lone caption row (a
    // one-row grid has no fixed row) does not look like a selected data row.
    const QColor hi = focused ? palette().color(QPalette::Active, QPalette::Highlight) : QColor(218, 232, 248);
    const QColor hiText =
        focused ? palette().color(QPalette::Active, QPalette::HighlightedText) : palette().color(QPalette::Text);

    std::vector<int> rows;
    auto rowInArea = [&](int y) { return y < area.bottom() + 1 && y + pitch > area.top(); };
    for (int r = 0; r < fixedRows; ++r)
        if (rowInArea(r * pitch)) rows.push_back(r);
    for (int r = FirstScrollRow(), y = fixedRows * pitch; r < grid_->RowCount() && y <= area.bottom(); ++r, y += pitch)
        if (rowInArea(y)) rows.push_back(r);
    std::vector<int> cols;
    {
        int x = 0;
        auto take = [&](int c) {
            const int w = ColWidth(c) + kLine;
            if (x <= area.right() && x + w > area.left()) cols.push_back(c);
            x += w;
        };
        for (int c = 0; c < fixedCols; ++c) take(c);
        for (int c = FirstScrollCol(); c < grid_->ColCount() && x <= area.right(); ++c) take(c);
    }
    // The cells' texts from their baseline: as centred in the cell, without laying them out.
    const QFontMetrics metrics(font());
    const int textDown = (rowHeight_ - metrics.height()) / 2 + metrics.ascent();
    std::vector<QLine> lines, fixedLines;  // drawn at the end, each kind in one go
    for (int r : rows) {
        const int y = RowY(r);
        for (int c : cols) {
            const QRect cell(ColX(c), y, ColWidth(c), rowHeight_);
            const bool fixed = r < fixedRows || c < fixedCols;
            const bool selected = !fixed && r == grid_->Row() && (rowSelect_ || c == grid_->Col());
            QColor text = palette().color(QPalette::Text);
            if (fixed) {
                p.fillRect(cell, kFixedColor);
            } else if (selected) {
                p.fillRect(cell, hi);
                text = hiText;
            }
            std::vector<QLine>& to = fixed ? fixedLines : lines;
            to.emplace_back(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
            to.emplace_back(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
            const std::string& t = grid_->Cell(c, r);
            if (!t.empty()) {
                p.setPen(text);
                p.setClipRect(cell.adjusted(2, 0, -2, 0));
                p.drawText(QPoint(cell.left() + 2, cell.top() + textDown), ToQString(t));
                p.setClipping(false);
            }
            if (selected && focused && !rowSelect_) {
                p.setPen(QPen(hiText, 1, Qt::DotLine));
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
    }
    p.setPen(kLineColor);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
    p.setPen(kFixedLineColor);
    p.drawLines(fixedLines.data(), static_cast<int>(fixedLines.size()));
}

void GridView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton) return;
    QPoint pos = e->position().toPoint();
    int col = 0, row = 0;
    if (!CellAt(pos, col, row)) return;
    if (row < grid_->FixedRows() || col < grid_->FixedCols()) {
        if (resizableCols_ && row < grid_->FixedRows()) {
            int edge = ColX(col) + ColWidth(col);
            if (std::abs(pos.x() - edge) <= 3) {
                resizingCol_ = col;
                resizeStartX_ = pos.x();
                resizeStartW_ = ColWidth(col);
            }
        }
        return;
    }
    if (col == grid_->Col() && row == grid_->Row()) {
        if (grid_->Editing()) ShowEditor();
        return;
    }
    HideEditor();
    grid_->Select(col, row);
}

void GridView::mouseMoveEvent(QMouseEvent* e) {
    QPoint pos = e->position().toPoint();
    if (resizingCol_ >= 0) {
        SetColWidth(resizingCol_, resizeStartW_ + pos.x() - resizeStartX_);
        return;
    }
    if (resizableCols_) {
        int col = 0, row = 0;
        bool edge = false;
        if (CellAt(pos, col, row) && row < grid_->FixedRows()) {
            int x = ColX(col) + ColWidth(col);
            edge = std::abs(pos.x() - x) <= 3;
        }
        viewport()->setCursor(edge ? Qt::SplitHCursor : Qt::ArrowCursor);
    }
}

void GridView::mouseReleaseEvent(QMouseEvent*) { resizingCol_ = -1; }

void GridView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    int col = 0, row = 0;
    if (!CellAt(e->position().toPoint(), col, row)) return;
    if (row < grid_->FixedRows() || col < grid_->FixedCols()) return;
    // The second press of a double click selects as a press does (when the first did not).
    if (col != grid_->Col() || row != grid_->Row()) {
        HideEditor();
        grid_->Select(col, row);
    }
    if (grid_->OnDblClick) grid_->OnDblClick(col, row);
    if (grid_->Editing() && col == grid_->Col() && row == grid_->Row()) ShowEditor();
}

void GridView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateRowBar();
    if (!colsDirty_)
        UpdateColBar();
    else if (isVisible())
        Settle();
    if (EditorOpen()) editor_->setGeometry(CellRect(editCol_, editRow_));
}

void GridView::showEvent(QShowEvent* e) {
    QAbstractScrollArea::showEvent(e);
    Settle();
}

void GridView::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        advances_.clear();
        GridChanged();
    }
}

void GridView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void GridView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void GridView::scrollContentsBy(int dx, int dy) {
    if (EditorOpen()) {
        QRect r = CellRect(editCol_, editRow_);
        if (r.isEmpty()) HideEditor();
        else editor_->setGeometry(r);
    }
    // Rows that stay in view are moved, not drawn again (the fixed rows stay where they are):
    // a notch of the wheel draws the rows it brings in.
    const int fixedHeight = grid_->FixedRows() * (rowHeight_ + kLine);
    if (dx == 0 && dy != 0 && std::abs(dy) < VisibleRows())
        viewport()->scroll(0, dy * (rowHeight_ + kLine),
                           QRect(0, fixedHeight, viewport()->width(), viewport()->height() - fixedHeight));
    else
        viewport()->update();
}

bool GridView::event(QEvent* e) {
    bool handled = true;
    Guarded([&] { handled = QAbstractScrollArea::event(e); });
    return handled;
}

bool GridView::viewportEvent(QEvent* e) {
    bool handled = true;
    Guarded([&] { handled = QAbstractScrollArea::viewportEvent(e); });
    return handled;
}

}  // namespace ui::widgets
