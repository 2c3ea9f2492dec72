#pragma once
// The processor options dialog: chip family, data width and sign, stack depths.
#include <QDialog>

#include <array>

#include "base/Coptions.h"

class QPushButton;
class QTabWidget;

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

    // The controls are made from COptions::kFields, one a setting, of the record's kind: a
    // QComboBox, a QCheckBox or a ui::widgets::SpinEdit.
    template <class T>
    T* Control(COptions::EField field) const {
        return static_cast<T*>(controls_[static_cast<std::size_t>(field)]);
    }
    QTabWidget* PageControl1;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    std::array<QWidget*, COptions::kFieldCount> controls_{};  // at each setting's EField
    bool ok_ = false;
};

extern TOptionsProcForm* OptionsProcForm;
