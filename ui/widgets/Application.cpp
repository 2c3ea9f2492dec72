#include "ui/widgets/Application.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTranslator>
#include <new>
#include <stdexcept>

#include "ui/Clipboard.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/KeyMap.h"
#include "ui/widgets/Text.h"

namespace ui::widgets {

namespace {
Application* g_instance = nullptr;

ModalRunner& Runner() {
    static ModalRunner r;
    return r;
}

std::string DefaultExceptionText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        // The command stopped where memory ran out; the window goes on.
        return "Не хватает памяти: команда прервана. Сохраните проект и закройте другие программы."_cp;
    } catch (const std::exception& x) {
        std::string what = x.what();
        // what() of the program's own exceptions is CP1251; a library's may be UTF-8.
        auto cp = cp1251::FromUtf8(what);
        return cp ? *cp : what;
    } catch (...) {
        return "Ошибка выполнения"_cp;
    }
}
}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), ExceptionText(DefaultExceptionText), title("Товрейн"_cp) {
    g_instance = this;
    installEventFilter(this);
    // Qt's own dialogs (files, printer) speak the program's language whatever the system's.
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QLocale(QLocale::Russian, QLocale::Russia), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
    InstallMessageBoxHandler();
    InstallClipboardHandler();
}

Application::~Application() {
    ui::SetMessageBoxHandler({});
    ui::clipboard::SetHandler({});
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::Instance() { return g_instance; }

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return true;
    }
}

void Application::ShowException(std::exception_ptr e) {
    std::string text = ExceptionText ? ExceptionText(e) : DefaultExceptionText(e);
    try {
        ui::MessageBox(text, title, ui::MB_OK | ui::MB_ICONERROR | ui::MB_TASKMODAL);
    } catch (...) {
        // A handler that throws while showing an exception must not end the loop.
    }
}

void ShowEscapedException(std::exception_ptr e) noexcept {
    try {
        if (Application* app = Application::Instance()) app->ShowException(e);
    } catch (...) {
        // the text of the exception could not be made: the loop goes on all the same
    }
}

bool Application::IsKeyTarget(QObject* o) const {
    QWidget* focus = focusWidget();
    if (focus) return o == focus;
    return o->isWidgetType() && static_cast<QWidget*>(o)->isWindow();
}

bool Application::Preview(QObject* o, QKeyEvent* e) {
    if (!o->isWidgetType()) return false;
    auto* w = dynamic_cast<KeyPreviewWindow*>(static_cast<QWidget*>(o)->window());
    return w && w->PreviewKey(e);
}

