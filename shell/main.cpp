// The program's entry: the application object, the forms, the message loop.
#include <exception>

#include "coprocessors/SoprochForm.h"
#include "peripherals/DivForm.h"
#include "peripherals/InputForm.h"
#include "peripherals/PeripheryForm.h"
#include "peripherals/PortsForm.h"
#include "shell/MainForm.h"
#include "shell/OptionsProcForm.h"
#include "shell/Cstring.h"
#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"

int main(int argc, char** argv) {
    ui::widgets::Application app(argc, argv);
    auto defaultText = app.ExceptionText;
    app.ExceptionText = [defaultText](std::exception_ptr e) -> std::string {
        try {
            std::rethrow_exception(e);
        } catch (const CError&) {
            return "Ошибка чтения или записи файла"_cp;
        } catch (...) {
            return defaultText(e);
        }
    };
    try {
        auto* mainForm = new TMainForm;
        OptionsProcForm = new TOptionsProcForm(mainForm);
        PortsForm = new TPortsForm(mainForm);
        InputForm = new TInputForm(mainForm);
        DivForm = new TDivForm(mainForm);
        SoprochForm = new TSoprochForm(mainForm);
        PeripheryForm = new TPeripheryForm(mainForm);
        mainForm->showMaximized();
        app.exec();
        delete mainForm;
    } catch (...) {
        app.ShowException(std::current_exception());
    }
    return 0;
}
