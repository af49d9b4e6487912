/*
 * Turns a plug-in's tagged argument list into a parameter-block description, then stores, samples
 * and changes parameter values in blocks built from that description. ParamBlockDesc2::Parse runs
 * the list through ArgReader and fills in the map and parameter definitions, aborting on the first
 * malformed argument. An IParamBlock2 keeps one vector of Slots per definition, in declaration
 * order. Getters sample a slot's keys with SampleLinear or SampleStep. Setters run the accessor,
 * store the value or key it through SetKeyed, then notify dependents with the changed id held in
 * lastNotifyID. Texture entries double as the block's references, numbered by RefIndex and found
 * again by FindRef.
 */
#include "host/params/paramblock2.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

#include "host/params/animate.h"
#include "host/scene/texmap.h"

// A description is static data of a plug-in: a malformed tagged list is a programming error
// of that plug-in, reported at load with the parameter it concerns.
[[noreturn]] static void DescError(const std::wstring& block, int index, const char* what) {
    // Prints the block's internal name, the argument's position in the list and the complaint,
    // then aborts. It never returns, so the readers below need no return after calling it.
    std::fprintf(stderr, "parameter block \"%ls\": argument %d: %s\n", block.c_str(), index, what);
    std::abort();
}

namespace {

// Walks a description's arguments, checking each against the kind the grammar expects.
class ArgReader {
  public:
    // Keeps references to the list and the name rather than copies, so the reader must not outlive
    // either; Parse builds it on its own stack for that reason.
    ArgReader(const std::vector<PBArg>& a, const std::wstring& b) : args(a), block(b) {}

