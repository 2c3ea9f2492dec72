#include "peripherals/DivForm.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "peripherals/Cdiv.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Text.h"

using ui::widgets::BitButton;
using ui::widgets::GridView;
using ui::widgets::Q;

TDivForm* DivForm = nullptr;

using D = tables::Div;

namespace {
// What the clock field says when it refuses a key typed or a text pasted: the field holds
// digits alone, as many as its places.
std::string ClockRefusedText() {
    return "Частота процессора - целое число герц, не больше "_cp + std::to_string(D::kClockPlaces) +
           " цифр (до "_cp + std::to_string(D::kMostClock) + " Гц). Поле осталось как было."_cp;
}
}  // namespace

namespace {

// The field shows an empty place as the mask's blank character; its text reads it as a blank.
QString ToField(const std::string& text) {
    QString shown;
    for (int i = 0; i < TDivForm::kClockChars; ++i) {
        char c = i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
        shown += c >= '0' && c <= '9' ? QChar(c) : QChar('_');
    }
    return shown;
}
}  // namespace

TDivForm::TDivForm(QWidget* parent) : QDialog(parent), setClockText_(D::kClockStoredPlaces, ' ') {
    setWindowTitle(Q("Делитель частоты"_cp));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(ui::widgets::MakeQFont(ui::Font{"MS Sans Serif", 8}));  // the layout's pixel widths hold
    setFixedSize(605, 227);

    ButOk = new QPushButton("OK", this);
    ButOk->setDefault(true);
    ButCancel = new QPushButton("Cancel", this);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setGeometry(0, 0, 605, 49);
    Label1 = ui::widgets::MakeLabel("Частота процессора"_cp, Panel1);
    Label1->setGeometry(8, 16, 130, 17);
    EditInputClk = new ui::widgets::Edit(Panel1);
    EditInputClk->setInputMask(Q(ui::mask::ToQt(D::kClockMask)));
    EditInputClk->setMaxLength(kClockChars);
    EditInputClk->setGeometry(140, 13, 88, 22);
    EditInputClk->setText(ToField(setClockText_));
    clockShown_ = EditInputClk->displayText();
    // A tenth digit, or a character that is no digit, typed or pasted, is refused with a word.
    EditInputClk->OnRefused = [] {
        ui::MessageBox(ClockRefusedText(), "Частота процессора"_cp, ui::MB_OK | ui::MB_ICONWARNING | ui::MB_TASKMODAL);
    };
    Label2 = ui::widgets::MakeLabel("Гц"_cp, Panel1);
    Label2->setGeometry(234, 16, 30, 17);

    StringGridDivView = new GridView(&StringGridDiv, this);
    StringGridDivView->setGeometry(0, 49, 472, 178);
    StringGridDivView->SetDefaultRowHeight(16);
    StringGridDivView->SetResizableCols(true);
    StringGridDivView->SetTabKeys(true);

    ButAdd = new BitButton("Добавить"_cp, this);
    ButAdd->SetCaption("+");
    ButAdd->setGeometry(500, 57, 25, 25);
    ButSubPort = new BitButton("Удалить"_cp, this);
    ButSubPort->SetCaption("-");
    for (BitButton* b : {ButAdd, ButSubPort}) b->setAutoRaise(false);
    ButSubPort->setGeometry(533, 57, 25, 25);
    ButRun = new QPushButton(Q("Проверить"_cp), this);
    ButRun->setGeometry(500, 104, 90, 25);
    ButOk->setGeometry(500, 158, 90, 25);
    ButCancel->setGeometry(500, 192, 90, 25);

    // A caption wider than its column in the font at hand ("Реальная частота, Гц" in 114
    // pixels) widens the column.
    for (const tables::Column& c : D::kColumns) StringGridDivView->SetColWidthFitCaption(c.index, c.width);
    // The check writes the real frequency and the error: at a nine-digit clock they outgrow
    // their columns, which widen to them.
    StringGridDivView->SetFitColsToText(true);
    DivPage.OnSelected = [this](const tables::Column& c, int, bool&) { StringGridDivSelectCell(c); };
    ButAdd->OnClick = [this] { ButAddClick(); };
    ButSubPort->OnClick = [this] { ButSubPortClick(); };
    connect(ButRun, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButRunClick(); }));
    connect(EditInputClk, &QLineEdit::textChanged, this, ui::widgets::Guard([this] { EditInputClkChange(); }));
    connect(ButOk, &QPushButton::clicked, this, ui::widgets::Guard([this] {
        ButOkClick();
        accept();
    }));
    connect(ButCancel, &QPushButton::clicked, this, &QDialog::reject);
    ButOk->setEnabled(false);
}

