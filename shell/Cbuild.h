#pragma once
// The compile-and-link command (F9), without windows: clear the message pane and the
// VHDL memo, close the debugger, hand the project's tables to the compiler, check the dividers,
// compile, link, prepare the debugger, write the VHDL, show the ROM listing, with the fixed
// messages in between. The main window's F9 and the headless driver both run it; what only
// the window has (the debugger's run thread, the divider dialog) comes in as steps.
#include <functional>
#include <string>
#include <vector>

#include "base/Tables.h"
#include "ui/Grid.h"

class CCompiler;
struct SProjectTables;
class CVhdl;
namespace ui {
class Lines;
}  // namespace ui

// Where the build ended.
enum class EBuildResult {
    NoClock,        // the divider check found no processor clock: nothing was compiled
    CompileErrors,  // "\nАшыбки успешно найдены!" closes the messages
    LinkErrors,     // "\nЕсть ашыбкы..." closes the messages
    Linked,         // debugger prepared, VHDL written, listing shown
    NoMemory,       // memory ran out: what the build made is freed, kBuildOutOfMemory closes the messages
};

// The message of a build that ran out of memory (CP1251).
extern const char* const kBuildOutOfMemory;

struct SBuild {
    CCompiler* compiler = nullptr;  // its message output is set by its owner
    CVhdl* vhdl = nullptr;
    ui::Lines* pane = nullptr;      // the message pane, which the linker writes into too
    ui::Lines* memo = nullptr;      // the VHDL page
    ui::Grid* listing = nullptr;    // the ROM listing view; none leaves the ROM's binding alone

    // The grids the compile reads the tables from, as they stand (null declares nothing).
    tables::SGrids grids;

    // Step hooks. Left empty, each does what a program without a debugger needs: the stop
    // resets the control unit, the start resets it and locates ROM address 0, and the divider
    // check is passed (the caller has run it).
    std::function<void()> stopDebugging;
    std::function<bool()> checkDividers;  // false: no processor clock, the build ends
    std::function<void()> startDebugging;
};

// The grids a build reads the project's tables from, each filled from its table below the
// caption row: a build compiles what the project holds, never what a dialog shows of it.
class CBuildGrids {
public:
    // From the project's tables the compile reads; a table that `shown` gives a grid (the main
    // window's RAM cells and page list) is read there as it stands.
    void Fill(const SProjectTables& project, const tables::SGrids& shown = {});
    const tables::SGrids& Grids() const { return grids_; }
    // The divider check's grid: it writes its results there, not into the project.
    ui::Grid& Dividers() { return div_; }

private:
#define TVR_BUILD_GRID(record, grid, member) ui::Grid grid##_{tables::record::kSpec.cols, 1};
    TVR_TABLES(TVR_BUILD_GRID)
#undef TVR_BUILD_GRID
    tables::SGrids grids_;
};

// Runs the build. pages: the editor's text of each page, in page order, given up to the build,
// which frees them once compiled (a big project's text is not kept through link, VHDL and
// listing). entityName: the project file's name without directory and extension (CP1251,
// filepath::WithoutExtension), "Без имени" for the untitled project; the entity takes
// vhdl::EntityName of it, and the pane says so when the two differ.
// Memory running out during the build ends it with NoMemory, no exception: the VHDL page is
// emptied, the half-built program freed and the debugger closed; the project (pages, tables,
// filters) the build only reads, but for the divider check's columns and the filters' test
// runs, which every F9 rewrites.
EBuildResult RunBuild(const SBuild& build, std::vector<std::string> pages, const std::string& entityName);
