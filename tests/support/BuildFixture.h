#pragma once
// Compiles and links small programs as the compile command does: the declaration grids that
// the dialogs hold, a compiler reading them, and one message pane that the compiler and the
// Linker write into. Texts go in and come out in UTF-8, so that the cases read as the user
// sees them. No test framework here: the benchmarks build their programs with it too.
//
// Making one changes no model but the Linker's pane: a benchmark makes one beside a program it
// has built. A caller that wants the models' start state calls ResetModels.
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/Ccompiler.h"
#include "compiler/Clinker.h"
#include "system/Cvhdl.h"
#include "base/Coptions.h"
#include "base/Tables.h"
#include "support/PageText.h"
#include "support/ResetModels.h"
#include "support/Text.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

namespace tvrtest {

class BuildFixture {
public:
    BuildFixture() { Connect(); }
    // The Linker must not write into a pane that is gone.
    ~BuildFixture() { Linker.SetErrorOutput(nullptr); }
    BuildFixture(const BuildFixture&) = delete;
    BuildFixture& operator=(const BuildFixture&) = delete;

    // The compiler reads these grids and writes into the pane, and so does the Linker. Done
    // when made; ResetModels takes the pane from the Linker, and every link gives it back, so
    // that of several helpers the one linking gets the report.
    void Connect() {
        compiler.SetErrorOutput(&messages);
        compiler.SetGrids(Grids());
        Linker.SetErrorOutput(&messages);
    }
    // The declaration grids below, as the compile takes them.
    tables::SGrids Grids() {
        return {.ports = &ports, .uarts = &uarts, .timers = &timers, .ram = &ram, .delits = &delits};
    }

    // ---- Grid rows (UTF-8 cells) ------------------------------------------------------------

    // Appends a row; the cells from column 0.
    static void Row(ui::Grid& g, const std::vector<std::string>& cellsUtf8) {
        const int r = g.RowCount();
        g.SetRowCount(r + 1);
        for (std::size_t c = 0; c < cellsUtf8.size(); ++c) g.SetCell(static_cast<int>(c), r, Cp(cellsUtf8[c]));
    }
    // The grid holds these rows below its caption row and nothing else; the cells from
    // column firstCol.
    static void SetRows(ui::Grid& g, const std::vector<std::vector<std::string>>& rowsUtf8, int firstCol = 0) {
        g.SetRowCount(1);
        g.SetRowCount(static_cast<int>(rowsUtf8.size()) + 1);
        for (std::size_t r = 0; r < rowsUtf8.size(); ++r)
            for (std::size_t c = 0; c < rowsUtf8[r].size(); ++c)
                g.SetCell(static_cast<int>(c) + firstCol, static_cast<int>(r) + 1, Cp(rowsUtf8[r][c]));
    }
    // Every declaration grid back to its caption row.
    void ClearRows() {
        const tables::SGrids grids = Grids();
        for (std::size_t t = 0; t < tables::kTableCount; ++t)
            if (ui::Grid* g = grids[static_cast<tables::ETable>(t)]) g->SetRowCount(1);
    }
    // A RAM row: name, cell count, "variable" or "const", values (the row number left empty).
    void RamCell(const std::string& name, const std::string& count, const std::string& type,
                 const std::string& values) {
        Row(ram, {"", name, count, type, values});
    }
    // A ports row: name, width, input, interrupt, priority, output, output strobe.
    void Port(const std::string& name, const std::string& width, bool in, const std::string& irq,
              const std::string& priority, bool out, bool strobe) {
        Row(ports, {name, width, in ? "+" : "", irq, priority, out ? "+" : "", strobe ? "+" : ""});
    }

    // ---- Compile, link, VHDL ----------------------------------------------------------------

    // A page as the editor gives it: every line's 200 characters followed by a line feed.
    static std::string Page(const std::vector<std::string>& linesUtf8) { return PageTextUtf8(linesUtf8); }

    // Empties the pane and compiles the pages (the first is page 1).
    bool Compile(const std::vector<std::vector<std::string>>& pagesUtf8) {
        std::vector<std::string> texts;
        texts.reserve(pagesUtf8.size());
        for (const auto& p : pagesUtf8) texts.push_back(Page(p));
        messages.Clear();
        return compiler.Compile(texts);
    }
    bool CompileLines(const std::vector<std::string>& linesUtf8) { return Compile({linesUtf8}); }
    // Links what the last compile left; the pane keeps what it holds.
    bool Link(const COptions& options) {
        Linker.SetErrorOutput(&messages);
        return Linker.Link(options);
    }
    // The options become the processor's (the compile reads them too), then one page is
    // compiled and, when that succeeded, linked; the pane holds the messages of both.
    bool Build(const std::vector<std::string>& linesUtf8, const COptions& options) {
        Options = options;
        return CompileLines(linesUtf8) && Link(Options);
    }

    std::vector<std::string> MessageLines() const {
        std::vector<std::string> m;
        for (const std::string& l : messages.All()) m.push_back(U8(l));
        return m;
    }
    // Every line followed by a line feed.
    std::string MessageText() const {
        std::string m;
        for (const std::string& l : messages.All()) m += U8(l) + "\n";
        return m;
    }

    // The whole processor's text into memo, and returned with every line followed by a line
    // feed (CP1251).
    std::string Generate(const std::string& entity = "tvr_cpu") {
        CVhdl vhdl;
        vhdl.Generate(entity, memo);
        std::string text;
        for (std::string_view l : memo) {
            text += l;
            text += '\n';
        }
        return text;
    }

    ui::Lines messages;
    ui::Lines memo;
    ui::Grid ram{tables::Ram::kCols, 1};
    ui::Grid ports{tables::Ports::kCols, 1};
    ui::Grid uarts{tables::Uarts::kCols, 1};
    ui::Grid timers{tables::Timers::kCols, 1};
    ui::Grid delits{tables::Delits::kCols, 1};
    CCompiler compiler;
};

}  // namespace tvrtest
