// The debugger of the real main window, offscreen: prepared after a link, stepped and run from
// its buttons with the run thread behind them, its views and clock counter, and closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/Ccompiler.h"
#include "compiler/Clinker.h"
#include "system/Blocks.h"
#include "coprocessors/Cfilter.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "peripherals/Cdiv.h"
#include "peripherals/DivForm.h"
#include "peripherals/InputForm.h"
#include "base/Coptions.h"
#include "shell/MainForm.h"
#include "support/BuildFixture.h"
#include "support/PageText.h"
#include "support/QtText.h"
#include "support/TempDir.h"
#include "tests/support/ProjectBuilder.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/Text.h"

namespace {

using tvrtest::U8;

struct DebuggerFixture : ::testing::Test, tvrtest::BuildFixture {
    TMainForm* form = nullptr;
    TDivForm* div = nullptr;
    TInputForm* input = nullptr;

    void SetUp() override {
        tvrtest::ResetModels();
        Options = COptions();
        CDiv::SetDecimalSeparator('.');
        div = new TDivForm;
        DivForm = div;
        input = new TInputForm;
        InputForm = input;
        form = new TMainForm;
        form->Project.clock = "50000000";
        form->LinkedClock = 50000000;  // as F9's divider check leaves it, for the builds below
        form->resize(1100, 700);
        form->show();
        QApplication::processEvents();
        // The main window took the Linker's pane; the RAM cells come from the window's table.
        Connect();
        tables::SGrids grids = Grids();
        grids.ram = &form->string_grid_RAM;
        compiler.SetGrids(grids);
    }
    void TearDown() override {
        form->SetSaved(true);
        delete form;
        InputForm = nullptr;
        delete input;
        DivForm = nullptr;
        delete div;
        // The window gave the Linker its pane and bound the views: nothing may point there now.
        tvrtest::ResetModels();
    }

    void Variable(const std::string& name) {
        ui::Grid& g = form->string_grid_RAM;
        const int r = g.RowCount();
        g.SetRowCount(r + 1);
        g.SetCell(1, r, name);
        g.SetCell(2, r, "1");
        g.SetCell(3, r, "variable");
        g.SetCell(4, r, "0");
    }

    // Compiles and links one page as the compile command does, then prepares the debugger.
    void BuildAndStart(const std::vector<std::string>& lines) {
        const std::string text = tvrtest::PageText(lines);
        form->StopDebugging();  // as every compile does first
        ASSERT_TRUE(compiler.Compile({text})) << MessageText();
        ASSERT_TRUE(Link(Options)) << MessageText();
        form->StartDebugging();
    }

    void WaitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the debugger did not get there";
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // A step button pressed and its run waited for: the thread is suspended again.
    void Press(ui::widgets::BitButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        WaitUntil([&] { return form->DebugThread && form->DebugThread->IsSuspended(); });
    }

    std::vector<QWidget*> StepButtons() const {
        return {form->ButAllCommands1, form->ButNextWord1, form->ButNextComFort1, form->ButSetCommand1,
                form->ButStopPoint1,   form->ButDebugTo1,  form->ButInput1};
    }
    bool StepButtonsShown() const {
        for (QWidget* w : StepButtons())
            if (w->isHidden()) return false;
        return true;
    }
    bool StepButtonsHidden() const {
        for (QWidget* w : StepButtons())
            if (!w->isHidden()) return false;
        return true;
    }
    std::string Takt() const { return U8(form->ButTakt->text()); }
    // A key as the user presses it: to the control that has the focus.
    void Key(Qt::Key k) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form, k);
    }

    // The editor's pages and their names, as the user left them, on the editor's box and bars.
    void SetPages(const std::vector<std::pair<std::string, std::string>>& namedTexts) {
        form->Project.pages.clear();
        for (const auto& [name, text] : namedTexts) form->Project.pages.push_back(tvrtest::MakePage(text));
        for (CEdit& p : form->Project.pages) p.Attach(&form->image, &form->ScrollBarX, &form->ScrollBarY);
        const int n = static_cast<int>(namedTexts.size());
        form->StringGridEdits.SetRowCount(n);
        for (int r = 0; r < n; ++r) form->StringGridEdits.SetCell(0, r, namedTexts[static_cast<std::size_t>(r)].first);
        form->CurrentPage = 0;
    }

    // The debugger page shows the page and line (from 0) of the command about to run: the page
    // list selects it and the box draws that line on its band, in view; the lines next to it
    // keep the background.
    void ExpectShown(int page, int line) {
        EXPECT_EQ(form->StringGridEditsD.Row(), page);
        EXPECT_EQ(form->DebugSourcePage, page);
        EXPECT_EQ(form->DebugSourceLine, line);
        ui::Canvas& cv = *form->imaged.GetCanvas();
        const int w = form->imaged.Width(), h = form->imaged.Height();
        const int y = form->DebugSource.LineToY(line);
        ASSERT_GE(y, 0);
        ASSERT_LE(y, h - 20);  // in view
        // (Left of the markers at the right edge.)
        EXPECT_EQ(cv.GetPixel(w * 2 / 3, y + 1), TMainForm::kDebugLineColor);
        const int other = y >= 16 ? y - 15 : y + 17;
        EXPECT_EQ(cv.GetPixel(w * 2 / 3, other), ui::clWhite);
    }

    // Page 1: a word of two lines called from line 3, the store of its result on line 3.
    void BuildCallProgram() {
        Variable("x");
        BuildAndStart({": sq DUP", "  * ;", "3 sq x !", "BEGIN 1 UNTIL"});
    }
};

}  // namespace

TEST(DebuggerClock, CounterTextAtTheProcessorClock) {
    CDiv::SetDecimalSeparator('.');
    struct Case {
        std::int64_t count;
        std::int32_t clock;
        const char* text;
    } const cases[] = {
        {0, 50000000, "0 такт   0.000000000 с"},
        {3, 50000000, "3 такт   0.000000060 с"},
        {50000000, 50000000, "50000000 такт   1.000000000 с"},
        {7, 3, "7 такт   2.333333330 с"},             // nine significant digits
        {2147483647, 1, "2147483647 такт   2.14748365E+09 с"},  // more than nine integer digits
        {7, 0, "7 такт"},                              // no processor clock: no time
        // Past 32 bits (43 s of a 50 MHz chip) the counter goes on.
        {2147483648, 50000000, "2147483648 такт   42.949673000 с"},
        {1000000000000, 50000000, "1000000000000 такт   20000.000000000 с"},
        // The largest clock the field takes: a clock lasts about a nanosecond.
        {3, 999999999, "3 такт   0.000000003 с"},
        {999999999, 999999999, "999999999 такт   1.000000000 с"},
        {2147483648, 999999999, "2147483648 такт   2.147483650 с"},
    };
    for (const Case& c : cases) EXPECT_EQ(cp1251::ToUtf8(TMainForm::ClockCountText(c.count, c.clock)), c.text);
    CDiv::SetDecimalSeparator(',');
    EXPECT_EQ(cp1251::ToUtf8(TMainForm::ClockCountText(3, 50000000)), "3 такт   0,000000060 с");
    CDiv::SetDecimalSeparator(0);
}

