// The page view: status strip, caret, scrolling, wheel and mouse, at the view's geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_fixture.h"

using tvrtest::Page;
using Kind = ui::RecordingCanvas::Kind;
using Op = ui::RecordingCanvas::Op;

namespace {

std::vector<std::string> Numbered(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back("line " + std::to_string(i));
    return v;
}

std::vector<Op> OpsOf(Page& p, Kind k) {
    std::vector<Op> out;
    for (const auto& op : p.box.Recording().ops)
        if (op.kind == k) out.push_back(op);
    return out;
}

const Op* TextOp(Page& p, const std::string& text) {
    const auto& ops = p.box.Recording().ops;
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
        if (it->kind == Kind::Text && it->text == text) return &*it;
    return nullptr;
}

// The last text drawn in the cells of line r that covers column c, when it draws the
// character ch there.
const Op* CellOp(Page& p, int c, int r, char ch) {
    const int x = p->ColumnToX(c), y = p->LineToY(r);
    const auto& ops = p.box.Recording().ops;
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
        if (it->kind != Kind::Text || it->pitch == 0 || it->from.y != y || x < it->from.x) continue;
        const auto i = static_cast<std::size_t>((x - it->from.x) / it->pitch);
        if ((x - it->from.x) % it->pitch == 0 && i < it->text.size())
            return it->text[i] == ch ? &*it : nullptr;
    }
    return nullptr;
}

}  // namespace

TEST(CEditView, StatusStrip) {
    Page p({"abc"}, 400, 300);
    p.box.Recording().Clear();
    p->Paint();
    const Op* pos = TextOp(p, "1:1");
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->from, (ui::Point{1, 285}));  // the status text's top is H - 15
    EXPECT_EQ(pos->font.name, "Times New Roman");
    EXPECT_EQ(pos->font.size, 10);
    const Op* mode = TextOp(p, "Insert     ");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->from, (ui::Point{50, 285}));

    p.Keys("{Down}{End}{Ins}");
    EXPECT_NE(TextOp(p, "4:1"), nullptr);
    EXPECT_NE(TextOp(p, "Overwrite"), nullptr);

    // The strip is drawn after the lines, so the lowest line cannot cover it.
    const auto& ops = p.box.Recording().ops;
    std::size_t lastLineText = 0, status = 0;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind == Kind::Text && ops[i].font.name == "Courier New") lastLineText = i;
        if (ops[i].kind == Kind::Text && ops[i].text == "Overwrite") status = i;
    }
    EXPECT_GT(status, lastLineText);
    // The vertical bar's range follows the page.
    EXPECT_EQ(p.sy.Max(), 0);
}

TEST(CEditView, LinesAreDrawnAtTheirPitchAndTheRestIsCleared) {
    Page p({"a", "b"}, 300, 200);
    p.box.Recording().Clear();
    p->Paint();
    const Op* b = CellOp(p, 0, 1, 'b');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->from, (ui::Point{1, 16}));
    EXPECT_EQ(b->font.name, "Courier New");
    // Below the last line, down to the status text, the background.
    bool cleared = false;
    for (const auto& op : OpsOf(p, Kind::FillRect))
        if (op.rect == ui::Rect{0, 32, 300, 185} && op.brush.color == ui::clWhite) cleared = true;
    EXPECT_TRUE(cleared);
}

TEST(CEditView, CaretBlinksOnlyWhileFocused) {
    Page p({"abc"});
    p->SetCaret(2, 0);
    p.box.Recording().Clear();
    p->DrawCaret(true);
    auto lines = OpsOf(p, Kind::Line);
    ASSERT_EQ(lines.size(), 2u);
    // A bar two pixels wide at the left edge of the caret's cell (x 19), rows 2 to 13.
    EXPECT_EQ(lines[0].from, (ui::Point{18, 2}));
    EXPECT_EQ(lines[0].to, (ui::Point{18, 14}));
    EXPECT_EQ(lines[1].from, (ui::Point{19, 2}));
    EXPECT_EQ(lines[0].pen.color, ui::clBlack);

    p->BlinkCaret();  // hides: erases where it was drawn
    EXPECT_FALSE(p->CaretShown());
    lines = OpsOf(p, Kind::Line);
    EXPECT_EQ(lines.back().pen.color, ui::clWhite);
    p->BlinkCaret();
    EXPECT_TRUE(p->CaretShown());

    p->SetFocused(false);
    EXPECT_FALSE(p->CaretShown());
    p->BlinkCaret();
    EXPECT_FALSE(p->CaretShown());
    p->SetFocused(true);  // first drawn hidden, shown at the next tick
    EXPECT_FALSE(p->CaretShown());
    p->BlinkCaret();
    EXPECT_TRUE(p->CaretShown());
}

