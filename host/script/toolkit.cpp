// The toolkit bridge stand-in: objects, classes, enumerations, events and the user driver.
#include "host/script/toolkit.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "host/script/maxscript.h"
#include "host/script/script_error.h"
#include "host/script/script_runtime.h"
#include "host/script/script_values.h"

namespace toolkit {

namespace {

using Args = std::vector<Value*>;
using Keys = std::vector<std::pair<Name*, Value*>>;

// Returns a lower-cased copy, character by character with towlower. Class, enumeration and member
// names are looked up by comparing such copies, so those lookups ignore case.
std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}
// Interns a literal as a Name. Names are compared by pointer throughout (prop == N(L"Count")), so
// a property or event matches only through the same interned Name.
Name* N(const wchar_t* s) { return Name::intern(s); }

// The open-file handler lives in a function-local static, so it exists before any caller asks for
// it. Until SetOpenFileHandler installs one it is empty, and showDialog then answers Cancel.
OpenFileHandler& FileHandler() {
    static OpenFileHandler handler;
    return handler;
}
// Modifier keys the driver reports as held, as a bit set of kKeysShift, kKeysControl and kKeysAlt.
// ClickList reads it for multi-selection and Control.ModifierKeys reads it for scripts.
int modifierKeys = 0;
// Forms that are shown and not closed, in the order they were shown. showModeless appends to it
// and CloseFormObject removes from it. MarkOpenForms marks every entry, so a shown form stays
// alive with no script reference to it.
std::vector<Object*>& Open() {
    static auto* forms = new std::vector<Object*>;
    return *forms;
}
void MarkOpenForms();

// An enumeration value of the toolkit (View.Details, Keys.Control, ...).
class EnumValue : public Value {
  public:
    EnumValue(std::wstring t, std::wstring n, int v)
        : Value(TAG_DOTNET), type(std::move(t)), name(std::move(n)), value(v) {}
    std::wstring TypeName() const override { return L"dotNetObject"; }
    std::wstring ToString() const override { return L"dotNetObject:" + type + L"." + name; }
    // Two enumeration values are equal when their type text and integer match. The member name is
    // ignored, so a value made from a number equals the named member with that number.
    bool Equals(Value* other) override {
        auto* e = dynamic_cast<EnumValue*>(other);
        return e && e->type == type && e->value == value;
    }
    // value__ gives the underlying integer, e.g. 1 for View.Details. Every other property falls
    // through to the base Value.
    Value* GetProp(Name* prop, SourcePos at) override {
        if (prop == N(L"value__")) return Integer::intern(value);
        return Value::GetProp(prop, at);
    }
    // The full type name this value belongs to, as given in its EnumDef.
    std::wstring type;
    // The member name, or the decimal number when MakeEnum found no member with that value.
    std::wstring name;
    int value;
};

// One enumeration: its full type name and its (member name, integer) pairs.
struct EnumDef {
    const wchar_t* type;
    std::vector<std::pair<const wchar_t*, int>> members;
};
// The enumerations known to the toolkit, built once on first call. MakeEnum, DotNetClass and
// DotNetClassFn all search this table by lower-cased type name.
const std::vector<EnumDef>& Enums() {
    static const std::vector<EnumDef> enums = {
        {L"System.Windows.Forms.View",
         {{L"LargeIcon", 0}, {L"Details", 1}, {L"SmallIcon", 2}, {L"List", 3}, {L"Tile", 4}}},
        {L"System.Windows.Forms.DockStyle",
         {{L"None", 0}, {L"Top", 1}, {L"Bottom", 2}, {L"Left", 3}, {L"Right", 4}, {L"Fill", 5}}},
        {L"System.Windows.Forms.SizeType", {{L"AutoSize", 0}, {L"Absolute", 1}, {L"Percent", 2}}},
        {L"System.Windows.Forms.FlowDirection",
         {{L"LeftToRight", 0}, {L"TopDown", 1}, {L"RightToLeft", 2}, {L"BottomUp", 3}}},
        {L"System.Windows.Forms.MouseButtons",
         {{L"None", kMouseNone},
          {L"Left", kMouseLeft},
          {L"Right", kMouseRight},
          {L"Middle", 0x400000}}},
        {L"System.Windows.Forms.Keys",
         {{L"None", 0}, {L"Shift", kKeysShift}, {L"Control", kKeysControl}, {L"Alt", kKeysAlt}}},
        {L"System.Windows.Forms.CheckState",
         {{L"Unchecked", 0}, {L"Checked", 1}, {L"Indeterminate", 2}}},
        {L"System.Windows.Forms.DialogResult", {{L"None", 0}, {L"OK", 1}, {L"Cancel", 2}}},
    };
    return enums;
}
// Wraps integer v as a value of enumeration type, matched case-insensitively. A value with no
// member keeps its number as its name: kKeysControl | kKeysShift matches no single Keys member, so
// its name is that sum in decimal. An unknown type gives undefined.
Value* MakeEnum(const wchar_t* type, int v) {
    for (const EnumDef& e : Enums()) {
        if (Lower(e.type) != Lower(type)) continue;
        for (const auto& [n, val] : e.members) {
            if (val == v) return NewValue<EnumValue>(e.type, n, v);
        }
        return NewValue<EnumValue>(e.type, std::to_wstring(v), v);
    }
    return undefined;
}
// What a toolkit object is. It selects the object's ClassDef and its class-specific behaviour in
// GetProp, SetProp and CallMethod.
enum class Kind {
    Form,
    TableLayoutPanel,
    FlowLayoutPanel,
    Button,
    ListView,
    ListViewItem,
    SubItem,
    NumericUpDown,
    OpenFileDialog,
    ColumnStyle,
    RowStyle,
    Color,
    Int32Array,
    EventArgs,
    Point,
    Rectangle,
};

// One toolkit class: its full name, its Kind, and the plain properties a new object starts with,
// created by the Object constructor.
struct ClassDef {
    const wchar_t* name;
    Kind kind;
    // Plain properties: (name, default kind: 0 undefined, 1 "", 2 0, 3 false, 4 true)
    std::vector<std::pair<const wchar_t*, int>> props;
};
// Every Kind has exactly one entry in this table. FindClass searches it by name and ClassOf by
// kind.
const std::vector<ClassDef>& Classes() {
    static const std::vector<ClassDef> classes = {
        {L"MaxCustomControls.MaxForm",
         Kind::Form,
         {{L"Height", 2}, {L"Width", 2}, {L"Text", 1}, {L"tag", 0}}},
        {L"System.Windows.Forms.TableLayoutPanel",
         Kind::TableLayoutPanel,
         {{L"ColumnCount", 2}, {L"RowCount", 2}, {L"Dock", 0}, {L"Name", 1}}},
        {L"System.Windows.Forms.FlowLayoutPanel",
         Kind::FlowLayoutPanel,
         {{L"FlowDirection", 0}, {L"WrapContents", 4}, {L"height", 2}, {L"Dock", 0}, {L"Name", 1}}},
        {L"System.Windows.Forms.Button", Kind::Button, {{L"Text", 1}, {L"Name", 1}}},
        {L"System.Windows.Forms.ListView",
         Kind::ListView,
         {{L"Checkboxes", 3},
          {L"View", 0},
          {L"FullRowSelect", 3},
          {L"GridLines", 3},
          {L"MultiSelect", 4},
          {L"Dock", 0},
          {L"BackColor", 0},
          {L"ForeColor", 0},
          {L"Name", 1}}},
        {L"System.Windows.Forms.ListViewItem", Kind::ListViewItem, {{L"Name", 1}}},
        {L"System.Windows.Forms.ListViewItem+ListViewSubItem",
         Kind::SubItem,
         {{L"Name", 1}, {L"Text", 1}}},
        {L"System.Windows.Forms.NumericUpDown", Kind::NumericUpDown, {{L"Name", 1}}},
        {L"System.Windows.Forms.OpenFileDialog",
         Kind::OpenFileDialog,
         {{L"title", 1}, {L"Multiselect", 3}, {L"Filter", 1}, {L"FilterIndex", 2}}},
        {L"System.Windows.Forms.ColumnStyle", Kind::ColumnStyle, {{L"sizetype", 0}, {L"Width", 2}}},
        {L"System.Windows.Forms.RowStyle", Kind::RowStyle, {{L"sizetype", 0}, {L"height", 2}}},
        {L"System.Drawing.Color", Kind::Color, {}},
        {L"System.Int32[]", Kind::Int32Array, {}},
        {L"System.EventArgs", Kind::EventArgs, {}},
        {L"System.Drawing.Point", Kind::Point, {}},
        {L"System.Drawing.Rectangle", Kind::Rectangle, {}},
    };
    return classes;
}
// Case-insensitive lookup of a class by full name. It returns null when no entry matches, and
// dotNetObject turns that into a "cannot find type" error.
const ClassDef* FindClass(const std::wstring& name) {
    for (const ClassDef& c : Classes()) {
        if (Lower(c.name) == Lower(name)) return &c;
    }
    return nullptr;
}
// Looks up the class entry for a kind. With the table above every kind is found; the fallback to
// the first entry only keeps the returned reference valid.
const ClassDef& ClassOf(Kind k) {
    for (const ClassDef& c : Classes()) {
        if (c.kind == k) return c;
    }
    return Classes().front();
}

}  // namespace

