// The "FORTH" page of the real main window, offscreen: typing, keys, mouse, wheel, page list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>

#include "shell/MainForm.h"
#include "support/MainWindow.h"
#include "ui/Cp1251.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/ImageCanvas.h"
#include "ui/widgets/PaintBoxView.h"

namespace {

std::string Trim(const std::string& s) {
    std::size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

struct EditorFixture : ::testing::Test {
    TMainForm* form = nullptr;

    void SetUp() override {
        form = new TMainForm;
        form->resize(1100, 700);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        form->Timer1->SetEnabled(false);  // the tests tick the caret themselves
        QApplication::processEvents();
    }
    void TearDown() override {
        form->SetSaved(true);
        delete form;
    }

    // A click on the paint box gives the editor the focus, as a user's first click does.
    void ClickEditor(QPoint at = QPoint(2, 5)) {
        QTest::mouseClick(form->imageView, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    QWidget* Focus() { return QApplication::focusWidget(); }
    void Type(const char* text) { QTest::keyClicks(Focus(), QString::fromUtf8(text)); }
    // A key as the system sends it, without the modifier presses QTest adds around each key:
    // Shift stays held as the user holds it.
    void Raw(int key, Qt::KeyboardModifiers m, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, m, text);
        QApplication::sendEvent(Focus(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, m, text);
        QApplication::sendEvent(Focus(), &release);
    }
    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Focus(), k, m); }
    std::string Line(int i) { return Trim(form->Page().GetLine(i).GetText()); }
    QImage Grab() {
        QApplication::processEvents();
        return form->imageView->grab().toImage();
    }
    // Whether a pixel of the cell of column c, line r is near this colour (text is smoothed).
    bool CellHas(const QImage& img, int c, int r, QColor colour) {
        CEdit& p = form->Page();
        int x0 = p.ColumnToX(c), y0 = p.LineToY(r);
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 8; ++x) {
                QColor px = img.pixelColor(x, y);
                if (std::abs(px.red() - colour.red()) <= 40 && std::abs(px.green() - colour.green()) <= 40 &&
                    std::abs(px.blue() - colour.blue()) <= 40)
                    return true;
            }
        return false;
    }
};

}  // namespace

TEST_F(EditorFixture, TypedForthIsColouredAndTheCaretBlinks) {
    ClickEditor();
    ASSERT_EQ(Focus(), form->Panel13);
    EXPECT_TRUE(form->PageFocused());
    Type(": SQUARE DUP * ;");
    Key(Qt::Key_Return);
    Type("5 SQUARE \\\\ done");
    Key(Qt::Key_Return);
    Type("( note ) IF");
    EXPECT_EQ(Line(0), ": SQUARE DUP * ;");
    EXPECT_EQ(Line(1), "5 SQUARE \\\\ done");
    EXPECT_EQ(Line(2), "( note ) IF");
    EXPECT_EQ(form->Page().CaretColumn(), 11);
    EXPECT_EQ(form->Page().CaretLine(), 2);
    EXPECT_FALSE(form->IsSaved());

    ASSERT_TRUE(form->Page().CaretShown());  // every key shows the caret; the timer blinks it
    QImage img = Grab();
    img.save(QString(TVR_BUILD_DIR) + "/editor_typed.png");
    form->grab().save(QString(TVR_BUILD_DIR) + "/editor_window.png");
    const QColor black(0, 0, 0), blue(0, 0, 255), red(255, 0, 0), silver(192, 192, 192), green(0, 128, 0);
    EXPECT_TRUE(CellHas(img, 9, 0, black));    // DUP: a primitive
    EXPECT_TRUE(CellHas(img, 2, 0, green));    // SQUARE: not compiled yet
    EXPECT_TRUE(CellHas(img, 0, 1, blue));     // 5: a number
    EXPECT_TRUE(CellHas(img, 12, 1, red));     // after the double backslash
    EXPECT_TRUE(CellHas(img, 2, 2, silver));   // the comment
    // The caret: a black bar at the left edge of the cell after "IF".
    int cx = form->Page().ColumnToX(11), cy = form->Page().LineToY(2);
    EXPECT_EQ(img.pixelColor(cx, cy + 5), black);
    EXPECT_EQ(img.pixelColor(cx - 1, cy + 5), black);
    form->Timer1Timer();
    EXPECT_NE(Grab().pixelColor(cx, cy + 5), black);
}

