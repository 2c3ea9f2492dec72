#pragma once
// The main window: owns the project in memory (Project: pages, nine tables, file name, saved
// state), carries the menus and tool buttons from which every command starts, and the RAM-cell
// table.
//
// Naming: a control that has a plain data half (grid, lines, paint box, scroll bar) is that
// data half under the control's own name (string_grid_RAM is a ui::Grid, EditError a
// ui::Lines, image a ui::PaintBox, ScrollBarX a ui::ScrollBar); its Qt widget is the same name
// followed by "View". Models and the compiler bind the data halves.
//
// Other units add their members in the marked sections below; the window calls WireEditor()
// (shell/MainFormEditor.cpp) at the end of its constructor.
#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compiler/Ccompiler.h"
#include "system/Blocks.h"
#include "core/CramView.h"
#include "core/CromListing.h"
#include "core/CstackView.h"
#include "core/Debug.h"
#include "system/Cvhdl.h"
#include "peripherals/CirqView.h"
#include "peripherals/CportsView.h"
#include "peripherals/CtimersView.h"
#include "peripherals/CuartView.h"
#include "shell/Cdocument.h"
#include "shell/Cedit.h"
#include "base/Coptions.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"
#include "ui/PaintBox.h"
#include "ui/ScrollBar.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Pacer.h"

class QAction;
class QMenu;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class QCloseEvent;
class QFileDialog;
namespace ui::widgets {
class BitButton;
class GridView;
class LinesView;
class MemoView;
class Panel;
class PaintBoxView;
class ScrollBarView;
class Timer;
}  // namespace ui::widgets

