#include "core/CromListing.h"

#include <algorithm>

#include "core/Bits.h"
#include "core/Cfunction.h"

CROMListing::CROMListing(const std::vector<CFunction>& functions, std::uint32_t addressBits)
    : functions_(&functions), digits_(bits::HexDigits(addressBits)) {
    std::size_t rows = 0;
    for (const CFunction& f : functions) rows += static_cast<std::size_t>(std::max(f.GetWordCount(), 0));
    firstRows_.reserve(functions.size());
    addresses_.reserve(rows);
    std::uint32_t running = 0;
    for (const CFunction& f : functions) {
        firstRows_.push_back(static_cast<std::uint32_t>(addresses_.size()) + 1);
        for (std::int32_t i = 0; i < f.GetWordCount(); ++i) {
            addresses_.push_back(running);
            running += static_cast<std::uint32_t>(f.GetSize(i));
        }
    }
}

CROMListing::~CROMListing() = default;

int CROMListing::ColCount() const { return kRomListingCols; }

std::string CROMListing::Text(int col, int row) const {
    if (row < 1 || row > RowCount() || col < 0 || col >= kRomListingCols) return std::string();
    return kColumns[col].text(*this, static_cast<std::uint32_t>(row));
}

const CFunction& CROMListing::FunctionOf(std::uint32_t r, std::int32_t& index) const {
    // The function whose first row is the last at or before the row (one with no occurrence
    // shares its first row with the next); the rows are mostly asked in order.
    std::size_t f = lastFunction_;
    if (f >= firstRows_.size() || firstRows_[f] > r || (f + 1 < firstRows_.size() && firstRows_[f + 1] <= r)) {
        const auto after = std::upper_bound(firstRows_.begin(), firstRows_.end(), r);
        f = static_cast<std::size_t>(after - firstRows_.begin()) - 1;
        lastFunction_ = f;
    }
    index = static_cast<std::int32_t>(r - firstRows_[f]);
    return (*functions_)[f];
}

std::string CROMListing::Address(const CROMListing& l, std::uint32_t row) {
    return bits::Hex(l.addresses_[row - 1], l.digits_);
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
    const auto it = std::upper_bound(addresses_.begin(), addresses_.end(), address);
    if (it == addresses_.begin() || *(it - 1) != address) return 0;
    return static_cast<std::int32_t>(it - addresses_.begin());
}

void CROMListing::Keep(std::vector<CFunction> functions) {
    kept_ = std::move(functions);
    functions_ = &kept_;
}