    // The position only moves forward, and only when an argument matches the kind asked for.
    bool AtEnd() const { return pos >= args.size(); }
    const PBArg::Value& Peek() const {
        // A list that runs out mid-grammar is reported at the position just past its last
        // argument.
        if (AtEnd()) DescError(block, static_cast<int>(pos), "list ends early (missing p_end)");
        return args[pos].value;
    }
    long long Int() {
        const auto& v = Peek();
        // The comma expression advances past the argument and then yields its value.
        if (auto* i = std::get_if<long long>(&v)) return ++pos, *i;
        DescError(block, static_cast<int>(pos), "integer expected");
    }
    double Number() {
        const auto& v = Peek();
        if (auto* d = std::get_if<double>(&v)) return ++pos, *d;
        // An integer is accepted where a number is expected, so a default written as 5 for a float
        // parameter reads as 5.0.
        if (auto* i = std::get_if<long long>(&v)) return ++pos, static_cast<double>(*i);
        DescError(block, static_cast<int>(pos), "number expected");
    }
    ParamTag Tag() {
        const auto& v = Peek();
        if (auto* t = std::get_if<ParamTag>(&v)) return ++pos, *t;
        DescError(block, static_cast<int>(pos), "tag expected");
    }
    // Unlike the readers, this never aborts: at the end, or on a non-tag, it answers false and
    // consumes nothing.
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
    const Color* ColorPtr() {
        const auto& v = Peek();
        // A null colour pointer is rejected as well, because ReadDefault dereferences the result.
        if (auto* c = std::get_if<const Color*>(&v); c && *c) return ++pos, *c;
        DescError(block, static_cast<int>(pos), "pointer to a colour expected");
    }
    PBAccessor* Accessor() {
        const auto& v = Peek();
        if (auto* a = std::get_if<PBAccessor*>(&v)) return ++pos, *a;
        // A null accessor is allowed and reads as nullptr.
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
    // Gives Parse the reader's position, counted in arguments from the start of the list.
    int Position() const { return static_cast<int>(pos); }
    // Reports at the current position, which is the argument after the last one consumed.
    [[noreturn]] void Fail(const char* what) const {
        DescError(block, static_cast<int>(pos), what);
    }

  private:
    const std::vector<PBArg>& args;
    const std::wstring& block;
    std::size_t pos = 0;
};

// This and the three helpers below classify by BaseType(type), and the four sets they accept do
// not overlap. The SetValue overloads rely on that disjointness when they delegate between float
// and integer.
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

// TYPE_POINT3 counts as a colour here, so a point parameter takes its default from a Color pointer
// and is read and stored as a Color.
bool IsColorType(int type) {
    switch (BaseType(type)) {
        case TYPE_RGBA:
        case TYPE_FRGBA:
        case TYPE_POINT3:
            return true;
        default:
            return false;
    }
}

bool IsTexmapType(int type) { return BaseType(type) == TYPE_TEXMAP; }

// Reads one value in the parameter's stored type into def's default.
void ReadDefault(ArgReader& in, ParamDef& def) {
    // The double that was read is narrowed to float, and the integer read below is cast to int. A
    // later p_default overwrites an earlier one.
    if (IsFloatType(def.type)) {
        def.defFloat = static_cast<float>(in.Number());
    } else if (IsIntType(def.type)) {
        def.defInt = static_cast<int>(in.Int());
    } else if (BaseType(def.type) == TYPE_MATRIX3) {
        def.defMatrix = in.Matrix();
    } else if (IsColorType(def.type)) {
        def.defColor = *in.ColorPtr();
    } else {
        // Texture parameters and any type not listed above cannot carry a default.
        in.Fail("default of this parameter type is not supported");
    }
}

// The UI grammar depends on the control type. A spinner takes an edit type, the edit and spinner
// control ids and a scale. The single-control types take one id. A combo box takes its id, a count
// and that many string ids. Radio buttons take a count and that many control ids. A control type
// not listed reads no further arguments.
void ReadUI(ArgReader& in, ParamDef& def, bool multiMap) {
    ParamUIDef& ui = def.ui;
    ui.present = true;
    // In a multi-map block the map id comes before the control type.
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
            // A count of zero or less reads no item strings.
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
    // Parse reads arguments in a fixed order: first the reference number if the flags ask for one,
    // then the maps, then the parameters. Which arguments appear depends entirely on the block
    // flags.
    if (flags & P_AUTO_CONSTRUCT) refNo = static_cast<int>(in.Int());
    if (flags & P_AUTO_UI) {
        // Without P_MULTIMAP exactly one map is read, and its id stays at the ParamMapDef default
        // of 0.
        long long count = (flags & P_MULTIMAP) ? in.Int() : 1;
        for (long long k = 0; k < count; ++k) {
            ParamMapDef map;
            if (flags & P_MULTIMAP) map.id = static_cast<MapID>(in.Int());
            map.dialogTemplate = static_cast<int>(in.Int());
            map.title = static_cast<StringResID>(in.Int());
            map.testFlags = static_cast<int>(in.Int());
            map.rolloutFlags = static_cast<int>(in.Int());
            // The procedure may be a pointer, nullptr or a literal 0.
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
        // Only table types carry an initial length between the type and the flags.
        if (IsTabType(def.type)) def.initialCount = static_cast<int>(in.Int());
        def.flags = static_cast<int>(in.Int());
        def.localName = static_cast<StringResID>(in.Int());
        if (BaseType(def.type) == TYPE_MATRIX3) def.defMatrix = Matrix3();
        for (;;) {
            // A non-tag argument here aborts, so every tag must consume exactly the arguments it
            // owns.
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
                // The number of values comes from the UI already read, so p_vals must follow the
                // p_ui of the same parameter. For example, three radio button ids make p_vals read
                // three integers.
                case p_vals: {
                    // One value per combo box item or per radio button.
                    std::size_t n = 0;
                    if (def.ui.control == TYPE_INT_COMBOBOX) {
                        n = def.ui.itemStrings.size();
                    } else if (def.ui.control == TYPE_RADIO) {
                        n = def.ui.ctrlIds.size();
                    } else {
                        // Without a preceding p_ui the control stays TYPE_SPINNER, so the
                        // parameter fails here.
                        in.Fail("p_vals without a combo box or radio buttons");
                    }
                    for (std::size_t k = 0; k < n; ++k) {
                        def.ui.itemValues.push_back(static_cast<int>(in.Int()));
                    }
                    break;
                }
                case p_accessor:
                    def.accessor = in.Accessor();
                    break;
                case p_tooltip:
                case p_enabled:
                case p_refno:
                case p_subtexno:
                    // Each of these tags takes one integer, which is read and discarded;
                    // def.tooltip stays 0.
                    in.Int();
                    break;
                case p_end:
                    break;
            }
        }
        // The new def is not yet in paramdefs, so this finds only earlier parameters with the same
        // id. The failure is reported at the position after the parameter's p_end. This check
        // keeps IDtoIndex's first match unique.
        if (GetParamDef(def.id)) in.Fail("duplicate parameter id");
        paramdefs.push_back(std::move(def));
    }
    in.Tag();  // the closing p_end
    // Anything after the final p_end is rejected, so a stray extra argument cannot pass silently.
    if (!in.AtEnd()) in.Fail("arguments after the closing p_end");
    // Registration happens only after a complete parse, and the destructor undoes it; a null class
    // descriptor skips both.
    if (cd) cd->AddParamBlockDesc(this);
}

ParamBlockDesc2::~ParamBlockDesc2() {
    if (cd) cd->RemoveParamBlockDesc(this);
}

// A linear search in declaration order; this index also selects the block's values vector.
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

// Every map with that id gets the procedure, and an unknown id changes nothing.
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
    // The outer vector's length and order always match desc->paramdefs, and Find, RefIndex and
    // FindRef all index the two in parallel.
    values.resize(desc->paramdefs.size());
    for (std::size_t i = 0; i < desc->paramdefs.size(); ++i) {
        const ParamDef& def = desc->paramdefs[i];
        // A table starts with its initial length of defaults; a single value holds its default.
        std::size_t n =
            IsTabType(def.type) ? static_cast<std::size_t>(std::max(0, def.initialCount)) : 1u;
        // Each entry is a separate copy of the default slot: no keys and no texture.
        values[i].assign(n, DefaultSlot(def));
    }
}

IParamBlock2::~IParamBlock2() {
    // The textures are released before the open maps are deleted, and the maps are owned by the
    // block.
    DeleteAllRefs();
    for (IParamMap2* m : openMaps) delete m;
}

// Every default member is copied whatever the type, and the getters pick the member that fits. The
// reference stays null and the key lists stay empty.
IParamBlock2::Slot IParamBlock2::DefaultSlot(const ParamDef& def) {
    Slot s;
    s.f = def.defFloat;
    s.i = def.defInt;
    s.m = def.defMatrix;
    s.c = def.defColor;
    return s;
}

ReferenceMaker* IParamBlock2::GetOwner() const {
    if (owner) return owner;
    // Without an explicit owner, the first dependent stands in for it, and the result is null when
    // there are none.
    return Dependents().empty() ? nullptr : Dependents().front();
}

IParamBlock2::Slot* IParamBlock2::Find(ParamID id, int tab, const ParamDef** def) {
    int index = desc->IDtoIndex(id);
    if (index < 0) return nullptr;
    auto& entries = values[static_cast<std::size_t>(index)];
    // A single value has exactly one entry, so only tab 0 succeeds for it. A negative or too-large
    // tab gives null rather than touching memory.
    if (tab < 0 || static_cast<std::size_t>(tab) >= entries.size()) return nullptr;
    // def is written only on success, so callers test the returned slot before using def.
    if (def) *def = &desc->paramdefs[static_cast<std::size_t>(index)];
    return &entries[static_cast<std::size_t>(tab)];
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    float v = 0.0f;
    // The validity interval is discarded. If GetValue fails, v keeps its 0, so an unknown id reads
    // as 0.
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
    // An unknown id gives a default-constructed matrix.
    Matrix3 v;
    GetValue(id, t, v, valid, tab);
    return v;
}

namespace {

// A value between two keys: linear for floats and colours.
float Lerp(float a, float b, float f) { return a + (b - a) * f; }
// Interpolates each channel separately. With f = 0.5, red 0.2 and 0.6 give 0.4.
Color Lerp(const Color& a, const Color& b, float f) {
    return Color(Lerp(a.r, b.r, f), Lerp(a.g, b.g, f), Lerp(a.b, b.b, f));
}

// The value of linearly interpolated keys at t; narrows valid to the times around t over which
// it stays the same: before the first key and after the last it holds, between two equal keys
// too, and anywhere else it changes from tick to tick.
template <typename V>
V SampleLinear(const std::vector<std::pair<TimeValue, V>>& keys, TimeValue t, Interval& valid) {
    // Callers only come here with at least one key, so n is never 0.
    const std::size_t n = keys.size();
    // A single key holds for all time, so valid is left as it was.
    if (n == 1) return keys[0].second;
    if (t <= keys[0].first) {
        valid &= Interval(TIME_NegInfinity, keys[0].first);
        return keys[0].second;
    }
    if (t >= keys[n - 1].first) {
        valid &= Interval(keys[n - 1].first, TIME_PosInfinity);
        return keys[n - 1].second;
    }
    std::size_t i = 0;
    while (keys[i + 1].first <= t) ++i;
    const auto& [t0, v0] = keys[i];
    const auto& [t1, v1] = keys[i + 1];
    if (v0 == v1) {
        valid &= Interval(t0, t1);
        return v0;
    }
    // Between two different keys the value holds only at t itself.
    valid &= Interval(t, t);
    // The times are widened to 64 bits before subtracting. For keys (0, 0.0) and (100, 10.0), t =
    // 25 gives along = 0.25 and the value 2.5.
    const double along = static_cast<double>(static_cast<std::int64_t>(t) - t0) /
                         static_cast<double>(static_cast<std::int64_t>(t1) - t0);
    return Lerp(v0, v1, static_cast<float>(along));
}

// The value of stepped keys at t: each key's value holds until the next key.
int SampleStep(const std::vector<std::pair<TimeValue, int>>& keys, TimeValue t, Interval& valid) {
    // The caller guarantees at least one key. j becomes the last key at or before t, or 0 when t
    // precedes them all.
    const std::size_t n = keys.size();
    std::size_t j = 0;
    while (j + 1 < n && keys[j + 1].first <= t) ++j;
    // The first key's value also holds before that key, so its range opens at minus infinity. The
    // last key's range runs on to plus infinity. For keys (0, 1) and (10, 3), t = 5 gives 1, valid
    // from minus infinity to 9, and t = 10 gives 3, valid from 10 onward.
    const TimeValue start = (j == 0) ? TIME_NegInfinity : keys[j].first;
    const TimeValue end = (j + 1 == n) ? TIME_PosInfinity : keys[j + 1].first - 1;
    valid &= Interval(start, end);
    return keys[j].second;
}

// Shifts a by the difference b - c. For a = 2, b = 5 and c = 4 the result is 3.
template <typename V>
V Offset(const V& a, const V& b, const V& c) {
    return a + (b - c);
}

// Sets v at t on a parameter with keys, or gives an animatable one its first keys while the
// host animates: the key at t takes v (a first key at 0 keeps the value the parameter had
// before). Outside animate mode without a key at t, every key moves by the same amount, so that
// the value at t becomes v.
template <typename V>
void SetKeyed(std::vector<std::pair<TimeValue, V>>& keys, TimeValue t, const V& v, const V& current,
              bool animating) {
    // The keys stay sorted by time, and lower_bound finds the first key at or after t, which is
    // also where a new key is inserted.
    auto at = std::lower_bound(keys.begin(), keys.end(), t,
                               [](const auto& k, TimeValue time) { return k.first < time; });
    if (at != keys.end() && at->first == t) {
        at->second = v;
        return;
    }
    if (animating) {
        // With t = 0 and no keys there is no need to keep the old value, so only the key {0, v} is
        // made. Otherwise the search is repeated because the emplace may have invalidated at.
        if (keys.empty() && t != 0) {
            keys.emplace_back(0, current);
            at = std::lower_bound(keys.begin(), keys.end(), t,
                                  [](const auto& k, TimeValue time) { return k.first < time; });
        }
        keys.insert(at, {t, v});
        return;
    }
    // With keys (0, 2) and (100, 6), setting 5 at t = 50, where the current value is 4, moves the
    // keys to (0, 3) and (100, 7). The value at 50 is then 5.
    for (auto& k : keys) k.second = Offset(k.second, v, current);
}

}  // namespace

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s) return FALSE;
    if (IsIntType(def->type)) {
        // An integer parameter read as a float is sampled stepwise and then converted. Every
        // non-integer type reads the float member and float keys.
        v = static_cast<float>(s->intKeys.empty() ? s->i : SampleStep(s->intKeys, t, valid));
    } else {
        v = s->floatKeys.empty() ? s->f : SampleLinear(s->floatKeys, t, valid);
    }
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s) return FALSE;
    if (IsFloatType(def->type)) {
        // A float parameter read as an integer is truncated toward zero, so 2.7 becomes 2 and -2.7
        // becomes -2.
        v = static_cast<int>(s->floatKeys.empty() ? s->f : SampleLinear(s->floatKeys, t, valid));
    } else {
        v = s->intKeys.empty() ? s->i : SampleStep(s->intKeys, t, valid);
    }
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    // Unlike the float and integer overloads, this one refuses any type other than a colour type.
    if (!s || !IsColorType(def->type)) return FALSE;
    v = s->colorKeys.empty() ? s->c : SampleLinear(s->colorKeys, t, valid);
    return TRUE;
}

