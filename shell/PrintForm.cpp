/*
 * Shows a modal dialog for printing and holds what it is given: SetPages stores the pages and the
 * grid, and Execute then runs the dialog without returning a result. One QPrinter, created at the
 * first press of the setup button, lives as long as the form.
 */
#include "shell/PrintForm.h"

#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Text.h"

using ui::widgets::Q;

TPrintForm* PrintForm = nullptr;

TPrintForm::TPrintForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q("Печать"_cp));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    ButSetup = new QPushButton(Q("Установки принтера"_cp), this);
    ButPrint1 = new QPushButton(Q("Печать страницы"_cp), this);
    Button3 = new QPushButton(Q("ОЗУ"_cp), this);
    CancelBtn = new QPushButton(Q("Отмена"_cp), this);
    connect(ButSetup, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButSetupClick(); }));
    connect(ButPrint1, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButPrint1Click(); }));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(ButSetup);
    top->addWidget(ButPrint1);
    top->addWidget(Button3);
    layout->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(CancelBtn);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// QPrinter is not a QObject, so Qt's parent-child cleanup does not reach it and the form must
// delete it itself.
TPrintForm::~TPrintForm() { delete printer_; }

// Replaces the previous set. The pages are the form's own, moved in from the by-value argument;
// the grid stays the caller's and must outlive its use here.
void TPrintForm::SetPages(std::vector<CEdit> pages, ui::Grid* ramGrid) {
    pages_ = std::move(pages);
    ramGrid_ = ramGrid;
}

void TPrintForm::Execute() {
    ui::widgets::CentreOnScreen(*this);
    ui::widgets::Execute(*this);
}

void TPrintForm::ButSetupClick() {
    // The printer chosen here is what a print command would use; none prints yet.
    if (!printer_) printer_ = new QPrinter;
    // Works on the same printer each time, so a reopened setup starts from the settings accepted
    // before.
    QPrintDialog dialog(printer_, this);
    dialog.setWindowTitle(Q("Установки принтера"_cp));
    ui::widgets::Execute(dialog);
}

void TPrintForm::ButPrint1Click() {}
