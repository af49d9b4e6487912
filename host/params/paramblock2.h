// Parameter blocks: the description of a block (ParamBlockDesc2, built from a tagged argument
// list), the block itself (IParamBlock2), the accessor hook (PBAccessor), the rollout side
// (IParamMap2, ParamMap2UserDlgProc) and the class descriptor that creates blocks and opens
// rollouts (ClassDesc, ClassDesc2).
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/base/class_id.h"
#include "host/base/win_types.h"
#include "host/base/wstr.h"
#include "host/geom/color.h"
#include "host/geom/matrix3.h"
#include "host/params/param_types.h"
#include "host/refs/interval.h"
#include "host/refs/reference.h"

class ClassDesc2;
class IParamBlock2;
class IParamMap2;
class Interface;
using IObjParam = Interface;
class Texmap;
class ParamDlg;
class IMtlParams;

// A parameter value as the accessor sees it: the member that matches the parameter's type.
struct PB2Value {
    float f = 0.0f;
    int i = 0;
    Matrix3* m = nullptr;
    ReferenceTarget* r = nullptr;
    Color* c = nullptr;
};

// Called by a block before it stores a value of a parameter that names the accessor; Set may
// change the value.
class PBAccessor {
  public:
    virtual ~PBAccessor() = default;
    virtual void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) {
        (void)v, (void)owner, (void)id, (void)tabIndex, (void)t;
    }
    virtual void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t,
                     Interval& valid) {
        (void)v, (void)owner, (void)id, (void)tabIndex, (void)t, (void)valid;
    }
    virtual void DeleteThis() {}
};

// The code behind one rollout, beyond what the automatic binding does.
class ParamMap2UserDlgProc {
  public:
    virtual ~ParamMap2UserDlgProc() = default;
    virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                            LPARAM lParam) = 0;
    virtual void DeleteThis() = 0;
    virtual void SetThing(ReferenceTarget* m) { (void)m; }
    virtual void Update(TimeValue t, Interval& valid, IParamMap2* pmap) {
        (void)t, (void)valid, (void)pmap;
    }
};

// One argument of a description's tagged list.
struct PBArg {
    using Value = std::variant<long long, double, ParamTag, ControlType2, EditSpinnerType,
                               const wchar_t*, Matrix3, PBAccessor*, ParamMap2UserDlgProc*,
                               ClassDesc2*, std::nullptr_t, const Color*>;
    Value value;

    PBArg(int v) : value(static_cast<long long>(v)) {}
    PBArg(unsigned v) : value(static_cast<long long>(v)) {}
    PBArg(long v) : value(static_cast<long long>(v)) {}
    PBArg(unsigned long v) : value(static_cast<long long>(v)) {}
    PBArg(bool v) : value(static_cast<long long>(v)) {}
    // A float default widens to double, as it would through the host's variable argument list.
    PBArg(float v) : value(static_cast<double>(v)) {}
    PBArg(double v) : value(v) {}
    PBArg(ParamTag v) : value(v) {}
    PBArg(ControlType2 v) : value(v) {}
    PBArg(EditSpinnerType v) : value(v) {}
    PBArg(const wchar_t* v) : value(v) {}
    PBArg(const Matrix3& v) : value(v) {}
    PBArg(PBAccessor* v) : value(v) {}
    PBArg(ParamMap2UserDlgProc* v) : value(v) {}
    PBArg(ClassDesc2* v) : value(v) {}
    PBArg(std::nullptr_t) : value(nullptr) {}
    PBArg(const Color* v) : value(v) {}
};

// How one parameter shows in a rollout.
struct ParamUIDef {
    bool present = false;
    MapID mapId = 0;
    ControlType2 control = TYPE_SPINNER;
    EditSpinnerType editType = EDITTYPE_FLOAT;
    std::vector<int> ctrlIds;      // edit then spinner, the one control, or the radio buttons
    float scale = 0.0f;            // spinner scale
    std::vector<int> itemStrings;  // combo box item texts (string ids)
    std::vector<int> itemValues;   // values stored by the combo box items or radio buttons
    std::vector<MapID> extraMaps;  // p_uix
};

