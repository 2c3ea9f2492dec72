// The main window's page list and page view handlers: the current page gets the paint box,
// scroll bars, panel focus, timer, keys and mouse of the window.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QWheelEvent>

#include "shell/MainForm.h"
#include "ui/Cp1251.h"
#include "ui/Keys.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"

using PN = tables::PageNames;

namespace {

// The form's mouse-wheel events: a wheel notch anywhere in the window is one step for the
// focused page; while the page is not focused the wheel goes where it would.
class WheelFilter : public QObject {
public:
    explicit WheelFilter(TMainForm* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Wheel || !o->isWidgetType()) return false;
        if (static_cast<QWidget*>(o)->window() != form_ || !form_->PageFocused()) return false;
        residue_ += static_cast<QWheelEvent*>(e)->angleDelta().y();
        for (; residue_ >= 120; residue_ -= 120) form_->FormMouseWheelUp();
        for (; residue_ <= -120; residue_ += 120) form_->FormMouseWheelDown();
        return true;
    }

private:
    TMainForm* form_;
    int residue_ = 0;  // a high-resolution wheel sends parts of a notch
};

}  // namespace

// The current page, or none while the window holds no page (closing removes them all, and
// focus and timer events may still arrive then).
static CEdit* Current(TMainForm& f) {
    if (f.CurrentPage < 0 || f.CurrentPage >= static_cast<std::int32_t>(f.Project.pages.size())) return nullptr;
    return &f.Project.pages[static_cast<std::size_t>(f.CurrentPage)];
}

void TMainForm::WireEditor() {
    // (The debugger page's box and page list have handlers of their own: WireDebugger.)
    image.OnPaint = [this] { imagePaint(); };
    image.OnClick = [this] { imageClick(); };
    image.OnMouseDown = [this](ui::MouseButton b, unsigned s, int x, int y) { imageMouseDown(b, s, x, y); };
    image.OnMouseMove = [this](unsigned s, int x, int y) { imageMouseMove(s, x, y); };
    image.OnMouseUp = [this](ui::MouseButton b, unsigned s, int x, int y) { imageMouseUp(b, s, x, y); };
    StringGridEdits.OnSelectCell = [this](int c, int r, bool& can) { StringGridEditsSelectCell(c, r, can); };
    StringGridEdits.OnDblClick = [this](int, int) { StringGridEditsDblClick(); };
    StringGridEdits.OnSetEditText = [this](int, int, const std::string&) { SetSaved(false); };  // a page renamed
    StringGridEdits.SetEditing(false);
    ScrollBarX.OnChange = [this] { ScrollBarXChange(); };
    ScrollBarY.OnChange = [this] { ScrollBarYChange(); };
    QObject::connect(ButAddPage, &QPushButton::clicked, this, ui::widgets::Guard([this] { ButAddPageClick(); }));
    QObject::connect(BuSubPage, &QPushButton::clicked, this, ui::widgets::Guard([this] { BuSubPageClick(); }));
    Panel13->OnEnter = [this] { Panel13Enter(); };
    Panel13->OnExit = [this] { Panel13Exit(); };
    Timer1->OnTimer = [this] { Timer1Timer(); };
    if (auto* app = ui::widgets::Application::Instance()) {
        QPointer<TMainForm> self(this);
        app->OnShortCut = [self](int key, unsigned shift, bool& handled) {
            if (self) self->ApplicationEvents1ShortCut(key, shift, handled);
        };
    }
    if (qApp) qApp->installEventFilter(new WheelFilter(this));

    // One empty page, the current one.
    Project.pages.clear();
    Project.pages.emplace_back(&image, &ScrollBarX, &ScrollBarY);
    CurrentPage = 0;
    StringGridEdits.SetRowCount(1);
    StringGridEdits.SetCell(PN::kName, 0, "");
}

bool TMainForm::PageFocused() const {
    return CurrentPage >= 0 && CurrentPage < static_cast<std::int32_t>(Project.pages.size()) &&
           Project.pages[static_cast<std::size_t>(CurrentPage)].IsFocused();
}
// Every handler below that reaches the page through Page() runs only when PageFocused() said
// a current page exists; the others ask Current().

// ---------------------------------------------------------------- paint box

void TMainForm::imageClick() {
    // A panel that has the focus already gets no enter event: the page that became current
    // meanwhile (a page switched or added by the program) takes the focus here.
    if (Panel13->hasFocus())
        Panel13Enter();
    else
        Panel13->setFocus(Qt::MouseFocusReason);
}

void TMainForm::imageMouseDown(ui::MouseButton button, unsigned, int x, int y) {
    if (CEdit* p = Current(*this); p && button == ui::MouseButton::Left) p->MouseDown(x, y);
}

void TMainForm::imageMouseMove(unsigned, int x, int y) {
    if (CEdit* p = Current(*this)) p->MouseMove(x, y);
}

void TMainForm::imageMouseUp(ui::MouseButton button, unsigned, int, int) {
    if (CEdit* p = Current(*this); p && button == ui::MouseButton::Left) p->MouseUp();
}

void TMainForm::imagePaint() {
    if (CEdit* p = Current(*this)) p->Paint();
}

// ---------------------------------------------------------------- page list

