#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "ui/Clipboard.h"
#include "ui/Cp1251.h"
#include "ui/Keys.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/ImageCanvas.h"
#include "ui/widgets/KeyMap.h"
#include "ui/widgets/LinesView.h"
#include "ui/widgets/MemoView.h"
#include "ui/widgets/Pacer.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/ScrollBarView.h"
#include "ui/widgets/Text.h"

using namespace ui::widgets;

namespace {
// Types text that may hold characters beyond ASCII (QTest::keyClicks takes ASCII only).
void Type(QWidget* w, const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), {});
}

// What the screen shows of a widget (its window's image, as the last paints left it).
QImage OnScreen(QWidget* w) {
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    return w->screen()->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

// Turns the wheel over a scroll area's middle by each step in turn and expects the screen then
// to show what a paint of the whole view shows; where() names the position reached.
template <class Where>
void ExpectWheelShowsAWholePaint(QAbstractScrollArea* view, Where where) {
    QWidget* vp = view->viewport();
    const QPointF at(vp->width() / 2, vp->height() / 2);
    for (int step : {-120, -120, 120, -360}) {
        QWheelEvent wheel(at, vp->mapToGlobal(at), QPoint(), QPoint(0, step), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &wheel);
        QApplication::processEvents();
        const QImage scrolled = OnScreen(vp);
        vp->repaint();
        EXPECT_EQ(scrolled, OnScreen(vp)) << "wheel " << step << ", " << where();
    }
}

using Cells = std::vector<std::pair<int, int>>;

struct GridFixture : ::testing::Test {
    ui::Grid grid{3, 6, 1};
    GridView* view = nullptr;
    Cells selects;
    bool allow = true;
    void SetUp() override {
        view = new GridView(&grid);
        view->resize(300, 200);
        view->show();
        grid.OnSelectCell = [this](int c, int r, bool& can) {
            selects.emplace_back(c, r);
            can = allow;
        };
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    void TearDown() override { delete view; }
    void Click(int col, int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(col, row).center());
    }
};
}  // namespace

TEST_F(GridFixture, ClicksAndKeysGoThroughTheSelectEvent) {
    Click(1, 2);
    EXPECT_EQ(selects, (Cells{{1, 2}}));
    EXPECT_EQ(grid.Row(), 2);
    Click(1, 0);  // the fixed caption row cannot be selected
    Click(1, 2);  // the selected cell again: no event
    EXPECT_EQ(selects.size(), 1u);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(selects, (Cells{{1, 2}, {1, 3}, {2, 3}}));
    allow = false;
    QTest::keyClick(view, Qt::Key_Up);
    Click(0, 5);
    EXPECT_EQ(grid.Row(), 3);  // both refused
    EXPECT_EQ(grid.Col(), 2);
}

TEST_F(GridFixture, EditorOnlyWhileEditingAndEveryKeystrokeReported) {
    std::vector<std::string> edits;
    grid.OnSetEditText = [&](int, int, const std::string& t) { edits.push_back(t); };
    Click(1, 1);
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_FALSE(view->EditorOpen());
    EXPECT_EQ(grid.Cell(1, 1), "");

    grid.SetEditing(true);
    QTest::keyClicks(view, "ab");
    ASSERT_TRUE(view->EditorOpen());
    Type(view->Editor(), QString::fromUtf8("ЖāЁ"));  // ā has no CP1251 byte: refused
    EXPECT_EQ(grid.Cell(1, 1), "ab\xC6\xA8");
    EXPECT_EQ(edits, (std::vector<std::string>{"a", "ab", "ab\xC6", "ab\xC6\xA8"}));

    grid.SetEditing(false);  // switching editing off closes the editor
    EXPECT_FALSE(view->EditorOpen());
}

