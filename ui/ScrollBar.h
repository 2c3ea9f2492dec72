#pragma once
// The data half of a scroll bar. Contract the page view relies on: OnChange fires on every
// change of the position, whether the user moved the bar or the program set it (also when a
// new Min or Max clamps it), and never when the position stays the same.
#include <functional>

namespace ui {

enum class ScrollKind { Horizontal, Vertical };

class ScrollBarObserver {
public:
    virtual ~ScrollBarObserver() = default;
    virtual void ScrollBarChanged() = 0;  // position, range or steps changed
};

class ScrollBar {
public:
    explicit ScrollBar(ScrollKind kind = ScrollKind::Horizontal) : kind_(kind) {}
    ScrollBar(const ScrollBar&) = delete;
    ScrollBar& operator=(const ScrollBar&) = delete;

    ScrollKind Kind() const { return kind_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int LargeChange() const { return largeChange_; }
    int SmallChange() const { return smallChange_; }

    // Clamped to Min..Max.
    void SetPosition(int p);
    // A Max below Min is raised to Min (and a Min above Max lowers nothing: Max follows).
    void SetMin(int v);
    void SetMax(int v);
    void SetParams(int position, int min, int max);
    void SetLargeChange(int v);
    void SetSmallChange(int v);

    std::function<void()> OnChange;
    void SetObserver(ScrollBarObserver* o) { observer_ = o; }

private:
    void Apply(int position, int min, int max);
    ScrollKind kind_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int largeChange_ = 1;
    int smallChange_ = 1;
    ScrollBarObserver* observer_ = nullptr;
};

}  // namespace ui