void TMainForm::ButAddPageClick() {
    const int row = std::clamp(StringGridEdits.Row(), 0, static_cast<int>(Project.pages.size()));
    Project.pages.insert(Project.pages.begin() + row, CEdit(&image, &ScrollBarX, &ScrollBarY));
    const int n = static_cast<int>(Project.pages.size());
    StringGridEdits.SetRowCount(n);
    for (int r = n - 1; r > row; --r) StringGridEdits.SetCell(PN::kName, r, StringGridEdits.Cell(PN::kName, r - 1));
    StringGridEdits.SetCell(PN::kName, row, "");
    // The page that was current has moved one on, if it was at or after the new one.
    if (CurrentPage >= row && CurrentPage + 1 < n) Project.pages[static_cast<std::size_t>(CurrentPage) + 1].SetFocused(false);
    CurrentPage = row;
    Page().Paint();
    SetSaved(false);
}

// Whether a page holds anything but blanks.
static bool HoldsText(const CEdit& page) {
    for (int i = 0; i < page.LineCount(); ++i)
        if (!page.GetLine(i).IsBlankFrom(0)) return true;
    return false;
}

void TMainForm::BuSubPageClick() {
    const int n = static_cast<int>(Project.pages.size());
    if (n < 2) return;
    const int row = std::clamp(StringGridEdits.Row(), 0, n - 1);
    // Its text is deleted with the page, and no undo brings a page back: one click must not lose it.
    if (HoldsText(Project.pages[static_cast<std::size_t>(row)])) {
        const std::string& name = StringGridEdits.Cell(PN::kName, row);
        const std::string page = name.empty() ? std::to_string(row + 1) : "'" + name + "'";
        if (ui::MessageBox("Удалить страницу "_cp + page + "?", "Удаление страницы"_cp,
                           ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2 | ui::MB_TASKMODAL) != ui::IDYES)
            return;
    }
    const bool wasLast = row == n - 1;
    Project.pages.erase(Project.pages.begin() + row);
    for (int r = row; r < n - 1; ++r) StringGridEdits.SetCell(PN::kName, r, StringGridEdits.Cell(PN::kName, r + 1));
    if (CurrentPage > row || (CurrentPage == row && wasLast)) --CurrentPage;
    // With the last row gone the grid selects the new last row and raises its select event,
    // which switches to the page before; the removed page is never touched.
    StringGridEdits.SetRowCount(n - 1);
    Page().Paint();
    SetSaved(false);
}

void TMainForm::StringGridEditsSelectCell(int, int row, bool&) {
    if (row < 0 || row >= static_cast<int>(Project.pages.size())) return;
    if (CEdit* p = Current(*this)) p->SetFocused(false);
    CurrentPage = row;
    Page().Paint();
    StringGridEdits.SetEditing(false);
}

void TMainForm::StringGridEditsDblClick() {
    // Renaming marks the project once a name changes (OnSetEditText), not at the double click.
    StringGridEdits.SetEditing(true);
}

// ---------------------------------------------------------------- scroll bars, focus, timer

void TMainForm::ScrollBarXChange() {
    if (CEdit* p = Current(*this)) p->OnScrollX();
}
void TMainForm::ScrollBarYChange() {
    if (CEdit* p = Current(*this)) p->OnScrollY();
}
void TMainForm::Panel13Enter() {
    if (CEdit* p = Current(*this)) p->SetFocused(true);
}
void TMainForm::Panel13Exit() {
    if (CEdit* p = Current(*this)) p->SetFocused(false);
}
void TMainForm::Timer1Timer() {
    if (CEdit* p = Current(*this)) p->BlinkCaret();
}

// ---------------------------------------------------------------- keys and wheel

void TMainForm::ApplicationEvents1ShortCut(int key, unsigned, bool& handled) {
    if (!PageFocused()) return;
    switch (key) {
        case ui::VK_TAB: case ui::VK_DELETE:
        case ui::VK_PRIOR: case ui::VK_NEXT: case ui::VK_END: case ui::VK_HOME:
        case ui::VK_LEFT: case ui::VK_UP: case ui::VK_RIGHT: case ui::VK_DOWN:
        case ui::VK_INSERT:
            // Only a key that changed the page changes the project: the typing mode is not
            // kept in the project file, and a Tab or Delete with nothing to do changes nothing.
            if (Page().KeyPress(static_cast<unsigned char>(key), true)) SetSaved(false);
            handled = true;
            break;
        default:
            break;
    }
}

void TMainForm::FormKeyPress(char& key) {
    if (!PageFocused()) return;
    if (Page().KeyPress(static_cast<unsigned char>(key), false)) SetSaved(false);
}

void TMainForm::FormKeyDown(int& key, unsigned shift) {
    // F2 is the stop key wherever the window's focus is: with no run to stop it does nothing,
    // and no control sees it (a table's grid would open its cell editor on it).
    if (key == ui::VK_F2) {
        if (shift == 0) DebugKey(key);
        key = 0;
        return;
    }
    if (shift == 0 && DebugKey(key)) {
        key = 0;
        return;
    }
    if (!PageFocused()) return;
    if (key == ui::VK_SHIFT) {
        Page().SetShift(true);
        Page().StartSelection();
    } else {
        Page().SetShift(false);
    }
}

void TMainForm::FormKeyUp(int& key, unsigned) {
    if (PageFocused() && key == ui::VK_SHIFT) Page().SetShift(false);
}

void TMainForm::FormMouseWheelDown() {
    if (PageFocused()) Page().Wheel(+1);
}

void TMainForm::FormMouseWheelUp() {
    if (PageFocused()) Page().Wheel(-1);
}
