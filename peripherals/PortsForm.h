#pragma once
// The ports dialog: one row per I/O port (name, width, input, its interrupt and priority,
// output register, output strobe), edited on a copy of the project's ports table.
#include <QDialog>
#include <string>

#include "base/Coptions.h"
#include "base/TablePage.h"
#include "base/Tables.h"
#include "ui/Grid.h"

class QPushButton;
namespace ui::widgets {
class BitButton;
class GridView;
}  // namespace ui::widgets

class TPortsForm : public QDialog {
    Q_OBJECT
public:
    explicit TPortsForm(QWidget* parent = nullptr);
    ~TPortsForm() override;

    // Loads the table below the header row, shows the dialog modally and, on OK, replaces the
    // table by the grid's rows. Returns whether OK was pressed.
    bool Execute(CTextOfGrid& table);

    void ButtonOkClick();
    bool Accepted() const { return accepted_; }

    // Grid events: a flag selected (the page has toggled it), a name typed.
    void StringGridPortsSelectCell(const tables::Column& column, int row);
    void StringGridPortsSetEditText(int col, int row, const std::string& text);

    // Insert an empty row at the cursor row; delete the cursor row.
    void ButAddClick();
    void ButSubPortClick();

    // ---- controls (a data half carries the control's name, its view adds "View") ----
    tables::CTablePage PortsPage{tables::Ports{}};
    ui::Grid& StringGridPorts = PortsPage.grid;
    ui::widgets::GridView* StringGridPortsView;
    ui::widgets::BitButton* ButAdd;
    ui::widgets::BitButton* ButSubPort;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    bool accepted_ = false;
};

extern TPortsForm* PortsForm;
