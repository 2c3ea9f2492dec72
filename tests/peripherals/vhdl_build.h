#pragma once
// Builds small programs from source as the compile command does (declaration grids, one Forth
// page, the link), so that the peripherals' VHDL is written from the state a real link leaves,
// and runs pieces of that VHDL through GHDL inside a wrapper entity.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Cprogram.h"
#include "core/Cstackdata.h"
#include "fixture.h"
#include "system/Blocks.h"
#include "base/Coptions.h"
#include "support/BuildFixture.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"
#include "vhdl/ghdl_runner.h"

namespace tvrtest {

// The peripherals' start state and the compile-and-link helper, its pane given to the Linker
// again after the reset.
class BuildTest : public PeripheralsTest, protected BuildFixture {
protected:
    void SetUp() override {
        PeripheralsTest::SetUp();
        Connect();
    }

    void Variable(const std::string& name) { RamCell(name, "1", "variable", "0"); }

    // Compiles the Forth lines with the grids and links, on the chosen chip and data; fails
    // the test on an error.
    void Build(const std::vector<std::string>& lines, std::int32_t dataWidth = 8, std::int32_t chip = 1,
               bool sign = false) {
        const bool ok = BuildFixture::Build(
            lines,
            COptions({{COptions::kChip, chip}, {COptions::kSign, sign ? 1 : 0}, {COptions::kDataWidth, dataWidth}}));
        ASSERT_TRUE(ok) << MessageText();
    }
};

// What the wrapper declares in place of the core: the signals the peripherals read and drive.
struct SCore {
    int dataWidth = 8;     // W: tv_bus_data, tv_ram
    int addressBits = 3;   // N: tv_address_data
    int stackWidth = 8;    // cells of tv_stack_data
    int returnWidth = 8;   // cells of tv_stack_return
};

// Analyses and elaborates an entity made of the given entity port lines, declarations and
// statements; returns GHDL's output, empty on success.
inline std::string Ghdl(const SCore& core, const std::vector<std::string>& pins,
                        const std::vector<std::string>& declarations, const std::vector<std::string>& body) {
    const TempDir temp("tvr_periph");
    if (temp.Path().empty()) return "no temporary directory";
    const std::filesystem::path dir(temp.Path());
    auto vec = [](int w) { return "std_logic_vector(" + std::to_string(w - 1) + " downto 0)"; };
    std::string t = "library IEEE;\nuse IEEE.STD_LOGIC_1164.ALL;\nuse IEEE.STD_LOGIC_ARITH.ALL;\n"
                    "use IEEE.STD_LOGIC_UNSIGNED.ALL;\n\nentity periph is\n    Port (\n";
    for (const auto& l : pins) t += cp1251::ToUtf8(l) + "\n";
    t += "           clk : in std_logic;\n           rst : in std_logic);\nend periph;\n\n"
         "architecture rtl of periph is\n";
    t += "   type tv_type_sd is array(3 downto 0) of " + vec(core.stackWidth) + ";\n";
    t += "   type tv_type_sr is array(3 downto 0) of " + vec(core.returnWidth) + ";\n";
    t += "   signal tv_stack_data : tv_type_sd;\n   signal tv_stack_return : tv_type_sr;\n";
    if (core.addressBits > 0) t += "   signal tv_address_data : " + vec(core.addressBits) + ";\n";
    t += "   signal tv_bus_data, tv_ram : " + vec(core.dataWidth) + ";\n";
    t += "   signal tv_vz, tv_rst, tv_return : std_logic;\n";
    for (const auto& l : declarations) t += cp1251::ToUtf8(l) + "\n";
    t += "begin\n";
    for (const auto& l : body) t += cp1251::ToUtf8(l) + "\n";
    t += "end rtl;\n";
    std::ofstream(dir / "periph.vhd") << t;
    const SRunResult r = RunCommand("cd '" + dir.string() +
                                    "' && ghdl -a --std=08 -fsynopsys periph.vhd 2>&1 && ghdl -e --std=08 -fsynopsys periph");
    return r.status == 0 ? std::string() : r.output + "\n--- text ---\n" + t;
}

// The ports', dividers' and interrupts' text of the current link, in the generator's order,
// through GHDL; empty on success.
inline std::string GhdlOfLink() {
    ui::Lines pins, decl, body;
    Ports.WriteVhdlPorts(pins, blocks::KeptSource);
    Div.WriteVhdlPorts(pins);
    Ports.WriteVhdlDeclarations(decl);
    Div.WriteVhdlDeclarations(decl);
    Irq.WriteVhdlDeclarations(decl);
    Ports.WriteVhdlBody(body, blocks::KeptSource);
    Div.WriteVhdlBody(body);
    Irq.WriteVhdlBody(body);
    SCore core;
    core.dataWidth = static_cast<int>(Ram.GetDataWidth());
    core.addressBits = static_cast<int>(Program.GetDataAddressBits());
    core.stackWidth = StackData.GetWidth();
    core.returnWidth = StackReturn.GetWidth() > 0 ? StackReturn.GetWidth() : 1;
    return Ghdl(core, pins.All(), decl.All(), body.All());
}

}  // namespace tvrtest
