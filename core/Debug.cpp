#include "core/Debug.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "core/Calu.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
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

    enum EState : std::uint8_t { kEmpty, kPending, kTaken };
    EState state = kEmpty;
    bool isBox = false;
    std::int32_t wParam = 0;
    std::int32_t lParam = 0;
    ui::MessageBoxCall box;
    int answer = 0;
};

namespace {
// Interrupts the thread keeps the positions of; one whose return never comes (its handler took
// its entry off the return stack) stays behind until a restart or an outer interrupt's return,
// and beyond these the oldest are dropped.
constexpr std::size_t kMaxInterrupted = 64;

// The ROM model's record of where the command about to run comes from: the one place the
// thread reads it.
Debug::SPosition Located() { return {Rom.GetCurrentLine(), Rom.GetCurrentPage()}; }

// A run proceeds in slices of clocks, after each of which it looks at its mode (the stop button),
// the termination request and the time of its next report. A slice is sized to last about
// kSliceTime, so that a stop comes within a few milliseconds whatever a clock costs.
constexpr auto kSliceTime = std::chrono::microseconds(1000);
constexpr std::uint64_t kFirstSlice = 1024;
constexpr std::uint64_t kMaxSlice = std::uint64_t{1} << 24;
// Report 2 carries the clocks in its 32-bit long parameter.
constexpr std::uint64_t kMaxUnreported = 0x7FFFFFFF - kMaxSlice;

bool IsSet(Debug::SPosition p) { return p != Debug::SPosition{}; }
}  // namespace

int CDebugReports::ShowMessageBox(const ui::MessageBoxCall& box) {
    return ui::MessageBox(box.text, box.caption, box.flags);
}

