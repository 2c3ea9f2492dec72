#pragma once
// Temporary folders of the tests. FreshTempDir: one folder per test, named after the process
// and the test, emptied when the test asks for it and left for a look afterwards. TempDir: one
// folder per object, unique to the call, removed with its contents when the object is destroyed
// (TVR_KEEP_GHDL keeps it), for the runs of a test that work at once (GHDL).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tvrtest {

inline std::filesystem::path FreshTempDir(std::string_view stem) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto dir = std::filesystem::temp_directory_path() /
                     (std::string(stem) + "-" + std::to_string(::getpid()) + "-" + (test ? test->name() : "none"));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class TempDir {
public:
    explicit TempDir(std::string_view stem = "tvr_vhdl") {
        std::string templ = (std::filesystem::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        if (path_.empty() || std::getenv("TVR_KEEP_GHDL")) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Empty when no folder could be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace tvrtest
