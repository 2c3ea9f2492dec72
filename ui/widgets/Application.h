#pragma once
// The application object: shows an exception escaping an event handler in a message box and
// goes on; a short-cut pre-filter that sees every key-down before the focused control; modal
// execution of dialogs; the system message box and clipboard behind ui::MessageBox and
// ui::clipboard; a timer.
#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>
#include <concepts>
#include <exception>
#include <functional>
#include <string>
#include <utility>

class QKeyEvent;

namespace ui::widgets {

// A window that sees its keys before the focused control (the platform's key preview). The
// application calls it after the short-cut pre-filter; returning true eats the event.
class KeyPreviewWindow {
public:
    virtual ~KeyPreviewWindow() = default;
    virtual bool PreviewKey(QKeyEvent* e) = 0;  // KeyPress and KeyRelease
};

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;
    static Application* Instance();

    bool notify(QObject* receiver, QEvent* event) override;

    // Every key-down, before the focused control: the platform key code and shift state.
    // Setting handled eats the key (neither the control nor the window's key preview sees it).
    std::function<void(int key, unsigned shift, bool& handled)> OnShortCut;

    // The text shown for an exception escaping a handler (CP1251); the default gives a text
    // of its own for memory running out, what() of another std::exception and a general text
    // for anything else.
    std::function<std::string(std::exception_ptr)> ExceptionText;
    // Shows the exception as the loop does (caption: the application's title).
    void ShowException(std::exception_ptr e);
    // Title used as the caption of exception boxes (CP1251).
    std::string title;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool IsKeyTarget(QObject* o) const;
    bool Preview(QObject* o, QKeyEvent* e);
    // Delivers the key event as its Latin key instead (and, at the short-cut override, triggers
    // the window's action of that key); the original goes no further.
    bool Translate(QObject* o, QKeyEvent* e, int latin);
    // Opens the menu whose mnemonic is the letter the other layout puts on the event's key
    // (OtherLayoutMenuKey); the event goes no further.
    bool OpenMenu(QObject* o, QKeyEvent* e, int letter);
    struct MenuPress {
        int letter = 0;      // the letter's key press OpenMenu is delivering; 0 none
        bool toBar = false;  // to the menu bar in its keyboard mode or an open menu, not to the short-cut map
    } menuPress_;
    // The key-down last seen as a short-cut override, so its key press is not asked again.
    struct Pending {
        int key = 0;
        int modifiers = 0;
        bool eaten = false;
        bool valid = false;
    } pending_;
    Pending translatedPress_;  // the Latin key press Translate is delivering
};

// The boundary of the program's own handlers. An exception a handler throws is shown as the
// loop shows one and goes no further: Qt's delivery of a mouse event copies the event for the
// widget it reaches and does not free the copy when an exception passes through it, so every
// handler reached from Qt (the widgets' event functions, the forms' slots) runs inside one.
// Application::notify stays the net for anything else.
void ShowEscapedException(std::exception_ptr e) noexcept;
template <class F>
void Guarded(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (...) {
        ShowEscapedException(std::current_exception());
    }
}
// A slot for QObject::connect that runs the handler guarded. It takes as many of the signal's
// arguments as the handler does (none, or the first ones), as the handler alone would.
template <class F>
auto Guard(F handler) {
    return [handler = std::move(handler)](auto&&... args) -> void
               requires std::invocable<const F&, decltype(args)...>
    { Guarded([&] { handler(std::forward<decltype(args)>(args)...); }); };
}

// Shows a dialog modally; true when it was closed with OK (accepted). Tests replace the
// runner (SetModalRunner) to act on the dialog instead of blocking in exec().
bool Execute(QDialog& dialog);
using ModalRunner = std::function<int(QDialog&)>;
ModalRunner SetModalRunner(ModalRunner r);  // returns the previous one; empty = exec()

// Places a window centred on the screen of its parent (the primary screen without one), at the
// size it is shown at: a window not yet laid out takes that size first.
void CentreOnScreen(QWidget& w);

// Whether a text from the clipboard or a drop may be taken: one that code page 1251 cannot
// hold is refused, and a box says so, wherever it was to go (a page, a cell, a field).
bool AcceptPastedText(const QString& text);

// The system message box behind ui::MessageBox (installed by Application).
void InstallMessageBoxHandler();
// The system clipboard behind ui::clipboard (installed by Application).
void InstallClipboardHandler();

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    void SetInterval(int ms);
    void SetEnabled(bool on);
    std::function<void()> OnTimer;

private:
    QTimer timer_;
};

}  // namespace ui::widgets
