/*
 * Exercises the tagged-list parameter block description, the blocks built from it, their rollout
 * maps and the class descriptor that ties them to an object. The fixture's desc takes the
 * addresses of cd, accessor and proc, and registers itself with cd when it is constructed.
 * MakeBlock then has cd build the block into slot kRefNo of an Owner and hands the accessor that
 * block. A SetValue converts the value to the parameter type, passes it through RecordingAccessor,
 * stores it and then reaches Owner::NotifyRefChanged, which records the message with the id and
 * value the block reports at that moment. Maps are opened through BeginEditParams or OpenMap, and
 * the tests close them again with EndEditParams, CloseMap or CloseAllMaps.
 */
#include "host/params/paramblock2.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include "host/win32/resources.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Test doubles

class TestClassDesc : public ClassDesc2 {
  public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Test"; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x1234, 0x5678); }
    const wchar_t* Category() override { return L""; }
    HINSTANCE HInstance() override { return module; }

    // Null by default, so GetRsrcString has no module to read from; the string-resource test sets
    // it to the handle of a registered table.
    HINSTANCE module = nullptr;
};

// One change message as the owner heard it, with what the block said while it was told.
struct Change {
    RefMessage message;
    IParamBlock2* block;
    // -2 when the target is not a parameter block, which keeps it apart from the -1 a block
    // reports outside any notification.
    ParamID lastNotifyId;
    // Read inside the callback, so a test can tell whether the new value was stored before the
    // owner was told; 0 when there is no block or no id.
    float valueDuringNotify;
};

// A maker with three reference slots, the way a plug-in object holds its blocks.
class Owner : public ReferenceTarget {
  public:
    // Drops the held references while the slots still exist, since each installed block lists this
    // owner among its dependents.
    ~Owner() override { DeleteAllRefs(); }

    // Three slots, because kRefNo is 2 and the class descriptor test installs blocks at slots 0
    // and 1.
    int NumRefs() override { return 3; }
    RefTargetHandle GetReference(int i) override { return refs[static_cast<std::size_t>(i)]; }
    // Scans the slots in order; dynamic_cast skips empty slots and targets that are not blocks,
    // and the first block with a matching id wins.
    IParamBlock2* GetParamBlockByID(BlockID id) override {
        for (RefTargetHandle r : refs) {
            auto* pb = dynamic_cast<IParamBlock2*>(r);
            if (pb && pb->ID() == id) return pb;
        }
        return nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                               RefMessage message, BOOL) override {
        auto* pb = dynamic_cast<IParamBlock2*>(hTarget);
        // The block's LastNotifyParamID tells which parameter triggered this message; it is asked
        // here because it reverts once the notification returns.
        ParamID id = pb ? pb->LastNotifyParamID() : ParamID(-2);
        changes.push_back({message, pb, id, pb && id >= 0 ? pb->GetFloat(id) : 0.0f});
        // The hook runs after the record is appended, so a nested SetValue made from inside it is
        // recorded after the outer change.
        if (onChange && pb) onChange(pb, id);
        return REF_SUCCEED;
    }

    std::vector<Change> changes;
    // Optional hook that lets a test react to a change, for example by writing another parameter
    // during the notification.
    std::function<void(IParamBlock2*, ParamID)> onChange;

  protected:
    // Reached through ReplaceReference and the descriptor's block installation rather than called
    // by the tests; it only stores the new target.
    void SetReference(int i, RefTargetHandle target) override {
        refs[static_cast<std::size_t>(i)] = target;
    }

  private:
    // Zero-initialised, so GetReference on an unused slot gives nullptr, as the class descriptor
    // test checks for slot 2.
    RefTargetHandle refs[3] = {};
};

// Parameter ids of the test description; 6 is left out so that ids and indices differ.
enum : ParamID {
    kLength = 0,
    kEnabled = 1,
    kLocked = 2,
    kMode = 3,
    kPattern = 4,
    kCenter = 5,
    // Because 6 is skipped, index 6 holds id 7: IndextoID(6) is kAngle and IDtoIndex(6) is -1.
    kAngle = 7,
    kOffsetTM = 8,
};
// Looked up with GetParamBlockDescByID and reported by the block's ID().
constexpr BlockID kBlock = 3;
// The reference slot in Owner where MakeAutoParamBlocks installs the block; it appears in desc
// right after the flags because P_AUTO_CONSTRUCT is set.
constexpr int kRefNo = 2;
// Setting Length to 80 therefore stores 50, which shows that the accessor's change is what the
// block keeps.
constexpr float kLengthCap = 50.0f;

// Records each call and what the block held for that parameter at the time; caps kLength at
// kLengthCap, multiplies kMode by 10 and flattens kCenter's translation onto z = 0.
class RecordingAccessor : public PBAccessor {
  public:
    struct Call {
        ReferenceMaker* owner;
        ParamID id;
        int tab;
        TimeValue t;
        PB2Value value;      // as passed in
        float storedBefore;  // the block's value when the accessor ran
    };

    // v is taken by reference, and whatever it holds when Set returns is what the block stores.
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override {
        // storedBefore is read through the block pointer that MakeBlock supplies; without a block
        // it records 0.
        calls.push_back({owner, id, tabIndex, t, v, block ? block->GetFloat(id) : 0.0f});
        if (id == kLength && v.f > kLengthCap) v.f = kLengthCap;
        // Mode defaults to 20; SetValue(kMode, 3.7f) arrives here as 3 and is stored as 30.
        if (id == kMode) v.i *= 10;
        // The null check guards against a call without a matrix; a translation of (4, 5, 6) leaves
        // here as (4, 5, 0).
        if (id == kCenter && v.m) {
            Point3 p = v.m->GetTrans();
            v.m->SetTrans(Point3(p.x, p.y, 0.0f));
        }
    }

