// The filters' VHDL in GHDL: the whole text of a linked program with one and with two
// filters analyses, elaborates and runs, and the processor reads the filters' results; and a
// filter alone, driven sample by sample, computes bit for bit what the number model computes
// in the hardware's order of the taps, on chosen filters and on filters drawn at random.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "peripherals/Cdiv.h"
#include "base/Coptions.h"
#include "support/BuildFixture.h"
#include "support/ResetModels.h"
#include "ui/Lines.h"
#include "ui/MessageBox.h"
#include "vhdl/ghdl_runner.h"

namespace {

using namespace tvrtest;

std::unique_ptr<SFilter> Record(const std::string& name, const std::string& freq, std::int32_t m, std::int32_t e,
                                std::vector<double> b, std::vector<double> a) {
    auto r = std::make_unique<SFilter>();
    r->SetName(name);
    r->SetFreq(freq);
    r->mantissaBits = m;
    r->exponentBits = e;
    r->size = static_cast<std::int32_t>(b.size());
    std::copy(b.begin(), b.end(), r->b);
    std::copy(a.begin(), a.end(), r->a);
    return r;
}

std::string Text(const ui::Lines& memo) {
    std::string t;
    for (const std::string& l : memo.All()) t += l + "\n";
    return t;
}

// Compiles and links one page with the given ports, dividers and filters on a signed
// processor of width w, and writes the whole VHDL text.
struct SProgramBuild {
    bool ok = false;
    std::string messages, text;
};

SProgramBuild BuildProgram(const std::vector<std::string>& forth, const std::vector<std::vector<std::string>>& ports,
                           std::int32_t w, const std::vector<const SFilter*>& filters) {
    SProgramBuild out;
    ResetModels();
    Div.Add("d", 2, false);
    Div.Add("q", 3, false);
    for (const SFilter* f : filters) Filters.Insert(Filters.GetCount(), *f);
    BuildFixture b;
    b.SetRows(b.ports, ports);
    out.ok = b.Build(forth, COptions({{COptions::kChip, 1}, {COptions::kSign, 1}, {COptions::kDataWidth, w}}));
    out.messages = b.MessageText();
    if (!out.ok) return out;
    out.text = b.Generate();
    return out;
}

// The last values of the traced outputs, as two's-complement integers.
std::vector<std::int64_t> LastOutputs(const std::string& output, std::size_t count) {
    std::string last;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '@') last = line;
    std::vector<std::string> fields;
    std::istringstream f(last);
    for (std::string s; f >> s;) fields.push_back(s);
    std::vector<std::int64_t> values;
    for (std::size_t i = fields.size() >= count ? fields.size() - count : 0; i < fields.size(); ++i) {
        std::int64_t v = 0;
        for (char c : fields[i]) v = 2 * v + (c == '1' ? 1 : 0);
        if (!fields[i].empty() && fields[i][0] == '1') v -= std::int64_t{1} << fields[i].size();
        values.push_back(v);
    }
    return values;
}

// What the generated filter computes: from h = N-1 down to 1, first b[h] x[n-h], then
// -a[h] y[n-h], then b[0] x[n], each sum with the accumulator as the left operand.
std::vector<std::int32_t> HardwareOrder(const SFilter& r, const std::vector<std::int32_t>& input) {
    CDataFilter::SetFormat(r.mantissaBits, r.exponentBits);
    const int n = r.size;
    std::vector<CDataFilter> x, y;
    std::vector<std::int32_t> out;
    auto at = [](const std::vector<CDataFilter>& v, int k) { return k >= 0 ? v[static_cast<std::size_t>(k)] : CDataFilter(); };
    for (std::size_t s = 0; s < input.size(); ++s) {
        const int i = static_cast<int>(s);
        x.push_back(CDataFilter().FromInt(input[s]));
        CDataFilter acc;
        for (int h = n - 1; h >= 1; --h) {
            acc = acc.Add(r.quantB[h].Multiply(at(x, i - h)));
            acc = acc.Add(r.quantNegA[h].Multiply(at(y, i - h)));
        }
        acc = acc.Add(r.quantB[0].Multiply(x.back()));
        y.push_back(acc);
        out.push_back(acc.ToInt());
    }
    return out;
}

std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Where the number model's filter settles for a constant input.
std::int64_t Settled(const SFilter& r, std::int32_t input) {
    CFilters list;
    list.Insert(0, r);
    list.Simulate(0);
    const std::vector<std::int32_t> y = HardwareOrder(list.Get(0), std::vector<std::int32_t>(12, input));
    EXPECT_EQ(y[10], y[11]);
    return y.back();
}

