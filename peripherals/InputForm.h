#pragma once
// The debugger's inputs dialog: the values the input ports present to the simulated program,
// and the interrupt requests. It works on copies of Ports and Irq and writes them back whole on
// OK; the debugger opens it only while its run thread is stopped.
#include <QDialog>
#include <cstdint>
#include <string_view>

#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "ui/Grid.h"

class QGroupBox;
class QPushButton;
namespace ui::widgets { class GridView; }

class TInputForm : public QDialog {
    Q_OBJECT
public:
    explicit TInputForm(QWidget* parent = nullptr);
    ~TInputForm() override;

    // Copies the models, fills both grids, shows the dialog modally; on OK writes the copies
    // back into Ports and Irq and refreshes the debugger's ports and interrupt views.
    void Execute();

    // Grid events.
    void grid_portsSelectCell(int col, int row, bool& canSelect);
    void grid_irqSelectCell(int col, int row, bool& canSelect);
    // Reads both grids into the working copies (a value that is no hex number gets a message
    // naming its row and is passed over), sets the OK flag and closes with OK.
    void ButOkClick();
    bool OkFlag() const { return ok_; }

    // ---- controls ----
    QGroupBox* GroupBox1;
    ui::Grid grid_ports{3, 1, 1, 0};
    ui::widgets::GridView* grid_portsView;
    QGroupBox* GroupBox2;
    ui::Grid grid_irq{2, 1, 1, 0};
    ui::widgets::GridView* grid_irqView;
    QPushButton* ButOk;
    QPushButton* ButCancel;

private:
    void WriteHeaders();

    CPorts ports_;
    CIRQ irq_;
    bool ok_ = false;
};

extern TInputForm* InputForm;
