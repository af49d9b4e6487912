// Values of the host's scripting engine and their collector.
//
// Every value the engine makes lives on the engine's heap, a list the collector walks. A
// collection marks what is reachable from the roots (the globals table, interned names,
// values made permanent, the value locals of native callers, the open windows of the
// toolkit) and frees the rest. Collections run only between evaluations, never while a script
// runs, so the temporaries of a running evaluation need no protection.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What kind of value an object is; the two global cells carry the engine's own numbers.
enum ValueTag : int {
    TAG_UNDEFINED = 1,
    TAG_BOOLEAN = 2,
    TAG_INTEGER = 3,
    TAG_FLOAT = 4,
    TAG_STRING = 5,
    TAG_NAME = 6,
    TAG_ARRAY = 7,
    TAG_OK = 8,
    TAG_POINT3 = 9,
    TAG_GLOBAL_THUNK = 10,        // a global variable's cell
    TAG_CONST_GLOBAL_THUNK = 11,  // a constant global's cell
    TAG_FUNCTION = 12,
    TAG_PRIMITIVE = 13,
    TAG_STRUCT_DEF = 14,
    TAG_STRUCT = 15,
    TAG_WRAPPER = 16,      // a scene object
    TAG_PARAM_ARRAY = 17,  // a live table of a parameter block
    TAG_CLASS = 18,        // a constructor of scene objects (BitmapTex)
    TAG_INTERFACE = 19,    // a global object with members (colorMan, dotNet)
    TAG_DOTNET = 20,       // an object, class or enumeration value of the form toolkit
    TAG_MXS_WRAPPED = 21,  // a script value wrapped for the toolkit (dotnetmxsvalue)
};

class Name;
struct SourcePos {
    int line = 0;
    int column = 0;
};

class Value {
  public:
    explicit Value(ValueTag t) : tag(t) {}
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    virtual ~Value() = default;

    // Marks the values this one holds (the collector marks this one itself).
    virtual void gc_trace() {}
    // The type's name as the language shows it in messages ("Integer", "Array").
    virtual std::wstring TypeName() const = 0;
    // The text that "as string" and printing give.
    virtual std::wstring ToString() const = 0;
    // Property access; the default is the language's unknown-property error.
    virtual Value* GetProp(Name* prop, SourcePos at);
    virtual void SetProp(Name* prop, Value* v, SourcePos at);
    // Calling the value with positional and keyword arguments.
    virtual Value* Apply(const std::vector<Value*>& args,
                         const std::vector<std::pair<Name*, Value*>>& keys, SourcePos at);
    // A method call obj.name args: by default the property's value is called.
    virtual Value* CallMethod(Name* method, const std::vector<Value*>& args,
                              const std::vector<std::pair<Name*, Value*>>& keys, SourcePos at);
    // Indexing v[i] and v[i] = x; the defaults are the language's errors.
    virtual Value* GetIndex(Value* index, SourcePos at);
    virtual void SetIndex(Value* index, Value* v, SourcePos at);
    // The number of items that "for ... in" visits (through GetIndex 1..count); -1 for a
    // value that has no items.
    virtual int ItemCount() { return -1; }
    // append and deleteItem; the defaults are the language's errors.
    virtual void AppendItem(Value* v, SourcePos at);
    virtual void DeleteItem(int index, SourcePos at);
    // Calls the value from native code with count arguments (no call context here).
    Value* apply(Value** arglist, int count, void* callContext = nullptr);
    // Equality as == sees it; the default is identity.
    virtual bool Equals(Value* other) { return other == this; }
    bool is_kind(ValueTag t) const { return tag == t; }

    const ValueTag tag;
    bool marked = false;
    bool permanent = false;  // a root until made collectable
    bool onHeap = false;     // false for the engine's static values
};

// Allocates a value on the engine's heap.
void RegisterHeapValue(Value* v);
template <typename T, typename... A>
T* NewValue(A&&... args) {
    T* v = new T(std::forward<A>(args)...);
    RegisterHeapValue(v);
    return v;
}

// Protects v from collection until make_collectable; returns v.
Value* make_heap_permanent(Value* v);
// Lets the collector free v again once nothing reachable holds it.
void make_collectable(Value* v);
// Marks v and what it holds (for gc_trace and root providers); null is allowed.
void gc_mark(Value* v);
// Frees every value not reachable from the roots; returns the number freed. Does nothing while
// an evaluation runs.
std::size_t collect_garbage();
// The number of values on the engine's heap.
std::size_t live_value_count();
// A further source of roots (the toolkit's open windows); called during marking.
using RootProvider = void (*)();
void add_root_provider(RootProvider provider);

// The engine's shared values.
class Undefined : public Value {
  public:
    Undefined() : Value(TAG_UNDEFINED) {}
    std::wstring TypeName() const override { return L"UndefinedClass"; }
    std::wstring ToString() const override { return L"undefined"; }
};
class Boolean : public Value {
  public:
    explicit Boolean(bool b) : Value(TAG_BOOLEAN), value(b) {}
    std::wstring TypeName() const override { return L"BooleanClass"; }
    std::wstring ToString() const override { return value ? L"true" : L"false"; }
    const bool value;
};
class OkValue : public Value {
  public:
    OkValue() : Value(TAG_OK) {}
    std::wstring TypeName() const override { return L"OkClass"; }
    std::wstring ToString() const override { return L"OK"; }
};
// The script's undefined value, compared by identity.
extern Value* const undefined;
extern Value* const true_value;
extern Value* const false_value;
extern Value* const ok;
inline Value* bool_result(bool b) { return b ? true_value : false_value; }

