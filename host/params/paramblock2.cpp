#include "host/params/paramblock2.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

// A description is static data of a plug-in: a malformed tagged list is a programming error
// of that plug-in, reported at load with the parameter it concerns.
[[noreturn]] static void DescError(const std::wstring& block, int index, const char* what) {
    std::fprintf(stderr, "parameter block \"%ls\": argument %d: %s\n", block.c_str(), index, what);
    std::abort();
}

namespace {

// Walks a description's arguments, checking each against the kind the grammar expects.
class ArgReader {
  public:
    ArgReader(const std::vector<PBArg>& a, const std::wstring& b) : args(a), block(b) {}

    bool AtEnd() const { return pos >= args.size(); }
    const PBArg::Value& Peek() const {
        if (AtEnd()) DescError(block, static_cast<int>(pos), "list ends early (missing p_end)");
        return args[pos].value;
    }
    long long Int() {
        const auto& v = Peek();
        if (auto* i = std::get_if<long long>(&v)) return ++pos, *i;
        DescError(block, static_cast<int>(pos), "integer expected");
    }
    double Number() {
        const auto& v = Peek();
        if (auto* d = std::get_if<double>(&v)) return ++pos, *d;
        if (auto* i = std::get_if<long long>(&v)) return ++pos, static_cast<double>(*i);
        DescError(block, static_cast<int>(pos), "number expected");
    }
    ParamTag Tag() {
        const auto& v = Peek();
        if (auto* t = std::get_if<ParamTag>(&v)) return ++pos, *t;
        DescError(block, static_cast<int>(pos), "tag expected");
    }
    bool PeekTag(ParamTag t) const {
        if (AtEnd()) return false;
        auto* p = std::get_if<ParamTag>(&args[pos].value);
        return p && *p == t;
    }
    const wchar_t* String() {
        const auto& v = Peek();
        if (auto* s = std::get_if<const wchar_t*>(&v)) return ++pos, *s;
        DescError(block, static_cast<int>(pos), "string expected");
    }
    ControlType2 Control() {
        const auto& v = Peek();
        if (auto* c = std::get_if<ControlType2>(&v)) return ++pos, *c;
        DescError(block, static_cast<int>(pos), "control type expected");
    }
    EditSpinnerType EditType() {
        const auto& v = Peek();
        if (auto* e = std::get_if<EditSpinnerType>(&v)) return ++pos, *e;
        DescError(block, static_cast<int>(pos), "edit type expected");
    }
    Matrix3 Matrix() {
        const auto& v = Peek();
        if (auto* m = std::get_if<Matrix3>(&v)) return ++pos, *m;
        DescError(block, static_cast<int>(pos), "matrix expected");
    }
    PBAccessor* Accessor() {
        const auto& v = Peek();
        if (auto* a = std::get_if<PBAccessor*>(&v)) return ++pos, *a;
        if (std::holds_alternative<std::nullptr_t>(v)) return ++pos, nullptr;
        DescError(block, static_cast<int>(pos), "accessor expected");
    }
    ParamMap2UserDlgProc* DlgProc() {
        const auto& v = Peek();
        if (auto* d = std::get_if<ParamMap2UserDlgProc*>(&v)) return ++pos, *d;
        if (std::holds_alternative<std::nullptr_t>(v)) return ++pos, nullptr;
        // A plain 0 stands for "no procedure" as well.
        if (auto* i = std::get_if<long long>(&v); i && *i == 0) return ++pos, nullptr;
        DescError(block, static_cast<int>(pos), "dialog procedure expected");
    }
    int Position() const { return static_cast<int>(pos); }
    [[noreturn]] void Fail(const char* what) const {
        DescError(block, static_cast<int>(pos), what);
    }

  private:
    const std::vector<PBArg>& args;
    const std::wstring& block;
    std::size_t pos = 0;
};

bool IsFloatType(int type) {
    switch (BaseType(type)) {
        case TYPE_FLOAT:
        case TYPE_ANGLE:
        case TYPE_PCNT_FRAC:
        case TYPE_WORLD:
            return true;
        default:
            return false;
    }
}

bool IsIntType(int type) {
    switch (BaseType(type)) {
        case TYPE_INT:
        case TYPE_BOOL:
        case TYPE_RADIOBTN_INDEX:
            return true;
        default:
            return false;
    }
}

// Reads one value in the parameter's stored type into def's default.
void ReadDefault(ArgReader& in, ParamDef& def) {
    if (IsFloatType(def.type)) {
        def.defFloat = static_cast<float>(in.Number());
    } else if (IsIntType(def.type)) {
        def.defInt = static_cast<int>(in.Int());
    } else if (BaseType(def.type) == TYPE_MATRIX3) {
        def.defMatrix = in.Matrix();
    } else {
        in.Fail("default of this parameter type is not supported");
    }
}

void ReadUI(ArgReader& in, ParamDef& def, bool multiMap) {
    ParamUIDef& ui = def.ui;
    ui.present = true;
    if (multiMap) ui.mapId = static_cast<MapID>(in.Int());
    ui.control = in.Control();
    switch (ui.control) {
        case TYPE_SPINNER:
            ui.editType = in.EditType();
            ui.ctrlIds.push_back(static_cast<int>(in.Int()));
            ui.ctrlIds.push_back(static_cast<int>(in.Int()));
            ui.scale = static_cast<float>(in.Number());
            break;
        case TYPE_SINGLECHEKBOX:
        case TYPE_CHECKBUTTON:
        case TYPE_MAPBUTTON:
        case TYPE_COLORSWATCH:
        case TYPE_EDITBOX:
            ui.ctrlIds.push_back(static_cast<int>(in.Int()));
            break;
        case TYPE_INT_COMBOBOX: {
            ui.ctrlIds.push_back(static_cast<int>(in.Int()));
            long long n = in.Int();
            for (long long k = 0; k < n; ++k) ui.itemStrings.push_back(static_cast<int>(in.Int()));
            break;
        }
        case TYPE_RADIO: {
            long long n = in.Int();
            for (long long k = 0; k < n; ++k) ui.ctrlIds.push_back(static_cast<int>(in.Int()));
            break;
        }
    }
}

}  // namespace

