#pragma once
// Message boxes with the platform's flags and results. The widget half installs the real
// box; tests install a hook that scripts the answer and records what was shown.
#include <functional>
#include <string>
#include <vector>

namespace ui {

// Buttons (low nibble), icons, the default button, modality: the platform's values.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,  // Enter presses the second button, not the first
    MB_DEFBUTTON3 = 0x200,
    MB_TASKMODAL = 0x2000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageBoxCall {
    std::string text;     // CP1251
    std::string caption;  // CP1251
    unsigned flags = 0;
};

using MessageBoxHandler = std::function<int(const MessageBoxCall&)>;

// Shows a box (through the installed handler) and returns the button pressed.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

// The buttons of a box in their order (IDOK, IDCANCEL, ...), and the one Enter presses.
std::vector<int> Buttons(unsigned flags);
int DefaultButton(unsigned flags);

// Installs the handler; returns the previous one. Without a handler a box answers with its
// default button (the first unless MB_DEFBUTTON2 or 3 says otherwise) and writes the text to
// standard error.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h);

// Installs a handler for the boxes raised on the calling thread only, ahead of the handler
// above; returns the previous one. A worker thread hands its boxes to the main thread so.
MessageBoxHandler SetThreadMessageBoxHandler(MessageBoxHandler h);

// For tests: records every box and answers from a script (the default answer when it runs out).
class ScriptedMessageBoxes {
public:
    explicit ScriptedMessageBoxes(std::vector<int> answers = {}, int fallback = IDOK);
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;
    const std::vector<MessageBoxCall>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    std::vector<int> answers_;
    std::size_t next_ = 0;
    int fallback_;
    std::vector<MessageBoxCall> shown_;
    MessageBoxHandler previous_;
};

}  // namespace ui