TEST_F(EditorFixture, StatusStripShowsPositionAndMode) {
    ClickEditor();
    Type("abc");
    const int h = form->image.Height();
    auto stripHasInk = [&](int x0, int x1) {
        QImage img = Grab();
        int ink = 0;
        for (int y = h - 14; y < h - 2; ++y)  // below the frame's top line
            for (int x = x0; x < x1; ++x)
                if (img.pixelColor(x, y).lightness() < 100) ++ink;
        return ink;
    };
    EXPECT_GT(stripHasInk(2, 40), 0);   // "4:1"
    int insert = stripHasInk(50, 110);
    EXPECT_GT(insert, 0);               // "Insert     "
    Key(Qt::Key_Insert);
    EXPECT_FALSE(form->Page().InsertMode());
    EXPECT_NE(stripHasInk(50, 110), insert);  // "Overwrite"
    Grab().save(QString(TVR_BUILD_DIR) + "/editor_status.png");
}

TEST_F(EditorFixture, ShortCutKeysSelectionAndClipboard) {
    ClickEditor();
    Type("0123456789");
    form->SetSaved(true);
    Key(Qt::Key_Home);
    Key(Qt::Key_Right);
    EXPECT_TRUE(form->IsSaved());  // caret movement does not mark the project modified
    // Shift held with the arrows extends the selection (the arrow never reaches key-down).
    QTest::keyPress(Focus(), Qt::Key_Shift);
    Raw(Qt::Key_Right, Qt::ShiftModifier);
    Raw(Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyRelease(Focus(), Qt::Key_Shift);
    EXPECT_TRUE(form->Page().SelectionActive());
    QImage sel = Grab();
    // The selection's colour behind "12" (the bottom row of a cell is below the glyphs), white
    // glyphs on it.
    auto below = [&](int c) { return sel.pixelColor(form->Page().ColumnToX(c) + 3, 15); };
    EXPECT_EQ(below(1), QColor(0, 0, 255));
    EXPECT_EQ(below(2), QColor(0, 0, 255));
    EXPECT_EQ(below(3), QColor(255, 255, 255));
    EXPECT_EQ(below(0), QColor(255, 255, 255));
    EXPECT_TRUE(CellHas(sel, 2, 0, QColor(255, 255, 255)));
    sel.save(QString(TVR_BUILD_DIR) + "/editor_selection.png");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "12");
    EXPECT_FALSE(form->IsSaved());  // Ctrl+C marks it, though nothing changed
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Line(0), "03456789");
    Key(Qt::Key_End);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Line(0), "0345678912");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Line(0), "03456789");
    Key(Qt::Key_Home);
    form->SetSaved(true);
    Key(Qt::Key_Insert);
    Key(Qt::Key_Insert);
    EXPECT_TRUE(form->IsSaved());
    Key(Qt::Key_Delete);  // Tab and Delete come through the short-cut event and mark it
    EXPECT_FALSE(form->IsSaved());
    form->SetSaved(true);
    Key(Qt::Key_Tab);
    EXPECT_FALSE(form->IsSaved());
    EXPECT_EQ(Line(0), "        3456789");
    EXPECT_EQ(Focus(), form->Panel13);  // Tab stays in the editor
    // Text from another program, with CR LF breaks and Cyrillic letters.
    QApplication::clipboard()->setText(QString::fromUtf8("ПРИВЕТ\r\nDUP"));
    Key(Qt::Key_Home);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Line(0), "ПРИВЕТ"_cp);
    EXPECT_EQ(Line(1), "DUP        3456789");
    Raw(0, Qt::NoModifier, QString::fromUtf8("ё"));
    EXPECT_EQ(Line(1), "ёDUP        3456789"_cp);
}

// Alt with a letter is a menu key and types nothing, whichever layout is on; Ctrl+Alt, as some
// keyboards send AltGr, types its character.
TEST_F(EditorFixture, AltWithALetterTypesNothing) {
    ClickEditor();
    Type("ab");
    form->SetSaved(true);
    Raw(Qt::Key_F, Qt::AltModifier, "f");
    Raw(Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier, "X");
    EXPECT_EQ(Line(0), "ab");
    EXPECT_EQ(form->Page().CaretColumn(), 2);
    EXPECT_TRUE(form->IsSaved());
    Raw(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, QString::fromUtf8("€"));
    EXPECT_EQ(Line(0), "ab\x88");
    EXPECT_FALSE(form->IsSaved());
    // The menu key of "&Файл" goes to the menu bar, as it did.
    Raw(Qt::Key(0x0424), Qt::AltModifier, QString::fromUtf8("ф"));
    EXPECT_EQ(Line(0), "ab\x88");
    EXPECT_EQ(Focus(), static_cast<QWidget*>(form->menuBar()));
}

