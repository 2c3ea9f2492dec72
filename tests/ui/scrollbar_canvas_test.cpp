#include <gtest/gtest.h>

#include "ui/Canvas.h"
#include "ui/PaintBox.h"
#include "ui/ScrollBar.h"

TEST(ScrollBar, ChangeFiresOnEveryPositionChangeAndOnlyThen) {
    ui::ScrollBar b;
    b.SetParams(0, 0, 200);
    std::vector<int> seen;
    b.OnChange = [&] { seen.push_back(b.Position()); };
    b.SetPosition(10);
    b.SetPosition(10);   // same position: nothing
    b.SetPosition(500);  // clamped to Max
    b.SetPosition(-3);   // clamped to Min
    b.SetMax(50);        // position inside: nothing
    b.SetPosition(40);
    b.SetMax(20);        // the new Max moves the position: fires
    b.SetMin(30);        // Max follows Min, position moves up
    EXPECT_EQ(seen, (std::vector<int>{10, 200, 0, 40, 20, 30}));
    EXPECT_EQ(b.Max(), 30);
    b.SetMax(-1);  // below Min: raised to Min
    EXPECT_EQ(b.Max(), 30);
}

TEST(RecordingCanvas, KeepsCallsWithTheirStateAndMovesThePen) {
    ui::PaintBox box;
    box.SetSize(100, 50);
    int paints = 0;
    box.OnPaint = [&] { ++paints; };
    box.Invalidate();  // without a view it paints at once
    EXPECT_EQ(paints, 1);

    ui::Canvas& cv = *box.GetCanvas();
    cv.brush.color = ui::clBlue;
    cv.FillRect({1, 2, 3, 4});
    cv.pen.color = ui::clRed;
    cv.MoveTo(5, 5);
    cv.LineTo(9, 5);
    EXPECT_EQ(cv.PenPos(), (ui::Point{9, 5}));
    cv.font.name = "Courier New";
    cv.font.SetSize(10);
    cv.TextOut(1, 1, "ab");
    EXPECT_EQ(cv.PenPos().x, 1 + cv.TextWidth("ab"));

    const auto& ops = box.Recording().ops;
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, ui::RecordingCanvas::Kind::FillRect);
    EXPECT_EQ(ops[0].brush.color, ui::clBlue);
    EXPECT_EQ(ops[1].from, (ui::Point{5, 5}));
    EXPECT_EQ(ops[1].to, (ui::Point{9, 5}));
    EXPECT_EQ(ops[1].pen.color, ui::clRed);
    EXPECT_EQ(ops[2].text, "ab");
    EXPECT_EQ(ops[2].font.PixelHeight(), 13);  // 10 points at 96 dpi
    EXPECT_EQ(box.Recording().AllText(), "ab");
}
