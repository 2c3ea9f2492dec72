// The first F9 in the real main window, offscreen: a fresh process opens the big project
// (tests/support/BigProject.h) through the window's Open, presses F9 and serves the window's
// events until the screen shows the result, then presses F9 once more.
//  - FirstF9/lines/tab: tab 0 the FORTH page in front (the message pane shows the result),
//    1 the listing's page "Просматриваем", 2 the debugger's page "Отлаживаем". Time: the
//    first F9's wall time, from the key to the moment the page in front has painted after
//    the command and no event waits. Counters, the best of the iterations: first_ms as the
//    time, command_ms the command alone (the key's handler), second_ms the second F9 to its
//    result, open_ms the Open, maxrss_MB the process's peak resident size after both, and
//    rss_f9_MB how much the first F9 grew the resident size.
//  - FirstShow/lines/shape/tab: after F9 with the FORTH page in front, a click on a tab the user had
//    not opened yet: 1 the listing's page "Просматриваем", 3 the "VHDL" page. Time: from the
//    click to the moment the page has painted and no event waits (the window is frozen that
//    long). Shapes: 0 the called words, 1 the same with ports, UARTs and timers. Counters, the best of the iterations: show_ms as the time, rss_show_MB how much the
//    show grew the resident size, text_MB the VHDL text's size (its lines, each with a line
//    feed, as the batch tool writes it) and rss_per_text that growth over it.
// Each iteration is a child process (this program with --f9 PATH TAB or --show PATH TAB):
// nothing of a run before it helps (fonts, caches, heap already grown).
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/MainForm.h"
#include "support/BigProject.h"
#include "support/MainWindow.h"
#include "ui/Cp1251.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/LinesView.h"
#include "ui/widgets/MemoView.h"
#include "ui/widgets/PaintBoxView.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Resident size now, in MB (from /proc/self/statm).
double ResidentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Paint events of one widget since the last look.
struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// The events of the window until the widget has painted and nothing more waits; false when
// it has not painted within a minute.
bool ServeUntilPainted(Paints& paints) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (int idle = 0; idle < 3;) {
        if (Clock::now() > deadline) return false;
        const int before = paints.count;
        QApplication::processEvents(QEventLoop::AllEvents);
        QApplication::sendPostedEvents();
        idle = paints.count > 0 && paints.count == before ? idle + 1 : 0;
    }
    return true;
}

// F9 as the user presses it, to the result on screen; false when the command did not link.
bool PressF9(TMainForm& f, QWidget* watched, double& command, double& shown) {
    Paints paints;
    watched->installEventFilter(&paints);
    // The key goes to the window's focus (the Run form, shown during a command, took it).
    QApplication::setActiveWindow(&f);
    int triggered = 0;
    const auto c = QObject::connect(f.CompileLinkerItem, &QAction::triggered, [&] { ++triggered; });
    const auto t0 = Clock::now();
    QTest::keyClick(&f, Qt::Key_F9);
    command = Since(t0);
    QObject::disconnect(c);
    if (triggered != 1) {
        std::fprintf(stderr, "f9_bench: F9 ran no command\n");
        return false;
    }
    command = Since(t0);
    const bool painted = ServeUntilPainted(paints);
    shown = Since(t0);
    watched->removeEventFilter(&paints);
    if (!painted) std::fprintf(stderr, "f9_bench: the page did not paint\n");
    return painted && f.DebugThread != nullptr && !f.EditError.All().empty() &&
           f.EditError.All().back() == "Отладка ждёт умелого руководства..."_cp;
}

// With TVR_SHOTS set, the window after the F9s into that folder: the listing at its top and
// at its end, the debugger's page (with the RAM view beside it) and the VHDL page.
void Shots(TMainForm& f, const std::string& folder) {
    std::filesystem::create_directories(folder);
    auto shot = [&](const char* name) {
        QApplication::processEvents();
        f.grab().save(QString::fromStdString(folder + "/" + name));
    };
    f.PageControlLeft->setCurrentWidget(f.TabView);
    shot("f9-listing-top.png");
    f.grid_debug_Text2View->verticalScrollBar()->setValue(f.grid_debug_Text2View->verticalScrollBar()->maximum());
    shot("f9-listing-end.png");
    f.PageControlLeft->setCurrentWidget(f.TabDebug);
    shot("f9-debugger.png");
    f.PageControlRight->setCurrentWidget(f.TabPeriph);
    f.PageControlPeriph->setCurrentIndex(0);
    shot("f9-debugger-ram.png");
    f.PageControlLeft->setCurrentWidget(f.TabVhdl);
    shot("f9-vhdl.png");
}

