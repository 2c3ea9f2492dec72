// The small forms (About boxes, Run form, print form), the help commands and the user VHDL
// modules dialog, driven through their handlers and a modal runner instead of exec().
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "coprocessors/SoprochForm.h"
#include "peripherals/DivForm.h"
#include "peripherals/InputForm.h"
#include "peripherals/PeripheryForm.h"
#include "peripherals/PortsForm.h"
#include "shell/AboutBox.h"
#include "shell/Cmoduls.h"
#include "shell/MainForm.h"
#include "shell/ModulForm.h"
#include "shell/OptionsProcForm.h"
#include "shell/PrintForm.h"
#include "shell/RunForm.h"
#include "base/Tables.h"
#include "support/ModalScript.h"
#include "support/ProjectBuilder.h"
#include "support/QtText.h"
#include "support/ResetModels.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/MemoView.h"
#include "ui/widgets/Text.h"

// The module record's "signals" field shares its name with a Qt keyword macro.
#undef signals

namespace {

using tvrtest::ModalScript;

using Strings = std::vector<std::string>;
using tvrtest::U8;

// Reads from row 0, so the header text comes first and data row r sits at index r. The lists
// compared with it below therefore begin with the header.
Strings Column(const ui::Grid& g, int col) {
    Strings out;
    for (int r = 0; r < g.RowCount(); ++r) out.push_back(g.Cell(col, r));
    return out;
}

}  // namespace

