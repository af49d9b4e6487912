// Undo and notification suspension: theHold and the SuspendAll scope.
#pragma once

#include "host/base/api_release.h"
#include "host/base/win_types.h"

// The host's undo hold. Suspend and Resume nest.
class Hold {
  public:
    void Suspend() { ++suspendCount; }
    void Resume() {
        if (suspendCount > 0) --suspendCount;
    }
    bool IsSuspended() const { return suspendCount > 0; }
    int SuspendCount() const { return suspendCount; }

  private:
    int suspendCount = 0;
};

extern Hold theHold;

// While a SuspendAll lives, the host suspends what its switched-on flags name: the undo hold,
// the macro recorder, animate mode, set-key mode, auto-backup, the save-required flag,
// reference messages and their delayed delivery. Older releases take the first seven switches
// only.
class SuspendAll {
  public:
#if HOST_API_SUSPEND_EIGHT_SWITCHES
    SuspendAll(bool holdSuspend = false, bool macroRecorder = false, bool animateMode = false,
               bool setKeyMode = false, bool autoBackup = false, bool saveRequired = false,
               bool refMessages = false, bool refMessagesDelayed = false)
        : SuspendAll(Switches{holdSuspend, macroRecorder, animateMode, setKeyMode, autoBackup,
                              saveRequired, refMessages, refMessagesDelayed}) {}
#else
    SuspendAll(bool holdSuspend = false, bool macroRecorder = false, bool animateMode = false,
               bool setKeyMode = false, bool autoBackup = false, bool saveRequired = false,
               bool refMessages = false)
        : SuspendAll(Switches{holdSuspend, macroRecorder, animateMode, setKeyMode, autoBackup,
                              saveRequired, refMessages, false}) {}
#endif
    ~SuspendAll();
    SuspendAll(const SuspendAll&) = delete;
    SuspendAll& operator=(const SuspendAll&) = delete;

    // Number of scopes open right now and the flags of the innermost (for tests).
    static int OpenScopes();
    static unsigned InnermostFlags();

  private:
    // The switches in the order of the eight-switch form.
    struct Switches {
        bool on[8];
    };
    explicit SuspendAll(const Switches& switches);

    bool heldSuspended;
    unsigned flags;
    unsigned outerFlags;
};
