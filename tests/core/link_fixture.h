#pragma once
// Compiles and links small programs from source, as the compile command does, and reads back
// the message pane in UTF-8 so that the cases read as the user sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/Ccompiler.h"
#include "compiler/Clinker.h"
#include "coprocessors/Cfilter.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "shell/Coptions.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"
#include "support/PageText.h"
#include "support/Text.h"

namespace tvrtest {


class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Options = COptions(0, 0, 8, 8, 8);
        Div.Clear();
        Filters.Clear();
        compiler.SetErrorOutput(&out);
        compiler.SetRamGrid(&ram);
        compiler.SetPortsGrid(&ports);
        compiler.SetUartGrid(&uarts);
        compiler.SetTimersGrid(&timers);
        compiler.SetDelitGrid(&delits);
        Linker.SetErrorOutput(&out);
    }
    void TearDown() override { Linker.SetErrorOutput(nullptr); }

    static void Row(ui::Grid& g, const std::vector<std::string>& cellsUtf8) {
        const int r = g.RowCount();
        g.SetRowCount(r + 1);
        for (std::size_t c = 0; c < cellsUtf8.size(); ++c) g.SetCell(static_cast<int>(c), r, Cp(cellsUtf8[c]));
    }
    // A RAM row: name, cell count, "variable" or "const", values.
    void RamCell(const std::string& name, const std::string& count, const std::string& type,
                 const std::string& values) {
        Row(ram, {"", name, count, type, values});
    }
    // A ports row: name, width, input, interrupt, priority, output, output strobe.
    void Port(const std::string& name, bool in, bool outReg, const std::string& irq = "",
              const std::string& priority = "") {
        Row(ports, {name, "8", in ? "+" : "", irq, priority, outReg ? "+" : "", ""});
    }

    static std::string Page(const std::vector<std::string>& linesUtf8) { return tvrtest::PageTextUtf8(linesUtf8); }

    // Compile, then link when the compile succeeded; the result of the link.
    bool Build(const std::vector<std::string>& lines) {
        out.Clear();
        compiled = compiler.Compile({Page(lines)});
        if (!compiled) {
            std::string all;
            for (const std::string& l : Messages()) all += l + "\n";
            ADD_FAILURE() << "compile failed:\n" << all;
            return false;
        }
        out.Clear();  // only the linker's lines from here on
        return Linker.Link(Options);
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> m;
        for (const std::string& l : out.All()) m.push_back(U8(l));
        return m;
    }

    ui::Lines out;
    ui::Grid ram{tables::Ram::kCols, 1};
    ui::Grid ports{tables::Ports::kCols, 1};
    ui::Grid uarts{tables::Uarts::kCols, 1};
    ui::Grid timers{tables::Timers::kCols, 1};
    ui::Grid delits{tables::Delits::kCols, 1};
    CCompiler compiler;
    bool compiled = false;
};

}  // namespace tvrtest