class TMainForm : public QMainWindow, public ui::widgets::KeyPreviewWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- saved state: the project's; ButSave and FileSaveItem are enabled while it is modified ----
    void SetSaved(bool saved) { Project.SetSaved(saved); }
    bool IsSaved() const { return Project.IsSaved(); }

    // "Товрейн - " and the file name without directory and extension.
    void UpdateCaption();

    // ---- RAM-cell table ----
    void string_grid_RAMSelectCell(int col, int row, bool& canSelect);
    void ButAddRAMClick();
    void ButSubRAMClick();

    // ---- closing ----
    void FormCloseQuery(bool& canClose);
    void FormClose();
    void FileExit();

    // ---- dialog commands (mark the project modified on OK) ----
    void ProcessorItemClick();
    void DivItemClick();
    void PortsItemClick();
    void PeripheryItemClick();
    void SoprochClick();
    void ModulsItemClick();
    template <class... T>
    void EditInDialog(const std::function<bool()>& run, const T&... parts);

    // ---- help ----
    void HelpMainClick();
    void HelpHowToUse();
    void HelpContents();
    void HelpSearch();
    void HelpAboutItemClick();

    // ---- print ----
    void FilePrint();

    // ---- project file (New, Open, Save, Save as): shell/MainFormCommands.cpp ----
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    // The question before unsaved work is dropped; false when the user cancels.
    bool SaveQuestion();
    // Before New or Open replaces the project: closes the debugger and empties what the last
    // compile left in the window (message pane, VHDL page, ROM listing).
    void ClearBuildViews();
    // Points the project at the window's paint box, scroll bars and grids (the RAM cells and
    // the page list); every file command binds anew.
    void BindProject();
    // After New and Open: page 0 is current, selected and painted.
    void ShowFirstPage();
    // Binds the project to the window's grids and the dialogs', and gives the compiler and the
    // linker their outputs; called by the constructor.
    void WireCommands();
    // The open and save dialogs. A file dialog reads and watches its folder for as long as it
    // exists, and in a folder of many files, or of files that change, that holds the window's
    // events back: each is made when it is next used (the first time in the folder current at
    // start) and is deleted once it was shown, its folder, history and view kept for the next one.
    QFileDialog* OpenDialog();
    QFileDialog* SaveDialog();
    // The path chosen in the dialog, in CP1251 (nothing when cancelled, or when the name does
    // not fit the code page: a box says so); the dialog is deleted.
    std::optional<std::string> ChooseFile(bool save, const char* failure, const char* caption);
    QFileDialog* fileDialogs_[2] = {};  // open, save
    QByteArray fileDialogStates_[2];   // history and view of the last one
    QString fileDialogFolders_[2];     // where the last one was left; at first the start's folder

    // ---- compile and link: shell/MainFormCommands.cpp ----
    void CompileLinkerItemClick();

    // ---- editor (page list, page view): defined in shell/MainFormEditor.cpp ----
    // Connects the page list, paint box, scroll bars, panel, timer and short-cut event to the
    // current page and creates the first page.
    void WireEditor();
    // Key preview: every key of the window reaches these before the focused control.
    // Setting key to 0 eats it. FormKeyPress gets the characters a key types; Ctrl types none
    // but the editor's control codes of Ctrl+C, V, X and Z (PreviewKey).
    void FormKeyPress(char& key);
    void FormKeyDown(int& key, unsigned shift);
    void FormKeyUp(int& key, unsigned shift);
    // (editor: current page index and the page handlers go here; the pages are Project.pages)
    std::int32_t CurrentPage = 0;   // always the index of an existing page
    CEdit& Page() { return Project.pages[static_cast<std::size_t>(CurrentPage)]; }
    bool PageFocused() const;       // the current page has the keyboard focus
    void imageClick();
    void imageMouseDown(ui::MouseButton button, unsigned shift, int x, int y);
    void imageMouseMove(unsigned shift, int x, int y);
    void imageMouseUp(ui::MouseButton button, unsigned shift, int x, int y);
    void imagePaint();
    void ButAddPageClick();
    void BuSubPageClick();
    void StringGridEditsSelectCell(int col, int row, bool& canSelect);
    void StringGridEditsDblClick();
    void ScrollBarXChange();
    void ScrollBarYChange();
    void ApplicationEvents1ShortCut(int key, unsigned shift, bool& handled);
    void Panel13Enter();
    void Panel13Exit();
    void Timer1Timer();
    void FormMouseWheelDown();
    void FormMouseWheelUp();

    // ---- debugger: defined in shell/MainFormDebug.cpp ----
    void StartDebugging();
    void StopDebugging();
    void SetClockCount(std::int64_t count);
    // The run thread's reports: 2 one clock, 1 stopped, 0 ROM yields no command.
    void DebugMessage(std::int32_t wParam, std::int32_t lParam);
    void ButDebugStop2Click();     // "Стоп! (F2)"
    void ButAllCommands2Click();   // "Запустить на  самотёк (F6)"
    void ButNextWord1Click();      // "К следующей строке (F8)"
    void ButNextComFort1Click();   // "Внутрь слова (F7)"
    void ButSetCommand1Click();    // "Остановить здесь... (F4)": run as F6 does, and stop at the chosen line
    void ButStopPoint1Click();     // "Пометить (F5)": a mark on the chosen line, or none again
    void ButDebugTo1Click();       // "Дебагить до... (F4)": run to the chosen line or a marked one
    void ButInput2Click();         // "IN": inputs and interrupt requests
    void ButRAMSSClick();
    void ButStackDataSSClick();
    // The caption of ButTakt for a clock count at a processor clock in hertz.
    static std::string ClockCountText(std::int64_t count, std::int32_t clockHz);
    // ButTakt shows the counter: at once while stopped, at display rate while running.
    ui::widgets::PacedText ClockCaption{[this] { ShowClockCount(); }};
    void ShowClockCount();
    Debug* DebugThread = nullptr;         // the run thread; none while the debugger is closed
    CDebugReports* DebugReports = nullptr;  // how the thread reports to this window
    std::uint32_t DebugGeneration = 0;    // counts the preparations; a late report 0 of an
                                          // earlier run must not close a newer one
    void WireDebugger();                  // connects the debugger's buttons (constructor)
    void FreeDebugger();                  // stops it and unbinds the views (destructor)
    void ResumeDebugThread();             // a step button's run starts
    Q_INVOKABLE void ServeDebugReports(); // main thread: the reports that wait
    Q_INVOKABLE void DebugPosted(uint generation, int wParam, int lParam);  // a posted report
    void ServeDebugReportsFor(int timeoutMs);  // the same, waiting a while for one
    // The function keys of the debugger's buttons, as their hints name them (F2, F4 to F8,
    // F12): a key acts as its button while the debugger is prepared and the button shown.
    // True when the key was one of them and acted.
    bool DebugKey(int key);
    // A run that hides the step buttons until it stops: F6, and the runs to a chosen line.
    void StartRun(std::uint8_t mode);
    void ShowStepButtons(bool show);      // the seven buttons from ButAllCommands1 to ButInput1
    void RefreshDebugViews();             // the views that change while the program runs
    // The grid of a block's debugger view; nullptr for a block without one.
    ui::Grid* DebugGrid(blocks::EBlock block);
    bool DebugModelsQuiet() const;        // no clock can run now: no thread, or it is suspended
    // The listing row of the command at the address gets the marker "ЗДЕСЬ" and the selection.
    void MarkListingRow(std::uint32_t address);
    int DebugMarkedRow = 0;               // the listing row holding the marker; 0 none
    // The debugger page's source view: StringGridEditsD names the pages and selects the one
    // that holds the command about to run; imaged shows that page, as DebugPages holds it,
    // read-only with the command's line marked. Refreshed at
    // preparation (which names the pages anew) and at every stop, not at every clock.
    void ShowDebugSource(bool prepared = false);
    void ShowDebugPage(int page);         // that compiled page in the view, from its top
    void PaintDebugSource();              // imaged's own painting
    // The source view's own mouse, wheel and page list: they choose a line or a page to look
    // at, and never reach the editor's pages.
    void imagedMouseDown(ui::MouseButton button, int x, int y);
    void imagedWheel(int step);
    void StringGridEditsDSelectCell(int row);
    // The line chosen in the source view (its caret: the stop's line until another is clicked)
    // as a position of the compiled program; (0, 0) when no page is shown.
    Debug::SPosition ChosenLine() const;
    // The marker of a line (from 0) of the page shown: "ЗДЕСЬ" where the program stopped,
    // ">стоп<" on a marked line, ">ЗДЕСЬ" on both; "" on the others.
    std::string DebugMarker(int line) const;
    // New and Open: the debugger closed and its page emptied of the project that was.
    void ClearDebugger();
    int DebugSourcePage = -1;             // index into the compiled pages of the page shown; -1 none
    int DebugHerePage = -1;               // ... of the page of the command about to run; -1 none
    int DebugSourceLine = -1;             // the line of the command about to run; -1 none
    bool DebugSourceFollow = false;       // the next paint brings that line into view
    std::vector<CEdit> DebugPages;        // the pages as compiled; kept while the debugger is open
    CEdit DebugSource{nullptr, nullptr, nullptr};  // the copy that paints imaged
    ui::ScrollBar DebugSourceY{ui::ScrollKind::Vertical};  // its view position; no widget
    static constexpr ui::Color kDebugLineColor = ui::Rgb(255, 255, 160);
    static constexpr ui::Color kDebugMarkColor = ui::Rgb(255, 220, 220);
    static constexpr ui::Color kDebugChosenColor = ui::Rgb(128, 128, 128);

    // ---- project in memory ----
    CDocument Project;
    std::int64_t ClockCount = 0;  // 64 bits: 32 wrap after 43 s of a 50 MHz chip
    // Hz: the processor clock of the last F9's divider check, which the debugger's time is
    // reckoned at (0 without one). A check in the divider dialog leaves it alone.
    std::int32_t LinkedClock = 0;
    CCompiler Compiler;            // reads the RAM-cell grid, the pages and the project's tables
    CVhdl Vhdl;                    // writes MemoVhdl

    // ---- data halves of the controls ----
    ui::Grid StringGridEdits{tables::PageNames::kCols, 1, 0, 0};
    ui::PaintBox image;
    ui::ScrollBar ScrollBarX{ui::ScrollKind::Horizontal};
    ui::ScrollBar ScrollBarY{ui::ScrollKind::Vertical};
    ui::Lines EditError;
    ui::Lines MemoVhdl;
    ui::Grid string_grid_RAM{tables::Ram::kCols, 1, 0, 0};
    ui::Grid StringGridEditsD{tables::PageNames::kCols, 1, 0, 0};
    ui::PaintBox imaged;
    // The debugger's views, each of its view's columns.
    ui::Grid grid_debug_Text2{kRomListingCols, 1, 0, 0};
    ui::Grid grid_debug_RAM{kRamViewCols, 1, 0, 0};
    ui::Grid grid_debug_ports{CPortsView::kColCount, 1, 0, 0};
    ui::Grid grid_debug_irq{CIRQView::kColCount, 1, 0, 0};
    ui::Grid grid_debug_uarts{CUartsView::kColCount, 1, 0, 0};
    ui::Grid grid_debug_timers{CTimersView::kColCount, 1, 0, 0};
    ui::Grid grid_stack_data{CStackDataView::kColCount, 1, 0, 0};
    ui::Grid grid_stack_return{CStackReturnView::kColCount, 1, 0, 0};

    // ---- menus ----
    QMenu* FileMenu;
    QMenu* RunMenu;
    QMenu* ParamMenu;
    QMenu* HelpMenu;
    QAction* FileNewItem;
    QAction* FileOpenItem;
    QAction* FileSaveItem;
    QAction* FileSaveAsItem;
    QAction* FilePrintItem;
    QAction* FileExitItem;
    QAction* CompileLinkerItem;
    QAction* ProcessorItem;
    QAction* DivItem;
    QAction* PortsItem;
    QAction* PeripheryItem;
    QAction* SoprochItem;
    QAction* ModulsItem;
    QAction* HelpMainItem;
    QAction* HelpHowToUseItem;
    QAction* HelpContentsItem;
    QAction* HelpSearchItem;
    QAction* HelpNextItem;
    QAction* HelpAboutItem;

    // ---- tool bar ----
    QToolBar* ToolBar1;
    ui::widgets::BitButton* ButNew;
    ui::widgets::BitButton* ButLoad;
    ui::widgets::BitButton* ButSave;
    ui::widgets::BitButton* ButPrint;
    ui::widgets::BitButton* ButRun;

    // ---- left page control: "FORTH", "Отлаживаем", "Просматриваем", "VHDL" ----
    QTabWidget* PageControlLeft;
    QWidget* TabForth;
    QWidget* TabDebug;
    QWidget* TabView;
    QWidget* TabVhdl;
    ui::widgets::GridView* StringGridEditsView;
    QPushButton* ButAddPage;
    QPushButton* BuSubPage;
    ui::widgets::Panel* Panel13;
    ui::widgets::PaintBoxView* imageView;
    ui::widgets::ScrollBarView* ScrollBarXView;
    ui::widgets::ScrollBarView* ScrollBarYView;
    QLabel* PanelPosText;
    QSplitter* Splitter1;
    ui::widgets::MemoView* EditErrorView;
    ui::widgets::LinesView* MemoVhdlView;  // draws the lines of MemoVhdl it shows
    ui::widgets::Timer* Timer1;

    // debugger page
    ui::widgets::BitButton* ButDebugStop1;
    ui::widgets::BitButton* ButAllCommands1;
    ui::widgets::BitButton* ButNextWord1;
    ui::widgets::BitButton* ButNextComFort1;
    ui::widgets::BitButton* ButSetCommand1;
    ui::widgets::BitButton* ButStopPoint1;
    ui::widgets::BitButton* ButDebugTo1;
    ui::widgets::BitButton* ButInput1;
    QPushButton* ButTakt;
    ui::widgets::GridView* StringGridEditsDView;
    ui::widgets::PaintBoxView* imagedView;
    ui::widgets::GridView* grid_debug_Text2View;

    // ---- right page control: "Инициализа", "ОЗУ / Переферия" ----
    QTabWidget* PageControlRight;
    QWidget* TabInit;
    QWidget* TabPeriph;
    QLabel* LabelRAM;
    ui::widgets::BitButton* ButAddRAM;
    ui::widgets::BitButton* ButSubRAM;
    ui::widgets::GridView* string_grid_RAMView;
    QTabWidget* PageControlPeriph;
    QPushButton* ButRAMSS;
    QPushButton* ButStackDataSS;
    ui::widgets::GridView* grid_debug_RAMView;
    ui::widgets::GridView* grid_debug_portsView;
    ui::widgets::GridView* grid_debug_irqView;
    ui::widgets::GridView* grid_debug_uartsView;
    ui::widgets::GridView* grid_debug_timersView;
    ui::widgets::GridView* grid_stack_dataView;
    ui::widgets::GridView* grid_stack_returnView;

protected:
    void closeEvent(QCloseEvent* e) override;

public:
    // Key preview: FormKeyDown / FormKeyPress / FormKeyUp see the window's keys first.
    bool PreviewKey(QKeyEvent* e) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildLayout();
    void WriteCaptionRows();
    void RenumberRAM();
    bool removingRAM_ = false;
};

extern TMainForm* MainForm;
