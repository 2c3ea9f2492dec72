// The coprocessor dialog, driven through its grid events and handlers and through a modal
// runner that acts on the dialog instead of exec().
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "coprocessors/SoprochForm.h"
#include "base/Coptions.h"
#include "shell/MainForm.h"
#include "support/MainWindow.h"
#include "support/ModalScript.h"
#include "support/ResetModels.h"
#include "support/TableRows.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/PaintBoxView.h"
#include "ui/widgets/Text.h"
#include "ui/widgets/TrackBar.h"

using ui::widgets::Q;
using tvrtest::ModalScript;
using Strings = std::vector<std::string>;

namespace {

using tvrtest::RowsOf;
using tvrtest::Table;

Strings Row(const ui::Grid& g, int r) { return {g.Cell(0, r), g.Cell(1, r)}; }

// A second-order low-pass filter whose three traces differ visibly.
std::unique_ptr<SFilter> LowPass(const std::string& name, std::int32_t fr1 = 300) {
    auto r = std::make_unique<SFilter>();
    r->SetName(name);
    r->SetFreq("f1");
    r->mantissaBits = 12;
    r->exponentBits = 8;
    r->size = 3;
    const double b[3] = {0.0675, 0.1349, 0.0675}, a[3] = {1, -1.143, 0.4128};
    for (int k = 0; k < 3; ++k) r->b[k] = b[k], r->a[k] = a[k];
    r->fd = 8000;
    r->fr1 = fr1, r->amp1 = 600, r->offset = 100;
    r->fr2 = 2500, r->amp2 = 300;
    r->fr3 = 3100, r->amp3 = 150;
    return r;
}

struct SoprochFixture : ::testing::Test {
    std::unique_ptr<TSoprochForm> form = std::make_unique<TSoprochForm>();
    CTextOfGrid filters{tables::Filters::kSpec};
    CTextOfGrid delits{tables::Delits::kSpec};

    void TearDown() override { tvrtest::ResetModels(); }
    // Filters holds the given low-pass records, the table their names.
    void Project(const Strings& names) {
        Filters.Clear();
        filters.Clear();
        for (const auto& n : names) {
            Filters.Insert(Filters.GetCount(), *LowPass(n));
            filters.AddRow({n, "f1"});
        }
    }
    // Opens the dialog, lets `act` use it, and closes it with OK or Cancel.
    bool Open(const std::function<void()>& act, bool ok) {
        ModalScript script([&](QDialog&) {
            act();
            ok ? form->OKBtnClick() : form->CancelBtnClick();
        });
        return form->Execute(filters, delits);
    }
    const SFilter& Working(int i) { return *(form->WorkingList().begin() + i); }
    void Select(int col, int row) { ASSERT_TRUE(form->StringGridFilter.Select(col, row)); }
};

}  // namespace

