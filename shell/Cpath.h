#pragma once
// The one place where a project file's path is taken apart: its name, its extension, and the
// ".tvr" rule. Paths are byte strings (CP1251 or UTF-8 alike); only '/', '\\' and '.' are
// looked at, and both separators count, as project names come from either kind of system.
#include <string>
#include <string_view>

namespace filepath {

// The part after the last directory separator.
std::string_view Name(std::string_view path);
// The path without the extension of its last part (from its last dot on), with or without the
// directory: "/a.b/proj.tvr" gives "/a.b/proj" or "proj".
std::string WithoutExtension(std::string_view path, bool withDirectory);
// Whether the last part ends in ".tvr" in any letter case ("PB.TVR" does).
bool HasTvrExtension(std::string_view path);
// The path a project is written to: kept as it is when its extension is ".tvr" in any letter
// case, else with its extension changed to ".tvr", or ".tvr" added when it has none.
std::string WithTvrExtension(std::string_view path);

}  // namespace filepath
