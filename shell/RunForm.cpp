#include "shell/RunForm.h"

#include <QApplication>

#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Text.h"

TRunForm* RunForm = nullptr;

TRunForm::TRunForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ui::widgets::Q("Идёт ком пиляция..."_cp));
    // A caption bar without border icons over a client area of 148 by 2 pixels.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(148, 2);
    setModal(false);
}

void TRunForm::ShowRunning() {
    ui::widgets::CentreOnScreen(*this);
    show();
    // The command that follows runs without the event loop: let the form appear first.
    // User input stays queued, so no command starts inside another.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