namespace {
constexpr Qt::KeyboardModifiers kShortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The Latin key of Ctrl with a letter of a layout that has no Latin letters; 0 for any other
// key. Ctrl with Alt is how some keyboards send AltGr, which types: it stays as it is.
int CtrlLatinKey(const QKeyEvent& e) {
    if (!(e.modifiers() & Qt::ControlModifier) || (e.modifiers() & Qt::AltModifier)) return 0;
    return LatinKeyOf(e);
}

// Whether one of the actions is named by the key (Qt key, upper case) as its mnemonic: the
// letter after "&" in its caption.
bool NamesAction(const QList<QAction*>& actions, int key) {
    for (QAction* a : actions) {
        if (!a->isVisible() || !a->isEnabled()) continue;
        const QKeySequence m = QKeySequence::mnemonic(a->text());
        if (!m.isEmpty() && m[0].key() == key) return true;
    }
    return false;
}

// Whether a menu of a menu bar in the window is named by the key as its mnemonic.
bool MenuMnemonic(QWidget* window, int key) {
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (bar->window() == window && bar->isVisible() && NamesAction(bar->actions(), key)) return true;
    return false;
}

// The letter that opens a menu of the window, or an item of the open menu, by the key the event
// comes from: the one the other layout puts on the key (Ф under a Latin layout, on A; the Latin
// letter under the Russian one), where the layout's own letter names none and that one does;
// else 0. The keys that open one: Alt with a letter anywhere in the window, a letter alone on
// the menu bar itself (after Alt alone put it in its keyboard mode), and a letter alone, or
// with Shift or Alt, in an open menu, as the menu takes its own letters.
int OtherLayoutMenuKey(QObject* o, const QKeyEvent& e) {
    if (!o->isWidgetType()) return 0;
    const Qt::KeyboardModifiers m = e.modifiers() & kShortcutModifiers;
    auto* menu = qobject_cast<QMenu*>(o);
    if (menu && (m & ~(Qt::ShiftModifier | Qt::AltModifier))) return 0;
    const bool onBar = qobject_cast<QMenuBar*>(o) != nullptr;
    if (!menu && m != Qt::AltModifier && !(onBar && m == Qt::NoModifier)) return 0;
    QWidget* window = static_cast<QWidget*>(o)->window();
    auto names = [&](int key) { return menu ? NamesAction(menu->actions(), key) : MenuMnemonic(window, key); };
    if (names(e.key())) return 0;  // as the layout gives it: Qt opens it
    const int place = KeyPlace(e);
    const int latin = place >= 'A' && place <= 'Z' ? place : 0;
    for (const int other : {RussianLetterOn(place), latin})
        if (other && other != e.key() && names(other)) return other;
    return 0;
}

// A short-cut of the focused window's actions, as the platform finds one for a Latin layout:
// an enabled action whose context the focused widget is in. True when one was triggered.
bool TriggerShortcut(QObject* o, const QKeySequence& key) {
    if (!o->isWidgetType()) return false;
    auto* focus = static_cast<QWidget*>(o);
    QWidget* window = focus->window();
    QList<QAction*> actions = window->actions();
    actions += window->findChildren<QAction*>();
    for (QAction* a : actions) {
        if (!a->isEnabled() || !a->isVisible() || !a->shortcuts().contains(key)) continue;
        auto* owner = qobject_cast<QWidget*>(a->parent());
        if (a->shortcutContext() == Qt::WidgetShortcut && owner != focus) continue;
        if (a->shortcutContext() == Qt::WidgetWithChildrenShortcut &&
            (!owner || (owner != focus && !owner->isAncestorOf(focus))))
            continue;
        a->trigger();
        return true;
    }
    return false;
}
}  // namespace

bool Application::Translate(QObject* o, QKeyEvent* e, int latin) {
    // As a Latin layout gives it: the Latin key, and Ctrl with a letter types its control code.
    const QString text = latin >= Qt::Key_A && latin <= Qt::Key_Z ? QString(QChar(latin & 0x1F)) : QString(QChar(latin));
    QKeyEvent t(e->type(), latin, e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(), e->nativeModifiers(),
                text, e->isAutoRepeat(), e->count());
    t.setTimestamp(e->timestamp());
    t.setAccepted(e->isAccepted());
    // A key press the program sends is offered as a short-cut first (QApplication::notify):
    // this one's short-cut was looked for at the override of the key it stands for.
    if (e->type() == QEvent::KeyPress) translatedPress_ = {latin, int(e->modifiers()), false, true};
    QCoreApplication::sendEvent(o, &t);  // through this filter again, as a Latin key
    translatedPress_.valid = false;
    if (e->type() == QEvent::ShortcutOverride && !t.isAccepted() &&
        TriggerShortcut(o, QKeySequence(QKeyCombination(e->modifiers() & kShortcutModifiers, Qt::Key(latin))))) {
        pending_ = {latin, int(e->modifiers()), true, true};  // its key press is eaten
        t.accept();
    }
    // Taken or not, the key went to the focused widget and its parents as the Latin one: a
    // key press or release stops here. The override tells the platform whether to look for a
    // short-cut of its own.
    e->setAccepted(e->type() != QEvent::ShortcutOverride || t.isAccepted());
    return true;
}

