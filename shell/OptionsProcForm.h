#pragma once
// The processor options dialog: chip family, data width and sign, stack depths.
#include <QDialog>

#include <array>

#include "base/Coptions.h"

class QComboBox;
class QCheckBox;
class QPushButton;
class QTabWidget;
namespace ui::widgets { class SpinEdit; }

class TOptionsProcForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsProcForm(QWidget* parent = nullptr);

    // Copies the record into the controls, shows the dialog modally and, on OK, assigns the
    // record built from the controls to it. Returns whether OK was pressed.
    bool Execute(COptions& options);

    // The two halves of Execute, usable without showing the dialog.
    void LoadControls(const COptions& options);
    COptions StoreControls() const;  // a chip list without selection gives chip 0

    void ButtonOkClick();
    bool OkFlag() const { return ok_; }

    // The controls are made from COptions::kFields, one a setting; the named ones are those
    // of today's settings.
    QTabWidget* PageControl1;
    QComboBox* ComboBoxChip;
    ui::widgets::SpinEdit* CSpinEditRazrad;
    QCheckBox* CheckBoxZnak;
    ui::widgets::SpinEdit* CSpinEditKolRegStackData;
    ui::widgets::SpinEdit* CSpinEditKolRegStackReturn;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    std::array<QWidget*, COptions::kFieldCount> controls_{};  // at each setting's EField
    bool ok_ = false;
};

extern TOptionsProcForm* OptionsProcForm;
