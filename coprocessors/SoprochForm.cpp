/*
 * Runs the modal dialog that edits the filter and divider tables, with filters edited in working_,
 * a copy of Filters that replaces it only on OK. One set of controls serves every filter:
 * StoreFilter writes the controls into a record, ShowFilter loads a record, refreshes its
 * simulation and draws it, and a row change does the first for the old row and then the second for
 * the new one. The vectors origin_ and graphMoved_ run parallel to working_, so inserting or
 * deleting a record must change all three at the same index. Grid row 0 is the heading, which puts
 * record i in row i + 1 and makes a current row of 0 mean that there is no filter.
 */
#include "coprocessors/SoprochForm.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

#include "coprocessors/Cgraph.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/NumberText.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/ScrollBarView.h"
#include "ui/widgets/Text.h"
#include "ui/widgets/TrackBar.h"

using ui::widgets::BitButton;
using ui::widgets::Edit;
using ui::widgets::GridView;
using ui::widgets::MakeLabel;
using ui::widgets::PaintBoxView;
using ui::widgets::Q;
using ui::widgets::SpinEdit;
using ui::widgets::TrackBar;
using F = tables::Filters;
using Dl = tables::Delits;

TSoprochForm* SoprochForm = nullptr;

namespace {

// The time plot uses one pixel column per sample and the spectrum two per bin. 512 columns
// therefore show exactly the samples that Fft512 transforms, and bins 1 to 255 of the result.
constexpr int kGraphWidth = 512;

// With this height the time plot's level lies on row 337 / 2 = 168. The spectrum bars stand on row
// 337 - 12 - 1 = 324, with the labels starting on row 325.
constexpr int kGraphHeight = 337;

// The fields the dialog's controls and the filter grid write: what the user sets.
bool SameSettings(const SFilter& x, const SFilter& y) {
    // The arrays are compared over their full size, so a differing byte beyond the text or the
    // coefficients in use also counts as a change. That errs on the harmless side, because Execute
    // then keeps the edited record. Samples, spectra and graph settings are left out on purpose of
    // the comparison: showing a filter can alter them without any edit.
    return std::memcmp(x.name, y.name, sizeof x.name) == 0 && std::memcmp(x.freq, y.freq, sizeof x.freq) == 0 &&
           x.mantissaBits == y.mantissaBits && x.exponentBits == y.exponentBits && x.size == y.size &&
           std::memcmp(x.a, y.a, sizeof x.a) == 0 && std::memcmp(x.b, y.b, sizeof x.b) == 0 && x.fd == y.fd &&
           x.fr1 == y.fr1 && x.fr2 == y.fr2 && x.fr3 == y.fr3 && x.amp1 == y.amp1 && x.amp2 == y.amp2 &&
           x.amp3 == y.amp3 && x.offset == y.offset;
}

// The graph settings every drawing writes from the graph controls.
bool SameGraphSettings(const SFilter& x, const SFilter& y) {
    // These fields differ as soon as a filter is drawn with the dialog's current slider positions,
    // so a difference means a user's change only together with the filter's graphMoved_ mark.
    return x.selectedTrace == y.selectedTrace && x.scrollPos == y.scrollPos &&
           x.plotCompression == y.plotCompression && x.spectrumScale == y.spectrumScale;
}

BitButton* GlyphButton(QWidget* parent, std::string_view hint, QStyle::StandardPixmap icon) {
    auto* b = new BitButton(hint, parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(false);
    return b;
}

SpinEdit* Spin(QWidget* parent, int min, int max, int value) {
    auto* s = new SpinEdit(min, max, value, parent);
    // A value typed beyond the range goes to the nearest bound when the box loses the focus.
    s->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return s;
}

// The caption takes the colour of the trace it selects, so callers pass the kTraceColour entry
// that the plots use for that trace.
QPushButton* TraceButton(QWidget* parent, std::string_view caption, ui::Color colour) {
    auto* b = new QPushButton(Q(caption), parent);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, ui::widgets::ToQColor(colour));
    b->setPalette(p);
    return b;
}

// A view of fixed size whose backing image has that size at once, so that the graphs can be
// drawn before the dialog is first shown.
PaintBoxView* GraphView(ui::PaintBox* box, QWidget* parent) {
    auto* v = new PaintBoxView(box, parent);
    v->SetBackground(ui::clBlack);
    QSize old = v->size();
    v->setFixedSize(kGraphWidth, kGraphHeight);
    // Qt holds back the resize event of a hidden widget until it is shown. Sending one by hand
    // gives the view its new size now; sendEvent returns after the event is handled, so an event
    // on the stack is enough.
    QResizeEvent e(v->size(), old);
    QApplication::sendEvent(v, &e);
    return v;
}

}  // namespace