TEST_F(EditorFixture, MouseWheelAndScrollBars) {
    ClickEditor();
    for (int i = 0; i < 120; ++i) Key(Qt::Key_Return);
    EXPECT_EQ(form->Page().CaretLine(), 120);
    EXPECT_EQ(form->ScrollBarY.Max(), 120);
    const int first = form->Page().FirstLine();
    EXPECT_GT(first, 0);
    // A click puts the caret under the mouse; a drag selects.
    QTest::mousePress(form->imageView, Qt::LeftButton, Qt::NoModifier, QPoint(1 + 9 * 3 + 2, 16 * 2 + 3));
    EXPECT_EQ(form->Page().CaretColumn(), 3);
    EXPECT_EQ(form->Page().CaretLine(), first + 2);
    QTest::mouseMove(form->imageView, QPoint(1 + 9 * 6, 16 * 3 + 3));
    EXPECT_TRUE(form->Page().SelectionActive());
    QTest::mouseRelease(form->imageView, Qt::LeftButton, Qt::NoModifier, QPoint(1 + 9 * 6, 16 * 3 + 3));
    EXPECT_EQ(form->Page().CaretLine(), first + 3);
    // Ten wheel notches up scroll one line.
    auto wheel = [&](int delta) {
        QPointF pos(100, 100);
        QWheelEvent e(pos, form->imageView->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->imageView, &e);
    };
    for (int i = 0; i < 9; ++i) wheel(120);
    EXPECT_EQ(form->Page().FirstLine(), first);
    wheel(120);
    EXPECT_EQ(form->Page().FirstLine(), first - 1);
    // The vertical bar moves the view away from the caret, and it stays there.
    form->ScrollBarY.SetPosition(0);
    QApplication::processEvents();
    EXPECT_EQ(form->Page().FirstLine(), 0);
    form->imagePaint();
    EXPECT_EQ(form->Page().FirstLine(), 0);
    EXPECT_EQ(form->Page().CaretLine(), first + 3);
}

