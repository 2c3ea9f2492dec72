#pragma once
// What the fuzz targets share: a file in memory that the project reader opens by its path as
// any other file, and the project as the main window holds it (the document, the grids it
// shows the tables in, the clock field) with the window's compile-and-link road over those
// grids. One instance lives for the whole run: each input replaces the project as Open does,
// and every compile rebuilds the models it uses, so nothing is made anew per input.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/Ccompiler.h"
#include "compiler/Clinker.h"
#include "core/Cvhdl.h"
#include "peripherals/Cdiv.h"
#include "shell/Cbuild.h"
#include "shell/Cdocument.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

namespace fuzz {

// Ends the run as a finding: libFuzzer reports the input that led here.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

class MemFile {
public:
    MemFile() : fd_(::memfd_create("tvr-fuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) Fail("memfd_create");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemFile() { ::close(fd_); }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    // The file's whole content becomes these bytes.
    const std::string& Hold(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(fd_, 0) != 0) Fail("ftruncate");
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) Fail("pwrite");
            done += static_cast<std::size_t>(n);
        }
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

class Desk {
public:
    Desk() {
        auto& v = doc.views;
        v.ramGrid = &ram;
        v.pageList = &pageList;
        v.divGrid = &dividers;
        v.portsGrid = &ports;
        v.uartGrid = &uarts;
        v.timerGrid = &timers;
        v.filterGrid = &filters;
        v.delitGrid = &delits;
        v.modulGrid = &moduls;
        v.getClock = [this] { return clock; };
        v.setClock = [this](const std::string& c) { clock = c; };

        compiler.SetErrorOutput(&pane);
        compiler.SetRamGrid(&ram);
        build.compiler = &compiler;
        build.vhdl = &generator;
        build.pane = &pane;
        build.memo = &vhdl;
        build.listing = &listing;
        build.portsGrid = &ports;
        build.uartGrid = &uarts;
        build.timersGrid = &timers;
        build.delitGrid = &delits;
        build.checkDividers = [this] {
            std::int32_t clockHz = 0;
            return Div.CheckGrid(dividers, clock, &clockHz);
        };
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Open of the main window on these bytes.
    bool Open(const std::uint8_t* data, std::size_t size) {
        std::string error;
        const bool ok = doc.Open(file_.Hold(data, size), error);
        if (!ok && error.empty()) Fail("a refused file without a message");
        return ok;
    }

    // F9 on the project as it stands.
    EBuildResult Build() {
        texts_.clear();
        for (const CEdit& page : doc.pages) texts_.push_back(page.GetText());
        return Build(texts_);
    }
    // The same with these page texts in place of the pages' own.
    EBuildResult Build(const std::vector<std::string>& pageTexts) {
        Linker.SetErrorOutput(&pane);
        return RunBuild(build, pageTexts, "fuzz");
    }

    CDocument doc;
    std::string clock;
    ui::Grid ram{5, 1}, pageList{1, 1}, dividers{5, 1}, ports{7, 1}, uarts{9, 1}, timers{5, 1}, filters{2, 1},
        delits{2, 1}, moduls{1, 1};
    ui::Lines pane, vhdl;
    ui::Grid listing{5, 1};
    CCompiler compiler;
    CVhdl generator;
    SBuild build;

private:
    MemFile file_;
    std::vector<std::string> texts_;
};

}  // namespace fuzz
