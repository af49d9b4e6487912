#include "host/refs/suspend.h"

Hold theHold;

namespace {
int openScopes = 0;
unsigned innermostFlags = 0;
}  // namespace

SuspendAll::SuspendAll(bool holdSuspend, bool macroRecorder, bool animateMode, bool setKeyMode,
                       bool autoBackup, bool saveRequired, bool refMessages,
                       bool refMessagesDelayed)
    : heldSuspended(holdSuspend), outerFlags(innermostFlags) {
    bool switches[8] = {holdSuspend, macroRecorder, animateMode, setKeyMode,
                        autoBackup,  saveRequired,  refMessages, refMessagesDelayed};
    flags = 0;
    for (unsigned i = 0; i < 8; ++i) flags |= switches[i] ? (1u << i) : 0u;
    if (heldSuspended) theHold.Suspend();
    ++openScopes;
    innermostFlags = flags;
}

SuspendAll::~SuspendAll() {
    if (heldSuspended) theHold.Resume();
    --openScopes;
    innermostFlags = outerFlags;
}

int SuspendAll::OpenScopes() { return openScopes; }
unsigned SuspendAll::InnermostFlags() { return innermostFlags; }
