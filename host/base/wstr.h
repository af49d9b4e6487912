// WStr: the host's wide-character string, used for names and file paths.
#pragma once

#include <string>

class WStr {
  public:
    WStr() = default;
    WStr(const wchar_t* s) : text(s ? s : L"") {}
    WStr(std::wstring s) : text(std::move(s)) {}
    // Converts exactly length bytes of 8-bit text in the system's ANSI code page (Western,
    // 1252), NUL bytes included.
    static WStr FromACP(const char* s, std::size_t length);

    const wchar_t* data() const { return text.c_str(); }
    operator const wchar_t*() const { return text.c_str(); }
    int Length() const { return static_cast<int>(text.size()); }
    bool isNull() const { return text.empty(); }
    const std::wstring& str() const { return text; }
    bool operator==(const WStr& o) const { return text == o.text; }
    bool operator==(const wchar_t* o) const { return text == (o ? o : L""); }

  private:
    std::wstring text;
};
