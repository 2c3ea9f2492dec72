// The generated text of a linked program is real VHDL: GHDL analyses and elaborates it with
// the block-RAM stand-ins and runs it for a while, for a table of configurations. The runs
// must end cleanly, every traced bit must be defined once the reset is over, and unsigned
// designs (whose arithmetic the model and the hardware share) must follow the model's trace.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ui/MessageBox.h"
#include "vhdl/cosim.h"
#include "vhdl/vhdl_fixture.h"

namespace tvrtest {
namespace {

// Every primitive, a RAM cell, a call, the control structures.
const std::vector<std::string> kEveryWord = {
    ": sq DUP * ;",
    "X @ 3 + X ! X @ sq DROP 6 3 - 2 * 7 AND 1 OR 2 XOR NOT DROP",
    "1 2 SWAP OVER ROT DROP DROP DROP 5 1+ 1- 2+ 2- 2* 2/ ABS NEGATE DROP",
    "4 3 = DROP 4 3 <> DROP 4 3 < DROP 4 3 > DROP 4 3 <= DROP 4 3 >= DROP",
    "0 0= DROP 1 0< DROP 1 0> DROP 4 3 MIN DROP 4 3 MAX DROP",
    "7 >R R> DROP 8 >R R@ 2 IF 1 DROP ELSE 2 DROP THEN",
    "0 BEGIN 1+ DUP 2 = UNTIL DROP 2 0 DO LOOP"};

// A word of 75 ROM words per line, so that the ROM needs several blocks where they are small.
std::vector<std::string> Filler(int lines) {
    std::vector<std::string> w = {": fill"};
    for (int i = 0; i < lines; ++i) {
        std::string line;
        for (int k = 0; k < 25; ++k) line += "1 DROP ";
        w.push_back(line);
    }
    w.push_back(";");
    return w;
}

struct SConfig {
    std::string name;
    std::int32_t chip, width;
    bool sign;
    std::int32_t dataDepth, returnDepth;
    int fillerLines;        // 0: no filler word
    std::int32_t bufCells;  // 0: no large variable
    bool ports;
    int irqs;  // interrupt sources: 0, 1 (one tag bit) or 2 (of both classes)
    bool dividers;
};

SProgram ProgramOf(const SConfig& c) {
    SProgram p;
    p.chip = c.chip;
    p.width = c.width;
    p.sign = c.sign;
    p.dataDepth = c.dataDepth;
    p.returnDepth = c.returnDepth;
    p.cells = {{"X", "1", "variable", "1"}};
    if (c.bufCells) p.cells.push_back({"BUF", std::to_string(c.bufCells), "variable", "1, 2, 3"});
    if (c.fillerLines) {
        for (const std::string& l : Filler(c.fillerLines)) p.lines.push_back(l);
    }
    if (c.irqs > 0) p.lines.push_back(": IRQ_key X @ DROP ;");
    if (c.irqs > 1) p.lines.push_back(": IRQ_pin 1 X ! ;");
    for (const std::string& l : kEveryWord) p.lines.push_back(l);
    if (c.bufCells) p.lines.push_back("BUF 2+ @ BUF " + std::to_string(c.bufCells - 1) + " + ! ");
    if (c.fillerLines) p.lines.push_back("fill");
    if (c.ports) {
        p.ports = {{"led", "4", "", "", "", "1", ""},
                   {"sw", "3", "1", "", "", "", ""},
                   {"io", "1", "1", "", "", "1", "1"}};
        p.lines.push_back("sw @ led ! 1 io ! io @ DROP");
    }
    if (c.irqs > 0) {
        p.ports.push_back({"key", "2", "1", "IRQ_key", "3", "", ""});
        p.lines.push_back("1 irq_en !");
    }
    if (c.irqs > 1) {
        p.ports.push_back({"pin", "1", "1", "IRQ_pin", "15", "", ""});
        p.lines.push_back("1 irq_en_low !");
    }
    if (c.dividers) p.dividers = {{"f4", "4", "1"}, {"f10", "10", ""}};
    return p;
}

std::vector<SConfig> Configs() {
    return {
        // name, chip, width, signed, data and return stack depths, filler lines, big variable,
        // ports, interrupts, dividers
        {"s2_w8", 0, 8, false, 8, 8, 0, 0, false, 0, false},
        {"s3_w8", 1, 8, false, 8, 8, 0, 0, false, 0, false},
        {"s6_w8", 2, 8, false, 8, 8, 0, 0, false, 0, false},
        {"s2_w1", 0, 1, false, 4, 4, 0, 0, false, 0, false},
        {"s3_w1_signed", 1, 1, true, 4, 4, 0, 0, false, 0, false},
        {"s6_w1", 2, 1, false, 100, 100, 0, 0, false, 0, false},
        {"s2_w2_signed", 0, 2, true, 8, 8, 0, 0, false, 0, false},
        {"s3_w2", 1, 2, false, 4, 100, 0, 0, false, 0, false},
        {"s6_w2_signed", 2, 2, true, 8, 8, 0, 0, false, 0, false},
        {"s2_w9_signed", 0, 9, true, 100, 4, 0, 0, false, 0, false},
        {"s3_w9", 1, 9, false, 8, 8, 0, 0, false, 0, false},
        {"s6_w9_signed", 2, 9, true, 8, 8, 0, 0, false, 0, false},
        {"s2_w16", 0, 16, false, 8, 8, 0, 0, false, 0, false},
        {"s3_w16_signed", 1, 16, true, 100, 100, 0, 0, false, 0, false},
        {"s6_w16", 2, 16, false, 4, 4, 0, 0, false, 0, false},
        {"s2_w32_signed", 0, 32, true, 8, 8, 0, 0, false, 0, false},
        {"s3_w32", 1, 32, false, 8, 8, 0, 0, false, 0, false},
        {"s6_w32_signed", 2, 32, true, 8, 8, 0, 0, false, 0, false},
        // Memories of several blocks: ROM of about 750 and 2,300 words, RAM of 600 and 5,000 cells.
        {"s2_rom2_ram2", 0, 8, false, 8, 8, 10, 600, false, 0, false},
        {"s3_rom2_ram3", 1, 8, false, 8, 8, 31, 5000, false, 0, false},
        {"s6_rom2_ram3", 2, 8, false, 8, 8, 31, 5000, false, 0, false},
        {"s6_w5_ram_split", 2, 5, false, 8, 8, 0, 2100, false, 0, false},
        {"s2_w17_rom2", 0, 17, false, 8, 8, 10, 300, false, 0, false},
        // Spartan 6 with address widths between a - z and a bits (ROM 750 words, RAM 300 cells).
        {"s6_rom_ram_mid", 2, 8, false, 8, 8, 10, 300, false, 0, false},
        // Peripherals.
        {"s2_ports", 0, 8, false, 8, 8, 0, 0, true, 0, false},
        {"s3_ports_irqs_div", 1, 8, false, 8, 8, 0, 0, true, 2, true},
        {"s6_irqs_signed", 2, 16, true, 8, 8, 0, 0, false, 2, false},
        {"s2_w1_irqs_div", 0, 1, false, 8, 8, 0, 0, true, 2, true},
        {"s3_one_irq", 1, 8, false, 8, 8, 0, 0, false, 1, false},
    };
}

TEST(GhdlConfigurations, AnalyseElaborateAndRun) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    ui::ScriptedMessageBoxes boxes;
    const std::vector<SConfig> configs = Configs();
    struct SRun {
        std::string design, bench;
        int clocks = 0;
        std::vector<SState> model;
        std::vector<std::string> executed;
        SRunResult result;
        std::unique_ptr<TempDir> dir;
    };
    std::vector<SRun> runs(configs.size());
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const SConfig& c = configs[i];
        Builder b;
        ASSERT_TRUE(b.Build(ProgramOf(c))) << c.name << "\n" << b.Messages();
        const std::string text = b.Generate();
        runs[i].clocks = c.fillerLines ? 2600 : 300;
        runs[i].design = InsertMonitor(text, {});
        runs[i].bench = MakeTestbench("tvr_cpu", EntityPins(text), runs[i].clocks + 4);
        runs[i].model = ModelTrace(runs[i].clocks, {}, {}, runs[i].executed);
        runs[i].dir = std::make_unique<TempDir>();
    }
    RunParallel(runs.size(), [&](std::size_t i) {
        runs[i].result = AnalyseAndRun(runs[i].dir->Path(), runs[i].design, runs[i].bench);
    });
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const SConfig& c = configs[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runs[i].result.status, 0) << FailureText(runs[i].result);
        if (std::getenv("TVR_KEEP_GHDL")) std::cout << c.name << ": " << runs[i].dir->Path() << "\n";
        const std::vector<SState> hw = ParseHardwareTrace(runs[i].result.output);
        ASSERT_GE(hw.size(), static_cast<std::size_t>(runs[i].clocks));
        bool started = false;
        for (const SState& s : hw) {
            started = started || !s.reset;
            ASSERT_TRUE(!started || s.defined) << s.text;
        }
        if (!c.sign) {
            EXPECT_EQ(CompareTraces(runs[i].model, runs[i].executed, hw, {}, {}), "");
        }
    }
}

