// The headless compile-and-link tool on small project files: its messages, exit status,
// listing, VHDL file and clock trace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Command.h"
#include "support/FifoGuard.h"
#include "support/ProjectBuilder.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::vector<std::string> lines;  // stdout, UTF-8
};

class BatchTool : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = fs::path(TVR_BUILD_DIR) / "tests" / "tvr-batch";
        if (!fs::exists(tool_)) GTEST_SKIP() << "tvr-batch is not built";
        dir_ = tvrtest::FreshTempDir("tvr-batch-test");
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    Result Run(tvrtest::ProjectBuilder& b, const std::string& args = "") {
        const std::string project = Path("p.tvr");
        EXPECT_TRUE(b.Write(project));
        return RunOn(project, args + " 2>/dev/null");
    }
    // The tool on any path; args may redirect its error output.
    Result RunOn(const std::string& project, const std::string& args) {
        const tvrtest::SRunResult run = tvrtest::CaptureOutput("'" + tool_.string() + "' '" + project + "' " + args);
        return {run.status, run.Lines()};
    }

    static std::vector<std::string> ReadLines(const std::string& path) {
        std::ifstream f(path);
        std::vector<std::string> lines;
        for (std::string l; std::getline(f, l);) lines.push_back(l);
        return lines;
    }

    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        for (const auto& l : lines)
            if (l == text) return true;
        return false;
    }

    fs::path tool_;
    fs::path dir_;
};

TEST_F(BatchTool, SuccessfulLinkWritesListingVhdlAndTrace) {
    tvrtest::ProjectBuilder b;
    b.Clock("50000000").Ram({{"1", "x", "1", "variable", "0"}}).Page("p", ": sq DUP * ;\n3 sq x !");
    const Result r = Run(b, "--listing '" + Path("l.txt") + "' --vhdl '" + Path("v.vhd") + "' --trace 9");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Has(r.lines, "Компиляция выполнить ok"));
    EXPECT_TRUE(Has(r.lines, "\t\tИспользуется 11 слов ПЗУ."));
    EXPECT_TRUE(Has(r.lines, "Линковка свершиться ok"));
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines[r.lines.size() - 10], "Отладка ждёт умелого руководства...");

    // The trace: clock, address, mnemonic, 8 data cells (2 digits), 8 return entries (1 digit).
    const std::vector<std::string> trace(r.lines.end() - 9, r.lines.end());
    EXPECT_EQ(trace[0], "1 0 CONSTANT 03 00 00 00 00 00 00 00 0 0 0 0 0 0 0 0");
    EXPECT_EQ(trace[1], "2 2 CALL 03 00 00 00 00 00 00 00 4 0 0 0 0 0 0 0");
    EXPECT_EQ(trace[3], "4 9 * 09 00 00 00 00 00 00 00 4 0 0 0 0 0 0 0");
    EXPECT_EQ(trace[7], "8 7 RETURN 00 00 00 00 00 00 00 00 0 0 0 0 0 0 0 0");
    EXPECT_EQ(trace[8], "9 0 CONSTANT 03 00 00 00 00 00 00 00 0 0 0 0 0 0 0 0");

    const auto listing = ReadLines(Path("l.txt"));
    ASSERT_EQ(listing.size(), 8u);
    EXPECT_EQ(listing[0], "0\tmain\t3\tCONSTANT 1 ");
    EXPECT_EQ(listing[5], "8\tsq\tDUP\tDUP ");

    bool entity = false;
    for (const auto& l : ReadLines(Path("v.vhd"))) entity = entity || l.find("entity p is") != std::string::npos;
    EXPECT_TRUE(entity);

    // A file it cannot write fails the run, so that a script does not take it for a build;
    // the other outputs are still written.
    const Result unwritten = RunOn(Path("p.tvr"), "--vhdl '" + Path("no/such/folder/v.vhd") + "' --listing '" +
                                                     Path("l2.txt") + "' 2>&1");
    EXPECT_EQ(unwritten.status, 1);
    EXPECT_TRUE(Has(unwritten.lines, "tvr-batch: cannot write " + Path("no/such/folder/v.vhd") + ": Нет папки " +
                                         Path("no/such/folder")));
    EXPECT_EQ(ReadLines(Path("l2.txt")), listing);
}

