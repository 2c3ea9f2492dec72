// Putting a project file on disk: through symbolic links to the file they name, keeping its
// permission bits, refusing what may not be written, never following a planted link, and
// losing nothing when any step fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/Cfile.h"
#include "shell/Cproject.h"
#include "support/TempDir.h"
#include "ui/Cp1251.h"

namespace {

namespace fs = std::filesystem;

// A child process that runs `body`; Finish gives its exit code (-1 if it did not exit) and
// what it wrote into `told`. The child's own mounts and identity stay its own.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Spawn(const std::function<int(std::string& told)>& body) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    if (child == 0) {
        ::close(out[0]);
        std::string told;
        const int code = body(told);
        const bool sent = ::write(out[1], told.data(), told.size()) == static_cast<ssize_t>(told.size());
        ::_exit(sent ? code : 2);
    }
    ::close(out[1]);
    return {child, out[0]};
}

int Finish(const Child& c, std::string& text) {
    if (c.pid < 0) return -1;
    char buf[512];
    for (ssize_t n; (n = ::read(c.out, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(c.out);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int InChild(const std::function<int(std::string& told)>& body, std::string& text) { return Finish(Spawn(body), text); }

struct SaveFile : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = tvrtest::FreshTempDir("tvr-save");
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    void Put(const std::string& name, const std::string& text) const { std::ofstream(P(name), std::ios::binary) << text; }
    std::string Get(const std::string& name) const {
        std::ifstream in(P(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Commit(const std::string& path, const std::string& text, std::string& error) {
        COutFile f;
        f.Write(text.data(), text.size());
        return f.Commit(path, error);
    }
    // The names in the folder (a save leaves no file of its own behind).
    std::set<std::string> Names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
    unsigned Mode(const std::string& name) const {
        struct stat st {};
        ::stat(P(name).c_str(), &st);
        return st.st_mode & 07777;
    }
};

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(SaveFile, ReplacesTheFileAndNeverFollowsALinkPlantedBesideIt) {
    Put("p.tvr", "old");
    Put("victim.txt", "victim");
    // The name a save once always used for its temporary file.
    fs::create_symlink(P("victim.txt"), P("p.tvr.tmp~"));
    std::string error;
    ASSERT_TRUE(Commit(P("p.tvr"), "new", error)) << error;
    EXPECT_EQ(Get("p.tvr"), "new");
    EXPECT_EQ(Get("victim.txt"), "victim");
    EXPECT_EQ(Names(), (std::set<std::string>{"p.tvr", "p.tvr.tmp~", "victim.txt"}));
}

TEST_F(SaveFile, WritesThroughSymbolicLinksToTheFileTheyName) {
    fs::create_directories(dir / "real");
    struct Case {
        const char* link;
        std::string to;         // as stored in the link
        const char* written;    // the file that gets the bytes
    } cases[] = {
        {"abs.tvr", P("real/a.tvr"), "real/a.tvr"},
        {"rel.tvr", "real/b.tvr", "real/b.tvr"},
        {"chain.tvr", "abs.tvr", "real/a.tvr"},          // a link to a link
        {"dangling.tvr", "real/new.tvr", "real/new.tvr"}, // names a file not there yet
    };
    Put("real/a.tvr", "old");
    Put("real/b.tvr", "old");
    for (const Case& c : cases) fs::create_symlink(c.to, P(c.link));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        std::string error;
        const std::string text = std::string("via ") + c.link;
        ASSERT_TRUE(Commit(P(c.link), text, error)) << error;
        EXPECT_TRUE(fs::is_symlink(P(c.link)));
        EXPECT_EQ(fs::read_symlink(P(c.link)).string(), c.to);
        EXPECT_EQ(Get(c.written), text);
    }
    std::set<std::string> real;
    for (const auto& e : fs::directory_iterator(dir / "real")) real.insert(e.path().filename().string());
    EXPECT_EQ(real, (std::set<std::string>{"a.tvr", "b.tvr", "new.tvr"}));
}

TEST_F(SaveFile, KeepsThePermissionBitsOfTheFileItReplaces) {
    for (unsigned mode : {0600u, 0640u, 0664u, 0755u, 0602u}) {
        SCOPED_TRACE(mode);
        Put("p.tvr", "old");
        ::chmod(P("p.tvr").c_str(), mode);
        std::string error;
        ASSERT_TRUE(Commit(P("p.tvr"), "new", error)) << error;
        EXPECT_EQ(Mode("p.tvr"), mode);
        fs::remove(P("p.tvr"));
    }
    // A new file gets what the umask leaves of rw-rw-rw-.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::string error;
    ASSERT_TRUE(Commit(P("fresh.tvr"), "new", error)) << error;
    EXPECT_EQ(Mode("fresh.tvr"), 0666u & ~unsigned(mask));
}

TEST_F(SaveFile, RefusesWhatMayNotBeWrittenAndChangesNothing) {
    Put("ro.tvr", "old");
    ::chmod(P("ro.tvr").c_str(), 0444);
    Put("owner-ro.tvr", "old");
    ::chmod(P("owner-ro.tvr").c_str(), 0400);
    fs::create_symlink("ro.tvr", P("link-to-ro.tvr"));
    fs::create_directories(dir / "folder.tvr");
    ASSERT_EQ(::mkfifo(P("fifo.tvr").c_str(), 0666), 0);
    const std::set<std::string> before = Names();
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        // Refused also for the superuser, for whom the write bits mean nothing to the system.
        {"ro.tvr", "защищён от записи"},
        {"owner-ro.tvr", "защищён от записи"},
        {"link-to-ro.tvr", "защищён от записи"},
        {"folder.tvr", "это папка"},
        {"fifo.tvr", "это именованный канал, а не файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Commit(P(c.name), "new", error));
        EXPECT_TRUE(Has(cp1251::ToUtf8(error), c.reason)) << cp1251::ToUtf8(error);
    }
    EXPECT_EQ(Get("ro.tvr"), "old");
    EXPECT_EQ(Mode("ro.tvr"), 0444u);
    EXPECT_EQ(Names(), before);

    // The project's save gives the program's own message first.
    std::string error;
    EXPECT_FALSE(SaveProject(P("ro.tvr"), CProject(), error));
    EXPECT_EQ(error.substr(0, error.find('\n')), "Не могу сохранить информацию."_cp);
}

TEST_F(SaveFile, AStepThatFailsLeavesTheOldFileAndNoNewOne) {
    struct Case {
        const char* step;
        COutFile::SysCalls calls;
        const char* reason;
        const char* cause = "";
    } cases[] = {
        {"write: disk full",
         {[](int, const void*, std::size_t) -> ssize_t { return errno = ENOSPC, -1; }, ::fsync, ::close, ::rename},
         "нет места"},
        {"write: nothing written", {[](int, const void*, std::size_t) -> ssize_t { return 0; }, ::fsync, ::close, ::rename},
         "нет места"},
        // The system's reasons in the program's language, not in its own.
        {"flush", {::write, [](int) { return errno = EIO, -1; }, ::close, ::rename},
         "Ошибка записи файла", "ошибка ввода-вывода"},
        {"close", {::write, ::fsync, [](int fd) { return ::close(fd), errno = EIO, -1; }, ::rename},
         "Ошибка записи файла", "ошибка ввода-вывода"},
        {"rename", {::write, ::fsync, ::close, [](const char*, const char*) { return errno = EXDEV, -1; }},
         "Не могу записать в папку", "файл нельзя перенести на другой диск"},
        {"rename: any other cause", {::write, ::fsync, ::close, [](const char*, const char*) { return errno = ENOLINK, -1; }},
         "Не могу записать в папку", "ошибка системы № 67"},
        // The folder is there: the new file is what was removed.
        {"rename: the new file removed", {::write, ::fsync, ::close, [](const char*, const char*) { return errno = ENOENT, -1; }},
         "удалён из папки до того, как заменил файл", "p.tvr"},
    };
    Put("p.tvr", "old");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const COutFile::SysCalls previous = COutFile::SetSysCalls(c.calls);
        std::string error;
        const bool ok = Commit(P("p.tvr"), "new", error);
        COutFile::SetSysCalls(previous);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(Has(cp1251::ToUtf8(error), c.reason)) << cp1251::ToUtf8(error);
        EXPECT_TRUE(Has(cp1251::ToUtf8(error), c.cause)) << cp1251::ToUtf8(error);
        EXPECT_EQ(Get("p.tvr"), "old");
        EXPECT_EQ(Names(), std::set<std::string>{"p.tvr"});
    }
}

// Another save of the file, run whole while this one is about to rename its new file, leaves
// that file alone: it is kept locked up to the rename, so the other's sweep does not take it
// for a leftover.
TEST_F(SaveFile, ASaveBetweenAnothersWriteAndRenameLeavesItsNewFileAlone) {
    Put("p.tvr", "old");
    const COutFile::SysCalls previous = COutFile::SetSysCalls(
        {::write, ::fsync, ::close, [](const char* from, const char* to) {
             static bool inner = false;
             if (!inner) {
                 inner = true;
                 std::string error;
                 EXPECT_TRUE(Commit(to, "inner", error)) << cp1251::ToUtf8(error);
                 inner = false;
             }
             return ::rename(from, to);
         }});
    std::string error;
    const bool ok = Commit(P("p.tvr"), "outer", error);
    COutFile::SetSysCalls(previous);
    EXPECT_TRUE(ok) << cp1251::ToUtf8(error);
    EXPECT_EQ(Get("p.tvr"), "outer");
    EXPECT_EQ(Names(), std::set<std::string>{"p.tvr"});
}

TEST_F(SaveFile, AFolderWithoutWriteRightIsNamedAsTheCause) {
    // A writable file in a folder that is not: the new file cannot be made beside it.
    Put("p.tvr", "old");
    ::chmod(P("p.tvr").c_str(), 0666);
    ::chmod(dir.c_str(), 0555);
    auto attempt = [&](std::string& error) { return Commit(P("p.tvr"), "new", error); };
    std::string error;
    bool ok = false;
    if (::geteuid() != 0) {
        ok = attempt(error);
    } else {
        // The superuser writes into any folder: try it as an ordinary user in a child process.
        ok = InChild([&](std::string& e) { return ::setgid(65534) == 0 && ::setuid(65534) == 0 && attempt(e) ? 0 : 1; },
                     error) == 0;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(cp1251::ToUtf8(error), "Нет права записи в папку " + dir.string());
    EXPECT_EQ(Get("p.tvr"), "old");
}

// A read-only mount is named as the cause, not the file's own protection: the folder made a
// read-only mount of its own in a child process (skipped where the system lets no process
// have a mount namespace of its own).
TEST_F(SaveFile, AReadOnlyDiskIsNamedAsTheCause) {
    Put("p.tvr", "old");
    ::chmod(P("p.tvr").c_str(), 0644);
    std::string told;
    const int code = InChild(
        [&](std::string& text) {
            const bool own = ::unshare(::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                             ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
            if (!own) return 3;
            std::string replacing, fresh;
            const bool a = Commit(P("p.tvr"), "new", replacing);
            const bool b = Commit(P("fresh.tvr"), "new", fresh);
            text = replacing + '\n' + fresh;
            return !a && !b ? 0 : 1;
        },
        told);
    if (code == 3) GTEST_SKIP() << "no mount namespace of its own here";
    ASSERT_EQ(code, 0) << cp1251::ToUtf8(told);
    EXPECT_EQ(cp1251::ToUtf8(told), "Файл " + P("p.tvr") + " на диске, открытом только для чтения\n" +
                                        "Папка " + dir.string() + " на диске, открытом только для чтения");
    EXPECT_EQ(Get("p.tvr"), "old");
}

// A name the folder cannot hold is said so in Russian; one it can hold is saved, however near
// the limit (the new file beside it takes a shorter form of the name).
TEST_F(SaveFile, NamesAtAndBeyondTheLongestAFolderHolds) {
    // 255 bytes each; the second's Щ stands where the new file's shorter form cuts the name.
    const std::string longest(255, 'n'), cyrillic = std::string(239, 'a') + "Щ" + std::string(10, 'b') + ".tvr";
    for (const std::string& name : {std::string(251, 'n') + ".tvr", cyrillic}) {
        SCOPED_TRACE(name.size());
        std::string error;
        EXPECT_TRUE(Commit(P(name), "new", error)) << cp1251::ToUtf8(error);
        EXPECT_EQ(Get(name), "new");
        EXPECT_TRUE(Commit(P(name), "newer", error)) << cp1251::ToUtf8(error);  // and replaced
        EXPECT_EQ(Names(), std::set<std::string>{name});
        fs::remove(P(name));
    }
    std::string error;
    EXPECT_FALSE(Commit(P(longest + ".tvr"), "new", error));
    EXPECT_EQ(cp1251::ToUtf8(error), "Слишком длинное имя файла " + P(longest + ".tvr"));
    EXPECT_TRUE(Names().empty());
}

// What a save killed midway left beside the file is removed by the next save of that file: not
// a save of it still going on in another program (its file locked), nor another file's.
TEST_F(SaveFile, TheNextSaveRemovesWhatAKilledOneLeft) {
    Put("p.tvr", "old");
    const std::set<std::string> stay = {".p.tvr.inuse000.tmp~", ".q.tvr.abcd1234.tmp~", ".p.tvr.ABCD1234.tmp~",
                                        ".p.tvr.abcd123.tmp~", "p.tvr.abcd1234.tmp~"};
    for (const std::string& n : stay) Put(n, "x");
    for (const char* n : {".p.tvr.abcd1234.tmp~", ".p.tvr.zz99zz99.tmp~"}) Put(n, "killed");
    fs::create_directories(dir / ".p.tvr.folder00.tmp~");  // no file: left alone
    const int held = ::open(P(".p.tvr.inuse000.tmp~").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::string error;
    ASSERT_TRUE(Commit(P("p.tvr"), "new", error)) << cp1251::ToUtf8(error);
    ::close(held);
    std::set<std::string> want = stay;
    want.insert("p.tvr");
    want.insert(".p.tvr.folder00.tmp~");
    EXPECT_EQ(Names(), want);
    EXPECT_EQ(Get("p.tvr"), "new");

    // The shortened form of a long name's new file.
    const std::string name = std::string(250, 'n') + ".tvr";
    const std::string left = "." + std::string(240, 'n') + ".abcd1234.tmp~";
    Put(left, "killed");
    ASSERT_TRUE(Commit(P(name), "new", error)) << cp1251::ToUtf8(error);
    EXPECT_FALSE(fs::exists(P(left)));
}

// Two programs save one file again and again, as two windows on one project would: no save
// fails, and every read of the file between the saves opens one of the two projects whole.
TEST_F(SaveFile, TwoProgramsSavingOneFileNeverFailNorMix) {
    CProject one, two;
    one.clock = "1";
    two.clock = "2";
    two.pages.assign(3, two.pages.front());
    for (const char* name : {"b", "c"}) two.pageNames.AddRow({name});
    std::vector<std::uint8_t> images[2];
    for (int k = 0; k < 2; ++k) {
        COutFile f;
        (k ? two : one).Save(f);
        images[k] = f.Bytes();
    }
    ASSERT_NE(images[0].size(), images[1].size());
    auto saves = [&](const CProject& mine, std::string& told) {
        int failed = 0, mixed = 0;
        for (int i = 0; i < 400; ++i) {
            std::string error;
            if (!SaveProject(P("p.tvr"), mine, error)) {
                if (failed++ == 0) told = error;
                continue;
            }
            CInFile in;
            CProject back;
            std::vector<std::uint8_t> bytes;
            if (CInFile::Load(P("p.tvr"), in, error)) {
                bytes.resize(in.Size());
                in.Read(bytes.data(), bytes.size());
                in = CInFile(bytes);
            }
            if ((bytes != images[0] && bytes != images[1]) || !LoadProject(in, back, error)) ++mixed;
        }
        told = std::to_string(failed) + " " + std::to_string(mixed) + " " + told;
        return 0;
    };
    const Child a = Spawn([&](std::string& t) { return saves(one, t); });
    const Child b = Spawn([&](std::string& t) { return saves(two, t); });
    std::string toldA, toldB;
    EXPECT_EQ(Finish(a, toldA), 0);
    EXPECT_EQ(Finish(b, toldB), 0);
    // Failed saves, mixed reads, the first failure's message.
    EXPECT_EQ(cp1251::ToUtf8(toldA), "0 0 ");
    EXPECT_EQ(cp1251::ToUtf8(toldB), "0 0 ");
    EXPECT_EQ(Names(), std::set<std::string>{"p.tvr"});
}

// A save that must find at the path what it last read or wrote there: a change of the bytes,
// however small and however soon after, or the file removed or swapped, refuses it and tells
// what stands there now; the same bytes written again do not. Told that, the save replaces it.
TEST_F(SaveFile, ACheckedSaveReplacesOnlyWhatItExpects) {
    using EKind = SFileStamp::EKind;
    using EResult = COutFile::EResult;
    struct Case {
        const char* what;
        std::function<void()> other;  // what another program does meanwhile
        EResult result;
        EKind found = EKind::kFile;
    } cases[] = {
        {"nothing", [] {}, EResult::kDone},
        {"the same bytes written again", [&] { Put("p.tvr", "old text"); }, EResult::kDone},
        // Within one tick of the file system's clock, and of the same length.
        {"one byte changed in place", [&] {
             std::fstream f(P("p.tvr"), std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(3);
             f.put('!');
         }, EResult::kChanged},
        {"replaced by a longer text", [&] { Put("p.tvr", "old text, and more"); }, EResult::kChanged},
        {"removed", [&] { fs::remove(P("p.tvr")); }, EResult::kChanged, EKind::kNone},
        {"a link to another file in its place", [&] {
             Put("other.tvr", "other");
             fs::remove(P("p.tvr"));
             fs::create_symlink("other.tvr", P("p.tvr"));
         }, EResult::kChanged},
        // What is no file is refused by the write itself, with its reason.
        {"a folder in its place", [&] {
             fs::remove(P("p.tvr"));
             fs::create_directory(P("p.tvr"));
         }, EResult::kFailed, EKind::kNotAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(P("p.tvr"));
        fs::remove_all(P("other.tvr"));
        Put("p.tvr", "old text");
        SFileStamp expected = SFileStamp::At(P("p.tvr"));
        ASSERT_EQ(expected.kind, EKind::kFile);
        c.other();
        const std::string left = fs::is_regular_file(P("p.tvr")) ? Get("p.tvr") : "";
        COutFile f;
        f.Write("new", 3);
        std::string error;
        const SFileStamp before = expected;
        const EResult result = f.Commit(P("p.tvr"), expected, error);
        EXPECT_EQ(result, c.result) << cp1251::ToUtf8(error);
        if (result == EResult::kDone) {
            EXPECT_EQ(Get("p.tvr"), "new");
            EXPECT_EQ(expected, SFileStamp::At(P("p.tvr")));  // what it wrote
            continue;
        }
        if (result == EResult::kFailed) {
            EXPECT_TRUE(Has(cp1251::ToUtf8(error), "это папка")) << cp1251::ToUtf8(error);
            EXPECT_EQ(expected, before);
            continue;
        }
        EXPECT_EQ(expected.kind, c.found);
        EXPECT_EQ(expected, SFileStamp::At(P("p.tvr")));
        EXPECT_EQ(fs::is_regular_file(P("p.tvr")) ? Get("p.tvr") : "", left);  // as the other program left it
        ASSERT_EQ(f.Commit(P("p.tvr"), expected, error), EResult::kDone) << cp1251::ToUtf8(error);
        EXPECT_EQ(Get("p.tvr"), "new");
    }
}

// Two windows on one file, in two programs: each opens it, changes its project and saves,
// and a save that finds the file changed by the other opens it again first. No save may
// replace a version of the file that another save has replaced already: that would throw the
// other's work away unseen.
TEST_F(SaveFile, TwoWindowsOnOneFileNeverSaveOverEachOther) {
    {
        std::string error;
        ASSERT_TRUE(SaveProject(P("p.tvr"), CProject(), error)) << cp1251::ToUtf8(error);
    }
    const SFileStamp first = SFileStamp::At(P("p.tvr"));
    // Each save told as "before after" hashes; then the counts of saves refused and failed.
    auto window = [&](const char* name, std::string& told) {
        CProject project;
        SFileStamp known;
        std::string error;
        int refused = 0, failed = 0;
        bool stale = true;
        for (int i = 0; i < 300; ++i) {
            if (stale && !LoadProject(P("p.tvr"), project, error, &known)) ++failed;
            project.clock = name + std::to_string(i);  // digits, as the clock field holds
            const SFileStamp before = known;
            switch (SaveProject(P("p.tvr"), project, known, error)) {
                case COutFile::EResult::kDone:
                    told += std::to_string(before.hash) + " " + std::to_string(known.hash) + "\n";
                    stale = false;
                    break;
                case COutFile::EResult::kChanged: ++refused, stale = true; break;
                case COutFile::EResult::kFailed: ++failed; break;
            }
        }
        told += "- " + std::to_string(refused) + " " + std::to_string(failed) + "\n";
        return 0;
    };
    const Child a = Spawn([&](std::string& t) { return window("1", t); });
    const Child b = Spawn([&](std::string& t) { return window("2", t); });
    std::string toldA, toldB;
    ASSERT_EQ(Finish(a, toldA), 0);
    ASSERT_EQ(Finish(b, toldB), 0);
    std::map<std::string, std::string> replaced;  // version -> the version that replaced it
    int refused = 0, saves = 0;
    for (const std::string& told : {toldA, toldB}) {
        std::istringstream in(told);
        for (std::string before, after; in >> before >> after;) {
            if (before == "-") {
                int failed = 0;
                refused += std::stoi(after);
                in >> failed;
                EXPECT_EQ(failed, 0);
                break;
            }
            ++saves;
            EXPECT_TRUE(replaced.emplace(before, after).second) << "version " << before << " replaced twice";
        }
    }
    // The saves form one line of versions, from the first file to the one on disk.
    std::string at = std::to_string(first.hash);
    int followed = 0;
    for (auto next = replaced.find(at); next != replaced.end(); next = replaced.find(at)) at = next->second, ++followed;
    EXPECT_EQ(followed, saves);
    EXPECT_EQ(at, std::to_string(SFileStamp::At(P("p.tvr")).hash));
    EXPECT_GT(refused, 0);  // the two did meet
    EXPECT_EQ(Names(), std::set<std::string>{"p.tvr"});
}
