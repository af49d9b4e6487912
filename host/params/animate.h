// The host's animate mode: while it is on, setting an animatable parameter at a time sets a
// key there instead of changing the value for all times.
#pragma once

#include "host/base/win_types.h"

void AnimateOn();
void AnimateOff();
BOOL Animating();

// Animate mode on for the lifetime of the object (for programs and tests that set keys).
class ScopedAnimate {
  public:
    ScopedAnimate() : wasOn(Animating()) { AnimateOn(); }
    ~ScopedAnimate() {
        if (!wasOn) AnimateOff();
    }
    ScopedAnimate(const ScopedAnimate&) = delete;
    ScopedAnimate& operator=(const ScopedAnimate&) = delete;

  private:
    BOOL wasOn;
};