// Text the code page cannot hold, pasted into a cell, is refused with the box the editor's
// paste shows; text it can hold goes in. The paste's keys and the editor's context menu alike.
TEST_F(GridFixture, APasteTheCodePageCannotHoldIsRefusedWithAWord) {
    grid.SetEditing(true);
    Click(1, 1);
    QTest::keyClicks(view, "a");
    ASSERT_TRUE(view->EditorOpen());
    QLineEdit* editor = view->Editor();
    struct Case {
        const char* what;
        QString clipboard;
        std::function<void()> paste;
        std::string cell;
        std::size_t boxes;
    } cases[] = {
        {"Ctrl+V", QString::fromUtf8("ā1"), [&] { QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier); }, "a", 1},
        {"Shift+Insert", QString::fromUtf8("€ā"), [&] { QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier); },
         "a", 1},
        {"Ctrl+V of text it holds", QString::fromUtf8("Жb"), [&] { QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier); },
         "a\xC6" "b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::clipboard()->setText(c.clipboard);
        ui::ScriptedMessageBoxes boxes;
        c.paste();
        EXPECT_EQ(grid.Cell(1, 1), c.cell);
        ASSERT_EQ(boxes.Shown().size(), c.boxes);
        if (c.boxes == 0) continue;
        EXPECT_EQ(boxes.Shown()[0].text,
                  "Текст в буфере обмена содержит знаки, которых нет в кодовой странице 1251; он не вставлен."_cp);
        EXPECT_EQ(boxes.Shown()[0].caption, "Буфер обмена"_cp);
    }
    // The context menu's "Paste".
    QApplication::clipboard()->setText(QString::fromUtf8("ā"));
    ui::ScriptedMessageBoxes boxes;
    QTimer::singleShot(0, [] {
        // The standard menu's paste: the action named after the paste's keys.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            const QString keys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
            for (QAction* a : menu->actions())
                if (!keys.isEmpty() && a->text().endsWith(keys)) a->trigger();
            menu->close();
        }
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), editor->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(editor, &menu);
    EXPECT_EQ(grid.Cell(1, 1), "a\xC6" "b");
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(GridFixture, EditMaskOfTheCellIsGivenToTheEditor) {
    grid.SetEditing(true);
    grid.OnGetEditMask = [](int c, int) { return c == 2 ? std::string("000") : std::string(); };
    Click(2, 1);
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_TRUE(view->EditorOpen());
    EXPECT_EQ(view->Editor()->inputMask(), "999;_");
    QTest::keyClicks(view->Editor(), "1x2");
    EXPECT_EQ(grid.Cell(2, 1), "12");
}

TEST_F(GridFixture, DoubleClickRaisesTheEventAndRowDropMovesTheView) {
    Cells dbl;
    grid.OnDblClick = [&](int c, int r) { dbl.emplace_back(c, r); };
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(0, 3).center());
    EXPECT_EQ(dbl, (Cells{{0, 3}}));
    EXPECT_EQ(grid.Row(), 3);
    selects.clear();
    grid.SetRowCount(2);  // the platform's rule: the selection moves to the new last row
    EXPECT_EQ(selects, (Cells{{0, 1}}));
    EXPECT_EQ(grid.Row(), 1);
}

// A cell's new text repaints that cell alone; the same text again repaints nothing.
TEST_F(GridFixture, ACellChangeRepaintsThatCellOnly) {
    struct Paints : QObject {
        QRegion painted;
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region(), ++count;
            return false;
        }
    } paints;
    QApplication::processEvents();
    view->viewport()->installEventFilter(&paints);
    grid.SetCell(1, 2, "new");
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 2000));
    EXPECT_EQ(paints.painted, QRegion(view->CellRect(1, 2)));
    paints.count = 0;
    grid.SetCell(1, 2, "new");
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    view->viewport()->removeEventFilter(&paints);
}

// A long grid fitted to its texts (a listing): shown, it reads the rows in view, not the
// others, and no text in view is cut; the columns take the texts out of view soon after,
// while the events go on.
TEST(GridView, ALongGridFitsTheRowsInViewAtOnceAndTheOthersSoonAfter) {
    struct Source : ui::GridSource {
        mutable long reads = 0;
        int ColCount() const override { return 3; }
        std::string Text(int col, int row) const override {
            ++reads;
            if (col == 1 && row == 60000) return std::string(60, 'w');  // in view at the end
            if (col == 2 && row == 30000) return std::string(80, 'm');  // out of view
            return col == 0 ? std::to_string(row) : "x";
        }
    };
    auto source = std::make_shared<Source>();
    ui::Grid grid(3, 60001, 1);
    grid.SetSource(source, 1);
    GridView view(&grid);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QFontMetrics m(view.font());
    const int wide = m.horizontalAdvance(QString(60, 'w')), middle = m.horizontalAdvance(QString(80, 'm'));
    // Switched on with the end in view, painted before any event is served.
    source->reads = 0;
    view.SetFitColsToText(true);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.viewport()->repaint();
    EXPECT_LT(source->reads, 3000);
    EXPECT_GE(view.ColWidth(1), wide);
    EXPECT_LT(view.ColWidth(2), middle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.ColWidth(2) >= middle; }, 5000));
    EXPECT_GE(view.ColWidth(1), wide);
}

