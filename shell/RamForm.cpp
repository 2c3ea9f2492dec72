/*
 * Lays out a radix button above a RAM grid and switches the RAM model's display between decimal
 * and hexadecimal. The button's caption is the only radix state kept here, so a click first
 * changes it and then derives the radix from it.
 */
#include "shell/RamForm.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "core/Cram.h"
#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Text.h"

using ui::widgets::Q;

TRamForm* RamForm = nullptr;

TRamForm::TRamForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("RAM");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(223, 252);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QHBoxLayout(panel);
    pl->setContentsMargins(2, 2, 2, 2);
    ButRAMSS = new QPushButton("hex", panel);
    ButRAMSS->setFlat(true);
    ButRAMSS->setFixedWidth(40);
    pl->addWidget(ButRAMSS);
    pl->addStretch();
    layout->addWidget(panel);

    // The grid is created with one row, so row 0 holds these captions.
    for (int c = 0; c < kRamViewCols; ++c) grid_debug_RAM.SetCell(c, 0, CRAMView::kColumns[c].caption);
    grid_debug_RAMView = new ui::widgets::GridView(&grid_debug_RAM, this);
    grid_debug_RAMView->SetRowSelect(true);
    grid_debug_RAMView->SetResizableCols(true);
    grid_debug_RAMView->SetDefaultRowHeight(18);
    layout->addWidget(grid_debug_RAMView, 1);

    connect(ButRAMSS, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButRAMSSClick(); }));
}

// Members are destroyed before QDialog deletes its children, so a view left to Qt would outlive
// the grid it points to.
TRamForm::~TRamForm() {
    // The view observes the member grid: remove it first.
    delete grid_debug_RAMView;
    grid_debug_RAMView = nullptr;
}

void TRamForm::ButRAMSSClick() {
    // The caption starts as "hex", so the first click gives "dec" and radix 10, the second "hex"
    // and 16.
    ButRAMSS->setText(ButRAMSS->text() == "dec" ? "hex" : "dec");
    Ram.RefreshGrid(ButRAMSS->text() == "dec" ? 10 : 16);
}
