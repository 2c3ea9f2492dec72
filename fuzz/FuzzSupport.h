#pragma once
// What the fuzz targets share: how a finding ends the run, the CPU time an input may take, a
// file in memory that the project reader opens by its path as any other file, and the main
// window's document with the grids it shows its tables in. Each target keeps one instance of
// what it uses for the whole run: every input replaces the project as Open does, and every
// compile rebuilds the models it reads, so nothing is made anew per input.
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/Cdocument.h"
#include "base/Tables.h"
#include "ui/Grid.h"

namespace fuzz {

// Ends the run as a finding: libFuzzer keeps the input that led here.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

// At most a second of the process's CPU time for one input: an input beyond is a finding (a
// hang, or work far beyond the input's size). CPU time, not the clock on the wall, so that the
// verdict is the same on a machine that is busy with other work; the fuzzer's own timeout stays
// for an input that waits without computing. Armed for the lifetime of an instance.
class CpuBudget {
public:
    CpuBudget() {
        static const timer_t timer = MakeTimer();
        timer_ = timer;
        itimerspec second{};
        second.it_value.tv_sec = 1;
        ::timer_settime(timer_, 0, &second, nullptr);
    }
    ~CpuBudget() {
        const itimerspec off{};
        ::timer_settime(timer_, 0, &off, nullptr);
    }
    CpuBudget(const CpuBudget&) = delete;
    CpuBudget& operator=(const CpuBudget&) = delete;

private:
    static void OnExpiry(int) {
        static const char text[] = "fuzz finding: an input took more than a second of CPU time\n";
        (void)!::write(2, text, sizeof text - 1);
        std::abort();
    }
    static timer_t MakeTimer() {
        struct sigaction action{};
        action.sa_handler = OnExpiry;
        ::sigaction(SIGXCPU, &action, nullptr);
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGXCPU;
        timer_t timer{};
        if (::timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer) != 0) Fail("timer_create");
        return timer;
    }
    timer_t timer_;
};

class MemFile {
public:
    MemFile() : fd_(::memfd_create("tvr-fuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) Fail("memfd_create");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemFile() { ::close(fd_); }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    // The file's whole content becomes these bytes; returns its path.
    const std::string& Hold(const std::uint8_t* data, std::size_t size) {
        // Written over the last content and then cut to length, so the pages the file
        // already has are reused rather than freed and faulted in again.
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) Fail("pwrite");
            done += static_cast<std::size_t>(n);
        }
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail("ftruncate");
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// The main window's project: the document, the grids of the RAM table, the page list and the
// dialogs.
class Window {
public:
    Window() {
        auto& v = doc.views;
        v.grids = {.div = &dividers,
                   .ports = &ports,
                   .uarts = &uarts,
                   .timers = &timers,
                   .ram = &ram,
                   .pageNames = &pageList,
                   .filters = &filters,
                   .delits = &delits,
                   .moduls = &moduls};
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Back to a new project, as New leaves it. Called at the end of each input, so that what
    // one input allocates is freed within it: the fuzzer looks for leaks in every input that
    // ends with more blocks than it began with, and such an input costs a second run.
    void Reset() { doc.New(); }

    // Open on these bytes; a refusal must say why.
    bool Open(const std::uint8_t* data, std::size_t size) {
        std::string error;
        const bool ok = doc.Open(file_.Hold(data, size), error);
        if (!ok && error.empty()) Fail("a file refused without a message");
        return ok;
    }

    CDocument doc;
    ui::Grid ram{tables::Ram::kCols, 1}, pageList{tables::PageNames::kCols, 1}, dividers{tables::Div::kCols, 1},
        ports{tables::Ports::kCols, 1}, uarts{tables::Uarts::kCols, 1}, timers{tables::Timers::kCols, 1},
        filters{tables::Filters::kCols, 1}, delits{tables::Delits::kCols, 1}, moduls{tables::Moduls::kCols, 1};

private:
    MemFile file_;
};

}  // namespace fuzz
