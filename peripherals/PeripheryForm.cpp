/*
 * Edits the project's UART and timer tables on two tabs, each a grid with buttons that insert and
 * remove rows. Execute hands both tables to tables::EditTables together with a function that runs
 * the dialog and reports whether OK was pressed, so one answer covers both tables. While the user
 * edits, the grid events keep the interrupt name cells in step with the device names and, for
 * UARTs, with the receive and transmit flags.
 */
#include "peripherals/PeripheryForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Text.h"

using ui::widgets::BitButton;
using ui::widgets::GridView;
using ui::widgets::Q;

TPeripheryForm* PeripheryForm = nullptr;

using U = tables::Uarts;
using T = tables::Timers;

namespace {
// One tab: the grid on the left, the add and remove buttons at its top right.
QWidget* Sheet(GridView* view, BitButton* add, BitButton* sub) {
    // The sheet has no parent yet; addTab gives it one later.
    auto* sheet = new QWidget;
    auto* h = new QHBoxLayout(sheet);
    h->setContentsMargins(4, 4, 4, 4);
    h->addWidget(view, 1);
    auto* v = new QVBoxLayout;
    auto* pair = new QHBoxLayout;
    for (BitButton* b : {add, sub}) {
        b->setFixedSize(25, 25);
        pair->addWidget(b);
    }
    v->addLayout(pair);
    v->addStretch();
    h->addLayout(v);
    // The view and the buttons were created without a parent. As children of the sheet they live
    // and die with it, except that the form's destructor deletes the view earlier.
    view->setParent(sheet);
    add->setParent(sheet);
    sub->setParent(sheet);
    return sheet;
}

// The button comes back without a parent; Sheet places it and takes it over.
BitButton* RowButton(std::string_view hint, const char* glyph) {
    auto* b = new BitButton(hint);
    b->SetCaption(glyph);
    b->setAutoRaise(false);
    return b;
}
}  // namespace