// One parameter of a description.
struct ParamDef {
    ParamID id = 0;
    std::wstring intName;
    int type = TYPE_FLOAT;
    int flags = 0;
    StringResID localName = 0;
    // Default; used member by type.
    float defFloat = 0.0f;
    int defInt = 0;
    Matrix3 defMatrix;
    Color defColor;
    // A table's length in a new block.
    int initialCount = 0;
    bool hasRange = false;
    double rangeLow = 0.0, rangeHigh = 0.0;  // in shown units
    PBAccessor* accessor = nullptr;
    int tooltip = 0;
    ParamUIDef ui;
};

// One rollout (parameter map) of a description.
struct ParamMapDef {
    MapID id = 0;
    int dialogTemplate = 0;
    StringResID title = 0;
    int testFlags = 0;
    int rolloutFlags = 0;
    ParamMap2UserDlgProc* dlgProc = nullptr;
};

class ParamBlockDesc2 {
  public:
    // The tagged list follows the flags: a reference number with P_AUTO_CONSTRUCT; with
    // P_AUTO_UI the maps (their count first with P_MULTIMAP; each map id, dialog template, title,
    // test flags, rollout flags, procedure); then each parameter (id, internal name, type, for a
    // table its initial length, flags, local name, tags, p_end); then p_end. A colour's default
    // is a pointer to a Color. The description registers with cd.
    template <typename... Args>
    ParamBlockDesc2(BlockID id, const wchar_t* internalName, StringResID localNameId,
                    ClassDesc2* classDesc, int blockFlags, Args&&... args)
        : ID(id),
          intName(internalName ? internalName : L""),
          localName(localNameId),
          cd(classDesc),
          flags(blockFlags) {
        Parse(std::vector<PBArg>{PBArg(std::forward<Args>(args))...});
    }
    ParamBlockDesc2(const ParamBlockDesc2&) = delete;
    ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;
    ~ParamBlockDesc2();

    BlockID ID;
    std::wstring intName;
    StringResID localName;
    ClassDesc2* cd;
    int flags;
    int refNo = -1;
    std::vector<ParamMapDef> maps;
    std::vector<ParamDef> paramdefs;  // in declaration order

    int Count() const { return static_cast<int>(paramdefs.size()); }
    // Declaration index of id, -1 when there is none.
    int IDtoIndex(ParamID id) const;
    ParamID IndextoID(int i) const { return paramdefs[static_cast<std::size_t>(i)].id; }
    const ParamDef* GetParamDef(ParamID id) const;
    const ParamMapDef* GetMapDef(MapID id) const;
    // Sets the procedure of map id.
    void SetUserDlgProc(MapID id, ParamMap2UserDlgProc* proc);
    // Refreshes the controls of parameter id in every open map of every block of this
    // description (tab -1: all entries).
    void InvalidateUI(ParamID id, int tab = -1);

  private:
    void Parse(const std::vector<PBArg>& args);
};