TEST_F(SoprochFixture, CaptionsRangesAndFirstPages) {
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Сопроцессор"));
    EXPECT_EQ(form->size(), QSize(819, 635));
    EXPECT_EQ(form->OKBtn->text(), "OK");
    EXPECT_EQ(form->CancelBtn->text(), "Cancel");
    EXPECT_EQ(Row(form->StringGridDelit, 0), (Strings{"Имя"_cp, "Пример применения: делим 4 на 2"_cp}));
    EXPECT_EQ(Row(form->StringGridFilter, 0), (Strings{"Имя"_cp, "Частота"_cp}));
    EXPECT_EQ(form->PageControl1->tabText(0), QString::fromUtf8("Делитель"));
    EXPECT_EQ(form->PageControl1->tabText(1), QString::fromUtf8("Фильтр"));
    EXPECT_EQ(form->PageControl2->tabText(0), QString::fromUtf8("Параметры"));
    EXPECT_EQ(form->PageControl2->tabText(1), QString::fromUtf8("График"));
    EXPECT_EQ(form->PageControl3->tabText(0), QString::fromUtf8("Функция"));
    EXPECT_EQ(form->PageControl3->tabText(1), QString::fromUtf8("Спектр"));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetFilter);
    EXPECT_EQ(form->PageControl2->currentWidget(), form->TabSheetGraph);
    EXPECT_EQ(form->PageControl3->currentWidget(), form->TabSheetSpectr);
    EXPECT_EQ(form->ButRunFilter->text(), QString::fromUtf8("Проверить"));
    EXPECT_EQ(form->ButIn->text(), QString::fromUtf8("Вход"));
    EXPECT_EQ(form->ButMidle->text(), QString::fromUtf8("Выход ПЭВМ"));
    EXPECT_EQ(form->ButOut->text(), QString::fromUtf8("Выход VHDL"));
    EXPECT_TRUE(form->ButIn->font().bold());
    EXPECT_EQ(form->ButOut->palette().color(QPalette::ButtonText), QColor(0, 255, 0));

    // Labels beside the controls, as the user reads them.
    QStringList labels;
    for (auto* l : form->findChildren<QLabel*>()) labels << l->text();
    for (const char* want : {"мантиса", "порядок", "Размер", "Коэффициенты b", "Коэффициенты a",
                             "Частота дискретизации", "Гармоника 1", "Гармоника 2", "Гармоника 3",
                             "Частота", "Амплитуда", "Смещение", "Сжатие", "частота, Гц"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(want))) << want;

    struct Range {
        int min, max, value, got_min, got_max, got_value;
    } ranges[] = {
        {8, 32, 8, form->CSpinEditMantisa->MinValue(), form->CSpinEditMantisa->MaxValue(), form->CSpinEditMantisa->Value()},
        {6, 30, 8, form->CSpinEditPor->MinValue(), form->CSpinEditPor->MaxValue(), form->CSpinEditPor->Value()},
        {2, 32, 2, form->CSpinEditKol->MinValue(), form->CSpinEditKol->MaxValue(), form->CSpinEditKol->Value()},
        {1, 100, 1, form->TrackBar1->Min(), form->TrackBar1->Max(), form->TrackBar1->Position()},
        {-50, 50, 1, form->TrackBar2->Min(), form->TrackBar2->Max(), form->TrackBar2->Position()},
        {1, 9300, 1, form->ScrollBar1.Min(), form->ScrollBar1.Max(), form->ScrollBar1.Position()},
    };
    for (const auto& r : ranges) {
        EXPECT_EQ(r.got_min, r.min);
        EXPECT_EQ(r.got_max, r.max);
        EXPECT_EQ(r.got_value, r.value);
    }
    EXPECT_EQ(form->ScrollBar1.SmallChange(), 100);
    EXPECT_EQ(form->ScrollBar1.LargeChange(), 500);
    EXPECT_EQ(form->image.Width(), 512);
    EXPECT_EQ(form->imagefft.Height(), 337);
    EXPECT_TRUE(form->Label16->text().isEmpty());
    EXPECT_TRUE(form->Label20->text().isEmpty());
}