bool Application::OpenMenu(QObject* o, QKeyEvent* e, int letter) {
    // Alt with the letter opens the menu at the short-cut override, as a short-cut does; the
    // menu bar in its keyboard mode, and an open menu, take the letter at its key press.
    const bool onBar = qobject_cast<QMenuBar*>(o) != nullptr || qobject_cast<QMenu*>(o) != nullptr;
    if (e->type() != (onBar ? QEvent::KeyPress : QEvent::ShortcutOverride))
        return true;  // the rest of the key goes no further (the bar's override: on to its press)
    // The letter's key press as the other layout gives it. Sent by the program, it is offered
    // as a short-cut first (QApplication::notify), where Alt with the letter is the menu's.
    QKeyEvent press(QEvent::KeyPress, letter, e->modifiers(), QString(QChar(letter)).toLower(), e->isAutoRepeat(),
                    e->count());
    menuPress_ = {letter, onBar};
    QCoreApplication::sendEvent(o, &press);
    menuPress_ = {};
    e->accept();  // the override: no short-cut of its own; its key press is eaten here
    return true;
}

bool Application::eventFilter(QObject* o, QEvent* ev) {
    const auto type = ev->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QApplication::eventFilter(o, ev);
    if (menuPress_.letter) {
        // The menu's letter on its way: to the short-cut map, or to the menu bar. A key press
        // that no short-cut took has opened no menu and goes no further.
        if (type == QEvent::KeyPress && !menuPress_.toBar) return true;
        return false;
    }
    auto* e = static_cast<QKeyEvent*>(ev);
    // An open menu takes the keys, though the focus stays where it was.
    const bool openMenu = o == activePopupWidget() && qobject_cast<QMenu*>(o);
    if (!openMenu && !IsKeyTarget(o)) return false;
    if (const int letter = OtherLayoutMenuKey(o, *e)) return OpenMenu(o, e, letter);
    if (openMenu && !IsKeyTarget(o)) return false;
    if (type == QEvent::ShortcutOverride && translatedPress_.valid && translatedPress_.key == e->key() &&
        translatedPress_.modifiers == int(e->modifiers())) {
        translatedPress_.valid = false;
        e->accept();  // no short-cut: the key press goes on to the widget
        return true;
    }
    // A short-cut follows the key, not the letter the layout puts on it (Ctrl+C is Ctrl+C under
    // a Russian layout that has no Latin group): the widgets and the window see the Latin key.
    if (const int latin = CtrlLatinKey(*e)) return Translate(o, e, latin);
    const int mods = int(e->modifiers());

    if (type == QEvent::KeyRelease) return Preview(o, e);

    bool seen = pending_.valid && pending_.key == e->key() && pending_.modifiers == mods;
    if (type == QEvent::KeyPress && seen) {
        // Asked already at the short-cut override.
        pending_.valid = false;
        if (pending_.eaten) return true;
        return Preview(o, e);
    }
    bool handled = false;
    int vk = ToPlatformKey(*e);
    if (vk && OnShortCut) OnShortCut(vk, ToShiftState(e->modifiers()), handled);
    if (type == QEvent::ShortcutOverride) {
        pending_ = {e->key(), mods, handled, true};
        if (handled) e->accept();  // no menu short-cut; the key press that follows is eaten
        return handled;
    }
    pending_.valid = false;
    if (handled) return true;
    return Preview(o, e);
}

bool Execute(QDialog& dialog) {
    const int r = Runner() ? Runner()(dialog) : dialog.exec();
    // A pop-up of the dialog may outlive it: a file name typed and Enter pressed while the
    // completer's list shows ends the dialog and leaves the list on screen, where it takes
    // the next click. Nothing pops up over the window once its modal dialog is gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Popup) w->hide();
    return r == QDialog::Accepted;
}

