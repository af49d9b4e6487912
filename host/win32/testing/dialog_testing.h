// For tests of dialog templates: a reader of extended templates in a module's resources, byte
// by byte from the layout's definition, so that the tests do not depend on the dialog
// manager's own reading (class names come out in upper case, as they compare without case,
// the standard ones by name; a title that names a resource reads "#n"); and stand-ins for the
// host's custom control classes, so that a template builds without the host.
#pragma once

#include <cstdint>
#include <cwctype>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/win32/win32.h"

namespace testing_support {

struct TemplateControl {
    std::wstring className;
    std::wstring title;
    int id;
    int x, y, cx, cy;
    DWORD style;
};

struct DialogTemplateView {
    DWORD style;
    int width, height;
    std::wstring caption;
    int pointSize;
    std::wstring face;
    std::vector<TemplateControl> controls;
    std::size_t bytesAfterLastControl;
};

class TemplateBytes {
  public:
    TemplateBytes(const std::uint8_t* data, std::size_t size) : p(data), n(size) {}
    // A little-endian field of count bytes; throws when the data ends first.
    std::uint32_t Get(int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i) {
            if (at >= n) throw std::out_of_range("template ends early");
            v |= std::uint32_t{p[at++]} << (8 * i);
        }
        return v;
    }
    int Short() { return static_cast<std::int16_t>(Get(2)); }
    std::wstring Text() {
        std::wstring s;
        while (std::uint32_t c = Get(2)) s += static_cast<wchar_t>(c);
        return s;
    }
    std::wstring NameOrNumber(bool isClass) {
        const std::uint32_t first = Get(2);
        if (first == 0) return L"";
        if (first != 0xFFFF) {
            at -= 2;
            std::wstring text = Text();
            if (isClass) {
                for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
            }
            return text;
        }
        const std::uint32_t number = Get(2);
        if (!isClass) return L"#" + std::to_wstring(number);
        static const std::map<std::uint32_t, std::wstring> kClasses = {
            {0x80, L"BUTTON"},  {0x81, L"EDIT"},      {0x82, L"STATIC"},
            {0x83, L"LISTBOX"}, {0x84, L"SCROLLBAR"}, {0x85, L"COMBOBOX"}};
        return kClasses.at(number);
    }
    void Align() { at = (at + 3) & ~std::size_t{3}; }
    std::size_t Remaining() const { return n - at; }

  private:
    const std::uint8_t* p;
    std::size_t n;
    std::size_t at = 0;
};

// The extended template id of module; nothing when there is none or it is not extended.
inline std::optional<DialogTemplateView> ReadDialogTemplate(HINSTANCE module, int id) {
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (resource == nullptr) return std::nullopt;
    TemplateBytes in(static_cast<const std::uint8_t*>(LockResource(LoadResource(module, resource))),
                     SizeofResource(module, resource));
    DialogTemplateView t{};
    if (in.Get(2) != 1 || in.Get(2) != 0xFFFF) return std::nullopt;
    in.Get(4);  // help id
    in.Get(4);  // extended style
    t.style = in.Get(4);
    const std::uint32_t count = in.Get(2);
    in.Short();
    in.Short();
    t.width = in.Short();
    t.height = in.Short();
    in.NameOrNumber(false);  // menu
    in.NameOrNumber(true);   // class
    t.caption = in.Text();
    if ((t.style & DS_SETFONT) != 0) {
        t.pointSize = static_cast<int>(in.Get(2));
        in.Get(2);  // weight
        in.Get(1);  // italic
        in.Get(1);  // character set
        t.face = in.Text();
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        in.Align();
        TemplateControl c{};
        in.Get(4);  // help id
        in.Get(4);  // extended style
        c.style = in.Get(4);
        c.x = in.Short();
        c.y = in.Short();
        c.cx = in.Short();
        c.cy = in.Short();
        c.id = static_cast<std::int32_t>(in.Get(4));
        c.className = in.NameOrNumber(true);
        c.title = in.NameOrNumber(false);
        const std::uint32_t extra = in.Get(2);
        for (std::uint32_t k = 0; k < extra; ++k) in.Get(1);
        t.controls.push_back(c);
    }
    t.bytesAfterLastControl = in.Remaining();
    return t;
}

inline LRESULT CALLBACK PlaceholderControlProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

// Registers each class name, unless it is registered already, as a window that does nothing.
inline void RegisterPlaceholderClasses(std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlaceholderControlProc;
        wc.lpszClassName = name;
        RegisterClassW(&wc);  // fails harmlessly when the class exists
    }
}

}  // namespace testing_support
