// The peripherals' dialogs: ports, inputs, frequency dividers, UARTs and timers, driven through
// their grid events and through a modal runner that acts on the dialog instead of exec().
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "coprocessors/SoprochForm.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/CportsView.h"
#include "peripherals/CirqView.h"
#include "peripherals/DivForm.h"
#include "peripherals/InputForm.h"
#include "peripherals/PeripheryForm.h"
#include "peripherals/PortsForm.h"
#include "shell/MainForm.h"
#include "support/MainWindow.h"
#include "support/ModalScript.h"
#include "support/ProjectBuilder.h"
#include "support/ResetModels.h"
#include "support/TableRows.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Text.h"

using ui::widgets::Q;
using tvrtest::ModalScript;
using Strings = std::vector<std::string>;

namespace {

const std::string kSet = "есть"_cp;

Strings Row(const ui::Grid& g, int r) {
    Strings out;
    for (int c = 0; c < g.ColCount(); ++c) out.push_back(g.Cell(c, r));
    return out;
}

void SetRow(ui::Grid& g, int r, const Strings& cells) {
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) g.SetCell(c, r, cells[static_cast<std::size_t>(c)]);
}

using tvrtest::RowsOf;
using tvrtest::Table;

// A picture of the window at this step for a look by eye, when TVR_SHOTS names a directory.
void Shot(QWidget& w, const char* name) {
    const char* dir = std::getenv("TVR_SHOTS");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    QApplication::processEvents();
    w.grab().save(QString(dir) + "/" + name);
}

// Shows a dialog as exec() would and waits until it has the keys.
void ShowActive(QWidget* w) {
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Keys go where the user's keys would: to the widget that has the focus.
void TypeHere(const char* text) {
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClicks(QApplication::focusWidget(), text);
}
void KeyHere(Qt::Key key) {
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), key);
}

}  // namespace

// ---------------------------------------------------------------- captions

TEST(PerDialogs, CaptionsAndHeadersAsTheUserReadsThem) {
    TPortsForm ports;
    TInputForm input;
    TDivForm div;
    TPeripheryForm periphery;
    EXPECT_EQ(ports.windowTitle(), QString::fromUtf8("Порты ввода/вывода"));
    EXPECT_EQ(input.windowTitle(), QString::fromUtf8("Входы"));
    EXPECT_EQ(div.windowTitle(), QString::fromUtf8("Делитель частоты"));
    EXPECT_EQ(periphery.windowTitle(), QString::fromUtf8("Переферия"));

    EXPECT_EQ(Row(ports.StringGridPorts, 0), (Strings{"Имя"_cp, "Разрядность"_cp, "Вход"_cp, "Прерывание"_cp,
                                                      "Приоритет"_cp, "Выход"_cp, "Выход irq"_cp}));
    EXPECT_EQ(Row(input.grid_ports, 0), (Strings{"Адрес"_cp, "Имя"_cp, "Вход"_cp}));
    EXPECT_EQ(Row(input.grid_irq, 0), (Strings{"Имя"_cp, "Состояние"_cp}));
    for (ui::widgets::GridView* v : {input.grid_portsView, input.grid_irqView})  // no caption cut
        for (int c = 0; c < v->Grid()->ColCount(); ++c)
            EXPECT_GE(v->ColWidth(c), v->fontMetrics().horizontalAdvance(Q(v->Grid()->Cell(c, 0))) + 4) << c;
    EXPECT_EQ(Row(div.StringGridDiv, 0), (Strings{"Имя"_cp, "Частота, Гц"_cp, "Выход"_cp,
                                                  "Реальная частота, Гц"_cp, "Погрешность, %"_cp}));
    EXPECT_EQ(Row(periphery.StringGridUart, 0),
              (Strings{"Имя"_cp, "Разрядность"_cp, "Частота"_cp, "Приём"_cp, "Прерывание "_cp, "Приоритет"_cp,
                       "Передача"_cp, "Прерывание "_cp, "Приоритет"_cp}));
    EXPECT_EQ(Row(periphery.StringGridTimer, 0),
              (Strings{"Имя"_cp, "Разрядность"_cp, "Частота"_cp, "Прерывание "_cp, "Приоритет"_cp}));

    QStringList texts;
    for (QPushButton* b : {ports.ButtonOk, ports.ButtonCancel, input.ButOk, input.ButCancel, div.ButRun, div.ButOk,
                           div.ButCancel, periphery.ButOk, periphery.ButCancel})
        texts << b->text();
    EXPECT_EQ(texts.join('|'), QString::fromUtf8("OK|Cancel|OK|Cancel|Проверить|OK|Cancel|OK|Cancel"));
    QStringList hints;
    for (ui::widgets::BitButton* b : {ports.ButAdd, ports.ButSubPort, div.ButAdd, div.ButSubPort, periphery.ButAddUart,
                                      periphery.ButSubUart, periphery.ButAddTimer, periphery.BuSubTimer})
        hints << b->toolTip();
    EXPECT_EQ(hints.join('|'), QString::fromUtf8("Добавить|Удалить|Добавить|Удалить|Добавить|Удалить|Добавить|Удалить"));
    EXPECT_EQ(periphery.PageControl1->tabText(0), "UART");
    EXPECT_EQ(periphery.PageControl1->tabText(1), QString::fromUtf8("Таймер"));
    EXPECT_EQ(div.Label1->text(), QString::fromUtf8("Частота процессора"));
    EXPECT_EQ(div.Label2->text(), QString::fromUtf8("Гц"));
    EXPECT_TRUE(ports.ButtonOk->isDefault());
    EXPECT_TRUE(div.ButOk->isDefault());
    EXPECT_EQ(ports.size(), QSize(722, 213));
    EXPECT_EQ(div.size(), QSize(605, 227));
}

// ---------------------------------------------------------------- ports dialog

TEST(PortsDialog, TogglesAndTheInterruptName) {
    TPortsForm f;
    ui::Grid& g = f.StringGridPorts;
    SetRow(g, 1, {"led", "8", "", "", "", "", ""});

    EXPECT_TRUE(g.Select(2, 1));
    EXPECT_EQ(g.Cell(2, 1), kSet);
    EXPECT_EQ(g.Cell(3, 1), "IRQ_led");
    g.EditText(0, 1, "k");  // every keystroke of a rename rewrites the interrupt name
    g.EditText(0, 1, "key");
    EXPECT_EQ(g.Cell(3, 1), "IRQ_key");
    g.Select(0, 1);
    g.Select(2, 1);  // onto it again: both empty
    EXPECT_EQ(g.Cell(2, 1), "");
    EXPECT_EQ(g.Cell(3, 1), "");
    g.EditText(0, 1, "led");  // an empty interrupt cell stays empty
    EXPECT_EQ(g.Cell(3, 1), "");

    g.Select(5, 1);
    g.Select(6, 1);
    EXPECT_EQ(Row(g, 1), (Strings{"led", "8", "", "", "", kSet, kSet}));
    g.Select(5, 1);  // clearing the output clears its strobe
    EXPECT_EQ(Row(g, 1), (Strings{"led", "8", "", "", "", "", ""}));
    g.Select(6, 1);  // the strobe alone can be set
    EXPECT_EQ(g.Cell(6, 1), kSet);

    g.SetCell(5, 1, "x");  // typed text counts as set; selecting empties it
    g.Select(5, 1);
    EXPECT_EQ(g.Cell(5, 1), "");
    EXPECT_EQ(g.Cell(6, 1), "");

    g.Select(0, 1);  // header row: nothing
    g.Select(2, 0);
    EXPECT_EQ(g.Cell(2, 0), "Вход"_cp);
}

