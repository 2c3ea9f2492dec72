// Typing on a long Forth page: a key press with its repaint should cost what the view shows,
// not what the page holds. The page count of lines is the benchmark's argument.
#include <benchmark/benchmark.h>

#include <string>

#include "shell/Cedit.h"
#include "shell/Cfile.h"
#include "ui/PaintBox.h"
#include "ui/ScrollBar.h"

namespace {

// A canvas that only counts what would be drawn.
class NullCanvas : public ui::Canvas {
public:
    long calls = 0;
    void FillRect(const ui::Rect&) override { ++calls; }
    void Rectangle(const ui::Rect&) override { ++calls; }
    int TextWidth(std::string_view t) override { return static_cast<int>(t.size()) * 8; }
    int TextHeight(std::string_view) override { return 15; }
    void SetPixel(int, int, ui::Color) override { ++calls; }
    ui::Color GetPixel(int, int) const override { return 0; }

protected:
    void DrawLine(ui::Point, ui::Point) override { ++calls; }
    void DrawText(int, int, std::string_view) override { ++calls; }
};

struct Bench {
    ui::PaintBox box;
    NullCanvas canvas;
    ui::ScrollBar sx{ui::ScrollKind::Horizontal}, sy{ui::ScrollKind::Vertical};
    CEdit page{&box, &sx, &sy};

    explicit Bench(int lines) {
        box.SetSize(1200, 800);  // about 48 lines of 130 columns
        box.SetCanvas(&canvas);
        sx.SetParams(0, 0, 200);
        sx.OnChange = [this] { page.OnScrollX(); };
        sy.OnChange = [this] { page.OnScrollY(); };
        COutFile out;
        WriteI32(out, lines);
        const char* forth[] = {": SQUARE ( n -- n*n ) DUP * ;", "  BEGIN led @ 1 + DUP led ! 100 < UNTIL",
                               "\\ a line comment", "  cnt @ 0x1F AND IF 5 ELSE -7 THEN"};
        for (int i = 0; i < lines; ++i) CLine(forth[i % 4]).Save(out);
        CInFile in(out.Bytes());
        page.Load(in);
        page.SetFocused(true);
        page.Paint();
    }
};

// A character typed in the middle of the page and taken back with Backspace: two key presses,
// each with its undo snapshot, scrolling and repaint.
void BM_TypeKeyAndRepaint(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    b.page.SetCaret(10, b.page.LineCount() / 2);
    b.page.KeyPress(0x24, true);  // Home: scrolls the caret's line into view
    for (auto _ : state) {
        b.page.KeyPress('x', false);
        b.page.KeyPress(8, false);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    benchmark::DoNotOptimize(b.canvas.calls);
}
BENCHMARK(BM_TypeKeyAndRepaint)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Enter splits a line (a line is inserted), Ctrl+Z takes it back.
void BM_EnterAndUndo(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    b.page.SetCaret(5, b.page.LineCount() / 2);
    b.page.KeyPress(0x24, true);
    for (auto _ : state) {
        b.page.KeyPress(13, false);
        b.page.KeyPress(26, false);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_EnterAndUndo)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A caret move down the page with the view following it.
void BM_CaretDownAndUp(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    b.page.SetCaret(0, b.page.LineCount() / 2);
    b.page.KeyPress(0x24, true);
    for (auto _ : state) {
        b.page.KeyPress(0x28, true);
        b.page.KeyPress(0x26, true);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CaretDownAndUp)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
