#pragma once
// The debugger's run thread as it stood when it judged every clock, kept as the reference of
// the one that runs the clocks in stretches: the same rules (the three step modes, the run to a
// line, the marks) applied after every single clock, on the caller's thread, with no reports.
// A test runs both on the same program and compares where and with what state they stop.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Crom.h"
#include "core/Cyy.h"
#include "core/Debug.h"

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

    struct SEnd {
        std::uint64_t clocks = 0;  // clocks run
        bool failed = false;       // ROM yielded no command (that clock not counted)
    };
    // Runs in the mode until its rule stops it, `limit` clocks have run (as the stop button
    // would stop it then; 0 for none) or ROM yields no command. A stop forgets the run-to
    // position and remembers where it is.
    SEnd Run(std::uint8_t mode, std::uint64_t limit) {
        SEnd end;
        for (;;) {
            const std::uint32_t address = Yy.GetAddress();
            if (!Yy.Step()) {
                end.failed = true;
                return end;
            }
            ++end.clocks;
            FollowClock(address);
            if (Judge(mode) || (limit != 0 && end.clocks >= limit)) break;
        }
        depth_ = 0;
        runTo_ = {};
        RememberPosition();
        return end;
    }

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
        return (pages && present_.page >= 1 && present_.page <= 4) ||
               std::find(marks_.begin(), marks_.end(), present_) != marks_.end() ||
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

    SPosition current_, marked_, lastStop_, runTo_;
    std::int32_t depth_ = 0;
    SPosition present_, located_;
    std::vector<SInterrupted> interrupted_;
    std::vector<SPosition> marks_;
};

}  // namespace tvrtest