    std::vector<Call> calls;
    // Filled in by MakeBlock once the block exists, since the description is built before any
    // block.
    IParamBlock2* block = nullptr;
};

class RecordingDlgProc : public ParamMap2UserDlgProc {
  public:
    // Handles no message, and DeleteThis does nothing because the fixture owns the procedure as a
    // member.
    INT_PTR DlgProc(TimeValue, IParamMap2*, HWND, UINT, WPARAM, LPARAM) override { return FALSE; }
    void DeleteThis() override {}
    // Records every object handed over, so a test can count how often a map passes its object to
    // the procedure.
    void SetThing(ReferenceTarget* m) override { things.push_back(m); }

    std::vector<ReferenceTarget*> things;
};

// A description that uses every part of the tagged list: a reference number, four maps (test
// flags 0, 2, 8 and 4; map 3 is listed before map 2) and parameters with each control kind.
class ParamBlockTest : public testing::Test {
  protected:
    // Declared before desc because desc takes their addresses and registers itself with cd;
    // members are destroyed in reverse order, so desc leaves cd before cd goes. The list gives
    // block id, internal name, local name, class, flags, the reference number (P_AUTO_CONSTRUCT),
    // the map count and six values per map (P_MULTIMAP), then each parameter as id, name, type,
    // flags and local name followed by tag/value pairs up to its p_end, and a final p_end.
    TestClassDesc cd;
    RecordingAccessor accessor;
    RecordingDlgProc proc;
    // clang-format off
    ParamBlockDesc2 desc{
        kBlock, L"testparams", 11, &cd, P_AUTO_CONSTRUCT | P_AUTO_UI | P_MULTIMAP,
        kRefNo,
        4,  // maps: id, dialog template, title, test flags, rollout flags, procedure
        0, 101, 201, 0, 0, nullptr,
        1, 102, 202, 2, 0, &proc,
        3, 104, 204, 8, 0, 0,
        2, 103, 203, 4, 1, nullptr,
        // parameters
        kLength, L"Length", TYPE_WORLD, 0, 301,
            p_default, 2.5, p_range, 0.0, 100.0,
            p_ui, 0, TYPE_SPINNER, EDITTYPE_UNIVERSE, 1001, 1002, SPIN_AUTOSCALE,
            p_uix, 1, p_uix, 2, p_accessor, &accessor,
        p_end,
        kEnabled, L"Enabled", TYPE_BOOL, 0, 302,
            p_default, 1, p_ui, 0, TYPE_SINGLECHEKBOX, 1003,
        p_end,
        kLocked, L"Locked", TYPE_BOOL, 0, 303,
            p_ui, 1, TYPE_CHECKBUTTON, 1004,
        p_end,
        kMode, L"Mode", TYPE_INT, 0, 304,
            p_default, 20,
            p_ui, 1, TYPE_INT_COMBOBOX, 1005, 3, 401, 402, 403, p_vals, 10, 20, 30,
            p_accessor, &accessor,
        p_end,
        kPattern, L"Pattern", TYPE_RADIOBTN_INDEX, 0, 305,
            p_default, 1, p_ui, 2, TYPE_RADIO, 3, 1006, 1007, 1008,
        p_end,
        kCenter, L"Center", TYPE_MATRIX3, 0, 306,
            p_default, Matrix3(), p_accessor, &accessor,
        p_end,
        kAngle, L"Angle", TYPE_ANGLE, 0, 307,
            p_default, 0.5, p_range, -90, 90,
            p_ui, 3, TYPE_SPINNER, EDITTYPE_FLOAT, 1009, 1010, 0.1,
        p_end,
        kOffsetTM, L"", TYPE_MATRIX3, 0, 0,
            p_default, TransMatrix(Point3(1.0f, 2.0f, 3.0f)),
        p_end,
        p_end};
    // clang-format on

    // The owner's block, built the way the class descriptor builds it for a new instance.
    IParamBlock2* MakeBlock(Owner& o) {
        // Builds every P_AUTO_CONSTRUCT description of cd for this owner, which puts desc's block
        // into slot kRefNo.
        cd.MakeAutoParamBlocks(&o);
        // dynamic_cast gives nullptr if nothing was installed there, which the tests catch with
        // ASSERT_NE.
        auto* pb = dynamic_cast<IParamBlock2*>(o.GetReference(kRefNo));
        accessor.block = pb;
        return pb;
    }

    // Probes ids 0 to 3, the four map ids in desc, so the result is in ascending id order even
    // though map 3 is listed before map 2.
    std::vector<MapID> OpenMaps(const IParamBlock2* pb) const {
        std::vector<MapID> open;
        for (MapID m = 0; m < 4; ++m) {
            if (pb->GetMap(m)) open.push_back(m);
        }
        return open;
    }
};

// ---------------------------------------------------------------------------------------------
// The description

TEST_F(ParamBlockTest, DescriptionHeader) {
    EXPECT_EQ(desc.ID, kBlock);
    EXPECT_EQ(desc.intName, L"testparams");
    EXPECT_EQ(desc.localName, 11);
    EXPECT_EQ(desc.cd, &cd);
    EXPECT_EQ(desc.refNo, kRefNo);
    // Eight parameters: ids 0 to 5, 7 and 8.
    EXPECT_EQ(desc.Count(), 8);
    // The description added itself to cd when the fixture constructed it.
    EXPECT_EQ(cd.NumParamBlockDescs(), 1);
    EXPECT_EQ(cd.GetParamBlockDesc(0), &desc);
    EXPECT_EQ(cd.GetParamBlockDescByID(kBlock), &desc);
    // An id no description uses gives nullptr rather than a near match.
    EXPECT_EQ(cd.GetParamBlockDescByID(kBlock + 1), nullptr);
}

