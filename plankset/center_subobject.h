// The "Center" sub-object level of the modifier: its type and its transform modes.
#pragma once

#include "host/scene/subobject.h"

namespace plankset {

// The one sub-object type of the process; named from the string table on first use.
extern GenSubObjType CenterSubObjType;

// The modes the host's transform tools use at the Center level: the command modes of the
// instance being edited (null while none is), no selection mode.
XFormModes CenterTransformModes();

}  // namespace plankset
