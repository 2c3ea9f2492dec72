#include "system/Cvhdl.h"

#include "system/Blocks.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

// The blocks write their parts in the orders of the blocks' table (system/Blocks.h), which say
// why they are as they are.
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
    blocks::WriteVhdlPorts(memo);
    memo.Add("           clk : in std_logic;");
    memo.Add("           rst : in std_logic);");
    memo.Add("end " + entityName + ";");
    memo.Add("");
    memo.Add("architecture arch of " + entityName + " is");

    blocks::WriteVhdlDeclarations(memo);

    memo.Add("begin");

    blocks::WriteVhdlBody(memo);

    memo.Add("end arch;");
    memo.EndUpdate();
}
