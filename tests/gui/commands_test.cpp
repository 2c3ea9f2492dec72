// The main window's commands, offscreen, with the dialogs they read: compile and link (F9),
// New, Open, Save, Save as with the save question, and the RAM form's radix button.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/Clinker.h"
#include "coprocessors/Cfilter.h"
#include "coprocessors/SoprochForm.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Debug.h"
#include "peripherals/Cdiv.h"
#include "peripherals/DivForm.h"
#include "peripherals/PeripheryForm.h"
#include "peripherals/PortsForm.h"
#include "shell/Cmoduls.h"
#include "shell/Cproject.h"
#include "shell/MainForm.h"
#include "shell/ModulForm.h"
#include "shell/RamForm.h"
#include "shell/RunForm.h"
#include "support/Command.h"
#include "support/FifoGuard.h"
#include "support/HeapCounter.h"
#include "support/MainWindow.h"
#include "support/ModalScript.h"
#include "support/ProjectBuilder.h"
#include "support/ResetModels.h"
#include "support/TempDir.h"
#include "support/Text.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/LinesView.h"
#include "ui/widgets/MemoView.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/Text.h"

namespace {

using tvrtest::ModalScript;

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

using tvrtest::U8;

// A file dialog answered with a name (empty: cancelled); records how it was set up.
struct FileAnswer {
    explicit FileAnswer(std::string p = {}) : path(std::move(p)) {}
    std::string path;  // UTF-8
    int shown = 0;
    QString filter;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList started;  // the file selected when the dialog came up, at each showing
    bool operator()(QDialog& d) {
        auto* f = qobject_cast<QFileDialog*>(&d);
        if (!f) return false;
        ++shown;
        filter = f->nameFilters().join('|');
        mode = f->acceptMode();
        started << f->selectedFiles().value(0);
        if (path.empty()) return false;
        f->selectFile(QString::fromStdString(path));
        return true;
    }
};

Strings GridRow(const ui::Grid& g, int r) {
    Strings out;
    for (int c = 0; c < g.ColCount(); ++c) out.push_back(g.Cell(c, r));
    return out;
}

bool PaneHas(const ui::Lines& lines, const std::string& utf8) {
    for (const auto& l : lines.All())
        if (U8(l) == utf8) return true;
    return false;
}

std::string LastLine(const ui::Lines& lines) { return lines.Count() ? U8(lines[lines.Count() - 1]) : std::string(); }

struct Commands : ::testing::Test {
    TMainForm* form = nullptr;
    fs::path dir;

    std::unique_ptr<tvrtest::MainWindow> window;