// Every entry of a folder: a file's bytes, a link's target.
std::map<std::string, std::string> Entries(const fs::path& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(e.path()).string();
        } else {
            std::ifstream in(e.path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return entries;
}

// The names and sizes, for a message.
std::string Sizes(const std::map<std::string, std::string>& entries) {
    std::string text;
    for (const auto& [name, bytes] : entries) text += name + " (" + std::to_string(bytes.size()) + " bytes) ";
    return text;
}

// An output that is the project file, or the other output, under any name the file has, is
// refused with status 2 and the two names, before anything is read or written; a name in
// other letters' case is another file.
TEST_F(BatchTool, AnOutputThatIsTheProjectOrTheOtherOutputIsRefused) {
    tvrtest::ProjectBuilder b;
    b.Clock("50000000").Page("p", "1 DROP");
    ASSERT_TRUE(b.Write(Path("p.tvr")));
    ASSERT_EQ(::symlink("p.tvr", Path("link.tvr").c_str()), 0);
    ASSERT_EQ(::link(Path("p.tvr").c_str(), Path("hard.tvr").c_str()), 0);
    ASSERT_EQ(::symlink("later.vhd", Path("dangling").c_str()), 0);
    std::ofstream(Path("old.vhd")) << "old\n";
    const std::string folder = dir_.filename().string();
    const struct {
        std::string args, says;  // "@" the folder's absolute path
    } cases[] = {
        {"--vhdl p.tvr", "--vhdl 'p.tvr' is the project file 'p.tvr'"},
        {"--listing @/p.tvr", "--listing '@/p.tvr' is the project file 'p.tvr'"},
        {"--vhdl ./p.tvr --listing l.txt", "--vhdl './p.tvr' is the project file 'p.tvr'"},
        {"--vhdl link.tvr", "--vhdl 'link.tvr' is the project file 'p.tvr'"},
        {"--listing hard.tvr --vhdl v.vhd", "--listing 'hard.tvr' is the project file 'p.tvr'"},
        {"--vhdl out.txt --listing ./out.txt", "--vhdl 'out.txt' and --listing './out.txt' are one file"},
        {"--vhdl dangling --listing later.vhd", "--vhdl 'dangling' and --listing 'later.vhd' are one file"},
        {"--vhdl old.vhd --listing ../" + folder + "/old.vhd",
         "--vhdl 'old.vhd' and --listing '../" + folder + "/old.vhd' are one file"},
    };
    const auto before = Entries(dir_);
    auto at = [&](std::string text) {
        for (std::size_t k; (k = text.find('@')) != std::string::npos;) text.replace(k, 1, dir_.string());
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const tvrtest::SRunResult run =
            tvrtest::RunCommand("cd '" + dir_.string() + "' && '" + tool_.string() + "' p.tvr " + at(c.args));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.Lines(), std::vector<std::string>{"tvr-batch: " + at(c.says) + ": nothing written"});
        const auto after = Entries(dir_);
        EXPECT_TRUE(after == before) << Sizes(after) << "\nwere " << Sizes(before);
    }
    // Linux tells the letters' case apart.
    const tvrtest::SRunResult other =
        tvrtest::RunCommand("cd '" + dir_.string() + "' && '" + tool_.string() + "' p.tvr --vhdl P.TVR");
    EXPECT_EQ(other.status, 0) << other.output;
    EXPECT_EQ(Entries(dir_)["p.tvr"], before.at("p.tvr"));
    EXPECT_NE(Entries(dir_)["P.TVR"].find("entity p is"), std::string::npos);
}

