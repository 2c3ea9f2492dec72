#pragma once
// The interrupt sources: filled by the declaration passes, given their handler addresses by the
// linker, arbitrated once per simulated command. Source i (from 0) has the number i + 1, the tag
// a return-stack entry carries; 0 stands for no interrupt.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class Grid;
class Lines;
}  // namespace ui

class CIRQ {
public:
    enum { kHighClassLimit = 10, kNoneRunning = 10000 };
    // The interrupt-enable ports the compile adds (system ports of one bit) while sources of the
    // high class, of the low class, exist; the hardware masks the class while the port's output
    // register is '1'.
    static constexpr const char* kEnablePort = "irq_en";
    static constexpr const char* kEnableLowPort = "irq_en_low";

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
    void MarkNamesUsed() const;  // through the dictionary, so the handlers are kept
    void ResolveVectors();       // drops the sources without a handler in ROM
    void SetVector(const std::string& name, std::uint32_t address);
    void Remove(const std::string& name);
    std::int32_t GetSourceCount() const { return static_cast<std::int32_t>(names_.size()); }

    std::int32_t IndexOf(const std::string& name) const;
    const std::string& GetName(std::int32_t i) const { return names_[static_cast<std::size_t>(i)]; }
    std::int32_t GetPriority(std::int32_t i) const { return priorities_[static_cast<std::size_t>(i)]; }
    std::uint32_t GetVector(std::int32_t i) const { return vectors_[static_cast<std::size_t>(i)]; }
    bool IsPending(std::int32_t i) const { return pending_[static_cast<std::size_t>(i)] != 0; }
    bool IsRunning(std::int32_t i) const { return running_[static_cast<std::size_t>(i)] != 0; }

    // --- simulation (debugger's run thread)
    // True while a request waits that a running handler does not hold back: only then is
    // there anything to arbitrate.
    bool MayStart() const { return pendingCount_ != 0 && !held_; }
    // The number of the source that starts now (its vector into the out parameter), or 0.
    // Without commit nothing changes: the run thread's look-ahead.
    std::int32_t Accept(std::uint32_t& vector, bool commit);
    std::int32_t LowestRunningPriority() const;
    void EndInterrupt(std::int32_t tag) {
        if (tag >= 1 && tag <= GetSourceCount()) {
            running_[static_cast<std::size_t>(tag - 1)] = 0;
            held_ = false;
        }
    }
    void Reset();
    void Raise(const std::string& name, bool state);
    void SetPending(std::int32_t index, bool state);  // inputs dialog, main thread

    // --- views (main thread)
    void ShowInGrid(ui::Grid* grid);
    void RefreshGrid();
    void FillStateGrid(ui::Grid& grid) const;

    // --- VHDL
    void WriteVhdlDeclarations(ui::Lines& memo) const;
    void WriteVhdlBody(ui::Lines& memo) const;

private:
    const char* StateText(std::size_t i) const;
    void SetPendingFlag(std::size_t i, bool state);
    void Erase(std::size_t i);

    std::vector<std::string> names_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> running_;
    std::vector<std::uint32_t> vectors_;
    std::vector<std::int32_t> priorities_;
    std::int32_t pendingCount_ = 0;  // pending flags that are set
    // The last arbitration found the most urgent request held back by a running handler; it
    // stays so until a pending or running flag changes.
    bool held_ = false;
    ui::Grid* view_ = nullptr;
};

extern CIRQ Irq;
