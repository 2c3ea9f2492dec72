#include "ui/widgets/PaintBoxView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "ui/Keys.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/KeyMap.h"

namespace ui::widgets {

PaintBoxView::PaintBoxView(ui::PaintBox* box, QWidget* parent) : QWidget(parent), box_(box) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    canvas_.SetImage(&image_);
    canvas_.SetOnDrawn(&PaintBoxView::OnDrawn, this);
    box_->SetCanvas(&canvas_);
    box_->SetObserver(this);
    image_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image_.fill(ToQColor(background_));
    box_->SetSize(width(), height());
}

PaintBoxView::~PaintBoxView() {
    box_->SetCanvas(nullptr);
    box_->SetObserver(nullptr);
}

void PaintBoxView::OnDrawn(void* self) {
    auto* v = static_cast<PaintBoxView*>(self);
    if (!v->inPaint_) v->update();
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
    box_->SetSize(width(), height());
    needPaint_ = true;
    update();
}

void PaintBoxView::paintEvent(QPaintEvent*) {
    if (needPaint_) {
        needPaint_ = false;
        inPaint_ = true;
        try {
            box_->Paint();
        } catch (...) {
            inPaint_ = false;
            throw;
        }
        inPaint_ = false;
    }
    QPainter p(this);
    p.drawImage(0, 0, image_);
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
    wheelResidue_ -= e->angleDelta().y();  // Qt's is positive away from the user
    int notches = 0;
    for (; wheelResidue_ >= 120; wheelResidue_ -= 120) ++notches;
    for (; wheelResidue_ <= -120; wheelResidue_ += 120) --notches;
    if (notches != 0) box_->OnMouseWheel(notches);
}

}  // namespace ui::widgets
