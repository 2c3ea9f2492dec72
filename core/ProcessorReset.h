#pragma once
// The processor's reset, for the models that start it: the control unit (the debugger's
// close, QUIT's clock) and the port list (its own reset). Which blocks it reaches and in which
// order is the blocks' table's (system/Blocks.h), which defines Reset; declared here so that
// the models below the table call it without including it.
#include <cstdint>

namespace blocks {

// kStop: the debugger closes (main thread), and the views show the state after it. kQuit:
// QUIT's clock of it (the run thread). kPorts: what the ports' reset reaches, the ports and
// the units and clocks they drive; QUIT resets the stacks and the interrupt table itself and
// then the ports (CPorts::Reset), which makes kQuit.
enum class EReset : std::uint8_t { kStop, kQuit, kPorts };

// Every block's part of the reset, in the table's order.
void Reset(EReset why);

}  // namespace blocks
