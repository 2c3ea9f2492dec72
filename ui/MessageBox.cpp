/*
 * Sends a message box to the calling thread's handler, else to the common one; with neither it
 * writes the text to standard error and answers with the default button. Each setter hands back
 * the handler it replaces, which lets ScriptedMessageBoxes restore the old one in its destructor.
 */
#include "ui/MessageBox.h"

#include <cstdio>
#include <vector>

#include "ui/Cp1251.h"

namespace ui {

static MessageBoxHandler& Handler() {
    static MessageBoxHandler h;
    return h;
}

static MessageBoxHandler& ThreadHandler() {
    thread_local MessageBoxHandler h;
    return h;
}

// The low nibble picks the set and an unknown value gives OK alone, so the list is never empty and
// DefaultButton can fall back to index 0.
std::vector<int> Buttons(unsigned flags) {
    switch (flags & 0xF) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

int DefaultButton(unsigned flags) {
    const std::vector<int> buttons = Buttons(flags);
    // MB_YESNO with MB_DEFBUTTON3 asks for index 2 of two buttons and falls back to IDYES.
    const std::size_t chosen = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    return buttons[chosen < buttons.size() ? chosen : 0];
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (ThreadHandler()) return ThreadHandler()({text, caption, flags});
    if (Handler()) return Handler()({text, caption, flags});
    std::fprintf(stderr, "[%s] %s\n", cp1251::ToUtf8(caption).c_str(), cp1251::ToUtf8(text).c_str());
    return DefaultButton(flags);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h) {
    MessageBoxHandler old = std::move(Handler());
    Handler() = std::move(h);
    return old;
}

MessageBoxHandler SetThreadMessageBoxHandler(MessageBoxHandler h) {
    MessageBoxHandler old = std::move(ThreadHandler());
    ThreadHandler() = std::move(h);
    return old;
}

ScriptedMessageBoxes::ScriptedMessageBoxes(std::vector<int> answers, int fallback)
    : answers_(std::move(answers)), fallback_(fallback) {
    // The handler holds this, so the object must outlive its installation; nested ones must end in
    // reverse order, as each puts back what it found.
    previous_ = SetMessageBoxHandler([this](const MessageBoxCall& c) {
        shown_.push_back(c);
        return next_ < answers_.size() ? answers_[next_++] : fallback_;
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxHandler(std::move(previous_)); }

}  // namespace ui
