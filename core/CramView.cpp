/*
 * Serves the rows of a RAM table to a grid. The constructor fixes the number of rows and stores
 * the cell names. Refresh stores numbers together with how they are to be shown, and Text picks a
 * column's function from kColumns to build the string on demand. Refresh uses that same Value
 * function to decide which rows to report as changed.
 */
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
        // Only the end is kept, as a name starts where the one before it ends: "a" and "bc" give
        // names_ "abc" and ends 1 and 3, so index 1 is read as two characters from offset 1.
        nameEnds_.push_back(static_cast<std::uint32_t>(names_.size()));
    }
    values_.resize(n);
}

int CRAMView::ColCount() const { return kRamViewCols; }

std::string CRAMView::Text(int col, int row) const {
    // Row 0, the caption row, gets an empty text here too; past this check row - 1 is a valid
    // index.
    if (row < 1 || static_cast<std::size_t>(row) > nameEnds_.size() || col < 0 || col >= kRamViewCols)
        return std::string();
    return kColumns[col].text(*this, static_cast<std::size_t>(row - 1));
}

std::string CRAMView::Address(const CRAMView& v, std::size_t i) {
    return bits::Hex(static_cast<std::uint32_t>(i), v.addressDigits_);
}

std::string CRAMView::Name(const CRAMView& v, std::size_t i) {
    const std::uint32_t from = i == 0 ? 0 : v.nameEnds_[i - 1];
    return v.names_.substr(from, v.nameEnds_[i] - from);
}

std::string CRAMView::Value(const CRAMView& v, std::size_t i) {
    const SValue& value = v.values_[i];
    if (value.radix == 0) return std::string();
    return value.radix == 10 ? std::to_string(value.number)
                             : bits::Hex(static_cast<std::uint32_t>(value.number), value.digits);
}

void CRAMView::Refresh(const std::vector<std::uint32_t>& image, std::int32_t radix, std::int32_t digits, int rows,
                       const std::function<void(int row)>& changed) {
    static_assert(kColumns[kValueCol].text == &CRAMView::Value, "the column a refresh rewrites");
    // The max keeps rows = 0 from becoming a huge unsigned count. With rows 5, 10 image words and
    // 8 cells, n is 4.
    const std::size_t n = std::min({image.size(), values_.size(), static_cast<std::size_t>(std::max(rows - 1, 0))});
    for (std::size_t i = 0; i < n; ++i) {
        const SValue v{radix == 10 ? std::int64_t{Alu.ToInteger(image[i])} : std::int64_t{image[i]},
                       static_cast<std::uint8_t>(radix), static_cast<std::uint8_t>(digits)};
        if (v == values_[i]) continue;
        const bool shown = values_[i].radix != 0;
        // The old text must be made before the assignment below, since Value reads values_[i].
        const std::string before = shown ? Value(*this, i) : std::string();
        values_[i] = v;
        // Only a text that changes is worth showing anew (a digit the same in both radices).
        if (!shown || Value(*this, i) != before) changed(static_cast<int>(i) + 1);
    }
}
