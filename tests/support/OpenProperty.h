#pragma once
// What opening any bytes as a project file must give: a refusal with the damaged-file message,
// or a project that could have been saved: written again, its file opens to the same project
// (the same file written again: every block equal). The damage tests and the open fuzz target both hold files to it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Cfile.h"
#include "shell/Cproject.h"
#include "ui/Cp1251.h"

namespace tvrtest {

// The blocks of a project as its file holds them, each with its name (UTF-8): equal lists mean
// equal projects in every part the file keeps.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> ProjectBlocks(const CProject& p) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> blocks;
    auto add = [&](std::string name, auto write) {
        COutFile f;
        write(f);
        blocks.emplace_back(std::move(name), f.Bytes());
    };
    add("options", [&](COutFile& f) { p.options.Save(f); });
    add("clock", [&](COutFile& f) { CString(p.clock).Save(f); });
    for (const CTextOfGrid* t : {&p.divTable, &p.portsTable, &p.uartsTable, &p.timersTable, &p.ramTable, &p.pageNames,
                                 &p.filtersTable, &p.delitsTable, &p.modulsTable})
        add("table " + cp1251::ToUtf8(t->GetName()), [&](COutFile& f) { t->Save(f); });
    for (std::size_t i = 0; i < p.pages.size(); ++i)
        add("page " + std::to_string(i + 1), [&](COutFile& f) { p.pages[i].Save(f); });
    add("spare byte", [&](COutFile& f) { WriteU8(f, p.spare); });
    for (std::int32_t i = 0; i < p.filters.GetCount(); ++i)
        add("filter " + std::to_string(i + 1), [&](COutFile& f) {
            std::vector<std::uint8_t> image(SFilter::kRecordBytes);
            p.filters.Get(i).WriteImage(image.data());
            f.Write(image.data(), image.size());
        });
    for (std::int32_t i = 0; i < p.moduls.Count(); ++i)
        add("module " + std::to_string(i + 1), [&](COutFile& f) { p.moduls.Get(i).Save(f); });
    return blocks;
}

// What a file without pages grows by when opened: the empty page it gets and the name row of
// that page.
inline std::size_t EmptyPageBytes() {
    static const std::size_t bytes = [] {
        CProject with, without;
        without.pages.clear();
        without.pageNames.Clear();
        COutFile a, b;
        with.Save(a);
        without.Save(b);
        return a.Bytes().size() - b.Bytes().size();
    }();
    return bytes;
}

// "" when the bytes hold to the property, else what broke it. opened, when given, tells
// whether the bytes opened.
inline std::string CheckOpenWholeOrNot(std::vector<std::uint8_t> bytes, bool* opened = nullptr) {
    if (opened) *opened = false;
    CProject first;
    std::string error;
    const std::size_t size = bytes.size();
    CInFile in(std::move(bytes));
    if (!LoadProject(in, first, error)) {
        if (error.rfind("Файл проекта повреждён или обрезан: "_cp, 0) != 0)
            return "refused without the damaged-file message: " + cp1251::ToUtf8(error);
        return {};
    }
    if (opened) *opened = true;
    COutFile saved;
    first.Save(saved);
    // Opened whole: every byte of the file went into the project, so written again it is as
    // long as the file. A reader that dropped a block and its count alike would pass the
    // round trip below, not this.
    const std::size_t written = saved.Bytes().size();
    if (written != size && !(first.pages.size() == 1 && written == size + EmptyPageBytes()))
        return "opened from " + std::to_string(size) + " bytes, the project is written in " + std::to_string(written);
    CProject second;
    CInFile back(saved.Bytes());
    if (!LoadProject(back, second, error))
        return "what opened saves to a file that does not open: " + cp1251::ToUtf8(error);
    COutFile again;
    second.Save(again);
    if (again.Bytes() == saved.Bytes()) return {};
    // Which block differs, for the message.
    const auto a = ProjectBlocks(first);
    const auto b = ProjectBlocks(second);
    if (a.size() != b.size()) return "saved and opened again, the project has another number of blocks";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return "saved and opened again, the project differs in its block " + a[i].first;
    return "saved and opened again, the project is written otherwise";
}

}  // namespace tvrtest
