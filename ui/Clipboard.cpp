/*
 * Passes clipboard calls to one replaceable handler, which starts as a text held in memory.
 */
#include "ui/Clipboard.h"

namespace ui::clipboard {

namespace {
std::optional<std::string>& Memory() {
    static std::optional<std::string> text;
    return text;
}

Handler InMemory() {
    return {[](const std::string& t) { Memory() = t; }, [] { return Memory(); }};
}

Handler& Current() {
    static Handler h = InMemory();
    return h;
}
}  // namespace

void SetText(const std::string& cp1251) { Current().setText(cp1251); }

std::optional<std::string> GetText() { return Current().getText(); }

Handler SetHandler(Handler h) {
    Handler old = std::move(Current());
    // A handler lacking either function is replaced whole, so Current() can always be called. The
    // in-memory text is static and outlives the switch.
    if (!h.setText || !h.getText) h = InMemory();
    Current() = std::move(h);
    return old;
}

}  // namespace ui::clipboard
