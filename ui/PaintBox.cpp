/*
 * Turns repaint requests into OnPaint, through the observer when one is set, and stores negative
 * sizes as 0.
 */
#include "ui/PaintBox.h"

namespace ui {

PaintBox::PaintBox() = default;

void PaintBox::SetSize(int width, int height) {
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
}

void PaintBox::Paint() {
    if (OnPaint) OnPaint();
}

void PaintBox::Invalidate() {
    if (observer_)
        observer_->PaintBoxInvalidated();
    else
        Paint();
}

}  // namespace ui