TEST_F(SoprochFixture, OkCopiesGridsAndWorkingListBackCancelKeepsEverything) {
    Project({"fa", "fb"});
    delits = Table(tables::Delits::kSpec, {{"d1", ""}});

    // Cancel: tables and Filters unchanged, the grids keep the edits (and the compile reads the
    // divider grid itself).
    EXPECT_FALSE(Open([&] {
        EXPECT_EQ(form->StringGridFilter.RowCount(), 3);
        EXPECT_EQ(form->StringGridFilter.FixedRows(), 1);
        EXPECT_EQ(Row(form->StringGridFilter, 2), (Strings{"fb", "f1"}));
        form->StringGridDelit.SetCell(0, 1, "d9");
        form->StringGridFilter.SetCell(0, 1, "fx");
        form->ButRunFilterClick();
    }, false));
    EXPECT_EQ(RowsOf(delits), (std::vector<Strings>{{"d1", ""}}));
    EXPECT_EQ(Filters.Get(0).GetName(), "fa");
    EXPECT_EQ(form->GetDividerGrid().Cell(0, 1), "d9");
    EXPECT_EQ(&form->GetFilterGrid(), &form->StringGridFilter);

    // OK: the current filter is stored, the tables rebuilt, Filters takes the working list.
    EXPECT_TRUE(Open([&] {
        EXPECT_EQ(form->StringGridFilter.Cell(0, 1), "fa");  // reloaded from the table
        form->StringGridFilter.SetCell(0, 1, "fy");
        form->StringGridDelit.SetCell(0, 1, "d2");
    }, true));
    EXPECT_EQ(filters.GetName(), tables::Filters::kSpec.name);
    EXPECT_EQ(RowsOf(filters), (std::vector<Strings>{{"fy", "f1"}, {"fb", "f1"}}));
    EXPECT_EQ(delits.GetName(), tables::Delits::kSpec.name);
    EXPECT_EQ(RowsOf(delits), (std::vector<Strings>{{"d2", ""}}));
    ASSERT_EQ(Filters.GetCount(), 2);
    EXPECT_EQ(Filters.Get(0).GetName(), "fy");
    // The filter shown was test-run (x[0] is the offset); the other one, never shown and left
    // as it was, came back as it went.
    EXPECT_EQ(Filters.Get(0).samples[0][0], 100);
    EXPECT_EQ(Filters.Get(1).samples[0][0], 0);

    // An empty filter table gives the header row only, and OK then empties Filters.
    filters.Clear();
    EXPECT_TRUE(Open([&] { EXPECT_EQ(form->StringGridFilter.RowCount(), 1); }, true));
    EXPECT_EQ(Filters.GetCount(), 0);
}

// An opening test-runs only the filter it shows, and only when its traces are not those of its
// values: the file's (zeros here), or those of values changed since. The graphs drawn are the
// test run's.
TEST_F(SoprochFixture, AFilterIsTestRunWhenShownWithStaleTraces) {
    Project({"fa", "fb"});
    const auto fresh = [](const SFilter& r) {
        auto copy = std::make_unique<SFilter>(r);
        CFilters one;
        one.Insert(0, *copy);
        one.Simulate(0);
        return std::make_unique<SFilter>(*one.begin());
    };
    const auto sameTraces = [](const SFilter& x, const SFilter& y) {
        return std::memcmp(x.samples, y.samples, sizeof x.samples) == 0;
    };
    Open([&] {
        EXPECT_TRUE(sameTraces(Working(0), *fresh(Working(0))));
        EXPECT_EQ(Working(1).samples[0][0], 0);  // not shown: not run
        Select(0, 2);
        EXPECT_TRUE(sameTraces(Working(1), *fresh(Working(1))));
        // Values changed and stored by a row change: run again when shown.
        form->EditFr1->SetText("1100");
        form->EditSm->SetText("7");
        Select(0, 1);
        Select(0, 2);
        EXPECT_EQ(Working(1).samples[0][0], 7);
        EXPECT_TRUE(sameTraces(Working(1), *fresh(Working(1))));
    }, true);
    // Results of the present values are not run again: a run after F9's is not repeated.
    Filters.Simulate(0);
    Filters.begin()->samples[2][9] += 1;  // a mark no run would leave
    Open([&] { EXPECT_EQ(Working(0).samples[2][9], Filters.Get(0).samples[2][9]); }, false);
}

TEST_F(SoprochFixture, RowChangesStoreTheOldFilterAndShowTheNew) {
    Project({"fa", "fb"});
    Open([&] {
        EXPECT_EQ(form->EditFd->Text(), "8000");
        EXPECT_EQ(form->CSpinEditMantisa->Value(), 12);
        // A move within the row stores and shows nothing.
        form->EditFd->SetText("1234");
        Select(1, 1);
        EXPECT_TRUE(form->StringGridFilter.Editing());
        EXPECT_EQ(Working(0).fd, 8000);
        EXPECT_EQ(form->EditFd->Text(), "1234");
        // Another row: the old one is stored, the new one shown.
        form->StringGridFilter.SetCell(1, 1, "clk");
        Select(0, 2);
        EXPECT_EQ(Working(0).fd, 1234);
        EXPECT_EQ(Working(0).GetFreq(), "clk");
        EXPECT_EQ(form->EditFd->Text(), "8000");
        EXPECT_EQ(form->EditB->Text(), FormatBCoefficients(Working(1)));
        // The header row is not a filter.
        form->StringGridFilter.Select(0, 0);
        EXPECT_EQ(form->EditFd->Text(), "8000");
    }, false);
}