TEST(CEditView, KeysScrollTheCaretIntoView) {
    struct Case {
        const char* what;
        int firstCol, col, line;
        std::string keys;
        int expectFirstCol, expectFirstLine;
    };
    std::vector<Case> cases = {
        {"left to column 11 keeps three columns", 10, 12, 0, "{Left}", 8, 0},
        {"left to column 10", 10, 11, 0, "{Left}", 7, 0},
        {"vertical moves in the first three columns too", 10, 11, 0, "{Down}", 8, 0},
        {"right past the last visible column", 0, 51, 0, "{Right}", 1, 0},
        {"End far to the right jumps two thirds on", 0, 0, 0, "{End}", 64, 0},
        {"down past the bottom", 0, 0, 29, "{Down}{Down}", 0, 2},
        {"page down", 0, 0, 0, "{PgDn}", 0, 6},
        {"up above the top", 0, 0, 50, "{Up}", 0, 49},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = Numbered(100);
        lines[0] = std::string(100, 'x');
        Page p(lines, 500, 500);  // 52 columns and 34 lines visible
        p.sx.SetPosition(c.firstCol);
        p->SetCaret(c.col, c.line);
        if (c.line >= 50) p.sy.SetPosition(c.line);
        p.Keys(c.keys);
        EXPECT_EQ(p->FirstColumn(), c.expectFirstCol);
        EXPECT_EQ(p->FirstLine(), c.expectFirstLine);
        EXPECT_EQ(p.sx.Position(), p->FirstColumn());
        EXPECT_EQ(p.sy.Position(), p->FirstLine());
    }
}

// The bars and the wheel move the view away from the caret; a paint leaves it there.
TEST(CEditView, ScrollBarsAndWheelMoveTheViewAwayFromTheCaret) {
    Page p(Numbered(2000), 500, 500);
    EXPECT_EQ(p.sy.Max(), 1999);
    p.sy.SetPosition(1500);
    EXPECT_EQ(p->FirstLine(), 1500);
    p->Paint();
    EXPECT_EQ(p->FirstLine(), 1500);
    EXPECT_NE(CellOp(p, 5, 1500, '1'), nullptr);  // "line 1500" is drawn
    p.sx.SetPosition(30);
    p->Paint();
    EXPECT_EQ(p->FirstColumn(), 30);

    // A key brings the caret back into view.
    p.Keys("{Right}");
    EXPECT_EQ(p->FirstLine(), 0);
    EXPECT_EQ(p->FirstColumn(), 0);

    // Ten wheel steps a line; steps in the other direction cancel.
    for (int i = 0; i < 9; ++i) p->Wheel(+1);
    EXPECT_EQ(p->FirstLine(), 0);
    p->Wheel(+1);
    EXPECT_EQ(p->FirstLine(), 1);
    for (int i = 0; i < 5; ++i) p->Wheel(+1);
    for (int i = 0; i < 5; ++i) p->Wheel(-1);
    EXPECT_EQ(p->FirstLine(), 1);
    for (int i = 0; i < 20; ++i) p->Wheel(+1);
    EXPECT_EQ(p->FirstLine(), 3);
}

TEST(CEditView, EachPageShowsItsOwnViewOnTheSharedBars) {
    Page p(Numbered(10), 500, 500);
    CEdit other(&p.box, &p.sx, &p.sy);
    CInFile f = tvrtest::Block(Numbered(2000));
    other.Load(f);
    // The other page is current: its view position is line 1500.
    p.sy.OnChange = [&] { other.OnScrollY(); };
    other.Paint();
    p.sy.SetPosition(1500);
    EXPECT_EQ(other.FirstLine(), 1500);
    // Back to the short page: the bar shows its range and position.
    p.sy.OnChange = [&] { p->OnScrollY(); };
    p->Paint();
    EXPECT_EQ(p.sy.Max(), 9);
    EXPECT_EQ(p.sy.Position(), 0);
    // And to the long one again: its position is not lost to the short page's range.
    p.sy.OnChange = [&] { other.OnScrollY(); };
    other.Paint();
    EXPECT_EQ(p.sy.Position(), 1500);
    EXPECT_EQ(other.FirstLine(), 1500);
}

