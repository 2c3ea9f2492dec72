// Whatever names a project gives its objects, a link that succeeds writes hardware: random
// projects whose tables take their names from a pool of awkward ones (empty, one letter in
// both cases, stray underscores, reserved words, names of the processor's own signals, names
// equal to what other objects generate) are compiled and linked, and every one that links is
// analysed, elaborated and synthesized by GHDL, the block RAMs left as black boxes, and passes
// the hardware lint (vhdl/synth_lint.h): nothing undriven, no loop. Each linked text also
// names no identifier that the compile's check does not know.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "compiler/Clinker.h"
#include "coprocessors/Cfilter.h"
#include "core/VhdlNames.h"
#include "base/Coptions.h"
#include "support/BatchRoad.h"
#include "support/ProjectBuilder.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "vhdl/ghdl_runner.h"
#include "vhdl/synth_lint.h"
#include "vhdl/vhdl_identifiers.h"

namespace tvrtest {
namespace {

using tvrtest::Rows;

struct SFilterRow {
    std::string name, freq;
    std::int32_t taps;
};

struct SProject {
    std::int32_t chip = 0, width = 8, dataDepth = 8, returnDepth = 8;
    bool sign = false;
    Rows ram, ports, uarts, timers, delits, dividers;  // as the tables hold them
    std::vector<SFilterRow> filters;
    std::vector<std::string> lines;                   // one Forth page
    std::string Describe() const;
};

// Names that go wrong in VHDL, or come close: each is tried in every table.
const std::vector<std::string> kAwkward = {
    "", "a", "A", "b", "B", "f", "F", "u", "U", "t", "x", "X", "a1", "a11", "f1", "f11", "fu", "fu4", "f4",
    "_a", "a_", "a__b", "a-b", "9", "9a", "лед", "u_in", "u_out", "u_rx", "IRQ_u", "IRQ_u_in", "IRQ_a",
    "irq_a", "p_clk_f", "p_st_f", "clk_f", "tv_x", "tv_clk_f", "TV_RAM", "tv_address", "begin", "END",
    "signal", "in", "out", "clk", "rst", "clk_not", "std_logic", "arch", "p_rst", "r", "st_a", "arun",
    "a_real", "ramb4_s8_s8", "filtera", "a_irq", "x1", "x2", "d", "d1", "q", "irq_en", "irq"};

// A pick from the pool, or now and then a plain name of its own so that some projects link.
class CNamer {
public:
    explicit CNamer(std::mt19937& rng) : rng_(rng) {}
    std::string Name() {
        if (Chance(55)) return "n" + std::to_string(++fresh_);
        return kAwkward[Pick(kAwkward.size())];
    }
    std::size_t Pick(std::size_t n) { return rng_() % n; }
    bool Chance(unsigned percent) { return rng_() % 100 < percent; }
    std::int32_t Between(std::int32_t lo, std::int32_t hi) {
        return lo + static_cast<std::int32_t>(rng_() % static_cast<std::uint32_t>(hi - lo + 1));
    }

private:
    std::mt19937& rng_;
    int fresh_ = 0;
};

std::string Yes(bool on) { return on ? "есть" : ""; }

SProject Generate(std::mt19937& rng) {
    CNamer nm(rng);
    SProject p;
    p.chip = nm.Between(0, 2);
    p.sign = nm.Chance(50);
    static const std::int32_t kWidths[] = {1, 2, 3, 5, 8, 8, 8, 9, 12, 16, 16, 24, 31, 32, 32};
    p.width = kWidths[nm.Pick(std::size(kWidths))];
    p.dataDepth = nm.Chance(80) ? 8 : nm.Between(4, 100);
    p.returnDepth = nm.Chance(80) ? 8 : nm.Between(4, 100);

    std::vector<std::string> clocks;  // divider names a row may run on
    for (int i = nm.Between(0, 3); i > 0; --i) {
        const std::string name = nm.Name();
        static const char* const kFreqs[] = {"50000000", "25000000", "16666667", "12500000", "1000000", "300000", "0"};
        p.dividers.push_back({name, kFreqs[nm.Pick(std::size(kFreqs))], nm.Chance(30) ? "да" : ""});
        clocks.push_back(name);
    }
    auto clock = [&] { return clocks.empty() || nm.Chance(5) ? std::string("nof") : clocks[nm.Pick(clocks.size())]; };
    auto priority = [&] { return std::to_string(nm.Chance(3) ? 150 : nm.Between(0, 99)); };

    std::vector<std::string> defs, code;
    auto handler = [&](const std::string& irq) {
        if (!irq.empty()) defs.push_back(": " + irq + " 1 DROP ;");
    };
    for (int i = nm.Between(0, 2); i > 0; --i) {
        const std::string name = nm.Name();
        const bool constant = nm.Chance(30);
        static const char* const kValues[] = {"1", "-5", "3000000000", "4294967295", "0x80000000", "7, 8"};
        p.ram.push_back({std::to_string(i), name, std::to_string(nm.Between(1, 3)), constant ? "const" : "variable",
                         kValues[nm.Pick(std::size(kValues))]});
        code.push_back(constant ? name + " DROP" : name + " @ DROP");
    }
    for (int i = nm.Between(0, 3); i > 0; --i) {
        const std::string name = nm.Name();
        const bool in = nm.Chance(60), out = !in || nm.Chance(50), strobe = out && nm.Chance(40);
        const std::string irq = in && nm.Chance(50) ? (nm.Chance(80) ? "IRQ_" + name : nm.Name()) : "";
        p.ports.push_back({name, std::to_string(nm.Chance(5) ? 0 : nm.Between(1, 32)), Yes(in), irq, priority(),
                           Yes(out), Yes(strobe)});
        handler(irq);
        if (in) code.push_back(name + " @ DROP");
        if (out) code.push_back("1 " + name + " !");
    }
    for (int i = nm.Between(0, 2); i > 0; --i) {
        const std::string name = nm.Name();
        const bool rx = nm.Chance(60), tx = !rx || nm.Chance(60);
        const std::string irqIn = rx && nm.Chance(80) ? "IRQ_" + name + "_in" : "";
        const std::string irqOut = tx && nm.Chance(80) ? (nm.Chance(85) ? "IRQ_" + name + "_out" : nm.Name()) : "";
        p.uarts.push_back({name, std::to_string(nm.Between(1, p.width)), clock(), Yes(rx), irqIn, priority(), Yes(tx),
                           irqOut, priority()});
        handler(irqIn);
        handler(irqOut);
        if (rx) code.push_back(name + " @ DROP");
        if (tx) code.push_back("5 " + name + " !");
    }
    for (int i = nm.Between(0, 2); i > 0; --i) {
        const std::string name = nm.Name();
        const std::string irq = "IRQ_" + name;
        p.timers.push_back({name, std::to_string(nm.Between(1, p.width)), clock(), irq, priority()});
        handler(irq);
        code.push_back("3 " + name + " ! " + name + " @ DROP");
    }
    for (int i = p.width >= 3 ? nm.Between(0, 2) : 0; i > 0; --i) {
        const std::string name = nm.Name();
        p.delits.push_back({name});
        code.push_back("7 " + name + "1 ! 2 " + name + "2 ! " + name + " @ DROP");
    }
    if (p.sign) {
        for (int i = nm.Chance(40) ? nm.Between(1, 2) : 0; i > 0; --i) {
            const std::string name = nm.Name();
            p.filters.push_back({name, clock(), nm.Chance(30) ? nm.Between(10, 12) : nm.Between(2, 3)});
            code.push_back("3 " + name + " ! " + name + " @ DROP");
        }
    }
    // The interrupt-enable ports, by the priorities that were drawn.
    bool high = false, low = false;
    for (const auto& r : p.ports)
        if (!r[3].empty()) (std::stoi(r[4]) < 10 ? high : low) = true;
    for (const auto& r : p.uarts)
        for (int k : {4, 7})
            if (!r[k].empty()) (std::stoi(r[k + 1]) < 10 ? high : low) = true;
    for (const auto& r : p.timers) (std::stoi(r[4]) < 10 ? high : low) = true;
    if (high) code.push_back("1 irq_en !");
    if (low) code.push_back("0 irq_en_low !");
    code.push_back("1 2 + DUP * 3 - DROP");
    if (nm.Chance(30)) code.push_back("0 BEGIN 1+ DUP 2 = UNTIL DROP 2 0 DO LOOP 5 >R R> DROP");
    p.lines = defs;
    p.lines.insert(p.lines.end(), code.begin(), code.end());
    return p;
}

std::string SProject::Describe() const {
    std::string s = "chip " + std::to_string(chip) + ", width " + std::to_string(width) + (sign ? " signed" : "") +
                    ", depths " + std::to_string(dataDepth) + "/" + std::to_string(returnDepth) + "\n";
    auto table = [&](const char* name, const Rows& rows) {
        for (const auto& r : rows) {
            s += std::string(name) + ":";
            for (const auto& c : r) s += " [" + c + "]";
            s += "\n";
        }
    };
    table("divider", dividers);
    table("ram", ram);
    table("port", ports);
    table("uart", uarts);
    table("timer", timers);
    table("delit", delits);
    for (const auto& f : filters) s += "filter: [" + f.name + "] [" + f.freq + "] " + std::to_string(f.taps) + "\n";
    for (const auto& l : lines) s += "  " + l + "\n";
    return s;
}

Rows Cp(const Rows& rows) {
    Rows out = rows;
    for (auto& r : out)
        for (auto& c : r) c = cp1251::FromUtf8Lossy(c);
    return out;
}

std::unique_ptr<SFilter> FilterRecord(const SFilterRow& f) {
    auto r = std::make_unique<SFilter>();
    r->SetName(cp1251::FromUtf8Lossy(f.name));
    r->SetFreq(cp1251::FromUtf8Lossy(f.freq));
    r->mantissaBits = 8;  // the least formats the dialog offers
    r->exponentBits = 6;
    r->size = f.taps;
    for (std::int32_t k = 0; k < f.taps; ++k) {
        r->b[k] = 0.5 / (k + 1);
        r->a[k] = k == 0 ? 1.0 : -0.125 / k;
    }
    return r;
}

struct SBuilt {
    bool linked = false;
    std::string text;      // the VHDL
    std::string messages;  // UTF-8
    vhdl::CNames names;    // what the compile declared
};

// Builds as the compile command does: the divider check, the compile, the link, the VHDL.
SBuilt Build(const SProject& p, const std::string& clock = "50000000", const std::string& fileStem = "tvr_cpu") {
    tvrtest::ProjectBuilder project;
    project
        .Options(COptions({{COptions::kChip, p.chip},
                           {COptions::kSign, p.sign ? 1 : 0},
                           {COptions::kDataWidth, p.width},
                           {COptions::kDataStackDepth, p.dataDepth},
                           {COptions::kReturnStackDepth, p.returnDepth}}))
        .Clock(clock)
        .Dividers(Cp(p.dividers))
        .Ram(Cp(p.ram))
        .Ports(Cp(p.ports))
        .Uarts(Cp(p.uarts))
        .Timers(Cp(p.timers))
        .Delits(Cp(p.delits));
    std::string page;
    for (const std::string& l : p.lines) page += cp1251::FromUtf8Lossy(l) + "\n";
    project.Page("p", page);
    for (const SFilterRow& f : p.filters) project.Filter(*FilterRecord(f));
    ui::ScriptedMessageBoxes boxes;  // the divider check's row messages
    tvrtest::BatchRoad road;
    road.compiler.KeepVhdlNames(true);
    SBuilt out;
    out.linked = road.Run(project.Project(), fileStem) == EBuildResult::Linked;
    for (const std::string& l : road.pane.All()) out.messages += cp1251::ToUtf8(l) + "\n";
    for (const std::string& l : road.vhdl.All()) out.text += l + "\n";
    out.names = road.compiler.GetVhdlNames();
    return out;
}

// The identifiers of the text that are no reserved word, no name of the core and none that the
// compile declared.
std::vector<std::string> Unknown(const SBuilt& b) {
    std::vector<std::string> unknown;
    std::set<std::string> seen;
    for (const SIdentifier& id : ScopeIdentifiers(b.text)) {
        const std::string l = vhdl::FoldCase(id.text);
        if (vhdl::IsReservedWord(l) || vhdl::IsCoreName(l) || b.names.Has(l) || l == "tvr_cpu" ||
            l == "i")  // a loop parameter, local to its loop
            continue;
        if (seen.insert(l).second) unknown.push_back(id.text + " (line " + std::to_string(id.line) + ")");
    }
    return unknown;
}

// The projects come from one fixed seed; the shards split them so that the test runner can run
// them side by side.
constexpr int kProjects = 800;
constexpr int kShards = 4;

class VhdlNamesProperty : public ::testing::TestWithParam<int> {};

TEST_P(VhdlNamesProperty, EveryLinkedProjectSynthesizes) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    const int shard = GetParam();
    std::mt19937 rng(20240611u);
    struct SCase {
        SProject project;
        SBuilt built;
        std::string problems;
        std::unique_ptr<TempDir> dir;
    };
    std::vector<SCase> linked;
    int built = 0;
    for (int i = 0; i < kProjects; ++i) {
        SProject p = Generate(rng);
        if (i % kShards != shard) continue;
        SBuilt b = Build(p);
        ++built;
        if (!b.linked) continue;
        const std::vector<std::string> unknown = Unknown(b);
        EXPECT_TRUE(unknown.empty()) << "project " << i << "\n" << p.Describe() << "unknown identifiers: "
                                     << ::testing::PrintToString(unknown);
        linked.push_back({std::move(p), std::move(b), {}, std::make_unique<TempDir>()});
    }
    TempDir components;
    ASSERT_TRUE(AnalyseComponents(components.Path()));
    RunParallel(linked.size(), [&](std::size_t i) {
        linked[i].problems = LintProblems(linked[i].dir->Path(), components.Path(), linked[i].built.text);
    });
    int failures = 0;
    for (const SCase& c : linked) {
        if (c.problems.empty()) continue;
        if (++failures > 5) continue;
        ADD_FAILURE() << c.project.Describe() << c.problems << "\n(kept in " << c.dir->Path()
                      << " when TVR_KEEP_GHDL is set)";
    }
    EXPECT_EQ(failures, 0);
    std::cout << built << " projects, " << linked.size() << " linked and synthesized\n";
    EXPECT_GE(linked.size(), static_cast<std::size_t>(kProjects / kShards / 5));  // the pool must not starve the run
}

INSTANTIATE_TEST_SUITE_P(Shards, VhdlNamesProperty, ::testing::Range(0, kShards));

// Every identifier that the emitters write from a name is one the compile declared, spelled
// as declared; every other one is the core's. The names of this project all hold "zq", so
// that what comes from them can be told from the core's own "tv_" names.
TEST(VhdlNames, EmittersWriteOnlyDeclaredIdentifiers) {
    SProject p;
    p.sign = true;
    p.dividers = {{"zqa", "12000000", "да"}, {"zqb", "6000000", ""}, {"zqc", "4000000", ""},
                  {"zqd", "3000000", "да"}, {"zqe", "1000000", ""}};
    p.ports = {{"zqp1", "8", "есть", "IRQ_zqp1", "3", "", ""},
               {"zqp2", "4", "", "", "", "есть", "есть"},
               {"zqp3", "1", "есть", "", "", "есть", ""},
               {"zqp4", "0", "есть", "IRQ_zqp4", "15", "", ""}};
    p.uarts = {{"zqu1", "8", "zqd", "есть", "IRQ_zqu1_in", "4", "есть", "IRQ_zqu1_out", "12"},
               {"zqu2", "1", "zqc", "есть", "IRQ_zqu2_in", "5", "", "", ""},
               {"zqu3", "1", "zqe", "", "", "", "есть", "", ""}};
    p.timers = {{"zqt1", "8", "zqb", "IRQ_zqt1", "6"}, {"zqt2", "1", "zqa", "IRQ_zqt2", "16"}};
    p.delits = {{"zqv"}};
    p.filters = {{"zqf", "zqb", 2}, {"zqg", "zqe", 11}};
    p.ram = {{"1", "zqm", "2", "variable", "1"}};
    for (const char* irq : {"IRQ_zqp1", "IRQ_zqp4", "IRQ_zqu1_in", "IRQ_zqu1_out", "IRQ_zqu2_in", "IRQ_zqt1", "IRQ_zqt2"})
        p.lines.push_back(std::string(": ") + irq + " zqm @ DROP ;");
    p.lines.push_back("zqp1 @ zqp2 ! 1 zqp3 ! zqp3 @ zqp4 @ + DROP 5 zqu1 ! zqu1 @ zqu2 @ + DROP 3 zqu3 !");
    p.lines.push_back("3 zqt1 ! 1 zqt2 ! zqt1 @ DROP 7 zqv1 ! 2 zqv2 ! zqv @ 3 zqf ! zqf @ 3 zqg ! zqg @ + + DROP");
    p.lines.push_back("1 irq_en ! 0 irq_en_low !");
    for (std::int32_t chip : {0, 1, 2}) {
        p.chip = chip;
        SCOPED_TRACE(chip);
        const SBuilt b = Build(p, "12000000");
        ASSERT_TRUE(b.linked) << b.messages;
        std::set<std::string> seen;
        for (const SIdentifier& id : ScopeIdentifiers(b.text)) {
            if (!seen.insert(id.text).second) continue;
            const std::string l = vhdl::FoldCase(id.text);
            if (l.find("zq") != std::string::npos) {
                EXPECT_TRUE(b.names.HasExactly(id.text)) << id.text << " (line " << id.line << ")";
                continue;
            }
            EXPECT_TRUE(vhdl::IsReservedWord(l) || vhdl::IsCoreName(l) || l == "tvr_cpu" || l == "i")
                << id.text << " (line " << id.line << ")";
            // The core's "tv_" names never take the forms the objects' "tv_" names have.
            const bool objectForm = l.rfind("tv_clk_", 0) == 0 || l.rfind("tv_st_", 0) == 0 ||
                                    (l.rfind("tv_", 0) == 0 && (l.compare(l.size() - 4, 4, "_out") == 0 ||
                                                                l.compare(l.size() - 4, 4, "_new") == 0));
            EXPECT_TRUE(!objectForm || l == "tv_irq_en_out" || l == "tv_irq_en_low_out") << id.text;
        }
        EXPECT_GT(b.names.Count(), 300u);
    }
}

// The entity is named after the project file; a file name VHDL cannot take is made into one
// that it can, and the pane says so.
TEST(VhdlNames, EntityNamesOfAwkwardFileNamesSynthesize) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    const struct {
        const char* stem;  // UTF-8
        const char* entity;
    } cases[] = {
        {"alu_test", "alu_test"}, {"clk", "clk"},  // a core name only hides the entity's own name
        {"Без имени", "Bez_imeni"}, {"Щука-Ёж", "Shchuka_Yozh"}, {"my-design", "my_design"},
        {"my design v2.1", "my_design_v2_1"}, {"2024", "top_2024"}, {"_a__b_", "a_b"}, {"", "project"},
        {"№ - .", "project"}, {"process", "process_top"}, {"Work", "Work_top"}, {"ieee", "ieee_top"},
        {"std_logic", "std_logic_top"}, {"RAMB4_S8_S8", "RAMB4_S8_S8_top"}, {"tv_ram", "tv_ram"},
    };
    SProject p;
    p.ports = {{"led", "8", "", "", "", "есть", ""}};
    p.lines = {"5 led !"};
    TempDir components;
    ASSERT_TRUE(AnalyseComponents(components.Path()));
    struct SCase {
        std::string entity;
        SBuilt built;
        SRunResult result;
        std::unique_ptr<TempDir> dir;
    };
    std::vector<SCase> runs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const std::string stem = cp1251::FromUtf8Lossy(c.stem);
        EXPECT_EQ(vhdl::EntityName(stem), c.entity);
        SBuilt b = Build(p, "50000000", stem);
        ASSERT_TRUE(b.linked) << b.messages;
        EXPECT_NE(b.text.find("entity " + std::string(c.entity) + " is"), std::string::npos);
        const bool renamed = b.messages.find("Имя проекта '" + std::string(c.stem) +
                                             "' не годится для VHDL: сущность названа '" + c.entity + "'") !=
                             std::string::npos;
        EXPECT_EQ(renamed, stem != c.entity) << b.messages;
        runs.push_back({c.entity, std::move(b), {}, std::make_unique<TempDir>()});
    }
    RunParallel(runs.size(), [&](std::size_t i) {
        runs[i].result = Synthesize(runs[i].dir->Path(), components.Path(), runs[i].built.text, runs[i].entity);
    });
    for (const SCase& c : runs) EXPECT_EQ(c.result.status, 0) << c.entity << "\n" << FailureText(c.result);
}

}  // namespace
}  // namespace tvrtest