// The same for a grid: the caption row stays, the rows below it move.
TEST_F(GridFixture, AScrollShowsWhatAWholePaintShows) {
    grid.SetRowCount(60);
    for (int r = 1; r < 60; ++r)
        for (int c = 0; c < 3; ++c) grid.SetCell(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
    grid.Select(1, 3);
    QApplication::processEvents();
    ExpectWheelShowsAWholePaint(view, [&] { return "first row " + std::to_string(view->verticalScrollBar()->value()); });
}

// While repaints are held a change is shown once, at the next tick or at the release, however
// often it came; otherwise at once.
TEST(Pacer, HeldChangesShowAtTheTickOrTheRelease) {
    int shown = 0;
    PacedText text([&] { ++shown; });
    text.Changed();
    EXPECT_EQ(shown, 1);
    HoldRepaints();
    EXPECT_TRUE(RepaintsHeld());
    for (int i = 0; i < 1000; ++i) text.Changed();
    EXPECT_EQ(shown, 1);
    ReleaseRepaints();
    EXPECT_FALSE(RepaintsHeld());
    EXPECT_EQ(shown, 2);
    ReleaseRepaints();  // nothing noted: nothing shown
    EXPECT_EQ(shown, 2);

    HoldRepaints();
    text.Changed();
    text.Changed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 3; }, 2000));  // the tick
    ReleaseRepaints();
    EXPECT_EQ(shown, 3);
    {
        PacedText gone([&] { ADD_FAILURE() << "a destroyed text was shown"; });
        HoldRepaints();
        gone.Changed();
    }
    ReleaseRepaints();
}

TEST(ScrollBarView, ChangeEventForProgramAndUserChangesAlike) {
    ui::ScrollBar bar(ui::ScrollKind::Vertical);
    bar.SetParams(0, 0, 100);
    ScrollBarView view(&bar);
    std::vector<int> seen;
    bar.OnChange = [&] { seen.push_back(bar.Position()); };
    bar.SetPosition(30);
    EXPECT_EQ(view.value(), 30);
    view.triggerAction(QAbstractSlider::SliderSingleStepAdd);  // as a click on the arrow
    EXPECT_EQ(bar.Position(), 31);
    bar.SetMax(10);
    EXPECT_EQ(view.maximum(), 10);
    EXPECT_EQ(seen, (std::vector<int>{30, 31, 10}));
}

namespace {
QImage White(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
bool IsBlack(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)) == QColor(Qt::black); }
}  // namespace

TEST(ImageCanvas, LinesAndRectanglesLeaveOutTheirEndPixels) {
    QImage img = White(20, 20);
    ImageCanvas cv(&img);
    cv.MoveTo(2, 5);
    cv.LineTo(8, 5);
    EXPECT_TRUE(IsBlack(img, 2, 5));
    EXPECT_TRUE(IsBlack(img, 7, 5));
    EXPECT_FALSE(IsBlack(img, 8, 5));
    cv.MoveTo(10, 2);
    cv.LineTo(10, 2);  // a zero-length line draws nothing
    EXPECT_FALSE(IsBlack(img, 10, 2));
    cv.MoveTo(12, 1);
    cv.LineTo(12, 4);
    EXPECT_TRUE(IsBlack(img, 12, 3));
    EXPECT_FALSE(IsBlack(img, 12, 4));

    cv.brush.color = ui::clBlack;
    cv.FillRect({1, 10, 4, 12});
    EXPECT_TRUE(IsBlack(img, 1, 10));
    EXPECT_TRUE(IsBlack(img, 3, 11));
    EXPECT_FALSE(IsBlack(img, 4, 10));
    EXPECT_FALSE(IsBlack(img, 1, 12));
    cv.brush.style = ui::BrushStyle::Clear;
    cv.FillRect({10, 10, 15, 15});
    EXPECT_FALSE(IsBlack(img, 11, 11));
}

TEST(ImageCanvas, TextIsOpaqueWithASolidBrushOnly) {
    QImage img = White(60, 30);
    ImageCanvas cv(&img);
    cv.font.name = "Courier New";
    cv.font.SetSize(10);
    cv.font.color = ui::clBlack;
    cv.brush.color = ui::clBlue;
    cv.TextOut(0, 0, " ");
    const int w = cv.TextWidth(" "), h = cv.TextHeight(" ");
    EXPECT_EQ(w, 8);  // the pixel grid the editor relies on: 8 pixels a character at 10 points
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(QColor(img.pixel(w - 1, h - 1)), QColor(Qt::blue));
    EXPECT_EQ(QColor(img.pixel(w, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(0, h)), QColor(Qt::white));
    EXPECT_EQ(cv.PenPos(), (ui::Point{w, 0}));

    cv.brush.style = ui::BrushStyle::Clear;
    cv.TextOut(30, 0, "W");
    int dark = 0;
    for (int x = 30; x < 30 + w; ++x)
        for (int y = 0; y < h; ++y) {
            QColor c(img.pixel(x, y));
            if (c == QColor(Qt::blue)) ADD_FAILURE() << "clear brush filled";
            if (c.lightness() < 128) ++dark;
        }
    EXPECT_GT(dark, 5);

    // An outline brush fills no cell: the text in its colour, rimmed in the brush's, on
    // whatever was there (here white, as at the cell's corners).
    QImage red(60, 30, QImage::Format_RGB32);
    red.fill(Qt::white);
    ImageCanvas out(&red);
    out.font = cv.font;
    out.font.color = ui::clRed;
    out.brush.color = ui::clBlack;
    out.brush.style = ui::BrushStyle::Outline;
    out.TextOut(10, 5, "W");
    int reds = 0, blacks = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 30; ++y) {
            QColor c(red.pixel(x, y));
            reds += c.red() > 200 && c.green() < 80;
            blacks += c.lightness() < 40;
        }
    EXPECT_GT(reds, 5);
    EXPECT_GT(blacks, reds);  // the rim is wider than the strokes
    EXPECT_EQ(QColor(red.pixel(10, 5)), QColor(Qt::white));
    EXPECT_EQ(QColor(red.pixel(10 + w - 1, 5 + h - 1)), QColor(Qt::white));
}

