// The declaration passes of the compile step: the RAM-cell table, the dialogs' grids and the
// filter list become cells, ports, interrupt sources and the peripherals' lists, each row
// checked and a faulty one reported and left out.
#include "compiler/Ccompiler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "compiler/Cdictionary.h"
#include "compiler/MessageText.h"
#include "coprocessors/Cdelit.h"
#include "coprocessors/Cfilter.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"
#include "peripherals/Schedule.h"
#include "base/Coptions.h"
#include "base/Tables.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/NumberText.h"

namespace {

using message_text::Dec;
using message_text::Q;

// Limits of one RAM row, and of all rows together: a table the dialogs can fill with
// 10,000 rows of 10,000 cells must not make the link and the VHDL run out of memory.
constexpr std::int32_t kMaxCells = 10000;
constexpr std::size_t kMaxValuesText = 99999;
constexpr std::int64_t kMaxTotalCells = 65536;

// The frequency dividers' table, as the messages name it.
const std::string kDividerTable = "Делитель частоты"_cp;

bool IsBlankText(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// ---- the rows of the grids as the passes read them. Each reader's switch names every column
// of its table (no default): a column added to base/Tables.h does not build until its reader
// here says what the pass makes of it.

struct SDivRow {
    std::string name, frequency;
};

SDivRow ReadDivRow(const ui::Grid& g, int r) {
    using D = tables::Div;
    SDivRow row;
    for (int c = 0; c < D::kCols; ++c) {
        switch (static_cast<D::Col>(c)) {
            case D::kName: row.name = g.Cell(c, r); break;
            case D::kFrequency: row.frequency = g.Cell(c, r); break;
            case D::kOutput: break;  // the divider check reads these, and writes the others
            case D::kReal: break;
            case D::kError: break;
            case D::kCols: break;
        }
    }
    return row;
}

struct SRamRow {
    std::string name, count, values;
    bool constant = false;
};

SRamRow ReadRamRow(const ui::Grid& g, int r) {
    using R = tables::Ram;
    SRamRow row;
    for (int c = 0; c < R::kCols; ++c) {
        const std::string& cell = g.Cell(c, r);
        switch (static_cast<R::Col>(c)) {
            case R::kNumber: break;  // the row's number: nothing reads it
            case R::kName: row.name = cell; break;
            case R::kCount: row.count = cell; break;
            case R::kType: row.constant = cell == R::kConst; break;  // anything else: a variable
            case R::kValues: row.values = cell; break;
            case R::kCols: break;
        }
    }
    return row;
}

struct SPortRow {
    std::string name, width, irq, priority;
    bool input = false, output = false, strobe = false;
};

SPortRow ReadPortRow(const ui::Grid& g, int r) {
    using P = tables::Ports;
    SPortRow row;
    for (int c = 0; c < P::kCols; ++c) {
        const std::string& cell = g.Cell(c, r);
        switch (static_cast<P::Col>(c)) {
            case P::kName: row.name = cell; break;
            case P::kWidth: row.width = cell; break;
            case P::kInput: row.input = !cell.empty(); break;
            case P::kIrq: row.irq = cell; break;
            case P::kPriority: row.priority = cell; break;
            case P::kOutput: row.output = !cell.empty(); break;
            case P::kOutputIrq: row.strobe = !cell.empty(); break;
            case P::kCols: break;
        }
    }
    return row;
}

struct SUartRow {
    std::string name, width, frequency, receiveIrq, receivePriority, transmitIrq, transmitPriority;
    bool receive = false, transmit = false;
};

SUartRow ReadUartRow(const ui::Grid& g, int r) {
    using U = tables::Uarts;
    SUartRow row;
    for (int c = 0; c < U::kCols; ++c) {
        const std::string& cell = g.Cell(c, r);
        switch (static_cast<U::Col>(c)) {
            case U::kName: row.name = cell; break;
            case U::kWidth: row.width = cell; break;
            case U::kFrequency: row.frequency = cell; break;
            case U::kReceive: row.receive = !cell.empty(); break;
            case U::kReceiveIrq: row.receiveIrq = cell; break;
            case U::kReceivePriority: row.receivePriority = cell; break;
            case U::kTransmit: row.transmit = !cell.empty(); break;
            case U::kTransmitIrq: row.transmitIrq = cell; break;
            case U::kTransmitPriority: row.transmitPriority = cell; break;
            case U::kCols: break;
        }
    }
    return row;
}

struct STimerRow {
    std::string name, width, frequency, irq, priority;
};

STimerRow ReadTimerRow(const ui::Grid& g, int r) {
    using T = tables::Timers;
    STimerRow row;
    for (int c = 0; c < T::kCols; ++c) {
        const std::string& cell = g.Cell(c, r);
        switch (static_cast<T::Col>(c)) {
            case T::kName: row.name = cell; break;
            case T::kWidth: row.width = cell; break;
            case T::kFrequency: row.frequency = cell; break;
            case T::kIrq: row.irq = cell; break;
            case T::kPriority: row.priority = cell; break;
            case T::kCols: break;
        }
    }
    return row;
}

struct SDelitRow {
    std::string name;
};

SDelitRow ReadDelitRow(const ui::Grid& g, int r) {
    using D = tables::Delits;
    SDelitRow row;
    for (int c = 0; c < D::kCols; ++c) {
        switch (static_cast<D::Col>(c)) {
            case D::kName: row.name = g.Cell(c, r); break;
            case D::kExample: break;  // a usage text the dialog writes
            case D::kCols: break;
        }
    }
    return row;
}

// The empty columns a refusal of an interrupt names: one, or both ends of a row.
std::string EmptyColumns(const std::string& first, const std::string& second = {}) {
    if (second.empty()) return "пуст столбец "_cp + Q(first);
    return "пусты столбцы "_cp + Q(first) + " и "_cp + Q(second);
}

std::string FilterText(const char* text) {
    return std::string(text, strnlen(text, SFilter::kTextBytes));
}

}  // namespace

bool CCompiler::IsValidName(std::string_view name) {
    if (name.empty() || CDictionary::IsNumber(name)) return false;
    return std::none_of(name.begin(), name.end(), IsSeparator);
}

bool CCompiler::ReadCount(const std::string& where, std::int32_t row, const std::string& text,
                          const std::string& name, std::int32_t& value) {
    if (number_text::ReadDigitsOrBlanks(text, value)) return true;
    ReportError(where, row, number_text::NotANumber(text, " в строке "_cp + Q(name)));
    value = 0;
    return false;
}

bool CCompiler::CheckKind(const std::string& where, std::int32_t row, const std::string& name, bool ramPass) {
    // A hidden primitive's name would compile to the primitive's command, not to the object.
    if (Dictionary.IsHiddenPrimitive(name)) {
        ReportError(where, row, "Слово ФОРТ с именем "_cp + Q(name) + " изночально в словаре. Измените имя."_cp);
        return false;
    }
    switch (Dictionary.FindKind(name)) {
        case CDictionary::kKindPrimitive:
            ReportError(where, row, "Слово ФОРТ с именем "_cp + Q(name) + " изночально в словаре. Измените имя."_cp);
            return false;
        case CDictionary::kKindUserWord:
            ReportError(where, row, "Слово ФОРТ с именем "_cp + Q(name) + " уже в словаре"_cp);
            return false;
        case CDictionary::kKindConstant:
        case CDictionary::kKindVariable:
            ReportError(where, row, "Ячейка памяти "_cp + Q(name) + " уже существует"_cp);
            return false;
        case CDictionary::kKindPort:
            ReportError(where, row,
                        ramPass ? "Есть такой порт "_cp + Q(name) : "Порт "_cp + Q(name) + " уже существует"_cp);
            return false;
        default:
            return true;
    }
}

bool CCompiler::CheckControlWord(const std::string& where, std::int32_t row, const std::string& name) {
    if (!CDictionary::IsControlWord(name)) return true;
    ReportError(where, row, "Существует слово ФОРТ с именем "_cp + Q(name));
    return false;
}

// The interrupt-enable ports are added after every declaration; a declared object of that
// name would silently take their place.
bool CCompiler::CheckReserved(const std::string& where, std::int32_t row, const std::string& name) {
    if (name != CIRQ::kEnablePort && name != CIRQ::kEnableLowPort) return true;
    ReportError(where, row, "Имя "_cp + Q(name) + " носит системный порт. Измените имя."_cp);
    return false;
}

bool CCompiler::CheckVhdlName(const std::string& where, std::int32_t row, vhdl::EName kind,
                              const std::string& name) {
    const std::string fault = vhdl::CNames::NameFault(kind, name);
    if (fault.empty()) return true;
    ReportError(where, row, fault);
    return false;
}

// Every identifier the row's objects would write must be free; the row then takes them.
bool CCompiler::DeclareVhdlNames(const std::string& where, std::int32_t row,
                                 const std::vector<vhdl::SObject>& objects) {
    const std::string fault = vhdlNames_.Check(where, row, objects);
    if (!fault.empty()) {
        ReportError(where, row, fault);
        return false;
    }
    vhdlNames_.Add(where, row, objects);
    return true;
}

// The frequency dividers come from their own dialog, checked before the compile; what they
// write in VHDL is checked with the tables. A frequency the cell's mask cannot give (a stored
// table's other characters, or more than a frequency holds) makes no divider in the check and
// is refused here, as stored, as the other tables' number cells are.
void CCompiler::CheckFrequencyDividers() {
    for (int r = 1; grids_.div && r < grids_.div->RowCount(); ++r) {
        const SDivRow d = ReadDivRow(*grids_.div, r);
        std::int32_t f = 0;
        switch (number_text::ReadDecimal(d.frequency, number_text::ESkip::kBlanks, f)) {
            case number_text::ERead::kOther:
                ReportError(kDividerTable, r, number_text::NotANumber(d.frequency, " в строке "_cp + Q(d.name)));
                break;
            case number_text::ERead::kTooLarge:
                ReportError(kDividerTable, r,
                            number_text::TooLarge(d.frequency, " в строке "_cp + Q(d.name), INT32_MAX));
                break;
            case number_text::ERead::kNumber:
            case number_text::ERead::kNone:
                break;
        }
    }
    for (std::int32_t i = 0; i < Div.GetCount(); ++i) {
        if (Div.GetRow(i) == 0) continue;  // a quarter clock: its UART's row checks it
        const std::string& name = Div.GetName(i);
        DeclareVhdlNames(kDividerTable, Div.GetRow(i),
                         {{vhdl::EName::Divider, name, vhdl::DividerNames(name, Div.GetOutput(i))}});
    }
}

// A UART transmitter's quarter clock: a divider of the grid must not bear its name. The first
// transmitter on a divider declares the quarter's VHDL names with its row.
bool CCompiler::CheckQuarterClock(const std::string& where, std::int32_t row, const std::string& name,
                                  const std::string& freq, std::vector<vhdl::SObject>& objects) {
    const std::string quarter = schedule::QuarterClock(freq);
    const std::int32_t i = Div.IndexOf(quarter);
    if (i >= 0 && Div.GetRow(i) > 0) {
        ReportError(where, row, "Передатчику UART "_cp + Q(name) + " нужна частота "_cp + Q(quarter) + " (четверть "_cp +
                                    Q(freq) + "), а это имя уже носит делитель в "_cp + kDividerTable +
                                    ", строка "_cp + Dec(Div.GetRow(i)));
        return false;
    }
    if (!vhdlNames_.HasExactly("tv_clk_" + quarter))
        objects.push_back({vhdl::EName::Divider, quarter, vhdl::DividerNames(quarter, false)});
    return true;
}

// The checks shared by the objects that run on a frequency divider (UARTs, timers, filters):
// every message of the row is written before the row is refused. `ok` carries what the
// caller's own checks of the row found.
bool CCompiler::CheckClockedObject(const std::string& where, std::int32_t row, const std::string& name,
                                   const std::string& freq, const char* invalidName, bool ok) {
    if (!IsValidName(name)) {
        ReportError(where, row, invalidName + Q(name) + " ('Ж', 'Ш' пишы с 'ы'!)"_cp);
        ok = false;
    }
    if (!Div.Has(freq)) {
        ReportError(where, row, "Нет частоты: "_cp + Q(freq) + " для "_cp + Q(name));
        ok = false;
    }
    if (!CheckControlWord(where, row, name)) ok = false;
    if (!CheckKind(where, row, name, false) || !ok) return false;
    return CheckReserved(where, row, name) && CheckVhdlName(where, row, vhdl::EName::Stem, name);
}

// An interrupt source named in a row: its name becomes a VHDL signal and the name of its
// handler word, so it must be unique; its priority is 0 to 99. An empty name is not checked.
// Its VHDL names are checked with the row's others.
bool CCompiler::CheckInterrupt(const std::string& where, std::int32_t row, const std::string& irq,
                               const std::string& priorityText, const std::string& sameRow,
                               std::int32_t& priority) {
    priority = 0;
    if (irq.empty()) {
        number_text::ReadDigitsOrBlanks(priorityText, priority);
        return true;
    }
    if (!CheckVhdlName(where, row, vhdl::EName::Interrupt, irq)) return false;
    if (Irq.Has(irq) || irq == sameRow) {
        ReportError(where, row, "Прерывание "_cp + Q(irq) + " уже существует"_cp);
        return false;
    }
    if (!ReadCount(where, row, priorityText, irq, priority)) return false;
    if (priority > 99) {
        ReportError(where, row, "Приоритет прерывания "_cp + Q(irq) + " должен быть от 0 до 99"_cp);
        return false;
    }
    return true;
}

// An interrupt named for an end of its row that is off (its name typed by hand into the
// table, or left when the end was erased) would run in the debugger while the hardware has
// nothing to request it. emptyColumns says which of the row's columns are empty (EmptyColumns).
bool CCompiler::CheckInterruptEnd(const std::string& where, std::int32_t row, const std::string& irq,
                                  const std::string& object, bool on, const std::string& emptyColumns) {
    if (irq.empty() || on) return true;
    ReportError(where, row, "Прерывание "_cp + Q(irq) + " не придёт: у "_cp + object + " " + emptyColumns);
    return false;
}

void CCompiler::DeclareRamCells() {
    if (!grids_.ram) return;
    const std::string where = "ОЗУ"_cp;
    const ui::Grid& g = *grids_.ram;
    std::int64_t total = 0;
    for (int r = 1; r < g.RowCount(); ++r) {
        const SRamRow cell = ReadRamRow(g, r);
        const std::string& name = cell.name;
        const std::string& countText = cell.count;
        const std::string& valuesText = cell.values;
        if (!IsValidName(name)) {
            ReportError(where, r, "Нельзя создать ячейку памяти с именем "_cp + Q(name) + " ('Ж', 'Ш' пишы с 'ы'!)"_cp);
            continue;
        }
        if (!CheckControlWord(where, r, name) || !CheckKind(where, r, name, true) || !CheckReserved(where, r, name))
            continue;
        std::int64_t wide = 0;
        const number_text::ERead read = number_text::ReadInteger(countText, wide);
        if (read == number_text::ERead::kNone || read == number_text::ERead::kOther) {
            ReportError(where, r, Q(countText) + " - Где вы видели такое измерение 'Количества' ячейки памяти "_cp +
                                      Q(name));
            continue;
        }
        // A count no data word holds is named as typed: read, it would be another number.
        if (read == number_text::ERead::kTooLarge || wide < 1 || wide > kMaxCells) {
            ReportError(where, r, "Нельзя создать "_cp + (read == number_text::ERead::kTooLarge ? countText : Dec(wide)) +
                                      " ячеек памяти (столько не бывает)"_cp);
            continue;
        }
        const auto count = static_cast<std::int32_t>(wide);
        if (total + count > kMaxTotalCells) {
            ReportError(where, r, "Всего ячеек памяти в ОЗУ не более "_cp + Dec(kMaxTotalCells) + ": с ячейкой "_cp +
                                      Q(name) + " их было бы "_cp + Dec(total + count));
            continue;
        }
        if (valuesText.size() > kMaxValuesText) {
            ReportError(where, r, "Слишком длинный список значений ячейки памяти "_cp + Q(name) +
                                      " (не более "_cp + Dec(kMaxValuesText) + " знаков)"_cp);
            continue;
        }
        std::vector<std::int64_t> values;
        bool bad = false;
        const std::size_t n = valuesText.size();
        auto ends = [](char c) {
            const unsigned char u = static_cast<unsigned char>(c);
            return c == ' ' || c == ',' || u < 17 || u > 127;
        };
        for (std::size_t i = 0; i < n;) {
            while (i < n && (valuesText[i] == ' ' || valuesText[i] == ',')) ++i;
            if (i >= n) break;
            const std::size_t start = i;
            while (i < n && !ends(valuesText[i])) ++i;
            std::int64_t v = 0;
            const std::string_view item = std::string_view(valuesText).substr(start, i - start);
            const number_text::ERead value = number_text::ReadInteger(item, v);
            if (value == number_text::ERead::kTooLarge) {
                ReportError(where, r, number_text::TooLarge(item, " в значении ячейки памяти "_cp + Q(name)));
                bad = true;
                break;
            }
            if (value != number_text::ERead::kNumber) {
                ReportError(where, r, Q(valuesText) + " - Вот вам пример непонятного значения ячейки памяти "_cp +
                                          Q(name));
                bad = true;
                break;
            }
            if (values.size() < static_cast<std::size_t>(count)) values.push_back(v);
            ++i;  // the character that ended the item
        }
        if (bad) continue;
        const std::int64_t fill = values.empty() ? 0 : values.back();
        values.resize(static_cast<std::size_t>(count), fill);
        Dictionary.AddVariable(name, cell.constant ? CWord::kConstant : CWord::kVariable, true, count, values);
        total += count;
    }
}

void CCompiler::DeclarePorts() {
    Irq.ClearSources();
    Ports.Clear();
    if (!grids_.ports) return;
    const std::string where = "портах"_cp;
    const ui::Grid& g = *grids_.ports;
    for (int r = 1; r < g.RowCount(); ++r) {
        const SPortRow p = ReadPortRow(g, r);
        const std::string& name = p.name;
        if (IsBlankText(name)) continue;
        const bool input = p.input;
        const bool output = p.output;
        const std::string& irq = p.irq;
        std::int32_t width = 0;
        if (!ReadCount(where, r, p.width, name, width)) continue;
        if (width > 32) {
            ReportError(where, r, "Разрядность порта "_cp + Q(name) + " не более 32"_cp);
            continue;
        }
        if (width == 0 && output) {
            ReportError(where, r, "Выходной регистр порта "_cp + Q(name) + " не может состоять из ничего."_cp);
            continue;
        }
        if (!IsValidName(name)) {
            ReportError(where, r, "Нельзя создать порт с именем "_cp + Q(name) + " ('Ж', 'Ш' пишы с 'ы'!)"_cp);
            continue;
        }
        if (!CheckControlWord(where, r, name) || !CheckKind(where, r, name, false) || !CheckReserved(where, r, name))
            continue;
        const std::string port = "порта "_cp + Q(name);
        // A row of neither input nor output makes nothing: an interrupt it names has no pin to
        // come from.
        if (!input && !output) {
            CheckInterruptEnd(where, r, irq, port, false, EmptyColumns("Вход"_cp, "Выход"_cp));
            continue;
        }
        if (!CheckVhdlName(where, r, vhdl::EName::Stem, name)) continue;
        if (!CheckInterruptEnd(where, r, irq, port, input, EmptyColumns("Вход"_cp))) continue;
        std::int32_t priority = 0;
        if (!CheckInterrupt(where, r, irq, p.priority, std::string(), priority)) continue;
        const SPortFlags flags{.input = input, .output = output, .outputIrq = p.strobe};
        std::vector<vhdl::SObject> row = {{vhdl::EName::Stem, name, vhdl::PortNames(name, flags)}};
        if (!irq.empty()) row.push_back({vhdl::EName::Interrupt, irq, vhdl::InterruptNames(irq)});
        if (!DeclareVhdlNames(where, r, row)) continue;
        Dictionary.AddPort(name, width, flags);
        if (!irq.empty()) {
            Ports.At(Ports.IndexOf(name)).SetInterrupt(irq);
            Irq.Add(irq, priority);
        }
    }
}

// The checks a UART's or a timer's row begins with: its width, from 1 to the data width, and
// those of an object on a frequency divider; every message of the row is written.
bool CCompiler::CheckClockedRow(const std::string& where, std::int32_t row, const std::string& name,
                                const std::string& widthText, const std::string& freq, const char* invalidName,
                                std::int32_t& width) {
    bool ok = true;
    width = 0;
    if (!ReadCount(where, row, widthText, name, width)) {
        ok = false;
    } else if (width < 1 || width > Options.GetDataWidth()) {
        ReportError(where, row, "Разрядность порта "_cp + Q(name) +
                                    " должна быть от 1 до разрядности данных процессора"_cp);
        ok = false;
    }
    return CheckClockedObject(where, row, name, freq, invalidName, ok);
}

void CCompiler::DeclareUarts() {
    Uarts.Clear();
    if (!grids_.uarts) return;
    const ui::Grid& g = *grids_.uarts;
    const std::string where = "UART";
    for (int r = 1; r < g.RowCount(); ++r) {
        const SUartRow u = ReadUartRow(g, r);
        const std::string& name = u.name;
        if (IsBlankText(name)) continue;
        const std::string& freq = u.frequency;
        std::int32_t width = 0;
        if (!CheckClockedRow(where, r, name, u.width, freq, "Нельзя создать UART с именем "_cp, width)) continue;
        const bool rx = u.receive;
        const bool tx = u.transmit;
        const std::string& irqIn = u.receiveIrq;
        const std::string& irqOut = u.transmitIrq;
        std::int32_t prioIn = 0, prioOut = 0;
        if (!CheckInterrupt(where, r, irqIn, u.receivePriority, std::string(), prioIn) ||
            !CheckInterrupt(where, r, irqOut, u.transmitPriority, irqIn, prioOut))
            continue;
        const std::string uart = "UART " + Q(name);
        // A row that neither receives nor sends makes nothing: an interrupt it names (the first,
        // as with one end off) could never come.
        if (!rx && !tx) {
            CheckInterruptEnd(where, r, irqIn.empty() ? irqOut : irqIn, uart, false,
                              EmptyColumns("Приём"_cp, "Передача"_cp));
            continue;
        }
        if (!CheckInterruptEnd(where, r, irqIn, uart, rx, EmptyColumns("Приём"_cp)) ||
            !CheckInterruptEnd(where, r, irqOut, uart, tx, EmptyColumns("Передача"_cp)))
            continue;
        // The transmitter shifts on the quarter clock of its divider, which no divider of
        // the grid may stand in for.
        const bool quarter = tx || !irqOut.empty();
        std::vector<vhdl::SObject> row = {{vhdl::EName::Stem, name, vhdl::UartNames(name, rx, tx)}};
        if (!irqIn.empty()) row.push_back({vhdl::EName::Interrupt, irqIn, vhdl::InterruptNames(irqIn)});
        if (!irqOut.empty()) row.push_back({vhdl::EName::Interrupt, irqOut, vhdl::InterruptNames(irqOut)});
        if (quarter && !CheckQuarterClock(where, r, name, freq, row)) continue;
        if (!DeclareVhdlNames(where, r, row)) continue;
        Dictionary.AddPort(name, width, {.input = rx, .output = tx, .system = true});
        if (!irqIn.empty()) Irq.Add(irqIn, prioIn);
        if (!irqOut.empty()) Irq.Add(irqOut, prioOut);
        if (quarter) Div.AddQuarter(freq);
        Uarts.AddUart(name, freq, width, irqIn, irqOut);
    }
}

void CCompiler::DeclareTimers() {
    Timers.Clear();
    if (!grids_.timers) return;
    const ui::Grid& g = *grids_.timers;
    const std::string where = "Таймер"_cp;
    for (int r = 1; r < g.RowCount(); ++r) {
        const STimerRow t = ReadTimerRow(g, r);
        const std::string& name = t.name;
        if (IsBlankText(name)) continue;
        const std::string& freq = t.frequency;
        std::int32_t width = 0;
        if (!CheckClockedRow(where, r, name, t.width, freq, "Нельзя создать timer с именем "_cp, width)) continue;
        const std::string& irq = t.irq;
        std::int32_t priority = 0;
        if (!CheckInterrupt(where, r, irq, t.priority, std::string(), priority)) continue;
        std::vector<vhdl::SObject> row = {{vhdl::EName::Stem, name, vhdl::TimerNames(name)}};
        if (!irq.empty()) row.push_back({vhdl::EName::Interrupt, irq, vhdl::InterruptNames(irq)});
        if (!DeclareVhdlNames(where, r, row)) continue;
        Dictionary.AddPort(name, width, {.input = true, .output = true, .system = true});
        Irq.Add(irq, priority);
        Timers.AddTimer(name, freq, width, irq);
    }
}

void CCompiler::DeclareDividers() {
    Delits.Clear();
    if (!grids_.delits) return;
    const std::string where = "Сопроцессор"_cp;
    const ui::Grid& g = *grids_.delits;
    const std::int32_t dataWidth = Options.GetDataWidth();
    // The quotient's magnitude must have at least 2 bits for the divider's VHDL.
    const std::int32_t minWidth = Options.GetSign() ? 3 : 2;
    for (int r = 1; r < g.RowCount(); ++r) {
        const std::string name = ReadDelitRow(g, r).name;
        if (IsBlankText(name)) continue;
        bool ok = true;
        if (!IsValidName(name)) {
            ReportError(where, r, "Нельзя создать делитель с именем "_cp + Q(name) + " ('Ж', 'Ш' пишы с 'ы'!)"_cp);
            ok = false;
        }
        if (!CheckControlWord(where, r, name)) ok = false;
        if (!CheckKind(where, r, name, false) || !ok) continue;
        if (!CheckReserved(where, r, name) || !CheckVhdlName(where, r, vhdl::EName::Stem, name)) continue;
        // The divider's ports: a taken name would leave the divider without its port.
        const std::string dividend = name + "1";
        const std::string divisor = name + "2";
        bool portsFree = true;
        for (const std::string* p : {&dividend, &divisor}) {
            if (!CheckKind(where, r, *p, false) || !CheckReserved(where, r, *p)) {
                portsFree = false;
                break;
            }
        }
        if (!portsFree) continue;
        if (dataWidth < minWidth) {
            ReportError(where, r, "Нельзя создать делитель "_cp + Q(name) + ": данных процессора нужно не менее "_cp +
                                      Dec(minWidth) + " бит"_cp);
            continue;
        }
        if (!DeclareVhdlNames(where, r, {{vhdl::EName::Stem, name, vhdl::DelitNames(name)}})) continue;
        Dictionary.AddPort(dividend, dataWidth, {.output = true, .system = true});
        Dictionary.AddPort(divisor, dataWidth, {.output = true, .outputIrq = true, .system = true});
        Dictionary.AddPort(name, dataWidth, {.input = true, .system = true});
        Delits.AddDelit(name);
    }
}

void CCompiler::DeclareFilters() {
    if (Filters.GetCount() == 0) return;
    const std::string where = "Сопроцессор"_cp;
    if (!Options.GetSign()) {
        ReportError(where, 0, "Нельзя создать Фильтр в беззнаковом процессоре"_cp);
        return;
    }
    const std::int32_t dataWidth = Options.GetDataWidth();
    std::int32_t index = 0;
    for (const SFilter& f : std::as_const(Filters)) {
        const std::int32_t row = index++;
        const std::string name = FilterText(f.name);
        const std::string freq = FilterText(f.freq);
        if (IsBlankText(name)) continue;
        if (!CheckClockedObject(where, row, name, freq, "Нельзя создать Фильтр с именем "_cp, true) ||
            !DeclareVhdlNames(where, row, {{vhdl::EName::Stem, name, vhdl::FilterNames(name, f.Taps())}}))
            continue;
        Dictionary.AddPort(name, dataWidth, {.input = true, .output = true, .outputIrq = true, .system = true});
    }
}
