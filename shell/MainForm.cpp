/*
 * Builds the main window and handles its RAM-cell table, its closing, its key preview and the menu
 * commands that open dialogs. The grids, scroll bars and text boxes are data halves held as
 * members; BuildLayout makes Qt views that observe them, so the views must go before the members
 * do. Menu items and tool buttons lead to the same methods. Whatever edits the project ends in
 * SetSaved(false), and the project's callback then switches the save controls. Dialog commands go
 * through one helper that compares the stored bytes before and after, while the RAM table marks
 * the project from its own handlers.
 */
#include "shell/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "coprocessors/Cfilter.h"
#include "coprocessors/SoprochForm.h"
#include "peripherals/DivForm.h"
#include "peripherals/PeripheryForm.h"
#include "peripherals/PortsForm.h"
#include "base/Cfile.h"
#include "base/Cstring.h"
#include "shell/Cmoduls.h"
#include "shell/ModulForm.h"
#include "shell/OptionsProcForm.h"
#include "base/Page.h"
#include "ui/Cp1251.h"
#include "ui/GridRows.h"
#include "ui/Keys.h"
#include "ui/MessageBox.h"
#include "ui/ScopedFlag.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/KeyMap.h"
#include "ui/widgets/LinesView.h"
#include "ui/widgets/MemoView.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/ScrollBarView.h"
#include "ui/widgets/Text.h"

using ui::widgets::BitButton;
using ui::widgets::GridView;
using ui::widgets::MakeLabel;
using ui::widgets::Q;
using R = tables::Ram;

// Null until a form is constructed and again after that form is destroyed, so code using it
// outside the form's life has to test it.
TMainForm* MainForm = nullptr;

namespace {
// An item without a hint keeps Qt's default tip, and one without a key gets no shortcut, which is
// why both are tested before being set.
QAction* AddItem(QMenu* menu, std::string_view caption, std::string_view hint, QKeySequence key = {}) {
    QAction* a = menu->addAction(Q(caption));
    if (!hint.empty()) {
        a->setToolTip(Q(hint));
        a->setStatusTip(Q(hint));
    }
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

// The form is the connection's context object, so Qt drops the connection when the form is
// destroyed and the captured pointer is not used after that. The action's checked argument is
// ignored, as the handlers take none.
void Connect(QAction* a, TMainForm* f, void (TMainForm::*handler)()) {
    QObject::connect(a, &QAction::triggered, f, ui::widgets::Guard([f, handler] { (f->*handler)(); }));
}

// The icon comes from the parent's style, so parent must not be null here.
BitButton* Tool(QWidget* parent, std::string_view hint, QStyle::StandardPixmap icon) {
    auto* b = new BitButton(hint, parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(20, 20));
    return b;
}

// Shared look of the debugger's grids: whole rows are selected and columns can be resized. The
// grid is only observed, so it must outlive the view.
GridView* View(ui::Grid* grid, QWidget* parent) {
    auto* v = new GridView(grid, parent);
    v->SetRowSelect(true);
    v->SetResizableCols(true);
    v->SetDefaultRowHeight(18);
    // The program writes every text of a view (names of ports and cells, their captions): none is cut.
    v->SetFitColsToText(true);
    return v;
}

// Adding a widget to the layout makes it a child of the new column, whatever parent it was created
// with. Callers can therefore build the parts under another widget and hand over the result as one
// page.
QWidget* Column(std::initializer_list<QWidget*> widgets, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : widgets) l->addWidget(x);
    return w;
}
}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    // Set before the window is built, so the pointer is already valid while the rest of the
    // constructor runs.
    MainForm = this;
    // The menus and the tool bar come first because the saved-state callback below uses
    // FileSaveItem and ButSave; both must exist before the project can report a change.
    BuildMenus();
    BuildToolBar();
    BuildLayout();

    // Both save controls follow the same flag: they are enabled exactly while the project has
    // unsaved changes.
    Project.OnSavedChanged = [this](bool saved) {
        ButSave->setEnabled(!saved);
        FileSaveItem->setEnabled(!saved);
    };
    Project.OnFileNameChanged = [this] { UpdateCaption(); };
    SetSaved(true);
    UpdateCaption();
    WriteCaptionRows();

    // These handlers are attached after the caption row is written, so filling in the captions
    // cannot flip a type cell or mark the new project as modified.
    string_grid_RAM.OnSelectCell = [this](int c, int r, bool& can) { string_grid_RAMSelectCell(c, r, can); };
    string_grid_RAM.OnSetEditText = [this](int, int, const std::string&) { SetSaved(false); };

    WireCommands();
    WireDebugger();
    StopDebugging();
    Splitter1->setSizes({1000, 0});  // the message pane starts 0 pixels high
    WireEditor();
}

