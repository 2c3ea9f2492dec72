#include "shell/Cbuild.h"

#include <new>
#include <utility>

#include "compiler/Ccompiler.h"
#include "compiler/Clinker.h"
#include "core/Crom.h"
#include "system/Cvhdl.h"
#include "core/VhdlNames.h"
#include "core/Cyy.h"
#include "base/Coptions.h"
#include "shell/Cproject.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

const char* const kBuildOutOfMemory = "Не хватает памяти для компиляции и линковки: команда прервана, проект остался как был."_cp;

namespace {

EBuildResult Road(const SBuild& b, std::vector<std::string> pages, const std::string& entityName) {
    ui::Lines& pane = *b.pane;
    pane.Clear();
    b.memo->Clear();

    // The run thread ends before any model is rebuilt.
    if (b.stopDebugging)
        b.stopDebugging();
    else
        Yy.Reset();

    b.compiler->SetGrids(b.grids);

    if (b.checkDividers && !b.checkDividers()) return EBuildResult::NoClock;

    const bool compiled = b.compiler->Compile(pages);
    std::vector<std::string>().swap(pages);
    if (!compiled) {
        pane.Add("\nАшыбки успешно найдены!"_cpv);
        return EBuildResult::CompileErrors;
    }
    pane.Add("\nКомпиляция выполнить ok\n"_cpv);
    if (!Linker.Link(Options)) {
        pane.Add("\nЕсть ашыбкы..."_cpv);
        return EBuildResult::LinkErrors;
    }
    pane.Add("\nЛинковка свершиться ok"_cpv);
    if (b.startDebugging) {
        b.startDebugging();
    } else {
        Yy.Reset();
        Rom.LocateAddress(0);
    }
    // A file name VHDL cannot take as it stands would make a design no tool analyses.
    const std::string entity = vhdl::EntityName(entityName);
    b.vhdl->Generate(entity, *b.memo);
    if (entity != entityName) {
        const std::string clash = vhdl::ClashText(entityName);
        pane.Add("\nИмя проекта '"_cp + entityName + "' не годится для VHDL: сущность названа '"_cp + entity + "'" +
                 (clash.empty() ? std::string() : ", так как "_cp + clash));
    }
    pane.Add("\nОтладка ждёт умелого руководства..."_cpv);
    if (b.listing) Rom.ShowInGrid(b.listing);
    return EBuildResult::Linked;
}

}  // namespace

namespace {
// The tables the compile declares from; the page list and the names of the filters and of the
// modules it never reads, and copying them would only cost memory (a row per page).
constexpr bool BuildReads(tables::ETable t) {
    return t != tables::ETable::kPageNames && t != tables::ETable::kFilters && t != tables::ETable::kModuls;
}
}  // namespace

void CBuildGrids::Fill(const SProjectTables& project, const tables::SGrids& shown) {
#define TVR_BUILD_FILL(record, grid, member)                   \
    if (shown.grid) {                                          \
        grids_.grid = shown.grid;                              \
    } else if (BuildReads(tables::ETable::k##record)) {        \
        project.member.ToGrid(grid##_, true);                  \
        grids_.grid = &grid##_;                                \
    }
    TVR_TABLES(TVR_BUILD_FILL)
#undef TVR_BUILD_FILL
}

EBuildResult RunBuild(const SBuild& b, std::vector<std::string> pages, const std::string& entityName) {
    try {
        return Road(b, std::move(pages), entityName);
    } catch (const std::bad_alloc&) {
    }
    // Freeing the text first gives the steps below the memory they need; the run thread
    // ends before the models it reads are cleared.
    b.memo->Clear();
    if (b.stopDebugging)
        b.stopDebugging();
    else
        Yy.Reset();
    Linker.Clear();
    try {
        b.pane->Add(std::string("\n") + kBuildOutOfMemory);
    } catch (const std::bad_alloc&) {
        // The caller shows the message as well.
    }
    return EBuildResult::NoMemory;
}
