#pragma once
// Key codes and shift states with the platform's values, so that the editor's key tables
// read as they were designed. The widget half maps Qt keys onto them.
namespace ui {

enum Key : int {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
    VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
    VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
    VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_F1 = 0x70, VK_F2 = 0x71, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76,
    VK_F8 = 0x77, VK_F9 = 0x78, VK_F12 = 0x7B,
    // Letters and digits are their upper-case ASCII codes ('A' .. 'Z', '0' .. '9').
};

// Characters of a key press (the typed character, not a virtual key): the editing keys and the
// control codes that Ctrl with a letter types (the letter's code & 0x1F).
enum Char : unsigned char {
    CH_CTRL_C = 3, CH_BACK = 8, CH_RETURN = 13, CH_CTRL_V = 22, CH_CTRL_X = 24, CH_CTRL_Z = 26,
    CH_FIRST_PRINTABLE = 32,  // the blank; below it nothing is typed
};

enum Shift : unsigned {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64,
};

}  // namespace ui