Color IParamBlock2::GetColor(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    Color v;
    GetValue(id, t, v, valid, tab);
    return v;
}

Texmap* IParamBlock2::GetTexmap(ParamID id, TimeValue t, int tab) {
    (void)t;  // textures are not animated
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s || !IsTexmapType(def->type)) return nullptr;
    // A reference that is not a Texmap reads as null.
    return dynamic_cast<Texmap*>(s->r);
}

int IParamBlock2::Count(ParamID id) {
    int index = desc->IDtoIndex(id);
    // A single value reports 0 here, although it holds one entry.
    if (index < 0 || !IsTabType(desc->paramdefs[static_cast<std::size_t>(index)].type)) return 0;
    return static_cast<int>(values[static_cast<std::size_t>(index)].size());
}

BOOL IParamBlock2::SetCount(ParamID id, int n) {
    int index = desc->IDtoIndex(id);
    if (index < 0) return FALSE;
    const ParamDef& def = desc->paramdefs[static_cast<std::size_t>(index)];
    if (!IsTabType(def.type)) return FALSE;
    auto& entries = values[static_cast<std::size_t>(index)];
    // A negative n empties the table. An unchanged length returns TRUE and sends no notification.
    const std::size_t wanted = static_cast<std::size_t>(std::max(0, n));
    if (wanted == entries.size()) return TRUE;
    // Release the textures of the entries that go, last first, so that the reference numbers
    // of the ones before stay put.
    if (IsTexmapType(def.type)) {
        for (std::size_t k = entries.size(); k-- > wanted;) {
            if (entries[k].r) DeleteReference(RefIndex(index, static_cast<int>(k)));
        }
    }
    // Entries that are added get the description's default and no texture. The old entries that
    // remain keep their values and keys.
    entries.resize(wanted, DefaultSlot(def));
    StructureChanged(id);
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tab) {
    (void)t, (void)valid;
    // No type check is made, and the matrix is neither animated nor does it narrow valid.
    Slot* s = Find(id, tab);
    if (!s) return FALSE;
    v = s->m;
    return TRUE;
}

