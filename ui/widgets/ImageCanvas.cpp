#include "ui/widgets/ImageCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>

#include "ui/widgets/Fonts.h"
#include "ui/widgets/Text.h"

namespace ui::widgets {

QColor ToQColor(ui::Color c) { return QColor(int(ui::RedOf(c)), int(ui::GreenOf(c)), int(ui::BlueOf(c))); }

ui::Color FromQColor(const QColor& c) {
    return ui::Rgb(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
}

namespace {
// The last font made, so that per-character text output does not rebuild it each time.
struct FontCache {
    ui::Font key;
    QFont font;
    QFontMetrics metrics{QFont()};
    bool valid = false;
    const QFontMetrics& For(const ui::Font& f) {
        ui::Font k = f;
        k.color = 0;  // the colour does not change the metrics
        if (!valid || !(k == key)) {
            key = k;
            font = MakeQFont(f);
            metrics = QFontMetrics(font);
            valid = true;
        }
        return metrics;
    }
};
FontCache& Fonts() {
    static FontCache c;
    return c;
}
}  // namespace

void ImageCanvas::FillRect(const ui::Rect& r) {
    if (!image_ || image_->isNull() || brush.style != ui::BrushStyle::Solid) return;
    if (r.right <= r.left || r.bottom <= r.top) return;
    QPainter p(image_);
    p.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), ToQColor(brush.color));
    p.end();
    Drawn();
}

void ImageCanvas::Rectangle(const ui::Rect& r) {
    if (!image_ || image_->isNull() || r.right <= r.left || r.bottom <= r.top) return;
    FillRect(r);
    ui::Point save = PenPos();
    MoveTo(r.left, r.top);
    LineTo(r.right - 1, r.top);
    LineTo(r.right - 1, r.bottom - 1);
    LineTo(r.left, r.bottom - 1);
    LineTo(r.left, r.top);
    MoveTo(save.x, save.y);
}

void ImageCanvas::DrawLine(ui::Point a, ui::Point b) {
    if (!image_ || image_->isNull()) return;
    if (pen.width <= 1) {
        // Bresenham, end pixel left out.
        QRgb rgb = ToQColor(pen.color).rgb();
        int x = a.x, y = a.y;
        int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        const int w = image_->width(), h = image_->height();
        while (!(x == b.x && y == b.y)) {
            if (x >= 0 && y >= 0 && x < w && y < h) image_->setPixel(x, y, rgb);
            int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
    } else {
        QPainter p(image_);
        p.setPen(QPen(ToQColor(pen.color), pen.width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(a.x, a.y, b.x, b.y);
    }
    Drawn();
}

void ImageCanvas::DrawText(int x, int y, std::string_view text) {
    if (!image_ || image_->isNull()) return;
    const QFontMetrics& fm = Fonts().For(font);
    QString s = ToQString(text);
    QPainter p(image_);
    if (brush.style == ui::BrushStyle::Solid)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(brush.color));
    p.setFont(Fonts().font);
    if (brush.style == ui::BrushStyle::Outline) {
        p.setPen(ToQColor(brush.color));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) p.drawText(x + dx, y + dy + fm.ascent(), s);
    }
    p.setPen(ToQColor(font.color));
    p.drawText(x, y + fm.ascent(), s);
    p.end();
    Drawn();
}

int ImageCanvas::TextWidth(std::string_view text) { return Fonts().For(font).horizontalAdvance(ToQString(text)); }

int ImageCanvas::TextHeight(std::string_view) { return Fonts().For(font).height(); }

void ImageCanvas::SetPixel(int x, int y, ui::Color c) {
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return;
    image_->setPixel(x, y, ToQColor(c).rgb());
    Drawn();
}

ui::Color ImageCanvas::GetPixel(int x, int y) const {
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return 0;
    return FromQColor(QColor(image_->pixel(x, y)));
}

}  // namespace ui::widgets
