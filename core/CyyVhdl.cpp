// The control unit as VHDL: the command address register and its next address, interrupt
// entry as a CALL of the handler, a taken JZ as JMP, the data address, and the write,
// return and internal reset strobes every other block uses.
#include <string>

#include "core/Cprogram.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "core/VhdlText.h"
#include "peripherals/Cirq.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

namespace {

bool Used(EOp op) { return Program.Uses(op); }
std::string L(EOp op) { return Program.OpcodeLiteral(op); }
// Widths and slices that are vectors, also of one bit.
std::string V(std::int32_t a, std::int32_t b) { return vhdl::FormatDownto(a, b); }
std::string R(std::int32_t a, std::int32_t b) { return vhdl::FormatRange(a, b); }
// Zero in n bits. Compared with tv_irq_run_number, it stands for a clock on which no interrupt is
// entered.
std::string B(std::int32_t n) { return vhdl::FormatBinary(0, n); }
std::string Z(std::int32_t n) { return vhdl::FormatZeros(n); }

// The commands whose next address is their operand, and the two-word ones that go on past
// their operand, as the table says, in the orders the text has always had.
constexpr bool JumpsToOperand(EOp op) { return PrimitiveOf(op).next == ENext::Jump; }
// A two-word command that doesn't jump away must skip its own operand word, so its successor is at
// a + 2. JZ belongs here for the case where it is not taken.
constexpr bool GoesPastOperand(EOp op) {
    return PrimitiveOf(op).size == 2 && (PrimitiveOf(op).next == ENext::Fall || PrimitiveOf(op).next == ENext::Branch);
}
constexpr EOp kJumps[] = {EOp::Call, EOp::Jmp};
constexpr EOp kPastOperand[] = {EOp::Address, EOp::Constant, EOp::Jz};
// The build fails when the table changes the flow or size of a listed command so that it no longer
// fits its group.
static_assert(AllHave(kJumps, JumpsToOperand) && AllHave(kPastOperand, GoesPastOperand));

// Joins the literals as the choices of one VHDL "when", leaving out commands the program does not
// use. The result is empty if none is used, and the caller must then drop the whole branch, since
// a "when" needs a choice.
std::string JoinUsed(const std::vector<EOp>& ops) {
    std::string list;
    for (EOp op : ops) {
        if (!Used(op)) continue;
        if (!list.empty()) list += " | ";
        list += L(op);
    }
    return list;
}

}  // namespace

std::string CYY::CodeLiteral(const std::string& name) { return Program.OpcodeLiteral(name); }

// Declares the signals that WriteVhdlBody drives. Both take their widths from the same getters, so
// a width changed in one must be changed in the other.
void CYY::WriteVhdlDeclarations(ui::Lines& memo) {
    const std::int32_t dab = static_cast<std::int32_t>(Program.GetDataAddressBits());
    const std::int32_t k1 = static_cast<std::int32_t>(Rom.GetOpcodeWidth());
    const std::int32_t k2 = static_cast<std::int32_t>(Rom.GetOperandWidth());
    const std::int32_t rab = static_cast<std::int32_t>(Rom.GetAddressBits());
    const std::int32_t W = static_cast<std::int32_t>(Ram.GetDataWidth());
    const std::int32_t rw = StackReturn.GetWidth();
    memo.Add("   signal tv_address_data : std_logic_vector" + V(dab - 1, 0) + ";");
    memo.Add("   signal tv_yy_kod1, tv_yy_kod1_2 : std_logic_vector" + V(k1 - 1, 0) + ";");
    memo.Add("   signal tv_yy_kod2 : std_logic_vector" + V(k2 - 1, 0) + ";");
    memo.Add("   signal tv_vz, tv_return, tv_rst, clk_not : std_logic;");
    memo.Add("   signal tv_bus_data : std_logic_vector" + V(W - 1, 0) + ";");
    memo.Add("   signal tv_address_call : std_logic_vector" + V(rw - 1, 0) + ";");
    memo.Add("   signal tv_address_commands_next, tv_address_commands_next1, tv_address_commands, "
             "tv_address_commands1, tv_address_commands2 : std_logic_vector" +
             V(rab - 1, 0) + ";");
}