TEST(Fonts, WindowsNamesMapToTheMetricCompatibleFamilies) {
    const auto families = QFontDatabase::families();
    struct Case {
        const char* windows;
        const char* standIn;
    } cases[] = {{"Courier New", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"}};
    for (const auto& c : cases) {
        QString expect = families.contains(c.windows) ? QString(c.windows) : QString(c.standIn);
        EXPECT_EQ(MapFontFamily(c.windows), expect);
        ui::Font f;
        f.name = c.windows;
        f.SetSize(10);
        f.style = ui::fsBold | ui::fsStrikeOut;
        QFont q = MakeQFont(f);
        EXPECT_EQ(QFontInfo(q).family(), expect) << c.windows;
        EXPECT_EQ(q.pixelSize(), 13);
        EXPECT_TRUE(q.bold() && q.strikeOut() && !q.italic());
    }
    EXPECT_EQ(MapFontFamily("Liberation Mono"), "Liberation Mono");
}

TEST(PaintBoxView, DrawingAtAnyTimeShowsAndResizeRepaints) {
    ui::PaintBox box;
    int paints = 0;
    box.OnPaint = [&] {
        ++paints;
        box.GetCanvas()->brush.color = ui::clRed;
        box.GetCanvas()->FillRect({0, 0, box.Width(), box.Height()});
    };
    PaintBoxView view(&box);
    view.resize(40, 30);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(20);
    EXPECT_GE(paints, 1);
    EXPECT_EQ(box.Width(), 40);
    EXPECT_EQ(QColor(view.Image().pixel(39, 29)), QColor(Qt::red));

    // Outside a paint event: the backing image takes it at once.
    box.GetCanvas()->brush.color = ui::clLime;
    box.GetCanvas()->FillRect({0, 0, 5, 5});
    EXPECT_EQ(QColor(view.Image().pixel(4, 4)), QColor(Qt::green));
    EXPECT_EQ(view.grab().toImage().pixelColor(4, 4), QColor(Qt::green));

    int before = paints;
    view.resize(60, 30);
    QTest::qWait(20);
    EXPECT_GT(paints, before);
    EXPECT_EQ(box.Width(), 60);

    std::vector<std::pair<int, int>> downs;
    box.OnMouseDown = [&](ui::MouseButton b, unsigned, int x, int y) {
        if (b == ui::MouseButton::Left) downs.emplace_back(x, y);
    };
    int clicks = 0;
    box.OnClick = [&] { ++clicks; };
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(7, 9));
    EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{{7, 9}}));
    EXPECT_EQ(clicks, 1);
}

TEST(MemoView, AppendsInOneBatchRebuildsOnChangeAndTakesUserEdits) {
    ui::Lines lines;
    MemoView view(&lines);
    for (int i = 0; i < 2000; ++i) lines.Add("line " + std::to_string(i));
    lines.Add("\xC2\xD5\xC4\xCB");  // ВХДЛ
    view.Flush();
    ASSERT_EQ(view.document()->blockCount(), 2001);
    EXPECT_EQ(view.document()->findBlockByNumber(2000).text(), QString::fromUtf8("ВХДЛ"));
    lines.Clear();
    lines.Add("a\nb");
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.toPlainText(), "a\nb");

    view.setReadOnly(false);
    QTextCursor c(view.document());
    c.movePosition(QTextCursor::End);
    view.setTextCursor(c);
    view.show();
    QTest::keyClicks(&view, "x");
    QTest::keyClick(&view, Qt::Key_Return);
    Type(&view, QString::fromUtf8("yā"));
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[1], "bx");
    EXPECT_EQ(lines[2], "y");
}

TEST(MemoView, FilledWhenShownWaitsForTheScreen) {
    ui::Lines lines;
    MemoView view(&lines);
    view.SetFilledWhenShown(true);
    for (int i = 0; i < 100; ++i) lines.Add("line " + std::to_string(i));
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.document()->blockCount(), 1);  // not on screen: not built
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.document()->blockCount(), 100);
    EXPECT_EQ(view.document()->findBlockByNumber(99).text(), "line 99");
    lines.Add("more");  // on screen: shown as before
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.document()->blockCount(), 101);
    view.hide();
    lines.Clear();
    view.Flush();  // asked for: brought up to date at once
    EXPECT_EQ(view.toPlainText(), "");
}

