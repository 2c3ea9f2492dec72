// The two stacks as VHDL: a row of registers each, the data stack with one enable per cell
// chained so that a command moves exactly the cells the model moves, the return stack with
// one enable for all its cells. Only the commands the program uses appear.
#include <string>

#include "core/Calu.h"
#include "core/Cprogram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/VhdlText.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

namespace {

bool Used(const char* name) { return Program.Uses(name); }
std::string Code(const char* name) { return Program.OpcodeLiteral(name); }
using vhdl::Num;
std::string Downto(std::int32_t a, std::int32_t b) { return vhdl::FormatDownto(a, b); }

// A choice list of the used commands among the names: each entry is `before` + literal +
// " |", and the final bar becomes a blank.
std::string Choices(std::initializer_list<const char*> names, const char* before) {
    std::string list;
    for (const char* n : names)
        if (Used(n)) list += before + Code(n) + " |";
    if (!list.empty()) list.back() = ' ';
    return list;
}

}  // namespace

void CStackData::WriteVhdlDeclarations(ui::Lines& memo) {
    memo.Add("   type tv_type_sd is array" + Downto(GetDepth() + 1, 0) + " of std_logic_vector" +
             Downto(width_ - 1, 0) + ";");
    memo.Add("   signal tv_stack_data : tv_type_sd;");
    memo.Add("   signal tv_sd_ce : std_logic_vector" + Downto(GetDepth() - 1, 0) + ";");
}

void CStackReturn::WriteVhdlDeclarations(ui::Lines& memo) {
    memo.Add("   type tv_type_sr is array" + Downto(GetDepth(), 0) + " of std_logic_vector" +
             Downto(width_ - 1, 0) + ";");
    memo.Add("   signal tv_stack_return : tv_type_sr;");
    memo.Add("   signal tv_sr_ce : std_logic;");
}

void CStackData::WriteVhdlBody(ui::Lines& memo) {
    const std::int32_t D = GetDepth();
    const std::int32_t w = width_;
    const std::int32_t W = Alu.GetWidth();
    const std::int32_t k2 = static_cast<std::int32_t>(Rom.GetOperandWidth());
    const std::string deep = Choices({"+", "-", "*", "AND", "OR", "XOR", "=", "<>", "<", ">", "<=", ">=",
                                      "MIN", "MAX", "DUP", "OVER", "DROP", "ADDRESS", "CONSTANT", "!", ">R",
                                      "R>", "JZ"},
                                     " ");
    const std::string unary = Choices({"@", "NOT", "2*", "2/", "1+", "1-", "2+", "2-", "0=", "0<", "0>", "ABS",
                                       "NEGATE"},
                                      "");
    const std::string fromN = Choices({"SWAP", "OVER", "DROP", "JZ", ">R"}, " ");
    const std::string from2 = Choices({"!", "ROT"}, " ");
    const std::string fromBus = Choices({"CONSTANT", "@"}, " ");
    const std::string push = Choices({"SWAP", "OVER", "DUP", "ROT", "ADDRESS", "CONSTANT", "R>"}, " ");

    memo.Add("--стек данных"_cp);
    if (deep.empty()) {
        memo.Add("   tv_sd_ce(3) <= '0';");
    } else {
        memo.Add("   with tv_yy_kod1_2 select");
        memo.Add("      tv_sd_ce(3) <= '1' when " + deep + ", '0' when others;");
    }
    for (std::int32_t i = 4; i < D; ++i) memo.Add("   tv_sd_ce(" + Num(i) + ") <= tv_sd_ce(3);");
    memo.Add("   tv_sd_ce(2) <=" + (Used("ROT") ? " '1' when tv_yy_kod1_2 = " + Code("ROT") + " else" : std::string()) +
             " tv_sd_ce(3);");
    memo.Add("   tv_sd_ce(1) <=" +
             (Used("SWAP") ? " '1' when tv_yy_kod1_2 = " + Code("SWAP") + " else" : std::string()) +
             " tv_sd_ce(2);");
    if (unary.empty()) {
        memo.Add("   tv_sd_ce(0) <= tv_sd_ce(1);");
    } else {
        memo.Add("   with tv_yy_kod1_2 select");
        memo.Add("      tv_sd_ce(0) <= '1' when " + unary + ", tv_sd_ce(1) when others;");
    }
    // The two zero cells below the bottom are what a pop shifts in. They are cleared with the
    // others by the reset and never written after it: a second, concurrent driver would
    // resolve them to 'U' against the process's own.
    memo.Add("p_stack_data: process (clk, tv_rst)");
    memo.Add("   begin");
    memo.Add("      if tv_rst = '1' then");
    memo.Add("         loop_ds_ce:for i in " + Num(D + 1) + " downto 0 loop");
    memo.Add("            tv_stack_data(i) <= (others => '0');");
    memo.Add("         end loop;");
    memo.Add("      else");
    memo.Add("         if clk = '1' and clk'event then");
    memo.Add("            if tv_sd_ce(0) = '1' then");
    memo.Add("               case tv_yy_kod1_2 is");
    const std::string when = "                  when ";
    if (!fromN.empty()) memo.Add(when + fromN + " => tv_stack_data(0) <= tv_stack_data(1);");
    if (!from2.empty()) memo.Add(when + from2 + " => tv_stack_data(0) <= tv_stack_data(2);");
    if (Used("DUP")) memo.Add(when + " " + Code("DUP") + " => tv_stack_data(0) <= tv_stack_data(0);");
    if (Used("ADDRESS")) {
        const std::string head = when + " " + Code("ADDRESS") + " => tv_stack_data(0) <= ";
        if (k2 < w) memo.Add(head + vhdl::FormatZeros(w - k2) + " & tv_kod2;");
        else if (k2 > w) memo.Add(head + "tv_kod2" + Downto(w - 1, 0) + ";");
        else memo.Add(head + "tv_kod2;");
    }
    if (!fromBus.empty()) {
        if (W == w) memo.Add(when + fromBus + " => tv_stack_data(0) <= tv_bus_data;");
        else memo.Add(when + fromBus + " => tv_stack_data(0) <= " + vhdl::FormatZeros(w - W) + " & tv_bus_data;");
    }
    if (Used("R>"))
        memo.Add(when + " " + Code("R>") + " => tv_stack_data(0) <= tv_stack_return(0)" + Downto(w - 1, 0) + ";");
    if (Alu.GetWordCount() == 0)
        memo.Add("                  when others => tv_stack_data(0) <= (others => '0');");
    else if (W == w)
        memo.Add("                  when others => tv_stack_data(0) <= tv_alu;");
    else
        memo.Add("                  when others => tv_stack_data(0) <= " + vhdl::FormatZeros(w - W) + " & tv_alu;");
    memo.Add("               end case;");
    memo.Add("            end if;");
    memo.Add("            loop_ds:for i in " + Num(D - 1) + " downto 1 loop");
    memo.Add("               if tv_sd_ce(i) = '1' then");
    memo.Add("                  case tv_yy_kod1_2 is");
    if (!push.empty()) memo.Add("                     when " + push + " => tv_stack_data(i) <= tv_stack_data(i-1);");
    if (Used("!"))
        memo.Add("                     when  " + Code("!") + " => tv_stack_data(i) <= tv_stack_data(i+2);");
    memo.Add("                     when others => tv_stack_data(i) <= tv_stack_data(i+1);");
    memo.Add("                  end case;");
    memo.Add("               end if;");
    memo.Add("            end loop;");
    memo.Add("         end if;");
    memo.Add("      end if;");
    memo.Add("   end process;");
}