TEST(PortsDialog, EditingSwitchAndMasks) {
    TPortsForm f;
    ui::Grid& g = f.StringGridPorts;
    EXPECT_FALSE(g.Editing());  // not editable until a cell allows it
    struct Step {
        int col;
        bool editing;
    };
    // 0, 1 and 4 switch editing on, 3 off; the toggles leave it as the previous cell set it.
    const Step steps[] = {{0, true}, {2, true}, {3, false}, {5, false}, {4, true}, {6, true}, {1, true}, {3, false}};
    for (const Step& s : steps) {
        g.Select(s.col, 1);
        EXPECT_EQ(g.Editing(), s.editing) << "column " << s.col;
    }
    Strings masks;
    for (int c = 0; c < 7; ++c) masks.push_back(g.EditMask(c, 1));
    EXPECT_EQ(masks, (Strings{"", "00", "", "", "00", "", ""}));
}

TEST(PortsDialog, RowsInsertDeleteAndNoToggleOnDeletion) {
    TPortsForm f;
    ui::Grid& g = f.StringGridPorts;
    CTextOfGrid empty(tables::Ports::kSpec);
    {
        ModalScript run([](QDialog&) { return false; });
        f.Execute(empty);
    }
    EXPECT_EQ(g.RowCount(), 1);  // only the header row
    f.ButAddClick();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(Row(g, 1), Strings(7));
    f.ButSubPortClick();
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.Cell(0, 0), "Имя"_cp);

    // Deleting the last row with the cursor in a toggle column moves the cursor onto the row
    // above: that row's flags must stay as they are.
    f.ButAddClick();
    f.ButAddClick();
    SetRow(g, 1, {"a", "1", kSet, "IRQ_a", "", kSet, ""});
    SetRow(g, 2, {"b", "1", "", "", "", "", ""});
    g.Select(2, 2);  // toggles b's input on
    g.SetCell(2, 2, "");
    f.ButSubPortClick();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(Row(g, 1), (Strings{"a", "1", kSet, "IRQ_a", "", kSet, ""}));
}

TEST(PortsDialog, OkStoresTheGridCancelKeepsTheTableButNotTheGrid) {
    TPortsForm f;
    CTextOfGrid table = Table(tables::Ports::kSpec, {{"a", "8", kSet, "IRQ_a", "3", "", ""}, {"b", "4", "", "", "", kSet, ""}});
    {
        ModalScript run([&](QDialog&) {
            EXPECT_EQ(f.StringGridPorts.RowCount(), 3);
            EXPECT_EQ(f.StringGridPorts.Cell(0, 2), "b");
            f.StringGridPorts.SetCell(0, 2, "c");
            return false;  // Cancel
        });
        EXPECT_FALSE(f.Execute(table));
    }
    EXPECT_EQ(table.GetCell(1, 0), "b");
    EXPECT_EQ(f.StringGridPorts.Cell(0, 2), "c");  // the compile reads this
    {
        ModalScript run([&](QDialog&) {
            EXPECT_EQ(f.StringGridPorts.Cell(0, 2), "b");  // reloaded from the table
            f.StringGridPorts.SetCell(1, 2, "12");
            f.ButtonOk->click();
            return true;
        });
        EXPECT_TRUE(f.Execute(table));
    }
    EXPECT_EQ(table.GetName(), tables::Ports::kSpec.name);
    EXPECT_EQ(table.GetColCount(), tables::Ports::kCols);
    EXPECT_EQ(RowsOf(table), (std::vector<Strings>{{"a", "8", kSet, "IRQ_a", "3", "", ""}, {"b", "12", "", "", "", kSet, ""}}));
}

// ---------------------------------------------------------------- inputs dialog

namespace {
struct InputFixture : ::testing::Test {
    ui::Grid portsView{CPortsView::kColCount, 1, 0, 0};
    ui::Grid irqView{CIRQView::kColCount, 1, 0, 0};
    void SetUp() override {
        tvrtest::ResetModels();
        Ports.SetAddressing(4, 2);  // two RAM cells before the ports
        Ports.Add(CPort("a", 8, {.input = true}));   // address 2
        Ports.Add(CPort("o", 8, {.output = true}));   // address 3, no input: not listed
        Ports.Add(CPort("b", 4, {.input = true, .output = true}));    // address 4
        Ports.Add(CPort("c", 16, {.input = true}));  // address 5
        Irq.Add("IRQ_a", 1);
        Irq.Add("IRQ_b", 2);
        Irq.Add("IRQ_c", 3);
        Ports.ShowInGrid(&portsView);
        Irq.ShowInGrid(&irqView);
    }
    void TearDown() override { tvrtest::ResetModels(); }
    static std::uint32_t Input(const char* name) { return Ports.At(Ports.IndexOf(name)).GetInputValue(); }
};
}  // namespace

TEST_F(InputFixture, ValueCellsAreReadAsHexTokens) {
    struct Case {
        const char* text;
        std::uint32_t expected;  // the port's value afterwards (it starts at 7)
        const char* message;     // UTF-8; null: none
    };
    const char* const bad = "Непонятное значение в строке.1";
    const Case cases[] = {
        {" 1F", 0x1F, nullptr}, {"1f", 0x1F, nullptr},  {"1F,2", 0x1F, nullptr}, {"1F x", 0x1F, nullptr},
        {"", 7, nullptr},       {"   ", 7, nullptr},    {"0x10", 7, bad},        {"G1", 7, bad},
        {",1", 7, bad},         {"1FF", 0xFF, nullptr},  // cut to the port's width
        {"00000000000000000000000000000000000000FE", 0xFE, nullptr},  // a value of 32 bits, and leading zeros
        // Beyond 32 bits: refused as typed, not cut to 32 bits (0x0000001F) and then to the width.
        {"10000001F", 7, "Число '10000001F' в строке 1 не умещается в 32 бита"},
        {"FFFFFFFFFFFFFFFFFFFF", 7, "Число 'FFFFFFFFFFFFFFFFFFFF' в строке 1 не умещается в 32 бита"},
        {"FFFFFFFFFFFFFFFFFFFFx", 7, bad},  // no number, whatever its size
    };
    TInputForm f;
    for (const Case& c : cases) {
        Ports.SetInputByName("a", 7);
        ui::ScriptedMessageBoxes boxes;
        ModalScript run([&](QDialog&) {
            EXPECT_EQ(Row(f.grid_ports, 1), (Strings{"2", "a", "07"}));
            f.grid_ports.SetCell(2, 1, c.text);
            f.ButOk->click();
            return f.OkFlag();
        });
        f.Execute();
        EXPECT_EQ(Input("a"), c.expected) << "'" << c.text << "'";
        ASSERT_EQ(boxes.Shown().size(), c.message ? 1u : 0u) << c.text;
        if (c.message) {
            EXPECT_EQ(cp1251::ToUtf8(boxes.Shown()[0].text), c.message);
            EXPECT_EQ(boxes.Shown()[0].caption, "Попытка ввода"_cp);
            EXPECT_EQ(boxes.Shown()[0].flags, ui::MB_OK | ui::MB_ICONERROR | ui::MB_TASKMODAL);
        }
    }
}