TSoprochForm::TSoprochForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q("Сопроцессор"_cp));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(819, 635);

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(4, 4, 811, 590);
    BuildDividerPage();
    BuildFilterPage();
    PageControl1->setCurrentWidget(TabSheetFilter);

    OKBtn = new QPushButton("OK", this);
    OKBtn->setGeometry(640, 602, 81, 27);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setGeometry(730, 602, 81, 27);
    connect(OKBtn, &QPushButton::clicked, this, ui::widgets::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::widgets::Guard([this] { CancelBtnClick(); }));

    // A filter added before any was shown takes the controls' values: those of a new record.
    auto fresh = std::make_unique<SFilter>();
    // This has to follow BuildFilterPage, which creates the edits and spin boxes that LoadControls
    // writes to.
    LoadControls(*fresh);
}

TSoprochForm::~TSoprochForm() {
    // The views observe the data halves, which are members and are destroyed first: remove the views now.
    delete PageControl1;
    // Only the form that the global points to resets it, so destroying another instance leaves the
    // pointer as it is.
    if (SoprochForm == this) SoprochForm = nullptr;
}

void TSoprochForm::BuildDividerPage() {
    TabSheetDelit = new QWidget;
    PageControl1->addTab(TabSheetDelit, Q("Делитель"_cp));
    ButAddDelit = GlyphButton(TabSheetDelit, "Добавить"_cp, QStyle::SP_FileDialogNewFolder);
    ButAddDelit->setGeometry(8, 8, 28, 28);
    ButSubDelit = GlyphButton(TabSheetDelit, "Удалить"_cp, QStyle::SP_TrashIcon);
    ButSubDelit->setGeometry(40, 8, 28, 28);
    StringGridDelitView = new GridView(&StringGridDelit, TabSheetDelit);
    StringGridDelitView->setGeometry(8, 44, 712, 500);
    for (const tables::Column& c : Dl::kColumns) StringGridDelitView->SetColWidth(c.index, c.width);
    StringGridDelitView->SetDefaultRowHeight(16);
    StringGridDelitView->SetResizableCols(true);
    StringGridDelitView->SetTabKeys(true);

    ButAddDelit->OnClick = [this] { ButAddDelitClick(); };
    ButSubDelit->OnClick = [this] { ButSubDelitClick(); };
    StringGridDelit.OnSetEditText = [this](int c, int r, const std::string& t) { StringGridDelitSetEditText(c, r, t); };
}