// The forms are built without a parent and never run, so these checks cover only what their
// constructors set up.
TEST(SmallForms, AboutBoxesAndRunFormAsLaidOut) {
    TAboutBox about;
    EXPECT_EQ(U8(about.windowTitle()), "Это");
    EXPECT_EQ(U8(about.OKButton->text()), "Скорее конструировать!");
    EXPECT_TRUE(about.OKButton->isDefault());
    EXPECT_EQ(U8(about.Version->text()), "Версия вторая");
    // The two labels are joined with nothing between them, which is why the expected text has no
    // space after "Virtex-2P,".
    EXPECT_EQ(U8(about.Chips->text() + about.Chips1->text()), "Vertex-E, Vertex-2, Virtex-2P,Spartan 2, Spartan 3");

    TAboutBox1 about1;
    EXPECT_EQ(U8(about1.windowTitle()), "Что это такое (кратко)");
    EXPECT_EQ(U8(about1.OKButton->text()), "Да всё понятно.");
    EXPECT_EQ(about1.size(), QSize(706, 401));
    EXPECT_TRUE(about1.Memo1->isReadOnly());
    EXPECT_EQ(about1.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The description names the primitive words and the control structures.
    for (const char* word : {"DUP", "R@", "0<", "+LOOP", "WHILE", "REPEAT"})
        EXPECT_TRUE(about1.Memo1->toPlainText().contains(word)) << word;

    TRunForm run;
    EXPECT_EQ(U8(run.windowTitle()), "Идёт ком пиляция...");
    // size() leaves out the frame, so the window is little more than its title bar. It has no
    // close button and is not modal.
    EXPECT_EQ(run.size(), QSize(148, 2));
    EXPECT_FALSE(run.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(run.isModal());
}

// Opens every listed dialog twice through its own Execute and measures it while it is on the
// screen. The second pass checks that a dialog which has been shown and hidden once is centred
// again.
TEST(SmallForms, DialogsOpenCentredOnTheScreenTheFirstTime) {
    TMainForm form;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The main window away from the screen's centre: a dialog centred on it would show it.
    form.setGeometry(screen.left(), screen.top(), 300, 200);
    form.show();  // its frame, drawn by the same window manager, stands in for a dialog's at first
    // Execute takes these by reference or value as its data. Empty tables with the right column
    // spec are enough, since only size and place are measured.
    CTextOfGrid modules(tables::Moduls::kSpec), ports(tables::Ports::kSpec), dividers(tables::Div::kSpec),
        uarts(tables::Uarts::kSpec), timers(tables::Timers::kSpec), filters(tables::Filters::kSpec),
        delits(tables::Delits::kSpec);
    std::string clock;
    COptions options;
    struct Case {
        const char* name;
        QDialog* dialog;
        std::function<void()> open;
    };
    // The dialogs are children of the form, which deletes them when it goes out of scope at the
    // end of the test.
    auto* about = new TAboutBox(&form);
    auto* about1 = new TAboutBox1(&form);
    auto* print = new TPrintForm(&form);
    auto* moduls = new TModulForm(&form);
    auto* portsForm = new TPortsForm(&form);
    auto* divForm = new TDivForm(&form);
    auto* periphery = new TPeripheryForm(&form);
    auto* input = new TInputForm(&form);
    auto* soproch = new TSoprochForm(&form);
    auto* processor = new TOptionsProcForm(&form);
    // The Execute methods take different arguments, so each call is wrapped in a lambda of one
    // common type and the loop can treat the dialogs alike.
    const Case cases[] = {
        {"about", about, [&] { about->Execute(); }},
        {"about, larger", about1, [&] { about1->Execute(); }},
        {"print", print, [&] { print->Execute(); }},
        {"modules", moduls, [&] { moduls->Execute(modules); }},
        {"ports", portsForm, [&] { portsForm->Execute(ports); }},
        {"dividers", divForm, [&] { divForm->Execute(dividers, clock); }},
        {"UARTs and timers", periphery, [&] { periphery->Execute(uarts, timers); }},
        {"inputs", input, [&] { input->Execute(); }},
        {"coprocessors", soproch, [&] { soproch->Execute(filters, delits); }},
        {"processor", processor, [&] { processor->Execute(options); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int time = 0; time < 2; ++time) {
            QSize before, after;
            QRect frame;
            // Runs in place of the modal loop, so it has to show the dialog itself. The size is
            // read before show() and again after the events are processed, because the window
            // system may change the size or add the frame only then. The frame must be read before
            // hide().
            ModalScript script([&](QDialog& d) {
                before = d.size();
                d.show();
                QApplication::processEvents();
                after = d.size();
                frame = d.frameGeometry();
                d.hide();
                return false;
            });
            c.open();
            // Placed at the size it is shown at, the frame and all centred (the inside alone
            // would put the window half its frame's height below the centre).
            EXPECT_EQ(after, before) << time;
            // Without a frame, the centre of the window and the centre of its inside would be the
            // same point, and the checks below could not tell them apart.
            EXPECT_GT(frame.height(), after.height()) << "a frame is drawn";
            // QRect::center() rounds down. On a screen 1025 pixels wide the centre is 1024 / 2 =
            // 512, while a frame 300 wide placed at 362 ends at 661 and has its centre at 1023 / 2
            // = 511, so off.x() is -1 for a well centred window.
            const QPoint off = frame.center() - screen.center();  // a pixel of rounding each way
            EXPECT_LE(std::abs(off.x()), 1) << time;
            EXPECT_LE(std::abs(off.y()), 1) << time;
        }
    }
    form.SetSaved(true);
}

TEST(SmallForms, HelpMenuOpensTheAboutBoxesAndSaysThereIsNoHelpFile) {
    TMainForm form;
    // The menu handlers reach the boxes through these global pointers. The form owns the boxes, so
    // the pointers are set back to null at the end, before the form deletes them.
    AboutBox = new TAboutBox(&form);
    AboutBox1 = new TAboutBox1(&form);
    std::vector<QDialog*> shown;
    {
        ModalScript script([&](QDialog& d) {
            shown.push_back(&d);
            return true;
        });
        form.HelpMainClick();
        form.HelpAboutItemClick();
    }
    // The order of the addresses shows which command opens which box: HelpMainClick the larger
    // AboutBox1, then HelpAboutItemClick the AboutBox.
    EXPECT_EQ(shown, (std::vector<QDialog*>{AboutBox1, AboutBox}));

    // Collects the message boxes in the order they are asked for, so the three help commands can
    // run without anyone pressing a button.
    ui::ScriptedMessageBoxes boxes;
    form.HelpContents();
    form.HelpSearch();
    form.HelpHowToUse();
    // A fatal check, because the lines below index the list.
    ASSERT_EQ(boxes.Shown().size(), 3u);
    // The captions are held in code page 1251 and are converted before they are compared with the
    // UTF-8 literals of this source.
    EXPECT_EQ(cp1251::ToUtf8(boxes.Shown()[0].caption), "Как писать");
    EXPECT_EQ(cp1251::ToUtf8(boxes.Shown()[1].caption), "Как отлаживать");
    EXPECT_EQ(cp1251::ToUtf8(boxes.Shown()[2].caption), "Форт - это где?");
    EXPECT_EQ(boxes.Shown()[0].flags, ui::MB_OK | ui::MB_ICONINFORMATION);
    AboutBox = nullptr;
    AboutBox1 = nullptr;
}

// Changes the first page between two print commands and reads it through the open dialog, so pages
// kept from the first opening would show up as "first " twice.
TEST(SmallForms, PrintFormGetsAFreshCopyOfThePagesEachTime) {
    TMainForm form;
    PrintForm = new TPrintForm(&form);
    std::vector<std::string> seen;
    ModalScript script([&](QDialog& d) {
        // Six characters tell the pages apart: "first" has five letters, so the sixth is the blank
        // that follows it on the page, while "second" fills all six.
        if (&d == PrintForm) seen.push_back(PrintForm->GetPages().at(0).GetText().substr(0, 6));
        return false;
    });
    form.Project.pages[0] = tvrtest::MakePage("first");
    form.FilePrint();
    form.Project.pages[0] = tvrtest::MakePage("second");
    form.FilePrint();
    EXPECT_EQ(seen, (Strings{"first ", "second"}));
    // Compares addresses: unlike the pages, the RAM grid is not copied, and the print form reads
    // the main form's own grid.
    EXPECT_EQ(PrintForm->GetRamGrid(), &form.string_grid_RAM);
    EXPECT_EQ(U8(PrintForm->windowTitle()), "Печать");

    bool setup = false;
    {
        // A second runner for this block only, set while the first still exists. The flag turns
        // true only if the dialog that the setup button opens reaches this callback and is a
        // QPrintDialog, since qobject_cast gives null for other classes.
        ModalScript printer([&](QDialog& d) {
            setup = qobject_cast<QPrintDialog*>(&d) != nullptr;
            return false;
        });
        PrintForm->ButSetupClick();
    }
    EXPECT_TRUE(setup);
    PrintForm->ButPrint1Click();  // no action
    form.SetSaved(true);
    PrintForm = nullptr;
}

// ---------------------------------------------------------------- modules dialog

namespace {

// Builds a module whose texts all follow from its name, so a mix-up between modules is visible.
// Module("a", "p_a") gets the signals text "signal s_a : std_logic;" and the architecture "a_a".
// Its one port is "out" and "internal", the opposite of what a newly added port row gets.
SModul Module(const std::string& name, const std::string& port) {
    SModul m;
    m.name = CString(name);
    m.ports.AddRow({port, "8", "out", "internal"});
    m.signals = CString("signal s_" + name + " : std_logic;");
    m.architecture = CString("a_" + name);
    return m;
}

// Holds the dialog and the table of names it edits. The modules themselves are in the global
// Moduls, and the two lists run in parallel: table row i names the module at index i.
struct Moduls3 : ::testing::Test {
    TModulForm dialog;
    CTextOfGrid table{tables::Moduls::kSpec};

    // The dialog opened on modules a, b, c, the row of `row` selected, and left open: the runner
    // keeps it in exec() until the test ends it with OK or Cancel.
    void SetUp() override {
        // Moduls is global and outlives a test, so it is reset both here and in TearDown.
        tvrtest::ResetModels();
        for (const char* n : {"a", "b", "c"}) {
            Moduls.Insert(Moduls.Count(), Module(n, std::string("p_") + n));
            table.AddRow({n});
        }
    }
    void TearDown() override { tvrtest::ResetModels(); }

    // Runs the dialog with `act` done while it is shown; returns Execute's result.
    bool Run(const std::function<void()>& act) {
        // The callback runs inside Execute, after the dialog has loaded its data, so `act` sees
        // the filled grids. OkFlag tells whether `act` ended with OK or Cancel, and that answer is
        // passed on as the result of the modal run.
        ModalScript script([&](QDialog&) {
            act();
            return dialog.OkFlag();
        });
        return dialog.Execute(table);
    }
    // Row 0 of the grid is the header, so row n shows the module at index n - 1: Click(1) selects
    // "a", which is Moduls.Get(0).
    void Click(int row) { dialog.StringGridModul.Select(0, row); }
    // Gives only the name of the first port, which is enough here because each module starts with
    // one port.
    std::string Ports() const { return dialog.grid_entity.Cell(0, 1); }
    std::string Signals() const { return dialog.memo_signals.Text(); }
};

}  // namespace

TEST_F(Moduls3, SelectingStoresTheOldModuleAndShowsTheNew) {
    EXPECT_TRUE(Run([&] {
        Click(1);
        EXPECT_EQ(Ports(), "p_a");
        dialog.grid_entity.SetCell(0, 1, "edited");
        dialog.StringGridModul.SetCell(0, 1, "a2");
        // Leaving row 1 stores the edited port in module a before the grid is filled from b.
        // Without that order the edit would be lost or end up in b.
        Click(2);
        EXPECT_EQ(Ports(), "p_b");
        EXPECT_EQ(dialog.StringGridModul.Editing(), true);
        Click(0);  // the header row switches name editing off and changes nothing else
        EXPECT_EQ(dialog.StringGridModul.Editing(), false);
        // OK is pressed with the header row selected, while the port grid was last filled from b.
        // The checks below make sure that neither a nor b is overwritten in this state.
        dialog.OKBtnClick();
    }));
    EXPECT_EQ(Moduls.Get(0).name.ToAnsiString(), "a2");
    EXPECT_EQ(Moduls.Get(0).ports.GetCell(0, 0), "edited");
    EXPECT_EQ(Moduls.Get(1).ports.GetCell(0, 0), "p_b");
    // The new name has to reach both lists. The table has no header row, so its row 0 is the
    // grid's row 1.
    EXPECT_EQ(table.GetCell(0, 0), "a2");
    EXPECT_EQ(table.GetRowCount(), 3);
}

TEST_F(Moduls3, AddingInsertsAnEmptyModuleAndTheShownOneKeepsItsEdits) {
    Run([&] {
        Click(2);
        dialog.grid_entity.SetCell(0, 1, "b edited");
        dialog.memo_signals.SetText("signal b2 : std_logic;");
        // The new module goes in at the selected row: b was in row 2, so the empty one takes row 2
        // and b moves to row 3. The edits shown at this moment must be stored in b first.
        dialog.ButAddClick();
        EXPECT_EQ(Column(dialog.StringGridModul, 0), (Strings{"Имя"_cp, "a", "", "b", "c"}));
        EXPECT_EQ(dialog.StringGridModul.Row(), 2);
        EXPECT_TRUE(dialog.StringGridModul.Editing());  // the new module's name can be typed
        // The new module is shown, empty; b took its edits along to row 3.
        EXPECT_EQ(dialog.grid_entity.RowCount(), 1);
        EXPECT_EQ(Signals(), "");
        dialog.StringGridModul.SetCell(0, 2, "new");
        // An empty module has only the header row in its port grid, so a second row is made before
        // a port name can be set.
        dialog.grid_entity.SetRowCount(2);
        dialog.grid_entity.SetCell(0, 1, "p_new");
        // Stores the new module and brings back b from its shifted place, which shows that the
        // stored edits moved with the module and did not stay with the row number.
        Click(3);
        EXPECT_EQ(Ports(), "b edited");
        EXPECT_EQ(Signals(), "signal b2 : std_logic;\r\n");  // as a memo gives its text
        Click(2);
        EXPECT_EQ(Ports(), "p_new");
        dialog.OKBtnClick();
    });
    ASSERT_EQ(Moduls.Count(), 4);
    const Strings names = {"a", "new", "b", "c"}, ports = {"p_a", "p_new", "b edited", "p_c"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Moduls.Get(i).name.ToAnsiString(), names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Moduls.Get(i).ports.GetCell(0, 0), ports[static_cast<std::size_t>(i)]);
    }
    // The signals typed for b before the insertion must not leak into the new module.
    EXPECT_EQ(Moduls.Get(1).signals.ToAnsiString(), "");
}

TEST_F(Moduls3, RemovingShowsTheModuleThatTakesTheRow) {
    struct Case {
        int row;
        Strings names;  // what stays, in order
        int selected;
        const char* shown;  // the port shown afterwards
    } cases[] = {
        {3, {"a", "b"}, 2, "p_b"},  // the last row: the one before is selected and shown
        {2, {"a", "c"}, 2, "p_c"},  // the middle: the next takes the row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // SetUp appends to the table and has already run once for the fixture, so without
        // clearing, the second run would give the names a, b, c twice.
        Moduls.Clear();
        table.Clear();
        SetUp();
        Run([&] {
            Click(c.row);
            // This edit belongs to the module about to be removed and must vanish with it. If it
            // were stored after the removal, it would land in the neighbour that takes the row,
            // and the port check at the end would find it.
            dialog.grid_entity.SetCell(0, 1, "edited, then removed");
            dialog.ButSubClick();
            EXPECT_EQ(dialog.StringGridModul.Row(), c.selected);
            EXPECT_EQ(Ports(), c.shown);
            dialog.OKBtnClick();
        });
        ASSERT_EQ(Moduls.Count(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Moduls.Get(i).name.ToAnsiString(), c.names[static_cast<std::size_t>(i)]);
            EXPECT_EQ(Moduls.Get(i).ports.GetCell(0, 0), "p_" + c.names[static_cast<std::size_t>(i)]);
        }
    }
}

// The add buttons send the keys to the new row, wherever the focus was (the module list, the
// architecture text); removing the last port row flips nothing in the row that is selected then.
TEST_F(Moduls3, AddedRowsTakeTheKeysAndRemovingFlipsNothing) {
    // CellRect gives coordinates inside the viewport, so the click is sent to the viewport and not
    // to the view around it.
    auto clickCell = [](ui::widgets::GridView* v, int col, int row) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->CellRect(col, row).center());
    };
    // Sends the keys to whichever widget has the focus, without naming the expected one, so a
    // wrong focus puts the text in the wrong place. Return ends the cell's editing.
    auto type = [](const char* text) {
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    // ASSERT macros need a function that returns nothing, so this callback gives no answer of its
    // own. Execute's result comes from the OK button clicked at the end.
    ModalScript script([&](QDialog& d) {
        d.show();
        d.activateWindow();
        // Keyboard focus is given only in an active window, so nothing can be typed before this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        clickCell(dialog.StringGridModulView, 0, 1);  // module a
        // Puts the focus in the architecture text on purpose: if the add button left it there, the
        // "m" typed next would go into that text.
        QTest::mouseClick(dialog.memo_archView->viewport(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), dialog.memo_archView);
        QTest::mouseClick(dialog.ButAdd, Qt::LeftButton);
        type("m");
        EXPECT_EQ(Column(dialog.StringGridModul, 0), (Strings{"Имя"_cp, "m", "a", "b", "c"}));
        EXPECT_EQ(dialog.memo_arch.Text(), "");  // the new module's text, untouched

        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        type("clk");
        if (const char* shots = std::getenv("TVR_SHOTS"); shots && *shots) {
            QApplication::processEvents();
            d.grab().save(QString(shots) + "/modules-port-added.png");
        }
        // The keys for the port must not have gone to the module name, which had the focus before.
        EXPECT_EQ(dialog.StringGridModul.Cell(0, 1), "m");
        EXPECT_EQ(dialog.grid_entity.Cell(0, 1), "clk");

        // Two ports; the cursor on a flag cell of the last one, which is removed.
        for (int col : {2, 3}) {
            SCOPED_TRACE(col);
            QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);  // above clk
            type("q");
            clickCell(dialog.grid_entityView, col, 2);  // clk's flag flips, as a click does
            QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
            EXPECT_EQ(dialog.grid_entity.RowCount(), 2);
            EXPECT_EQ(dialog.grid_entity.Row(), 1);
            EXPECT_EQ(Column(dialog.grid_entity, col).at(1), col == 2 ? "in" : "external");
        }
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        d.hide();
    });
    EXPECT_TRUE(dialog.Execute(table));
    ASSERT_EQ(Moduls.Count(), 4);
    EXPECT_EQ(Moduls.Get(0).name.ToAnsiString(), "m");
    ASSERT_EQ(Moduls.Get(0).ports.GetRowCount(), 1);
    // Of clk and the two ports named q, only the q added in the second pass is left.
    EXPECT_EQ(Moduls.Get(0).ports.GetCell(0, 0), "q");
    EXPECT_EQ(Moduls.Get(0).ports.GetCell(0, 2), "in");
    EXPECT_EQ(Moduls.Get(0).architecture.ToAnsiString(), "");
    EXPECT_EQ(Moduls.Get(1).architecture.ToAnsiString(), "a_a");  // untouched: its bytes kept
}

