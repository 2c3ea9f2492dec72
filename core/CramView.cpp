#include "core/CramView.h"

#include <algorithm>

#include "core/Bits.h"
#include "core/Calu.h"
#include "core/Cram.h"

CRAMView::CRAMView(const CRAM& ram) : addressDigits_(bits::HexDigits(ram.GetAddressBits())) {
    const std::uint32_t n = ram.GetCellCount();
    nameEnds_.reserve(n);
    for (std::uint32_t a = 0; a < n; ++a) {
        names_ += ram.GetCellName(a);
        nameEnds_.push_back(static_cast<std::uint32_t>(names_.size()));
    }
    values_.resize(n);
}

std::string CRAMView::Text(int col, int row) const {
    if (row < 1 || static_cast<std::size_t>(row) > nameEnds_.size()) return std::string();
    const auto i = static_cast<std::size_t>(row - 1);
    switch (col) {
        case 0: return bits::Hex(static_cast<std::uint32_t>(i), addressDigits_);
        case 1: {
            const std::uint32_t from = i == 0 ? 0 : nameEnds_[i - 1];
            return names_.substr(from, nameEnds_[i] - from);
        }
        case 2: {
            const SValue& v = values_[i];
            if (v.radix == 0) return std::string();
            return v.radix == 10 ? std::to_string(v.number) : bits::Hex(static_cast<std::uint32_t>(v.number), v.digits);
        }
        default: return std::string();
    }
}

void CRAMView::Refresh(const std::vector<std::uint32_t>& image, std::int32_t radix, std::int32_t digits, int rows,
                       const std::function<void(int row)>& changed) {
    const std::size_t n = std::min({image.size(), values_.size(), static_cast<std::size_t>(std::max(rows - 1, 0))});
    for (std::size_t i = 0; i < n; ++i) {
        const SValue v{radix == 10 ? std::int64_t{Alu.ToInteger(image[i])} : std::int64_t{image[i]},
                       static_cast<std::uint8_t>(radix), static_cast<std::uint8_t>(digits)};
        if (v == values_[i]) continue;
        const bool shown = values_[i].radix != 0;
        const std::string before = shown ? Text(2, static_cast<int>(i) + 1) : std::string();
        values_[i] = v;
        // Only a text that changes is worth showing anew (a digit the same in both radices).
        if (!shown || Text(2, static_cast<int>(i) + 1) != before) changed(static_cast<int>(i) + 1);
    }
}
