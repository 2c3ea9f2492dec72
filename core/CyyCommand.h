#pragma once
// What one command of the control unit does: the only place of the commands' semantics, run by
// every path of the clock (CyyStep.cpp: Step's handlers) and of the run (CyyRun.cpp). Included
// by those two units alone.
#include <type_traits>

#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "core/ProcessorReset.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"

// What one command does, with the command known at compile time so that each kind keeps only
// its own code, on the data stack's cells in either form: the stack's own (a Step) or held in
// registers (a Run). Leaves the next command's address in next and returns its entry; the bus
// value and the ALU result go to bus and alu.
template <EOp op, bool full, class Cells>
[[gnu::always_inline]] inline const CYY::SCode* CYY::Command(CYY& yy, const SCode& c, std::uint32_t a, Cells& cells,
                                                            std::uint32_t& next, std::uint32_t& bus,
                                                            std::uint32_t& alu) {
    constexpr cyy::SFlow flow = cyy::FlowOf(op);
    const std::uint32_t t = cells.GetTop();
    const std::uint32_t n = cells.Get(1);
    if constexpr (cyy::IsFetching(op)) {
        const std::uint32_t at = StackEffectOf(op) == EStackEffect::PushBus ? c.operand : t;
        bus = Ports.Read(at) | Ram.ReadCell(at);  // RAM cells lie below the ports
    }
    if constexpr (IsAluOp(op)) {
        alu = full ? Alu.Execute(op, t, n) : Alu.ExecuteUnsigned<op>(t, n);
    }
    if constexpr (flow.ret == EReturn::Call) {
        StackReturn.Push(a + 2, 0);
    } else if constexpr (flow.ret == EReturn::PushTop) {
        StackReturn.Push(t, 0);
    } else if constexpr (flow.ret == EReturn::Pop) {
        StackReturn.Pop();  // RETURN, R> and R@ (which leaves the data stack as it is)
    }
    StackData.ApplyEffect(cells, StackEffectOf(op), alu, c.operand, StackReturn.GetSavedTop(), bus);
    next = c.next;
    const SCode* at = c.nextCode;
    bool located = c.nextLocated;
    if constexpr (flow.next == ENext::Branch) {
        // The data stack saw JZ: it pops the flag whether or not the command jumps.
        if (t == 0) {
            next = c.target;
            at = c.targetCode;
            located = c.targetLocated;
        }
    } else if constexpr (flow.next == ENext::Jump) {
        next = c.target;
        at = c.targetCode;
        located = c.targetLocated;
    } else if constexpr (flow.next == ENext::Return) {
        next = StackReturn.GetPoppedAddress() & yy.addressMask_;
        at = &yy.code_[next];  // the table covers the address width
        located = at->located;
        Irq.EndInterrupt(static_cast<std::int32_t>(StackReturn.GetPoppedTag()));
    } else if constexpr (flow.next == ENext::Restart) {
        static_assert(std::is_same_v<Cells, CStackCells>, "a restart resets the stack's own cells");
        // A restart with empty stacks, no interrupt and cleared ports. The RAM keeps what was
        // stored, as the block RAMs do: only loading the chip gives them their initial values.
        next = 0;
        at = &yy.code_[0];
        located = at->located;
        blocks::Reset(blocks::EReset::kQuit);
    }
    // Most commands are the first of a word occurrence.
    if (located) [[likely]] Rom.SetLocated(next);
    if constexpr (op == EOp::Store) {
        // N to the address in T, as they were before the step; each model ignores an address
        // that is not its own.
        if constexpr (full) {
            Ports.Write(t, n);
            Ram.WriteCell(t, n, false);
        } else {
            Ram.WritePlainCell(t, n);
        }
    }
    return at;
}
