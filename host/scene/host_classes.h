// The host's own classes, created by class id.
#pragma once

#include "host/base/class_id.h"

// A new instance of the host class with that identity, or null for one the host does not know.
void* CreateInstance(SClass_ID superClassID, Class_ID classID);

// The host modifier that prepares a base object before the floor modifier clips against it.
constexpr Class_ID CLIP_VOLUME_MOD_CLASS_ID{0x3b9b1a16, 0x6d84e8d0};
