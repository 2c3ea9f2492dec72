#pragma once
// Every global model back to the state the program starts in, through the models' own clear
// and reset operations, and no model bound to a view or to a message pane: a test starts from
// nothing an earlier test left, and leaves nothing behind that points into its own grids.
// No test framework here: the benchmarks and tools use it too.
//
// What no operation of the models brings back (each is written again before it is read):
// the linker's widths (data address, opcode, operand bits) until the next link; the control
// unit's fields of the last decode and step; the stacks' saved cells of the last clock; the
// ROM's present source position; the block split and INIT strings of ROM and RAM until the
// next VHDL; the UARTs' pin flags until their next VHDL ports; the filter list's count of
// records mended by the last load.
#include "compiler/Cdictionary.h"
#include "compiler/Clinker.h"
#include "coprocessors/Cdatafilter.h"
#include "coprocessors/Cdelit.h"
#include "coprocessors/Cfilter.h"
#include "core/Calu.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"
#include "shell/Cmoduls.h"
#include "shell/Coptions.h"

namespace tvrtest {

inline void ResetModels() {
    // Views first: several of the clears below redraw the view they are bound to.
    Rom.ShowInGrid(nullptr);
    Ram.ShowInGrid(nullptr);
    StackData.ShowInGrid(nullptr);
    StackReturn.ShowInGrid(nullptr);
    Ports.ShowInGrid(nullptr);
    Irq.ShowInGrid(nullptr);
    Uarts.ShowInGrid(nullptr);
    Timers.ShowInGrid(nullptr);
    Linker.SetErrorOutput(nullptr);

    Options = COptions();
    Moduls.Clear();
    Filters.Clear();
    CDataFilter::SetFormat(8, 8);
    Delits.Clear();

    Dictionary.FillStandardWords();
    Linker.Clear();  // its lists, with the program's description, the ALU's words, ROM, RAM, stack cells and port list

    Rom.Clear();
    Rom.SetCommandWidths(0, 0);
    Ram.Clear();
    Ram.SetDataWidth(0);
    Ram.SetRadix(16);
    Alu.ClearWords();
    Alu.SetFormat(false, 0);
    StackData.Clear();
    StackData.SetDepth(8);
    StackData.SetWidth(0);
    StackData.SetRadix(16);
    StackReturn.Clear();
    StackReturn.SetDepth(8);
    StackReturn.SetWidth(0);
    StackReturn.SetTagBits(0);
    Yy.SetCommands({});
    Yy.SetAddress(0);

    Ports.Clear();
    Ports.SetAddressing(0, 0);
    Irq.ClearSources();
    Uarts.Clear();
    Timers.Clear();
    Div.Clear();  // after the UARTs and timers, which tell the dividers
    CDiv::SetDecimalSeparator(0);
}

}  // namespace tvrtest