void IParamBlock2::Changed(ParamID id) {
    // The outer id is saved and restored, so a dependent that calls SetValue while being notified
    // leaves LastNotifyParamID correct for the rest of the outer notification.
    ParamID outer = lastNotifyID;
    lastNotifyID = id;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    lastNotifyID = outer;
}

void IParamBlock2::StructureChanged(ParamID id) {
    ParamID outer = lastNotifyID;
    lastNotifyID = id;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    lastNotifyID = outer;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, float v, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s || !(IsFloatType(def->type) || IsIntType(def->type))) return FALSE;
    // An integer parameter passes through the integer overload with its fraction truncated.
    // Because the float and integer types never overlap, the two overloads cannot keep delegating
    // to each other.
    if (IsIntType(def->type)) return SetValue(id, t, static_cast<int>(v), tab);
    PB2Value pv;
    pv.f = v;
    // The accessor runs before anything is stored and may rewrite pv.f, and the rewritten value is
    // the one stored.
    if (def->accessor) def->accessor->Set(pv, GetOwner(), id, tab, t);
    const bool animating = Animating() && (def->flags & P_ANIMATABLE);
    // Once a parameter has keys, every set goes through SetKeyed, even outside animate mode, where
    // it offsets all keys.
    if (!s->floatKeys.empty() || animating) {
        Interval ignored = FOREVER;
        // The value at t is taken before the change, so SetKeyed can keep it in a first key or
        // compute the offset.
        float current = s->floatKeys.empty() ? s->f : SampleLinear(s->floatKeys, t, ignored);
        SetKeyed(s->floatKeys, t, pv.f, current, animating);
    } else {
        s->f = pv.f;
    }
    // Dependents are notified even when the stored value did not change.
    Changed(id);
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, int v, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s || !(IsFloatType(def->type) || IsIntType(def->type))) return FALSE;
    if (IsFloatType(def->type)) return SetValue(id, t, static_cast<float>(v), tab);
    PB2Value pv;
    pv.i = v;
    if (def->accessor) def->accessor->Set(pv, GetOwner(), id, tab, t);
    const bool animating = Animating() && (def->flags & P_ANIMATABLE);
    if (!s->intKeys.empty() || animating) {
        Interval ignored = FOREVER;
        int current = s->intKeys.empty() ? s->i : SampleStep(s->intKeys, t, ignored);
        SetKeyed(s->intKeys, t, pv.i, current, animating);
    } else {
        s->i = pv.i;
    }
    Changed(id);
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Matrix3& v, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s || BaseType(def->type) != TYPE_MATRIX3) return FALSE;
    // The accessor gets a pointer to a local copy, so it can adjust the value without writing
    // through the caller's reference.
    Matrix3 m = v;
    PB2Value pv;
    pv.m = &m;
    if (def->accessor) def->accessor->Set(pv, GetOwner(), id, tab, t);
    s->m = m;
    Changed(id);
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Color& v, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s || !IsColorType(def->type)) return FALSE;
    // As with the matrix, the accessor changes a local copy, which is then keyed or stored.
    Color c = v;
    PB2Value pv;
    pv.c = &c;
    if (def->accessor) def->accessor->Set(pv, GetOwner(), id, tab, t);
    const bool animating = Animating() && (def->flags & P_ANIMATABLE);
    if (!s->colorKeys.empty() || animating) {
        Interval ignored = FOREVER;
        Color current = s->colorKeys.empty() ? s->c : SampleLinear(s->colorKeys, t, ignored);
        SetKeyed(s->colorKeys, t, c, current, animating);
    } else {
        s->c = c;
    }
    Changed(id);
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, Texmap* m, int tab) {
    const ParamDef* def = nullptr;
    Slot* s = Find(id, tab, &def);
    if (!s || !IsTexmapType(def->type)) return FALSE;
    PB2Value pv;
    pv.r = m;
    if (def->accessor) def->accessor->Set(pv, GetOwner(), id, tab, t);
    // The reference number is computed from the declaration index, and Find has already shown that
    // the id exists. The texture stored is the accessor's possibly replaced pv.r.
    ReplaceReference(RefIndex(desc->IDtoIndex(id), tab), pv.r, TRUE);
    Changed(id);
    StructureChanged(id);
    return TRUE;
}