TEST_F(DebuggerFixture, PreparedAfterALinkWithItsViewsBound) {
    BuildCallProgram();
    ASSERT_TRUE(form->DebugThread);
    EXPECT_TRUE(form->DebugThread->IsSuspended());
    EXPECT_EQ(form->ClockCount, 0);
    EXPECT_EQ(Takt(), "0 такт   0.000000000 с");
    EXPECT_TRUE(form->ButTakt->isVisibleTo(form->TabDebug));
    EXPECT_FALSE(form->ButDebugStop1->isVisibleTo(form->TabDebug));
    EXPECT_TRUE(StepButtonsShown());
    EXPECT_EQ(form->grid_debug_Text2.RowCount(), Rom.CountWords() + 1);
    EXPECT_EQ(form->grid_debug_Text2.Cell(3, 1), "3");
    EXPECT_EQ(form->grid_debug_Text2.Cell(0, 1), "ЗДЕСЬ"_cp);  // the command about to run
    EXPECT_EQ(form->grid_debug_Text2.Row(), 1);
    EXPECT_EQ(form->grid_debug_RAM.RowCount(), 4);  // x, then the literals 3 and 1
    EXPECT_EQ(form->grid_debug_RAM.Cell(1, 1), "x");
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "00");
    EXPECT_EQ(form->grid_stack_data.RowCount(), 9);
    EXPECT_EQ(form->grid_stack_return.RowCount(), 9);
    EXPECT_EQ(form->grid_debug_RAM.Cell(0, 0), "Адрес"_cp);  // the captions stay

    // Report 0 after the debugger was closed only hides the controls and resets again.
    form->StopDebugging();
    EXPECT_FALSE(form->DebugThread);
    form->DebugMessage(Debug::kReportEnded, 0);
    EXPECT_FALSE(form->ButTakt->isVisibleTo(form->TabDebug));
    EXPECT_TRUE(StepButtonsHidden());
}

// Every block with a view has its grid in the window, made with its view's columns and
// captions and shown by a widget, and bound it draws from its view; a block without one has
// none.
TEST_F(DebuggerFixture, EachViewHasItsGridOfItsColumnsAndCaptions) {
    BuildCallProgram();
    int views = 0;
    blocks::ForEachView([&](blocks::EBlock b, const blocks::SView& v) {
        ++views;
        const ui::Grid* g = form->DebugGrid(b);
        ASSERT_NE(g, nullptr) << static_cast<int>(b);
        EXPECT_NE(g->Observer(), nullptr) << static_cast<int>(b);  // on a page of the window
        EXPECT_EQ(g->ColCount(), v.cols) << static_cast<int>(b);
        ASSERT_NE(g->Source(), nullptr) << static_cast<int>(b);
        EXPECT_EQ(g->Source()->ColCount(), g->ColCount()) << static_cast<int>(b);
        ui::Grid captions(v.cols, 1, 0, 0);
        v.captions(captions);
        for (int c = 0; c < v.cols; ++c) EXPECT_EQ(g->Cell(c, 0), captions.Cell(c, 0)) << static_cast<int>(b);
    });
    EXPECT_GE(views, 8);
    int grids = 0;
    for (std::size_t b = 0; b < blocks::kBlockCount; ++b) grids += form->DebugGrid(static_cast<blocks::EBlock>(b)) ? 1 : 0;
    EXPECT_EQ(grids, views);
}

// No caption nor text of a view is cut in its column: long names of ports and cells, and the
// interrupt-enable ports the compile adds.
TEST_F(DebuggerFixture, NoTextOfAViewIsCut) {
    Port("a_rather_long_port_name", "8", true, "IRQ_a_rather_long_port_name", "12", true, false);
    Variable("a_rather_long_cell_name");
    BuildAndStart({": IRQ_a_rather_long_port_name ;", "a_rather_long_port_name @ a_rather_long_cell_name !",
                   "0 irq_en_low !", "BEGIN 1 UNTIL"});
    ASSERT_GT(form->grid_debug_ports.RowCount(), 2);
    QApplication::processEvents();
    int texts = 0;
    blocks::ForEachView([&](blocks::EBlock b, const blocks::SView&) {
        const ui::Grid* g = form->DebugGrid(b);
        auto* view = dynamic_cast<ui::widgets::GridView*>(g->Observer());
        ASSERT_NE(view, nullptr) << static_cast<int>(b);
        const QFontMetrics metrics = view->fontMetrics();
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c) {
                const std::string& t = g->Cell(c, r);
                if (t.empty()) continue;
                ++texts;
                EXPECT_GE(view->ColWidth(c), metrics.horizontalAdvance(ui::widgets::Q(t)) + 4)
                    << static_cast<int>(b) << " " << t;
            }
    });
    EXPECT_GT(texts, 40);
}

