#pragma once
// The main window with its dialogs, made as the program's entry makes them (offscreen, 1280 by
// 900 pixels, shown), and a project opened from its file through the window's own Open. For
// the benchmarks of the window and the tests that run it whole.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "coprocessors/SoprochForm.h"
#include "peripherals/DivForm.h"
#include "peripherals/InputForm.h"
#include "peripherals/PeripheryForm.h"
#include "peripherals/PortsForm.h"
#include "shell/AboutBox.h"
#include "shell/MainForm.h"
#include "shell/ModulForm.h"
#include "shell/OptionsProcForm.h"
#include "shell/PrintForm.h"
#include "shell/RamForm.h"
#include "shell/RunForm.h"
#include "support/ResetModels.h"
#include "ui/widgets/Application.h"

namespace tvrtest {

class MainWindow {
public:
    MainWindow() {
        ResetModels();
        form = new TMainForm;
        OptionsProcForm = new TOptionsProcForm(form);
        PortsForm = new TPortsForm(form);
        InputForm = new TInputForm(form);
        DivForm = new TDivForm(form);
        AboutBox = new TAboutBox(form);
        RamForm = new TRamForm(form);
        RunForm = new TRunForm(form);
        PrintForm = new TPrintForm(form);
        AboutBox1 = new TAboutBox1(form);
        SoprochForm = new TSoprochForm(form);
        PeripheryForm = new TPeripheryForm(form);
        ModulForm = new TModulForm(form);
        form->resize(1280, 900);
        form->show();
    }

    ~MainWindow() {
        form->SetSaved(true);
        delete form;  // and the dialogs it owns
        OptionsProcForm = nullptr;
        PortsForm = nullptr;
        InputForm = nullptr;
        DivForm = nullptr;
        AboutBox = nullptr;
        RamForm = nullptr;
        RunForm = nullptr;
        PrintForm = nullptr;
        AboutBox1 = nullptr;
        SoprochForm = nullptr;
        PeripheryForm = nullptr;
        ModulForm = nullptr;
        // The window gave the Linker its pane and bound the views: nothing may point there now.
        ResetModels();
    }

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // File, Open with the file chosen in the open dialog, as the user does it.
    void Open(const std::string& file) {
        const auto runner = ui::widgets::SetModalRunner([&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f) return int(QDialog::Rejected);
            f->selectFile(QString::fromStdString(file));
            return int(QDialog::Accepted);
        });
        form->OpenDialog()->setDirectory(QString::fromStdString(std::filesystem::path(file).parent_path().string()));
        form->FileOpen();
        ui::widgets::SetModalRunner(runner);
    }

    TMainForm* form = nullptr;

protected:
    [[noreturn]] static void Fail(const std::string& what) {
        std::fprintf(stderr, "main window: %s\n", what.c_str());
        std::abort();
    }
};

}  // namespace tvrtest
