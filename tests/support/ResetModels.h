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
#include "system/Blocks.h"
#include "peripherals/Cdiv.h"
#include "shell/Cmoduls.h"
#include "base/Coptions.h"

namespace tvrtest {

inline void ResetModels() {
    // Views first: several of the clears below redraw the view they are bound to.
    blocks::UnbindViews();
    Linker.SetErrorOutput(nullptr);

    Options = COptions();
    Moduls.Clear();
    CDataFilter::SetFormat(8, 8);

    Dictionary.FillStandardWords();
    Linker.Clear();  // its lists, with the program's description, the ALU's words, ROM, RAM, stack cells and port list

    blocks::Clear();  // every block, in the table's order
    CDiv::SetDecimalSeparator(0);
}

}  // namespace tvrtest
