// The host's core interface (current time, main window, viewport redraw, command modes) and
// the command modes of sub-object transforms.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/base/win_types.h"
#include "host/base/wstr.h"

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

// The list of file types a file dialog offers: descriptions and patterns, appended in pairs.
class FilterList {
  public:
    // Adds one entry (a description or the pattern that follows it).
    void Append(const wchar_t* entry) { entries.emplace_back(entry ? entry : L""); }
    int Count() const { return static_cast<int>(entries.size()); }
    const wchar_t* operator[](int i) const { return entries[static_cast<std::size_t>(i)].c_str(); }

  private:
    std::vector<std::wstring> entries;
};

// One file dialog as the host was asked to show it. The handler that answers it may fill in
// fileName and change initialDir; both go back to the caller.
struct FileDialogRequest {
    bool save = false;  // the save-as dialog, else the open dialog
    HWND parent = nullptr;
    std::wstring title;
    std::wstring fileName;
    std::wstring initialDir;
    std::vector<std::wstring> filters;
};
// Answers a file dialog: true for a confirmed file, false for cancel. The default cancels.
using FileDialogHandler = std::function<bool(FileDialogRequest&)>;
void SetFileDialogHandler(FileDialogHandler handler);
// Every file dialog shown since the last clear, as it was asked, in order.
const std::vector<FileDialogRequest>& FileDialogLog();
void ClearFileDialogLog();

// The core interface of later hosts: the main window by its own name and the file dialogs.
class Interface8 : public Interface {
  public:
    // The host's main window (parent of the file dialogs).
    virtual HWND GetMAXHWnd() { return mainWindow; }
    // Shows the save-as dialog; true when a file was chosen, its path then in filename.
    // initialDir is where the dialog starts, and the dialog may change it.
    virtual bool DoMaxSaveAsDialog(HWND parent, const WStr& title, WStr& filename, WStr& initialDir,
                                   FilterList& extensionList);
    // Shows the open dialog; as DoMaxSaveAsDialog.
    virtual bool DoMaxOpenDialog(HWND parent, const WStr& title, WStr& filename, WStr& initialDir,
                                 FilterList& extensionList);
};

// The process's one core interface.
Interface* GetCOREInterface();
// The same object, as the later hosts' interface.
Interface8* GetCOREInterface8();
