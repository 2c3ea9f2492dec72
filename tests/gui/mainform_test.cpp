/*
 * Drives the main window and the processor options dialog in-process and compares what they show,
 * store and ask with expected text. Main window tests work on a newly made form, calling its
 * handlers directly or sending mouse and key events to the RAM grid's view, then read the grid,
 * the saved flag and the message boxes recorded by a script. Dialog tests install a modal runner
 * that plays the user, so Execute returns without waiting for anyone. Text from Qt widgets is
 * compared as Unicode, while the program's own strings are compared as _cp literals.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>

#include "shell/MainForm.h"
#include "shell/OptionsProcForm.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Text.h"

using ui::widgets::Q;
using ui::widgets::SpinEdit;

namespace {
// Google Test builds a new fixture object for each test, so rows, selection and the saved flag of
// one form never reach the next test. The fixture owns the raw pointer, and the flag must be set
// before the delete.
struct MainFormFixture : ::testing::Test {
    TMainForm* form = nullptr;
    void SetUp() override { form = new TMainForm; }
    void TearDown() override {
        form->SetSaved(true);  // no close question while deleting
        delete form;
    }
    // Copies the cells into a new vector, so a result taken earlier stays as it was when the grid
    // changes. Row 0 is the caption row and data starts at row 1.
    std::vector<std::string> Row(int r) {
        std::vector<std::string> out;
        for (int c = 0; c < 5; ++c) out.push_back(form->string_grid_RAM.Cell(c, r));
        return out;
    }
    // Expects a table with only the caption row, since the final loop names rows 1 to n whatever
    // they held before. Only names differ between the rows; the other cells keep what the button
    // wrote. Column 1 is selected because merely selecting column 3 flips a type. The project
    // counts as modified afterwards, so tests that watch the saved flag reset it after this call.
    void AddRows(int n) {
        for (int i = 0; i < n; ++i) {
            form->string_grid_RAM.Select(1, form->string_grid_RAM.RowCount() - 1);
            form->ButAddRAMClick();
            // Row() is read after the click because the cursor then stands on the inserted row,
            // wherever that was.
            form->string_grid_RAM.SetCell(1, form->string_grid_RAM.Row(), "v" + std::to_string(i + 1));
        }
        // ButAddRAMClick inserts at the selection, so the rows are v1..vn in reverse: sort them.
        for (int r = 1; r <= n; ++r) form->string_grid_RAM.SetCell(1, r, "v" + std::to_string(r));
    }
};
using Strings = std::vector<std::string>;
}  // namespace

TEST_F(MainFormFixture, FreshStart) {
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Товрейн - Без имени"));
    EXPECT_EQ(form->Project.fileName, "Без имени.tvr"_cp);
    EXPECT_FALSE(form->ButSave->isEnabled());
    EXPECT_FALSE(form->FileSaveItem->isEnabled());
    EXPECT_TRUE(form->IsSaved());
    EXPECT_EQ(form->string_grid_RAM.RowCount(), 1);
    EXPECT_EQ(Row(0), (Strings{"№"_cp, "Имя"_cp, "Ячеек"_cp, "Тип"_cp, "Значение"_cp}));
    EXPECT_EQ(form->grid_debug_Text2.Cell(4, 0), "Команда процессора"_cp);
    EXPECT_EQ(form->grid_debug_ports.Cell(3, 0), "Выход"_cp);
    EXPECT_EQ(form->Splitter1->sizes().value(1), 0);  // message pane 0 pixels high
    // The form has not been shown, so isVisible() would be false for every child.
    // isVisibleTo(form) asks whether the button would appear once the form does, which tells a
    // hidden button from one merely waiting.
    EXPECT_FALSE(form->ButTakt->isVisibleTo(form));
    EXPECT_FALSE(form->ButAllCommands1->isVisibleTo(form));
    EXPECT_EQ(form->Project.ramTable.GetName(), tables::Ram::kSpec.name);
    EXPECT_EQ(form->Project.uartsTable.GetColCount(), tables::Uarts::kCols);
    EXPECT_EQ(form->Project.pageNames.GetName(), tables::PageNames::kSpec.name);

    // Joining the captions of both page controls, left ones first, checks their number, order and
    // spelling in one comparison.
    QStringList tabs;
    for (int i = 0; i < form->PageControlLeft->count(); ++i) tabs << form->PageControlLeft->tabText(i);
    for (int i = 0; i < form->PageControlRight->count(); ++i) tabs << form->PageControlRight->tabText(i);
    EXPECT_EQ(tabs.join('|'), QString::fromUtf8("FORTH|Отлаживаем|Просматриваем|VHDL|Инициализа|ОЗУ / Переферия"));
    EXPECT_EQ(form->PageControlLeft->tabPosition(), QTabWidget::East);
    EXPECT_EQ(form->ButRun->toolTip(), QString::fromUtf8("Компиляция / линковка (F9)"));
    EXPECT_EQ(form->ButAddRAM->toolTip(), QString::fromUtf8("Добавить"));
}

TEST_F(MainFormFixture, EveryPeripheryTabReadableAtTheRightPanesNarrowest) {
    form->resize(1200, 800);
    form->show();
    form->PageControlRight->setCurrentWidget(form->TabPeriph);
    // The request far exceeds the 1200 pixel window, so the splitter squeezes the right pane to
    // its minimum. The second size is 1 and not 0 because QSplitter hides a pane given 0.
    static_cast<QSplitter*>(form->centralWidget())->setSizes({100000, 1});
    // Lets the pending layout work finish; the widths and tab rectangles read below are only
    // meaningful after it.
    QApplication::processEvents();
    EXPECT_EQ(form->PageControlRight->width(), form->PageControlRight->minimumWidth());
    EXPECT_GE(form->PageControlRight->minimumWidth(), 330);
    QTabBar* bar = form->PageControlPeriph->tabBar();
    // An assertion rather than an expectation, since the next line reads the tab at index 4.
    ASSERT_EQ(bar->count(), 5);
    EXPECT_EQ(bar->tabText(4), QString::fromUtf8("Таймеры"));
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        // QRect::right() is the last pixel inside the rectangle, hence the minus 1: in a bar 330
        // pixels wide a tab may end at pixel 329 at most.
        EXPECT_LE(tab.right(), bar->width() - 1) << i;  // none behind the scroll arrows
        EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << i;
    }
}

TEST_F(MainFormFixture, MenusWithAcceleratorsShortCutsAndHints) {
    QStringList menus;
    for (QAction* a : form->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus.join('|'), QString::fromUtf8("&Файл|&Выполнить|&Параметры|&Помощь"));
    // Separators become "-", so the comparison also fixes where the groups of a menu are divided.
    auto items = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions()) out << (a->isSeparator() ? QString("-") : a->text());
        return out.join('|');
    };
    EXPECT_EQ(items(form->FileMenu),
              QString::fromUtf8("&Новый|&Открыть|&Сохранить|Сохранить &как...|-|&Печать|-|&Выход"));
    EXPECT_EQ(items(form->RunMenu), QString::fromUtf8("Компиляция и линковка"));
    EXPECT_EQ(items(form->ParamMenu), QString::fromUtf8(
                                          "Про&цессор|Делитель частоты|Порты &ввода-вывода|Пере&ферия|Сопроцессор|Модули"));
    EXPECT_EQ(items(form->HelpMenu),
              QString::fromUtf8("Что это такое (кратко)|Форт - это где?|Как писать|Как отлаживать|Как дальше|-|"
                                "Что это такое (очень кратко)"));
    // An empty QKeySequence states that the item has no short cut, so the exit item is checked for
    // having none.
    struct Key {
        QAction* item;
        QKeySequence key;
    } keys[] = {{form->FileNewItem, QKeySequence("Ctrl+N")}, {form->FileOpenItem, QKeySequence("Ctrl+O")},
                {form->FileSaveItem, QKeySequence("Ctrl+S")}, {form->FilePrintItem, QKeySequence("Ctrl+P")},
                {form->CompileLinkerItem, QKeySequence("F9")},  {form->FileExitItem, QKeySequence()}};
    for (const auto& k : keys) EXPECT_EQ(k.item->shortcut(), k.key) << k.item->text().toStdString();
    EXPECT_EQ(form->FileSaveAsItem->toolTip(), "Save current file under a new name");
    EXPECT_EQ(form->FileExitItem->toolTip(), "Exit this application");
    EXPECT_EQ(form->HelpAboutItem->toolTip(), "Show program information");
    EXPECT_EQ(form->HelpSearchItem->toolTip(), QString::fromUtf8("Как отлаживать"));
    EXPECT_TRUE(form->ModulsItem->isEnabled());
}

// With only the caption row present there is no data row to insert at, and the button still has to
// make row 1. The expected row is the full set of defaults, which the removal tests below rely on
// when they tell an untouched row from an edited one.
TEST_F(MainFormFixture, AddingToTheEmptyRamTable) {
    form->ButAddRAMClick();
    EXPECT_EQ(form->string_grid_RAM.RowCount(), 2);
    EXPECT_EQ(form->string_grid_RAM.FixedRows(), 1);
    EXPECT_EQ(Row(1), (Strings{"1", "переменная"_cp, "1", "variable", "0"}));
    EXPECT_TRUE(form->ButSave->isEnabled());
}

// The row "Добавить" adds shows whole, and so does every caption: each text, 2 pixels in from
// either side of its cell, within its column.
TEST_F(MainFormFixture, NoTextOfTheAddedRamRowIsCut) {
    form->ButAddRAMClick();
    ui::widgets::GridView* view = form->string_grid_RAMView;
    const QFontMetrics metrics = view->fontMetrics();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < tables::Ram::kCols; ++c) {
            const QString text = Q(form->string_grid_RAM.Cell(c, r));
            // The 4 is the 2 pixels on either side: a text 60 pixels wide needs a column of at
            // least 64.
            EXPECT_LE(metrics.horizontalAdvance(text) + 4, view->ColWidth(c)) << text.toStdString();
        }
    // Optional output for a look by eye: with TVR_SHOTS unset or empty nothing is shown or
    // written. The form must be shown and its events processed before the grab, and the checks
    // above do not depend on it.
    if (const char* shots = std::getenv("TVR_SHOTS"); shots && *shots) {
        form->show();
        QApplication::processEvents();
        view->grab().save(QString(shots) + "/ram-added-row.png");
    }
}

TEST_F(MainFormFixture, AddingInsertsAtTheSelectedRowAndRenumbers) {
    AddRows(3);
    // The new row takes the place of the selected one. Before the click rows 1 to 3 are v1, v2,
    // v3; with row 2 selected, v2 and v3 move to rows 3 and 4, and column 0 is numbered 1 to 4
    // again.
    form->string_grid_RAM.Select(1, 2);
    form->ButAddRAMClick();
    ASSERT_EQ(form->string_grid_RAM.RowCount(), 5);
    Strings names, numbers;
    for (int r = 1; r < 5; ++r) {
        names.push_back(form->string_grid_RAM.Cell(1, r));
        numbers.push_back(form->string_grid_RAM.Cell(0, r));
    }
    EXPECT_EQ(names, (Strings{"v1", "переменная"_cp, "v2", "v3"}));
    EXPECT_EQ(numbers, (Strings{"1", "2", "3", "4"}));
}

TEST_F(MainFormFixture, TypeCellToggles) {
    AddRows(1);
    ui::Grid& g = form->string_grid_RAM;
    form->SetSaved(true);
    // Selecting the type cell is itself the edit: the added row's "variable" becomes "const", the
    // project counts as modified and no editor is switched on.
    g.Select(3, 1);
    EXPECT_EQ(g.Cell(3, 1), "const");
    EXPECT_FALSE(g.Editing());
    EXPECT_FALSE(form->IsSaved());
    g.Select(1, 1);
    EXPECT_TRUE(g.Editing());
    EXPECT_EQ(g.Cell(3, 1), "const");
    g.Select(3, 1);
    EXPECT_EQ(g.Cell(3, 1), "variable");
    // Text that is neither type goes to "variable" at the next flip, just as "const" does. The
    // selection passes through column 2 first, so that coming back to column 3 is a real change of
    // cell.
    g.SetCell(3, 1, "something");
    g.Select(2, 1);
    g.Select(3, 1);
    EXPECT_EQ(g.Cell(3, 1), "variable");

    // Through the view: clicking the selected type cell again changes nothing.
    form->resize(1200, 800);
    form->show();
    // Clicks are aimed at cell rectangles, so the window has to be on screen with the grid's page
    // in front before any coordinates are taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->PageControlRight->setCurrentIndex(0);
    auto* view = form->string_grid_RAMView;
    ASSERT_FALSE(view->CellRect(4, 1).isEmpty());  // all five columns in sight
    // The cursor is still on this cell from the Select calls above, so neither click moves it and
    // the type stays "variable".
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(3, 1).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(3, 1).center());
    EXPECT_EQ(g.Cell(3, 1), "variable");
    // Moving to the value cell first makes the next click a new selection of the type cell, which
    // flips it to "const".
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(4, 1).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(3, 1).center());
    EXPECT_EQ(g.Cell(3, 1), "const");
}

// Clicks and arrow keys in the RAM table change nothing and leave the project saved; typing
// into a cell, and a click on the type cell, change the table.
TEST_F(MainFormFixture, RamTableMarksTheProjectOnlyWhenACellChanges) {
    AddRows(2);
    ui::Grid& g = form->string_grid_RAM;
    form->resize(1200, 800);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->PageControlRight->setCurrentIndex(0);
    auto* view = form->string_grid_RAMView;
    // Reset only after the rows are added and the window is shown, so that anything marking the
    // project from here on comes from the clicks and keys.
    form->SetSaved(true);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(1, 1).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(4, 2).center());
    // Closes an editor the clicks may have left open; the arrow keys must reach the grid and not a
    // text field.
    view->HideEditor();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Down);
    // Up and Down cancel out, from row 2 to row 1 and back. The cursor stays in column 4, away
    // from the type column, where moving alone would change a cell.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_TRUE(form->IsSaved());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(1, 1).center());
    EXPECT_TRUE(form->IsSaved());
    QTest::keyClicks(view, "x");  // typing into the selected cell
    // The typed character replaces the whole old name "v1", and the grid holds it at once, without
    // Enter.
    EXPECT_EQ(g.Cell(1, 1), "x");
    EXPECT_FALSE(form->IsSaved());
    // Cleared again so that the last check is met only by the click on the type cell and not by
    // the typing before it.
    form->SetSaved(true);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(3, 2).center());
    EXPECT_EQ(g.Cell(3, 2), "const");
    EXPECT_FALSE(form->IsSaved());
}

TEST_F(MainFormFixture, RemovingRows) {
    ui::Grid& g = form->string_grid_RAM;
    // The script lists no answers, so every question gets the default Yes; the object also records
    // the boxes for the count at the end.
    ui::ScriptedMessageBoxes yes({}, ui::IDYES);  // rows that hold what the user typed are asked about
    form->ButSubRAMClick();  // only the caption row: nothing
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_TRUE(form->IsSaved());

    AddRows(1);
    form->ButSubRAMClick();
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.Cell(1, 0), "Имя"_cp);  // the caption row stays as it was

    AddRows(3);
    g.Select(1, 1);
    form->ButSubRAMClick();
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cell(1, 1), "v2");
    EXPECT_EQ(g.Cell(1, 2), "v3");
    // The remaining rows are numbered again: v3, once number 3, now stands in row 2 as number 2.
    EXPECT_EQ(g.Cell(0, 2), "2");

    // The last row is removed while its type cell is selected: the selection moves onto row 1,
    // whose type must not change by it.
    g.Select(1, 2);
    // This flips v3's own type to "const" and leaves row 1 at "variable". A flip caused by the
    // cursor dropping onto row 1 would therefore show as "const" there.
    g.Select(3, 2);
    EXPECT_EQ(g.Cell(3, 1), "variable");
    form->ButSubRAMClick();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Cell(3, 1), "variable");
    // One question for the single row, one for v1 and one for v3. The click on the bare caption
    // row asked nothing.
    EXPECT_EQ(yes.Shown().size(), 3u);
}

// No single click throws typed text away: "Удалить" under the RAM table asks before a row that
// holds more than "Добавить" wrote into it (default "Нет"); such a row, or an empty one, is
// removed at once.
TEST_F(MainFormFixture, RemovingARamRowThatHoldsTypedTextAsksFirst) {
    ui::Grid& g = form->string_grid_RAM;
    form->ButAddRAMClick();
    form->ButAddRAMClick();
    // Only row 1 gets a text of its own; row 2 stays exactly as the button made it and serves as
    // the contrast below.
    g.SetCell(4, 1, "1 2 3 4 5 6 7 8");
    g.Select(1, 1);
    // Set before the refused removal, so the later check shows that answering No neither removes
    // the row nor marks the project.
    form->SetSaved(true);
    {
        ui::ScriptedMessageBoxes boxes({ui::IDNO});
        form->ButSubRAMClick();
        // Asserted before the box is read by index, since with no box recorded there would be no
        // element 0.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Удалить ячейку памяти 'переменная'?"_cp);
        EXPECT_EQ(ui::DefaultButton(boxes.Shown()[0].flags), ui::IDNO);
    }
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cell(4, 1), "1 2 3 4 5 6 7 8");
    EXPECT_TRUE(form->IsSaved());
    {
        ui::ScriptedMessageBoxes none;
        g.Select(1, 2);
        form->ButSubRAMClick();  // as added
        EXPECT_TRUE(none.Shown().empty());
    }
    EXPECT_EQ(g.RowCount(), 2);
    // The row left is the one with the typed value, so it still has to be asked about. With its
    // name emptied the question has nothing to quote and gives the row number instead.
    g.SetCell(1, 1, "");
    {
        ui::ScriptedMessageBoxes boxes({ui::IDYES});
        form->ButSubRAMClick();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Удалить ячейку памяти в строке 1?"_cp);
    }
    EXPECT_EQ(g.RowCount(), 1);
}

TEST_F(MainFormFixture, CloseQueryCancelKeepsTheWindowNoClosesIt) {
    form->show();
    form->SetSaved(false);
    {
        ui::ScriptedMessageBoxes boxes({ui::IDCANCEL});
        form->FileExit();
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Информация не сохранена. Сохранить?"_cp);
        EXPECT_EQ(boxes.Shown()[0].caption, "Без имени"_cp);
        EXPECT_EQ(boxes.Shown()[0].flags, unsigned(ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION));
    }
    {
        // No hides the window without deleting the form, so the same object can be shown again for
        // the next step and is still there for TearDown.
        ui::ScriptedMessageBoxes boxes({ui::IDNO});
        form->FileExit();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_FALSE(form->IsSaved());  // closed without saving
    }
    form->show();
    form->SetSaved(true);
    {
        ui::ScriptedMessageBoxes boxes;
        // Starts with the opposite of the expected answer, here and in the refusal below, so the
        // check passes only if FormCloseQuery writes the variable.
        bool can = false;
        form->FormCloseQuery(can);
        EXPECT_TRUE(can);
        EXPECT_TRUE(boxes.Shown().empty());  // nothing to save: no question
    }
    // The question's caption is the path without extension, the window's the bare name.
    form->Project.fileName = "/home/u/proj.v2/Проект.tvr"_cp;
    // The file name is assigned directly to the project, so the title has to be refreshed by hand.
    // The directory has a dot in its name on purpose: only the final ".tvr" may go, giving
    // "/home/u/proj.v2/Проект" for the question and "Проект" for the title.
    form->UpdateCaption();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Товрейн - Проект"));
    form->SetSaved(false);
    ui::ScriptedMessageBoxes boxes({ui::IDCANCEL});
    bool can = true;
    form->FormCloseQuery(can);
    EXPECT_FALSE(can);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "/home/u/proj.v2/Проект"_cp);
    form->SetSaved(true);
}

// ---------------------------------------------------------------- options dialog

namespace {
struct OptionsFixture : ::testing::Test {
    TOptionsProcForm dialog;
    ui::widgets::ModalRunner previous;
    void TearDown() override { ui::widgets::SetModalRunner(std::move(previous)); }
    // Runs the dialog with a user that sets every control and then presses a button.
    void User(bool ok) {
        // The runner is called with the dialog in place of a blocking exec(). It enters the same
        // values for OK and for Cancel, so the two outcomes differ only in what reaches the
        // record. The button's click sets the dialog's result, which is handed back as exec()
        // would.
        previous = ui::widgets::SetModalRunner([this, ok](QDialog& d) {
            EXPECT_EQ(&d, &dialog);
            dialog.Control<QComboBox>(COptions::kChip)->setCurrentIndex(2);
            dialog.Control<QCheckBox>(COptions::kSign)->setChecked(true);
            dialog.Control<SpinEdit>(COptions::kDataWidth)->SetValue(16);
            dialog.Control<SpinEdit>(COptions::kDataStackDepth)->SetValue(20);
            dialog.Control<SpinEdit>(COptions::kReturnStackDepth)->SetValue(12);
            (ok ? dialog.ButtonOk : dialog.ButtonCancel)->click();
            return d.result();
        });
    }
};
}  // namespace

TEST_F(OptionsFixture, LayoutAndRanges) {
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Параметры процессора"));
    QStringList tabs;
    for (int i = 0; i < dialog.PageControl1->count(); ++i) tabs << dialog.PageControl1->tabText(i);
    EXPECT_EQ(tabs.join('|'), QString::fromUtf8("Микросхема|Данные|Стеки"));
    // Asserted because the next line reads the entry at index 2, the last of the three.
    ASSERT_EQ(dialog.Control<QComboBox>(COptions::kChip)->count(), 3);
    EXPECT_EQ(dialog.Control<QComboBox>(COptions::kChip)->itemText(2), "Spartan 6");
    EXPECT_EQ(dialog.Control<QCheckBox>(COptions::kSign)->text(), QString::fromUtf8("знак"));
    EXPECT_EQ(dialog.ButtonCancel->text(), QString::fromUtf8("Отмена"));
    EXPECT_TRUE(dialog.ButtonOk->isDefault());
    EXPECT_EQ(dialog.Control<SpinEdit>(COptions::kDataWidth)->MinValue(), 1);
    EXPECT_EQ(dialog.Control<SpinEdit>(COptions::kDataWidth)->MaxValue(), 32);
    EXPECT_EQ(dialog.Control<SpinEdit>(COptions::kDataStackDepth)->MinValue(), 4);
    EXPECT_EQ(dialog.Control<SpinEdit>(COptions::kReturnStackDepth)->MaxValue(), 100);
}

// Passes a record through the controls and back. Values within the ranges return unchanged; the
// second half depends on the controls to limit the rest.
TEST_F(OptionsFixture, LoadAndStoreKeepValuesInRange) {
    dialog.LoadControls(COptions({{COptions::kChip, 1},
                                  {COptions::kSign, 1},
                                  {COptions::kDataWidth, 12},
                                  {COptions::kDataStackDepth, 30},
                                  {COptions::kReturnStackDepth, 40}}));
    COptions o = dialog.StoreControls();
    EXPECT_EQ(o.GetChip(), 1);
    EXPECT_EQ(o.GetSign(), 1);
    EXPECT_EQ(o.GetDataWidth(), 12);
    EXPECT_EQ(o.GetDataStackDepth(), 30);
    EXPECT_EQ(o.GetReturnStackDepth(), 40);

    // A damaged project file can hold any numbers: the dialog gives back a valid record.
    dialog.LoadControls(COptions({{COptions::kChip, 7},
                                  {COptions::kSign, 1},
                                  {COptions::kDataWidth, 99},
                                  {COptions::kDataStackDepth, 2},
                                  {COptions::kReturnStackDepth, 1000}}));
    // Each spin edit pulls its number to the nearer bound: 99 becomes 32, 2 becomes 4 and 1000
    // becomes 100. Chip 7 matches none of the entries 0 to 2, and is stored as 0.
    o = dialog.StoreControls();
    EXPECT_EQ(o.GetChip(), 0);  // no chip entry selected
    EXPECT_EQ(o.GetDataWidth(), 32);
    EXPECT_EQ(o.GetDataStackDepth(), 4);
    EXPECT_EQ(o.GetReturnStackDepth(), 100);
    // Without a selection the combo box's index is -1, which must not get into the record.
    dialog.Control<QComboBox>(COptions::kChip)->setCurrentIndex(-1);
    EXPECT_EQ(dialog.StoreControls().GetChip(), 0);
}

TEST_F(OptionsFixture, OkStoresEveryControl) {
    User(true);
    COptions o;
    // The record starts with its defaults, so the values read below can only have come through the
    // controls on OK.
    EXPECT_TRUE(dialog.Execute(o));
    EXPECT_EQ(o.GetChip(), 2);
    EXPECT_EQ(o.GetSign(), 1);
    EXPECT_EQ(o.GetDataWidth(), 16);
    EXPECT_EQ(o.GetDataStackDepth(), 20);
    EXPECT_EQ(o.GetReturnStackDepth(), 12);
}

TEST_F(OptionsFixture, CancelLeavesTheRecordAndAFreshExecuteStartsFromIt) {
    User(false);
    COptions o({{COptions::kChip, 1},
                {COptions::kDataWidth, 9},
                {COptions::kDataStackDepth, 5},
                {COptions::kReturnStackDepth, 6}});
    // The runner has changed every control by the time it presses Cancel, yet the caller's record
    // must keep 1, 9 and 6.
    EXPECT_FALSE(dialog.Execute(o));
    EXPECT_EQ(o.GetChip(), 1);
    EXPECT_EQ(o.GetDataWidth(), 9);
    EXPECT_EQ(o.GetReturnStackDepth(), 6);
    // Closing by other means leaves the flag clear as well.
    ui::widgets::SetModalRunner([this](QDialog& d) {
        dialog.Control<SpinEdit>(COptions::kDataWidth)->SetValue(3);
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(dialog.Execute(o));
    EXPECT_EQ(o.GetDataWidth(), 9);
    // Only the record is protected: the control still shows the abandoned 3, so after a refused
    // Execute the controls must not be taken for the accepted options.
    EXPECT_EQ(dialog.Control<SpinEdit>(COptions::kDataWidth)->Value(), 3);
}

TEST_F(OptionsFixture, ProcessorItemMarksModifiedOnlyOnOk) {
    // Options and OptionsProcForm are globals shared with other tests, so both are remembered here
    // and put back at the end. The checks in between are expectations and not assertions, because
    // an assertion would return early and skip the restoring.
    const COptions saved = Options;
    TMainForm form;
    TOptionsProcForm* previousDialog = OptionsProcForm;
    // The menu handler runs the dialog this global points to; aiming it at the fixture's dialog
    // lets the scripted user act on it. It must be set back before the fixture's dialog is
    // destroyed.
    OptionsProcForm = &dialog;
    User(false);
    form.ProcessorItemClick();
    EXPECT_TRUE(form.IsSaved());
    // The scripted user entered 16 before pressing Cancel, so an unchanged width shows that the
    // global options were not written.
    EXPECT_EQ(Options.GetDataWidth(), saved.GetDataWidth());
    User(true);
    form.ProcessorItemClick();
    EXPECT_FALSE(form.IsSaved());
    EXPECT_EQ(Options.GetChip(), 2);
    EXPECT_EQ(Options.GetDataStackDepth(), 20);
    Options = saved;
    OptionsProcForm = previousDialog;
    // The form is a local object destroyed on return; marking it saved keeps the close question
    // away, as in the other fixture's TearDown.
    form.SetSaved(true);
}