TEST_F(SoprochFixture, CheckParsesTheFieldsAsStored) {
    Project({"fa"});
    Open([&] {
        form->CSpinEditKol->SetValue(2);
        form->EditB->SetText("0,5 0,25");
        form->EditA->SetText("  1  -0.5e0 7 ");
        form->EditFd->SetText("8 000 Гц"_cp);
        form->EditSm->SetText("-20");
        form->EditFr2->SetText("");
        form->EditA3->SetText("2147483647");  // the largest a field holds (beyond: refused, below)
        form->ButRunFilterClick();
        const SFilter& r = Working(0);
        EXPECT_EQ(r.size, 2);
        EXPECT_EQ(r.b[0], 0.5);
        EXPECT_EQ(r.b[1], 0.25);
        EXPECT_EQ(r.a[0], 1);
        EXPECT_EQ(r.a[1], -0.5);
        EXPECT_EQ(r.a[2], 7);  // beyond N: kept, not used
        EXPECT_EQ(r.fd, 8000);
        EXPECT_EQ(r.offset, 20);
        EXPECT_EQ(r.fr2, -1);
        EXPECT_EQ(r.amp3, 2147483647);
        // Shown again after the store, and test-run with the new values.
        EXPECT_EQ(form->EditFr2->Text(), "-1");
        EXPECT_EQ(r.samples[0][0], 20);

        form->CSpinEditKol->SetValue(3);
        form->EditB->SetText("0.5");
        form->ButRunFilterClick();
        EXPECT_EQ(Working(0).b[0], 0.5);
        EXPECT_EQ(Working(0).b[1], 1.0);
        EXPECT_EQ(Working(0).b[2], 1.0);
    }, true);
    EXPECT_EQ(Filters.Get(0).fd, 8000);
}

