// The main window's debugger: preparing and closing a run of the linked program on the clock
// model, the step buttons that drive the run thread, the thread's reports, the clock counter
// with the time the clocks take, and the radix buttons of the RAM and data-stack views.
//
// The models are read here only while the run thread cannot change them: while it waits for a
// report to be handled, while it is suspended, or once it has ended.
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"
#include "peripherals/DivForm.h"
#include "peripherals/InputForm.h"
#include "shell/MainForm.h"
#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/Keys.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/Text.h"

using ui::widgets::Q;
using PN = tables::PageNames;

namespace {

// How the run thread reports to the window: queued calls, which the window's own thread carries out.
// They go by name with their arguments copied by Qt, not as functors the run thread builds:
// the window then reads nothing the run thread wrote but through the thread's own locks,
// which a thread checker follows (Qt's event queue it cannot see into).
class CMainFormReports : public CDebugReports {
public:
    CMainFormReports(TMainForm* form, std::uint32_t generation) : form_(form), generation_(generation) {}

    void ReportWaiting() override { QMetaObject::invokeMethod(form_, "ServeDebugReports", Qt::QueuedConnection); }

    void PostReport(std::int32_t wParam, std::int32_t lParam) override {
        QMetaObject::invokeMethod(form_, "DebugPosted", Qt::QueuedConnection, Q_ARG(uint, generation_),
                                  Q_ARG(int, wParam), Q_ARG(int, lParam));
    }

    void DebugMessage(std::int32_t wParam, std::int32_t lParam) override { form_->DebugMessage(wParam, lParam); }

private:
    TMainForm* form_;
    std::uint32_t generation_;
};

// A radix button names the radix its view shows; the view's model keeps that radix.
int OtherRadix(std::int32_t radix) { return radix == 10 ? 16 : 10; }
void NameRadix(QPushButton* b, std::int32_t radix) { b->setText(radix == 10 ? "dec" : "hex"); }

}  // namespace

void TMainForm::WireDebugger() {
    ButDebugStop1->OnClick = [this] { ButDebugStop2Click(); };
    ButAllCommands1->OnClick = [this] { ButAllCommands2Click(); };
    ButNextWord1->OnClick = [this] { ButNextWord1Click(); };
    ButNextComFort1->OnClick = [this] { ButNextComFort1Click(); };
    ButSetCommand1->OnClick = [this] { ButSetCommand1Click(); };
    ButStopPoint1->OnClick = [this] { ButStopPoint1Click(); };
    ButDebugTo1->OnClick = [this] { ButDebugTo1Click(); };
    ButInput1->OnClick = [this] { ButInput2Click(); };
    connect(ButRAMSS, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButRAMSSClick(); }));
    connect(ButStackDataSS, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButStackDataSSClick(); }));
    NameRadix(ButRAMSS, Ram.GetRadix());  // "hex" at start: the views start in radix 16
    NameRadix(ButStackDataSS, StackData.GetRadix());
    grid_debug_Text2View->SetColWidth(0, 52);  // room for the marker
    // A new caption then asks no layout of the page above it for another size, and repaints
    // the button alone, on its own background. Wide enough for 10^12 clocks with their time,
    // the widest time text before it turns to the exponent form.
    ButTakt->setFixedHeight(ButTakt->sizeHint().height());
    ButTakt->setFixedWidth(std::max(ButTakt->width(), ButTakt->fontMetrics().horizontalAdvance(Q(ClockCountText(
                                                           999999999999, 1000))) + 24));
    ButTakt->setAutoFillBackground(true);

    // The source view and its page list: read-only, they only choose what to look at.
    imaged.OnPaint = [this] { PaintDebugSource(); };
    imaged.OnMouseDown = [this](ui::MouseButton b, unsigned, int x, int y) { imagedMouseDown(b, x, y); };
    imaged.OnMouseWheel = [this](int notches) { imagedWheel(notches); };
    imagedView->setFocusPolicy(Qt::ClickFocus);  // a click takes the keys from the editor's page
    StringGridEditsD.OnSelectCell = [this](int, int row, bool&) { StringGridEditsDSelectCell(row); };
}

ui::Grid* TMainForm::DebugGrid(blocks::EBlock block) {
    using B = blocks::EBlock;
    switch (block) {  // every block: one with a view needs its grid here
        case B::Rom: return &grid_debug_Text2;
        case B::Ram: return &grid_debug_RAM;
        case B::StackData: return &grid_stack_data;
        case B::StackReturn: return &grid_stack_return;
        case B::Ports: return &grid_debug_ports;
        case B::Irq: return &grid_debug_irq;
        case B::Uarts: return &grid_debug_uarts;
        case B::Timers: return &grid_debug_timers;
        case B::Yy:
        case B::Alu:
        case B::Div:
        case B::Delits:
        case B::Filters: return nullptr;
    }
    return nullptr;
}

