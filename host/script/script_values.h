// Values the engine offers beyond the language's own: global interfaces with methods, and the
// registration of the scene and toolkit built-ins.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/script/value.h"

// A global object whose members are functions (colorMan, dotNet).
class InterfaceValue : public Value {
  public:
    explicit InterfaceValue(std::wstring n) : Value(TAG_INTERFACE), name(std::move(n)) {}
    void gc_trace() override;
    std::wstring TypeName() const override { return L"Interface"; }
    std::wstring ToString() const override { return L"<Interface:" + name + L">"; }
    Value* GetProp(Name* prop, SourcePos at) override;

    std::wstring name;
    std::vector<std::pair<Name*, Value*>> methods;
};

// Scene classes (BitmapTex) and the script side of scene objects.
void RegisterSceneBuiltins();
// The bridge to the form toolkit (dotNetObject, dotNetClass, dotNet, dotnetmxsvalue).
void RegisterToolkitBuiltins();
