#pragma once
// The command memory: the linked program as ROM functions placed end to end from address 0,
// the widths of a command word, the listing view, and the fetch the simulation runs on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/OpenTable.h"
#include "core/VhdlText.h"

class CFunction;
class CROMListing;
namespace ui {
class Grid;
class Lines;
}  // namespace ui

// ---- Command words ------------------------------------------------------------------------
//
// k1 = opcode bits, k2 = operand bits, h = ROM word width = ceil((k1 + k2) / 2).
// A command is described by a pair P of 2h bits, stored in 32 bits (so k1 + k2 <= 32):
//
//      bit 2h-1          2h-k1  (gap)  k2-1                 0
//          [     opcode       ][ 0 ][         operand        ]
//          \_______ ROM[a] = P >> h ____/\__ ROM[a+1] = P mod 2^h __/
//
// Opcode and operand are cut to k1 and k2 bits first; when k1 + k2 is odd the single bit k2
// between them is 0. A one-word command (every primitive but those named below) has operand 0
// and stores only the high half, ROM[a]. ADDRESS, CONSTANT, JMP, JZ and CALL take two ROM
// words, high half first, so the opcode always occupies the top k1 bits of a command's
// first word and a wide operand spills into it. The hardware reads ROM[a] and ROM[a+1] at
// once and joins them, first word high; for a one-word command the second word belongs to
// the next command and is not used.
//
// Example: k1 = 5, k2 = 10, h = 8: CALL (opcode 1) to 0x123 is P = 0x923, ROM[a] = 0x09,
// ROM[a+1] = 0x23; a one-word command with opcode 7 is P = 0x3800, ROM[a] = 0x38.
//
// Every width of the image follows one rule: the bits that number n things, Bits(n).

// The least j from 1 to 32 with 2^j >= n; 0 for n = 0.
constexpr std::uint32_t Bits(std::uint64_t n) {
    if (n == 0) return 0;
    std::uint32_t j = 1;
    while (j < 32 && (std::uint64_t{1} << j) < n) ++j;
    return j;
}

struct SCommandFormat {
    std::uint32_t k1 = 0;  // opcode bits
    std::uint32_t k2 = 0;  // operand bits
    std::uint32_t h = 0;   // ROM word bits

    static SCommandFormat Of(std::uint32_t opcodeBits, std::uint32_t operandBits);
    std::uint32_t Pair(std::uint32_t opcode, std::uint32_t operand) const;
    std::uint32_t HighWord(std::uint32_t pair) const;  // ROM[a]
    std::uint32_t LowWord(std::uint32_t pair) const;   // ROM[a+1] of a two-word command
    std::uint32_t OpcodeOf(std::uint32_t pair) const;  // the top k1 bits
    std::uint32_t OperandOf(std::uint32_t pair) const; // the low k2 bits
};

class CROM {
public:
    // One command as the fetch sees it, indexed by the address where it starts.
    struct SFetched {
        std::int32_t opcode = 0;   // cut to k1 bits
        std::int32_t operand = 0;  // cut to k2 bits; 0 for a one-word command
        std::int32_t size = 0;     // 1 or 2; 0 where no command starts
    };

    CROM();
    ~CROM();
    CROM(const CROM&) = delete;
    CROM& operator=(const CROM&) = delete;

    void Clear();
    void Reserve(std::size_t functions);
    // Places the function at the next free address and resolves the calls of its name in
    // every function placed so far (itself included).
    void AddFunction(CFunction function);
    // The link has placed every function: the index of their calls is freed (a function added
    // after this builds it again first).
    void EndPlacement();
    std::uint32_t GetSize() const { return size_; }
    std::int32_t CountCommands() const;
    std::int32_t CountWords() const;
    // 0 for an empty ROM, else the least e with 2^e >= size.
    std::uint32_t GetAddressBits() const { return addressBits_; }
    const std::vector<CFunction>& GetFunctions() const;

    void SetCommandWidths(std::uint32_t opcodeBits, std::uint32_t operandBits);
    std::uint32_t GetOpcodeWidth() const { return format_.k1; }
    std::uint32_t GetOperandWidth() const { return format_.k2; }
    std::int32_t GetWordWidth() const { return static_cast<std::int32_t>(format_.h); }

    // The program image: one h-bit word per ROM address (what the block RAMs hold).
    const std::vector<std::uint32_t>& GetImage();

    // Listing: one row per word occurrence below the caption row (core/CromListing.h), drawn
    // from the program when the grid shows a row. The grid goes on showing it after the
    // program is cleared, until the listing is shown anew.
    void ShowInGrid(ui::Grid* grid);
    // The row of the listing last shown whose word occurrence's commands hold the address (a
    // row of no command holds none); 0 when no row does, or no listing is shown.
    std::int32_t ListingRowAt(std::uint32_t address) const;

