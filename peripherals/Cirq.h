#pragma once
// The interrupt sources: filled by the declaration passes, given their handler addresses by the
// linker, arbitrated once per simulated command. Source i (from 0) has the number i + 1, the tag
// a return-stack entry carries; 0 stands for no interrupt.
#include <cstdint>
#include <string>
#include <vector>

#include "core/OpenTable.h"
#include "peripherals/Cports.h"
#include "peripherals/Schedule.h"
#include "ui/Columns.h"

class CIRQView;
namespace ui {
class Grid;
class Lines;
}  // namespace ui

class CIRQ {
public:
    enum { kHighClassLimit = 10, kNoneRunning = 10000 };
    // The interrupt-enable ports the compile adds (system ports of one bit) while sources of the
    // high class, of the low class, exist: irq_en holds back every source while its register is
    // 1, irq_en_low the low class; each reads back its register.
    static constexpr const char* kEnablePort = CPorts::kIrqEnablePort;
    static constexpr const char* kEnableLowPort = CPorts::kIrqEnableLowPort;

    CIRQ() = default;
    ~CIRQ();
    // A copy takes the tables and the view (the inputs dialog works on a copy).
    CIRQ(const CIRQ&) = default;
    CIRQ& operator=(const CIRQ&) = default;

    // --- compile time
    void ClearSources();
    void Add(const std::string& name, std::int32_t priority);
    std::int32_t CountHigh() const;  // priority below 10
    std::int32_t CountLow() const;   // priority 10 and more
    bool Has(const std::string& name) const;

    // --- link time
    void ResolveVectors();  // drops the sources without a handler in ROM
    void SetVector(const std::string& name, std::uint32_t address);
    void Remove(const std::string& name);
    std::int32_t GetSourceCount() const { return static_cast<std::int32_t>(names_.size()); }

    std::int32_t IndexOf(const std::string& name) const;
    // Changes whenever the list of sources changes (not their flags): lets the peripheral
    // models keep source indexes instead of looking names up at every tick.
    std::uint64_t GetRevision() const { return revision_; }
    const std::string& GetName(std::int32_t i) const { return names_[static_cast<std::size_t>(i)]; }
    std::int32_t GetPriority(std::int32_t i) const { return priorities_[static_cast<std::size_t>(i)]; }
    std::uint32_t GetVector(std::int32_t i) const { return vectors_[static_cast<std::size_t>(i)]; }
    bool IsPending(std::int32_t i) const { return pending_[static_cast<std::size_t>(i)] != 0; }
    bool IsRunning(std::int32_t i) const { return running_[static_cast<std::size_t>(i)] != 0; }
    // Its request latch (a peripheral's request that an edge has yet to make pending), and
    // whether the next clock's edge makes it pending whatever that clock's command does: no
    // handler of the source runs, none returned at this clock, and it is not pending.
    bool IsRequested(std::int32_t i) const { return request_[static_cast<std::size_t>(i)] != 0; }
    bool LatchesAtNextEdge(std::int32_t i) const {
        const auto k = static_cast<std::size_t>(i);
        return request_[k] && !pending_[k] && !running_[k] && endedAt_[k] != ClockNow();
    }

