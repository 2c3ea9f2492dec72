// A dialog left by Cancel, by the window's close button or by Escape changes nothing of the
// project: F9 after it gives the messages and the VHDL that the batch tool gives of the saved
// file, the project stays saved, and saving it writes the file it came from.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <chrono>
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
#include "support/DebuggerWindow.h"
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

// An edit of each dialog, with the main window's command that opens it.
struct SCase {
    const char* what;
    std::function<void()> open;
    std::function<void()> edit;
};
std::vector<SCase> Cases(TMainForm* form) {
    return {
        {"ports: a name typed over", [form] { form->PortsItemClick(); },
         [] { PortsForm->StringGridPorts.SetCell(0, 1, "zz"); }},
        {"ports: a port added", [form] { form->PortsItemClick(); },
         [] {
             PortsForm->ButAddClick();
             PortsForm->StringGridPorts.SetCell(0, 1, "extra");
             PortsForm->StringGridPorts.SetCell(1, 1, "4");
             PortsForm->StringGridPorts.SetCell(5, 1, tables::kFlagSet);
         }},
        {"dividers: the clock typed over and checked", [form] { form->DivItemClick(); },
         [] {
             DivForm->EditInputClk->setText("2000000");
             DivForm->ButRunClick();
         }},
        {"dividers: the clock erased", [form] { form->DivItemClick(); }, [] { DivForm->EditInputClk->setText(""); }},
        {"dividers: a divider renamed", [form] { form->DivItemClick(); },
         [] { DivForm->StringGridDiv.SetCell(0, 1, "other"); }},
        {"UARTs: a name typed over", [form] { form->PeripheryItemClick(); },
         [] { PeripheryForm->StringGridUart.SetCell(0, 1, "zz"); }},
        {"timers: a timer added", [form] { form->PeripheryItemClick(); },
         [] {
             PeripheryForm->ButAddTimerClick();
             PeripheryForm->StringGridTimer.SetCell(0, 1, "tt");
         }},
        {"coprocessor: a divider added", [form] { form->SoprochClick(); },
         [] {
             SoprochForm->ButAddDelitClick();
             SoprochForm->StringGridDelit.SetCell(0, 1, "dd");
         }},
        {"coprocessor: a filter's rate typed over", [form] { form->SoprochClick(); },
         [] { SoprochForm->EditFd->SetText("12345"); }},
        {"processor: the data width", [form] { form->ProcessorItemClick(); },
         [] { OptionsProcForm->Control<ui::widgets::SpinEdit>(COptions::kDataWidth)->SetValue(17); }},
    };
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

    const std::vector<SCase> cases = Cases(form);
    // What a save writes of the project as it stands, into its own file.
    const auto saved = [&] {
        std::string error;
        EXPECT_EQ(form->Project.Save(error), CDocument::EResult::kDone) << cp1251::ToUtf8(error);
        return ReadFile(project);
    };
    EXPECT_TRUE(saved() == bytes);
    for (const SCase& c : cases)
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

// While F6 runs, on a program that no line rule stops: the run goes on through each dialog
// and after it, on the program and the clock it was linked with, whichever way the dialog is
// left, OK included.
TEST(LeaveDialogRunning, ADialogLeftWhileTheRunGoesLeavesItGoing) {
    tvrtest::DebuggerWindow window;
    TMainForm* form = window.form;
    ui::ScriptedMessageBoxes boxes;  // the dialogs' own checks may speak
    const auto serveUntil = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    };
    // The run still going: the thread there, not stopped, and its clock count moving on.
    const auto goesOn = [&] {
        if (!form->DebugThread || form->DebugThread->IsSuspended()) return false;
        const std::int64_t at = form->ClockCount;
        return serveUntil([&] { return form->ClockCount > at; });
    };
    ASSERT_TRUE(form->IsSaved());
    const std::int32_t linked = form->LinkedClock;
    form->ButAllCommands2Click();
    ASSERT_TRUE(goesOn());

    const std::vector<SCase> cases = Cases(form);
    for (const SCase& c : cases)
        for (ELeave how : {ELeave::Cancel, ELeave::Close, ELeave::Escape}) {
            SCOPED_TRACE(std::string(c.what) + (how == ELeave::Cancel ? ", Cancel" : how == ELeave::Close ? ", closed" : ", Escape"));
            {
                tvrtest::ModalScript script([&](QDialog& d) {
                    c.edit();
                    EXPECT_TRUE(goesOn()) << "in the dialog";
                    Leave(d, how);
                });
                c.open();
            }
            EXPECT_TRUE(goesOn());
            EXPECT_TRUE(form->IsSaved());
            EXPECT_EQ(form->LinkedClock, linked);
        }
    // OK takes the edit into the project; the run goes on with what it was linked with.
    {
        tvrtest::ModalScript script([&](QDialog& d) {
            PortsForm->StringGridPorts.SetCell(0, 1, "zz");
            for (auto* b : d.findChildren<QAbstractButton*>())
                if (b->text() == "OK") b->click();
        });
        form->PortsItemClick();
    }
    EXPECT_FALSE(form->IsSaved());
    EXPECT_TRUE(goesOn());
    EXPECT_EQ(form->LinkedClock, linked);
    form->ButDebugStop2Click();
    EXPECT_TRUE(serveUntil([&] { return form->DebugThread->IsSuspended(); }));
}

INSTANTIATE_TEST_SUITE_P(Corpus, LeaveDialog, ::testing::Values("medium.tvr", "iir_filters.tvr"));
