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
// The platform code of the key an event comes from by its place on the keyboard: the letter
// or digit a Latin (QWERTY) layout has there where the native scan code tells the place, else
// as ToPlatformKey. A layout that moves the letters (AZERTY's Q on the key of A) gives the key
// of the place.
int KeyPlace(const QKeyEvent& e);
// The letter (Qt key, upper case) the Russian layout puts on the key of a platform code (Ф on
// 'A', Ж on the semicolon's key); 0 for a key that has none.
int RussianLetterOn(int platformKey);
unsigned ToShiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton);

}  // namespace ui::widgets
