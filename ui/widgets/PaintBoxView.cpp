/*
 * Keeps a QImage that the box's canvas draws on and copies it to the screen. Drawing outside a
 * paint comes in through OnDrawn, which gathers the rectangles in drawn_ and queues one repaint
 * for them. An invalidation or a resize sets needPaint_ instead, and the next paintEvent runs the
 * box's Paint before copying the image. Mouse events become calls to those handlers of the box
 * that are set.
 */
#include "ui/widgets/PaintBoxView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "ui/Keys.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/KeyMap.h"

namespace ui::widgets {

PaintBoxView::PaintBoxView(ui::PaintBox* box, QWidget* parent) : QWidget(parent), box_(box) {
    // paintEvent covers the exposed region from the image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    canvas_.SetImage(&image_);
    canvas_.SetOnDrawn(&PaintBoxView::OnDrawn, this);
    box_->SetCanvas(&canvas_);
    box_->SetObserver(this);
    // At least 1 by 1: a QImage without width or height is null and has no pixels to draw on.
    image_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image_.fill(ToQColor(background_));
    box_->SetSize(width(), height());
}

PaintBoxView::~PaintBoxView() {
    // The canvas is a member of this view, so the box must let go of it before it is destroyed.
    box_->SetCanvas(nullptr);
    box_->SetObserver(nullptr);
}

void PaintBoxView::OnDrawn(void* self, const QRect& r) {
    auto* v = static_cast<PaintBoxView*>(self);
    // Paint is running: paintEvent copies the image once it returns, so no further repaint is
    // queued.
    if (v->inPaint_) return;
    v->drawn_ += r.intersected(v->rect());
    if (v->showQueued_) return;
    // What was drawn shows as soon as the handler that drew it returns (a key, a report of the
    // debugger), not at the window's next scheduled frame, some milliseconds later; and only
    // that part of the image goes to the screen.
    v->showQueued_ = true;
    QTimer::singleShot(0, v, [v] {
        v->showQueued_ = false;
        const QRegion drawn = v->drawn_;
        // Emptied before repaint(), which paints at once: what is drawn from here on is gathered
        // for another showing.
        v->drawn_ = QRegion();
        if (!drawn.isEmpty()) v->repaint(drawn);
    });
}

void PaintBoxView::PaintBoxInvalidated() {
    needPaint_ = true;
    update();
}

bool PaintBoxView::event(QEvent* e) {
    bool handled = true;
    Guarded([&] { handled = QWidget::event(e); });
    return handled;
}

void PaintBoxView::resizeEvent(QResizeEvent*) {
    QImage next(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    next.fill(ToQColor(background_));
    image_ = next;
    canvas_.SetImage(&image_);  // a new surface: nothing drawn on it yet
    box_->SetSize(width(), height());
    needPaint_ = true;
    update();
}

void PaintBoxView::paintEvent(QPaintEvent* e) {
    if (needPaint_) {
        // Cleared before Paint, so an invalidation raised inside it still brings another paint.
        needPaint_ = false;
        inPaint_ = true;
        try {
            box_->Paint();
        } catch (...) {
            // Left set, the flag would make OnDrawn ignore all later drawing.
            inPaint_ = false;
            throw;
        }
        inPaint_ = false;
    }
    QPainter p(this);
    for (const QRect& r : e->region()) p.drawImage(r.topLeft(), image_, r);
}

static ui::MouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::RightButton: return ui::MouseButton::Right;
        case Qt::MiddleButton: return ui::MouseButton::Middle;
        default: return ui::MouseButton::Left;
    }
}

void PaintBoxView::mousePressEvent(QMouseEvent* e) {
    pressed_ = true;
    QPoint p = e->position().toPoint();
    if (box_->OnMouseDown)
        box_->OnMouseDown(ButtonOf(e->button()), ToShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
}

void PaintBoxView::mouseReleaseEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    // A click is a left release inside the view after a press; OnClick comes before OnMouseUp.
    bool click = pressed_ && rect().contains(p) && e->button() == Qt::LeftButton;
    pressed_ = false;
    if (click && box_->OnClick) box_->OnClick();
    if (box_->OnMouseUp)
        box_->OnMouseUp(ButtonOf(e->button()), ToShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
}

void PaintBoxView::mouseMoveEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    if (box_->OnMouseMove) box_->OnMouseMove(ToShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
}

void PaintBoxView::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends this event in place of the second press, so it also does a press's work, and the
    // release that follows can count as a click.
    pressed_ = true;
    QPoint p = e->position().toPoint();
    if (box_->OnDblClick) box_->OnDblClick();
    if (box_->OnMouseDown)
        box_->OnMouseDown(ButtonOf(e->button()), ToShiftState(e->modifiers(), e->buttons()) | ui::ssDouble,
                          p.x(), p.y());
}

void PaintBoxView::wheelEvent(QWheelEvent* e) {
    if (!box_->OnMouseWheel) {
        e->ignore();
        return;
    }
    // Two events of -60 leave 60, then 120, which gives one notch and no residue; a single +300
    // gives -2 notches and keeps -60 for the next event.
    wheelResidue_ -= e->angleDelta().y();  // Qt's is positive away from the user
    int notches = 0;
    for (; wheelResidue_ >= 120; wheelResidue_ -= 120) ++notches;
    for (; wheelResidue_ <= -120; wheelResidue_ += 120) --notches;
    if (notches != 0) box_->OnMouseWheel(notches);
}

}  // namespace ui::widgets