// A toolkit object.
class Object : public Value {
  public:
    // Seeds props from the class's default codes. For example, a Button starts with Text = "" and
    // Name = "", and a ListView starts with Checkboxes = false, MultiSelect = true, and View, Dock
    // and the colours undefined.
    explicit Object(Kind k) : Value(TAG_DOTNET), kind(k), cls(ClassOf(k)) {
        for (const auto& [n, d] : cls.props) {
            Value* v = undefined;
            if (d == 1) v = NewValue<String>(L"");
            if (d == 2) v = Integer::intern(0);
            if (d == 3) v = false_value;
            if (d == 4) v = true_value;
            props.emplace_back(N(n), v);
        }
    }
    // Marks every value this object holds. That includes owner, so a reachable child keeps its
    // parent, list or item alive; event arguments read back after Raise depend on this.
    void gc_trace() override {
        for (auto& [n, v] : props) gc_mark(v);
        for (auto& [n, v] : handlers) gc_mark(v);
        for (Object* c : children) gc_mark(c);
        for (Object* i : items) gc_mark(i);
        for (Object* s : subItems) gc_mark(s);
        gc_mark(owner);
        for (Value* v : extra) gc_mark(v);
    }
    std::wstring TypeName() const override { return L"dotNetObject"; }
    std::wstring ToString() const override { return std::wstring(L"dotNetObject:") + cls.name; }

    // The slot of property n (made, undefined, if the object has none).
    Value*& Slot(Name* n) {
        if (Value** v = Prop(n)) return *v;
        props.emplace_back(n, undefined);
        return props.back().second;
    }
    // Linear search of the plain properties by interned Name. It returns the address of the stored
    // value so callers can read or replace it, or null when the property was never made.
    Value** Prop(Name* n) {
        for (auto& [pn, v] : props) {
            if (pn == n) return &v;
        }
        return nullptr;
    }
    // Text of a string property. It is empty when the property is missing or holds a value that is
    // not a string, so callers never need a null check.
    std::wstring Text(Name* n) {
        Value** v = Prop(n);
        return v && (*v)->is_kind(TAG_STRING) ? static_cast<String*>(*v)->text : L"";
    }
    Value* GetProp(Name* prop, SourcePos at) override;
    void SetProp(Name* prop, Value* v, SourcePos at) override;
    Value* CallMethod(Name* method, const Args& args, const Keys& keys, SourcePos at) override;

    // Walks owner links up to the first Form. This works from an item or sub-item too, since their
    // owner is the list or item. It returns null when the topmost owner is not a form, e.g. a list
    // never added to one.
    Object* Form() {
        Object* o = this;
        while (o->owner && o->kind != Kind::Form) o = o->owner;
        return o->kind == Kind::Form ? o : nullptr;
    }
    // The list's geometry: its left and top in form client coordinates, its width.
    int ListLeft() const { return kCellMargin; }
    int ListTop() const { return kRootFirstRowHeight + kCellMargin; }
    // Width the list gets inside its form. When there is no form, or its Width is not an integer,
    // the form is taken as 600 wide, giving 600 - kFormBorderWidth - 2 * kCellMargin.
    int ListWidth() {
        Object* f = Form();
        int formWidth = f ? ToIntOr(f->Prop(N(L"Width")), 600) : 600;
        return formWidth - kFormBorderWidth - 2 * kCellMargin;
    }
    // Integer inside a property slot. It gives fallback when the slot is null or holds a value
    // that is not an integer.
    static int ToIntOr(Value** v, int fallback) {
        return v && (*v)->is_kind(TAG_INTEGER) ? static_cast<Integer*>(*v)->value : fallback;
    }
    // Left and width of column c of the list.
    std::pair<int, int> Column(int c) {
        // Columns are laid out left to right from 0. With widths {100, -1, -2} and ListWidth 500,
        // column 0 is {0, 100}, column 1 is {100, 60} and column 2 is {160, 340}. A column past
        // the end gives {160 + 340, 0}, which is zero wide, so no x falls inside it.
        int left = 0;
        for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
            int w = columns[static_cast<std::size_t>(i)].second;
            // -2: the last column fills what the others leave.
            if (w == -2) w = std::max(0, ListWidth() - left);
            if (w == -1) w = 60;
            if (i == c) return {left, w};
            left += w;
        }
        return {left, 0};
    }
    // Position of item in this list, or -1 when the item does not belong to it. Index, Bounds,
    // GetSubItemAt and ItemCheck all derive row numbers from this.
    int IndexOfItem(Object* item) const {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] == item) return static_cast<int>(i);
        }
        return -1;
    }
    void SetChecked(bool value, SourcePos at);
    void SetSpinnerValue(double v, SourcePos at);
    // Spinner text is the value rounded to the nearest integer with halves away from zero, e.g.
    // 2.5 gives "3" and -2.5 gives "-3".
    std::wstring SpinnerTextOf(double v) const {
        return std::to_wstring(static_cast<long long>(std::llround(v)));
    }

    // Height taken above the list in the form. ListTop adds the cell margin to it.
    static constexpr int kRootFirstRowHeight = 40;

    // Fixed at construction; it decides the class-specific branches below.
    Kind kind;
    // Refers into the static class table, which lives for the whole program.
    const ClassDef& cls;
    // Plain properties in creation order: class defaults first, then any made by Slot or by the
    // class's own code such as event-argument fields.
    std::vector<std::pair<Name*, Value*>> props;
    // Several handlers may share an event name. Raise calls each of them in the order added.
    std::vector<std::pair<Name*, Value*>> handlers;  // event name, handler
    std::vector<Object*> children;                   // controls, in the order added
    Object* owner = nullptr;    // parent control, list of an item, item of a sub-item
    std::vector<Value*> extra;  // values held for the script (file names)
    // Form
    bool shown = false;
    bool closed = false;
    // Control of this form that has the focus, or null. It changes only through MoveFocus and is
    // cleared on close.
    Object* focused = nullptr;
    // ListView
    std::vector<std::pair<std::wstring, int>> columns;
    std::vector<Object*> items;
    std::vector<int> selected;  // ascending
    // ListViewItem
    std::vector<Object*> subItems;
    bool checked = false;
    // Set while this item's ItemCheck handlers run, so a handler that sets Checked on the same
    // item changes the state without raising ItemCheck again.
    bool inItemCheck = false;
    // NumericUpDown
    double value = 0.0, minimum = 0.0, maximum = 100.0;
    bool visible = true;
    std::wstring text = L"0";
    // Left, top, width and height as last given to SetBounds. They are stored and reported to the
    // driver, not used for hit-testing.
    int bounds[4] = {0, 0, 120, 20};
    // Int32Array, Color, EventArgs and the like
    std::vector<int> ints;
    // Same storage as props, under another name.
    std::vector<std::pair<Name*, Value*>>& fields() { return props; }
    // Set by dotNet.setLifeTimeControl: true for #dotNet, false for #mxs.
    bool lifetimeByToolkit = false;
};

