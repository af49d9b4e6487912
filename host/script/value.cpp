// The engine's heap, its collector, names, the globals table and the basic values.
#include "host/script/value.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <map>

#include "host/script/script_error.h"
#include "host/script/script_runtime.h"

namespace {

// These static objects keep onHeap false, so gc_mark ignores them and no collection frees them.
Undefined undefinedValue;
Boolean trueValue(true);
Boolean falseValue(false);
OkValue okValue;

// Every value on the engine's heap, in allocation order.
// The engine's tables live as long as the process and are never destroyed: values may be
// reached from other libraries' static destructors at exit.
std::vector<Value*>& Heap() {
    static auto* heap = new std::vector<Value*>;
    return *heap;
}
std::vector<RootProvider>& RootProviders() {
    static auto* providers = new std::vector<RootProvider>;
    return *providers;
}
// The value-local frames of native callers, innermost last.
std::vector<std::pair<Value**, int>>& LocalFrames() {
    static auto* frames = new std::vector<std::pair<Value**, int>>;
    return *frames;
}
// Names by their case-folded text; they live as long as the process.
std::map<std::wstring, Name*>& NameTable() {
    static auto* names = new std::map<std::wstring, Name*>;
    return *names;
}
// Small integers are shared, as the engine's own are.
constexpr int kSmallIntMin = -16;
// The range is inclusive, giving 273 shared Integers; intern finds v at index v - kSmallIntMin, so
// 0 sits at index 16.
constexpr int kSmallIntMax = 256;

}  // namespace

Value* const undefined = &undefinedValue;
Value* const true_value = &trueValue;
Value* const false_value = &falseValue;
Value* const ok = &okValue;

GlobalsTable* globals = nullptr;

// onHeap is what lets gc_mark and make_collectable act on a value; NewValue calls this right after
// construction, so each value it makes joins the heap list.
void RegisterHeapValue(Value* v) {
    v->onHeap = true;
    Heap().push_back(v);
}

// Each collection marks every permanent value before anything else. Null passes through.
Value* make_heap_permanent(Value* v) {
    if (v) v->permanent = true;
    return v;
}

void make_collectable(Value* v) {
    // Names and small integers are the engine's for good.
    if (v && v->onHeap && !v->is_kind(TAG_NAME)) v->permanent = false;
}

// The pending values of the marking in progress, or null between markings.
namespace {
std::vector<Value*>* markStack = nullptr;
}

// A value is marked before it is traced, so one reached twice or through a cycle is traced only
// once. Only the outermost call drains the stack; calls from inside a gc_trace find markStack set
// and just push.
void gc_mark(Value* v) {
    if (!v || !v->onHeap || v->marked) return;
    v->marked = true;
    if (markStack) {
        markStack->push_back(v);
        return;
    }
    // An explicit stack: structures may nest deeper than the C++ stack allows.
    std::vector<Value*> pending{v};
    markStack = &pending;
    while (!pending.empty()) {
        Value* cur = pending.back();
        pending.pop_back();
        cur->gc_trace();
    }
    markStack = nullptr;
}

void MarkValueLocals() {
    for (auto& [slots, n] : LocalFrames()) {
        for (int i = 0; i < n; ++i) gc_mark(slots[i]);
    }
}

std::size_t collect_garbage() {
    // A running evaluation's temporaries are not roots, so collecting now could free them; the
    // call answers 0 instead.
    if (ScriptRuntime::Depth() > 0) return 0;
    std::vector<Value*>& heap = Heap();
    // Marks left on survivors by the previous collection are cleared first, or those values would
    // look reached and be neither traced nor freed.
    for (Value* v : heap) v->marked = false;
    for (Value* v : heap) {
        if (v->permanent) gc_mark(v);
    }
    for (auto& [key, name] : NameTable()) gc_mark(name);
    if (globals) globals->trace();
    MarkValueLocals();
    for (RootProvider p : RootProviders()) p();
    ScriptRuntime::TraceRoots();
    std::vector<Value*> kept;
    std::vector<Value*> dead;
    kept.reserve(heap.size());
    for (Value* v : heap) (v->marked ? kept : dead).push_back(v);
    // The list is replaced before any delete, so a destructor running below finds no freed value
    // on it.
    heap.swap(kept);
    for (Value* v : dead) delete v;
    return dead.size();
}

std::size_t live_value_count() { return Heap().size(); }

void add_root_provider(RootProvider provider) {
    auto& ps = RootProviders();
    if (std::find(ps.begin(), ps.end(), provider) == ps.end()) ps.push_back(provider);
}

ValueLocalsBase::ValueLocalsBase(Value** s, int n) : slots(s), count(n) {
    LocalFrames().emplace_back(slots, count);
}
// Pops the innermost frame, which is this one only when frames end in the reverse order of their
// start.
ValueLocalsBase::~ValueLocalsBase() { LocalFrames().pop_back(); }