TEST(FilterGhdl, ProgramsWithOneAndWithTwoFilters) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    ui::ScriptedMessageBoxes boxes;
    // y = 2 x on divider d; y = 0.5 x + 0.25 x[n-1] - 0.125 y[n-2] in another format on q.
    auto one = Record("flt", "d", 8, 8, {2, 0}, {1, 0});
    auto two = Record("flu", "q", 12, 7, {0.5, 0.25, 0}, {1, 0, 0.125});
    auto identity = Record("flt", "d", 8, 8, {1, 0}, {1, 0});
    auto blank = Record("", "", 8, 8, {1, 0}, {1, 0});
    struct {
        const char* name;
        std::int32_t w;
        std::vector<const SFilter*> filters;
        std::vector<std::string> forth;
        std::vector<std::int64_t> want;  // led, led2 at the end
    } cases[] = {
        // A filter without a name is skipped by the compile and left out of the text.
        {"one filter", 16, {blank.get(), one.get()}, {"BEGIN 5 flt ! 30 0 DO LOOP flt @ led ! 0 UNTIL"}, {10, 0}},
        // A constant 8 settles where y = 6 - 0.125 y, near 5.33.
        {"two filters",
         16,
         {one.get(), two.get()},
         {"BEGIN -7 flt ! 8 flu ! 40 0 DO LOOP flt @ led ! flu @ led2 ! 0 UNTIL"},
         {-14, Settled(*two, 8)}},
        // Words of one value bit, and of none: the converters have no value bits to move.
        {"two-bit words", 2, {identity.get()}, {"BEGIN 1 flt ! 30 0 DO LOOP flt @ led ! 0 UNTIL"}, {1, 0}},
        // A one-bit counter cannot count the wait: it is a row of commands.
        {"one-bit words", 1, {identity.get()}, {"BEGIN -1 flt ! " + Repeat("1 DROP ", 20) + "flt @ led ! 0 UNTIL"}, {-1, 0}},
    };
    struct SRun {
        std::string design, bench;
        std::unique_ptr<TempDir> dir;
        SRunResult result;
    };
    std::vector<SRun> runs(std::size(cases));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string w = std::to_string(cases[i].w);
        SProgramBuild b = BuildProgram(cases[i].forth, {{"led", w, "", "", "", "1", ""}, {"led2", w, "", "", "", "1", ""}},
                                       cases[i].w, cases[i].filters);
        ASSERT_TRUE(b.ok) << cases[i].name << "\n" << b.messages;
        for (const SFilter* f : cases[i].filters)
            if (!f->GetName().empty()) {
                ASSERT_NE(b.text.find("--Filtersfilter" + f->GetName() + "\n"), std::string::npos);
            }
        runs[i].design = InsertMonitor(b.text, {"led_out", "led2_out"});
        runs[i].bench = MakeTestbench("tvr_cpu", EntityPins(b.text), 2500);
        runs[i].dir = std::make_unique<TempDir>();
    }
    RunParallel(runs.size(), [&](std::size_t i) {
        runs[i].result = AnalyseAndRun(runs[i].dir->Path(), runs[i].design, runs[i].bench);
    });
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(runs[i].result.status, 0) << FailureText(runs[i].result);
        EXPECT_EQ(LastOutputs(runs[i].result.output, 2), cases[i].want);
    }
    ResetModels();
}