// The page nests its tabs: PageControl2 holds the parameters and the graphs, and PageControl3
// inside the graph tab holds the time plot and the spectrum. The scroll bar and trace buttons sit
// outside PageControl3 because they act on both plots.
void TSoprochForm::BuildFilterPage() {
    TabSheetFilter = new QWidget;
    PageControl1->addTab(TabSheetFilter, Q("Фильтр"_cp));
    QWidget* page = TabSheetFilter;

    ButAdd = GlyphButton(page, "Добавить"_cp, QStyle::SP_FileDialogNewFolder);
    ButAdd->setGeometry(8, 8, 28, 28);
    ButSub = GlyphButton(page, "Удалить"_cp, QStyle::SP_TrashIcon);
    ButSub->setGeometry(40, 8, 28, 28);
    StringGridFilterView = new GridView(&StringGridFilter, page);
    StringGridFilterView->setGeometry(8, 44, 236, 508);
    for (const tables::Column& c : F::kColumns) StringGridFilterView->SetColWidth(c.index, c.width);
    StringGridFilterView->SetDefaultRowHeight(18);
    StringGridFilterView->SetResizableCols(true);
    StringGridFilterView->SetTabKeys(true);

    PageControl2 = new QTabWidget(page);
    PageControl2->setGeometry(250, 4, 553, 552);

    // ---- "Параметры": number format, size, coefficients and the test signal
    TabSheetParam = new QWidget;
    PageControl2->addTab(TabSheetParam, Q("Параметры"_cp));
    QWidget* p = TabSheetParam;

    auto* widths = new QGroupBox(Q("Разрядность"_cp), p);
    widths->setGeometry(8, 8, 250, 88);
    MakeLabel("мантиса"_cp, widths)->setGeometry(12, 26, 90, 22);
    CSpinEditMantisa = Spin(widths, 8, 32, 8);
    CSpinEditMantisa->setGeometry(110, 24, 70, 24);
    MakeLabel("порядок"_cp, widths)->setGeometry(12, 56, 90, 22);
    CSpinEditPor = Spin(widths, 6, 30, 8);
    CSpinEditPor->setGeometry(110, 54, 70, 24);

    MakeLabel("Размер"_cp, p)->setGeometry(280, 34, 60, 22);
    CSpinEditKol = Spin(p, 2, 32, 2);
    CSpinEditKol->setGeometry(346, 32, 70, 24);

    MakeLabel("Коэффициенты b"_cp, p)->setGeometry(8, 108, 200, 20);
    EditB = new Edit(p);
    EditB->setGeometry(8, 130, 533, 24);
    MakeLabel("Коэффициенты a"_cp, p)->setGeometry(8, 162, 200, 20);
    EditA = new Edit(p);
    EditA->setGeometry(8, 184, 533, 24);

    auto* signal = new QGroupBox(Q("График"_cp), p);
    signal->setGeometry(8, 222, 533, 190);
    MakeLabel("Частота дискретизации"_cp, signal)->setGeometry(12, 28, 170, 22);
    EditFd = new Edit(signal);
    EditFd->setGeometry(190, 26, 100, 24);
    const int colX[3] = {110, 250, 390};
    const char* heads[3] = {"Гармоника 1"_cp, "Гармоника 2"_cp, "Гармоника 3"_cp};
    for (int k = 0; k < 3; ++k) MakeLabel(heads[k], signal)->setGeometry(colX[k], 62, 130, 20);
    MakeLabel("Частота"_cp, signal)->setGeometry(12, 88, 95, 22);
    MakeLabel("Амплитуда"_cp, signal)->setGeometry(12, 120, 95, 22);
    MakeLabel("Смещение"_cp, signal)->setGeometry(12, 152, 95, 22);
    // These are the addresses of the member pointers, so the loop can build the three columns and
    // still fill the named members that LoadControls and StoreFilter use.
    Edit** fr[3] = {&EditFr1, &EditFr2, &EditFr3};
    Edit** amp[3] = {&EditA1, &EditA2, &EditA3};
    for (int k = 0; k < 3; ++k) {
        *fr[k] = new Edit(signal);
        (*fr[k])->setGeometry(colX[k], 86, 120, 24);
        *amp[k] = new Edit(signal);
        (*amp[k])->setGeometry(colX[k], 118, 120, 24);
    }
    EditSm = new Edit(signal);
    EditSm->setGeometry(colX[0], 150, 120, 24);

    ButRunFilter = new QPushButton(Q("Проверить"_cp), p);
    ButRunFilter->setGeometry(8, 424, 110, 28);

    // ---- "График": time plot and spectrum, the scroll bar and the trace buttons under both
    TabSheetGraph = new QWidget;
    PageControl2->addTab(TabSheetGraph, Q("График"_cp));
    QWidget* g = TabSheetGraph;

    PageControl3 = new QTabWidget(g);
    PageControl3->setGeometry(4, 4, 541, 432);

    TabSheetFunc = new QWidget;
    PageControl3->addTab(TabSheetFunc, Q("Функция"_cp));
    imageView = GraphView(&image, TabSheetFunc);
    imageView->move(4, 4);
    MakeLabel("Сжатие"_cp, TabSheetFunc)->setGeometry(8, 356, 60, 22);
    // The position divides a sample's distance from the level. At 10, a sample 500 above the level
    // is drawn 50 rows higher, on row 118 instead of 168. The minimum of 1 keeps the divisor from
    // being zero.
    TrackBar1 = new TrackBar(1, 100, 1, TabSheetFunc);
    TrackBar1->SetFrequency(1);
    TrackBar1->setGeometry(70, 348, 380, 40);
    Label16 = new QLabel(TabSheetFunc);
    Label16->setGeometry(460, 356, 60, 22);

    TabSheetSpectr = new QWidget;
    PageControl3->addTab(TabSheetSpectr, Q("Спектр"_cp));
    imagefftView = GraphView(&imagefft, TabSheetSpectr);
    imagefftView->move(4, 4);
    MakeLabel("Сжатие"_cp, TabSheetSpectr)->setGeometry(8, 356, 60, 22);
    // Positive positions shrink the bars and negative ones stretch them. A bar worth 100 rows
    // becomes 25 rows at 4 and 400 rows at -4, where it is cut at the top of the image. Position 0
    // draws like 1.
    TrackBar2 = new TrackBar(-50, 50, 1, TabSheetSpectr);
    TrackBar2->SetFrequency(1);
    TrackBar2->setGeometry(70, 348, 300, 40);
    Label20 = new QLabel(TabSheetSpectr);
    Label20->setGeometry(380, 356, 50, 22);
    auto* axis = MakeLabel("частота, Гц"_cp, TabSheetSpectr);
    axis->setGeometry(436, 346, 90, 22);
    axis->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PageControl3->setCurrentWidget(TabSheetSpectr);

    // The position becomes the record's scrollPos, the first sample shown. StartOf clamps it when
    // drawing, so a whole 512-sample window fits inside the trace whatever the bar delivers.
    ScrollBar1.SetParams(1, 1, 9300);
    ScrollBar1.SetSmallChange(100);
    // A step of 500 is a little less than the 512 samples in view, so 12 of them stay in sight
    // from one page to the next.
    ScrollBar1.SetLargeChange(500);
    ScrollBar1View = new ui::widgets::ScrollBarView(&ScrollBar1, g);
    ScrollBar1View->setGeometry(4, 440, 541, 18);

    ButIn = TraceButton(g, "Вход"_cp, graph::kTraceColour[0]);
    ButIn->setGeometry(4, 466, 120, 28);
    ButMidle = TraceButton(g, "Выход ПЭВМ"_cp, graph::kTraceColour[1]);
    ButMidle->setGeometry(132, 466, 120, 28);
    ButOut = TraceButton(g, "Выход VHDL"_cp, graph::kTraceColour[2]);
    ButOut->setGeometry(260, 466, 120, 28);
    PageControl2->setCurrentWidget(TabSheetGraph);

    // Handlers last, so that setting up the controls raises none of them.
    ButAdd->OnClick = [this] { ButAddClick(); };
    ButSub->OnClick = [this] { ButSubClick(); };
    // The handler receives the flag by reference and can refuse the move, which keeps the cursor
    // on a filter whose fields cannot be stored.
    FilterPage.OnSelected = [this](const tables::Column&, int r, bool& can) { StringGridFilterSelectCell(r, can); };
    connect(ButRunFilter, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButRunFilterClick(); }));
    TrackBar1->OnChange = [this] { TrackBar1Change(); };
    TrackBar2->OnChange = [this] { TrackBar2Change(); };
    ScrollBar1.OnChange = [this] { ScrollBar1Change(); };
    connect(ButIn, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButInClick(); }));
    connect(ButMidle, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButMidleClick(); }));
    connect(ButOut, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButOutClick(); }));
    // The views drop their pictures when they are first laid out: draw them again then.
    image.OnPaint = [this] { PaintSignal(); };
    imagefft.OnPaint = [this] { PaintSpectrum(); };
}

