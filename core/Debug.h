#pragma once
// The debugger's run thread: runs the control unit clock by clock (one whole command a clock),
// follows the source position of the executed commands, stops by the rule of its run mode and
// reports to its owner, the main window.
//
// Speed. The stop rules can fire only at a clock that moves the source position (it arrives
// where a word's commands start) or changes the call depth, and of those only at the ones the
// mode and the thread's state make matter. From the source position of every ROM address the
// thread tells the control unit where arriving matters (CYY::SetWatch); the control unit runs
// the clocks in between in stretches (CYY::RunWatched) and hands over before each one that
// matters, which the thread runs as a Step and judges by the full rules, the same rules it
// would apply after every clock. Interrupts' entries and handlers' returns to where a word
// starts, which the watch lets pass, run in the stretch too; it lists them, and the thread
// keeps what each entry put off as its own Steps would. So every stop falls on the same clock,
// at the same position, with the same state, as if each clock were judged. Arriving on a line
// that cannot stop the run fires nothing: while the last stop is set (a run from a stop, until
// it leaves that line at depth 0), the line of the last stop; to the next line or into the
// word, the line the press started on. So a run inside a loop on that line runs in stretches as any other; a run
// that starts on its run-to line or a marked line watches one address more, the command it
// started at.
//
// The position is the line of the word that started last: every clock that arrives where a
// word's commands start takes that word's line, a handler's entry too, however often it comes
// in. An interrupt's return (the RETURN that pops the entry its entry pushed, tagged with its
// number) back into the middle of the word it put off gives that word's line back.
//
// A box that a model raises during a clock (a store into a constant) stops the run after that
// clock, as a stop rule would: the window is never blocked by a chain of boxes.
//
// Threads. The thread is created when the debugger is prepared and waits on a condition
// variable until it is resumed; it is never suspended from outside. The main thread and the run
// thread share the run mode (one atomic byte) and the state behind one mutex: the paused and
// termination flags and the mailbox of the one report that waits for the main thread.
// - A "sent" report (the clocks run, at display rate and before every stop; a stop; the message
//   boxes the models raise during a clock) waits in the mailbox until the main thread has
//   handled it: the run thread calls CDebugReports::ReportWaiting, the owner gets
//   Debug::ServeReport called on its own thread. While it waits the models do not change, so
//   the main thread may read them. Neither thread spins: each sleeps until the other wakes it.
// - A "posted" report (ROM yields no command, the thread has ended) is passed straight to
//   CDebugReports::PostReport and does not wait.
// - Terminate sets the request first; after it no report is sent or posted. WaitFor keeps
//   serving the mailbox until the thread has ended, so a report sent just before the request
//   never blocks the stop; the destructor abandons it instead (nothing is handled then).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/Primitives.h"
#include "ui/MessageBox.h"

// What the run thread tells the main window.
class CDebugReports {
public:
    virtual ~CDebugReports() = default;
    // Run thread: a sent report waits; have Debug::ServeReport called on the main thread soon
    // (a queued call). Must not block.
    virtual void ReportWaiting() = 0;
    // Run thread: a posted report (word parameter 0, the command address). Must not block.
    virtual void PostReport(std::int32_t wParam, std::int32_t lParam) = 0;
    // Main thread, from Debug::ServeReport: handles a sent report (word parameter 2 with the
    // clocks run since the last one, or 1 with the command address).
    virtual void DebugMessage(std::int32_t wParam, std::int32_t lParam) = 0;
    // Main thread, from Debug::ServeReport: a message box that a model raised on the run thread.
    virtual int ShowMessageBox(const ui::MessageBoxCall& box);
};

class Debug {
public:
    // Run modes. kRunTo runs to the run-to position or a marked line, on any page, without the
    // line rule of pages 1 to 4.
    enum : std::uint8_t { kIdle = 0, kRun = 3, kNextLine = 4, kIntoWord = 5, kRunTo = 6 };
    // Word parameters of the reports.
    enum : std::int32_t { kReportEnded = 0, kReportStopped = 1, kReportClock = 2 };
    // How often a run reports the clocks it ran, so that the views follow it.
    static constexpr std::chrono::milliseconds kReportPeriod{25};

    // Creates the thread suspended, mode 0, every number 0. The thread needs no source: it
    // follows the ROM model's positions, and the owner shows the pages as they were compiled.
    explicit Debug(CDebugReports* reports);
    // Terminates the thread, abandons a report that waits, and waits for the thread's end.
    ~Debug();
    Debug(const Debug&) = delete;
    Debug& operator=(const Debug&) = delete;

    // ---- main thread ----
    void Resume();
    void Suspend();              // takes effect when the thread next checks its mode
    bool IsSuspended() const;
    void Terminate();            // the termination request; the thread sends nothing after it
    bool IsTerminated() const;   // requested by the owner (not the thread's own end)
    bool IsFinished() const;     // the thread's body has returned
    // After Terminate: serves the reports that still arrive until the thread has ended.
    void WaitFor();
    // Handles the report waiting in the mailbox, if any (waiting up to timeoutMs for one);
    // true when one was handled. Safe when the handler destroys this object.
    bool ServeReport(int timeoutMs = 0);

    void SetMode(std::uint8_t mode);  // 0, 3, 4, 5 or 6; other values are ignored
    std::uint8_t GetMode() const { return mode_.load(); }

    // A source position: the line (from 1) and page (from 1) of a Forth word; (0, 0) none.
    struct SPosition {
        std::int32_t line = 0;
        std::int32_t page = 0;
        bool operator==(const SPosition&) const = default;
        auto operator<=>(const SPosition&) const = default;
    };

