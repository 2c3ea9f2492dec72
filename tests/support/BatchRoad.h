#pragma once
// The compile-and-link build of a project without windows, as the headless driver and the
// end-to-end benchmark run it: the grids filled as the dialogs hold the project's tables, the
// divider check on the project's clock, then compile, link, VHDL and listing.
#include <cstdint>
#include <string>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "core/Crom.h"
#include "core/CromListing.h"
#include "system/Cvhdl.h"
#include "peripherals/Cdiv.h"
#include "shell/Cbuild.h"
#include "shell/Coptions.h"
#include "shell/Cproject.h"
#include "shell/Tables.h"
#include "support/BuildFixture.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

namespace tvrtest {

class BatchRoad : public BuildFixture {
public:
    BatchRoad() {
        build.compiler = &compiler;
        build.vhdl = &generator;
        build.pane = &pane;
        build.memo = &vhdl;
        build.listing = &listing;
        build.grids = Grids();
        build.grids.div = &dividers;  // the check writes it, the compile reads what it refused
        build.checkDividers = [this] {
            std::int32_t clockHz = 0;
            return Div.CheckGrid(dividers, clock, &clockHz);
        };
    }
    // The listing grid is destroyed with this object: the ROM stops showing in it first.
    ~BatchRoad() { Rom.ShowInGrid(nullptr); }

    // Takes over the project's options, filters and tables, and runs the whole build on its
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
        Connect();
        return RunBuild(build, PageTexts(project), entityName);
    }

    static std::vector<std::string> PageTexts(const CProject& project) {
        std::vector<std::string> pages;
        pages.reserve(project.pages.size());
        for (const CEdit& page : project.pages) pages.push_back(page.GetText());
        return pages;
    }

    ui::Lines& pane = messages;
    ui::Lines& vhdl = memo;
    ui::Grid dividers{tables::Div::kCols, 1};
    ui::Grid listing{kRomListingCols, 1};
    CVhdl generator;
    SBuild build;
    std::string clock;
};

}  // namespace tvrtest
