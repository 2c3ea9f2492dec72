/*
 * Funnels position and range changes through Apply, which stores a consistent state before it
 * notifies the observer and then OnChange.
 */
#include "ui/ScrollBar.h"

#include <algorithm>

namespace ui {

void ScrollBar::Apply(int position, int min, int max) {
    if (max < min) max = min;
    position = std::clamp(position, min, max);
    bool moved = position != position_;
    bool changed = moved || min != min_ || max != max_;
    min_ = min;
    max_ = max;
    position_ = position;
    if (changed && observer_) observer_->ScrollBarChanged();
    // OnChange may set the position again: the fields are already stored, so an equal position
    // ends there.
    if (moved && OnChange) OnChange();
}

void ScrollBar::SetPosition(int p) { Apply(p, min_, max_); }
// With 0..100, SetMin(150) passes 150 as Max too, giving 150..150 and position 150.
void ScrollBar::SetMin(int v) { Apply(position_, v, std::max(v, max_)); }
void ScrollBar::SetMax(int v) { Apply(position_, min_, v); }
void ScrollBar::SetParams(int position, int min, int max) { Apply(position, min, max); }

void ScrollBar::SetLargeChange(int v) {
    largeChange_ = std::max(1, v);
    if (observer_) observer_->ScrollBarChanged();
}

void ScrollBar::SetSmallChange(int v) {
    smallChange_ = std::max(1, v);
    if (observer_) observer_->ScrollBarChanged();
}

}  // namespace ui