// ---------------------------------------------------------------- Execute

bool TSoprochForm::Execute(CTextOfGrid& filterTable, CTextOfGrid& dividerTable) {
    // The lambda returns false when the dialog is cancelled, with Filters untouched, and true once
    // the edited copy has replaced it.
    return tables::EditTables({{FilterPage, filterTable}, {DelitPage, dividerTable}}, [this] {
        // Reset for every run, because closing the dialog from its title bar calls neither button
        // handler and has to count as a cancel.
        ok_ = false;
        working_ = Filters;
        // origin_ gives, for each working record, its index in Filters, or -1 for one added in
        // this run. With three filters it starts as 0, 1, 2; deleting the second leaves 0, 2, so
        // working record 1 is still compared with Filters record 2.
        origin_.resize(static_cast<std::size_t>(working_.GetCount()));
        std::iota(origin_.begin(), origin_.end(), 0);
        // Sized before ShowFilter draws anything. Drawing writes the slider positions into a
        // record without setting its mark, and only the handlers of the graph controls set it.
        graphMoved_.assign(origin_.size(), false);
        if (StringGridFilter.Row() != 0) {
            ShowFilter(CurrentFilter());
        } else {
            // No filter (a new project, or one without filters): nothing of an earlier
            // project's filter stays in sight, nor goes into the first filter added.
            auto fresh = std::make_unique<SFilter>();
            LoadControls(*fresh);
            BlankGraphs();
        }
        StringGridFilterView->TakeTyping();
        StringGridDelitView->TakeTyping();
        if (PageControl1->currentWidget() == TabSheetFilter) StringGridFilterView->setFocus(Qt::OtherFocusReason);
        ui::widgets::CentreOnScreen(*this);
        ui::widgets::Execute(*this);
        if (!ok_) return false;
        // A filter left as it was is stored back unchanged: neither the test run made to show
        // it nor the graph controls' positions that drawing it wrote are the user's changes.
        for (std::int32_t i = 0; i < working_.GetCount(); ++i) {
            // Added records have -1 here and are skipped, so they are kept as they stand.
            const std::int32_t o = origin_[static_cast<std::size_t>(i)];
            if (o < 0 || o >= Filters.GetCount()) continue;
            SFilter& now = *(working_.begin() + i);
            const SFilter& was = *(Filters.begin() + o);
            // The old record comes back when no setting differs and the graph controls were either
            // not touched or ended on the stored values. A slider moved from 1 to 5 and back to a
            // stored 1 therefore leaves the filter unchanged, while one left at 5 keeps the
            // working record.
            if (SameSettings(now, was) && (!graphMoved_[static_cast<std::size_t>(i)] || SameGraphSettings(now, was)))
                now = was;
        }
        // This comes after the loop because the loop still reads the old records from Filters.
        Filters = working_;
        return true;
    });
}

