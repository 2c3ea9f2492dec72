#pragma once
// The UART and timer dialog: one row per UART and per timer, in two grids on two tabs, edited
// on copies of the project's two tables.
#include <QDialog>
#include <string>

#include "base/Coptions.h"
#include "base/TablePage.h"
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

    // UART grid events: a flag selected (the page has toggled it), a name typed.
    void StringGridUartSelectCell(const tables::Column& column, int row);
    void StringGridUartSetEditText(int col, int row, const std::string& text);
    // Timer grid events.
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
    tables::CTablePage UartPage{tables::Uarts{}};
    ui::Grid& StringGridUart = UartPage.grid;
    ui::widgets::GridView* StringGridUartView;
    ui::widgets::BitButton* ButAddUart;
    ui::widgets::BitButton* ButSubUart;
    tables::CTablePage TimerPage{tables::Timers{}};
    ui::Grid& StringGridTimer = TimerPage.grid;
    ui::widgets::GridView* StringGridTimerView;
    ui::widgets::BitButton* ButAddTimer;
    ui::widgets::BitButton* BuSubTimer;
    QPushButton* ButOk;
    QPushButton* ButCancel;

private:
    bool accepted_ = false;
};

extern TPeripheryForm* PeripheryForm;