// The view observes the grid, a member: it is deleted first.
TDivForm::~TDivForm() { delete StringGridDivView; }

bool TDivForm::Execute(CTextOfGrid& table, std::string& clock) {
    StringGridDivView->HideEditor();
    return tables::EditTables({{DivPage, table}}, [&] {
        DivPage.Moving([this] { StringGridDivView->TakeTyping(); });
        SetInputClk(clock);
        // The clock is what there is to type first: typing goes there, not into a divider's name.
        EditInputClk->setFocus(Qt::OtherFocusReason);
        EditInputClk->setCursorPosition(0);
        ButOk->setEnabled(false);
        accepted_ = false;
        ui::widgets::CentreOnScreen(*this);
        ui::widgets::Execute(*this);
        StringGridDivView->HideEditor();
        if (accepted_) clock = GetInputClk();
        return accepted_;
    });
}

void TDivForm::SetInputClk(const std::string& text) {
    setClockText_ = text;
    EditInputClk->setText(ToField(text));
}

std::string TDivForm::GetInputClk() const {
    std::string text;
    const QString shown = EditInputClk->displayText();
    for (int i = 0; i < kClockChars; ++i) {
        QChar c = i < shown.size() ? shown[i] : QChar(' ');
        text += c >= QChar('0') && c <= QChar('9') ? static_cast<char>(c.unicode()) : ' ';
    }
    // The text given differs from the field's only by the blanks that pad it to nine places.
    std::string given = setClockText_;
    if (given.size() <= text.size()) given.resize(text.size(), ' ');
    if (given == text) return setClockText_;
    // The ninth place is stored only when a digit stands there.
    if (text.back() == ' ') text.resize(D::kClockStoredPlaces);
    return text;
}

void TDivForm::ButRunClick() {
    StringGridDivView->HideEditor();
    std::string clock = GetInputClk();
    // The dividers themselves are F9's to build: a running debugger keeps those it was linked with.
    if (!CDiv::Check(StringGridDiv, clock, &processorClock_, nullptr)) return;  // no clock: OK as it was
    EditInputClk->setText(ToField(clock));
    ButOk->setEnabled(true);
}

bool TDivForm::Check() {
    ButOk->setEnabled(false);
    ButRunClick();
    return ButOk->isEnabledTo(this);
}

void TDivForm::ButAddClick() {
    StringGridDivView->HideEditor();
    DivPage.Insert();
    // Adding a row leaves OK as it is: the name cell is selected by the program, not edited.
    DivPage.Moving([this] { StringGridDivView->SelectInsertedRow(D::kName); });
}

void TDivForm::ButSubPortClick() {
    StringGridDivView->HideEditor();
    DivPage.Remove();
}

void TDivForm::StringGridDivSelectCell(const tables::Column& column) {
    // A cell the user can change makes the last check's results stale: OK waits for the next.
    if (column.flag || column.edit == tables::Edit::On) ButOk->setEnabled(false);
}

void TDivForm::EditInputClkChange() {
    // A key the field refused is reported as a change too: only what it shows counts.
    const QString shown = EditInputClk->displayText();
    if (shown == clockShown_) return;
    clockShown_ = shown;
    ButOk->setEnabled(false);
}

void TDivForm::ButOkClick() { accepted_ = true; }
