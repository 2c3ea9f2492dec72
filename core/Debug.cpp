#include "core/Debug.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "core/Calu.h"
#include "core/Crom.h"
#include "core/Cyy.h"
#include "ui/Cp1251.h"

// Everything the two threads share but the mode. It outlives the Debug object while a report
// is being handled, so a handler may destroy the debugger.
struct Debug::SShared {
    std::mutex m;
    std::condition_variable cv;
    bool paused = true;       // created suspended
    bool terminated = false;  // requested by the owner
    bool abandoned = false;   // the report that waits will never be handled
    bool finished = false;    // the thread's body has returned
    bool serving = false;     // the main thread serves reports back to back: post no call

    enum EState : std::uint8_t { kEmpty, kPending, kTaken };
    // Changed under the mutex; read without it by a side that looks for the other's answer.
    std::atomic<EState> state{kEmpty};
    bool isBox = false;
    std::int32_t wParam = 0;
    std::int32_t lParam = 0;
    ui::MessageBoxCall box;
    int answer = 0;
};

namespace {
// Interrupts the thread keeps the positions of; a handler that returns elsewhere than where it
// came in leaves its entry behind, and the oldest are dropped.
constexpr std::size_t kMaxInterrupted = 64;

// The ROM model's record of where the command about to run comes from: the one place the
// thread reads it.
Debug::SPosition Located() { return {Rom.GetCurrentLine(), Rom.GetCurrentPage()}; }

// While a run goes on each side answers the other within microseconds, far sooner than a
// sleeping thread wakes up: each looks for the answer for a while before it sleeps.
constexpr auto kAnswerSpin = std::chrono::microseconds(200);   // run thread: its report handled
constexpr auto kReportSpin = std::chrono::microseconds(200);   // main thread: the next report
constexpr auto kServeSlice = std::chrono::milliseconds(10);    // then the window's own events

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

template <class Done>
bool SpinFor(std::chrono::microseconds limit, Done done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (unsigned i = 0;; ++i) {
        if (done()) return true;
        if ((i & 63) == 63 && std::chrono::steady_clock::now() >= end) return false;
        CpuRelax();
    }
}

// The answer of a box that is never shown: its first button, as a box closed at once gives.
int FirstButton(unsigned flags) {
    switch (flags & 0xF) {
        case ui::MB_YESNOCANCEL:
        case ui::MB_YESNO: return ui::IDYES;
        case ui::MB_ABORTRETRYIGNORE: return ui::IDABORT;
        case ui::MB_RETRYCANCEL: return ui::IDRETRY;
        default: return ui::IDOK;
    }
}
}  // namespace

int CDebugReports::ShowMessageBox(const ui::MessageBoxCall& box) {
    return ui::MessageBox(box.text, box.caption, box.flags);
}

Debug::Debug(std::vector<CEdit> pages, ui::Grid* pageList, CDebugReports* reports)
    : pages_(std::move(pages)),
      pageList_(pageList),
      present_(Located()),
      located_(present_),
      reports_(reports),
      shared_(std::make_shared<SShared>()) {
    thread_ = std::thread([this] { Execute(); });
}

Debug::~Debug() {
    {
        std::lock_guard lk(shared_->m);
        shared_->terminated = true;
        shared_->abandoned = true;
    }
    shared_->cv.notify_all();
    if (thread_.joinable()) thread_.join();
}

// ---------------------------------------------------------------- main thread

void Debug::Resume() {
    {
        std::lock_guard lk(shared_->m);
        shared_->paused = false;
    }
    shared_->cv.notify_all();
}

void Debug::Suspend() {
    std::lock_guard lk(shared_->m);
    shared_->paused = true;
}

bool Debug::IsSuspended() const {
    std::lock_guard lk(shared_->m);
    return shared_->paused;
}

void Debug::Terminate() {
    {
        std::lock_guard lk(shared_->m);
        shared_->terminated = true;
    }
    shared_->cv.notify_all();
}

bool Debug::IsTerminated() const {
    std::lock_guard lk(shared_->m);
    return shared_->terminated;
}

bool Debug::IsFinished() const {
    std::lock_guard lk(shared_->m);
    return shared_->finished;
}

void Debug::WaitFor() {
    SShared& s = *shared_;
    for (;;) {
        std::unique_lock lk(s.m);
        // A report taken but not handled is being handled further up this very stack (a box's
        // own loop let the stop in): it cannot finish before we return, so let its sender go.
        if (s.state == SShared::kTaken) {
            s.abandoned = true;
            s.cv.notify_all();
        }
        s.cv.wait(lk, [&] { return s.finished || s.state == SShared::kPending; });
        if (s.state == SShared::kPending) {
            lk.unlock();
            ServeReport();
            continue;
        }
        break;
    }
    if (thread_.joinable()) thread_.join();
}

