#pragma once
// The coprocessor dialog: hardware dividers on the page "Делитель", IIR filters on the page
// "Фильтр", where the current filter can be test-run and looked at as a time plot and a
// spectrum.
//
// It works on copies: the two tables go into the two grids, the global filter list into a
// working list; only OK copies the grids back into the tables and the working list back into
// Filters.
//
// Naming as in the other forms: a control with a plain data half is that data half under the
// control's name (StringGridFilter is a ui::Grid, image a ui::PaintBox, ScrollBar1 a
// ui::ScrollBar); its Qt widget is the same name followed by "View".
#include <QDialog>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "base/Coptions.h"
#include "base/TablePage.h"
#include "base/Tables.h"
#include "ui/Grid.h"
#include "ui/PaintBox.h"
#include "ui/ScrollBar.h"

class QLabel;
class QPushButton;
class QTabWidget;
namespace ui::widgets {
class BitButton;
class Edit;
class GridView;
class PaintBoxView;
class ScrollBarView;
class SpinEdit;
class TrackBar;
}  // namespace ui::widgets

class TSoprochForm : public QDialog {
    Q_OBJECT
public:
    explicit TSoprochForm(QWidget* parent = nullptr);
    ~TSoprochForm() override;

    // Loads the tables into the grids and Filters into the working list, shows the current
    // filter and runs the dialog modally. On OK the tables are rebuilt from the grids (header
    // rows skipped), Filters takes the working list, and the result is true; otherwise nothing
    // but the grids has changed. A filter is test-run when it is shown and its results are not
    // those of its values (as read from a file, or after its values were stored), so an opening
    // runs at most the one filter it shows. A filter left as it was (its values, and its graph
    // settings unless the user moved a graph control while it was shown) is stored back into
    // Filters unchanged: showing it changes nothing that is saved.
    bool Execute(CTextOfGrid& filterTable, CTextOfGrid& dividerTable);

    ui::Grid& GetFilterGrid() { return StringGridFilter; }
    ui::Grid& GetDividerGrid() { return StringGridDelit; }

    // Record i of the working list into the controls, test-run when its results are stale,
    // and drawn (a default record for an index outside the list).
    void ShowFilter(std::int32_t i);
    // The controls and row i+1 of the filter grid into record i (nothing outside the list).
    // A number field holding a number beyond 32 bits stores nothing: a box names the field
    // and the text as typed, and the result is false; the callers then stay where they are
    // (the row, the dialog), the text still in its field.
    bool StoreFilter(std::int32_t i);
    // The graph controls into record i, then both graphs; t 1..3 selects a trace, 0 keeps it.
    void DrawGraphs(std::int32_t i, std::int32_t t);

    // ---- event handlers ----
    void OKBtnClick();
    void CancelBtnClick();
    void ButAddClick();
    void ButSubClick();
    void StringGridFilterSelectCell(int row, bool& canSelect);
    void ButRunFilterClick();
    void TrackBar1Change();
    void ScrollBar1Change();
    void TrackBar2Change();
    void ButInClick();
    void ButMidleClick();
    void ButOutClick();
    void ButAddDelitClick();
    void ButSubDelitClick();
    void StringGridDelitSetEditText(int col, int row, const std::string& text);

    CFilters& WorkingList() { return working_; }
    bool OkFlag() const { return ok_; }

    // ---- data halves of the controls ----
    tables::CTablePage FilterPage{tables::Filters{}, 1};
    tables::CTablePage DelitPage{tables::Delits{}, 1};
    ui::Grid& StringGridFilter = FilterPage.grid;
    ui::Grid& StringGridDelit = DelitPage.grid;
    ui::PaintBox image;     // time plot, 512 x 337
    ui::PaintBox imagefft;  // spectrum, 512 x 337
    ui::ScrollBar ScrollBar1{ui::ScrollKind::Horizontal};

    // ---- controls ----
    QTabWidget* PageControl1;  // "Делитель", "Фильтр"
    QWidget* TabSheetDelit;
    QWidget* TabSheetFilter;
    QTabWidget* PageControl2;  // "Параметры", "График"
    QWidget* TabSheetParam;
    QWidget* TabSheetGraph;
    QTabWidget* PageControl3;  // "Функция", "Спектр"
    QWidget* TabSheetFunc;
    QWidget* TabSheetSpectr;

    ui::widgets::GridView* StringGridDelitView;
    ui::widgets::BitButton* ButAddDelit;
    ui::widgets::BitButton* ButSubDelit;

    ui::widgets::GridView* StringGridFilterView;
    ui::widgets::BitButton* ButAdd;
    ui::widgets::BitButton* ButSub;
    ui::widgets::SpinEdit* CSpinEditMantisa;
    ui::widgets::SpinEdit* CSpinEditPor;
    ui::widgets::SpinEdit* CSpinEditKol;
    ui::widgets::Edit* EditB;
    ui::widgets::Edit* EditA;
    ui::widgets::Edit* EditFd;
    ui::widgets::Edit* EditFr1;
    ui::widgets::Edit* EditFr2;
    ui::widgets::Edit* EditFr3;
    ui::widgets::Edit* EditA1;
    ui::widgets::Edit* EditA2;
    ui::widgets::Edit* EditA3;
    ui::widgets::Edit* EditSm;
    QPushButton* ButRunFilter;

    ui::widgets::PaintBoxView* imageView;
    ui::widgets::TrackBar* TrackBar1;
    QLabel* Label16;
    ui::widgets::PaintBoxView* imagefftView;
    ui::widgets::TrackBar* TrackBar2;
    QLabel* Label20;
    ui::widgets::ScrollBarView* ScrollBar1View;
    QPushButton* ButIn;
    QPushButton* ButMidle;
    QPushButton* ButOut;

    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void BuildDividerPage();
    void BuildFilterPage();
    void LoadControls(const SFilter& r);
    // Redraw one graph of the current filter when its view has dropped its picture.
    void PaintSignal();
    void PaintSpectrum();
    // Both graphs black: no filter is current.
    void BlankGraphs();
    std::int32_t CurrentFilter() const { return StringGridFilter.Row() - 1; }
    // A graph control moved by the user: the current filter's graph settings are the user's.
    void GraphSettingsMoved();

    CFilters working_;
    // Per record of the working list: its index in Filters at the opening (-1 for one added),
    // and whether the user moved a graph control while it was shown.
    std::vector<std::int32_t> origin_;
    std::vector<bool> graphMoved_;
    bool ok_ = false;
};

extern TSoprochForm* SoprochForm;