    // --- simulation (debugger's run thread)
    // True while a request waits that a running handler does not hold back: only then is
    // there anything to arbitrate.
    bool MayStart() const { return pendingCount_ != 0 && !held_; }
    // The number of the source that starts now (its vector into the out parameter), or 0.
    // Without commit nothing changes: the run thread's look-ahead.
    std::int32_t Accept(std::uint32_t& vector, bool commit);
    // The source n (1 on) that Accept named starts: what Accept with commit does besides.
    void Commit(std::int32_t n);
    std::int32_t LowestRunningPriority() const;
    void EndInterrupt(std::int32_t tag) {
        if (tag >= 1 && tag <= GetSourceCount()) {
            running_[static_cast<std::size_t>(tag - 1)] = 0;
            endedAt_[static_cast<std::size_t>(tag - 1)] = ClockNow();
            held_ = false;
            if (requestCount_ != 0) WakeDividers();
        }
    }
    void Reset();
    void Raise(const std::string& name, bool state);
    // The interrupt pin of the port behind the source rises during the next clock. Its latch
    // takes the edge unless the request is pending then, and the request becomes pending at
    // the first clock edge after that at which the source's handler is not running: so a
    // request that comes while the handler runs waits for its return, as one that comes while
    // it is pending is lost.
    void PinEdge(const std::string& name);
    // A peripheral's request at a tick of its clock (after the clock's edge): latched until the
    // next edge at which the handler does not run. A UART's latch is set by the event; a
    // timer's follows its compare at every tick, `delay` the delta cycles of its clock after the
    // processor's edge: one delta after the edge of the handler's call the pending bit, which
    // that call clears, still holds the latch clear.
    // By the source's index (nothing for an index out of the list): the peripheral models keep
    // their sources' indexes (GetRevision).
    void Request(std::int32_t index);
    void SetRequest(std::int32_t index, bool state, std::int32_t delay);
    // A store that clears the source's latch (a timer's period of 0): the clock's edge still
    // finds the latch as it was. By the source's index, as Request.
    void ClearRequestAfterEdge(std::int32_t index);
    // The edge before clock `now` (the dividers' step count): latched requests become pending.
    void ClockEdge(std::int64_t now) {
        if (requestCount_ != 0 || edgeCount_ != 0) LatchRequests(now);
    }
    // Whether the next clock edge can change a latch: a pin's edge, or a latched request of a
    // source neither pending nor running. One held by either waits for its handler to start
    // and return, and the return wakes the dividers: no clock in between needs a service.
    bool NeedsNextEdge() const {
        if (edgeCount_ != 0) return true;
        if (requestCount_ == 0) return false;
        for (std::size_t i = 0; i < request_.size(); ++i)
            if (request_[i] && !pending_[i] && !running_[i]) return true;
        return false;
    }
    // A store into irq_en or irq_en_low: what the masks held back may start now.
    void MasksChanged() { held_ = false; }
    void SetPending(std::int32_t index, bool state);  // inputs dialog, main thread

    // --- views (main thread)
    void ShowInGrid(ui::Grid* grid);
    void RefreshGrid();
    void FillStateGrid(ui::Grid& grid) const;
    // The view's state text of source i: "выполн.", "активное" or "".
    const char* StateText(std::size_t i) const;

    // --- VHDL
    void WriteVhdlDeclarations(ui::Lines& memo) const;
    void WriteVhdlBody(ui::Lines& memo) const;

private:
    void SetPendingFlag(std::size_t i, bool state);
    void SetRequestFlag(std::size_t i, bool state);
    void LatchRequests(std::int64_t now);
    bool Masked(std::size_t i) const;
    static std::int64_t ClockNow() { return schedule::Now(); }
    static void WakeDividers() { schedule::WakeNextClock(); }
    void Erase(std::size_t i);
    void Reindex();

    std::vector<std::string> names_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> running_;
    std::vector<std::uint32_t> vectors_;
    std::vector<std::int32_t> priorities_;
    std::vector<std::uint8_t> request_;  // the request latches
    std::vector<std::uint8_t> edge_;     // pins that rise during the next clock (1), latches to clear (2)
    std::vector<std::int64_t> endedAt_;  // the clock of the handler's last return
    std::vector<std::int64_t> calledAt_; // the clock of its last call
    std::int32_t pendingCount_ = 0;  // pending flags that are set
    std::int32_t requestCount_ = 0;  // latches that are set
    std::int32_t edgeCount_ = 0;     // pins that rise
    // The last arbitration found the most urgent request held back by a running handler or a
    // mask; it stays so until a pending or running flag or a mask changes.
    bool held_ = false;
    ui::BoundView<CIRQView> view_;
    std::uint64_t revision_ = NextRevision();
    // The first source of each name: the compile asks for every interrupt it declares and
    // the VHDL for every input port, and the ports dialog names one for every input.
    open_table::NameIndex byName_;

    static std::uint64_t NextRevision();
};

extern CIRQ Irq;