void ParamBlockDesc2::Parse(const std::vector<PBArg>& args) {
    ArgReader in(args, intName);
    if (flags & P_AUTO_CONSTRUCT) refNo = static_cast<int>(in.Int());
    if (flags & P_AUTO_UI) {
        long long count = (flags & P_MULTIMAP) ? in.Int() : 1;
        for (long long k = 0; k < count; ++k) {
            ParamMapDef map;
            if (flags & P_MULTIMAP) map.id = static_cast<MapID>(in.Int());
            map.dialogTemplate = static_cast<int>(in.Int());
            map.title = static_cast<StringResID>(in.Int());
            map.testFlags = static_cast<int>(in.Int());
            map.rolloutFlags = static_cast<int>(in.Int());
            map.dlgProc = in.DlgProc();
            maps.push_back(map);
        }
    }
    // Parameters until the closing p_end.
    while (!in.PeekTag(p_end)) {
        ParamDef def;
        def.id = static_cast<ParamID>(in.Int());
        def.intName = in.String();
        def.type = static_cast<int>(in.Int());
        def.flags = static_cast<int>(in.Int());
        def.localName = static_cast<StringResID>(in.Int());
        if (BaseType(def.type) == TYPE_MATRIX3) def.defMatrix = Matrix3();
        for (;;) {
            ParamTag tag = in.Tag();
            if (tag == p_end) break;
            switch (tag) {
                case p_default:
                case p_ms_default:
                    ReadDefault(in, def);
                    break;
                case p_range:
                    def.hasRange = true;
                    def.rangeLow = in.Number();
                    def.rangeHigh = in.Number();
                    break;
                case p_ui:
                    ReadUI(in, def, (flags & P_MULTIMAP) != 0);
                    break;
                case p_uix:
                    def.ui.extraMaps.push_back(static_cast<MapID>(in.Int()));
                    break;
                case p_vals:
                    if (def.ui.control != TYPE_INT_COMBOBOX) in.Fail("p_vals without a combo box");
                    for (std::size_t k = 0; k < def.ui.itemStrings.size(); ++k) {
                        def.ui.itemValues.push_back(static_cast<int>(in.Int()));
                    }
                    break;
                case p_accessor:
                    def.accessor = in.Accessor();
                    break;
                case p_tooltip:
                case p_enabled:
                case p_refno:
                case p_subtexno:
                    in.Int();
                    break;
                case p_end:
                    break;
            }
        }
        if (GetParamDef(def.id)) in.Fail("duplicate parameter id");
        paramdefs.push_back(std::move(def));
    }
    in.Tag();  // the closing p_end
    if (!in.AtEnd()) in.Fail("arguments after the closing p_end");
    if (cd) cd->AddParamBlockDesc(this);
}

ParamBlockDesc2::~ParamBlockDesc2() {
    if (cd) cd->RemoveParamBlockDesc(this);
}

