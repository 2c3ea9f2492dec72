// Reading a project file never waits: a name that is no regular file (a named pipe, a device,
// a socket, a folder, a link to one of them) is refused at once with its reason, also when the
// name is swapped for a pipe while it is being opened.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/Cfile.h"
#include "shell/Cproject.h"
#include "support/FifoGuard.h"
#include "support/TempDir.h"
#include "support/Text.h"
#include "ui/Cp1251.h"

namespace {

namespace fs = std::filesystem;
using tvrtest::U8;

struct OpenFile : ::testing::Test {
    fs::path dir;
    void SetUp() override { dir = tvrtest::FreshTempDir("tvr-open"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
};

}  // namespace

TEST_F(OpenFile, WhatIsNoRegularFileIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(P("pipe.tvr").c_str(), 0666), 0);
    fs::create_symlink("pipe.tvr", P("link.tvr"));
    fs::create_directories(P("folder.tvr"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = P("sock.tvr");
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sockPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::listen(sock, 1);

    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {P("pipe.tvr"), " - это именованный канал, а не файл"},
        {P("link.tvr"), " - это именованный канал, а не файл"},
        {"/dev/zero", " - это устройство, а не файл"},  // endless: read, it would fill the limit
        {P("folder.tvr"), " - это папка, а не файл"},
        {sockPath, " - это сокет, а не файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        tvrtest::FifoGuard guard(P("pipe.tvr"));
        CInFile f;
        std::string error;
        EXPECT_FALSE(CInFile::Load(c.path, f, error));
        EXPECT_EQ(U8(error), c.path + c.reason);
        // The project's open gives its own first line before the reason.
        CProject project;
        EXPECT_FALSE(LoadProject(c.path, project, error));
        EXPECT_EQ(U8(error), "Не могу открыть файл.\n" + c.path + c.reason);
        EXPECT_FALSE(guard.Released());
    }
    ::close(sock);
}

// The name is swapped between a file and a named pipe while it is opened again and again: each
// open reads the file whole or refuses the pipe, and none waits on it.
TEST_F(OpenFile, ANameSwappedForAPipeMidwayIsRefusedToo) {
    const std::string text = "whole file";
    std::ofstream(P("file.src"), std::ios::binary) << text;
    ASSERT_EQ(::mkfifo(P("pipe.src").c_str(), 0666), 0);
    tvrtest::FifoGuard guard(P("pipe.src"));
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (bool pipe = false; !stop; pipe = !pipe) {
            ::unlink(P("next").c_str());  // left when it named what x.tvr already was
            ::link(P(pipe ? "pipe.src" : "file.src").c_str(), P("next").c_str());
            ::rename(P("next").c_str(), P("x.tvr").c_str());
        }
    });
    while (!fs::exists(P("x.tvr"))) std::this_thread::yield();
    int other = 0;
    for (int i = 0; i < 3000; ++i) {
        CInFile f;
        std::string error;
        if (CInFile::Load(P("x.tvr"), f, error)) {
            std::string got(f.Size(), '\0');
            f.Read(got.data(), got.size());
            if (got != text) ++other;
        } else if (U8(error) != P("x.tvr") + " - это именованный канал, а не файл") {
            ++other;
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(guard.Released());
}
