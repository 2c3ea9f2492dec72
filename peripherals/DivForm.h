#pragma once
// The frequency dividers dialog: the processor clock and the table of dividers, edited on a
// copy of the project's table and clock text. Its check ("Проверить") works on that copy
// alone: the dividers the compile built, which a running debugger ticks, stay as they are.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

#include "base/Coptions.h"
#include "base/TablePage.h"
#include "base/Tables.h"
#include "ui/Grid.h"

class QFrame;
class QLabel;
class QPushButton;
namespace ui::widgets {
class BitButton;
class Edit;
class GridView;
}  // namespace ui::widgets

class TDivForm : public QDialog {
    Q_OBJECT
public:
    enum { kClockChars = tables::Div::kClockPlaces };

    explicit TDivForm(QWidget* parent = nullptr);
    ~TDivForm() override;

    // Loads the table below the header row and the clock text into the clock field, which has
    // the focus, disables OK and shows the dialog modally. On OK the table becomes the grid's
    // rows and the clock the field's text. Returns whether OK was pressed.
    bool Execute(CTextOfGrid& table, std::string& clock);

    // The clock field's text as the project file stores it: digits and blanks (an empty place
    // reads as a blank), eight places, or nine when a digit stands in the ninth. A field left
    // as SetInputClk filled it gives that text back as it came ("1000000" without the padding
    // of the places after it), so that a project saved unchanged is the file it was read from;
    // the open refuses any text the field cannot show so (tables::ClockFits).
    void SetInputClk(const std::string& text);
    std::string GetInputClk() const;  // the field as it stands now

    // The divider check on the grid and the clock field, which it writes its results into
    // (CDiv::Check). Check disables OK first and returns whether the check found a processor
    // clock (OK enabled afterwards).
    void ButRunClick();
    bool Check();
    // The processor clock in Hz found by the last check; 0 before any and after a blank field.
    std::int32_t GetProcessorClock() const { return processorClock_; }

    // Insert an empty row at the cursor row; delete the cursor row.
    void ButAddClick();
    void ButSubPortClick();

    // Grid and field events: a cell selected by the user (a flag toggled by the page).
    void StringGridDivSelectCell(const tables::Column& column);
    void EditInputClkChange();
    void ButOkClick();
    bool Accepted() const { return accepted_; }

    // ---- controls (a data half carries the control's name, its view adds "View") ----
    QPushButton* ButOk;
    QPushButton* ButCancel;
    QFrame* Panel1;
    tables::CTablePage DivPage{tables::Div{}};
    ui::Grid& StringGridDiv = DivPage.grid;
    ui::widgets::GridView* StringGridDivView;
    ui::widgets::BitButton* ButAdd;
    ui::widgets::BitButton* ButSubPort;
    QPushButton* ButRun;
    ui::widgets::Edit* EditInputClk;  // masked tables::Div::kClockMask; read it through GetInputClk
    QLabel* Label1;
    QLabel* Label2;

private:
    bool accepted_ = false;
    std::int32_t processorClock_ = 0;
    std::string setClockText_;  // as SetInputClk was given it
    QString clockShown_;        // the clock field's text as it last changed
};

extern TDivForm* DivForm;
