#pragma once
// One processor command. A command takes one ROM word, or two when it carries an operand
// (ADDRESS, CONSTANT, JMP, JZ, CALL). Until placement a jump's operand holds a label number
// and a call's operand 0; placement turns both into ROM addresses.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

class CCommand {
public:
    CCommand(std::string mnemonic, std::int32_t opcode);                        // one word
    CCommand(std::string mnemonic, std::int32_t opcode, std::int32_t operand);  // two words
    CCommand(const CCommand& other);
    CCommand& operator=(const CCommand& other);
    CCommand(CCommand&&) noexcept = default;
    CCommand& operator=(CCommand&&) noexcept = default;

    // Only a two-word command takes an operand.
    bool SetOperand(std::int32_t value);
    bool ResolveCall(std::int32_t address);
    // The operand is taken for a label only when it still equals it.
    bool ResolveJump(std::int32_t label, std::int32_t address);
    // Mnemonic, and for a two-word command a blank and the operand in upper-case hexadecimal,
    // padded with zeros to at least the given digits (negative: its 32-bit two's complement).
    std::string GetText(int digits) const { return Text(*mnemonic_, size_, operand_, digits); }
    // The same text for any command's parts.
    static std::string Text(const std::string& mnemonic, std::int32_t size, std::int32_t operand, int digits);
    bool MatchAddress(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                      std::int32_t& size) const;
    bool HasOpcode(std::int32_t opcode) const { return opcode_ == opcode; }

    const std::string& GetMnemonic() const { return *mnemonic_; }
    // The mnemonic's number in the pool of mnemonics, and the mnemonic of a number it gave.
    std::uint16_t GetMnemonicId() const { return mnemonicId_; }
    static const std::string& MnemonicOf(std::uint16_t id);
    std::int32_t GetSize() const { return size_; }
    std::int32_t GetOpcode() const { return opcode_; }
    std::int32_t GetOperand() const { return operand_; }
    std::int32_t GetAddress() const { return address_; }
    void SetAddress(std::int32_t address) { address_ = address; }
    const std::vector<std::int32_t>& GetLabels() const;
    void SetLabels(std::vector<std::int32_t> labels);

private:
    friend class CBody;
    // A command from the parts a CBody holds: the mnemonic already in the pool.
    CCommand(std::uint16_t mnemonicId, std::int32_t size, std::int32_t opcode, std::int32_t operand,
             std::int32_t address)
        : mnemonic_(&MnemonicOf(mnemonicId)),
          mnemonicId_(mnemonicId),
          size_(static_cast<std::int16_t>(size)),
          opcode_(opcode),
          operand_(operand),
          address_(address) {}

    // A big program holds hundreds of thousands of commands but a few dozen mnemonics, so a
    // command refers to its mnemonic in a pool that lives as long as the program, and holds
    // labels only when it has any.
    const std::string* mnemonic_;
    std::uint16_t mnemonicId_;
    std::int16_t size_;
    std::int32_t opcode_;
    std::int32_t operand_;
    std::int32_t address_ = 0;
    std::unique_ptr<std::vector<std::int32_t>> labels_;  // null: no label
};

// The commands of one word occurrence, in order. Nearly every occurrence holds exactly one,
// so the first is kept in place and only longer lists (DO, LOOP, LEAVE) take heap memory: a big
// program's occurrences then cost no allocation of their own.
class CCommandList {
public:
    CCommandList() noexcept {}
    CCommandList(const CCommandList& other) : CCommandList() { Append(other.begin(), other.end()); }
    CCommandList(CCommandList&& other) noexcept : CCommandList() { Take(other); }
    CCommandList& operator=(const CCommandList& other);
    CCommandList& operator=(CCommandList&& other) noexcept;
    ~CCommandList() { clear(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    CCommand* begin() { return Data(); }
    CCommand* end() { return Data() + size_; }
    const CCommand* begin() const { return Data(); }
    const CCommand* end() const { return Data() + size_; }
    CCommand& operator[](std::size_t i) { return Data()[i]; }
    const CCommand& operator[](std::size_t i) const { return Data()[i]; }
    CCommand& front() { return Data()[0]; }
    const CCommand& front() const { return Data()[0]; }

    void reserve(std::size_t n) {
        if (n > capacity_) Grow(n);
    }
    void push_back(CCommand command) { emplace_back(std::move(command)); }
    template <class... Args>
    CCommand& emplace_back(Args&&... args) {
        CCommand c(std::forward<Args>(args)...);  // before growing: the arguments may live here
        if (size_ == capacity_) Grow(size_ + 1);
        CCommand* p = ::new (static_cast<void*>(Data() + size_)) CCommand(std::move(c));
        ++size_;
        return *p;
    }
    // Copies of the commands from first to last after the last one.
    void Append(const CCommand* first, const CCommand* last);
    void clear() noexcept;

private:
    CCommand* Data() { return capacity_ == 1 ? InPlace() : heap_; }
    const CCommand* Data() const { return capacity_ == 1 ? InPlace() : heap_; }
    CCommand* InPlace() { return std::launder(reinterpret_cast<CCommand*>(inPlace_)); }
    const CCommand* InPlace() const { return std::launder(reinterpret_cast<const CCommand*>(inPlace_)); }
    void Grow(std::size_t capacity);
    void Take(CCommandList& other) noexcept;  // this one empty and in place

    union {
        alignas(CCommand) unsigned char inPlace_[sizeof(CCommand)];  // capacity 1
        CCommand* heap_;                                             // capacity above 1
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
};