TEST_F(EditorFixture, PageListAddRemoveSwitchAndRename) {
    ClickEditor();
    Type("page A");
    form->StringGridEdits.SetCell(0, 0, "A");
    form->SetSaved(true);
    // Add before the selected row 0: the new empty page is current.
    QTest::mouseClick(form->ButAddPage, Qt::LeftButton);
    EXPECT_FALSE(form->IsSaved());
    ASSERT_EQ(form->Project.pages.size(), 2u);
    EXPECT_EQ(form->CurrentPage, 0);
    EXPECT_EQ(form->StringGridEdits.RowCount(), 2);
    EXPECT_EQ(form->StringGridEdits.Cell(0, 0), "");
    EXPECT_EQ(form->StringGridEdits.Cell(0, 1), "A");
    EXPECT_EQ(Line(0), "");
    EXPECT_FALSE(form->Project.pages[1].IsFocused());
    ClickEditor();
    Type("page B");
    form->StringGridEdits.SetCell(0, 0, "B");
    // Switching pages shows each page's own text.
    form->SetSaved(true);
    form->StringGridEdits.Select(0, 1);
    EXPECT_EQ(form->CurrentPage, 1);
    EXPECT_EQ(Line(0), "page A");
    EXPECT_TRUE(form->IsSaved());  // switching does not mark the project modified
    form->StringGridEdits.Select(0, 0);
    EXPECT_EQ(Line(0), "page B");
    // A third page at the end, then remove the current last page: the one before is current.
    form->StringGridEdits.Select(0, 1);
    form->ButAddPageClick();
    form->StringGridEdits.Select(0, 2);
    ASSERT_EQ(form->Project.pages.size(), 3u);
    EXPECT_EQ(form->StringGridEdits.Cell(0, 2), "A");
    QTest::mouseClick(form->BuSubPage, Qt::LeftButton);
    ASSERT_EQ(form->Project.pages.size(), 2u);
    EXPECT_EQ(form->CurrentPage, 1);
    EXPECT_EQ(form->StringGridEdits.Row(), 1);
    EXPECT_EQ(form->StringGridEdits.RowCount(), 2);
    EXPECT_EQ(form->StringGridEdits.Cell(0, 0), "B");
    EXPECT_EQ(Line(0), "");
    // Remove page 0: the former page 1 takes its place and is current.
    form->StringGridEdits.Select(0, 0);
    form->BuSubPageClick();
    ASSERT_EQ(form->Project.pages.size(), 1u);
    EXPECT_EQ(form->CurrentPage, 0);
    EXPECT_EQ(form->StringGridEdits.Cell(0, 0), "");
    form->BuSubPageClick();  // never below one page
    EXPECT_EQ(form->Project.pages.size(), 1u);

    // A double click on the list lets the user rename the page.
    form->SetSaved(true);
    QRect cell = form->StringGridEditsView->CellRect(0, 0);
    QTest::mouseDClick(form->StringGridEditsView->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_TRUE(form->StringGridEdits.Editing());
    EXPECT_FALSE(form->IsSaved());
    ASSERT_TRUE(form->StringGridEditsView->EditorOpen());
    QTest::keyClicks(form->StringGridEditsView->Editor(), "main");
    EXPECT_EQ(form->StringGridEdits.Cell(0, 0), "main");
    // Arrow keys in the page list move in the grid, not in the editor.
    form->StringGridEditsView->HideEditor();
    form->StringGridEditsView->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(form->PageFocused());
    int caret = form->Page().CaretColumn();
    QTest::keyClick(form->StringGridEditsView, Qt::Key_Left);
    EXPECT_EQ(form->Page().CaretColumn(), caret);
}

// Text in cells is drawn in one go per run; its pixels are those of each character drawn as a
// text of its own at its cell, for every character of the code page in each of the editor's
// looks (and underlined), on the background and on the selection's colour.
TEST(ImageCanvasCells, RunsDrawEachCharacterAsItsOwnTextDoes) {
    std::string all;  // every character, with blanks and a control code among them
    for (int b = 33; b < 256; ++b) {
        all += static_cast<char>(b);
        if (b % 29 == 0) all += b % 2 ? "  " : "\t";
    }
    std::vector<ui::Font> fonts;
    for (std::size_t k = 1; k < TextStyles.size(); ++k) {
        ui::Font f;
        f.name = editor::kTextFont;
        f.SetSize(editor::kFontSize);
        f.color = TextStyles[k].color;
        f.style = TextStyles[k].styles;
        fonts.push_back(f);
    }
    fonts.push_back(fonts[0]);
    fonts.back().style = ui::fsUnderline | ui::fsItalic;
    const int rowsPerFont = static_cast<int>(all.size() + 119) / 120;
    const int h = static_cast<int>(fonts.size()) * rowsPerFont * editor::kLineHeight;
    QImage runs(120 * editor::kCellWidth + 10, h, QImage::Format_RGB32), chars = runs;
    ui::widgets::ImageCanvas byRun(&runs), byChar(&chars);
    int y = 0;
    {
    ui::CanvasBatch batch(byRun);  // the editor's page draws in one batch
    for (const ui::Font& f : fonts) {
        const bool selected = f.color == ui::clWhite;
        for (ui::Canvas* c : {static_cast<ui::Canvas*>(&byRun), static_cast<ui::Canvas*>(&byChar)}) {
            c->brush.style = ui::BrushStyle::Solid;
            c->brush.color = selected ? editor::kSelection : editor::kBackground;
            c->FillRect({0, y, runs.width(), y + rowsPerFont * editor::kLineHeight});
            c->font = f;
        }
        for (int r = 0; r < rowsPerFont; ++r) {
            const std::string_view row = std::string_view(all).substr(static_cast<std::size_t>(r) * 120, 120);
            byRun.TextOutCells(1, y, row, editor::kCellWidth);
            byChar.brush.style = ui::BrushStyle::Clear;
            for (std::size_t i = 0; i < row.size(); ++i)
                if (static_cast<unsigned char>(row[i]) > ' ')
                    byChar.TextOut(1 + static_cast<int>(i) * editor::kCellWidth, y, row.substr(i, 1));
            y += editor::kLineHeight;
        }
    }
    }
    int differ = 0, firstX = -1, firstY = -1;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < runs.width(); ++px)
            if (runs.pixel(px, py) != chars.pixel(px, py) && differ++ == 0) {
                firstX = px;
                firstY = py;
            }
    if (differ) {
        runs.save(QString(TVR_BUILD_DIR) + "/cells_runs.png");
        chars.save(QString(TVR_BUILD_DIR) + "/cells_chars.png");
    }
    EXPECT_EQ(differ, 0) << "first at " << firstX << "," << firstY;
}