// ---------------------------------------------------------------- one filter

void TSoprochForm::LoadControls(const SFilter& r) {
    // The sliders and the scroll bar are not loaded from the record. They keep their positions
    // from filter to filter, and DrawGraphs writes those positions into whichever record it draws.
    CSpinEditMantisa->SetValue(r.mantissaBits);
    CSpinEditPor->SetValue(r.exponentBits);
    CSpinEditKol->SetValue(r.size);
    EditFd->SetText(std::to_string(r.fd));
    EditFr1->SetText(std::to_string(r.fr1));
    EditFr2->SetText(std::to_string(r.fr2));
    EditFr3->SetText(std::to_string(r.fr3));
    EditA1->SetText(std::to_string(r.amp1));
    EditA2->SetText(std::to_string(r.amp2));
    EditA3->SetText(std::to_string(r.amp3));
    EditSm->SetText(std::to_string(r.offset));
    EditB->SetText(FormatBCoefficients(r));
    EditA->SetText(FormatACoefficients(r));
}

// The simulation is brought up to date before the drawing, which reads the record's samples. Trace
// 0 keeps the record's own selected trace.
void TSoprochForm::ShowFilter(std::int32_t i) {
    auto r = std::make_unique<SFilter>(working_.Get(i));
    LoadControls(*r);
    working_.SimulateIfStale(i);
    DrawGraphs(i, 0);
}

