/*
 * Turns a grid cell's column and row into text read from the ROM functions, so that no string is
 * stored per row. The constructor numbers the rows and notes each function's first row and the
 * address of every 64th one. Those tables serve both directions, row to address for drawing and
 * address to row for RowAt, each by a search and then a walk with Step. Const methods cache the
 * last row and function asked, so calls from several threads must not overlap.
 */
#include "core/CromListing.h"

#include <algorithm>

#include "core/Bits.h"
#include "core/Cfunction.h"

CROMListing::CROMListing(const std::vector<CFunction>& functions, std::uint32_t addressBits)
    : functions_(&functions), digits_(bits::HexDigits(addressBits)) {
    std::size_t rows = 0;
    for (const CFunction& f : functions) rows += static_cast<std::size_t>(std::max(f.GetWordCount(), 0));
    firstRows_.reserve(functions.size());
    marks_.reserve(rows / kStep + 1);
    std::uint32_t running = 0;
    for (const CFunction& f : functions) {
        // Rows count from 1: functions of 3, 0 and 2 occurrences start at rows 1, 4 and 4.
        firstRows_.push_back(rows_ + 1);
        for (std::int32_t i = 0; i < f.GetWordCount(); ++i) {
            if (rows_ % kStep == 0) marks_.push_back(running);
            ++rows_;
            running += static_cast<std::uint32_t>(f.GetSize(i));
        }
    }
}

std::size_t CROMListing::FunctionIndexOf(std::uint32_t row) const {
    // The search goes past equal entries, so with first rows 1, 4, 4 the row 4 gives index 2 and
    // the empty function is skipped. Row 0 would wrap the index.
    const auto after = std::upper_bound(firstRows_.begin(), firstRows_.end(), row);
    return static_cast<std::size_t>(after - firstRows_.begin()) - 1;
}

// The row must exist: the loop passes finished and empty functions without checking for the end of
// the list.
void CROMListing::Step(std::uint32_t& row, std::uint32_t& address, std::size_t& f) const {
    while (row - firstRows_[f] >= static_cast<std::uint32_t>((*functions_)[f].GetWordCount())) ++f;
    address += static_cast<std::uint32_t>((*functions_)[f].GetSize(static_cast<std::int32_t>(row - firstRows_[f])));
    ++row;
}

std::uint32_t CROMListing::AddressOf(std::uint32_t row) const {
    // From the stored address at or before the row, or from the row asked last (the rows are
    // mostly asked in order).
    std::uint32_t r = (row - 1) / kStep * kStep + 1;
    std::uint32_t address = marks_[(row - 1) / kStep];
    // The cached row helps only when it lies between the stored row and the one asked. For row 130
    // the stored row is 129, its address in marks_[2].
    if (lastRow_ != 0 && lastRow_ <= row && lastRow_ > r) {
        r = lastRow_;
        address = lastAddress_;
    }
    for (std::size_t f = FunctionIndexOf(r); r < row;) Step(r, address, f);
    lastRow_ = row;
    lastAddress_ = address;
    return address;
}

// Defined here because destroying kept_ needs the complete CFunction, which the header only
// declares.
CROMListing::~CROMListing() = default;

int CROMListing::ColCount() const { return kRomListingCols; }

std::string CROMListing::Text(int col, int row) const {
    if (row < 1 || row > RowCount() || col < 0 || col >= kRomListingCols) return std::string();
    return kColumns[col].text(*this, static_cast<std::uint32_t>(row));
}

const CFunction& CROMListing::FunctionOf(std::uint32_t r, std::int32_t& index) const {
    std::size_t f = lastFunction_;
    if (f >= firstRows_.size() || firstRows_[f] > r || (f + 1 < firstRows_.size() && firstRows_[f + 1] <= r)) {
        f = FunctionIndexOf(r);
        lastFunction_ = f;
    }
    index = static_cast<std::int32_t>(r - firstRows_[f]);
    return (*functions_)[f];
}

std::string CROMListing::Address(const CROMListing& l, std::uint32_t row) {
    return bits::Hex(l.AddressOf(row), l.digits_);
}

std::string CROMListing::Name(const CROMListing& l, std::uint32_t row) {
    std::int32_t i = 0;
    const CFunction& f = l.FunctionOf(row, i);
    return i == 0 ? f.GetName() : std::string();
}

std::string CROMListing::Word(const CROMListing& l, std::uint32_t row) {
    std::int32_t i = 0;
    const CFunction& f = l.FunctionOf(row, i);
    return f.GetWordText(i);
}

std::string CROMListing::Commands(const CROMListing& l, std::uint32_t row) {
    std::int32_t i = 0;
    const CFunction& f = l.FunctionOf(row, i);
    return f.GetWordListing(i, l.digits_);
}

std::int32_t CROMListing::RowAt(std::uint32_t address) const {
    // The rows' addresses only grow, and no row before a stored one reaches past its address:
    // from the last stored one at or before the address, the row whose commands hold it is the
    // first that ends past it (rows of no command end where they start).
    const auto it = std::upper_bound(marks_.begin(), marks_.end(), address);
    if (it == marks_.begin()) return 0;
    std::uint32_t row = static_cast<std::uint32_t>(it - marks_.begin() - 1) * kStep + 1;
    std::uint32_t at = *(it - 1);
    for (std::size_t f = FunctionIndexOf(row); row <= rows_ && at <= address;) {
        const std::uint32_t holds = row;
        Step(row, at, f);
        if (at > address) return static_cast<std::int32_t>(holds);
    }
    return 0;
}

// The functions must have the same occurrences and sizes as before, since the row tables are not
// rebuilt.
void CROMListing::Keep(std::vector<CFunction> functions) {
    kept_ = std::move(functions);
    functions_ = &kept_;
    lastRow_ = 0;
}
