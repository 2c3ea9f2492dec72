#include "ui/MessageBox.h"

#include <cstdio>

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

static int FirstButton(unsigned flags) {
    switch (flags & 0xF) {
        case MB_YESNOCANCEL:
        case MB_YESNO: return IDYES;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        case MB_RETRYCANCEL: return IDRETRY;
        default: return IDOK;
    }
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (ThreadHandler()) return ThreadHandler()({text, caption, flags});
    if (Handler()) return Handler()({text, caption, flags});
    std::fprintf(stderr, "[%s] %s\n", cp1251::ToUtf8(caption).c_str(), cp1251::ToUtf8(text).c_str());
    return FirstButton(flags);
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
    previous_ = SetMessageBoxHandler([this](const MessageBoxCall& c) {
        shown_.push_back(c);
        return next_ < answers_.size() ? answers_[next_++] : fallback_;
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxHandler(std::move(previous_)); }

}  // namespace ui