// Lines added to a narrow pane show from their first column, the last of them in view, as
// after a line added to a memo; the view does not follow the end of the last line sideways.
TEST(MemoView, AddedLinesShowFromTheirStartAndTheLastInView) {
    ui::Lines lines;
    MemoView view(&lines);
    view.resize(160, 90);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int round = 0; round < 2; ++round) {
        lines.Clear();
        view.Flush();
        view.resize(160, 0);
        for (int i = 0; i < 30; ++i) lines.Add(std::string(i % 3 == 0 ? 90 : 40, 'a' + static_cast<char>(i % 26)));
        QTest::qWait(0);
        QCoreApplication::processEvents();
        view.resize(160, 90);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        view.ensureCursorVisible();
        EXPECT_EQ(view.horizontalScrollBar()->value(), 0) << "round " << round;
        EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum()) << "round " << round;
    }
}

// The VHDL page's view: 200 lines, one with a tab and one longer than the view is wide.
struct LinesViewFixture : ::testing::Test {
    ui::Lines lines;
    LinesView* view = nullptr;
    std::string Line(int i) const {
        if (i == 0) return "-- \xCF\xF0\xEE\xF6\xE5\xF1\xF1\xEE\xF0";  // Процессор
        if (i == 1) return "\tif rst = '1' then";
        if (i == 2) return std::string(150, 'x') + " end";
        return "signal s" + std::to_string(i) + " : std_logic;";
    }
    void SetUp() override {
        for (int i = 0; i < 200; ++i) lines.Add(Line(i));
        view = new LinesView(&lines);
        view->resize(300, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        view->setFocus();
    }
    void TearDown() override { delete view; }
    void Key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(view, k, m); }
    // The viewport point over column col of line (both shown from the view's top-left),
    // a quarter into the character.
    QPoint At(int line, int col) const {
        const QFontMetricsF m(view->font());
        return {static_cast<int>(4 + (col + 0.25) * m.horizontalAdvance('x')),
                static_cast<int>(2 + (line + 0.5) * std::ceil(m.lineSpacing()))};
    }
    void Drag(QPoint to) {
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &move);
    }
    std::string Clipboard() const { return ui::clipboard::GetText().value_or("(none)"); }
    using Pos = LinesView::SPos;
};

TEST_F(LinesViewFixture, CtrlACtrlCCopiesEveryLineWithItsLineFeed) {
    std::string all;
    for (int i = 0; i < 200; ++i) all += Line(i) + "\n";
    ui::clipboard::SetText("before");
    Key(Qt::Key_C, Qt::ControlModifier);  // nothing selected: nothing copied
    EXPECT_EQ(Clipboard(), "before");
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), all);
    EXPECT_EQ(view->TopLine(), 0);  // selecting all leaves the view where it was
    // The same through the toolkit's clipboard, as another program pastes it.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8().toStdString(), cp1251::ToUtf8(all));
}

TEST_F(LinesViewFixture, KeysMoveTheCaretAndShiftSelects) {
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view->SelectedText(), Line(0) + "\n" + Line(1) + "\n" + Line(2));
    EXPECT_GT(view->horizontalScrollBar()->value(), 0);  // the end of the long line in view
    Key(Qt::Key_Left);  // the selection ends at its start
    EXPECT_FALSE(view->HasSelection());
    EXPECT_EQ(view->Caret(), (Pos{0, 0}));
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    Key(Qt::Key_End);
    Key(Qt::Key_Right, Qt::ShiftModifier);  // over the line feed
    EXPECT_EQ(view->SelectedText(), "\n");
    Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);  // and the word after it
    EXPECT_EQ(view->Caret(), (Pos{1, 1}));  // the tab is no word: the word starts after it

    Key(Qt::Key_End, Qt::ControlModifier);  // to the empty line after the last
    EXPECT_EQ(view->Caret(), (Pos{200, 0}));
    EXPECT_FALSE(view->HasSelection());
    const int page = view->verticalScrollBar()->pageStep();
    ASSERT_GT(page, 3);
    EXPECT_EQ(view->TopLine(), view->verticalScrollBar()->maximum());
    EXPECT_EQ(view->TopLine(), 201 - page);
    Key(Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(view->Caret(), (Pos{200 - page, 0}));
    EXPECT_EQ(view->TopLine(), 201 - 2 * page);
    EXPECT_EQ(view->SelectedText().size(), static_cast<std::size_t>(page) * 25);  // "signal sNNN : std_logic;\n"
    Key(Qt::Key_Up);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(view->Caret(), (Pos{199, 0}));
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->Caret(), (Pos{0, 0}));
    EXPECT_EQ(view->TopLine(), 0);
}

