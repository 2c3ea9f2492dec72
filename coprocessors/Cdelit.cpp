#include "coprocessors/Cdelit.h"

#include "ui/Lines.h"

CDelits Delits;

// The dividers' VHDL is written by the coprocessor emitters; nothing yet.
void CDelits::WriteVhdlDeclarations(ui::Lines& /*memo*/) const {}
void CDelits::WriteVhdlBody(ui::Lines& /*memo*/) const {}
