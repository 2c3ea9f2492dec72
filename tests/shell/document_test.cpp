// The project in memory without windows: New, Open, Save and Save as, the saved state and the
// question before unsaved work is dropped, on plain grids in place of the window's and the
// dialogs'.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "shell/Cdocument.h"
#include "shell/Cmoduls.h"
#include "base/Tables.h"
#include "support/ProjectBuilder.h"
#include "support/ResetModels.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/MessageBox.h"
#include "ui/PaintBox.h"
#include "ui/ScrollBar.h"

namespace {

namespace fs = std::filesystem;

// The window's and the dialogs' grids, with their caption rows.
struct Window {
    ui::PaintBox box;
    ui::ScrollBar barX{ui::ScrollKind::Horizontal};
    ui::ScrollBar barY{ui::ScrollKind::Vertical};
    ui::Grid ram{tables::Ram::kCols, 1, 0, 0};
    ui::Grid pageList{tables::PageNames::kCols, 1, 0, 0};
    ui::Grid div{tables::Div::kCols, 1, 0, 0};
    ui::Grid ports{tables::Ports::kCols, 1, 0, 0};
    ui::Grid moduls{tables::Moduls::kCols, 1, 0, 0};
    SDocumentViews Views() {
        SDocumentViews v;
        v.box = &box;
        v.barX = &barX;
        v.barY = &barY;
        v.grids = {.div = &div, .ports = &ports, .ram = &ram, .pageNames = &pageList, .moduls = &moduls};
        return v;
    }
};

struct Document : ::testing::Test {
    Window w;
    CDocument doc;
    std::vector<bool> savedEvents;
    int replacing = 0;
    int renamed = 0;
    fs::path dir;

    void SetUp() override {
        tvrtest::ResetModels();
        doc.views = w.Views();
        doc.OnSavedChanged = [this](bool s) { savedEvents.push_back(s); };
        doc.OnReplacing = [this] { ++replacing; };
        doc.OnFileNameChanged = [this] { ++renamed; };
        dir = tvrtest::FreshTempDir("tvr-document");
    }
    void TearDown() override {
        tvrtest::ResetModels();
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return cp1251::FromUtf8Lossy((dir / name).string()); }
    std::string Line0(std::size_t page) const { return doc.pages[page].GetText().substr(0, 8); }

    // A project with something in every place the document reaches.
    void Fill() {
        Options = COptions({{COptions::kChip, 1},
                            {COptions::kSign, 1},
                            {COptions::kDataWidth, 12},
                            {COptions::kDataStackDepth, 16},
                            {COptions::kReturnStackDepth, 20}});
        doc.clock = "50000000";
        w.ram.SetRowCount(2);
        for (int c = 0; c < 5; ++c) w.ram.SetCell(c, 1, std::vector<std::string>{"1", "x", "1", "variable", "0"}[c]);
        doc.portsTable.AddRow({"led", "8", "", "", "", "+", ""});
        doc.pages = {tvrtest::MakePage("x @ DROP"), tvrtest::MakePage(": w ;")};
        w.pageList.SetRowCount(2);
        w.pageList.SetCell(0, 0, "main");
        w.pageList.SetCell(0, 1, "words");
        doc.spare = 7;
        SModul m;
        m.name = CString("lcd");
        Moduls.Insert(0, m);
        doc.modulsTable.AddRow({"lcd"});
        doc.SetSaved(false);
    }
};

}  // namespace

TEST_F(Document, SaveAsNewOpenGiveBackTheProject) {
    EXPECT_TRUE(doc.IsUntitled());
    EXPECT_EQ(doc.Caption(), "Товрейн - Без имени"_cp);
    Fill();
    std::string error;
    ASSERT_TRUE(doc.SaveAs(Path("proj.txt"), error)) << error;
    EXPECT_TRUE(fs::exists(dir / "proj.tvr"));
    EXPECT_FALSE(fs::exists(dir / "proj.txt"));
    EXPECT_EQ(doc.fileName, Path("proj.tvr"));
    EXPECT_EQ(doc.Caption(), "Товрейн - proj"_cp);
    EXPECT_TRUE(doc.IsSaved());
    EXPECT_EQ(savedEvents.back(), true);
    EXPECT_EQ(doc.pages.size(), 2u);  // lent to the write and given back

    doc.New();
    EXPECT_EQ(replacing, 1);
    EXPECT_TRUE(doc.IsUntitled());
    EXPECT_TRUE(doc.IsSaved());
    EXPECT_EQ(Options.GetDataWidth(), 8);
    EXPECT_EQ(doc.clock, "50000000");  // the clock stays
    EXPECT_EQ(doc.spare, 7);         // and so does the spare byte
    EXPECT_EQ(w.ram.RowCount(), 1);
    EXPECT_EQ(w.ports.RowCount(), 1);  // the next compile sees no ports
    EXPECT_EQ(w.moduls.RowCount(), 1);
    EXPECT_EQ(doc.portsTable.GetRowCount(), 0);
    EXPECT_EQ(Moduls.Count(), 0);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0].Box(), &w.box);
    EXPECT_EQ(w.pageList.RowCount(), 1);
    EXPECT_EQ(w.pageList.Cell(0, 0), "");

    doc.clock.clear();
    doc.spare = 0;
    ASSERT_TRUE(doc.Open(Path("proj.tvr"), error)) << error;
    EXPECT_EQ(replacing, 2);
    EXPECT_EQ(doc.fileName, Path("proj.tvr"));
    EXPECT_TRUE(doc.IsSaved());
    EXPECT_EQ(Options.GetReturnStackDepth(), 20);
    EXPECT_EQ(doc.clock, "50000000");
    EXPECT_EQ(w.ram.Cell(tables::Ram::kName, 1), "x");
    EXPECT_EQ(w.ports.Cell(tables::Ports::kName, 1), "led");
    EXPECT_EQ(w.moduls.Cell(tables::Moduls::kName, 1), "lcd");
    EXPECT_EQ(Moduls.Count(), 1);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(Line0(0), "x @ DROP");
    EXPECT_EQ(doc.pages[1].Box(), &w.box);
    EXPECT_EQ(w.pageList.Cell(0, 1), "words");
    EXPECT_EQ(doc.spare, 7);
    EXPECT_EQ(renamed, 3);
}

