// The main window's commands: compile and link, the project file (New, Open, Save, Save as),
// print, help and the modules dialog.
#include <QDir>
#include <QFileDialog>
#include <QSplitter>
#include <QTextCursor>
#include <algorithm>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "compiler/Clinker.h"
#include "coprocessors/Cfilter.h"
#include "coprocessors/SoprochForm.h"
#include "core/Crom.h"
#include "core/Cyy.h"
#include "peripherals/Cdiv.h"
#include "peripherals/DivForm.h"
#include "peripherals/PeripheryForm.h"
#include "peripherals/PortsForm.h"
#include "shell/AboutBox.h"
#include "shell/Cbuild.h"
#include "shell/Cmoduls.h"
#include "shell/Cpath.h"
#include "shell/MainForm.h"
#include "shell/ModulForm.h"
#include "shell/PrintForm.h"
#include "shell/RunForm.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/MemoView.h"
#include "ui/widgets/Text.h"

namespace {

QFileDialog* MakeFileDialog(QWidget* parent, bool save, const QString& folder, const QByteArray& state) {
    auto* d = new QFileDialog(parent, QString(), folder);
    // The program's own dialog on every platform: the same behaviour everywhere.
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    if (!state.isEmpty()) {
        d->restoreState(state);
        d->setDirectory(folder);
    }
    d->setNameFilter("*.tvr");
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        d->setDefaultSuffix("tvr");
        // The dialog would ask about the name typed; the file written may be another one
        // ("pa.txt" writes "pa.tvr"): the program asks about that one itself.
        d->setOption(QFileDialog::DontConfirmOverwrite, true);
    }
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

// The first of the compiler's error lines in the message pane; -1 when it holds none.
int FirstErrorLine(const ui::Lines& pane) {
    static const std::string_view kError = "Обшибка в "_cpv;
    for (int i = 0; i < pane.Count(); ++i)
        if (std::string_view(pane[i]).starts_with(kError)) return i;
    return -1;
}

// The question when the file is no longer what this window last opened or saved (or, for
// Save as, what stood there when it was chosen): another program changed or removed it. "Нет"
// is the default, so that a stray Enter does not throw the other program's work away.
int AskOverChanged(const std::string& path, const SFileStamp& found) {
    const std::string file = "Файл \""_cp + std::string(filepath::Name(path)) + "\" "_cp;
    const std::string gone = "удалён другой программой.\nСохранить его снова?"_cp;
    const std::string unreadable = "изменён другой программой: его нельзя прочитать.\nЗаменить его?"_cp;
    const std::string changed = "изменён другой программой.\nЗаменить его?"_cp;
    const std::string caption = "Сохранение"_cp;
    const std::string& what = found.kind == SFileStamp::EKind::kNone         ? gone
                              : found.kind == SFileStamp::EKind::kUnreadable ? unreadable
                                                                             : changed;
    return ui::MessageBox(file + what, caption, ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2);
}

// Saves the project (under target for Save as) over what expected says stands there, asking
// each time another program has changed the file meanwhile. "Нет" leaves the file as that
// program wrote it and the project unsaved.
void WriteProject(CDocument& project, const std::string* target, SFileStamp expected) {
    std::string error;
    for (;;) {
        const CDocument::EResult done = target ? project.SaveAs(*target, expected, error) : project.Save(expected, error);
        if (done == CDocument::EResult::kDone) return;
        if (done == CDocument::EResult::kFailed) {
            // Nothing is replaced on disk by a failed save: the project stays unsaved.
            ui::MessageBox(error, "Сохранение"_cp, ui::MB_ICONERROR | ui::MB_TASKMODAL);
            return;
        }
        if (AskOverChanged(target ? *target : project.fileName, expected) != ui::IDYES) return;
    }
}

// The page that became current gets the keyboard focus when the editor's panel holds it.
void FocusCurrentPage(TMainForm& f) {
    if (f.Panel13->hasFocus() && !f.Project.pages.empty()) f.Page().SetFocused(true);
}

}  // namespace

QFileDialog* TMainForm::OpenDialog() {
    if (!fileDialogs_[0]) fileDialogs_[0] = MakeFileDialog(this, false, fileDialogFolders_[0], fileDialogStates_[0]);
    return fileDialogs_[0];
}

QFileDialog* TMainForm::SaveDialog() {
    if (!fileDialogs_[1]) fileDialogs_[1] = MakeFileDialog(this, true, fileDialogFolders_[1], fileDialogStates_[1]);
    return fileDialogs_[1];
}

std::optional<std::string> TMainForm::ChooseFile(bool save, const char* failure, const char* caption) {
    const int k = save ? 1 : 0;
    QFileDialog* dialog = save ? SaveDialog() : OpenDialog();
    std::optional<std::string> chosen = ChosenName(dialog, failure, caption);
    fileDialogStates_[k] = dialog->saveState();
    fileDialogFolders_[k] = dialog->directory().absolutePath();
    fileDialogs_[k] = nullptr;
    delete dialog;  // closed: nothing of it runs now
    return chosen;
}

