// Interface ids and the root of the host's interfaces, which objects hand out through
// GetInterface.
#pragma once

#include "host/base/win_types.h"

class Interface_ID {
  public:
    constexpr Interface_ID() = default;
    constexpr Interface_ID(ULONG a, ULONG b) : w1(a), w2(b) {}
    constexpr ULONG PartA() const { return w1; }
    constexpr ULONG PartB() const { return w2; }
    // Both words must match.
    constexpr bool operator==(const Interface_ID& o) const { return w1 == o.w1 && w2 == o.w2; }

  private:
    ULONG w1 = 0;
    ULONG w2 = 0;
};

// Every interface an object can hand out derives from this.
class BaseInterface {
  public:
    virtual ~BaseInterface() = default;
    virtual Interface_ID GetID() { return Interface_ID(); }
};
