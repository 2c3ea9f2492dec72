#pragma once
// Shared set-up of the compiler tests: the grids the compile reads, the message pane, and
// helpers that take and give UTF-8 so that the cases read as the user sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/Ccompiler.h"
#include "compiler/Cdictionary.h"
#include "compiler/Clinker.h"
#include "coprocessors/Cdelit.h"
#include "coprocessors/Cfilter.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"
#include "shell/Coptions.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"
#include "support/PageText.h"
#include "support/Text.h"

namespace tvrtest {


// A page as the editor gives it: every line's 200 characters followed by a line feed.
inline std::string Page(const std::vector<std::string>& linesUtf8) { return tvrtest::PageTextUtf8(linesUtf8); }

class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Options = COptions(0, 0, 8, 8, 8);
        Div.Clear();
        Filters.Clear();
        Linker.SetErrorOutput(nullptr);
        compiler.SetErrorOutput(&out);
        compiler.SetRamGrid(&ram);
        compiler.SetPortsGrid(&ports);
        compiler.SetUartGrid(&uarts);
        compiler.SetTimersGrid(&timers);
        compiler.SetDelitGrid(&delits);
    }

    static void Row(ui::Grid& g, const std::vector<std::string>& cellsUtf8) {
        const int r = g.RowCount();
        g.SetRowCount(r + 1);
        for (std::size_t c = 0; c < cellsUtf8.size(); ++c) g.SetCell(static_cast<int>(c), r, Cp(cellsUtf8[c]));
    }

    bool Compile(const std::vector<std::vector<std::string>>& pages) {
        std::vector<std::string> texts;
        for (const auto& p : pages) texts.push_back(Page(p));
        out.Clear();
        return compiler.Compile(texts);
    }
    bool CompileLines(const std::vector<std::string>& lines) { return Compile({lines}); }

    std::vector<std::string> Messages() const {
        std::vector<std::string> m;
        for (const std::string& l : out.All()) m.push_back(U8(l));
        return m;
    }

    static std::string Tokens(const std::vector<CCommandString>& tokens) {
        std::string s;
        for (const CCommandString& t : tokens) {
            if (!s.empty()) s += ' ';
            s += U8(t.GetText());
        }
        return s;
    }
    static std::string MainTokens() { return Tokens(Linker.GetMainTokens()); }

    ui::Lines out;
    ui::Grid ram{tables::Ram::kCols, 1};
    ui::Grid ports{tables::Ports::kCols, 1};
    ui::Grid uarts{tables::Uarts::kCols, 1};
    ui::Grid timers{tables::Timers::kCols, 1};
    ui::Grid delits{tables::Delits::kCols, 1};
    CCompiler compiler;
};

}  // namespace tvrtest
