#include "shell/Cproject.h"

#include <algorithm>
#include <utility>

#include "shell/Cfile.h"
#include "shell/Cstring.h"
#include "shell/Tables.h"
#include "ui/Cp1251.h"

namespace {
constexpr std::size_t kPageBlockMin = 4;  // a page block is at least its line count
}

SProjectTables::SProjectTables()
    : divTable(tables::Div::kSpec),
      portsTable(tables::Ports::kSpec),
      uartsTable(tables::Uarts::kSpec),
      timersTable(tables::Timers::kSpec),
      ramTable(tables::Ram::kSpec),
      pageNames(tables::PageNames::kSpec),
      filtersTable(tables::Filters::kSpec),
      delitsTable(tables::Delits::kSpec),
      modulsTable(tables::Moduls::kSpec) {}

CProject::CProject() {
    // A new project has one empty page, and the page list one row with an empty name.
    pageNames.AddRow(std::vector<std::string>{""});
    pages.emplace_back(nullptr, nullptr, nullptr);
}

bool CProject::Load(CInFile& f) {
    bool any = false;
    auto table = [&](CTextOfGrid& t, const tables::Spec& spec) {
        bool same = false;
        t = CTextOfGrid(spec, f, &same);
        any = any || same;
    };
    options = COptions(f);
    clock = CString(f).ToAnsiString();
    table(divTable, tables::Div::kSpec);
    table(portsTable, tables::Ports::kSpec);
    table(uartsTable, tables::Uarts::kSpec);
    table(timersTable, tables::Timers::kSpec);
    table(ramTable, tables::Ram::kSpec);
    table(pageNames, tables::PageNames::kSpec);

    pages.clear();
    std::int32_t count = 0;
    if (ReadI32(f, count) && count > 0) {
        // A page costs at least its line count in the file: a damaged count ends where the
        // file ends instead of making empty pages without bound.
        pages.reserve(std::min(static_cast<std::size_t>(count), f.Remaining() / kPageBlockMin));
        for (std::int32_t i = 0; i < count && f.Remaining() >= kPageBlockMin; ++i)
            pages.emplace_back(f, nullptr, nullptr, nullptr);
    }

    ReadU8(f, spare);  // a missing byte keeps the value there was
    table(filtersTable, tables::Filters::kSpec);
    table(delitsTable, tables::Delits::kSpec);
    filters.Load(f);  // a cut block keeps the records read
    table(modulsTable, tables::Moduls::kSpec);
    moduls.Load(f);  // a missing count is an empty list; a cut module throws
    return any;
}

void CProject::Save(COutFile& f) const {
    options.Save(f);
    CString(clock).Save(f);
    divTable.Save(f);
    portsTable.Save(f);
    uartsTable.Save(f);
    timersTable.Save(f);
    ramTable.Save(f);
    pageNames.Save(f);
    WriteI32(f, static_cast<std::int32_t>(pages.size()));
    for (const auto& page : pages) page.Save(f);
    WriteU8(f, spare);
    filtersTable.Save(f);
    delitsTable.Save(f);
    filters.Save(f);
    modulsTable.Save(f);
    moduls.Save(f);
}

bool LoadProject(const std::string& path, CProject& project, std::string& error) {
    CInFile f;
    std::string reason;
    if (!CInFile::Load(path, f, reason)) {
        error = std::string("Не могу открыть файл."_cp) + "\n" + reason;
        return false;
    }
    if (LoadProject(f, project, error)) return true;
    error += "\n" + cp1251::FromUtf8Lossy(path);
    return false;
}

bool LoadProject(CInFile& f, CProject& project, std::string& error) {
    CProject fresh;
    try {
        // A file that holds not one table under its name is no project (a file of zeros
        // would read as an empty one).
        if (!fresh.Load(f)) {
            error = "Файл проекта повреждён: в нём нет ни одной таблицы проекта."_cp;
            return false;
        }
    } catch (const CError&) {
        error = std::string("Файл проекта повреждён или обрезан: ошибка чтения на байте "_cp) +
                std::to_string(f.Position()) + std::string(" из "_cp) + std::to_string(f.Size()) + ".";
        return false;
    }
    // The options dialog keeps every setting in its range: a file holding another is damaged,
    // and its hardware would be no processor (a width of 0 or 4097, a chip without block RAMs).
    const std::string fault = fresh.options.RangeFault();
    if (!fault.empty()) {
        error = std::string("Файл проекта повреждён или обрезан: "_cp) + fault + ".";
        return false;
    }
    if (fresh.pages.empty()) fresh.pages.emplace_back(nullptr, nullptr, nullptr);
    project = std::move(fresh);
    return true;
}

bool SaveProject(const std::string& path, const CProject& project, std::string& error) {
    COutFile f;
    try {
        project.Save(f);
    } catch (const CError&) {
        error = "Не могу сохранить информацию."_cp;
        return false;
    }
    std::string reason;
    if (!f.Commit(path, reason)) {
        error = std::string("Не могу сохранить информацию."_cp) + "\n" + reason;
        return false;
    }
    return true;
}
