#include "ui/widgets/ImageCanvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "ui/widgets/Fonts.h"
#include "ui/widgets/Text.h"

namespace ui::widgets {

QColor ToQColor(ui::Color c) { return QColor(int(ui::RedOf(c)), int(ui::GreenOf(c)), int(ui::BlueOf(c))); }

ui::Color FromQColor(const QColor& c) {
    return ui::Rgb(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
}

namespace {

ui::Font WithoutColour(const ui::Font& f) {
    ui::Font k = f;
    k.color = 0;  // the colour does not change the metrics or the glyphs
    return k;
}

// The last font made, so that text output does not rebuild it each time.
struct FontCache {
    ui::Font key;
    QFont font;
    QFontMetrics metrics{QFont()};
    bool valid = false;
    const QFontMetrics& For(const ui::Font& f) {
        ui::Font k = WithoutColour(f);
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

// A font as text in cells draws it: the glyph of each CP1251 character in the font's own face,
// found once, so that a run of characters is drawn without shaping. A character without a
// glyph there (the font would take it from another face), or one that shaping may draw
// otherwise than its glyph alone (a format character such as the soft hyphen), has glyph 0
// and is drawn as a text of its own.
struct CellFont {
    ui::Font key;
    QFont font;
    QRawFont raw;
    int ascent = 0;
    int inkTop = 0, inkBottom = 0;  // the pixel rows the characters ink, from the cell's top
    std::array<quint32, 256> glyph{};
    std::array<qreal, 256> advance{};  // as a text of the character alone advances
};

// The rows the font's characters ink, drawn as DrawCells draws them (a glyph, or a text of
// the character alone), all over one another on a cell with room around it.
void MeasureInk(CellFont& c) {
    const int margin = c.font.pixelSize() + 4;
    QImage img(3 * margin, 3 * margin, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setPen(Qt::black);
        p.setFont(c.font);
        const QPointF at(margin, margin + c.ascent);
        for (int b = 33; b < 256; ++b) {
            const char ch = static_cast<char>(b);
            if (const quint32 g = c.glyph[static_cast<std::size_t>(b)]) {
                QGlyphRun run;
                run.setRawFont(c.raw);
                run.setGlyphIndexes({g});
                run.setPositions({QPointF(0, 0)});
                p.drawGlyphRun(at, run);
            } else {
                p.drawText(at, ToQString(std::string_view(&ch, 1)));
            }
        }
    }
    int top = margin, bottom = margin - 1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (row[x] != qRgb(255, 255, 255)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                break;
            }
    }
    c.inkTop = top - margin;
    c.inkBottom = bottom - margin;
}

const CellFont& CellFontFor(const ui::Font& f) {
    static std::vector<std::unique_ptr<CellFont>> fonts;  // a few: the editor's styles
    const ui::Font k = WithoutColour(f);
    for (const auto& c : fonts)
        if (c->key == k) return *c;
    auto c = std::make_unique<CellFont>();
    c->key = k;
    c->font = MakeQFont(f);
    c->raw = QRawFont::fromFont(c->font);
    c->ascent = QFontMetrics(c->font).ascent();
    const QFontMetricsF metrics(c->font);
    for (int b = 33; b < 256; ++b) {
        const char ch = static_cast<char>(b);
        const QString s = ToQString(std::string_view(&ch, 1));
        c->advance[static_cast<std::size_t>(b)] = metrics.horizontalAdvance(s);
        if (s.size() != 1 || !s[0].isPrint() || s[0].category() == QChar::Other_Format) continue;
        const QList<quint32> g = c->raw.glyphIndexesForString(s);
        if (g.size() == 1) c->glyph[static_cast<std::size_t>(b)] = g[0];
    }
    MeasureInk(*c);
    fonts.push_back(std::move(c));
    return *fonts.back();
}

}  // namespace

// The painter of one drawing call: the batch's, begun at the batch's first call, or one of
// its own that ends with the call.
class ImageCanvas::Painting {
public:
    explicit Painting(ImageCanvas& c) {
        if (c.batch_ > 0) {
            if (!c.painter_) c.painter_ = std::make_unique<QPainter>(c.image_);
            p_ = c.painter_.get();
        } else {
            own_.emplace(c.image_);
            p_ = &*own_;
        }
    }
    QPainter* operator->() const { return p_; }

private:
    std::optional<QPainter> own_;
    QPainter* p_ = nullptr;
};

ImageCanvas::~ImageCanvas() { EndPainter(); }

void ImageCanvas::SetImage(QImage* image) {
    EndPainter();
    image_ = image;
    Touch();
}

void ImageCanvas::EndPainter() const { painter_.reset(); }

void ImageCanvas::Drawn(const QRect& r) {
    Touch();
    if (batch_ == 0) {
        if (onDrawn_) onDrawn_(ctx_, r);
        return;
    }
    // A paint goes down its rows: a call that shares rows with the one before widens it.
    if (!drawnInBatch_.empty()) {
        QRect& last = drawnInBatch_.back();
        if (r.top() <= last.bottom() + 1 && r.bottom() + 1 >= last.top()) {
            last = last.united(r);
            return;
        }
    }
    drawnInBatch_.push_back(r);
}

void ImageCanvas::EndBatch() {
    if (batch_ <= 0 || --batch_ > 0) return;
    EndPainter();
    std::vector<QRect> drawn;
    drawn.swap(drawnInBatch_);
    if (onDrawn_)
        for (const QRect& r : drawn) onDrawn_(ctx_, r);
}

QRect ImageCanvas::TextRect(int x, int y, int width) const {
    // An italic or accented glyph may reach past its advance and its line.
    const int h = font.PixelHeight();
    return QRect(x - h, y - h, width + 2 * h, 3 * h);
}

bool ImageCanvas::CellsStayWithin(int height) {
    const CellFont& cf = CellFontFor(font);
    return cf.inkTop >= 0 && cf.inkBottom < height;
}

void ImageCanvas::FillRect(const ui::Rect& r) {
    if (!image_ || image_->isNull() || brush.style != ui::BrushStyle::Solid) return;
    if (r.right <= r.left || r.bottom <= r.top) return;
    const QRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    Painting(*this)->fillRect(rect, ToQColor(brush.color));
    Drawn(rect);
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
        EndPainter();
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
        Painting p(*this);
        p->setPen(QPen(ToQColor(pen.color), pen.width, Qt::SolidLine, Qt::FlatCap));
        p->drawLine(a.x, a.y, b.x, b.y);
    }
    Drawn(QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)))
              .adjusted(-pen.width, -pen.width, pen.width, pen.width));
}

