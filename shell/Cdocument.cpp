#include "shell/Cdocument.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "coprocessors/Cfilter.h"
#include "shell/Cmoduls.h"
#include "shell/Cpath.h"
#include "shell/Cproject.h"
#include "base/Tables.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/MessageBox.h"

const char* const CDocument::kUntitled = "Без имени.tvr"_cp;

namespace {
const char* const kNoMemoryToOpen = "Не хватает памяти, чтобы открыть файл; открытый проект остался как был."_cp;
const char* const kNoMemoryToSave =
    "Не могу сохранить информацию.\nНе хватает памяти, чтобы сохранить проект; файл на диске остался как был."_cp;
}  // namespace

// A new project's clock is the empty field as the file stores it.
CDocument::CDocument() : fileName(kUntitled), clock(tables::Div::kClockStoredPlaces, ' ') {
    pages.emplace_back(nullptr, nullptr, nullptr);
}

void CDocument::SetSaved(bool saved) {
    saved_ = saved;
    if (OnSavedChanged) OnSavedChanged(saved);
}

std::string CDocument::Caption() const { return "Товрейн - "_cp + filepath::WithoutExtension(fileName, false); }

// ---------------------------------------------------------------- gathering and taking

namespace {
// Every table, exchanged without a copy.
void SwapTables(SProjectTables& a, SProjectTables& b) noexcept {
    using std::swap;
    for (std::size_t i = 0; i < tables::kTableCount; ++i) {
        const auto t = static_cast<tables::ETable>(i);
        swap(a[t], b[t]);
    }
}
// The table cut or filled to rows rows; a row added is made by row(index).
template <class Row>
void FitRows(CTextOfGrid& table, int rows, Row row) {
    if (table.GetRowCount() == rows) return;
    CTextOfGrid fitted(table.GetName(), table.GetColCount());
    for (int r = 0; r < rows; ++r) {
        if (r < table.GetRowCount()) {
            std::vector<std::string> cells;
            for (int c = 0; c < table.GetColCount(); ++c) cells.push_back(table.GetCell(r, c));
            fitted.AddRow(cells);
        } else {
            fitted.AddRow(row(r));
        }
    }
    table = std::move(fitted);
}
}  // namespace

void CDocument::Gather(CProject& p) {
    // Everything that costs memory comes first, while nothing is lent: running out of it here
    // leaves the project as it was.
    p.clock = clock;
    const tables::SGrids& g = views.grids;
    if (g.ram) ramTable = CTextOfGrid(tables::Ram::kSpec, *g.ram, true);
    if (g.pageNames) pageNames = CTextOfGrid(tables::PageNames::kSpec, *g.pageNames, false);
    // The file names page i by row i, and filter and module i by row i of their tables: each
    // list and its table are written as long as the list (rows missing are added, named
    // from their records; rows beyond name nothing), so that the file always opens again.
    FitRows(pageNames, static_cast<int>(pages.size()), [](int) { return std::vector<std::string>{""}; });
    FitRows(filtersTable, Filters.GetCount(), [](int i) {
        const SFilter& f = *(Filters.begin() + i);
        return std::vector<std::string>{f.GetName(), f.GetFreq()};
    });
    FitRows(modulsTable, Moduls.Count(), [](int i) { return std::vector<std::string>{Moduls.Get(i).name.ToAnsiString()}; });
    p.options = Options;
    p.spare = spare;
}

void CDocument::Lend(CProject& p) noexcept {
    // The tables, pages, filter and module records go to the file image and back, never copied.
    SwapTables(*this, p);
    pages.swap(p.pages);
    std::swap(Filters, p.filters);
    std::swap(Moduls, p.moduls);
}

void CDocument::Take(CProject& p, bool withClock) {
    Lend(p);  // first: what may run out of memory below finds the project exchanged whole
    Options = p.options;
    spare = p.spare;
    if (withClock) clock = p.clock;
    Show();
}