// A test bench around one filter's declarations and statements: it writes each sample to
// the port, strobes it, waits for the computation and prints what the port then shows.
std::string FilterBench(const CFilters& list, std::int32_t w, const std::vector<std::int32_t>& samples) {
    CFilters copy = list;
    ui::Lines decl, body;
    copy.WriteVhdlDeclarations(decl);
    Options = COptions({{COptions::kChip, 1}, {COptions::kSign, 1}, {COptions::kDataWidth, w}});
    copy.WriteVhdlBody(body);
    const SFilter f = copy.Get(0);
    const std::string n = f.GetName(), clk = "tv_clk_" + f.GetFreq();
    const int wait = 2 * f.size + 3;
    std::string t = "library IEEE;\nuse IEEE.STD_LOGIC_1164.ALL;\nuse IEEE.STD_LOGIC_ARITH.ALL;\n"
                    "use IEEE.STD_LOGIC_UNSIGNED.ALL;\n\nentity filter_tb is\nend filter_tb;\n\n"
                    "architecture sim of filter_tb is\n";
    t += "   type t_samples is array (natural range <>) of integer;\n   constant samples : t_samples := (";
    for (std::size_t i = 0; i < samples.size(); ++i) t += (i ? ", " : "") + std::to_string(samples[i]);
    t += ");\n";
    t += "   signal tv_rst : std_logic := '1';\n   signal " + clk + " : std_logic := '0';\n";
    const std::string vec = "std_logic_vector(" + std::to_string(w - 1) + " downto 0)";
    t += "   signal " + n + "_out, " + n + "_in : " + vec + ";\n   signal " + n + "_out_irq : std_logic := '0';\n";
    t += Text(decl);
    t += "begin\n" + Text(body);
    t += "p_clock: process begin\n   for i in 1 to " + std::to_string((static_cast<int>(samples.size()) + 2) * (wait + 3)) +
         " loop " + clk + " <= '0'; wait for 5 ns; " + clk + " <= '1'; wait for 5 ns; end loop;\n   wait;\nend process;\n";
    t += "p_drive: process\n   variable l : std.textio.line;\nbegin\n   " + n + "_out <= (others => '0');\n"
         "   wait for 23 ns; tv_rst <= '0';\n"
         "   for i in samples'range loop\n"
         "      " + n + "_out <= conv_std_logic_vector(samples(i), " + std::to_string(w) + ");\n"
         "      wait for 10 ns; " + n + "_out_irq <= '1'; wait for 10 ns; " + n + "_out_irq <= '0';\n"
         "      wait for " + std::to_string(wait * 10) + " ns;\n"
         "      std.textio.write(l, \"=\" & integer'image(conv_integer(signed(" + n + "_in))));\n"
         "      std.textio.writeline(std.textio.output, l);\n"
         "   end loop;\n   wait;\nend process;\nend sim;\n";
    return t;
}

// Analyses and runs a FilterBench in dir.
SRunResult RunFilterBench(const std::string& dir, const std::string& bench) {
    WriteFile(dir + "/tb.vhd", bench);
    const std::string opts = " --std=08 -fsynopsys --workdir=" + Quote(dir);
    return RunCommand("cd " + Quote(dir) + " && ghdl -a" + opts + " tb.vhd && ghdl --elab-run" + opts +
                      " filter_tb --ieee-asserts=disable-at-0");
}

std::vector<std::int32_t> PrintedValues(const std::string& output) {
    std::vector<std::int32_t> v;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::size_t at = line.find('=');
        if (at != std::string::npos && (line.size() == at + 1 || line.find_first_not_of("-0123456789", at + 1) == std::string::npos))
            v.push_back(static_cast<std::int32_t>(std::stol(line.substr(at + 1))));
    }
    return v;
}

TEST(FilterGhdl, OneFilterStepByStepMatchesTheNumberModel) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    struct SCase {
        const char* name;
        std::int32_t w;
        std::unique_ptr<SFilter> r;
    };
    std::vector<SCase> cases;
    // N = 2: the test run adds in the hardware's order, so its trace is what the hardware shows.
    cases.push_back({"first order", 16, Record("lp", "d", 8, 8, {0.25, 0.25}, {1, -0.5})});
    cases.push_back({"third order", 16, Record("bq", "d", 10, 7, {0.3, -0.2, 0.1, 0.05}, {1, -0.6, 0.3, -0.1})});
    cases.push_back({"narrow word", 8, Record("nw", "d", 12, 8, {0.75, 0.5, -0.25}, {1, 0.25, 0.125})});
    cases.push_back({"three-bit word", 3, Record("tb", "d", 8, 6, {1, 0.5}, {1, 0.5})});
    // The widest format with the most taps on the widest word.
    std::vector<double> b(32), a(32);
    for (int k = 0; k < 32; ++k) b[static_cast<std::size_t>(k)] = 0.01 * (k % 7 - 3);
    a[0] = 1, a[1] = -0.3, a[31] = 0.05;
    cases.push_back({"widest", 32, Record("wd", "d", 32, 30, b, a)});
    for (SCase& c : cases) {
        const std::int32_t scale = c.w == 3 ? 1 : c.w == 8 ? 30 : c.w == 32 ? 300000 : 100;
        c.r->fr1 = 300, c.r->amp1 = 2 * scale;
        c.r->fr2 = 1700, c.r->amp2 = scale;
        c.r->offset = c.w == 3 ? 0 : -11;
    }
    struct SRun {
        std::vector<std::int32_t> input, want, testRun;
        std::string bench;
        std::unique_ptr<TempDir> dir;
        SRunResult result;
    };
    const std::size_t kSamples = 40;
    std::vector<SRun> runs(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        CFilters list;
        list.Insert(0, *cases[i].r);
        list.Simulate(0);
        const SFilter f = list.Get(0);
        runs[i].input.assign(f.samples[0], f.samples[0] + kSamples);
        runs[i].testRun.assign(f.samples[2], f.samples[2] + kSamples);
        runs[i].want = HardwareOrder(f, runs[i].input);
        // The port shows the low W-1 bits of the magnitude: keep the outputs within them.
        ASSERT_LT(std::count(runs[i].want.begin(), runs[i].want.end(), 0), 20) << cases[i].name;
        for (std::int32_t v : runs[i].want) ASSERT_LT(std::abs(std::int64_t{v}), std::int64_t{1} << (cases[i].w - 1)) << cases[i].name;
        runs[i].bench = FilterBench(list, cases[i].w, runs[i].input);
        runs[i].dir = std::make_unique<TempDir>();
    }
    RunParallel(runs.size(), [&](std::size_t i) { runs[i].result = RunFilterBench(runs[i].dir->Path(), runs[i].bench); });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(runs[i].result.status, 0) << FailureText(runs[i].result);
        EXPECT_EQ(PrintedValues(runs[i].result.output), runs[i].want);
        if (cases[i].r->size == 2) {
            EXPECT_EQ(runs[i].want, runs[i].testRun);
        }
    }
}