TEST_F(ParamBlockTest, MapsAreReadInListOrder) {
    struct Expected {
        MapID id;
        int dialogTemplate, title, testFlags, rolloutFlags;
        ParamMap2UserDlgProc* proc;
    };
    const Expected expected[] = {
        {0, 101, 201, 0, 0, nullptr},
        {1, 102, 202, 2, 0, &proc},
        {3, 104, 204, 8, 0, nullptr},  // a plain 0 stands for no procedure
        {2, 103, 203, 4, 1, nullptr},
    };
    ASSERT_EQ(desc.maps.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ParamMapDef& m = desc.maps[i];
        EXPECT_EQ(m.id, expected[i].id);
        EXPECT_EQ(m.dialogTemplate, expected[i].dialogTemplate);
        EXPECT_EQ(m.title, expected[i].title);
        EXPECT_EQ(m.testFlags, expected[i].testFlags);
        EXPECT_EQ(m.rolloutFlags, expected[i].rolloutFlags);
        EXPECT_EQ(m.dlgProc, expected[i].proc);
        // GetMapDef looks up by map id, not by position: id 3 sits at index 2 and id 2 at index 3.
        EXPECT_EQ(desc.GetMapDef(m.id), &m);
    }
    // No map has id 4, although four maps are defined.
    EXPECT_EQ(desc.GetMapDef(4), nullptr);

    RecordingDlgProc other;
    // Replaces the procedure of map 3 alone; map 1 keeps proc.
    desc.SetUserDlgProc(3, &other);
    EXPECT_EQ(desc.GetMapDef(3)->dlgProc, &other);
    EXPECT_EQ(desc.GetMapDef(1)->dlgProc, &proc);
}

TEST_F(ParamBlockTest, ParameterIdsAndIndices) {
    const ParamID ids[] = {kLength, kEnabled, kLocked, kMode, kPattern, kCenter, kAngle, kOffsetTM};
    for (int i = 0; i < desc.Count(); ++i) {
        // Index i follows the listing order, so index 6 gives kAngle, id 7.
        EXPECT_EQ(desc.IndextoID(i), ids[i]);
        EXPECT_EQ(desc.IDtoIndex(ids[i]), i);
        EXPECT_EQ(desc.GetParamDef(ids[i]), &desc.paramdefs[static_cast<std::size_t>(i)]);
    }
    // The gap left at 6 gives -1 from IDtoIndex and nullptr from GetParamDef, and so does a
    // negative id.
    EXPECT_EQ(desc.IDtoIndex(6), -1);
    EXPECT_EQ(desc.GetParamDef(6), nullptr);
    EXPECT_EQ(desc.GetParamDef(-1), nullptr);
}

TEST_F(ParamBlockTest, SpinnerParameter) {
    const ParamDef& d = *desc.GetParamDef(kLength);
    EXPECT_EQ(d.intName, L"Length");
    EXPECT_EQ(d.type, TYPE_WORLD);
    EXPECT_EQ(d.flags, 0);
    EXPECT_EQ(d.localName, 301);
    EXPECT_EQ(d.defFloat, 2.5f);
    EXPECT_TRUE(d.hasRange);
    EXPECT_EQ(d.rangeLow, 0.0);
    EXPECT_EQ(d.rangeHigh, 100.0);
    EXPECT_EQ(d.accessor, &accessor);
    ASSERT_TRUE(d.ui.present);
    EXPECT_EQ(d.ui.mapId, 0);
    EXPECT_EQ(d.ui.control, TYPE_SPINNER);
    EXPECT_EQ(d.ui.editType, EDITTYPE_UNIVERSE);
    // A spinner's p_ui reads the map id, control kind and edit type, then two control ids and a
    // scale.
    EXPECT_EQ(d.ui.ctrlIds, (std::vector<int>{1001, 1002}));
    EXPECT_EQ(d.ui.scale, SPIN_AUTOSCALE);
    // Each p_uix adds one further map to the list, in the order written.
    EXPECT_EQ(d.ui.extraMaps, (std::vector<MapID>{1, 2}));

    // Integer range ends are read as numbers.
    const ParamDef& angle = *desc.GetParamDef(kAngle);
    // The range ends -90 and 90 were written as integers and still come back as -90.0 and 90.0.
    EXPECT_EQ(angle.type, TYPE_ANGLE);
    EXPECT_EQ(angle.defFloat, 0.5f);
    EXPECT_EQ(angle.rangeLow, -90.0);
    EXPECT_EQ(angle.rangeHigh, 90.0);
    EXPECT_EQ(angle.ui.mapId, 3);
    EXPECT_EQ(angle.ui.editType, EDITTYPE_FLOAT);
    // The scale 0.1 was written as a double and is compared as the float 0.1f.
    EXPECT_EQ(angle.ui.scale, 0.1f);
    // No p_accessor tag on Angle, so its definition carries none.
    EXPECT_EQ(angle.accessor, nullptr);
    EXPECT_TRUE(angle.ui.extraMaps.empty());
}

