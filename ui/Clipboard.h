#pragma once
// The plain-text clipboard in CP1251. The widget half installs the system clipboard; without
// it (tests) the clipboard is a text in memory.
#include <functional>
#include <optional>
#include <string>

namespace ui::clipboard {

struct Handler {
    std::function<void(const std::string& cp1251)> setText;
    // Empty optional: no text, or text the code page cannot hold (the handler reports that).
    std::function<std::optional<std::string>()> getText;
};

void SetText(const std::string& cp1251);
std::optional<std::string> GetText();
// Installs a handler; returns the previous one. An empty handler restores the in-memory one.
Handler SetHandler(Handler h);

}  // namespace ui::clipboard