// A dense page of long lines in every look: a blank typed between two words moves the rest of
// the line one cell right, pixel for pixel, and leaves the cells before it as they were; the
// other lines do not change.
TEST_F(EditorFixture, ADensePageMovesByWholeCells) {
    form->resize(2200, 1200);
    QApplication::processEvents();
    ClickEditor();
    static const char* pieces[] = {"cnt @", "1 +", "DUP", "<", "IF", "square", "ELSE", "-7", "THEN", "( step )",
                                   "0x1F AND", "SWAP", ",", "BEGIN", "12345", ";", ": twice", "{", "}", ".",
                                   "ПРИВЕТ", "Ёж", "W@m"};
    std::string all;
    for (int i = 0; i < 40; ++i) {
        std::string line = i % 5 == 0 ? "" : "  ";
        for (int k = i; line.size() < 175; ++k) line += std::string(pieces[k % std::size(pieces)]) + ' ';
        line += i % 2 ? "\\ note" : "\\\\ red";
        all += line + "\n";
    }
    QApplication::clipboard()->setText(QString::fromUtf8(all.c_str()));
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_GE(form->Page().LineCount(), 40);
    const int row = 7;
    const std::string line = form->Page().GetLine(row).GetText();
    // Before the first blank after column 60: the blank goes between two words.
    const int col = static_cast<int>(line.find(' ', 60));
    form->Page().SetCaret(col, row);
    form->Page().Paint();
    const QImage before = Grab();
    before.save(QString(TVR_BUILD_DIR) + "/editor_dense.png");
    Type(" ");
    ASSERT_EQ(form->Page().GetLine(row).GetText().substr(static_cast<std::size_t>(col) + 1, 100),
              line.substr(static_cast<std::size_t>(col), 100));
    form->Timer1Timer();  // the caret hidden
    const QImage after = Grab();
    CEdit& p = form->Page();
    const int y0 = p.LineToY(row), x0 = p.ColumnToX(col) + editor::kCellWidth, w = form->image.Width();
    const int last = p.ColumnToX(static_cast<int>(line.find_last_not_of(' ')) + 1);
    ASSERT_LT(last + editor::kCellWidth, w);
    int moved = 0, kept = 0, others = 0;
    for (int y = 0; y < p.LineToY(40); ++y)
        for (int x = 0; x < w; ++x) {
            if (y < y0 || y >= y0 + editor::kLineHeight)
                others += after.pixel(x, y) != before.pixel(x, y);
            else if (x < p.ColumnToX(col) - 1)
                kept += after.pixel(x, y) != before.pixel(x, y);
            else if (x >= x0 && x < last + editor::kCellWidth)
                moved += after.pixel(x, y) != before.pixel(x - editor::kCellWidth, y);
        }
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(others, 0);
    after.save(QString(TVR_BUILD_DIR) + "/editor_dense_typed.png");
}

