#pragma once
// ui::Canvas on a QImage, with the platform's pixel rules (see ui/Canvas.h).
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <memory>
#include <vector>

#include "ui/Canvas.h"

namespace ui::widgets {

class ImageCanvas : public ui::Canvas {
public:
    explicit ImageCanvas(QImage* image = nullptr) : image_(image) {}
    ~ImageCanvas() override;
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;
    void SetImage(QImage* image);
    QImage* Image() const { return image_; }
    // Called with what a drawing call may have changed (a rectangle that holds it) after the
    // call, or at the end of a batch with the rectangles of its calls merged (the view schedules
    // a repaint of them).
    void SetOnDrawn(void (*fn)(void*, const QRect&), void* ctx) { onDrawn_ = fn; ctx_ = ctx; }

    void FillRect(const ui::Rect& r) override;
    void Rectangle(const ui::Rect& r) override;
    int TextWidth(std::string_view text) override;
    int TextHeight(std::string_view text) override;
    void SetPixel(int x, int y, ui::Color c) override;
    ui::Color GetPixel(int x, int y) const override;
    bool CellsStayWithin(int height) override;
    void BeginBatch() override { ++batch_; }
    void EndBatch() override;

protected:
    void DrawLine(ui::Point from, ui::Point to) override;
    void DrawText(int x, int y, std::string_view text) override;
    void DrawCells(int x, int y, std::string_view text, int pitch) override;

private:
    class Painting;
    void Drawn(const QRect& r);
    void EndPainter() const;  // before the image's pixels are touched directly
    QRect TextRect(int x, int y, int width) const;  // what a text there may cover
    QImage* image_;
    void (*onDrawn_)(void*, const QRect&) = nullptr;
    void* ctx_ = nullptr;
    int batch_ = 0;
    std::vector<QRect> drawnInBatch_;  // top to bottom, each band merged
    mutable std::unique_ptr<QPainter> painter_;  // the batch's, from its first drawing call
    QList<quint32> glyphs_;                      // DrawCells' runs, kept for their capacity
    QList<QPointF> positions_;
};

QColor ToQColor(ui::Color c);
ui::Color FromQColor(const QColor& c);

}  // namespace ui::widgets
