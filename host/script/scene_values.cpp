// The script side of scene objects: one wrapper per object, whose properties are the object's
// parameters (tables as live arrays) and published properties, and the BitmapTex class.
//
// A wrapper does not hold its object: the object's lifetime stays with the reference system.
// When the object is deleted the wrapper forgets it, and using it is a script error.
#include <map>

#include "host/params/paramblock2.h"
#include "host/scene/bitmap_texture.h"
#include "host/scene/core_interface.h"
#include "host/scene/function_publishing.h"
#include "host/script/maxscript.h"
#include "host/script/script_runtime.h"
#include "host/script/script_values.h"

namespace {

class MAXWrapper;
// The wrapper of each object that has one.
std::map<ReferenceTarget*, MAXWrapper*>& Wrappers() {
    // The map is allocated once and never destroyed, so wrapper destructors that erase from it
    // still find it however late they run.
    static auto* wrappers = new std::map<ReferenceTarget*, MAXWrapper*>;
    return *wrappers;
}

TimeValue Now() {
    Interface* ip = GetCOREInterface();
    // Without a core interface every parameter read and write happens at time 0.
    return ip ? ip->GetTime() : 0;
}

std::wstring ClassNameOf(ReferenceTarget* obj) {
    WStr s;
    obj->GetClassName(s, false);
    return s.str();
}

// Scripts see each scene object through one of these, found through Wrappers(). obj becomes null
// once the object is deleted, and the wrapper then only prints as deleted.
class MAXWrapper : public Value {
  public:
    explicit MAXWrapper(ReferenceTarget* o) : Value(TAG_WRAPPER), obj(o) {}
    ~MAXWrapper() override {
        // After deletion ForgetDeletedTarget has already removed the map entry and cleared obj, so
        // there is nothing to erase or delete.
        if (!obj) return;
        Wrappers().erase(obj);
        // A texture a script made and nothing took up would otherwise be lost for good.
        if (createdByScript && obj->Dependents().empty()) obj->DeleteThis();
    }
    std::wstring TypeName() const override { return L"MAXWrapper"; }
    std::wstring ToString() const override {
        if (!obj) return L"<Deleted scene object>";
        return L"<" + ClassNameOf(obj) + L">";
    }
    ReferenceTarget* Target(SourcePos at) const {
        // Every property read, write and method call passes through here, so using a wrapper after
        // its object is deleted is a runtime error at the script position.
        if (!obj) ThrowRuntimeError(at, L"Attempt to access deleted scene object");
        return obj;
    }
    Value* GetProp(Name* prop, SourcePos at) override;
    void SetProp(Name* prop, Value* v, SourcePos at) override;
    Value* CallMethod(Name* method, const std::vector<Value*>& args,
                      const std::vector<std::pair<Name*, Value*>>& keys, SourcePos at) override;