TMainForm::~TMainForm() {
    FreeDebugger();
    // The views observe the data halves, which are members: remove them first.
    delete takeCentralWidget();
    // Cleared only when it still points here, so destroying an older form does not wipe the
    // pointer of one built later.
    if (MainForm == this) MainForm = nullptr;
}

// Creates every item first and connects them at the end. A new command needs an item here, a
// handler, and a Connect line; a shortcut given to AddItem works from the window as well as from
// the menu.
void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    FileMenu = bar->addMenu(Q("&Файл"_cp));
    FileNewItem = AddItem(FileMenu, "&Новый"_cp, "Create a new file", QKeySequence(Qt::CTRL | Qt::Key_N));
    FileOpenItem = AddItem(FileMenu, "&Открыть"_cp, "Open an existing file", QKeySequence(Qt::CTRL | Qt::Key_O));
    FileSaveItem = AddItem(FileMenu, "&Сохранить"_cp, "Save current file", QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSaveAsItem = AddItem(FileMenu, "Сохранить &как..."_cp, "Save current file under a new name");
    FileMenu->addSeparator();
    FilePrintItem = AddItem(FileMenu, "&Печать"_cp, "Print current file", QKeySequence(Qt::CTRL | Qt::Key_P));
    FileMenu->addSeparator();
    FileExitItem = AddItem(FileMenu, "&Выход"_cp, "Exit this application");

    RunMenu = bar->addMenu(Q("&Выполнить"_cp));
    CompileLinkerItem = AddItem(RunMenu, "Компиляция и линковка"_cp, {}, QKeySequence(Qt::Key_F9));

    ParamMenu = bar->addMenu(Q("&Параметры"_cp));
    ProcessorItem = AddItem(ParamMenu, "Про&цессор"_cp, {});
    DivItem = AddItem(ParamMenu, "Делитель частоты"_cp, {});
    PortsItem = AddItem(ParamMenu, "Порты &ввода-вывода"_cp, {});
    PeripheryItem = AddItem(ParamMenu, "Пере&ферия"_cp, {});
    SoprochItem = AddItem(ParamMenu, "Сопроцессор"_cp, {});
    ModulsItem = AddItem(ParamMenu, "Модули"_cp, {});  // offered: its data are kept in the project

    HelpMenu = bar->addMenu(Q("&Помощь"_cp));
    HelpMainItem = AddItem(HelpMenu, "Что это такое (кратко)"_cp, {});
    HelpHowToUseItem = AddItem(HelpMenu, "Форт - это где?"_cp, "Отрывки из учебника языка Форт и слово его автора"_cp);
    HelpContentsItem = AddItem(HelpMenu, "Как писать"_cp, "Как писать"_cp);
    HelpSearchItem = AddItem(HelpMenu, "Как отлаживать"_cp, "Как отлаживать"_cp);
    HelpNextItem = AddItem(HelpMenu, "Как дальше"_cp, {});
    HelpMenu->addSeparator();
    HelpAboutItem = AddItem(HelpMenu, "Что это такое (очень кратко)"_cp, "Show program information");
    // Qt menus do not show the tool tips of their actions unless told to, so without this the
    // hints would appear only as status tips.
    for (QMenu* m : {FileMenu, RunMenu, ParamMenu, HelpMenu}) m->setToolTipsVisible(true);

    Connect(FileNewItem, this, &TMainForm::FileNew);
    Connect(FileOpenItem, this, &TMainForm::FileOpen);
    Connect(FileSaveItem, this, &TMainForm::FileSave);
    Connect(FileSaveAsItem, this, &TMainForm::FileSaveAs);
    Connect(FilePrintItem, this, &TMainForm::FilePrint);
    Connect(FileExitItem, this, &TMainForm::FileExit);
    Connect(CompileLinkerItem, this, &TMainForm::CompileLinkerItemClick);
    Connect(ProcessorItem, this, &TMainForm::ProcessorItemClick);
    Connect(DivItem, this, &TMainForm::DivItemClick);
    Connect(PortsItem, this, &TMainForm::PortsItemClick);
    Connect(PeripheryItem, this, &TMainForm::PeripheryItemClick);
    Connect(SoprochItem, this, &TMainForm::SoprochClick);
    Connect(ModulsItem, this, &TMainForm::ModulsItemClick);
    Connect(HelpMainItem, this, &TMainForm::HelpMainClick);
    Connect(HelpHowToUseItem, this, &TMainForm::HelpHowToUse);
    Connect(HelpContentsItem, this, &TMainForm::HelpContents);
    Connect(HelpSearchItem, this, &TMainForm::HelpSearch);
    Connect(HelpAboutItem, this, &TMainForm::HelpAboutItemClick);
}

