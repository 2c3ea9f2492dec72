// The control unit's stretches in the switch form that compilers without labels as values and
// cppcheck take, linked in place of the library's: the tests that hold the stretches to the
// Steps run on it too.
#define TVR_RUN_SWITCH 1
#include "core/CyyRun.cpp"
