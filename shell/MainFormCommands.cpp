// The main window's commands: compile and link, the project file (New, Open, Save, Save as),
// print, help and the modules dialog.
#include <QDir>
#include <QFileDialog>
#include <QSplitter>
#include <QTextCursor>
#include <algorithm>
#include <optional>
#include <utility>

#include "compiler/Clinker.h"
#include "coprocessors/Cfilter.h"
#include "coprocessors/SoprochForm.h"
#include "core/Crom.h"
#include "core/Cyy.h"
#include "peripherals/DivForm.h"
#include "peripherals/PeripheryForm.h"
#include "peripherals/PortsForm.h"
#include "shell/AboutBox.h"
#include "shell/Cbuild.h"
#include "shell/Cmoduls.h"
#include "shell/Cproject.h"
#include "shell/MainForm.h"
#include "shell/ModulForm.h"
#include "shell/PrintForm.h"
#include "shell/RunForm.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/MemoView.h"
#include "ui/widgets/Text.h"

namespace {

const char* const kUntitled = "Без имени.tvr"_cp;

// The name with its extension changed to ".tvr", or ".tvr" added when it has none.
std::string WithTvrExtension(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.find_last_of('.');
    return (dot == std::string::npos || dot < start ? name : name.substr(0, dot)) + ".tvr";
}

QFileDialog* MakeFileDialog(QWidget* parent, bool save) {
    auto* d = new QFileDialog(parent);
    // The program's own dialog on every platform: the same behaviour everywhere.
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setDirectory(QDir::currentPath());
    d->setNameFilter("*.tvr");
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) d->setDefaultSuffix("tvr");
    return d;
}

// The path chosen in a file dialog, in CP1251, or nothing when the dialog was cancelled, no
// name was given, or the name holds characters the program's texts cannot hold (then the
// message box says so).
std::optional<std::string> ChosenName(QFileDialog* dialog, const char* failure, const char* caption) {
    if (!dialog || !ui::widgets::Execute(*dialog)) return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    std::optional<std::string> name = ui::widgets::FromQString(QDir::toNativeSeparators(files.first()));
    if (!name)
        ui::MessageBox(std::string(failure) + "\n" +
                           "В имени файла есть знаки, которых нет в кодовой странице 1251."_cp,
                       caption, ui::MB_ICONERROR | ui::MB_TASKMODAL);
    return name;
}

// The dialogs' grids, each below its caption row.
void TablesToDialogGrids(TMainForm& f) {
    f.TableRAM.ToGrid(f.string_grid_RAM, true);
    if (DivForm) f.TableDiv.ToGrid(DivForm->StringGridDiv, true);
    if (PortsForm) f.TablePorts.ToGrid(PortsForm->StringGridPorts, true);
    if (PeripheryForm) {
        f.TableUarts.ToGrid(PeripheryForm->StringGridUart, true);
        f.TableTimers.ToGrid(PeripheryForm->StringGridTimer, true);
    }
    if (SoprochForm) {
        f.TableFilters.ToGrid(SoprochForm->StringGridFilter, true);
        f.TableDelits.ToGrid(SoprochForm->StringGridDelit, true);
    }
    if (ModulForm) f.TableModuls.ToGrid(ModulForm->StringGridModul, true);
}

// Closes the debugger and empties what the last compile left in the window.
void ClearBuildViews(TMainForm& f) {
    f.StopDebugging();  // before the ROM model is cleared
    f.EditError.Clear();
    f.MemoVhdl.Clear();
    Rom.Clear();
    Rom.ShowInGrid(&f.grid_debug_Text2);
}

// The page that became current gets the keyboard focus when the editor's panel holds it.
void FocusCurrentPage(TMainForm& f) {
    if (f.Panel13->hasFocus() && !f.Pages.empty()) f.Page().SetFocused(true);
}

}  // namespace

void TMainForm::WireCommands() {
    OpenDialog = MakeFileDialog(this, false);
    SaveDialog = MakeFileDialog(this, true);
    Compiler.SetErrorOutput(&EditError);
    Compiler.SetRamGrid(&string_grid_RAM);
    Linker.SetErrorOutput(&EditError);
}

// ---------------------------------------------------------------- compile and link

