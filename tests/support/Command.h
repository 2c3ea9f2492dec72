#pragma once
// Runs a shell command and keeps what it writes: the one way the tests start GHDL and the
// batch tool.
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace tvrtest {

struct SRunResult {
    int status = -1;  // exit status of the command, -1 when it could not run or did not exit
    std::string output;
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

// Standard output only; the command redirects its errors as it likes.
inline SRunResult CaptureOutput(const std::string& command) {
    SRunResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Standard error joined to standard output.
inline SRunResult RunCommand(const std::string& command) { return CaptureOutput(command + " 2>&1"); }

}  // namespace tvrtest
