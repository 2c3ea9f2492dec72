// The "FORTH" page of the real main window, offscreen: typing, keys, mouse, wheel, page list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "shell/MainForm.h"
#include "support/MainWindow.h"
#include "support/ModalScript.h"
#include "support/ProjectBuilder.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/ImageCanvas.h"
#include "ui/widgets/MemoView.h"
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
    // A key as the platform delivers it, native codes included: the short-cut override first,
    // and the key press only when nothing took the key as a short-cut.
    void Native(int key, Qt::KeyboardModifiers m, const QString& text, quint32 scanCode, quint32 virtualKey) {
        QWidget* to = Focus();
        QKeyEvent over(QEvent::ShortcutOverride, key, m, scanCode, virtualKey, 0, text);
        QApplication::sendEvent(to, &over);
        if (!over.isAccepted()) {
            QKeyEvent press(QEvent::KeyPress, key, m, scanCode, virtualKey, 0, text);
            QApplication::sendEvent(to, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, key, m, scanCode, virtualKey, 0, text);
        QApplication::sendEvent(to, &release);
    }
    // Ctrl with a key of a Russian layout that has no Latin group: the Cyrillic letter as key
    // and text, the key's own scan code (XKB) and its key symbol.
    struct RussianKey {
        int key;          // Qt::Key_Cyrillic_...
        const char* text; // what the key types, UTF-8
        quint32 scan;     // the physical key
        quint32 symbol;   // the layout's key symbol
    };
    void CtrlRussian(const RussianKey& k) {
        Native(k.key, Qt::ControlModifier, QString::fromUtf8(k.text), k.scan, k.symbol);
    }
    // Page 0 holds the text (lines at line feeds) with the caret at 3:0, focused, and the
    // project counts as saved.
    void Reset(const std::string& text) {
        form->Project.pages[0] = tvrtest::MakePage(text);
        form->Project.pages[0].Attach(&form->image, &form->ScrollBarX, &form->ScrollBarY);
        form->CurrentPage = 0;
        ClickEditor();
        form->Page().SetCaret(3, 0);
        form->SetSaved(true);
    }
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
    EXPECT_TRUE(form->IsSaved());  // a copy changes nothing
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
    // A tab goes in as the Tab key puts it; another control character keeps the whole text out.
    Key(Qt::Key_Home);
    QApplication::clipboard()->setText("1\t2");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Line(1), "1        2ёDUP        3456789"_cp);
    ui::ScriptedMessageBoxes boxes;
    QApplication::clipboard()->setText("3\f4");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Line(1), "1        2ёDUP        3456789"_cp);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Текст в буфере обмена не вставлен: в строке 1 есть управляющий знак с кодом 12."_cp);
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
    ui::ScriptedMessageBoxes yes({ui::IDYES, ui::IDYES});  // pages that hold text are asked about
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
    EXPECT_EQ(yes.Shown().size(), 2u);

    // A double click on the list lets the user rename the page.
    form->SetSaved(true);
    QRect cell = form->StringGridEditsView->CellRect(0, 0);
    QTest::mouseDClick(form->StringGridEditsView->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_TRUE(form->StringGridEdits.Editing());
    EXPECT_TRUE(form->IsSaved());  // not renamed yet
    ASSERT_TRUE(form->StringGridEditsView->EditorOpen());
    QTest::keyClicks(form->StringGridEditsView->Editor(), "main");
    EXPECT_EQ(form->StringGridEdits.Cell(0, 0), "main");
    EXPECT_FALSE(form->IsSaved());
    // Arrow keys in the page list move in the grid, not in the editor.
    form->StringGridEditsView->HideEditor();
    form->StringGridEditsView->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(form->PageFocused());
    int caret = form->Page().CaretColumn();
    QTest::keyClick(form->StringGridEditsView, Qt::Key_Left);
    EXPECT_EQ(form->Page().CaretColumn(), caret);
}