void TMainForm::CompileLinkerItemClick() {
    struct RunFormShown {
        RunFormShown() {
            if (RunForm) RunForm->ShowRunning();
        }
        ~RunFormShown() {
            if (RunForm) RunForm->hide();  // every end of the command, an exception's too
        }
    } shown;

    // The message pane is at least 100 pixels high (it starts at 0).
    QList<int> sizes = Splitter1->sizes();
    if (sizes.size() == 2 && EditErrorView->height() < 100 && sizes[1] < 100) {
        int total = sizes[0] + sizes[1];
        if (total <= 100) total = 1000;  // not laid out yet
        Splitter1->setSizes({total - 100, 100});
    }

    SBuild build;
    build.compiler = &Compiler;
    build.vhdl = &Vhdl;
    build.pane = &EditError;
    build.memo = &MemoVhdl;
    build.listing = &grid_debug_Text2;
    // The dialogs' grids as they stand: edits of a cancelled dialog are compiled too.
    if (PortsForm) build.portsGrid = &PortsForm->StringGridPorts;
    if (PeripheryForm) {
        build.uartGrid = &PeripheryForm->StringGridUart;
        build.timersGrid = &PeripheryForm->StringGridTimer;
    }
    if (SoprochForm) build.delitGrid = &SoprochForm->StringGridDelit;
    build.stopDebugging = [this] { StopDebugging(); };
    build.checkDividers = [] { return DivForm && DivForm->Check(); };
    build.startDebugging = [this] { StartDebugging(); };

    std::vector<std::string> pages;
    pages.reserve(Pages.size());
    for (const CEdit& page : Pages) pages.push_back(page.GetText());
    RunBuild(build, pages, EntityNameOf(FileName));
    // The listing shown anew has lost the current-command marker.
    if (DebugThread) MarkListingRow(Yy.GetAddress());
    // The pane shows its last lines: the message that ended the command.
    EditErrorView->Flush();
    EditErrorView->moveCursor(QTextCursor::End);
    EditErrorView->ensureCursorVisible();
}

// ---------------------------------------------------------------- project file

bool TMainForm::SaveQuestion() {
    while (!IsSaved()) {
        const int answer = ui::MessageBox("Информация не сохранена. Сохранить?"_cp, FileNameWithoutExt(true),
                                          ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
        if (answer == ui::IDNO) return true;
        if (answer != ui::IDYES) return false;  // Cancel, or a box closed without an answer
        FileSave();
    }
    return true;
}

void TMainForm::SavePages(CProject& project) {
    TableText = CTextOfGrid(TableText.GetName(), StringGridEdits, false);
    project.pageNames = TableText;
    project.pages = std::move(Pages);
    Pages.clear();
}

void TMainForm::LoadPages(CProject& project) {
    TableText = project.pageNames;
    Pages = std::move(project.pages);
    project.pages.clear();
    for (CEdit& page : Pages) page.Attach(&image, &ScrollBarX, &ScrollBarY);
    CurrentPage = 0;
    // One row of the page list per page: a file with more names than pages or fewer keeps
    // every page reachable.
    const int rows = std::max<int>(1, static_cast<int>(Pages.size()));
    StringGridEdits.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) StringGridEdits.SetCell(tables::PageNames::kName, r, TableText.GetCell(r, tables::PageNames::kName));
}

void TMainForm::FileNew() {
    if (!SaveQuestion()) return;
    ClearBuildViews(*this);
    FileName = kUntitled;
    UpdateCaption();
    Options = COptions();
    for (CTextOfGrid* t : {&TableDiv, &TablePorts, &TableRAM, &TableUarts, &TableTimers, &TableFilters, &TableDelits,
                           &TableModuls, &TableText})
        t->Clear();
    TablesToDialogGrids(*this);
    Filters.Clear();
    Moduls.Clear();

    Pages.clear();
    Pages.emplace_back(&image, &ScrollBarX, &ScrollBarY);
    CurrentPage = 0;
    StringGridEdits.SetRowCount(1);
    StringGridEdits.SetCell(tables::PageNames::kName, 0, "");
    StringGridEdits.Select(0, 0);
    FocusCurrentPage(*this);
    Page().Paint();
    SetSaved(true);  // after the grids, whose select events may have marked a change
}

