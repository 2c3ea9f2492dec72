// The GUI tests' entry: an offscreen application object of the program's own kind (exception
// display, short-cut pre-filter, message box and clipboard hooks), then every test.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ui::widgets::Application app(argc, argv);
    // A box no test scripted would block in exec(): fail instead.
    ui::SetMessageBoxHandler([](const ui::MessageBoxCall& c) {
        ADD_FAILURE() << "unexpected message box: " << cp1251::ToUtf8(c.text);
        return int(ui::IDCANCEL);
    });
    // Nor may a dialog block: a test that opens one sets its own runner.
    ui::widgets::SetModalRunner([](QDialog&) {
        ADD_FAILURE() << "unexpected modal dialog";
        return int(QDialog::Rejected);
    });
    return RUN_ALL_TESTS();
}
