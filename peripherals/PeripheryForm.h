#pragma once
// The UART and timer dialog: one row per UART and per timer, in two grids on two tabs. It
// edits the project's tables on copies, but the compile command reads StringGridUart and
// StringGridTimer themselves, so the grids' contents outlive the dialog.
#include <QDialog>
#include <string>

#include "base/Coptions.h"
#include "base/Tables.h"
#include "ui/Grid.h"

class QPushButton;
class QTabWidget;
namespace ui::widgets {
class BitButton;
class GridView;
}  // namespace ui::widgets

class TPeripheryForm : public QDialog {
    Q_OBJECT
public:
    explicit TPeripheryForm(QWidget* parent = nullptr);
    ~TPeripheryForm() override;

    // Loads both tables below their header rows, shows the dialog modally and, on OK, replaces
    // them by the grids' rows. Returns whether OK was pressed.
    bool Execute(CTextOfGrid& uarts, CTextOfGrid& timers);

    void ButOkClick();
    bool Accepted() const { return accepted_; }

    // UART grid events.
    std::string StringGridUartGetEditMask(int col, int row) const;
    void StringGridUartSelectCell(int col, int row, bool& canSelect);
    void StringGridUartSetEditText(int col, int row, const std::string& text);
    // Timer grid events.
    std::string StringGridTimerGetEditMask(int col, int row) const;
    void StringGridTimerSelectCell(int col, int row, bool& canSelect);
    void StringGridTimerSetEditText(int col, int row, const std::string& text);

    // Insert an empty row at the cursor row; delete the cursor row.
    void ButAddUartClick();
    void ButSubUartClick();
    void ButAddTimerClick();
    void BuSubTimerClick();

    // ---- controls (a data half carries the control's name, its view adds "View") ----
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    ui::Grid StringGridUart{tables::Uarts::kCols, 2, 1, 0};
    ui::widgets::GridView* StringGridUartView;
    ui::widgets::BitButton* ButAddUart;
    ui::widgets::BitButton* ButSubUart;
    ui::Grid StringGridTimer{tables::Timers::kCols, 2, 1, 0};
    ui::widgets::GridView* StringGridTimerView;
    ui::widgets::BitButton* ButAddTimer;
    ui::widgets::BitButton* BuSubTimer;
    QPushButton* ButOk;
    QPushButton* ButCancel;

private:
    bool accepted_ = false;
    // Set while rows are removed or a table is loaded: the selection the grid moves then is no
    // click on a toggle cell.
    bool rowsChanging_ = false;
};

extern TPeripheryForm* PeripheryForm;