TEST_F(ParamBlockTest, CheckboxComboAndRadioParameters) {
    const ParamDef& enabled = *desc.GetParamDef(kEnabled);
    EXPECT_EQ(enabled.type, TYPE_BOOL);
    // A TYPE_BOOL default is kept in defInt.
    EXPECT_EQ(enabled.defInt, 1);
    EXPECT_FALSE(enabled.hasRange);
    EXPECT_EQ(enabled.ui.control, TYPE_SINGLECHEKBOX);
    EXPECT_EQ(enabled.ui.ctrlIds, std::vector<int>{1003});

    const ParamDef& locked = *desc.GetParamDef(kLocked);
    EXPECT_EQ(locked.defInt, 0) << "no p_default: the host's zero";
    EXPECT_EQ(locked.ui.mapId, 1);
    EXPECT_EQ(locked.ui.control, TYPE_CHECKBUTTON);
    EXPECT_EQ(locked.ui.ctrlIds, std::vector<int>{1004});

    const ParamDef& mode = *desc.GetParamDef(kMode);
    EXPECT_EQ(mode.type, TYPE_INT);
    EXPECT_EQ(mode.defInt, 20);
    EXPECT_EQ(mode.ui.control, TYPE_INT_COMBOBOX);
    // A combo box reads one control id, then an item count (3) and that many string resource ids;
    // p_vals then supplies one value per item.
    EXPECT_EQ(mode.ui.ctrlIds, std::vector<int>{1005});
    EXPECT_EQ(mode.ui.itemStrings, (std::vector<int>{401, 402, 403}));
    EXPECT_EQ(mode.ui.itemValues, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(mode.accessor, &accessor);

    const ParamDef& pattern = *desc.GetParamDef(kPattern);
    EXPECT_EQ(pattern.type, TYPE_RADIOBTN_INDEX);
    EXPECT_EQ(pattern.defInt, 1);
    EXPECT_EQ(pattern.ui.mapId, 2);
    EXPECT_EQ(pattern.ui.control, TYPE_RADIO);
    // A radio control reads a button count and then that many control ids, three here.
    EXPECT_EQ(pattern.ui.ctrlIds, (std::vector<int>{1006, 1007, 1008}));
}

TEST_F(ParamBlockTest, MatrixParameters) {
    const ParamDef& center = *desc.GetParamDef(kCenter);
    EXPECT_EQ(center.type, TYPE_MATRIX3);
    // Matrix3() as the default gives the identity, and with no p_ui the definition has no UI.
    EXPECT_TRUE(center.defMatrix.IsIdentity());
    EXPECT_FALSE(center.ui.present);

    const ParamDef& offset = *desc.GetParamDef(kOffsetTM);
    // An empty internal name and a local name of 0 are accepted for a parameter.
    EXPECT_TRUE(offset.intName.empty());
    EXPECT_EQ(offset.defMatrix, TransMatrix(Point3(1.0f, 2.0f, 3.0f)));
}

TEST(ParamBlockDesc, SingleMapWithoutAutoConstruct) {
    TestClassDesc cd;
    // clang-format off
    ParamBlockDesc2 desc(1, L"single", 0, &cd, P_AUTO_UI,
                         500, 600, 0, 0, nullptr,  // the one map: no map id, no map count
                         0, L"Size", TYPE_FLOAT, 0, 0,
                             p_ui, TYPE_SPINNER, EDITTYPE_POS_FLOAT, 10, 11, 0.5,
                         p_end,
                         p_end);
    // clang-format on
    EXPECT_EQ(desc.refNo, -1);
    // Without P_MULTIMAP the single map is read without id or count and gets id 0; without
    // P_AUTO_CONSTRUCT no reference number is read, so refNo is -1.
    ASSERT_EQ(desc.maps.size(), 1u);
    EXPECT_EQ(desc.maps[0].id, 0);
    EXPECT_EQ(desc.maps[0].dialogTemplate, 500);
    EXPECT_EQ(desc.maps[0].title, 600);
    ASSERT_EQ(desc.Count(), 1);
    // With one map, p_ui has no map id before TYPE_SPINNER and the parameter lands on map 0.
    EXPECT_EQ(desc.paramdefs[0].ui.mapId, 0);
    EXPECT_EQ(desc.paramdefs[0].ui.editType, EDITTYPE_POS_FLOAT);
    EXPECT_EQ(desc.paramdefs[0].ui.ctrlIds, (std::vector<int>{10, 11}));
}

TEST(ParamBlockDesc, DescriptionLeavesItsClassWhenDestroyed) {
    TestClassDesc cd;
    ParamBlockDesc2 kept(1, L"kept", 0, &cd, 0, p_end);
    {
        ParamBlockDesc2 passing(2, L"passing", 0, &cd, 0, p_end);
        // Each description adds itself to cd when constructed, giving two here.
        EXPECT_EQ(cd.NumParamBlockDescs(), 2);
    }
    // Destroying passing removes it, while kept still answers to its id.
    EXPECT_EQ(cd.NumParamBlockDescs(), 1);
    EXPECT_EQ(cd.GetParamBlockDescByID(1), &kept);
    EXPECT_EQ(cd.GetParamBlockDescByID(2), nullptr);
}

TEST(ParamBlockDescDeathTest, MalformedListNamesTheBlock) {
    struct Case {
        const char* what;
        std::function<void()> build;
        const char* message;
    };
    const Case cases[] = {
        {"closing p_end missing",
         [] { ParamBlockDesc2(1, L"broken", 0, nullptr, 0, 0, L"a", TYPE_FLOAT, 0, 0, p_end); },
         "list ends early"},
        {"name where an id belongs",
         [] {
             // The internal name comes before the id, so a string sits where an integer is read.
             ParamBlockDesc2(1, L"broken", 0, nullptr, 0, L"a", 0, TYPE_FLOAT, 0, 0, p_end, p_end);
         },
         "integer expected"},
        {"value where a tag belongs",
         [] {
             // A bare 1.0 follows the parameter header where a tag is read.
             ParamBlockDesc2(1, L"broken", 0, nullptr, 0, 0, L"a", TYPE_FLOAT, 0, 0, 1.0, p_end,
                             p_end);
         },
         "tag expected"},
        {"edit type where the control belongs",
         [] {
             // The edit type is placed where p_ui reads the control kind.
             ParamBlockDesc2(1, L"broken", 0, nullptr, P_AUTO_UI, 1, 2, 0, 0, nullptr, 0, L"a",
                             TYPE_FLOAT, 0, 0, p_ui, EDITTYPE_FLOAT, 1, 2, 0.1, p_end, p_end);
         },
         "control type expected"},
        {"p_vals without a combo box",
         [] {
             // p_vals follows a single checkbox, not a combo box.
             ParamBlockDesc2(1, L"broken", 0, nullptr, P_AUTO_UI, 1, 2, 0, 0, nullptr, 0, L"a",
                             TYPE_INT, 0, 0, p_ui, TYPE_SINGLECHEKBOX, 5, p_vals, 1, p_end, p_end);
         },
         "p_vals without a combo box"},
        {"a default the type cannot take",
         [] {
             // A string default is given for TYPE_STRING, which the list reader refuses.
             ParamBlockDesc2(1, L"broken", 0, nullptr, 0, 0, L"a", TYPE_STRING, 0, 0, p_default,
                             L"x", p_end, p_end);
         },
         "not supported"},
        {"duplicate id",
         [] {
             // Id 4 is used by two parameters.
             ParamBlockDesc2(1, L"broken", 0, nullptr, 0, 4, L"a", TYPE_FLOAT, 0, 0, p_end, 4, L"b",
                             TYPE_INT, 0, 0, p_end, p_end);
         },
         "duplicate parameter id"},
        {"arguments after the closing p_end",
         [] { ParamBlockDesc2(1, L"broken", 0, nullptr, 0, p_end, 7); }, "after the closing p_end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs in a child process; the pattern requires the block's internal name before
        // the specific text, so each failure names the description it came from.
        EXPECT_DEATH(c.build(), std::string("parameter block \"broken\".*") + c.message);
    }
}

// ---------------------------------------------------------------------------------------------
// The block: values, conversions, accessor and notification

TEST_F(ParamBlockTest, NewBlockHoldsTheDefaults) {
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->GetDesc(), &desc);
    EXPECT_EQ(pb->ID(), kBlock);
    // One value per parameter in the description, eight in all.
    EXPECT_EQ(pb->NumParams(), 8);
    EXPECT_EQ(pb->SuperClassID(), PARAMETER_BLOCK2_CLASS_ID);

    EXPECT_EQ(pb->GetFloat(kLength), 2.5f);
    // The time argument 1000 makes no difference to the value returned.
    EXPECT_EQ(pb->GetFloat(kAngle, 1000), 0.5f) << "values do not depend on time";
    EXPECT_EQ(pb->GetInt(kEnabled), 1);
    EXPECT_EQ(pb->GetInt(kLocked), 0);
    EXPECT_EQ(pb->GetInt(kMode), 20);
    EXPECT_EQ(pb->GetInt(kPattern), 1);
    EXPECT_TRUE(pb->GetMatrix3(kCenter).IsIdentity());
    EXPECT_EQ(pb->GetMatrix3(kOffsetTM), TransMatrix(Point3(1.0f, 2.0f, 3.0f)));

    // Reading across the stored type converts; a float read as an integer is truncated.
    EXPECT_EQ(pb->GetInt(kLength), 2);
    EXPECT_EQ(pb->GetFloat(kMode), 20.0f);

    // GetValue leaves the validity of a constant value as it was.
    float f = -1.0f;
    Interval valid(0, 100);
    // GetValue returns TRUE for a known id and leaves the interval it was given unchanged.
    EXPECT_TRUE(pb->GetValue(kLength, 50, f, valid));
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(valid, Interval(0, 100));

    // Unknown ids and entries give FALSE and leave the output alone.
    int i = -7;
    EXPECT_FALSE(pb->GetValue(6, 0, f, valid));
    // Mode is a single value, so entry 1 and entry -1 are both refused, as is the unknown id 6.
    EXPECT_FALSE(pb->GetValue(kMode, 0, i, valid, 1));
    EXPECT_FALSE(pb->GetValue(kMode, 0, i, valid, -1));
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(i, -7);
    // GetFloat on an unknown id returns 0.
    EXPECT_EQ(pb->GetFloat(6), 0.0f);
}

TEST_F(ParamBlockTest, SetValueConvertsToTheParameterType) {
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    struct Case {
        ParamID id;
        bool asFloat;
        float f;
        int i;
        float expectFloat;
        int expectInt;
    };
    const Case cases[] = {
        {kLength, false, 0.0f, 7, 7.0f, 7},     // an integer into a float parameter
        {kAngle, true, -1.25f, 0, -1.25f, -1},  // a float into a float parameter
        {kPattern, true, 2.9f, 0, 2.0f, 2},     // a float into an integer parameter truncates
        {kLocked, true, -0.7f, 0, 0.0f, 0},     // towards zero
        {kEnabled, false, 0.0f, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Picks the float or integer overload of SetValue according to the case.
        EXPECT_TRUE(c.asFloat ? pb->SetValue(c.id, 0, c.f) : pb->SetValue(c.id, 0, c.i));
        EXPECT_EQ(pb->GetFloat(c.id), c.expectFloat);
        EXPECT_EQ(pb->GetInt(c.id), c.expectInt);
    }
}

TEST_F(ParamBlockTest, AccessorRunsBeforeTheStoreAndMayChangeTheValue) {
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);

    EXPECT_TRUE(pb->SetValue(kLength, 160, 80.0f));
    ASSERT_EQ(accessor.calls.size(), 1u);
    const RecordingAccessor::Call& call = accessor.calls[0];
    EXPECT_EQ(call.owner, &owner);
    EXPECT_EQ(call.id, kLength);
    EXPECT_EQ(call.tab, 0);
    // The time given to SetValue reaches the accessor unchanged, 160 here.
    EXPECT_EQ(call.t, 160);
    EXPECT_EQ(call.value.f, 80.0f);
    EXPECT_EQ(call.storedBefore, 2.5f) << "the accessor sees the block before the store";
    EXPECT_EQ(pb->GetFloat(kLength), kLengthCap) << "the accessor's change is what is stored";

    // An integer parameter's accessor gets the converted integer.
    EXPECT_TRUE(pb->SetValue(kMode, 0, 3.7f));
    ASSERT_EQ(accessor.calls.size(), 2u);
    // 3.7 reaches the accessor as 3 and is stored as 3 × 10 = 30.
    EXPECT_EQ(accessor.calls[1].value.i, 3);
    EXPECT_EQ(accessor.calls[1].storedBefore, 20.0f);
    EXPECT_EQ(pb->GetInt(kMode), 30);

    // A matrix parameter's accessor gets the matrix to change in place.
    EXPECT_TRUE(pb->SetValue(kCenter, 0, TransMatrix(Point3(4.0f, 5.0f, 6.0f))));
    ASSERT_EQ(accessor.calls.size(), 3u);
    EXPECT_EQ(pb->GetMatrix3(kCenter), TransMatrix(Point3(4.0f, 5.0f, 0.0f)));

    // Parameters without the accessor do not reach it.
    pb->SetValue(kAngle, 0, 1.0f);
    pb->SetValue(kOffsetTM, 0, Matrix3());
    EXPECT_EQ(accessor.calls.size(), 3u);
}

TEST_F(ParamBlockTest, SetValueNotifiesTheOwnerWithTheChangedId) {
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    // -1 before any change has been made.
    EXPECT_EQ(pb->LastNotifyParamID(), -1);

    pb->SetValue(kLength, 0, 80.0f);
    pb->SetValue(kPattern, 0, 2);
    pb->SetValue(kOffsetTM, 0, Matrix3());
    ASSERT_EQ(owner.changes.size(), 3u);
    const ParamID ids[] = {kLength, kPattern, kOffsetTM};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(owner.changes[k].message, REFMSG_CHANGE);
        EXPECT_EQ(owner.changes[k].block, pb);
        EXPECT_EQ(owner.changes[k].lastNotifyId, ids[k]);
    }
    EXPECT_EQ(owner.changes[0].valueDuringNotify, kLengthCap) << "stored before the message";
    // Pattern was set to the integer 2 and reads as 2.0 while the owner is handling the message.
    EXPECT_EQ(owner.changes[1].valueDuringNotify, 2.0f);
    // Back to -1 once each notification has returned.
    EXPECT_EQ(pb->LastNotifyParamID(), -1);
}

