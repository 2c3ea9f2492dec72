#pragma once
// The compile-and-link road of a project without windows, as the headless driver and the
// end-to-end benchmark run it: the grids filled as the dialogs hold the project's tables, the
// divider check on the project's clock, then compile, link, VHDL and listing.
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/Ccompiler.h"
#include "compiler/Clinker.h"
#include "coprocessors/Cfilter.h"
#include "core/Cvhdl.h"
#include "peripherals/Cdiv.h"
#include "shell/Cbuild.h"
#include "shell/Coptions.h"
#include "shell/Cproject.h"
#include "shell/Tables.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

namespace tvrtest {

class BatchRoad {
public:
    BatchRoad() {
        compiler.SetErrorOutput(&pane);
        compiler.SetRamGrid(&ram);
        build.compiler = &compiler;
        build.vhdl = &generator;
        build.pane = &pane;
        build.memo = &vhdl;
        build.listing = &listing;
        build.portsGrid = &ports;
        build.uartGrid = &uarts;
        build.timersGrid = &timers;
        build.delitGrid = &delits;
        build.checkDividers = [this] {
            std::int32_t clockHz = 0;
            return Div.CheckGrid(dividers, clock, &clockHz);
        };
    }
    BatchRoad(const BatchRoad&) = delete;
    BatchRoad& operator=(const BatchRoad&) = delete;

    // Takes over the project's options, filters and tables, and runs the whole road on its
    // pages, the linker writing into the pane; entityName is CP1251.
    EBuildResult Run(const CProject& project, const std::string& entityName) {
        Options = project.options;
        Filters = project.filters;
        project.ramTable.ToGrid(ram, true);
        project.portsTable.ToGrid(ports, true);
        project.uartsTable.ToGrid(uarts, true);
        project.timersTable.ToGrid(timers, true);
        project.delitsTable.ToGrid(delits, true);
        project.divTable.ToGrid(dividers, true);
        clock = project.clock;
        Linker.SetErrorOutput(&pane);
        return RunBuild(build, PageTexts(project), entityName);
    }

    static std::vector<std::string> PageTexts(const CProject& project) {
        std::vector<std::string> pages;
        pages.reserve(project.pages.size());
        for (const CEdit& page : project.pages) pages.push_back(page.GetText());
        return pages;
    }

    ui::Lines pane, vhdl;
    ui::Grid ram{tables::Ram::kCols, 1}, ports{tables::Ports::kCols, 1}, uarts{tables::Uarts::kCols, 1},
        timers{tables::Timers::kCols, 1}, delits{tables::Delits::kCols, 1}, dividers{tables::Div::kCols, 1};
    ui::Grid listing{5, 1};
    CCompiler compiler;
    CVhdl generator;
    SBuild build;
    std::string clock;
};

}  // namespace tvrtest
