/*
 * Gathers the views that changed while repaints are held and flushes them together, at each timer
 * tick or at the release. One static SPacer holds the flag, the list and the timer for the whole
 * program. PacedText uses the list only during a hold; otherwise Changed shows the text straight
 * away.
 */
#include "ui/widgets/Pacer.h"

#include <QTimer>
#include <algorithm>
#include <vector>

namespace ui::widgets {

namespace {
constexpr int kTickMs = 25;  // 40 repaints a second

struct SPacer {
    bool held = false;
    std::vector<Paced*> noted;
    QTimer* timer = nullptr;

    void Flush() {
        // A flush may note again (a view that paints its neighbours); those wait for the next.
        std::vector<Paced*> now;
        now.swap(noted);
        for (Paced* v : now) v->FlushPaced();
    }
};

SPacer& Pacer() {
    static SPacer p;
    return p;
}
}  // namespace

// A view destroyed while noted leaves the list, so the next tick does not call it.
Paced::~Paced() {
    auto& noted = Pacer().noted;
    noted.erase(std::remove(noted.begin(), noted.end(), this), noted.end());
}

void HoldRepaints() {
    SPacer& p = Pacer();
    p.held = true;
    if (!p.timer) {
        p.timer = new QTimer;  // lives as long as the program
        p.timer->setInterval(kTickMs);
        QObject::connect(p.timer, &QTimer::timeout, [] { Pacer().Flush(); });
    }
    if (!p.timer->isActive()) p.timer->start();
}

void ReleaseRepaints() {
    SPacer& p = Pacer();
    // Cleared before the flush, so a text that changes during it shows at once instead of being
    // noted with the timer stopped.
    p.held = false;
    if (p.timer) p.timer->stop();
    p.Flush();
}

bool RepaintsHeld() { return Pacer().held; }

void NotePaced(Paced* view) {
    auto& noted = Pacer().noted;
    if (std::find(noted.begin(), noted.end(), view) == noted.end()) noted.push_back(view);
}

void PacedText::Changed() {
    if (!RepaintsHeld()) {
        show_();
        return;
    }
    if (!changed_) NotePaced(this);
    changed_ = true;
}

void PacedText::FlushPaced() {
    if (!changed_) return;
    changed_ = false;
    show_();
}

}  // namespace ui::widgets
