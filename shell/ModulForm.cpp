#include "shell/ModulForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/Cp1251.h"
#include "ui/GridRows.h"
#include "ui/ScopedFlag.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/MemoView.h"
#include "ui/widgets/Text.h"

using ui::widgets::BitButton;
using ui::widgets::Q;

TModulForm* ModulForm = nullptr;

using M = tables::Moduls;
using MP = tables::ModulPorts;

namespace {

BitButton* Tool(QWidget* parent, std::string_view hint, QStyle::StandardPixmap icon) {
    auto* b = new BitButton(hint, parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(20, 20));
    return b;
}

QLabel* Frame(const char* text, QWidget* parent) {
    auto* l = new QLabel(Q(text), parent);
    QFont f("Courier New");
    l->setFont(f);
    return l;
}

QVBoxLayout* Buttons(QWidget* a, QWidget* b) {
    auto* v = new QVBoxLayout;
    v->addWidget(a);
    v->addWidget(b);
    v->addStretch();
    return v;
}
}  // namespace

TModulForm::TModulForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q("Модули"_cp));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(854, 674);

    tables::WriteCaptions(StringGridModul, M::kColumns);
    tables::WriteCaptions(grid_entity, MP::kColumns);

    StringGridModul.OnSelectCell = [this](int c, int r, bool& can) { StringGridModulSelectCell(c, r, can); };
    StringGridModul.OnSetEditText = [this](int c, int r, const std::string& t) { StringGridModulSetEditText(c, r, t); };
    grid_entity.OnGetEditMask = [this](int c, int r) { return grid_entityGetEditMask(c, r); };
    grid_entity.OnSelectCell = [this](int c, int r, bool& can) { grid_entitySelectCell(c, r, can); };
    grid_entity.OnSetEditText = [this](int c, int r, const std::string& t) { grid_entitySetEditText(c, r, t); };

    // Left top: the module list.
    StringGridModulView = new ui::widgets::GridView(&StringGridModul, this);
    StringGridModulView->SetColWidth(M::kName, M::kColumns[M::kName].width);
    StringGridModulView->SetDefaultRowHeight(16);
    StringGridModulView->setFixedWidth(124);
    ButAdd = Tool(this, "Добавить"_cp, QStyle::SP_FileDialogNewFolder);
    ButSub = Tool(this, "Удалить"_cp, QStyle::SP_TrashIcon);
    ButAdd->OnClick = [this] { ButAddClick(); };
    ButSub->OnClick = [this] { ButSubClick(); };
    auto* modules = new QHBoxLayout;
    modules->addWidget(StringGridModulView);
    modules->addLayout(Buttons(ButAdd, ButSub));
    modules->addStretch();

    // Left bottom: the entity frame around the port grid.
    auto* entity = new QGroupBox(this);
    auto* ev = new QVBoxLayout(entity);
    for (const char* t : {"library IEEE;", "use IEEE.STD_LOGIC_1164.ALL;", "use IEEE.STD_LOGIC_ARITH.ALL;",
                          "use IEEE.STD_LOGIC_UNSIGNED.ALL;", "library unisim;", "use unisim.vcomponents.all;",
                          "entity lcd_controller is ", "Port ("})
        ev->addWidget(Frame(t, entity));
    grid_entityView = new ui::widgets::GridView(&grid_entity, entity);
    // A caption wider than its column in the font at hand ("Разрядность") widens the column.
    for (const tables::Column& c : MP::kColumns) grid_entityView->SetColWidthFitCaption(c.index, c.width);
    grid_entityView->SetDefaultRowHeight(18);
    grid_entityView->SetTabKeys(true);
    BitBtn1 = Tool(entity, "Добавить"_cp, QStyle::SP_FileDialogNewFolder);
    BitBtn2 = Tool(entity, "Удалить"_cp, QStyle::SP_TrashIcon);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    auto* ports = new QHBoxLayout;
    ports->addWidget(grid_entityView, 1);
    ports->addLayout(Buttons(BitBtn1, BitBtn2));
    ev->addLayout(ports, 1);
    ev->addWidget(Frame("); ", entity));
    ev->addWidget(Frame("end lcd;", entity));

    OKBtn = new QPushButton("OK", this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    connect(OKBtn, &QPushButton::clicked, this, ui::widgets::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::widgets::Guard([this] { CancelBtnClick(); }));
    auto* okCancel = new QHBoxLayout;
    okCancel->addStretch();
    okCancel->addWidget(OKBtn);
    okCancel->addWidget(CancelBtn);

    auto* left = new QVBoxLayout;
    left->addLayout(modules, 1);
    left->addWidget(entity, 3);
    left->addLayout(okCancel);

    // Right: the architecture frame around the two texts.
    auto* arch = new QGroupBox(this);
    auto* av = new QVBoxLayout(arch);
    av->addWidget(Frame("architecture arch of lcd is", arch));
    memo_signalsView = new ui::widgets::MemoView(&memo_signals, arch);
    av->addWidget(memo_signalsView, 1);
    av->addWidget(Frame("begin", arch));
    memo_archView = new ui::widgets::MemoView(&memo_arch, arch);
    av->addWidget(memo_archView, 2);
    av->addWidget(Frame("end arch;", arch));

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(arch, 1);
}

TModulForm::~TModulForm() {
    // The views observe member grids and texts: remove them first.
    delete StringGridModulView;
    delete grid_entityView;
    delete memo_signalsView;
    delete memo_archView;
}

