#pragma once
// The ROM listing as the grid shows it: one row per word occurrence below the caption row,
// its texts made when a row is drawn, from the ROM functions and a row index built once
// (each function's first row, the address of every 64th row). What stays the same for every
// row of a big listing is not stored a million times.
//
// The columns are kColumns, below the class.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "ui/Cp1251.h"
#include "ui/Grid.h"

class CFunction;

class CROMListing : public ui::GridSource {
public:
    // A column: its caption and the text of a row from 1 to RowCount.
    struct SColumn {
        const char* caption;
        std::string (*text)(const CROMListing& listing, std::uint32_t row);
    };
    static const SColumn kColumns[];

    // Reads the ROM's own functions in place until Keep.
    CROMListing(const std::vector<CFunction>& functions, std::uint32_t addressBits);
    ~CROMListing() override;

    std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_); }
    int ColCount() const override;
    std::string Text(int col, int row) const override;
    // The row whose commands hold the address: the word occurrence of the command that starts
    // there or of the two-word command it is inside (rows of no command hold none); 0 past the
    // last command.
    std::int32_t RowAt(std::uint32_t address) const;

    // Whether it still reads the ROM's own functions.
    bool ReadsRom() const { return functions_ != &kept_; }
    // The ROM is about to change its functions: the listing goes on showing these.
    void Keep(std::vector<CFunction> functions);

private:
    static constexpr std::uint32_t kStep = 64;  // rows from one stored address to the next
    // The function whose rows hold the row: the last whose first row is at or before it (one
    // with no occurrence shares its first row with the next).
    std::size_t FunctionIndexOf(std::uint32_t row) const;
    // The row's function and the occurrence's index in it (the rows are mostly asked in order).
    const CFunction& FunctionOf(std::uint32_t row, std::int32_t& index) const;
    // Steps from row to row + 1: the address grows by the row's size, f follows the rows.
    void Step(std::uint32_t& row, std::uint32_t& address, std::size_t& f) const;
    std::uint32_t AddressOf(std::uint32_t row) const;
    static std::string Address(const CROMListing& l, std::uint32_t row);
    static std::string Name(const CROMListing& l, std::uint32_t row);
    static std::string Word(const CROMListing& l, std::uint32_t row);
    static std::string Commands(const CROMListing& l, std::uint32_t row);

    const std::vector<CFunction>* functions_;
    std::vector<CFunction> kept_;
    std::int32_t digits_;
    std::uint32_t rows_ = 0;
    std::vector<std::uint32_t> firstRows_;  // per function, from row 1
    std::vector<std::uint32_t> marks_;      // the address of rows 1, 1 + kStep, 1 + 2 kStep, ...
    mutable std::size_t lastFunction_ = 0;  // of the row asked last (one thread asks)
    mutable std::uint32_t lastRow_ = 0;     // the row whose address was asked last, and it
    mutable std::uint32_t lastAddress_ = 0;
};

inline constexpr CROMListing::SColumn CROMListing::kColumns[] = {
    {"", [](const CROMListing&, std::uint32_t) { return std::string(); }},  // the debugger's marker
    // the row's address in upper-case hexadecimal, at least as many digits as the ROM address
    // width needs
    {"Адрес"_cp, &CROMListing::Address},
    {"Слово"_cp, &CROMListing::Name},  // the function's name in the row of its first occurrence
    {"Команда ФОРТ"_cp, &CROMListing::Word},  // the occurrence's listing text
    // its commands, each followed by a blank, operands in as many digits as the address
    {"Команда процессора"_cp, &CROMListing::Commands},
};
inline constexpr int kRomListingCols = static_cast<int>(std::size(CROMListing::kColumns));