    void SetUp() override {
        window = std::make_unique<tvrtest::MainWindow>();  // models reset first
        form = window->form;
        CDiv::SetDecimalSeparator('.');
        dir = tvrtest::FreshTempDir("tvr-commands");
        QApplication::processEvents();
    }
    // The project's one port.
    void PutPortRow(const Strings& port) {
        form->Project.portsTable.Clear();
        form->Project.portsTable.AddRow(port);
    }
    void TearDown() override {
        window.reset();  // the window, its dialogs, and the models reset
        form = nullptr;
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Page i holds the Forth text (lines split at line feeds).
    void SetPage(std::size_t i, const std::string& forth) {
        while (form->Project.pages.size() <= i) form->Project.pages.emplace_back(&form->image, &form->ScrollBarX, &form->ScrollBarY);
        form->StringGridEdits.SetRowCount(static_cast<int>(form->Project.pages.size()));
        form->Project.pages[i] = tvrtest::MakePage(forth);
        form->Project.pages[i].Attach(&form->image, &form->ScrollBarX, &form->ScrollBarY);
    }
    std::string PageLine(std::size_t page, int line) const {
        std::string t = form->Project.pages[page].GetText().substr(static_cast<std::size_t>(line) * 201, 200);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
    // A project with a row in every dialog's table (ports, timers, dividers, coprocessor
    // dividers, modules) and a page that uses them.
    static bool WriteDialogsProject(const std::string& path) {
        tvrtest::ProjectBuilder b;
        SModul m;
        m.name = CString("lcd");
        b.Clock("50000000")
            .Ports({{"key", "1", "+", "", "", "", ""}})
            .Timers({{"t1", "8", "d1", "", ""}})
            .Dividers({{"d1", "1000", "", "", ""}})
            .Delits({{"dv", ""}})
            .Modul(m)
            .Page("p", "key @ t1 ! 1 dv1 ! 2 dv2 ! dv @ DROP");
        return b.Write(path);
    }
    // A project of one page written to name and opened through the window's Open.
    void OpenOnePage(const std::string& name, std::string_view forth) {
        tvrtest::ProjectBuilder b;
        b.Page("p", forth);
        ASSERT_TRUE(b.Write(Path(name)));
        FileAnswer open{Path(name)};
        ModalScript script(std::ref(open));
        form->FileOpen();
    }
    void Compile(const std::string& forth) {
        SetPage(0, forth);
        form->CompileLinkerItemClick();
    }
};

}  // namespace

// ---------------------------------------------------------------- compile and link

TEST_F(Commands, CompileAndLinkTheUntitledProject) {
    form->Project.clock = "50000000";
    form->EditError.Add("from before");
    form->MemoVhdl.Add("from before");
    bool runFormShown = false;
    int paneHeight = -1;
    {
        // At F9's divider check: the box of a divider without a frequency.
        form->Project.divTable.AddRow({"at_check", "", "", "", ""});
        const ui::MessageBoxHandler previous = ui::SetMessageBoxHandler([&](const ui::MessageBoxCall&) {
            runFormShown = RunForm->isVisible();
            paneHeight = form->Splitter1->sizes().value(1);
            return ui::IDOK;
        });
        Compile(": sq DUP * ;\n3 sq DROP");
        ui::SetMessageBoxHandler(previous);
    }

    EXPECT_TRUE(runFormShown);
    EXPECT_GE(paneHeight, 100);
    EXPECT_FALSE(RunForm->isVisible());
    EXPECT_FALSE(PaneHas(form->EditError, "from before"));
    const Strings fixed = {"Компиляция выполнить ok", "Линковка свершиться ok", "Отладка ждёт умелого руководства..."};
    for (const auto& m : fixed) EXPECT_TRUE(PaneHas(form->EditError, m)) << m;
    EXPECT_EQ(LastLine(form->EditError), "Отладка ждёт умелого руководства...");
    // The pane's caret waits at the start of that line, so the view shows it from its first
    // column rather than following the caret to the end of the line.
    const QTextCursor caret = form->EditErrorView->textCursor();
    EXPECT_EQ(caret.blockNumber(), form->EditErrorView->document()->blockCount() - 1);
    EXPECT_EQ(caret.positionInBlock(), 0);
    EXPECT_EQ(form->EditErrorView->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(PaneHas(form->MemoVhdl, "entity Bez_imeni is"));
    EXPECT_FALSE(PaneHas(form->MemoVhdl, "from before"));
    EXPECT_EQ(form->grid_debug_Text2.RowCount(), Rom.CountWords() + 1);
    EXPECT_EQ(form->grid_debug_Text2.Cell(2, 1), "main");
    EXPECT_EQ(form->grid_debug_Text2.Cell(0, 1), "ЗДЕСЬ"_cp);  // the command about to run
    ASSERT_TRUE(form->DebugThread);  // the debugger waits for the user
    EXPECT_TRUE(form->ButTakt->isVisibleTo(form->TabDebug));
    EXPECT_EQ(form->ClockCount, 0);
}

// Memory running out in F9 ends the command with a message in Russian and loses nothing: the
// pages and the saved state stay, no VHDL or debugger is left of the half-built program, and
// F9 again builds it. (Memory runs out here inside the program's own code: the toolkit's
// painting does not survive an allocation failing inside it.)
TEST_F(Commands, MemoryRunningOutInF9ShowsARussianMessageAndLosesNothing) {
    form->Project.clock = "50000000";
    std::string program;
    for (int i = 0; i < 40; ++i) program += ": w" + std::to_string(i) + " " + std::to_string(i) + " + ;\n";
    program += "1 w39 DROP";
    SetPage(0, program);
    form->SetSaved(false);
    long failAt = -1;
    // Memory runs out from F9's divider check on: the box of a divider without a frequency.
    form->Project.divTable.AddRow({"at_check", "", "", "", ""});
    std::vector<ui::MessageBoxCall> shown;
    const ui::MessageBoxHandler previous = ui::SetMessageBoxHandler([&](const ui::MessageBoxCall& box) {
        if (box.caption == "Частота 'at_check'"_cp)
            tvrtest::heap::FailAfter(failAt);
        else
            shown.push_back(box);
        return ui::IDOK;
    });
    for (long k : {0L, 1L, 5L, 20L, 60L, 150L, 300L}) {
        SCOPED_TRACE(k);
        shown.clear();
        failAt = k;
        ui::widgets::Guarded([&] { form->CompileLinkerItemClick(); });
        const bool failed = tvrtest::heap::detail::failIn.load() < 0;
        tvrtest::heap::FailAfter(-1);
        ASSERT_TRUE(failed);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(U8(shown[0].text),
                  "Не хватает памяти для компиляции и линковки: команда прервана, проект остался как был.");
        EXPECT_EQ(U8(shown[0].caption), "Компиляция и линковка");
        EXPECT_EQ(form->MemoVhdl.Count(), 0);
        EXPECT_FALSE(form->DebugThread);
        EXPECT_EQ(PageLine(0, 40), "1 w39 DROP");
        EXPECT_FALSE(form->IsSaved());
        EXPECT_FALSE(RunForm->isVisible());
    }
    failAt = -1;
    form->CompileLinkerItemClick();
    ui::SetMessageBoxHandler(previous);
    EXPECT_EQ(LastLine(form->EditError), "Отладка ждёт умелого руководства...");
}

TEST_F(Commands, EarlyEndsLeaveNoVhdlAndNoDebugger) {
    struct Case {
        const char* name;
        const char* clock;
        const char* forth;
        std::string last;  // empty: the pane stays empty
    } cases[] = {
        {"no processor clock", "", "1 DROP", ""},
        {"compile error", "50000000", "nosuchword", "Ашыбки успешно найдены!"},
        {"empty top-level code", "50000000", ": w DUP ;", "Есть ашыбкы..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Project.clock = c.clock;
        ui::ScriptedMessageBoxes boxes;
        Compile(c.forth);
        EXPECT_FALSE(RunForm->isVisible());
        EXPECT_EQ(form->MemoVhdl.Count(), 0);
        EXPECT_FALSE(form->DebugThread);
        if (c.last.empty()) {
            EXPECT_EQ(form->EditError.Count(), 0);
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(U8(boxes.Shown()[0].text), "Нет входной частоты?");
        } else {
            EXPECT_EQ(LastLine(form->EditError), c.last);
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
}

// After F9 with compile errors the pane starts at the first error, which often causes the
// others, also when the pane was out of sight (another tab) or is pulled higher later.
TEST_F(Commands, AfterCompileErrorsThePaneShowsTheFirstError) {
    form->Project.clock = "50000000";
    std::string forth = "1 DROP\n";
    for (int i = 1; i <= 30; ++i) forth += "nosuch" + std::to_string(i) + "\n";
    SetPage(0, forth);
    auto firstError = [&] {
        for (int i = 0; i < form->EditError.Count(); ++i)
            if (U8(form->EditError[i]).starts_with("Обшибка в")) return i;
        return -1;
    };
    auto* pane = form->EditErrorView;
    auto pressF9 = [&] {
        form->activateWindow();  // the Run form shown during a compile may have taken it
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : static_cast<QWidget*>(form), Qt::Key_F9);
    };
    for (bool paneInSight : {true, false}) {
        SCOPED_TRACE(paneInSight ? "FORTH page shown" : "VHDL page shown");
        form->Splitter1->setSizes({1000, 0});
        form->EditError.Clear();
        form->PageControlLeft->setCurrentWidget(paneInSight ? form->TabForth : form->TabVhdl);
        (paneInSight ? static_cast<QWidget*>(form->Panel13) : form->MemoVhdlView)->setFocus();
        QApplication::processEvents();
        pressF9();
        form->PageControlLeft->setCurrentWidget(form->TabForth);
        QApplication::processEvents();
        ASSERT_EQ(LastLine(form->EditError), "Ашыбки успешно найдены!");
        EXPECT_GE(pane->height(), 100);
        EXPECT_TRUE(pane->isVisible());
        const int first = firstError();
        ASSERT_GE(first, 0);
        EXPECT_NE(U8(form->EditError[first]).find("'nosuch1'"), std::string::npos) << U8(form->EditError[first]);
        EXPECT_EQ(pane->TopLine(), first);
        EXPECT_EQ(pane->textCursor().blockNumber(), first);
        EXPECT_EQ(pane->horizontalScrollBar()->value(), 0);
        EXPECT_LT(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
    }
    form->grab().save(QString(TVR_BUILD_DIR) + "/pane_first_error.png");
    // Pulled higher, it keeps the first error at its top.
    form->Splitter1->setSizes({500, 300});
    QApplication::processEvents();
    EXPECT_EQ(pane->TopLine(), firstError());
    // A compile without errors shows the last line again.
    SetPage(0, "1 DROP");
    pressF9();
    QApplication::processEvents();
    EXPECT_EQ(LastLine(form->EditError), "Отладка ждёт умелого руководства...");
    EXPECT_EQ(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
}

TEST_F(Commands, CompilesTheProjectsTables) {
    form->Project.clock = "50000000";
    PutPortRow({"led", "8", "", "", "", "+", ""});
    Compile("1 led !");
    EXPECT_EQ(LastLine(form->EditError), "Отладка ждёт умелого руководства...");
    bool pin = false;
    for (const auto& l : form->MemoVhdl.All()) pin = pin || l.find("led_out") != std::string::npos;
    EXPECT_TRUE(pin);
}

// The listing and the interrupt view show every text whole: a long handler's name, a loop's
// expansion, the captions.
TEST_F(Commands, NoTextOfTheListingOrTheInterruptViewIsCut) {
    form->Project.clock = "50000000";
    PutPortRow({"keyboard_tx_out", "8", "+", "IRQ_keyboard_tx_out", "3", "", ""});
    Compile(": IRQ_keyboard_tx_out keyboard_tx_out @ DROP ;\n10 0 DO LOOP");
    ASSERT_EQ(LastLine(form->EditError), "Отладка ждёт умелого руководства...");
    form->PageControlLeft->setCurrentWidget(form->TabView);
    form->PageControlRight->setCurrentWidget(form->TabPeriph);
    form->PageControlPeriph->setCurrentWidget(form->grid_debug_irqView);
    QApplication::processEvents();
    struct View {
        const char* what;
        ui::widgets::GridView* view;
        const ui::Grid& grid;
    } views[] = {{"listing", form->grid_debug_Text2View, form->grid_debug_Text2},
                 {"interrupts", form->grid_debug_irqView, form->grid_debug_irq}};
    for (const View& v : views) {
        ASSERT_GT(v.grid.RowCount(), 1) << v.what;
        int longest = 0;
        for (int r = 0; r < v.grid.RowCount(); ++r)
            for (int c = 0; c < v.grid.ColCount(); ++c) {
                const int need = v.view->fontMetrics().horizontalAdvance(ui::widgets::ToQString(v.grid.Cell(c, r))) + 4;
                longest = std::max(longest, need);
                EXPECT_GE(v.view->ColWidth(c), need) << v.what << ": " << U8(v.grid.Cell(c, r));
            }
        EXPECT_GT(longest, 100) << v.what;  // the case holds a text longer than any set width
    }
    EXPECT_EQ(form->grid_debug_irq.Cell(0, 1), "IRQ_keyboard_tx_out");
    EXPECT_EQ(U8(form->grid_debug_irq.Cell(1, 0)), "Состояние");
    if (const char* shots = std::getenv("TVR_SHOTS"); shots && *shots) {
        fs::create_directories(shots);
        form->grab().save(QString(shots) + "/listing-and-interrupts.png");
    }
    // A shorter program's listing takes its own widths again.
    const int wide = form->grid_debug_Text2View->ColWidth(2);
    form->Project.portsTable.Clear();
    Compile("1 DROP");
    EXPECT_LT(form->grid_debug_Text2View->ColWidth(2), wide);
}

TEST_F(Commands, CompilingWhileTheProgramRunsClosesTheDebuggerFirst) {
    form->Project.clock = "50000000";
    Compile("BEGIN 0 UNTIL");
    ASSERT_TRUE(form->DebugThread);
    form->ButAllCommands2Click();  // runs until stopped
    QApplication::processEvents();
    Compile("BEGIN 0 UNTIL");
    ASSERT_TRUE(form->DebugThread);
    EXPECT_TRUE(form->DebugThread->IsSuspended());
    EXPECT_EQ(form->ClockCount, 0);
    EXPECT_FALSE(form->ButDebugStop1->isVisibleTo(form->TabDebug));
    EXPECT_TRUE(form->ButAllCommands1->isVisibleTo(form->TabDebug));
}

TEST_F(Commands, RamFormRadixButtonRedrawsTheBoundRamView) {
    form->Project.clock = "50000000";
    form->ButAddRAMClick();  // "переменная", 1 cell, variable, 0
    form->string_grid_RAM.SetCell(1, 1, "x");
    form->string_grid_RAM.SetCell(4, 1, "26");
    Compile("x @ DROP");
    ASSERT_EQ(form->grid_debug_RAM.Cell(1, 1), "x");
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "1A");
    TRamForm ram;
    EXPECT_EQ(ram.windowTitle(), "RAM");
    EXPECT_TRUE(ram.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(GridRow(ram.grid_debug_RAM, 0), (Strings{"Адрес"_cp, "Имя"_cp, "Значение"_cp}));
    ram.ButRAMSSClick();
    EXPECT_EQ(ram.ButRAMSS->text(), "dec");
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "26");
    EXPECT_EQ(ram.grid_debug_RAM.RowCount(), 1);  // its own grid is never bound
    ram.ButRAMSSClick();
    EXPECT_EQ(ram.ButRAMSS->text(), "hex");
    EXPECT_EQ(form->grid_debug_RAM.Cell(2, 1), "1A");
}

// ---------------------------------------------------------------- project file

TEST_F(Commands, SaveNewOpenGiveBackTheProject) {
    Options = COptions({{COptions::kChip, 1},
                        {COptions::kSign, 1},
                        {COptions::kDataWidth, 12},
                        {COptions::kDataStackDepth, 16},
                        {COptions::kReturnStackDepth, 20}});
    form->Project.clock = "50000000";
    form->ButAddRAMClick();
    form->string_grid_RAM.SetCell(1, 1, "x");
    form->Project.portsTable.AddRow({"led", "8", "", "", "", "+", ""});
    form->Project.divTable.AddRow({"d1", "1000", "", "", ""});
    SetPage(0, "x @ DROP");
    SetPage(1, ": w ;\n\\ second page");
    form->StringGridEdits.SetCell(0, 0, "main");
    form->StringGridEdits.SetCell(0, 1, "words");
    form->Project.spare = 7;
    form->SetSaved(false);

    // Untitled: Save asks for a name, proj becomes proj.tvr in that folder.
    FileAnswer save{Path("proj")};
    {
        ModalScript script(std::ref(save));
        form->FileSave();
    }
    EXPECT_EQ(save.shown, 1);
    EXPECT_EQ(save.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(save.filter, "*.tvr");
    ASSERT_TRUE(fs::exists(Path("proj.tvr")));
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Товрейн - proj"));
    EXPECT_EQ(U8(form->Project.fileName), Path("proj.tvr"));
    EXPECT_TRUE(form->IsSaved());

    form->FileNew();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Товрейн - Без имени"));
    EXPECT_EQ(Options.GetDataWidth(), 8);
    EXPECT_EQ(form->string_grid_RAM.RowCount(), 1);
    EXPECT_EQ(form->Project.portsTable.GetRowCount(), 0);  // the next compile sees no ports
    EXPECT_EQ(form->Project.pages.size(), 1u);
    EXPECT_EQ(form->StringGridEdits.RowCount(), 1);
    EXPECT_EQ(form->StringGridEdits.Cell(0, 0), "");
    EXPECT_EQ(form->Project.clock, "50000000");  // the clock stays
    EXPECT_EQ(form->Project.spare, 7);
    EXPECT_TRUE(form->IsSaved());

    form->Project.clock = "";
    FileAnswer open{Path("proj.tvr")};
    {
        ModalScript script(std::ref(open));
        form->FileOpen();
    }
    EXPECT_EQ(open.mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(open.filter, "*.tvr");
    EXPECT_EQ(Options.GetChip(), 1);
    EXPECT_EQ(Options.GetDataWidth(), 12);
    EXPECT_EQ(Options.GetReturnStackDepth(), 20);
    EXPECT_EQ(form->Project.clock, "50000000");
    EXPECT_EQ(GridRow(form->string_grid_RAM, 1), (Strings{"1", "x", "1", "variable", "0"}));
    EXPECT_EQ(form->Project.portsTable.GetRowCount(), 1);
    EXPECT_EQ(form->Project.portsTable.GetCell(0, 0), "led");
    EXPECT_EQ(form->Project.divTable.GetCell(0, 0), "d1");
    ASSERT_EQ(form->Project.pages.size(), 2u);
    EXPECT_EQ(PageLine(0, 0), "x @ DROP");
    EXPECT_EQ(PageLine(1, 1), "\\ second page");
    EXPECT_EQ(form->Project.pages[1].Box(), &form->image);  // re-attached to the editor
    EXPECT_EQ(form->StringGridEdits.Cell(0, 1), "words");
    EXPECT_EQ(form->CurrentPage, 0);
    EXPECT_EQ(form->Project.spare, 7);
    EXPECT_EQ(Filters.GetCount(), 0);
    EXPECT_EQ(Moduls.Count(), 0);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Товрейн - proj"));
    EXPECT_TRUE(form->IsSaved());
}

// The clock block of a project file: the text after the options' 4,017 bytes.
std::string StoredClock(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(4017);
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= std::uint32_t(static_cast<unsigned char>(in.get())) << (8 * i);
    std::string text(n, '\0');
    in.read(text.data(), n);
    return in && n < 100 ? text : "(unread)";
}

// A new project is the file of the older clock field's eight places: an empty clock is eight
// blanks, and so is every clock of eight digits or fewer typed into the field; only a ninth
// digit takes the ninth place. A fresh project is 4,395 bytes.
TEST_F(Commands, TheClockTakesTheNinthPlaceOnlyForANinthDigit) {
    FileAnswer save{Path("new.tvr")};
    {
        ModalScript script(std::ref(save));
        form->FileSaveAs();
    }
    EXPECT_EQ(fs::file_size(Path("new.tvr")), 4395u);
    EXPECT_EQ(StoredClock(Path("new.tvr")), "        ");
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"50000000", "50000000"}, {"123456789", "123456789"}, {"1000000", "1000000 "}, {"7", "7       "},
        {"100000000", "100000000"},
    };
    // On a project with a divider, whose name cell would take the keys too.
    form->Project.divTable.AddRow({"d1", "1000", "", "", ""});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ModalScript script([&](QDialog& d) {
            d.show();
            // The keys go to the dialog's focus: the clock field, whose text they type over.
            QWidget* keys = d.focusWidget();
            EXPECT_EQ(keys, static_cast<QWidget*>(DivForm->EditInputClk));
            if (!keys) return;
            DivForm->EditInputClk->selectAll();
            QTest::keyClick(keys, Qt::Key_Delete);
            QTest::keyClicks(keys, c.typed);
            QTest::mouseClick(DivForm->ButRun, Qt::LeftButton);
            QTest::mouseClick(DivForm->ButOk, Qt::LeftButton);
            d.hide();
        });
        form->DivItemClick();
        form->FileSave();
        EXPECT_EQ(form->Project.clock, c.stored);
        EXPECT_EQ(StoredClock(Path("new.tvr")), c.stored);
        EXPECT_EQ(form->Project.divTable.GetCell(0, tables::Div::kName), "d1");
    }
}

TEST_F(Commands, SaveAsChangesTheExtensionToTvr) {
    FileAnswer save{Path("proj.txt")};
    ModalScript script(std::ref(save));
    form->FileSaveAs();
    EXPECT_TRUE(fs::exists(Path("proj.tvr")));
    EXPECT_FALSE(fs::exists(Path("proj.txt")));
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Товрейн - proj"));
}

TEST_F(Commands, SaveAsAsksBeforeReplacingTheFileReallyWritten) {
    { std::ofstream(Path("pa.tvr"), std::ios::binary) << "old"; }
    EXPECT_TRUE(form->SaveDialog()->testOption(QFileDialog::DontConfirmOverwrite));  // it would ask about pa.txt
    FileAnswer save{Path("pa.txt")};
    ModalScript script(std::ref(save));
    {
        // No: the dialog comes back at the name chosen; cancelling it writes nothing.
        ui::ScriptedMessageBoxes boxes({ui::IDNO});
        save.path = Path("pa.txt");
        int calls = 0;
        ModalScript again([&](QDialog& d) {
            const bool chosen = save(d);
            return ++calls == 1 && chosen;
        });
        form->FileSaveAs();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(U8(boxes.Shown()[0].text), "Файл \"pa.tvr\" уже существует.\nЗаменить его?");
        EXPECT_EQ(U8(boxes.Shown()[0].caption), "Сохранение");
        EXPECT_EQ(boxes.Shown()[0].flags, ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2);  // Enter: "Нет"
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(save.started.value(1).toStdString(), Path("pa.txt"));
        EXPECT_TRUE(form->Project.IsUntitled());
    }
    std::ifstream old(Path("pa.tvr"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
    {
        ui::ScriptedMessageBoxes boxes({ui::IDYES});
        form->FileSaveAs();
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }
    EXPECT_GT(fs::file_size(Path("pa.tvr")), 3u);
    EXPECT_FALSE(fs::exists(Path("pa.txt")));
    EXPECT_EQ(U8(form->Project.fileName), Path("pa.tvr"));
}

TEST_F(Commands, SaveAsStartsFromTheProjectsName) {
    QStringList started;
    ModalScript script([&](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        started << f.selectedFiles().value(0);
        f.selectFile(QString::fromStdString(Path("typed.tvr")));  // typed, then cancelled
        return false;
    });
    form->FileSaveAs();
    form->FileSaveAs();
    form->Project.fileName = cp1251::FromUtf8Lossy(Path("mine.tvr"));
    form->FileSaveAs();
    ASSERT_EQ(started.size(), 3);
    // Untitled: the new project's name, in the folder last used, also after a name was typed.
    for (int i : {0, 1}) EXPECT_TRUE(started[i].endsWith(QString::fromUtf8("/Без имени.tvr"))) << started[i].toStdString();
    EXPECT_EQ(started[2].toStdString(), Path("mine.tvr"));
}

TEST_F(Commands, AFailedSaveAsKeepsTheNameTheFileWasSavedUnder) {
    form->Project.fileName = cp1251::FromUtf8Lossy(Path("mine.tvr"));
    form->UpdateCaption();
    form->SetSaved(false);
    {
        FileAnswer save{Path("no-such-dir/other")};
        ModalScript script(std::ref(save));
        ui::ScriptedMessageBoxes boxes;
        form->FileSaveAs();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(U8(boxes.Shown()[0].caption), "Сохранение");
    }
    EXPECT_EQ(U8(form->Project.fileName), Path("mine.tvr"));
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Товрейн - mine"));
    EXPECT_FALSE(form->IsSaved());
    // Yes to the save question now saves under that name.
    ui::ScriptedMessageBoxes boxes({ui::IDYES});
    bool canClose = false;
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(fs::exists(Path("mine.tvr")));
    EXPECT_TRUE(form->IsSaved());
}

TEST_F(Commands, AProjectOpenedAsUpperCaseTvrIsSavedBackIntoIt) {
    OpenOnePage("PB.TVR", "1 DROP");
    EXPECT_EQ(U8(form->Project.fileName), Path("PB.TVR"));
    SetPage(0, "2 DROP");
    form->SetSaved(false);
    form->FileSave();
    EXPECT_TRUE(form->IsSaved());
    EXPECT_FALSE(fs::exists(Path("PB.tvr")));
    CProject back;
    std::string error;
    ASSERT_TRUE(LoadProject(Path("PB.TVR"), back, error));
    EXPECT_EQ(back.pages.at(0).GetText().substr(0, 6), "2 DROP");
}

// Another program (here cp and rm, processes of their own) writes or removes the window's
// file between its open and its save: the save asks first, "Нет" (the default) leaves the file
// as that program left it and the project unsaved, "Да" saves over it. The same bytes written
// again change nothing that could be lost, and are not asked about.
TEST_F(Commands, SaveAsksBeforeReplacingWhatAnotherProgramWrote) {
    tvrtest::ProjectBuilder theirs;
    theirs.Page("p", "2 DROP");
    ASSERT_TRUE(theirs.Write(Path("theirs.tvr")));
    const std::vector<std::uint8_t> bytes = theirs.Bytes();
    const std::string theirBytes(bytes.begin(), bytes.end());
    auto file = [&]() -> std::optional<std::string> {
        std::ifstream in(Path("p.tvr"), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto shell = [&](const std::string& command) {
        ASSERT_EQ(tvrtest::RunCommand("cd '" + dir.string() + "' && " + command).status, 0) << command;
    };
    struct Case {
        const char* what;
        const char* command;
        const char* question;  // nullptr: none
        std::optional<std::string> left;  // the file after "Нет"
    } cases[] = {
        {"nothing", "true", nullptr, {}},
        {"the same bytes written again", "cp p.tvr same.tvr && cp same.tvr p.tvr", nullptr, {}},
        {"changed", "cp theirs.tvr p.tvr", "Файл \"p.tvr\" изменён другой программой.\nЗаменить его?", theirBytes},
        {"removed", "rm p.tvr", "Файл \"p.tvr\" удалён другой программой.\nСохранить его снова?", std::nullopt},
    };
    OpenOnePage("p.tvr", "1 DROP");
    int edit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPage(0, std::to_string(++edit) + " DUP");
        form->SetSaved(false);
        shell(c.command);
        const std::string mineNow = std::to_string(edit) + " DUP";
        if (c.question) {
            ui::ScriptedMessageBoxes boxes({ui::IDNO});
            form->FileSave();
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(U8(boxes.Shown()[0].text), c.question);
            EXPECT_EQ(U8(boxes.Shown()[0].caption), "Сохранение");
            EXPECT_EQ(boxes.Shown()[0].flags, ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2);
            EXPECT_EQ(file(), c.left);
            EXPECT_FALSE(form->IsSaved());
        }
        ui::ScriptedMessageBoxes boxes({ui::IDYES});
        form->FileSave();
        EXPECT_EQ(boxes.Shown().size(), c.question ? 1u : 0u);
        EXPECT_TRUE(form->IsSaved());
        CProject back;
        std::string error;
        ASSERT_TRUE(LoadProject(Path("p.tvr"), back, error)) << U8(error);
        EXPECT_EQ(back.pages.at(0).GetText().substr(0, mineNow.size()), mineNow);
    }
}

// Save as onto the window's own file that another program changed asks that once, not also
// whether to replace an existing file; another file that changes while the replace question is
// up is asked about again, and "Нет" leaves it and the window's name as they were.
TEST_F(Commands, SaveAsAsksAgainAboutAFileChangedSinceItWasChosen) {
    tvrtest::ProjectBuilder theirs;
    theirs.Page("p", "2 DROP");
    ASSERT_TRUE(theirs.Write(Path("theirs.tvr")));
    auto run = [&](const std::string& command) {
        return tvrtest::RunCommand("cd '" + dir.string() + "' && " + command).status;
    };
    OpenOnePage("p.tvr", "1 DROP");
    ASSERT_EQ(run("cp p.tvr q.tvr"), 0);
    SetPage(0, "3 DROP");
    form->SetSaved(false);
    ASSERT_EQ(run("cp theirs.tvr p.tvr"), 0);
    {
        FileAnswer save{Path("p.tvr")};
        ModalScript script(std::ref(save));
        ui::ScriptedMessageBoxes boxes({ui::IDYES});
        form->FileSaveAs();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(U8(boxes.Shown()[0].text), "Файл \"p.tvr\" изменён другой программой.\nЗаменить его?");
        EXPECT_TRUE(form->IsSaved());
    }
    SetPage(0, "4 DROP");
    form->SetSaved(false);
    const auto q = [&] {
        std::ifstream in(Path("q.tvr"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    {
        FileAnswer save{Path("q.tvr")};
        ModalScript script(std::ref(save));
        std::vector<std::string> asked;
        // While the replace question is up, another program writes the file.
        const ui::MessageBoxHandler previous = ui::SetMessageBoxHandler([&](const ui::MessageBoxCall& c) {
            asked.push_back(U8(c.text));
            if (asked.size() > 1) return ui::IDNO;
            EXPECT_EQ(run("cp theirs.tvr q.tvr"), 0);
            return ui::IDYES;
        });
        form->FileSaveAs();
        ui::SetMessageBoxHandler(previous);
        EXPECT_EQ(asked, (std::vector<std::string>{"Файл \"q.tvr\" уже существует.\nЗаменить его?",
                                                   "Файл \"q.tvr\" изменён другой программой.\nЗаменить его?"}));
    }
    const std::vector<std::uint8_t> bytes = theirs.Bytes();
    EXPECT_EQ(q(), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(U8(form->Project.fileName), Path("p.tvr"));
    EXPECT_FALSE(form->IsSaved());
}

// A file dialog reads its folder and watches it for as long as it exists: the window makes
// its dialogs when they are used, not at start (the folder current then may hold thousands of
// files, or files that change all the time), and deletes each once shown; the next starts
// where the last was left, the first in the folder current at start.
TEST_F(Commands, AFileDialogReadsItsFolderOnlyWhileItIsUsed) {
    auto models = [&] { return form->findChildren<QFileSystemModel*>().size(); };
    EXPECT_EQ(models(), 0);
    EXPECT_EQ(QFileInfo(form->SaveDialog()->directory().path()), QFileInfo(QDir::currentPath()));
    ASSERT_TRUE(WriteDialogsProject(Path("p.tvr")));
    const QString folder = QString::fromStdString(dir.string());
    for (bool choose : {true, false}) {
        // The user goes to the project's folder and picks it, then cancels a second Open.
        int shown = 0;
        ModalScript script([&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f) return false;
            ++shown;
            EXPECT_EQ(QFileInfo(f->directory().path()), QFileInfo(choose ? QDir::currentPath() : folder))
                << f->directory().path().toStdString();
            if (!choose) return false;
            f->setDirectory(folder);
            f->selectFile("p.tvr");
            return true;
        });
        form->FileOpen();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(models(), 1);  // the save dialog made above, not yet used
    }
    EXPECT_EQ(form->Project.portsTable.GetCell(0, 0), "key");  // the project was read
    FileAnswer save{Path("q.tvr")};
    {
        ModalScript script(std::ref(save));
        form->FileSaveAs();
    }
    EXPECT_TRUE(fs::exists(Path("q.tvr")));
    EXPECT_EQ(models(), 0);
}

TEST_F(Commands, QtsOwnDialogsSpeakRussian) {
    form->SaveDialog()->show();
    QApplication::processEvents();
    EXPECT_EQ(form->SaveDialog()->windowTitle(), QString::fromUtf8("Сохранить как"));
    QStringList texts;
    for (auto* l : form->SaveDialog()->findChildren<QLabel*>()) texts << l->text();
    for (auto* b : form->SaveDialog()->findChildren<QPushButton*>()) texts << b->text();
    for (const char* t : {"Перейти к:", "&Имя файла:", "Типы файлов:", "&Сохранить", "Отмена"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << " in " << texts.join('|').toStdString();
    form->SaveDialog()->hide();
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"), QString::fromUtf8("Печать в файл (PDF)"));
}

TEST_F(Commands, OpenByTypingANameAndEnterLeavesNoPopUpBehind) {
    tvrtest::ProjectBuilder b;
    b.Page("p", "7 DROP");
    ASSERT_TRUE(b.Write(Path("proj.tvr")));
    ASSERT_TRUE(b.Write(Path("proj2.tvr")));
    QPointer<QWidget> popup;  // gone with the dialog, or hidden
    bool popped = false;
    ModalScript script([&](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        f.setDirectory(QString::fromStdString(dir.string()));
        f.show();
        auto* name = f.findChild<QLineEdit*>("fileNameEdit");
        auto* files = f.findChild<QFileSystemModel*>();
        if (!name || !files) return false;
        // The folder is read in the background: wait for it, and for the completer's list,
        // not for a time.
        const QModelIndex folder = files->index(QString::fromStdString(dir.string()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return files->rowCount(folder) == 2; }, 10000));
        QTest::keyClicks(name, "pro");
        const bool shown = QTest::qWaitFor([&] { return name->completer() && name->completer()->popup()->isVisible(); }, 10000);
        EXPECT_TRUE(shown);
        if (!shown) return false;
        popup = name->completer()->popup();
        popped = true;
        QTest::keyClicks(popup, "j.tvr");
        QTest::keyClick(popup, Qt::Key_Return);
        return f.result() == QDialog::Accepted;
    });
    form->FileOpen();
    EXPECT_EQ(U8(form->Project.fileName), Path("proj.tvr"));
    EXPECT_EQ(PageLine(0, 0), "7 DROP");
    ASSERT_TRUE(popped);
    EXPECT_FALSE(popup && popup->isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w != form) << w->metaObject()->className();
}

TEST_F(Commands, OpenedProjectFillsTheTablesAndCompiles) {
    ASSERT_TRUE(WriteDialogsProject(Path("p.tvr")));
    FileAnswer open{Path("p.tvr")};
    {
        ModalScript script(std::ref(open));
        form->FileOpen();
    }
    EXPECT_EQ(form->Project.portsTable.GetCell(0, 0), "key");
    EXPECT_EQ(form->Project.timersTable.GetCell(0, 0), "t1");
    EXPECT_EQ(form->Project.delitsTable.GetCell(0, 0), "dv");
    EXPECT_EQ(form->Project.modulsTable.GetCell(0, 0), "lcd");
    EXPECT_EQ(Moduls.Count(), 1);
    form->CompileLinkerItemClick();
    EXPECT_EQ(LastLine(form->EditError), "Отладка ждёт умелого руководства...");
    EXPECT_TRUE(PaneHas(form->MemoVhdl, "entity p is"));
}

// The VHDL page as the user reads it: the tab clicked, Ctrl+A and Ctrl+C copy what the batch
// tool writes of the same project, byte for byte; the keys scroll it, and the next F9 shows
// the new text from its start.
TEST_F(Commands, TheVhdlPageCopiesWhatTheBatchToolWritesAndScrolls) {
    const fs::path tool = fs::path(TVR_BUILD_DIR) / "tests" / "tvr-batch";
    if (!fs::exists(tool)) GTEST_SKIP() << "tvr-batch is not built";
    const std::string project = Path("проект.tvr");
    ASSERT_TRUE(WriteDialogsProject(project));
    FileAnswer open{project};
    {
        ModalScript script(std::ref(open));
        form->FileOpen();
    }
    form->CompileLinkerItemClick();
    ASSERT_EQ(LastLine(form->EditError), "Отладка ждёт умелого руководства...");
    const std::string vhd = Path("batch.vhd");
    ASSERT_EQ(tvrtest::RunCommand("'" + tool.string() + "' '" + project + "' --vhdl '" + vhd + "'").status, 0);
    std::ifstream in(vhd, std::ios::binary);
    const std::string batch{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_NE(batch.find("entity proekt is"), std::string::npos);
    ASSERT_NE(batch.find("Процессор"), std::string::npos);
    ASSERT_NE(batch.find('\t'), std::string::npos);

    form->activateWindow();  // the Run form shown during the compile may have taken it
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }));
    QTabBar* bar = form->PageControlLeft->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(form->PageControlLeft->indexOf(form->TabVhdl)).center());
    auto* view = form->MemoVhdlView;
    ASSERT_TRUE(view->isVisible());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(view->hasFocus());
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), batch);
    QScrollBar* v = view->verticalScrollBar();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(view->TopLine(), 0);
    EXPECT_EQ(view->TopLine(), v->maximum());
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(view->TopLine(), v->maximum() - v->pageStep());
    QTest::keyClick(view, Qt::Key_F9);
    ASSERT_EQ(LastLine(form->EditError), "Отладка ждёт умелого руководства...");
    EXPECT_EQ(view->TopLine(), 0);
    EXPECT_FALSE(view->HasSelection());
}

// A file refused, whatever its damage, leaves the window's project as it was: the page text,
// the page list, the tables in the dialogs, the caption, the saved state and the name under
// which the next save writes.
TEST_F(Commands, ABadFileLeavesTheOpenProjectAlone) {
    {
        std::ofstream f(Path("short.tvr"), std::ios::binary);
        f << "0123456789";  // options cut short
    }
    auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    {  // a name table shorter than the page list
        tvrtest::ProjectBuilder b;
        b.Page("p1", "1 DROP").Page("p2", "2 DROP");
        b.Project().pageNames.Clear();
        b.Project().pageNames.AddRow({"only"});
        write("names.tvr", b.Bytes());
    }
    {  // a ports table under another name, as an older project might hold it
        tvrtest::ProjectBuilder b;
        b.Ports({{"k", "1", "есть"_cp, "", "", "", ""}}).Page("p", "k @ DROP");
        b.Project().portsTable = CTextOfGrid("Порты2"_cp, tables::Ports::kCols);
        write("older.tvr", b.Bytes());
    }
    {  // an interrupted copy: the filter record cut short
        tvrtest::ProjectBuilder b;
        SFilter f;
        f.SetName("flt");
        b.Filter(f).Page("p", "1 DROP");
        std::vector<std::uint8_t> bytes = b.Bytes();
        bytes.resize(bytes.size() - 30000);
        write("copy.tvr", bytes);
    }
    struct Case {
        const char* file;
        const char* firstLine;  // the start of the message's first line
    } cases[] = {
        {"short.tvr", "Файл проекта повреждён или обрезан: параметры процессора: блок на байте 0 обрывается: файл кончается на байте 10."},
        {"names.tvr", "Файл проекта повреждён или обрезан: страницы: число страниц 2 на байте "},
        {"older.tvr", "Файл проекта повреждён или обрезан: таблица 'Порты1': на байте "},
        {"copy.tvr", "Файл проекта повреждён или обрезан: фильтры: число фильтров 1 на байте "},
        {"missing.tvr", "Не могу открыть файл."},
    };
    SetPage(0, "3 DROP");
    PutPortRow({"mine"});
    std::string saveError;
    ASSERT_TRUE(form->Project.SaveAs(cp1251::FromUtf8Lossy(Path("mine.tvr")), saveError));
    SetPage(0, "4 DROP");
    form->SetSaved(false);
    const QString caption = form->windowTitle();
    ASSERT_EQ(caption.toStdString(), "Товрейн - mine");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FileAnswer open{Path(c.file)};
        ModalScript script(std::ref(open));
        ui::ScriptedMessageBoxes boxes({ui::IDNO});  // the save question, then the error
        form->FileOpen();
        ASSERT_EQ(boxes.Shown().size(), 2u);
        const ui::MessageBoxCall& error = boxes.Shown()[1];
        EXPECT_EQ(U8(error.text.substr(0, error.text.find('\n'))).rfind(c.firstLine, 0), 0u) << U8(error.text);
        EXPECT_EQ(U8(error.caption), "Открытие файла");
        EXPECT_EQ(error.flags, ui::MB_ICONERROR | ui::MB_TASKMODAL);
        EXPECT_EQ(PageLine(0, 0), "4 DROP");
        EXPECT_EQ(form->Project.pages.size(), 1u);
        EXPECT_EQ(form->StringGridEdits.RowCount(), 1);
        EXPECT_EQ(form->Project.portsTable.GetCell(0, 0), "mine");
        EXPECT_EQ(U8(form->Project.fileName), Path("mine.tvr"));
        EXPECT_EQ(form->windowTitle(), caption);
        EXPECT_FALSE(form->IsSaved());
    }
}

TEST_F(Commands, CancelledOpenDialogOnlyShowsPageZero) {
    SetPage(1, "1 DROP");
    form->StringGridEdits.Select(0, 1);
    ASSERT_EQ(form->CurrentPage, 1);
    FileAnswer open;  // cancelled
    ModalScript script(std::ref(open));
    form->FileOpen();
    EXPECT_EQ(open.shown, 1);
    EXPECT_EQ(form->CurrentPage, 0);
    EXPECT_EQ(form->StringGridEdits.Row(), 0);
    EXPECT_EQ(form->Project.pages.size(), 2u);
    EXPECT_EQ(PageLine(1, 0), "1 DROP");
    EXPECT_TRUE(form->IsSaved());
}

// A named pipe, a device or a folder chosen in the open dialog is refused at once: the window
// neither waits on it nor changes.
TEST_F(Commands, OpenRefusesWhatIsNoFileAtOnce) {
    ASSERT_EQ(::mkfifo(Path("pipe.tvr").c_str(), 0666), 0);
    fs::create_directories(Path("folder.tvr"));
    SetPage(0, "3 DROP");
    form->Project.fileName = cp1251::FromUtf8Lossy(Path("mine.tvr"));
    form->SetSaved(false);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {Path("pipe.tvr"), " - это именованный канал, а не файл"},
        {"/dev/zero", " - это устройство, а не файл"},
        {Path("folder.tvr"), " - это папка, а не файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        tvrtest::FifoGuard guard(Path("pipe.tvr"));
        FileAnswer open{c.path};
        ModalScript script(std::ref(open));
        ui::ScriptedMessageBoxes boxes({ui::IDNO});  // the save question, then the error
        form->FileOpen();
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(U8(boxes.Shown()[1].text), "Не могу открыть файл.\n" + c.path + c.reason);
        EXPECT_EQ(U8(boxes.Shown()[1].caption), "Открытие файла");
        EXPECT_FALSE(guard.Released());
        EXPECT_EQ(PageLine(0, 0), "3 DROP");
        EXPECT_EQ(U8(form->Project.fileName), Path("mine.tvr"));
        EXPECT_FALSE(form->IsSaved());
    }
}

TEST_F(Commands, SaveQuestionBeforeNew) {
    SetPage(0, "1 DROP");
    form->SetSaved(false);
    {
        ui::ScriptedMessageBoxes boxes({ui::IDCANCEL});
        form->FileNew();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(U8(boxes.Shown()[0].text), "Информация не сохранена. Сохранить?");
        EXPECT_EQ(U8(boxes.Shown()[0].caption), "Без имени");
        EXPECT_EQ(boxes.Shown()[0].flags, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
        EXPECT_EQ(PageLine(0, 0), "1 DROP");
        EXPECT_FALSE(form->IsSaved());
    }
    {
        // Yes on the untitled project: the save dialog is cancelled, so the question comes again.
        FileAnswer save;
        ModalScript script(std::ref(save));
        ui::ScriptedMessageBoxes boxes({ui::IDYES, ui::IDNO});
        form->FileNew();
        EXPECT_EQ(save.shown, 1);
        EXPECT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(PageLine(0, 0), "");
        EXPECT_TRUE(form->IsSaved());
    }
}

// OK on a dialog marks the project modified only when the dialog changed what it edits: the
// user who opens a table to look at it and leaves with OK has nothing to save.
TEST_F(Commands, OkOnADialogLeftAsItWasChangesNothing) {
    ASSERT_TRUE(WriteDialogsProject(Path("p.tvr")));
    window->Open(Path("p.tvr"));
    // Presses the dialog's buttons by their captions, in order, as the user clicks them.
    const auto press = [](std::vector<QString> captions) {
        return [captions](QDialog& d) {
            for (const QString& caption : captions)
                for (auto* button : d.findChildren<QAbstractButton*>())
                    if (button->text() == caption && button->isEnabled()) {
                        button->click();
                        break;
                    }
        };
    };
    const QString ok = "OK", check = ui::widgets::Q("Проверить"_cp);
    {
        // The divider check fills the real frequency and the error in: a project saved after it.
        ModalScript script(press({check, ok}));
        form->DivItemClick();
        EXPECT_EQ(form->Project.divTable.GetCell(0, tables::Div::kReal), "1000.000000000");
        form->FileSave();
        ASSERT_TRUE(form->IsSaved());
    }
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"processor", [&] { form->ProcessorItemClick(); }}, {"dividers", [&] { form->DivItemClick(); }},
        {"ports", [&] { form->PortsItemClick(); }},         {"periphery", [&] { form->PeripheryItemClick(); }},
        {"coprocessor", [&] { form->SoprochClick(); }},     {"modules", [&] { form->ModulsItemClick(); }}};
    for (const auto& [name, open] : dialogs) {
        ModalScript script(press({check, ok}));
        open();
        EXPECT_TRUE(form->IsSaved()) << name;
    }
    {
        // A port added and confirmed is a change.
        ModalScript script(press({"+", ok}));
        form->PortsItemClick();
        EXPECT_EQ(form->Project.portsTable.GetRowCount(), 2);
        EXPECT_FALSE(form->IsSaved());
    }
}

TEST_F(Commands, AFailedSaveSaysSoAndStaysUnsaved) {
    form->Project.fileName = cp1251::FromUtf8Lossy(Path("no-such-dir/p.tvr"));
    form->SetSaved(false);
    ui::ScriptedMessageBoxes boxes;
    form->FileSave();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(U8(boxes.Shown()[0].text.substr(0, boxes.Shown()[0].text.find('\n'))), "Не могу сохранить информацию.");
    EXPECT_EQ(U8(boxes.Shown()[0].caption), "Сохранение");
    EXPECT_FALSE(form->IsSaved());
    EXPECT_EQ(form->Project.pages.size(), 1u);  // the pages lent to the write came back
    EXPECT_FALSE(fs::exists(Path("no-such-dir")));
}

// Pictures of the window for a look by eye: a program typed into the editor, F9 pressed, the
// message pane and the VHDL page. Written only when TVR_SHOTS names a directory (run it on a
// real display server, e.g. under xvfb-run with QT_QPA_PLATFORM=xcb).
TEST_F(Commands, Screenshots) {
    const char* shots = std::getenv("TVR_SHOTS");
    if (!shots || !*shots) GTEST_SKIP() << "TVR_SHOTS not set";
    fs::create_directories(shots);
    form->Project.clock = "50000000";
    form->showMaximized();
    form->activateWindow();
    QApplication::processEvents();
    QTest::mouseClick(form->imageView, Qt::LeftButton, {}, QPoint(20, 10));
    for (const char* line : {": sq DUP * ;", "\\ square of three, stored", "3 sq x !"}) {
        QTest::keyClicks(form->Panel13, line);
        QTest::keyClick(form->Panel13, Qt::Key_Return);
    }
    form->ButAddRAMClick();
    form->string_grid_RAM.SetCell(1, 1, "x");
    QTest::keyClick(form, Qt::Key_F9);
    QApplication::processEvents();
    EXPECT_EQ(LastLine(form->EditError), "Отладка ждёт умелого руководства...");
    auto shot = [&](const char* name) {
        QApplication::processEvents();
        form->grab().save(QString(shots) + "/" + name);
    };
    shot("main-after-f9.png");
    form->PageControlLeft->setCurrentWidget(form->TabVhdl);
    shot("main-vhdl.png");
    form->PageControlLeft->setCurrentWidget(form->TabView);
    shot("main-listing.png");
}