TEST_F(LinesViewFixture, TheMouseSelectsByDragShiftClickAndDoubleClick) {
    QWidget* vp = view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, At(3, 2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, At(3, 2));
    EXPECT_EQ(view->Caret(), (Pos{3, 2}));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, At(4, 5));
    EXPECT_EQ(view->SelectedText(), Line(3).substr(2) + "\n" + Line(4).substr(0, 5));
    // A double click takes the word under the pointer.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, At(5, 8));
    EXPECT_EQ(view->SelectedText(), "s5");
    // A third click on the spot takes the line with its line feed; one later is a click.
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(5, 8));
    EXPECT_EQ(view->SelectedText(), Line(5) + "\n");
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(5, 8));
    EXPECT_FALSE(view->HasSelection());
    // A drag held below the view scrolls it and selects on.
    QTest::mousePress(vp, Qt::LeftButton, {}, At(1, 0));
    Drag(At(2, 3));
    EXPECT_EQ(view->SelectedText(), Line(1) + "\n" + Line(2).substr(0, 3));
    Drag(QPoint(20, vp->height() + 40));
    QTest::qWait(400);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(20, vp->height() + 40));
    EXPECT_GT(view->TopLine(), 3);
    EXPECT_EQ(view->Anchor(), (Pos{1, 0}));
    EXPECT_GE(view->Caret().line, view->TopLine() + view->verticalScrollBar()->pageStep() - 1);
}

TEST_F(LinesViewFixture, TheWheelScrollsAndANewTextShowsFromItsStart) {
    QWidget* vp = view->viewport();
    const QPointF at(vp->width() / 2, vp->height() / 2);
    QWheelEvent down(at, vp->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &down);
    EXPECT_EQ(view->TopLine(), QApplication::wheelScrollLines());
    // Lines added at the end are followed while the view shows the end.
    Key(Qt::Key_End, Qt::ControlModifier);
    lines.Add("more");
    EXPECT_EQ(view->TopLine(), view->verticalScrollBar()->maximum());
    EXPECT_EQ(view->TopLine(), 202 - view->verticalScrollBar()->pageStep());
    // A text set anew: its start in view, nothing selected.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    lines.BeginUpdate();
    lines.Clear();
    lines.Add("a\nb");
    lines.EndUpdate();
    EXPECT_EQ(view->TopLine(), 0);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);  // no long line now
    EXPECT_FALSE(view->HasSelection());
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedText(), "a\nb\n");
}

// A scroll moves what stays in view and draws only what comes in: the screen then shows what a
// paint of the whole view shows, for the wheel both ways, a step of the bar and a drag of it.
TEST_F(LinesViewFixture, AScrollShowsWhatAWholePaintShows) {
    QWidget* vp = view->viewport();
    Key(Qt::Key_Down, Qt::ShiftModifier);  // a selection and the caret in the moving part
    Key(Qt::Key_End, Qt::ShiftModifier);
    QApplication::processEvents();
    ExpectWheelShowsAWholePaint(view, [&] { return "top line " + std::to_string(view->TopLine()); });
    for (int x : {13, 6, 40}) {
        view->horizontalScrollBar()->setValue(x);
        QApplication::processEvents();
        const QImage scrolled = OnScreen(vp);
        vp->repaint();
        EXPECT_EQ(scrolled, OnScreen(vp)) << "across to " << x;
    }
}

// What the view draws: the text of the lines in view, the selection on its highlight.
TEST_F(LinesViewFixture, DrawsTheLinesInViewAndTheSelection) {
    auto inked = [](const QImage& img, QRect r, QRgb colour) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixel(x, y) == colour) return true;
        return false;
    };
    const QPalette pal = view->palette();
    const QRgb base = pal.color(QPalette::Base).rgb(), hi = pal.color(QPalette::Active, QPalette::Highlight).rgb();
    const int lh = static_cast<int>(std::ceil(QFontMetricsF(view->font()).lineSpacing()));
    const QRect line1(0, 2 + lh, view->viewport()->width(), lh);
    QImage img = view->viewport()->grab().toImage();
    // The tab puts "if" 80 pixels into the text: nothing is drawn before it, and it is drawn.
    bool before = false, after = false;
    for (int y = line1.top(); y <= line1.bottom(); ++y)
        for (int x = 0; x < img.width(); ++x) (x < 84 ? before : after) |= img.pixel(x, y) != base;
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_FALSE(inked(img, line1, hi));
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    img = view->viewport()->grab().toImage();
    EXPECT_TRUE(inked(img, line1, hi));
    EXPECT_FALSE(inked(img, QRect(0, 2 + 3 * lh, img.width(), lh), hi));
}