// Only a key that changes the page's text marks the project modified. Keys that move the caret,
// select, copy, switch the typing mode (the mode is not kept in the project file) or type
// nothing leave Save disabled, so closing asks nothing.
TEST_F(EditorFixture, OnlyKeysThatChangeThePageMarkTheProjectModified) {
    const std::string text = "0123456789\nabc";
    auto selectTwo = [&] {
        QTest::keyPress(Focus(), Qt::Key_Shift);
        Raw(Qt::Key_Right, Qt::ShiftModifier);
        Raw(Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyRelease(Focus(), Qt::Key_Shift);
    };
    struct Case {
        const char* name;
        std::function<void()> keys;
        bool changes;
    } cases[] = {
        {"Escape", [&] { Key(Qt::Key_Escape); }, false},
        {"arrows, Home, End, PgUp, PgDn",
         [&] {
             for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_End, Qt::Key_Home,
                               Qt::Key_PageDown, Qt::Key_PageUp})
                 Key(k);
         },
         false},
        {"Ctrl with the arrows and Home", [&] { Key(Qt::Key_Right, Qt::ControlModifier); Key(Qt::Key_Home, Qt::ControlModifier); }, false},
        {"Shift with the arrows selects", selectTwo, false},
        {"Ctrl+C copies the selection", [&] { selectTwo(); Key(Qt::Key_C, Qt::ControlModifier); }, false},
        {"Insert toggles the mode", [&] { Key(Qt::Key_Insert); }, false},
        {"Ctrl+V of an empty clipboard", [&] { QApplication::clipboard()->clear(); Key(Qt::Key_V, Qt::ControlModifier); }, false},
        {"Ctrl+X without a selection", [&] { Key(Qt::Key_X, Qt::ControlModifier); }, false},
        {"Ctrl combinations that are no editor key",
         [&] {
             for (Qt::Key k : {Qt::Key_Q, Qt::Key_B, Qt::Key_M, Qt::Key_H, Qt::Key_I, Qt::Key_1, Qt::Key_Return,
                               Qt::Key_Backspace, Qt::Key_Space})
                 Key(k, Qt::ControlModifier);
             Raw(Qt::Key_Semicolon, Qt::ControlModifier, ";");
             Raw(Qt::Key_Period, Qt::ControlModifier, ".");
         },
         false},
        {"Alt with a key", [&] { Raw(Qt::Key_Q, Qt::AltModifier, "q"); Raw(Qt::Key_1, Qt::AltModifier, "1"); }, false},
        {"Backspace at column 0", [&] { Key(Qt::Key_Home); Key(Qt::Key_Backspace); }, false},
        {"Delete at the end of the last line", [&] { Key(Qt::Key_Down); Key(Qt::Key_End); Key(Qt::Key_Delete); }, false},
        {"a character past column 198",
         [&] {
             form->Page().SetCaret(199, 1);
             Type("x");
         },
         false},
        {"Tab where eight blanks do not fit", [&] { form->Page().SetCaret(195, 1); Key(Qt::Key_Tab); }, false},
        {"a character", [&] { Type("x"); }, true},
        {"Enter", [&] { Key(Qt::Key_Return); }, true},
        {"Backspace", [&] { Key(Qt::Key_Backspace); }, true},
        {"Delete", [&] { Key(Qt::Key_Delete); }, true},
        {"Tab", [&] { Key(Qt::Key_Tab); }, true},
        {"Ctrl+X of a selection", [&] { selectTwo(); Key(Qt::Key_X, Qt::ControlModifier); }, true},
        {"Ctrl+V", [&] { QApplication::clipboard()->setText("DUP"); Key(Qt::Key_V, Qt::ControlModifier); }, true},
        {"Ctrl+Z after a change", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(text);
        if (std::string_view(c.name).starts_with("Ctrl+Z")) {
            Type("x");
            form->SetSaved(true);
        }
        const CLineList before = form->Page().Lines();
        c.keys();
        EXPECT_EQ(form->Page().Lines() == before, !c.changes);
        EXPECT_EQ(form->IsSaved(), !c.changes);
        EXPECT_EQ(form->ButSave->isEnabled(), c.changes);
    }

    // Ctrl+S again after a save: Save is disabled, and the key is no character for the page.
    const auto dir = tvrtest::FreshTempDir("tvr-editor-keys");
    Reset(text);
    Type("y");
    ASSERT_FALSE(form->IsSaved());
    {
        tvrtest::ModalScript saveAs([&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f) return false;
            f->selectFile(QString::fromStdString((dir / "keys.tvr").string()));
            return true;
        });
        Key(Qt::Key_S, Qt::ControlModifier);
    }
    ASSERT_TRUE(form->IsSaved());
    EXPECT_EQ(Line(0), "012y3456789");
    Key(Qt::Key_S, Qt::ControlModifier);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(form->IsSaved());
    EXPECT_FALSE(form->FileSaveItem->isEnabled());
    EXPECT_EQ(Line(0), "012y3456789");
    form->grab().save(QString(TVR_BUILD_DIR) + "/editor_saved_after_keys.png");
}

