// The rollouts of parameter blocks: a dialog per map, built from the map's template, with
// every parameter of the map bound to its control.
#include <algorithm>
#include <cfloat>
#include <climits>

#include "host/controls/custom_controls.h"
#include "host/params/paramblock2.h"
#include "host/scene/core_interface.h"
#include "host/win32/win32.h"

namespace {

// 180 over pi: an angle of 1.5708 radians shows as 90 degrees.
constexpr float kDegreesPerRadian = 57.29577951308232f;
// The property under which each dialog holds its map; DialogProc reads it for every message after
// WM_INITDIALOG.
const wchar_t kMapProperty[] = L"ParamMap2";
// The frame windows' class, registered once by CreateRolloutDialog.
const wchar_t kRolloutFrameClass[] = L"RolloutFrame";

// Every open map of the process, for InvalidateUI.
std::vector<IParamMap2*>& LiveMaps() {
    // Built on first use; each map's constructor adds it and its destructor removes it.
    static std::vector<IParamMap2*> maps;
    return maps;
}

// Dialogs whose map went while the dialog was handling a message: destroyed once the
// message is handled, so that no window is taken away under its own procedure.
int dispatchDepth = 0;
// Filled by a map's destructor while dispatchDepth is above 0, emptied by the outermost DialogProc
// call.
std::vector<HWND>& PendingDestroy() {
    static std::vector<HWND> windows;
    return windows;
}

// These types are read with GetFloat and converted for display; the rest are shown and set as
// ints.
bool IsFloatParam(int type) {
    switch (BaseType(type)) {
        case TYPE_FLOAT:
        case TYPE_ANGLE:
        case TYPE_PCNT_FRAC:
        case TYPE_WORLD:
            return true;
        default:
            return false;
    }
}

// Stored value to the unit the control shows, and back: percent for fractions, degrees for
// angles.
float ToShown(int type, float v) {
    switch (BaseType(type)) {
        case TYPE_PCNT_FRAC:
            return v * 100.0f;
        case TYPE_ANGLE:
            return v * kDegreesPerRadian;
        default:
            return v;
    }
}
// The inverse of ToShown: 50 shown as a percentage stores 0.5.
float ToStored(int type, float v) {
    switch (BaseType(type)) {
        case TYPE_PCNT_FRAC:
            return v / 100.0f;
        case TYPE_ANGLE:
            return v / kDegreesPerRadian;
        default:
            return v;
    }
}

// A parameter appears on map id when it has a UI and either its own map or one of its extra maps
// is id.
bool MapShows(const ParamUIDef& ui, MapID id) {
    if (!ui.present) return false;
    if (ui.mapId == id) return true;
    return std::find(ui.extraMaps.begin(), ui.extraMaps.end(), id) != ui.extraMaps.end();
}

// Values are shown and set at the scene's current time.
TimeValue Now() { return GetCOREInterface()->GetTime(); }

}  // namespace

// One parameter's controls on this rollout; a control the template lacks is null.
struct IParamMap2::Binding {
    // Points into the descriptor's paramdefs, set by Bind.
    const ParamDef* def = nullptr;
    HWND edit = nullptr;
    ISpinnerControl* spinner = nullptr;
    ICustButton* button = nullptr;
    IColorSwatch* swatch = nullptr;
    // The check box, the combo box or the radio buttons.
    std::vector<HWND> windows;

    // The value stored by radio button or combo item k.
    int ItemValue(std::size_t k) const {
        const auto& vals = def->ui.itemValues;
        // Example: with itemValues {5, 9}, item 1 stores 9 and item 3, past the list, stores 3.
        return k < vals.size() ? vals[k] : static_cast<int>(k);
    }
};

IParamMap2::IParamMap2(IParamBlock2* pb, const ParamMapDef& mapDef) : pblock(pb), def(mapDef) {
    // Registered so InvalidateUI and the rollout stacking in CreateRolloutDialog find this map.
    LiveMaps().push_back(this);
}