Debug::Debug(CDebugReports* reports) : present_(Located()), reports_(reports), shared_(std::make_shared<SShared>()) {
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
        // A box raised while the debugger closes is not shown (the user closed it already): the
        // answer is the one Enter would give.
        answer = terminating || !reports ? ui::DefaultButton(box.flags) : reports->ShowMessageBox(box);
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

void Debug::SetMode(std::uint8_t mode) {
    if (mode != kIdle && mode != kRun && mode != kNextLine && mode != kIntoWord && mode != kRunTo) return;
    mode_.store(mode);
    { std::lock_guard lk(shared_->m); }  // a thread about to wait sees the mode or the notice
    shared_->cv.notify_all();
}

void Debug::RememberPosition() { current_ = marked_ = lastStop_ = present_; }

void Debug::MarkPosition() {
    RememberPosition();
    callDepth_ = 0;
}

void Debug::ToggleMark(SPosition at) {
    const auto i = std::lower_bound(marks_.begin(), marks_.end(), at);
    if (i != marks_.end() && *i == at)
        marks_.erase(i);
    else
        marks_.insert(i, at);
    ++marksRevision_;
}

bool Debug::IsMarked(SPosition at) const { return std::binary_search(marks_.begin(), marks_.end(), at); }

// ---------------------------------------------------------------- run thread

bool Debug::TerminationRequested() const {
    std::lock_guard lk(shared_->m);
    return shared_->terminated;
}

bool Debug::Send(std::int32_t wParam, std::int32_t lParam) {
    SShared& s = *shared_;
    {
        std::lock_guard lk(s.m);
        if (s.terminated) return false;
        s.isBox = false;
        s.wParam = wParam;
        s.lParam = lParam;
        s.state = SShared::kPending;
    }
    s.cv.notify_all();  // a main thread already waiting in ServeReport or WaitFor
    if (reports_) reports_->ReportWaiting();
    std::unique_lock lk(s.m);
    s.cv.wait(lk, [&] { return s.state == SShared::kEmpty || s.abandoned; });
    s.state = SShared::kEmpty;
    return true;
}

bool Debug::SendClocks() {
    if (unreported_ == 0) return true;
    const auto clocks = static_cast<std::int32_t>(unreported_);
    unreported_ = 0;
    return Send(kReportClock, clocks);
}

int Debug::SendBox(const ui::MessageBoxCall& box) {
    // The window counts every clock run before the box shows.
    SendClocks();
    SShared& s = *shared_;
    {
        std::lock_guard lk(s.m);
        if (s.terminated) return ui::DefaultButton(box.flags);
        s.state = SShared::kPending;
        s.isBox = true;
        s.box = box;
        s.answer = ui::DefaultButton(box.flags);
    }
    s.cv.notify_all();
    if (reports_) reports_->ReportWaiting();
    std::unique_lock lk(s.m);
    s.cv.wait(lk, [&] { return s.state == SShared::kEmpty || s.abandoned; });
    const int answer = s.state == SShared::kEmpty ? s.answer : ui::DefaultButton(box.flags);
    s.state = SShared::kEmpty;
    return answer;
}

bool Debug::StepClock(bool& moved) {
    const std::uint32_t address = Yy.GetAddress();
    if (Yy.StepAfterRun()) {
        ++unreported_;
        ++runClocks_;
        // Most clocks run as a Step (a divider due, a store to a port) neither start a word nor
        // call: the rules would judge them as they judged the last.
        const EOp op = Yy.GetEffectiveOp();
        const bool entered = Yy.InterruptEntered();
        const bool flows = entered || op == EOp::Call || op == EOp::Return || op == EOp::Quit;
        const SPosition before = present_;
        if (flows || Rom.IsLocated(Yy.GetAddress())) FollowClock(address, op, entered);
        moved = flows || present_ != before || Yy.GetAddress() == comeBack_;
        return true;
    }
    // The ROM model has shown its own box. The thread ends itself; the owner closes the
    // debugger on the posted report.
    endedItself_ = true;
    SendBox({"ПЗУ не даёт новой команды. Всё..."_cp, "Процессор"_cp, ui::MB_ICONERROR | ui::MB_TASKMODAL});
    if (!TerminationRequested() && reports_)
        reports_->PostReport(kReportEnded, static_cast<std::int32_t>(Yy.GetAddress()));
    return false;
}

void Debug::FollowClock(std::uint32_t address, EOp op, bool entered) {
    // Where a word's commands start, the position is that word's, whatever it was before (the
    // ROM model locates only there). After a handler has returned into the middle of a word
    // the model still names the handler: the position there is the interrupted word's.
    const SPosition before = present_;
    const std::uint32_t to = Yy.GetAddress();
    const bool wordStarts = Rom.IsLocated(to);
    if (wordStarts) present_ = Located();
    // Counted from the clock itself, not from a look before it: the dividers tick inside the
    // clock, and an interrupt their tick raises is entered in that same clock.
    if (entered) {
        ++callDepth_;
        Entered({static_cast<std::uint32_t>(Yy.GetAcceptedInterrupt()), address, before});
    } else if (op == EOp::Call) {
        ++callDepth_;
    } else if (op == EOp::Return) {
        if (callDepth_ > 0) --callDepth_;
        // An interrupt's return pops the entry its entry pushed, tagged with its number; a
        // plain RETURN to the same address is none.
        const SInterrupted ended = Returned(StackReturn.GetPoppedTag());
        if (ended.number != 0 && to == ended.address && !wordStarts) present_ = ended.at;
    } else if (op == EOp::Quit) {
        // A restart empties the return stack: no call or handler open before it ever returns,
        // so none is counted (F8 after a QUIT inside a word stops at depth 0 again).
        callDepth_ = 0;
        interrupted_.clear();
    }
}

void Debug::Entered(const SInterrupted& entry) {
    if (interrupted_.size() >= kMaxInterrupted) interrupted_.erase(interrupted_.begin());
    interrupted_.push_back(entry);
}

Debug::SInterrupted Debug::Returned(std::uint32_t tag) {
    // It ends the latest entry of that number, and those entered after it, whose returns never
    // came.
    for (std::size_t i = interrupted_.size(); tag != 0 && i-- > 0;) {
        if (interrupted_[i].number != tag) continue;
        const SInterrupted ended = interrupted_[i];
        interrupted_.resize(i);
        return ended;
    }
    return {};
}

bool Debug::ByLine(SPosition at, bool pages) const {
    return (pages && at.page >= 1 && at.page <= 4) || (!marks_.empty() && IsMarked(at)) ||
           (IsSet(runTo_) && at == runTo_);
}

bool Debug::IsStopWord(bool pages) {
    if (!ByLine(present_, pages)) return false;
    if (present_ == lastStop_) return false;
    lastStop_ = present_;
    return true;
}

bool Debug::ComesBack() const {
    // An interrupt that came in at the command returns to it without a turn of the loop.
    return Yy.GetAddress() == comeBack_ && present_ == comeBackAt_ &&
           !(Yy.GetEffectiveOp() == EOp::Return && StackReturn.GetPoppedTag() != 0);
}

bool Debug::Judge(std::uint8_t mode) {
    switch (mode) {
        case kRun:
        case kRunTo:
            if (present_ != lastStop_ && callDepth_ == 0 && IsSet(lastStop_)) {
                lastStop_ = {};
                watchStale_ = true;  // the line of the last stop matters as any other now
            }
            current_ = present_;
            // With no run-to position set, a run stops where the position is none, (0, 0).
            if (mode == kRun && !IsSet(runTo_) && present_ == runTo_) return true;
            if (ComesBack()) return true;
            return IsStopWord(mode == kRun);
        case kNextLine:
            if ((present_ != current_ && callDepth_ == 0) || ComesBack() || IsStopWord(true)) {
                callDepth_ = 0;
                return true;
            }
            return false;
        case kIntoWord:
            callDepth_ = 0;
            return present_ != current_ || IsStopWord(true);
        default:
            return false;
    }
}

void Debug::Watch(std::uint8_t mode) {
    if (!watchStale_) return;
    watchStale_ = false;
    const bool running = mode == kRun || mode == kRunTo;
    const bool afterStop = running && IsSet(lastStop_);
    const bool byCurrent = mode == kNextLine || mode == kIntoWord;
    const std::uint32_t comeBack = running || mode == kNextLine ? comeBack_ : kNoAddress;
    const SPosition current = byCurrent ? current_ : SPosition{};
    const SWatchKey key{Rom.GetRevision(), mode, lastStop_, current, runTo_, comeBack, marksRevision_};
    if (key == watchKey_) return;
    watchKey_ = key;
    // Arriving at an address where no word starts leaves the position as it is: only the
    // starts of words are watched, each by what its position can do in this mode.
    std::vector<std::uint8_t> arrive(static_cast<std::size_t>(Rom.GetSize()) + 1, 0);
    for (std::uint32_t a = 0; a < arrive.size(); ++a) {
        std::int32_t page = 0, line = 0;
        if (!Rom.PositionAt(a, page, line)) continue;
        const SPosition at{line, page};
        std::uint8_t w = 0;
        switch (mode) {
            case kRun:
            case kRunTo:
                // On the line of the last stop, while it is set, nothing fires: neither a line
                // rule (it compares with the last stop) nor the forgetting of it.
                if (afterStop && at == lastStop_) break;
                if (ByLine(at, mode == kRun) || (mode == kRun && !IsSet(runTo_) && at == runTo_))
                    w = CYY::kWatchTop | CYY::kWatchDeep;
                // The last stop is forgotten at the first other position at depth 0.
                if (afterStop) w |= CYY::kWatchTop;
                break;
            case kNextLine:
                // Every move at depth 0 stops, and a line rule at any depth; on the line the
                // press started on, which is its last stop too, neither fires.
                if (at != current_) w = CYY::kWatchTop;
                if (ByLine(at, true) && at != lastStop_) w |= CYY::kWatchTop | CYY::kWatchDeep;
                break;
            case kIntoWord:
                if (at != current_ || (ByLine(at, true) && at != lastStop_)) w = CYY::kWatchTop | CYY::kWatchDeep;
                break;
            default:
                break;
        }
        arrive[a] = w;
    }
    // The command a run to its own line started at, word start or not.
    if (comeBack < arrive.size()) arrive[comeBack] |= CYY::kWatchTop | CYY::kWatchDeep;
    Yy.SetWatch(std::move(arrive));
    // A return to depth 0 where no word starts keeps the callee's position, which may stop F8
    // at once or forget the last stop of a run (one where a word starts is watched above).
    topReturn_ = mode == kNextLine || afterStop;
}

void Debug::Stop() {
    callDepth_ = 0;
    runTo_ = {};
    comeBack_ = kNoAddress;
    RememberPosition();
    if (SendClocks()) Send(kReportStopped, static_cast<std::int32_t>(Yy.GetAddress()));
}

void Debug::Execute() {
    SShared& s = *shared_;
    // The models' boxes raised during a clock are shown by the main thread.
    ui::SetThreadMessageBoxHandler([this](const ui::MessageBoxCall& box) {
        boxRaised_ = true;
        return SendBox(box);
    });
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
        if (!TerminationRequested() && reports_)
            reports_->PostReport(kReportEnded, static_cast<std::int32_t>(Yy.GetAddress()));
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
        RunMode();
        // Mode 0 here: a stop rule fired, or the stop button was pressed during the run (or
        // even before its first clock: the thread reports a stop all the same, so that it is
        // suspended again rather than left running idle, deaf to the step buttons). A failed
        // clock leaves the mode as it was; the loop ends on the thread's own end.
        if (!endedItself_ && !TerminationRequested() && mode_.load() == kIdle) Stop();
    }
}

