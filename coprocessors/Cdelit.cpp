/*
 * Defines the one divider list that the header's extern declaration refers to.
 */
#include "coprocessors/Cdelit.h"

#include "ui/Lines.h"

CDelits Delits;
