#pragma once
// The debugger's run thread judged after every clock, kept as the reference of the one that
// runs the clocks in stretches: its rules applied after every single clock, on the caller's
// thread, with no reports. A test runs both on the same program and compares where and with
// what state they stop.
//
// Written from the rules, not from the thread: it shares none of its bookkeeping. It finds the
// words' starts on its own, along the ROM's functions, and reads an interrupt's entry and
// return from the clock and the return stack's entry, not from the thread's state.
//
// Each rule names where it comes from: the debugger's own rules as the system is designed (the
// run thread's stop rules and call depth, the ROM model's locating of an address, the control
// unit's commands), or a mend of this project, marked "mend", with its reason.
//
// The position, after every clock:
// - where a word occurrence starts at the command address, the position is that
//   occurrence's use line and page (the last one of several starting there); at any other
//   address it stays as it was. (The run thread's source position, as the ROM model's locating
//   of an address keeps it.) A handler's entry, entered again or not, is a word start (the same
//   rule at the handler's first command).
// - mend: an interrupt's return into the middle of the word it put off gives that word's
//   position back. By the rule above the handler's line would stay shown while the put-off word
//   goes on, until the next word starts. An interrupt's return is told by its tag, as the
//   control unit's RETURN ends an interrupt: the RETURN whose popped entry carries the number of
//   the interrupt whose entry pushed it (a CALL's and >R's entries carry 0). It ends the latest
//   entry of that interrupt still open (and any entered after it, whose returns never came).
//   When it goes back to the command that entry put off and no word starts there (the middle of
//   a LOOP), the position is again the one the entry found; a plain RETURN to the same address
//   is none (a handler that took its entry off the return stack ends no interrupt).
// - the call depth, the run thread's: calls entered and not yet returned from, never below 0.
//   A CALL and an interrupt's entry add one, a RETURN takes one while above 0. Mend: counted
//   from the clock itself, not from a look at the next command before it, because the
//   dividers tick inside the clock and an interrupt their tick raises is entered in that same
//   clock, where the look saw the command it put off.
// - QUIT ends every open call and interrupt: depth 0, no entry open. From the control unit's
//   QUIT (a restart at address 0 with both stacks empty and no interrupt running) and the run
//   thread's depth (calls not yet returned from since the last reset): a call that QUIT left
//   never returns.
// The stops, each judged after every clock:
// - a run (3) stops at every new line of pages 1 to 4 (the run thread's line rule), at no line
//   while it is the last stop, forgotten when the position differs from it at call depth 0 (the
//   run thread's run mode), and where the position is (0, 0) while no run-to position is set
//   (its run mode compares with the run-to position, (0, 0) unless set);
// - to the next line (4) stops at a change of position at call depth 0 or a new line of pages
//   1 to 4; into the word (5) at any change of position or such a line (the run thread's next-
//   line and into-word modes, and its line rule);
// - a stop forgets the run-to position, sets the depth to 0 and remembers where it is (the run
//   thread's stop);
// - mend: the run to a line (6) stops, on any page, only at its run-to position; a run (3) also
//   at its run-to position when one is set (stop here); every mode at a marked line while it is
//   not the last stop. The window's run-to, stop-here and mark buttons were designed without an
//   action, and this project gives them one;
// - mend: a run (3 or 6) or to the next line (4) that starts on its run-to line or on a marked
//   line also stops when it is back at the command it started at, on that line, because that
//   line is its last stop and would never stop it again inside a loop on that line; not when
//   an interrupt's return brought it there (an interrupt that came in at the command goes back
//   to it without a turn of the loop);
// - mend: a box that a model raises during a clock stops every run after that clock, so that
//   a store into a constant inside a loop does not block the window with a chain of boxes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Cfunction.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "ui/MessageBox.h"

namespace tvrtest {

class CReferenceDebug {
public:
    using SPosition = Debug::SPosition;