void TMainForm::FreeDebugger() {
    StopDebugging();
    // The models outlive the window: they must not keep its grids.
    blocks::UnbindViews();
}

void TMainForm::ShowStepButtons(bool show) {
    for (QWidget* w : std::initializer_list<QWidget*>{ButAllCommands1, ButNextWord1, ButNextComFort1, ButSetCommand1,
                                                      ButStopPoint1, ButDebugTo1, ButInput1})
        w->setVisible(show);
}

void TMainForm::StartDebugging() {
    StopDebugging();
    Rom.LocateAddress(0);
    ButTakt->setVisible(true);
    ButDebugStop1->setVisible(false);
    ShowStepButtons(true);

    // Each refreshed in the radix its button names.
    blocks::ForEachView([this](blocks::EBlock b, const blocks::SView& v) { v.show(DebugGrid(b)); });
    DebugMarkedRow = 0;
    MarkListingRow(Yy.GetAddress());

    DebugReports = new CMainFormReports(this, ++DebugGeneration);
    DebugPages = Project.pages;
    DebugThread = new Debug(DebugReports);
    DebugThread->SetMode(Debug::kIdle);
    SetClockCount(0);
    DebugThread->RememberPosition();
    ShowDebugSource(true);
}

void TMainForm::StopDebugging() {
    for (QWidget* w : std::initializer_list<QWidget*>{ButTakt, ButDebugStop1, ButDebugTo1, ButNextWord1,
                                                      ButNextComFort1, ButSetCommand1, ButInput1, ButStopPoint1,
                                                      ButAllCommands1})
        w->setVisible(false);
    if (DebugThread) {
        Debug* thread = DebugThread;
        thread->Terminate();
        thread->Resume();
        thread->WaitFor();  // serves what the thread sent before it saw the request
        DebugThread = nullptr;
        delete thread;
        std::vector<CEdit>().swap(DebugPages);
        delete DebugReports;
        DebugReports = nullptr;
        // A radix chosen during the last clock.
        Ram.RefreshGrid(0);
        StackData.RefreshGrid(0);
    }
    Yy.Reset();
    ui::widgets::ReleaseRepaints();
}

void TMainForm::ResumeDebugThread() {
    // Every clock updates the views' data; the widgets repaint at display rate until the stop.
    ui::widgets::HoldRepaints();
    DebugThread->Resume();
}

void TMainForm::ServeDebugReports() {
    if (DebugThread) DebugThread->ServeReport();
}

void TMainForm::DebugPosted(uint generation, int wParam, int lParam) {
    // A report of an earlier run arriving after a new one was prepared leaves it alone.
    if (DebugThread && DebugGeneration != generation) return;
    DebugMessage(wParam, lParam);
}

void TMainForm::ServeDebugReportsFor(int timeoutMs) {
    if (DebugThread) DebugThread->ServeReport(timeoutMs);
}

void TMainForm::RefreshDebugViews() { blocks::RefreshViews(); }

bool TMainForm::DebugModelsQuiet() const {
    return !DebugThread || DebugThread->IsSuspended() || DebugThread->IsFinished();
}

void TMainForm::DebugMessage(std::int32_t wParam, std::int32_t lParam) {
    switch (wParam) {
        case Debug::kReportEnded:
            if (DebugThread) {  // where ROM failed
                MarkListingRow(static_cast<std::uint32_t>(lParam));
                ShowDebugSource();
            }
            StopDebugging();
            break;
        case Debug::kReportStopped:
            if (DebugThread && !DebugThread->IsTerminated()) {
                MarkListingRow(static_cast<std::uint32_t>(lParam));
                DebugThread->Suspend();
                DebugThread->SetMode(Debug::kIdle);
                ShowStepButtons(true);
                RefreshDebugViews();  // a radix chosen during the run
                ShowDebugSource();
                ui::widgets::ReleaseRepaints();  // the stop shows its state at once
            }
            break;
        case Debug::kReportClock:  // the clocks run since the last report
            SetClockCount(ClockCount + std::max(lParam, 0));
            RefreshDebugViews();
            break;
        default:
            break;
    }
}