// A write that fails midway leaves the old output as it was and nothing beside it, with status
// 1; the other output is written. A limit of the file size stands in for a full disk (no small
// file system can be mounted here): the kernel cuts the write just as a full disk does.
TEST_F(BatchTool, AWriteCutMidwayLeavesTheOldOutputWhole) {
    tvrtest::ProjectBuilder b;
    b.Clock("50000000").Page("p", "1 DROP");
    ASSERT_TRUE(b.Write(Path("p.tvr")));
    ASSERT_EQ(Run(b, "--vhdl '" + Path("whole.vhd") + "' --listing '" + Path("l.txt") + "'").status, 0);
    // 8 blocks: 4 KB in dash's blocks of 512 bytes, 8 KB in bash's of 1024.
    ASSERT_GT(fs::file_size(Path("whole.vhd")), 8192u) << "the VHDL must not fit under the limit";
    ASSERT_LT(fs::file_size(Path("l.txt")), 4096u) << "the listing must fit under the limit";
    fs::remove(Path("whole.vhd"));
    fs::remove(Path("l.txt"));
    std::ofstream(Path("v.vhd")) << "the old VHDL\n";

    const tvrtest::SRunResult run =
        tvrtest::RunCommand("cd '" + dir_.string() + "' && ulimit -f 8 && trap '' XFSZ && '" + tool_.string() +
                            "' p.tvr --vhdl v.vhd --listing l.txt");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Has(run.Lines(), "tvr-batch: cannot write v.vhd: Ошибка записи файла v.vhd: файл слишком велик"))
        << run.output;
    auto entries = Entries(dir_);
    EXPECT_EQ(entries["v.vhd"], "the old VHDL\n");
    EXPECT_NE(entries["l.txt"].find("\tmain\t"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : entries) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"l.txt", "p.tvr", "v.vhd"}));
}

// A device or a pipe is written into as it is: the VHDL through /dev/stdout, and /dev/full
// refused with exit 1.
TEST_F(BatchTool, AnOutputOntoADeviceIsWrittenIntoIt) {
    tvrtest::ProjectBuilder b;
    b.Clock("50000000").Page("p", "1 DROP");
    const Result out = Run(b, "--vhdl /dev/stdout");
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(Has(out.lines, "entity p is"));
    const Result full = RunOn(Path("p.tvr"), "--vhdl /dev/full 2>&1");
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(Has(full.lines, "tvr-batch: cannot write /dev/full"));
}

// --run takes the debugger's path for many clocks and prints only where it ends: the state a
// trace of as many clocks ends in, on projects with timers, UARTs, interrupts and restarts.
TEST_F(BatchTool, RunEndsWhereATraceOfAsManyClocksEnds) {
    for (const char* name : {"medium", "timer", "uart_tx", "uarts_both", "interrupt_handlers", "quit", "calls"}) {
        SCOPED_TRACE(name);
        const std::string project = std::string(TVR_TESTS_DIR) + "/corpus/" + name + ".tvr";
        for (const int clocks : {1, 4999}) {
            const Result trace = RunOn(project, "--trace " + std::to_string(clocks) + " 2>/dev/null");
            const Result run = RunOn(project, "--run " + std::to_string(clocks) + " 2>/dev/null");
            ASSERT_EQ(run.status, 0);
            ASSERT_FALSE(trace.lines.empty());
            ASSERT_EQ(run.lines.size(), trace.lines.size() - static_cast<std::size_t>(clocks) + 1);
            // "clock address mnemonic stacks" against "clocks next-address stacks".
            std::istringstream t(trace.lines.back()), r(run.lines.back());
            std::string tClock, tAddress, mnemonic, rClocks, next;
            t >> tClock >> tAddress >> mnemonic;
            r >> rClocks >> next;
            EXPECT_EQ(rClocks, tClock);
            std::string tStacks, rStacks;
            std::getline(t, tStacks);
            std::getline(r, rStacks);
            EXPECT_EQ(rStacks, tStacks);
        }
    }
    // Where ROM yields no command the run ends before it, marked.
    tvrtest::ProjectBuilder b;
    b.Clock("50000000").Page("p", ": bad 1 >R ;\n5 DROP bad");
    const Result run = Run(b, "--run 100");
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back().substr(0, 2), "6 ");  // 5, DROP, CALL, 1, >R, RETURN; the 7th fails
    EXPECT_EQ(run.lines.back().substr(run.lines.back().size() - 2), " -");
}