int F9InThisProcess(int argc, char** argv) {
    const std::string path = argv[2];
    const int tab = std::atoi(argv[3]);
    ui::widgets::Application app(argc, argv);
    tvrtest::MainWindow window;
    TMainForm& f = *window.form;
    QApplication::processEvents();
    const auto open0 = Clock::now();
    window.Open(path);
    QApplication::processEvents();
    const double open = Since(open0);
    QWidget* page = tab == 1 ? f.TabView : tab == 2 ? f.TabDebug : f.TabForth;
    QWidget* watched = tab == 1   ? f.grid_debug_Text2View->viewport()
                       : tab == 2 ? static_cast<QWidget*>(f.imagedView)
                                  : f.EditErrorView->viewport();
    f.PageControlLeft->setCurrentWidget(page);
    f.activateWindow();
    QApplication::processEvents();
    const double rss0 = ResidentMb();
    double command = 0, first = 0, command2 = 0, second = 0;
    if (!PressF9(f, watched, command, first)) return 1;
    const double rss1 = ResidentMb();
    if (!PressF9(f, watched, command2, second)) return 1;
    if (const char* shots = std::getenv("TVR_SHOTS"); shots && *shots) Shots(f, shots);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%.6f %.6f %.6f %.6f %.3f %.3f\n", first, command, second, open,
                static_cast<double>(ru.ru_maxrss) / 1024.0, rss1 - rss0);
    return 0;
}

// The VHDL text's size in MB: its lines, each with a line feed.
double VhdlTextMb(const TMainForm& f) {
    std::size_t bytes = 0;
    for (std::string_view l : f.MemoVhdl) bytes += l.size() + 1;
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

int ShowInThisProcess(int argc, char** argv) {
    const std::string path = argv[2];
    const int tab = std::atoi(argv[3]);
    ui::widgets::Application app(argc, argv);
    tvrtest::MainWindow window;
    TMainForm& f = *window.form;
    QApplication::processEvents();
    window.Open(path);
    f.PageControlLeft->setCurrentWidget(f.TabForth);
    f.activateWindow();
    QApplication::processEvents();
    double command = 0, shown = 0;
    if (!PressF9(f, f.EditErrorView->viewport(), command, shown)) return 1;
    QWidget* page = tab == 1 ? f.TabView : f.TabVhdl;
    QWidget* watched = tab == 1 ? f.grid_debug_Text2View->viewport() : f.MemoVhdlView->viewport();
    // As the user clicks it: on the tab bar.
    QTabBar* bar = f.PageControlLeft->tabBar();
    const QPoint at = bar->tabRect(f.PageControlLeft->indexOf(page)).center();
    const double rss0 = ResidentMb();
    Paints paints;
    watched->installEventFilter(&paints);
    const auto t0 = Clock::now();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    const bool painted = ServeUntilPainted(paints);
    const double show = Since(t0);
    watched->removeEventFilter(&paints);
    const double rss1 = ResidentMb();
    if (!painted || f.PageControlLeft->currentWidget() != page) {
        std::fprintf(stderr, "f9_bench: the page was not shown\n");
        return 1;
    }
    std::printf("%.6f %.3f %.3f\n", show, rss1 - rss0, VhdlTextMb(f));
    return 0;
}

// Shape 0 the called words, 1 the same lines with 1,000 ports, 100 UARTs and 100 timers.
std::string ProjectFile(int lines, int shape = 0) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tvr_f9_bench_" + std::to_string(getpid()) + "_" +
                                                   std::to_string(lines) + "_" + std::to_string(shape) + ".tvr"))
            .string();
    if (std::filesystem::exists(path)) return path;
    tvrtest::ProjectBuilder b;
    if (shape == 1)
        tvrtest::ManyPortsProject(lines, 1000, 100, b);
    else
        tvrtest::CalledWordsProject(lines, b);
    return b.Write(path) ? path : std::string();
}