// A block of parameter values, created from a description; reference-counted through the
// reference system and deleted when its last dependent lets it go.
//
// Tables (TYPE_..._TAB) hold a list of entries addressed by tab. A texture-map parameter holds
// a reference to each of its textures: the block's references are the entries of its texture
// parameters, in declaration order and entry order.
//
// An animatable parameter set while the host's animate mode is on gets keys: its value then
// changes over time (floats and colours linearly between keys, integers step at each key) and
// GetValue narrows the validity to the times over which the value stays the same. A parameter
// without keys holds one value for all time.
class IParamBlock2 : public ReferenceTarget {
  public:
    explicit IParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner = nullptr);
    ~IParamBlock2() override;

    ParamBlockDesc2* GetDesc() const { return desc; }
    BlockID ID() const { return desc->ID; }
    // The maker the block was built for, else its first dependent.
    ReferenceMaker* GetOwner() const;
    void SetOwner(ReferenceMaker* o) { owner = o; }
    int NumParams() const { return desc->Count(); }

    // Values at time t. Table parameters take the entry index as tab; others tab 0.
    float GetFloat(ParamID id, TimeValue t = 0, int tab = 0);
    int GetInt(ParamID id, TimeValue t = 0, int tab = 0);
    Matrix3 GetMatrix3(ParamID id, TimeValue t = 0, int tab = 0);
    // The value at t, narrowing valid to the time over which it holds.
    BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tab = 0);
    BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tab = 0);
    BOOL GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tab = 0);
    BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tab = 0);
    Color GetColor(ParamID id, TimeValue t = 0, int tab = 0);
    // Entry tab of a texture parameter; null for an empty entry or an unknown id or entry.
    Texmap* GetTexmap(ParamID id, TimeValue t = 0, int tab = 0);

    // The length of a table; 0 for a single value or an unknown id.
    int Count(ParamID id);
    // Makes a table n entries long: new entries take the description's default, entries cut
    // off release their textures. When the length changes the dependents hear
    // REFMSG_SUBANIM_STRUCTURE_CHANGED with LastNotifyParamID set to id. FALSE for a single
    // value or an unknown id.
    BOOL SetCount(ParamID id, int n);
    // Empties a table (SetCount 0).
    BOOL ZeroCount(ParamID id) { return SetCount(id, 0); }

    // Runs the parameter's accessor, stores the value and sends REFMSG_CHANGE to the
    // dependents with LastNotifyParamID set to id. A float stored into an integer parameter is
    // truncated, an integer into a float parameter converted. FALSE for an unknown id or tab.
    BOOL SetValue(ParamID id, TimeValue t, float v, int tab = 0);
    BOOL SetValue(ParamID id, TimeValue t, int v, int tab = 0);
    BOOL SetValue(ParamID id, TimeValue t, const Matrix3& v, int tab = 0);
    BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tab = 0);
    // Makes m the texture of entry tab (it becomes a reference of the block; the texture it
    // replaces is released); REFMSG_CHANGE is followed by REFMSG_SUBANIM_STRUCTURE_CHANGED.
    BOOL SetValue(ParamID id, TimeValue t, Texmap* m, int tab = 0);

    // During a change notification sent by SetValue the id of the changed parameter, else -1.
    ParamID LastNotifyParamID() const { return lastNotifyID; }

    // Script aliases: a further name for parameter id (tab -1: the whole parameter).
    void DefineParamAlias(const wchar_t* alias, ParamID id, int tab = -1);
    // The id that a script name reaches: an internal name of the description or an alias of
    // this block; -1 when neither knows it.
    ParamID FindParam(const wchar_t* name) const;

    // The open map of map id, or null: a map exists only while its rollout is open.
    IParamMap2* GetMap(MapID id = 0) const;
    // Opens the rollout of map id of the description (the rollout builder's and the tests'
    // way in); gives the open map, the one already open, or null for a map the description
    // lacks.
    IParamMap2* OpenMap(MapID id);
    // Closes the rollout of map id; its map and the limits set on it go away.
    void CloseMap(MapID id);
    // Closes every open rollout of the block.
    void CloseAllMaps();

    // ReferenceMaker: the textures of the texture parameters.
    int NumRefs() override;
    RefTargetHandle GetReference(int i) override;

    // ReferenceTarget: the clone refers to clones of the block's textures.
    ReferenceTarget* Clone(RemapDir& remap) override;
    // A texture the block holds that is deleted leaves its entry empty, and the owner hears of
    // it as a change of that parameter, so that nobody keeps the texture's address.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }

  protected:
    void SetReference(int i, RefTargetHandle target) override;

  private:
    friend class ClassDesc2;
    template <typename V>
    using Keys = std::vector<std::pair<TimeValue, V>>;  // sorted by time
    struct Slot {
        float f = 0.0f;
        int i = 0;
        Matrix3 m;
        Color c;
        ReferenceTarget* r = nullptr;
        // Keys of an animated value; empty for a value that holds for all time.
        Keys<float> floatKeys;
        Keys<int> intKeys;
        Keys<Color> colorKeys;
    };
    Slot* Find(ParamID id, int tab, const ParamDef** def = nullptr);
    // The slot that holds reference i, null when there is none.
    Slot* FindRef(int i);
    // The reference number of entry tab of the parameter at declaration index index.
    int RefIndex(int index, int tab) const;
    static Slot DefaultSlot(const ParamDef& def);
    void Changed(ParamID id);
    void StructureChanged(ParamID id);

    ParamBlockDesc2* desc;
    ReferenceMaker* owner;
    std::vector<std::vector<Slot>> values;  // per declaration index, per table entry
    std::vector<std::pair<std::wstring, ParamID>> aliases;
    std::vector<IParamMap2*> openMaps;
    ParamID lastNotifyID = -1;
};

