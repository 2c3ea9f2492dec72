// A dialog left by Cancel, by the window's close button or by Escape changes nothing of the
// project: F9 after it gives the messages and the VHDL that the batch tool gives of the saved
// file, the project stays saved, and saving it writes the file it came from.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "coprocessors/SoprochForm.h"
#include "peripherals/DivForm.h"
#include "peripherals/PeripheryForm.h"
#include "peripherals/PortsForm.h"
#include "shell/MainForm.h"
#include "shell/OptionsProcForm.h"
#include "support/Command.h"
#include "support/MainWindow.h"
#include "support/ModalScript.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"
#include "base/Tables.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Edit.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SBatch {
    std::vector<std::string> pane;  // UTF-8
    std::string vhdl;
};

// What the batch tool gives of the file.
SBatch Batch(const fs::path& project, const fs::path& dir) {
    const fs::path tool = fs::path(TVR_BUILD_DIR) / "tests" / "tvr-batch";
    const fs::path vhd = dir / "batch.vhd";
    fs::remove(vhd);
    const tvrtest::SRunResult r =
        tvrtest::CaptureOutput("'" + tool.string() + "' '" + project.string() + "' --vhdl '" + vhd.string() + "' 2>/dev/null");
    EXPECT_EQ(r.status, 0) << r.output;
    return {r.Lines(), ReadFile(vhd)};
}

std::string Digits(const std::string& clock) {
    std::string d;
    for (char c : clock)
        if (c != ' ') d += c;
    return d;
}

enum class ELeave { Cancel, Close, Escape };

// The dialog shown and left as the user leaves it, after its edits.
void Leave(QDialog& d, ELeave how) {
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    switch (how) {
        case ELeave::Cancel:
            for (auto* b : d.findChildren<QAbstractButton*>())
                if (b->text() == "Cancel" || b->text() == QString::fromUtf8("Отмена")) {
                    b->click();
                    break;
                }
            break;
        case ELeave::Close: d.close(); break;
        case ELeave::Escape:
            // Escape from wherever the focus is, an edit of a cell finished first.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
            break;
    }
    d.hide();
}

struct LeaveDialog : ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(LeaveDialog, EveryEditOfADialogLeftWithoutOkIsNeitherCompiledNorSaved) {
    const fs::path tool = fs::path(TVR_BUILD_DIR) / "tests" / "tvr-batch";
    if (!fs::exists(tool)) GTEST_SKIP() << "tvr-batch is not built";
    const fs::path dir = tvrtest::FreshTempDir("tvr-leave-dialog");
    const fs::path project = dir / GetParam();
    fs::copy_file(fs::path(TVR_TESTS_DIR) / "corpus" / GetParam(), project);
    const std::string bytes = ReadFile(project);
    const SBatch batch = Batch(project, dir);

    tvrtest::MainWindow window;
    TMainForm* form = window.form;
    window.Open(project.string());
    ASSERT_TRUE(form->IsSaved());
    ui::ScriptedMessageBoxes boxes;  // the dialogs' own checks may speak

    using Edit = std::function<void()>;
    const struct Case {
        const char* what;
        std::function<void()> open;
        Edit edit;
    } cases[] = {
        {"ports: a name typed over", [&] { form->PortsItemClick(); },
         [] { PortsForm->StringGridPorts.SetCell(0, 1, "zz"); }},
        {"ports: a port added", [&] { form->PortsItemClick(); },
         [] {
             PortsForm->ButAddClick();
             PortsForm->StringGridPorts.SetCell(0, 1, "extra");
             PortsForm->StringGridPorts.SetCell(1, 1, "4");
             PortsForm->StringGridPorts.SetCell(5, 1, tables::kFlagSet);
         }},
        {"dividers: the clock typed over and checked", [&] { form->DivItemClick(); },
         [] {
             DivForm->EditInputClk->setText("2000000");
             DivForm->ButRunClick();
         }},
        {"dividers: the clock erased", [&] { form->DivItemClick(); }, [] { DivForm->EditInputClk->setText(""); }},
        {"dividers: a divider renamed", [&] { form->DivItemClick(); },
         [] { DivForm->StringGridDiv.SetCell(0, 1, "other"); }},
        {"UARTs: a name typed over", [&] { form->PeripheryItemClick(); },
         [] { PeripheryForm->StringGridUart.SetCell(0, 1, "zz"); }},
        {"timers: a timer added", [&] { form->PeripheryItemClick(); },
         [] {
             PeripheryForm->ButAddTimerClick();
             PeripheryForm->StringGridTimer.SetCell(0, 1, "tt");
         }},
        {"coprocessor: a divider added", [&] { form->SoprochClick(); },
         [] {
             SoprochForm->ButAddDelitClick();
             SoprochForm->StringGridDelit.SetCell(0, 1, "dd");
         }},
        {"coprocessor: a filter's rate typed over", [&] { form->SoprochClick(); },
         [] { SoprochForm->EditFd->SetText("12345"); }},
        {"processor: the data width", [&] { form->ProcessorItemClick(); },
         [] { OptionsProcForm->Control<ui::widgets::SpinEdit>(COptions::kDataWidth)->SetValue(17); }},
    };
    // What a save writes of the project as it stands, into its own file.
    const auto saved = [&] {
        std::string error;
        EXPECT_EQ(form->Project.Save(error), CDocument::EResult::kDone) << cp1251::ToUtf8(error);
        return ReadFile(project);
    };
    EXPECT_TRUE(saved() == bytes);
    for (const Case& c : cases)
        for (ELeave how : {ELeave::Cancel, ELeave::Close, ELeave::Escape}) {
            SCOPED_TRACE(std::string(c.what) + (how == ELeave::Cancel ? ", Cancel" : how == ELeave::Close ? ", closed" : ", Escape"));
            // F9 writes the filters' test runs into their records: what was saved before.
            const std::string before = saved();
            {
                tvrtest::ModalScript script([&](QDialog& d) {
                    c.edit();
                    Leave(d, how);
                });
                c.open();
            }
            EXPECT_TRUE(form->IsSaved());
            EXPECT_TRUE(saved() == before) << "a save writes what the dialog was left with";
            form->CompileLinkerItemClick();
            std::vector<std::string> pane;
            for (int i = 0; i < form->EditError.Count(); ++i) pane.push_back(cp1251::ToUtf8(form->EditError[i]));
            EXPECT_EQ(pane, batch.pane);
            std::string vhdl;
            for (const std::string& line : form->MemoVhdl.All()) vhdl += cp1251::ToUtf8(line) + "\n";
            EXPECT_TRUE(vhdl == batch.vhdl) << "the VHDL differs";
            // The debugger's time at the saved clock.
            EXPECT_EQ(std::to_string(form->LinkedClock), Digits(form->Project.clock));
        }
}

INSTANTIATE_TEST_SUITE_P(Corpus, LeaveDialog, ::testing::Values("medium.tvr", "iir_filters.tvr"));