TEST_F(DebuggerFixture, StepsRefreshTheCounterAndTheViews) {
    BuildCallProgram();
    // Into the word sq called from line 3: two clocks, 3 on the data stack, the return
    // address 4 on the return stack.
    Press(form->ButNextWord1);
    EXPECT_EQ(form->ClockCount, 2);
    EXPECT_EQ(Takt(), "2 такт   0.000000040 с");
    EXPECT_EQ(form->grid_stack_data.Cell(1, 1), "03");
    EXPECT_EQ(form->grid_stack_return.Cell(1, 1), "4");
    EXPECT_EQ(form->grid_debug_Text2.Cell(0, 1), "");
    EXPECT_EQ(form->grid_debug_Text2.Cell(1, 8), "C");  // DUP, the first command of sq
    EXPECT_EQ(form->grid_debug_Text2.Cell(0, 8), "ЗДЕСЬ"_cp);
    EXPECT_EQ(form->grid_debug_Text2.Row(), 8);
    // Down to line 4: the word's result stored in x.
    Press(form->ButNextComFort1);
    Press(form->ButNextWord1);
    Press(form->ButNextWord1);
    EXPECT_EQ(form->ClockCount, 7);
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "09");
    EXPECT_EQ(form->grid_stack_data.Cell(1, 1), "00");
    EXPECT_TRUE(StepButtonsShown());
    // A step's run showed the stop button, which stays, as after a run.
    EXPECT_TRUE(form->ButDebugStop1->isVisibleTo(form->TabDebug));

    // The radix buttons: the caption names the radix the view shows.
    QTest::mouseClick(form->ButRAMSS, Qt::LeftButton);
    EXPECT_EQ(U8(form->ButRAMSS->text()), "dec");
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "9");
    QTest::mouseClick(form->ButRAMSS, Qt::LeftButton);
    EXPECT_EQ(U8(form->ButRAMSS->text()), "hex");
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "09");
    QTest::mouseClick(form->ButStackDataSS, Qt::LeftButton);
    EXPECT_EQ(U8(form->ButStackDataSS->text()), "dec");

    // Compiling again closes the debugger and prepares a new one from 0 clocks.
    BuildAndStart({": sq DUP", "  * ;", "3 sq x !", "BEGIN 1 UNTIL"});
    ASSERT_NE(form->DebugThread, nullptr);
    EXPECT_TRUE(form->DebugThread->IsSuspended());
    EXPECT_EQ(form->ClockCount, 0);
    EXPECT_EQ(Takt(), "0 такт   0.000000000 с");
    EXPECT_EQ(form->grid_stack_data.Cell(1, 1), "0");  // emptied, in the radix still chosen
}

TEST_F(DebuggerFixture, RunShowsOnlyTheStopButtonUntilItStops) {
    Variable("x");
    BuildAndStart({"5 x ! BEGIN 0 UNTIL"});  // one line: the run never stops by itself
    QTest::mouseClick(form->ButAllCommands1, Qt::LeftButton);
    EXPECT_TRUE(form->ButDebugStop1->isVisibleTo(form->TabDebug));
    EXPECT_TRUE(StepButtonsHidden());
    WaitUntil([&] { return form->ClockCount >= 20; });
    EXPECT_FALSE(form->DebugThread->IsSuspended());

    // While it runs: F8, F7 and IN do nothing; a radix chosen waits for the next redraw.
    int dialogs = 0;
    auto runner = ui::widgets::SetModalRunner([&](QDialog&) { return ++dialogs, int(QDialog::Rejected); });
    form->ButInput2Click();
    form->ButNextWord1Click();
    EXPECT_EQ(dialogs, 0);
    QTest::mouseClick(form->ButRAMSS, Qt::LeftButton);

    QTest::mouseClick(form->ButDebugStop1, Qt::LeftButton);
    EXPECT_TRUE(StepButtonsShown());
    WaitUntil([&] { return form->DebugThread->IsSuspended(); });
    EXPECT_TRUE(StepButtonsShown());
    EXPECT_TRUE(form->ButDebugStop1->isVisibleTo(form->TabDebug));  // it stays
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "5");      // in decimal now
    const int clocks = form->ClockCount;
    QApplication::processEvents();
    EXPECT_EQ(form->ClockCount, clocks);

    QTest::mouseClick(form->ButInput1, Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    ui::widgets::SetModalRunner(runner);

    // The divider dialog's check during a run leaves it going, on the dividers it was linked
    // with, and the time at the linked clock.
    QTest::mouseClick(form->ButAllCommands1, Qt::LeftButton);
    WaitUntil([&] { return form->ClockCount >= clocks + 20; });
    div->SetInputClk("1000");
    ASSERT_TRUE(div->Check());
    const std::int64_t checked = form->ClockCount;
    WaitUntil([&] { return form->ClockCount >= checked + 20; });
    EXPECT_FALSE(form->DebugThread->IsSuspended());
    form->ButDebugStop2Click();
    WaitUntil([&] { return form->DebugThread->IsSuspended(); });
    QApplication::processEvents();
    EXPECT_EQ(form->ButTakt->text(), ui::widgets::Q(TMainForm::ClockCountText(form->ClockCount, 50000000)));

    // Closing while it runs: no deadlock, the controls are hidden, the control unit is reset.
    QTest::mouseClick(form->ButAllCommands1, Qt::LeftButton);
    WaitUntil([&] { return form->ClockCount >= clocks + 40; });
    form->StopDebugging();
    EXPECT_FALSE(form->DebugThread);
    EXPECT_FALSE(form->ButTakt->isVisibleTo(form->TabDebug));
    EXPECT_FALSE(form->ButDebugStop1->isVisibleTo(form->TabDebug));
    EXPECT_TRUE(StepButtonsHidden());
    EXPECT_EQ(Yy.GetAddress(), 0u);
    QApplication::processEvents();  // late queued calls find no debugger
}

TEST_F(DebuggerFixture, NoCommandInRomClosesTheDebugger) {
    BuildCallProgram();
    Yy.SetAddress(1);  // inside the two-word command of "3"
    ui::ScriptedMessageBoxes boxes;
    QTest::mouseClick(form->ButNextComFort1, Qt::LeftButton);
    WaitUntil([&] { return form->DebugThread == nullptr; });
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].caption, "ПЗУ"_cp);
    EXPECT_EQ(boxes.Shown()[1].text, "ПЗУ не даёт новой команды. Всё..."_cp);
    EXPECT_EQ(boxes.Shown()[1].caption, "Процессор"_cp);
    EXPECT_FALSE(form->ButTakt->isVisibleTo(form->TabDebug));
    EXPECT_TRUE(StepButtonsHidden());
    EXPECT_EQ(form->grid_debug_Text2.RowCount(), Rom.CountWords() + 1);  // the views keep their contents
}

