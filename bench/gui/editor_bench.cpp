// Typing on a Forth page, painted for real: a key press with its repaint should cost what the
// view shows, not what the page holds, and stay within one frame on a page of long lines.
//  - BM_TypeKey, BM_Overwrite, BM_Selection, BM_EnterAndUndo, BM_CaretDownAndUp: a page on
//    its paint box shown by the widget that shows it in the window (ui::widgets::PaintBoxView,
//    1200 by 800 pixels); each key is the page's own key handling, its paint on the view's
//    image canvas, and the widget's paint event that shows what was drawn. Arguments: the
//    line shape (0 short lines of a few words, 1 full lines of 170-200 columns of mixed
//    words, numbers, comments and punctuation: every style) and the page's lines. Their time
//    is that of two keys.
//  - BM_WindowTyping: the real main window (tvrtest::MainWindow, wide enough to show whole
//    lines of 180 columns), the page of full lines in its editor, keys sent to the focused
//    editor panel; each key is timed from the key to the moment the paint box has painted and
//    no event waits. Counters median_ms and worst_ms over the keys (the time is their mean).
//    The argument picks the keys (kPairs). Under xvfb-run with QT_QPA_PLATFORM=xcb it runs in
//    a real X window.
//  - BM_WindowRealKeys (an X display and xdotool only): the same with the keys typed through
//    the X server by xdotool (one child per key, whose exit status is checked), timed from
//    the key's arrival in the program to the repaint.
//  - BM_WindowWheel: bursts of five wheel notches over a view of the real window, twenty
//    down, twenty up. Arguments: the view (0 the focused editor, 1 the ROM listing, 2 the VHDL
//    page) and the lines of the big project of tests/support/BigProject.h opened and compiled
//    with F9 first (0: none, the editor on its page of full lines). The notches are queued at
//    once, as a fast turn of the wheel sends them; a burst is timed from its first notch's
//    arrival to the moment the view has painted what they scrolled and no event waits (the
//    editor scrolls a line every ten notches). Counters median_ms and worst_ms over the
//    bursts; scrolled, the bursts that moved the view; arrivals_ms, the median time from a
//    burst's first notch to its fifth (the pace they came at, part of the burst's time);
//    worst_cpu_ms, the main thread's processor time in the slowest burst (far below its
//    worst_ms, the burst waited for a loaded machine rather than worked).
//  - BM_WindowRealWheel (an X display and xdotool only): the same with the notches clicked
//    through the X server (xdotool click --repeat 5 of button 5 or 4 over the view).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/Cdictionary.h"
#include "shell/Cedit.h"
#include "base/Cfile.h"
#include "shell/MainForm.h"
#include "support/BigProject.h"
#include "support/MainWindow.h"
#include "ui/PaintBox.h"
#include "ui/ScrollBar.h"
#include "WindowBenchMain.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/LinesView.h"
#include "ui/widgets/PaintBoxView.h"

