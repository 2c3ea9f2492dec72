#pragma once
// The ports dialog: one row per I/O port (name, width, input, its interrupt and priority,
// output register, output strobe). It edits the project's ports table on a copy, but the
// compile command reads StringGridPorts itself, so the grid's contents outlive the dialog.
#include <QDialog>
#include <string>

#include "base/Coptions.h"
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
    // table by the grid's rows. Returns whether OK was pressed; the grid keeps the edits either way.
    bool Execute(CTextOfGrid& table);

    void ButtonOkClick();
    bool Accepted() const { return accepted_; }

    // Grid events.
    void StringGridPortsSelectCell(int col, int row, bool& canSelect);
    std::string StringGridPortsGetEditMask(int col, int row) const;
    void StringGridPortsSetEditText(int col, int row, const std::string& text);

    // Insert an empty row at the cursor row; delete the cursor row.
    void ButAddClick();
    void ButSubPortClick();

    // ---- controls (a data half carries the control's name, its view adds "View") ----
    ui::Grid StringGridPorts{tables::Ports::kCols, 2, 1, 0};
    ui::widgets::GridView* StringGridPortsView;
    ui::widgets::BitButton* ButAdd;
    ui::widgets::BitButton* ButSubPort;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    bool accepted_ = false;
    // Set while rows are removed or a table is loaded: the selection the grid moves then is no
    // click on a toggle cell.
    bool rowsChanging_ = false;
};

extern TPortsForm* PortsForm;
