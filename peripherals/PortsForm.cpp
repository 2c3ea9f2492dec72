#include "peripherals/PortsForm.h"

#include <QPushButton>

#include "peripherals/GridRows.h"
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

namespace {
const char* const kSet = "есть"_cp;
}

TPortsForm::TPortsForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q("Порты ввода/вывода"_cp));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(ui::widgets::MakeQFont(ui::Font{"MS Sans Serif", 8}));  // the layout's pixel widths hold
    setFixedSize(722, 213);

    StringGridPortsView = new GridView(&StringGridPorts, this);
    StringGridPortsView->setGeometry(0, 0, 633, 213);
    const int widths[kCols] = {97, 71, 68, 107, 82, 57, 68};
    for (int c = 0; c < kCols; ++c) StringGridPortsView->SetColWidth(c, widths[c]);
    StringGridPortsView->SetDefaultRowHeight(16);
    StringGridPortsView->SetResizableCols(true);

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

    const char* headers[kCols] = {"Имя"_cp, "Разрядность"_cp, "Вход"_cp, "Прерывание"_cp,
                                  "Приоритет"_cp, "Выход"_cp, "Выход irq"_cp};
    for (int c = 0; c < kCols; ++c) StringGridPorts.SetCell(c, 0, headers[c]);
    StringGridPorts.SetEditing(false);

    StringGridPorts.OnSelectCell = [this](int c, int r, bool& can) { StringGridPortsSelectCell(c, r, can); };
    StringGridPorts.OnGetEditMask = [this](int c, int r) { return StringGridPortsGetEditMask(c, r); };
    StringGridPorts.OnSetEditText = [this](int c, int r, const std::string& t) {
        StringGridPortsSetEditText(c, r, t);
    };
    ButAdd->OnClick = [this] { ButAddClick(); };
    ButSubPort->OnClick = [this] { ButSubPortClick(); };
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        ButtonOkClick();
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The view observes the grid, a member: it goes first.
TPortsForm::~TPortsForm() { delete StringGridPortsView; }

bool TPortsForm::Execute(CTextOfGrid& table) {
    StringGridPortsView->HideEditor();
    rowsChanging_ = true;
    table.ToGrid(StringGridPorts, true);
    rowsChanging_ = false;
    accepted_ = false;
    ui::widgets::Execute(*this);
    StringGridPortsView->HideEditor();
    if (accepted_) table = CTextOfGrid("Порты1"_cp, StringGridPorts, true);
    return accepted_;
}

void TPortsForm::ButtonOkClick() { accepted_ = true; }

void TPortsForm::StringGridPortsSelectCell(int col, int row, bool&) {
    ui::Grid& g = StringGridPorts;
    if (row == 0 || col > kColOutputIrq) return;
    switch (col) {
        case kColName:
        case kColWidth:
        case kColPriority: g.SetEditing(true); return;
        case kColIrq: g.SetEditing(false); return;
        default: break;
    }
    if (rowsChanging_) return;
    // Columns 2, 5 and 6 toggle; the editing switch stays as the last cell set it.
    if (g.Cell(col, row).empty()) {
        g.SetCell(col, row, kSet);
        if (col == kColInput) g.SetCell(kColIrq, row, "IRQ_" + g.Cell(kColName, row));
    } else {
        g.SetCell(col, row, "");
        if (col == kColInput) g.SetCell(kColIrq, row, "");
        if (col == kColOutput) g.SetCell(kColOutputIrq, row, "");
    }
}

std::string TPortsForm::StringGridPortsGetEditMask(int col, int) const {
    return col == kColWidth || col == kColPriority ? "00" : "";
}

void TPortsForm::StringGridPortsSetEditText(int col, int row, const std::string& text) {
    if (col == kColName && !StringGridPorts.Cell(kColIrq, row).empty())
        StringGridPorts.SetCell(kColIrq, row, "IRQ_" + text);
}

void TPortsForm::ButAddClick() {
    StringGridPortsView->HideEditor();
    grid_rows::Insert(StringGridPorts);
}

void TPortsForm::ButSubPortClick() {
    StringGridPortsView->HideEditor();
    rowsChanging_ = true;
    try {
        grid_rows::Remove(StringGridPorts);
    } catch (...) {
        rowsChanging_ = false;
        throw;
    }
    rowsChanging_ = false;
}