TEST_F(ParamBlockTest, WriteDuringANotificationRestoresTheOuterId) {
    // The owner copies Length into Angle when Length changes, as a lock does.
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    std::vector<ParamID> afterInner;
    owner.onChange = [&](IParamBlock2* block, ParamID id) {
        // Ignoring the Angle message keeps the nested write from triggering itself again.
        if (id != kLength) return;
        block->SetValue(kAngle, 0, block->GetFloat(kLength));
        // Read after the inner SetValue returns: the nested notification for kAngle has ended and
        // the id is back to kLength.
        afterInner.push_back(block->LastNotifyParamID());
    };
    pb->SetValue(kLength, 0, 12.0f);
    ASSERT_EQ(owner.changes.size(), 2u);
    EXPECT_EQ(owner.changes[0].lastNotifyId, kLength);
    EXPECT_EQ(owner.changes[1].lastNotifyId, kAngle);
    // The nested message carries 12, the Length value copied into Angle.
    EXPECT_EQ(owner.changes[1].valueDuringNotify, 12.0f);
    EXPECT_EQ(afterInner, std::vector<ParamID>{kLength});
    // -1 again once the outer notification has finished as well.
    EXPECT_EQ(pb->LastNotifyParamID(), -1);
}

TEST_F(ParamBlockTest, SetValueRefusesUnknownIdsAndEntries) {
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    EXPECT_FALSE(pb->SetValue(6, 0, 1.0f));
    EXPECT_FALSE(pb->SetValue(-1, 0, 1));
    EXPECT_FALSE(pb->SetValue(kLength, 0, 1.0f, 1));
    EXPECT_FALSE(pb->SetValue(kLength, 0, 1.0f, -1));
    EXPECT_FALSE(pb->SetValue(kMode, 0, 1, 1));
    EXPECT_FALSE(pb->SetValue(kCenter, 0, Matrix3(), 1));
    // A matrix offered to a float parameter is refused in the same way as an unknown id.
    EXPECT_FALSE(pb->SetValue(kLength, 0, Matrix3())) << "a matrix into a float parameter";
    // A refused write leaves everything as it was: no message, no accessor call, and the defaults
    // still stored.
    EXPECT_TRUE(owner.changes.empty());
    EXPECT_TRUE(accessor.calls.empty());
    EXPECT_EQ(pb->GetFloat(kLength), 2.5f);
    EXPECT_EQ(pb->GetInt(kMode), 20);
}

