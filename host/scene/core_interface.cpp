#include "host/scene/core_interface.h"

void Interface::RedrawViews(TimeValue t, DWORD vpFlags, ReferenceTarget* change) {
    (void)t, (void)change;
    ++redrawCount;
    lastRedrawFlags = vpFlags;
}

void Interface::DeleteMode(CommandMode* m) { deletedModes.push_back(m); }

Interface* GetCOREInterface() {
    static Interface core;
    return &core;
}
