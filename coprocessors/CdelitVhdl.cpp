// The coprocessor dividers' hardware: restoring division of the operands' magnitudes, one
// quotient bit per processor clock, started by the strobe of a store into the divisor port.
#include "coprocessors/Cdelit.h"
#include "core/VhdlText.h"
#include "peripherals/Cdiv.h"
#include "base/Coptions.h"
#include "ui/Lines.h"

namespace {

// W: the data width; M: the magnitudes' width (W - 1 when the data are signed); B + 1: the
// step counter's width.
struct SWidths {
    std::int32_t W, M, B;
    bool sign;
};

// The options are read anew at each call, so the data width and sign setting must stay the same
// between writing the declarations and the body. Signed 16-bit data give M = 15, unsigned give M =
// 16.
SWidths Widths() {
    SWidths w{};
    w.sign = Options.GetSign();
    w.W = Options.GetDataWidth();
    w.M = w.sign ? w.W - 1 : w.W;
    w.B = CDiv::CounterBits(w.M);
    return w;
}

std::string R(std::int32_t a, std::int32_t b) { return vhdl::FormatRange(a, b); }
std::string L(std::int32_t v, std::int32_t k) { return vhdl::FormatBinary(static_cast<std::uint32_t>(v), k); }
using vhdl::Num;

}  // namespace

void CDelits::WriteVhdlDeclarations(ui::Lines& memo) const {
    const SWidths w = Widths();
    for (const auto& d : delits_) {
        const std::string& n = d.name;
        memo.Add("   signal " + n + "_i3_pr : std_logic_vector" + R(w.W - 1, 0) + ";");
        memo.Add("   signal " + n + "_i1_pr, " + n + "_i2_pr : std_logic_vector" + R(w.M - 1, 0) + ";");
        // These hold 2M - 1 bits because the divisor starts M - 1 places up: M = 15 gives bits 28
        // down to 0.
        memo.Add("   signal " + n + "_de, " + n + "_res, " + n + "_dt : std_logic_vector" + R(2 * w.M - 2, 0) + ";");
        memo.Add("   signal " + n + "_work, " + n + "_run, " + n + "_bm, " + n + "_end_work : std_logic;");
        memo.Add("   signal " + n + "_st : std_logic_vector" + R(w.B, 0) + ";");
    }
}

