#pragma once
// The project in memory, as the main window holds it: the source pages, the nine tables, the
// file name, the spare byte, and whether all of it is saved. New, Open, Save and Save as act
// on it here, without windows; the window shows the saved state on its Save button and menu
// item (OnSavedChanged), and does what only it can: the file dialogs and closing the debugger
// (OnReplacing).
//
// Part of the project is kept elsewhere while it is edited, and the operations reach it there:
// the options, the filter records and the module records are the global models Options,
// Filters and Moduls; the RAM-cell table and the page names live in the main window's grids
// (SDocumentViews::grids). The other tables and the processor clock are held here, as the
// dialogs last returned them with OK: a dialog edits a copy of them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/Cedit.h"
#include "base/Cfile.h"
#include "base/Coptions.h"
#include "shell/Cproject.h"
#include "base/Tables.h"

namespace ui {
class PaintBox;
class ScrollBar;
}  // namespace ui

struct SDocumentViews {
    ui::PaintBox* box = nullptr;  // the editor's paint box and scroll bars: every page's view
    ui::ScrollBar* barX = nullptr;
    ui::ScrollBar* barY = nullptr;
    // The RAM-cell table and the page list (row i names page i) of the main window; the
    // other tables have no grid here (null).
    tables::SGrids grids;
};

class CDocument : public SProjectTables {
public:
    static const char* const kUntitled;  // "Без имени.tvr": the file name of a new project

    CDocument();

    SDocumentViews views;

    // The nine tables: ramTable and pageNames are rebuilt from views.grids.ram and
    // views.grids.pageNames when saving.
    std::vector<CEdit> pages;  // on views.box and its scroll bars
    std::string fileName;      // CP1251, full path with extension, or kUntitled
    std::string clock;         // the processor-clock text as the file stores it (CP1251)
    std::uint8_t spare = 0;    // kept in the project file, nothing else; New keeps it

    // ---- saved state ----
    bool IsSaved() const { return saved_; }
    void SetSaved(bool saved);
    std::function<void(bool saved)> OnSavedChanged;  // after every SetSaved

    bool IsUntitled() const { return fileName == kUntitled; }
    // "Товрейн - " and the file name without directory and extension.
    std::string Caption() const;
    std::function<void()> OnFileNameChanged;  // New, Open and a successful Save as

    // ---- the commands ----
    // Before New or Open replaces the project (an Open only once its file was read whole).
    std::function<void()> OnReplacing;
    // A new project: default options, empty tables and grids, no filters and no modules, one
    // empty page; the processor clock and the spare byte keep their values. Asks nothing.
    void New();
    // Reads the file at path (CP1251) whole; on success replaces the project with it, takes
    // the name with the ".tvr" rule, and counts as saved. On failure nothing changes and
    // error holds the message (CP1251).
    bool Open(const std::string& path, std::string& error);
    // Writes the project to its file, but only while the file there is still `expected`
    // (another program may have changed or removed it since): else nothing is written,
    // expected becomes what is there now, error is empty and the result is kChanged; asked
    // again with that, the save replaces it. Without expected, what this window last opened or
    // saved there (DiskStamp). On failure (kFailed) the file and the saved state are as before
    // and error holds the message. Not for the untitled project.
    using EResult = COutFile::EResult;
    EResult Save(SFileStamp& expected, std::string& error);
    EResult Save(std::string& error);
    // Writes the project to the path with the ".tvr" rule applied, checked as Save, and, on
    // success only, takes that name. On failure the name, the file that was there and the
    // saved state stay. Without expected: whatever is there is replaced.
    EResult SaveAs(const std::string& path, SFileStamp& expected, std::string& error);
    bool SaveAs(const std::string& path, std::string& error);

    // What this window last read from or wrote to its file (kNone for a new project).
    const SFileStamp& DiskStamp() const { return disk_; }
    // Whether path (CP1251) names that file: the one this window last opened or saved.
    bool IsItsFile(const std::string& path) const;

    // The question before unsaved work is dropped, asked while the project is unsaved: Yes
    // runs save and asks again while still unsaved, No goes on; false when the user cancels.
    bool AskToSave(const std::function<void()>& save) const;
    // Whether a file may be written at path (CP1251): ui::IDYES when none is there, else the
    // user's answer to the question whether to replace it (IDNO, or IDCANCEL for a box closed
    // without an answer).
    static int AskReplace(const std::string& path);

private:
    // The project's parts that are kept elsewhere (the RAM and page-name grids, the options)
    // and the clock and the spare byte gathered into a file image; only this step allocates.
    void Gather(CProject& project);
    // Exchanges the tables, pages, filter and module records with the image: lending twice
    // gives them back.
    void Lend(CProject& project) noexcept;
    // Puts a project read from a file (or a new one) in place and shows it in every view; the
    // clock only when withClock. The tables, pages and records that were in place go into
    // project.
    void Take(CProject& project, bool withClock);
    // Shows the project in place in every view: the pages on the editor, the tables in their
    // grids, a row of the page list for each page.
    void Show();
    bool OpenWhole(const std::string& path, std::string& error);
    EResult WriteTo(const std::string& path, SFileStamp& expected, std::string& error);

    bool saved_ = true;
    SFileStamp disk_;
};