TEST_F(BatchTool, FailuresEndWithTheirMessageAndStatus) {
    tvrtest::ProjectBuilder compileError;
    compileError.Clock("50000000").Page("p", "nosuchword");
    Result r = Run(compileError);
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), "Ашыбки успешно найдены!");

    tvrtest::ProjectBuilder linkError;
    linkError.Clock("50000000").Page("p", ": w DUP ;");
    r = Run(linkError, "--trace 3");
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), "Есть ашыбкы...");
    EXPECT_TRUE(Has(r.lines, "что писал, всё зря"));

    tvrtest::ProjectBuilder noClock;
    noClock.Page("p", "1 DROP");
    r = Run(noClock);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.lines.empty());

    r = RunOn(dir_.string(), "2>&1");  // a folder: the open error, no abort
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines[0], "tvr-batch: Не могу открыть файл.");

    // A named pipe: refused at once, not waited on.
    ASSERT_EQ(::mkfifo(Path("pipe.tvr").c_str(), 0666), 0);
    {
        tvrtest::FifoGuard guard(Path("pipe.tvr"));
        r = RunOn(Path("pipe.tvr"), "2>&1");
        EXPECT_FALSE(guard.Released());
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"tvr-batch: Не могу открыть файл.",
                                                 Path("pipe.tvr") + " - это именованный канал, а не файл"}));
}

// Arguments the tool does not take end it with its usage and status 2 before it opens the
// project: a count of clocks is 0 or more and kept as typed, never taken as another number.
TEST_F(BatchTool, ArgumentsItDoesNotTakeAreRefusedWithTheUsage) {
    tvrtest::ProjectBuilder b;
    b.Clock("50000000").Page("p", "BEGIN 0 UNTIL");
    ASSERT_TRUE(b.Write(Path("p.tvr")));
    for (const char* args : {"--trace", "--run -1", "--trace 12x", "--bogus", "other.tvr",
                             "--trace 99999999999999999999", "--run 9223372036854775808"}) {
        SCOPED_TRACE(args);
        const tvrtest::SRunResult run =
            tvrtest::CaptureOutput("timeout 5 '" + tool_.string() + "' '" + Path("p.tvr") + "' " + args + " 2>&1");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.Lines(), (std::vector<std::string>{
                                   "usage: tvr-batch PROJECT.tvr [--vhdl FILE] [--listing FILE] [--trace N] [--run N]"}));
    }
}

