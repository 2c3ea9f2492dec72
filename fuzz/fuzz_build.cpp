// Fuzz target: a project file read as Open reads it, then F9 on it as the headless driver
// runs it: compile, link, the debugger's preparation, the VHDL and the ROM listing.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "base/Cfile.h"
#include "shell/Cproject.h"
#include "support/BatchRoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::CpuBudget budget;
    static tvrtest::BatchRoad road;
    CProject project;
    std::string error;
    CInFile in(std::vector<std::uint8_t>(data, data + size));
    if (!LoadProject(in, project, error)) return 0;
    if (road.Run(project, "fuzz") == EBuildResult::Linked && road.vhdl.Count() == 0) fuzz::Fail("linked without VHDL");
    return 0;
}