int ParamBlockDesc2::IDtoIndex(ParamID id) const {
    for (std::size_t i = 0; i < paramdefs.size(); ++i) {
        if (paramdefs[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

const ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) const {
    int i = IDtoIndex(id);
    return i < 0 ? nullptr : &paramdefs[static_cast<std::size_t>(i)];
}

const ParamMapDef* ParamBlockDesc2::GetMapDef(MapID id) const {
    for (const auto& m : maps) {
        if (m.id == id) return &m;
    }
    return nullptr;
}

void ParamBlockDesc2::SetUserDlgProc(MapID id, ParamMap2UserDlgProc* proc) {
    for (auto& m : maps) {
        if (m.id == id) m.dlgProc = proc;
    }
}

void ParamBlockDesc2::InvalidateUI(ParamID id, int tab) {
    (void)id, (void)tab;  // no rollout here keeps a copy of a value
}

// ---------------------------------------------------------------------------------------------
// IParamBlock2

IParamBlock2::IParamBlock2(ParamBlockDesc2* d, ReferenceMaker* o) : desc(d), owner(o) {
    values.resize(desc->paramdefs.size());
    for (std::size_t i = 0; i < desc->paramdefs.size(); ++i) {
        const ParamDef& def = desc->paramdefs[i];
        Slot s;
        s.f = def.defFloat;
        s.i = def.defInt;
        s.m = def.defMatrix;
        // A table starts empty; a single value holds its default.
        if (!IsTabType(def.type)) values[i].push_back(s);
    }
}

IParamBlock2::~IParamBlock2() {
    for (IParamMap2* m : openMaps) delete m;
}

ReferenceMaker* IParamBlock2::GetOwner() const {
    if (owner) return owner;
    return Dependents().empty() ? nullptr : Dependents().front();
}

IParamBlock2::Slot* IParamBlock2::Find(ParamID id, int tab, const ParamDef** def) {
    int index = desc->IDtoIndex(id);
    if (index < 0) return nullptr;
    auto& entries = values[static_cast<std::size_t>(index)];
    if (tab < 0 || static_cast<std::size_t>(tab) >= entries.size()) return nullptr;
    if (def) *def = &desc->paramdefs[static_cast<std::size_t>(index)];
    return &entries[static_cast<std::size_t>(tab)];
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    float v = 0.0f;
    GetValue(id, t, v, valid, tab);
    return v;
}

int IParamBlock2::GetInt(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    int v = 0;
    GetValue(id, t, v, valid, tab);
    return v;
}

Matrix3 IParamBlock2::GetMatrix3(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    Matrix3 v;
    GetValue(id, t, v, valid, tab);
    return v;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tab) {
    (void)t, (void)valid;  // values are constant over time: valid stays as it is
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s) return FALSE;
    v = IsIntType(def->type) ? static_cast<float>(s->i) : s->f;
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tab) {
    (void)t, (void)valid;
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s) return FALSE;
    v = IsFloatType(def->type) ? static_cast<int>(s->f) : s->i;
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tab) {
    (void)t, (void)valid;
    Slot* s = Find(id, tab);
    if (!s) return FALSE;
    v = s->m;
    return TRUE;
}

void IParamBlock2::Changed(ParamID id) {
    ParamID outer = lastNotifyID;
    lastNotifyID = id;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    lastNotifyID = outer;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, float v, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s) return FALSE;
    if (IsIntType(def->type)) return SetValue(id, t, static_cast<int>(v), tab);
    PB2Value pv;
    pv.f = v;
    if (def->accessor) def->accessor->Set(pv, GetOwner(), id, tab, t);
    s->f = pv.f;
    Changed(id);
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, int v, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s) return FALSE;
    if (IsFloatType(def->type)) return SetValue(id, t, static_cast<float>(v), tab);
    PB2Value pv;
    pv.i = v;
    if (def->accessor) def->accessor->Set(pv, GetOwner(), id, tab, t);
    s->i = pv.i;
    Changed(id);
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Matrix3& v, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s || BaseType(def->type) != TYPE_MATRIX3) return FALSE;
    Matrix3 m = v;
    PB2Value pv;
    pv.m = &m;
    if (def->accessor) def->accessor->Set(pv, GetOwner(), id, tab, t);
    s->m = m;
    Changed(id);
    return TRUE;
}

void IParamBlock2::DefineParamAlias(const wchar_t* alias, ParamID id, int tab) {
    (void)tab;
    if (!alias || desc->IDtoIndex(id) < 0) return;
    for (auto& a : aliases) {
        if (a.first == alias) {
            a.second = id;
            return;
        }
    }
    aliases.emplace_back(alias, id);
}

ParamID IParamBlock2::FindParam(const wchar_t* name) const {
    if (!name || !*name) return -1;
    // Script names are case-insensitive.
    auto same = [](const std::wstring& a, const wchar_t* b) {
        std::size_t n = a.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!b[i] || std::towlower(a[i]) != std::towlower(b[i])) return false;
        }
        return b[n] == 0;
    };
    for (const auto& def : desc->paramdefs) {
        if (!def.intName.empty() && same(def.intName, name)) return def.id;
    }
    for (const auto& a : aliases) {
        if (same(a.first, name)) return a.second;
    }
    return -1;
}

IParamMap2* IParamBlock2::GetMap(MapID id) const {
    for (IParamMap2* m : openMaps) {
        if (m->GetMapID() == id) return m;
    }
    return nullptr;
}

ReferenceTarget* IParamBlock2::Clone(RemapDir& remap) {
    (void)remap;
    auto* copy = new IParamBlock2(desc, nullptr);
    copy->values = values;
    copy->aliases = aliases;
    return copy;
}

// ---------------------------------------------------------------------------------------------
// IParamMap2

void IParamMap2::SetRange(ParamID id, float low, float high, int tab) {
    (void)tab;
    for (auto& r : ranges) {
        if (r.first == id) {
            r.second = {low, high};
            return;
        }
    }
    ranges.push_back({id, {low, high}});
}

bool IParamMap2::GetRange(ParamID id, float& low, float& high) const {
    for (const auto& r : ranges) {
        if (r.first == id) {
            low = r.second.first;
            high = r.second.second;
            return true;
        }
    }
    return false;
}
