// Class identity: Class_ID (two 32-bit words) and the superclass id of a class family.
#pragma once

#include "host/base/win_types.h"

using SClass_ID = ULONG;

class Class_ID {
  public:
    constexpr Class_ID() = default;
    constexpr Class_ID(ULONG aa, ULONG bb) : a(aa), b(bb) {}
    constexpr ULONG PartA() const { return a; }
    constexpr ULONG PartB() const { return b; }
    constexpr bool operator==(const Class_ID& o) const { return a == o.a && b == o.b; }
    constexpr bool operator!=(const Class_ID& o) const { return !(*this == o); }

  private:
    ULONG a = 0xFFFFFFFFu, b = 0xFFFFFFFFu;
};

// Superclass ids of the class families the plug-ins meet.
constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x10;
constexpr SClass_ID OSM_CLASS_ID = 0x810;
constexpr SClass_ID TEXMAP_CLASS_ID = 0xC10;
constexpr SClass_ID PARAMETER_BLOCK2_CLASS_ID = 0x82;

// The triangle-mesh object.
constexpr Class_ID triObjectClassID{0x0009, 0};
