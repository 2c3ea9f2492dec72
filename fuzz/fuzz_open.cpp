// Fuzz target: a project file opened as the main window opens it (read whole, checked,
// put into the document, its tables into the grids). Any bytes either are refused with the
// damaged-file message, leaving the document as it was, or open to a project that could have
// been saved: written again, its file opens to the same project in every block, and the
// document knows the bytes it read.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "base/Cfile.h"
#include "support/OpenProperty.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::CpuBudget budget;
    static fuzz::Window window;
    const bool opened = window.Open(data, size);
    const CDocument& doc = window.doc;
    if (!opened && (!doc.IsUntitled() || !doc.IsSaved() || doc.pages.size() != 1 || doc.pages[0].LineCount() != 1 ||
                    doc.DiskStamp() != SFileStamp()))
        fuzz::Fail("a refused file changed the document");
    // A save looks for what the window read: another program's change is told by it.
    if (opened && doc.DiskStamp() != SFileStamp::Of(data, size)) fuzz::Fail("the window holds another file's stamp");
    window.Reset();

    bool read = false;
    const std::string broken = tvrtest::CheckOpenWholeOrNot(std::vector<std::uint8_t>(data, data + size), &read);
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        fuzz::Fail("a file opened, but not whole");
    }
    if (read != opened) fuzz::Fail("the document and the reader disagree on a file");
    return 0;
}
