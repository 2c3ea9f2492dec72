#pragma once
// Qt keys and modifiers to the platform's key codes and shift states (ui/Keys.h).
#include <Qt>

namespace ui::widgets {

// The platform's virtual-key code of a Qt key; 0 when it has none.
int ToPlatformKey(int qtKey);
unsigned ToShiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton);

}  // namespace ui::widgets
