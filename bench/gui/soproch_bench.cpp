// The coprocessor dialog in the real main window, offscreen (or in an X window under xvfb-run
// with QT_QPA_PLATFORM=xcb): 32 filters at the largest settings the dialog gives (size 32,
// mantissa 32, exponent 30), from a project file opened through the window's Open.
//  - BM_OpenDialog: the menu command "Сопроцессор", timed from the command to the dialog shown
//    and painted with no event waiting, then closed with OK on the dialog left as it was; the
//    time is the mean opening, counters median_ms and worst_ms over the openings and ok_ms the
//    mean time from OK to the command's end. Argument: 0 the project as the file holds it (the
//    traces it stores are zeros, as in the sample projects), 1 after F9 (every filter's test run
//    made by the VHDL step). The benchmark fails when the OK marks the project unsaved.
//  - BM_ShowOtherFilter: inside the open dialog, a click on the next filter's row, timed to the
//    graphs painted: the test run of a filter not shown before, and the drawing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "coprocessors/SoprochForm.h"
#include "peripherals/DivForm.h"
#include "shell/MainForm.h"
#include "support/MainWindow.h"
#include "support/ModalScript.h"
#include "support/ProjectBuilder.h"
#include "WindowBenchMain.h"
#include "ui/widgets/Application.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFilters = 32;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A low-pass filter of 32 taps a side whose three traces differ visibly.
std::unique_ptr<SFilter> Largest(int i) {
    auto r = std::make_unique<SFilter>();
    r->SetName("f" + std::to_string(i));
    r->SetFreq("fs");
    r->mantissaBits = 32;
    r->exponentBits = 30;
    r->size = 32;
    for (int k = 0; k < 32; ++k) {
        r->b[k] = 1.0 / 32;
        r->a[k] = k == 0 ? 1.0 : (k == 1 ? -0.3 : 0.0);
    }
    r->fd = 8000;
    r->fr1 = 100 + i, r->amp1 = 600, r->offset = 10;
    r->fr2 = 2500, r->amp2 = 300;
    r->fr3 = 3100, r->amp3 = 150;
    return r;
}

struct SWindow {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tvr_soproch_bench_" + std::to_string(getpid()));
    std::unique_ptr<tvrtest::MainWindow> window;

    explicit SWindow(bool compiled) {
        tvrtest::ProjectBuilder b;
        b.Options(COptions({{COptions::kSign, 1}, {COptions::kDataWidth, 16}}))
            .Clock("50000000")
            .Dividers({{"fs", "8000", "", "", ""}});
        for (int i = 0; i < kFilters; ++i) b.Filter(*Largest(i));
        b.Page("", "1 f0 ! f0 @ DROP");
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "filters.tvr").string();
        if (!b.Write(path)) return;
        window = std::make_unique<tvrtest::MainWindow>();
        window->Open(path);
        if (compiled) window->form->CompileLinkerItemClick();
        window->form->SetSaved(true);
    }
    ~SWindow() {
        window.reset();
        std::filesystem::remove_all(dir);
    }
};

// The dialog shown and painted, nothing waiting.
void ShowAndPaint(QDialog& d) {
    d.show();
    QApplication::processEvents();
    QApplication::processEvents();
}

void BM_OpenDialog(benchmark::State& state) {
    SWindow w(state.range(0) == 1);
    if (!w.window || Filters.GetCount() != kFilters) {
        state.SkipWithError("the project did not open");
        return;
    }
    TMainForm& form = *w.window->form;
    std::vector<double> openings, oks;
    bool stayedSaved = true;
    for (auto _ : state) {
        Clock::time_point shown{}, ok{};
        const Clock::time_point start = Clock::now();
        {
            tvrtest::ModalScript script([&](QDialog& d) {
                ShowAndPaint(d);
                shown = Clock::now();
                ok = Clock::now();
                SoprochForm->OKBtnClick();
                d.hide();
            });
            form.SoprochClick();
        }
        const Clock::time_point end = Clock::now();
        stayedSaved = stayedSaved && form.IsSaved();
        openings.push_back(Ms(shown - start));
        oks.push_back(Ms(end - ok));
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
    if (!stayedSaved) {
        state.SkipWithError("OK on the dialog left as it was marked the project unsaved");
        return;
    }
    std::vector<double> sorted = openings;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["worst_ms"] = sorted.back();
    double okSum = 0;
    for (double v : oks) okSum += v;
    state.counters["ok_ms"] = okSum / static_cast<double>(oks.size());
}
BENCHMARK(BM_OpenDialog)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ShowOtherFilter(benchmark::State& state) {
    SWindow w(false);
    if (!w.window || Filters.GetCount() != kFilters) {
        state.SkipWithError("the project did not open");
        return;
    }
    TMainForm& form = *w.window->form;
    std::vector<double> times;
    tvrtest::ModalScript script([&](QDialog& d) {
        ShowAndPaint(d);
        int row = 1;
        for (auto _ : state) {
            row = row % kFilters + 1;
            const Clock::time_point start = Clock::now();
            SoprochForm->StringGridFilter.Select(0, row);
            QApplication::processEvents();
            const double t = Ms(Clock::now() - start);
            times.push_back(t);
            state.SetIterationTime(t / 1000);
        }
        SoprochForm->CancelBtnClick();
        d.hide();
    });
    form.SoprochClick();
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
}
BENCHMARK(BM_ShowOtherFilter)->Iterations(31)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tvrbench::RunWindowBenchmarks(argc, argv); }
