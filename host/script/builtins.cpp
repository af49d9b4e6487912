// The built-in globals of the engine that the host's scripts rely on: array functions, the
// message box and the colour manager. Scene classes and the toolkit bridge register their own.
#include <string>

#include "host/script/script_error.h"
#include "host/script/script_runtime.h"
#include "host/script/script_values.h"
#include "host/win32/message_box.h"

namespace {

using Args = std::vector<Value*>;
using Keys = std::vector<std::pair<Name*, Value*>>;

// Requires exactly n positional arguments; calling append with one argument reports "got 1,
// expected 2".
void CheckCount(const Args& args, std::size_t n, const wchar_t* fn, SourcePos at) {
    if (args.size() != n) {
        ThrowRuntimeError(at, L"Wrong number of arguments in call to " + std::wstring(fn) +
                                  L"(): got " + std::to_wstring(args.size()) + L", expected " +
                                  std::to_wstring(n));
    }
}

// Keyword arguments are ignored. The collection itself is returned, so the call's value is the
// updated collection.
Value* Append(const Args& args, const Keys&, SourcePos at) {
    CheckCount(args, 2, L"append", at);
    args[0]->AppendItem(args[1], at);
    return args[0];
}

Value* DeleteItem(const Args& args, const Keys&, SourcePos at) {
    CheckCount(args, 2, L"deleteItem", at);
    // The index goes through ToInt, so a float index is truncated toward zero and any other kind
    // raises a conversion error.
    args[0]->DeleteItem(ToInt(args[1], at), at);
    return args[0];
}

// MessageBox text [title:caption]: an OK box through the host's message boxes.
Value* MessageBoxFn(const Args& args, const Keys& keys, SourcePos at) {
    CheckCount(args, 1, L"MessageBox", at);
    // The default caption is used unless a title keyword is given.
    std::wstring caption = L"MAXScript";
    for (const auto& [k, v] : keys) {
        // Names are interned, so comparing pointers matches the keyword; other keywords are
        // ignored, and the last title given wins.
        if (k == Name::intern(L"title")) caption = ToText(v, at);
    }
    // The box has no owner window, and the choice made in it is not read.
    MessageBoxW(nullptr, ToText(args[0], at).c_str(), caption.c_str(), MB_OK);
    return ok;
}

// colorMan.getColor name: the host's user-interface colours, components from 0 to 1.
Value* GetColor(const Args& args, const Keys&, SourcePos at) {
    CheckCount(args, 1, L"getColor", at);
    Value* n = args[0];
    // Only three names are known: the components are fixed values between 0 and 1, and any other
    // name raises an error.
    if (n == Name::intern(L"window")) return NewValue<Point3Value>(0.266667f, 0.266667f, 0.266667f);
    if (n == Name::intern(L"windowText"))
        return NewValue<Point3Value>(0.878431f, 0.878431f, 0.878431f);
    if (n == Name::intern(L"background"))
        return NewValue<Point3Value>(0.266667f, 0.266667f, 0.266667f);
    ThrowRuntimeError(at, L"Unknown colour: " + n->ToString());
}

}  // namespace

// -------------------------------------------------------------------------------------------

Value* InterfaceValue::GetProp(Name* prop, SourcePos at) {
    // Methods are searched in the order they were added and the first match wins; anything else
    // goes to the ordinary property lookup.
    for (auto& [n, f] : methods) {
        if (n == prop) return f;
    }
    return Value::GetProp(prop, at);
}

void InterfaceValue::gc_trace() {
    // Marks each method function so it stays alive while the interface does.
    for (auto& [n, f] : methods) gc_mark(f);
}

void DefineConstGlobal(const wchar_t* name, Value* v) {
    // Wrapping the value in a ConstGlobalThunk makes the interpreter refuse later assignments and
    // global redeclarations of the name.
    globals->put(Name::intern(name), NewValue<ConstGlobalThunk>(v));
}

void RegisterBuiltins() {
    // The flag is set before anything is registered, so the repeated calls from Execute and
    // CallFromNative register everything only once.
    static bool done = false;
    if (done) return;
    done = true;
    // Creates the global table on first use, before the first name is put into it.
    if (!globals) globals = new GlobalsTable();
    DefineConstGlobal(L"append", NewValue<Primitive>(L"append", Append));
    DefineConstGlobal(L"deleteItem", NewValue<Primitive>(L"deleteItem", DeleteItem));
    DefineConstGlobal(L"MessageBox", NewValue<Primitive>(L"MessageBox", MessageBoxFn));
    auto* colorMan = NewValue<InterfaceValue>(L"colorMan");
    colorMan->methods.emplace_back(Name::intern(L"getColor"),
                                   NewValue<Primitive>(L"getColor", GetColor));
    DefineConstGlobal(L"colorMan", colorMan);
    // Scene and toolkit globals are registered after the core ones.
    RegisterSceneBuiltins();
    RegisterToolkitBuiltins();
}
