#pragma once
// The UARTs: serial transmitters and receivers reached through a port named like the UART.
// The simulation follows the transmitter's timing on the divider's quarter clock; reception is
// not simulated.
#include <cstdint>
#include <string>
#include <vector>

#include "peripherals/Schedule.h"
#include "ui/Columns.h"

class CUartsView;
namespace ui {
class Grid;
class Lines;
}  // namespace ui

class CUarts {
public:
    struct SUart {
        SUart(std::string name, std::string freq, std::int32_t width, std::string irqIn,
              std::string irqOut);
        bool HasReceiver() const { return !irqIn.empty(); }
        bool HasTransmitter() const { return !irqOut.empty(); }
        // The steps of a frame: the start bit at 1, the data bits at 2 to width + 1, the stop
        // bit at the frame length, where the transmitter's end pulse rises.
        std::int32_t FrameLength() const { return width + 2; }
        // The step counter's bits, as the hardware's holds them (CDiv::CounterBits of the frame).
        std::uint32_t CounterMask() const { return counterMask; }
        std::string name;
        std::string freq;
        std::int32_t width;
        std::string irqIn;
        std::string irqOut;
        std::int32_t step = -1;  // -1 idle; else the transmitter's step counter
        std::uint32_t counterMask;
        // The transmitter as the hardware holds it: a frame under way, its step counter (over
        // the frame's steps), and the end pulse.
        bool work = false;
        std::int32_t counter = 0;
        bool pulse = false;
    };

    CUarts() = default;
    ~CUarts();

    // Both tell the dividers, which drive the UARTs by index.
    void Clear();
    void AddUart(const std::string& name, const std::string& freq, std::int32_t width,
                 const std::string& irqIn, const std::string& irqOut);
    void Reset();

    // --- simulation (debugger's run thread)
    void OnClockTick(const std::string& dividerName);
    void OnPortWrite(const std::string& portName);
    // A store into the port of one UART, by its index: what the port list's store calls. It
    // starts a frame unless one is under way or its end pulse holds the transmitter.
    void Store(std::int32_t index) {
        if (index < 0 || index >= GetCount()) return;
        SUart& u = uarts_[static_cast<std::size_t>(index)];
        if (!u.work && !u.pulse && u.HasTransmitter()) {
            u.work = true;
            if (u.step < 0) u.step = 0;
            schedule::UnitChanged(&Tick, index);
        }
    }
    // How many of its next ticks leave a store into its port as it would take it now: a
    // frame under way ignores stores up to the tick that drops its end pulse.
    std::int64_t StoreIgnores(std::int32_t index) const {
        const SUart& u = uarts_[static_cast<std::size_t>(index)];
        if (!u.HasTransmitter()) return schedule::kForever;
        if (!u.work || u.pulse) return 0;
        // The ticks that count and the one that raises the pulse (as SkipTicks's reach).
        return (static_cast<std::uint32_t>(u.FrameLength() - u.counter) & u.CounterMask()) + std::int64_t{1};
    }
    // The quarter-clock tick of one UART, by its index; the dividers call it for the UARTs
    // whose quarter clock they are.
    void TickUart(std::int32_t index);
    // The same of the global list: what the schedule hands the dividers (schedule::SClocked);
    // the quarter clock's edge delay does not matter to the transmitter.
    static void Tick(std::int32_t index, std::int32_t delay);
    // For a run that goes from event to event: how many of the transmitter's ticks change only
    // its step (all but the one that ends the end pulse, which requests the interrupt), and that
    // many ticks at once.
    std::int64_t QuietTicks(std::int32_t index);
    void SkipTicks(std::int32_t index, std::int64_t ticks);
    static std::int64_t Quiet(std::int32_t index, std::int64_t next);
    static void Skip(std::int32_t index, std::int64_t ticks);
    // The level the transmitter drives on its line now: the start bit 0, the data bits from
    // the port's output register, the least significant first, and 1 otherwise; the second
    // form with the data bits from the given register value.
    bool TxLine(std::int32_t index) const;
    bool TxLine(std::int32_t index, std::uint32_t data) const;

    // --- views (main thread)
    void ShowInGrid(ui::Grid* grid);
    void RefreshGrid();

    // --- VHDL (CuartVhdl.cpp); the port lines come first: the body writes the ends they announce
    void WriteVhdlPorts(ui::Lines& memo);
    void WriteVhdlDeclarations(ui::Lines& memo) const;
    void WriteVhdlBody(ui::Lines& memo) const;

    std::int32_t GetCount() const { return static_cast<std::int32_t>(uarts_.size()); }
    const SUart& At(std::int32_t i) const { return uarts_[static_cast<std::size_t>(i)]; }
    bool HasReceiverPins() const { return hasReceiver_; }
    bool HasTransmitterPins() const { return hasTransmitter_; }

private:
    // The transmit interrupt's source of a UART, found by name once per change of the
    // interrupt table rather than at every frame.
    std::int32_t OutSource(std::size_t uart);

    std::vector<SUart> uarts_;
    std::vector<std::int32_t> outSource_;
    std::uint64_t irqRevision_ = ~std::uint64_t{0};
    bool hasReceiver_ = false;
    bool hasTransmitter_ = false;
    ui::BoundView<CUartsView> view_;
};

extern CUarts Uarts;
