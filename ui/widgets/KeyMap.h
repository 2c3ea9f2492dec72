#pragma once
// Qt keys and modifiers to the platform's key codes and shift states (ui/Keys.h).
#include <Qt>

class QKeyEvent;

namespace ui::widgets {

// The platform's virtual-key code of a Qt key; 0 when it has none.
int ToPlatformKey(int qtKey);
// The platform's code of the key an event comes from. A layout without Latin letters (the
// Russian one) gives its own letters for the letter keys; their codes are the Latin letters of
// the keys they sit on, so that Ctrl+C is Ctrl+C whichever letter the key types now.
int ToPlatformKey(const QKeyEvent& e);
// The Latin letter or digit (Qt key) of the key a non-Latin layout's letter comes from, or 0:
// for a key that is one itself, and for a key that types no letter.
int LatinKeyOf(const QKeyEvent& e);
unsigned ToShiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton);

}  // namespace ui::widgets
