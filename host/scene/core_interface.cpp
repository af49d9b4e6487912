/*
 * Records what the host is asked to do instead of doing it: redraws raise a counter and keep the
 * last flags, deleted modes are kept in order, and file dialogs log the request and let an
 * installed handler answer it. The core interface, the dialog handler and the log live in
 * function-local statics, so each is built on first use and shared by every caller.
 */
#include "host/scene/core_interface.h"

void Interface::RedrawViews(TimeValue t, DWORD vpFlags, ReferenceTarget* change) {
    (void)t, (void)change;
    ++redrawCount;
    lastRedrawFlags = vpFlags;
}

void Interface::DeleteMode(CommandMode* m) { deletedModes.push_back(m); }

namespace {

// GetCOREInterface and GetCOREInterface8 both return this one object, so state set through either
// is seen by the other.
Interface8& Core() {
    static Interface8 core;
    return core;
}

FileDialogHandler& DialogHandler() {
    static FileDialogHandler handler;
    return handler;
}

std::vector<FileDialogRequest>& DialogLog() {
    static std::vector<FileDialogRequest> log;
    return log;
}

bool ShowFileDialog(bool save, HWND parent, const WStr& title, WStr& filename, WStr& initialDir,
                    FilterList& extensionList) {
    FileDialogRequest request;
    request.save = save;
    request.parent = parent;
    request.title = title.str();
    request.fileName = filename.str();
    request.initialDir = initialDir.str();
    for (int i = 0; i < extensionList.Count(); ++i) request.filters.emplace_back(extensionList[i]);
    // The request is copied into the log before the handler can edit it, so the log shows each
    // dialog as asked, not as answered.
    DialogLog().push_back(request);
    const FileDialogHandler& handler = DialogHandler();
    // An empty handler converts to false, so with none installed every dialog cancels and filename
    // keeps its old value.
    const bool chosen = handler && handler(request);
    // The directory is the dialog's to change whatever the answer; the name only with a file.
    initialDir = WStr(request.initialDir);
    if (chosen) filename = WStr(request.fileName);
    return chosen;
}

}  // namespace

void SetFileDialogHandler(FileDialogHandler handler) { DialogHandler() = std::move(handler); }
const std::vector<FileDialogRequest>& FileDialogLog() { return DialogLog(); }
void ClearFileDialogLog() { DialogLog().clear(); }

bool Interface8::DoMaxSaveAsDialog(HWND parent, const WStr& title, WStr& filename, WStr& initialDir,
                                   FilterList& extensionList) {
    return ShowFileDialog(true, parent, title, filename, initialDir, extensionList);
}

bool Interface8::DoMaxOpenDialog(HWND parent, const WStr& title, WStr& filename, WStr& initialDir,
                                 FilterList& extensionList) {
    return ShowFileDialog(false, parent, title, filename, initialDir, extensionList);
}

Interface* GetCOREInterface() { return &Core(); }
Interface8* GetCOREInterface8() { return &Core(); }
