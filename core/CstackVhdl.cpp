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

bool Used(EOp op) { return Program.Uses(op); }
std::string Code(EOp op) { return Program.OpcodeLiteral(op); }
using vhdl::Num;
std::string Downto(std::int32_t a, std::int32_t b) { return vhdl::FormatDownto(a, b); }

// The cells a command moves follow from its stack effect, as in the model: the enable chain
// takes the depth changes, the unary replacements of the top, and the two exchanges.
constexpr bool MovesDeep(EOp op) {  // pops or pushes: every cell from 3 down moves
    switch (StackEffectOf(op)) {
    case EStackEffect::Pop: case EStackEffect::PopToAlu: case EStackEffect::Pop2: case EStackEffect::PushTop:
    case EStackEffect::PushSecond: case EStackEffect::PushOperand: case EStackEffect::PushBus:
    case EStackEffect::PushReturn:
        return true;
    default: return false;
    }
}
constexpr bool ReplacesTop(EOp op) {  // the top alone
    return StackEffectOf(op) == EStackEffect::TopBus || StackEffectOf(op) == EStackEffect::TopAlu;
}
constexpr bool TopFromSecond(EOp op) {
    const EStackEffect e = StackEffectOf(op);
    return e == EStackEffect::Pop || e == EStackEffect::PushSecond || e == EStackEffect::Swap;
}
constexpr bool TopFromThird(EOp op) {
    return StackEffectOf(op) == EStackEffect::Pop2 || StackEffectOf(op) == EStackEffect::Rot;
}
constexpr bool TopFromBus(EOp op) {
    return StackEffectOf(op) == EStackEffect::PushBus || StackEffectOf(op) == EStackEffect::TopBus;
}
constexpr bool CellsFromAbove(EOp op) {  // cell i takes cell i - 1
    switch (StackEffectOf(op)) {
    case EStackEffect::PushTop: case EStackEffect::PushSecond: case EStackEffect::PushOperand:
    case EStackEffect::PushBus: case EStackEffect::PushReturn: case EStackEffect::Swap: case EStackEffect::Rot:
        return true;
    default: return false;
    }
}
template <EStackEffect e>
constexpr bool Is(EOp op) { return StackEffectOf(op) == e; }
template <EReturn r>
constexpr bool Returns(EOp op) { return PrimitiveOf(op).ret == r; }
constexpr bool MovesReturn(EOp op) { return PrimitiveOf(op).ret != EReturn::None; }

// The orders in which the text has always named the commands of each list.
constexpr EOp kDeep[] = {EOp::Plus, EOp::Minus, EOp::Mul,  EOp::And,     EOp::Or,       EOp::Xor,
                         EOp::Eq,   EOp::Ne,    EOp::Lt,   EOp::Gt,      EOp::Le,       EOp::Ge,
                         EOp::Min,  EOp::Max,   EOp::Dup,  EOp::Over,    EOp::Drop,     EOp::Address,
                         EOp::Constant, EOp::Store, EOp::ToR, EOp::RFrom, EOp::Jz};
constexpr EOp kUnary[] = {EOp::Fetch,  EOp::Not,    EOp::Shl,    EOp::Shr, EOp::Inc1, EOp::Dec1, EOp::Inc2,
                          EOp::Dec2,   EOp::ZeroEq, EOp::ZeroLt, EOp::ZeroGt, EOp::Abs, EOp::Negate};
constexpr EOp kFromSecond[] = {EOp::Swap, EOp::Over, EOp::Drop, EOp::Jz, EOp::ToR};
constexpr EOp kFromThird[] = {EOp::Store, EOp::Rot};
constexpr EOp kFromBus[] = {EOp::Constant, EOp::Fetch};
constexpr EOp kFromAbove[] = {EOp::Swap, EOp::Over, EOp::Dup, EOp::Rot, EOp::Address, EOp::Constant, EOp::RFrom};
static_assert(AllHave(kDeep, MovesDeep) && AllHave(kUnary, ReplacesTop) && AllHave(kFromSecond, TopFromSecond) &&
              AllHave(kFromThird, TopFromThird) && AllHave(kFromBus, TopFromBus) &&
              AllHave(kFromAbove, CellsFromAbove));