// The masking ports that a link keeps are driven whatever it left of the sources, so the
// synthesis finds no signal never assigned: with no source left, and with irq_en kept though
// only irq_en_low is used.
TEST(GhdlSynthesis, MaskingPortsAreDrivenWhateverTheLinkLeft) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    ui::ScriptedMessageBoxes boxes;
    const std::vector<std::string> key = {"key", "1", "1", "IRQ_key", "3", "", ""};
    const std::vector<std::string> pin = {"pin", "1", "1", "IRQ_pin", "12", "", ""};
    const std::string en = "   irq_en_in <= irq_en_out;", low = "   irq_en_low_in <= irq_en_low_out;";
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> ports;
        std::vector<std::string> lines;
        std::vector<std::string> readBacks;
    } cases[] = {
        {"no source left", {key, pin}, {"1 irq_en ! irq_en @ irq_en_low @ + DROP 0 irq_en_low !"}, {low, en}},
        {"irq_en kept unused", {key, pin}, {": IRQ_key 1 DROP ;", ": IRQ_pin 2 DROP ;", "1 irq_en_low ! irq_en_low @ DROP"},
         {low, en}},
        {"the high class alone", {key}, {": IRQ_key 1 DROP ;", "1 irq_en ! irq_en @ DROP"}, {en}},
    };
    TempDir components;
    ASSERT_TRUE(AnalyseComponents(components.Path()));
    std::vector<std::string> texts;
    for (const Case& c : cases) {
        SProgram p;
        p.lines = c.lines;
        p.ports = c.ports;
        Builder b;
        ASSERT_TRUE(b.Build(p)) << c.name << "\n" << b.Messages();
        texts.push_back(b.Generate());
    }
    std::vector<SRunResult> results(texts.size());
    std::vector<std::unique_ptr<TempDir>> dirs;
    for (std::size_t i = 0; i < texts.size(); ++i) dirs.push_back(std::make_unique<TempDir>());
    RunParallel(texts.size(), [&](std::size_t i) { results[i] = Synthesize(dirs[i]->Path(), components.Path(), texts[i]); });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        for (const std::string& l : cases[i].readBacks) EXPECT_TRUE(HasLine(texts[i], l)) << l;
        EXPECT_EQ(results[i].status, 0) << FailureText(results[i]);
        // The synthesis writes its warnings with its netlist.
        std::ifstream in(dirs[i]->Path() + "/synth.vhd");
        const std::string synth((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(synth.find("entity tvr_cpu"), std::string::npos);
        EXPECT_EQ(synth.find("never assigned"), std::string::npos) << synth.substr(0, 2000);
    }
}

}  // namespace
}  // namespace tvrtest

