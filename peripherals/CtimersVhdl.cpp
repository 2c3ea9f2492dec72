// The timers' hardware: a counter on the timer's divider clock that restarts at 1 when it
// reaches the period (the port's output register) or while the period is 0, a write strobe
// that restarts it after every store into the port, and the interrupt's request latch.
#include "core/VhdlText.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

// Every signal named here is driven in WriteVhdlBody, which builds the names the same way: the
// store strobe, the compare of count and period, and the flag of a zero period.
void CTimers::WriteVhdlDeclarations(ui::Lines& memo) const {
    for (const auto& t : timers_)
        memo.Add("   signal tv_" + t.name + "_new, " + t.name + "_irq, " + t.name + "_work : std_logic;");
}

void CTimers::WriteVhdlBody(ui::Lines& memo) const {
    if (timers_.empty()) return;
    memo.Add("--здесь таймеры будут вести свой счёт"_cp);
    for (const auto& t : timers_) {
        const std::string& n = t.name;
        const std::string clock = "tv_clk_" + t.frequency;
        const std::string one = vhdl::FormatBinary(1, t.width);
        memo.Add("p_timer_" + n + "_in: process (tv_rst, tv_" + n + "_new, " + clock + ") begin");
        // Reset and strobe act without the clock, so the count stays at 1 as long as the strobe is
        // up, whatever ticks come; TickTimer gets the same from storedAt.
        memo.Add("      if tv_rst = '1' or tv_" + n + "_new = '1' then " + n + "_in <= " + one + ";");
        memo.Add("      else if " + clock + " = '1' and " + clock + "'event then");
        // The tick that finds the count at the period restarts it: a period of 3 counts 1, 2, 3,
        // 1, so the compare holds for one tick in three.
        memo.Add("         if " + n + "_work = '1' or " + n + "_irq = '1' then");
        memo.Add("            " + n + "_in <= " + one + ";");
        if (t.width >= 2)
            memo.Add("         else " + n + "_in <= " + n + "_in + 1; end if; end if; end if; end process;");
        else
            memo.Add("         else " + n + "_in <= not " + n + "_in; end if; end if; end if; end process;");
    }
    for (const auto& t : timers_)
        memo.Add("   " + t.name + "_work <= '1' when " + t.name + "_out = " + vhdl::FormatBinary(0, t.width) +
                 " else '0';");
    for (const auto& t : timers_)
        memo.Add("   " + t.name + "_irq <= '1' when " + t.name + "_in = " + t.name + "_out else '0';");
    for (const auto& t : timers_) {
        const std::string& n = t.name;
        // The strobe is up from the processor edge that takes the store to the next one, and
        // longer only if that edge takes another store.
        memo.Add("p_timer_new" + n + ": process (clk, tv_rst) begin");
        memo.Add("      if tv_rst = '1' then tv_" + n + "_new <= '0';");
        memo.Add("      else if clk = '1' and clk'event then if (tv_address_data =  " + Ports.AddressLiteral(n) +
                 ") and (tv_vz = '1') then tv_" + n + "_new <= '1';");
        memo.Add("         else tv_" + n + "_new <= '0'; end if; end if; end if;");
        memo.Add("   end process;");
    }
    for (const auto& t : timers_) {
        const std::string& n = t.name;
        const std::string& irq = t.irqName;
        // Without a source in the interrupt table the timer still counts, but no latch is written.
        if (irq.empty() || !Irq.Has(irq)) continue;
        const std::string clock = "tv_clk_" + t.frequency;
        memo.Add("p_timer_" + n + "_irq: process (tv_rst, " + irq + "(1), " + n + "_work, " + clock + ") begin");
        memo.Add("      if tv_rst = '1' or " + irq + "(1) = '1' or " + n + "_work = '1' then " + irq + "(0) <= '0';");
        // The latch takes the compare as it was before the tick, so the request rises on the tick
        // that restarts the count. A later tick that finds no match drops a request not yet taken.
        memo.Add("      else if " + clock + " = '1' and " + clock + "'event then " + irq + "(0) <= " + n +
                 "_irq; end if; end if; end process;");
    }
}