// No text of the dialog is cut in its column: a long port name, the eight digits of a 32-bit
// input, a UART's interrupt name, the captions.
TEST_F(InputFixture, NoTextIsCutInItsColumn) {
    Ports.Add(CPort("a_rather_long_input_port", 32, {.input = true}));
    Irq.Add("IRQ_a_rather_long_uart_name_out", 4);
    TInputForm f;
    int texts = 0;
    ModalScript run([&](QDialog&) {
        for (ui::widgets::GridView* v : {f.grid_portsView, f.grid_irqView}) {
            const ui::Grid& g = *v->Grid();
            for (int r = 0; r < g.RowCount(); ++r)
                for (int c = 0; c < g.ColCount(); ++c) {
                    const std::string& t = g.Cell(c, r);
                    if (t.empty()) continue;
                    ++texts;
                    EXPECT_GE(v->ColWidth(c), v->fontMetrics().horizontalAdvance(Q(t)) + 4) << t;
                }
        }
        return false;
    });
    f.Execute();
    EXPECT_GT(texts, 15);
}

TEST_F(InputFixture, OkWritesBothModelsBackAndRefreshesTheViews) {
    TInputForm f;
    ui::ScriptedMessageBoxes boxes;
    Irq.SetPending(1, true);
    ModalScript run([&](QDialog&) {
        EXPECT_EQ(f.grid_ports.RowCount(), 4);  // the three input ports
        EXPECT_EQ(Row(f.grid_ports, 2), (Strings{"4", "b", "0"}));
        EXPECT_EQ(Row(f.grid_ports, 3), (Strings{"5", "c", "0000"}));
        EXPECT_EQ(f.grid_irq.Cell(1, 2), "активное"_cp);
        f.grid_ports.SetCell(2, 1, "12");
        f.grid_ports.SetCell(2, 2, "zz");  // refused with its row number; the rest still counts
        f.grid_ports.SetCell(2, 3, "ABCD");
        f.grid_irq.Select(1, 1);  // on
        f.grid_irq.Select(1, 2);  // off
        f.grid_irq.Select(0, 3);  // the name column: nothing
        EXPECT_EQ(Ports.At(0).GetInputValue(), 0u);  // nothing reaches the model before OK
        f.ButOk->click();
        return f.OkFlag();
    });
    f.Execute();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Непонятное значение в строке.2"_cp);
    EXPECT_EQ(Input("a"), 0x12u);
    EXPECT_EQ(Input("b"), 0u);
    EXPECT_EQ(Input("c"), 0xABCDu);
    EXPECT_TRUE(Irq.IsPending(0));
    EXPECT_FALSE(Irq.IsPending(1));
    EXPECT_FALSE(Irq.IsPending(2));
    EXPECT_EQ(portsView.Cell(2, 1), "12");  // the debugger's views show the new state
    EXPECT_EQ(irqView.Cell(1, 1), "активное"_cp);
    EXPECT_EQ(irqView.Cell(1, 2), "");
}

TEST_F(InputFixture, CancelChangesNothingAndARunningSourceShowsEmpty) {
    TInputForm f;
    std::uint32_t vector = 0;
    Irq.SetPending(0, true);
    ASSERT_EQ(Irq.Accept(vector, true), 1);  // IRQ_a runs
    ModalScript cancel([&](QDialog&) {
        EXPECT_EQ(f.grid_irq.Cell(1, 1), "");
        f.grid_ports.SetCell(2, 1, "5");
        f.grid_irq.Select(1, 2);
        return false;
    });
    f.Execute();
    EXPECT_EQ(Input("a"), 0u);
    EXPECT_FALSE(Irq.IsPending(1));

    ModalScript ok([&](QDialog&) {
        f.grid_irq.Select(1, 1);  // a running source made pending: it stays running too
        f.ButOk->click();
        return true;
    });
    f.Execute();
    EXPECT_TRUE(Irq.IsRunning(0));
    EXPECT_TRUE(Irq.IsPending(0));
}

TEST_F(InputFixture, OnlyTheValueColumnIsEditableAndEmptyModelsShowHeadersOnly) {
    TInputForm f;
    Ports.SetInputByName("a", 0);
    ModalScript run([&](QDialog&) {
        f.grid_ports.Select(2, 1);
        EXPECT_TRUE(f.grid_ports.Editing());
        f.grid_ports.Select(1, 1);
        EXPECT_FALSE(f.grid_ports.Editing());
        f.grid_irq.Select(1, 1);
        EXPECT_FALSE(f.grid_irq.Editing());
        return false;
    });
    f.Execute();

    Ports.Clear();
    Irq.ClearSources();
    ModalScript none([&](QDialog&) {
        EXPECT_EQ(f.grid_ports.RowCount(), 1);
        EXPECT_EQ(f.grid_irq.RowCount(), 1);
        EXPECT_EQ(f.grid_irq.Cell(1, 0), "Состояние"_cp);
        f.grid_irq.Select(1, 0);  // the header never toggles
        EXPECT_EQ(f.grid_irq.Cell(1, 0), "Состояние"_cp);
        f.ButOk->click();
        return true;
    });
    f.Execute();
    EXPECT_EQ(Ports.GetCount(), 0);
}

// ---------------------------------------------------------------- frequency dividers dialog

namespace {
struct DivFixture : ::testing::Test {
    TDivForm f;
    void SetUp() override {
        tvrtest::ResetModels();
        CDiv::SetDecimalSeparator(',');
    }
    void TearDown() override { tvrtest::ResetModels(); }
    bool OkEnabled() const { return f.ButOk->isEnabledTo(&f); }
};
}  // namespace

TEST_F(DivFixture, ColumnsKeepTheirWidthsUnlessTheCaptionIsWider) {
    const int widths[] = {97, 67, 61, 114, 111};
    const QFontMetrics metrics = f.StringGridDivView->fontMetrics();
    for (int c = 0; c < 5; ++c) {
        const int text = metrics.horizontalAdvance(ui::widgets::Q(f.StringGridDiv.Cell(c, 0))) + 4;
        EXPECT_EQ(f.StringGridDivView->ColWidth(c), std::max(widths[c], text)) << c;
    }
    EXPECT_EQ(f.StringGridDivView->ColWidth(0), 97);  // "Имя" fits
}

// What the check writes is not cut: the real frequency of a divider at a nine-digit clock.
TEST_F(DivFixture, TheCheckedTextsFitTheirColumns) {
    ui::ScriptedMessageBoxes boxes;
    f.SetInputClk("999999999");
    SetRow(f.StringGridDiv, 1, {"fast", "999999999", "", "", ""});
    SetRow(f.StringGridDiv, 2, {"slow", "7", "", "", ""});
    ASSERT_TRUE(f.Check());
    f.show();
    QCoreApplication::processEvents();
    const QFontMetrics metrics = f.StringGridDivView->fontMetrics();
    for (int r = 0; r < f.StringGridDiv.RowCount(); ++r)
        for (int c = 0; c < 5; ++c) {
            const std::string& t = f.StringGridDiv.Cell(c, r);
            EXPECT_GE(f.StringGridDivView->ColWidth(c), metrics.horizontalAdvance(ui::widgets::Q(t)) + 4) << t;
        }
    EXPECT_GE(f.StringGridDiv.Cell(3, 1).size(), 16u);  // "1000000000,000000000" or so
}