TEST_F(DebuggerFixture, TheCompileCommandPreparesItAndCompilingAgainStartsAfresh) {
    Variable("x");
    form->Project.pages[0] = tvrtest::MakePage(": sq DUP\n  * ;\n3 sq x !\nBEGIN 1 UNTIL");
    form->Project.pages[0].Attach(&form->image, &form->ScrollBarX, &form->ScrollBarY);
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);
    EXPECT_EQ(form->grid_debug_Text2.Cell(0, 1), "ЗДЕСЬ"_cp);  // kept through the listing shown anew
    Press(form->ButNextWord1);
    EXPECT_EQ(form->ClockCount, 2);

    form->CompileLinkerItemClick();  // while stopped
    ASSERT_TRUE(form->DebugThread);
    EXPECT_TRUE(form->DebugThread->IsSuspended());
    EXPECT_EQ(form->ClockCount, 0);
    EXPECT_EQ(Takt(), "0 такт   0.000000000 с");
    EXPECT_EQ(form->grid_debug_Text2.Cell(0, 1), "ЗДЕСЬ"_cp);
    EXPECT_EQ(form->grid_debug_Text2.Cell(0, 8), "");
    EXPECT_EQ(form->grid_stack_data.Cell(1, 1), "00");
    Press(form->ButNextComFort1);
    EXPECT_EQ(form->ClockCount, 2);
}

TEST_F(DebuggerFixture, Screenshots) {
    const char* shots = std::getenv("TVR_SHOTS");
    if (!shots || !*shots) GTEST_SKIP() << "TVR_SHOTS not set";
    BuildCallProgram();
    for (ui::widgets::BitButton* b : {form->ButNextWord1, form->ButNextComFort1, form->ButNextWord1, form->ButNextWord1})
        Press(b);
    form->PageControlRight->setCurrentWidget(form->TabPeriph);
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QString::fromUtf8(shots) + "/debugger.png"));
    form->PageControlLeft->setCurrentWidget(form->TabView);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QString::fromUtf8(shots) + "/debugger_listing.png"));
}

// The debugger page shows the page and line of the command about to run, read-only: the
// page list selects it, the paint box marks its line, and the editor keeps its own page.
TEST_F(DebuggerFixture, SourceViewFollowsTheStops) {
    Variable("x");
    std::string first(60, '\n');  // sq far below the top: the view must scroll to it
    first += ": sq DUP\n  * ;";
    SetPages({{"words", first}, {"main", "3 sq x !\nBEGIN 1 UNTIL"}});
    form->Project.pages[0].SetCaret(3, 5);
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    QApplication::processEvents();
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);

    const ui::Grid& list = form->StringGridEditsD;
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.Cell(0, 0), "words");
    EXPECT_EQ(list.Cell(0, 1), "main");

    auto expectShown = [&](int page, int line) { ExpectShown(page, line); };
    ASSERT_GT(form->imaged.Height(), 100);
    expectShown(1, 0);                // "3" on the main page
    Press(form->ButNextWord1);
    expectShown(0, 60);               // into sq
    Press(form->ButNextComFort1);
    expectShown(0, 61);
    Press(form->ButNextWord1);
    expectShown(1, 0);                // back at "x !"
    Press(form->ButNextWord1);
    expectShown(1, 1);

    // A resize repaints the view, not blank.
    form->imagedView->resize(form->imagedView->width() - 40, form->imagedView->height() - 30);
    QApplication::processEvents();
    expectShown(1, 1);

    const char* shots = std::getenv("TVR_SHOTS");
    if (shots && *shots) {
        form->PageControlRight->setCurrentWidget(form->TabPeriph);
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(QString::fromUtf8(shots) + "/debugger_source.png"));
    }

    // The editor's page, caret and page list stayed; a click on the debugger's list shows
    // that compiled page in the view and leaves the editor's page alone.
    EXPECT_EQ(form->CurrentPage, 0);
    EXPECT_EQ(form->Project.pages[0].CaretLine(), 5);
    EXPECT_EQ(form->Project.pages[0].CaretColumn(), 3);
    EXPECT_EQ(form->StringGridEdits.Row(), 0);
    EXPECT_TRUE(form->StringGridEditsD.Select(0, 0));
    EXPECT_EQ(form->DebugSourcePage, 0);
    EXPECT_EQ(form->DebugSource.LineCount(), 62);
    EXPECT_EQ(form->CurrentPage, 0);
    EXPECT_EQ(form->StringGridEdits.Row(), 0);
}

// Edits after the compile change neither the pages the debugger shows nor their names: the
// lines inserted above the word, the renamed page and the page added in front of both are the
// editor's; the debugger marks the line of the compiled text.
TEST_F(DebuggerFixture, SourceViewShowsTheCompiledText) {
    Variable("x");
    std::string first(60, '\n');
    first += ": sq DUP\n  * ;";
    SetPages({{"words", first}, {"main", "3 sq x !\nBEGIN 1 UNTIL"}});
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    QApplication::processEvents();
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);

    form->Project.pages[0] = tvrtest::MakePage("\n\n\n\\ a note\n" + first);
    form->Project.pages[0].Attach(&form->image, &form->ScrollBarX, &form->ScrollBarY);
    form->StringGridEdits.SetCell(0, 1, "renamed");
    form->StringGridEdits.Select(0, 0);
    form->ButAddPageClick();
    ASSERT_EQ(form->Project.pages.size(), 3u);

    Press(form->ButNextWord1);  // into sq
    ExpectShown(0, 60);
    EXPECT_EQ(form->DebugSource.GetLine(60).GetText().substr(0, 8), ": sq DUP");
    const ui::Grid& list = form->StringGridEditsD;
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.Cell(0, 0), "words");
    EXPECT_EQ(list.Cell(0, 1), "main");
    Press(form->ButNextWord1);
    Press(form->ButNextWord1);
    ExpectShown(1, 0);  // back at "x !" on the compiled main page
    EXPECT_EQ(form->DebugSource.GetLine(0).GetText().substr(0, 8), "3 sq x !");
}

// Wherever the debugger page was when the program stopped, the view puts a line it has to
// scroll to a third of the way down, so that the lines before it show; a line in view leaves
// the view where it is. At the preparation below, the page is not on screen yet.
TEST_F(DebuggerFixture, SourceViewScrollsTheSameWayAtEveryStop) {
    Variable("x");
    std::string text = ": sq DUP\n  * ;";
    text += std::string(49, '\n');
    text += "3 sq x !\nBEGIN 1 UNTIL";  // line 50
    SetPages({{"main", text}});
    form->PageControlLeft->setCurrentWidget(form->TabForth);
    QApplication::processEvents();
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    QApplication::processEvents();

    const int whole = (form->imaged.Height() - 19) / 16;
    ASSERT_GT(whole, 6);
    ASSERT_LT(whole, 50);
    ExpectShown(0, 50);
    EXPECT_EQ(form->DebugSource.FirstLine(), 50 - whole / 3);
    Press(form->ButNextWord1);  // into sq, at the top of the page
    ExpectShown(0, 0);
    EXPECT_EQ(form->DebugSource.FirstLine(), 0);
    Press(form->ButNextWord1);  // line 1: in view, no scroll
    ExpectShown(0, 1);
    EXPECT_EQ(form->DebugSource.FirstLine(), 0);
    Press(form->ButNextWord1);  // back at line 50, as at the preparation
    ExpectShown(0, 50);
    EXPECT_EQ(form->DebugSource.FirstLine(), 50 - whole / 3);
}

