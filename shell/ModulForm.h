#pragma once
// The user VHDL modules dialog: the module list on the left (StringGridModul, one name per
// row below its header), the selected module's entity ports (grid_entity), signal text
// (memo_signals) and architecture text (memo_arch). It works on a copy of Moduls and
// writes back only on OK.
#include <QDialog>
#include <string>

#include "shell/Cmoduls.h"
#include "base/Coptions.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

class QPushButton;
namespace ui::widgets {
class BitButton;
class GridView;
class MemoView;
}  // namespace ui::widgets

class TModulForm : public QDialog {
    Q_OBJECT
public:
    explicit TModulForm(QWidget* parent = nullptr);
    ~TModulForm() override;

    // Writes the table into the module grid, copies Moduls, shows the dialog modally; on OK
    // rebuilds the table from the grid and copies the working list back into Moduls.
    // Returns whether OK was pressed.
    bool Execute(CTextOfGrid& table);

    // Module i belongs to row i + 1 of StringGridModul. An index outside the list shows an
    // empty module.
    void ShowModul(int index);
    void StoreModul(int index);

    void OKBtnClick();
    void CancelBtnClick();
    void StringGridModulSelectCell(int col, int row, bool& canSelect);
    void StringGridModulSetEditText(int col, int row, const std::string& text);
    void ButAddClick();
    void ButSubClick();
    std::string grid_entityGetEditMask(int col, int row);
    void grid_entitySelectCell(int col, int row, bool& canSelect);
    void grid_entitySetEditText(int col, int row, const std::string& text);
    void BitBtn1Click();
    void BitBtn2Click();

    bool OkFlag() const { return ok_; }
    const CModuls& Working() const { return work_; }

    // Data halves and their views.
    ui::Grid StringGridModul{tables::Moduls::kCols, 1, 0, 0};
    ui::Grid grid_entity{tables::ModulPorts::kCols, 1, 0, 0};
    ui::Lines memo_signals;
    ui::Lines memo_arch;
    ui::widgets::GridView* StringGridModulView;
    ui::widgets::GridView* grid_entityView;
    ui::widgets::MemoView* memo_signalsView;
    ui::widgets::MemoView* memo_archView;
    ui::widgets::BitButton* ButAdd;
    ui::widgets::BitButton* ButSub;
    ui::widgets::BitButton* BitBtn1;
    ui::widgets::BitButton* BitBtn2;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    CModuls work_;
    bool ok_ = false;
    bool removing_ = false;  // a removal shortens the module grid: its select event stores nothing
    bool portsChanging_ = false;  // a removal shortens the port grid: its select event toggles nothing
};

extern TModulForm* ModulForm;