// -------------------------------------------------------------------------------------------
// Errors of the basic operations

Value* Value::GetProp(Name* prop, SourcePos at) {
    // The message names the property as spelled and gives the receiver's ToString text; SetProp
    // reports the same error for assignment.
    throw ScriptError(ScriptError::Runtime,
                      L"Unknown property: \"" + prop->text + L"\" in " + ToString(), at.line,
                      at.column);
}

void Value::SetProp(Name* prop, Value*, SourcePos at) {
    throw ScriptError(ScriptError::Runtime,
                      L"Unknown property: \"" + prop->text + L"\" in " + ToString(), at.line,
                      at.column);
}

Value* Value::Apply(const std::vector<Value*>&, const std::vector<std::pair<Name*, Value*>>&,
                    SourcePos at) {
    throw ScriptError(ScriptError::Runtime, L"Call needs function or class, got: " + ToString(),
                      at.line, at.column);
}

Value* Value::GetIndex(Value*, SourcePos at) {
    throw ScriptError(ScriptError::Runtime, L"No \"get\" function for " + ToString(), at.line,
                      at.column);
}

void Value::SetIndex(Value*, Value*, SourcePos at) {
    throw ScriptError(ScriptError::Runtime, L"No \"put\" function for " + ToString(), at.line,
                      at.column);
}

void Value::AppendItem(Value*, SourcePos at) {
    throw ScriptError(ScriptError::Runtime, L"No \"append\" function for " + ToString(), at.line,
                      at.column);
}

void Value::DeleteItem(int, SourcePos at) {
    throw ScriptError(ScriptError::Runtime, L"No \"deleteItem\" function for " + ToString(),
                      at.line, at.column);
}

// A negative count is taken as no arguments; the call context is not passed on.
Value* Value::apply(Value** arglist, int count, void*) {
    std::vector<Value*> args(arglist, arglist + (count > 0 ? count : 0));
    return ScriptRuntime::CallFromNative(this, args);
}

// With the default GetProp, an unknown method fails with the unknown-property error before
// anything is called.
Value* Value::CallMethod(Name* method, const std::vector<Value*>& args,
                         const std::vector<std::pair<Name*, Value*>>& keys, SourcePos at) {
    return GetProp(method, at)->Apply(args, keys, at);
}

// -------------------------------------------------------------------------------------------
// Numbers, strings, names

Integer* Integer::intern(int v) {
    // Built once on first use with plain new, not NewValue: onHeap stays false, so these Integers
    // are never listed or collected.
    static std::vector<Integer*>& small = *[] {
        auto* s = new std::vector<Integer*>;
        for (int i = kSmallIntMin; i <= kSmallIntMax; ++i) {
            Integer* n = new Integer(i);
            n->permanent = true;
            s->push_back(n);  // never on the heap list: shared for good
        }
        return s;
    }();
    if (v >= kSmallIntMin && v <= kSmallIntMax)
        return small[static_cast<std::size_t>(v - kSmallIntMin)];
    // Outside the range each call makes a new collectable Integer, so two interns of 1000 are
    // distinct objects.
    return NewValue<Integer>(v);
}

// Mixed kinds compare after converting the integer to float, so 3 == 3.0 holds; any other kind is
// unequal.
bool Integer::Equals(Value* other) {
    if (other->is_kind(TAG_INTEGER)) return static_cast<Integer*>(other)->value == value;
    if (other->is_kind(TAG_FLOAT))
        return static_cast<float>(value) == static_cast<Float*>(other)->value;
    return false;
}

std::wstring Float::ToString() const {
    // The shortest text that reads back as the same float, with a point so it reads as one.
    wchar_t buf[64];
    // Precision rises until the text reads back to the same float: 0.1f stops at 6 with "0.1", and
    // 9 significant digits always read back exactly, so the last pass leaves a usable text.
    for (int precision = 6; precision <= 9; ++precision) {
        std::swprintf(buf, 64, L"%.*g", precision, static_cast<double>(value));
        if (std::wcstof(buf, nullptr) == value) break;
    }
    std::wstring s = buf;
    // Integral finite values get ".0", so 3.0f prints as "3.0"; infinities and NaN keep the text
    // swprintf gives.
    if (std::isfinite(value) && s.find_first_of(L".e") == std::wstring::npos) s += L".0";
    return s;
}

bool Float::Equals(Value* other) {
    if (other->is_kind(TAG_FLOAT)) return static_cast<Float*>(other)->value == value;
    if (other->is_kind(TAG_INTEGER))
        return static_cast<float>(static_cast<Integer*>(other)->value) == value;
    return false;
}

