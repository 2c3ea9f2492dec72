#pragma once
// The one place where a name of the Forth source is resolved: the primitives, the user words
// and the RAM cells, the control words, and (through the port list) the ports. Names compare
// exactly, byte by byte; every list is hashed, so lookups do not grow with the program.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/Ccommandstring.h"
#include "compiler/ControlWords.h"
#include "compiler/Cmyword.h"
#include "compiler/Cvariableword.h"
#include "compiler/Cword.h"
#include "core/Ccommandforth.h"
#include "peripherals/Cport.h"

class CDictionary {
public:
    // Name kinds, tested in the order primitive, user word, cell, control word, port.
    enum : int {
        kKindPrimitive = 0,
        kKindUserWord = 1,
        kKindConstant = 2,
        kKindVariable = 3,
        kKindPort = 4,
        kKindControl = 5,
        kKindNone = 6,
    };

    CDictionary();

    // Lookups.
    int FindKind(std::string_view name) const;
    // The same, and for a primitive, cell or port also what GetCode gives into `code`: one
    // lookup for both, as the code generator asks both of every token.
    int FindKind(std::string_view name, CCommandForth& code) const;
    CWord* FindWord(std::string_view name);  // visible primitives, user words, cells
    CMyWord* FindUserWord(std::string_view name);
    CVariableWord* FindVariable(std::string_view name);
    CStandartWord* FindStandardWord(std::string_view name);  // hidden ones included
    const CStandartWord* FindStandardWord(std::string_view name) const;
    // A hidden primitive (ADDRESS, CONSTANT, JMP, JZ, CALL, RETURN, NOP).
    bool IsHiddenPrimitive(std::string_view name) const;
    static bool IsControlWord(std::string_view name);
    // Reference code of a primitive (hidden included), user word or cell, else a port's code,
    // else an empty occurrence.
    CCommandForth GetCode(std::string_view name) const;
    std::int32_t GetUseCount(std::string_view name) const;  // of a primitive; 0 if none
    std::vector<CStandartWord> GetStandardWords() const { return standard_; }
    const std::vector<CStandartWord>& StandardWords() const { return standard_; }
    // The same lists in place, for the link.
    const std::deque<CMyWord>& UserWords() const { return userWords_; }
    std::deque<CMyWord>& UserWords() { return userWords_; }
    const std::deque<CVariableWord>& Variables() const { return variables_; }

    // The number test of the source: an optional sign, then decimal digits, or "0x" and
    // hexadecimal digits; a number too large for a data word is a number too (its value,
    // number_text::ReadInteger, is then refused).
    static bool IsNumber(std::string_view text);

    // Changes.
    void FillStandardWords();  // the rows of core/Primitives.h; user words and cells emptied
    bool AddUserWord(const std::string& name, const std::vector<CCommandString>& tokens);
    bool AddUserWord(const std::string& name, std::vector<CCommandString>&& tokens);
    bool AddVariable(const std::string& name, std::uint8_t kind, bool declared, std::int32_t count,
                     const std::vector<std::int64_t>& values = {});
    bool AddPort(const std::string& name, std::int32_t width, SPortFlags flags);
    void MarkUsed(std::string_view name);
    // Marks every source token of a user word on its first mark (CMyWord::MarkUsed).
    void MarkTokensOf(const CMyWord& word);
    // Numbers the opcodes, gives the used cells their RAM addresses, sets the ports' addressing
    // and compiles every user word; returns the opcode width.
    std::int32_t AssignOpcodes();

private:
    // The words of a control word's code, the constants it pushes entered when missing.
    void MarkCode(const control::SWord& word);

    // A name's position in each list (-1: not there). One lookup answers every list.
    struct SEntry {
        std::int32_t standard = -1;
        std::int32_t user = -1;
        std::int32_t variable = -1;
    };
    const SEntry* Find(std::string_view name) const;
    // The entry of the name, made empty when there is none; the caller fills it at once.
    SEntry& Enter(std::string_view name);
    const std::string& NameOf(const SEntry& e) const;
    void Number(const char* name, std::int32_t opcode);

    std::vector<CStandartWord> standard_;
    // Deques: a program of many words and cells grows them without moving them or doubling
    // their memory, and the linker's pointers to them stay valid.
    std::deque<CMyWord> userWords_;
    std::deque<CVariableWord> variables_;
    // Every name by its hash, open addressing: an entry is the hash and the name's position
    // in the lists, whose words hold the names themselves (a program has tens of thousands).
    struct SSlot {
        std::uint32_t hash = 0;  // 0: empty; a name's hash with its lowest bit set
        SEntry entry;
    };
    std::vector<SSlot> slots_;
    std::size_t entries_ = 0;
    std::vector<const CMyWord*> markQueue_;
    bool marking_ = false;
};

extern CDictionary Dictionary;