void Debug::RunMode() {
    runClocks_ = 0;
    boxRaised_ = false;
    {
        // A run from the line it is to stop at (the run-to line or a mark) stops there again
        // one turn of a loop later: arriving there cannot fire while the line is the last stop.
        const std::uint8_t mode = mode_.load();
        const bool fromStopLine = (IsSet(runTo_) && runTo_ == present_) || (!marks_.empty() && IsMarked(present_));
        comeBack_ =
            (mode == kRun || mode == kRunTo || mode == kNextLine) && fromStopLine ? Yy.GetAddress() : kNoAddress;
        comeBackAt_ = present_;
    }
    // The first clock as a Step: the rules have not yet judged the state the run starts from.
    bool judged = false;
    auto lastReport = std::chrono::steady_clock::now();
    std::uint64_t slice = kFirstSlice;
    std::uint8_t was = kIdle;
    for (;;) {
        const std::uint8_t mode = mode_.load();
        if (mode == kIdle) return;
        // A new run, or a run button pressed during a run of another mode: judge by the new
        // rule first, and watch for it (the stop and the buttons have changed the state).
        if (mode != was) {
            judged = false;
            watchStale_ = true;
        }
        was = mode;
        std::uint64_t left = slice;
        if (clockLimit_ != 0) left = std::min(left, clockLimit_ - std::min(clockLimit_, runClocks_));
        const auto start = std::chrono::steady_clock::now();
        bool stop = left == 0;
        while (left > 0 && !stop) {
            // Clocks that no rule can judge otherwise than the last did, in a stretch, up to
            // the one before a clock that matters; that one as a Step, judged. Right after an
            // interrupt's return the position is the interrupted word's until a word starts:
            // those clocks each as a Step. (A stretch takes no interrupt's return there.)
            if (judged && left > 1 && present_ == Located()) {
                if (watchStale_) Watch(mode);
                CYY::SWatchRun w;
                w.depth = callDepth_;
                w.topReturn = topReturn_;
                const std::uint64_t ran = Yy.RunWatched(left - 1, w);
                // The entries and returns the stretch made: every return went where a word
                // starts, so the position is the located one after them.
                for (std::size_t i = 0; i < w.flowCount; ++i) {
                    const CYY::SWatchRun::SHandlerFlow& f = w.flows[i];
                    if (f.entry) Entered({f.number, f.address, {f.line, f.page}});
                    else Returned(f.number);
                }
                if (ran != 0) {
                    left -= ran;
                    unreported_ += ran;
                    runClocks_ += ran;
                    present_ = Located();
                    callDepth_ = mode == kIntoWord ? 0 : w.depth;
                    if (mode == kRun || mode == kRunTo) current_ = present_;
                }
            }
            bool moved = true;
            if (!StepClock(moved)) return;
            --left;
            // A clock that moved nothing leaves the rules where the last judged clock left them.
            if (moved || !judged) stop = Judge(mode);
            judged = true;
            // Answered, a box of the clock stops the run (the store it warned of is made).
            if (boxRaised_) {
                boxRaised_ = false;
                stop = true;
            }
        }
        if (stop || (clockLimit_ != 0 && runClocks_ >= clockLimit_)) {
            mode_.store(kIdle);
            return;
        }
        if (TerminationRequested()) return;
        // The next slice lasts about as long as wanted.
        const auto now = std::chrono::steady_clock::now();
        const auto took = now - start;
        if (took < kSliceTime / 2 && slice < kMaxSlice) slice *= 2;
        else if (took > kSliceTime * 2 && slice > 1) slice /= 2;
        if (now - lastReport >= kReportPeriod || unreported_ >= kMaxUnreported) {
            if (!SendClocks()) return;
            lastReport = std::chrono::steady_clock::now();
        }
    }
}