Value* String::GetProp(Name* prop, SourcePos at) {
    // count is the number of wchar_t units; names are interned, so this pointer comparison ignores
    // case.
    if (prop == Name::intern(L"count")) return Integer::intern(static_cast<int>(text.size()));
    return Value::GetProp(prop, at);
}

bool String::Equals(Value* other) {
    return other->is_kind(TAG_STRING) && static_cast<String*>(other)->text == text;
}

Name* Name::intern(const wchar_t* s) {
    // Null counts as the empty name. The key is folded to lower case, so "Count" and "count" give
    // one Name, whose text keeps the first call's spelling.
    std::wstring key = s ? s : L"";
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    auto& table = NameTable();
    auto it = table.find(key);
    if (it != table.end()) return it->second;
    Name* n = NewValue<Name>(std::wstring(s ? s : L""));
    n->permanent = true;
    table.emplace(std::move(key), n);
    return n;
}

std::wstring Point3Value::ToString() const {
    // Each coordinate goes through a temporary Float, so 1, 2.5 and 0 print as [1.0,2.5,0.0].
    return L"[" + Float(x).ToString() + L"," + Float(y).ToString() + L"," + Float(z).ToString() +
           L"]";
}

Value* Point3Value::GetProp(Name* prop, SourcePos at) {
    if (prop == Name::intern(L"x")) return NewValue<Float>(x);
    if (prop == Name::intern(L"y")) return NewValue<Float>(y);
    if (prop == Name::intern(L"z")) return NewValue<Float>(z);
    return Value::GetProp(prop, at);
}

std::wstring Array::ToString() const {
    std::wstring s = L"#(";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) s += L", ";
        // A null slot prints as undefined; once the text passes 200 characters the remaining items
        // are dropped and "...)" closes it.
        s += items[i] ? items[i]->ToString() : L"undefined";
        if (s.size() > 200) return s + L"...)";
    }
    return s + L")";
}

Value* Array::GetProp(Name* prop, SourcePos at) {
    if (prop == Name::intern(L"count")) return Integer::intern(static_cast<int>(items.size()));
    return Value::GetProp(prop, at);
}

Value* Array::GetIndex(Value* index, SourcePos at) {
    // Indices are 1-based, index 1 being items[0]; with three items, index 4 gives undefined and
    // index 0 throws.
    int i = ToInt(index, at);
    if (i < 1) ThrowRuntimeError(at, L"Array index out of bounds: " + std::to_wstring(i));
    // Reading past the end gives undefined, as the language does.
    if (static_cast<std::size_t>(i) > items.size()) return undefined;
    return items[static_cast<std::size_t>(i - 1)];
}

void Array::SetIndex(Value* index, Value* v, SourcePos at) {
    int i = ToInt(index, at);
    if (i < 1) ThrowRuntimeError(at, L"Array index out of bounds: " + std::to_wstring(i));
    // Writing past the end grows the array, the gap filled with undefined; a guard keeps a
    // stray huge index from exhausting memory.
    constexpr int kMaxArrayLength = 1 << 24;
    // The cap is 16777216 items. With three items, setting index 5 resizes to five, leaves item 4
    // undefined and stores v as item 5.
    if (i > kMaxArrayLength) ThrowRuntimeError(at, L"Array index too large: " + std::to_wstring(i));
    if (static_cast<std::size_t>(i) > items.size())
        items.resize(static_cast<std::size_t>(i), undefined);
    items[static_cast<std::size_t>(i - 1)] = v;
}

void Array::AppendItem(Value* v, SourcePos) { items.push_back(v); }

// Only 1..count is accepted; later items shift down, so deleting index 2 of four makes the old
// item 3 the new item 2.
void Array::DeleteItem(int index, SourcePos at) {
    if (index < 1 || static_cast<std::size_t>(index) > items.size()) {
        ThrowRuntimeError(at, L"Array index out of bounds: " + std::to_wstring(index));
    }
    items.erase(items.begin() + (index - 1));
}

// -------------------------------------------------------------------------------------------
// Globals

Value* GlobalsTable::get(Name* name) const {
    // Binary search over entries sorted by Name pointer; names are interned, so each name has one
    // pointer.
    auto it = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const auto& e, Name* n) { return e.first < n; });
    return it != entries.end() && it->first == name ? it->second : nullptr;
}

void GlobalsTable::put(Name* name, Value* cell) {
    auto it = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const auto& e, Name* n) { return e.first < n; });
    // An existing name has its cell replaced; a new one goes in at the lower-bound position,
    // keeping the order get relies on.
    if (it != entries.end() && it->first == name) {
        it->second = cell;
    } else {
        entries.insert(it, {name, cell});
    }
}

// Each cell's own gc_trace then marks the value it holds.
void GlobalsTable::trace() {
    for (auto& [name, cell] : entries) {
        gc_mark(name);
        gc_mark(cell);
    }
}