TEST_F(Moduls3, CancelLeavesModulsAndTheTable) {
    // The dialog edits a working copy, and Cancel drops it together with the removal, the
    // insertion and the new name.
    EXPECT_FALSE(Run([&] {
        Click(1);
        dialog.ButSubClick();
        dialog.ButAddClick();
        dialog.StringGridModul.SetCell(0, 1, "new");
        dialog.CancelBtnClick();
    }));
    // One module removed and one added make three in the working copy too, so the count alone
    // would not show a copy written back by mistake. The name of the first module does.
    EXPECT_EQ(Moduls.Count(), 3);
    EXPECT_EQ(Moduls.Get(0).name.ToAnsiString(), "a");
    EXPECT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.GetCell(0, 0), "a");
}

// Follows the list from empty to one module and back to empty. With no module there is only the
// header row, and the number of fixed rows has to change with it.
TEST(ModulForm, AnEmptyListGrowsFromTheHeaderRow) {
    Moduls.Clear();
    TModulForm dialog;
    CTextOfGrid table(tables::Moduls::kSpec);
    ModalScript script([&](QDialog&) {
        EXPECT_EQ(dialog.StringGridModul.RowCount(), 1);
        EXPECT_EQ(dialog.StringGridModul.FixedRows(), 0);  // the header is an ordinary row now
        dialog.ButAddClick();
        EXPECT_EQ(dialog.StringGridModul.RowCount(), 2);
        EXPECT_EQ(dialog.StringGridModul.FixedRows(), 1);
        EXPECT_EQ(dialog.StringGridModul.Row(), 1);
        EXPECT_TRUE(dialog.StringGridModul.Editing());
        dialog.StringGridModul.SetCell(0, 1, "m");
        dialog.memo_signals.SetText("signal q : std_logic;");
        dialog.ButSubClick();  // the only module: an empty list, only the header row
        EXPECT_EQ(dialog.StringGridModul.RowCount(), 1);
        EXPECT_EQ(dialog.Working().Count(), 0);
        EXPECT_EQ(dialog.memo_signals.Text(), "");  // nothing of it goes into the next one
        dialog.OKBtnClick();  // row 0 selected: nothing stored
        return true;
    });
    EXPECT_TRUE(dialog.Execute(table));
    EXPECT_EQ(Moduls.Count(), 0);
    EXPECT_EQ(table.GetRowCount(), 0);
}