// The buttons call the form's methods directly instead of triggering the menu actions, so
// disabling a menu item does not disable its button. That is why the saved-state callback in the
// constructor switches both.
void TMainForm::BuildToolBar() {
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setMovable(false);
    ButNew = Tool(this, "Создать"_cp, QStyle::SP_FileIcon);
    ButLoad = Tool(this, "Открыть"_cp, QStyle::SP_DialogOpenButton);
    ButSave = Tool(this, "Сохранить"_cp, QStyle::SP_DialogSaveButton);
    ButPrint = Tool(this, "Печать"_cp, QStyle::SP_FileDialogDetailedView);
    ButRun = Tool(this, "Компиляция / линковка (F9)"_cp, QStyle::SP_MediaPlay);
    for (BitButton* b : {ButNew, ButLoad, ButSave, ButPrint, ButRun}) ToolBar1->addWidget(b);
    ButNew->OnClick = [this] { FileNew(); };
    ButLoad->OnClick = [this] { FileOpen(); };
    ButSave->OnClick = [this] { FileSave(); };
    ButPrint->OnClick = [this] { FilePrint(); };
    ButRun->OnClick = [this] { CompileLinkerItemClick(); };
}

// Builds the left tabs, then the right ones, and sizes the panes last, because the right pane's
// minimum width is measured from tabs that must already be there. Each view receives a pointer to
// a data half that is a member of the form; the views themselves belong to Qt's widget tree under
// the central splitter.
void TMainForm::BuildLayout() {
    auto* central = new QSplitter(Qt::Horizontal, this);
    setCentralWidget(central);

    // ---- left: FORTH, Отлаживаем, Просматриваем, VHDL ----
    PageControlLeft = new QTabWidget(central);
    PageControlLeft->setTabPosition(QTabWidget::East);

    TabForth = new QWidget;
    {
        auto* h = new QHBoxLayout(TabForth);
        h->setContentsMargins(2, 2, 2, 2);
        auto* list = new QWidget(TabForth);
        auto* lv = new QVBoxLayout(list);
        lv->setContentsMargins(0, 0, 0, 0);
        StringGridEditsView = new GridView(&StringGridEdits, list);
        StringGridEditsView->SetColWidth(0, 97);
        StringGridEditsView->SetDefaultRowHeight(16);
        StringGridEditsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ButAddPage = new QPushButton(Q("Добавить"_cp), list);
        BuSubPage = new QPushButton(Q("Удалить"_cp), list);
        lv->addWidget(StringGridEditsView, 1);
        lv->addWidget(ButAddPage);
        lv->addWidget(BuSubPage);
        // The fixed width leaves the 97-pixel name column room beside the margins and the frame;
        // widening the column calls for widening this too.
        list->setFixedWidth(122);
        h->addWidget(list);

        Splitter1 = new QSplitter(Qt::Vertical, TabForth);
        auto* editor = new QWidget(Splitter1);
        auto* g = new QGridLayout(editor);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(0);
        Panel13 = new ui::widgets::Panel(editor);
        Panel13->setFrameShape(QFrame::StyledPanel);
        auto* pl = new QVBoxLayout(Panel13);
        pl->setContentsMargins(1, 1, 1, 1);
        imageView = new ui::widgets::PaintBoxView(&image, Panel13);
        // Focus given to the drawing goes to the panel instead, so the panel is the widget that
        // holds the keyboard focus for the editor.
        imageView->setFocusProxy(Panel13);
        pl->addWidget(imageView);
        // The horizontal bar's extent comes from the fixed line length, the same for every page,
        // while the vertical one starts at zero because no page is shown yet.
        ScrollBarX.SetParams(0, 0, page::kLineLength);
        ScrollBarX.SetLargeChange(20);
        ScrollBarY.SetParams(0, 0, 0);
        ScrollBarY.SetLargeChange(10);
        ScrollBarXView = new ui::widgets::ScrollBarView(&ScrollBarX, editor);
        ScrollBarYView = new ui::widgets::ScrollBarView(&ScrollBarY, editor);
        PanelPosText = new QLabel(editor);
        PanelPosText->setFrameShape(QFrame::StyledPanel);
        g->addWidget(Panel13, 0, 0);
        g->addWidget(ScrollBarYView, 0, 1);
        g->addWidget(ScrollBarXView, 1, 0);
        // Spans both columns, so the strip also runs below the vertical scroll bar.
        g->addWidget(PanelPosText, 2, 0, 1, 2);
        PanelPosText->setFixedHeight(4);
        EditErrorView = new ui::widgets::MemoView(&EditError, Splitter1);
        EditErrorView->setReadOnly(true);
        Splitter1->addWidget(editor);
        Splitter1->addWidget(EditErrorView);
        // Only the editor stretches, so when the window grows the message pane keeps its height.
        Splitter1->setStretchFactor(0, 1);
        // The pane must be collapsible for the constructor's sizes of 1000 and 0 to hide it;
        // otherwise the splitter would keep it at its minimum height.
        Splitter1->setCollapsible(1, true);
        h->addWidget(Splitter1, 1);
    }
    PageControlLeft->addTab(TabForth, "FORTH");

    TabDebug = new QWidget;
    {
        auto* v = new QVBoxLayout(TabDebug);
        v->setContentsMargins(2, 2, 2, 2);
        auto* bar = new QHBoxLayout;
        ButDebugStop1 = Tool(TabDebug, "Стоп! (F2)"_cp, QStyle::SP_MediaStop);
        ButAllCommands1 = Tool(TabDebug, "Запустить на  самотёк (F6)"_cp, QStyle::SP_MediaPlay);
        ButNextWord1 = Tool(TabDebug, "К следующей строке (F8)"_cp, QStyle::SP_ArrowDown);
        ButNextComFort1 = Tool(TabDebug, "Внутрь слова (F7)"_cp, QStyle::SP_ArrowRight);
        ButSetCommand1 = Tool(TabDebug, "Остановить здесь... (F4)"_cp, QStyle::SP_DialogApplyButton);
        ButStopPoint1 = Tool(TabDebug, "Пометить (F5)"_cp, QStyle::SP_DialogYesButton);
        ButDebugTo1 = Tool(TabDebug, "Дебагить до... (F4)"_cp, QStyle::SP_MediaSeekForward);
        ButInput1 = new BitButton("Входы и прерывания (F12)"_cp, TabDebug);
        ButInput1->setText("IN");
        {
            QFont f = ButInput1->font();
            f.setBold(true);
            ButInput1->setFont(f);
            ButInput1->setStyleSheet("color: blue;");
        }
        ButTakt = new QPushButton(TabDebug);
        ButTakt->setFixedWidth(201);
        // The list type is spelled out because it mixes BitButton and QPushButton pointers, from
        // which the compiler could not deduce one element type.
        for (QWidget* b : std::initializer_list<QWidget*>{ButDebugStop1, ButAllCommands1, ButNextWord1, ButNextComFort1,
                                                          ButSetCommand1, ButStopPoint1, ButDebugTo1, ButInput1, ButTakt})
            bar->addWidget(b);
        bar->addStretch();
        v->addLayout(bar);
        auto* h = new QHBoxLayout;
        StringGridEditsDView = new GridView(&StringGridEditsD, TabDebug);
        StringGridEditsDView->SetColWidth(0, 97);
        StringGridEditsDView->SetDefaultRowHeight(16);
        StringGridEditsDView->setFixedWidth(122);
        imagedView = new ui::widgets::PaintBoxView(&imaged, TabDebug);
        h->addWidget(StringGridEditsDView);
        h->addWidget(imagedView, 1);
        v->addLayout(h, 1);
    }
    PageControlLeft->addTab(TabDebug, Q("Отлаживаем"_cp));

    TabView = new QWidget;
    {
        auto* v = new QVBoxLayout(TabView);
        v->setContentsMargins(2, 2, 2, 2);
        grid_debug_Text2View = View(&grid_debug_Text2, TabView);
        grid_debug_Text2View->SetColWidth(0, 24);
        grid_debug_Text2View->SetColWidth(3, 200);
        grid_debug_Text2View->SetColWidth(4, 200);
        v->addWidget(grid_debug_Text2View);
    }
    PageControlLeft->addTab(TabView, Q("Просматриваем"_cp));

    TabVhdl = new QWidget;
    {
        auto* v = new QVBoxLayout(TabVhdl);
        v->setContentsMargins(2, 2, 2, 2);
        // The text of a big program is long: the page holds none of it, it draws what it shows.
        MemoVhdlView = new ui::widgets::LinesView(&MemoVhdl, TabVhdl);
        v->addWidget(MemoVhdlView);
    }
    PageControlLeft->addTab(TabVhdl, "VHDL");

    // ---- right: Инициализа, ОЗУ / Переферия ----
    PageControlRight = new QTabWidget(central);
    TabInit = new QWidget;
    {
        auto* v = new QVBoxLayout(TabInit);
        v->setContentsMargins(2, 2, 2, 2);
        auto* bar = new QHBoxLayout;
        LabelRAM = MakeLabel("ОЗУ"_cp, TabInit, true);
        ButAddRAM = Tool(TabInit, "Добавить"_cp, QStyle::SP_FileDialogNewFolder);
        ButSubRAM = Tool(TabInit, "Удалить"_cp, QStyle::SP_TrashIcon);
        bar->addWidget(LabelRAM);
        bar->addWidget(ButAddRAM);
        bar->addWidget(ButSubRAM);
        bar->addStretch();
        v->addLayout(bar);
        string_grid_RAMView = new GridView(&string_grid_RAM, TabInit);
        // No column cuts its caption, nor the name of the row "Добавить" adds.
        for (const tables::Column& c : R::kColumns) string_grid_RAMView->SetColWidthFit(c.index, c.width, c.caption);
        // Starts from the width the loop has just settled on, not from the table's own figure, so
        // fitting the new row's name does not undo the fit to the caption.
        string_grid_RAMView->SetColWidthFit(R::kName, string_grid_RAMView->ColWidth(R::kName), R::kNewName);
        string_grid_RAMView->SetDefaultRowHeight(18);
        v->addWidget(string_grid_RAMView, 1);
        ButAddRAM->OnClick = [this] { ButAddRAMClick(); };
        ButSubRAM->OnClick = [this] { ButSubRAMClick(); };
    }
    PageControlRight->addTab(TabInit, Q("Инициализа"_cp));

    TabPeriph = new QWidget;
    {
        auto* v = new QVBoxLayout(TabPeriph);
        v->setContentsMargins(2, 2, 2, 2);
        PageControlPeriph = new QTabWidget(TabPeriph);
        ButRAMSS = new QPushButton("hex", TabPeriph);
        ButRAMSS->setFixedWidth(40);
        grid_debug_RAMView = View(&grid_debug_RAM, TabPeriph);
        // The button and the grid are created under TabPeriph but move into the column, which then
        // forms a single tab page.
        auto* ramTab = Column({ButRAMSS, grid_debug_RAMView}, PageControlPeriph);
        PageControlPeriph->addTab(ramTab, Q("ОЗУ"_cp));
        grid_debug_portsView = View(&grid_debug_ports, PageControlPeriph);
        PageControlPeriph->addTab(grid_debug_portsView, Q("Порты"_cp));
        grid_debug_irqView = View(&grid_debug_irq, PageControlPeriph);
        PageControlPeriph->addTab(grid_debug_irqView, Q("Прерывания"_cp));
        grid_debug_uartsView = View(&grid_debug_uarts, PageControlPeriph);
        PageControlPeriph->addTab(grid_debug_uartsView, "UART");
        grid_debug_timersView = View(&grid_debug_timers, PageControlPeriph);
        PageControlPeriph->addTab(grid_debug_timersView, Q("Таймеры"_cp));
        // The stretch of 3 here against 2 for the stacks below shares the spare height three to
        // two; the hex button between them has no stretch and keeps its own height.
        v->addWidget(PageControlPeriph, 3);

        ButStackDataSS = new QPushButton("hex", TabPeriph);
        ButStackDataSS->setFixedWidth(40);
        v->addWidget(ButStackDataSS);
        auto* stacks = new QHBoxLayout;
        grid_stack_dataView = View(&grid_stack_data, TabPeriph);
        grid_stack_returnView = View(&grid_stack_return, TabPeriph);
        for (GridView* g : {grid_stack_dataView, grid_stack_returnView}) {
            g->SetColWidth(0, 30);
            g->SetColWidth(1, 90);
        }
        stacks->addWidget(Column({MakeLabel("Стек данных"_cp, TabPeriph), grid_stack_dataView}, TabPeriph));
        stacks->addWidget(Column({MakeLabel("Стек возвратов"_cp, TabPeriph), grid_stack_returnView}, TabPeriph));
        v->addLayout(stacks, 2);
    }
    PageControlRight->addTab(TabPeriph, Q("ОЗУ / Переферия"_cp));

    central->addWidget(PageControlLeft);
    central->addWidget(PageControlRight);
    // With factors 1 and 0 a wider window gives its extra width to the left pane, and the right
    // one keeps its size.
    central->setStretchFactor(0, 1);
    central->setStretchFactor(1, 0);
    // The RAM table's five columns in full, and every tab of the periphery views readable:
    // no tab hides behind scroll arrows at the pane's narrowest.
    PageControlPeriph->tabBar()->setUsesScrollButtons(false);
    // Full captions and no scroll buttons make the tab bar's minimum width cover all its tabs.
    // Both settings must therefore come before the measurement below.
    PageControlPeriph->setElideMode(Qt::ElideNone);
    const int frame = PageControlRight->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, PageControlRight);
    // Adds the 2-pixel layout margin and the frame on each side. With a hint of 400 and a frame of
    // 1 this gives 400 + 4 + 2 = 406, which becomes the minimum width; a hint of 300 gives 306,
    // and the floor of 330 applies.
    const int periphTabs = PageControlPeriph->minimumSizeHint().width() + 2 * 2 + 2 * frame;  // page margins
    PageControlRight->setMinimumWidth(std::max(330, periphTabs));

    Timer1 = new ui::widgets::Timer(this);
    Timer1->SetInterval(400);
    Timer1->SetEnabled(true);
}

