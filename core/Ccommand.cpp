/*
 * Implements single commands and the list that holds an occurrence's commands. Constructors pass
 * the mnemonic to Intern, which gives equal names one shared string and number; MnemonicOf turns
 * the number back into the string without the lock. The list keeps one command inside itself and
 * uses heap memory for more. Its capacity_ tells which union member is in use, so storage and
 * capacity_ must change together.
 */
#include "core/Ccommand.h"

#include "core/Bits.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace {

// Never destroyed: commands in the global models may outlive any static of this unit. Each
// mnemonic has a number, by which the flat bodies (CBody) hold it in two bytes; the numbers
// are read without the lock (the debugger's thread lists commands too), so the table of them
// never moves: blocks of kBlock, made as they fill.
constexpr std::size_t kBlock = 256;
constexpr std::size_t kBlocks = 256;  // at most 65,536 mnemonics

// The lock guards ids and count, while the atomics serve readers without it. The map's nodes keep
// their addresses when it rehashes, so pointers to its keys stay valid.
struct SPool {
    std::mutex lock;
    std::unordered_map<std::string, std::uint16_t> ids;
    std::atomic<std::atomic<const std::string*>*> blocks[kBlocks] = {};
    std::size_t count = 0;
};

SPool& Pool() {
    static auto* pool = new SPool();
    return *pool;
}

struct SInterned {
    const std::string* text;
    std::uint16_t id;
};

SInterned Intern(std::string&& mnemonic) {
    SPool& pool = Pool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    auto it = pool.ids.find(mnemonic);
    if (it == pool.ids.end()) {
        // The count is also the next number, so this limit keeps it within 16 bits. Known
        // mnemonics are still found when the table is full.
        if (pool.count == kBlock * kBlocks) throw std::length_error("too many mnemonics");
        it = pool.ids.emplace(std::move(mnemonic), static_cast<std::uint16_t>(pool.count)).first;
        // Number 300 goes to block 1, slot 44. Relaxed loads are enough under the lock; the
        // release stores pair with the acquire loads in MnemonicOf, so a reader that sees a
        // pointer also sees what it points to.
        auto& block = pool.blocks[pool.count / kBlock];
        if (!block.load(std::memory_order_relaxed)) block.store(new std::atomic<const std::string*>[kBlock](), std::memory_order_release);
        block.load(std::memory_order_relaxed)[pool.count % kBlock].store(&it->first, std::memory_order_release);
        ++pool.count;
    }
    return {&it->first, it->second};
}

const std::vector<std::int32_t> kNoLabels;

}  // namespace

const std::string& CCommand::MnemonicOf(std::uint16_t id) {
    // The number must come from Intern: the block or slot of any other may still be null.
    return *Pool().blocks[id / kBlock].load(std::memory_order_acquire)[id % kBlock].load(std::memory_order_acquire);
}

CCommand::CCommand(std::string mnemonic, std::int32_t opcode) : size_(1), opcode_(opcode), operand_(0) {
    const SInterned m = Intern(std::move(mnemonic));
    mnemonic_ = m.text;
    mnemonicId_ = m.id;
}

CCommand::CCommand(std::string mnemonic, std::int32_t opcode, std::int32_t operand)
    : size_(2), opcode_(opcode), operand_(operand) {
    const SInterned m = Intern(std::move(mnemonic));
    mnemonic_ = m.text;
    mnemonicId_ = m.id;
}

CCommand::CCommand(const CCommand& o)
    : mnemonic_(o.mnemonic_),
      mnemonicId_(o.mnemonicId_),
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
    // Until resolved the operand is the label number: a JMP with operand 3 takes the address for
    // label 3 and refuses label 4.
    if ((*mnemonic_ != "JMP" && *mnemonic_ != "JZ") || operand_ != label) return false;
    operand_ = address;
    return true;
}

std::string CCommand::Text(const std::string& mnemonic, std::int32_t size, std::int32_t operand, int digits) {
    if (size < 2) return mnemonic;
    // Most texts ("CALL 01F4") fit a string's inline buffer: no reserve, which would move it to the heap.
    std::string s = mnemonic;
    s += ' ';
    s += bits::Hex(static_cast<std::uint32_t>(operand), std::clamp(digits, 0, 16));
    return s;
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
        // Copying first leaves this list intact if the copy throws; the steps after it cannot
        // throw.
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
    // An in-place command has to be moved and its source destroyed, while heap memory passes over
    // as a pointer. Resetting the other's capacity_ below keeps it from freeing that memory.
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
    // The result is never 1, the value that means in place. Adding one at a time gives capacities
    // 1, 2, 4, 8.
    capacity = std::max<std::size_t>(capacity, 2 * static_cast<std::size_t>(capacity_));
    auto* room = static_cast<CCommand*>(::operator new(capacity * sizeof(CCommand)));
    CCommand* old = Data();
    for (std::uint32_t i = 0; i < size_; ++i) {
        ::new (static_cast<void*>(room + i)) CCommand(std::move(old[i]));
        old[i].~CCommand();
    }
    if (capacity_ != 1) ::operator delete(heap_);
    // heap_ shares its bytes with the in-place command, so it is written only after that command
    // has been moved out and destroyed.
    heap_ = room;
    capacity_ = static_cast<std::uint32_t>(capacity);
}

void CCommandList::Append(const CCommand* first, const CCommand* last) {
    const std::less<const CCommand*> before;
    // Growing would move and destroy the source commands before they are read. The copy lies
    // outside this list, so the inner call takes the path below.
    if (!before(first, begin()) && before(first, end())) {  // a range of this list: copy it first
        const std::vector<CCommand> copy(first, last);
        Append(copy.data(), copy.data() + copy.size());
        return;
    }
    reserve(size_ + static_cast<std::size_t>(last - first));
    for (; first != last; ++first) {
        ::new (static_cast<void*>(Data() + size_)) CCommand(*first);
        // Counting one by one means that if a copy throws, clear destroys just the commands
        // already made.
        ++size_;
    }
}