TPeripheryForm::TPeripheryForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q("Переферия"_cp));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(ui::widgets::MakeQFont(ui::Font{"MS Sans Serif", 8}));  // the layout's pixel widths hold

    StringGridUartView = new GridView(&StringGridUart);
    for (const tables::Column& c : U::kColumns) StringGridUartView->SetColWidth(c.index, c.width);
    StringGridTimerView = new GridView(&StringGridTimer);
    for (const tables::Column& c : T::kColumns) StringGridTimerView->SetColWidth(c.index, c.width);
    for (GridView* v : {StringGridUartView, StringGridTimerView}) {
        v->SetDefaultRowHeight(16);
        v->SetResizableCols(true);
        v->SetTabKeys(true);
    }
    ButAddUart = RowButton("Добавить"_cp, "+");
    ButSubUart = RowButton("Удалить"_cp, "-");
    ButAddTimer = RowButton("Добавить"_cp, "+");
    BuSubTimer = RowButton("Удалить"_cp, "-");

    PageControl1 = new QTabWidget(this);
    TabSheet1 = Sheet(StringGridUartView, ButAddUart, ButSubUart);
    TabSheet2 = Sheet(StringGridTimerView, ButAddTimer, BuSubTimer);
    PageControl1->addTab(TabSheet1, "UART");
    PageControl1->addTab(TabSheet2, Q("Таймер"_cp));

    ButOk = new QPushButton("OK", this);
    ButOk->setDefault(true);
    ButCancel = new QPushButton("Cancel", this);
    for (QPushButton* b : {ButOk, ButCancel}) b->setFixedSize(75, 25);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButOk);
    buttons->addWidget(ButCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    setFixedSize(716, 250);

    // Only the UART page needs a selection handler: its interrupt names depend on flags as well as
    // on the name, while a timer's depends on the name alone.
    UartPage.OnSelected = [this](const tables::Column& c, int r, bool&) { StringGridUartSelectCell(c, r); };
    StringGridUart.OnSetEditText = [this](int c, int r, const std::string& t) { StringGridUartSetEditText(c, r, t); };
    StringGridTimer.OnSetEditText = [this](int c, int r, const std::string& t) {
        StringGridTimerSetEditText(c, r, t);
    };
    ButAddUart->OnClick = [this] { ButAddUartClick(); };
    ButSubUart->OnClick = [this] { ButSubUartClick(); };
    ButAddTimer->OnClick = [this] { ButAddTimerClick(); };
    BuSubTimer->OnClick = [this] { BuSubTimerClick(); };
    // The flag is set before accept() ends the modal run, since Execute returns the flag and not
    // the dialog's result.
    connect(ButOk, &QPushButton::clicked, this, ui::widgets::Guard([this] {
        ButOkClick();
        accept();
    }));
    connect(ButCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The views observe the grids, members: they are deleted first.
TPeripheryForm::~TPeripheryForm() {
    delete StringGridUartView;
    delete StringGridTimerView;
}

// Editors are closed before the tables are loaded and again after the dialog ends, so no cell is
// left in editing between runs. The inner function's result is what tells EditTables whether the
// user accepted.
bool TPeripheryForm::Execute(CTextOfGrid& uarts, CTextOfGrid& timers) {
    StringGridUartView->HideEditor();
    StringGridTimerView->HideEditor();
    return tables::EditTables({{UartPage, uarts}, {TimerPage, timers}}, [this] {
        // The grid on the page shown takes the keys.
        TimerPage.Moving([this] { StringGridTimerView->TakeTyping(); });
        UartPage.Moving([this] { StringGridUartView->TakeTyping(); });
        // The tab control keeps its current page from one run to the next, so the timer tab may be
        // the one in front. Its grid is given the focus after both TakeTyping calls, so that the
        // UART grid's, which comes last, does not decide it.
        if (PageControl1->currentWidget() == TabSheet2) StringGridTimerView->setFocus(Qt::OtherFocusReason);
        accepted_ = false;
        ui::widgets::CentreOnScreen(*this);
        ui::widgets::Execute(*this);
        StringGridUartView->HideEditor();
        StringGridTimerView->HideEditor();
        return accepted_;
    });
}

void TPeripheryForm::ButOkClick() { accepted_ = true; }

// Runs with the flag cell already in its new state: non-empty means set. For a UART named "A",
// setting receive writes "IRQ_A_in" and setting transmit writes "IRQ_A_out"; clearing a flag
// empties its interrupt name. Columns that are not flags are ignored.
void TPeripheryForm::StringGridUartSelectCell(const tables::Column& column, int row) {
    if (!column.flag) return;
    ui::Grid& g = StringGridUart;
    // A flag column other than receive is taken as transmit.
    const bool receive = column.index == U::kReceive;
    const int irqCol = receive ? U::kReceiveIrq : U::kTransmitIrq;
    if (!g.Cell(column.index, row).empty())
        g.SetCell(irqCol, row, "IRQ_" + g.Cell(U::kName, row) + (receive ? "_in" : "_out"));
    else
        g.SetCell(irqCol, row, "");
}

// Renaming rebuilds only the interrupt names that are present. An empty one means its flag is off
// and must stay empty, or the row would show an interrupt without its flag. Changing "A" to "AB"
// turns "IRQ_A_in" into "IRQ_AB_in". The new name is taken from the argument, not from the cell.
void TPeripheryForm::StringGridUartSetEditText(int col, int row, const std::string& text) {
    if (col != U::kName) return;
    ui::Grid& g = StringGridUart;
    if (!g.Cell(U::kReceiveIrq, row).empty()) g.SetCell(U::kReceiveIrq, row, "IRQ_" + text + "_in");
    if (!g.Cell(U::kTransmitIrq, row).empty()) g.SetCell(U::kTransmitIrq, row, "IRQ_" + text + "_out");
}

// A timer has no flag to check here, so its interrupt name follows each change of the name: "T0"
// gives "IRQ_T0", and an emptied name leaves "IRQ_".
void TPeripheryForm::StringGridTimerSetEditText(int col, int row, const std::string& text) {
    if (col == T::kName) StringGridTimer.SetCell(T::kIrq, row, "IRQ_" + text);
}

// The editor is closed before the rows shift, so that it does not stay open over a different row.
// The name cell is selected only after Insert, when the new row exists.
void TPeripheryForm::ButAddUartClick() {
    StringGridUartView->HideEditor();
    UartPage.Insert();
    StringGridUartView->SelectInsertedRow(U::kName);
}

void TPeripheryForm::ButAddTimerClick() {
    StringGridTimerView->HideEditor();
    TimerPage.Insert();
    StringGridTimerView->SelectInsertedRow(T::kName);
}

// As with adding, the editor goes first: the row it stands on may be the one removed.
void TPeripheryForm::ButSubUartClick() {
    StringGridUartView->HideEditor();
    UartPage.Remove();
}

void TPeripheryForm::BuSubTimerClick() {
    StringGridTimerView->HideEditor();
    TimerPage.Remove();
}