    ReferenceTarget* obj;
    // Set only when the BitmapTex class value creates the object.
    bool createdByScript = false;
};

Value* WrapTarget(ReferenceTarget* t) { return t ? MAXClass::make_wrapper_for(t) : undefined; }

ReferenceTarget* UnwrapTarget(Value* v, SourcePos at) {
    // undefined unwraps to null, which clears a texture slot. A non-wrapper is an error, and so is
    // a wrapper whose object is gone.
    if (v == undefined) return nullptr;
    if (!v->is_kind(TAG_WRAPPER)) {
        ThrowRuntimeError(at, L"Unable to convert: " + v->ToString() + L" to type: TextureMap");
    }
    return static_cast<MAXWrapper*>(v)->Target(at);
}

// The block and parameter a script name reaches on obj, if any.
bool FindParameter(ReferenceTarget* obj, Name* name, IParamBlock2*& block, ParamID& id) {
    // The first block that knows the name wins; missing blocks are skipped.
    for (int i = 0; i < obj->NumParamBlocks(); ++i) {
        IParamBlock2* pb = obj->GetParamBlock(i);
        if (!pb) continue;
        ParamID found = pb->FindParam(name->text.c_str());
        if (found >= 0) {
            block = pb;
            id = found;
            return true;
        }
    }
    return false;
}

Value* ReadEntry(IParamBlock2* pb, ParamID id, int tab, SourcePos at) {
    const ParamDef* def = pb->GetDesc()->GetParamDef(id);
    // BaseType drops the table flag, so the same switch serves a plain parameter (tab 0) and each
    // entry of a table. Booleans are stored as integers and read back as true for any nonzero
    // value.
    switch (BaseType(def->type)) {
        case TYPE_TEXMAP:
            return WrapTarget(pb->GetTexmap(id, Now(), tab));
        case TYPE_BOOL:
            return bool_result(pb->GetInt(id, Now(), tab) != 0);
        case TYPE_INT:
        case TYPE_RADIOBTN_INDEX:
            return Integer::intern(pb->GetInt(id, Now(), tab));
        case TYPE_FLOAT:
        case TYPE_ANGLE:
        case TYPE_PCNT_FRAC:
        case TYPE_WORLD:
            return NewValue<Float>(pb->GetFloat(id, Now(), tab));
        default:
            ThrowRuntimeError(at, L"Parameter type not supported by scripts: " + def->intName);
    }
}

void WriteEntry(IParamBlock2* pb, ParamID id, int tab, Value* v, SourcePos at) {
    const ParamDef* def = pb->GetDesc()->GetParamDef(id);
    switch (BaseType(def->type)) {
        case TYPE_TEXMAP: {
            ReferenceTarget* t = UnwrapTarget(v, at);
            Texmap* m = dynamic_cast<Texmap*>(t);
            // undefined passes as a null map, but a wrapped object that is not a Texmap is
            // rejected.
            if (t && !m)
                ThrowRuntimeError(at,
                                  L"Unable to convert: " + v->ToString() + L" to type: TextureMap");
            pb->SetValue(id, Now(), m, tab);
            return;
        }
        case TYPE_BOOL:
            // Booleans store 1 or 0; other values go through ToInt and any nonzero result stores
            // 1, so 5 stores 1.
            if (v->is_kind(TAG_BOOLEAN)) {
                pb->SetValue(id, Now(), static_cast<Boolean*>(v)->value ? 1 : 0, tab);
            } else {
                pb->SetValue(id, Now(), ToInt(v, at) != 0 ? 1 : 0, tab);
            }
            return;
        case TYPE_INT:
        case TYPE_RADIOBTN_INDEX:
            pb->SetValue(id, Now(), ToInt(v, at), tab);
            return;
        case TYPE_FLOAT:
        case TYPE_ANGLE:
        case TYPE_PCNT_FRAC:
        case TYPE_WORLD:
            pb->SetValue(id, Now(), ToFloat(v, at), tab);
            return;
        default:
            ThrowRuntimeError(at, L"Parameter type not supported by scripts: " + def->intName);
    }
}

// A table parameter as a live array: reading, writing, appending and deleting go straight to
// the block.
class ParamArray : public Value {
  public:
    // The block is filled in by MAXWrapper::GetProp right after construction; until then ItemCount
    // reports 0.
    ParamArray(MAXWrapper* o, ParamID i) : Value(TAG_PARAM_ARRAY), owner(o), id(i) {}
    // Marking the owner keeps the wrapper, and with it the link to the object, alive as long as
    // the array is reachable.
    void gc_trace() override { gc_mark(owner); }
    std::wstring TypeName() const override { return L"ArrayParameter"; }
    std::wstring ToString() const override { return L"#<ArrayParameter>"; }
    // The block, as long as the object still has it.
    IParamBlock2* Block(SourcePos at) const {
        // The block is checked against the object's current blocks on every access, so an array
        // that outlives its block raises an error instead of reaching it.
        ReferenceTarget* obj = owner->Target(at);
        for (int i = 0; i < obj->NumParamBlocks(); ++i) {
            if (obj->GetParamBlock(i) == block) return block;
        }
        ThrowRuntimeError(at, L"Attempt to access deleted parameter block");
    }
    // Errors raised here carry an empty source position, as no script position is at hand.
    int ItemCount() override { return block ? Block(SourcePos{})->Count(id) : 0; }
    Value* GetProp(Name* prop, SourcePos at) override {
        if (prop == Name::intern(L"count")) return Integer::intern(Block(at)->Count(id));
        return Value::GetProp(prop, at);
    }
    int CheckedIndex(Value* index, SourcePos at, int count) {
        // Script indices are 1-based. With a count of 3, index 3 gives entry 2, while 0 and 4 are
        // errors: unlike script arrays, a live table never grows on write.
        int i = ToInt(index, at);
        if (i < 1 || i > count) {
            ThrowRuntimeError(at, L"Array index out of bounds: " + std::to_wstring(i));
        }
        return i - 1;
    }
    Value* GetIndex(Value* index, SourcePos at) override {
        IParamBlock2* pb = Block(at);
        return ReadEntry(pb, id, CheckedIndex(index, at, pb->Count(id)), at);
    }
    void SetIndex(Value* index, Value* v, SourcePos at) override {
        IParamBlock2* pb = Block(at);
        WriteEntry(pb, id, CheckedIndex(index, at, pb->Count(id)), v, at);
    }
    // The table grows by the value in one step, so that whoever hears of the new length
    // finds the value in place.
    void AppendItem(Value* v, SourcePos at) override {
        IParamBlock2* pb = Block(at);
        const ParamType2 type = BaseType(pb->GetDesc()->GetParamDef(id)->type);
        // Only texture, boolean and integer tables take appended values; any other type, float
        // kinds included, raises an error.
        if (type == TYPE_TEXMAP) {
            ReferenceTarget* t = UnwrapTarget(v, at);
            Texmap* m = dynamic_cast<Texmap*>(t);
            if (t && !m)
                ThrowRuntimeError(at,
                                  L"Unable to convert: " + v->ToString() + L" to type: TextureMap");
            pb->Append(id, 1, &m);
        } else if (type == TYPE_BOOL) {
            int b = v->is_kind(TAG_BOOLEAN) ? (static_cast<Boolean*>(v)->value ? 1 : 0)
                                            : (ToInt(v, at) != 0 ? 1 : 0);
            pb->Append(id, 1, &b);
        } else if (type == TYPE_INT) {
            int i = ToInt(v, at);
            pb->Append(id, 1, &i);
        } else {
            ThrowRuntimeError(at, L"No \"append\" function for this parameter");
        }
    }
    void DeleteItem(int index, SourcePos at) override {
        IParamBlock2* pb = Block(at);
        if (index < 1 || index > pb->Count(id)) {
            ThrowRuntimeError(at, L"Array index out of bounds: " + std::to_wstring(index));
        }
        // The 1-based index is shifted to the block's 0-based entry.
        pb->Delete(id, index - 1, 1);
    }