// Stores all the fields or none. The numbers are checked before the record is touched, so on false
// the record is unchanged and the caller must stay on this filter, with its fields as typed.
bool TSoprochForm::StoreFilter(std::int32_t i) {
    // The number fields as the messages name them: the labels beside them.
    const std::pair<const Edit*, const char*> fields[] = {
        {EditFd, "Частота дискретизации"_cp}, {EditFr1, "Гармоника 1: частота"_cp},
        {EditFr2, "Гармоника 2: частота"_cp},  {EditFr3, "Гармоника 3: частота"_cp},
        {EditA1, "Гармоника 1: амплитуда"_cp}, {EditA2, "Гармоника 2: амплитуда"_cp},
        {EditA3, "Гармоника 3: амплитуда"_cp}, {EditSm, "Смещение"_cp},
    };
    for (const auto& [edit, label] : fields) {
        std::int32_t v = 0;
        const std::string text = edit->Text();
        // Only a number too large for 32 bits, such as 3000000000, stops the store. Every other
        // result of the check goes on to ParsePositiveInt below, and the value read into v is not
        // used.
        if (number_text::ReadDecimal(text, number_text::ESkip::kAll, v) != number_text::ERead::kTooLarge) continue;
        ui::MessageBox(number_text::TooLarge(text, std::string(" в поле '"_cp) + label + "'", 2147483647), "Сопроцессор"_cp,
                       ui::MB_OK | ui::MB_ICONERROR | ui::MB_TASKMODAL);
        return false;
    }
    // Starting from a copy of the record keeps what the controls do not cover, such as its samples
    // and graph settings. The copy lives on the heap because a record carries whole sample traces
    // and spectra.
    auto r = std::make_unique<SFilter>(working_.Get(i));
    r->mantissaBits = CSpinEditMantisa->Value();
    r->exponentBits = CSpinEditPor->Value();
    r->size = CSpinEditKol->Value();
    r->SetName(StringGridFilter.Cell(F::kName, i + 1));
    r->SetFreq(StringGridFilter.Cell(F::kFrequency, i + 1));
    r->fd = number_text::ParsePositiveInt(EditFd->Text());
    r->fr1 = number_text::ParsePositiveInt(EditFr1->Text());
    r->amp1 = number_text::ParsePositiveInt(EditA1->Text());
    r->offset = number_text::ParsePositiveInt(EditSm->Text());
    r->fr2 = number_text::ParsePositiveInt(EditFr2->Text());
    r->amp2 = number_text::ParsePositiveInt(EditA2->Text());
    r->fr3 = number_text::ParsePositiveInt(EditFr3->Text());
    r->amp3 = number_text::ParsePositiveInt(EditA3->Text());
    // Both coefficient lists are parsed with r->size, so the new size must already have been taken
    // from its spin box.
    number_text::ParseCoefficients(EditB->Text(), r->size, r->b);
    number_text::ParseCoefficients(EditA->Text(), r->size, r->a);
    working_.Replace(i, *r);
    return true;
}

// The drawing methods read their settings from the record, not from the controls, so the positions
// are written first. Both plots are redrawn because the scroll position and the selected trace
// affect both; t is the trace to select, or 0 to keep the present one.
void TSoprochForm::DrawGraphs(std::int32_t i, std::int32_t t) {
    working_.SetScrollPos(i, ScrollBar1.Position());
    working_.SetPlotCompression(i, TrackBar1->Position());
    working_.SetSpectrumScale(i, TrackBar2->Position());
    working_.DrawSignal(i, image, t);
    working_.DrawSpectrum(i, imagefft, t);
}

// Used when no filter is left. DrawSignal and DrawSpectrum return at once for an index outside the
// list, so they would leave the last filter's curves on the images.
void TSoprochForm::BlankGraphs() {
    for (ui::PaintBox* box : {&image, &imagefft}) {
        ui::Canvas& c = *box->GetCanvas();
        c.brush.color = ui::clBlack;
        c.brush.style = ui::BrushStyle::Solid;
        c.FillRect({0, 0, kGraphWidth, kGraphHeight});
    }
}