// A number field beyond 32 bits was stored as -1 without a word. Now nothing of the filter is
// stored: a box names the field and the text as typed, and "Проверить", a move to another
// filter and OK all stay where they are, the text still in its field, until it is mended.
TEST_F(SoprochFixture, AFieldBeyond32BitsIsRefusedAsTypedAndStaysToBeMended) {
    Project({"fa", "fb"});
    ui::ScriptedMessageBoxes boxes;
    ModalScript script([&](QDialog&) {
        Select(0, 1);
        const struct {
            ui::widgets::Edit* field;
            const char* text;
            const char* message;  // UTF-8
        } cases[] = {
            {form->EditFd, "12 000 000 000", "Число '12 000 000 000' в поле 'Частота дискретизации' больше 2147483647"},
            {form->EditFr2, "2147483648", "Число '2147483648' в поле 'Гармоника 2: частота' больше 2147483647"},
            {form->EditSm, "-99999999999999999999", "Число '-99999999999999999999' в поле 'Смещение' больше 2147483647"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            const std::string before = c.field->Text();
            form->EditA1->SetText("1");  // an edit of another field: not stored either
            c.field->SetText(c.text);
            boxes.Clear();
            form->ButRunFilterClick();
            EXPECT_FALSE(form->StringGridFilter.Select(0, 2));  // the move to "fb"
            form->OKBtnClick();
            ASSERT_EQ(boxes.Shown().size(), 3u);
            for (const auto& box : boxes.Shown()) {
                EXPECT_EQ(cp1251::ToUtf8(box.text), c.message);
                EXPECT_EQ(box.caption, "Сопроцессор"_cp);
            }
            EXPECT_FALSE(form->OkFlag());
            EXPECT_EQ(form->StringGridFilter.Row(), 1);
            EXPECT_EQ(c.field->Text(), c.text);
            EXPECT_EQ(Working(0).amp1, 600);
            c.field->SetText(before);
        }
        boxes.Clear();
        form->EditFd->SetText("000000000000000000016000");  // leading zeros: it fits
        form->OKBtnClick();
        EXPECT_TRUE(boxes.Shown().empty());
    });
    EXPECT_TRUE(form->Execute(filters, delits));
    EXPECT_EQ(Filters.Get(0).fd, 16000);
    EXPECT_EQ(Filters.Get(0).amp1, 1);
}

// The number format typed as a user types it: a width beyond the range goes to the nearest
// bound when the box loses the focus (to "Проверить"), and the filter is run with that.
TEST_F(SoprochFixture, AWidthTypedOutsideItsRangeGoesToTheNearestBound) {
    Project({"fa"});
    Open([&] {
        form->show();
        form->PageControl2->setCurrentWidget(form->TabSheetParam);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        struct Case {
            ui::widgets::SpinEdit* box;
            const char* typed;
            std::int32_t SFilter::*field;
            std::int32_t stored;
        } cases[] = {
            {form->CSpinEditMantisa, "40", &SFilter::mantissaBits, 32},
            {form->CSpinEditMantisa, "4", &SFilter::mantissaBits, 8},
            {form->CSpinEditMantisa, "", &SFilter::mantissaBits, 8},
            {form->CSpinEditMantisa, "20", &SFilter::mantissaBits, 20},
            {form->CSpinEditPor, "99", &SFilter::exponentBits, 30},
            {form->CSpinEditPor, "1", &SFilter::exponentBits, 6},
            // Beyond 32 bits, no wrap (4294967304 is 8 modulo 2^32): the nearest bound, as for
            // any number beyond the range; the options dialog's boxes are these.
            {form->CSpinEditMantisa, "4294967304", &SFilter::mantissaBits, 32},
            {form->CSpinEditPor, "99999999999999999999", &SFilter::exponentBits, 30},
            {form->CSpinEditMantisa, "0000000000000000000012", &SFilter::mantissaBits, 12},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " into " + (c.box == form->CSpinEditPor ? "порядок" : "мантиса"));
            QTest::mouseClick(c.box, Qt::LeftButton, {}, QPoint(8, c.box->height() / 2));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            QTest::keyClicks(QApplication::focusWidget(), c.typed);
            QTest::mouseClick(form->ButRunFilter, Qt::LeftButton);
            EXPECT_EQ(c.box->Value(), c.stored);
            EXPECT_EQ(c.box->text().toStdString(), std::to_string(c.stored));
            EXPECT_EQ(Working(0).*c.field, c.stored);
        }
        form->hide();
    }, true);
    EXPECT_EQ(Filters.Get(0).mantissaBits, 12);
    EXPECT_EQ(Filters.Get(0).exponentBits, 30);
}

