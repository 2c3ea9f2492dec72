#pragma once
// The data half of a paint box: a size, a canvas and the events. The page editor draws on it
// without knowing the widget; ui/widgets/PaintBoxView installs a canvas on a backing image and
// feeds paint, resize and mouse events in. Without a view the box draws on a RecordingCanvas.
#include <functional>
#include <memory>

#include "ui/Canvas.h"

namespace ui {

enum class MouseButton { Left, Right, Middle };

class PaintBoxObserver {
public:
    virtual ~PaintBoxObserver() = default;
    virtual void PaintBoxInvalidated() = 0;  // the program asked for a repaint
};

class PaintBox {
public:
    PaintBox();
    PaintBox(const PaintBox&) = delete;
    PaintBox& operator=(const PaintBox&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Set by the view on resize (and by tests); does not paint by itself.
    void SetSize(int width, int height);

    Canvas* GetCanvas() { return canvas_ ? canvas_ : &own_; }
    // The canvas the box draws on (not owned); nullptr returns to the box's own RecordingCanvas.
    void SetCanvas(Canvas* c) { canvas_ = c; }
    RecordingCanvas& Recording() { return own_; }

    // Raises OnPaint now, as a paint event does.
    void Paint();
    // Asks the view to repaint (which raises OnPaint); without a view, paints at once.
    void Invalidate();

    std::function<void()> OnPaint;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(MouseButton, unsigned shift, int x, int y)> OnMouseDown;
    std::function<void(MouseButton, unsigned shift, int x, int y)> OnMouseUp;
    std::function<void(unsigned shift, int x, int y)> OnMouseMove;
    // Whole notches of the wheel, positive towards the user (down the page). Without a handler
    // the wheel goes on to the box's parent.
    std::function<void(int notches)> OnMouseWheel;

    void SetObserver(PaintBoxObserver* o) { observer_ = o; }

private:
    int width_ = 0;
    int height_ = 0;
    Canvas* canvas_ = nullptr;
    RecordingCanvas own_;
    PaintBoxObserver* observer_ = nullptr;
};

}  // namespace ui