namespace {

using Clock = std::chrono::steady_clock;

// The user's names the full lines use, known as a compile would leave them: user words,
// variable cells and ports show black (style 6).
void KnowTheWords() {
    Dictionary.FillStandardWords();
    Dictionary.AddUserWord("square", {});
    Dictionary.AddUserWord("blink", {});
    Dictionary.AddVariable("cnt", 3, true, 1);
    Dictionary.AddVariable("limit", 3, true, 1);
}

// Line i of a page of this shape. Full lines hold every style: primitives, numbers, user words
// and cells, control words, punctuation, words found nowhere, a "(" comment, and the rest of
// the line after "\" (comment) or "\\" (red).
std::string LineOf(int shape, int i) {
    static const char* shortLines[] = {": SQUARE ( n -- n*n ) DUP * ;", "  BEGIN led @ 1 + DUP led ! 100 < UNTIL",
                                       "\\ a line comment", "  cnt @ 0x1F AND IF 5 ELSE -7 THEN"};
    if (shape == 0) return shortLines[i % 4];
    static const char* pieces[] = {
        "cnt @", "1 +", "DUP", "limit @", "<", "IF", "square", "ELSE", "-7", "THEN", "( step )",
        "0x1F AND", "SWAP", "OVER", "blink", "led", "!", ",", "BEGIN", "DROP", "UNTIL", "12345", ";",
        ": twice", "DUP +", "{", "}", "stepper", "0xA5", "."};
    const int n = static_cast<int>(std::size(pieces));
    std::string line = i % 5 == 0 ? "" : "  ";
    const std::size_t target = 170 + static_cast<std::size_t>(i * 7 % 25);
    for (int k = i; line.size() < target - 20; ++k) {
        line += pieces[k % n];
        line += ' ';
    }
    line += i % 2 ? "\\ note on the line" : "\\\\ the rest in red";
    return line.substr(0, 200);
}

CInFile PageBlock(int shape, int lines) {
    COutFile out;
    WriteI32(out, lines);
    for (int i = 0; i < lines; ++i) CLine(LineOf(shape, i)).Save(out);
    return CInFile(out.Bytes());
}

// Paint events of one widget.
struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// A page on a paint box shown by the window's widget, offscreen.
struct View {
    ui::PaintBox box;
    ui::ScrollBar sx{ui::ScrollKind::Horizontal}, sy{ui::ScrollKind::Vertical};
    CEdit page{&box, &sx, &sy};
    ui::widgets::PaintBoxView view{&box};
    Paints paints;
    int unshown = 0;  // keys after which the widget did not paint

    View(int shape, int lines) {
        KnowTheWords();
        sx.SetParams(0, 0, 200);
        sx.OnChange = [this] { page.OnScrollX(); };
        sy.OnChange = [this] { page.OnScrollY(); };
        box.OnPaint = [this] { page.Paint(); };
        view.resize(1200, 800);  // 48 lines of 130 columns
        view.show();
        QApplication::processEvents();
        CInFile in = PageBlock(shape, lines);
        page.Load(in);
        page.SetFocused(true);
        page.SetCaret(10, lines / 2);
        view.installEventFilter(&paints);
        Key(0x24, true);  // Home: scrolls the caret's line into view
    }
    ~View() { view.removeEventFilter(&paints); }
    // The key, its paint on the view's image, and the widget's paint event that shows it.
    void Key(unsigned char key, bool isVirtual) {
        const int before = paints.count;
        page.KeyPress(key, isVirtual);
        QApplication::processEvents();
        if (paints.count == before) ++unshown;
    }
    void Check(benchmark::State& state) const {
        if (unshown) state.SkipWithError("a key was not shown");
    }
};

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "lines"});
    for (int shape : {0, 1})
        for (int lines : {100, 20000}) b->Args({shape, lines});
    b->Unit(benchmark::kMicrosecond);
}

