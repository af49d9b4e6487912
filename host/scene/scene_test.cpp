/*
 * Tests, under gtest, of the host's core interface, the classes the host creates itself, objects
 * passed along the pipeline, and loading plug-in libraries through PluginLibrary::Load. The core
 * interface is one object shared by every test, so tests measure its counters and lists as changes
 * from the values they find and put the time back. Host modifiers come from CreateInstance and are
 * released through DeleteThis by ModifierDeleter. The library tests need PLUGIN_DIR, write under
 * the temporary directory and change the process's current folder.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/params/paramblock2.h"
#include "host/scene/core_interface.h"
#include "host/scene/host_classes.h"
#include "host/scene/object.h"
#include "host/scene/plugin_library.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Core interface

TEST(CoreInterface, IsOneObject) {
    // Every call must give the same pointer; a non-null main window is required.
    Interface* core = GetCOREInterface();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(GetCOREInterface(), core);
    EXPECT_NE(core->GetMainHWnd(), nullptr) << "message boxes need an owner window";
}

TEST(CoreInterface, TimeRedrawsAndDeletedModesAreRecorded) {
    Interface* core = GetCOREInterface();
    // The time is saved and restored because later tests share this core object.
    TimeValue before = core->GetTime();
    core->SetTime(4800);
    EXPECT_EQ(GetCOREInterface()->GetTime(), 4800);
    core->SetTime(before);

    // Counts are compared as deltas from what earlier tests left. RedrawViews with only a time
    // records REDRAW_NORMAL as its flags.
    int redraws = core->redrawCount;
    core->RedrawViews(0);
    EXPECT_EQ(core->redrawCount, redraws + 1);
    EXPECT_EQ(core->lastRedrawFlags, REDRAW_NORMAL);
    core->RedrawViews(0, REDRAW_INTERACTIVE);
    EXPECT_EQ(core->redrawCount, redraws + 2);
    EXPECT_EQ(core->lastRedrawFlags, REDRAW_INTERACTIVE);

    // The host only takes the mode off its stack; the caller still owns and deletes it.
    auto mode = std::make_unique<MoveModBoxCMode>(nullptr, core);
    // DeleteMode is expected to append the very pointer to deletedModes; the unique_ptr still
    // frees the mode.
    std::size_t deleted = core->deletedModes.size();
    core->DeleteMode(mode.get());
    ASSERT_EQ(core->deletedModes.size(), deleted + 1);
    EXPECT_EQ(core->deletedModes.back(), mode.get());
}

// ---------------------------------------------------------------------------------------------
// Host classes

// A mesh object of two triangles with a material id, a map channel and a selection.
std::unique_ptr<TriObject> MakeQuadObject() {
    // The two faces are 0-1-2 and 0-2-3 over a 2 x 3 rectangle. Face 0 has material id 3, face 1
    // has edge visibility 1, 1, 0 and is selected, and map channel 1 is enabled, so a later
    // comparison covers all of these.
    auto obj = std::make_unique<TriObject>();
    Mesh& m = obj->GetMesh();
    m.setNumVerts(4);
    m.setVert(0, Point3(0.0f, 0.0f, 0.0f));
    m.setVert(1, Point3(2.0f, 0.0f, 0.0f));
    m.setVert(2, Point3(2.0f, 3.0f, 0.0f));
    m.setVert(3, Point3(0.0f, 3.0f, 0.0f));
    m.setNumFaces(2);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(0, 2, 3);
    m.faces[0].setMatID(3);
    m.faces[1].setEdgeVisFlags(1, 1, 0);
    m.setMapSupport(1);
    m.FaceSel().Set(1);
    return obj;
}

// A modifier created by the host and released the way the host releases it.
struct ModifierDeleter {
    // Host objects are released with DeleteThis, not delete; unique_ptr calls this only for a
    // non-null pointer.
    void operator()(Modifier* m) const { m->DeleteThis(); }
};
using ModifierPtr = std::unique_ptr<Modifier, ModifierDeleter>;

ModifierPtr MakeClipVolume() {
    // CreateInstance gives null for an unknown pair, so the result may be null and tests assert on
    // it first.
    return ModifierPtr(
        static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, CLIP_VOLUME_MOD_CLASS_ID)));
}

TEST(HostClasses, ClipVolumeModifierHasTwoFloatParameters) {
    ModifierPtr mod = MakeClipVolume();
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->SuperClassID(), OSM_CLASS_ID);
    EXPECT_EQ(mod->ClassID(), CLIP_VOLUME_MOD_CLASS_ID);
    EXPECT_EQ(mod->InputType(), triObjectClassID);

    // Block 0 must be the modifier's reference 0, be found again by its own ID, and name the
    // modifier as its owner.
    IParamBlock2* pb = mod->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(mod->GetReference(0), pb);
    EXPECT_EQ(mod->GetParamBlockByID(pb->ID()), pb);
    EXPECT_EQ(pb->GetOwner(), mod.get());
    ASSERT_EQ(pb->NumParams(), 2);
    // Each of the two parameters must be a float that takes 1.0 at time 0 and reads back
    // unchanged.
    for (ParamID id : {0, 1}) {
        SCOPED_TRACE(id);
        const ParamDef* def = pb->GetDesc()->GetParamDef(id);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->type, TYPE_FLOAT);
        EXPECT_TRUE(pb->SetValue(id, 0, 1.0f, 0));
        EXPECT_EQ(pb->GetFloat(id), 1.0f);
    }
}

TEST(HostClasses, EachInstanceHasItsOwnBlock) {
    ModifierPtr a = MakeClipVolume();
    ModifierPtr b = MakeClipVolume();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    // Parameter 0 of a is set to 1 at time 0; b's still reads 0, so the blocks are not shared.
    a->GetParamBlock(0)->SetValue(0, 0, 1.0f);
    EXPECT_EQ(b->GetParamBlock(0)->GetFloat(0), 0.0f);
}

TEST(HostClasses, UnknownClassesGiveNull) {
    // An unknown id, a default Class_ID, and the clip-volume id under a different superclass all
    // give null: the superclass and class id must match together.
    EXPECT_EQ(CreateInstance(OSM_CLASS_ID, Class_ID(0x3b9b1a16, 0)), nullptr);
    EXPECT_EQ(CreateInstance(OSM_CLASS_ID, Class_ID()), nullptr);
    EXPECT_EQ(CreateInstance(GEOMOBJECT_CLASS_ID, CLIP_VOLUME_MOD_CLASS_ID), nullptr);
    EXPECT_EQ(CreateInstance(TEXMAP_CLASS_ID, CLIP_VOLUME_MOD_CLASS_ID), nullptr);
}

TEST(HostClasses, ClipVolumeLeavesTheMeshAsItIs) {
    ModifierPtr mod = MakeClipVolume();
    ASSERT_NE(mod, nullptr);
    std::unique_ptr<TriObject> obj = MakeQuadObject();
    // The mesh is copied by value so the comparison sees its state before ModifyObject.
    const Mesh before = obj->GetMesh();

    ObjectState os(obj.get());
    ModContext mc;
    // Called at time 0 with an empty ModContext and no node.
    mod->ModifyObject(0, mc, &os, nullptr);

    // The state must still hold the same object: the modifier neither replaces nor copies it.
    EXPECT_EQ(os.obj, obj.get());
    const Mesh& after = obj->GetMesh();
    EXPECT_EQ(after.verts, before.verts);
    ASSERT_EQ(after.getNumFaces(), before.getNumFaces());
    for (int f = 0; f < after.getNumFaces(); ++f) {
        SCOPED_TRACE(f);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(after.faces[f].v[k], before.faces[f].v[k]);
        EXPECT_EQ(after.faces[f].flags, before.faces[f].flags);
        EXPECT_EQ(after.faces[f].smGroup, before.faces[f].smGroup);
    }
    // Channel 1 must survive with the same vertices and the same per-face indices.
    ASSERT_TRUE(after.mapSupport(1));
    EXPECT_EQ(after.Map(1).tv, before.Map(1).tv);
    ASSERT_EQ(after.Map(1).tf.size(), before.Map(1).tf.size());
    for (std::size_t f = 0; f < after.Map(1).tf.size(); ++f) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(after.Map(1).tf[f].t[k], before.Map(1).tf[f].t[k]);
    }
    EXPECT_EQ(after.faceSel, before.faceSel);
}

// ---------------------------------------------------------------------------------------------
// Objects in the pipeline

// An object of the pipeline that is not a mesh.
class OtherObject : public Object {
  public:
    // Answers REF_SUCCEED to every message; the class only serves as a pipeline object that is not
    // a TriObject.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
};

TEST(Objects, TriObjectIsFoundFromTheObjectState) {
    TriObject tri;
    ObjectState triState(&tri);
    // dynamic_cast finds a TriObject through the state; for another object, or for a default state
    // with a null obj, it gives null.
    EXPECT_EQ(dynamic_cast<TriObject*>(triState.obj), &tri);
    EXPECT_EQ(tri.ClassID(), triObjectClassID);
    EXPECT_EQ(tri.SuperClassID(), GEOMOBJECT_CLASS_ID);
    EXPECT_EQ(&tri.GetMesh(), &tri.mesh);

    OtherObject other;
    ObjectState otherState(&other);
    EXPECT_EQ(dynamic_cast<TriObject*>(otherState.obj), nullptr);
    EXPECT_EQ(dynamic_cast<TriObject*>(ObjectState().obj), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Plug-in libraries (loading real plug-ins is tested with the plug-ins)

TEST(PluginLibraryTest, MissingFileGivesNullAndAMessage) {
    // The message must name the file.
    const std::string path = "/nonexistent/dir/no_such_plugin.so";
    std::string error;
    EXPECT_EQ(PluginLibrary::Load(path, error), nullptr);
    EXPECT_NE(error.find("no_such_plugin.so"), std::string::npos) << error;
}

TEST(PluginLibraryTest, ABareNameIsAFileInTheCurrentFolder) {
    // A plug-in module copied under a bare name into a folder of its own.
    const char* plugins = std::getenv("PLUGIN_DIR");
    // PLUGIN_DIR must name the folder that holds plankset2027.so.
    ASSERT_NE(plugins, nullptr);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "scene_test_bare_name";
    std::filesystem::create_directories(folder);
    // Overwrites a copy left by an earlier run.
    std::filesystem::copy_file(std::filesystem::path(plugins) / "plankset2027.so",
                               folder / "copy.so",
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path before = std::filesystem::current_path();
    // With this as the current folder, Load turns "copy.so" into "./copy.so".
    std::filesystem::current_path(folder);
    std::string error;
    {
        // The scope ends the library object before the next Load; its destructor leaves the
        // library mapped.
        auto lib = PluginLibrary::Load("copy.so", error);
        ASSERT_NE(lib, nullptr) << error;
        EXPECT_EQ(lib->LibNumberClasses(), 1);
    }
    // A library that only the library path knows is not found under its bare name.
    EXPECT_EQ(PluginLibrary::Load("libc.so.6", error), nullptr);
    EXPECT_NE(error.find("libc.so.6"), std::string::npos) << error;
    EXPECT_EQ(error.find("entry point"), std::string::npos) << error;
    // Restores the folder that the rest of the process expects.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

TEST(PluginLibraryTest, FileThatIsNoLibraryGivesNullAndAMessage) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "scene_test_not_a_library.so";
    {
        // A text file with a .so name, which dlopen rejects; only a non-empty message is required.
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("this is text, not code\n", f);
        std::fclose(f);
    }
    std::string error;
    EXPECT_EQ(PluginLibrary::Load(path.string(), error), nullptr);
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(path);
}

TEST(PluginLibraryTest, LibraryWithoutTheEntryPointsGivesNullAndAMessage) {
    // The host's own library loads fine but exports none of a plug-in's entry points.
    Dl_info info{};
    // dladdr gives the file that holds GetCOREInterface. Its path contains a slash, so Load uses
    // it as is: it loads, then fails with a message naming the path and a missing entry point.
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&GetCOREInterface), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    const std::string path = info.dli_fname;
    std::string error;
    EXPECT_EQ(PluginLibrary::Load(path, error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("entry point"), std::string::npos) << error;
}

}  // namespace
