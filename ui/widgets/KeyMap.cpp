#include "ui/widgets/KeyMap.h"

#include <QChar>
#include <QKeyEvent>
#include <cstring>

#include "ui/Keys.h"

namespace ui::widgets {

namespace {
// The letters of the Russian layout (Qt keys, upper case) and the platform codes of the keys
// they sit on.
struct SRussianKey {
    int letter;
    int key;
};
constexpr SRussianKey kRussianKeys[] = {
    {0x419, 'Q'}, {0x426, 'W'}, {0x423, 'E'}, {0x41A, 'R'}, {0x415, 'T'}, {0x41D, 'Y'}, {0x413, 'U'},
    {0x428, 'I'}, {0x429, 'O'}, {0x417, 'P'}, {0x425, 0xDB}, {0x42A, 0xDD}, {0x424, 'A'}, {0x42B, 'S'},
    {0x412, 'D'}, {0x410, 'F'}, {0x41F, 'G'}, {0x420, 'H'}, {0x41E, 'J'}, {0x41B, 'K'}, {0x414, 'L'},
    {0x416, 0xBA}, {0x42D, 0xDE}, {0x42F, 'Z'}, {0x427, 'X'}, {0x421, 'C'}, {0x41C, 'V'}, {0x418, 'B'},
    {0x422, 'N'}, {0x42C, 'M'}, {0x411, 0xBC}, {0x42E, 0xBE}, {0x401, 0xC0},
};

// Keys of the Russian layout: their platform codes are those of the keys they sit on.
int CyrillicKey(int k) {
    for (const SRussianKey& r : kRussianKeys)
        if (r.letter == k) return r.key;
    return 0;
}

bool IsLatinKey(int k) { return (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9); }

// A Latin letter's or digit's key symbol (a native virtual key), as a Qt key: the X key symbols
// of these are their ASCII codes, and so are the other platforms' codes of the letter keys.
int FromLatinSymbol(quint32 sym) {
    if (sym >= 'a' && sym <= 'z') return static_cast<int>(sym - 'a' + 'A');
    if ((sym >= 'A' && sym <= 'Z') || (sym >= '0' && sym <= '9')) return static_cast<int>(sym);
    return 0;
}

// The letter and digit keys by their place on the keyboard: the XKB key codes (the evdev code
// + 8) that the Linux platforms give as the native scan code.
int FromScanCode(quint32 code) {
#if defined(Q_OS_LINUX)
    struct Row {
        quint32 first;
        const char* keys;
    };
    static constexpr Row rows[] = {{10, "1234567890"}, {24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};
    for (const Row& r : rows)
        if (code >= r.first && code < r.first + std::strlen(r.keys)) return r.keys[code - r.first];
#else
    (void)code;
#endif
    return 0;
}
}  // namespace

int LatinKeyOf(const QKeyEvent& e) {
    const int k = e.key();
    // Latin keys, digits, punctuation and the keys that type no letter are what they say.
    if (IsLatinKey(k) || k <= 0 || k > 0xFFFF || !QChar(static_cast<char16_t>(k)).isLetter()) return 0;
    if (int latin = FromLatinSymbol(e.nativeVirtualKey())) return latin;
    if (int latin = FromScanCode(e.nativeScanCode())) return latin;
    // No native codes (an event the program made): the letter's place on the Russian layout.
    const int vk = CyrillicKey(k);
    return vk >= 'A' && vk <= 'Z' ? vk : 0;
}

int KeyPlace(const QKeyEvent& e) {
    if (int place = FromScanCode(e.nativeScanCode())) return place;
    return ToPlatformKey(e);
}

int RussianLetterOn(int platformKey) {
    for (const SRussianKey& r : kRussianKeys)
        if (r.key == platformKey) return r.letter;
    return 0;
}

int ToPlatformKey(const QKeyEvent& e) {
    if (int latin = LatinKeyOf(e)) return latin;  // Qt's letter codes are the platform's
    return ToPlatformKey(e.key());
}

int ToPlatformKey(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // same codes as ASCII upper case
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Pause: return 0x13;
        case Qt::Key_CapsLock: return 0x14;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Print: return 0x2C;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Meta: return 0x5B;
        case Qt::Key_Menu: return 0x5D;
        case Qt::Key_NumLock: return 0x90;
        case Qt::Key_ScrollLock: return 0x91;
        // Punctuation keys (US layout), shifted or not.
        case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
        case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
        case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
        case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
        case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
        case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
        case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
        case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
        case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
        case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
        case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
        case Qt::Key_Exclam: return '1';
        case Qt::Key_At: return '2';
        case Qt::Key_NumberSign: return '3';
        case Qt::Key_Dollar: return '4';
        case Qt::Key_Percent: return '5';
        case Qt::Key_AsciiCircum: return '6';
        case Qt::Key_Ampersand: return '7';
        case Qt::Key_Asterisk: return '8';
        case Qt::Key_ParenLeft: return '9';
        case Qt::Key_ParenRight: return '0';
        default: return CyrillicKey(k);
    }
}

unsigned ToShiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    unsigned s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

}  // namespace ui::widgets