namespace {

// Shown forms are roots of the collector.
void MarkOpenForms() {
    for (Object* f : Open()) gc_mark(f);
}

// A collection member of an object (Controls, Items, Columns, ...).
class Collection : public Value {
  public:
    // Which list of the owner this view exposes. Column and row styles are kept in the owner's
    // extra list.
    enum Which { Controls, ColumnStyles, RowStyles, Columns, Items, SelectedIndices, SubItems };
    Collection(Object* o, Which w) : Value(TAG_DOTNET), owner(o), which(w) {}
    // A collection holds no state of its own, only its owner. Keeping the owner marked keeps the
    // data the view reads alive.
    void gc_trace() override { gc_mark(owner); }
    std::wstring TypeName() const override { return L"dotNetObject"; }
    std::wstring ToString() const override { return L"dotNetObject:Collection"; }
    // Counts the owner's live list each time it is called, so a count read after Add or Clear
    // reflects the change. Column and row styles are counted from extra.
    int Count() const {
        switch (which) {
            case Controls:
                return static_cast<int>(owner->children.size());
            case Columns:
                return static_cast<int>(owner->columns.size());
            case Items:
                return static_cast<int>(owner->items.size());
            case SelectedIndices:
                return static_cast<int>(owner->selected.size());
            case SubItems:
                return static_cast<int>(owner->subItems.size());
            default:
                return static_cast<int>(owner->extra.size());
        }
    }
    // Only Count is special. Indexed access goes through the Item method in CallMethod.
    Value* GetProp(Name* prop, SourcePos at) override {
        if (prop == N(L"Count")) return Integer::intern(Count());
        return Value::GetProp(prop, at);
    }
    Value* CallMethod(Name* m, const Args& args, const Keys&, SourcePos at) override;
    Object* owner;
    Which which;
};

// Checks that a value is a toolkit object, or throws a conversion error naming what type was
// expected. Callers that need a particular kind still check kind themselves.
Object* AsObject(Value* v, SourcePos at, const wchar_t* what) {
    auto* o = dynamic_cast<Object*>(v);
    if (!o) ThrowRuntimeError(at, L"Unable to convert: " + v->ToString() + L" to type: " + what);
    return o;
}

// Exact-count check for a method's positional arguments. On a mismatch it reports the method name
// and how many arguments were given.
void CheckArgs(const Args& args, std::size_t n, Name* m, SourcePos at) {
    if (args.size() != n) {
        ThrowRuntimeError(at, L"No method '" + m->text + L"' taking " +
                                  std::to_wstring(args.size()) + L" arguments");
    }
}

// Calls the handlers of event on sender with the event's arguments. An error in a handler is
// reported as the host reports event handler errors and does not reach the toolkit.
void Raise(Object* sender, const wchar_t* event, Object* eventArgs) {
    // Sender and event arguments are kept as locals for the collector, so they stay alive while
    // handler code runs and may allocate.
    ValueLocals<2> keep;
    keep.v[0] = sender;
    keep.v[1] = eventArgs;
    Name* e = N(event);
    // The matching handlers are copied first. A handler that calls addEventHandler appends to
    // sender->handlers, which would otherwise disturb the loop over that vector.
    std::vector<Value*> fns;
    for (auto& [n, f] : sender->handlers) {
        if (n == e) fns.push_back(f);
    }
    for (Value* f : fns) {
        std::vector<Value*> args{sender, eventArgs};
        // A script function gets only as many arguments as it declares, up to two. A one-parameter
        // handler receives the sender alone and a parameterless one receives nothing.
        if (auto* sf = dynamic_cast<ScriptFunction*>(f))
            args.resize(std::min<std::size_t>(2, sf->def->params.size()));
        // Each handler runs in its own try, so one failing handler does not stop the ones after
        // it, and the error is reported and not thrown back into the toolkit call that raised the
        // event.
        try {
            ScriptRuntime::CallFromNative(f, args);
        } catch (MAXScriptException& ex) {
            ProcessMAXScriptException(ex, L"Script event handler exception", true, false, false,
                                      false);
        } catch (const std::exception&) {
            // Other standard exceptions are reported as an unknown system error through the same
            // path. Exceptions of any other type are not caught here.
            UnknownSystemException ex;
            ProcessMAXScriptException(ex, L"Script event handler exception", true, false, false,
                                      false);
        }
    }
}

// Builds an event-arguments object whose fields are plain properties. Handlers can read them and
// also replace them, which is how Cancel and NewValue answers come back.
Object* NewArgs(std::initializer_list<std::pair<const wchar_t*, Value*>> fields) {
    auto* a = NewValue<Object>(Kind::EventArgs);
    for (const auto& [n, v] : fields) a->props.emplace_back(N(n), v);
    return a;
}

// A point with integer X and Y properties.
Object* NewPoint(int x, int y) {
    auto* p = NewValue<Object>(Kind::Point);
    p->props.emplace_back(N(L"X"), Integer::intern(x));
    p->props.emplace_back(N(L"Y"), Integer::intern(y));
    return p;
}

// Mouse event arguments: Button as a MouseButtons value, with the same x and y both as X/Y and as
// a Location point.
Object* MouseArgs(int button, int x, int y) {
    return NewArgs({{L"Button", MakeEnum(L"System.Windows.Forms.MouseButtons", button)},
                    {L"X", Integer::intern(x)},
                    {L"Y", Integer::intern(y)},
                    {L"Location", NewPoint(x, y)}});
}

// Moves the form's focus to target; a spinner that loses it hears "Leave".
void MoveFocus(Object* form, Object* target) {
    // Does nothing when there is no form or focus does not change, so Leave fires once per real
    // departure. Focus is moved before the event is raised, so a Leave handler already sees the
    // new target as focused.
    if (!form || form->focused == target) return;
    Object* old = form->focused;
    form->focused = target;
    if (old && old->kind == Kind::NumericUpDown) Raise(old, L"Leave", NewArgs({}));
}

// Does nothing for a form that is not shown or already closed, so closing twice raises no events.
void CloseFormObject(Object* form) {
    if (!form->shown || form->closed) return;
    Object* args = NewArgs({{L"Cancel", false_value}});
    Raise(form, L"Closing", args);
    // The answer is read back from the same argument object the handlers saw. Only the exact true
    // value cancels; any other value lets the close go on.
    Value** cancel = args->Prop(N(L"Cancel"));
    if (cancel && *cancel == true_value) return;
    // Once closed, a form stays closed: showModeless will not show it again.
    form->closed = true;
    form->shown = false;
    form->focused = nullptr;
    // After removal from the open list, MarkOpenForms no longer keeps the form alive; script
    // references alone must then hold it.
    auto& open = Open();
    open.erase(std::remove(open.begin(), open.end(), form), open.end());
    Raise(form, L"FormClosed", NewArgs({}));
}

// Visits o and then each child subtree in the order the children were added, depth first. Items
// and sub-items are not children, so they are never visited.
void Walk(Object* o, const std::function<void(Object*)>& visit) {
    visit(o);
    for (Object* c : o->children) Walk(c, visit);
}

// First control of kind k in Walk order, the form itself included, or null. Every Driver query
// uses this, so with two lists only the first one is ever seen.
Object* FindControl(Object* form, Kind k) {
    Object* found = nullptr;
    Walk(form, [&](Object* o) {
        if (!found && o->kind == k) found = o;
    });
    return found;
}

}  // namespace

