#pragma once
// The debugger's run thread as it stood when it judged every clock, kept as the reference of
// the one that runs the clocks in stretches: the same rules (the three step modes, the run to a
// line, the marks) applied after every single clock, on the caller's thread, with no reports.
// A test runs both on the same program and compares where and with what state they stop.
//
// The rules, as the thread states them, each judged after every clock:
// - a run (3) stops at every new line of pages 1 to 4, a run to a line (6) on any page only at
//   its run-to position; both also at a marked line, and at no line while it is the last stop
//   (forgotten when the position differs from it at call depth 0);
// - a run (3 or 6) that starts on its run-to line or on a marked line also stops when it is
//   back at the command it started at, unless an interrupt handler's return brought it there;
// - to the next line (4) stops at a change of position at call depth 0 or a new line of pages
//   1 to 4; into the word (5) at any change of position or a new line of pages 1 to 4;
// - a box that a model raises during a clock stops every run after that clock.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "core/Debug.h"
#include "ui/MessageBox.h"

namespace tvrtest {

class CReferenceDebug {
public:
    using SPosition = Debug::SPosition;

    // As the debugger's preparation leaves the thread: every position the present one.
    CReferenceDebug() : present_(Located()), located_(present_) { RememberPosition(); }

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
        comeBack_ = (mode == Debug::kRun || mode == Debug::kRunTo) &&
                            ((IsSet(runTo_) && runTo_ == present_) || IsMarked(present_))
                        ? Yy.GetAddress()
                        : kNone;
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

private:
    struct SInterrupted {
        std::uint32_t address = 0;
        SPosition at;
    };
    static SPosition Located() { return {Rom.GetCurrentLine(), Rom.GetCurrentPage()}; }
    static bool IsSet(SPosition p) { return p != SPosition{}; }

    void FollowClock(std::uint32_t address) {
        const SPosition before = present_;
        const SPosition now = Located();
        if (now != located_) present_ = now;
        located_ = now;
        const EOp op = Yy.GetEffectiveOp();
        if (Yy.InterruptEntered()) {
            ++depth_;
            if (interrupted_.size() >= 64) interrupted_.erase(interrupted_.begin());
            interrupted_.push_back({address, before});
        } else if (op == EOp::Call) {
            ++depth_;
        } else if (op == EOp::Return) {
            if (depth_ > 0) --depth_;
            if (!interrupted_.empty() && interrupted_.back().address == Yy.GetAddress()) {
                present_ = interrupted_.back().at;
                interrupted_.pop_back();
            }
        } else if (op == EOp::Quit) {
            interrupted_.clear();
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

    bool Judge(std::uint8_t mode) {
        switch (mode) {
            case Debug::kRun:
            case Debug::kRunTo:
                if (present_ != lastStop_ && depth_ == 0) lastStop_ = {};
                current_ = present_;
                if (mode == Debug::kRun && !IsSet(runTo_) && present_ == runTo_) return true;
                if (comeBack_ != kNone && Yy.GetAddress() == comeBack_ && present_ == comeBackAt_ &&
                    !(Yy.GetEffectiveOp() == EOp::Return && StackReturn.GetPoppedTag() != 0))
                    return true;
                return IsStopWord(mode == Debug::kRun);
            case Debug::kNextLine:
                if ((present_ != current_ && depth_ == 0) || IsStopWord(true)) {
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
    SPosition current_, marked_, lastStop_, runTo_;
    std::uint32_t comeBack_ = kNone;  // where a run from its run-to or a marked line started
    SPosition comeBackAt_;            // ... and on which line
    std::vector<ui::MessageBoxCall> boxes_;
    std::int32_t depth_ = 0;
    SPosition present_, located_;
    std::vector<SInterrupted> interrupted_;
    std::vector<SPosition> marks_;
};

}  // namespace tvrtest