TEST_F(Document, FailuresChangeNothing) {
    Fill();
    doc.fileName = Path("mine.tvr");
    std::string error;

    // Open: a missing file and a damaged one.
    {
        std::ofstream(dir / "short.tvr", std::ios::binary) << "0123456789";
    }
    for (const char* name : {"missing.tvr", "short.tvr"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(doc.Open(Path(name), error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(replacing, 0);
        EXPECT_EQ(doc.fileName, Path("mine.tvr"));
        EXPECT_FALSE(doc.IsSaved());
        EXPECT_EQ(Line0(0), "x @ DROP");
        EXPECT_EQ(w.ports.RowCount(), 1);  // the grids were not touched
    }

    // Save as into a folder that is not there: the old name stays and so does the question.
    EXPECT_FALSE(doc.SaveAs(Path("no-such-dir/other"), error));
    EXPECT_EQ(error.substr(0, error.find('\n')), "Не могу сохранить информацию."_cp);
    EXPECT_EQ(doc.fileName, Path("mine.tvr"));
    EXPECT_EQ(doc.Caption(), "Товрейн - mine"_cp);
    EXPECT_EQ(renamed, 0);
    EXPECT_FALSE(doc.IsSaved());
    EXPECT_EQ(doc.pages.size(), 2u);
}

TEST_F(Document, AFileOpenedUnderAnUpperCaseExtensionIsSavedUnderItsOwnName) {
    Fill();
    std::string error;
    ASSERT_TRUE(doc.SaveAs(Path("PB.TVR"), error)) << error;
    EXPECT_EQ(doc.fileName, Path("PB.TVR"));
    doc.New();
    ASSERT_TRUE(doc.Open(Path("PB.TVR"), error)) << error;
    EXPECT_EQ(doc.fileName, Path("PB.TVR"));
    doc.pages[0] = tvrtest::MakePage("edited");
    ASSERT_EQ(doc.Save(error), CDocument::EResult::kDone) << error;
    EXPECT_FALSE(fs::exists(dir / "PB.tvr"));
    doc.New();
    ASSERT_TRUE(doc.Open(Path("PB.TVR"), error));
    EXPECT_EQ(Line0(0), "edited  ");
}

TEST_F(Document, TheSaveQuestion) {
    struct Case {
        const char* name;
        std::vector<int> answers;
        int saveSucceedsAt;  // the save call that marks it saved (0: none does)
        bool goesOn;
        std::size_t asked;
        int saves;
    } cases[] = {
        {"cancel", {ui::IDCANCEL}, 0, false, 1, 0},
        {"no", {ui::IDNO}, 0, true, 1, 0},
        {"yes, saved", {ui::IDYES}, 1, true, 1, 1},
        {"yes, save dialog cancelled, then no", {ui::IDYES, ui::IDNO}, 0, true, 2, 1},
        {"yes twice, saved the second time", {ui::IDYES, ui::IDYES}, 2, true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.fileName = Path("q.tvr");
        doc.SetSaved(false);
        int saves = 0;
        ui::ScriptedMessageBoxes boxes(c.answers, ui::IDCANCEL);
        EXPECT_EQ(doc.AskToSave([&] {
            if (++saves == c.saveSucceedsAt) doc.SetSaved(true);
        }),
                  c.goesOn);
        EXPECT_EQ(saves, c.saves);
        ASSERT_EQ(boxes.Shown().size(), c.asked);
        EXPECT_EQ(boxes.Shown()[0].text, "Информация не сохранена. Сохранить?"_cp);
        EXPECT_EQ(boxes.Shown()[0].caption, Path("q"));
        EXPECT_EQ(boxes.Shown()[0].flags, unsigned(ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION));
    }
    doc.SetSaved(true);
    ui::ScriptedMessageBoxes none;
    EXPECT_TRUE(doc.AskToSave([] {}));
    EXPECT_TRUE(none.Shown().empty());
}

// Whatever the window holds, the file written opens again: a page list, a filter or a module
// table of other lengths than their lists is written as long as the list, rows added named
// from the records, rows beyond dropped.
TEST_F(Document, ASaveAlwaysOpensAgain) {
    Fill();
    w.pageList.SetRowCount(1);  // two pages, one name
    SFilter f;
    f.SetName("flt");
    f.SetFreq("f1");
    Filters.Insert(0, f);  // a filter without its row
    doc.modulsTable.AddRow({"stray"});  // a row without its module
    std::string error;
    ASSERT_TRUE(doc.SaveAs(Path("fit.tvr"), error)) << cp1251::ToUtf8(error);
    EXPECT_EQ(doc.pages.size(), 2u);
    doc.New();
    ASSERT_TRUE(doc.Open(Path("fit.tvr"), error)) << cp1251::ToUtf8(error);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(w.pageList.Cell(0, 0), "main");
    EXPECT_EQ(w.pageList.Cell(0, 1), "");
    ASSERT_EQ(doc.filtersTable.GetRowCount(), 1);
    EXPECT_EQ(doc.filtersTable.GetCell(0, 1), "f1");
    ASSERT_EQ(doc.modulsTable.GetRowCount(), 1);
    EXPECT_EQ(doc.modulsTable.GetCell(0, 0), "lcd");
}
