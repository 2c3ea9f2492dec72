#pragma once
// The print form: holds a copy of the pages and the RAM-cell grid it was handed; printer
// set-up; "Печать страницы" and "ОЗУ" have no action.
#include <QDialog>
#include <vector>

#include "shell/Cedit.h"

class QPrinter;
class QPushButton;
namespace ui {
class Grid;
}

class TPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrintForm(QWidget* parent = nullptr);
    ~TPrintForm() override;

    // Replaces the page copy and keeps the grid pointer; called right before Execute.
    void SetPages(std::vector<CEdit> pages, ui::Grid* ramGrid);
    // Shows the form modally.
    void Execute();

    void ButSetupClick();   // the printer set-up dialog
    void ButPrint1Click();  // no action

    const std::vector<CEdit>& GetPages() const { return pages_; }
    ui::Grid* GetRamGrid() const { return ramGrid_; }

    QPushButton* ButSetup;
    QPushButton* ButPrint1;
    QPushButton* Button3;
    QPushButton* CancelBtn;

private:
    std::vector<CEdit> pages_;
    ui::Grid* ramGrid_ = nullptr;
    QPrinter* printer_ = nullptr;  // the printer the set-up chose, made on first use
};

extern TPrintForm* PrintForm;