void TMainForm::FileOpen() {
    if (!SaveQuestion()) return;
    if (std::optional<std::string> chosen = ChosenName(OpenDialog, "Не могу открыть файл."_cp, "Открытие файла"_cp)) {
        // The file is read whole into a fresh project first: a file that cannot be read or is
        // damaged leaves the open project, the debugger and the views as they were.
        CProject project;
        std::string error;
        if (!LoadProject(cp1251::ToUtf8(*chosen), project, error)) {
            ui::MessageBox(error, "Открытие файла"_cp, ui::MB_ICONERROR | ui::MB_TASKMODAL);
        } else {
            ClearBuildViews(*this);
            Options = project.options;
            if (DivForm) DivForm->SetInputClk(project.clock);
            TableDiv = project.divTable;
            TablePorts = project.portsTable;
            TableUarts = project.uartsTable;
            TableTimers = project.timersTable;
            TableRAM = project.ramTable;
            LoadPages(project);
            SpareByte = project.spare;
            TableFilters = project.filtersTable;
            TableDelits = project.delitsTable;
            Filters = project.filters;
            TableModuls = project.modulsTable;
            Moduls = project.moduls;
            TablesToDialogGrids(*this);
            FileName = WithTvrExtension(*chosen);
            UpdateCaption();
            SetSaved(true);
        }
    }
    // Whether or not a file was read, the editor shows page 0.
    if (Pages.empty()) Pages.emplace_back(&image, &ScrollBarX, &ScrollBarY);
    CurrentPage = 0;
    StringGridEdits.Select(0, 0);
    FocusCurrentPage(*this);
    Page().Paint();
}

void TMainForm::FileSave() {
    if (FileName == kUntitled) {
        FileSaveAs();
        return;
    }
    CProject project;
    project.options = Options;
    project.clock = DivForm ? DivForm->GetInputClk() : std::string();
    project.divTable = TableDiv;
    project.portsTable = TablePorts;
    project.uartsTable = TableUarts;
    project.timersTable = TableTimers;
    TableRAM = CTextOfGrid(TableRAM.GetName(), string_grid_RAM, true);
    project.ramTable = TableRAM;
    project.spare = SpareByte;
    project.filtersTable = TableFilters;
    project.delitsTable = TableDelits;
    project.filters = Filters;
    project.modulsTable = TableModuls;
    project.moduls = Moduls;

    std::string error;
    bool written = false;
    {
        // The pages are lent to the project for the write and always come back.
        SavePages(project);
        struct GiveBack {
            TMainForm& f;
            CProject& p;
            ~GiveBack() {
                f.Pages = std::move(p.pages);
                p.pages.clear();
            }
        } giveBack{*this, project};
        written = SaveProject(cp1251::ToUtf8(FileName), project, error);
    }
    if (!written) {
        // Nothing was replaced on disk: the project stays unsaved.
        ui::MessageBox(error, "Сохранение"_cp, ui::MB_ICONERROR | ui::MB_TASKMODAL);
        return;
    }
    UpdateCaption();
    SetSaved(true);
}

void TMainForm::FileSaveAs() {
    std::optional<std::string> chosen = ChosenName(SaveDialog, "Не могу сохранить информацию."_cp, "Сохранение"_cp);
    if (!chosen) return;
    FileName = WithTvrExtension(*chosen);
    FileSave();
}

// ---------------------------------------------------------------- print, help, modules

void TMainForm::FilePrint() {
    if (!PrintForm) return;
    PrintForm->SetPages(Pages, &string_grid_RAM);
    PrintForm->Execute();
}

void TMainForm::HelpMainClick() {
    if (AboutBox1) AboutBox1->Execute();
}

void TMainForm::HelpAboutItemClick() {
    if (AboutBox) AboutBox->Execute();
}

namespace {
// The help file of the three help commands is not part of the program.
void NoHelpFile(const char* topic) {
    ui::MessageBox("Файла справки нет. Кратко о системе, словах Форта и конструкциях - в пункте "
                   "\"Что это такое (кратко)\" меню \"Помощь\"."_cp,
                   topic, ui::MB_OK | ui::MB_ICONINFORMATION);
}
}  // namespace

void TMainForm::HelpContents() { NoHelpFile("Как писать"_cp); }
void TMainForm::HelpSearch() { NoHelpFile("Как отлаживать"_cp); }
void TMainForm::HelpHowToUse() { NoHelpFile("Форт - это где?"_cp); }

void TMainForm::ModulsItemClick() {
    if (ModulForm && ModulForm->Execute(TableModuls)) SetSaved(false);
}