// -------------------------------------------------------------------------------------------
// Members

void Object::SetChecked(bool v, SourcePos) {
    // Setting the current state is a no-op and raises no event.
    if (checked == v) return;
    // A list raises ItemCheck before the state changes; the handler may not re-enter.
    if (owner && owner->kind == Kind::ListView && !inItemCheck) {
        // The guard is set on this item, not on the list, so handlers may still check other items
        // and those raise their own ItemCheck.
        inItemCheck = true;
        int index = owner->IndexOfItem(this);
        Object* args = NewArgs(
            {{L"Index", Integer::intern(index)},
             {L"NewValue", MakeEnum(L"System.Windows.Forms.CheckState", v ? 1 : 0)},
             {L"CurrentValue", MakeEnum(L"System.Windows.Forms.CheckState", checked ? 1 : 0)}});
        Raise(owner, L"ItemCheck", args);
        // The guard is cleared before the answer is read. Raise never lets a handler error escape,
        // so this always runs.
        inItemCheck = false;
        // A handler may replace NewValue. Only a CheckState equal to 1 (Checked) means checked, so
        // setting it to Indeterminate or to a value that is not an enumeration unchecks, or keeps
        // the old state when that is not an enumeration.
        Value** nv = args->Prop(N(L"NewValue"));
        if (auto* e = nv ? dynamic_cast<EnumValue*>(*nv) : nullptr) v = e->value == 1;
    }
    checked = v;
}

void Object::SetSpinnerValue(double v, SourcePos at) {
    // Written as a negated range test so NaN is rejected as well. The value and text stay
    // unchanged when it throws.
    if (!(v >= minimum && v <= maximum)) {
        ThrowRuntimeError(at, L"ArgumentOutOfRangeException: Value of '" + SpinnerTextOf(v) +
                                  L"' is not valid for 'Value'. 'Value' should be between "
                                  L"'Minimum' and 'Maximum'.");
    }
    value = v;
    text = SpinnerTextOf(v);
}

Value* Object::GetProp(Name* prop, SourcePos at) {
    // Answered for every kind before the class-specific cases.
    if (prop == N(L"TopLevelControl")) {
        Object* f = Form();
        return f ? static_cast<Value*>(f) : undefined;
    }
    switch (kind) {
        case Kind::Form:
            // Each read makes a fresh collection over the same owner. Two reads give distinct
            // values whose Add and Count act on the same children.
            if (prop == N(L"Controls")) return NewValue<Collection>(this, Collection::Controls);
            break;
        case Kind::TableLayoutPanel:
            if (prop == N(L"Controls")) return NewValue<Collection>(this, Collection::Controls);
            if (prop == N(L"ColumnStyles"))
                return NewValue<Collection>(this, Collection::ColumnStyles);
            if (prop == N(L"RowStyles")) return NewValue<Collection>(this, Collection::RowStyles);
            break;
        case Kind::FlowLayoutPanel:
            if (prop == N(L"Controls")) return NewValue<Collection>(this, Collection::Controls);
            break;
        case Kind::ListView:
            if (prop == N(L"Columns")) return NewValue<Collection>(this, Collection::Columns);
            if (prop == N(L"Items")) return NewValue<Collection>(this, Collection::Items);
            if (prop == N(L"SelectedIndices"))
                return NewValue<Collection>(this, Collection::SelectedIndices);
            if (prop == N(L"Left")) return Integer::intern(ListLeft());
            if (prop == N(L"Top")) return Integer::intern(ListTop());
            break;
        case Kind::ListViewItem:
            if (prop == N(L"SubItems")) return NewValue<Collection>(this, Collection::SubItems);
            // The check state lives in the checked field, not in props, and is always set through
            // SetChecked.
            if (prop == N(L"Checked")) return bool_result(checked);
            if (prop == N(L"Text"))
                return subItems.empty() ? NewValue<String>(L"") : subItems[0]->GetProp(prop, at);
            // Row of the item in its list; -1 when it belongs to no list.
            if (prop == N(L"Index")) return Integer::intern(owner ? owner->IndexOfItem(this) : -1);
            break;
        case Kind::SubItem:
            // Cell rectangle of this sub-item. The row comes from the item's place in its list,
            // the column from the sub-item's place in its item, and the left and width from
            // Column. For example, the second sub-item of row 3 with column widths {100, 80} gives
            // Left 100, Width 80 and Top kListHeaderHeight + 3 * kListRowHeight.
            if (prop == N(L"Bounds")) {
                Object* item = owner;
                Object* list = item ? item->owner : nullptr;
                int row = list ? list->IndexOfItem(item) : -1;
                int col = 0;
                // When the sub-item is not found in its item, col stays 0.
                for (std::size_t i = 0; item && i < item->subItems.size(); ++i) {
                    if (item->subItems[i] == this) col = static_cast<int>(i);
                }
                auto [left, width] = list ? list->Column(col) : std::pair<int, int>{0, 0};
                int top = kListHeaderHeight + row * kListRowHeight;
                auto* r = NewValue<Object>(Kind::Rectangle);
                for (auto [n, v] : {std::pair{L"Left", left},
                                    {L"X", left},
                                    {L"Top", top},
                                    {L"Y", top},
                                    {L"Width", width},
                                    {L"Height", kListRowHeight}}) {
                    r->props.emplace_back(N(n), Integer::intern(v));
                }
                return r;
            }
            break;
        case Kind::NumericUpDown:
            // Spinner numbers are held as double but handed to scripts as single-precision Float
            // values.
            if (prop == N(L"value")) return NewValue<Float>(static_cast<float>(value));
            if (prop == N(L"minimum")) return NewValue<Float>(static_cast<float>(minimum));
            if (prop == N(L"maximum")) return NewValue<Float>(static_cast<float>(maximum));
            if (prop == N(L"Text")) return NewValue<String>(text);
            if (prop == N(L"visible")) return bool_result(visible);
            break;
        case Kind::OpenFileDialog:
            // Each read returns a new array over the file names from the last showDialog, so
            // changing the array does not change the dialog.
            if (prop == N(L"fileNames")) {
                auto* a = NewValue<Array>();
                a->items = extra;
                return a;
            }
            break;
        case Kind::Int32Array:
            if (prop == N(L"Length")) return Integer::intern(static_cast<int>(ints.size()));
            break;
        default:
            break;
    }
    // Class-specific names come first, so a plain property with the same name is never read.
    if (Value** v = Prop(prop)) return *v;
    return Value::GetProp(prop, at);
}

