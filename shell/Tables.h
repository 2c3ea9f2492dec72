#pragma once
// The project's tables: the name each is stored under in the project file, its column count and
// what each column holds. The project file, the dialogs, the main window, the compiler's
// declaration passes and the tests all take them from here, so a column changes in one place.
// The project file does not store the column count: its reader gives the count from here.
#include "ui/Cp1251.h"

namespace tables {

struct Spec {
    const char* name;  // CP1251, compared byte for byte when the table is read back
    int cols;
};

// What the dialogs write into a flag column they switch on; the compile takes any text as on.
inline constexpr const char* kFlagSet = "есть"_cp;

// "Делители1": the frequency dividers (divider dialog). The divider check writes the digits it
// read back into kFrequency, and its results into kReal and kError. kOutput is on exactly when
// it holds kOutputOn.
struct Div {
    enum Col { kName, kFrequency, kOutput, kReal, kError, kCols };
    static constexpr Spec kSpec{"Делители1"_cp, kCols};
    static constexpr const char* kOutputOn = "да"_cp;
};

// "Порты1": the I/O ports (ports dialog). kInput, kOutput and kOutputIrq are flags (any text is
// on); kIrq names the port's interrupt (empty: none).
struct Ports {
    enum Col { kName, kWidth, kInput, kIrq, kPriority, kOutput, kOutputIrq, kCols };
    static constexpr Spec kSpec{"Порты1"_cp, kCols};
};

// "Uarts1": the UARTs (UART and timer dialog). kReceive and kTransmit are flags; kFrequency names
// a frequency divider.
struct Uarts {
    enum Col {
        kName, kWidth, kFrequency, kReceive, kReceiveIrq, kReceivePriority, kTransmit, kTransmitIrq,
        kTransmitPriority, kCols
    };
    static constexpr Spec kSpec{"Uarts1", kCols};
};

// "Таймеры1": the timers (UART and timer dialog).
struct Timers {
    enum Col { kName, kWidth, kFrequency, kIrq, kPriority, kCols };
    static constexpr Spec kSpec{"Таймеры1"_cp, kCols};
};

// "ОЗУ1": the RAM cells (main window). kNumber is the row's number, which nothing reads; kType is
// kVariable or kConst (any other text compiles as a variable); kValues lists the initial values.
struct Ram {
    enum Col { kNumber, kName, kCount, kType, kValues, kCols };
    static constexpr Spec kSpec{"ОЗУ1"_cp, kCols};
    static constexpr const char* kVariable = "variable";
    static constexpr const char* kConst = "const";
};

// "Техт1" (Cyrillic letters): the page list, row i naming page i; kept without a caption row.
struct PageNames {
    enum Col { kName, kCols };
    static constexpr Spec kSpec{"Техт1"_cp, kCols};
};

// "Фильтры1": the filters (coprocessor dialog); the records themselves are in the filter list.
struct Filters {
    enum Col { kName, kFrequency, kCols };
    static constexpr Spec kSpec{"Фильтры1"_cp, kCols};
};

// "Делители2": the coprocessor dividers (coprocessor dialog). Only kName is compiled; kExample is
// a usage text the dialog writes.
struct Delits {
    enum Col { kName, kExample, kCols };
    static constexpr Spec kSpec{"Делители2"_cp, kCols};
};

// "Модули1": the user VHDL modules (modules dialog); the records are in the module list.
struct Moduls {
    enum Col { kName, kCols };
    static constexpr Spec kSpec{"Модули1"_cp, kCols};
};

// "Entity1": one module's port table, stored inside its module record. kDirection is "in" or
// "out", kPlace "external" or "internal".
struct ModulPorts {
    enum Col { kName, kWidth, kDirection, kPlace, kCols };
    static constexpr Spec kSpec{"Entity1", kCols};
};

}  // namespace tables