    // As the debugger's preparation leaves the thread: every position the present one, the
    // ROM model's (which the preparation located at the command address).
    CReferenceDebug() : present_{Rom.GetCurrentLine(), Rom.GetCurrentPage()} {
        MapWordStarts();
        RememberPosition();
    }

    void RememberPosition() { current_ = marked_ = lastStop_ = present_; }
    void MarkPosition() {
        RememberPosition();
        depth_ = 0;
    }
    void SetRunTo(SPosition at) { runTo_ = at; }
    void ToggleMark(SPosition at) {
        const auto i = std::find(marks_.begin(), marks_.end(), at);
        if (i != marks_.end())
            marks_.erase(i);
        else
            marks_.push_back(at);
    }
    bool IsMarked(SPosition at) const { return std::find(marks_.begin(), marks_.end(), at) != marks_.end(); }

    struct SEnd {
        std::uint64_t clocks = 0;  // clocks run
        bool failed = false;       // ROM yielded no command (that clock not counted)
    };
    // Runs in the mode until its rule stops it, `limit` clocks have run (as the stop button
    // would stop it then; 0 for none) or ROM yields no command. A stop forgets the run-to
    // position and remembers where it is.
    SEnd Run(std::uint8_t mode, std::uint64_t limit) {
        SEnd end;
        // The models' boxes during the clocks: answered as Enter would, and counted.
        bool box = false;
        ui::MessageBoxHandler previous = ui::SetThreadMessageBoxHandler([&](const ui::MessageBoxCall& c) {
            box = true;
            boxes_.push_back(c);
            return ui::DefaultButton(c.flags);
        });
        const bool comesBack = mode == Debug::kRun || mode == Debug::kRunTo || mode == Debug::kNextLine;
        comeBack_ =
            comesBack && ((IsSet(runTo_) && runTo_ == present_) || IsMarked(present_)) ? Yy.GetAddress() : kNone;
        comeBackAt_ = present_;
        for (;;) {
            const std::uint32_t address = Yy.GetAddress();
            box = false;
            if (!Yy.Step()) {
                end.failed = true;
                ui::SetThreadMessageBoxHandler(std::move(previous));
                return end;
            }
            ++end.clocks;
            FollowClock(address);
            const bool stop = Judge(mode);
            if (stop || box || (limit != 0 && end.clocks >= limit)) break;
        }
        ui::SetThreadMessageBoxHandler(std::move(previous));
        depth_ = 0;
        runTo_ = {};
        comeBack_ = kNone;
        RememberPosition();
        return end;
    }
    // The boxes the models raised, in order.
    const std::vector<ui::MessageBoxCall>& Boxes() const { return boxes_; }

    SPosition Present() const { return present_; }
    SPosition Current() const { return current_; }
    SPosition LastStop() const { return lastStop_; }
    std::int32_t Depth() const { return depth_; }
    // Interrupts entered after an interrupt's return into the middle of a word, before the next
    // word start: how often the generated programs reach the case.
    std::uint64_t EntriesBeforeAWordStart() const { return heldEntries_; }
    // QUITs run inside a called word or a handler (at call depth above 0).
    std::uint64_t QuitsInCalls() const { return quitsInCalls_; }

private:
    // An interrupt's entry not yet returned from: its number, the command it put off, and the
    // position it found.
    struct SEntry {
        std::uint32_t number = 0;
        std::uint32_t address = 0;
        SPosition at;
    };
    struct SWordStart {
        bool found = false;
        SPosition at;
    };
    static bool IsSet(SPosition p) { return p != SPosition{}; }

