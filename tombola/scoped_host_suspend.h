// ScopedHostSuspend: brackets a stretch of work by the core interface's optional suspend
// service, when the host offers one. Begin and End come in pairs, each at most once per guard.
#pragma once

#include "host/base/win_types.h"

namespace tombola {

class ScopedHostSuspend {
  public:
    ScopedHostSuspend() { Begin(); }
    ~ScopedHostSuspend() { End(); }
    ScopedHostSuspend(const ScopedHostSuspend&) = delete;
    ScopedHostSuspend& operator=(const ScopedHostSuspend&) = delete;

    // Begins the service unless this guard already did; the service is asked for anew.
    void Begin();
    // Ends what this guard began, if anything.
    void End();

  private:
    BYTE active = 0;
};

}  // namespace tombola