// Each used command of the table for which `has` holds, in the order of the table.
template <class FHas, class FWrite>
void EachUsed(FHas has, FWrite write) {
    for (int i = 0; i < kOpCount; ++i) {
        const auto op = static_cast<EOp>(i);
        if (has(op) && Used(op)) write(op);
    }
}

// A choice list of the used commands: each entry is `before` + literal + " |", and the final
// bar becomes a blank.
std::string Choices(const std::vector<EOp>& ops, const char* before) {
    std::string list;
    for (EOp op : ops)
        if (Used(op)) list += before + Code(op) + " |";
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
    const std::string deep = Choices(OpsWith(kDeep, MovesDeep), " ");
    const std::string unary = Choices(OpsWith(kUnary, ReplacesTop), "");
    const std::string fromN = Choices(OpsWith(kFromSecond, TopFromSecond), " ");
    const std::string from2 = Choices(OpsWith(kFromThird, TopFromThird), " ");
    const std::string fromBus = Choices(OpsWith(kFromBus, TopFromBus), " ");
    const std::string push = Choices(OpsWith(kFromAbove, CellsFromAbove), " ");

    memo.Add("--стек данных"_cp);
    if (deep.empty()) {
        memo.Add("   tv_sd_ce(3) <= '0';");
    } else {
        memo.Add("   with tv_yy_kod1_2 select");
        memo.Add("      tv_sd_ce(3) <= '1' when " + deep + ", '0' when others;");
    }
    for (std::int32_t i = 4; i < D; ++i) memo.Add("   tv_sd_ce(" + Num(i) + ") <= tv_sd_ce(3);");
    std::string ce2 = "   tv_sd_ce(2) <=", ce1 = "   tv_sd_ce(1) <=";
    EachUsed(Is<EStackEffect::Rot>, [&](EOp op) { ce2 += " '1' when tv_yy_kod1_2 = " + Code(op) + " else"; });
    EachUsed(Is<EStackEffect::Swap>, [&](EOp op) { ce1 += " '1' when tv_yy_kod1_2 = " + Code(op) + " else"; });
    memo.Add(ce2 + " tv_sd_ce(3);");
    memo.Add(ce1 + " tv_sd_ce(2);");
    if (unary.empty()) {
        memo.Add("   tv_sd_ce(0) <= tv_sd_ce(1);");
    } else {
        memo.Add("   with tv_yy_kod1_2 select");
        memo.Add("      tv_sd_ce(0) <= '1' when " + unary + ", tv_sd_ce(1) when others;");
    }
    // The two zero cells below the bottom are what a pop shifts in. The process drives the
    // whole array (its loops index it), so they are written here, not by a concurrent driver
    // that would resolve them to 'U' against the process's own; written at every edge as well
    // as under the reset, they are registers of a constant, where the reset alone would hold
    // them through a loop.
    memo.Add("p_stack_data: process (clk, tv_rst)");
    memo.Add("   begin");
    memo.Add("      if tv_rst = '1' then");
    memo.Add("         loop_ds_ce:for i in " + Num(D + 1) + " downto 0 loop");
    memo.Add("            tv_stack_data(i) <= (others => '0');");
    memo.Add("         end loop;");
    memo.Add("      else");
    memo.Add("         if clk = '1' and clk'event then");
    for (std::int32_t i = D; i <= D + 1; ++i) memo.Add("            tv_stack_data(" + Num(i) + ") <= (others => '0');");
    memo.Add("            if tv_sd_ce(0) = '1' then");
    memo.Add("               case tv_yy_kod1_2 is");
    const std::string when = "                  when ";
    if (!fromN.empty()) memo.Add(when + fromN + " => tv_stack_data(0) <= tv_stack_data(1);");
    if (!from2.empty()) memo.Add(when + from2 + " => tv_stack_data(0) <= tv_stack_data(2);");
    EachUsed(Is<EStackEffect::PushTop>,
         [&](EOp op) { memo.Add(when + " " + Code(op) + " => tv_stack_data(0) <= tv_stack_data(0);"); });
    EachUsed(Is<EStackEffect::PushOperand>, [&](EOp op) {
        const std::string head = when + " " + Code(op) + " => tv_stack_data(0) <= ";
        if (k2 < w) memo.Add(head + vhdl::FormatZeros(w - k2) + " & tv_kod2;");
        else if (k2 > w) memo.Add(head + "tv_kod2" + Downto(w - 1, 0) + ";");
        else memo.Add(head + "tv_kod2;");
    });
    if (!fromBus.empty()) {
        if (W == w) memo.Add(when + fromBus + " => tv_stack_data(0) <= tv_bus_data;");
        else memo.Add(when + fromBus + " => tv_stack_data(0) <= " + vhdl::FormatZeros(w - W) + " & tv_bus_data;");
    }
    EachUsed(Is<EStackEffect::PushReturn>, [&](EOp op) {
        memo.Add(when + " " + Code(op) + " => tv_stack_data(0) <= tv_stack_return(0)" + Downto(w - 1, 0) + ";");
    });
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
    EachUsed(Is<EStackEffect::Pop2>, [&](EOp op) {
        memo.Add("                     when  " + Code(op) + " => tv_stack_data(i) <= tv_stack_data(i+2);");
    });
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
    EachUsed(MovesReturn, [&](EOp op) { ce += " '1' when tv_yy_kod1 = " + Code(op) + " else"; });
    memo.Add(ce + " '0';");
    // The zero cell below the bottom: a register of a constant, as the data stack's.
    memo.Add("p_stack_return: process (clk, tv_rst)");
    memo.Add("   begin");
    memo.Add("      if tv_rst = '1' then");
    memo.Add("         loop_rs_ce:for i in " + Num(RD) + " downto 0 loop");
    memo.Add("            tv_stack_return(i) <= (others => '0');");
    memo.Add("         end loop;");
    memo.Add("      else");
    memo.Add("         if clk = '1' and clk'event then");
    memo.Add("            tv_stack_return(" + Num(RD) + ") <= (others => '0');");
    memo.Add("            if tv_sr_ce = '1' then");
    memo.Add("               case tv_yy_kod1 is");
    EachUsed(Returns<EReturn::Call>, [&](EOp op) {
        memo.Add("                  when  " + Code(op) + " => tv_stack_return(0) <= tv_address_call;");
    });
    EachUsed(Returns<EReturn::PushTop>, [&](EOp op) {
        if (w == rw)
            memo.Add("                  when  " + Code(op) + " => tv_stack_return(0) <= tv_stack_data(0);");
        else
            memo.Add("                  when  " + Code(op) + " => tv_stack_return(0) <= " + vhdl::FormatZeros(rw - w) +
                     " & tv_stack_data(0);");
    });
    memo.Add("                  when others => tv_stack_return(0) <= tv_stack_return(1);");
    memo.Add("               end case;");
    memo.Add("               loop_rs:for i in " + Num(RD - 1) + " downto 1 loop");
    memo.Add("                  case tv_yy_kod1 is");
    EachUsed(Returns<EReturn::PushTop>, [&](EOp op) {
        memo.Add("                     when  " + Code(op) + " => tv_stack_return(i) <= tv_stack_return(i-1);");
    });
    EachUsed(Returns<EReturn::Call>, [&](EOp op) {
        memo.Add("                     when  " + Code(op) + " => tv_stack_return(i) <= tv_stack_return(i-1);");
    });
    memo.Add("                     when others => tv_stack_return(i) <= tv_stack_return(i+1);");
    memo.Add("                  end case;");
    memo.Add("               end loop;");
    memo.Add("            end if;");
    memo.Add("         end if;");
    memo.Add("      end if;");
    memo.Add("   end process;");
}
