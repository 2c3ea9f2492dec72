// Fuzz target: a project file opened as the main window opens it (read whole, checked,
// put into the document, its tables into the grids). A file that opens must survive a save:
// written and read back, it writes the same bytes again.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "shell/Cfile.h"
#include "shell/Cproject.h"

namespace {

std::vector<std::uint8_t> Written(const CProject& p) {
    COutFile out;
    p.Save(out);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::CpuBudget budget;
    static fuzz::Window window;
    if (!window.Open(data, size)) return 0;
    window.Reset();

    CProject first;
    std::string error;
    CInFile in(std::vector<std::uint8_t>(data, data + size));
    if (!LoadProject(in, first, error)) fuzz::Fail("the document opened a file the reader refuses");
    const std::vector<std::uint8_t> saved = Written(first);
    CProject second;
    CInFile back(saved);
    if (!LoadProject(back, second, error)) fuzz::Fail("a saved project does not open");
    if (Written(second) != saved) fuzz::Fail("a saved project opens as another one");
    return 0;
}
