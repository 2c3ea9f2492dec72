/*
 * Wraps a horizontal Qt slider and passes its valueChanged signal on to OnChange.
 */
#include "ui/widgets/TrackBar.h"

#include "ui/widgets/Application.h"

namespace ui::widgets {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QSlider::valueChanged, this, Guard([this] {
        if (OnChange) OnChange();
    }));
}

TrackBar::TrackBar(int min, int max, int position, QWidget* parent) : TrackBar(parent) {
    // The range must come first: setValue clamps to it, and Qt's default 0..99 would cut 150 to
    // 99.
    setRange(min, max);
    setValue(position);
}

// An interval of 0 would let Qt choose the tick spacing itself.
void TrackBar::SetFrequency(int n) { setTickInterval(n < 1 ? 1 : n); }

}  // namespace ui::widgets