void CDocument::Show() {
    if (pages.empty()) pages.emplace_back(nullptr, nullptr, nullptr);
    for (CEdit& page : pages) page.Attach(views.box, views.barX, views.barY);
    const tables::SGrids& g = views.grids;
    // Every table in its grid, below the caption row; the page list as the pages stand.
    for (std::size_t i = 0; i < tables::kTableCount; ++i) {
        const auto t = static_cast<tables::ETable>(i);
        if (t != tables::ETable::kPageNames && g[t]) (*this)[t].ToGrid(*g[t], true);
    }
    if (g.pageNames) {
        // One row per page, with its name from the table.
        ui::Grid& list = *g.pageNames;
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
    disk_ = {};
    if (OnFileNameChanged) OnFileNameChanged();
    SetSaved(true);  // after the grids, whose select events may have marked a change
}

bool CDocument::Open(const std::string& path, std::string& error) {
    try {
        return OpenWhole(path, error);
    } catch (const std::bad_alloc&) {
        error = kNoMemoryToOpen;
        return false;
    }
}

bool CDocument::OpenWhole(const std::string& path, std::string& error) {
    // Read whole into a fresh project first: a file that cannot be read or is damaged leaves
    // the open project as it was, and so does memory running out before it is put in place.
    CProject opened;
    SFileStamp read;
    if (!LoadProject(cp1251::ToUtf8(path), opened, error, &read)) return false;
    std::string name = filepath::WithTvrExtension(path);
    CProject was;
    Gather(was);
    if (OnReplacing) OnReplacing();
    try {
        Take(opened, true);  // what was open goes into opened
    } catch (const std::bad_alloc&) {
        // Showing the new project ran out of memory: the one that was open comes back into
        // every view, the new one's memory let go first.
        Lend(opened);
        { const CProject gone = std::move(opened); }
        Options = was.options;
        clock = was.clock;
        spare = was.spare;
        Show();
        error = kNoMemoryToOpen;
        return false;
    }
    fileName = std::move(name);
    disk_ = read;
    if (OnFileNameChanged) OnFileNameChanged();
    SetSaved(true);
    return true;
}

CDocument::EResult CDocument::WriteTo(const std::string& path, SFileStamp& expected, std::string& error) {
    try {
        CProject image;
        const std::string target = cp1251::ToUtf8(path);
        Gather(image);
        struct Lent {
            CDocument& d;
            CProject& p;
            Lent(CDocument& doc, CProject& project) : d(doc), p(project) { d.Lend(p); }
            ~Lent() { d.Lend(p); }  // lending again gives back
        } lent{*this, image};
        return SaveProject(target, image, expected, error);
    } catch (const std::bad_alloc&) {
        error = kNoMemoryToSave;
        return EResult::kFailed;
    }
}

CDocument::EResult CDocument::Save(SFileStamp& expected, std::string& error) {
    const EResult done = WriteTo(fileName, expected, error);
    if (done != EResult::kDone) return done;
    disk_ = expected;
    SetSaved(true);
    return done;
}

CDocument::EResult CDocument::Save(std::string& error) {
    SFileStamp expected = disk_;
    return Save(expected, error);
}

CDocument::EResult CDocument::SaveAs(const std::string& path, SFileStamp& expected, std::string& error) {
    const std::string target = filepath::WithTvrExtension(path);
    const EResult done = WriteTo(target, expected, error);
    if (done != EResult::kDone) return done;
    fileName = target;
    disk_ = expected;
    if (OnFileNameChanged) OnFileNameChanged();
    SetSaved(true);
    return done;
}

bool CDocument::SaveAs(const std::string& path, std::string& error) {
    // Refused once for what stands there, the save is told that, and replaces it.
    SFileStamp there;
    EResult done = SaveAs(path, there, error);
    if (done == EResult::kChanged) done = SaveAs(path, there, error);
    return done == EResult::kDone;
}

bool CDocument::IsItsFile(const std::string& path) const {
    if (IsUntitled()) return false;
    if (path == fileName) return true;
    std::error_code ec;
    return std::filesystem::equivalent(cp1251::ToUtf8(path), cp1251::ToUtf8(fileName), ec);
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
