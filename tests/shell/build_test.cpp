// The compile-and-link build without windows: where it ends, the messages that close each end,
// and the order of its steps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "core/Crom.h"
#include "core/CromListing.h"
#include "system/Cvhdl.h"
#include "core/Cyy.h"
#include "peripherals/Cdiv.h"
#include "shell/Cbuild.h"
#include "base/Coptions.h"
#include "support/BuildFixture.h"
#include "support/ResetModels.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

namespace {

bool Has(const ui::Lines& lines, const std::string& text) {
    for (const auto& l : lines.All())
        if (l == text) return true;
    return false;
}

struct BuildRoad : ::testing::Test, tvrtest::BuildFixture {
    ui::Lines& pane = messages;
    CVhdl vhdl;
    ui::Grid listing{kRomListingCols, 1};
    std::vector<std::string> steps;  // the hooks in the order they ran
    bool clock = true;
    SBuild b;

    void SetUp() override {
        tvrtest::ResetModels();
        Connect();
        b.compiler = &compiler;
        b.vhdl = &vhdl;
        b.pane = &pane;
        b.memo = &memo;
        b.listing = &listing;
        b.grids = Grids();
        b.stopDebugging = [this] {
            // The message pane and the VHDL page are cleared before the debugger stops.
            steps.push_back(pane.Count() == 0 && memo.Count() == 0 ? "stop" : "stop before clear");
        };
        b.checkDividers = [this] {
            steps.push_back("check");
            return clock;
        };
        b.startDebugging = [this] {
            steps.push_back(Has(pane, "Линковка свершиться ok"_cp) && memo.Count() == 0 ? "start" : "start misplaced");
        };
        // What the previous command left.
        pane.Add("old message");
        memo.Add("old vhdl");
    }
    void TearDown() override { tvrtest::ResetModels(); }
};

TEST_F(BuildRoad, EachEndClosesWithItsMessage) {
    struct Case {
        const char* name;
        bool clock;
        std::vector<std::string> page;
        EBuildResult result;
        std::string last;  // UTF-8; empty: the pane stays empty
        std::vector<std::string> steps;
    } cases[] = {
        {"no clock", false, {"1 DROP"}, EBuildResult::NoClock, "", {"stop", "check"}},
        {"compile error", true, {"nosuchword"}, EBuildResult::CompileErrors, "Ашыбки успешно найдены!", {"stop", "check"}},
        {"empty top level", true, {": w DUP ;"}, EBuildResult::LinkErrors, "Есть ашыбкы...", {"stop", "check"}},
        {"linked", true, {": sq DUP * ;", "3 sq DROP"}, EBuildResult::Linked,
         "Отладка ждёт умелого руководства...", {"stop", "check", "start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        clock = c.clock;
        pane.Clear();
        pane.Add("old message");
        memo.Clear();
        memo.Add("old vhdl");
        EXPECT_EQ(RunBuild(b, {Page(c.page)}, "p"), c.result);
        EXPECT_EQ(steps, c.steps);
        if (c.last.empty()) {
            EXPECT_EQ(pane.Count(), 0);
        } else {
            ASSERT_GT(pane.Count(), 1);
            EXPECT_EQ(cp1251::ToUtf8(pane[pane.Count() - 1]), c.last);
            EXPECT_EQ(pane[pane.Count() - 2], "");  // each message follows an empty line
        }
        // The VHDL page holds text only after a link.
        EXPECT_EQ(memo.Count() > 0, c.result == EBuildResult::Linked);
    }
}

TEST_F(BuildRoad, LinkedRoadOrdersItsMessagesAndFillsVhdlAndListing) {
    ASSERT_EQ(RunBuild(b, {Page({"3 DROP"})}, "Без имени"_cp), EBuildResult::Linked);
    std::vector<std::string> fixed;
    for (const auto& l : pane.All()) {
        const std::string u = cp1251::ToUtf8(l);
        if (u == "Компиляция выполнить ok" || u == "Линковка свершиться ok" || u == "Отладка ждёт умелого руководства...")
            fixed.push_back(u);
    }
    EXPECT_EQ(fixed, (std::vector<std::string>{"Компиляция выполнить ok", "Линковка свершиться ok",
                                               "Отладка ждёт умелого руководства..."}));
    // VHDL takes no blank or Russian letter in a name: the entity is named in Latin letters.
    EXPECT_TRUE(Has(memo, "entity Bez_imeni is"));
    EXPECT_TRUE(Has(pane, "Имя проекта 'Без имени' не годится для VHDL: сущность названа 'Bez_imeni'"_cp));
    EXPECT_GT(listing.RowCount(), 1);
    EXPECT_EQ(listing.Cell(2, 1), "main");
}

TEST_F(BuildRoad, CompilesTheGridsItIsHanded) {
    // A port that is only in the ports grid handed to the build.
    ports.SetRowCount(2);
    const std::vector<std::string> row = {"led", "8", "", "", "", "+", ""};
    for (int c = 0; c < 7; ++c) ports.SetCell(c, 1, row[static_cast<std::size_t>(c)]);
    EXPECT_EQ(RunBuild(b, {Page({"1 led !"})}, "p"), EBuildResult::Linked);
    b.grids.ports = nullptr;
    EXPECT_EQ(RunBuild(b, {Page({"1 led !"})}, "p"), EBuildResult::CompileErrors);
}

// A name the VHDL text holds apart from the objects' (a reserved word, the core's signals,
// processes, architecture and loop labels, the interrupt-enable ports' signals, the "tv_"
// names, and the libraries, packages, types, literals and components the text takes from
// outside) is refused, or the entity renamed, saying what the name is, in any letter case.
// Every kind for an interrupt, of a port, a UART's either end and a timer; for the names whose
// identifiers carry a suffix or prefix (ports, UARTs, timers, filters, coprocessor dividers,
// frequency dividers) each kind one of their identifiers can reach; every outer kind and a
// reserved word for the entity.
TEST_F(BuildRoad, ANameThatClashesSaysWhatItClashesWith) {
    const std::string ci = " (VHDL не различает заглавные и строчные буквы)";
    const std::string uses = ", которым пользуется VHDL процессора";
    const std::string signal = "сигнал самого процессора", process = "процесс самого процессора";
    const std::string library = "библиотека, которой пользуется VHDL процессора";
    const std::string prefix = "с 'tv_' начинаются имена самого процессора";
    struct Case {
        const char* what;
        std::function<void()> rows;
        const char* stem;  // the project file's name, UTF-8
        std::string line;  // the pane's, UTF-8
    };
    auto timer = [this](const char* irq) { return [this, irq] { Row(timers, {"t", "8", "f", irq, "1"}); }; };
    auto irq = [](const char* where, const char* name, const std::string& why) {
        return "Обшибка в " + std::string(where) + ", строка 1 : Имя прерывания '" + name + "' не годится для VHDL: " +
               why;
    };
    auto named = [](const char* where, int row, const char* name, const std::string& why) {
        return "Обшибка в " + std::string(where) + ", строка " + std::to_string(row) + " : Имя '" + name +
               "' не годится для VHDL: " + why;
    };
    auto entity = [](const char* stem, const char* renamed, const std::string& why) {
        return "Имя проекта '" + std::string(stem) + "' не годится для VHDL: сущность названа '" + renamed + "'" + why;
    };
    const Case cases[] = {
        {"a port's interrupt: the inverted clock", [this] { Row(ports, {"p", "1", "есть", "Clk_Not", "1"}); }, "p",
         irq("портах", "Clk_Not", "'clk_not' - " + signal + ci)},
        {"a UART's receive interrupt: an interrupt-enable port's pin",
         [this] { Row(uarts, {"u", "8", "f", "есть", "irq_en_out", "1"}); }, "p",
         irq("UART", "irq_en_out", "'irq_en_out' - сигнал порта 'irq_en' самого процессора")},
        {"a UART's transmit interrupt: a literal", [this] { Row(uarts, {"u", "8", "f", "", "", "", "есть", "true", "1"}); },
         "p", irq("UART", "true", "'true' - предопределённое имя VHDL")},
        {"an interrupt: the work library", timer("work"), "p", irq("Таймер", "work", "'work' - " + library)},
        {"an interrupt: a library in capitals", timer("IEEE"), "p", irq("Таймер", "IEEE", "'ieee' - " + library + ci)},
        {"an interrupt: a package", timer("std_logic_1164"), "p",
         irq("Таймер", "std_logic_1164", "'std_logic_1164' - пакет" + uses)},
        {"an interrupt: a type", timer("integer"), "p", irq("Таймер", "integer", "'integer' - тип" + uses)},
        {"an interrupt: a block RAM", timer("RAMB16_S9_S9"), "p",
         irq("Таймер", "RAMB16_S9_S9", "'ramb16_s9_s9' - компонент блочной памяти" + uses + ci)},
        {"an interrupt: the wide block RAM", timer("ramb16bwer"), "p",
         irq("Таймер", "ramb16bwer", "'ramb16bwer' - компонент блочной памяти" + uses)},
        {"an interrupt: the architecture", timer("arch"), "p", irq("Таймер", "arch", "'arch' - архитектура самого процессора")},
        {"an interrupt: a process", timer("p_commands"), "p", irq("Таймер", "p_commands", "'p_commands' - " + process)},
        {"an interrupt: a loop label", timer("loop_rs_ce"), "p",
         irq("Таймер", "loop_rs_ce", "'loop_rs_ce' - метка цикла самого процессора")},
        {"an interrupt: the reset pin", timer("rst"), "p", irq("Таймер", "rst", "'rst' - " + signal)},
        {"an interrupt: the low enable port's input", timer("irq_en_low_in"), "p",
         irq("Таймер", "irq_en_low_in", "'irq_en_low_in' - сигнал порта 'irq_en_low' самого процессора")},
        {"an interrupt: a reserved word", timer("begin"), "p", irq("Таймер", "begin", "'begin' - служебное слово VHDL")},
        {"an interrupt: the core's prefix", timer("tv_ram"), "p", irq("Таймер", "tv_ram", prefix)},
        {"an interrupt: the core's prefix in capitals", timer("TV_ram"), "p", irq("Таймер", "TV_ram", prefix + ci)},
        {"a port of the core's prefix", [this] { Row(ports, {"tv_led", "1", "есть"}); }, "p",
         named("портах", 1, "tv_led", prefix)},
        {"a UART of the core's prefix", [this] { Row(uarts, {"Tv_u", "8", "f", "есть"}); }, "p",
         named("UART", 1, "Tv_u", prefix + ci)},
        {"a timer of the core's prefix", [this] { Row(timers, {"tv_t", "8", "f", "IRQ_tv_t", "1"}); }, "p",
         named("Таймер", 1, "tv_t", prefix)},
        {"a filter of the core's prefix",
         [] {
             SFilter f;
             f.SetName("tv_flt");
             f.SetFreq("f");
             Filters.Insert(0, f);
         },
         "p", named("Сопроцессор", 0, "tv_flt", prefix)},
        {"a coprocessor divider of the core's prefix", [this] { Row(delits, {"tv_d"}); }, "p",
         named("Сопроцессор", 1, "tv_d", prefix)},
        {"a coprocessor divider's process: the reset's", [this] { Row(delits, {"r"}); }, "p",
         named("Сопроцессор", 1, "r", "в VHDL это 'p_rst', а 'p_rst' - " + process)},
        {"a coprocessor divider's process in capitals", [this] { Row(delits, {"R"}); }, "p",
         named("Сопроцессор", 1, "R", "в VHDL это 'p_Rst', а 'p_rst' - " + process + ci)},
        {"a frequency divider's pin: the inverted clock", [] { Div.Add("not", 5, true, 2); }, "p",
         named("Делитель частоты", 2, "not", "в VHDL это 'clk_not', а 'clk_not' - " + signal)},
        {"a frequency divider's pin in capitals", [] { Div.Add("NOT", 5, true, 2); }, "p",
         named("Делитель частоты", 2, "NOT", "в VHDL это 'clk_NOT', а 'clk_not' - " + signal + ci)},
        {"the entity: a reserved word", [] {}, "process",
         entity("process", "process_top", ", так как 'process' - служебное слово VHDL")},
        {"the entity: the work library", [] {}, "Work", entity("Work", "Work_top", ", так как 'work' - " + library + ci)},
        {"the entity: a package", [] {}, "vcomponents",
         entity("vcomponents", "vcomponents_top", ", так как 'vcomponents' - пакет" + uses)},
        {"the entity: a type", [] {}, "std_logic_vector",
         entity("std_logic_vector", "std_logic_vector_top", ", так как 'std_logic_vector' - тип" + uses)},
        {"the entity: a literal", [] {}, "false",
         entity("false", "false_top", ", так как 'false' - предопределённое имя VHDL")},
        {"the entity: a block RAM", [] {}, "RAMB4_S8_S8",
         entity("RAMB4_S8_S8", "RAMB4_S8_S8_top", ", так как 'ramb4_s8_s8' - компонент блочной памяти" + uses + ci)},
        // A name of other characters clashes with nothing: the rename is all there is to say.
        {"the entity: Russian letters", [] {}, "Без имени", entity("Без имени", "Bez_imeni", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRows();
        Div.Clear();
        Div.Add("f", 10, false);
        Filters.Clear();
        Options = COptions({{COptions::kSign, 1}, {COptions::kDataWidth, 8}});  // filters need a signed processor
        c.rows();
        pane.Clear();
        const EBuildResult result = RunBuild(b, {Page({"1 DROP"})}, tvrtest::Cp(c.stem));
        std::vector<std::string> lines;  // the lines that name something
        for (const auto& l : pane.All())
            if (l.find("Имя "_cp) != std::string::npos) lines.push_back(cp1251::ToUtf8(l));
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
        EXPECT_EQ(result, c.line.rfind("Имя проекта", 0) == 0 ? EBuildResult::Linked : EBuildResult::CompileErrors);
    }
    Filters.Clear();
}

TEST_F(BuildRoad, WithoutHooksTheHeadlessDebuggerStartsAtAddressZero) {
    b.stopDebugging = nullptr;
    b.checkDividers = nullptr;
    b.startDebugging = nullptr;
    ASSERT_EQ(RunBuild(b, {Page({": sq DUP * ;", "3 sq DROP"})}, "p"), EBuildResult::Linked);
    EXPECT_EQ(Yy.GetAddress(), 0u);
    EXPECT_TRUE(Yy.Step());  // the control unit runs the new program from its start
}

}  // namespace
