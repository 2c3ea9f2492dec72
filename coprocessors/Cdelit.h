#pragma once
// The coprocessor dividers: integer dividers that exist only in the generated VHDL. The program
// reaches divider <n> through the ports <n>1 (dividend), <n>2 (divisor, starts the division)
// and <n> (quotient), made by the compiler's divider pass.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class Lines;
}

class CDelits {
public:
    struct SDelit {
        std::string name;
    };

    CDelits() = default;
    ~CDelits() { Clear(); }

    void Clear() { delits_.clear(); }
    void AddDelit(const std::string& name) { delits_.push_back(SDelit{name}); }
    std::int32_t Count() const { return static_cast<std::int32_t>(delits_.size()); }
    const SDelit& Get(std::int32_t i) const { return delits_[static_cast<std::size_t>(i)]; }

    void WriteVhdlDeclarations(ui::Lines& memo) const;
    void WriteVhdlBody(ui::Lines& memo) const;

private:
    std::vector<SDelit> delits_;
};

extern CDelits Delits;
