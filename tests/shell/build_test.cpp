// The compile-and-link build without windows: where it ends, the messages that close each end,
// and the order of its steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Crom.h"
#include "core/CromListing.h"
#include "system/Cvhdl.h"
#include "core/Cyy.h"
#include "shell/Cbuild.h"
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

TEST_F(BuildRoad, WithoutHooksTheHeadlessDebuggerStartsAtAddressZero) {
    b.stopDebugging = nullptr;
    b.checkDividers = nullptr;
    b.startDebugging = nullptr;
    ASSERT_EQ(RunBuild(b, {Page({": sq DUP * ;", "3 sq DROP"})}, "p"), EBuildResult::Linked);
    EXPECT_EQ(Yy.GetAddress(), 0u);
    EXPECT_TRUE(Yy.Step());  // the control unit runs the new program from its start
}

}  // namespace
