/*
 * Lets the user set what the input ports present and which interrupt requests are pending. Execute
 * copies the global Ports and Irq into working copies, fills the two grids from them and runs the
 * dialog modally. While it is open, the selection handlers decide which port cells can be typed in
 * and flip the interrupt states. OK parses the grids into the copies and raises a flag; only then
 * does Execute assign the copies back and refresh the globals' own grids. Cancel leaves both
 * globals as they were.
 */
#include "peripherals/InputForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/NumberText.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Text.h"

using ui::widgets::GridView;
using ui::widgets::Q;

TInputForm* InputForm = nullptr;

namespace {
// The cell's text is the state itself: selecting the cell swaps it with an empty string, and OK
// reads a request as pending only if the cell equals this text.
const char* const kActive = "активное"_cp;
}

TInputForm::TInputForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q("Входы"_cp));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(ui::widgets::MakeQFont(ui::Font{"MS Sans Serif", 8}));  // the layout's pixel widths hold

    GroupBox1 = new QGroupBox(Q("Порты"_cp), this);
    grid_portsView = new GridView(&grid_ports, GroupBox1);
    grid_portsView->SetColWidth(0, 35);
    grid_portsView->SetColWidth(1, 70);
    grid_portsView->SetColWidth(2, 46);
    grid_portsView->SetDefaultRowHeight(16);
    grid_portsView->SetFitColsToText(true);  // the caption "Адрес", long port names
    (new QVBoxLayout(GroupBox1))->addWidget(grid_portsView);

    GroupBox2 = new QGroupBox(Q("Прерывания"_cp), this);
    grid_irqView = new GridView(&grid_irq, GroupBox2);
    grid_irqView->SetColWidth(0, 109);
    grid_irqView->SetColWidth(1, 58);
    grid_irqView->SetDefaultRowHeight(16);
    grid_irqView->SetFitColsToText(true);  // the names of UART interrupts
    (new QVBoxLayout(GroupBox2))->addWidget(grid_irqView);

    ButOk = new QPushButton("OK", this);
    ButOk->setDefault(true);
    ButCancel = new QPushButton("Cancel", this);

    auto* grids = new QHBoxLayout;
    grids->addWidget(GroupBox1);
    grids->addWidget(GroupBox2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButOk);
    buttons->addWidget(ButCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids);
    layout->addLayout(buttons);
    setFixedSize(440, 260);

    WriteHeaders();
    // Both grids start read-only. In the ports grid, grid_portsSelectCell opens editing for the
    // value column; the interrupt grid stays closed, since its states change by selection.
    grid_ports.SetEditing(false);
    grid_irq.SetEditing(false);
    grid_ports.OnSelectCell = [this](int c, int r, bool& can) { grid_portsSelectCell(c, r, can); };
    grid_irq.OnSelectCell = [this](int c, int r, bool& can) { grid_irqSelectCell(c, r, can); };
    // No accept() here, because ButOkClick calls it itself once the copies are filled.
    connect(ButOk, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButOkClick(); }));
    connect(ButCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The views observe the grids, members: they are deleted first.
TInputForm::~TInputForm() {
    delete grid_portsView;
    delete grid_irqView;
}

void TInputForm::WriteHeaders() {
    grid_ports.SetCell(0, 0, "Адрес"_cp);
    grid_ports.SetCell(1, 0, "Имя"_cp);
    grid_ports.SetCell(2, 0, "Вход"_cp);
    grid_irq.SetCell(0, 0, "Имя"_cp);
    grid_irq.SetCell(1, 0, "Состояние"_cp);
}

void TInputForm::Execute() {
    grid_portsView->HideEditor();
    ports_ = Ports;
    irq_ = Irq;
    // The form can be run again, so an OK from an earlier run must not count for this one.
    ok_ = false;
    // Filling moves the selection when rows are removed: no state cell may toggle on the way.
    auto irqSelect = std::move(grid_irq.OnSelectCell);
    // A moved-from handler is not sure to be empty, so it is cleared explicitly.
    grid_irq.OnSelectCell = nullptr;
    ports_.FillInputGrid(grid_ports);
    irq_.FillStateGrid(grid_irq);
    grid_irq.OnSelectCell = std::move(irqSelect);
    ui::widgets::CentreOnScreen(*this);
    ui::widgets::Execute(*this);
    grid_portsView->HideEditor();
    if (!ok_) return;
    Ports = ports_;
    Irq = irq_;
    Ports.RefreshGrid();
    Irq.RefreshGrid();
}

// Only column 2, the value, can be typed in; address and name stay read-only. Row 0 holds the
// captions and leaves the editing state as it was.
void TInputForm::grid_portsSelectCell(int col, int row, bool&) {
    if (row == 0) return;
    grid_ports.SetEditing(col == 2);
}

void TInputForm::grid_irqSelectCell(int col, int row, bool&) {
    if (row == 0 || col != 1) return;
    grid_irq.SetCell(1, row, grid_irq.Cell(1, row) == kActive ? "" : kActive);
}

void TInputForm::ButOkClick() {
    grid_portsView->HideEditor();
    for (int r = 1; r < grid_ports.RowCount(); ++r) {
        const std::string& text = grid_ports.Cell(2, r);
        std::size_t start = text.find_first_not_of(' ');
        if (start == std::string::npos) continue;  // empty or blanks: the port keeps its value
        // Only the first word counts, ended by a blank or a comma: for "  1F, 20" start is 2 and
        // end is 4, which gives "1F". Without a terminator the token runs to the end of the text.
        std::size_t end = text.find_first_of(" ,", start);
        std::string_view token = std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
        std::uint32_t value = 0;
        const unsigned box = ui::MB_OK | ui::MB_ICONERROR | ui::MB_TASKMODAL;
        switch (number_text::ReadHex(token, value)) {
            case number_text::ERead::kNumber:
                // The port is found by the address in column 0 of its row, not by the row's
                // number.
                ports_.SetInput(number_text::ParseHexText(grid_ports.Cell(0, r)), value);
                break;
            case number_text::ERead::kTooLarge:  // as typed: cut to 32 bits it would be another value
                ui::MessageBox(number_text::TooLarge(token, " в строке "_cp + std::to_string(r)), "Попытка ввода"_cp, box);
                break;
            case number_text::ERead::kNone:
            case number_text::ERead::kOther:
                ui::MessageBox("Непонятное значение в строке."_cp + std::to_string(r), "Попытка ввода"_cp, box);
                break;
        }
    }
    // A refused value does not keep the dialog open: after its message the remaining rows are
    // still read, and the good values are applied.
    ok_ = true;
    // Row 0 is the caption, so row 1 stands for interrupt 0. Every request is written, cleared
    // ones too.
    for (int r = 1; r < grid_irq.RowCount(); ++r) irq_.SetPending(r - 1, grid_irq.Cell(1, r) == kActive);
    accept();
}
