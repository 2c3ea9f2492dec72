// The handlers a Step dispatches to: one a command, each what the command does (CyyCommand.h)
// on the data stack's own cells, then the decode fields. Apart from the clock (Cyy.cpp), which
// reaches them only through the decoded ROM's handler pointers (HandlerOf).
#include <iterator>

#include "core/Calu.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "core/CyyCommand.h"

// One clock of a command: the command on the stack's own cells, then the decode fields.
template <EOp op, bool full>
bool CYY::Execute(CYY& yy, const SCode& c, std::uint32_t a) {
    if constexpr (!full && IsAluOp(op) && DependsOnSign(op)) {
        if (Alu.GetSign()) return ExecuteFull<op>(yy, c, a);
    }
    if constexpr (!full && op == EOp::Store) {
        if (!IsPlainStore(StackData.GetTop())) return ExecuteFull<op>(yy, c, a);
    }
    CStackCells& cells = StackData.Cells();
    const std::uint32_t t = cells.GetTop();
    StackData.SaveTop();
    std::uint32_t next = 0, bus = 0, alu = 0;
    const SCode* at = Command<op, full>(yy, c, a, cells, next, bus, alu);
    // The control unit's own fields last: what the stores above wrote need not be read again.
    yy.address_ = next;
    yy.at_ = at;
    yy.stepAt_ = a;
    if constexpr (op == EOp::Jz) yy.jzTaken_ = t == 0;
    if constexpr (cyy::IsFetching(op)) yy.bus_ = bus;
    if constexpr (IsAluOp(op)) yy.aluResult_ = alu;
    return true;
}

// The handlers by command, in the order of EOp.
CYY::FHandler CYY::HandlerOf(EOp op) {
    static constexpr FHandler kHandlers[] = {
#define TVR_HANDLER(id, ...) &Execute<EOp::id>,
        TVR_PRIMITIVES(TVR_HANDLER)
#undef TVR_HANDLER
        &Execute<EOp::None>,
    };
    static_assert(std::size(kHandlers) == static_cast<std::size_t>(kOpCount) + 1);
    const auto i = static_cast<std::size_t>(op);
    return kHandlers[i <= static_cast<std::size_t>(kOpCount) ? i : static_cast<std::size_t>(kOpCount)];
}
