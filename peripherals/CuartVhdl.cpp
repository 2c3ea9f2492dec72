// The UARTs' hardware: a transmitter that shifts the port's output register out on <n>_tx at
// the quarter clock of its divider, and a receiver that samples <n>_rx four times a bit into
// the port's input; each end requests its interrupt through a latch.
#include "core/VhdlText.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Cuart.h"
#include "peripherals/Schedule.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

namespace {

const std::string kPin(11, ' ');

// An end is there when it has an interrupt name, as in the simulation; the compile refuses a
// name beside an end that is switched off, so a receiver always has its port's input to drive
// and a transmitter its port's register to send.
bool Receives(const CUarts::SUart& u) { return u.HasReceiver(); }
bool Transmits(const CUarts::SUart& u) { return u.HasTransmitter(); }

// False also for a name the port list does not hold, so At is not reached with a negative index.
bool HasInput(const std::string& name) {
    const std::int32_t i = Ports.IndexOf(name);
    return i >= 0 && Ports.At(i).HasInput();
}

// Appends in place: a list of every UART's signals is not copied once a UART.
void Join(std::string& list, const std::string& item) {
    // The separator goes only between items, so a list that is still empty means that no UART has
    // that end, which the callers test before they write a line.
    if (!list.empty()) list += ", ";
    list += item;
}

}  // namespace

// Gathers the pins of all UARTs into one line for each direction. If A has both ends and B only a
// transmitter, the lines name "A_rx" and "A_tx, B_tx".
void CUarts::WriteVhdlPorts(ui::Lines& memo) {
    std::string rx, tx;
    for (const auto& u : uarts_) {
        if (Receives(u)) Join(rx, u.name + "_rx");
        if (Transmits(u)) Join(tx, u.name + "_tx");
    }
    if (!rx.empty()) memo.Add(kPin + rx + " : in std_logic;");
    if (!tx.empty()) memo.Add(kPin + tx + " : out std_logic;");
    // WriteVhdlBody goes by these two flags, and neither Clear nor AddUart touches them: after a
    // change of the list this method has to run again before the body is written.
    hasReceiver_ = !rx.empty();
    hasTransmitter_ = !tx.empty();
}

// The step counters get a line for each UART, since their range depends on its width; the
// single-bit flags and the two-bit sampling counters are alike for all and share one line each.
void CUarts::WriteVhdlDeclarations(ui::Lines& memo) const {
    std::string flags, clocks;
    for (const auto& u : uarts_) {
        const bool in = Receives(u), out = Transmits(u);
        std::string counters;
        if (in) Join(counters, u.name + "_st_work_in");
        if (out) Join(counters, u.name + "_st_work_out");
        if (!counters.empty()) {
            // The same bit count that SUart's counterMask is made from, so the simulated step
            // counter wraps where the hardware's does.
            const std::int32_t c = CDiv::CounterBits(u.FrameLength());
            memo.Add("   signal " + counters + " : std_logic_vector" + vhdl::FormatRange(c - 1, 0) + ";");
        }
        if (in) Join(flags, u.name + "_work_in, " + u.name + "_in_irq");
        if (out) Join(flags, u.name + "_work_out, " + u.name + "_out_irq");
        if (in) Join(clocks, u.name + "_internal_clk_in");
    }
    if (!flags.empty()) memo.Add("   signal " + flags + " : std_logic;");
    if (!clocks.empty()) memo.Add("   signal " + clocks + " : std_logic_vector(1 downto 0);");
}