void CStackReturn::WriteVhdlBody(ui::Lines& memo) {
    const std::int32_t RD = GetDepth();
    const std::int32_t rw = width_;
    const std::int32_t w = StackData.GetWidth();
    memo.Add("--стек возвратов"_cp);
    std::string ce = "   tv_sr_ce <=";
    for (const char* n : {">R", "R>", "R@", "CALL", "RETURN"})
        if (Used(n)) ce += " '1' when tv_yy_kod1 = " + Code(n) + " else";
    memo.Add(ce + " '0';");
    // The zero cell below the bottom: cleared by the reset with the others (see the data
    // stack), never driven from outside the process.
    memo.Add("p_stack_return: process (clk, tv_rst)");
    memo.Add("   begin");
    memo.Add("      if tv_rst = '1' then");
    memo.Add("         loop_rs_ce:for i in " + Num(RD) + " downto 0 loop");
    memo.Add("            tv_stack_return(i) <= (others => '0');");
    memo.Add("         end loop;");
    memo.Add("      else");
    memo.Add("         if clk = '1' and clk'event then");
    memo.Add("            if tv_sr_ce = '1' then");
    memo.Add("               case tv_yy_kod1 is");
    if (Used("CALL"))
        memo.Add("                  when  " + Code("CALL") + " => tv_stack_return(0) <= tv_address_call;");
    if (Used(">R")) {
        if (w == rw)
            memo.Add("                  when  " + Code(">R") + " => tv_stack_return(0) <= tv_stack_data(0);");
        else
            memo.Add("                  when  " + Code(">R") + " => tv_stack_return(0) <= " + vhdl::FormatZeros(rw - w) +
                     " & tv_stack_data(0);");
    }
    memo.Add("                  when others => tv_stack_return(0) <= tv_stack_return(1);");
    memo.Add("               end case;");
    memo.Add("               loop_rs:for i in " + Num(RD - 1) + " downto 1 loop");
    memo.Add("                  case tv_yy_kod1 is");
    if (Used(">R"))
        memo.Add("                     when  " + Code(">R") + " => tv_stack_return(i) <= tv_stack_return(i-1);");
    if (Used("CALL"))
        memo.Add("                     when  " + Code("CALL") + " => tv_stack_return(i) <= tv_stack_return(i-1);");
    memo.Add("                     when others => tv_stack_return(i) <= tv_stack_return(i+1);");
    memo.Add("                  end case;");
    memo.Add("               end loop;");
    memo.Add("            end if;");
    memo.Add("         end if;");
    memo.Add("      end if;");
    memo.Add("   end process;");
}
