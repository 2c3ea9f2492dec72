#include "core/Cvhdl.h"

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
#include "ui/Cp1251.h"
#include "ui/Lines.h"

// The order of the blocks matters: the entity port lines come first (the ports and UARTs
// count what their later parts read), every declaration comes before every statement (the
// memories choose their block split in the declarations), and the RAM declares its block
// components before the ROM, which then skips the ones already declared.
void CVhdl::Generate(const std::string& entityName, ui::Lines& memo) {
    memo_ = &memo;
    memo.BeginUpdate();
    memo.Clear();
    memo.Add("-- Процессор, написанный по программе на Форте"_cp);
    memo.Add("library IEEE;");
    memo.Add("use IEEE.STD_LOGIC_1164.ALL;");
    memo.Add("use IEEE.STD_LOGIC_ARITH.ALL;");
    memo.Add("use IEEE.STD_LOGIC_UNSIGNED.ALL;");
    memo.Add("library unisim;");
    memo.Add("use unisim.vcomponents.all;");
    memo.Add("");
    memo.Add("entity " + entityName + " is");
    memo.Add("    Port (");
    Ports.WriteVhdlPorts(memo);
    Uarts.WriteVhdlPorts(memo);
    Div.WriteVhdlPorts(memo);
    memo.Add("           clk : in std_logic;");
    memo.Add("           rst : in std_logic);");
    memo.Add("end " + entityName + ";");
    memo.Add("");
    memo.Add("architecture arch of " + entityName + " is");

    Yy.WriteVhdlDeclarations(memo);
    Ports.WriteVhdlDeclarations(memo);
    Ram.WriteVhdlDeclarations(memo);
    Rom.WriteVhdlDeclarations(memo);
    Alu.WriteVhdlDeclarations(memo);
    Div.WriteVhdlDeclarations(memo);
    Timers.WriteVhdlDeclarations(memo);
    Uarts.WriteVhdlDeclarations(memo);
    Delits.WriteVhdlDeclarations(memo);
    Filters.WriteVhdlDeclarations(memo);
    StackData.WriteVhdlDeclarations(memo);
    StackReturn.WriteVhdlDeclarations(memo);
    Irq.WriteVhdlDeclarations(memo);

    memo.Add("begin");

    Yy.WriteVhdlBody(memo);
    Ports.WriteVhdlBody(memo);
    Ram.WriteVhdlBody(memo);
    Rom.WriteVhdlBody(memo);
    Alu.WriteVhdlBody(memo);
    Div.WriteVhdlBody(memo);
    Timers.WriteVhdlBody(memo);
    Uarts.WriteVhdlBody(memo);
    Delits.WriteVhdlBody(memo);
    Filters.WriteVhdlBody(memo);
    StackData.WriteVhdlBody(memo);
    StackReturn.WriteVhdlBody(memo);
    Irq.WriteVhdlBody(memo);

    memo.Add("end arch;");
    memo.EndUpdate();
}