void TMainForm::WriteCaptionRows() {
    tables::WriteCaptions(string_grid_RAM, R::kColumns);
    // The debugger's views: each its view's captions.
    blocks::ForEachView([this](blocks::EBlock b, const blocks::SView& v) { v.captions(*DebugGrid(b)); });
}

// ---------------------------------------------------------------- caption

void TMainForm::UpdateCaption() { setWindowTitle(Q(Project.Caption())); }

// ---------------------------------------------------------------- RAM-cell table

void TMainForm::string_grid_RAMSelectCell(int col, int row, bool&) {
    // Row 0 holds the captions, so selecting there does nothing. The last parameter is left
    // unnamed and untouched, so this handler never refuses a selection.
    if (row == 0) return;
    tables::Select(string_grid_RAM, R::kColumns, col);
    // Selecting a type cell is how the user changes it: a variable becomes a constant, and
    // anything else, an empty cell included, becomes a variable. Any code that moves the selection
    // into this column therefore edits the table unless removingRAM_ is set.
    if (col == R::kType) {
        // A row removed under the selection moves it onto another row: that is no click on
        // the type, so the type of the row it lands on stays as it is.
        if (!removingRAM_)
            string_grid_RAM.SetCell(R::kType, row,
                                    string_grid_RAM.Cell(R::kType, row) == R::kVariable ? R::kConst : R::kVariable);
    }
    // A selection changes nothing: the type cell's change and typing into a cell mark the
    // project (string_grid_RAM.OnSetEditText).
    if (col == R::kType && !removingRAM_) SetSaved(false);
}

