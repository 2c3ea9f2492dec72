#include "shell/Cproject.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/Cfile.h"
#include "base/Cstring.h"
#include "base/Page.h"
#include "base/Tables.h"
#include "ui/Cp1251.h"

namespace {

const char* const kDamaged = "Файл проекта повреждён или обрезан: "_cp;
const char* const kNoMemoryToOpen = "Не хватает памяти, чтобы открыть файл; открытый проект остался как был."_cp;
const char* const kNoMemoryToSave = "Не хватает памяти, чтобы сохранить проект; файл на диске остался как был."_cp;

// A page block takes at least its line count and one line.
constexpr std::size_t kPageBytesLeast = 4 + page::kLineLength;

// Reads one block, putting its name before the text of any damage found in it.
template <class F>
void Block(const std::string& name, F&& read) {
    try {
        read();
    } catch (CFileDamage& e) {
        throw e.Within(name);
    }
}

// A count that disagrees with the table that names what it counts, row by row.
CFileDamage CountDisagrees(const char* what, std::int64_t count, std::size_t at, const char* rowsOf,
                           const tables::Spec& table, int rows) {
    return CFileDamage(what + (" " + std::to_string(count)) + " " + ByteText(at) + rowsOf + table.name + "' " +
                           std::to_string(rows),
                       at);
}

}  // namespace

namespace {
using tables::ETable;

// The project file's order of the tables, fixed by the stored format; after three of them the
// file stores more (CProject::Load and Save): the pages and the spare byte after the page
// names, the filter records after the coprocessor dividers, the module records after the
// modules.
constexpr ETable kFileOrder[] = {ETable::kDiv,       ETable::kPorts,   ETable::kUarts,
                                 ETable::kTimers,    ETable::kRam,     ETable::kPageNames,
                                 ETable::kFilters,   ETable::kDelits,  ETable::kModuls};
static_assert(tables::NamesEveryTableOnce(kFileOrder), "the project file stores every table once");
}  // namespace

CTextOfGrid& SProjectTables::operator[](ETable t) {
    switch (t) {
#define TVR_TABLE_OF(record, grid, member) \
    case ETable::k##record: return member;
        TVR_TABLES(TVR_TABLE_OF)
#undef TVR_TABLE_OF
    }
    return divTable;  // not reached: every table has its case
}

const CTextOfGrid& SProjectTables::operator[](ETable t) const { return const_cast<SProjectTables&>(*this)[t]; }

CProject::CProject() {
    // A new project has one empty page, and the page list one row with an empty name.
    pageNames.AddRow(std::vector<std::string>{""});
    pages.emplace_back(nullptr, nullptr, nullptr);
}

void CProject::Load(CInFile& f) {
    Block("параметры процессора"_cp, [&] { options = COptions(f); });
    const std::string fault = options.RangeFault();
    if (!fault.empty()) throw CFileDamage(fault, 0);
    Block("частота процессора"_cp, [&] {
        const std::size_t at = f.Position();
        clock = CString(f).ToAnsiString();
        // The field shows and gives back only such a text; any other a save would change.
        if (!tables::ClockFits(clock))
            throw CFileDamage(ShownText(clock) + " " + ByteText(at) + ", а в поле умещается не более "_cp +
                                  std::to_string(tables::Div::kClockPlaces) + " цифр и пробелов"_cp,
                              at);
    });
    // Each table in the file's order, then what the file stores after it.
    for (const ETable t : kFileOrder) {
        (*this)[t] = CTextOfGrid(tables::SpecOf(t), f);
        switch (t) {
        case ETable::kPageNames: {
            pages.clear();
            std::int32_t count = 0;
            Block("страницы"_cp, [&] {
                const std::size_t at = f.Position();
                if (!ReadI32(f, count)) ThrowCut("число страниц"_cp, at, f);
                // Row i of the page-name table names page i: the two counts are written together.
                if (count != pageNames.GetRowCount())
                    throw CountDisagrees("число страниц"_cp, count, at, ", а имён страниц в таблице '"_cp,
                                         tables::PageNames::kSpec, pageNames.GetRowCount());
                const std::size_t most = f.Remaining() / kPageBytesLeast;
                if (static_cast<std::size_t>(count) > most)
                    throw CFileDamage("число страниц "_cp + std::to_string(count) + " " + ByteText(at) +
                                          ", а в оставшихся "_cp + std::to_string(f.Remaining()) +
                                          " байт умещается не больше "_cp + std::to_string(most),
                                      at);
            });
            pages.reserve(static_cast<std::size_t>(count));
            for (std::int32_t i = 0; i < count; ++i) {
                const std::string page = "страница "_cp + std::to_string(i + 1);
                const std::size_t at = f.Position();
                if (f.Remaining() < 4) ThrowCut(page.c_str(), at, f);
                const std::size_t most = (f.Remaining() - 4) / page::kLineLength;
                pages.emplace_back(nullptr, nullptr, nullptr);
                if (!pages.back().Load(f))
                    throw CFileDamage(page + ": число строк "_cp + ByteText(at) + " не от 1 до "_cp + std::to_string(most) +
                                          " (столько строк умещается в остаток файла)"_cp,
                                      at);
            }

            Block("запасной байт"_cp, [&] {
                if (!ReadU8(f, spare)) ThrowCut("запасной байт"_cp, f.Position(), f);
            });
            break;
        }
        case ETable::kDelits:
            Block("фильтры"_cp, [&] {
                const std::size_t at = f.Position();
                filters.Load(f);
                // Row i of the filter table names filter i: the dialog adds and removes both.
                if (filters.GetCount() != filtersTable.GetRowCount())
                    throw CountDisagrees("число фильтров"_cp, filters.GetCount(), at, ", а строк в таблице '"_cp,
                                         tables::Filters::kSpec, filtersTable.GetRowCount());
            });
            break;
        case ETable::kModuls:
            Block("модули"_cp, [&] {
                const std::size_t at = f.Position();
                moduls.Load(f);
                if (moduls.Count() != modulsTable.GetRowCount())
                    throw CountDisagrees("число модулей"_cp, moduls.Count(), at, ", а строк в таблице '"_cp,
                                         tables::Moduls::kSpec, modulsTable.GetRowCount());
            });
            break;
        default: break;
        }
    }
    if (f.Remaining() != 0)
        throw CFileDamage("после последнего блока ещё "_cp + std::to_string(f.Remaining()) + " байт, с байта "_cp +
                              std::to_string(f.Position()),
                          f.Position());
}