// Sums the entries of every earlier texture parameter. With a three-entry texture table, a float
// and a single texture, in that order, entry 0 of the last parameter is reference 3.
int IParamBlock2::RefIndex(int index, int tab) const {
    int ref = 0;
    for (int k = 0; k < index; ++k) {
        if (IsTexmapType(desc->paramdefs[static_cast<std::size_t>(k)].type)) {
            ref += static_cast<int>(values[static_cast<std::size_t>(k)].size());
        }
    }
    return ref + tab;
}

// Walks the texture parameters in declaration order, subtracting each one's length until i falls
// inside one of them. In the example above, 3 lands on the single texture and 4 finds nothing.
IParamBlock2::Slot* IParamBlock2::FindRef(int i) {
    if (i < 0) return nullptr;
    for (std::size_t k = 0; k < desc->paramdefs.size(); ++k) {
        if (!IsTexmapType(desc->paramdefs[k].type)) continue;
        auto& entries = values[k];
        if (static_cast<std::size_t>(i) < entries.size())
            return &entries[static_cast<std::size_t>(i)];
        i -= static_cast<int>(entries.size());
    }
    return nullptr;
}

// This count changes whenever SetCount resizes a texture table.
int IParamBlock2::NumRefs() {
    int n = 0;
    for (std::size_t k = 0; k < desc->paramdefs.size(); ++k) {
        if (IsTexmapType(desc->paramdefs[k].type)) n += static_cast<int>(values[k].size());
    }
    return n;
}