bool Debug::ServeReport(int timeoutMs) {
    // The handler may destroy this object: keep the shared state and touch nothing else after.
    const std::shared_ptr<SShared> keep = shared_;
    CDebugReports* reports = reports_;
    SShared& s = *keep;
    std::unique_lock lk(s.m);
    if (timeoutMs > 0)
        s.cv.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                      [&] { return s.state == SShared::kPending || s.finished; });
    if (s.state != SShared::kPending) return false;
    s.state = SShared::kTaken;
    const bool isBox = s.isBox;
    const std::int32_t wParam = s.wParam;
    const std::int32_t lParam = s.lParam;
    const ui::MessageBoxCall box = s.box;
    const bool terminating = s.terminated;
    lk.unlock();

    int answer = 0;
    if (isBox)
        // A box raised while the debugger closes is not shown: the user closed it already.
        answer = terminating || !reports ? FirstButton(box.flags) : reports->ShowMessageBox(box);
    else if (reports)
        reports->DebugMessage(wParam, lParam);

    lk.lock();
    if (s.state == SShared::kTaken) {
        s.answer = answer;
        s.state = SShared::kEmpty;
    }
    lk.unlock();
    s.cv.notify_all();
    return true;
}

void Debug::ServeReports() {
    // A handler may destroy this object: the shared state tells, this object is then left alone.
    const std::shared_ptr<SShared> keep = shared_;
    SShared& s = *keep;
    {
        std::lock_guard lk(s.m);
        s.serving = true;
    }
    const auto end = std::chrono::steady_clock::now() + kServeSlice;
    for (;;) {
        const bool next = SpinFor(kReportSpin, [&] { return s.state.load(std::memory_order_acquire) == SShared::kPending; });
        if (!next || std::chrono::steady_clock::now() >= end) break;
        if (!ServeReport()) continue;  // a serve further up took it
        std::lock_guard lk(s.m);
        if (s.abandoned) return;
    }
    bool pending = false;
    {
        std::lock_guard lk(s.m);
        s.serving = false;
        pending = s.state == SShared::kPending;
    }
    // The run thread posted no call for a report that came in meanwhile.
    if (pending) ServeReport();
}

void Debug::SetMode(std::uint8_t mode) {
    if (mode != kIdle && mode != kRun && mode != kNextLine && mode != kIntoWord) return;
    mode_.store(mode);
    { std::lock_guard lk(shared_->m); }  // a thread about to wait sees the mode or the notice
    shared_->cv.notify_all();
}

void Debug::RememberPosition() { current_ = marked_ = lastStop_ = present_; }

void Debug::MarkPosition() {
    RememberPosition();
    callDepth_ = 0;
}

// ---------------------------------------------------------------- run thread

bool Debug::Send(std::int32_t wParam, std::int32_t lParam) {
    SShared& s = *shared_;
    bool post = false;
    {
        std::lock_guard lk(s.m);
        if (s.terminated) return false;
        s.isBox = false;
        s.wParam = wParam;
        s.lParam = lParam;
        s.state = SShared::kPending;
        post = !s.serving;
    }
    s.cv.notify_all();  // a main thread already waiting in ServeReport or WaitFor
    if (post && reports_) reports_->ReportWaiting();
    if (SpinFor(kAnswerSpin, [&] { return s.state.load(std::memory_order_acquire) == SShared::kEmpty; })) return true;
    std::unique_lock lk(s.m);
    s.cv.wait(lk, [&] { return s.state == SShared::kEmpty || s.abandoned; });
    s.state = SShared::kEmpty;
    return true;
}

int Debug::SendBox(const ui::MessageBoxCall& box) {
    SShared& s = *shared_;
    {
        std::lock_guard lk(s.m);
        if (s.terminated) return FirstButton(box.flags);
        s.state = SShared::kPending;
        s.isBox = true;
        s.box = box;
        s.answer = FirstButton(box.flags);
    }
    s.cv.notify_all();
    if (reports_) reports_->ReportWaiting();
    std::unique_lock lk(s.m);
    s.cv.wait(lk, [&] { return s.state == SShared::kEmpty || s.abandoned; });
    const int answer = s.state == SShared::kEmpty ? s.answer : FirstButton(box.flags);
    s.state = SShared::kEmpty;
    return answer;
}

