#pragma once
// The debugger's run thread: steps the control unit one clock (one whole command) at a time,
// follows the source position of the executed commands, stops by the rule of its run mode and
// reports to its owner, the main window.
//
// Threads. The thread is created when the debugger is prepared and waits on a condition
// variable until it is resumed; it is never suspended from outside. The main thread and the run
// thread share the run mode (one atomic byte) and the state behind one mutex: the paused and
// termination flags and the mailbox of the one report that waits for the main thread.
// - A "sent" report (every clock, every stop, and the message boxes the models raise during a
//   clock) waits in the mailbox until the main thread has handled it: the run thread calls
//   CDebugReports::ReportWaiting, the owner gets Debug::ServeReport called on its own thread.
//   While it waits the models do not change, so the main thread may read them.
// - A "posted" report (ROM yields no command, the thread has ended) goes straight to
//   CDebugReports::PostReport and does not wait.
// - Terminate sets the request first; after it no report is sent or posted. WaitFor keeps
//   serving the mailbox until the thread has ended, so a report sent just before the request
//   never blocks the stop; the destructor abandons it instead (nothing is handled then).
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "shell/Cedit.h"
#include "ui/MessageBox.h"

namespace ui {
class Grid;
}

// What the run thread tells the main window.
class CDebugReports {
public:
    virtual ~CDebugReports() = default;
    // Run thread: a sent report waits; have Debug::ServeReport called on the main thread soon
    // (a queued call). Must not block.
    virtual void ReportWaiting() = 0;
    // Run thread: a posted report (word parameter 0, the command address). Must not block.
    virtual void PostReport(std::int32_t wParam, std::int32_t lParam) = 0;
    // Main thread, from Debug::ServeReport: handles a sent report (word parameter 2 or 1).
    virtual void DebugMessage(std::int32_t wParam, std::int32_t lParam) = 0;
    // Main thread, from Debug::ServeReport: a message box that a model raised on the run thread.
    virtual int ShowMessageBox(const ui::MessageBoxCall& box);
};

class Debug {
public:
    // Run modes.
    enum : std::uint8_t { kIdle = 0, kRun = 3, kNextLine = 4, kIntoWord = 5 };
    // Word parameters of the reports.
    enum : std::int32_t { kReportEnded = 0, kReportStopped = 1, kReportClock = 2 };

    // Creates the thread suspended, mode 0, every number 0, with its own copy of the pages.
    Debug(std::vector<CEdit> pages, ui::Grid* pageList, CDebugReports* reports);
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
    // The owner's answer to ReportWaiting: handles the reports as they come, back to back, for
    // some milliseconds or until none comes for a moment; meanwhile the thread asks for no
    // further call. Safe when a handler destroys this object.
    void ServeReports();

    void SetMode(std::uint8_t mode);  // 0, 3, 4 or 5; other values are ignored
    std::uint8_t GetMode() const { return mode_.load(); }

    // A source position: the line (from 1) and page (from 1) of a Forth word; (0, 0) none.
    struct SPosition {
        std::int32_t line = 0;
        std::int32_t page = 0;
        bool operator==(const SPosition&) const = default;
    };

    // Current, marked and last-stop positions all become the present position.
    void RememberPosition();
    // RememberPosition, then call depth 0. Only while the thread is suspended.
    void MarkPosition();

    // Reads of the thread's state, for the owner while the thread is suspended, and for tests.
    // The present position: where the command about to run comes from.
    SPosition GetPresent() const { return present_; }
    std::int32_t GetCurrentLine() const { return current_.line; }
    std::int32_t GetCurrentPage() const { return current_.page; }
    std::int32_t GetCallDepth() const { return callDepth_; }
    // The pages as compiled at preparation: what the source view shows.
    const std::vector<CEdit>& GetPages() const { return pages_; }

private:
    struct SShared;
    // Where an interrupt entered: the address of the command it put off, and its position.
    struct SInterrupted {
        std::uint32_t address = 0;
        SPosition at;
    };

    // ---- run thread ----
    void Execute();
    void Run();              // the loop of clocks and stops, until the end
    bool StepClock();
    void FollowClock(std::uint32_t address);  // position and call depth after the clock run there
    bool IsStopWord();
    void Stop();             // the stop of a run, with report 1
    // False when termination was requested before the report could be sent.
    bool Send(std::int32_t wParam, std::int32_t lParam);
    int SendBox(const ui::MessageBoxCall& box);

    SPosition current_;    // the position movement is measured from
    SPosition marked_;     // the position last remembered
    SPosition lastStop_;   // where a stop was last recorded
    std::int32_t callDepth_ = 0;
    SPosition runTo_;      // nothing sets it: (0, 0)
    std::vector<CEdit> pages_;
    ui::Grid* pageList_ = nullptr;
    std::atomic<std::uint8_t> mode_{kIdle};

    SPosition present_;    // the command about to run
    SPosition located_;    // the ROM model's position after the last clock
    // Interrupts entered and not yet returned from, innermost last.
    std::vector<SInterrupted> interrupted_;

    CDebugReports* reports_ = nullptr;
    bool endedItself_ = false; // run thread: ROM yielded no command
    std::shared_ptr<SShared> shared_;
    std::thread thread_;
};