// ---------------------------------------------------------------------------------------------
// Script names

TEST_F(ParamBlockTest, FindParamByInternalNameOrAlias) {
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    // Aliases are looked up by FindParam alongside the internal names.
    pb->DefineParamAlias(L"HexRadius", kLength);
    pb->DefineParamAlias(L"Spin", kAngle);
    // An alias for an id the description lacks is not kept, so Nowhere does not resolve.
    pb->DefineParamAlias(L"Nowhere", 6);  // no such parameter: ignored

    struct Case {
        const wchar_t* name;
        ParamID expected;
    };
    // Matching ignores case but needs the whole name: Len and Lengthy fail, as do an empty name
    // and a null pointer.
    const Case cases[] = {
        {L"Length", kLength},
        {L"length", kLength},
        {L"LENGTH", kLength},
        {L"Pattern", kPattern},
        {L"hexradius", kLength},
        {L"SPIN", kAngle},
        {L"Len", -1},
        {L"Lengthy", -1},
        {L"HexRadiusX", -1},
        {L"Nowhere", -1},
        {L"", -1},
        {nullptr, -1},
    };
    for (const Case& c : cases) {
        // Guards the null case, since the trace message cannot take a null pointer.
        SCOPED_TRACE(testing::Message() << (c.name ? c.name : L"(null)"));
        EXPECT_EQ(pb->FindParam(c.name), c.expected);
    }

    // Defining an alias again moves it.
    pb->DefineParamAlias(L"Spin", kLength);
    EXPECT_EQ(pb->FindParam(L"spin"), kLength);
}