TEST(CEditView, MouseClickAndDrag) {
    Page p({"0123456789", "abc", "def"}, 500, 500);
    // Column 5's cell starts at x 46: its left half puts the caret before it, its right half after.
    p->MouseDown(47, 3);
    EXPECT_EQ(p->CaretColumn(), 5);
    p->MouseUp();
    p->MouseDown(52, 3);
    EXPECT_EQ(p->CaretColumn(), 6);
    EXPECT_FALSE(p->SelectionActive());
    // During a drag the same pixel is column 5: that one character is selected.
    p->MouseMove(52, 3);
    EXPECT_TRUE(p->SelectionActive());
    int fc, tc, fl, tl;
    p->GetSelection(fc, tc, fl, tl);
    EXPECT_EQ(fc, 5);
    EXPECT_EQ(tc, 6);
    // Below the last line the caret stays on the last line.
    p->MouseMove(52, 400);
    EXPECT_EQ(p->CaretLine(), 2);
    p->MouseUp();
    p->MouseMove(100, 3);  // no button: nothing
    EXPECT_EQ(p->CaretLine(), 2);

    // Shift held while clicking keeps the anchor; the end moves once the mouse does.
    p->MouseDown(10, 3);  // column 1, line 0
    p->MouseUp();
    p->SetShift(true);
    p->MouseDown(30, 17);  // column 3, line 1
    p->GetSelection(fc, tc, fl, tl);
    EXPECT_EQ(fl, 0);
    EXPECT_EQ(fc, 1);
    p->MouseMove(37, 17);
    p->GetSelection(fc, tc, fl, tl);
    EXPECT_EQ(fl, 0);
    EXPECT_EQ(fc, 1);
    EXPECT_EQ(tl, 1);
    EXPECT_EQ(tc, 4);
    p->MouseUp();
    p->SetShift(false);
}

TEST(CEditView, MouseBeyondTheLinesAndLeftOfTheBox) {
    Page p({"abc"}, 500, 500);
    // Scrolled to column 190, the left half of the 21st visible cell is column 210.
    p.sx.SetPosition(190);
    p->MouseDown(182, 3);
    EXPECT_EQ(p->CaretColumn(), 210);
    p.Keys("x");  // nothing is typed beyond the line's 200 columns
    EXPECT_EQ(p.Lines()[0], "abc");
    // Dragging left of the box puts the caret in column 0 and scrolls the view back to it.
    p->MouseDown(100, 3);
    p->MouseMove(-8, 3);
    EXPECT_EQ(p->CaretColumn(), 0);
    EXPECT_EQ(p->FirstColumn(), 0);
    p->MouseUp();
}

TEST(CEditView, CommentOpenedAboveTheViewGoesOnIntoIt) {
    std::vector<std::string> lines = Numbered(200);
    lines[3] = "( a comment over many lines";
    lines[150] = "still ) DUP";
    Page p(lines, 500, 500);
    p.sy.SetPosition(100);
    p.box.Recording().Clear();
    p->Paint();
    const Op* l = CellOp(p, 0, 100, 'l');  // "line 100" .. : all comment
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text, "line 100");
    EXPECT_EQ(l->font.color, ui::clSilver);
    p.sy.SetPosition(150);
    p.box.Recording().Clear();
    p->Paint();
    const Op* d = CellOp(p, 8, 150, 'D');
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->font.color, ui::clBlack);  // the comment ended at the ")" on line 150
    ASSERT_NE(CellOp(p, 0, 150, 's'), nullptr);
    EXPECT_EQ(CellOp(p, 0, 150, 's')->font.color, ui::clSilver);
    // An edit above the view changes what the view shows.
    p->SetCaret(0, 3);
    p.Keys("\\");
    p.sy.SetPosition(100);
    p.box.Recording().Clear();
    p->Paint();
    ASSERT_NE(CellOp(p, 0, 100, 'l'), nullptr);
    EXPECT_EQ(CellOp(p, 0, 100, 'l')->font.color, ui::clGreen);
}

TEST(CEditView, SelectionIsDrawnAcrossLines) {
    Page p({"abcdef", "ghijkl", "mnopqr"}, 500, 500);
    p->SetCaret(2, 0);
    p.Keys("{Shift}{Down}{Down}{Right}{/Shift}");
    p.box.Recording().Clear();
    p->Paint();
    std::vector<ui::Rect> blue;
    for (const auto& op : OpsOf(p, Kind::FillRect))
        if (op.brush.color == ui::clBlue) blue.push_back(op.rect);
    // From column 2 to the end of line 0, line 1 whole, and columns 0 to 2 of line 2.
    ASSERT_EQ(blue.size(), 3u);
    EXPECT_EQ(blue[0], (ui::Rect{18, 0, 500, 16}));
    EXPECT_EQ(blue[1], (ui::Rect{0, 16, 500, 32}));
    EXPECT_EQ(blue[2], (ui::Rect{0, 32, 27, 48}));
    ASSERT_NE(CellOp(p, 1, 1, 'h'), nullptr);
    EXPECT_EQ(CellOp(p, 1, 1, 'h')->font.color, ui::clWhite);
    ASSERT_NE(CellOp(p, 1, 0, 'b'), nullptr);
    EXPECT_EQ(CellOp(p, 1, 0, 'b')->font.color, ui::clGreen);
    ASSERT_NE(CellOp(p, 2, 0, 'c'), nullptr);
    EXPECT_EQ(CellOp(p, 2, 0, 'c')->font.color, ui::clWhite);
}