std::string TMainForm::ClockCountText(std::int64_t count, std::int32_t clockHz) {
    std::string text = std::to_string(count) + " такт"_cp;
    // No processor clock (a divider check with an empty field): the time is unknown.
    if (clockHz <= 0) return text;
    const double seconds = static_cast<double>(count) / clockHz;
    const char separator = CDiv::DecimalSeparator();
    std::string time;
    if (seconds < 1e9) {
        time = CDiv::FormatFixed(seconds, 9, 9, separator);
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.8E", seconds);
        time = buf;
        for (char& c : time)
            if (c == '.') c = separator;
    }
    return text + "   " + time + " с"_cp;
}

void TMainForm::SetClockCount(std::int64_t count) {
    ClockCount = count;
    ClockCaption.Changed();
}

void TMainForm::ShowClockCount() {
    ButTakt->setText(Q(ClockCountText(ClockCount, LinkedClock)));
}

void TMainForm::MarkListingRow(std::uint32_t address) {
    ui::Grid& g = grid_debug_Text2;
    const std::string marker = "ЗДЕСЬ"_cp;
    if (DebugMarkedRow > 0 && DebugMarkedRow < g.RowCount() && g.Cell(0, DebugMarkedRow) == marker)
        g.SetCell(0, DebugMarkedRow, "");
    // The row whose word occurrence holds the command, also one in the middle of its
    // occurrence (inside a LOOP, or where a handler returned); rows of no command hold none.
    DebugMarkedRow = Rom.ListingRowAt(address);
    if (DebugMarkedRow <= 0 || DebugMarkedRow >= g.RowCount()) {
        DebugMarkedRow = 0;
        return;
    }
    g.SetCell(0, DebugMarkedRow, marker);
    g.Select(g.Col(), DebugMarkedRow);
}

// ---------------------------------------------------------------- source view

void TMainForm::ShowDebugSource(bool prepared) {
    ui::Grid& list = StringGridEditsD;
    // Filling and selecting here is no user's choice.
    auto onSelect = std::move(list.OnSelectCell);
    list.OnSelectCell = nullptr;
    // The pages as they were compiled, not as the editor holds them now.
    const std::vector<CEdit>& pages = DebugPages;
    const int n = static_cast<int>(pages.size());
    if (prepared) {
        // Named as the page list named them at the compile.
        list.SetRowCount(std::max(n, 1));
        for (int r = 0; r < list.RowCount(); ++r)
            list.SetCell(PN::kName, r, r < StringGridEdits.RowCount() ? StringGridEdits.Cell(PN::kName, r) : std::string());
        DebugSourcePage = -1;
    }
    // The compiled program counts pages and lines from 1; page 0 is no source.
    const Debug::SPosition at = DebugThread->GetPresent();
    const int page = at.page - 1;
    if (page >= 0 && page < n) {
        if (page != DebugSourcePage) ShowDebugPage(page);
        DebugHerePage = page;
        DebugSourceLine = std::clamp(at.line - 1, 0, DebugSource.LineCount() - 1);
        DebugSource.SetCaret(0, DebugSourceLine);  // the chosen line, until another is clicked
        DebugSourceFollow = true;
        list.Select(0, page);
    } else {
        DebugSourcePage = -1;
        DebugHerePage = -1;
        DebugSourceLine = -1;
    }
    list.OnSelectCell = std::move(onSelect);
    PaintDebugSource();
}

void TMainForm::ShowDebugPage(int page) {
    // A page shown anew starts at its top; the editor's page and bars stay as they are.
    DebugSource = DebugPages[static_cast<std::size_t>(page)];
    DebugSource.Attach(&imaged, nullptr, &DebugSourceY);
    DebugSourceY.SetParams(0, 0, std::max(DebugSource.LineCount() - 1, 0));
    DebugSource.OnScrollY();
    DebugSource.SetCaret(0, 0);
    DebugSourcePage = page;
}

void TMainForm::ClearDebugger() {
    StopDebugging();
    StringGridEditsD.SetRowCount(1);
    StringGridEditsD.SetCell(0, 0, "");
    DebugSourcePage = -1;
    DebugHerePage = -1;
    DebugSourceLine = -1;
    DebugSource = CEdit(nullptr, nullptr, nullptr);
    PaintDebugSource();
    // The page of a run has nothing left to show: the project that comes in is seen on the
    // editor's page, where its first page is current.
    if (PageControlLeft->currentWidget() == TabDebug) PageControlLeft->setCurrentWidget(TabForth);
}

std::string TMainForm::DebugMarker(int line) const {
    const bool stopHere = DebugSourcePage >= 0 && DebugSourcePage == DebugHerePage && line == DebugSourceLine;
    const bool marked = DebugThread && DebugSourcePage >= 0 && DebugThread->IsMarked({line + 1, DebugSourcePage + 1});
    if (stopHere) return marked ? ">ЗДЕСЬ"_cp : "ЗДЕСЬ"_cp;
    return marked ? ">стоп<"_cp : std::string();
}