// A character typed in the middle of the page and taken back with Backspace: two key presses,
// each with its undo snapshot, scrolling and repaint.
void BM_TypeKey(benchmark::State& state) {
    View v(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        v.Key('x', false);
        v.Key(8, false);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    v.Check(state);
}
BENCHMARK(BM_TypeKey)->Apply(Args);

// Overwrite mode: a character written over the next one, and the caret back.
void BM_Overwrite(benchmark::State& state) {
    View v(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    v.Key(0x2D, true);  // Insert: overwrite mode
    for (auto _ : state) {
        v.Key('x', false);
        v.Key(0x25, true);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    v.Check(state);
}
BENCHMARK(BM_Overwrite)->Apply(Args);

// A selection over twenty lines, its end moved right and back with Shift held: every key
// paints the selected columns white on blue.
void BM_Selection(benchmark::State& state) {
    View v(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    v.page.SetShift(true);
    v.page.StartSelection();
    for (int i = 0; i < 20; ++i) v.Key(0x28, true);
    for (auto _ : state) {
        v.Key(0x27, true);
        v.Key(0x25, true);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    v.Check(state);
}
BENCHMARK(BM_Selection)->Apply(Args);

// Enter splits the view's first line (every line below it moves), Ctrl+Z takes it back.
void BM_EnterAndUndo(benchmark::State& state) {
    View v(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    v.page.SetCaret(10, v.page.FirstLine());
    v.Key(0x24, true);
    for (auto _ : state) {
        v.Key(13, false);
        v.Key(26, false);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    v.Check(state);
}
BENCHMARK(BM_EnterAndUndo)->Apply(Args);

// A caret move down the page with the view following it.
void BM_CaretDownAndUp(benchmark::State& state) {
    View v(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        v.Key(0x28, true);
        v.Key(0x26, true);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    v.Check(state);
}
BENCHMARK(BM_CaretDownAndUp)->Apply(Args);

// ------------------------------------------------------------------------- the real window

// When a key typed through the X server reached the program: its short-cut override, which
// comes first (the editor's virtual keys are handled there), or its press.
struct KeyArrival : QObject {
    bool seen = false;
    Clock::time_point at;
    bool eventFilter(QObject*, QEvent* e) override {
        if ((e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) || seen) return false;
        // A combination counts from its key, not from its modifier's press before it.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta) {
            seen = true;
            at = Clock::now();
        }
        return false;
    }
};

// The events of the window until the paint box has painted past `before` and nothing more
// waits; false when it has not painted within ten seconds.
bool ServeUntilPainted(const Paints& paints, int before) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (paints.count <= before) {
        if (Clock::now() > deadline) return false;
        QApplication::processEvents(QEventLoop::AllEvents);
    }
    QApplication::processEvents(QEventLoop::AllEvents);
    return true;
}

struct Window {
    tvrtest::MainWindow window;
    TMainForm& f = *window.form;
    Paints paints;
    bool exposed = false;

    Window() {
        KnowTheWords();
        // Wide enough that the editor shows whole lines of 170 and more columns.
        f.resize(2200, 1200);
        CInFile in = PageBlock(1, 400);
        f.Page().Load(in);
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        exposed = QTest::qWaitForWindowExposed(&f);
        QTest::mouseClick(f.imageView, Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));  // the focus
        f.Page().SetCaret(60, 20);
        f.Page().Paint();
        QApplication::processEvents();
        f.Timer1->SetEnabled(false);  // no blink in between
        f.imageView->installEventFilter(&paints);
    }
    ~Window() { f.imageView->removeEventFilter(&paints); }
};

void Report(benchmark::State& state, std::vector<double>& ms, const char* what = "keys") {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    state.counters[what] = static_cast<double>(ms.size());
}

// The pairs of keys the window benchmarks type, each pair leaving the page as it was: the
// argument "keys" picks one. 0: a character and Backspace (one line changes); 1: the same in
// overwrite mode, the caret back with Left; 2: Enter and Ctrl+Z (every line below moves);
// 3: End and Home (the view scrolls to the line's end and back: every row moves).
struct KeyPair {
    Qt::Key first, second;
    Qt::KeyboardModifiers secondModifiers;
    const char* xFirst;
    const char* xSecond;
    int caretAfter;  // the caret's column after each pair
};
const KeyPair kPairs[] = {{Qt::Key_X, Qt::Key_Backspace, Qt::NoModifier, "x", "BackSpace", 60},
                          {Qt::Key_X, Qt::Key_Left, Qt::NoModifier, "x", "Left", 60},
                          {Qt::Key_Return, Qt::Key_Z, Qt::ControlModifier, "Return", "ctrl+z", 60},
                          {Qt::Key_End, Qt::Key_Home, Qt::NoModifier, "End", "Home", 0}};

void WindowArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("keys")->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Keys sent to the focused editor in the real window.
void BM_WindowTyping(benchmark::State& state) {
    Window w;
    if (!w.exposed || !w.f.PageFocused()) {
        state.SkipWithError("the window did not show, or the editor did not take the focus");
        return;
    }
    const KeyPair& pair = kPairs[state.range(0)];
    if (state.range(0) == 1) QTest::keyClick(w.f.Panel13, Qt::Key_Insert);
    std::vector<double> ms;
    for (auto _ : state) {
        double both = 0;
        for (int k = 0; k < 2; ++k) {
            const int before = w.paints.count;
            const auto t0 = Clock::now();
            if (k == 0)
                QTest::keyClick(w.f.Panel13, pair.first);
            else
                QTest::keyClick(w.f.Panel13, pair.second, pair.secondModifiers);
            if (!ServeUntilPainted(w.paints, before)) {
                state.SkipWithError("the page did not paint after a key");
                return;
            }
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            ms.push_back(t * 1000);
            both += t;
        }
        state.SetIterationTime(both / 2);
    }
    if (w.f.Page().CaretColumn() != pair.caretAfter || w.f.Page().CaretLine() != 20)
        state.SkipWithError("the keys did not type as they should");
    Report(state, ms);
    state.counters["box_w"] = w.f.image.Width();
    state.counters["box_h"] = w.f.image.Height();
}
BENCHMARK(BM_WindowTyping)->Apply(WindowArgs)->Iterations(60);

// xdotool's path on an X display; else empty, the benchmark skipped.
QString XdotoolOrSkip(benchmark::State& state) {
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (QGuiApplication::platformName() == "xcb" && !xdotool.isEmpty()) return xdotool;
    state.SkipWithError("needs an X display (xvfb-run, QT_QPA_PLATFORM=xcb) and xdotool");
    return {};
}

// Keys through the X server (xdotool's XTEST), timed from their arrival.
void BM_WindowRealKeys(benchmark::State& state) {
    const QString xdotool = XdotoolOrSkip(state);
    if (xdotool.isEmpty()) return;
    Window w;
    if (!w.exposed || !w.f.PageFocused()) {
        state.SkipWithError("the window did not show, or the editor did not take the focus");
        return;
    }
    KeyArrival arrival;
    qApp->installEventFilter(&arrival);
    std::vector<double> ms;
    const KeyPair& pair = kPairs[state.range(0)];
    if (state.range(0) == 1) QTest::keyClick(w.f.Panel13, Qt::Key_Insert);
    for (auto _ : state) {
        double both = 0;
        for (const char* key : {pair.xFirst, pair.xSecond}) {
            arrival.seen = false;
            const int before = w.paints.count;
            QProcess p;
            p.start(xdotool, {"key", key});
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            while (!arrival.seen && Clock::now() < deadline) QApplication::processEvents(QEventLoop::AllEvents);
            const bool painted = arrival.seen && ServeUntilPainted(w.paints, before);
            const double t = std::chrono::duration<double>(Clock::now() - arrival.at).count();
            // Only then the child's end (xdotool waits a while after its key): waiting for it
            // before would hold the program's events back.
            const bool finished = p.state() == QProcess::NotRunning || p.waitForFinished(10000);
            const QByteArray error = p.readAllStandardError();
            if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !error.isEmpty()) {
                state.SkipWithError(("xdotool failed: " + error.toStdString()).c_str());
                break;
            }
            if (!painted) {
                state.SkipWithError("the key did not reach the page, or it did not paint");
                break;
            }
            ms.push_back(t * 1000);
            both += t;
        }
        state.SetIterationTime(both / 2);
    }
    qApp->removeEventFilter(&arrival);
    if (w.f.Page().CaretColumn() != pair.caretAfter || w.f.Page().CaretLine() != 20)
        state.SkipWithError("the keys did not type as they should");
    Report(state, ms);
}
BENCHMARK(BM_WindowRealKeys)->Apply(WindowArgs)->Iterations(40);

// ------------------------------------------------------------------------- the wheel

enum EWheelView { kEditor, kListing, kVhdl };

// The window with the view in front and focused, and how far the view is scrolled.
struct WheelWindow : Window {
    EWheelView which;
    QWidget* target = nullptr;  // the widget under the pointer, which paints what scrolled
    bool ready = false;

    WheelWindow(EWheelView view, int lines) : which(view) {
        if (!exposed) return;
        if (lines > 0) {
            const std::string path =
                (std::filesystem::temp_directory_path() / ("tvr_editor_bench_" + std::to_string(lines) + ".tvr"))
                    .string();
            tvrtest::ProjectBuilder b;
            tvrtest::CalledWordsProject(lines, b);
            if (!b.Write(path)) return;
            window.Open(path);
            std::filesystem::remove(path);
            f.CompileLinkerItemClick();
            if (!f.DebugThread) return;
            f.PageControlLeft->setCurrentWidget(view == kListing ? f.TabView : view == kVhdl ? f.TabVhdl : f.TabForth);
            QApplication::processEvents();
        }
        target = view == kEditor    ? static_cast<QWidget*>(f.imageView)
                 : view == kListing ? f.grid_debug_Text2View->viewport()
                                    : f.MemoVhdlView->viewport();
        // The window active again (the Run form shown during F9 may have taken it), the focus.
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(5, 40));
        if (view != kEditor) {
            f.imageView->removeEventFilter(&paints);
            target->installEventFilter(&paints);
        }
        QApplication::processEvents();
        ready = view == kEditor ? f.PageFocused() : target->isVisible();
    }
    ~WheelWindow() {
        if (target) target->removeEventFilter(&paints);
        f.imageView->installEventFilter(&paints);  // as the base removes it
    }
    // Where the view is scrolled to: the editor's first line, a scroll area's vertical bar.
    int Position() const {
        if (which == kEditor) return f.Page().FirstLine();
        auto* area = qobject_cast<QAbstractScrollArea*>(target->parentWidget());
        return area ? area->verticalScrollBar()->value() : -1;
    }
    QPoint Middle() const { return target->rect().center(); }
};

// The main thread's processor time so far, in ms.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// When the first wheel event of a burst reached the program, and how many came.
struct WheelArrival : QObject {
    int seen = 0;
    Clock::time_point first, latest;
    double firstCpu = 0;  // the main thread's processor time at the first
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Wheel) return false;
        // One event is seen by every widget it propagates through: count it once.
        if (e != last) {
            latest = Clock::now();
            if (seen++ == 0) first = latest, firstCpu = ThreadCpuMs();
            last = e;
        }
        return false;
    }
    const QEvent* last = nullptr;
};

// The bursts' figures: their times, how many scrolled, from first to fifth notch, and the main
// thread's processor time in the slowest (a slow burst that did little waited for the CPU).
struct BurstTally {
    std::vector<double> ms, spread;
    int scrolled = 0;
    double worst = -1, worstCpu = 0;
    // A burst served: the time from its first notch's arrival to now.
    double Add(const WheelArrival& arrival, bool moved) {
        const double t = std::chrono::duration<double>(Clock::now() - arrival.first).count();
        spread.push_back(std::chrono::duration<double>(arrival.latest - arrival.first).count() * 1000);
        ms.push_back(t * 1000);
        if (ms.back() > worst) worst = ms.back(), worstCpu = ThreadCpuMs() - arrival.firstCpu;
        scrolled += moved ? 1 : 0;
        return t;
    }
    void Report(benchmark::State& state) {
        if (scrolled == 0) state.SkipWithError("the wheel scrolled nothing");
        ::Report(state, ms, "bursts");
        state.counters["scrolled"] = scrolled;
        state.counters["worst_cpu_ms"] = worstCpu;
        if (spread.empty()) return;
        std::sort(spread.begin(), spread.end());
        state.counters["arrivals_ms"] = spread[spread.size() / 2];
    }
};

// Serves the events until the five notches have arrived, what they scrolled has painted and
// no event waits; false after ten seconds.
bool ServeBurst(const WheelWindow& w, const WheelArrival& arrival, int position0, int paints0) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (int idle = 0; idle < 3;) {
        if (Clock::now() > deadline) return false;
        const int before = w.paints.count;
        QApplication::processEvents(QEventLoop::AllEvents);
        const bool waiting = arrival.seen < 5 || (w.Position() != position0 && w.paints.count == paints0);
        idle = !waiting && w.paints.count == before ? idle + 1 : 0;
    }
    return true;
}

void WheelArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"view", "lines"})
        ->Args({kEditor, 0})
        ->Args({kEditor, 20000})
        ->Args({kListing, 20000})
        ->Args({kListing, 100000})
        ->Args({kVhdl, 20000})
        ->Args({kVhdl, 100000})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// Bursts queued as the platform queues them, to the widget under the pointer.
void BM_WindowWheel(benchmark::State& state) {
    WheelWindow w(static_cast<EWheelView>(state.range(0)), static_cast<int>(state.range(1)));
    if (!w.ready) {
        state.SkipWithError("the window did not show the view, or it did not take the focus");
        return;
    }
    WheelArrival arrival;
    qApp->installEventFilter(&arrival);
    BurstTally tally;
    int burst = 0;
    for (auto _ : state) {
        // Twenty bursts down, then twenty up: the editor scrolls a line every ten notches.
        const int delta = burst++ / 20 % 2 == 0 ? -120 : 120;
        const int position0 = w.Position(), paints0 = w.paints.count;
        arrival.seen = 0;
        arrival.last = nullptr;
        const QPointF local = w.Middle();
        const QPointF global = w.target->mapToGlobal(local);
        for (int k = 0; k < 5; ++k)
            QCoreApplication::postEvent(w.target, new QWheelEvent(local, global, QPoint(), QPoint(0, delta), Qt::NoButton,
                                                                   Qt::NoModifier, Qt::NoScrollPhase, false));
        if (!ServeBurst(w, arrival, position0, paints0)) {
            state.SkipWithError("the burst was not served");
            break;
        }
        state.SetIterationTime(tally.Add(arrival, w.Position() != position0));
    }
    qApp->removeEventFilter(&arrival);
    tally.Report(state);
}
BENCHMARK(BM_WindowWheel)->Apply(WheelArgs)->Iterations(80);