// New and Open empty the debugger page of the project that was, also when the debugger was
// already closed (the views of a run that ROM ended keep their contents until then).
TEST_F(DebuggerFixture, NewAndOpenEmptyTheDebuggerPage) {
    const std::string file = (tvrtest::FreshTempDir("tvr-debugger") / "other.tvr").string();
    tvrtest::ProjectBuilder b;
    b.Page("other", "1 DROP");
    ASSERT_TRUE(b.Write(file));
    struct Case {
        const char* what;
        bool closedFirst;
        std::function<void()> command;
    } const cases[] = {
        {"New", false, [&] { form->FileNew(); }},
        {"New, the debugger closed", true, [&] { form->FileNew(); }},
        {"Open, the debugger closed", true, [&] {
             auto runner = ui::widgets::SetModalRunner([&](QDialog& d) {
                 auto* f = qobject_cast<QFileDialog*>(&d);
                 if (!f) return int(QDialog::Rejected);
                 f->selectFile(QString::fromStdString(file));
                 return int(QDialog::Accepted);
             });
             form->FileOpen();
             ui::widgets::SetModalRunner(runner);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->string_grid_RAM.SetRowCount(1);
        Variable("x");
        SetPages({{"main", ": sq DUP\n  * ;\n3 sq x !\nBEGIN 1 UNTIL"}});
        form->PageControlLeft->setCurrentWidget(form->TabDebug);
        QApplication::processEvents();
        form->CompileLinkerItemClick();
        ASSERT_TRUE(form->DebugThread);
        Press(form->ButNextWord1);
        ExpectShown(0, 0);
        const int y = form->DebugSource.LineToY(0);
        if (c.closedFirst) form->StopDebugging();
        ASSERT_EQ(form->grid_debug_RAM.Cell(1, 1), "x");
        form->SetSaved(true);
        c.command();
        EXPECT_FALSE(form->DebugThread);
        // Nothing is left to debug: the project that came in shows on the editor's page.
        EXPECT_EQ(form->PageControlLeft->currentWidget(), form->TabForth);
        // The views on the right hold nothing of the project that was, as at start-up.
        for (const ui::Grid* g : {&form->grid_debug_RAM, &form->grid_debug_ports, &form->grid_debug_irq,
                                  &form->grid_debug_uarts, &form->grid_debug_timers, &form->grid_stack_data,
                                  &form->grid_stack_return})
            EXPECT_EQ(g->RowCount(), 1);
        EXPECT_EQ(form->grid_debug_RAM.Cell(0, 0), "Адрес"_cp);
        EXPECT_EQ(form->StringGridEditsD.RowCount(), 1);
        EXPECT_EQ(form->StringGridEditsD.Cell(0, 0), "");
        EXPECT_EQ(form->DebugSourcePage, -1);
        EXPECT_EQ(form->imaged.GetCanvas()->GetPixel(form->imaged.Width() - 3, y + 1), ui::clWhite);
        EXPECT_EQ(form->imaged.GetCanvas()->GetPixel(10, y + 8), ui::clWhite);  // no text either
    }
    std::filesystem::remove(file);
}

// The counter's new caption repaints the button alone: no layout above it is asked for another
// size, which would repaint the whole window at every caption.
TEST_F(DebuggerFixture, CounterCaptionAsksNoLayoutOfItsParents) {
    BuildCallProgram();
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
    struct Layouts : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::LayoutRequest) ++count;
            return false;
        }
    } layouts;
    for (QWidget* w = form->ButTakt->parentWidget(); w; w = w->parentWidget()) w->installEventFilter(&layouts);
    for (std::int64_t count : {std::int64_t{7}, std::int64_t{123456789}, std::int64_t{2147483647}, std::int64_t{999999999999}}) {
        form->SetClockCount(count);
        EXPECT_EQ(Takt(), cp1251::ToUtf8(TMainForm::ClockCountText(count, 50000000)));
        QApplication::processEvents();
    }
    // 10^12 clocks with the widest time before the exponent form fit the button.
    for (std::int32_t clock : {50000000, 1000, 999999999}) {
        const QString text = ui::widgets::Q(TMainForm::ClockCountText(999999999999, clock));
        EXPECT_LE(form->ButTakt->fontMetrics().horizontalAdvance(text) + 8, form->ButTakt->width()) << clock;
    }
    EXPECT_EQ(layouts.count, 0);
    for (QWidget* w = form->ButTakt->parentWidget(); w; w = w->parentWidget()) w->removeEventFilter(&layouts);
}

// The function keys that the buttons' hints name act as those buttons, while the debugger is
// prepared and the button shown, wherever the window's focus is.
TEST_F(DebuggerFixture, FunctionKeysActAsTheButtonsTheirHintsName) {
    auto key = [&](Qt::Key k) { Key(k); };
    auto waitStopped = [&] { WaitUntil([&] { return form->DebugThread && form->DebugThread->IsSuspended(); }); };
    int dialogs = 0;
    auto runner = ui::widgets::SetModalRunner([&](QDialog&) { return ++dialogs, int(QDialog::Rejected); });

    BuildCallProgram();
    form->PageControlLeft->setCurrentWidget(form->TabForth);  // the keys act from the editor too
    key(Qt::Key_F8);
    waitStopped();
    EXPECT_EQ(form->ClockCount, 2);  // as the button: into sq
    EXPECT_EQ(form->grid_debug_Text2.Cell(0, 8), "ЗДЕСЬ"_cp);
    key(Qt::Key_F7);
    waitStopped();
    key(Qt::Key_F8);
    waitStopped();
    key(Qt::Key_F8);
    waitStopped();
    EXPECT_EQ(form->ClockCount, 7);
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "09");
    key(Qt::Key_F12);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->Project.pages[0].GetText(), tvrtest::MakePage("").GetText());  // no key typed

    // A run shows the stop button alone: F2 acts, the hidden buttons' keys do not.
    BuildAndStart({"5 x ! BEGIN 0 UNTIL"});
    key(Qt::Key_F6);
    EXPECT_TRUE(StepButtonsHidden());
    WaitUntil([&] { return form->ClockCount >= 20; });
    key(Qt::Key_F8);
    key(Qt::Key_F12);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(form->DebugThread->IsSuspended());
    key(Qt::Key_F2);
    EXPECT_TRUE(StepButtonsShown());
    waitStopped();
    const std::int64_t clocks = form->ClockCount;

    // Closed, the debugger takes no key.
    form->StopDebugging();
    for (Qt::Key k : {Qt::Key_F2, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F12}) key(k);
    EXPECT_FALSE(form->DebugThread);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->ClockCount, clocks);
    ui::widgets::SetModalRunner(runner);
}

