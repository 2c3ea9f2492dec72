#pragma once
// The compiler's front end: rebuilds the dictionary from the primitives, the declaration
// tables and the Forth pages, checks the pages' structure and words, and hands the top-level
// tokens to the linker. Every problem is one line of the message pane; checking goes on after
// every error. The compile step and the page scanner are in Ccompiler.cpp, the declaration
// passes over the tables in CdeclarationPasses.cpp.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/Ccommandstring.h"
#include "core/VhdlNames.h"
#include "base/Tables.h"

namespace ui {
class Lines;
}  // namespace ui

class CCompiler;
namespace blocks {
// The declaration passes of the blocks that declare through a table, in the order their table
// says (system/Blocks.h, which defines it).
void DeclareTables(CCompiler& compiler);
}  // namespace blocks

class CCompiler {
public:
    CCompiler() = default;

    // The main window sets the message pane once; the grids the compile reads the tables from,
    // as they stand, are handed before every compile (RAM cells, ports, UARTs, timers and
    // coprocessor dividers; a grid left null declares nothing).
    void SetErrorOutput(ui::Lines* lines) { errors_ = lines; }
    void SetGrids(const tables::SGrids& grids) { grids_ = grids; }

    // The compile step. Each page is the editor's text of a page: every line's 200 characters
    // followed by a line feed. True when no error was reported.
    bool Compile(const std::vector<std::string>& pages);

    void Reset();
    bool ScanPage(std::string_view text);

    // Declaration passes (CdeclarationPasses.cpp), each named by its block's row, which also
    // gives their order (blocks::DeclareTables).
    void CheckFrequencyDividers();
    void DeclareRamCells();
    void DeclarePorts();
    void DeclareUarts();
    void DeclareTimers();
    void DeclareDividers();
    void DeclareFilters();

    static bool IsValidName(std::string_view name);
    static bool IsSeparator(char c);
    static std::int32_t LineOfPosition(std::size_t position);
    void ReportError(const std::string& where, std::int32_t line, const std::string& message);

    // The VHDL identifiers the last compile declared. They serve the declaration passes only
    // (a project of many units declares hundreds of thousands), and are freed after them
    // unless kept for a look afterwards.
    const vhdl::CNames& GetVhdlNames() const { return vhdlNames_; }
    void KeepVhdlNames(bool keep) { keepVhdlNames_ = keep; }

private:
    enum class Mode { Naming, Using };
    using Tokens = std::vector<CCommandString>;

    std::string ReadWord(std::size_t& pos, bool& accepted, Mode mode);
    void ParseDefinition(std::size_t& pos);
    void ParseStructure(std::size_t& pos, int kind, Tokens& out);
    std::string GetText(std::size_t from, std::size_t to) const;
    std::size_t WordEnd(std::size_t pos) const;
    bool SkipComment(std::size_t& pos);
    void PageError(std::size_t pos, const std::string& message);
    CCommandString Token(std::string word, std::size_t lastChar) const;

    // Declaration helpers: each reports its own message and returns false on a refusal.
    bool CheckControlWord(const std::string& where, std::int32_t row, const std::string& name);
    bool CheckKind(const std::string& where, std::int32_t row, const std::string& name, bool ramPass);
    bool CheckReserved(const std::string& where, std::int32_t row, const std::string& name);
    bool CheckVhdlName(const std::string& where, std::int32_t row, vhdl::EName kind, const std::string& name);
    bool DeclareVhdlNames(const std::string& where, std::int32_t row, const std::vector<vhdl::SObject>& objects);
    bool CheckQuarterClock(const std::string& where, std::int32_t row, const std::string& name,
                           const std::string& freq, std::vector<vhdl::SObject>& objects);
    bool CheckClockedObject(const std::string& where, std::int32_t row, const std::string& name,
                            const std::string& freq, const char* invalidName, bool ok);
    bool CheckInterruptEnd(const std::string& where, std::int32_t row, const std::string& irq,
                           const std::string& object, bool on, const std::string& emptyColumns);
    bool CheckInterrupt(const std::string& where, std::int32_t row, const std::string& irq,
                        const std::string& priorityText, const std::string& sameRow,
                        std::int32_t& priority);
    bool ReadCount(const std::string& where, std::int32_t row, const std::string& text,
                   const std::string& name, std::int32_t& value);
    bool CheckClockedRow(const std::string& where, std::int32_t row, const std::string& name,
                         const std::string& widthText, const std::string& freq, const char* invalidName,
                         std::int32_t& width);

    ui::Lines* errors_ = nullptr;
    tables::SGrids grids_;

    // The page being scanned, read through At, which gives NUL at and past its end (so a
    // page of any length needs no copy and no fixed buffer).
    char At(std::size_t p) const { return p < text_.size() ? text_[p] : '\0'; }
    std::string_view text_;
    int depth_ = 0;  // nesting of IF, BEGIN and DO
    bool noError_ = true;
    std::int32_t errorCount_ = 0;  // reported by this compile
    std::string where_;
    std::int32_t page_ = 0;
    // The top-level tokens: those scanned last, and before them whole chunks of kTokenChunk
    // (a vector that doubles holds three times its tokens as it grows, and twice when cut to
    // their size). Joined into one list of their size when the pages are scanned.
    static constexpr std::size_t kTokenChunk = 65536;
    void SpillMainTokens();
    Tokens JoinMainTokens();
    Tokens mainTokens_;
    std::vector<Tokens> spilledTokens_;
    // The body of the definition being read: one buffer for all of them, so that a word's
    // tokens are gathered without regrowing and kept in a vector of exactly their size.
    Tokens body_;
    // The VHDL identifiers of the declared objects.
    vhdl::CNames vhdlNames_;
    bool keepVhdlNames_ = false;
};