RefTargetHandle IParamBlock2::GetReference(int i) {
    Slot* s = FindRef(i);
    return s ? s->r : nullptr;
}

// An index outside every texture entry is ignored.
void IParamBlock2::SetReference(int i, RefTargetHandle target) {
    if (Slot* s = FindRef(i)) s->r = target;
}

RefResult IParamBlock2::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                         PartID& partID, RefMessage message, BOOL propagate) {
    (void)changeInt, (void)partID, (void)propagate;
    // Every other message is accepted without action.
    if (message != REFMSG_TARGET_DELETED || !hTarget) return REF_SUCCEED;
    for (std::size_t k = 0; k < desc->paramdefs.size(); ++k) {
        if (!IsTexmapType(desc->paramdefs[k].type)) continue;
        bool held = false;
        for (Slot& slot : values[k]) {
            // All entries holding the deleted target are cleared, across every texture parameter.
            if (slot.r == hTarget) slot.r = nullptr, held = true;
        }
        // One change notification is sent per parameter that held the target, however many of its
        // entries did.
        if (held) Changed(desc->paramdefs[k].id);
    }
    return REF_SUCCEED;
}

void IParamBlock2::DefineParamAlias(const wchar_t* alias, ParamID id, int tab) {
    (void)tab;
    // A null alias or an id the description lacks is ignored, and tab plays no part.
    if (!alias || desc->IDtoIndex(id) < 0) return;
    for (auto& a : aliases) {
        // This match is exact, so aliases that differ only in case are stored apart, and FindParam
        // returns the first of them.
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
            // A query shorter than the name ends at its terminator and fails. The check after the
            // loop rejects a longer one, so "rad" does not match "radius".
            if (!b[i] || std::towlower(a[i]) != std::towlower(b[i])) return false;
        }
        return b[n] == 0;
    };
    // Internal names are searched before aliases, so an alias spelled like an internal name never
    // takes effect.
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

