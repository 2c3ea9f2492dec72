// Fuzz target: F9 on arbitrary Forth text in a fixed project that declares something of
// every kind (RAM cells, ports with interrupts, dividers, a UART both ways, a timer, a
// coprocessor divider). The input is the pages' text: a form feed starts the next page, each
// line is cut or padded to the page's 200 columns, as a page block holds them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "support/BatchRoad.h"
#include "support/ProjectBuilder.h"

namespace {

CProject& FixedProject() {
    static tvrtest::ProjectBuilder b;
    b.Options(COptions({{COptions::kChip, 1},
                        {COptions::kSign, 1},
                        {COptions::kDataWidth, 16},
                        {COptions::kDataStackDepth, 16},
                        {COptions::kReturnStackDepth, 16}}))
        .Clock("50000000")
        .Dividers({{"f1", "1000", "", "", ""}, {"fu", "38400", "", "", ""}})
        .Ports({{"led", "8", "", "", "", "1", ""},
                {"key", "4", "1", "IRQ_key", "5", "", ""},
                {"io", "16", "1", "IRQ_io", "12", "1", "1"}})
        .Uarts({{"u", "8", "fu", "1", "IRQ_u_in", "3", "1", "IRQ_u_out", "11"}})
        .Timers({{"t", "16", "f1", "IRQ_t", "2"}})
        .Ram({{"1", "x", "1", "variable", "0"},
              {"2", "buf", "8", "variable", "1 2 3"},
              {"3", "k", "1", "const", "-7"},
              {"4", "tbl", "4", "const", "0x10 0x20"}})
        .Delits({{"dv", "dv1 ! dv2 ! dv @"}});
    return b.Project();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::CpuBudget budget;
    static tvrtest::BatchRoad road;
    static CProject& project = FixedProject();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    project.pages.clear();
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(text.find('\f', start), text.size());
        project.pages.push_back(tvrtest::MakePage(text.substr(start, end - start)));
        if (end == text.size()) break;
        start = end + 1;
    }
    road.Run(project, "fuzz");
    return 0;
}
