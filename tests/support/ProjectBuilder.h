#pragma once
// Builds a project in memory for tests and writes it as a project file:
//
//   tvrtest::ProjectBuilder b;
//   b.Ram({{"1", "x", "1", "variable", "0"}}).Page("main", ": main x @ DROP ;");
//   ASSERT_TRUE(b.Write(dir + "/p.tvr"));
//
// Texts are CP1251 bytes (write Cyrillic as "..."_cp). Rows are given without the dialogs'
// caption rows, as the project file stores them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Cfile.h"
#include "shell/Cproject.h"

namespace tvrtest {

using Rows = std::vector<std::vector<std::string>>;

// A page from plain Forth text: one page line per text line (LF or CR LF), each cut to or
// padded with blanks to 200 columns. An empty text gives one blank line.
inline CEdit MakePage(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // a final line feed ends the last line
    COutFile block;
    WriteI32(block, static_cast<std::int32_t>(lines.size()));
    for (auto& l : lines) {
        l.resize(200, ' ');
        block.Write(l.data(), 200);
    }
    CInFile in(block.Bytes());
    return CEdit(in, nullptr, nullptr, nullptr);
}

inline void FillTable(CTextOfGrid& table, const Rows& rows) {
    table.Clear();
    for (const auto& r : rows) table.AddRow(r);
}

class ProjectBuilder {
public:
    ProjectBuilder() { project_.pages.clear(), project_.pageNames.Clear(); }

    ProjectBuilder& Options(const COptions& o) { return project_.options = o, *this; }
    ProjectBuilder& Clock(std::string text) { return project_.clock = std::move(text), *this; }
    ProjectBuilder& Dividers(const Rows& r) { return FillTable(project_.divTable, r), *this; }
    ProjectBuilder& Ports(const Rows& r) { return FillTable(project_.portsTable, r), *this; }
    ProjectBuilder& Uarts(const Rows& r) { return FillTable(project_.uartsTable, r), *this; }
    ProjectBuilder& Timers(const Rows& r) { return FillTable(project_.timersTable, r), *this; }
    ProjectBuilder& Ram(const Rows& r) { return FillTable(project_.ramTable, r), *this; }
    ProjectBuilder& Delits(const Rows& r) { return FillTable(project_.delitsTable, r), *this; }
    ProjectBuilder& Spare(std::uint8_t b) { return project_.spare = b, *this; }
    // A page and its name in the page list, after the pages added before.
    ProjectBuilder& Page(const std::string& name, std::string_view forth) {
        project_.pages.push_back(MakePage(forth));
        project_.pageNames.AddRow(std::vector<std::string>{name});
        return *this;
    }
    // A filter record and its row (name, frequency) in the table "Фильтры1".
    ProjectBuilder& Filter(const SFilter& f) {
        project_.filters.Insert(project_.filters.GetCount(), f);
        project_.filtersTable.AddRow(std::vector<std::string>{f.GetName(), f.GetFreq()});
        return *this;
    }
    // A module record and its row in the table "Модули1".
    ProjectBuilder& Modul(const SModul& m) {
        project_.moduls.Insert(project_.moduls.Count(), m);
        project_.modulsTable.AddRow(std::vector<std::string>{m.name.ToAnsiString()});
        return *this;
    }

    // The project as built; a project without pages gets the one empty page of a new project.
    CProject& Project() {
        if (project_.pages.empty()) Page("", "");
        return project_;
    }
    std::vector<std::uint8_t> Bytes() {
        COutFile out;
        Project().Save(out);
        return out.Bytes();
    }
    bool Write(const std::string& path) {
        std::string error;
        return SaveProject(path, Project(), error);
    }

private:
    CProject project_;
};

}  // namespace tvrtest
