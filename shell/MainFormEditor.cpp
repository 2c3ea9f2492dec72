// The main window's page list and page view handlers: the current page gets the paint box,
// scroll bars, panel focus, timer, keys and mouse of the window.
#include "shell/MainForm.h"

void TMainForm::WireEditor() {}

void TMainForm::FormKeyPress(char&) {}

void TMainForm::FormKeyDown(int&, unsigned) {}

void TMainForm::FormKeyUp(int&, unsigned) {}
