#pragma once
// Shows a ui::PaintBox: a backing image that the box's canvas draws on at any time, shown by
// the paint event. A resize makes a new image (cleared to the background colour) and raises
// the box's OnPaint; Invalidate does the same at the next paint. Mouse events go to the box.
#include <QImage>
#include <QRegion>
#include <QWidget>

#include "ui/PaintBox.h"
#include "ui/widgets/ImageCanvas.h"

namespace ui::widgets {

class PaintBoxView : public QWidget, public ui::PaintBoxObserver {
    Q_OBJECT
public:
    explicit PaintBoxView(ui::PaintBox* box, QWidget* parent = nullptr);
    ~PaintBoxView() override;
    ui::PaintBox* Box() const { return box_; }
    const QImage& Image() const { return image_; }
    void SetBackground(ui::Color c) { background_ = c; }

    void PaintBoxInvalidated() override;

protected:
    bool event(QEvent* e) override;  // guarded: the paint box's events
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    static void OnDrawn(void* self, const QRect& r);
    ui::PaintBox* box_;
    QImage image_;
    ImageCanvas canvas_;
    ui::Color background_ = ui::clWhite;
    bool needPaint_ = true;
    bool inPaint_ = false;
    bool showQueued_ = false;  // a repaint that shows the image is on its way
    QRegion drawn_;            // what was drawn on the image since it was last shown
    bool pressed_ = false;
    int wheelResidue_ = 0;  // a high-resolution wheel sends parts of a notch
};

}  // namespace ui::widgets
