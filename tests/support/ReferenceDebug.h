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
// The position, after every clock:
// - where a word occurrence starts at the command address, the position is that
//   occurrence's use line and page (the last one of several starting there); at any other
//   address it stays as it was. A handler's entry, entered again or not, is a word start.
// - an interrupt's return is the RETURN whose popped entry carries a tag, the number of the
//   interrupt whose entry pushed it (a CALL's and >R's entries carry 0). It ends the latest
//   entry of that interrupt still open (and any entered after it, whose returns never came).
//   When it goes back to the command that entry put off and no word starts there (the middle
//   of a LOOP), the position is again the one the entry found; a plain RETURN there is none.
// - the call depth: a CALL and an interrupt's entry add one, a RETURN takes one while above 0,
//   counted from the clock itself (an interrupt that the clock's divider tick raised is
//   entered in that clock).
// The stops, each judged after every clock:
// - a run (3) stops at every new line of pages 1 to 4, a run to a line (6) on any page only at
//   its run-to position; both also at a marked line, and at no line while it is the last stop
//   (forgotten when the position differs from it at call depth 0);
// - a run (3 or 6) or to the next line (4) that starts on its run-to line or on a marked line
//   also stops when it is back at the command it started at, on that line, unless an
//   interrupt's return brought it there;
// - to the next line (4) stops at a change of position at call depth 0 or a new line of pages
//   1 to 4 or a marked one; into the word (5) at any change of position or such a line;
// - a box that a model raises during a clock stops every run after that clock.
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
            entries_.clear();  // a restart: no handler runs any more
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
    std::vector<SPosition> marks_;
};

}  // namespace tvrtest
