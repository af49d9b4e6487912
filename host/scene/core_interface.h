// The host's core interface (current time, main window, viewport redraw, command modes) and
// the command modes of sub-object transforms.
#pragma once

#include <vector>

#include "host/base/win_types.h"

class Modifier;
class ReferenceTarget;
class HostSuspendService;
class Interface;
using IObjParam = Interface;

constexpr DWORD REDRAW_BEGIN = 1;
constexpr DWORD REDRAW_INTERACTIVE = 2;
constexpr DWORD REDRAW_END = 4;
constexpr DWORD REDRAW_NORMAL = 8;

constexpr ULONG END_EDIT_REMOVEUI = 1;

// A mode of the host's mouse interaction.
class CommandMode {
  public:
    virtual ~CommandMode() = default;
};

// The host's own sub-object transform modes for a modifier's gizmo-like sub-object.
class MoveModBoxCMode : public CommandMode {
  public:
    MoveModBoxCMode(Modifier* m, IObjParam* i) : mod(m), ip(i) {}
    Modifier* mod;
    IObjParam* ip;
};
class RotateModBoxCMode : public MoveModBoxCMode {
    using MoveModBoxCMode::MoveModBoxCMode;
};
class UScaleModBoxCMode : public MoveModBoxCMode {
    using MoveModBoxCMode::MoveModBoxCMode;
};
class NUScaleModBoxCMode : public MoveModBoxCMode {
    using MoveModBoxCMode::MoveModBoxCMode;
};
class SquashModBoxCMode : public MoveModBoxCMode {
    using MoveModBoxCMode::MoveModBoxCMode;
};

class Interface {
  public:
    virtual ~Interface() = default;

    // The current time of the scene.
    virtual TimeValue GetTime() { return currentTime; }
    virtual void SetTime(TimeValue t) { currentTime = t; }
    // The host's main window (owner of message boxes).
    virtual HWND GetMainHWnd() { return mainWindow; }
    // Redraws the viewports.
    virtual void RedrawViews(TimeValue t, DWORD vpFlags = REDRAW_NORMAL,
                             ReferenceTarget* change = nullptr);
    // Removes a command mode from the host's stack; the caller deletes it afterwards.
    virtual void DeleteMode(CommandMode* m);

    // The optional suspend service, or null when the host offers none.
    virtual HostSuspendService* GetHostSuspendService() { return hostSuspendService; }
    void SetHostSuspendService(HostSuspendService* s) { hostSuspendService = s; }

    // What happened, for the host program and tests.
    int redrawCount = 0;
    DWORD lastRedrawFlags = 0;
    std::vector<CommandMode*> deletedModes;

  protected:
    TimeValue currentTime = 0;
    HostSuspendService* hostSuspendService = nullptr;
    HWND mainWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1000));
};

// The process's one core interface.
Interface* GetCOREInterface();