// A paint draws again only the rows that look otherwise; after any key, caret blink, click or
// selection the page shows what a paint of every row shows.
TEST_F(EditorFixture, RowsLeftAsTheyWereMatchAFullPaint) {
    form->resize(1400, 800);
    QApplication::processEvents();
    ClickEditor();
    std::string all;
    for (int i = 0; i < 60; ++i) {
        all += i % 7 == 3 ? "( open comment over lines " : "";
        all += ": w" + std::to_string(i) + " DUP 12 + SWAP 0x1F AND IF -3 ELSE Ёж THEN ; \\ rest " + std::to_string(i);
        all += i % 7 == 5 ? " ) closed DROP\n" : "\n";
    }
    QApplication::clipboard()->setText(QString::fromUtf8(all.c_str()));
    Key(Qt::Key_V, Qt::ControlModifier);
    CEdit& p = form->Page();
    p.SetCaret(10, 5);
    p.Paint();
    const QImage& shown = form->imageView->Image();
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        // The caret hidden and its rows drawn again, as the next paint leaves them.
        if (p.CaretShown()) form->Timer1Timer();
        ASSERT_FALSE(p.CaretShown());
        p.Paint();
        const QImage partial = shown.copy();
        // Something else drew on the canvas: the next paint draws every row.
        ui::Canvas& cv = *form->image.GetCanvas();
        cv.brush.color = ui::clRed;
        cv.FillRect({0, 0, 1, 1});
        p.Paint();
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) differ += partial.pixel(x, y) != shown.pixel(x, y);
        EXPECT_EQ(differ, 0);
    };
    check("at the start");
    Type("x");
    check("a character typed");
    form->Timer1Timer();
    form->Timer1Timer();
    check("the caret blinked");
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Type("(");
    check("a comment opened");
    Key(Qt::Key_Backspace);
    check("and taken back");
    QTest::keyPress(Focus(), Qt::Key_Shift);
    for (int i = 0; i < 3; ++i) Raw(Qt::Key_Down, Qt::ShiftModifier);
    for (int i = 0; i < 4; ++i) Raw(Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyRelease(Focus(), Qt::Key_Shift);
    check("a selection over lines");
    Type("y");
    check("typed over the selection");
    Key(Qt::Key_Return);
    check("a line split");
    Key(Qt::Key_Z, Qt::ControlModifier);
    check("undone");
    Key(Qt::Key_Delete);
    check("a character deleted");
    Key(Qt::Key_PageDown);
    check("a page down");
    Key(Qt::Key_End);
    check("the view scrolled to the line's end");
    QTest::mouseClick(form->imageView, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    check("a click");
    Key(Qt::Key_Insert);
    Type("zz");
    check("overwritten");
}

// After every F9 the page shows the colours of the dictionary the compile left, without a
// click or a scroll: a second project's own words turn from "found nowhere" to black.
TEST(EditorAfterF9, ThePageShowsTheColoursOfTheLastCompile) {
    tvrtest::MainWindow window;
    TMainForm& f = *window.form;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto f9 = [&] {
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        QTest::keyClick(&f, Qt::Key_F9);
        QApplication::processEvents();
        ASSERT_FALSE(f.EditError.All().empty());
        EXPECT_EQ(f.EditError.All().back(), "Отладка ждёт умелого руководства..."_cp);
    };
    // Whether the cell of column c, line r shows a pixel near this colour.
    auto cellHas = [&](const QImage& img, int c, int r, QColor colour) {
        for (int y = f.Page().LineToY(r); y < f.Page().LineToY(r) + 16; ++y)
            for (int x = f.Page().ColumnToX(c); x < f.Page().ColumnToX(c) + 8; ++x) {
                const QColor px = img.pixelColor(x, y);
                if (std::abs(px.red() - colour.red()) <= 40 && std::abs(px.green() - colour.green()) <= 40 &&
                    std::abs(px.blue() - colour.blue()) <= 40)
                    return true;
            }
        return false;
    };
    const QColor green(0, 128, 0), black(0, 0, 0);
    window.Open(std::string(TVR_TESTS_DIR) + "/corpus/control_loops.tvr");
    f9();
    // ": inner 3 0 DO s @ ..." on line 0, ": outer 2 0 DO inner ..." on line 1.
    window.Open(std::string(TVR_TESTS_DIR) + "/corpus/control_nested.tvr");
    QApplication::processEvents();
    QImage before = f.imageView->grab().toImage();
    EXPECT_TRUE(cellHas(before, 2, 0, green));  // "inner": not known to the last compile
    f9();
    QImage after = f.imageView->grab().toImage();
    after.save(QString(TVR_BUILD_DIR) + "/editor_after_second_f9.png");
    f.grab().save(QString(TVR_BUILD_DIR) + "/window_after_second_f9.png");
    for (int c : {2, 3, 4, 5, 6}) EXPECT_FALSE(cellHas(after, c, 0, green)) << c;  // "inner"
    EXPECT_TRUE(cellHas(after, 2, 0, black));
    EXPECT_TRUE(cellHas(after, 15, 0, black));   // the cell "s"
    EXPECT_FALSE(cellHas(after, 15, 0, green));
    EXPECT_FALSE(cellHas(after, 16, 1, green));  // "inner" called in "outer"
}