struct RemoveFiles {
    ~RemoveFiles() {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec))
            if (e.path().filename().string().rfind("tvr_f9_bench_" + std::to_string(getpid()) + "_", 0) == 0)
                std::filesystem::remove(e.path(), ec);
    }
} removeFiles;

struct SMeasure {
    double first = 0, command = 0, second = 0, open = 0, rss = 0, grown = 0;
};

bool MeasureInChild(const std::string& path, int tab, SMeasure& m) {
    const std::string command =
        "/proc/" + std::to_string(getpid()) + "/exe --f9 '" + path + "' " + std::to_string(tab);
    FILE* f = popen(command.c_str(), "r");
    if (!f) return false;
    const bool read = std::fscanf(f, "%lf %lf %lf %lf %lf %lf", &m.first, &m.command, &m.second, &m.open, &m.rss,
                                  &m.grown) == 6;
    return pclose(f) == 0 && read;
}

// Arguments: the lines, the page in front.
void BM_FirstF9(benchmark::State& state) {
    const std::string path = ProjectFile(static_cast<int>(state.range(0)));
    SMeasure best;
    bool any = false;
    for (auto _ : state) {
        SMeasure m;
        if (path.empty() || !MeasureInChild(path, static_cast<int>(state.range(1)), m)) {
            state.SkipWithError("the window did not show the linked program");
            return;
        }
        state.SetIterationTime(m.first);
        if (!any || m.first < best.first) best.first = m.first;
        if (!any || m.command < best.command) best.command = m.command;
        if (!any || m.second < best.second) best.second = m.second;
        if (!any || m.open < best.open) best.open = m.open;
        if (!any || m.rss < best.rss) best.rss = m.rss;
        if (!any || m.grown < best.grown) best.grown = m.grown;
        any = true;
    }
    state.counters["first_ms"] = best.first * 1000;
    state.counters["command_ms"] = best.command * 1000;
    state.counters["second_ms"] = best.second * 1000;
    state.counters["open_ms"] = best.open * 1000;
    state.counters["maxrss_MB"] = best.rss;
    state.counters["rss_f9_MB"] = best.grown;
}
BENCHMARK(BM_FirstF9)
    ->ArgNames({"lines", "tab"})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({20000, 2})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

bool ShowInChild(const std::string& path, int tab, double& show, double& grown, double& text) {
    const std::string command =
        "/proc/" + std::to_string(getpid()) + "/exe --show '" + path + "' " + std::to_string(tab);
    FILE* f = popen(command.c_str(), "r");
    if (!f) return false;
    const bool read = std::fscanf(f, "%lf %lf %lf", &show, &grown, &text) == 3;
    return pclose(f) == 0 && read;
}

// Arguments: the lines, the project's shape, the page clicked.
void BM_FirstShow(benchmark::State& state) {
    const std::string path = ProjectFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double best = 0, bestGrown = 0, text = 0;
    bool any = false;
    for (auto _ : state) {
        double show = 0, grown = 0;
        if (path.empty() || !ShowInChild(path, static_cast<int>(state.range(2)), show, grown, text)) {
            state.SkipWithError("the window did not show the page after F9");
            return;
        }
        state.SetIterationTime(show);
        if (!any || show < best) best = show;
        if (!any || grown < bestGrown) bestGrown = grown;
        any = true;
    }
    state.counters["show_ms"] = best * 1000;
    state.counters["rss_show_MB"] = bestGrown;
    state.counters["text_MB"] = text;
    state.counters["rss_per_text"] = text > 0 ? bestGrown / text : 0;
}
BENCHMARK(BM_FirstShow)
    ->ArgNames({"lines", "shape", "tab"})
    ->ArgsProduct({{20000, 100000}, {0, 1}, {3, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "--f9") return F9InThisProcess(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--show") return ShowInThisProcess(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
