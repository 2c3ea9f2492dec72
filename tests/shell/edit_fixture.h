#pragma once
// A page on its own paint box and scroll bars, as the main window wires them, and a small
// key language for the tests: plain characters are typed, {Name} is a key.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/Cedit.h"
#include "base/Cfile.h"
#include "ui/Clipboard.h"
#include "ui/Keys.h"
#include "ui/PaintBox.h"
#include "ui/ScrollBar.h"

namespace tvrtest {

inline std::string Trim(const std::string& s) {
    std::size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// The page block of these lines.
inline CInFile Block(const std::vector<std::string>& lines, std::optional<std::int32_t> count = {}) {
    COutFile out;
    WriteI32(out, count ? *count : static_cast<std::int32_t>(lines.size()));
    for (const auto& l : lines) CLine(l).Save(out);
    return CInFile(out.Bytes());
}

struct Page {
    ui::PaintBox box;
    ui::ScrollBar sx{ui::ScrollKind::Horizontal};
    ui::ScrollBar sy{ui::ScrollKind::Vertical};
    std::unique_ptr<CEdit> edit;

    explicit Page(const std::vector<std::string>& lines = {""}, int width = 500, int height = 500) {
        box.SetSize(width, height);
        sx.SetParams(0, 0, 200);
        sx.SetLargeChange(20);
        sy.SetLargeChange(10);
        edit = std::make_unique<CEdit>(&box, &sx, &sy);
        CInFile f = Block(lines);
        edit->Load(f);
        sx.OnChange = [this] { edit->OnScrollX(); };
        sy.OnChange = [this] { edit->OnScrollY(); };
        edit->SetFocused(true);
        edit->Paint();
    }
    CEdit& operator*() { return *edit; }
    CEdit* operator->() { return edit.get(); }

    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < edit->LineCount(); ++i) out.push_back(Trim(edit->GetLine(i).GetText()));
        return out;
    }

    // Plain characters are typed; {Tab} {PgUp} {PgDn} {End} {Home} {Left} {Up} {Right} {Down}
    // {Ins} {Del} are virtual keys; {BS} {Enter} {^C} {^V} {^X} {^Z} control characters;
    // {Shift} and {/Shift} press and release Shift as the window does.
    void Keys(const std::string& seq) {
        static const std::map<std::string, int> virt = {
            {"Tab", ui::VK_TAB},    {"PgUp", ui::VK_PRIOR}, {"PgDn", ui::VK_NEXT}, {"End", ui::VK_END},
            {"Home", ui::VK_HOME},  {"Left", ui::VK_LEFT},  {"Up", ui::VK_UP},     {"Right", ui::VK_RIGHT},
            {"Down", ui::VK_DOWN},  {"Ins", ui::VK_INSERT}, {"Del", ui::VK_DELETE}};
        static const std::map<std::string, int> chars = {{"BS", 8}, {"Enter", 13}, {"^C", 3},
                                                         {"^V", 22}, {"^X", 24}, {"^Z", 26}};
        for (std::size_t i = 0; i < seq.size(); ++i) {
            if (seq[i] != '{') {
                edit->KeyPress(static_cast<unsigned char>(seq[i]), false);
                continue;
            }
            std::size_t e = seq.find('}', i);
            std::string name = seq.substr(i + 1, e - i - 1);
            i = e;
            if (name == "Shift") {
                edit->SetShift(true);
                edit->StartSelection();
            } else if (name == "/Shift") {
                edit->SetShift(false);
            } else if (virt.count(name)) {
                edit->KeyPress(static_cast<unsigned char>(virt.at(name)), true);
            } else if (chars.count(name)) {
                edit->KeyPress(static_cast<unsigned char>(chars.at(name)), false);
            } else {
                ADD_FAILURE() << "unknown key " << name;
            }
        }
    }
};

// Puts a text on the in-memory clipboard for the test and restores the handler after.
struct ClipboardGuard {
    ClipboardGuard() { old = ui::clipboard::SetHandler({}); }
    ~ClipboardGuard() { ui::clipboard::SetHandler(old); }
    ui::clipboard::Handler old;
};

}  // namespace tvrtest
