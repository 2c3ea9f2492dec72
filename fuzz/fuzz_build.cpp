// Fuzz target: a project file opened as the main window opens it, then F9 on it: compile,
// link, the debugger's preparation, the VHDL and the ROM listing.
#include <cstdint>

#include "fuzz/Desk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::Desk desk;
    if (!desk.Open(data, size)) return 0;
    if (desk.Build() == EBuildResult::Linked && desk.vhdl.Count() == 0) fuzz::Fail("linked without VHDL");
    return 0;
}