// F2 is the stop key wherever the window's focus is, the RAM table's grid included: it stops a
// run, does nothing while the debugger is stopped or closed, and never opens a cell's editor
// there (Enter still does; a dialog's grid keeps F2 for its editor).
TEST_F(DebuggerFixture, F2StopsARunAndOpensNoCellEditor) {
    Variable("x");
    BuildAndStart({"5 x ! BEGIN 0 UNTIL"});
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->PageControlRight->setCurrentWidget(form->TabInit);
    ui::widgets::GridView* ram = form->string_grid_RAMView;
    // The name cell selected by a click (which opens its editor) and its editor left by
    // Escape: the grid has the keys.
    auto onNameCell = [&] {
        QTest::mouseClick(ram->viewport(), Qt::LeftButton, {}, ram->CellRect(tables::Ram::kName, 1).center());
        if (ram->EditorOpen()) QTest::keyClick(ram->Editor(), Qt::Key_Escape);
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ram));
        ASSERT_TRUE(form->string_grid_RAM.Editing());
        ASSERT_FALSE(ram->EditorOpen());
    };
    onNameCell();
    const std::int64_t clocks = form->ClockCount;
    Key(Qt::Key_F2);  // stopped: nothing
    EXPECT_FALSE(ram->EditorOpen());
    EXPECT_EQ(form->ClockCount, clocks);
    EXPECT_TRUE(StepButtonsShown());

    // Running: F2 from the grid stops the run, and from the cell's editor too.
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "from the cell's editor" : "from the grid");
        QTest::mouseClick(form->ButAllCommands1, Qt::LeftButton);
        WaitUntil([&] { return form->ClockCount >= clocks + 20; });
        onNameCell();
        if (editing) {
            QTest::keyClick(ram, Qt::Key_Return);
            ASSERT_TRUE(ram->EditorOpen());
        }
        Key(Qt::Key_F2);
        WaitUntil([&] { return form->DebugThread->IsSuspended(); });
        EXPECT_TRUE(StepButtonsShown());
        EXPECT_EQ(ram->EditorOpen(), editing);
        EXPECT_EQ(form->string_grid_RAM.Cell(tables::Ram::kName, 1), "x");
        if (editing) QTest::keyClick(ram->Editor(), Qt::Key_Escape);
    }

    // Closed: F2 does nothing there either; Enter opens the editor.
    form->StopDebugging();
    onNameCell();
    Key(Qt::Key_F2);
    QTest::keyClick(ram, Qt::Key_F2, Qt::ShiftModifier);  // nor a shifted one
    EXPECT_FALSE(ram->EditorOpen());
    QTest::keyClick(ram, Qt::Key_Return);
    EXPECT_TRUE(ram->EditorOpen());
    QTest::keyClick(ram->Editor(), Qt::Key_Escape);

    // A dialog's grid, where no debugger key is: F2 opens the cell's editor.
    BuildAndStart({"5 x ! BEGIN 0 UNTIL"});
    div->show();
    div->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(div));
    div->ButAddClick();
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(div->StringGridDivView));
    Key(Qt::Key_F2);
    EXPECT_TRUE(div->StringGridDivView->EditorOpen());
    div->hide();
}

// Marks and runs to a line, chosen by a click in the source view: F5 marks the line (">стоп<")
// and unmarks it; F6 keeps its rules and stops at a marked line of any page; "Дебагить до..."
// runs to the chosen line or a mark without the line rule of pages 1 to 4; "Остановить
// здесь..." runs as F6 and also stops at the chosen line. The line of a stop shows "ЗДЕСЬ",
// ">ЗДЕСЬ" where marked. The next compile clears the marks.
TEST_F(DebuggerFixture, MarksAndRunsToAChosenLine) {
    Variable("x");
    SetPages({{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""},
              {"loop", ": inc x @ 1+ x ! ;\nBEGIN inc\n  inc\n  0 UNTIL"}});
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    QApplication::processEvents();
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);
    ExpectShown(4, 1);
    EXPECT_EQ(form->DebugMarker(1), "ЗДЕСЬ"_cp);
    auto choose = [&](int line) {
        QTest::mouseClick(form->imagedView, Qt::LeftButton, {}, QPoint(40, form->DebugSource.LineToY(line) + 5));
        EXPECT_EQ(form->ChosenLine(), (Debug::SPosition{line + 1, form->DebugSourcePage + 1}));
        EXPECT_EQ(form->DebugSource.CaretLine(), line);
    };
    auto key = [&](Qt::Key k) {
        Key(k);
        WaitUntil([&] { return form->DebugThread->IsSuspended(); });
    };
    auto press = [&](ui::widgets::BitButton* b) { Press(b); };

    choose(2);
    key(Qt::Key_F5);
    EXPECT_EQ(form->DebugMarker(2), ">стоп<"_cp);
    EXPECT_TRUE(form->IsSaved());  // a mark is no change of the project
    key(Qt::Key_F6);  // page 5: only the mark stops it
    ExpectShown(4, 2);
    EXPECT_EQ(form->DebugMarker(2), ">ЗДЕСЬ"_cp);
    EXPECT_EQ(form->DebugMarker(1), "");
    if (const char* shots = std::getenv("TVR_SHOTS"); shots && *shots) {
        choose(0);
        key(Qt::Key_F5);
        form->PageControlRight->setCurrentWidget(form->TabPeriph);
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(QString::fromUtf8(shots) + "/debugger_marks.png"));
        key(Qt::Key_F5);
        choose(2);
    }
    const std::int64_t first = form->ClockCount;
    key(Qt::Key_F6);  // once round the loop, to the mark again
    ExpectShown(4, 2);
    const std::int64_t round = form->ClockCount - first;
    EXPECT_GT(round, 0);
    key(Qt::Key_F6);
    EXPECT_EQ(form->ClockCount, first + 2 * round);

    // Run to the word's line, then to the loop's end; the mark stays where it is.
    choose(0);
    key(Qt::Key_F4);
    ExpectShown(4, 0);
    choose(3);
    press(form->ButDebugTo1);
    ExpectShown(4, 3);
    EXPECT_EQ(form->DebugMarker(2), ">стоп<"_cp);
    // Stop here: F6's rules, and the chosen line, before the mark; from the line chosen, to
    // the next arrival there, and the mark comes first.
    choose(1);
    press(form->ButSetCommand1);
    ExpectShown(4, 1);
    press(form->ButSetCommand1);
    ExpectShown(4, 2);
    // Unmarked, nothing on page 5 stops F6 but F2.
    key(Qt::Key_F5);
    EXPECT_EQ(form->DebugMarker(2), "ЗДЕСЬ"_cp);
    Key(Qt::Key_F6);
    WaitUntil([&] { return form->ClockCount > first + 4 * round + 200; });
    EXPECT_FALSE(form->DebugThread->IsSuspended());
    key(Qt::Key_F2);

    // The next compile forgets the marks.
    choose(2);
    key(Qt::Key_F5);
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);
    EXPECT_TRUE(form->DebugThread->GetMarks().empty());
    EXPECT_EQ(form->DebugMarker(2), "");

    // "Дебагить до..." passes lines of pages 1 to 4 that stop F6.
    SetPages({{"main", ": sq DUP\n  * ;\n3 sq x !\nBEGIN 1 UNTIL"}});
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);
    ExpectShown(0, 2);
    choose(3);
    press(form->ButDebugTo1);
    ExpectShown(0, 3);
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "09");  // sq ran on the way
}