// Keeps the number column equal to the row index, so it must run after every insertion or removal.
// When row 2 of 3 is removed, the row that showed 3 now sits at index 2 and is rewritten to 2.
void TMainForm::RenumberRAM() {
    for (int r = 1; r < string_grid_RAM.RowCount(); ++r) string_grid_RAM.SetCell(R::kNumber, r, std::to_string(r));
}

void TMainForm::ButAddRAMClick() {
    ui::Grid& g = string_grid_RAM;
    // The row is inserted first and the selection read afterwards, so the default values go to the
    // row that is current once the insertion is done.
    grid_rows::Insert(g);
    const int sel = g.Row();
    // These four values must match the asAdded test in ButSubRAMClick. If one changes here alone,
    // an untouched new row will no longer be recognised and its removal will ask for confirmation.
    g.SetCell(R::kName, sel, R::kNewName);
    g.SetCell(R::kCount, sel, "1");
    g.SetCell(R::kType, sel, R::kVariable);
    g.SetCell(R::kValues, sel, "0");
    SetSaved(false);
    RenumberRAM();
    // Goes to the name column, not the type column, whose selection would flip the type just
    // written.
    string_grid_RAMView->SelectInsertedRow(R::kName);
}

void TMainForm::ButSubRAMClick() {
    // A row as "Добавить" wrote it, or an empty one, is removed at once; one that holds what the
    // user typed is removed only when the user says so: nothing brings it back.
    ui::Grid& g = string_grid_RAM;
    // With no data row selected the question is skipped, and the removal below decides whether
    // there is anything to do.
    const int row = g.Row();
    if (row > 0 && row < g.RowCount()) {
        const std::string name = g.Cell(R::kName, row), count = g.Cell(R::kCount, row), type = g.Cell(R::kType, row),
                          values = g.Cell(R::kValues, row);
        // The row number is left out of both tests because the program writes it itself. A row
        // named like a new one but with the count "2" is neither as added nor empty, so the user
        // is asked.
        const bool asAdded = name == R::kNewName && count == "1" && type == R::kVariable && values == "0";
        const bool empty = name.empty() && count.empty() && type.empty() && values.empty();
        if (!asAdded && !empty) {
            // A row without a name is identified by its number, so the question still says which
            // row is meant.
            const std::string what =
                name.empty() ? "ячейку памяти в строке "_cp + std::to_string(row) : "ячейку памяти '"_cp + name + "'";
            // "No" is the default button, so pressing Enter by habit keeps the row. Any answer but
            // "Yes" returns before the table is touched.
            if (ui::MessageBox("Удалить "_cp + what + "?", "Удаление ячейки памяти"_cp,
                               ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2 | ui::MB_TASKMODAL) != ui::IDYES)
                return;
        }
    }
    {
        // The flag stops string_grid_RAMSelectCell from flipping a type when the removal moves the
        // selection. Its scope covers the removal alone and also ends on the early return, so
        // later clicks on the type work again.
        ui::ScopedFlag removing(removingRAM_);
        // When nothing was removed the project is not marked and the numbers stay as they are.
        if (!grid_rows::Remove(string_grid_RAM)) return;
    }
    SetSaved(false);
    RenumberRAM();
}

