#pragma once
// Repaints at display rate. While repaints are held (the debugger runs, its views change at
// every clock), a view that shows fast-changing data notes what changed instead of asking Qt
// to repaint it, and the pacer asks for the repaints of every noted view some 40 times a
// second; releasing asks at once, so the view then shows exactly what its data holds.
#include <functional>

namespace ui::widgets {

class Paced {
public:
    virtual ~Paced();
    // Asks Qt for the repaints noted since the last flush.
    virtual void FlushPaced() = 0;
};

void HoldRepaints();
void ReleaseRepaints();  // flushes every noted view now
bool RepaintsHeld();
// The view has noted a change; it is flushed at the next tick or at the release.
void NotePaced(Paced* view);

// A caption or other text shown once per tick while repaints are held, and at once otherwise.
class PacedText : public Paced {
public:
    explicit PacedText(std::function<void()> show) : show_(std::move(show)) {}
    void Changed();  // the text to show is new
    void FlushPaced() override;

private:
    std::function<void()> show_;
    bool changed_ = false;
};

}  // namespace ui::widgets