// Calls the port buttons on a dialog that was never run: the grid and its header are ready after
// construction.
TEST(ModulForm, PortGridCellsAndRows) {
    TModulForm dialog;
    ui::Grid& g = dialog.grid_entity;
    EXPECT_EQ(Column(g, 0).at(0), "Имя"_cp);
    EXPECT_EQ(g.Cell(3, 0), "external/internal");
    // "Разрядность" and "external/internal" are wider than their columns were drawn.
    for (int c = 0; c < tables::ModulPorts::kCols; ++c)
        EXPECT_GE(dialog.grid_entityView->ColWidth(c),
                  dialog.grid_entityView->fontMetrics().horizontalAdvance(ui::widgets::Q(g.Cell(c, 0))) + 4)
            << c;
    dialog.BitBtn1Click();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cell(1, 1), "1");
    EXPECT_EQ(g.Cell(2, 1), "in");
    EXPECT_EQ(g.Cell(3, 1), "external");
    EXPECT_EQ(g.EditMask(1, 1), "00");
    EXPECT_EQ(g.EditMask(0, 1), "");

    // Selecting a flag cell changes its value: "in" becomes "out" and "external" becomes
    // "internal", while the other values tried, an empty one and "x" among them, become "in" or
    // "external".
    struct Toggle {
        int col;
        const char* before;
        const char* after;
    } toggles[] = {{2, "in", "out"}, {2, "out", "in"}, {2, "", "in"}, {3, "external", "internal"}, {3, "x", "external"}};
    for (const Toggle& t : toggles) {
        g.SetCell(t.col, 1, t.before);
        // The flip comes with the move onto the cell. The case before may have left the cursor in
        // the same column, so it is first taken away to column 0.
        g.Select(0, 1);
        g.Select(t.col, 1);
        EXPECT_EQ(g.Cell(t.col, 1), t.after) << t.col << " " << t.before;
        EXPECT_FALSE(g.Editing());
    }
    g.Select(1, 1);
    EXPECT_TRUE(g.Editing());

    dialog.BitBtn2Click();
    EXPECT_EQ(g.RowCount(), 1);
    dialog.BitBtn2Click();  // only the header row: nothing
    EXPECT_EQ(g.RowCount(), 1);
}

