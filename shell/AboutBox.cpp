/*
 * Builds two modal information boxes, the larger one derived from the smaller. The base
 * constructor creates a framed panel with the label rows and a closing button below it; the
 * derived constructor then appends a read-only text to the same panel layout, and changes the
 * title and the button's caption. Both are shown through the one Execute, and the button ends the
 * modal loop through accept.
 */
#include "shell/AboutBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Text.h"

using ui::widgets::Q;

TAboutBox* AboutBox = nullptr;
TAboutBox1* AboutBox1 = nullptr;

namespace {
// Puts one or two labels side by side; a null second label gives a row of one. The trailing
// stretch takes the spare width, which keeps the labels at the left. The layout has no parent
// until the caller adds it to another layout, which then owns it.
QHBoxLayout* Line(QLabel* a, QLabel* b) {
    auto* h = new QHBoxLayout;
    h->addWidget(a);
    if (b) h->addWidget(b);
    h->addStretch();
    return h;
}
}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q("Это"_cp));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setLineWidth(2);
    // Kept in a protected member because the derived box adds its text below the labels through
    // it.
    panelLayout_ = new QVBoxLayout(Panel1);

    ProductName = new QLabel(Q("Товрейн:"_cp), Panel1);
    // The label's own font is copied and enlarged relative to its size, so the heading follows the
    // application font: 9 points become 11.
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    ProductName->setFont(bold);
    ProductName1 = new QLabel(Q("среда разработки стекового процессора для ПЛИС"_cp), Panel1);
    Chips = new QLabel("Vertex-E, Vertex-2, Virtex-2P,", Panel1);
    Chips1 = new QLabel("Spartan 2, Spartan 3", Panel1);
    Version = new QLabel(Q("Версия вторая"_cp), Panel1);
    Mail = new QLabel("e-mail: tovrein@example.org", Panel1);
    Phone = new QLabel(Q("тел. (000) 000-00-00"_cp), Panel1);
    City = new QLabel(Q("Город, 2005"_cp), Panel1);

    panelLayout_->addLayout(Line(ProductName, ProductName1));
    panelLayout_->addLayout(Line(Chips, Chips1));
    panelLayout_->addWidget(Version);
    panelLayout_->addWidget(Mail);
    panelLayout_->addWidget(Phone);
    panelLayout_->addWidget(City);

    OKButton = new QPushButton(Q("Скорее конструировать!"_cp), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the panel the spare height, while the button row keeps its natural
    // height.
    layout->addWidget(Panel1, 1);
    auto* buttons = new QHBoxLayout;
    // Equal stretches before and after the button keep it centred at any width.
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void TAboutBox::Execute() {
    // The position is set before the modal loop starts, because Execute does not return until the
    // box is closed.
    ui::widgets::CentreOnScreen(*this);
    ui::widgets::Execute(*this);
}

namespace {
// The description of the system shown by the larger box.
std::string Description() {
    std::string t;
    // Each call appends one line and its line break, so a call with an empty text leaves a blank
    // line between sections.
    auto add = [&t](const char* line) { t += line, t += '\n'; };
    add("Что это такое"_cp);
    add(""_cp);
    // The adjacent literals join into one string before the suffix applies, so the whole paragraph
    // is a single line of text and the memo wraps it to its own width. A space at the end of each
    // piece is needed, or the words on either side of the join would run together.
    add("Товрейн строит в ПЛИС маленький стековый процессор и пишет для него программу на "
        "Форте. Стековому процессору не нужны регистры и адреса операндов: команда берёт "
        "данные с вершины стека и кладёт туда результат, поэтому команды короткие, "
        "дешифратор прост, а сам процессор занимает мало ячеек кристалла. Форт и есть "
        "язык такого процессора: каждое слово программы становится одной командой или "
        "вызовом подпрограммы."_cp);
    add(""_cp);
    add("Из чего собран контроллер"_cp);
    // The limits quoted in this text are plain literals, not read from the options, so a change to
    // them elsewhere has to be repeated here by hand.
    add("- стек данных и стек возвратов (глубина от 4 до 100 слов);"_cp);
    add("- АЛУ, в котором остаются только операции, нужные программе;"_cp);
    add("- ПЗУ команд и ОЗУ данных, построенные на блочной памяти (block RAM) микросхемы;"_cp);
    add("- дешифратор команд (устройство управления);"_cp);
    add("- контроллер прерываний;"_cp);
    add("- порты ввода-вывода, таймеры, UART, делители частоты;"_cp);
    add("- сопроцессоры: БИХ-фильтры и аппаратные делители."_cp);
    add(""_cp);
    add("Как объявлять"_cp);
    add("Ячейки ОЗУ объявляются в таблице \"Инициализа\": имя, число ячеек, тип (variable "
        "или const, щелчок по ячейке меняет тип) и начальные значения. Порты, UART и таймеры "
        "объявляются в своих таблицах меню \"Параметры\": имя, разрядность, частота (имя "
        "делителя частоты), прерывание и его приоритет. Имя прерывания - это имя слова "
        "Форта, которое его обслуживает."_cp);
    add(""_cp);
    add("Слова Форта"_cp);
    add("DUP - копия вершины стека;  DROP - снять вершину;  SWAP - обменять два верхних;"_cp);
    add("OVER - копия второго сверху;  ROT - третий сверху наверх;"_cp);
    add("+ - * - сложение, вычитание, умножение двух верхних чисел;"_cp);
    add("1+ 1- 2+ 2- - прибавить или отнять 1 или 2;  2* 2/ - сдвиг влево и вправо;"_cp);
    add("NEGATE - смена знака;  ABS - модуль;  MIN MAX - меньшее и большее из двух;"_cp);
    add("NOT AND OR XOR - поразрядная логика;"_cp);
    add("= <> < > <= >= 0= 0< 0> - сравнения (истина - все единицы, ложь - 0);"_cp);
    add("@ - прочитать ячейку ОЗУ или порт по адресу;  ! - записать число по адресу;"_cp);
    add(">R - число со стека данных в стек возвратов;  R> - обратно;"_cp);
    add("R@ - снять вершину стека возвратов;  QUIT - вернуться к началу программы;"_cp);
    add("имя ячейки кладёт на стек её адрес, имя константы - её значение, имя порта - его адрес."_cp);
    add(""_cp);
    add("Управляющие конструкции"_cp);
    add(": имя ... ;  - определение слова;"_cp);
    add("условие IF ... THEN  и  условие IF ... ELSE ... THEN;"_cp);
    add("BEGIN ... условие UNTIL;  BEGIN ... условие WHILE ... REPEAT;"_cp);
    add("предел начало DO ... LOOP  и  предел начало DO ... шаг +LOOP;  LEAVE - выход из цикла."_cp);
    add(""_cp);
    add("F9 компилирует и линкует программу, пишет VHDL всего процессора на странице VHDL "
        "и готовит отладчик, в котором программа идёт такт за тактом."_cp);
    return t;
}
}  // namespace

// The base constructor has already run, so Panel1, panelLayout_ and OKButton exist and can be
// extended here; the labels stay above the text.
TAboutBox1::TAboutBox1(QWidget* parent) : TAboutBox(parent) {
    setWindowTitle(Q("Что это такое (кратко)"_cp));
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines wrap at the widget's width, the default of QPlainTextEdit, so no horizontal bar
    // is needed to reach their ends.
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(Q(Description()));
    // The labels were added with stretch 0, so the memo with 1 takes the height they leave.
    panelLayout_->addWidget(Memo1, 1);
    // Only the caption changes: the button keeps the connection to accept and the default role
    // given by the base constructor.
    OKButton->setText(Q("Да всё понятно."_cp));
    // The base box takes its size from its layout; this one is fixed, since the text scrolls
    // inside the memo instead of enlarging the window.
    setFixedSize(706, 401);
}
