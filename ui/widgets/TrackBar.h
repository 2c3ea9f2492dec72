#pragma once
// A track bar: an integer position within Min..Max on a slider, with a tick every Frequency
// steps. OnChange fires on every change of the position, whether the user moved the slider
// or the program set it, and never when the position stays the same.
#include <QSlider>
#include <functional>

namespace ui::widgets {

class TrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TrackBar(QWidget* parent = nullptr);
    TrackBar(int min, int max, int position, QWidget* parent = nullptr);

    int Position() const { return value(); }
    void SetPosition(int p) { setValue(p); }  // clamped to Min..Max
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    // A tick mark every n steps (n >= 1).
    void SetFrequency(int n);

    std::function<void()> OnChange;
};

}  // namespace ui::widgets
