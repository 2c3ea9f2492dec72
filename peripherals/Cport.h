#pragma once
// One I/O port of the processor: what the program stores into it (the output register) and
// what the outside world presents to it (the input value), both cut to the port's width.
#include <cstdint>
#include <string>
#include <utility>

// What a port has, named where it is made: CPort("led", 8, {.output = true}).
struct SPortFlags {
    bool input = false;
    bool output = false;
    bool outputIrq = false;  // the output's write strobe, "_out_irq"
    bool system = false;     // made by the compile for a UART, timer, coprocessor or the interrupts
};

class CPort {
public:
    CPort(std::string name, std::int32_t width, SPortFlags flags);

    // The value a fetch reads: the input when the port has one, else the output register.
    // (Inline: the simulator reads and writes ports at every clock.)
    std::uint32_t GetValue() const { return hasInput_ ? input_ : hasOutput_ ? output_ : 0; }
    // The output register when the port has one, else 0.
    std::uint32_t GetOutput() const { return hasOutput_ ? output_ : 0; }
    // Both store the masked value whatever the flag; the result is the flag.
    bool SetInput(std::uint32_t value) {
        input_ = Mask(value);
        return hasInput_;
    }
    bool SetOutput(std::uint32_t value) {
        output_ = Mask(value);
        return hasOutput_;
    }
    // All ones shifted right by ((32 - width) mod 32): widths 0 and 32 keep every bit.
    std::uint32_t Mask(std::uint32_t value) const { return value & mask_; }

    std::uint32_t GetInputValue() const { return input_; }
    std::uint32_t GetOutputRegister() const { return output_; }
    bool HasInput() const { return hasInput_; }
    bool HasOutput() const { return hasOutput_; }
    bool HasOutputIrq() const { return hasOutputIrq_; }
    const std::string& GetName() const { return name_; }
    bool IsSystem() const { return system_; }
    std::int32_t GetUseCount() const { return useCount_; }
    void IncUse() { ++useCount_; }
    std::int32_t GetWidth() const { return width_; }
    // The interrupt that the pin of a table port's input requests, as its row names it; "" for
    // none.
    const std::string& GetInterrupt() const { return interrupt_; }
    void SetInterrupt(std::string name) { interrupt_ = std::move(name); }

    // Input value and output register back to 0 (flags and use count stay).
    void ResetValues() { input_ = 0; output_ = 0; }

private:
    std::uint32_t input_ = 0;
    std::uint32_t output_ = 0;
    bool hasInput_;
    bool hasOutput_;
    bool hasOutputIrq_;
    std::string name_;
    bool system_;
    std::int32_t useCount_ = 0;
    std::int32_t width_;
    std::uint32_t mask_;
    std::string interrupt_;
};