void ImageCanvas::DrawText(int x, int y, std::string_view text) {
    if (!image_ || image_->isNull()) return;
    const QFontMetrics& fm = Fonts().For(font);
    QString s = ToQString(text);
    Painting p(*this);
    if (brush.style == ui::BrushStyle::Solid)
        p->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(brush.color));
    p->setFont(Fonts().font);
    if (brush.style == ui::BrushStyle::Outline) {
        p->setPen(ToQColor(brush.color));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) p->drawText(x + dx, y + dy + fm.ascent(), s);
    }
    p->setPen(ToQColor(font.color));
    p->drawText(x, y + fm.ascent(), s);
    Drawn(TextRect(x, y, fm.horizontalAdvance(s)));
}

void ImageCanvas::DrawCells(int x, int y, std::string_view text, int pitch) {
    if (!image_ || image_->isNull()) return;
    const CellFont& cf = CellFontFor(font);
    const bool strike = (font.style & ui::fsStrikeOut) != 0, under = (font.style & ui::fsUnderline) != 0;
    Painting p(*this);
    const QColor colour = ToQColor(font.color);
    p->setPen(colour);
    const QPointF base(0, y + cf.ascent);
    int first = 0;
    // The glyphs gathered so far, drawn as one run at its first glyph's place.
    auto draw = [&] {
        if (glyphs_.isEmpty()) return;
        {
            QGlyphRun run;
            run.setRawFont(cf.raw);
            run.setGlyphIndexes(glyphs_);
            run.setPositions(positions_);
            p->drawGlyphRun(base + QPointF(first, 0), run);
        }
        glyphs_.clear();
        positions_.clear();
    };
    // The lines a text of one character has: over its own advance, from its whole pixel on, in
    // the pen's colour at the font's line thickness.
    auto decorate = [&](int cx, std::size_t b) {
        QPen pen(colour);
        pen.setWidthF(cf.raw.lineThickness());
        pen.setCapStyle(Qt::FlatCap);
        p->setPen(pen);
        const qreal by = base.y();
        const QLineF line(cx, by, std::floor(cx + cf.advance[b]), by);
        if (under) {
            // A whole pixel below the baseline at least, and inside the descent.
            qreal offset = std::ceil(cf.raw.underlinePosition()) + 0.5;
            if (cf.raw.underlinePosition() <= cf.raw.descent()) offset = std::min(offset, cf.raw.descent() - 0.5);
            p->drawLine(line.translated(0, offset));
        }
        if (strike) p->drawLine(line.translated(0, -cf.raw.ascent() / 3));
        p->setPen(colour);
    };
    // In order, left to right: where glyphs overlap (an italic one leans into the next cell)
    // the later is drawn over the earlier, as character by character.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b <= ' ') continue;
        const int cx = x + static_cast<int>(i) * pitch;
        if (const quint32 g = cf.glyph[b]) {
            if (glyphs_.isEmpty()) first = cx;
            glyphs_.append(g);
            positions_.append(QPointF(cx - first, 0));
            if (strike || under) {
                draw();
                decorate(cx, b);
            }
            continue;
        }
        draw();
        p->setFont(cf.font);
        p->drawText(cx, y + cf.ascent, ToQString(text.substr(i, 1)));
    }
    draw();
    Drawn(TextRect(x, y, static_cast<int>(text.size()) * pitch));
}

int ImageCanvas::TextWidth(std::string_view text) { return Fonts().For(font).horizontalAdvance(ToQString(text)); }

int ImageCanvas::TextHeight(std::string_view) { return Fonts().For(font).height(); }

void ImageCanvas::SetPixel(int x, int y, ui::Color c) {
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return;
    EndPainter();
    image_->setPixel(x, y, ToQColor(c).rgb());
    Drawn(QRect(x, y, 1, 1));
}

ui::Color ImageCanvas::GetPixel(int x, int y) const {
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return 0;
    EndPainter();
    return FromQColor(QColor(image_->pixel(x, y)));
}

}  // namespace ui::widgets
