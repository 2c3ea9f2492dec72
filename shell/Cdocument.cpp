#include "shell/Cdocument.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "coprocessors/Cfilter.h"
#include "shell/Cmoduls.h"
#include "shell/Cpath.h"
#include "shell/Cproject.h"
#include "shell/Tables.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/MessageBox.h"

const char* const CDocument::kUntitled = "Без имени.tvr"_cp;

CDocument::CDocument() : fileName(kUntitled) {
    pages.emplace_back(nullptr, nullptr, nullptr);
}

void CDocument::SetSaved(bool saved) {
    saved_ = saved;
    if (OnSavedChanged) OnSavedChanged(saved);
}

std::string CDocument::Caption() const { return "Товрейн - "_cp + filepath::WithoutExtension(fileName, false); }

// ---------------------------------------------------------------- gathering and taking

void CDocument::Gather(CProject& p) {
    p.options = Options;
    p.clock = views.getClock ? views.getClock() : std::string();
    if (views.ramGrid) ramTable = CTextOfGrid(tables::Ram::kSpec, *views.ramGrid, true);
    if (views.pageList) pageNames = CTextOfGrid(tables::PageNames::kSpec, *views.pageList, false);
    static_cast<SProjectTables&>(p) = *this;
    // The pages are lent to the file image, not copied; GiveBack returns them.
    p.pages = std::move(pages);
    pages.clear();
    p.spare = spare;
    p.filters = Filters;
    p.moduls = Moduls;
}

void CDocument::GiveBack(CProject& p) {
    pages = std::move(p.pages);
    p.pages.clear();
}

void CDocument::Take(CProject& p, bool withClock) {
    Options = p.options;
    if (withClock && views.setClock) views.setClock(p.clock);
    static_cast<SProjectTables&>(*this) = p;
    pages = std::move(p.pages);
    p.pages.clear();
    if (pages.empty()) pages.emplace_back(nullptr, nullptr, nullptr);
    for (CEdit& page : pages) page.Attach(views.box, views.barX, views.barY);
    spare = p.spare;
    Filters = std::move(p.filters);
    Moduls = std::move(p.moduls);

    if (views.ramGrid) ramTable.ToGrid(*views.ramGrid, true);
    const std::pair<const CTextOfGrid*, ui::Grid*> shown[] = {
        {&divTable, views.divGrid},         {&portsTable, views.portsGrid},   {&uartsTable, views.uartGrid},
        {&timersTable, views.timerGrid},    {&filtersTable, views.filterGrid}, {&delitsTable, views.delitGrid},
        {&modulsTable, views.modulGrid},
    };
    for (const auto& [table, grid] : shown)
        if (grid) table->ToGrid(*grid, true);
    if (views.pageList) {
        // One row per page: a file with more names than pages or fewer keeps every page
        // reachable.
        ui::Grid& list = *views.pageList;
        const int rows = std::max<int>(1, static_cast<int>(pages.size()));
        list.SetRowCount(rows);
        for (int r = 0; r < rows; ++r)
            list.SetCell(tables::PageNames::kName, r, pageNames.GetCell(r, tables::PageNames::kName));
    }
}

// ---------------------------------------------------------------- commands

void CDocument::New() {
    if (OnReplacing) OnReplacing();
    CProject fresh;
    fresh.spare = spare;
    Take(fresh, false);
    fileName = kUntitled;
    if (OnFileNameChanged) OnFileNameChanged();
    SetSaved(true);  // after the grids, whose select events may have marked a change
}

bool CDocument::Open(const std::string& path, std::string& error) {
    // Read whole into a fresh project first: a file that cannot be read or is damaged leaves
    // the open project as it was.
    CProject opened;
    if (!LoadProject(cp1251::ToUtf8(path), opened, error)) return false;
    if (OnReplacing) OnReplacing();
    Take(opened, true);
    fileName = filepath::WithTvrExtension(path);
    if (OnFileNameChanged) OnFileNameChanged();
    SetSaved(true);
    return true;
}

bool CDocument::WriteTo(const std::string& path, std::string& error) {
    CProject image;
    Gather(image);
    struct Back {
        CDocument& d;
        CProject& p;
        ~Back() { d.GiveBack(p); }
    } back{*this, image};
    return SaveProject(cp1251::ToUtf8(path), image, error);
}

bool CDocument::Save(std::string& error) {
    if (!WriteTo(fileName, error)) return false;
    SetSaved(true);
    return true;
}

bool CDocument::SaveAs(const std::string& path, std::string& error) {
    const std::string target = filepath::WithTvrExtension(path);
    if (!WriteTo(target, error)) return false;
    fileName = target;
    if (OnFileNameChanged) OnFileNameChanged();
    SetSaved(true);
    return true;
}

// Texts of the boxes as locals: clang 14 crashes on such a literal passed straight into a
// std::string parameter here.
bool CDocument::AskToSave(const std::function<void()>& save) const {
    const std::string question = "Информация не сохранена. Сохранить?"_cp;
    while (!saved_) {
        const int answer = ui::MessageBox(question, filepath::WithoutExtension(fileName, true),
                                          ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
        if (answer == ui::IDNO) return true;
        if (answer != ui::IDYES) return false;  // Cancel, or a box closed without an answer
        save();
    }
    return true;
}

int CDocument::AskReplace(const std::string& path) {
    std::error_code ec;
    // Through a link: what would be replaced is the file it leads to.
    if (!std::filesystem::exists(cp1251::ToUtf8(path), ec)) return ui::IDYES;
    const std::string text = "Файл \""_cp + std::string(filepath::Name(path)) + "\" уже существует.\nЗаменить его?"_cp;
    const std::string caption = "Сохранение"_cp;
    // A stray Enter must not replace a file: "Нет" is the default.
    return ui::MessageBox(text, caption, ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2);
}
