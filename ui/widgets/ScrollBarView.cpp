/*
 * Keeps a QScrollBar and a ui::ScrollBar in step: Sync copies the model's state in, and
 * valueChanged carries moves back.
 */
#include "ui/widgets/ScrollBarView.h"

#include "ui/widgets/Application.h"

namespace ui::widgets {

ScrollBarView::ScrollBarView(ui::ScrollBar* bar, QWidget* parent)
    : QScrollBar(bar->Kind() == ui::ScrollKind::Horizontal ? Qt::Horizontal : Qt::Vertical, parent), bar_(bar) {
    Sync();
    bar_->SetObserver(this);
    connect(this, &QScrollBar::valueChanged, this, Guard([this](int v) {
        if (!syncing_) bar_->SetPosition(v);
    }));
}

ScrollBarView::~ScrollBarView() { bar_->SetObserver(nullptr); }

void ScrollBarView::ScrollBarChanged() { Sync(); }

void ScrollBarView::Sync() {
    // setRange may clamp the old value and emit valueChanged before Position is copied; the flag
    // keeps that from reaching SetPosition.
    syncing_ = true;
    setRange(bar_->Min(), bar_->Max());
    setValue(bar_->Position());
    setPageStep(bar_->LargeChange());
    setSingleStep(bar_->SmallChange());
    syncing_ = false;
}

}  // namespace ui::widgets