TEST(Application, ExceptionInAHandlerIsShownAndTheLoopGoesOn) {
    // The program's slots and its widgets' event functions end an exception at their own
    // boundary (a leak check sees nothing of the mouse event Qt was delivering).
    ui::ScriptedMessageBoxes boxes;
    QPushButton button("b");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, Guard([&] {
        if (++clicks == 1) throw std::runtime_error("broken handler");
    }));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "broken handler");
    EXPECT_EQ(boxes.Shown()[0].flags & 0xF0, unsigned(ui::MB_ICONERROR));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);

    ui::PaintBox box;
    int downs = 0;
    box.OnMouseDown = [&](ui::MouseButton, unsigned, int, int) {
        if (++downs == 1) throw std::runtime_error("broken mouse handler");
    };
    PaintBoxView view(&box);
    view.resize(50, 50);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(&view, Qt::LeftButton);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, "broken mouse handler");
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_EQ(downs, 2);

    // Inside the running loop: the loop survives the throw and runs the next event.
    QEventLoop loop;
    bool after = false;
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(5, [&] {
        after = true;
        loop.quit();
    });
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(after);
    ASSERT_EQ(boxes.Shown().size(), 3u);
}

// The system box behind ui::MessageBox: Enter presses its default button, the second one
// where the flags say so (a question whose safe answer is "Нет").
TEST(Application, EnterInTheSystemBoxPressesItsDefaultButton) {
    struct Case {
        unsigned flags;
        int answer;
    } cases[] = {{ui::MB_YESNO, ui::IDYES},
                 {ui::MB_YESNO | ui::MB_DEFBUTTON2, ui::IDNO},
                 {ui::MB_YESNOCANCEL | ui::MB_DEFBUTTON3, ui::IDCANCEL}};
    ui::MessageBoxHandler tests = ui::SetMessageBoxHandler({});
    ui::widgets::InstallMessageBoxHandler();  // the tests' own stands in for it elsewhere
    for (const Case& c : cases) {
        QString pressed;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                for (QPushButton* p : box->findChildren<QPushButton*>())
                    if (p->isDefault()) pressed = p->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        EXPECT_EQ(ui::MessageBox("t"_cp, "c", c.flags), c.answer) << std::hex << c.flags;
        if (c.answer == ui::IDNO) {
            EXPECT_EQ(pressed, QString::fromUtf8("Нет"));
        }
    }
    ui::SetMessageBoxHandler(std::move(tests));
}

// A message about a file name too long for the file system (one name of 300 characters) wraps
// it inside the box, which stays on the screen, instead of cutting it at the box's right edge.
TEST(Application, TheSystemBoxWrapsALongName) {
    std::string name;
    while (name.size() < 300) name += "project0123456789";
    // The texts as locals: clang 14 crashes on such a literal used straight in an expression here.
    const std::string lead = "Слишком длинное имя файла /home/user/"_cp;
    const std::string caption = "Сохранение"_cp;
    const std::string text = lead + name + ".tvr";
    ui::MessageBoxHandler tests = ui::SetMessageBoxHandler({});
    ui::widgets::InstallMessageBoxHandler();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        auto* label = box ? box->findChild<QLabel*>("qt_msgbox_label") : nullptr;
        if (!label) return;
        seen = true;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE(box->width(), screen.width());
        // Laid out at the label's width, every line of the text fits in it.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                               Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.width(), label->width());
        EXPECT_GT(needed.height(), 3 * label->fontMetrics().height());  // wrapped onto several lines
        EXPECT_EQ(label->text().remove(QChar(0x200B)), ToQString(text));  // the same text
        if (const char* shots = std::getenv("TVR_SHOTS"); shots && *shots)
            box->grab().save(QString(shots) + "/message-box-long-path.png");
        QTest::keyClick(box, Qt::Key_Return);
    });
    ui::MessageBox(text, caption, ui::MB_OK | ui::MB_ICONERROR);
    EXPECT_TRUE(seen);
    ui::SetMessageBoxHandler(std::move(tests));
}

// A short text does not make the box narrower than its caption needs in the title bar, beside
// the bar's icon and buttons: "Частота процессора" over "Нет входной частоты?".
TEST(Application, TheSystemBoxLeavesItsCaptionRoomInTheTitleBar) {
    ui::MessageBoxHandler tests = ui::SetMessageBoxHandler({});
    ui::widgets::InstallMessageBoxHandler();
    const std::string text = "Нет входной частоты?"_cp, caption = "Частота процессора"_cp;
    int width = 0, needed = 0;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        QFont bold = box->font();
        bold.setBold(true);
        // The caption in a bold face, and at least four of the bar's 25-pixel squares (the icon,
        // three buttons).
        needed = QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 4 * 25;
        width = box->width();
        if (const char* shots = std::getenv("TVR_SHOTS"); shots && *shots)
            box->grab().save(QString(shots) + "/message-box-no-clock.png");
        QTest::keyClick(box, Qt::Key_Return);
    });
    ui::MessageBox(text, caption, ui::MB_OK | ui::MB_ICONERROR | ui::MB_TASKMODAL);
    EXPECT_GT(needed, 0);
    EXPECT_GE(width, needed);
    ui::SetMessageBoxHandler(std::move(tests));
}