bool Debug::StepClock() {
    const std::uint32_t address = Yy.GetAddress();
    if (Yy.Step()) {
        FollowClock(address);
        Send(kReportClock, 0);
        return true;
    }
    // The ROM model has shown its own box. The thread ends itself; the owner closes the
    // debugger on the posted report.
    endedItself_ = true;
    SendBox({"ПЗУ не даёт новой команды. Всё..."_cp, "Процессор"_cp, ui::MB_ICONERROR | ui::MB_TASKMODAL});
    bool post = false;
    {
        std::lock_guard lk(shared_->m);
        post = !shared_->terminated;
    }
    if (post && reports_) reports_->PostReport(kReportEnded, static_cast<std::int32_t>(Yy.GetAddress()));
    return false;
}

void Debug::FollowClock(std::uint32_t address) {
    const SPosition before = present_;
    // The ROM model moves its position only where a word's commands start: after a handler
    // has returned into the middle of a word it still names the handler, until the next word.
    const SPosition now = Located();
    if (now != located_) present_ = now;
    located_ = now;
    // Counted from the clock itself, not from a look before it: the dividers tick inside the
    // clock, and an interrupt their tick raises is entered in that same clock.
    const EOp op = Yy.GetEffectiveOp();
    if (Yy.InterruptEntered()) {
        ++callDepth_;
        if (interrupted_.size() >= kMaxInterrupted) interrupted_.erase(interrupted_.begin());
        interrupted_.push_back({address, before});
    } else if (op == EOp::Call) {
        ++callDepth_;
    } else if (op == EOp::Return) {
        if (callDepth_ > 0) --callDepth_;
        if (!interrupted_.empty() && interrupted_.back().address == Yy.GetAddress()) {
            // Back at the command the interrupt put off: its word again.
            present_ = interrupted_.back().at;
            interrupted_.pop_back();
        }
    } else if (op == EOp::Quit) {
        interrupted_.clear();  // a restart: no handler runs any more
    }
}

bool Debug::IsStopWord() {
    if (present_.page < 1 || present_.page > 4) return false;
    if (present_ == lastStop_) return false;
    lastStop_ = present_;
    return true;
}

void Debug::Stop() {
    callDepth_ = 0;
    runTo_ = {};
    RememberPosition();
    Send(kReportStopped, static_cast<std::int32_t>(Yy.GetAddress()));
}

void Debug::Execute() {
    SShared& s = *shared_;
    // The models' boxes raised during a clock are shown by the main thread.
    ui::SetThreadMessageBoxHandler([this](const ui::MessageBoxCall& box) { return SendBox(box); });
    {
        // Created suspended: nothing runs before the first resume.
        std::unique_lock lk(s.m);
        s.cv.wait(lk, [&] { return s.terminated || !s.paused; });
    }
    if (!IsTerminated()) {
        callDepth_ = 0;
        RememberPosition();
    }
    try {
        Run();
    } catch (...) {
        // Nothing a clock does is meant to throw; should it, the thread ends as when ROM
        // yields no command, rather than taking the program with it.
        bool post = false;
        {
            std::lock_guard lk(s.m);
            post = !s.terminated;
        }
        if (post && reports_) reports_->PostReport(kReportEnded, static_cast<std::int32_t>(Yy.GetAddress()));
    }
    ui::SetThreadMessageBoxHandler({});
    {
        std::lock_guard lk(s.m);
        s.finished = true;
    }
    s.cv.notify_all();
}

void Debug::Run() {
    SShared& s = *shared_;
    while (!endedItself_) {
        {
            // Suspended: wait for a resume or the end.
            std::unique_lock lk(s.m);
            s.cv.wait(lk, [&] { return s.terminated || !s.paused; });
            if (s.terminated) break;
        }
        const std::uint8_t mode = mode_.load();
        bool stepped = true;
        if (mode == kRun) {
            stepped = StepClock();
            if (stepped) {
                if (present_ != lastStop_ && callDepth_ == 0) lastStop_ = {};
                current_ = present_;
                if (present_ == runTo_ || IsStopWord()) mode_.store(kIdle);
            }
        } else if (mode == kNextLine) {
            stepped = StepClock();
            if (stepped && ((present_ != current_ && callDepth_ == 0) || IsStopWord())) {
                callDepth_ = 0;
                mode_.store(kIdle);
            }
        } else if (mode == kIntoWord) {
            stepped = StepClock();
            if (stepped) {
                callDepth_ = 0;
                if (present_ != current_ || IsStopWord()) mode_.store(kIdle);
            }
        }
        // Mode 0 here: a stop rule fired, or the stop button was pressed during the run (or
        // even before its first clock: the thread reports a stop all the same, so that it is
        // suspended again rather than left running idle, deaf to the step buttons). A failed
        // clock leaves the mode as it was; the loop ends on the thread's own end.
        if (stepped && !endedItself_ && mode_.load() == kIdle) Stop();
    }
}