    // Along every word occurrence of every function in placement order, with a running
    // address from 0: the occurrence that starts at an address (the last of several).
    void MapWordStarts() {
        std::uint32_t running = 0;
        for (const CFunction& f : Rom.GetFunctions())
            for (std::int32_t i = 0; i < f.GetWordCount(); ++i) {
                if (running >= starts_.size()) starts_.resize(running + 1);
                starts_[running] = {true, {f.GetWordUseLine(i), f.GetWordPage(i)}};
                running += static_cast<std::uint32_t>(f.GetSize(i));
            }
    }
    const SWordStart* WordStartAt(std::uint32_t address) const {
        return address < starts_.size() && starts_[address].found ? &starts_[address] : nullptr;
    }
    // The tag of the entry the last pop took: its top tag-bits bits.
    static std::uint32_t PoppedTag() {
        const std::int32_t s = StackReturn.GetTagBits();
        if (s <= 0) return 0;
        const std::uint32_t entry = StackReturn.GetSavedTop();
        return (entry >> (StackReturn.GetWidth() - s)) & ((std::uint32_t{1} << s) - 1);
    }
    bool InterruptReturned() const { return Yy.GetEffectiveOp() == EOp::Return && PoppedTag() != 0; }

    void FollowClock(std::uint32_t address) {
        const SPosition before = present_;
        const std::uint32_t to = Yy.GetAddress();
        const SWordStart* word = WordStartAt(to);
        const bool held = held_;
        if (word) {
            present_ = word->at;
            held_ = false;
        }
        const EOp op = Yy.GetEffectiveOp();
        if (Yy.InterruptEntered()) {
            heldEntries_ += held;
            ++depth_;
            entries_.push_back({static_cast<std::uint32_t>(Yy.GetAcceptedInterrupt()), address, before});
        } else if (op == EOp::Call) {
            ++depth_;
        } else if (op == EOp::Return) {
            if (depth_ > 0) --depth_;
            const std::uint32_t tag = PoppedTag();
            for (std::size_t i = entries_.size(); tag != 0 && i-- > 0;) {
                if (entries_[i].number != tag) continue;
                if (to == entries_[i].address && !word) {
                    present_ = entries_[i].at;
                    held_ = true;
                }
                entries_.resize(i);
                break;
            }
        } else if (op == EOp::Quit) {
            quitsInCalls_ += depth_ != 0;
            depth_ = 0;
            entries_.clear();
        }
    }

    bool ByLine(bool pages) const {
        return (pages && present_.page >= 1 && present_.page <= 4) || IsMarked(present_) ||
               (IsSet(runTo_) && present_ == runTo_);
    }
    bool IsStopWord(bool pages) {
        if (!ByLine(pages) || present_ == lastStop_) return false;
        lastStop_ = present_;
        return true;
    }
    bool ComesBack() const {
        return comeBack_ != kNone && Yy.GetAddress() == comeBack_ && present_ == comeBackAt_ && !InterruptReturned();
    }

    bool Judge(std::uint8_t mode) {
        switch (mode) {
            case Debug::kRun:
            case Debug::kRunTo:
                if (present_ != lastStop_ && depth_ == 0) lastStop_ = {};
                current_ = present_;
                if (mode == Debug::kRun && !IsSet(runTo_) && present_ == runTo_) return true;
                if (ComesBack()) return true;
                return IsStopWord(mode == Debug::kRun);
            case Debug::kNextLine:
                if ((present_ != current_ && depth_ == 0) || ComesBack() || IsStopWord(true)) {
                    depth_ = 0;
                    return true;
                }
                return false;
            case Debug::kIntoWord:
                depth_ = 0;
                return present_ != current_ || IsStopWord(true);
            default:
                return true;
        }
    }

    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<SWordStart> starts_;
    SPosition present_, current_, marked_, lastStop_, runTo_;
    std::uint32_t comeBack_ = kNone;  // where a run from its run-to or a marked line started
    SPosition comeBackAt_;            // ... and on which line
    std::vector<ui::MessageBoxCall> boxes_;
    std::int32_t depth_ = 0;
    std::vector<SEntry> entries_;
    bool held_ = false;  // the position is one an interrupt's return gave back, until a word starts
    std::uint64_t heldEntries_ = 0;
    std::uint64_t quitsInCalls_ = 0;
    std::vector<SPosition> marks_;
};

}  // namespace tvrtest