    // Remembers the source position of the word occurrence starting at the address (the
    // last one when several start there); keeps the old position when none starts there.
    // Before the index is built (a link that no clock follows) it looks along the functions
    // rather than building it.
    void LocateAddress(std::int32_t address) {
        if (address < 0) return;
        if (indexDirty_) return LocateAlong(static_cast<std::uint32_t>(address));
        if (IsLocated(static_cast<std::uint32_t>(address))) locatedAt_ = static_cast<std::uint32_t>(address);
    }
    // The source position of the word occurrence starting at the address (the last one when
    // several start there); false, the outputs untouched, when none starts there.
    bool PositionAt(std::uint32_t address, std::int32_t& page, std::int32_t& line) {
        if (!IsLocated(address)) return false;
        page = positions_[address].page;
        line = positions_[address].line;
        return true;
    }
    bool IsLocated(std::uint32_t address) {
        if (indexDirty_) BuildIndex();
        return address < positions_.size() && positions_[address].found;
    }
    // LocateAddress for an address that the caller knows to start a word occurrence of the
    // program as it stands (the control unit's clock).
    void SetLocated(std::uint32_t address) { locatedAt_ = address; }
    // The address the present position was taken from: it changes whenever the position may.
    std::uint32_t GetLocatedAt() const { return locatedAt_; }
    std::int32_t GetCurrentLine() const { return locatedAt_ < positions_.size() ? positions_[locatedAt_].line : currentLine_; }
    std::int32_t GetCurrentPage() const { return locatedAt_ < positions_.size() ? positions_[locatedAt_].page : currentPage_; }
    // (locatedAt_ indexes the positions only while they are the program's: see Invalidate.)
    // Changes with every change of the program or the widths: a model built from the ROM
    // (the control unit's pre-decoded commands) knows when to build itself again.
    std::uint64_t GetRevision() const { return revision_; }

    // The command starting at the address, decoded from its command word. False (after the
    // box "ПЗУ" when asked) where no command starts, the second word of a two-word one too.
    bool FetchCommand(std::int32_t address, std::int32_t& opcode, std::int32_t& operand,
                      bool showError);
    // The same without the message: nullptr where no command starts. Costs the same for
    // every program size; the index is built once after the program changes.
    const SFetched* CommandAt(std::uint32_t address) {
        if (indexDirty_) BuildIndex();
        return address < size_ && index_[address].size != 0 ? &index_[address] : nullptr;
    }
    // The message the fetch shows for an address with no command.
    static std::string NoCommandMessage(std::uint32_t address);

    // Start address of the placed user word of that name; 0 when there is none.
    std::uint32_t FindFunctionAddress(const std::string& name) const;

    // ---- VHDL emitters (written in CromVhdl.cpp) ------------------------------------------
    void WriteVhdlDeclarations(ui::Lines& memo);
    void WriteVhdlBody(ui::Lines& memo);
    void ChooseBlockWidthsRamb4();
    void ChooseBlockWidthsRamb16();
    void ChooseBlockWidthsSpartan6();
    void BuildInitStrings();
    void WriteSpartan2Blocks(ui::Lines& memo);
    void WriteSpartan3Blocks(ui::Lines& memo);
    void WriteSpartan6Blocks(ui::Lines& memo);

private:
    struct SPosition {
        std::int32_t page = 0;
        std::int32_t line = 0;
        bool found = false;
    };
    // A call placed so far, as (function, occurrence), and the one before it whose callee's
    // name has the same hash (kNoSite: none).
    struct SCallSite {
        std::uint32_t function;
        std::uint32_t occurrence;
        std::uint32_t before;
    };
    static constexpr std::uint32_t kNoSite = 0xFFFFFFFFu;
    // The program or the widths changed: the present position is kept as values, the index
    // and the image are built again when next asked for.
    void Invalidate();
    void BuildIndex();
    // The functions are about to change: a listing a grid still shows keeps them as they are.
    void LeaveListing(bool cleared);
    void BuildImage();
    // The ROM's words in address order, one a call, 0 after the last command: the image as
    // the INIT lines and GetImage take it.
    std::function<std::uint32_t()> Words() const;
    void LocateAlong(std::uint32_t address);

    std::vector<CFunction> functions_;
    // Every call placed so far, chained by the hash of its callee's name (the last placed in
    // callHeads_): placing a function resolves its callers without asking every function.
    std::vector<SCallSite> callSites_;
    struct SCallHead {
        std::size_t hash = 0;  // 0: empty; the callee name's hash with its lowest bit set
        std::uint32_t site = kNoSite;
    };
    std::vector<SCallHead> callHeads_;  // open addressing, at most three quarters full
    std::size_t callNames_ = 0;
    std::uint32_t& CallHead(std::size_t hash);  // made (kNoSite) when new
    std::uint32_t FindCallHead(std::size_t hash) const;
    bool callsIndexed_ = true;  // callSites_ holds the calls of every function
    // The functions by name, the first functionsNamed_ of them: entered at a lookup, as the
    // link asks once for each interrupt and a program may have thousands of both.
    mutable open_table::NameIndex functionsByName_;
    mutable std::size_t functionsNamed_ = 0;
    void IndexCalls(std::uint32_t function);
    std::uint32_t size_ = 0;
    std::uint32_t addressBits_ = 0;
    SCommandFormat format_;
    ui::Grid* grid_ = nullptr;
    // The listing last shown, while it reads these functions or a grid shows it.
    std::shared_ptr<CROMListing> listing_;
    // The present source position: that of the occurrence at locatedAt_ while it indexes the
    // positions, else (before the first locate, and after the index was built anew) these.
    std::uint32_t locatedAt_ = 0xFFFFFFFFu;
    std::int32_t currentPage_ = 0;
    std::int32_t currentLine_ = 0;

    // By address, rebuilt after a change of the program or the widths when next asked for:
    // the index and the positions for the simulation, the image for whoever asks for it.
    bool indexDirty_ = true;
    bool imageDirty_ = true;
    std::uint64_t revision_ = 0;
    std::vector<SFetched> index_;
    std::vector<SPosition> positions_;
    std::vector<std::uint32_t> image_;

    // ---- VHDL state (used by CromVhdl.cpp) ------------------------------------------------
    std::uint32_t wLow_ = 0;
    std::uint32_t wHigh_ = 0;
    std::uint32_t nLow_ = 0;
    std::uint32_t nHigh_ = 0;
    // The INIT lines per part (0 low, 1 high), made as the blocks are written.
    vhdl::InitLines initLines_[2];
};

extern CROM Rom;
