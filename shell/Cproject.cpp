#include "shell/Cproject.h"

#include <utility>

#include "shell/Cfile.h"
#include "shell/Cstring.h"
#include "shell/Tables.h"
#include "ui/Cp1251.h"

namespace {
constexpr std::size_t kPageBlockMin = 4;  // a page block is at least its line count
}

CProject::CProject()
    : divTable(tables::Div::kSpec),
      portsTable(tables::Ports::kSpec),
      uartsTable(tables::Uarts::kSpec),
      timersTable(tables::Timers::kSpec),
      ramTable(tables::Ram::kSpec),
      pageNames(tables::PageNames::kSpec),
      filtersTable(tables::Filters::kSpec),
      delitsTable(tables::Delits::kSpec),
      modulsTable(tables::Moduls::kSpec) {
    // A new project has one empty page, and the page list one row with an empty name.
    pageNames.AddRow(std::vector<std::string>{""});
    pages.emplace_back(nullptr, nullptr, nullptr);
}

void CProject::Load(CInFile& f) {
    options = COptions(f);
    clock = CString(f).ToAnsiString();
    divTable = CTextOfGrid(tables::Div::kSpec, f);
    portsTable = CTextOfGrid(tables::Ports::kSpec, f);
    uartsTable = CTextOfGrid(tables::Uarts::kSpec, f);
    timersTable = CTextOfGrid(tables::Timers::kSpec, f);
    ramTable = CTextOfGrid(tables::Ram::kSpec, f);
    pageNames = CTextOfGrid(tables::PageNames::kSpec, f);

    pages.clear();
    std::int32_t count = 0;
    if (ReadI32(f, count)) {
        // A page costs at least its line count in the file: a damaged count ends where the
        // file ends instead of making empty pages without bound.
        for (std::int32_t i = 0; i < count && f.Remaining() >= kPageBlockMin; ++i)
            pages.emplace_back(f, nullptr, nullptr, nullptr);
    }

    ReadU8(f, spare);  // a missing byte keeps the value there was
    filtersTable = CTextOfGrid(tables::Filters::kSpec, f);
    delitsTable = CTextOfGrid(tables::Delits::kSpec, f);
    filters.Load(f);  // a cut block keeps the records read
    modulsTable = CTextOfGrid(tables::Moduls::kSpec, f);
    moduls.Load(f);  // a missing count is an empty list; a cut module throws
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
        fresh.Load(f);
    } catch (const CError&) {
        error = std::string("Файл проекта повреждён или обрезан: ошибка чтения на байте "_cp) +
                std::to_string(f.Position()) + std::string(" из "_cp) + std::to_string(f.Size()) + ".";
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
