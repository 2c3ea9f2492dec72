#pragma once
// The Run form: a bare caption bar "Идёт ком пиляция..." shown while the compile command works.
#include <QDialog>

class TRunForm : public QDialog {
    Q_OBJECT
public:
    explicit TRunForm(QWidget* parent = nullptr);

    // Shows the form, not modally, centred on the screen, and lets it paint once.
    void ShowRunning();
};

extern TRunForm* RunForm;
