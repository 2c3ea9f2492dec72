#include "core/Ccommand.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace {

// Never destroyed: commands in the global models may outlive any static of this unit.
const std::string* Intern(std::string&& mnemonic) {
    static std::mutex lock;
    static auto* pool = new std::unordered_set<std::string>();
    const std::lock_guard<std::mutex> guard(lock);
    return &*pool->insert(std::move(mnemonic)).first;
}

const std::vector<std::int32_t> kNoLabels;

}  // namespace

CCommand::CCommand(std::string mnemonic, std::int32_t opcode)
    : mnemonic_(Intern(std::move(mnemonic))), size_(1), opcode_(opcode), operand_(0) {}

CCommand::CCommand(std::string mnemonic, std::int32_t opcode, std::int32_t operand)
    : mnemonic_(Intern(std::move(mnemonic))), size_(2), opcode_(opcode), operand_(operand) {}

CCommand::CCommand(const CCommand& o)
    : mnemonic_(o.mnemonic_),
      size_(o.size_),
      opcode_(o.opcode_),
      operand_(o.operand_),
      address_(o.address_),
      labels_(o.labels_ ? std::make_unique<std::vector<std::int32_t>>(*o.labels_) : nullptr) {}

CCommand& CCommand::operator=(const CCommand& o) {
    if (this != &o) *this = CCommand(o);
    return *this;
}

const std::vector<std::int32_t>& CCommand::GetLabels() const { return labels_ ? *labels_ : kNoLabels; }

void CCommand::SetLabels(std::vector<std::int32_t> labels) {
    if (labels.empty())
        labels_.reset();
    else
        labels_ = std::make_unique<std::vector<std::int32_t>>(std::move(labels));
}

bool CCommand::SetOperand(std::int32_t value) {
    if (size_ < 2) return false;
    operand_ = value;
    return true;
}

bool CCommand::ResolveCall(std::int32_t address) {
    if (*mnemonic_ != "CALL") return false;
    operand_ = address;
    return true;
}

bool CCommand::ResolveJump(std::int32_t label, std::int32_t address) {
    if ((*mnemonic_ != "JMP" && *mnemonic_ != "JZ") || operand_ != label) return false;
    operand_ = address;
    return true;
}

std::string CCommand::Text(const std::string& mnemonic, std::int32_t size, std::int32_t operand, int digits) {
    if (size < 2) return mnemonic;
    if (digits < 0) digits = 0;
    if (digits > 16) digits = 16;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(static_cast<std::uint32_t>(operand)));
    return mnemonic + " " + buf;
}

bool CCommand::MatchAddress(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                            std::int32_t& size) const {
    if (address_ != address) return false;
    opcode = opcode_;
    operand = operand_;
    size = size_;
    return true;
}

// ---- CCommandList ----------------------------------------------------------------------------

CCommandList& CCommandList::operator=(const CCommandList& other) {
    if (this != &other) {
        CCommandList copy(other);
        clear();
        Take(copy);
    }
    return *this;
}

CCommandList& CCommandList::operator=(CCommandList&& other) noexcept {
    if (this != &other) {
        clear();
        Take(other);
    }
    return *this;
}

void CCommandList::clear() noexcept {
    CCommand* d = Data();
    for (std::uint32_t i = 0; i < size_; ++i) d[i].~CCommand();
    if (capacity_ != 1) ::operator delete(heap_);
    size_ = 0;
    capacity_ = 1;
}

void CCommandList::Take(CCommandList& other) noexcept {
    if (other.capacity_ == 1) {
        if (other.size_ == 1) {
            ::new (static_cast<void*>(InPlace())) CCommand(std::move(*other.InPlace()));
            other.InPlace()->~CCommand();
        }
    } else {
        heap_ = other.heap_;
        capacity_ = other.capacity_;
    }
    size_ = other.size_;
    other.size_ = 0;
    other.capacity_ = 1;
}

void CCommandList::Grow(std::size_t capacity) {
    capacity = std::max<std::size_t>(capacity, 2 * static_cast<std::size_t>(capacity_));
    auto* room = static_cast<CCommand*>(::operator new(capacity * sizeof(CCommand)));
    CCommand* old = Data();
    for (std::uint32_t i = 0; i < size_; ++i) {
        ::new (static_cast<void*>(room + i)) CCommand(std::move(old[i]));
        old[i].~CCommand();
    }
    if (capacity_ != 1) ::operator delete(heap_);
    heap_ = room;
    capacity_ = static_cast<std::uint32_t>(capacity);
}

void CCommandList::Append(const CCommand* first, const CCommand* last) {
    const std::less<const CCommand*> before;
    if (!before(first, begin()) && before(first, end())) {  // a range of this list: copy it first
        const std::vector<CCommand> copy(first, last);
        Append(copy.data(), copy.data() + copy.size());
        return;
    }
    reserve(size_ + static_cast<std::size_t>(last - first));
    for (; first != last; ++first) {
        ::new (static_cast<void*>(Data() + size_)) CCommand(*first);
        ++size_;
    }
}
