/*
 * Splits a path at its last separator and last dot by plain byte searches, without touching the
 * disk; the functions share these two offsets, so their cuts agree.
 */
#include "shell/Cpath.h"

namespace filepath {

namespace {
std::size_t NameStart(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}
// Where the extension of the last part begins; the path's length when it has none.
std::size_t ExtensionStart(std::string_view path) {
    // In "/a.b/proj" the last dot is at 2 but the name starts at 5, so the dot belongs to the
    // directory and the length, 9, comes back.
    const std::size_t dot = path.find_last_of('.');
    return dot == std::string_view::npos || dot < NameStart(path) ? path.size() : dot;
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string_view Name(std::string_view path) { return path.substr(NameStart(path)); }

std::string WithoutExtension(std::string_view path, bool withDirectory) {
    const std::size_t start = withDirectory ? 0 : NameStart(path);
    return std::string(path.substr(start, ExtensionStart(path) - start));
}

bool HasTvrExtension(std::string_view path) {
    const std::string_view ext = path.substr(ExtensionStart(path));
    // The dot counts, so four characters are needed; "a.tvrx" gives five and fails.
    if (ext.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (Lower(ext[i]) != ".tvr"[i]) return false;
    return true;
}

std::string WithTvrExtension(std::string_view path) {
    if (HasTvrExtension(path)) return std::string(path);
    return std::string(path.substr(0, ExtensionStart(path))) + ".tvr";
}

}  // namespace filepath