IParamMap2* IParamBlock2::OpenMap(MapID id) {
    // A map that is already open is returned as it is, so there is at most one map per id.
    if (IParamMap2* open = GetMap(id)) return open;
    const ParamMapDef* def = desc->GetMapDef(id);
    if (!def) return nullptr;
    // The map copies the ParamMapDef. A procedure set on the description later does not reach it.
    auto* map = new IParamMap2(this, *def);
    openMaps.push_back(map);
    return map;
}

void IParamBlock2::CloseMap(MapID id) {
    for (auto it = openMaps.begin(); it != openMaps.end(); ++it) {
        if ((*it)->GetMapID() != id) continue;
        // The map is deleted before it is erased, and the loop returns at once, so the invalidated
        // iterator is never used.
        delete *it;
        openMaps.erase(it);
        return;
    }
}

void IParamBlock2::CloseAllMaps() {
    for (IParamMap2* m : openMaps) delete m;
    openMaps.clear();
}

ReferenceTarget* IParamBlock2::Clone(RemapDir& remap) {
    // The copy shares the description, has no explicit owner and starts with no open maps.
    auto* copy = new IParamBlock2(desc, nullptr);
    copy->values = values;
    copy->aliases = aliases;
    // The copy takes references of its own: to clones of the textures, made through remap so
    // that a texture reached twice is cloned once.
    for (auto& entries : copy->values) {
        // The copied slots would otherwise hold the original's textures without having taken
        // references to them, so they are cleared before references are made.
        for (Slot& s : entries) s.r = nullptr;
    }
    const int refs = NumRefs();
    // Reference numbers mean the same in both blocks, because the copy has the same description
    // and table lengths.
    for (int i = 0; i < refs; ++i) {
        if (ReferenceTarget* r = GetReference(i))
            copy->ReplaceReference(i, remap.CloneRef(r), TRUE);
    }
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

// low and high are written only when a range was set for id.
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