class Integer : public Value {
  public:
    explicit Integer(int v) : Value(TAG_INTEGER), value(v) {}
    static Integer* intern(int v);
    std::wstring TypeName() const override { return L"Integer"; }
    std::wstring ToString() const override { return std::to_wstring(value); }
    bool Equals(Value* other) override;
    const int value;
};
class Float : public Value {
  public:
    explicit Float(float v) : Value(TAG_FLOAT), value(v) {}
    std::wstring TypeName() const override { return L"Float"; }
    std::wstring ToString() const override;
    bool Equals(Value* other) override;
    const float value;
};
class String : public Value {
  public:
    explicit String(std::wstring s) : Value(TAG_STRING), text(std::move(s)) {}
    std::wstring TypeName() const override { return L"String"; }
    std::wstring ToString() const override { return text; }
    Value* GetProp(Name* prop, SourcePos at) override;
    bool Equals(Value* other) override;
    std::wstring text;
};
// An interned name (#window); names compare without regard to case and are never freed.
class Name : public Value {
  public:
    explicit Name(std::wstring s) : Value(TAG_NAME), text(std::move(s)) {}
    // The one name for s (any case).
    static Name* intern(const wchar_t* s);
    std::wstring TypeName() const override { return L"Name"; }
    std::wstring ToString() const override { return text; }
    const std::wstring text;  // as first spelled
};
class Point3Value : public Value {
  public:
    Point3Value(float x_, float y_, float z_) : Value(TAG_POINT3), x(x_), y(y_), z(z_) {}
    std::wstring TypeName() const override { return L"Point3"; }
    std::wstring ToString() const override;
    Value* GetProp(Name* prop, SourcePos at) override;
    float x, y, z;
};
class Array : public Value {
  public:
    Array() : Value(TAG_ARRAY) {}
    void gc_trace() override {
        for (Value* v : items) gc_mark(v);
    }
    std::wstring TypeName() const override { return L"Array"; }
    std::wstring ToString() const override;
    Value* GetProp(Name* prop, SourcePos at) override;
    Value* GetIndex(Value* index, SourcePos at) override;
    void SetIndex(Value* index, Value* v, SourcePos at) override;
    int ItemCount() override { return static_cast<int>(items.size()); }
    void AppendItem(Value* v, SourcePos at) override;
    void DeleteItem(int index, SourcePos at) override;
    std::vector<Value*> items;
};

// The cells of the globals table.
class GlobalThunk : public Value {
  public:
    explicit GlobalThunk(Value* v, ValueTag t = TAG_GLOBAL_THUNK) : Value(t), cell(v) {}
    void gc_trace() override { gc_mark(cell); }
    std::wstring TypeName() const override { return L"GlobalThunk"; }
    std::wstring ToString() const override { return cell ? cell->ToString() : L"undefined"; }
    Value* cell;
};
class ConstGlobalThunk : public GlobalThunk {
  public:
    explicit ConstGlobalThunk(Value* v) : GlobalThunk(v, TAG_CONST_GLOBAL_THUNK) {}
};

// The engine's globals: name -> cell. get answers null for a name that has no cell.
class GlobalsTable {
  public:
    Value* get(Name* name) const;
    // Creates or replaces the cell of name.
    void put(Name* name, Value* cell);
    void trace();

  private:
    std::vector<std::pair<Name*, Value*>> entries;  // sorted by name address
};
extern GlobalsTable* globals;

// A native function of the engine.
using PrimitiveFn = Value* (*)(const std::vector<Value*>& args,
                               const std::vector<std::pair<Name*, Value*>>& keys, SourcePos at);
class Primitive : public Value {
  public:
    Primitive(const wchar_t* n, PrimitiveFn f) : Value(TAG_PRIMITIVE), name(n), fn(f) {}
    std::wstring TypeName() const override { return L"Primitive"; }
    std::wstring ToString() const override { return L"(" + name + L")"; }
    Value* Apply(const std::vector<Value*>& args, const std::vector<std::pair<Name*, Value*>>& keys,
                 SourcePos at) override {
        return fn(args, keys, at);
    }
    const std::wstring name;
    const PrimitiveFn fn;
};

// Value locals of a native caller: N slots, all null, protected from collection while the
// object lives. Frames nest strictly (construction and destruction in reverse order).
class ValueLocalsBase {
  public:
    ValueLocalsBase(Value** slots, int n);
    ~ValueLocalsBase();
    ValueLocalsBase(const ValueLocalsBase&) = delete;
    ValueLocalsBase& operator=(const ValueLocalsBase&) = delete;

  private:
    Value** slots;
    int count;
    friend void MarkValueLocals();
};
template <int N>
class ValueLocals : public ValueLocalsBase {
  public:
    ValueLocals() : ValueLocalsBase(v, N) {}
    Value* v[N] = {};
};