void Object::SetProp(Name* prop, Value* v, SourcePos at) {
    // Goes through SetChecked, so a script assignment raises ItemCheck exactly as a click would.
    if (kind == Kind::ListViewItem && prop == N(L"Checked")) {
        SetChecked(ToBool(v, at), at);
        return;
    }
    if (kind == Kind::NumericUpDown) {
        if (prop == N(L"value")) {
            SetSpinnerValue(static_cast<double>(ToFloat(v, at)), at);
            return;
        }
        // Both limits are set the same way. When the new minimum passes the maximum, the maximum
        // is raised to it: with 0..100, setting minimum to 150 gives 150..150, and value and text
        // become 150.
        if (prop == N(L"minimum") || prop == N(L"maximum")) {
            (prop == N(L"minimum") ? minimum : maximum) = static_cast<double>(ToFloat(v, at));
            if (minimum > maximum) maximum = minimum;
            value = std::clamp(value, minimum, maximum);
            text = SpinnerTextOf(value);
            return;
        }
        // The typed text is kept exactly as given. Only the number behind it is clamped, so typing
        // "500" with a maximum of 100 shows "500" with value 100.
        if (prop == N(L"Text")) {
            text = ToText(v, at);
            // A number takes effect at once, held within the limits; other text stays as typed.
            wchar_t* end = nullptr;
            double d = std::wcstod(text.c_str(), &end);
            // All of the text must parse, so "12x", "" and "inf" leave value unchanged. "12.5"
            // sets value 12.5 while the text stays "12.5".
            if (end && end != text.c_str() && *end == L'\0' && std::isfinite(d)) {
                value = std::clamp(d, minimum, maximum);
            }
            return;
        }
        if (prop == N(L"visible")) {
            visible = ToBool(v, at);
            return;
        }
    }
    // Properties this object has never had go to the base Value and are not created here.
    if (Value** slot = Prop(prop)) {
        // Keep the value's kind: numbers stay numbers, flags stay flags.
        if ((*slot)->is_kind(TAG_INTEGER))
            v = Integer::intern(ToInt(v, at));
        else if ((*slot)->is_kind(TAG_BOOLEAN))
            ToBool(v, at);
        else if ((*slot)->is_kind(TAG_STRING))
            ToText(v, at);
        *slot = v;
        return;
    }
    Value::SetProp(prop, v, at);
}

Value* Object::CallMethod(Name* m, const Args& args, const Keys& keys, SourcePos at) {
    switch (kind) {
        case Kind::Form:
            // Showing adds the form to the open list once. A form already shown or closed is left
            // alone, and the call still returns ok.
            if (m == N(L"showModeless")) {
                CheckArgs(args, 0, m, at);
                if (!closed && !shown) {
                    shown = true;
                    Open().push_back(this);
                }
                return ok;
            }
            if (m == N(L"Close")) {
                CheckArgs(args, 0, m, at);
                CloseFormObject(this);
                return ok;
            }
            break;
        case Kind::ListViewItem:
            // Hit-tests point (x, y), in list coordinates, against this item's row and then
            // against the columns of its sub-items. It gives undefined outside the row, past the
            // last sub-item's column, or when the item belongs to no list.
            if (m == N(L"GetSubItemAt")) {
                CheckArgs(args, 2, m, at);
                int x = ToInt(args[0], at), y = ToInt(args[1], at);
                Object* list = owner;
                if (!list) return undefined;
                int row = list->IndexOfItem(this);
                int top = kListHeaderHeight + row * kListRowHeight;
                // The row spans from top up to, but not including, top + kListRowHeight, so the
                // line between two rows belongs to the lower one.
                if (y < top || y >= top + kListRowHeight) return undefined;
                for (std::size_t c = 0; c < subItems.size(); ++c) {
                    auto [left, width] = list->Column(static_cast<int>(c));
                    if (x >= left && x < left + width) return subItems[c];
                }
                return undefined;
            }
            break;
        case Kind::NumericUpDown:
            // Takes exactly four integers. Any conversion error thrown part way leaves the bounds
            // before it already written.
            if (m == N(L"SetBounds")) {
                CheckArgs(args, 4, m, at);
                for (int i = 0; i < 4; ++i)
                    bounds[i] = ToInt(args[static_cast<std::size_t>(i)], at);
                return ok;
            }
            if (m == N(L"Show")) {
                CheckArgs(args, 0, m, at);
                visible = true;
                return ok;
            }
            // Focus fails, returning false, when the spinner is hidden or its form is missing or
            // not shown. Otherwise focus moves and a spinner that had the focus before hears
            // Leave.
            if (m == N(L"Focus")) {
                CheckArgs(args, 0, m, at);
                Object* f = Form();
                if (!visible || !f || !f->shown) return false_value;
                MoveFocus(f, this);
                return true_value;
            }
            break;
        case Kind::OpenFileDialog:
            if (m == N(L"showDialog")) {
                CheckArgs(args, 0, m, at);
                // The request is built from the dialog's properties: FilterIndex defaults to 1
                // when it is not an integer, and Multiselect counts only when it is exactly true.
                OpenFileRequest r;
                r.title = Text(N(L"title"));
                r.filter = Text(N(L"Filter"));
                r.filterIndex = ToIntOr(Prop(N(L"FilterIndex")), 1);
                r.multiselect = Slot(N(L"Multiselect")) == true_value;
                std::optional<std::vector<std::wstring>> answer;
                // With no handler installed, answer stays empty and the dialog reports Cancel.
                if (FileHandler()) answer = FileHandler()(r);
                // File names from an earlier call are dropped even when this call is cancelled.
                extra.clear();
                // Cancel is DialogResult 2 and OK is 1.
                if (!answer) return MakeEnum(L"System.Windows.Forms.DialogResult", 2);
                // Without Multiselect only the first returned name is kept. An empty list is still
                // answered OK, with no file names.
                for (const std::wstring& f : *answer) {
                    extra.push_back(NewValue<String>(f));
                    if (!r.multiselect) break;
                }
                return MakeEnum(L"System.Windows.Forms.DialogResult", 1);
            }
            break;
        case Kind::Int32Array:
            // Zero-based, unlike script arrays. Any index outside 0..Length-1 throws.
            if (m == N(L"GetValue")) {
                CheckArgs(args, 1, m, at);
                int i = ToInt(args[0], at);
                if (i < 0 || i >= static_cast<int>(ints.size())) {
                    ThrowRuntimeError(
                        at,
                        L"IndexOutOfRangeException: Index was outside the bounds of the array.");
                }
                return Integer::intern(ints[static_cast<std::size_t>(i)]);
            }
            break;
        default:
            break;
    }
    return Value::CallMethod(m, args, keys, at);
}