void CentreOnScreen(QWidget& w) {
    // Before its first showing a window has a default size, not its own: centring by it puts
    // the window off centre the first time.
    if (!w.testAttribute(Qt::WA_Resized)) w.adjustSize();
    QScreen* screen = w.parentWidget() ? w.parentWidget()->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The position is the frame's: the frame is centred, not the inside alone.
    const QSize outer = OuterSize(w);
    w.move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

ModalRunner SetModalRunner(ModalRunner r) {
    ModalRunner old = std::move(Runner());
    Runner() = std::move(r);
    return old;
}

namespace {
// What a window's title bar takes beside its caption: the icon, three buttons, the margins.
constexpr int kTitleBarRoom = 120;
}  // namespace

void InstallMessageBoxHandler() {
    ui::SetMessageBoxHandler([](const ui::MessageBoxCall& c) -> int {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowTitle(ToQString(c.caption));
        box.setText(Wrappable(ToQString(c.text)));  // a long path wraps, not cut at the edge
        switch (c.flags & 0xF0) {
            case ui::MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
            case ui::MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
            case ui::MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
            case ui::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
            default: break;
        }
        struct B {
            const char* text;
            QMessageBox::ButtonRole role;
        };
        auto button = [](int id) -> B {
            switch (id) {
                case ui::IDCANCEL: return {"Отмена"_cp, QMessageBox::RejectRole};
                case ui::IDYES: return {"Да"_cp, QMessageBox::YesRole};
                case ui::IDNO: return {"Нет"_cp, QMessageBox::NoRole};
                case ui::IDABORT: return {"Прервать"_cp, QMessageBox::RejectRole};
                case ui::IDRETRY: return {"Повтор"_cp, QMessageBox::AcceptRole};
                case ui::IDIGNORE: return {"Пропустить"_cp, QMessageBox::AcceptRole};
                default: return {"OK", QMessageBox::AcceptRole};
            }
        };
        std::vector<std::pair<QAbstractButton*, int>> ids;
        const int chosen = ui::DefaultButton(c.flags);
        for (int id : ui::Buttons(c.flags)) {
            const B b = button(id);
            QPushButton* pb = box.addButton(ToQString(b.text), b.role);
            ids.push_back({pb, id});
            if (id == chosen) box.setDefaultButton(pb);
        }
        // Escape answers Cancel, or No, or the only button, as the platform's box does.
        QAbstractButton* esc = ids.front().first;
        for (auto& [btn, id] : ids)
            if (id == ui::IDCANCEL || (id == ui::IDNO && (c.flags & 0xF) == ui::MB_YESNO)) esc = btn;
        box.setEscapeButton(esc);
        // The title bar shows the caption, which a box laid out for a short text alone is too
        // narrow for: the window manager cuts it ("Частота...ессора" over "Нет входной
        // частоты?"). Room for it in a bold face, and for the title bar's icon and buttons; in
        // the layout its icon and buttons made.
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int title = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(title, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                          grid->columnCount());
        box.exec();
        for (auto& [btn, id] : ids)
            if (box.clickedButton() == btn) return id;
        return ui::IDCANCEL;
    });
}

bool AcceptPastedText(const QString& text) {
    if (Representable(text)) return true;
    ui::MessageBox("Текст в буфере обмена содержит знаки, которых нет в кодовой странице 1251; он не вставлен."_cp,
                   "Буфер обмена"_cp, ui::MB_OK | ui::MB_ICONWARNING | ui::MB_TASKMODAL);
    return false;
}

void InstallClipboardHandler() {
    ui::clipboard::SetHandler(
        {[](const std::string& text) { QGuiApplication::clipboard()->setText(ToQString(text)); },
         []() -> std::optional<std::string> {
             QString t = QGuiApplication::clipboard()->text();
             if (t.isEmpty() || !AcceptPastedText(t)) return std::nullopt;
             return FromQString(t);
         }});
}

Timer::Timer(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, Guard([this] {
        if (OnTimer) OnTimer();
    }));
}

void Timer::SetInterval(int ms) { timer_.setInterval(ms); }

void Timer::SetEnabled(bool on) {
    if (on)
        timer_.start();
    else
        timer_.stop();
}

}  // namespace ui::widgets
