#pragma once
// Everything a project file holds, in memory, and the file's byte layout. The file is a plain
// sequence of blocks without signature, version or lengths:
//
//   1 options (4,017 bytes)             9 page count (int32)
//   2 processor clock (CString)        10 pages (CEdit blocks)
//   3 table Div                        11 spare byte
//   4 table Ports                      12 table Filters
//   5 table Uarts                      13 table Delits
//   6 table Timers                     14 filter records (CFilters)
//   7 table Ram                        15 table Moduls
//   8 table PageNames                  16 module records (CModuls)
//
// A table is stored as its name and rows of its column count, both from base/Tables.h.
//
// The file is read whole into memory and parsed into a fresh CProject, so a file that cannot
// be read leaves the caller's project as it was; it is written into memory and put on disk in
// one atomic step, so a failed save leaves the old file in place.
#include <cstdint>
#include <string>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "shell/Cedit.h"
#include "base/Cfile.h"
#include "shell/Cmoduls.h"
#include "base/Coptions.h"
#include "base/Tables.h"

// The tables of a project (TVR_TABLES, base/Tables.h), empty, with their names and column
// counts. The project file's image and the project in memory (CDocument) both hold them.
struct SProjectTables {
#define TVR_TABLE_MEMBER(record, grid, member) CTextOfGrid member{tables::record::kSpec};
    TVR_TABLES(TVR_TABLE_MEMBER)  // pageNames: row i names page i
#undef TVR_TABLE_MEMBER

    CTextOfGrid& operator[](tables::ETable t);
    const CTextOfGrid& operator[](tables::ETable t) const;
};

struct CProject : SProjectTables {
    CProject();  // a new project: default options, empty tables, one empty page

    COptions options;
    std::string clock;  // the processor-clock text (CP1251)
    std::vector<CEdit> pages;  // on no paint box; the owner attaches its own
    std::uint8_t spare = 0;
    CFilters filters;
    CModuls moduls;

    // Reads blocks 1 to 16 into this project, which should be fresh, each whole: every table
    // under its own name and with all its rows, every text to its stored length, the options
    // within the dialog's ranges, as many pages as the page-name table names, each of one line
    // or more, every filter and module record whole and as many of each as their tables have
    // rows, and nothing after the last block. Anything else throws CFileDamage saying which
    // block and which byte. Nothing read costs more memory than the file holds. No page is
    // added here for a file without pages.
    void Load(CInFile& f);
    // Writes blocks 1 to 16. A short write of a text throws CError; other short writes are
    // not looked at (Bytes() of the COutFile tells the caller what was written).
    void Save(COutFile& f) const;
};

// Reads the project file at path (UTF-8 path) into a fresh project and, on success, swaps it
// into project; a file without pages gets one empty page (and its name row). On failure
// project is untouched and error holds a CP1251 message: "Не могу открыть файл." and the
// reason when the file cannot be read (missing, a folder, a read error, too large), "Файл
// проекта повреждён или обрезан: " and where when it is not read whole, or that memory ran
// out; then the path.
// On success *read, when given, is the stamp of the bytes read.
bool LoadProject(const std::string& path, CProject& project, std::string& error, SFileStamp* read = nullptr);
// The same for a file already in memory (read from its current position), without the path.
bool LoadProject(CInFile& file, CProject& project, std::string& error);

// Writes the project into memory and commits it to path atomically. A project whose file
// would be larger than largest (what the open reads) is not written. On failure the file that
// was at path is untouched and error holds a CP1251 message ("Не могу сохранить информацию."
// and the reason); running out of memory is such a failure too.
bool SaveProject(const std::string& path, const CProject& project, std::string& error,
                 std::size_t largest = CInFile::kMaxBytes);
// The same, written only while the file at path is still `expected` (COutFile::Commit): on
// kChanged nothing is written, error is empty and expected is what stands there now; on kDone
// expected is the stamp of the file written.
COutFile::EResult SaveProject(const std::string& path, const CProject& project, SFileStamp& expected,
                              std::string& error);
