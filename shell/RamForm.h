#pragma once
// A stay-on-top RAM view with a radix button. Nothing in the program shows it; its button
// redraws the view the RAM model is bound to (the main window's).
#include <QDialog>

#include "core/CramView.h"
#include "ui/Grid.h"

class QPushButton;
namespace ui::widgets {
class GridView;
}

class TRamForm : public QDialog {
    Q_OBJECT
public:
    explicit TRamForm(QWidget* parent = nullptr);
    ~TRamForm() override;

    // "dec" becomes "hex", anything else "dec"; the RAM model's view is redrawn in radix 10
    // when the caption now reads "dec", else 16.
    void ButRAMSSClick();

    QPushButton* ButRAMSS;
    ui::Grid grid_debug_RAM{kRamViewCols, 1, 0, 0};  // the RAM view's columns
    ui::widgets::GridView* grid_debug_RAMView;
};

extern TRamForm* RamForm;