TEST_F(SoprochFixture, AddingAndDeletingFilters) {
    Project({});
    Open([&] {
        // The first filter: a record at index 0, the controls' values at its first store.
        form->EditFd->SetText("5000");
        form->ButAddClick();
        ASSERT_EQ(form->StringGridFilter.RowCount(), 2);
        EXPECT_EQ(form->StringGridFilter.Row(), 1);
        ASSERT_EQ(form->WorkingList().GetCount(), 1);
        form->StringGridFilter.SetCell(0, 1, "f0");
        form->ButRunFilterClick();
        EXPECT_EQ(Working(0).fd, 5000);
        EXPECT_EQ(Working(0).GetName(), "f0");
    }, true);
    ASSERT_EQ(Filters.GetCount(), 1);

    Project({"a", "b", "c"});
    Open([&] {
        Select(0, 3);
        form->EditFd->SetText("4321");
        // With row 3 current: a blank row 3 and a record at index 2; "c" moves to row 4.
        form->ButAddClick();
        ASSERT_EQ(form->StringGridFilter.RowCount(), 5);
        EXPECT_EQ(Row(form->StringGridFilter, 3), (Strings{"", ""}));
        EXPECT_EQ(Row(form->StringGridFilter, 4), (Strings{"c", "f1"}));
        ASSERT_EQ(form->WorkingList().GetCount(), 4);
        EXPECT_EQ(Working(3).GetName(), "c");
        // Its first store takes the controls of the filter that was current, with an empty name.
        Select(0, 1);
        EXPECT_EQ(Working(2).fd, 4321);
        EXPECT_EQ(Working(2).GetName(), "");
        EXPECT_EQ(Working(2).size, 3);

        // Deleting row 2 ("b"): "" and "c" move up, and the controls show the filter now in
        // row 2, so that leaving it does not copy the deleted filter's values into it.
        Select(0, 2);
        form->EditFd->SetText("1111");  // an unstored edit of "b"
        form->ButSubClick();
        ASSERT_EQ(form->StringGridFilter.RowCount(), 4);
        EXPECT_EQ(Row(form->StringGridFilter, 3), (Strings{"c", "f1"}));
        ASSERT_EQ(form->WorkingList().GetCount(), 3);
        EXPECT_EQ(form->EditFd->Text(), "4321");
        Select(0, 1);
        EXPECT_EQ(Working(1).fd, 4321);
        EXPECT_EQ(Working(2).fd, 8000);

        // Deleting the last row moves the selection up without storing into another filter.
        Select(0, 3);
        form->EditFd->SetText("2222");
        form->ButSubClick();
        EXPECT_EQ(form->StringGridFilter.Row(), 2);
        EXPECT_EQ(form->WorkingList().GetCount(), 2);
        EXPECT_EQ(Working(1).fd, 4321);
        EXPECT_EQ(form->EditFd->Text(), "4321");

        // Down to the header row: OK then empties the list.
        form->ButSubClick();
        form->ButSubClick();
        EXPECT_EQ(form->StringGridFilter.RowCount(), 1);
        form->ButSubClick();  // nothing current: nothing happens
        EXPECT_EQ(form->WorkingList().GetCount(), 0);
    }, true);
    EXPECT_EQ(Filters.GetCount(), 0);
    EXPECT_EQ(filters.GetRowCount(), 0);
}

TEST_F(SoprochFixture, DividerRows) {
    Options = COptions({{COptions::kSign, 1}, {COptions::kDataWidth, 16}});
    delits = Table(tables::Delits::kSpec, {{"a", ""}, {"b", ""}});
    Open([&] {
        ui::Grid& g = form->StringGridDelit;
        // Only names are typed: editing on in column 0, off elsewhere; the filter grid is left alone.
        form->StringGridFilter.SetEditing(true);
        ASSERT_TRUE(g.Select(1, 1));
        EXPECT_FALSE(g.Editing());
        ASSERT_TRUE(g.Select(0, 2));
        EXPECT_TRUE(g.Editing());
        EXPECT_TRUE(form->StringGridFilter.Editing());

        g.EditText(0, 2, "q");
        EXPECT_EQ(g.Cell(1, 2), "4 q1 ! 2 q2 ! 3 BEGIN DUP 1 - UNTIL DROP q @");
        g.EditText(1, 2, "x");  // column 1 makes no example
        EXPECT_EQ(g.Cell(1, 2), "x");
        g.EditText(0, 2, "");
        EXPECT_EQ(g.Cell(1, 2), "");

        form->ButAddDelitClick();  // a blank row 2; the old row 2 moves to row 3
        ASSERT_EQ(g.RowCount(), 4);
        EXPECT_EQ(Row(g, 2), (Strings{"", ""}));
        EXPECT_EQ(g.Cell(0, 3), "");  // row 2 had been erased above
        EXPECT_EQ(g.Cell(0, 1), "a");
        ASSERT_TRUE(g.Select(0, 1));
        form->ButSubDelitClick();
        ASSERT_EQ(g.RowCount(), 3);
        EXPECT_EQ(g.Cell(0, 1), "");
    }, false);
    EXPECT_EQ(RowsOf(delits), (std::vector<Strings>{{"a", ""}, {"b", ""}}));
}