    MAXWrapper* owner;
    ParamID id;
    IParamBlock2* block = nullptr;
};

// Sets a whole table from an array (or a live table): the table takes its length and values.
void AssignTable(IParamBlock2* pb, ParamID id, Value* v, SourcePos at) {
    std::vector<Value*> items;
    // A negative ItemCount marks a value that is not an array. Every item is read before the table
    // is resized, so the source may be this same live table.
    int n = v->ItemCount();
    if (n < 0) ThrowRuntimeError(at, L"Unable to convert: " + v->ToString() + L" to type: Array");
    for (int i = 1; i <= n; ++i) items.push_back(v->GetIndex(Integer::intern(i), at));
    pb->SetCount(id, static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i)
        WriteEntry(pb, id, static_cast<int>(i), items[i], at);
}

// The published property of name on obj, with the interface that answers it.
FPInterface* FindPublished(ReferenceTarget* obj, Name* name, const FPPropDef*& prop) {
    Class_ID cid = obj->ClassID();
    // The interfaces are looked up by superclass and both class ID parts. The first one that
    // declares the property and that the object actually answers is used.
    for (FPInterfaceDesc* d : InterfacesOfClass(obj->SuperClassID(), cid.PartA(), cid.PartB())) {
        if (const FPPropDef* p = d->FindProperty(name->text.c_str())) {
            if (auto* fpi = dynamic_cast<FPInterface*>(obj->GetInterface(d->ID))) {
                prop = p;
                return fpi;
            }
        }
    }
    return nullptr;
}

// Lookup order: a BitmapTex's filename, then block parameters, then published properties, then the
// base Value. Each read of a table parameter makes a fresh live array.
Value* MAXWrapper::GetProp(Name* prop, SourcePos at) {
    ReferenceTarget* o = Target(at);
    if (auto* bm = dynamic_cast<BitmapTex*>(o)) {
        if (prop == Name::intern(L"filename")) return NewValue<String>(bm->GetMapName().str());
    }
    IParamBlock2* pb = nullptr;
    ParamID id = -1;
    if (FindParameter(o, prop, pb, id)) {
        if (IsTabType(pb->GetDesc()->GetParamDef(id)->type)) {
            auto* a = NewValue<ParamArray>(this, id);
            a->block = pb;
            return a;
        }
        return ReadEntry(pb, id, 0, at);
    }
    const FPPropDef* p = nullptr;
    if (FPInterface* fpi = FindPublished(o, prop, p)) {
        FPValue result;
        if (fpi->Invoke(p->getter, Now(), result, nullptr) != FPS_OK) {
            ThrowRuntimeError(at, L"Unable to get property: " + prop->text);
        }
        // Only a result holding a non-null script value is returned; anything else reads as
        // undefined.
        return result.type == TYPE_VALUE && result.v ? result.v : undefined;
    }
    return Value::GetProp(prop, at);
}

void MAXWrapper::SetProp(Name* prop, Value* v, SourcePos at) {
    ReferenceTarget* o = Target(at);
    if (auto* bm = dynamic_cast<BitmapTex*>(o)) {
        if (prop == Name::intern(L"filename")) {
            bm->SetMapName(ToText(v, at).c_str());
            return;
        }
    }
    IParamBlock2* pb = nullptr;
    ParamID id = -1;
    if (FindParameter(o, prop, pb, id)) {
        if (IsTabType(pb->GetDesc()->GetParamDef(id)->type)) {
            // Assigning to a table replaces its whole length and contents.
            AssignTable(pb, id, v, at);
        } else {
            WriteEntry(pb, id, 0, v, at);
        }
        return;
    }
    const FPPropDef* p = nullptr;
    if (FPInterface* fpi = FindPublished(o, prop, p)) {
        // The host's property assignment passes the one value.
        FPParams params;
        // The setter receives exactly one parameter, the assigned script value, as it is.
        params.params.Append(FPValue(TYPE_VALUE, v));
        FPValue result;
        if (fpi->Invoke(p->setter, Now(), result, &params) != FPS_OK) {
            ThrowRuntimeError(at, L"Unable to set property: " + prop->text);
        }
        return;
    }
    Value::SetProp(prop, v, at);
}

Value* MAXWrapper::CallMethod(Name* method, const std::vector<Value*>& args,
                              const std::vector<std::pair<Name*, Value*>>& keys, SourcePos at) {
    ReferenceTarget* o = Target(at);
    if (auto* bm = dynamic_cast<BitmapTex*>(o)) {
        // Only a reload with no arguments is handled here; any other call goes to the base Value.
        if (method == Name::intern(L"reload") && args.empty() && keys.empty()) {
            // A file that cannot be read leaves the texture black, as the host's does.
            std::string error;
            bm->Reload(error);
            // A failed read is not raised as a script error; the error text is left unused.
            return ok;
        }
    }
    return Value::CallMethod(method, args, keys, at);
}

// BitmapTex [filename:f]: a new Bitmap texture.
class SceneClass : public Value {
  public:
    SceneClass() : Value(TAG_CLASS) {}
    std::wstring TypeName() const override { return L"textureMap"; }
    std::wstring ToString() const override { return L"Bitmaptexture"; }
    Value* Apply(const std::vector<Value*>& args, const std::vector<std::pair<Name*, Value*>>& keys,
                 SourcePos at) override {
        // The wrapper is flagged as script-made before the keywords are applied, then each keyword
        // is set as a property in order. BitmapTex filename:f thus sets the map name through
        // SetProp.
        if (!args.empty()) ThrowRuntimeError(at, L"BitmapTex takes keyword arguments only");
        BitmapTex* t = NewBitmapTex();
        auto* w = static_cast<MAXWrapper*>(MAXClass::make_wrapper_for(t));
        w->createdByScript = true;
        for (const auto& [k, v] : keys) w->SetProp(k, v, at);
        return w;
    }
};

void ForgetDeletedTarget(ReferenceTarget* t) {
    auto& all = Wrappers();
    auto it = all.find(t);
    if (it == all.end()) return;
    // Clearing obj makes the wrapper report deletion; erasing the entry means a later object at
    // the same address gets a new wrapper.
    it->second->obj = nullptr;
    all.erase(it);
}

}  // namespace

Value* MAXClass::make_wrapper_for(ReferenceTarget* obj) {
    if (!obj) return undefined;
    // The deletion observer is installed before any wrapper can exist.
    SetTargetDeletedObserver(ForgetDeletedTarget);
    auto& all = Wrappers();
    auto it = all.find(obj);
    // Returning the existing wrapper gives the same script value for the same object every time.
    if (it != all.end()) return it->second;
    auto* w = NewValue<MAXWrapper>(obj);
    all.emplace(obj, w);
    return w;
}

void RegisterSceneBuiltins() {
    SetTargetDeletedObserver(ForgetDeletedTarget);
    Value* bitmapTex = NewValue<SceneClass>();
    // Both names are bound as constants to one class value, so scripts cannot reassign them.
    DefineConstGlobal(L"BitmapTex", bitmapTex);
    DefineConstGlobal(L"Bitmaptexture", bitmapTex);
}
