// The evaluator of the scripting language: script functions, structs and the interpreter's
// state (scopes, the step limit, the depth of nested evaluations).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/syntax.h"
#include "host/script/value.h"

// A function defined by a script (fn name params = body), or a struct's member function
// bound to its instance.
class ScriptFunction : public Value {
  public:
    ScriptFunction(std::shared_ptr<mxs::Program> p, const mxs::Node* d, Value* self_ = nullptr)
        : Value(TAG_FUNCTION), program(std::move(p)), def(d), self(self_) {}
    void gc_trace() override { gc_mark(self); }
    std::wstring TypeName() const override { return L"MAXScriptFunction"; }
    std::wstring ToString() const override { return def->text + L"()"; }
    Value* Apply(const std::vector<Value*>& args, const std::vector<std::pair<Name*, Value*>>& keys,
                 SourcePos at) override;

    std::shared_ptr<mxs::Program> program;  // keeps the tree alive
    const mxs::Node* def;
    Value* self;  // the struct instance of a member function, else null
};

class StructDef : public Value {
  public:
    StructDef(std::shared_ptr<mxs::Program> p, const mxs::Node* d)
        : Value(TAG_STRUCT_DEF), program(std::move(p)), def(d) {}
    std::wstring TypeName() const override { return L"StructDef"; }
    std::wstring ToString() const override { return L"#Struct:" + def->text; }
    // Constructs an instance: positional arguments fill the fields in order, keyword
    // arguments by name, the rest take their defaults.
    Value* Apply(const std::vector<Value*>& args, const std::vector<std::pair<Name*, Value*>>& keys,
                 SourcePos at) override;
    int FieldIndex(Name* n) const;
    const mxs::Node* MemberFn(Name* n) const;

    std::shared_ptr<mxs::Program> program;
    const mxs::Node* def;
};

class StructValue : public Value {
  public:
    explicit StructValue(StructDef* d) : Value(TAG_STRUCT), def(d) {}
    void gc_trace() override {
        gc_mark(def);
        for (Value* v : fields) gc_mark(v);
    }
    std::wstring TypeName() const override { return def->def->text; }
    std::wstring ToString() const override;
    Value* GetProp(Name* prop, SourcePos at) override;
    void SetProp(Name* prop, Value* v, SourcePos at) override;

    StructDef* def;
    std::vector<Value*> fields;
};

// The interpreter. One per process, used on the host's user-interface thread.
class ScriptRuntime {
  public:
    // Parses and runs text at top level; the value of the last expression. Throws
    // MAXScriptException on any error.
    static Value* Execute(std::wstring_view text);
    // Calls f from native code (the outermost entry counts the steps afresh).
    static Value* CallFromNative(Value* f, const std::vector<Value*>& args);
    // How many times native code has called into a script (entry functions and event
    // handlers) since the process started.
    static long long NativeCalls();
    // How many evaluations are running (0 between them: the collector may run).
    static int Depth();
    // Steps one evaluation may take before it is stopped as a runaway.
    static void SetStepLimit(long long steps);
    static long long StepLimit();
    // Marks the values of running evaluations.
    static void TraceRoots();
    // Runs a function body; used by ScriptFunction.
    static Value* Invoke(ScriptFunction* f, const std::vector<Value*>& args,
                         const std::vector<std::pair<Name*, Value*>>& keys, SourcePos at);
    static Value* EvalDefault(const std::shared_ptr<mxs::Program>& p, const mxs::Node* n);
};

// Raises a run-time error at a place.
[[noreturn]] void ThrowRuntimeError(SourcePos at, const std::wstring& what);
// Conversions the built-in functions share.
int ToInt(Value* v, SourcePos at);
float ToFloat(Value* v, SourcePos at);
bool ToBool(Value* v, SourcePos at);
std::wstring ToText(Value* v, SourcePos at);  // a String's text
// Registers the built-in globals (append, deleteItem, MessageBox, ...); idempotent.
void RegisterBuiltins();
// Defines or replaces a built-in global as a constant.
void DefineConstGlobal(const wchar_t* name, Value* v);
