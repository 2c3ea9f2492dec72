/*
 * Implements the shared parts of the canvas and a canvas that stores each drawing call as an entry
 * in ops instead of painting. Each entry copies the font, pen and brush of that moment, so later
 * changes to them leave it as it was. Each recorded call also takes a new serial number.
 */
#include "ui/Canvas.h"

#include <atomic>

namespace ui {

void Canvas::Touch() {
    // One counter serves all canvases, so two of them cannot show the same serial; being atomic,
    // it also holds across threads.
    static std::atomic<std::uint64_t> next{0};
    serial_ = ++next;
}

void Canvas::DrawCells(int x, int y, std::string_view text, int pitch) {
    const Brush keep = brush;
    brush.style = BrushStyle::Clear;
    // The cast keeps bytes from 0x80 up, where the Cyrillic letters are, from comparing as
    // negative and being skipped as blanks.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) > ' ') DrawText(x + static_cast<int>(i) * pitch, y, text.substr(i, 1));
    brush = keep;
}

void RecordingCanvas::FillRect(const Rect& r) {
    Touch();
    ops.push_back({Kind::FillRect, r, {}, {}, {}, font, pen, brush});
}

void RecordingCanvas::Rectangle(const Rect& r) {
    Touch();
    ops.push_back({Kind::Rectangle, r, {}, {}, {}, font, pen, brush});
}

void RecordingCanvas::DrawLine(Point from, Point to) {
    Touch();
    ops.push_back({Kind::Line, {}, from, to, {}, font, pen, brush});
}

void RecordingCanvas::DrawText(int x, int y, std::string_view text) {
    Touch();
    Rect cell{x, y, x + TextWidth(text), y + TextHeight(text)};
    ops.push_back({Kind::Text, cell, {x, y}, {}, std::string(text), font, pen, brush});
}

void RecordingCanvas::DrawCells(int x, int y, std::string_view text, int pitch) {
    Touch();
    Rect cell{x, y, x + static_cast<int>(text.size()) * pitch, y + TextHeight(text)};
    Op op{Kind::Text, cell, {x, y}, {}, std::string(text), font, pen, brush};
    op.pitch = pitch;
    ops.push_back(op);
}

int RecordingCanvas::TextWidth(std::string_view text) {
    // The + 2 rounds to the nearest pixel: height 11 gives 35 / 5 = 7.
    return static_cast<int>(text.size()) * ((font.PixelHeight() * 3 + 2) / 5);
}

int RecordingCanvas::TextHeight(std::string_view) { return font.PixelHeight() + font.PixelHeight() / 6 + 1; }

void RecordingCanvas::SetPixel(int x, int y, Color c) {
    Touch();
    Op op{Kind::Pixel, {}, {x, y}, {}, {}, font, pen, brush};
    op.color = c;
    ops.push_back(op);
}

Color RecordingCanvas::GetPixel(int x, int y) const {
    // Searched from the newest entry, so the last SetPixel at a point wins; fills, lines and texts
    // are not consulted.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
        if (it->kind == Kind::Pixel && it->from == Point{x, y}) return it->color;
    return 0;
}

std::string RecordingCanvas::AllText() const {
    std::string out;
    for (const auto& op : ops)
        if (op.kind == Kind::Text) out += op.text;
    return out;
}

}  // namespace ui