TEST_F(DivFixture, CheckReadsTheFieldAndTheGrid) {
    ui::ScriptedMessageBoxes boxes;
    EXPECT_EQ(f.GetInputClk(), "        ");  // eight blanks at start, as the file stores them
    EXPECT_FALSE(f.Check());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Нет входной частоты?"_cp);
    EXPECT_EQ(boxes.Shown()[0].caption, "Частота процессора"_cp);
    EXPECT_EQ(f.GetProcessorClock(), 0);
    EXPECT_FALSE(OkEnabled());

    boxes.Clear();
    f.SetInputClk("0030");
    SetRow(f.StringGridDiv, 1, {" x ", "00000012", "да"_cp, "", ""});
    EXPECT_TRUE(f.Check());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(f.GetInputClk(), "30      ");
    EXPECT_EQ(f.EditInputClk->displayText(), "30_______");
    EXPECT_EQ(f.GetProcessorClock(), 30);
    EXPECT_EQ(Row(f.StringGridDiv, 1), (Strings{"x", "12", "да"_cp, "10,000000000", "16,700000"}));
    EXPECT_EQ(Div.GetCount(), 0);  // the dialog's check builds no divider: F9 does
    std::vector<CDiv::SChecked> made;
    std::string clock = "30";
    ASSERT_TRUE(CDiv::Check(f.StringGridDiv, clock, nullptr, &made));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].name, "x");
    EXPECT_EQ(made[0].divisor, 3);
    EXPECT_TRUE(made[0].output);
    EXPECT_EQ(made[0].row, 1);
}