// Repaints one plot and writes just the settings that this plot uses. It does not call
// GraphSettingsMoved, since a repaint is no change by the user.
void TSoprochForm::PaintSignal() {
    const std::int32_t i = CurrentFilter();
    if (i < 0) return;
    working_.SetScrollPos(i, ScrollBar1.Position());
    working_.SetPlotCompression(i, TrackBar1->Position());
    working_.DrawSignal(i, image, 0);
}

void TSoprochForm::PaintSpectrum() {
    const std::int32_t i = CurrentFilter();
    if (i < 0) return;
    // The scroll position matters here too: DrawSpectrum recomputes the transform on each call,
    // over the 512 samples that start there.
    working_.SetScrollPos(i, ScrollBar1.Position());
    working_.SetSpectrumScale(i, TrackBar2->Position());
    working_.DrawSpectrum(i, imagefft, 0);
}

// ---------------------------------------------------------------- handlers

void TSoprochForm::GraphSettingsMoved() {
    // A mark alone does not make a filter count as changed. It tells Execute to compare the graph
    // settings as well, which it would otherwise ignore.
    const std::int32_t i = CurrentFilter();
    if (i >= 0 && static_cast<std::size_t>(i) < graphMoved_.size()) graphMoved_[static_cast<std::size_t>(i)] = true;
}

void TSoprochForm::OKBtnClick() {
    // Only the current filter can have values that are still in the controls alone, because
    // leaving a row stores it.
    if (StringGridFilter.Row() != 0 && !StoreFilter(CurrentFilter())) return;  // the dialog stays open
    // One row is the heading alone, meaning that all filters were deleted, so the records and both
    // parallel vectors are emptied together.
    if (StringGridFilter.RowCount() == 1) {
        working_.Clear();
        origin_.clear();
        graphMoved_.clear();
    }
    ok_ = true;
    accept();
}

// Nothing needs undoing: the edits are in working_, which the next Execute overwrites with a new
// copy of Filters.
void TSoprochForm::CancelBtnClick() {
    ok_ = false;
    reject();
}

void TSoprochForm::ButAddClick() {
    FilterPage.Insert();
    auto fresh = std::make_unique<SFilter>();
    // The row count is read after the grid insertion, so 2 means the heading and the new row: this
    // is the first filter and its index is 0.
    const std::int32_t at = StringGridFilter.RowCount() == 2 ? 0 : CurrentFilter();
    if (working_.Insert(at, *fresh) != 0 && static_cast<std::size_t>(at) <= origin_.size()) {
        // The -1 marks a record with no counterpart in Filters, which Execute stores without
        // comparing it.
        origin_.insert(origin_.begin() + at, -1);
        graphMoved_.insert(graphMoved_.begin() + at, true);
    }
    // The controls keep the values of the filter that was current; the new row's first store
    // writes them into its record. The cursor stays on the row: nothing is stored or shown.
    StringGridFilterView->SelectInsertedRow(F::kName);
}

void TSoprochForm::ButSubClick() {
    const int y = StringGridFilter.Row();
    if (y == 0) return;
    {
        // Moving the selection off a vanished last row must not store the deleted filter's
        // controls anywhere; the filter now current is shown below.
        if (working_.Delete(y - 1) && static_cast<std::size_t>(y - 1) < origin_.size()) {
            // Both vectors lose the same index as working_, so the entries behind it move up and
            // still belong to their records.
            origin_.erase(origin_.begin() + (y - 1));
            graphMoved_.erase(graphMoved_.begin() + (y - 1));
        }
        FilterPage.Remove();
    }
    // The controls still showed the deleted filter; show the one that took its row, so that
    // its next store does not take the deleted one's values. With none left the graphs go.
    if (StringGridFilter.Row() != 0)
        ShowFilter(CurrentFilter());
    else
        BlankGraphs();
}