namespace {

Value* Collection::CallMethod(Name* m, const Args& args, const Keys& keys, SourcePos at) {
    // Only Add is known for controls, styles and columns, and items use AddRange. Any other call,
    // or the wrong argument count, falls through to the base Value.
    const bool add = m == N(L"Add");
    switch (which) {
        case Controls:
            // A table panel also accepts Add(control, column, row).
            if (add &&
                (args.size() == 1 || (args.size() == 3 && owner->kind == Kind::TableLayoutPanel))) {
                Object* c = AsObject(args[0], at, L"System.Windows.Forms.Control");
                if (args.size() == 3) {
                    // Column and row are converted only so wrong types are rejected. The control
                    // is appended to children like any other.
                    ToInt(args[1], at);
                    ToInt(args[2], at);
                }
                if (c == owner)
                    ThrowRuntimeError(at,
                                      L"ArgumentException: A control cannot be added to itself.");
                // A control has one parent: adding it elsewhere first takes it out of its old
                // parent's children, and adding it again to the same parent moves it to the end.
                if (c->owner) {
                    auto& sib = c->owner->children;
                    sib.erase(std::remove(sib.begin(), sib.end(), c), sib.end());
                }
                c->owner = owner;
                owner->children.push_back(c);
                return ok;
            }
            break;
        case ColumnStyles:
        case RowStyles:
            // The returned index is the style's position in the owner's extra list.
            if (add && args.size() == 1) {
                owner->extra.push_back(AsObject(args[0], at, L"TableLayoutStyle"));
                return Integer::intern(static_cast<int>(owner->extra.size()) - 1);
            }
            break;
        case Columns:
            // Column width -1 means 60 and -2 fills the rest; see Column.
            if (add && args.size() == 2) {
                owner->columns.emplace_back(ToText(args[0], at), ToInt(args[1], at));
                return ok;
            }
            break;
        case Items:
            // The source is read as a 1-based script collection. Every entry is checked before any
            // is added, so one bad entry leaves the list unchanged.
            if (m == N(L"AddRange") && args.size() == 1) {
                int n = args[0]->ItemCount();
                if (n < 0)
                    ThrowRuntimeError(at, L"Unable to convert: " + args[0]->ToString() +
                                              L" to type: ListViewItem[]");
                std::vector<Object*> add_;
                for (int i = 1; i <= n; ++i) {
                    Object* item =
                        AsObject(args[0]->GetIndex(Integer::intern(i), at), at, L"ListViewItem");
                    if (item->kind != Kind::ListViewItem)
                        ThrowRuntimeError(at, L"Unable to convert: " + item->ToString() +
                                                  L" to type: ListViewItem");
                    // Also rejects an item already in this same list.
                    if (item->owner)
                        ThrowRuntimeError(
                            at, L"ArgumentException: Cannot add an item in more than one place.");
                    add_.push_back(item);
                }
                for (Object* item : add_) {
                    item->owner = owner;
                    owner->items.push_back(item);
                }
                return ok;
            }
            if (m == N(L"Clear") && args.empty()) {
                // Cleared items are detached, so they can be added to a list again, and the
                // selection is emptied with them.
                for (Object* item : owner->items) item->owner = nullptr;
                owner->items.clear();
                owner->selected.clear();
                return ok;
            }
            // Zero-based, like the toolkit's own collections.
            if (m == N(L"Item") && args.size() == 1) {
                int i = ToInt(args[0], at);
                if (i < 0 || i >= static_cast<int>(owner->items.size())) {
                    ThrowRuntimeError(at,
                                      L"ArgumentOutOfRangeException: InvalidArgument=Value of '" +
                                          std::to_wstring(i) + L"' is not valid for 'index'.");
                }
                return owner->items[static_cast<std::size_t>(i)];
            }
            break;
        case SelectedIndices:
            if (m == N(L"Item") && args.size() == 1) {
                int i = ToInt(args[0], at);
                if (i < 0 || i >= static_cast<int>(owner->selected.size())) {
                    ThrowRuntimeError(at, L"ArgumentOutOfRangeException: index");
                }
                return Integer::intern(owner->selected[static_cast<std::size_t>(i)]);
            }
            // Writes the selected rows into an Int32Array, starting at index start.
            if (m == N(L"CopyTo") && args.size() == 2) {
                Object* dest = AsObject(args[0], at, L"System.Int32[]");
                int start = ToInt(args[1], at);
                // Requires start + count <= Length: three selected rows fit an array of 5 only
                // from start 0, 1 or 2.
                if (dest->kind != Kind::Int32Array || start < 0 ||
                    start + owner->selected.size() > dest->ints.size()) {
                    ThrowRuntimeError(at,
                                      L"ArgumentException: Destination array was not long enough.");
                }
                for (std::size_t i = 0; i < owner->selected.size(); ++i) {
                    dest->ints[static_cast<std::size_t>(start) + i] = owner->selected[i];
                }
                return ok;
            }
            break;
        case SubItems:
            // A new sub-item takes the next column and gets its text converted from the argument.
            if ((m == N(L"Add")) && args.size() == 1) {
                auto* s = NewValue<Object>(Kind::SubItem);
                s->Slot(N(L"Text")) = NewValue<String>(ToText(args[0], at));
                s->owner = owner;
                owner->subItems.push_back(s);
                return s;
            }
            if (m == N(L"Item") && args.size() == 1) {
                int i = ToInt(args[0], at);
                if (i < 0 || i >= static_cast<int>(owner->subItems.size())) {
                    ThrowRuntimeError(at, L"ArgumentOutOfRangeException: index");
                }
                return owner->subItems[static_cast<std::size_t>(i)];
            }
            break;
    }
    return Value::CallMethod(m, args, keys, at);
}

// dotNetObject className args...
Value* DotNetObjectFn(const Args& args, const Keys&, SourcePos at) {
    // The first argument names the class and the rest are constructor arguments, checked per kind
    // below.
    if (args.empty()) ThrowRuntimeError(at, L"dotNetObject needs a class name");
    std::wstring name = ToText(args[0], at);
    const ClassDef* c = FindClass(name);
    // Classes that only the toolkit creates itself (event arguments, points, rectangles,
    // sub-items, colours) cannot be built by name, and report the same error as an unknown class.
    if (!c || c->kind == Kind::EventArgs || c->kind == Kind::Point || c->kind == Kind::Rectangle ||
        c->kind == Kind::SubItem || c->kind == Kind::Color) {
        ThrowRuntimeError(at, L"dotNet runtime exception: Cannot find assembly or type: " + name);
    }
    auto* o = NewValue<Object>(c->kind);
    switch (c->kind) {
        // An item is built with its first sub-item, holding the optional text, so item Text always
        // has a sub-item to read.
        case Kind::ListViewItem: {
            if (args.size() > 2) ThrowRuntimeError(at, L"No constructor found for " + name);
            auto* s = NewValue<Object>(Kind::SubItem);
            s->Slot(N(L"Text")) = NewValue<String>(args.size() == 2 ? ToText(args[1], at) : L"");
            s->owner = o;
            o->subItems.push_back(s);
            break;
        }
        case Kind::Int32Array: {
            if (args.size() != 2) ThrowRuntimeError(at, L"No constructor found for " + name);
            int n = ToInt(args[1], at);
            // Lengths from 0 to 1 << 20 (1048576) are accepted; the integers start at 0.
            if (n < 0 || n > (1 << 20)) ThrowRuntimeError(at, L"OverflowException: array length");
            o->ints.assign(static_cast<std::size_t>(n), 0);
            break;
        }
        case Kind::ColumnStyle:
        case Kind::RowStyle:
            // A style takes an optional size type and an optional size, which sets Width for a
            // column style and height for a row style. More than two arguments after the name are
            // rejected, but only after the first two have been applied.
            if (args.size() >= 2) o->Slot(N(L"sizetype")) = args[1];
            if (args.size() == 3)
                o->Slot(N(c->kind == Kind::ColumnStyle ? L"Width" : L"height")) =
                    Integer::intern(ToInt(args[2], at));
            if (args.size() > 3) ThrowRuntimeError(at, L"No constructor found for " + name);
            break;
        default:
            // Every other class takes only its name.
            if (args.size() != 1) ThrowRuntimeError(at, L"No constructor found for " + name);
    }
    return o;
}

// A toolkit class, for its enumeration values and static members.
class DotNetClass : public Value {
  public:
    explicit DotNetClass(std::wstring n) : Value(TAG_DOTNET), name(std::move(n)) {}
    std::wstring TypeName() const override { return L"dotNetClass"; }
    std::wstring ToString() const override { return L"dotNetClass:" + name; }
    // Reads ModifierKeys on the Control class, or a member of an enumeration class by
    // case-insensitive member name, e.g. dotNetClass "System.Windows.Forms.View" .Details gives
    // View value 1.
    Value* GetProp(Name* prop, SourcePos at) override {
        if (Lower(name) == Lower(L"System.Windows.Forms.Control") && prop == N(L"ModifierKeys")) {
            // Reports the modifier keys the driver last set, as a Keys value. A combination
            // matches no single member and takes its number as its name.
            return MakeEnum(L"System.Windows.Forms.Keys", modifierKeys);
        }
        for (const EnumDef& e : Enums()) {
            if (Lower(e.type) != Lower(name)) continue;
            for (const auto& [n, v] : e.members) {
                if (Lower(n) == Lower(prop->text)) return NewValue<EnumValue>(e.type, n, v);
            }
        }
        return Value::GetProp(prop, at);
    }
    Value* CallMethod(Name* m, const Args& args, const Keys& keys, SourcePos at) override {
        // fromARGB takes R, G, B, or A, R, G, B. Each must be an integer from 0 to 255, and a bad
        // component throws before the colour is returned.
        if (Lower(name) == Lower(L"System.Drawing.Color") && m == N(L"fromARGB")) {
            if (args.size() != 3 && args.size() != 4)
                ThrowRuntimeError(at, L"No method 'fromARGB' with these arguments");
            auto* c = NewValue<Object>(Kind::Color);
            const wchar_t* names3[] = {L"R", L"G", L"B"};
            const wchar_t* names4[] = {L"A", L"R", L"G", L"B"};
            for (std::size_t i = 0; i < args.size(); ++i) {
                int v = ToInt(args[i], at);
                if (v < 0 || v > 255)
                    ThrowRuntimeError(at, L"ArgumentException: Value of '" + std::to_wstring(v) +
                                              L"' is not valid for a colour component.");
                c->props.emplace_back(N(args.size() == 3 ? names3[i] : names4[i]),
                                      Integer::intern(v));
            }
            return c;
        }
        return Value::CallMethod(m, args, keys, at);
    }
    std::wstring name;
};

// Only Control, Color and the enumeration types are known as classes. Any other name throws a
// cannot-find-type error.
Value* DotNetClassFn(const Args& args, const Keys&, SourcePos at) {
    if (args.size() != 1) ThrowRuntimeError(at, L"dotNetClass needs one class name");
    std::wstring name = ToText(args[0], at);
    bool known = Lower(name) == Lower(L"System.Windows.Forms.Control") ||
                 Lower(name) == Lower(L"System.Drawing.Color");
    for (const EnumDef& e : Enums()) known = known || Lower(e.type) == Lower(name);
    if (!known) ThrowRuntimeError(at, L"dotNet runtime exception: Cannot find type: " + name);
    return NewValue<DotNetClass>(name);
}

// A script value wrapped for the toolkit.
class MxsValue : public Value {
  public:
    // Holds a script value so it can be handed to the toolkit. Its value property gives back the
    // same value.
    explicit MxsValue(Value* v) : Value(TAG_MXS_WRAPPED), wrapped(v) {}
    void gc_trace() override { gc_mark(wrapped); }
    std::wstring TypeName() const override { return L"dotNetMXSValue"; }
    std::wstring ToString() const override { return L"dotNetMXSValue"; }
    Value* GetProp(Name* prop, SourcePos at) override {
        if (prop == N(L"value")) return wrapped;
        return Value::GetProp(prop, at);
    }
    Value* wrapped;
};

// Takes exactly one value to wrap.
Value* DotNetMxsValueFn(const Args& args, const Keys&, SourcePos at) {
    if (args.size() != 1) ThrowRuntimeError(at, L"dotNetMXSValue needs one value");
    return NewValue<MxsValue>(args[0]);
}

// Attaches a handler by event name. The name is interned as given, and GetProp names are matched
// by Name, so case handling is whatever interning does. Adding the same function twice makes it
// run twice.
Value* AddEventHandler(const Args& args, const Keys&, SourcePos at) {
    if (args.size() != 3)
        ThrowRuntimeError(at, L"addEventHandler needs a control, an event name and a function");
    Object* o = AsObject(args[0], at, L"dotNetObject");
    std::wstring event = ToText(args[1], at);
    // Both script functions and built-in primitives are accepted as handlers.
    if (!args[2]->is_kind(TAG_FUNCTION) && !args[2]->is_kind(TAG_PRIMITIVE)) {
        ThrowRuntimeError(at, L"addEventHandler needs a function, got: " + args[2]->ToString());
    }
    o->handlers.emplace_back(N(event.c_str()), args[2]);
    return ok;
}

// Records who owns the object's lifetime. The flag is only stored here.
Value* SetLifeTimeControl(const Args& args, const Keys&, SourcePos at) {
    if (args.size() != 2)
        ThrowRuntimeError(at, L"setLifeTimeControl needs an object and #dotnet or #mxs");
    Object* o = AsObject(args[0], at, L"dotNetObject");
    // The second argument must be the interned name #dotNet or #mxs itself, compared by identity.
    if (args[1] == N(L"dotNet"))
        o->lifetimeByToolkit = true;
    else if (args[1] == N(L"mxs"))
        o->lifetimeByToolkit = false;
    else
        ThrowRuntimeError(at, L"setLifeTimeControl: expected #dotnet or #mxs");
    return ok;
}

}  // namespace