// The debugger's source view and page list only choose what to look at: no key or click there
// changes a page of the editor, and the project stays saved.
TEST_F(DebuggerFixture, TheSourceViewChangesNoPage) {
    Variable("x");
    SetPages({{"1", "\\ стр 1\n"}, {"2", ""}, {"3", ""}, {"4", ""}, {"loop", "BEGIN x @ 1+ x !\n  0 UNTIL"}});
    const std::vector<std::string> before = {form->Project.pages[0].GetText(), form->Project.pages[4].GetText()};
    // The editor's page 1 had the keys before the user turned to the debugger.
    form->PageControlLeft->setCurrentWidget(form->TabForth);
    QTest::mouseClick(form->imageView, Qt::LeftButton, {}, QPoint(20, 5));
    ASSERT_TRUE(form->PageFocused());
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    QApplication::processEvents();
    form->SetSaved(true);
    QTest::mouseClick(form->imagedView, Qt::LeftButton, {}, QPoint(20, 5));
    for (int i = 0; i < 5; ++i) QTest::keyClick(form->imagedView, Qt::Key_Delete);
    QTest::keyClicks(form->imagedView, "zz");
    QTest::keyClick(form->imagedView, Qt::Key_Return);
    QTest::keyClick(form->imagedView, Qt::Key_Backspace);
    QTest::keyClick(form->imagedView, Qt::Key_V, Qt::ControlModifier);
    // The page list: a click shows that compiled page; a double click renames nothing.
    const QRect first = form->StringGridEditsDView->CellRect(0, 0);
    QTest::mouseClick(form->StringGridEditsDView->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(form->DebugSourcePage, 0);
    QTest::mouseDClick(form->StringGridEditsDView->viewport(), Qt::LeftButton, {}, first.center());
    QTest::keyClicks(form->StringGridEditsDView, "zz");
    QApplication::processEvents();
    EXPECT_EQ(form->Project.pages[0].GetText(), before[0]);
    EXPECT_EQ(form->Project.pages[4].GetText(), before[1]);
    EXPECT_EQ(form->StringGridEdits.Cell(0, 0), "1");
    EXPECT_TRUE(form->IsSaved());
    EXPECT_EQ(form->CurrentPage, 0);
}

// F8 over a word that never returns, and F7 in a loop that stays on its line, run until F2: the
// stop button shows while they run, right after a compile too, and F2 stops them.
TEST_F(DebuggerFixture, StepRunsShowTheStopButtonAndF2StopsThem) {
    SetPages({{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"loop", ": w BEGIN 0 UNTIL ;\nw"}});
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    QApplication::processEvents();
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);
    EXPECT_FALSE(form->ButDebugStop1->isVisibleTo(form->TabDebug));
    for (const Qt::Key step : {Qt::Key_F8, Qt::Key_F7}) {
        SCOPED_TRACE(step == Qt::Key_F8 ? "F8 over w" : "F7 in w's loop");
        const std::int64_t start = form->ClockCount;
        Key(step);
        WaitUntil([&] { return form->ClockCount > start + 1000; });
        EXPECT_FALSE(form->DebugThread->IsSuspended());
        EXPECT_TRUE(form->ButDebugStop1->isVisibleTo(form->TabDebug));
        if (const char* shots = std::getenv("TVR_SHOTS"); shots && *shots && step == Qt::Key_F8) {
            const std::int64_t shown = form->ClockCount;
            WaitUntil([&] { return form->ClockCount > shown + 1000000; });  // the counter follows
            EXPECT_TRUE(form->grab().save(QString::fromUtf8(shots) + "/debugger_step_run.png"));
        }
        Key(Qt::Key_F2);
        WaitUntil([&] { return form->DebugThread->IsSuspended(); });
        EXPECT_TRUE(StepButtonsShown());
        ExpectShown(4, 0);  // in w's loop
    }
}

// A loop that stores into a literal's cell (literals are constants too; the only one here is 0,
// at address 0, and keeps its value): each run shows the box once and stops at that clock, the
// debugger prepared, F6 going on; then F2 and closing the window work.
TEST_F(DebuggerFixture, AStoreIntoAConstantStopsTheRunAfterItsBox) {
    SetPages({{"main", "BEGIN 0 0 ! 0 UNTIL"}});
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    QApplication::processEvents();
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);
    ui::ScriptedMessageBoxes boxes;
    for (std::size_t i = 1; i <= 20 && !HasFailure(); ++i) {
        const std::int64_t start = form->ClockCount;
        Key(Qt::Key_F6);
        WaitUntil([&] { return form->DebugThread && form->DebugThread->IsSuspended(); });
        ASSERT_EQ(boxes.Shown().size(), i);
        EXPECT_EQ(U8(boxes.Shown().back().text), "Изменена константа '0'");
        EXPECT_EQ(U8(boxes.Shown().back().caption), "ОЗУ");
        // At the store's clock: the first run after the three commands to it, each other after
        // one turn of the loop (0 UNTIL 0 0 !).
        EXPECT_EQ(form->ClockCount - start, i == 1 ? 3 : 5);
        EXPECT_TRUE(StepButtonsShown());
    }
    Key(Qt::Key_F2);
    EXPECT_TRUE(form->DebugThread->IsSuspended());
    form->SetSaved(true);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->DebugThread);
    EXPECT_EQ(boxes.Shown().size(), 20u);
}