// Apart from the processes, these are concurrent assignments, so their order in the text carries
// no meaning. The opcode passes from tv_kod1 through tv_yy_kod1_2 (interrupt entry) to tv_yy_kod1
// (taken JZ).
void CYY::WriteVhdlBody(ui::Lines& memo) {
    const std::int32_t dab = static_cast<std::int32_t>(Program.GetDataAddressBits());
    const std::int32_t k2 = static_cast<std::int32_t>(Rom.GetOperandWidth());
    const std::int32_t rab = static_cast<std::int32_t>(Rom.GetAddressBits());
    const std::int32_t rw = StackReturn.GetWidth();
    const std::int32_t s = StackReturn.GetTagBits();
    const std::int32_t dw = StackData.GetWidth();
    const std::string J = JoinUsed(OpsWith(kJumps, JumpsToOperand));
    const std::string P = JoinUsed(OpsWith(kPastOperand, GoesPastOperand));

    memo.Add("--устройство управления"_cp);
    memo.Add("   clk_not <= not clk;");
    // Without "!" nothing is ever stored: the strobe is tied low rather than left undriven.
    if (Used(EOp::Store)) memo.Add("   tv_vz <= '1' when tv_yy_kod1 = " + L(EOp::Store) + " else '0';");
    else memo.Add("   tv_vz <= '0';");
    memo.Add("   tv_return <= '1' when tv_yy_kod1 = " + L(EOp::Return) + " else '0';");
    memo.Add("   tv_address_commands1 <= tv_address_commands + 1;");
    memo.Add("   tv_address_commands2 <= tv_address_commands + 2;");
    memo.Add("   tv_address_commands_next1 <=tv_address_commands_next + 1;");
    memo.Add("p_commands: process (tv_rst, clk)");
    memo.Add("   begin");
    memo.Add("      if tv_rst = '1' then tv_address_commands <= (others => '0');");
    // VHDL's "else if" opens a nested if, so this line closes the inner one and the next line the
    // outer.
    memo.Add("\t  else if clk='1' and clk'event then tv_address_commands <= tv_address_commands_next; end if;");
    memo.Add("      end if;");
    memo.Add("   end process;");
    // The list must name each signal the process reads, or simulation would miss its changes. Each
    // addition therefore has the same condition as the branch below that reads the signal.
    std::string sens = "tv_rst, tv_yy_kod1, tv_address_commands1";
    if (!J.empty()) sens += ", tv_yy_kod2" + R(rab - 1, 0);
    if (!P.empty()) sens += ", tv_address_commands2";
    if (Used(EOp::Return)) sens += ", tv_stack_return(0)" + R(rab - 1, 0);
    memo.Add("p_commands_next: process (" + sens + ")");
    memo.Add("   begin");
    memo.Add("      if tv_rst = '1' then tv_address_commands_next <= (others => '0'); else");
    // The choice is made on the opcode after both substitutions: a taken JZ is already JMP and an
    // interrupt entry already a call. A JZ that still matches here is one not taken.
    memo.Add("      case tv_yy_kod1 is");
    if (!J.empty()) memo.Add("         when " + J + " => tv_address_commands_next <= tv_yy_kod2" + V(rab - 1, 0) + ";");
    if (!P.empty()) memo.Add("         when " + P + " => tv_address_commands_next <= tv_address_commands2;");
    if (Used(EOp::Return))
        memo.Add("         when " + L(EOp::Return) + " => tv_address_commands_next <= tv_stack_return(0)" + V(rab - 1, 0) +
                 ";");
    if (Used(EOp::Quit)) memo.Add("         when " + L(EOp::Quit) + " => tv_address_commands_next <= (others => '0');");
    // One-word commands go on to the next address. The branch also covers the opcode values not
    // named above, as a VHDL case must.
    memo.Add("         when others => tv_address_commands_next <= tv_address_commands1;");
    memo.Add("      end case; end if;");
    memo.Add("   end process;");

    if (Irq.GetSourceCount() > 0) {
        // Bits left between the address and the tag. With rw = 16, s = 2 and rab = 10, m is 4: the
        // tag takes bits 15 to 14, zeros 13 to 10 and the address 9 to 0. With m = 0 there is
        // nothing to fill.
        const std::int32_t m = rw - s - rab;
        memo.Add("   tv_address_call" + R(rw - 1, rw - s) + " <= tv_irq_run_number;");
        if (m > 1) memo.Add("   tv_address_call" + R(rw - s - 1, rab) + " <= (others => '0');");
        else if (m == 1) memo.Add("   tv_address_call(" + std::to_string(rab) + ") <= '0';");
        // An interrupt puts off the command at the current address, so that address itself is
        // saved and the command runs after the return. A call saves the address past its two
        // words: at 100, an interrupt saves 100 and a call 102.
        memo.Add("   tv_address_call" + V(rab - 1, 0) + " <= tv_address_commands when tv_irq_run_number /= " + B(s) +
                 " else tv_address_commands2;");
    } else {
        // A return stack wider than the ROM address (">R" of wide data) gets zeros above it.
        if (rw > rab) memo.Add("   tv_address_call" + V(rw - 1, rab) + " <= (others => '0');");
        memo.Add("   tv_address_call" + V(rab - 1, 0) + " <= tv_address_commands2;");
    }
    // Interrupt entry replaces the opcode read from the ROM by a call, and tv_yy_kod2 gets the
    // handler's address in the same way.
    if (s > 0) memo.Add("   tv_yy_kod1_2 <= " + L(EOp::Call) + " when tv_irq_run_number /= " + B(s) + " else tv_kod1;");
    else memo.Add("   tv_yy_kod1_2 <=  tv_kod1;");
    // JZ is tested on tv_yy_kod1_2, after the interrupt's substitution. A JZ put off by an
    // interrupt therefore does not jump, even with zero on top of the stack.
    if (Used(EOp::Jz))
        memo.Add("   tv_yy_kod1 <= " + L(EOp::Jmp) + " when (tv_yy_kod1_2 = " + L(EOp::Jz) + " and tv_stack_data(0) = " +
                 vhdl::VectorZeros(dw) + ") else tv_yy_kod1_2;");
    else
        memo.Add("   tv_yy_kod1 <= tv_yy_kod1_2;");
    if (s > 0) {
        // The handler's address is as wide as a ROM address and must fill the operand's width.
        // With k2 = 16 and rab = 10, six zeros go in front.
        if (k2 == rab)
            memo.Add("   tv_yy_kod2 <= tv_address_irq when tv_irq_run_number /= " + B(s) + " else tv_kod2;");
        else
            memo.Add("   tv_yy_kod2 <= " + Z(k2 - rab) + " & tv_address_irq when tv_irq_run_number /= " + B(s) +
                     " else tv_kod2;");
    } else {
        memo.Add("   tv_yy_kod2 <= tv_kod2;");
    }
    // A constant is read at the address in its operand, while other commands address data by the
    // top of the stack. Without constants in the program the selection is not needed.
    if (Used(EOp::Constant))
        memo.Add("   tv_address_data <= tv_yy_kod2" + V(dab - 1, 0) + " when tv_kod1 = " + L(EOp::Constant) +
                 " else tv_stack_data(0)" + V(dab - 1, 0) + ";");
    else
        memo.Add("   tv_address_data <= tv_stack_data(0)" + V(dab - 1, 0) + ";");
    // tv_rst is a register: rst sets it at once, without a clock, and it falls only at a clock
    // edge. Quit raises it at the edge that ends its own clock, which clears the command address
    // through p_commands.
    memo.Add("p_rst: process (rst, clk)");
    memo.Add("   begin");
    memo.Add("      if rst = '1' then tv_rst <= '1';");
    memo.Add("\t  else if clk='1' and clk'event then if tv_yy_kod1 = " + L(EOp::Quit) +
             " then tv_rst <= '1'; else tv_rst <= '0'; end if; end if; end if;");
    memo.Add("   end process;");
}