Debug::SPosition TMainForm::ChosenLine() const {
    if (DebugSourcePage < 0) return {};
    return {DebugSource.CaretLine() + 1, DebugSourcePage + 1};
}

void TMainForm::imagedMouseDown(ui::MouseButton button, int, int y) {
    if (button != ui::MouseButton::Left || DebugSourcePage < 0) return;
    DebugSource.SetCaret(0, DebugSource.YToLine(y));
    DebugSourceFollow = false;
    PaintDebugSource();
}

void TMainForm::imagedWheel(int notches) {
    if (DebugSourcePage < 0) return;
    DebugSourceY.SetPosition(std::clamp(DebugSource.FirstLine() + 3 * notches, 0, DebugSourceY.Max()));
    DebugSource.OnScrollY();
    DebugSourceFollow = false;
    PaintDebugSource();
}

void TMainForm::StringGridEditsDSelectCell(int row) {
    if (!DebugThread || row < 0 || row >= static_cast<int>(DebugPages.size()) || row == DebugSourcePage)
        return;
    ShowDebugPage(row);
    DebugSourceFollow = false;
    PaintDebugSource();
}

void TMainForm::PaintDebugSource() {
    ui::Canvas& cv = *imaged.GetCanvas();
    const int w = imaged.Width(), h = imaged.Height();
    if (DebugSourcePage < 0) {
        cv.brush.color = ui::clWhite;
        cv.brush.style = ui::BrushStyle::Solid;
        cv.FillRect({0, 0, w, h});
        return;
    }
    // The line of the stop in view, the same way at every stop and whatever the box's size was
    // then: the view stays while the line is drawn whole above the status strip, and
    // otherwise puts it a third of the way down, so that the lines before it show too. A box
    // with no room (its page not on screen yet) waits for the paint that follows its resize.
    const int whole = (h - 2 * editor::kFontSize + 1) / editor::kLineHeight;
    if (whole <= 0) return;
    const bool here = DebugSourcePage == DebugHerePage && DebugSourceLine >= 0;
    if (DebugSourceFollow) {
        DebugSourceFollow = false;
        const int first = DebugSource.FirstLine();
        if (here && (DebugSourceLine < first || DebugSourceLine >= first + whole)) {
            DebugSourceY.SetPosition(std::max(DebugSourceLine - whole / 3, 0));
            DebugSource.OnScrollY();
        }
    }
    // The caret rule of the paint counts more lines than are drawn whole: it leaves the view.
    DebugSource.Paint();
    const int statusTop = h - 2 * editor::kFontSize + 1;
    if (here) {
        const int y = DebugSource.LineToY(DebugSourceLine);
        if (y >= 0 && y < statusTop) {
            // The line of the stop again, on a light band.
            cv.brush.color = kDebugLineColor;
            cv.brush.style = ui::BrushStyle::Solid;
            cv.FillRect({0, y, w, std::min(y + editor::kLineHeight, statusTop)});
            CLine line = DebugSource.GetLine(DebugSourceLine);
            bool comment = DebugSource.Lines().CommentBefore(DebugSourceLine);
            line.Colorize(comment);
            cv.brush.style = ui::BrushStyle::Clear;
            cv.font.name = editor::kTextFont;
            cv.font.SetSize(editor::kFontSize);
            for (int c = DebugSource.FirstColumn(); c <= line.LastNonSpace(); ++c) {
                const int x = DebugSource.ColumnToX(c);
                if (x > w) break;
                const char ch = line.At(c);
                if (static_cast<unsigned char>(ch) <= ' ') continue;
                cv.font.color = line.Style(c).color;
                cv.font.style = line.Style(c).styles;
                cv.TextOut(x, y, std::string_view(&ch, 1));
            }
        }
    }
    // The chosen line framed; the markers at the right: "ЗДЕСЬ" the stop, ">стоп<" a mark,
    // ">ЗДЕСЬ" both.
    const int chosenY = DebugSource.LineToY(DebugSource.CaretLine());
    if (chosenY >= 0 && chosenY < statusTop) {
        cv.pen.color = kDebugChosenColor;
        cv.brush.style = ui::BrushStyle::Clear;
        cv.Rectangle({0, chosenY, w, std::min(chosenY + editor::kLineHeight, statusTop)});
    }
    cv.font.name = editor::kTextFont;
    cv.font.SetSize(editor::kFontSize);
    cv.font.style = ui::fsBold;
    for (int i = DebugSource.FirstLine(); i < DebugSource.LineCount(); ++i) {
        const int y = DebugSource.LineToY(i);
        if (y + editor::kLineHeight > statusTop) break;
        const std::string text = DebugMarker(i);
        if (text.empty()) continue;
        const bool stopHere = here && i == DebugSourceLine;
        const int tw = cv.TextWidth(text) + 6;
        cv.brush.style = ui::BrushStyle::Solid;
        cv.brush.color = stopHere ? kDebugLineColor : kDebugMarkColor;
        cv.FillRect({w - tw, y, w, y + editor::kLineHeight});
        cv.brush.style = ui::BrushStyle::Clear;
        cv.font.color = text[0] == '>' ? ui::clRed : ui::clBlack;  // a mark in red
        cv.TextOut(w - tw + 3, y, text);
    }
    cv.font.style = 0;
    cv.brush.style = ui::BrushStyle::Solid;
    DebugSource.DrawStatus();  // a glyph taller than the band stays out of the strip
}

