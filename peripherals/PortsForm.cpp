/*
 * Builds a modal grid editor for the port rows, runs it, and keeps dependent cells in step while
 * the user edits. Execute hands the page, the caller's table and a callback to tables::EditTables;
 * the callback shows the dialog and returns whether OK was pressed. Grid events pass through
 * lambdas set in the constructor to the two cell handlers, which derive the interrupt name from
 * the port name and clear what no longer applies.
 */
#include "peripherals/PortsForm.h"

#include <QPushButton>

#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Text.h"

using ui::widgets::BitButton;
using ui::widgets::GridView;
using ui::widgets::Q;

TPortsForm* PortsForm = nullptr;

using P = tables::Ports;

TPortsForm::TPortsForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q("Порты ввода/вывода"_cp));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(ui::widgets::MakeQFont(ui::Font{"MS Sans Serif", 8}));  // the layout's pixel widths hold
    setFixedSize(722, 213);

    StringGridPortsView = new GridView(&StringGridPorts, this);
    StringGridPortsView->setGeometry(0, 0, 633, 213);
    for (const tables::Column& c : P::kColumns) StringGridPortsView->SetColWidth(c.index, c.width);
    StringGridPortsView->SetDefaultRowHeight(16);
    StringGridPortsView->SetResizableCols(true);
    StringGridPortsView->SetTabKeys(true);

    ButAdd = new BitButton("Добавить"_cp, this);
    ButAdd->SetCaption("+");
    ButAdd->setGeometry(648, 8, 25, 25);
    ButSubPort = new BitButton("Удалить"_cp, this);
    ButSubPort->SetCaption("-");
    for (BitButton* b : {ButAdd, ButSubPort}) b->setAutoRaise(false);
    ButSubPort->setGeometry(681, 8, 25, 25);

    ButtonOk = new QPushButton("OK", this);
    ButtonOk->setGeometry(640, 144, 75, 25);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setGeometry(640, 178, 75, 25);

    PortsPage.OnSelected = [this](const tables::Column& c, int r, bool&) { StringGridPortsSelectCell(c, r); };
    StringGridPorts.OnSetEditText = [this](int c, int r, const std::string& t) {
        StringGridPortsSetEditText(c, r, t);
    };
    ButAdd->OnClick = [this] { ButAddClick(); };
    ButSubPort->OnClick = [this] { ButSubPortClick(); };
    // ButtonOkClick must set accepted_ before accept() ends the modal loop, since Execute reads
    // the flag right after it; Cancel goes straight to reject and leaves it false.
    connect(ButtonOk, &QPushButton::clicked, this, ui::widgets::Guard([this] {
        ButtonOkClick();
        accept();
    }));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The view observes the grid, a member: it is deleted first.
TPortsForm::~TPortsForm() { delete StringGridPortsView; }

bool TPortsForm::Execute(CTextOfGrid& table) {
    StringGridPortsView->HideEditor();
    return tables::EditTables({{PortsPage, table}}, [this] {
        PortsPage.Moving([this] { StringGridPortsView->TakeTyping(); });
        // The same dialog can be run again, so an OK from an earlier run must not make this one
        // count as accepted.
        accepted_ = false;
        ui::widgets::CentreOnScreen(*this);
        ui::widgets::Execute(*this);
        StringGridPortsView->HideEditor();
        return accepted_;
    });
}

void TPortsForm::ButtonOkClick() { accepted_ = true; }

void TPortsForm::StringGridPortsSelectCell(const tables::Column& column, int row) {
    ui::Grid& g = StringGridPorts;
    // The page has already toggled the cell, so a non-empty cell means the flag has just been
    // switched on.
    const bool on = !g.Cell(column.index, row).empty();
    // Switching input on for a port named RX writes IRQ_RX; switching it off empties the cell.
    // With no name yet the cell holds just IRQ_, which is enough for a later typed name to
    // complete it.
    if (column.index == P::kInput) g.SetCell(P::kIrq, row, on ? "IRQ_" + g.Cell(P::kName, row) : "");
    if (column.index == P::kOutput && !on) g.SetCell(P::kOutputIrq, row, "");
}

// The interrupt name follows the port name only while it is non-empty: retyping RX as TX turns
// IRQ_RX into IRQ_TX, replacing whatever the cell held.
void TPortsForm::StringGridPortsSetEditText(int col, int row, const std::string& text) {
    if (col == P::kName && !StringGridPorts.Cell(P::kIrq, row).empty())
        StringGridPorts.SetCell(P::kIrq, row, "IRQ_" + text);
}

void TPortsForm::ButAddClick() {
    // The editor is hidden before the rows shift, so that it does not stay open over a different
    // row.
    StringGridPortsView->HideEditor();
    PortsPage.Insert();
    StringGridPortsView->SelectInsertedRow(P::kName);
}

void TPortsForm::ButSubPortClick() {
    StringGridPortsView->HideEditor();
    PortsPage.Remove();
}