    // Current, marked and last-stop positions all become the present position.
    void RememberPosition();
    // RememberPosition, then call depth 0. Only while the thread is suspended.
    void MarkPosition();
    // Where the next run also stops (kRun, kRunTo); every stop clears it. Only while suspended.
    // A run (kRun, kRunTo, kNextLine) that starts on the run-to line or on a marked line stops
    // when it comes back to the command it started at (one turn of a loop on that line, not
    // counting an interrupt's return there), or when it arrives at the line again after
    // leaving it at call depth 0, whichever comes first.
    void SetRunTo(SPosition at) { runTo_ = at; }
    // A mark on a line stops kRun, kNextLine and kRunTo when they arrive there, on any page,
    // and a run that starts there as the run-to line does. The marks last as long as this
    // thread. Only while suspended.
    void ToggleMark(SPosition at);
    bool IsMarked(SPosition at) const;
    const std::vector<SPosition>& GetMarks() const { return marks_; }
    // A run stops, as the stop button would stop it, once it has run so many clocks; 0 none.
    // Only while suspended.
    void SetClockLimit(std::uint64_t clocks) { clockLimit_ = clocks; }

    // Reads of the thread's state, for the owner while the thread is suspended, and for tests.
    // The present position: where the command about to run comes from.
    SPosition GetPresent() const { return present_; }
    SPosition GetCurrent() const { return current_; }
    SPosition GetLastStop() const { return lastStop_; }
    SPosition GetRunTo() const { return runTo_; }
    std::int32_t GetCurrentLine() const { return current_.line; }
    std::int32_t GetCurrentPage() const { return current_.page; }
    std::int32_t GetCallDepth() const { return callDepth_; }

private:
    struct SShared;
    // An interrupt entered and not yet returned from: its number (the tag of the return-stack
    // entry it pushed), the address of the command it put off, and the position there.
    struct SInterrupted {
        std::uint32_t number = 0;
        std::uint32_t address = 0;
        SPosition at;
    };
    // What the watch laid on the control unit was made for.
    struct SWatchKey {
        std::uint64_t rom = ~std::uint64_t{0};
        std::uint8_t mode = kIdle;
        SPosition lastStop;
        SPosition current;       // kNextLine, kIntoWord
        SPosition runTo;
        std::uint32_t comeBack = 0;
        std::uint32_t marks = 0;
        bool operator==(const SWatchKey&) const = default;
    };
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

    // ---- run thread ----
    void Execute();
    void Run();                      // the loop of runs and stops, until the end
    void RunMode();                  // one run: clocks until the mode is 0 or the thread ends
    // One clock as a Step, followed; false when ROM yields no command. moved: the clock may
    // have changed what the rules judge (the position, the depth, the interrupts entered).
    bool StepClock(bool& moved);
    // Position and call depth after the clock that ran at the address as op (entered: an
    // interrupt's entry in its place).
    void FollowClock(std::uint32_t address, EOp op, bool entered);
    void Entered(const SInterrupted& entry);      // an interrupt's entry, kept
    // An interrupt's return with the tag of the entry it popped: the record it ends ({} none).
    SInterrupted Returned(std::uint32_t tag);
    bool Judge(std::uint8_t mode);   // the mode's rule after a clock: true to stop
    bool ComesBack() const;          // a run from the run-to or a marked line is back where it began
    bool IsStopWord(bool pages);     // the line rule; with pages, every line of pages 1 to 4
    bool ByLine(SPosition at, bool pages) const;
    void Watch(std::uint8_t mode);   // the watch for the mode and the state, when it changed
    void Stop();                     // the stop of a run, with the clocks and report 1
    bool SendClocks();               // report 2 with the clocks run since the last one
    // False when termination was requested before the report could be sent.
    bool Send(std::int32_t wParam, std::int32_t lParam);
    int SendBox(const ui::MessageBoxCall& box);
    bool TerminationRequested() const;

    SPosition current_;    // the position movement is measured from
    SPosition marked_;     // the position last remembered
    SPosition lastStop_;   // where a stop was last recorded
    // Calls and interrupt entries not yet returned from since the last mark, stop or QUIT (a
    // restart, after which none of them returns), never below 0.
    std::int32_t callDepth_ = 0;
    SPosition runTo_;      // (0, 0) unless set for the next run
    // A run that starts on the run-to line or a marked line stops when it comes back to the
    // command it started at: that command's address and position for the run, kNoAddress for
    // any other run.
    std::uint32_t comeBack_ = kNoAddress;
    SPosition comeBackAt_;
    bool boxRaised_ = false;  // a model raised a box during the clock: the run stops after it
    std::atomic<std::uint8_t> mode_{kIdle};

    // The command about to run. It differs from the ROM model's position only after an
    // interrupt's return into the middle of a word, until the next word starts.
    SPosition present_;
    // Interrupts entered and not yet returned from, innermost last.
    std::vector<SInterrupted> interrupted_;

    std::vector<SPosition> marks_;   // sorted
    std::uint32_t marksRevision_ = 0;
    std::uint64_t clockLimit_ = 0;
    std::uint64_t runClocks_ = 0;    // clocks of the run in progress
    std::uint64_t unreported_ = 0;   // clocks run since the last report 2
    SWatchKey watchKey_;
    bool watchStale_ = true;         // the state the watch was made for may have changed
    bool topReturn_ = false;         // the watch's: a return to depth 0 matters

    CDebugReports* reports_ = nullptr;
    bool endedItself_ = false; // run thread: ROM yielded no command
    std::shared_ptr<SShared> shared_;
    std::thread thread_;
};
