#pragma once
// A drawing surface with the platform's pixel rules, as plain data: colours, fonts, pen and
// brush are plain structs, so that code which paints (the editor's lines, the graphs) builds
// and is tested without a display. ui/widgets/ImageCanvas draws on a QImage; RecordingCanvas
// below keeps the calls for tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// 0x00BBGGRR, as the platform's colour values.
using Color = std::uint32_t;
constexpr Color Rgb(unsigned r, unsigned g, unsigned b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
constexpr unsigned RedOf(Color c) { return c & 0xFF; }
constexpr unsigned GreenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(Color c) { return (c >> 16) & 0xFF; }

constexpr Color clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

enum FontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using FontStyles = unsigned;

struct Font {
    std::string name = "Arial";  // a Windows font name; the widget half maps it to what is installed
    int size = 8;                // points (at 96 pixels per inch)
    int height = 0;              // character height in pixels; 0 = derived from size
    Color color = clBlack;
    FontStyles style = 0;
    // The character height in pixels: height when set, else size at 96 dpi (10 points -> 13).
    int PixelHeight() const { return height > 0 ? height : (size * 96 + 36) / 72; }
    void SetSize(int points) { size = points; height = 0; }
    bool operator==(const Font&) const = default;
};

struct Pen {
    Color color = clBlack;
    int width = 1;
    bool operator==(const Pen&) const = default;
};

// Outline fills no area; a text drawn with it gets a rim of one pixel in the brush colour, so
// that it reads over any drawing without blotting out a whole cell of it.
enum class BrushStyle { Solid, Clear, Outline };
struct Brush {
    Color color = clWhite;
    BrushStyle style = BrushStyle::Solid;
    bool operator==(const Brush&) const = default;
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// left..right-1 and top..bottom-1 are inside, as on the platform.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

class Canvas {
public:
    Canvas() { Touch(); }
    virtual ~Canvas() = default;

    Font font;
    Pen pen;
    Brush brush;

    // Fills the rectangle with the brush (nothing with a clear brush); right and bottom excluded.
    virtual void FillRect(const Rect& r) = 0;
    // Outline in the pen, inside filled with the brush; right and bottom excluded.
    virtual void Rectangle(const Rect& r) = 0;
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    // A line in the pen from the pen position; the end pixel is left out. The pen moves there.
    void LineTo(int x, int y) {
        DrawLine(penPos_, {x, y});
        penPos_ = {x, y};
    }
    Point PenPos() const { return penPos_; }
    // CP1251 text with its top-left corner at (x, y), in the font. With a solid brush the text's
    // cell (its width by the font's height) is filled with the brush colour first; with an
    // outline brush the text is rimmed in the brush colour. The pen
    // position moves to the end of the text.
    void TextOut(int x, int y, std::string_view text) {
        DrawText(x, y, text);
        penPos_ = {x + TextWidth(text), y};
    }
    // CP1251 text in cells of a fixed pitch, as a grid of characters: character i is drawn as
    // TextOut of it alone with a clear brush at (x + i * pitch, y), over what is there, in the
    // font; blanks and control codes draw nothing. Neither the brush nor the pen position
    // changes. A canvas that can draws the whole text in one go, pixel for pixel the same.
    void TextOutCells(int x, int y, std::string_view text, int pitch) { DrawCells(x, y, text, pitch); }
    virtual int TextWidth(std::string_view text) = 0;
    virtual int TextHeight(std::string_view text) = 0;
    virtual void SetPixel(int x, int y, Color c) = 0;
    virtual Color GetPixel(int x, int y) const = 0;

    // Whether every character TextOutCells draws in the font stays within its cell's pixel rows
    // from y to y + height - 1 (no accent or descender reaches a neighbouring line).
    virtual bool CellsStayWithin(int height) { return height > 0; }

    // A number that changes at every drawing call and whenever the surface is replaced, and is
    // never the same on two canvases: what was drawn since a moment shows as a change of it.
    std::uint64_t Serial() const { return serial_; }

    // The drawing calls between BeginBatch and EndBatch may share what a canvas needs to draw
    // (ImageCanvas: one painter on its image), so that a paint of many calls does not set it
    // up for each. Batches nest; the pixels are those of the calls made one by one.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}

protected:
    virtual void DrawLine(Point from, Point to) = 0;
    virtual void DrawText(int x, int y, std::string_view text) = 0;
    virtual void DrawCells(int x, int y, std::string_view text, int pitch);
    // Every drawing call and a new surface call it.
    void Touch();

private:
    Point penPos_;
    std::uint64_t serial_ = 0;
};

// A batch of drawing calls for the scope (see Canvas::BeginBatch).
class CanvasBatch {
public:
    explicit CanvasBatch(Canvas& c) : canvas_(c) { canvas_.BeginBatch(); }
    ~CanvasBatch() { canvas_.EndBatch(); }
    CanvasBatch(const CanvasBatch&) = delete;
    CanvasBatch& operator=(const CanvasBatch&) = delete;

private:
    Canvas& canvas_;
};

// Keeps every drawing call with the state it was made in. Text metrics are those of a
// monospaced font: a character is 3/5 of the pixel height wide (10 points: 8 pixels).
class RecordingCanvas : public Canvas {
public:
    enum class Kind { FillRect, Rectangle, Line, Text, Pixel };
    struct Op {
        Kind kind;
        Rect rect;         // FillRect, Rectangle; Text: the cell it covers
        Point from, to;    // Line (to is left out); Pixel and Text: from
        std::string text;  // Text
        Font font;
        Pen pen;
        Brush brush;
        Color color = 0;   // Pixel
        int pitch = 0;     // Text drawn in cells (TextOutCells): the cell width; 0 for TextOut
    };
    std::vector<Op> ops;
    // Forgets the calls, as a new surface would.
    void Clear() {
        ops.clear();
        Touch();
    }

    void FillRect(const Rect& r) override;
    void Rectangle(const Rect& r) override;
    int TextWidth(std::string_view text) override;
    int TextHeight(std::string_view text) override;
    void SetPixel(int x, int y, Color c) override;
    Color GetPixel(int x, int y) const override;

    // The texts drawn, in order, joined (a quick way to check what a paint wrote).
    std::string AllText() const;

protected:
    void DrawLine(Point from, Point to) override;
    void DrawText(int x, int y, std::string_view text) override;
    void DrawCells(int x, int y, std::string_view text, int pitch) override;  // one Text op
};

}  // namespace ui
