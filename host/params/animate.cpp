/*
 * One flag, off at start, holds the animate mode.
 */
#include "host/params/animate.h"

namespace {
BOOL animateMode = FALSE;
}

void AnimateOn() { animateMode = TRUE; }
void AnimateOff() { animateMode = FALSE; }
BOOL Animating() { return animateMode; }