TEST_F(SoprochFixture, GraphControlsRedrawAndLabel) {
    Project({"fa"});
    Open([&] {
        form->TrackBar2->SetPosition(-5);
        EXPECT_EQ(form->Label20->text(), "1/5");
        EXPECT_EQ(Working(0).spectrumScale, -5);
        form->TrackBar2->SetPosition(0);
        EXPECT_EQ(form->Label20->text(), "1");
        form->TrackBar2->SetPosition(7);
        EXPECT_EQ(form->Label20->text(), "7");
        form->TrackBar1->SetPosition(4);
        EXPECT_EQ(form->Label16->text(), "4");
        EXPECT_EQ(Working(0).plotCompression, 4);
        form->ScrollBar1.SetPosition(2001);
        EXPECT_EQ(Working(0).scrollPos, 2001);

        struct {
            QPushButton* button;
            int trace;
        } buttons[] = {{form->ButOut, 3}, {form->ButIn, 1}, {form->ButMidle, 2}};
        for (const auto& b : buttons) {
            b.button->click();
            EXPECT_EQ(Working(0).selectedTrace, b.trace);
        }
        // The level label of the selected trace (red) stands on the time plot.
        const QImage& plot = form->imageView->Image();
        bool red = false;
        for (int y = 150; y < 170 && !red; ++y)
            for (int x = 5; x < 40 && !red; ++x) {
                QColor c = plot.pixelColor(x, y);
                red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        EXPECT_TRUE(red);
    }, true);
    // The view settings reach Filters with OK.
    EXPECT_EQ(Filters.Get(0).scrollPos, 2001);
    EXPECT_EQ(Filters.Get(0).selectedTrace, 2);
}

// Pictures of the dialog for a look by eye; written only when TVR_SHOTS names a directory.
TEST_F(SoprochFixture, Screenshots) {
    const char* dir = std::getenv("TVR_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "TVR_SHOTS not set";
    QDir().mkpath(dir);
    Project({"lowpass", "other"});
    delits = Table(tables::Delits::kSpec, {{"div", ""}});
    Open([&] {
        form->StringGridDelit.Select(0, 1);
        form->StringGridDelit.EditText(0, 1, "div");
        form->show();
        auto shot = [&](const char* name) {
            QApplication::processEvents();
            form->grab().save(QString(dir) + "/" + name);
        };
        shot("soproch-spectrum.png");
        form->PageControl3->setCurrentWidget(form->TabSheetFunc);
        form->TrackBar1->SetPosition(4);
        form->ButMidle->click();
        shot("soproch-function.png");
        form->TrackBar2->SetPosition(-3);
        form->PageControl3->setCurrentWidget(form->TabSheetSpectr);
        form->ButOut->click();
        shot("soproch-spectrum-x3.png");
        form->PageControl2->setCurrentWidget(form->TabSheetParam);
        shot("soproch-parameters.png");
        form->PageControl1->setCurrentWidget(form->TabSheetDelit);
        shot("soproch-dividers.png");
        form->hide();
    }, false);
}

TEST(SoprochMain, MenuCommandMarksTheProjectModifiedOnOkOnly) {
    auto* main = new TMainForm;
    SoprochForm = new TSoprochForm(main);
    for (bool ok : {false, true}) {
        main->SetSaved(true);
        ModalScript run([&](QDialog&) {
            SoprochForm->ButAddDelitClick();
            SoprochForm->StringGridDelit.SetCell(0, 1, "d");
            ok ? SoprochForm->OKBtnClick() : SoprochForm->CancelBtnClick();
        });
        main->SoprochClick();
        EXPECT_EQ(main->IsSaved(), !ok);
        EXPECT_EQ(main->Project.delitsTable.GetRowCount(), ok ? 1 : 0);
    }
    EXPECT_EQ(main->Project.delitsTable.GetCell(0, 0), "d");
    main->SetSaved(true);
    delete main;  // the dialog is deleted with it
    EXPECT_EQ(SoprochForm, nullptr);
}

// OK on the dialog left as it was keeps the project saved and the file as it was, although
// the file's traces are zeros and showing a filter test-runs and draws it (which writes the
// graph controls' positions into it); looking at each filter in turn leaves it as it was too.
// A value typed, a graph control moved or a trace chosen is a change.
TEST(SoprochMain, OkOnTheDialogLeftAsItWasChangesNothing) {
    const std::string corpus = std::string(TVR_TESTS_DIR) + "/corpus/iir_filters.tvr";
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<char> original = read(corpus);
    const auto dir = tvrtest::FreshTempDir("tvr-soproch-ok");
    tvrtest::MainWindow w;
    TMainForm& main = *w.form;
    const auto savedAs = [&] {
        std::string error;
        const std::string path = (dir / "copy.tvr").string();
        EXPECT_TRUE(main.Project.SaveAs(cp1251::FromUtf8Lossy(path), error)) << cp1251::ToUtf8(error);
        return read(path);
    };
    const auto look = [&](const std::function<void()>& act) {
        main.SetSaved(true);
        w.Open(corpus);
        ASSERT_EQ(Filters.GetCount(), 2);
        ModalScript script([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            act();
            SoprochForm->OKBtnClick();
            d.hide();
        });
        main.SoprochClick();
    };

    const auto zeros = [](const SFilter& r) {
        return std::all_of(std::begin(r.samples[2]), std::end(r.samples[2]), [](std::int32_t v) { return v == 0; });
    };
    look([&] {
        EXPECT_TRUE(zeros(*Filters.begin()));  // the file's traces are zeros
        EXPECT_FALSE(zeros(*SoprochForm->WorkingList().begin()));  // the shown one's are its run's
        ASSERT_TRUE(SoprochForm->StringGridFilter.Select(0, 2));
        QApplication::processEvents();
        ASSERT_TRUE(SoprochForm->StringGridFilter.Select(0, 1));
    });
    EXPECT_TRUE(main.IsSaved());
    EXPECT_TRUE(savedAs() == original);

    const struct {
        const char* what;
        std::function<void()> act;
    } changes[] = {
        {"a value typed", [] { SoprochForm->EditFr1->SetText("123"); }},
        {"the scroll bar moved", [] { SoprochForm->ScrollBar1.SetPosition(200); }},
        {"a trace chosen", [] { SoprochForm->ButOut->click(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        look(c.act);
        EXPECT_FALSE(main.IsSaved());
        EXPECT_FALSE(savedAs() == original);
    }
    main.SetSaved(true);
}

// After New the dialog shows no graph, and no value, of the project before: both graphs are
// black and the controls hold a new filter's values, which the first filter added takes.
TEST(SoprochMain, AfterNewNothingOfTheLastProjectsFiltersIsShown) {
    auto* main = new TMainForm;
    SoprochForm = new TSoprochForm(main);
    Filters.Clear();
    Filters.Insert(0, *LowPass("lp", 700));
    main->Project.filtersTable.AddRow({"lp", "f1"});
    auto lit = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != qRgb(0, 0, 0);
        return n;
    };
    ModalScript look([&](QDialog& d) {
        d.show();
        QApplication::processEvents();
        EXPECT_GT(lit(SoprochForm->imageView->Image()), 500);  // the low-pass filter's traces
        EXPECT_GT(lit(SoprochForm->imagefftView->Image()), 100);
        EXPECT_EQ(SoprochForm->EditFr1->Text(), "700");
        d.hide();
        return false;
    });
    main->SoprochClick();

    main->FileNew();
    const auto fresh = std::make_unique<SFilter>();
    ModalScript after([&](QDialog& d) {
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(SoprochForm->StringGridFilter.RowCount(), 1);
        EXPECT_EQ(lit(SoprochForm->imageView->Image()), 0);
        EXPECT_EQ(lit(SoprochForm->imagefftView->Image()), 0);
        EXPECT_EQ(SoprochForm->EditFr1->Text(), std::to_string(fresh->fr1));
        EXPECT_EQ(SoprochForm->CSpinEditMantisa->Value(), fresh->mantissaBits);
        if (const char* dir = std::getenv("TVR_SHOTS"); dir && *dir) d.grab().save(QString(dir) + "/soproch-after-new.png");
        SoprochForm->ButAddClick();
        SoprochForm->OKBtnClick();
        d.hide();
    });
    main->SoprochClick();
    ASSERT_EQ(Filters.GetCount(), 1);
    EXPECT_EQ(Filters.Get(0).fr1, fresh->fr1);
    EXPECT_EQ(Filters.Get(0).mantissaBits, fresh->mantissaBits);
    main->SetSaved(true);
    delete main;
    Filters.Clear();
}