TEST_F(ParamBlockTest, CloneCopiesValuesAndAliasesAndIsIndependent) {
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    pb->SetValue(kLength, 0, 12.0f);
    pb->SetValue(kPattern, 0, 2);
    pb->SetValue(kOffsetTM, 0, TransMatrix(Point3(7.0f, 8.0f, 9.0f)));
    pb->DefineParamAlias(L"HexRadius", kLength);
    // Opens map 0 on the original, so the check below can show that the copy has no map open.
    cd.BeginEditParams(nullptr, &owner, 0, nullptr);

    // A fresh remap directory is handed to Clone, and the result is checked to still be a
    // parameter block.
    auto* copy = dynamic_cast<IParamBlock2*>(pb->Clone(NewRemapDir()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDesc(), &desc);
    EXPECT_EQ(copy->GetFloat(kLength), 12.0f);
    EXPECT_EQ(copy->GetInt(kPattern), 2);
    EXPECT_EQ(copy->GetMatrix3(kOffsetTM), TransMatrix(Point3(7.0f, 8.0f, 9.0f)));
    EXPECT_EQ(copy->FindParam(L"HexRadius"), kLength);
    EXPECT_EQ(copy->GetMap(0), nullptr) << "open rollouts belong to the original";

    // Changing the copy's value or adding an alias to it leaves the original untouched, and the
    // reverse holds for the original's later change.
    copy->SetValue(kLength, 0, 1.0f);
    copy->DefineParamAlias(L"GroutSize", kAngle);
    EXPECT_EQ(pb->GetFloat(kLength), 12.0f);
    EXPECT_EQ(pb->FindParam(L"GroutSize"), -1);
    pb->SetValue(kPattern, 0, 0);
    EXPECT_EQ(copy->GetInt(kPattern), 2);

    // The copy belongs to whoever takes it.
    Owner other;
    // Installing the copy in another owner's slot makes that owner the one GetOwner reports.
    other.ReplaceReference(kRefNo, copy);
    EXPECT_EQ(copy->GetOwner(), &other);
    // Closes the map opened on the original before the owner goes out of scope.
    cd.EndEditParams(nullptr, &owner, 0, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The class descriptor: automatic blocks and rollouts

TEST(ClassDesc2Test, MakeAutoParamBlocksInstallsEachBlockAtItsReference) {
    TestClassDesc cd;
    // Asks for slot 1, with a single parameter defaulting to 4.0.
    ParamBlockDesc2 first(10, L"first", 0, &cd, P_AUTO_CONSTRUCT, 1, 0, L"a", TYPE_FLOAT, 0, 0,
                          p_default, 4.0, p_end, p_end);
    // No P_AUTO_CONSTRUCT, so no reference number is read and no block is made.
    ParamBlockDesc2 manual(11, L"manual", 0, &cd, 0, p_end);
    // Slot 0 and no parameters.
    ParamBlockDesc2 second(12, L"second", 0, &cd, P_AUTO_CONSTRUCT, 0, p_end);

    Owner owner;
    cd.MakeAutoParamBlocks(&owner);
    auto* a = dynamic_cast<IParamBlock2*>(owner.GetReference(1));
    auto* b = dynamic_cast<IParamBlock2*>(owner.GetReference(0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetDesc(), &first);
    EXPECT_EQ(b->GetDesc(), &second);
    EXPECT_EQ(owner.GetReference(2), nullptr) << "a description without P_AUTO_CONSTRUCT";
    EXPECT_EQ(owner.GetParamBlockByID(11), nullptr);
    EXPECT_EQ(a->GetFloat(0), 4.0f);
    for (IParamBlock2* pb : {a, b}) {
        EXPECT_EQ(pb->GetOwner(), &owner);
        // The owner is the block's one dependent.
        EXPECT_EQ(pb->Dependents(), std::vector<ReferenceMaker*>{&owner});
    }
    // The block reports its changes to the owner through the reference.
    a->SetValue(0, 0, 5.0f);
    ASSERT_EQ(owner.changes.size(), 1u);
    EXPECT_EQ(owner.changes[0].block, a);
}

TEST_F(ParamBlockTest, BeginEditParamsOpensMapsWhoseTestFlagsMatch) {
    // Test flags of the maps: 0 -> 0, 1 -> 2, 2 -> 4, 3 -> 8.
    struct Case {
        ULONG flags;
        std::vector<MapID> open;
    };
    const Case cases[] = {
        {0, {0}},       {1, {0}},    {2, {0, 1}}, {4, {0, 2}},
        {6, {0, 1, 2}}, {8, {0, 3}}, {16, {0}},   {15, {0, 1, 2, 3}},
    };
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        cd.BeginEditParams(nullptr, &owner, c.flags, nullptr);
        EXPECT_EQ(OpenMaps(pb), c.open);
        for (MapID id : c.open) {
            IParamMap2* map = pb->GetMap(id);
            EXPECT_EQ(map->GetParamBlock(), pb);
            EXPECT_EQ(map->GetMapID(), id);
            // Comparing the dialog template shows that each map was built from its own definition.
            EXPECT_EQ(map->GetMapDef().dialogTemplate, desc.GetMapDef(id)->dialogTemplate);
        }
        // Closing between cases lets each one start with no map open.
        cd.EndEditParams(nullptr, &owner, 0, nullptr);
        EXPECT_TRUE(OpenMaps(pb).empty());
    }
}

TEST_F(ParamBlockTest, BeginEditParamsHandsTheObjectToTheProcedureOnce) {
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    // Flags 2 open map 1, whose procedure is proc, and the procedure is handed the owner.
    cd.BeginEditParams(nullptr, &owner, 2, nullptr);
    IParamMap2* map = pb->GetMap(1);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(proc.things, std::vector<ReferenceTarget*>{&owner});

    // Opening again keeps the open maps as they are.
    cd.BeginEditParams(nullptr, &owner, 2, nullptr);
    EXPECT_EQ(pb->GetMap(1), map);
    EXPECT_EQ(proc.things.size(), 1u);
    cd.EndEditParams(nullptr, &owner, 0, nullptr);
    EXPECT_EQ(pb->GetMap(1), nullptr);
}

TEST_F(ParamBlockTest, ObjectWithoutTheBlockOpensNothing) {
    Owner empty;  // never given its block
    // The owner has no block, so not even with every flag set does anything open or reach the
    // procedure.
    cd.BeginEditParams(nullptr, &empty, 15, nullptr);
    cd.EndEditParams(nullptr, &empty, 0, nullptr);
    EXPECT_TRUE(proc.things.empty());
}

TEST_F(ParamBlockTest, MapKeepsTheLastRangeOfEachParameter) {
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    cd.BeginEditParams(nullptr, &owner, 0, nullptr);
    IParamMap2* map = pb->GetMap(0);
    ASSERT_NE(map, nullptr);

    float low = -1.0f, high = -1.0f;
    // No range has been set yet, so GetRange returns false and leaves its outputs alone.
    EXPECT_FALSE(map->GetRange(kLength, low, high));
    EXPECT_EQ(low, -1.0f);
    map->SetRange(kLength, 10.0f, 90.0f);
    map->SetRange(kAngle, -45.0f, 45.0f);
    // The second range for Length replaces the first; the Angle range is kept separately.
    map->SetRange(kLength, 20.0f, 80.0f);
    EXPECT_TRUE(map->GetRange(kLength, low, high));
    EXPECT_EQ(low, 20.0f);
    EXPECT_EQ(high, 80.0f);
    EXPECT_TRUE(map->GetRange(kAngle, low, high));
    EXPECT_EQ(low, -45.0f);
    EXPECT_EQ(high, 45.0f);
    cd.EndEditParams(nullptr, &owner, 0, nullptr);
}

TEST_F(ParamBlockTest, OneRolloutOpensAndClosesOnItsOwn) {
    Owner owner;
    IParamBlock2* pb = MakeBlock(owner);
    // Map 7 is not in the description.
    EXPECT_EQ(pb->OpenMap(7), nullptr) << "a map the description lacks";
    IParamMap2* one = pb->OpenMap(1);
    ASSERT_NE(one, nullptr);
    // Opening a map that is already open returns the same map.
    EXPECT_EQ(pb->OpenMap(1), one) << "an open map stays the one map";
    EXPECT_EQ(OpenMaps(pb), std::vector<MapID>{1});
    one->SetRange(kLength, 1.0f, 2.0f);

    pb->OpenMap(3);
    // Closing map 1 leaves map 3 open.
    pb->CloseMap(1);
    EXPECT_EQ(pb->GetMap(1), nullptr);
    EXPECT_EQ(OpenMaps(pb), std::vector<MapID>{3});

    // A reopened rollout starts without the limits of the closed one.
    float low = 0.0f, high = 0.0f;
    // The reopened map is a new one, so it has no range for Length.
    EXPECT_FALSE(pb->OpenMap(1)->GetRange(kLength, low, high));
    pb->CloseAllMaps();
    EXPECT_TRUE(OpenMaps(pb).empty());
}

// ---------------------------------------------------------------------------------------------
// String resources of the class's module

const StringTableEntry kStrings[] = {{301, L"Length"}, {302, L"Enabled"}};

TEST(ClassDesc2Test, GetRsrcStringNeedsAModuleHandle) {
    TestClassDesc cd;
    // With no module handle there is no table to read, so the lookup returns nullptr.
    EXPECT_EQ(cd.GetRsrcString(301), nullptr);
}

TEST(ClassDesc2Test, GetRsrcStringReadsTheModulesTableIntoItsOwnBuffer) {
    // The table is registered under the address of kStrings, and ModuleHandleOf on that same
    // address gives the handle both descriptors use.
    RegisterStringTable(kStrings, kStrings, std::size(kStrings));
    TestClassDesc first, second;
    first.module = second.module = ModuleHandleOf(kStrings);
    ASSERT_NE(first.module, nullptr);

    const wchar_t* length = first.GetRsrcString(301);
    ASSERT_NE(length, nullptr);
    EXPECT_STREQ(length, L"Length");
    const wchar_t* enabled = second.GetRsrcString(302);
    ASSERT_NE(enabled, nullptr);
    EXPECT_STREQ(enabled, L"Enabled");
    EXPECT_STREQ(length, L"Length") << "each descriptor loads into a buffer of its own";
    // An id the table lacks gives nullptr.
    EXPECT_EQ(first.GetRsrcString(999), nullptr);
    // Removes the registration so the table does not outlive this test.
    UnregisterStringTable(kStrings);
}

}  // namespace
