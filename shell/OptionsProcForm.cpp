#include "shell/OptionsProcForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Text.h"

using ui::widgets::MakeLabel;
using ui::widgets::Q;
using ui::widgets::SpinEdit;

TOptionsProcForm* OptionsProcForm = nullptr;

TOptionsProcForm::TOptionsProcForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q("Параметры процессора"_cp));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    PageControl1 = new QTabWidget(this);

    auto* chip = new QWidget;
    auto* chipLayout = new QVBoxLayout(chip);
    ComboBoxChip = new QComboBox(chip);
    ComboBoxChip->addItems({"Spartan 2", "Spartan 3", "Spartan 6"});
    chipLayout->addWidget(ComboBoxChip);
    chipLayout->addStretch();
    PageControl1->addTab(chip, Q("Микросхема"_cp));

    auto* data = new QWidget;
    auto* dataLayout = new QGridLayout(data);
    CSpinEditRazrad = new SpinEdit(COptions::kMinWidth, COptions::kMaxWidth, 8, data);
    CheckBoxZnak = new QCheckBox(Q("знак"_cp), data);
    dataLayout->addWidget(MakeLabel("разрядность"_cp, data), 0, 0);
    dataLayout->addWidget(CSpinEditRazrad, 0, 1);
    dataLayout->addWidget(CheckBoxZnak, 1, 0, 1, 2);
    dataLayout->setRowStretch(2, 1);
    PageControl1->addTab(data, Q("Данные"_cp));

    auto* stacks = new QWidget;
    auto* stackLayout = new QGridLayout(stacks);
    CSpinEditKolRegStackData = new SpinEdit(COptions::kMinDepth, COptions::kMaxDepth, 8, stacks);
    CSpinEditKolRegStackReturn = new SpinEdit(COptions::kMinDepth, COptions::kMaxDepth, 8, stacks);
    stackLayout->addWidget(MakeLabel("Стек данных"_cp, stacks), 0, 0);
    stackLayout->addWidget(CSpinEditKolRegStackData, 0, 1);
    stackLayout->addWidget(MakeLabel("глубина, слов"_cp, stacks), 0, 2);
    stackLayout->addWidget(MakeLabel("Стек возвратов"_cp, stacks), 1, 0);
    stackLayout->addWidget(CSpinEditKolRegStackReturn, 1, 1);
    stackLayout->addWidget(MakeLabel("глубина, слов"_cp, stacks), 1, 2);
    stackLayout->setRowStretch(2, 1);
    PageControl1->addTab(stacks, Q("Стеки"_cp));

    ButtonOk = new QPushButton("OK", this);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(Q("Отмена"_cp), this);
    connect(ButtonOk, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButtonOkClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TOptionsProcForm::LoadControls(const COptions& o) {
    // A chip index outside the list (a damaged file) selects nothing; see StoreControls.
    ComboBoxChip->setCurrentIndex(o.GetChip() >= 0 && o.GetChip() < ComboBoxChip->count() ? o.GetChip() : -1);
    CheckBoxZnak->setChecked(o.GetSign() != 0);
    CSpinEditRazrad->SetValue(o.GetDataWidth());
    CSpinEditKolRegStackData->SetValue(o.GetDataStackDepth());
    CSpinEditKolRegStackReturn->SetValue(o.GetReturnStackDepth());
}

COptions TOptionsProcForm::StoreControls() const {
    int chip = ComboBoxChip->currentIndex();
    if (chip < COptions::kSpartan2 || chip > COptions::kSpartan6) chip = COptions::kSpartan2;  // none selected: the first
    return COptions(chip, CheckBoxZnak->isChecked() ? 1 : 0, CSpinEditRazrad->Value(),
                    CSpinEditKolRegStackData->Value(), CSpinEditKolRegStackReturn->Value());
}

void TOptionsProcForm::ButtonOkClick() {
    ok_ = true;
    accept();
}

bool TOptionsProcForm::Execute(COptions& options) {
    LoadControls(options);
    ok_ = false;
    ui::widgets::CentreOnScreen(*this);
    ui::widgets::Execute(*this);
    if (ok_) options = StoreControls();
    return ok_;
}
