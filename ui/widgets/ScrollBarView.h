#pragma once
// Shows a ui::ScrollBar. The user's moves go through ScrollBar::SetPosition, so the bar's
// OnChange fires for them exactly as for the program's changes.
#include <QScrollBar>

#include "ui/ScrollBar.h"

namespace ui::widgets {

class ScrollBarView : public QScrollBar, public ui::ScrollBarObserver {
    Q_OBJECT
public:
    explicit ScrollBarView(ui::ScrollBar* bar, QWidget* parent = nullptr);
    ~ScrollBarView() override;
    void ScrollBarChanged() override;

private:
    void Sync();
    ui::ScrollBar* bar_;
    bool syncing_ = false;
};

}  // namespace ui::widgets
