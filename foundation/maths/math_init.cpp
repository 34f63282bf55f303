/*
 * Does nothing when called, so repeated or late calls change no state.
 */
#include "foundation/maths/math_init.h"

void Math_InitOnce() {}