// ---------------------------------------------------------------- closing

void TMainForm::FormCloseQuery(bool& canClose) { canClose = SaveQuestion(); }

// Runs only after the close has been agreed to, since it ends a debugging session that the user
// would otherwise still want.
void TMainForm::FormClose() {
    StopDebugging();
    // (editor: the pages are removed here)
}

// Every way of closing the window arrives here. The question comes first; a refusal ignores the
// event, which keeps the window open and the debugger running.
void TMainForm::closeEvent(QCloseEvent* e) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

// Goes through close() and so through closeEvent, which means the menu command asks about unsaved
// changes just as the window's own close button does.
void TMainForm::FileExit() { close(); }

// Offers a key event to the form's handlers and returns true when one of them claimed it. A
// handler claims a key or character by setting its argument to zero. A press goes to FormKeyDown
// first, then, if unclaimed, to FormKeyPress as characters; a release goes to FormKeyUp alone.
bool TMainForm::PreviewKey(QKeyEvent* e) {
    const unsigned shift = ui::widgets::ToShiftState(e->modifiers());
    const int platformKey = ui::widgets::ToPlatformKey(*e);
    // The handlers work on this copy. The original value is kept because zero would otherwise be
    // ambiguous: it could mean a claimed key or one that has no platform code.
    int key = platformKey;
    if (e->type() == QEvent::KeyRelease) {
        if (key) FormKeyUp(key, shift);
        // A release counts as claimed only if the key had a code and the handler cleared it; an
        // unmapped key yields false.
        return key == 0 && platformKey != 0;
    }
    bool eat = false;
    if (key) {
        FormKeyDown(key, shift);
        eat = key == 0;
    }
    // A claimed press must not also type its character, so it stops here.
    if (eat) return true;
    const Qt::KeyboardModifiers m = e->modifiers();
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier)) {
        // Ctrl types nothing. The editor's own keys (copy, paste, cut, undo) come as the control
        // codes Ctrl with their letter types, by the key, whatever text the layout gave it.
        char ch = 0;
        // Tests the key's code, not the event's text. Any other key with Ctrl returns false
        // without reaching FormKeyPress.
        switch (platformKey) {
            case 'C': ch = static_cast<char>(ui::CH_CTRL_C); break;
            case 'V': ch = static_cast<char>(ui::CH_CTRL_V); break;
            case 'X': ch = static_cast<char>(ui::CH_CTRL_X); break;
            case 'Z': ch = static_cast<char>(ui::CH_CTRL_Z); break;
            default: return false;
        }
        FormKeyPress(ch);
        return ch == 0;
    }
    // Alt with a letter is a menu key and types nothing; Alt with Ctrl is how some keyboards
    // send AltGr, which does type.
    if ((m & Qt::AltModifier) && !(m & Qt::ControlModifier)) return false;
    // Keys such as the arrows and function keys usually carry no text, so they end here with eat
    // still false.
    if (!e->text().isEmpty()) {
        // The result is empty when the text cannot be converted, and then nothing is typed and the
        // event stays unclaimed.
        auto cp = ui::widgets::FromQString(e->text());
        if (cp)
            for (char ch : *cp) {
                FormKeyPress(ch);
                // One event can carry several characters. Each is offered, and a single claimed
                // one is enough to claim the whole event.
                if (ch == 0) eat = true;
            }
    }
    return eat;
}