void TSoprochForm::StringGridFilterSelectCell(int row, bool& canSelect) {
    const int y = StringGridFilter.Row();
    // Moving between columns of one row is not a change of filter, so nothing is stored, simulated
    // or drawn.
    if (row == y) return;
    // A filter whose fields cannot be stored stays the current one, its fields as typed.
    if (y != 0 && !StoreFilter(y - 1)) {
        canSelect = false;
        return;
    }
    // The grid still reports the old row during this call, so the new filter's index comes from
    // the argument, less one for the heading.
    ShowFilter(row - 1);
}

void TSoprochForm::ButRunFilterClick() {
    if (StringGridFilter.Row() == 0 || !StoreFilter(CurrentFilter())) return;
    // Showing the record again reloads the controls from it, so the fields then display the values
    // as they were parsed, next to the updated graphs.
    ShowFilter(CurrentFilter());
}

void TSoprochForm::TrackBar1Change() {
    GraphSettingsMoved();
    Label16->setText(QString::number(TrackBar1->Position()));
    // The label follows the slider even without a filter; only the drawing needs a record.
    if (StringGridFilter.Row() != 0) DrawGraphs(CurrentFilter(), 0);
}

void TSoprochForm::ScrollBar1Change() {
    GraphSettingsMoved();
    // Both plots start at the same sample, so scrolling moves the time plot and the window of the
    // spectrum together.
    if (StringGridFilter.Row() != 0) DrawGraphs(CurrentFilter(), 0);
}

void TSoprochForm::TrackBar2Change() {
    GraphSettingsMoved();
    // The label shows the divisor applied to the bars: 4 reads "4" and -4 reads "1/4". Position 0
    // reads "1" because DrawSpectrumTrace replaces a scale of 0 by 1.
    const int p = TrackBar2->Position();
    if (p == 0)
        Label20->setText("1");
    else if (p < 0)
        Label20->setText("1/" + QString::number(-p));
    else
        Label20->setText(QString::number(p));
    if (StringGridFilter.Row() != 0) DrawGraphs(CurrentFilter(), 0);
}

// Selecting trace 1 draws the traces in the order 2, 3, 1, so it lies on top, and the time plot
// takes its centre level from it. The choice is saved in the record, hence the mark.
void TSoprochForm::ButInClick() {
    GraphSettingsMoved();
    if (StringGridFilter.Row() != 0) DrawGraphs(CurrentFilter(), 1);
}

// Trace 2 is selected here, giving the drawing order 1, 3, 2.
void TSoprochForm::ButMidleClick() {
    GraphSettingsMoved();
    if (StringGridFilter.Row() != 0) DrawGraphs(CurrentFilter(), 2);
}

// Trace 3 is selected here, giving the drawing order 1, 2, 3.
void TSoprochForm::ButOutClick() {
    GraphSettingsMoved();
    if (StringGridFilter.Row() != 0) DrawGraphs(CurrentFilter(), 3);
}

void TSoprochForm::ButAddDelitClick() {
    // The cell editor is closed first, because the insertion can renumber the row it is open on.
    // No record list runs beside the divider grid here, so the grid is all there is to update.
    StringGridDelitView->HideEditor();
    DelitPage.Insert();
    StringGridDelitView->SelectInsertedRow(Dl::kName);
}

void TSoprochForm::ButSubDelitClick() {
    StringGridDelitView->HideEditor();
    DelitPage.Remove();
}

void TSoprochForm::StringGridDelitSetEditText(int col, int row, const std::string& text) {
    // Only the name column drives the example text; edits in the other columns leave it alone.
    if (col != Dl::kName) return;
    if (text.empty()) {
        StringGridDelit.SetCell(Dl::kExample, row, std::string());
        return;
    }
    const std::string& n = StringGridDelit.Cell(Dl::kName, row);
    const std::int32_t w = Options.GetDataWidth();
    // With the name DIV and a data width of 32 the cell reads "4 DIV1 ! 2 DIV2 ! 6 BEGIN DUP 1 -
    // UNTIL DROP DIV @". The 6 is 32 / 5 in integer division, so the text follows the width in
    // force when the name is edited.
    StringGridDelit.SetCell(Dl::kExample, row, "4 " + n + "1 ! 2 " + n + "2 ! " + std::to_string(w / 5) +
                                        " BEGIN DUP 1 - UNTIL DROP " + n + " @");
}