namespace tvrtest {

// The kept answers of GHDL serve only the very inputs they were given: a design that differs
// in one byte, or a damaged entry, goes to GHDL again.
TEST(GhdlCache, AnswersOnlyTheSameInputs) {
    TempDir dir("tvr-ghdl-cache");
    ::setenv("TVR_GHDL_CACHE", dir.Path().c_str(), 1);
    const std::string key = CGhdlCache::Key("run", {"entity a is end a;", "bench"});
    SRunResult found;
    std::string file;
    EXPECT_FALSE(CGhdlCache::Find(key, found, file));
    CGhdlCache::Keep(key, {1, "line 1\n\nline 3"}, "synth text");
    ASSERT_TRUE(CGhdlCache::Find(key, found, file));
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.output, "line 1\n\nline 3");
    EXPECT_EQ(file, "synth text");
    EXPECT_FALSE(CGhdlCache::Find(CGhdlCache::Key("run", {"entity b is end a;", "bench"}), found, file));
    EXPECT_FALSE(CGhdlCache::Find(CGhdlCache::Key("synth", {"entity a is end a;", "bench"}), found, file));
    EXPECT_FALSE(CGhdlCache::Find(CGhdlCache::Key("run", {"entity a is end a;bench"}), found, file));
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) std::ofstream(e.path()) << "12\nshort";
    EXPECT_FALSE(CGhdlCache::Find(key, found, file));
    ::unsetenv("TVR_GHDL_CACHE");
}

}  // namespace tvrtest