TEST(Application, ShortCutPreFilterSeesKeysBeforeTheFocusedControl) {
    auto* app = Application::Instance();
    ASSERT_NE(app, nullptr);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(edit);
    int saves = 0;
    auto* save = new QAction(&window);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    window.addAction(save);
    QObject::connect(save, &QAction::triggered, [&] { ++saves; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    std::vector<std::pair<int, unsigned>> keys;
    std::string textWhenSeen;
    app->OnShortCut = [&](int key, unsigned shift, bool& handled) {
        keys.emplace_back(key, shift);
        textWhenSeen = edit->text().toStdString();
        handled = key == 'B' || key == ui::VK_DELETE || (key == 'S' && (shift & ui::ssCtrl));
    };
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(textWhenSeen, "");  // seen before the line edit had the character
    QTest::keyClick(edit, Qt::Key_B);  // eaten
    QTest::keyClick(edit, Qt::Key_C, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);  // eaten before the menu short-cut
    app->OnShortCut = nullptr;
    EXPECT_EQ(edit->text(), "ac");
    EXPECT_EQ(saves, 0);
    using K = std::pair<int, unsigned>;
    EXPECT_EQ(keys, (std::vector<K>{{'A', 0}, {'B', 0}, {ui::VK_SHIFT, ui::ssShift}, {'C', ui::ssShift},
                                    {ui::VK_CONTROL, ui::ssCtrl}, {'S', ui::ssCtrl}}));
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);  // without the filter the short-cut works
}

TEST(KeyMap, QtKeysToPlatformCodes) {
    struct Case {
        int qt;
        int vk;
    } cases[] = {{Qt::Key_Tab, ui::VK_TAB},       {Qt::Key_Delete, ui::VK_DELETE}, {Qt::Key_PageUp, ui::VK_PRIOR},
                 {Qt::Key_Down, ui::VK_DOWN},     {Qt::Key_Insert, ui::VK_INSERT}, {Qt::Key_F9, ui::VK_F9},
                 {Qt::Key_Shift, ui::VK_SHIFT},   {Qt::Key_Z, 'Z'},                {Qt::Key_5, '5'},
                 {0x0419 /* Й */, 'Q'},           {Qt::Key_unknown, 0}};
    for (const auto& c : cases) EXPECT_EQ(ToPlatformKey(c.qt), c.vk) << std::hex << c.qt;
    EXPECT_EQ(ToShiftState(Qt::ShiftModifier | Qt::ControlModifier), unsigned(ui::ssShift | ui::ssCtrl));
}

TEST(Clipboard, Cp1251RoundTripAndUnrepresentableTextReported) {
    ui::clipboard::SetText("\xCF\xF0\xE8\xE2\xE5\xF2\n2");  // Привет
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Привет\n2"));
    EXPECT_EQ(ui::clipboard::GetText(), std::optional<std::string>("\xCF\xF0\xE8\xE2\xE5\xF2\n2"));

    ui::ScriptedMessageBoxes boxes;
    QGuiApplication::clipboard()->setText(QString::fromUtf8("ab中"));
    EXPECT_FALSE(ui::clipboard::GetText().has_value());
    EXPECT_EQ(boxes.Shown().size(), 1u);
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(ui::clipboard::GetText().has_value());
    EXPECT_EQ(boxes.Shown().size(), 1u);  // an empty clipboard is no error
}

TEST(Text, QStringConversionRefusesWhatCp1251CannotHold) {
    EXPECT_EQ(ToQString("\xC0\x98"), QString::fromUtf8("А\xEF\xBF\xBD"));
    EXPECT_EQ(FromQString(QString::fromUtf8("Ёж №")), std::optional<std::string>("\xA8\xE6 \xB9"));
    EXPECT_FALSE(FromQString(QString::fromUtf8("x😀")).has_value());
    EXPECT_FALSE(FromQString(QString(QChar(0xFFFD))).has_value());
}

TEST(Timer, FiresWhileEnabled) {
    Timer t;
    int ticks = 0;
    t.OnTimer = [&] { ++ticks; };
    t.SetInterval(5);
    t.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
    t.SetEnabled(false);
    int stopped = ticks;
    QTest::qWait(30);
    EXPECT_GE(stopped, 2);
    EXPECT_EQ(ticks, stopped);
}
