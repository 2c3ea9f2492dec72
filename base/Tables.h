#pragma once
// The project's tables: the name each is stored under in the project file and its columns.
// A table's columns are one record each (its place, the caption and width its dialog shows,
// how its cells are entered), which the project file (the column count), the dialogs and the
// readers of the compiler take from here; a column left without its record does not build
// (Complete below), nor one the compiler's reader of that table does not name (its switch).
// The project file does not store the column count: its reader gives the count from here.
#include <cstddef>
#include <span>
#include <string_view>

#include "ui/Cp1251.h"

namespace ui {
class Grid;
}  // namespace ui

namespace tables {

struct Spec {
    const char* name;  // CP1251, compared byte for byte when the table is read back
    int cols;
};

// What selecting a cell of the column does to its grid's one editing switch.
enum class Edit : unsigned char {
    On,    // typed into, through the column's edit mask when it has one
    Off,   // written by the dialog, or switched by the selection
    Kept,  // as the last cell selected left it
};

// One column of a table as its dialog shows it. A flag column's cell is switched by a
// selection between empty and its flag text; the compile takes any text as on.
struct Column {
    constexpr Column(int index, const char* caption, int width, Edit edit, const char* mask = "",
                     const char* flag = nullptr)
        : index(index), caption(caption), width(width), edit(edit), mask(mask), flag(flag) {}
    int index;            // the column's enumerator: its place in the table and in the grid
    const char* caption;  // CP1251, the dialog's caption row
    int width;            // pixels, as the dialog lays the grid out
    Edit edit;
    const char* mask;  // the edit mask ("0" a required digit); "" none
    const char* flag;  // null: no flag column
};

// A table's records are one for each of its count columns, in the order of its enumerators.
template <std::size_t N>
constexpr bool Complete(const Column (&columns)[N], int count) {
    if (static_cast<int>(N) != count) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (columns[i].index != static_cast<int>(i)) return false;
    return true;
}

// What the dialogs write into a flag column they switch on.
inline constexpr const char* kFlagSet = "есть"_cp;

// "Делители1": the frequency dividers (divider dialog). The divider check writes the digits it
// read back into kFrequency, and its results into kReal and kError. kOutput is on exactly when
// it holds kOutputOn.
//
// Beside the table the dialog holds the processor clock: a field of kClockPlaces places, each a
// digit or a blank, which the project file stores as the field gives it. Nine places hold the
// clocks of today's boards (100 MHz and more) and every clock of the eight an older file has.
// A clock that leaves the ninth place blank is stored in kClockStoredPlaces, as the field of
// eight places always stored it (a new project's clock is that many blanks): only a nine-digit
// clock makes a file the older field could not have written.
struct Div {
    enum Col { kName, kFrequency, kOutput, kReal, kError, kCols };
    static constexpr Spec kSpec{"Делители1"_cp, kCols};
    static constexpr const char* kOutputOn = "да"_cp;
    static constexpr int kClockPlaces = 9;
    static constexpr int kClockStoredPlaces = 8;
    static constexpr int kMostClock = 999999999;  // Hz: the nine places' largest number
    static constexpr const char* kClockMask = "999999999;1;_";  // a blank place shown as '_'
    static constexpr Column kColumns[] = {
        {kName, "Имя"_cp, 97, Edit::On},
        {kFrequency, "Частота, Гц"_cp, 67, Edit::On, "000000000"},  // up to the clock's nine digits
        {kOutput, "Выход"_cp, 61, Edit::Off, "", kOutputOn},
        {kReal, "Реальная частота, Гц"_cp, 114, Edit::Off},
        {kError, "Погрешность, %"_cp, 111, Edit::Off},
    };
};
static_assert(Complete(Div::kColumns, Div::kCols), "Div: one record per column, in order");

// "Порты1": the I/O ports (ports dialog). kInput, kOutput and kOutputIrq are flags; kIrq names
// the port's interrupt (empty: none), written by the dialog.
struct Ports {
    enum Col { kName, kWidth, kInput, kIrq, kPriority, kOutput, kOutputIrq, kCols };
    static constexpr Spec kSpec{"Порты1"_cp, kCols};
    static constexpr Column kColumns[] = {
        {kName, "Имя"_cp, 97, Edit::On},
        {kWidth, "Разрядность"_cp, 71, Edit::On, "00"},
        {kInput, "Вход"_cp, 68, Edit::Kept, "", kFlagSet},
        {kIrq, "Прерывание"_cp, 107, Edit::Off},
        {kPriority, "Приоритет"_cp, 82, Edit::On, "00"},
        {kOutput, "Выход"_cp, 57, Edit::Kept, "", kFlagSet},
        {kOutputIrq, "Выход irq"_cp, 68, Edit::Kept, "", kFlagSet},
    };
};
static_assert(Complete(Ports::kColumns, Ports::kCols), "Ports: one record per column, in order");

// "Uarts1": the UARTs (UART and timer dialog). kReceive and kTransmit are flags, which name
// their interrupts in kReceiveIrq and kTransmitIrq; kFrequency names a frequency divider.
struct Uarts {
    enum Col {
        kName, kWidth, kFrequency, kReceive, kReceiveIrq, kReceivePriority, kTransmit, kTransmitIrq,
        kTransmitPriority, kCols
    };
    static constexpr Spec kSpec{"Uarts1", kCols};
    // The two interrupt captions end with a blank.
    static constexpr Column kColumns[] = {
        {kName, "Имя"_cp, 97, Edit::On},
        {kWidth, "Разрядность"_cp, 71, Edit::On, "00"},
        {kFrequency, "Частота"_cp, 52, Edit::On},
        {kReceive, "Приём"_cp, 40, Edit::Off, "", kFlagSet},
        {kReceiveIrq, "Прерывание "_cp, 70, Edit::Kept},
        {kReceivePriority, "Приоритет"_cp, 60, Edit::On, "00"},
        {kTransmit, "Передача"_cp, 59, Edit::Off, "", kFlagSet},
        {kTransmitIrq, "Прерывание "_cp, 73, Edit::Kept},
        {kTransmitPriority, "Приоритет"_cp, 61, Edit::On, "00"},
    };
};
static_assert(Complete(Uarts::kColumns, Uarts::kCols), "Uarts: one record per column, in order");

// "Таймеры1": the timers (UART and timer dialog); kIrq is written by the dialog from the name.
struct Timers {
    enum Col { kName, kWidth, kFrequency, kIrq, kPriority, kCols };
    static constexpr Spec kSpec{"Таймеры1"_cp, kCols};
    static constexpr Column kColumns[] = {
        {kName, "Имя"_cp, 97, Edit::On},
        {kWidth, "Разрядность"_cp, 98, Edit::On, "00"},
        {kFrequency, "Частота"_cp, 128, Edit::On},
        {kIrq, "Прерывание "_cp, 112, Edit::Off},
        {kPriority, "Приоритет"_cp, 86, Edit::On, "00"},
    };
};
static_assert(Complete(Timers::kColumns, Timers::kCols), "Timers: one record per column, in order");

// "ОЗУ1": the RAM cells (main window). kNumber is the row's number, which nothing reads; kType is
// kVariable or kConst (any other text compiles as a variable), switched by a selection;
// kValues lists the initial values.
struct Ram {
    enum Col { kNumber, kName, kCount, kType, kValues, kCols };
    static constexpr Spec kSpec{"ОЗУ1"_cp, kCols};
    static constexpr const char* kVariable = "variable";
    static constexpr const char* kConst = "const";
    static constexpr const char* kNewName = "переменная"_cp;  // of the row "Добавить" adds
    static constexpr Column kColumns[] = {
        {kNumber, "№"_cp, 24, Edit::On},
        {kName, "Имя"_cp, 80, Edit::On},
        {kCount, "Ячеек"_cp, 40, Edit::On},
        {kType, "Тип"_cp, 56, Edit::Off},
        {kValues, "Значение"_cp, 80, Edit::On},
    };
};
static_assert(Complete(Ram::kColumns, Ram::kCols), "Ram: one record per column, in order");

// "Техт1" (Cyrillic letters): the page list, row i naming page i; kept without a caption row,
// in the main window's list, which no dialog lays out.
struct PageNames {
    enum Col { kName, kCols };
    static constexpr Spec kSpec{"Техт1"_cp, kCols};
};

// "Фильтры1": the filters (coprocessor dialog); the records themselves are in the filter list.
struct Filters {
    enum Col { kName, kFrequency, kCols };
    static constexpr Spec kSpec{"Фильтры1"_cp, kCols};
    static constexpr Column kColumns[] = {
        {kName, "Имя"_cp, 118, Edit::On},
        {kFrequency, "Частота"_cp, 96, Edit::On},
    };
};
static_assert(Complete(Filters::kColumns, Filters::kCols), "Filters: one record per column, in order");

// "Делители2": the coprocessor dividers (coprocessor dialog). Only kName is compiled; kExample is
// a usage text the dialog writes.
struct Delits {
    enum Col { kName, kExample, kCols };
    static constexpr Spec kSpec{"Делители2"_cp, kCols};
    static constexpr Column kColumns[] = {
        {kName, "Имя"_cp, 118, Edit::On},
        {kExample, "Пример применения: делим 4 на 2"_cp, 565, Edit::Off},
    };
};
static_assert(Complete(Delits::kColumns, Delits::kCols), "Delits: one record per column, in order");

// "Модули1": the user VHDL modules (modules dialog); the records are in the module list.
struct Moduls {
    enum Col { kName, kCols };
    static constexpr Spec kSpec{"Модули1"_cp, kCols};
    static constexpr Column kColumns[] = {
        {kName, "Имя"_cp, 118, Edit::On},
    };
};
static_assert(Complete(Moduls::kColumns, Moduls::kCols), "Moduls: one record per column, in order");

// "Entity1": one module's port table, stored inside its module record. kDirection is "in" or
// "out", kPlace "external" or "internal", each switched by a selection.
struct ModulPorts {
    enum Col { kName, kWidth, kDirection, kPlace, kCols };
    static constexpr Spec kSpec{"Entity1", kCols};
    static constexpr Column kColumns[] = {
        {kName, "Имя"_cp, 107, Edit::On},
        {kWidth, "Разрядность"_cp, 75, Edit::On, "00"},
        {kDirection, "in/out", 34, Edit::Off},
        {kPlace, "external/internal", 83, Edit::Off},
    };
};
static_assert(Complete(ModulPorts::kColumns, ModulPorts::kCols), "ModulPorts: one record per column, in order");

// A stored processor-clock text the clock field can show as it stands, so that a save of the
// unchanged project writes it back byte for byte: at most Div::kClockPlaces characters, each a
// digit or a blank. A file with any other clock no dialog wrote.
bool ClockFits(std::string_view text);

// ---- a table's columns on its dialog's grid

// Row 0 of the grid: the columns' captions.
void WriteCaptions(ui::Grid& grid, std::span<const Column> columns);
// The edit mask of the column at col; "" outside the table.
const char* MaskOf(std::span<const Column> columns, int col);
// A cell of the column at col was selected: the grid's editing switch as the column has it.
// The column, or null outside the table (the switch then stays).
const Column* Select(ui::Grid& grid, std::span<const Column> columns, int col);
// Switches a flag column's cell between empty and the column's flag text; true when it is on.
bool Toggle(ui::Grid& grid, const Column& column, int row);

// ---- the declaration tables and the grids they are edited in

// Every table the project file stores by itself (ModulPorts lives inside a module record):
// X(record, grid, member): record its struct above, grid its member of SGrids, member the
// project's member it is stored in (SProjectTables, shell/Cproject.h). A block
// of the processor that declares through a table names it in its row (system/Blocks.h); the
// file's order of the tables is the project file's own (kFileOrder, shell/Cproject.cpp).
#define TVR_TABLES(X)                    \
    X(Div, div, divTable)                \
    X(Ports, ports, portsTable)          \
    X(Uarts, uarts, uartsTable)          \
    X(Timers, timers, timersTable)       \
    X(Ram, ram, ramTable)                \
    X(PageNames, pageNames, pageNames)   \
    X(Filters, filters, filtersTable)    \
    X(Delits, delits, delitsTable)       \
    X(Moduls, moduls, modulsTable)

enum class ETable : unsigned char {
#define TVR_TABLE_ID(record, grid, member) k##record,
    TVR_TABLES(TVR_TABLE_ID)
#undef TVR_TABLE_ID
};
inline constexpr std::size_t kTableCount = 0
#define TVR_TABLE_COUNT(record, grid, member) +1
    TVR_TABLES(TVR_TABLE_COUNT)
#undef TVR_TABLE_COUNT
    ;

// The table's stored name and column count.
constexpr const Spec& SpecOf(ETable t) {
    switch (t) {
#define TVR_TABLE_SPEC(record, grid, member) \
    case ETable::k##record: return record::kSpec;
        TVR_TABLES(TVR_TABLE_SPEC)
#undef TVR_TABLE_SPEC
    }
    return Div::kSpec;  // not reached: every table has its case
}

// Whether an order names every table once.
template <std::size_t N>
constexpr bool NamesEveryTableOnce(const ETable (&order)[N]) {
    bool seen[kTableCount] = {};
    for (ETable t : order) {
        const auto i = static_cast<std::size_t>(t);
        if (i >= kTableCount || seen[i]) return false;
        seen[i] = true;
    }
    return N == kTableCount;
}

// One grid for each table a dialog or the main window shows (null: none, which declares
// nothing), each below its caption row but the page list. The project's New, Open and Save
// and the compile reach the tables as they stand in them through this one struct.
struct SGrids {
#define TVR_TABLE_GRID(record, grid, member) ui::Grid* grid = nullptr;
    TVR_TABLES(TVR_TABLE_GRID)
#undef TVR_TABLE_GRID

    ui::Grid*& operator[](ETable t) {
        switch (t) {
#define TVR_TABLE_GRID_OF(record, grid, member) \
    case ETable::k##record: return grid;
            TVR_TABLES(TVR_TABLE_GRID_OF)
#undef TVR_TABLE_GRID_OF
        }
        return div;  // not reached: every table has its case
    }
    ui::Grid* operator[](ETable t) const { return const_cast<SGrids&>(*this)[t]; }
};
}  // namespace tables