// A Russian layout without a Latin group gives Ctrl+C as the key "С" with the text "с": the
// editor's keys follow the key, not the letter, and a Ctrl combination that is no editor key
// types nothing. The key is known by its symbol where that is Latin, else by the key's place.
TEST_F(EditorFixture, CtrlUnderARussianLayoutFollowsTheKey) {
    struct Variant {
        const char* name;
        quint32 scan;
        quint32 symbol;
    } variants[] = {
        {"the key symbol of the Latin C", 54, 'c'},
        {"a Cyrillic key symbol and the scan code of C", 54, 0x6d3},
        {"no native codes (the layout's place of the letter)", 0, 0},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Reset("0123456789");
        form->Page().SetCaret(1, 0);
        QApplication::clipboard()->clear();
        QTest::keyPress(Focus(), Qt::Key_Shift);
        Raw(Qt::Key_Right, Qt::ShiftModifier);
        Raw(Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyRelease(Focus(), Qt::Key_Shift);
        CtrlRussian({0x421, "с", v.scan, v.symbol});
        EXPECT_EQ(QApplication::clipboard()->text(), "12");
        EXPECT_EQ(Line(0), "0123456789");
        EXPECT_TRUE(form->Page().SelectionActive());
        EXPECT_TRUE(form->IsSaved());
    }
    // Cut, paste and undo by their keys (Ч on X, М on V, Я on Z).
    CtrlRussian({0x427, "ч", 53, 0x6de});
    EXPECT_EQ(Line(0), "03456789");
    EXPECT_EQ(QApplication::clipboard()->text(), "12");
    Key(Qt::Key_End);
    CtrlRussian({0x41C, "м", 55, 0x6cd});
    EXPECT_EQ(Line(0), "0345678912");
    CtrlRussian({0x42F, "я", 52, 0x6d1});
    EXPECT_EQ(Line(0), "03456789");
    // Ctrl with a digit, ";", ".", Enter and a letter that is no editor key type nothing.
    form->SetSaved(true);
    Native(Qt::Key_1, Qt::ControlModifier, "1", 10, '1');
    Native(Qt::Key_Semicolon, Qt::ControlModifier | Qt::ShiftModifier, ";", 13, ';');
    Native(Qt::Key_Period, Qt::ControlModifier, ".", 61, '.');
    Native(Qt::Key_Return, Qt::ControlModifier, "\r", 36, 0xff0d);
    CtrlRussian({0x424, "ф", 38, 0x6c6});  // Ф on A
    CtrlRussian({0x416, "ж", 47, 0x6d6});  // Ж on ";"
    EXPECT_EQ(Line(0), "03456789");
    EXPECT_EQ(form->Page().LineCount(), 1);
    EXPECT_TRUE(form->IsSaved());
    // Without Ctrl the same keys type their letters.
    Native(0x421, Qt::NoModifier, QString::fromUtf8("с"), 54, 0x6d3);
    EXPECT_EQ(Line(0), "03456789с"_cp);
    form->grab().save(QString(TVR_BUILD_DIR) + "/editor_russian_ctrl.png");

    // Ctrl+С copies in the message pane too (a widget of its own, not the editor).
    form->EditError.Add("Обшибка в странице 1"_cp);
    form->EditErrorView->Flush();
    form->Splitter1->setSizes({400, 200});
    form->EditErrorView->setFocus();
    form->EditErrorView->selectAll();
    QApplication::processEvents();
    QApplication::clipboard()->clear();
    CtrlRussian({0x421, "с", 54, 0x6d3});
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Обшибка в странице 1"));
}

// The main menu's short-cuts under the same layout: Ctrl+N, O, S and P by their keys (Т, Щ, Ы,
// З), each once, and none types its letter into the page.
TEST_F(EditorFixture, MenuShortCutsUnderARussianLayout) {
    ClickEditor();
    Type("1 DROP");
    std::map<QAction*, int> triggered;
    for (QAction* a : {form->FileNewItem, form->FileOpenItem, form->FileSaveItem, form->FilePrintItem})
        QObject::connect(a, &QAction::triggered, form, [&triggered, a] { ++triggered[a]; });
    int dialogs = 0;
    tvrtest::ModalScript cancel([&](QDialog&) {
        ++dialogs;
        return false;
    });
    const struct {
        QAction* item;
        RussianKey key;
    } keys[] = {
        {form->FileSaveItem, {0x42B, "ы", 39, 0x6d9}},   // S: untitled, so the save dialog, cancelled
        {form->FileOpenItem, {0x429, "щ", 32, 0x6dd}},   // O: the save question first
        {form->FilePrintItem, {0x417, "з", 33, 0x6da}},  // P
        {form->FileNewItem, {0x422, "т", 57, 0x6d4}},    // N
    };
    ui::ScriptedMessageBoxes boxes({ui::IDNO, ui::IDNO});  // the save questions of Open and New
    for (const auto& k : keys) {
        SCOPED_TRACE(k.item->text().toStdString());
        CtrlRussian(k.key);
        EXPECT_EQ(triggered[k.item], 1);
    }
    // The same through the platform's own path for a key (QTest's), without native codes.
    QTest::sendKeyEvent(QTest::Click, Focus(), Qt::Key(0x417), QString::fromUtf8("з"), Qt::ControlModifier);
    EXPECT_EQ(triggered[form->FilePrintItem], 2);
    EXPECT_EQ(dialogs, 2);  // the save dialog and the open dialog
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(Line(0), "");  // New: an empty page, and no letter typed anywhere
    EXPECT_TRUE(form->IsSaved());
    // Save is disabled now: its key neither saves nor types.
    ClickEditor();
    CtrlRussian({0x42B, "ы", 39, 0x6d9});
    EXPECT_EQ(triggered[form->FileSaveItem], 1);
    EXPECT_EQ(Line(0), "");
    EXPECT_TRUE(form->IsSaved());
}

// Alt with a letter opens a menu by the key, as Ctrl follows it: under a Latin layout the key
// that carries the menu's Cyrillic letter on the Russian one (Alt+A for "&Файл"), by its place
// where the scan code tells it (AZERTY's Q there); under the Russian layout a menu named by a
// Latin letter by that letter's key; a layout's own letter first. The letter alone does the
// same on the menu bar in its keyboard mode.
TEST_F(EditorFixture, AltOpensTheMenusByTheKeyUnderEveryLayout) {
    auto open = [&]() -> QWidget* { return QApplication::activePopupWidget(); };
    // Escape closes the menu and leaves the menu bar; the editor takes the keys again.
    auto closeMenus = [&] {
        while (QWidget* p = QApplication::activePopupWidget()) p->close();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        if (Focus() == form->menuBar()) QTest::keyClick(form->menuBar(), Qt::Key_Escape);
        ClickEditor();
        ASSERT_EQ(Focus(), form->Panel13);
    };
    struct Press {
        const char* what;
        int key;
        const char* text;
        quint32 scan, symbol;
    };
    auto alt = [&](const Press& p) { Native(p.key, Qt::AltModifier, QString::fromUtf8(p.text), p.scan, p.symbol); };
    ClickEditor();
    Type("1 DROP");
    form->SetSaved(true);
    const std::string page = Line(0);
    const struct {
        Press press;
        QMenu* menu;
    } cases[] = {
        {{"Latin A", Qt::Key_A, "a", 38, 'a'}, form->FileMenu},
        {{"Latin D", Qt::Key_D, "d", 40, 'd'}, form->RunMenu},
        {{"Latin A without native codes", Qt::Key_A, "a", 0, 0}, form->FileMenu},
        {{"AZERTY's Q on the key of A", Qt::Key_Q, "q", 38, 'q'}, form->FileMenu},
        {{"Russian Ф", 0x424, "ф", 38, 0x6c6}, form->FileMenu},
        {{"Russian В", 0x412, "в", 40, 0x6d7}, form->RunMenu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press.what);
        alt(c.press);
        EXPECT_EQ(open(), static_cast<QWidget*>(c.menu));
        closeMenus();
    }
    // "&Параметры" and "&Помощь" share П, on G: each press the next of them, under both layouts.
    for (const Press& p : {Press{"Latin G", Qt::Key_G, "g", 42, 'g'}, Press{"Russian П", 0x41F, "п", 42, 0x6d0}}) {
        SCOPED_TRACE(p.what);
        std::set<QWidget*> menus;
        for (int i = 0; i < 2; ++i) {
            alt(p);
            menus.insert(open());
            closeMenus();
        }
        EXPECT_EQ(menus, (std::set<QWidget*>{form->ParamMenu, form->HelpMenu}));
    }
    // Keys that name no menu open none.
    alt({"Latin K", Qt::Key_K, "k", 45, 'k'});
    alt({"Russian Л", 0x41B, "л", 46, 0x6cc});
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(Line(0), page);  // and none typed a letter
    EXPECT_TRUE(form->IsSaved());

    // The menu bar in its keyboard mode (after Escape closed the menu opened): the letter's key.
    alt({"Latin A", Qt::Key_A, "a", 38, 'a'});
    ASSERT_EQ(open(), static_cast<QWidget*>(form->FileMenu));
    QTest::keyClick(open(), Qt::Key_Escape);
    ASSERT_EQ(open(), nullptr);
    ASSERT_EQ(Focus(), static_cast<QWidget*>(form->menuBar()));
    Native(Qt::Key_D, Qt::NoModifier, "d", 40, 'd');
    EXPECT_EQ(open(), static_cast<QWidget*>(form->RunMenu));
    closeMenus();

    // Menus named by Latin letters: A's own menu under a Latin layout (Ф's under the Russian
    // one), and X's by its key under the Russian layout.
    QMenu* ava = form->menuBar()->addMenu("&Ava");
    ava->addAction("a");
    QMenu* extra = form->menuBar()->addMenu("E&xtra");
    extra->addAction("x");
    QApplication::processEvents();
    alt({"Latin A", Qt::Key_A, "a", 38, 'a'});
    EXPECT_EQ(open(), static_cast<QWidget*>(ava));
    closeMenus();
    alt({"Russian Ф", 0x424, "ф", 38, 0x6c6});
    EXPECT_EQ(open(), static_cast<QWidget*>(form->FileMenu));
    closeMenus();
    for (const Press& p : {Press{"Latin X", Qt::Key_X, "x", 53, 'x'}, Press{"Russian Ч", 0x427, "ч", 53, 0x6de}}) {
        SCOPED_TRACE(p.what);
        alt(p);
        EXPECT_EQ(open(), static_cast<QWidget*>(extra));
        closeMenus();
    }
    // An open menu's items by the key under either layout: "&Вход" on D, "E&xit" on X; a key
    // that names no item leaves the menu open.
    QAction* in = ava->addAction("&Вход");
    QAction* exit = ava->addAction("E&xit");
    const struct {
        Press press;
        QAction* item;
    } items[] = {
        {{"Latin D", Qt::Key_D, "d", 40, 'd'}, in},
        {{"Russian В", 0x412, "в", 40, 0x6d7}, in},
        {{"Latin X", Qt::Key_X, "x", 53, 'x'}, exit},
        {{"Russian Ч", 0x427, "ч", 53, 0x6de}, exit},
        {{"Latin K", Qt::Key_K, "k", 45, 'k'}, nullptr},
    };
    for (const auto& c : items) {
        SCOPED_TRACE(c.press.what);
        alt({"Latin A", Qt::Key_A, "a", 38, 'a'});
        QWidget* menu = open();
        ASSERT_EQ(menu, static_cast<QWidget*>(ava));
        QAction* triggered = nullptr;
        QObject::connect(ava, &QMenu::triggered, [&](QAction* a) { triggered = a; });
        QKeyEvent press(QEvent::KeyPress, c.press.key, Qt::NoModifier, c.press.scan, c.press.symbol, 0,
                        QString::fromUtf8(c.press.text));
        QApplication::sendEvent(menu, &press);
        QObject::disconnect(ava, &QMenu::triggered, nullptr, nullptr);
        EXPECT_EQ(triggered, c.item);
        EXPECT_EQ(open(), c.item ? nullptr : menu);
        closeMenus();
    }
    delete ava;
    delete extra;
    EXPECT_EQ(Line(0), page);
}

// "Удалить" under the page list asks before a page that holds text is deleted with it; a page
// without text is deleted at once.
TEST_F(EditorFixture, RemovingAPageThatHoldsTextAsksFirst) {
    ClickEditor();
    Type("1 DROP");
    form->StringGridEdits.SetCell(0, 0, "main");
    form->StringGridEdits.Select(0, 0);
    QTest::mouseClick(form->ButAddPage, Qt::LeftButton);  // an empty page 0 before it
    form->StringGridEdits.Select(0, 1);
    QTest::mouseClick(form->ButAddPage, Qt::LeftButton);  // and one of blank lines, unnamed, at 1
    ClickEditor();
    Key(Qt::Key_Return);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    ASSERT_EQ(form->Project.pages.size(), 3u);
    ASSERT_EQ(form->StringGridEdits.Cell(0, 2), "main");
    form->SetSaved(true);

    // The page with text: No keeps it, and the project as it was.
    form->StringGridEdits.Select(0, 2);
    {
        ui::ScriptedMessageBoxes boxes({ui::IDNO});
        QTest::mouseClick(form->BuSubPage, Qt::LeftButton);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Удалить страницу 'main'?"_cp);
        EXPECT_EQ(boxes.Shown()[0].flags & 0xF, unsigned(ui::MB_YESNO));
        EXPECT_EQ(ui::DefaultButton(boxes.Shown()[0].flags), ui::IDNO);
    }
    EXPECT_EQ(form->Project.pages.size(), 3u);
    EXPECT_EQ(Line(0), "1 DROP");
    EXPECT_TRUE(form->IsSaved());
    form->grab().save(QString(TVR_BUILD_DIR) + "/editor_page_kept.png");
    // Pages without text (none, or blank lines only) are deleted without a question.
    for (int row : {1, 0}) {
        ui::ScriptedMessageBoxes boxes;
        form->StringGridEdits.Select(0, row);
        QTest::mouseClick(form->BuSubPage, Qt::LeftButton);
        EXPECT_TRUE(boxes.Shown().empty());
    }
    ASSERT_EQ(form->Project.pages.size(), 1u);
    EXPECT_FALSE(form->IsSaved());
    // Yes removes it; an unnamed page is named by its number.
    QTest::mouseClick(form->ButAddPage, Qt::LeftButton);
    form->StringGridEdits.Select(0, 1);
    form->StringGridEdits.SetCell(0, 1, "");
    {
        ui::ScriptedMessageBoxes boxes({ui::IDYES});
        QTest::mouseClick(form->BuSubPage, Qt::LeftButton);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Удалить страницу 2?"_cp);
    }
    ASSERT_EQ(form->Project.pages.size(), 1u);
    EXPECT_EQ(Line(0), "");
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