// Bursts clicked through the X server over the view.
void BM_WindowRealWheel(benchmark::State& state) {
    const QString xdotool = XdotoolOrSkip(state);
    if (xdotool.isEmpty()) return;
    WheelWindow w(static_cast<EWheelView>(state.range(0)), static_cast<int>(state.range(1)));
    if (!w.ready) {
        state.SkipWithError("the window did not show the view, or it did not take the focus");
        return;
    }
    // The child's end is waited for after the burst was served (xdotool waits a while after
    // its clicks): waiting for it before would hold the program's events back.
    QByteArray error;
    auto finish = [&](QProcess& p) {
        const bool finished = p.state() == QProcess::NotRunning || p.waitForFinished(10000);
        error = p.readAllStandardError();
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && error.isEmpty();
    };
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(xdotool, args);
        return finish(p);
    };
    const QPoint at = w.target->mapToGlobal(w.Middle());
    // (--sync waits for the pointer to move: it must not stand there already.)
    if (QCursor::pos() != at && !run({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())})) {
        state.SkipWithError(("xdotool could not move the pointer: " + error.toStdString()).c_str());
        return;
    }
    WheelArrival arrival;
    qApp->installEventFilter(&arrival);
    BurstTally tally;
    int burst = 0;
    for (auto _ : state) {
        const char* button = burst++ / 20 % 2 == 0 ? "5" : "4";  // down, then up
        const int position0 = w.Position(), paints0 = w.paints.count;
        arrival.seen = 0;
        arrival.last = nullptr;
        QProcess p;
        p.start(xdotool, {"click", "--repeat", "5", "--delay", "1", button});
        const bool served = ServeBurst(w, arrival, position0, paints0);
        const double t = tally.Add(arrival, w.Position() != position0);
        if (!finish(p) || !served) {
            state.SkipWithError(("xdotool failed, or the notches did not arrive: " + error.toStdString()).c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    qApp->removeEventFilter(&arrival);
    tally.Report(state);
}
BENCHMARK(BM_WindowRealWheel)->Apply(WheelArgs)->Iterations(40);

}  // namespace

int main(int argc, char** argv) { return tvrbench::RunWindowBenchmarks(argc, argv); }
