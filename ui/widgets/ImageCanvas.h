#pragma once
// ui::Canvas on a QImage, with the platform's pixel rules (see ui/Canvas.h).
#include <QImage>

#include "ui/Canvas.h"

namespace ui::widgets {

class ImageCanvas : public ui::Canvas {
public:
    explicit ImageCanvas(QImage* image = nullptr) : image_(image) {}
    void SetImage(QImage* image) { image_ = image; }
    QImage* Image() const { return image_; }
    // Called after every drawing call (the view schedules a repaint).
    void SetOnDrawn(void (*fn)(void*), void* ctx) { onDrawn_ = fn; ctx_ = ctx; }

    void FillRect(const ui::Rect& r) override;
    void Rectangle(const ui::Rect& r) override;
    int TextWidth(std::string_view text) override;
    int TextHeight(std::string_view text) override;
    void SetPixel(int x, int y, ui::Color c) override;
    ui::Color GetPixel(int x, int y) const override;

protected:
    void DrawLine(ui::Point from, ui::Point to) override;
    void DrawText(int x, int y, std::string_view text) override;

private:
    void Drawn() { if (onDrawn_) onDrawn_(ctx_); }
    QImage* image_;
    void (*onDrawn_)(void*) = nullptr;
    void* ctx_ = nullptr;
};

QColor ToQColor(ui::Color c);
ui::Color FromQColor(const QColor& c);

}  // namespace ui::widgets