// ---------------------------------------------------------------- dialog commands

namespace {
// What a dialog edits, as the project file stores it.
template <class... T>
std::vector<std::uint8_t> Stored(const T&... parts) {
    // Works for any type with a const Save(COutFile&). The fold over the comma writes the parts
    // from left to right, so two calls with the same arguments give bytes that can be compared
    // directly.
    COutFile f;
    (parts.Save(f), ...);
    return f.Bytes();
}
// A text the file stores as a CString (the processor clock).
struct SStoredText {
    // Has to be a reference: the text is serialized once before the dialog and once after it, and
    // a copy would give the same bytes both times, hiding a changed clock.
    const std::string& text;
    void Save(COutFile& f) const { CString(text).Save(f); }
};
}  // namespace

// Every dialog that edits the project runs here: it edits copies of the parts and stores them
// back on OK only; the project is marked modified when what the file stores of them changed
// (OK on a dialog left as it was changes nothing). Cancel, Escape and closing leave them.
template <class... T>
void TMainForm::EditInDialog(const std::function<bool()>& run, const T&... parts) {
    // The parts are references to the live project data that run() may change, so this snapshot
    // has to be taken before the dialog opens.
    const auto before = Stored(parts...);
    // A cancelled dialog skips the second serialization. After OK the bytes decide: a cell changed
    // from "1" to "2" marks the project, while one changed and then restored does not.
    if (run() && Stored(parts...) != before) SetSaved(false);
}