TEST(ModulForm, TheFirstModuleOfAnEmptyListTakesTheNameTypedAtOnce) {
    Moduls.Clear();
    TModulForm dialog;
    CTextOfGrid table(tables::Moduls::kSpec);
    ModalScript script([&](QDialog& d) {
        // The name is typed with real key events, so the dialog must be visible and its list
        // focused before the add button's handler runs.
        d.show();
        dialog.StringGridModulView->setFocus();
        QApplication::processEvents();
        dialog.ButAddClick();
        QTest::keyClicks(QApplication::focusWidget(), "lcd");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());  // Enter ends the name, not the dialog
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        return d.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(dialog.Execute(table));
    ASSERT_EQ(Moduls.Count(), 1);
    EXPECT_EQ(Moduls.Get(0).name.ToAnsiString(), "lcd");
    EXPECT_EQ(table.GetCell(0, 0), "lcd");
    Moduls.Clear();
}

// The same dialog object serves both projects, so its grids and texts still hold the old module's
// data after the first run. The second run has to start without them.
TEST(ModulForm, ANewProjectsDialogStartsEmpty) {
    TMainForm form;
    ModulForm = new TModulForm(&form);
    Moduls.Clear();
    Moduls.Insert(0, Module("old", "p_old"));
    form.Project.modulsTable.AddRow({"old"});
    bool opened = false;
    ModalScript look([&](QDialog& d) {
        opened = &d == ModulForm;
        ModulForm->StringGridModul.Select(0, 1);  // shows the module's ports and signals
        return false;
    });
    // QAction::trigger() does nothing when the action is disabled, so `opened` also proves that
    // the menu item is enabled.
    form.ModulsItem->trigger();  // the menu item "Модули" is offered
    EXPECT_TRUE(opened);
    // The widgets keep the old port after the dialog has ended. This makes sure there really is
    // something left over for the new project to get rid of.
    ASSERT_EQ(ModulForm->grid_entity.Cell(0, 1), "p_old");

    form.FileNew();
    ModalScript add([&](QDialog&) {
        EXPECT_EQ(ModulForm->StringGridModul.RowCount(), 1);
        EXPECT_EQ(ModulForm->grid_entity.RowCount(), 1);
        EXPECT_EQ(ModulForm->memo_signals.Text(), "");
        // The module is added and accepted without typing anything, so ports or signals found in
        // it afterwards could only come from the old project.
        ModulForm->ButAddClick();
        ModulForm->OKBtnClick();
        return true;
    });
    form.ModulsItemClick();
    ASSERT_EQ(Moduls.Count(), 1);
    EXPECT_EQ(Moduls.Get(0).ports.GetRowCount(), 0);
    EXPECT_EQ(Moduls.Get(0).signals.ToAnsiString(), "");
    // Accepting the dialog has to mark the project as changed.
    EXPECT_FALSE(form.IsSaved());
    form.SetSaved(true);
    Moduls.Clear();
    ModulForm = nullptr;  // deleted with the window
}

// Pictures of the dialogs for a look by eye: the Russian file dialog, the About boxes, the print
// form and the modules dialog. Written only when TVR_SHOTS names a directory (on a real display
// server: xvfb-run with QT_QPA_PLATFORM=xcb).
TEST(SmallForms, Screenshots) {
    const char* shots = std::getenv("TVR_SHOTS");
    if (!shots || !*shots) GTEST_SKIP() << "TVR_SHOTS not set";
    std::filesystem::create_directories(shots);
    const std::filesystem::path folder = tvrtest::FreshTempDir("tvr-shots");
    // One name has a space and one is in Cyrillic, so the picture shows how the file list draws
    // them.
    for (const char* name : {"blink.tvr", "uart echo.tvr", "Проект.tvr"}) std::ofstream(folder / name) << "x";
    // The events are processed between show() and grab(), so that the layout is settled before the
    // picture is taken.
    auto save = [&](QWidget& w, const char* name) {
        w.show();
        w.raise();
        QApplication::processEvents();
        w.grab().save(QString(shots) + "/" + name);
        w.hide();
    };

    TMainForm form;
    form.resize(1200, 800);
    form.show();
    form.SaveDialog()->setDirectory(QString::fromStdString(folder.string()));
    form.SaveDialog()->selectFile(QString::fromUtf8("Без имени.tvr"));
    form.SaveDialog()->show();
    // The model exists only in Qt's own file dialog, not in a native one, so finding it also shows
    // which kind is in use.
    auto* files = form.SaveDialog()->findChild<QFileSystemModel*>();
    ASSERT_TRUE(files);
    const QModelIndex listed = files->index(QString::fromStdString(folder.string()));
    // QFileSystemModel reads a folder in the background, so the test waits up to ten seconds for
    // the three files to be listed before taking the picture.
    EXPECT_TRUE(QTest::qWaitFor([&] { return files->rowCount(listed) == 3; }, 10000));
    save(*form.SaveDialog(), "file-dialog-save-as.png");

    TAboutBox about(&form);
    ui::widgets::CentreOnScreen(about);
    save(about, "about.png");
    TAboutBox1 about1(&form);
    save(about1, "about-short.png");
    TPrintForm print(&form);
    save(print, "print.png");

    TDivForm div(&form);
    save(div, "dividers.png");
    form.PageControlRight->setCurrentWidget(form.TabPeriph);
    // The splitter shares out the width in proportion to these numbers but respects minimum sizes,
    // so 100000 to 1 leaves the right pane as narrow as it can get.
    static_cast<QSplitter*>(form.centralWidget())->setSizes({100000, 1});
    QApplication::processEvents();
    form.PageControlRight->grab().save(QString(shots) + "/main-right-pane-narrowest.png");

    Moduls.Clear();
    SModul m = Module("lcd", "data");
    m.ports.AddRow({"rs", "1", "in", "external"});
    m.architecture = CString("data <= (others => '0');");
    Moduls.Insert(0, m);
    Moduls.Insert(1, Module("uart_rx", "rx"));
    CTextOfGrid table(tables::Moduls::kSpec);
    table.AddRow({"lcd"});
    table.AddRow({"uart_rx"});
    TModulForm moduls(&form);
    {
        // The picture is taken inside the modal run because the module list is filled by Execute.
        // Selecting row 1 shows the ports and texts of "lcd".
        ModalScript script([&](QDialog&) {
            moduls.StringGridModul.Select(0, 1);
            save(moduls, "modules.png");
            return false;
        });
        moduls.Execute(table);
    }
    Moduls.Clear();
    form.SetSaved(true);
    std::filesystem::remove_all(folder);
}
