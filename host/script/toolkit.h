// The scripting engine's bridge to the form toolkit, as a stand-in: the objects, classes and
// enumerations that host scripts build their dialogs from (forms, layout panels, buttons, the
// list, the numeric up-down, the open-file dialog), and a driver that does to them what a
// user's mouse and keyboard would.
//
// Toolkit objects are script values. A form that is shown is a root of the collector until it
// closes; its controls and their event handlers live as long as it does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/script/value.h"

namespace toolkit {

class Object;

// Keys values of the modifier keys.
constexpr int kKeysShift = 0x10000;
constexpr int kKeysControl = 0x20000;
constexpr int kKeysAlt = 0x40000;
// MouseButtons values.
constexpr int kMouseNone = 0;
constexpr int kMouseLeft = 0x100000;
constexpr int kMouseRight = 0x200000;

// Geometry of the list control, in pixels of its client area.
constexpr int kListHeaderHeight = 24;
constexpr int kListRowHeight = 17;
// Where a control that fills a layout cell starts inside its cell.
constexpr int kCellMargin = 3;
// The form's border and caption around its client area.
constexpr int kFormBorderWidth = 16;
constexpr int kFormCaptionHeight = 39;

// An open-file dialog as shown: what the script set on it.
struct OpenFileRequest {
    std::wstring title;
    std::wstring filter;
    int filterIndex = 1;
    bool multiselect = false;
};
// Answers an open-file dialog: the chosen files, or nothing for Cancel. The default cancels.
using OpenFileHandler =
    std::function<std::optional<std::vector<std::wstring>>(const OpenFileRequest&)>;
void SetOpenFileHandler(OpenFileHandler handler);

// The modifier keys held now (Keys values or-ed).
void SetModifierKeys(int keys);
int ModifierKeys();

// Forms shown and not yet closed, oldest first.
std::vector<Object*> OpenForms();
// Every form ever shown, closed ones included, while they live.
bool IsFormOpen(Object* form);

// Drives one form as a user would.
class Driver {
  public:
    explicit Driver(Object* f) : form(f) {}

    // The form's title and its list's rows: the text of each sub-item, and the check boxes.
    std::wstring Title() const;
    int RowCount() const;
    std::vector<std::wstring> RowTexts(int row) const;
    bool RowChecked(int row) const;
    std::vector<int> SelectedRows() const;
    // The spinner: shown or not, its bounds (form client coordinates), text and value.
    bool SpinnerVisible() const;
    std::vector<int> SpinnerBounds() const;  // left, top, width, height
    std::wstring SpinnerText() const;
    double SpinnerValue() const;
    bool SpinnerFocused() const;

    // Presses the button with this text.
    void PressButton(const std::wstring& text);
    // A left click at a point of the list's client area: focus moves to the list, the check
    // box under the point toggles (ItemCheck, then the mouse events), the row under the point
    // becomes the selection (Control toggles it in, Shift extends it), then MouseDown,
    // MouseClick and MouseUp.
    void ClickList(int x, int y, int button = kMouseLeft);
    // The point at the middle of a cell of the list (column 0, 1 or 2).
    std::pair<int, int> CellCenter(int row, int column) const;
    // The point at the middle of a row's check box.
    std::pair<int, int> CheckBoxCenter(int row) const;
    // Selects rows as a user would with Control-clicks, without other events.
    void SelectRows(const std::vector<int>& rows);
    // Toggles a row's check box from the keyboard (space bar): ItemCheck only.
    void ToggleCheckWithKeyboard(int row);
    // Mouse on the spinner: a button goes down at height y, the mouse moves to y with the
    // buttons held, the buttons go up.
    void SpinnerMouseDown(int button, int y);
    void SpinnerMouseMove(int buttons, int y);
    // Types text into the spinner (replacing its text).
    void TypeInSpinner(const std::wstring& text);
    // Focus leaves the spinner (the user clicks elsewhere, outside any control).
    void LeaveSpinner();
    // The user closes the form with its close box.
    void CloseForm();

  private:
    Object* form;
};

// Every value under the toolkit's control counts as live: for tests that count values.
}  // namespace toolkit