// The clock of today's boards, nine digits, compiles as it stands, with a divider at the other
// end of the range; a file whose clock the field cannot hold is damaged. Tables and pages
// holding numbers no data word holds open, and F9 names their rows with the numbers as typed.
TEST_F(BatchTool, NineDigitClocksAndNumbersBeyond32Bits) {
    tvrtest::ProjectBuilder slow;
    slow.Clock("999999999").Dividers({{"f", "1", "", "", ""}}).Timers({{"t", "8", "f", "IRQ_t", "1"}});
    slow.Page("p", ": IRQ_t ;\n5 t !");
    Result r = Run(slow, "--vhdl '" + Path("v.vhd") + "'");
    EXPECT_EQ(r.status, 0);
    bool counter = false;
    for (const auto& l : ReadLines(Path("v.vhd"))) counter = counter || l == "   signal tv_st_f : std_logic_vector(28 downto 0);";
    EXPECT_TRUE(counter) << "a divisor of 999999999 counts to 499999999";

    tvrtest::ProjectBuilder huge;
    huge.Clock("100000000")
        .Dividers({{"d", "4294967304", "", "", ""}, {"e", "1e3", "", "", ""}})
        .Ram({{"1", "a", "4294967297", "variable", ""}, {"2", "b", "1", "variable", "99999999999999999999"}})
        .Ports({{"p", "4294967304", "есть"_cp, "", "", "", ""}})
        .Page("p", "4294967296 DROP");
    r = Run(huge);
    EXPECT_EQ(r.status, 1);
    for (const char* line : {"Обшибка в Делитель частоты, строка 1 : Число '4294967304' в строке 'd' больше 2147483647",
                             "Обшибка в Делитель частоты, строка 2 : '1e3' - непонятное число в строке 'e'",
                             "Обшибка в ОЗУ, строка 1 : Нельзя создать 4294967297 ячеек памяти (столько не бывает)",
                             "Обшибка в ОЗУ, строка 2 : Число '99999999999999999999' в значении ячейки памяти 'b' не "
                             "умещается в 32 бита",
                             "Обшибка в портах, строка 1 : Разрядность порта 'p' не более 32",
                             "Обшибка в (на) странице 1, строка 1 : Число '4294967296' не умещается в 32 бита"})
        EXPECT_TRUE(Has(r.lines, line)) << line;

    // The save refuses to write what the open refuses; such a file is written here as damage is.
    tvrtest::ProjectBuilder ten;
    ten.Clock("1000000000");
    EXPECT_FALSE(ten.Write(Path("ten.tvr")));
    const std::vector<std::uint8_t> bytes = ten.Bytes();
    std::ofstream(Path("ten.tvr"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    const tvrtest::SRunResult run = tvrtest::RunCommand("'" + tool_.string() + "' '" + Path("ten.tvr") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.rfind("tvr-batch: Файл проекта повреждён или обрезан: частота процессора: '1000000000' на "
                               "байте 4017, а в поле умещается не более 9 цифр и пробелов.\n",
                               0),
              0u)
        << run.output;
}

// Under a cap of address space that a small project fits and 20,000 timers do not, the tool
// ends F9 with the Russian message in the pane and on standard error, and status 1: no abort.
TEST_F(BatchTool, MemoryRunningOutEndsWithItsMessageAndStatus) {
    const std::string cap = "ulimit -v 40000 && ";  // KB
    tvrtest::ProjectBuilder small;
    small.Clock("50000000").Page("p", "1 DROP");
    ASSERT_TRUE(small.Write(Path("small.tvr")));
    if (tvrtest::RunCommand(cap + "'" + tool_.string() + "' '" + Path("small.tvr") + "'").status != 0)
        GTEST_SKIP() << "the tool does not start under the cap (a sanitizer's build reserves more)";

    tvrtest::Rows timers;
    for (int i = 0; i < 20000; ++i) {
        const std::string n = "t" + std::to_string(i);
        timers.push_back({n, "8", "d", "IRQ_" + n, "5"});
    }
    tvrtest::ProjectBuilder big;
    big.Clock("50000000").Dividers({{"d", "1000", "", "", ""}}).Timers(timers).Page("p", "5 t0 ! BEGIN 0 UNTIL");
    ASSERT_TRUE(big.Write(Path("big.tvr")));
    const tvrtest::SRunResult r =
        tvrtest::RunCommand(cap + "'" + tool_.string() + "' '" + Path("big.tvr") + "' --vhdl '" + Path("big.vhd") + "'");
    const std::string message = "Не хватает памяти для компиляции и линковки: команда прервана, проект остался как был.";
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(Has(r.Lines(), message)) << r.output;
    EXPECT_TRUE(Has(r.Lines(), "tvr-batch: " + message)) << r.output;
    EXPECT_FALSE(fs::exists(Path("big.vhd")));
    // Without the cap the same project builds.
    EXPECT_EQ(Run(big).status, 0);
}

// A project file whose options say 4097 data bits cannot have come from the options dialog:
// the tool answers with the damaged-file message before it compiles anything.
TEST_F(BatchTool, OptionsOutOfRangeAreRefusedBeforeTheCompile) {
    std::ifstream in(std::string(TVR_TESTS_DIR) + "/corpus/uarts_both.tvr", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 9u);
    bytes.replace(5, 4, std::string("\x01\x10\x00\x00", 4));  // the data width, little-endian
    const std::string project = Path("w4097.tvr");
    std::ofstream(project, std::ios::binary) << bytes;
    const tvrtest::SRunResult run = tvrtest::RunCommand("'" + tool_.string() + "' '" + project + "'");
    const std::string& out = run.output;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(out.rfind("tvr-batch: Файл проекта повреждён или обрезан: параметр процессора 'разрядность' 4097 "
                        "на байте 5, а бывает от 1 до 32.\n",
                        0),
              0u)
        << out;
}

}  // namespace