// "Дебагить до..." and "Остановить здесь..." on the line of the stop, in a loop that stays on
// it: one turn of the loop, back at the command of the stop.
TEST_F(DebuggerFixture, RunToTheLineOfTheStopGoesOnceRoundItsLoop) {
    Variable("x");
    SetPages({{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"loop", "BEGIN x @ 1+ x ! 0 UNTIL"}});
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    QApplication::processEvents();
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);
    QTest::mouseClick(form->imagedView, Qt::LeftButton, {}, QPoint(40, form->DebugSource.LineToY(0) + 5));
    ASSERT_EQ(form->ChosenLine(), (Debug::SPosition{1, 5}));
    Key(Qt::Key_F4);
    WaitUntil([&] { return form->DebugThread->IsSuspended(); });
    EXPECT_EQ(form->ClockCount, 7);
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "01");
    Press(form->ButSetCommand1);
    EXPECT_EQ(form->ClockCount, 14);
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "02");
    ExpectShown(4, 0);
    EXPECT_EQ(Yy.GetAddress(), 0u);
}

// F5 on the line of the stop, in a loop that stays on it, then F6: one turn of the loop, back
// at the command of the stop, as a mark stops a run arriving from another line; F6 again, then
// F8, one turn more each. Unmarked, F6 runs on until F2.
TEST_F(DebuggerFixture, AMarkOnTheLineOfTheStopStopsF6AndF8AfterOneTurn) {
    Variable("x");
    SetPages({{"main", "BEGIN x @ 1+ x ! 0 UNTIL"}});
    form->PageControlLeft->setCurrentWidget(form->TabDebug);
    QApplication::processEvents();
    form->CompileLinkerItemClick();
    ASSERT_TRUE(form->DebugThread);
    ExpectShown(0, 0);
    auto key = [&](Qt::Key k) {
        Key(k);
        WaitUntil([&] { return form->DebugThread->IsSuspended(); });
    };
    key(Qt::Key_F5);
    EXPECT_EQ(form->DebugMarker(0), ">ЗДЕСЬ"_cp);
    for (const int turn : {1, 2, 3}) {
        key(turn == 3 ? Qt::Key_F8 : Qt::Key_F6);
        EXPECT_EQ(form->ClockCount, 7 * turn);
        EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "0" + std::to_string(turn));
        EXPECT_EQ(Yy.GetAddress(), 0u);
        ExpectShown(0, 0);
        EXPECT_EQ(form->DebugMarker(0), ">ЗДЕСЬ"_cp);
        EXPECT_TRUE(StepButtonsShown());
    }
    if (const char* shots = std::getenv("TVR_SHOTS"); shots && *shots) {
        form->PageControlRight->setCurrentWidget(form->TabPeriph);
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(QString::fromUtf8(shots) + "/debugger_mark_loop.png"));
    }
    key(Qt::Key_F5);
    EXPECT_EQ(form->DebugMarker(0), "ЗДЕСЬ"_cp);
    Key(Qt::Key_F6);
    WaitUntil([&] { return form->ClockCount > 10000; });
    EXPECT_FALSE(form->DebugThread->IsSuspended());
    key(Qt::Key_F2);
    ExpectShown(0, 0);
}

// The listing marks the row whose word occurrence holds the command about to run, also in the
// middle of one: a timer's interrupt comes in inside the DO LOOP and its handler returns there;
// F7 stops at the entry (the handler's first row) and at the return (the LOOP's row, eleven
// commands, not at its first), and each stop moves the mark and the selection from the last.
TEST_F(DebuggerFixture, TheListingMarksTheRowHoldingTheCommandInsideAWord) {
    Variable("C3");
    Variable("C0");
    Div.Clear();
    Div.Add("f", 2, false);
    Row(timers, {"t0", "8", "f", "IRQ_t0", "1"});
    BuildAndStart({": IRQ_t0 C3 @ 1+ C3 ! 2 t0 ! ;", "2 t0 !", "BEGIN 5 0 DO LOOP C0 @ 1+ C0 ! 0 UNTIL"});
    const ui::Grid& g = form->grid_debug_Text2;
    auto marked = [&] {
        std::vector<int> rows;
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.Cell(0, r) == "ЗДЕСЬ"_cp) rows.push_back(r);
        return rows;
    };
    auto rowOf = [&](const std::string& word, const std::string& function) {  // its first in the function
        for (int r = 1, in = 0; r < g.RowCount(); ++r) {
            if (!g.Cell(2, r).empty()) in = g.Cell(2, r) == function;
            if (in && g.Cell(3, r) == word) return r;
        }
        return 0;
    };
    const int five = rowOf("5", "main"), handler = rowOf("C3", "IRQ_t0"), loop = rowOf("LOOP", "main");
    ASSERT_GT(five, 0);
    ASSERT_GT(handler, 0);
    ASSERT_GT(loop, 0);
    struct Stop {
        int clocks, row;
        bool wordStart;
    } const stops[] = {{3, five, true}, {9, handler, true}, {18, loop, false}};
    for (const Stop& s : stops) {
        Press(form->ButNextComFort1);
        EXPECT_EQ(form->ClockCount, s.clocks);
        EXPECT_EQ(Rom.IsLocated(Yy.GetAddress()), s.wordStart) << Yy.GetAddress();
        EXPECT_EQ(marked(), std::vector<int>{s.row}) << Yy.GetAddress();
        EXPECT_EQ(g.Row(), s.row);
    }
    // The LOOP's row holds the address: it starts before it, the next row after it.
    const auto address = [&](int row) { return std::stoul(g.Cell(1, row), nullptr, 16); };
    EXPECT_LT(address(loop), Yy.GetAddress());
    EXPECT_GT(address(loop + 1), Yy.GetAddress());
}