// An open rollout of one map of a block.
class IParamMap2 {
  public:
    IParamMap2(IParamBlock2* pb, const ParamMapDef& mapDef) : pblock(pb), def(mapDef) {}
    virtual ~IParamMap2() = default;

    IParamBlock2* GetParamBlock() const { return pblock; }
    MapID GetMapID() const { return def.id; }
    const ParamMapDef& GetMapDef() const { return def; }
    HWND GetHWnd() const { return hWnd; }
    void SetHWnd(HWND w) { hWnd = w; }
    // Sets the limits of parameter id's spinner, in the units it shows.
    virtual void SetRange(ParamID id, float low, float high, int tab = 0);
    // Limits last set for id, if any (for tests and the rollout builder).
    bool GetRange(ParamID id, float& low, float& high) const;
    // Refreshes the controls from the block.
    virtual void Invalidate(ParamID id = -1) { (void)id; }

  private:
    IParamBlock2* pblock;
    ParamMapDef def;
    HWND hWnd = nullptr;
    std::vector<std::pair<ParamID, std::pair<float, float>>> ranges;
};

// A class descriptor: names the class and creates its instances.
class ClassDesc : public MaxHeapOperators {
  public:
    virtual ~ClassDesc() = default;
    virtual int IsPublic() = 0;
    virtual void* Create(BOOL loading = FALSE) = 0;
    virtual const wchar_t* ClassName() = 0;
    // Hosts from the split of localised and non-localised names on ask for this one too.
    virtual const wchar_t* NonLocalizedClassName() { return ClassName(); }
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const wchar_t* Category() = 0;
    virtual const wchar_t* InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }
};

// A class descriptor that also owns the parameter-block descriptions of its class.
class ClassDesc2 : public ClassDesc {
  public:
    ~ClassDesc2() override = default;

    void AddParamBlockDesc(ParamBlockDesc2* pbd);
    void RemoveParamBlockDesc(ParamBlockDesc2* pbd);
    int NumParamBlockDescs() const { return static_cast<int>(pbDescs.size()); }
    ParamBlockDesc2* GetParamBlockDesc(int i) { return pbDescs[static_cast<std::size_t>(i)]; }
    ParamBlockDesc2* GetParamBlockDescByID(BlockID id);

    // Builds a block for every auto-constructed description and makes it the owner's
    // reference of the description's reference number.
    void MakeAutoParamBlocks(ReferenceMaker* owner);
    // Opens the automatic rollouts of obj's blocks: maps with test flags 0 always, others when
    // their test flags share a bit with flags.
    virtual void BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* prev);
    // Closes the rollouts that BeginEditParams opened for obj.
    virtual void EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next);
    // Opens the automatic rollouts of a material's or map's blocks in the material editor and
    // returns the dialog that holds them. The procedures set on the descriptions after this
    // call serve the rollouts; when the editor lets the dialog go, the rollouts close and each
    // of those procedures is released (DeleteThis) and taken off its description.
    virtual ParamDlg* CreateParamDlgs(HWND hwMtlEdit, IMtlParams* imp, ReferenceTarget* obj);
    // The text of string id of this class's module (one buffer per descriptor), or null.
    virtual const wchar_t* GetRsrcString(StringResID id);

  private:
    std::vector<ParamBlockDesc2*> pbDescs;
    wchar_t rsrcBuffer[512] = {};
};
