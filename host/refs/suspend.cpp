/*
 * SuspendAll packs its eight switches into a bit mask and suspends theHold only when switch 0 is
 * on. It also tracks, file-wide, the number of open scopes and the innermost scope's mask.
 */
#include "host/refs/suspend.h"

Hold theHold;

namespace {
int openScopes = 0;
unsigned innermostFlags = 0;
}  // namespace

SuspendAll::SuspendAll(const Switches& switches)
    : heldSuspended(switches.on[0]), outerFlags(innermostFlags) {
    flags = 0;
    for (unsigned i = 0; i < 8; ++i) flags |= switches.on[i] ? (1u << i) : 0u;
    if (heldSuspended) theHold.Suspend();
    ++openScopes;
    innermostFlags = flags;
}

SuspendAll::~SuspendAll() {
    if (heldSuspended) theHold.Resume();
    --openScopes;
    // Restoring the saved mask assumes scopes close in reverse order of opening.
    innermostFlags = outerFlags;
}

int SuspendAll::OpenScopes() { return openScopes; }
unsigned SuspendAll::InnermostFlags() { return innermostFlags; }