TEST_F(DivFixture, OkOnlyAfterACheckAndUntilAFieldOrAnEditableCellChanges) {
    ui::ScriptedMessageBoxes boxes;
    f.SetInputClk("100");
    f.ButAddClick();
    SetRow(f.StringGridDiv, 1, {"a", "10", "", "", ""});
    SetRow(f.StringGridDiv, 2, {"b", "20", "", "", ""});
    struct Step {
        std::function<void()> act;
        bool ok;
        const char* what;
    };
    const Step steps[] = {
        {[&] { f.ButRunClick(); }, true, "check"},
        {[&] { f.StringGridDiv.Select(3, 1); }, true, "real frequency"},
        {[&] { f.StringGridDiv.Select(4, 2); }, true, "error"},
        {[&] { f.ButAddClick(); }, true, "add"},
        {[&] { f.ButSubPortClick(); }, true, "remove"},
        {[&] { f.StringGridDiv.Select(0, 1); }, false, "name"},
        {[&] { f.ButRunClick(); }, true, "check"},
        {[&] { f.StringGridDiv.Select(1, 1); }, false, "frequency"},
        {[&] { f.ButRunClick(); }, true, "check"},
        {[&] { f.StringGridDiv.Select(2, 1); }, false, "output"},
        {[&] { f.ButRunClick(); }, true, "check"},
        {[&] { f.EditInputClk->setText("2"); }, false, "clock field"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(OkEnabled(), s.ok) << s.what;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DivFixture, OutputToggleEditingAndMask) {
    ui::Grid& g = f.StringGridDiv;
    EXPECT_FALSE(g.Editing());
    g.Select(2, 1);
    EXPECT_EQ(g.Cell(2, 1), "да"_cp);
    EXPECT_FALSE(g.Editing());
    g.Select(0, 1);
    EXPECT_TRUE(g.Editing());
    g.Select(2, 1);
    EXPECT_EQ(g.Cell(2, 1), "");
    g.SetCell(2, 1, "yes");
    g.Select(1, 1);
    g.Select(2, 1);
    EXPECT_EQ(g.Cell(2, 1), "");
    g.Select(1, 1);
    EXPECT_TRUE(g.Editing());
    g.Select(4, 1);
    EXPECT_FALSE(g.Editing());
    Strings masks;
    for (int c = 0; c < 5; ++c) masks.push_back(g.EditMask(c, 1));
    EXPECT_EQ(masks, (Strings{"", "000000000", "", "", ""}));
}

// The dialog edits copies: Cancel leaves the table and the clock, and its check builds no
// divider (the compile's, which a running debugger ticks, stay as they are).
TEST_F(DivFixture, ExecuteKeepsTableAndClockTextOnCancelOnly) {
    ui::ScriptedMessageBoxes boxes;
    CTextOfGrid table = Table(tables::Div::kSpec, {{"a", "10", "", "", ""}});
    std::string clock = "100     ";
    Div.Add("linked", 5, false);
    {
        ModalScript run([&](QDialog&) {
            EXPECT_FALSE(OkEnabled());
            EXPECT_EQ(f.StringGridDiv.Cell(0, 1), "a");
            f.StringGridDiv.SetCell(0, 1, "edited");
            f.EditInputClk->setText("55");
            EXPECT_TRUE(f.Check());
            EXPECT_EQ(f.GetProcessorClock(), 55);
            return false;
        });
        EXPECT_FALSE(f.Execute(table, clock));
    }
    EXPECT_EQ(table.GetCell(0, 0), "a");
    EXPECT_EQ(clock, "100     ");
    ASSERT_EQ(Div.GetCount(), 1);
    EXPECT_EQ(Div.GetName(0), "linked");
    {
        ModalScript run([&](QDialog&) {
            EXPECT_FALSE(OkEnabled());  // also right after a successful check
            EXPECT_EQ(f.GetInputClk(), "100     ");  // as the file gave it
            EXPECT_EQ(f.StringGridDiv.Cell(0, 1), "a");
            f.StringGridDiv.SetCell(2, 1, "да"_cp);
            f.EditInputClk->setText("200");
            f.ButRunClick();
            EXPECT_TRUE(OkEnabled());
            f.ButOk->click();
            return true;
        });
        EXPECT_TRUE(f.Execute(table, clock));
    }
    EXPECT_EQ(table.GetName(), tables::Div::kSpec.name);
    EXPECT_EQ(RowsOf(table), (std::vector<Strings>{{"a", "10", "да"_cp, "10,000000000", "0,000000"}}));
    EXPECT_EQ(clock, "200     ");
    EXPECT_EQ(Div.GetName(0), "linked");
    ModalScript run([&](QDialog&) {
        EXPECT_EQ(f.GetInputClk(), "200     ");  // the accepted text comes back
        return false;
    });
    f.Execute(table, clock);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DivFixture, ClockTextFromAFile) {
    const struct {
        const char* stored;
        const char* shown;
        const char* text;  // what a save writes back while the field is left alone
    } cases[] = {
        {"1000000", "1000000__", "1000000"},  // given back without the padding of the places after it
        {"  50", "__50_____", "  50"},
        {"12345678", "12345678_", "12345678"},  // an older file's eight places
        {"123456789", "123456789", "123456789"},  // once saved as 12345678
        {"100000000", "100000000", "100000000"},
        {"999999999", "999999999", "999999999"},
        {"1 3 5 7 9", "1_3_5_7_9", "1 3 5 7 9"},
        {"        ", "_________", "        "},
        {"", "_________", ""},
        // No file holds these (the open refuses them): shown as far as the field goes.
        {"4a7", "4_7______", "4 7     "},              // what is no digit reads as a blank
        {"1234567890", "123456789", "123456789"},  // no more than nine places
    };
    for (const auto& c : cases) {
        f.SetInputClk(c.stored);
        EXPECT_EQ(f.EditInputClk->displayText().toStdString(), c.shown) << c.stored;
        EXPECT_EQ(f.GetInputClk(), c.text) << c.stored;
        EXPECT_EQ(tables::ClockFits(c.stored), c.text == std::string(c.stored)) << c.stored;
    }
    // Once the field is edited it gives its eight places, nine with a digit in the ninth.
    f.SetInputClk("1000000");
    f.EditInputClk->setText("2000000");
    EXPECT_EQ(f.GetInputClk(), "2000000 ");
    f.EditInputClk->setText("200000000");
    EXPECT_EQ(f.GetInputClk(), "200000000");
    f.SetInputClk("4 7");
    EXPECT_TRUE(f.Check());
    EXPECT_EQ(f.GetProcessorClock(), 47);
}

TEST_F(DivFixture, RowMessagesOfTheCheck) {
    ui::ScriptedMessageBoxes boxes;
    f.SetInputClk("1000");
    f.StringGridDiv.SetRowCount(4);
    SetRow(f.StringGridDiv, 1, {"a", "", "", "", ""});
    SetRow(f.StringGridDiv, 2, {"b", "10", "", "", ""});
    SetRow(f.StringGridDiv, 3, {"b", "20", "", "", ""});
    EXPECT_TRUE(f.Check());  // row errors never fail the check
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Должна быть больше 0!"_cp);
    EXPECT_EQ(boxes.Shown()[0].caption, "Частота 'a'"_cp);
    EXPECT_EQ(boxes.Shown()[1].text, "С таким именем частота уже есть."_cp);
    EXPECT_EQ(boxes.Shown()[1].caption, "Частота 'b'"_cp);
    EXPECT_EQ(Div.GetCount(), 0);  // the dialog's check builds no divider
}

// The first number a newcomer types, wherever the click puts the cursor in the empty field or
// after the digits there: the digits fill the places from the left, none is dropped.
TEST_F(DivFixture, TheClockFieldKeepsEveryDigitWhereverItIsClicked) {
    ShowActive(&f);
    QLineEdit* field = f.EditInputClk;
    const struct {
        const char* before;
        double at;  // where the click lands, as a share of the field's width
        const char* typed;
        const char* after;
    } cases[] = {
        {"", 0.5, "50000000", "50000000_"},
        {"", 0.5, "100000000", "100000000"},  // the ninth digit: 100 MHz
        {"", 0.95, "50000000", "50000000_"},  // near the right end
        {"", 0.05, "1000000", "1000000__"},
        {"50", 0.8, "000000", "50000000_"},  // after the digits already there
        {"50000000", 0.05, "1", "10000000_"},  // a click on a digit types over it
        {"", 0.5, "1234567890", "123456789"},  // a tenth digit has no place: a box says so
    };
    for (const auto& c : cases) {
        ui::ScriptedMessageBoxes refused;
        f.SetInputClk(c.before);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(int(field->width() * c.at), field->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), field);
        TypeHere(c.typed);
        EXPECT_EQ(field->displayText().toStdString(), c.after) << c.before << " at " << c.at;
        EXPECT_EQ(refused.Shown().size(), std::strlen(c.typed) > 9 ? 1u : 0u) << c.typed;
        if (c.at == 0.5) Shot(f, "dividers-clock-typed.png");
    }
    // End puts the cursor past the last place: typing still fills the first blank one.
    f.SetInputClk("12");
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
    KeyHere(Qt::Key_End);
    TypeHere("34");
    EXPECT_EQ(field->displayText().toStdString(), "1234_____");

    // The divider grid's masked frequency cell: typed, then clicked near its right end and
    // typed on.
    ui::ScriptedMessageBoxes boxes;
    f.ButAddClick();
    ui::Grid& g = f.StringGridDiv;
    const QRect cell = f.StringGridDivView->CellRect(1, 1);
    QTest::mouseClick(f.StringGridDivView->viewport(), Qt::LeftButton, {}, cell.center());
    TypeHere("96");
    ASSERT_TRUE(f.StringGridDivView->EditorOpen());
    QTest::mouseClick(f.StringGridDivView->Editor(), Qt::LeftButton, {},
                      QPoint(f.StringGridDivView->Editor()->width() - 3, cell.height() / 2));
    TypeHere("00");
    EXPECT_EQ(g.Cell(1, 1), "9600");
    Shot(f, "dividers-masked-cell.png");
    f.hide();
}

// The error column is rounded at its sixth decimal, not cut there: every wanted frequency of
// 1 to 2000 Hz at a 50 MHz clock, against the error rounded independently.
TEST_F(DivFixture, TheErrorColumnIsRounded) {
    CDiv::SetDecimalSeparator('.');
    ui::ScriptedMessageBoxes boxes;
    constexpr int kClock = 50000000, kLast = 2000;
    f.SetInputClk(std::to_string(kClock));
    ui::Grid& g = f.StringGridDiv;
    g.SetRowCount(kLast + 1);
    for (int hz = 1; hz <= kLast; ++hz) SetRow(g, hz, {"d" + std::to_string(hz), std::to_string(hz), "", "", ""});
    ASSERT_TRUE(f.Check());
    std::string clock = std::to_string(kClock);
    ASSERT_TRUE(Div.CheckGrid(g, clock, nullptr));  // the dividers F9 builds of the same grid
    EXPECT_TRUE(boxes.Shown().empty());
    int wrong = 0;
    for (int hz = 1; hz <= kLast; ++hz) {
        const std::int32_t divisor = Div.GetFullDivisor(hz - 1);
        const long double real = static_cast<float>(static_cast<double>(kClock) / divisor);
        const long double error = std::fabs((hz - real) * 100 / hz);
        // Three significant digits, but no place beyond the sixth decimal.
        long double step = 1e-6L;
        if (error > 0) step = std::max(step, std::pow(10.0L, std::floor(std::log10(error)) - 2));
        char want[64];
        std::snprintf(want, sizeof want, "%.6Lf", std::round(error / step) * step);
        if (g.Cell(4, hz) != want && ++wrong <= 5) ADD_FAILURE() << hz << " Hz: " << g.Cell(4, hz) << ", want " << want;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(g.Cell(4, 6), "0.000008");  // 7.95e-6 per cent
}

// ---------------------------------------------------------------- UART and timer dialog

TEST(PeripheryDialog, UartTogglesAndRenaming) {
    TPeripheryForm f;
    ui::Grid& g = f.StringGridUart;
    g.Select(3, 1);  // no name yet
    EXPECT_EQ(g.Cell(4, 1), "IRQ__in");
    g.Select(6, 1);
    EXPECT_EQ(g.Cell(7, 1), "IRQ__out");
    g.EditText(0, 1, "u");
    EXPECT_EQ(Row(g, 1), (Strings{"u", "", "", kSet, "IRQ_u_in", "", kSet, "IRQ_u_out", ""}));
    g.Select(3, 1);  // receive off
    EXPECT_EQ(g.Cell(3, 1), "");
    EXPECT_EQ(g.Cell(4, 1), "");
    g.EditText(0, 1, "v");
    EXPECT_EQ(g.Cell(4, 1), "");  // an empty interrupt cell stays empty
    EXPECT_EQ(g.Cell(7, 1), "IRQ_v_out");
    g.SetCell(6, 1, "?");
    g.Select(6, 1);
    EXPECT_EQ(g.Cell(6, 1), "");
    EXPECT_EQ(g.Cell(7, 1), "");
}

TEST(PeripheryDialog, EditingSwitchesAndMasks) {
    TPeripheryForm f;
    ui::Grid& u = f.StringGridUart;
    struct Step {
        int col;
        bool editing;
    };
    // 4 and 7 keep the switch as the previous cell left it.
    const Step steps[] = {{0, true}, {4, true}, {3, false}, {7, false}, {5, true}, {6, false}, {2, true}, {8, true}, {1, true}};
    for (const Step& s : steps) {
        u.Select(s.col, 1);
        EXPECT_EQ(u.Editing(), s.editing) << "UART column " << s.col;
    }
    ui::Grid& t = f.StringGridTimer;
    for (int c = 0; c < 5; ++c) {
        t.Select(c, 1);
        EXPECT_EQ(t.Editing(), c != 3) << "timer column " << c;
    }
    Strings masks;
    for (int c = 0; c < 9; ++c) masks.push_back(u.EditMask(c, 1));
    EXPECT_EQ(masks, (Strings{"", "00", "", "", "", "00", "", "", "00"}));
    masks.clear();
    for (int c = 0; c < 5; ++c) masks.push_back(t.EditMask(c, 1));
    EXPECT_EQ(masks, (Strings{"", "00", "", "", "00"}));

    t.EditText(0, 1, "t1");
    EXPECT_EQ(t.Cell(3, 1), "IRQ_t1");
    t.EditText(0, 1, "");
    EXPECT_EQ(t.Cell(3, 1), "IRQ_");
}

TEST(PeripheryDialog, RowsAndExecute) {
    TPeripheryForm f;
    CTextOfGrid uarts = Table(tables::Uarts::kSpec, {{"u1"}, {"u2"}, {"u3"}, {"u4"}});
    CTextOfGrid timers = Table(tables::Timers::kSpec, {{"t", "8", "f", "IRQ_t", "5"}});
    {
        ModalScript run([&](QDialog&) {
            ui::Grid& u = f.StringGridUart;
            u.Select(0, 3);
            f.ButAddUartClick();  // an empty third row, the old third and fourth below it
            EXPECT_EQ(u.RowCount(), 6);
            Strings names;
            for (int r = 1; r < u.RowCount(); ++r) names.push_back(u.Cell(0, r));
            EXPECT_EQ(names, (Strings{"u1", "u2", "", "u3", "u4"}));
            ui::Grid& t = f.StringGridTimer;
            t.Select(0, 1);
            f.BuSubTimerClick();
            EXPECT_EQ(t.RowCount(), 1);
            f.ButAddTimerClick();
            EXPECT_EQ(t.RowCount(), 2);
            EXPECT_EQ(t.FixedRows(), 1);
            t.EditText(0, 1, "t2");
            // Deleting the last UART row with the cursor on a toggle: the row above keeps its flags.
            u.Select(0, 5);
            u.Select(3, 5);
            f.ButSubUartClick();
            EXPECT_EQ(u.Row(), 4);
            EXPECT_EQ(u.Cell(3, 4), "");
            f.ButOk->click();
            return true;
        });
        EXPECT_TRUE(f.Execute(uarts, timers));
    }
    EXPECT_EQ(uarts.GetName(), tables::Uarts::kSpec.name);
    EXPECT_EQ(uarts.GetRowCount(), 4);
    EXPECT_EQ(uarts.GetCell(3, 0), "u3");
    EXPECT_EQ(timers.GetName(), tables::Timers::kSpec.name);
    EXPECT_EQ(RowsOf(timers), (std::vector<Strings>{{"t2", "", "", "IRQ_t2", ""}}));

    ModalScript cancel([&](QDialog&) {
        f.StringGridTimer.SetCell(0, 1, "x");
        return false;
    });
    EXPECT_FALSE(f.Execute(uarts, timers));
    EXPECT_EQ(timers.GetCell(0, 0), "t2");
    EXPECT_EQ(f.StringGridTimer.Cell(0, 1), "x");
}

// ---------------------------------------------------------------- new rows

// Every declaration grid, as a new user meets it: "+" clicked, a name typed at once, Enter.
// The name lands in the new row, which the cursor is on; a second "+" puts its row above.
TEST(PerDialogs, ANameTypedRightAfterAddingARowLandsInIt) {
    TMainForm main;
    TPortsForm ports;
    TDivForm div;
    TPeripheryForm periphery;
    TSoprochForm soproch;
    struct Case {
        const char* what;
        QWidget* window;
        QWidget* page;  // the tab that holds the grid, or none
        ui::widgets::BitButton* add;
        ui::Grid& grid;
        int col;
    };
    const Case cases[] = {
        {"ports", &ports, nullptr, ports.ButAdd, ports.StringGridPorts, 0},
        {"dividers", &div, nullptr, div.ButAdd, div.StringGridDiv, 0},
        {"UARTs", &periphery, periphery.TabSheet1, periphery.ButAddUart, periphery.StringGridUart, 0},
        {"timers", &periphery, periphery.TabSheet2, periphery.ButAddTimer, periphery.StringGridTimer, 0},
        {"coprocessor dividers", &soproch, soproch.TabSheetDelit, soproch.ButAddDelit, soproch.StringGridDelit, 0},
        {"filters", &soproch, soproch.TabSheetFilter, soproch.ButAdd, soproch.StringGridFilter, 0},
        {"RAM cells", &main, main.TabInit, main.ButAddRAM, main.string_grid_RAM, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.window->show();
        if (c.page)
            for (QWidget* w = c.page->parentWidget(); w; w = w->parentWidget())
                if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                    tabs->setCurrentWidget(c.page);
                    break;
                }
        c.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
        auto addAndType = [&](const char* text) {
            QTest::mouseClick(c.add, Qt::LeftButton);
            ASSERT_TRUE(QApplication::focusWidget());
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        addAndType("ab1");
        EXPECT_EQ(c.grid.Row(), 1);
        EXPECT_EQ(c.grid.Cell(c.col, 1), "ab1");
        addAndType("cd");
        EXPECT_EQ(c.grid.Cell(c.col, 1), "cd");
        EXPECT_EQ(c.grid.Cell(c.col, 2), "ab1");
        EXPECT_TRUE(c.window->isVisible());  // Enter ended the name, not the dialog
    }
    main.SetSaved(true);
}

// Outside a dialog, where no default button waits for it, Enter opens the selected cell's
// editor on its text (F2, which opens it in a dialog's grid, is the window's stop key), and
// Enter again ends the edit: the main window's RAM table.
TEST(PerDialogs, InTheMainWindowEnterOpensTheCellsEditor) {
    TMainForm main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::mouseClick(main.ButAddRAM, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "n");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ui::widgets::GridView* view = main.string_grid_RAMView;
    ASSERT_EQ(main.string_grid_RAM.Cell(tables::Ram::kName, 1), "n");
    ASSERT_FALSE(view->EditorOpen());
    ASSERT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(view->EditorOpen());
    EXPECT_EQ(view->Editor()->text(), "n");
    QTest::keyClick(view->Editor(), Qt::Key_End);
    QTest::keyClicks(view->Editor(), "2");
    QTest::keyClick(view->Editor(), Qt::Key_Return);
    EXPECT_FALSE(view->EditorOpen());
    EXPECT_EQ(main.string_grid_RAM.Cell(tables::Ram::kName, 1), "n2");
    main.SetSaved(true);
}

// A dialog opened on a loaded table takes typing in its selected cell at once; Tab moves on to
// the next cell and keeps editing there; OK, Cancel or a click elsewhere keep what was typed.
TEST(PerDialogs, TypingTabAndLeavingKeepEveryTypedText) {
    TPortsForm ports;
    TDivForm div;
    TPeripheryForm periphery;
    CTextOfGrid portsTable = Table(tables::Ports::kSpec, {{"a", "8"}});
    CTextOfGrid divTable = Table(tables::Div::kSpec, {{"a", "10"}});
    std::string divClock;
    CTextOfGrid uarts = Table(tables::Uarts::kSpec, {{"a", "8"}});
    CTextOfGrid timers = Table(tables::Timers::kSpec, {{"a", "8"}});
    ui::ScriptedMessageBoxes boxes;
    enum class End { Ok, Cancel, ClickElsewhere };
    struct Case {
        const char* what;
        QDialog* dialog;
        std::function<bool()> open;
        ui::Grid& grid;
        ui::widgets::GridView* view;
        QWidget* page;   // the tab to show first, or none
        QAbstractButton* end;  // the button that ends the dialog
        const char* second;    // typed after Tab into the second column
        End how;
    };
    const Case cases[] = {
        {"ports", &ports, [&] { return ports.Execute(portsTable); }, ports.StringGridPorts, ports.StringGridPortsView, nullptr, ports.ButtonOk,
         "16", End::Ok},
        {"dividers", &div, [&] { return div.Execute(divTable, divClock); }, div.StringGridDiv, div.StringGridDivView, nullptr, div.ButCancel, "9600",
         End::Cancel},
        {"UARTs", &periphery, [&] { return periphery.Execute(uarts, timers); }, periphery.StringGridUart,
         periphery.StringGridUartView, periphery.TabSheet1, periphery.ButOk, "12", End::ClickElsewhere},
        {"timers", &periphery, [&] { return periphery.Execute(uarts, timers); }, periphery.StringGridTimer,
         periphery.StringGridTimerView, periphery.TabSheet2, periphery.ButOk, "4", End::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.page) periphery.PageControl1->setCurrentWidget(c.page);
        ModalScript script([&](QDialog& d) {
            ShowActive(&d);
            // The divider dialog opens with the clock field taking the keys: a click first.
            if (&c.grid == &div.StringGridDiv)
                QTest::mouseClick(c.view->viewport(), Qt::LeftButton, {}, c.view->CellRect(0, 1).center());
            TypeHere("uclk");
            KeyHere(Qt::Key_Tab);
            TypeHere(c.second);
            EXPECT_EQ(c.grid.Col(), 1);
            Shot(d, (std::string("tab-") + c.what + ".png").c_str());
            if (c.how == End::ClickElsewhere) {
                QTest::mouseClick(c.view->viewport(), Qt::LeftButton, {}, c.view->CellRect(0, 1).center());
                EXPECT_FALSE(c.view->EditorOpen());
            }
            QTest::mouseClick(c.end, Qt::LeftButton);
            d.hide();
        });
        c.open();
        EXPECT_EQ(c.grid.Cell(0, 1), "uclk");
        EXPECT_EQ(c.grid.Cell(1, 1), c.second);
    }
    EXPECT_EQ(RowsOf(portsTable)[0][1], "16");
    EXPECT_EQ(divTable.GetCell(0, 1), "10");  // cancelled: the table as it was, the grid as typed
    EXPECT_EQ(uarts.GetCell(0, 1), "12");
    EXPECT_EQ(timers.GetCell(0, 0), "uclk");
    EXPECT_EQ(timers.GetCell(0, 1), "4");
}

// Enter while a cell is being edited ends the edit and the dialog stays; with no edit open it
// is the default button's, whatever the editing switch: right after the dialog opens (the
// cell takes typing at once, so a typed text after an Enter meant for OK lands nowhere) and
// after the edit that came before.
// Escape while typing in a cell puts the cell's text back as it was, what the dialog derives
// from it too (a port's interrupt name); a second Escape is the dialog's Cancel, which leaves the
// table as it was.
TEST(PerDialogs, EscapeInACellPutsItsOldTextBackAndThenCancels) {
    tvrtest::ResetModels();
    TPortsForm ports;
    TPeripheryForm periphery;
    CTextOfGrid portsTable = Table(tables::Ports::kSpec, {{"led", "8", tables::kFlagSet, "IRQ_led", "1"}});
    CTextOfGrid uarts = Table(tables::Uarts::kSpec, {{"com", "8"}});
    CTextOfGrid timers = Table(tables::Timers::kSpec, {{"t", "8", "f", "IRQ_t", "1"}});
    const std::vector<std::vector<Strings>> before = {RowsOf(portsTable), RowsOf(uarts), RowsOf(timers)};
    struct Case {
        const char* what;
        QDialog* dialog;
        std::function<bool()> open;
        ui::Grid& grid;
        QWidget* page;
        int col;
        const char* loaded;
        int derivedCol;  // a cell the dialog writes from the typed one, or -1
        const char* derived;
    };
    const Case cases[] = {
        {"ports: the name", &ports, [&] { return ports.Execute(portsTable); }, ports.StringGridPorts, nullptr, 0, "led",
         tables::Ports::kIrq, "IRQ_led"},
        {"ports: the width", &ports, [&] { return ports.Execute(portsTable); }, ports.StringGridPorts, nullptr, 1, "8",
         -1, ""},
        {"timers: the name", &periphery, [&] { return periphery.Execute(uarts, timers); }, periphery.StringGridTimer,
         periphery.TabSheet2, 0, "t", tables::Timers::kIrq, "IRQ_t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.page) periphery.PageControl1->setCurrentWidget(c.page);
        bool open = true;
        {
            ModalScript script([&](QDialog& d) {
                ShowActive(&d);
                c.grid.Select(c.col, 1);
                TypeHere("42");
                EXPECT_NE(c.grid.Cell(c.col, 1), c.loaded);
                KeyHere(Qt::Key_Escape);
                EXPECT_EQ(c.grid.Cell(c.col, 1), c.loaded);
                if (c.derivedCol >= 0) {
                    EXPECT_EQ(c.grid.Cell(c.derivedCol, 1), c.derived);
                }
                EXPECT_TRUE(d.isVisible());  // the first Escape ends the typing only
                KeyHere(Qt::Key_Escape);
                open = d.isVisible();
                d.hide();
            });
            EXPECT_FALSE(c.open());
        }
        EXPECT_FALSE(open);
    }
    EXPECT_EQ((std::vector<std::vector<Strings>>{RowsOf(portsTable), RowsOf(uarts), RowsOf(timers)}), before);
}

TEST(PerDialogs, EnterEndsAnEditElsePressesOk) {
    tvrtest::ResetModels();
    TPortsForm ports;
    TPeripheryForm periphery;
    TInputForm input;
    TSoprochForm soproch;
    CTextOfGrid portsTable = Table(tables::Ports::kSpec, {{"a", "8"}});
    CTextOfGrid uarts = Table(tables::Uarts::kSpec, {{"a", "8"}});
    CTextOfGrid timers = Table(tables::Timers::kSpec, {{"a", "8"}});
    CTextOfGrid filters = Table(tables::Filters::kSpec, {{"a", "f1"}});
    CTextOfGrid delits = Table(tables::Delits::kSpec, {});
    Filters.Insert(0, SFilter());
    Ports.SetAddressing(0, 2);
    Ports.Add(CPort("a", 8, {.input = true}));
    ui::ScriptedMessageBoxes boxes;
    struct Case {
        const char* what;
        QDialog* dialog;
        std::function<bool()> open;
        ui::Grid& grid;
        int col;  // the cell typed into, in row 1
        const char* loaded;  // what it holds as the dialog opens
    };
    const Case cases[] = {
        {"ports", &ports, [&] { return ports.Execute(portsTable); }, ports.StringGridPorts, 0, "a"},
        {"UARTs", &periphery, [&] { return periphery.Execute(uarts, timers); }, periphery.StringGridUart, 0, "a"},
        {"inputs", &input, [&] { input.Execute(); return input.OkFlag(); }, input.grid_ports, 2, "00"},
        {"filters", &soproch, [&] { return soproch.Execute(filters, delits); }, soproch.StringGridFilter, 0, "a"},
    };
    soproch.PageControl1->setCurrentWidget(soproch.TabSheetFilter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool closed = false;
        {
            ModalScript script([&](QDialog& d) {
                ShowActive(&d);
                KeyHere(Qt::Key_Return);
                closed = !d.isVisible();
                d.hide();
            });
            EXPECT_TRUE(c.open());
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(c.grid.Cell(c.col, 1), c.loaded);
        ModalScript script([&](QDialog& d) {
            ShowActive(&d);
            if (c.col != c.grid.Col()) {
                auto* view = qobject_cast<ui::widgets::GridView*>(QApplication::focusWidget());
                ASSERT_TRUE(view);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(c.col, 1).center());
            }
            TypeHere("1f");
            KeyHere(Qt::Key_Return);
            EXPECT_TRUE(d.isVisible());  // the edit ended, not the dialog
            EXPECT_EQ(c.grid.Cell(c.col, 1), "1f");
            KeyHere(Qt::Key_Return);
            closed = !d.isVisible();
            d.hide();
        });
        EXPECT_TRUE(c.open());
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(RowsOf(portsTable)[0][0], "1f");
    EXPECT_EQ(uarts.GetCell(0, 0), "1f");
    EXPECT_EQ(Ports.At(0).GetInputValue(), 0x1Fu);
    EXPECT_EQ(filters.GetCell(0, 0), "1f");
    tvrtest::ResetModels();
}

// Tab walks the cells row by row and leaves the grid past its last cell; Shift+Tab walks back.
TEST(PerDialogs, TabWalksTheCellsAndLeavesAfterTheLast) {
    TDivForm f;
    CTextOfGrid table = Table(tables::Div::kSpec, {{"a", "10"}, {"b", "20"}});
    ui::ScriptedMessageBoxes boxes;
    ModalScript script([&](QDialog& d) {
        ShowActive(&d);
        ui::Grid& g = f.StringGridDiv;
        f.StringGridDivView->setFocus();  // from the clock field, which takes the keys first
        std::vector<std::pair<int, int>> cells;
        for (int i = 0; i < 9; ++i) {
            KeyHere(Qt::Key_Tab);
            cells.emplace_back(g.Col(), g.Row());
        }
        EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));
        EXPECT_EQ(g.Cell(2, 1), "да"_cp);  // a toggle cell moved onto flips, as by the arrow keys
        KeyHere(Qt::Key_Tab);  // past the last cell: on to the next control
        EXPECT_FALSE(f.StringGridDivView->isAncestorOf(QApplication::focusWidget()) ||
                     QApplication::focusWidget() == f.StringGridDivView);
        f.StringGridDivView->setFocus();
        QTest::keyClick(f.StringGridDivView, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(g.Col(), 3);
        EXPECT_EQ(g.Row(), 2);
        d.hide();
        return false;
    });
    std::string clock;
    f.Execute(table, clock);
}

// ---------------------------------------------------------------- main window commands

// Open, then Save as, of a project left as it was: byte for byte the file it came from (the
// clock field's padding of its places is no change), for every sample project, for clocks of
// nine digits (once saved a digit short) and of the other shapes the field holds, and for
// tables holding numbers no data word holds, which open as they are (F9 refuses their rows).
TEST(PerDialogs, AProjectSavedUnchangedIsTheFileItCameFrom) {
    namespace fs = std::filesystem;
    const fs::path out = tvrtest::FreshTempDir("tvr-resave");
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<fs::path> projects;
    for (const auto& entry : fs::directory_iterator(fs::path(TVR_TESTS_DIR) / "corpus"))
        if (entry.path().extension() == ".tvr") projects.push_back(entry.path());
    const fs::path made = tvrtest::FreshTempDir("tvr-resave-made");
    int k = 0;
    for (const char* clock : {"123456789", "100000000", "999999999", "000000001", "1 3 5 7 9", "12345678", "         ",
                              "", "1000000", "  50", "        "}) {
        tvrtest::ProjectBuilder b;
        b.Clock(clock)
            .Dividers({{"f", "99999999999999999999", "", "", ""}})
            .Ports({{"p", "4294967304", "есть"_cp, "IRQ_p", "4294967297", "", ""}})
            .Ram({{"1", "a", "4294967297", "variable", "4294967296, -2147483649"}})
            .Page("", "99999999999999999999 DROP");
        projects.push_back(made / ("clock" + std::to_string(++k) + ".tvr"));
        ASSERT_TRUE(b.Write(projects.back().string()));
    }
    tvrtest::MainWindow window;
    int files = 0, mended = 0;
    for (const fs::path& path : projects) {
        SCOPED_TRACE(path.filename().string());
        ++files;
        window.Open(path.string());
        ASSERT_EQ(window.form->Project.fileName, path.string());
        const fs::path copy = out / path.filename();
        ModalScript answer([&](QDialog& d) {
            auto* dialog = qobject_cast<QFileDialog*>(&d);
            if (!dialog) return false;
            dialog->selectFile(QString::fromStdString(copy.string()));
            return true;
        });
        window.form->FileSaveAs();
        // Filter records holding values no dialog makes are mended by Open: such a project is
        // no longer the file, and is saved as mended.
        if (Filters.MendedOnLoad() > 0) {
            ++mended;
            continue;
        }
        EXPECT_TRUE(bytes(copy) == bytes(path)) << "written differently";
    }
    EXPECT_GE(files - mended, 48);
}

TEST(PerDialogs, MainWindowMarksTheProjectModifiedOnOkOnly) {
    auto* main = new TMainForm;
    PortsForm = new TPortsForm(main);
    DivForm = new TDivForm(main);
    PeripheryForm = new TPeripheryForm(main);
    // Each dialog with a row added: OK keeps it and marks the project, Cancel neither.
    struct Case {
        const char* what;
        std::function<void()> command;
        std::function<void()> change;
        std::function<void()> ok;
    };
    const Case cases[] = {
        {"ports", [&] { main->PortsItemClick(); }, [] { PortsForm->ButAddClick(); },
         [] { PortsForm->ButtonOk->click(); }},
        {"dividers", [&] { main->DivItemClick(); }, [] { DivForm->ButAddClick(); }, [] { DivForm->ButOkClick(); }},
        {"periphery", [&] { main->PeripheryItemClick(); }, [] { PeripheryForm->ButAddUartClick(); },
         [] { PeripheryForm->ButOk->click(); }},
    };
    for (const Case& c : cases) {
        for (bool ok : {false, true}) {
            main->SetSaved(true);
            ModalScript run([&](QDialog&) {
                c.change();
                if (ok) c.ok();
                return ok;
            });
            c.command();
            EXPECT_EQ(main->IsSaved(), !ok) << c.what;
        }
    }
    {
        ModalScript run([](QDialog&) {
            PortsForm->ButAddClick();
            PortsForm->StringGridPorts.SetCell(0, 1, "p");
            PortsForm->ButtonOk->click();
            return true;
        });
        main->PortsItemClick();
    }
    ASSERT_EQ(main->Project.portsTable.GetRowCount(), 2);
    EXPECT_EQ(main->Project.portsTable.GetCell(0, 0), "p");
    main->SetSaved(true);
    delete main;  // the forms are deleted with it
    PortsForm = nullptr;
    DivForm = nullptr;
    PeripheryForm = nullptr;
}
