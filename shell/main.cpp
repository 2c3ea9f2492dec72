// The program's entry: the application object, the forms, the message loop.
#include <exception>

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
#include "base/Cstring.h"
#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"

int main(int argc, char** argv) {
    ui::widgets::Application app(argc, argv);
    // Copied before the handler is replaced: the lambda keeps the earlier handler by value, so its
    // fallback calls that one and not itself.
    auto defaultText = app.ExceptionText;
    app.ExceptionText = [defaultText](std::exception_ptr e) -> std::string {
        try {
            // An exception_ptr does not reveal its type, so it is rethrown here to let the catch
            // clauses sort it: CError gets the fixed file text, anything else the default text.
            std::rethrow_exception(e);
        } catch (const CError&) {
            return "Ошибка чтения или записи файла"_cp;
        } catch (...) {
            return defaultText(e);
        }
    };
    // Covers building the forms as well as the message loop; an exception that gets this far is
    // shown, and the program still returns 0.
    try {
        // The thirteen forms, in the program's order; the first is the main window, which
        // owns the others.
        auto* mainForm = new TMainForm;
        OptionsProcForm = new TOptionsProcForm(mainForm);
        PortsForm = new TPortsForm(mainForm);
        InputForm = new TInputForm(mainForm);
        DivForm = new TDivForm(mainForm);
        AboutBox = new TAboutBox(mainForm);
        RamForm = new TRamForm(mainForm);
        RunForm = new TRunForm(mainForm);
        PrintForm = new TPrintForm(mainForm);
        AboutBox1 = new TAboutBox1(mainForm);
        SoprochForm = new TSoprochForm(mainForm);
        PeripheryForm = new TPeripheryForm(mainForm);
        ModulForm = new TModulForm(mainForm);
        mainForm->showMaximized();
        app.exec();
        // Widgets must be gone before the application object, which lives until main returns;
        // deleting the main window takes its child forms with it.
        delete mainForm;
    } catch (...) {
        app.ShowException(std::current_exception());
    }
    return 0;
}