void CUarts::WriteVhdlBody(ui::Lines& memo) const {
    if (uarts_.empty()) return;
    if (hasTransmitter_) {
        memo.Add("--внимание UART передаёт данные!"_cp);
        for (const auto& u : uarts_) {
            if (!Transmits(u)) continue;
            const std::string& n = u.name;
            // The transmitter takes one step a bit, on the quarter clock; the receiver below runs
            // on the undivided clock, four ticks a bit.
            const std::string q = "tv_clk_" + schedule::QuarterClock(u.freq);
            const std::int32_t c = CDiv::CounterBits(u.FrameLength());
            // Step numbers are written at the counter's own width, as the choices of a "with ...
            // select" must have the length of its selector.
            auto B = [c](std::int32_t v) { return vhdl::FormatBinary(static_cast<std::uint32_t>(v), c); };
            memo.Add("p_uart_" + n + "_out: process (tv_rst, clk, " + n + "_out_irq, " + q + ") begin");
            // The end pulse clears the flag without a clock and wins over a store, so a store
            // during the pulse starts nothing, and one during a frame finds the flag set already.
            // CUarts::Store keeps the same rule.
            memo.Add("      if tv_rst = '1' or " + n + "_out_irq = '1' then " + n + "_work_out <= '0';");
            memo.Add("      else if clk = '1' and clk'event then if (tv_address_data =  " + Ports.AddressLiteral(n) +
                     ") and (tv_vz = '1') then " + n + "_work_out <= '1'; end if; end if; end if;");
            // The counter leaves 0 at the first quarter-clock edge after the store, not at the
            // store itself, so the start bit lasts a whole step.
            memo.Add("      if tv_rst = '1' then " + n + "_st_work_out <= (others => '0');");
            memo.Add("      else if " + q + " = '1' and " + q + "'event then");
            memo.Add("         if " + n + "_work_out = '0' then " + n + "_st_work_out <= (others => '0'); else " + n +
                     "_st_work_out <= " + n + "_st_work_out + 1; end if; end if; end if;");
            memo.Add("      if tv_rst = '1' then " + n + "_out_irq <= '0';");
            memo.Add("      else if " + q + " = '1' and " + q + "'event then");
            // The pulse is registered, one edge behind the compare. With 8 data bits the edge that
            // finds step 10 raises it while the counter goes on to 11; the next edge clears the
            // counter and drops the pulse.
            memo.Add("         if " + n + "_st_work_out = " + B(u.FrameLength()) + " then " + n + "_out_irq <= '1'; else " +
                     n + "_out_irq <= '0'; end if; end if; end if;");
            memo.Add("   end process;");
            memo.Add("   with " + n + "_st_work_out select " + n + "_tx <= '0' when " + B(1) + ",");
            // A one-bit port register is a single bit, not a vector to index.
            std::string bits = "      ";
            // Data bit i goes out at step i + 2, bit 0 first. The line follows the port's register
            // directly, with no copy taken at the start of the frame, so a change of the register
            // shows in the bits still to be sent. Steps without a choice, the idle 0 among them,
            // give 1.
            for (std::int32_t i = 0; i < u.width; ++i)
                bits += (u.width == 1 ? n + "_out" : n + "_out(" + std::to_string(i) + ")") + " when " + B(i + 2) + ", ";
            memo.Add(bits + " '1' when others;");
            const std::string& irq = u.irqOut;
            if (Irq.Has(irq)) {
                memo.Add("p_uart_" + n + "_out_irq: process (tv_rst, " + irq + "(1), " + n + "_out_irq) begin");
                memo.Add("      if tv_rst = '1' or " + irq + "(1) = '1' then " + irq + "(0) <= '0';");
                // The request comes with the fall of the end pulse, not its rise: by then the
                // pulse no longer holds the work flag at 0, so a store made in answer to the
                // interrupt starts the next frame.
                memo.Add("      else if " + n + "_out_irq = '0' and " + n + "_out_irq'event then " + irq +
                         "(0) <= '1'; end if; end if; end process;");
            }
        }
    }
    if (hasReceiver_) {
        memo.Add("--приём данных UART-ом"_cp);
        for (const auto& u : uarts_) {
            if (!Receives(u)) continue;
            const std::string& n = u.name;
            const std::string f = "tv_clk_" + u.freq;
            const std::string s = n + "_internal_clk_in(1)";
            const std::int32_t c = CDiv::CounterBits(u.FrameLength());
            // The first clock edge that finds the line low starts the frame; later low bits only
            // set the flag again. The end pulse clears it without a clock.
            memo.Add("p_uart_" + n + "_in0: process (tv_rst, " + f + ", " + n + "_in_irq) begin");
            memo.Add("      if tv_rst = '1' or " + n + "_in_irq = '1' then " + n + "_work_in <= '0';");
            memo.Add("      else if " + f + " = '1' and " + f + "'event then ");
            memo.Add("         if " + n + "_rx = '0' then " + n + "_work_in <= '1'; end if; end if; end if;");
            memo.Add("   end process;");
            // The two-bit counter is held at 0 between frames, so each frame sets its own phase.
            // If edge 0 finds the line low, bit 1 of the counter rises at edges 2, 6, 10 and so
            // on: once a bit, near its middle.
            memo.Add("p_uart_" + n + "_in1: process (" + n + "_work_in, " + f + ") begin");
            memo.Add("      if " + n + "_work_in = '0' then " + n + "_internal_clk_in <= \"00\";");
            memo.Add("      else if " + f + " = '1' and " + f + "'event then " + n + "_internal_clk_in <= " + n +
                     "_internal_clk_in + 1; end if; end if;");
            memo.Add("   end process;");
            // Counts the samples: 1 in the start bit, then one more for each data bit.
            memo.Add("p_uart_" + n + "_in2: process (" + n + "_work_in, " + s + ") begin");
            memo.Add("      if " + n + "_work_in = '0' then " + n + "_st_work_in <= (others => '0');");
            memo.Add("      else if " + s + " = '1' and " + s + "'event then " + n + "_st_work_in <= " + n +
                     "_st_work_in + 1; end if; end if;");
            memo.Add("   end process;");
            memo.Add("p_uart_" + n + "_in3: process (tv_rst, " + s + ") begin");
            // A one-bit port input is a single bit: cleared with '0', and each sample replaces it.
            memo.Add("      if tv_rst = '1' then " + n + "_in <= " + (u.width == 1 ? "'0'" : "(others => '0')") + ";");
            memo.Add("      else if " + s + " = '1' and " + s + "'event then");
            memo.Add("         if " + n + "_work_in = '1' then");
            // Each sample enters at the top and moves the others down, so the first data bit ends
            // up in bit 0. The start bit is sampled too, but the width samples after it push it
            // out of the register.
            memo.Add("         " + n + "_in <= " + n + "_rx" +
                     (u.width == 1 ? std::string() : " & " + n + "_in" + vhdl::FormatRange(u.width - 1, 1)) +
                     "; end if; end if; end if;");
            memo.Add("   end process;");
            memo.Add("p_uart_" + n + "_in4: process (tv_rst, " + f + ") begin");
            memo.Add("      if tv_rst = '1' then " + n + "_in_irq <= '0';");
            memo.Add("      else if " + f + " = '1' and " + f + "'event then");
            // The frame ends after the last data sample, without waiting for the stop bit. With 8
            // data bits the count reaches 9 at edge 34 and the pulse rises at edge 35; that clears
            // the work flag and so the count, and edge 36 drops the pulse. Edge 37 is the first
            // that can start another frame.
            memo.Add("         if " + n + "_st_work_in = " + vhdl::FormatBinary(static_cast<std::uint32_t>(u.width + 1), c) +
                     " then " + n + "_in_irq <= '1';");
            memo.Add("         else " + n + "_in_irq <= '0'; end if; end if; end if;");
            memo.Add("   end process;");
            const std::string& irq = u.irqIn;
            if (Irq.Has(irq)) {
                memo.Add("p_uart_" + n + "_in_irq: process (tv_rst, " + irq + "(1), " + n + "_in_irq) begin");
                memo.Add("      if tv_rst = '1' or " + irq + "(1) = '1' then " + irq + "(0) <= '0';");
                // Here the rise of the pulse makes the request, as the port's input has had its
                // last sample by then. The latch stays set until bit 1 of the interrupt signal or
                // the reset clears it.
                memo.Add("      else if " + n + "_in_irq = '1' and " + n + "_in_irq'event then " + irq +
                         "(0) <= '1'; end if; end if; end process;");
            }
        }
    }
    // A port input with no receiver behind it (its interrupt name erased by hand) would be
    // read undriven: it reads 0, as in the simulation.
    for (const auto& u : uarts_)
        if (!Receives(u) && HasInput(u.name))
            memo.Add("   " + u.name + "_in <= " + vhdl::FormatBinary(0, u.width) + ";");
}