void TMainForm::ProcessorItemClick() {
    // Each dialog command does nothing while its form does not exist.
    if (!OptionsProcForm) return;
    EditInDialog([] { return OptionsProcForm->Execute(Options); }, Options);
}

// The dialogs below come with their units (ports, dividers, peripherals, coprocessors).
void TMainForm::DivItemClick() {
    if (!DivForm) return;
    // The clock is a plain string without a Save of its own, so it is wrapped for the comparison.
    // The wrapper is a temporary that lives until EditInDialog returns, which covers both
    // snapshots.
    EditInDialog([this] { return DivForm->Execute(Project.divTable, Project.clock); }, Project.divTable,
                 SStoredText{Project.clock});
}
void TMainForm::PortsItemClick() {
    if (!PortsForm) return;
    EditInDialog([this] { return PortsForm->Execute(Project.portsTable); }, Project.portsTable);
}
void TMainForm::PeripheryItemClick() {
    if (!PeripheryForm) return;
    // Both tables are compared together, so a change in either one marks the project.
    EditInDialog([this] { return PeripheryForm->Execute(Project.uartsTable, Project.timersTable); },
                 Project.uartsTable, Project.timersTable);
}
void TMainForm::SoprochClick() {
    if (!SoprochForm) return;
    // The dialog is handed only the two tables, but the filter records are compared as well, so an
    // edit that alters a record and leaves the tables alone still marks the project.
    EditInDialog([this] { return SoprochForm->Execute(Project.filtersTable, Project.delitsTable); },
                 Project.filtersTable, Project.delitsTable, Filters);
}
void TMainForm::ModulsItemClick() {
    if (!ModulForm) return;
    // The module records join the comparison for the same reason as the filters above: the table
    // alone would not show a change made only in them.
    EditInDialog([this] { return ModulForm->Execute(Project.modulsTable); }, Project.modulsTable, Moduls);
}

// Help, print, the project file and the compile command: shell/MainFormCommands.cpp.

// The debugger: shell/MainFormDebug.cpp.
