// The peripherals' share of one simulated clock: the divider tick that paces a timer and a
// UART, the interrupt arbitration, a port read, and now and then a store into a port. The
// control unit calls these at every clock, so they set the debugger's speed (the target is at
// least 20 million clocks per second for this share).
#include <benchmark/benchmark.h>

#include "core/Calu.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"

namespace {

void SetUpProcessor() {
    Alu.SetFormat(false, 8);
    Ports.Clear();
    Irq.ClearSources();
    Div.Clear();
    Uarts.Clear();
    Timers.Clear();
    Ports.Add(CPort("led", 8, {.output = true}));
    Ports.Add(CPort("u", 8, {.input = true, .output = true, .system = true}));
    Ports.Add(CPort("t", 8, {.input = true, .output = true, .system = true}));
    Uarts.AddUart("u", "baud", 8, "IRQ_u_in", "IRQ_u_out");
    Timers.AddTimer("t", "tick", 8, "IRQ_t");
    Irq.Add("IRQ_u_in", 3);
    Irq.Add("IRQ_u_out", 4);
    Irq.Add("IRQ_t", 5);
    Irq.SetVector("IRQ_u_out", 40);
    Irq.SetVector("IRQ_t", 60);
    Div.Add("tick", 1, false);
    Div.Add("baud", 2, true);
    Div.AddQuarter("baud");
    Div.BuildChains();
    Ports.SetAddressing(5, 16);
    Ports.Write(18, 100);  // the timer's period
    Ports.Write(17, 0x55);  // the UART starts sending
}

void BM_PeripheralsPerClock(benchmark::State& state) {
    SetUpProcessor();
    std::uint32_t clock = 0, sum = 0, vector = 0;
    for (auto _ : state) {
        Div.Tick();
        if (std::int32_t tag = Irq.Accept(vector, true)) Irq.EndInterrupt(tag);  // a handler returns at once
        sum += Ports.Read(16 + (clock & 3));
        if ((clock & 7) == 0) Ports.Write(16, clock);          // a store to a plain port
        if ((clock & 63) == 0) Ports.Write(17, clock);         // restart the UART
        ++clock;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeripheralsPerClock);

}  // namespace