// Filters drawn at random over the dialog's ranges (mantissa 8 to 32 bits, exponent 6 to 30,
// 2 to 32 taps) on words of 3 to 32 bits, driven by random samples: the hardware computes bit
// for bit what the number model computes. Each filter's gain stays below 10 (the b sum at most
// 1, the a sum below 0.9), and the samples below a twentieth of the word's range, so that the
// port's W-1 magnitude bits hold every output.
TEST(FilterGhdl, GeneratedFiltersMatchTheNumberModel) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    std::mt19937 rng(20261217u);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto weights = [&](int n, double sum) {
        std::vector<double> v(static_cast<std::size_t>(n));
        double total = 0;
        for (double& x : v) {
            x = std::uniform_real_distribution<double>(-1, 1)(rng);
            if (pick(0, 3) == 0) x = 0;  // some taps unused
            total += std::abs(x);
        }
        for (double& x : v) x = total > 0 ? x * sum / total : 0;
        return v;
    };
    struct SRun {
        std::string name;
        std::vector<std::int32_t> input, want;
        std::string bench;
        std::unique_ptr<TempDir> dir;
        SRunResult result;
    };
    std::vector<SRun> runs(32);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int w = pick(3, 32), m = pick(8, 32), e = pick(6, 30);
        const int n = pick(0, 2) == 0 ? pick(2, 32) : pick(2, 6);
        std::vector<double> b = weights(n, std::uniform_real_distribution<double>(0.1, 1)(rng));
        std::vector<double> a = weights(n, std::uniform_real_distribution<double>(0, 0.9)(rng));
        a[0] = 1;
        std::ostringstream name;
        name << "filter " << i << ": W " << w << ", M " << m << ", E " << e << ", N " << n;
        runs[i].name = name.str();
        auto r = Record("g" + std::to_string(i), "d", m, e, b, a);
        CFilters list;
        list.Insert(0, *r);
        list.Simulate(0);
        const std::int32_t amp = std::max<std::int32_t>(1, static_cast<std::int32_t>((std::int64_t{1} << (w - 1)) / 20));
        for (int k = 0; k < 40; ++k) runs[i].input.push_back(std::uniform_int_distribution<std::int32_t>(-amp, amp)(rng));
        runs[i].want = HardwareOrder(list.Get(0), runs[i].input);
        for (std::int32_t v : runs[i].want)
            ASSERT_LT(std::abs(std::int64_t{v}), std::int64_t{1} << (w - 1)) << runs[i].name;
        runs[i].bench = FilterBench(list, w, runs[i].input);
        runs[i].dir = std::make_unique<TempDir>();
    }
    RunParallel(runs.size(), [&](std::size_t i) { runs[i].result = RunFilterBench(runs[i].dir->Path(), runs[i].bench); });
    int failures = 0;
    for (const SRun& run : runs) {
        if (run.result.status != 0) {
            ADD_FAILURE() << run.name << "\n" << FailureText(run.result);
            ++failures;
        } else if (PrintedValues(run.result.output) != run.want) {
            ADD_FAILURE() << run.name << "\n  input " << ::testing::PrintToString(run.input) << "\n  model "
                          << ::testing::PrintToString(run.want) << "\n  ghdl  "
                          << ::testing::PrintToString(PrintedValues(run.result.output));
            ++failures;
        }
        if (failures >= 5) break;
    }
}

}  // namespace