void TMainForm::WireCommands() {
    fileDialogFolders_[0] = fileDialogFolders_[1] = QDir::currentPath();
    Project.OnReplacing = [this] { ClearBuildViews(); };
    BindProject();
    Compiler.SetErrorOutput(&EditError);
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
    // The project's tables, as the dialogs last stored them with OK; the RAM cells as they
    // stand in the window. The divider check writes its results into the build's copy.
    BindProject();
    CBuildGrids grids;
    grids.Fill(Project, Project.views.grids);
    build.grids = grids.Grids();
    build.stopDebugging = [this] { StopDebugging(); };
    build.checkDividers = [this, &grids] {
        std::string clock = Project.clock;
        return Div.CheckGrid(grids.Dividers(), clock, &LinkedClock);
    };
    build.startDebugging = [this] { StartDebugging(); };

    EBuildResult result = EBuildResult::NoMemory;
    try {
        std::vector<std::string> pages;
        pages.reserve(Project.pages.size());
        for (const CEdit& page : Project.pages) pages.push_back(page.GetText());
        result = RunBuild(build, std::move(pages), filepath::WithoutExtension(Project.fileName, false));
    } catch (const std::bad_alloc&) {
        // The pages' texts did not fit: nothing was built.
    }
    // The page's colours come from the dictionary, which the compile has just rebuilt.
    image.Invalidate();
    if (result == EBuildResult::NoMemory) {
        EditErrorView->ShowLastLine();
        ui::MessageBox(kBuildOutOfMemory, "Компиляция и линковка"_cp, ui::MB_ICONERROR | ui::MB_TASKMODAL);
        return;
    }
    // The listing shown anew has lost the current-command marker.
    if (DebugThread) MarkListingRow(Yy.GetAddress());
    // After compile errors the pane starts at the first one, which often causes the others;
    // else it shows its last lines, the message that ended the command.
    const int firstError = result == EBuildResult::CompileErrors ? FirstErrorLine(EditError) : -1;
    if (firstError >= 0)
        EditErrorView->ShowLineAtTop(firstError);
    else
        EditErrorView->ShowLastLine();
}

// ---------------------------------------------------------------- project file

void TMainForm::BindProject() {
    SDocumentViews& v = Project.views;
    v.box = &image;
    v.barX = &ScrollBarX;
    v.barY = &ScrollBarY;
    v.grids.ram = &string_grid_RAM;
    v.grids.pageNames = &StringGridEdits;
}

void TMainForm::ClearBuildViews() {
    ClearDebugger();  // before the ROM model is cleared
    // The views of the program that was keep their captions only, as at start-up (the ROM's
    // lists the emptied ROM); the models stay bound to them and fill them again when the next
    // program is prepared.
    blocks::ForEachView([this](blocks::EBlock b, const blocks::SView& v) { v.empty(*DebugGrid(b)); });
    EditError.Clear();
    MemoVhdl.Clear();
}

bool TMainForm::SaveQuestion() {
    return Project.AskToSave([this] { FileSave(); });
}

void TMainForm::ShowFirstPage() {
    CurrentPage = 0;
    StringGridEdits.Select(0, 0);
    FocusCurrentPage(*this);
    Page().Paint();
}

void TMainForm::FileNew() {
    if (!SaveQuestion()) return;
    BindProject();
    Project.New();
    ShowFirstPage();
}

void TMainForm::FileOpen() {
    if (!SaveQuestion()) return;
    if (std::optional<std::string> chosen = ChooseFile(false, "Не могу открыть файл."_cp, "Открытие файла"_cp)) {
        BindProject();
        std::string error;
        if (!Project.Open(*chosen, error))
            ui::MessageBox(error, "Открытие файла"_cp, ui::MB_ICONERROR | ui::MB_TASKMODAL);
    }
    // Whether or not a file was read, the editor shows page 0.
    ShowFirstPage();
}

void TMainForm::FileSave() {
    if (Project.IsUntitled()) {
        FileSaveAs();
        return;
    }
    BindProject();
    WriteProject(Project, nullptr, Project.DiskStamp());
}

void TMainForm::FileSaveAs() {
    // The dialog starts from the project's own name, not from what was typed into it last;
    // after a No to the replace question it comes back at the name just chosen.
    std::string start = Project.fileName;
    std::string target;
    SFileStamp found;  // what stood there when chosen: the save replaces that only
    for (;;) {
        SaveDialog()->selectFile(ui::widgets::ToQString(start));
        std::optional<std::string> chosen = ChooseFile(true, "Не могу сохранить информацию."_cp, "Сохранение"_cp);
        if (!chosen) return;
        target = filepath::WithTvrExtension(*chosen);
        found = SFileStamp::At(cp1251::ToUtf8(target));
        // This window's own file that another program changed: asking whether to replace an
        // existing file too would ask the same twice.
        const int answer = found.kind == SFileStamp::EKind::kNone ? ui::IDYES
                           : Project.IsItsFile(target) && found != Project.DiskStamp()
                               ? AskOverChanged(target, found)
                               : CDocument::AskReplace(target);
        if (answer == ui::IDYES) break;
        if (answer != ui::IDNO) return;  // the box closed without an answer
        start = *chosen;
    }
    BindProject();
    WriteProject(Project, &target, found);
}

// ---------------------------------------------------------------- print, help, modules

void TMainForm::FilePrint() {
    if (!PrintForm) return;
    PrintForm->SetPages(Project.pages, &string_grid_RAM);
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