// ---------------------------------------------------------------- buttons and keys

bool TMainForm::DebugKey(int key) {
    if (!DebugThread) return false;
    const std::pair<int, ui::widgets::BitButton*> keys[] = {
        {ui::VK_F2, ButDebugStop1},  {ui::VK_F4, ButDebugTo1},     {ui::VK_F5, ButStopPoint1}, {ui::VK_F6, ButAllCommands1},
        {ui::VK_F7, ButNextComFort1}, {ui::VK_F8, ButNextWord1},   {ui::VK_F12, ButInput1}};
    for (const auto& [k, button] : keys) {
        if (k != key) continue;
        if (button->isHidden() || !button->OnClick) return false;
        button->OnClick();
        return true;
    }
    return false;
}

// F8 and F7 keep the step buttons (a press while the thread runs does nothing), but such a run
// may go on for ever (over a word that never returns, in a loop that stays on its line): the
// stop button shows with it, as with every run.
void TMainForm::ButNextWord1Click() {
    if (!DebugThread || !DebugThread->IsSuspended()) return;
    DebugThread->MarkPosition();
    DebugThread->SetMode(Debug::kNextLine);
    ButDebugStop1->setVisible(true);
    ResumeDebugThread();
}

void TMainForm::ButNextComFort1Click() {
    if (!DebugThread || !DebugThread->IsSuspended()) return;
    DebugThread->MarkPosition();
    DebugThread->SetMode(Debug::kIntoWord);
    ButDebugStop1->setVisible(true);
    ResumeDebugThread();
}

void TMainForm::StartRun(std::uint8_t mode) {
    DebugThread->SetMode(mode);
    ButDebugStop1->setVisible(true);
    ShowStepButtons(false);
    ResumeDebugThread();
}

void TMainForm::ButAllCommands2Click() {
    if (!DebugThread) return;
    StartRun(Debug::kRun);
}

void TMainForm::ButDebugStop2Click() {
    if (!DebugThread) return;  // a closed debugger shows no buttons
    ShowStepButtons(true);
    DebugThread->SetMode(Debug::kIdle);
    // A running thread remembers the position itself when it stops.
    if (DebugThread->IsSuspended()) DebugThread->MarkPosition();
}

void TMainForm::ButInput2Click() {
    if (!DebugThread || !DebugThread->IsSuspended() || !InputForm) return;
    InputForm->Execute();
}

void TMainForm::ButSetCommand1Click() {
    if (!DebugThread || !DebugThread->IsSuspended() || DebugSourcePage < 0) return;
    DebugThread->SetRunTo(ChosenLine());
    StartRun(Debug::kRun);
}

void TMainForm::ButStopPoint1Click() {
    if (!DebugThread || !DebugThread->IsSuspended() || DebugSourcePage < 0) return;
    DebugThread->ToggleMark(ChosenLine());
    PaintDebugSource();
}

void TMainForm::ButDebugTo1Click() {
    if (!DebugThread || !DebugThread->IsSuspended() || DebugSourcePage < 0) return;
    DebugThread->SetRunTo(ChosenLine());
    StartRun(Debug::kRunTo);
}

void TMainForm::ButRAMSSClick() {
    const int radix = OtherRadix(Ram.GetRadix());
    NameRadix(ButRAMSS, radix);
    // While a clock runs the next report redraws in the new radix.
    if (DebugModelsQuiet())
        Ram.RefreshGrid(radix);
    else
        Ram.SetRadix(radix);
}

void TMainForm::ButStackDataSSClick() {
    const int radix = OtherRadix(StackData.GetRadix());
    NameRadix(ButStackDataSS, radix);
    if (DebugModelsQuiet())
        StackData.RefreshGrid(radix);
    else
        StackData.SetRadix(radix);
}