IParamMap2::~IParamMap2() {
    *alive = false;
    // The alive flag is already false, so a DialogProc call still on the stack skips the user
    // procedure.
    auto& live = LiveMaps();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (auto& b : bindings) {
        if (b->spinner) ReleaseISpinner(b->spinner);
        if (b->button) ReleaseICustButton(b->button);
        if (b->swatch) ReleaseIColorSwatch(b->swatch);
    }
    bindings.clear();
    // Later messages to the dialog then find no map, and DialogProc answers FALSE.
    if (hWnd) RemovePropW(hWnd, kMapProperty);
    if (!frame) return;
    // Inside a message the frame, and the dialog it holds, is destroyed only once the outermost
    // DialogProc call returns.
    if (dispatchDepth > 0) {
        PendingDestroy().push_back(frame);
    } else {
        DestroyWindow(frame);
    }
}

ParamMap2UserDlgProc* IParamMap2::GetUserDlgProc() const {
    // Looked up on each call rather than stored, so a procedure cleared in the descriptor is seen
    // at once.
    const ParamMapDef* current = pblock->GetDesc()->GetMapDef(def.id);
    return current ? current->dlgProc : nullptr;
}

bool IParamMap2::CreateRolloutDialog(HINSTANCE module, HWND parent) {
    InitCustomControls();
    // Fails without a module or when this map already has a dialog.
    if (!module || hWnd) return false;
    // The rollout's frame in the panel holds the dialog (a child window needs a parent); it
    // goes with the map and takes the dialog with it.
    static const bool registered = [] {
        // Runs once per process; a failed registration shows up as CreateWindowExW failing.
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kRolloutFrameClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    // Rollouts stack downwards like the panel's, so that no two of them overlap under the mouse.
    LONG top = 0;
    // top becomes the lowest bottom edge among frames of the same parent, in its client
    // coordinates: a bottom at screen y 300 under a client origin at screen y 100 gives 200.
    for (IParamMap2* m : LiveMaps()) {
        RECT r{};
        if (m->frame && GetParent(m->frame) == parent && GetWindowRect(m->frame, &r)) {
            POINT below{r.left, r.bottom};
            if (parent) ScreenToClient(parent, &below);
            top = std::max(top, below.y);
        }
    }
    // A child of the panel, or a popup without one; it has no size until the dialog sizes it.
    frame = CreateWindowExW(0, kRolloutFrameClass, L"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE,
                            0, top, 0, 0, parent, nullptr, nullptr, nullptr);
    if (!frame) return false;
    // this travels as lParam to WM_INITDIALOG, which binds the controls and shows the values
    // before this call returns.
    HWND dlg = CreateDialogParamW(module, MAKEINTRESOURCEW(def.dialogTemplate), frame,
                                  &IParamMap2::DialogProc, reinterpret_cast<LPARAM>(this));
    // WM_INITDIALOG has set hWnd already; a dialog that failed to build leaves it null.
    if (!dlg) {
        // WM_INITDIALOG may have set hWnd even though the dialog was not built.
        hWnd = nullptr;
        DestroyWindow(frame);
        frame = nullptr;
        return false;
    }
    // The panel shows every rollout it holds; the frame takes the dialog's size.
    ShowWindow(dlg, SW_SHOW);
    RECT r{};
    GetWindowRect(dlg, &r);
    // SWP_NOMOVE keeps the stacked top; only the size follows the dialog.
    SetWindowPos(frame, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// Runs from WM_INITDIALOG, so hWnd is already the dialog whose controls are looked up.
void IParamMap2::Bind() {
    const ParamBlockDesc2* desc = pblock->GetDesc();
    for (const ParamDef& p : desc->paramdefs) {
        const ParamUIDef& ui = p.ui;
        if (!MapShows(ui, def.id) || ui.ctrlIds.empty()) continue;
        auto b = std::make_unique<Binding>();
        b->def = &p;
        switch (ui.control) {
            case TYPE_SPINNER: {
                // A spinner parameter lists its edit first and its spinner second.
                b->edit = GetDlgItem(hWnd, ui.ctrlIds[0]);
                if (ui.ctrlIds.size() > 1)
                    b->spinner = GetISpinner(GetDlgItem(hWnd, ui.ctrlIds[1]));
                if (!b->spinner) break;
                // An explicit range wins; an int without one spans all ints; a float without one
                // keeps the spinner's own limits.
                if (p.hasRange) {
                    b->spinner->SetLimits(static_cast<float>(p.rangeLow),
                                          static_cast<float>(p.rangeHigh), FALSE);
                } else if (!IsFloatParam(p.type)) {
                    b->spinner->SetLimits(static_cast<float>(INT_MIN), static_cast<float>(INT_MAX),
                                          FALSE);
                }
                b->spinner->SetScale(ui.scale);
                b->spinner->LinkToEdit(b->edit, ui.editType);
                break;
            }
            case TYPE_CHECKBUTTON:
                b->button = GetICustButton(GetDlgItem(hWnd, ui.ctrlIds[0]));
                if (b->button) b->button->SetType(CBT_CHECK);
                break;
            case TYPE_COLORSWATCH:
                b->swatch = GetIColorSwatch(GetDlgItem(hWnd, ui.ctrlIds[0]));
                break;
            case TYPE_INT_COMBOBOX: {
                HWND combo = GetDlgItem(hWnd, ui.ctrlIds[0]);
                if (!combo) break;
                b->windows.push_back(combo);
                SendMessageW(combo, CB_RESETCONTENT, 0, 0);
                for (int sid : ui.itemStrings) {
                    // A missing description or string adds empty text, so item indices stay
                    // aligned with itemValues.
                    const wchar_t* text = desc->cd ? desc->cd->GetRsrcString(sid) : nullptr;
                    SendMessageW(combo, CB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(text ? text : L""));
                }
                break;
            }
            case TYPE_SINGLECHEKBOX:
            case TYPE_RADIO:
                // A radio button the template lacks keeps its place as null.
                for (int id : ui.ctrlIds) b->windows.push_back(GetDlgItem(hWnd, id));
                break;
            case TYPE_MAPBUTTON:
            case TYPE_EDITBOX:
                break;  // no parameter of these plug-ins uses them
        }
        // An edit alone does not count: a spinner binding without its spinner is dropped.
        bool any = b->spinner || b->button || b->swatch ||
                   std::any_of(b->windows.begin(), b->windows.end(), [](HWND w) { return w; });
        if (any) bindings.push_back(std::move(b));
    }
}

// Puts the parameter's current value into its control.
void IParamMap2::Show(const Binding& b) {
    const ParamDef& p = *b.def;
    const TimeValue t = Now();
    switch (p.ui.control) {
        case TYPE_SPINNER:
            if (!b.spinner) return;
            if (IsFloatParam(p.type)) {
                b.spinner->SetValue(ToShown(p.type, pblock->GetFloat(p.id, t)), FALSE);
            } else {
                b.spinner->SetValue(pblock->GetInt(p.id, t), FALSE);
            }
            return;
        case TYPE_CHECKBUTTON:
            b.button->SetCheck(pblock->GetInt(p.id, t) != 0);
            return;
        case TYPE_SINGLECHEKBOX:
            SendMessageW(b.windows[0], BM_SETCHECK,
                         pblock->GetInt(p.id, t) ? BST_CHECKED : BST_UNCHECKED, 0);
            return;
        case TYPE_RADIO: {
            int v = pblock->GetInt(p.id, t);
            for (std::size_t k = 0; k < b.windows.size(); ++k) {
                if (!b.windows[k]) continue;
                SendMessageW(b.windows[k], BM_SETCHECK,
                             b.ItemValue(k) == v ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            return;
        }
        case TYPE_INT_COMBOBOX: {
            // A value that no item stores (a script may store any) selects nothing.
            int v = pblock->GetInt(p.id, t);
            // -1 makes CB_SETCURSEL clear the selection.
            WPARAM sel = static_cast<WPARAM>(-1);
            // Only indices of listed items are tried, so a value stored past them matches nothing.
            for (std::size_t k = 0; k < p.ui.itemStrings.size(); ++k) {
                if (b.ItemValue(k) == v) {
                    sel = k;
                    break;
                }
            }
            SendMessageW(b.windows[0], CB_SETCURSEL, sel, 0);
            return;
        }
        case TYPE_COLORSWATCH:
            b.swatch->SetColor(pblock->GetColor(p.id, t), FALSE);
            return;
        case TYPE_MAPBUTTON:
        case TYPE_EDITBOX:
            return;
    }
}

// id -1 refreshes every binding; then the user procedure updates with a FOREVER interval.
void IParamMap2::Invalidate(ParamID id) {
    if (!hWnd) return;
    for (const auto& b : bindings) {
        if (id == -1 || b->def->id == id) Show(*b);
    }
    if (ParamMap2UserDlgProc* proc = GetUserDlgProc()) {
        Interval valid = FOREVER;
        proc->Update(Now(), valid, this);
    }
}

// tab is ignored; every control bound to the parameter follows onOff.
void IParamMap2::Enable(ParamID id, BOOL onOff, int tab) {
    (void)tab;
    for (const auto& b : bindings) {
        if (b->def->id != id) continue;
        if (b->spinner) b->spinner->Enable(onOff);
        if (b->edit) EnableWindow(b->edit, onOff);
        if (b->button) b->button->Enable(onOff);
        if (b->swatch) b->swatch->Enable(onOff);
        for (HWND w : b->windows) {
            if (w) EnableWindow(w, onOff);
        }
    }
}

void IParamMap2::SetRange(ParamID id, float low, float high, int tab) {
    (void)tab;
    auto it =
        std::find_if(ranges.begin(), ranges.end(), [id](const auto& r) { return r.first == id; });
    if (it != ranges.end()) {
        it->second = {low, high};
    } else {
        // Only ranges set here are recorded; limits Bind took from the definition are not.
        ranges.push_back({id, {low, high}});
    }
    // The shown value is the block's: the spinner keeps it while its limits change.
    for (const auto& b : bindings) {
        if (b->def->id == id && b->spinner) b->spinner->SetLimits(low, high, FALSE);
    }
}

// False when SetRange was never called for id.
bool IParamMap2::GetRange(ParamID id, float& low, float& high) const {
    for (const auto& r : ranges) {
        if (r.first == id) {
            low = r.second.first;
            high = r.second.second;
            return true;
        }
    }
    return false;
}

// The first binding whose control matches the message writes its value and ends the search: one
// parameter per message.
void IParamMap2::OnControl(UINT msg, int ctrlId, int code) {
    const TimeValue t = Now();
    for (const auto& bp : bindings) {
        const Binding& b = *bp;
        const ParamDef& p = *b.def;
        const auto& ids = p.ui.ctrlIds;
        switch (p.ui.control) {
            case TYPE_SPINNER:
                // Spinner changes arrive with the spinner's id, the second of ctrlIds, not the
                // edit's.
                if (msg != CC_SPINNER_CHANGE || ids.size() < 2 || ids[1] != ctrlId || !b.spinner)
                    continue;
                if (IsFloatParam(p.type)) {
                    pblock->SetValue(p.id, t, ToStored(p.type, b.spinner->GetFVal()));
                } else {
                    pblock->SetValue(p.id, t, b.spinner->GetIVal());
                }
                return;
            case TYPE_CHECKBUTTON:
                if (msg != WM_COMMAND || ids[0] != ctrlId || !b.button) continue;
                pblock->SetValue(p.id, t, b.button->IsChecked() ? 1 : 0);
                return;
            case TYPE_SINGLECHEKBOX:
                if (msg != WM_COMMAND || ids[0] != ctrlId || code != BN_CLICKED) continue;
                pblock->SetValue(
                    p.id, t, SendMessageW(b.windows[0], BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
                return;
            case TYPE_RADIO:
                // The clicked id is matched against each button; no match lets the next binding
                // try.
                if (msg != WM_COMMAND || code != BN_CLICKED) continue;
                for (std::size_t k = 0; k < ids.size(); ++k) {
                    if (ids[k] == ctrlId && b.windows[k]) {
                        pblock->SetValue(p.id, t, b.ItemValue(k));
                        return;
                    }
                }
                continue;
            case TYPE_INT_COMBOBOX: {
                if (msg != WM_COMMAND || ids[0] != ctrlId || code != CBN_SELCHANGE) continue;
                LRESULT sel = SendMessageW(b.windows[0], CB_GETCURSEL, 0, 0);
                // CB_GETCURSEL returns -1 with nothing selected; that, or an index past the items,
                // writes nothing.
                if (sel < 0 || static_cast<std::size_t>(sel) >= p.ui.itemStrings.size()) return;
                pblock->SetValue(p.id, t, b.ItemValue(static_cast<std::size_t>(sel)));
                return;
            }
            case TYPE_COLORSWATCH:
                if (msg != CC_COLOR_CHANGE || ids[0] != ctrlId || !b.swatch) continue;
                pblock->SetValue(p.id, t, b.swatch->GetAColor());
                return;
            case TYPE_MAPBUTTON:
            case TYPE_EDITBOX:
                continue;
        }
    }
}

INT_PTR IParamMap2::DialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    IParamMap2* map = nullptr;
    // WM_INITDIALOG carries the map in lParam; later messages find it through the window property.
    if (msg == WM_INITDIALOG) {
        map = reinterpret_cast<IParamMap2*>(lParam);
        if (!map) return FALSE;
        map->hWnd = hDlg;
        SetPropW(hDlg, kMapProperty, map);
        map->Bind();
        for (const auto& b : map->bindings) map->Show(*b);
    } else {
        map = static_cast<IParamMap2*>(GetPropW(hDlg, kMapProperty));
        if (!map) return FALSE;
    }

    // While depth is above 0, destroyed maps leave their frames in PendingDestroy.
    ++dispatchDepth;
    // The copy keeps the flag readable after the map's destructor has run.
    std::shared_ptr<bool> alive = map->alive;
    switch (msg) {
        case WM_COMMAND:
            map->OnControl(msg, LOWORD(wParam), HIWORD(wParam));
            break;
        case CC_SPINNER_CHANGE:
        case CC_COLOR_CHANGE:
            map->OnControl(msg, LOWORD(wParam), 0);
            break;
        default:
            break;
    }
    // The change may have closed this rollout: then its procedure hears no more of it.
    INT_PTR result = msg == WM_INITDIALOG ? TRUE : FALSE;
    if (*alive) {
        if (ParamMap2UserDlgProc* proc = map->GetUserDlgProc()) {
            INT_PTR handled = proc->DlgProc(Now(), map, hDlg, msg, wParam, lParam);
            if (msg != WM_INITDIALOG) result = handled;
        }
    }
    // The list is taken out first, so a destruction that dispatches more messages fills a fresh
    // one.
    if (--dispatchDepth == 0) {
        std::vector<HWND> windows;
        windows.swap(PendingDestroy());
        for (HWND w : windows) DestroyWindow(w);
    }
    return result;
}

void ParamBlockDesc2::InvalidateUI(ParamID id, int tab) {
    (void)tab;
    // A refresh may run a procedure that opens or closes rollouts: walk a copy, skipping maps
    // that went meanwhile.
    std::vector<IParamMap2*> open = LiveMaps();
    for (IParamMap2* m : open) {
        auto& live = LiveMaps();
        // A map destroyed during an earlier refresh is no longer live and is skipped.
        if (std::find(live.begin(), live.end(), m) == live.end()) continue;
        // Only maps of blocks built from this descriptor are refreshed.
        if (m->GetParamBlock()->GetDesc() == this) m->Invalidate(id);
    }
}
