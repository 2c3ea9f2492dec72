/*
 * Builds a modal dialog whose tabs and controls come from the tables COptions::kPages and
 * COptions::kFields, and moves values between those controls and a COptions record. The
 * constructor files each control in controls_ under its field's id; LoadControls and StoreControls
 * later walk the same table and cast the pointer back by the field's control kind. Execute
 * replaces the caller's record only after OK, so a cancelled dialog leaves it as it was.
 */
#include "shell/OptionsProcForm.h"

#include <algorithm>
#include <iterator>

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

    // Each page is a grid of the settings' rows: a list or a check box across the name's and
    // the control's columns, a spin edit beside its name, with its unit in a third column.
    PageControl1 = new QTabWidget(this);
    for (int p = 0; p < static_cast<int>(std::size(COptions::kPages)); ++p) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        int row = 0;
        // Fields are found by page and row number, so their order in kFields is free, but the rows
        // of a page must run from 0 without a gap. With rows 0, 1 and 3 the loop would end at 2,
        // and the slot of row 3 would stay null for LoadControls to dereference.
        for (;; ++row) {
            const auto field = std::find_if(std::begin(COptions::kFields), std::end(COptions::kFields),
                                            [&](const SOptionField& f) { return f.page == p && f.row == row; });
            if (field == std::end(COptions::kFields)) break;
            // A reference to the slot, so the assignment in each case stores the control where the
            // other methods look it up.
            QWidget*& control = controls_[static_cast<std::size_t>(field->id)];
            switch (field->control) {
            case EOptionControl::kList: {
                auto* list = new QComboBox(page);
                for (const char* item : field->items) list->addItem(Q(item));
                control = list;
                grid->addWidget(list, row, 0, 1, 2);
                break;
            }
            case EOptionControl::kCheck:
                control = new QCheckBox(Q(field->name), page);
                grid->addWidget(control, row, 0, 1, 2);
                break;
            case EOptionControl::kSpin:
                control = new SpinEdit(field->low, field->high, field->initial, page);
                grid->addWidget(MakeLabel(field->name, page), row, 0);
                grid->addWidget(control, row, 1);
                if (field->unit) grid->addWidget(MakeLabel(field->unit, page), row, 2);
                break;
            }
        }
        grid->setRowStretch(row, 1);  // the rows at the top
        PageControl1->addTab(page, Q(COptions::kPages[p]));
    }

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
    for (const SOptionField& field : COptions::kFields) {
        const std::int32_t v = o.Get(static_cast<COptions::EField>(field.id));
        QWidget* control = controls_[static_cast<std::size_t>(field.id)];
        switch (field.control) {
        case EOptionControl::kList: {
            // A value outside the list (a damaged file) selects nothing; see StoreControls.
            auto* list = static_cast<QComboBox*>(control);
            // Entries stand for consecutive values from low: with low 2, value 5 selects entry 3.
            // The difference is taken in 64 bits because an extreme value less low could overflow
            // 32 bits before the range test.
            const std::int64_t entry = std::int64_t{v} - field.low;
            list->setCurrentIndex(entry >= 0 && entry < list->count() ? static_cast<int>(entry) : -1);
            break;
        }
        // Any nonzero value shows as checked and is stored back as 1.
        case EOptionControl::kCheck: static_cast<QCheckBox*>(control)->setChecked(v != 0); break;
        case EOptionControl::kSpin: static_cast<SpinEdit*>(control)->SetValue(v); break;
        }
    }
}

COptions TOptionsProcForm::StoreControls() const {
    // Starts from a default record, not the loaded one: only what kFields describes passes through
    // the dialog.
    COptions o;
    for (const SOptionField& field : COptions::kFields) {
        const QWidget* control = controls_[static_cast<std::size_t>(field.id)];
        std::int32_t v = 0;
        switch (field.control) {
        case EOptionControl::kList: {
            // No entry selected (text typed into the list) gives the first entry.
            const int entry = static_cast<const QComboBox*>(control)->currentIndex();
            // The inverse of LoadControls: with low 2, entry 3 gives 5, and no selection (-1)
            // gives 2. A value outside the list is therefore replaced by low on OK, even if the
            // user touched nothing.
            v = field.low + std::max(entry, 0);
            break;
        }
        case EOptionControl::kCheck: v = static_cast<const QCheckBox*>(control)->isChecked() ? 1 : 0; break;
        case EOptionControl::kSpin: v = static_cast<const SpinEdit*>(control)->Value(); break;
        }
        o.Set(static_cast<COptions::EField>(field.id), v);
    }
    return o;
}

void TOptionsProcForm::ButtonOkClick() {
    ok_ = true;
    accept();
}

bool TOptionsProcForm::Execute(COptions& options) {
    LoadControls(options);
    // The form can be shown again, and Cancel goes straight to reject without touching ok_: a true
    // left by an earlier OK would make a cancelled run overwrite the options.
    ok_ = false;
    ui::widgets::CentreOnScreen(*this);
    ui::widgets::Execute(*this);
    if (ok_) options = StoreControls();
    return ok_;
}