void CProject::Save(COutFile& f) const {
    options.Save(f);
    CString(clock).Save(f);
    for (const ETable t : kFileOrder) {
        (*this)[t].Save(f);
        switch (t) {
        case ETable::kPageNames:
            WriteI32(f, static_cast<std::int32_t>(pages.size()));
            for (const auto& page : pages) page.Save(f);
            WriteU8(f, spare);
            break;
        case ETable::kDelits: filters.Save(f); break;
        case ETable::kModuls: moduls.Save(f); break;
        default: break;
        }
    }
}

bool LoadProject(const std::string& path, CProject& project, std::string& error, SFileStamp* read) {
    try {
        CInFile f;
        std::string reason;
        if (!CInFile::Load(path, f, reason)) {
            error = std::string("Не могу открыть файл."_cp) + "\n" + reason;
            return false;
        }
        if (LoadProject(f, project, error)) {
            if (read) *read = f.Stamp();
            return true;
        }
    } catch (const std::bad_alloc&) {
        error = kNoMemoryToOpen;  // the file's bytes are let go by now
    }
    error += "\n" + cp1251::FromUtf8Lossy(path);
    return false;
}

bool LoadProject(CInFile& f, CProject& project, std::string& error) {
    try {
        CProject fresh;
        fresh.Load(f);
        // A project has a page at least; its name row goes with it.
        if (fresh.pages.empty()) {
            fresh.pages.emplace_back(nullptr, nullptr, nullptr);
            fresh.pageNames.AddRow(std::vector<std::string>{""});
        }
        project = std::move(fresh);
        return true;
    } catch (const CFileDamage& e) {
        error = std::string(kDamaged) + e.What() + ".";
    } catch (const std::bad_alloc&) {
        error = kNoMemoryToOpen;
    }
    return false;
}

namespace {

COutFile::EResult Write(const std::string& path, const CProject& project, SFileStamp* expected, std::string& error,
                        std::size_t largest) {
    constexpr COutFile::EResult kFailed = COutFile::EResult::kFailed;
    try {
        COutFile f;
        try {
            project.Save(f);
        } catch (const CError&) {
            error = "Не могу сохранить информацию."_cp;
            return kFailed;
        }
        // What is saved must open again: a file beyond what the open reads is not written, nor
        // one the open would refuse (a project whose parts disagree: a fault of the program).
        if (f.Bytes().size() > largest) {
            error = std::string("Не могу сохранить информацию."_cp) + "\n" + "Проект занял бы "_cp +
                    std::to_string(f.Bytes().size()) + " байт, а открыть можно файл не больше "_cp +
                    std::to_string(largest) + " байт; файл на диске остался как был."_cp;
            return kFailed;
        }
        try {
            CProject back;
            CInFile in(f.Bytes());
            back.Load(in);
        } catch (const CFileDamage& e) {
            error = std::string("Не могу сохранить информацию."_cp) + "\n" + "Файл проекта не открылся бы: "_cp +
                    e.What() + ".\n" + "Файл на диске остался как был."_cp;
            return kFailed;
        }
        std::string reason;
        const COutFile::EResult done = expected ? f.Commit(path, *expected, reason)
                                                : (f.Commit(path, reason) ? COutFile::EResult::kDone : kFailed);
        if (done == kFailed) error = std::string("Не могу сохранить информацию."_cp) + "\n" + reason;
        return done;
    } catch (const std::bad_alloc&) {
        error = std::string("Не могу сохранить информацию."_cp) + "\n" + kNoMemoryToSave;
        return kFailed;
    }
}

}  // namespace

bool SaveProject(const std::string& path, const CProject& project, std::string& error, std::size_t largest) {
    return Write(path, project, nullptr, error, largest) == COutFile::EResult::kDone;
}

COutFile::EResult SaveProject(const std::string& path, const CProject& project, SFileStamp& expected,
                              std::string& error) {
    error.clear();
    return Write(path, project, &expected, error, CInFile::kMaxBytes);
}