// -------------------------------------------------------------------------------------------
// Public side

void SetOpenFileHandler(OpenFileHandler handler) { FileHandler() = std::move(handler); }
// Kept until set again, so a test must reset it after a modified click.
void SetModifierKeys(int keys) { modifierKeys = keys; }
int ModifierKeys() { return modifierKeys; }
// Returns a copy, so a caller looping over it is not disturbed when a form closes.
std::vector<Object*> OpenForms() { return Open(); }
bool IsFormOpen(Object* form) {
    return std::find(Open().begin(), Open().end(), form) != Open().end();
}

// Every Driver query reads the form's first list or spinner as found by FindControl.
std::wstring Driver::Title() const { return form->Text(N(L"Text")); }

// Zero when the form has no list.
int Driver::RowCount() const {
    Object* list = FindControl(form, Kind::ListView);
    return list ? static_cast<int>(list->items.size()) : 0;
}

// Texts of the row's sub-items, in column order. It is empty for a row outside the list.
std::vector<std::wstring> Driver::RowTexts(int row) const {
    std::vector<std::wstring> out;
    Object* list = FindControl(form, Kind::ListView);
    if (!list || row < 0 || row >= static_cast<int>(list->items.size())) return out;
    for (Object* s : list->items[static_cast<std::size_t>(row)]->subItems)
        out.push_back(s->Text(N(L"Text")));
    return out;
}

// False for a row outside the list.
bool Driver::RowChecked(int row) const {
    Object* list = FindControl(form, Kind::ListView);
    return list && row >= 0 && row < static_cast<int>(list->items.size()) &&
           list->items[static_cast<std::size_t>(row)]->checked;
}

// Returns a copy, kept in ascending order.
std::vector<int> Driver::SelectedRows() const {
    Object* list = FindControl(form, Kind::ListView);
    return list ? list->selected : std::vector<int>{};
}

// A spinner is visible only after Show, or when visible is set; a missing spinner counts as not
// visible.
bool Driver::SpinnerVisible() const {
    Object* s = FindControl(form, Kind::NumericUpDown);
    return s && s->visible;
}
std::vector<int> Driver::SpinnerBounds() const {
    Object* s = FindControl(form, Kind::NumericUpDown);
    if (!s) return {};
    return {s->bounds[0], s->bounds[1], s->bounds[2], s->bounds[3]};
}
std::wstring Driver::SpinnerText() const {
    Object* s = FindControl(form, Kind::NumericUpDown);
    return s ? s->text : L"";
}
double Driver::SpinnerValue() const {
    Object* s = FindControl(form, Kind::NumericUpDown);
    return s ? s->value : 0.0;
}
bool Driver::SpinnerFocused() const {
    Object* s = FindControl(form, Kind::NumericUpDown);
    return s && form->focused == s;
}