bool TModulForm::Execute(CTextOfGrid& table) {
    ok_ = false;
    StringGridModulView->HideEditor();
    grid_entityView->HideEditor();
    table.ToGrid(StringGridModul, true);
    work_ = Moduls;
    // The port grid and the texts show the selected module, or nothing: never what an
    // earlier opening (or the project before New or Open) left in them.
    ShowModul(StringGridModul.Row() - 1);
    // The selected module's name takes typing at once.
    StringGridModulView->TakeTyping();
    ui::widgets::CentreOnScreen(*this);
    ui::widgets::Execute(*this);
    if (ok_) {
        table = CTextOfGrid(table.GetName(), StringGridModul, true);
        Moduls = work_;
    }
    return ok_;
}

// The module's "signals" field shares its name with a Qt keyword macro.
#pragma push_macro("signals")
#undef signals

void TModulForm::ShowModul(int index) {
    const SModul m = work_.Get(index);
    {
        // Fewer ports than the cursor's row: the cursor moves onto one, which flips nothing.
        ui::ScopedFlag changing(portsChanging_);
        grid_entityView->HideEditor();
        m.ports.ToGrid(grid_entity, true);
    }
    memo_signals.SetText(m.signals.ToAnsiString());
    memo_arch.SetText(m.architecture.ToAnsiString());
}

namespace {
// The memo's text, unless it shows the stored one as it was: a text written elsewhere (no
// final line break, lone line feeds) keeps its bytes when nobody edited it.
CString Edited(const ui::Lines& memo, const CString& stored) {
    std::string text = memo.Text();
    ui::Lines shown;
    shown.SetText(stored.ToAnsiString());
    return text == shown.Text() ? stored : CString(std::move(text));
}
}  // namespace

void TModulForm::StoreModul(int index) {
    SModul m = work_.Get(index);
    m.name = CString(StringGridModul.Cell(M::kName, index + 1));
    m.ports = CTextOfGrid(MP::kSpec, grid_entity, true);
    m.signals = Edited(memo_signals, m.signals);
    m.architecture = Edited(memo_arch, m.architecture);
    work_.Replace(index, m);
}

#pragma pop_macro("signals")

void TModulForm::OKBtnClick() {
    if (StringGridModul.Row() != 0) StoreModul(StringGridModul.Row() - 1);
    ok_ = true;
    accept();
}

void TModulForm::CancelBtnClick() {
    ok_ = false;
    reject();
}

void TModulForm::StringGridModulSelectCell(int, int row, bool&) {
    if (row == 0) {
        StringGridModul.SetEditing(false);
        return;
    }
    StringGridModul.SetEditing(true);
    if (removing_) return;
    const int old = StringGridModul.Row();
    if (row == old) return;
    if (old != 0) StoreModul(old - 1);
    ShowModul(row - 1);
}

void TModulForm::StringGridModulSetEditText(int, int row, const std::string&) {
    if (row == 0) StringGridModul.SetEditing(false);
}

void TModulForm::ButAddClick() {
    ui::Grid& g = StringGridModul;
    StringGridModulView->HideEditor();
    // What the port grid and the texts show is the selected module's: it stays with that
    // module, which moves one row down, and the new module starts empty.
    const int shown = g.Row();
    if (shown > 0 && shown - 1 < work_.Count()) StoreModul(shown - 1);
    grid_rows::Insert(g);
    const int sel = g.Row();
    const int index = g.RowCount() == 2 ? 0 : sel - 1;
    work_.Insert(index, SModul());
    ShowModul(index);
    // The selected row names the new module, as after a click on it (the first one moves the
    // selection off the header without one), and the keys go there, wherever the focus was:
    // its name can be typed at once.
    StringGridModulView->SelectInsertedRow(M::kName);
}

void TModulForm::ButSubClick() {
    ui::Grid& g = StringGridModul;
    StringGridModulView->HideEditor();
    const int sel = g.Row();
    {
        ui::ScopedFlag removing(removing_);
        if (!grid_rows::Remove(g)) return;
    }
    work_.Delete(sel - 1);
    // The selected row now names the module that followed (or the one before, when the last
    // row went): show it, so that nothing of the removed module is stored into it; with none
    // left, show nothing, so that nothing of it goes into the next module added.
    ShowModul(work_.Count() > 0 ? g.Row() - 1 : -1);
}

std::string TModulForm::grid_entityGetEditMask(int col, int) { return tables::MaskOf(MP::kColumns, col); }

void TModulForm::grid_entitySelectCell(int col, int row, bool&) {
    ui::Grid& g = grid_entity;
    if (row == 0) {
        g.SetEditing(false);
        return;
    }
    tables::Select(g, MP::kColumns, col);
    if (portsChanging_) return;
    if (col == MP::kDirection) g.SetCell(col, row, g.Cell(col, row) == "in" ? "out" : "in");
    if (col == MP::kPlace) g.SetCell(col, row, g.Cell(col, row) == "external" ? "internal" : "external");
}

void TModulForm::grid_entitySetEditText(int, int row, const std::string&) {
    if (row == 0) grid_entity.SetEditing(false);
}

void TModulForm::BitBtn1Click() {
    ui::Grid& g = grid_entity;
    grid_entityView->HideEditor();
    grid_rows::Insert(g);
    const int sel = g.Row();
    g.SetCell(MP::kWidth, sel, "1");
    g.SetCell(MP::kDirection, sel, "in");
    g.SetCell(MP::kPlace, sel, "external");
    // The port's name is typed next: into the new row, not into the module list or a text.
    grid_entityView->SelectInsertedRow(MP::kName);
}

void TModulForm::BitBtn2Click() {
    grid_entityView->HideEditor();
    // The cursor moved off a vanished last row onto a direction or place cell flips nothing.
    ui::ScopedFlag changing(portsChanging_);
    grid_rows::Remove(grid_entity);
}