// A division takes M + 2 clock edges after the strobe: the first raises work, the other M + 1
// shift in quotient bits. The operands are loaded on both of the first two edges, so the top bit
// enters twice and its first copy drops out of the M-bit register. With M = 4, 13 / 3 compares 13
// with 24 and 12, then the remainder 1 with 6 and 3; the bits 0, 1, 0, 0 make 4.
void CDelits::WriteVhdlBody(ui::Lines& memo) const {
    if (delits_.empty()) return;
    const SWidths w = Widths();
    const std::int32_t M = w.M, B = w.B;
    memo.Add("--Del");
    for (const auto& d : delits_) {
        const std::string& n = d.name;
        if (w.sign) {
            for (const char* k : {"1", "2"}) {
                const std::string in = n + k + "_out";
                memo.Add("  with " + in + "(" + Num(M) + ") select " + n + "_i" + k + "_pr <= " + in + R(M - 1, 0) +
                         " when '0', ((not " + in + R(M - 1, 0) + ") + 1) when others;");
            }
        } else {
            memo.Add("  " + n + "_i1_pr <= " + n + "1_out;");
            memo.Add("  " + n + "_i2_pr <= " + n + "2_out;");
        }
        // Run reacts to the strobe's edge and holds it until end_work, so the strobe need not last
        // until a clock edge.
        memo.Add("p_" + n + "run: process(tv_rst, " + n + "_end_work, " + n + "2_out_irq) begin");
        memo.Add("      if tv_rst = '1' or " + n + "_end_work = '1' then " + n + "_run <= '0';");
        memo.Add("      else if " + n + "2_out_irq = '1' and " + n + "2_out_irq'event then " + n + "_run <= '1';");
        memo.Add("        end if; end if;");
        memo.Add("   end process;");

        // Work rises only on a clock edge, which aligns the steps with the clock, but falls at
        // once with run.
        memo.Add("p_" + n + "work: process(" + n + "_run, clk) begin");
        memo.Add("      if " + n + "_run = '0' then " + n + "_work <= '0';");
        memo.Add("      else if clk = '1' and clk'event then " + n + "_work <= '1'; end if; end if;");
        memo.Add("   end process;");

        memo.Add("p_" + n + "end_work: process(tv_rst, clk) begin");
        memo.Add("      if tv_rst = '1' then " + n + "_end_work <= '0';");
        memo.Add("      else if clk = '1' and clk'event then ");
        // End_work clears run, then work, then the counter; the next edge finds the counter at 0
        // and lowers end_work, ready for another strobe.
        memo.Add("        if " + n + "_st = " + L(M, B) + " then " + n + "_end_work <= '1';");
        memo.Add("        else " + n + "_end_work <= '0'; end if; end if;end if;");
        memo.Add("   end process;");

        memo.Add("p_" + n + "st: process(" + n + "_work, clk) begin");
        memo.Add("      if " + n + "_work = '0' then " + n + "_st <= (others => '0');");
        memo.Add("      else if clk = '1' and clk'event then " + n + "_st <= " + n + "_st + 1; end if; end if;");
        memo.Add("   end process;");

        memo.Add("p_" + n + "de: process(tv_rst, clk) begin");
        memo.Add("      if tv_rst = '1' then " + n + "_de <= (others => '0');");
        // While the counter is 0, idle time included, the dividend is reloaded on each clock;
        // afterwards the remainder of the last step is taken.
        memo.Add("      else if clk = '1' and clk'event then if " + n + "_st = " + L(0, B) + " then");
        memo.Add("        " + n + "_de <= " + L(0, M - 1) + " & " + n + "_i1_pr;");
        memo.Add("        else " + n + "_de <= " + n + "_res; end if; end if; end if;");
        memo.Add("   end process;");

        // Bm is in the sensitivity list because res depends on it: a signal assigned here changes
        // only after the process suspends, so a second pass picks res by the new bit. A zero
        // divisor makes bm 1 at every step, giving a magnitude of all ones.
        memo.Add("p_" + n + "res: process(" + n + "_de, " + n + "_bm, " + n + "_dt) begin");
        memo.Add("      if " + n + "_de < " + n + "_dt then " + n + "_bm <= '0'; else " + n + "_bm <= '1'; end if;");
        memo.Add("      if " + n + "_bm = '0' then " + n + "_res <= " + n + "_de; else " + n + "_res <= " + n + "_de - " + n +
                 "_dt; end if;");
        memo.Add("   end process;");

        memo.Add("p_" + n + "dt: process(tv_rst, clk) begin");
        memo.Add("      if tv_rst = '1' then " + n + "_dt <= (others => '0');");
        memo.Add("      else if clk = '1' and clk'event then if " + n + "_st = " + L(0, B) + " then");
        memo.Add("        " + n + "_dt <=  " + n + "_i2_pr & " + L(0, M - 1) + ";");
        // Halving the divisor moves on to the next lower quotient bit.
        memo.Add("        else " + n + "_dt <= '0' & " + n + "_dt" + R(2 * M - 2, 1) + "; end if; end if; end if;");
        memo.Add("   end process;");

        memo.Add("p_" + n + "o: process(tv_rst, clk) begin");
        memo.Add("      if tv_rst = '1' then " + n + "_i3_pr" + R(M - 1, 0) + " <= (others => '0');");
        memo.Add("      else if clk = '1' and clk'event then if " + n + "_work = '1' then");
        memo.Add("        " + n + "_i3_pr" + R(M - 1, 0) + " <= " + n + "_i3_pr" + R(M - 2, 0) + " & " + n +
                 "_bm; end if; end if; end if;");
        memo.Add("   end process;");

        if (w.sign) {
            // The sign comes straight from the port registers, not from a latched copy, so both
            // operands must stay in place until the quotient is read.
            memo.Add("   " + n + "_i3_pr(" + Num(M) + ") <= " + n + "1_out(" + Num(M) + ") xor " + n + "2_out(" + Num(M) + ");");
            // The 1 is added to the sign and inverted magnitude together, so a zero quotient with
            // sign 1 carries through to plain 0: -1 / 2 gives 0, and -7 / 2 gives -3.
            memo.Add("   with " + n + "_i3_pr(" + Num(M) + ") select " + n + "_in <= " + n + "_i3_pr when '0', (" + n +
                     "_i3_pr(" + Num(M) + ") & (not " + n + "_i3_pr" + R(M - 1, 0) + ") + 1) when others;");
        } else {
            memo.Add("  " + n + "_in <= " + n + "_i3_pr;");
        }
    }
}