// Clicks the first button, in Walk order, whose Text equals text exactly. Nothing happens when no
// button matches or the form is not shown; otherwise focus moves to the button and then Click is
// raised.
void Driver::PressButton(const std::wstring& text) {
    Object* button = nullptr;
    Walk(form, [&](Object* o) {
        if (!button && o->kind == Kind::Button && o->Text(N(L"Text")) == text) button = o;
    });
    if (!button || !form->shown) return;
    MoveFocus(form, button);
    Raise(button, L"Click", NewArgs({}));
}

// Midpoint of a cell in list coordinates. Feeding it to ClickList lands inside that row and
// column.
std::pair<int, int> Driver::CellCenter(int row, int column) const {
    Object* list = FindControl(form, Kind::ListView);
    if (!list) return {0, 0};
    auto [left, width] = list->Column(column);
    return {left + width / 2, kListHeaderHeight + row * kListRowHeight + kListRowHeight / 2};
}

// The x of 9 lies within the check-box span that ClickList tests, from 2 up to 17.
std::pair<int, int> Driver::CheckBoxCenter(int row) const {
    return {9, kListHeaderHeight + row * kListRowHeight + kListRowHeight / 2};
}

// One mouse click at list coordinates (x, y). Events run in this order: ItemCheck when on a check
// box, then MouseDown, then MouseClick when a row was hit, then MouseUp.
void Driver::ClickList(int x, int y, int button) {
    Object* list = FindControl(form, Kind::ListView);
    if (!list || !form->shown) return;
    MoveFocus(form, list);
    // Rows are counted from the bottom of the header: a y of kListHeaderHeight + 2 *
    // kListRowHeight + 1 is row 2, and any y above the header is -1.
    int row = y >= kListHeaderHeight ? (y - kListHeaderHeight) / kListRowHeight : -1;
    if (row >= static_cast<int>(list->items.size())) row = -1;
    // The check box sits at the start of the first column.
    constexpr int kCheckBoxLeft = 2;
    constexpr int kCheckBoxRight = 17;
    bool onCheckBox = row >= 0 && x >= kCheckBoxLeft && x < kCheckBoxRight &&
                      list->Slot(N(L"Checkboxes")) == true_value;
    // The check toggles before MouseDown handlers run, so they already see the new state.
    if (onCheckBox) {
        Object* item = list->items[static_cast<std::size_t>(row)];
        item->SetChecked(!item->checked, SourcePos{});
    }
    Raise(list, L"MouseDown", MouseArgs(button, x, y));
    // The second bounds check is needed because a MouseDown handler may have cleared the items.
    if (row >= 0 && row < static_cast<int>(list->items.size())) {
        auto& sel = list->selected;
        bool multi = list->Slot(N(L"MultiSelect")) == true_value;
        // With MultiSelect, Control toggles the clicked row in or out of the selection.
        if (multi && (modifierKeys & kKeysControl)) {
            auto it = std::find(sel.begin(), sel.end(), row);
            if (it != sel.end())
                sel.erase(it);
            else
                sel.push_back(row);
        } else if (multi && (modifierKeys & kKeysShift) && !sel.empty()) {
            // The anchor is the lowest selected row: with {3} selected, Shift-clicking row 1
            // selects {1, 2, 3}.
            int anchor = sel.front();
            sel.clear();
            for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r) sel.push_back(r);
        } else {
            // A plain click, or any click without MultiSelect, selects only that row.
            sel = {row};
        }
        // Sorting keeps SelectedIndices ascending after a Control toggle.
        std::sort(sel.begin(), sel.end());
        Raise(list, L"MouseClick", MouseArgs(button, x, y));
    }
    Raise(list, L"MouseUp", MouseArgs(button, x, y));
}

// Sets the selection directly and raises no events. Rows outside the list are dropped, and the
// rest are sorted and made unique.
void Driver::SelectRows(const std::vector<int>& rows) {
    Object* list = FindControl(form, Kind::ListView);
    if (!list) return;
    list->selected.clear();
    for (int r : rows) {
        if (r >= 0 && r < static_cast<int>(list->items.size())) list->selected.push_back(r);
    }
    std::sort(list->selected.begin(), list->selected.end());
    list->selected.erase(std::unique(list->selected.begin(), list->selected.end()),
                         list->selected.end());
}

// A check toggled from the keyboard moves focus to the list and raises ItemCheck through
// SetChecked, with no mouse events.
void Driver::ToggleCheckWithKeyboard(int row) {
    Object* list = FindControl(form, Kind::ListView);
    if (!list || row < 0 || row >= static_cast<int>(list->items.size())) return;
    MoveFocus(form, list);
    Object* item = list->items[static_cast<std::size_t>(row)];
    item->SetChecked(!item->checked, SourcePos{});
}

// Mouse events on the spinner always report X as 10. Focus moves first, so a focused list or
// button loses it before mouseDown runs.
void Driver::SpinnerMouseDown(int button, int y) {
    Object* s = FindControl(form, Kind::NumericUpDown);
    if (!s || !s->visible) return;
    MoveFocus(form, s);
    Raise(s, L"mouseDown", MouseArgs(button, 10, y));
}

// Unlike mouse down, a move does not take the focus.
void Driver::SpinnerMouseMove(int buttons, int y) {
    Object* s = FindControl(form, Kind::NumericUpDown);
    if (!s || !s->visible) return;
    Raise(s, L"mouseMove", MouseArgs(buttons, 10, y));
}

// Typing focuses the spinner and then goes through the Text property, so a number updates the
// value, clamped, and other text does not.
void Driver::TypeInSpinner(const std::wstring& text) {
    Object* s = FindControl(form, Kind::NumericUpDown);
    if (!s || !s->visible) return;
    MoveFocus(form, s);
    s->SetProp(N(L"Text"), NewValue<String>(text), SourcePos{});
}

// Clearing the focus raises Leave when the spinner had it.
void Driver::LeaveSpinner() { MoveFocus(form, nullptr); }

// Raises Closing, which handlers may cancel, and then FormClosed, as a script Close would.
void Driver::CloseForm() { CloseFormObject(form); }

}  // namespace toolkit

// Adds the toolkit's globals: dotNetObject, dotNetClass, dotNetMXSValue and the dotNet interface
// with addEventHandler and setLifeTimeControl.
void RegisterToolkitBuiltins() {
    using namespace toolkit;
    // Registers the open forms as roots, so a shown form is kept alive while no script variable
    // refers to it.
    add_root_provider(MarkOpenForms);
    DefineConstGlobal(L"dotNetObject", NewValue<Primitive>(L"dotNetObject", DotNetObjectFn));
    DefineConstGlobal(L"dotNetClass", NewValue<Primitive>(L"dotNetClass", DotNetClassFn));
    DefineConstGlobal(L"dotNetMXSValue", NewValue<Primitive>(L"dotNetMXSValue", DotNetMxsValueFn));
    auto* dotNet = NewValue<InterfaceValue>(L"dotNet");
    dotNet->methods.emplace_back(N(L"addEventHandler"),
                                 NewValue<Primitive>(L"addEventHandler", AddEventHandler));
    dotNet->methods.emplace_back(N(L"setLifeTimeControl"),
                                 NewValue<Primitive>(L"setLifeTimeControl", SetLifeTimeControl));
    DefineConstGlobal(L"dotNet", dotNet);
}
