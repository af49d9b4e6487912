// PlanksetMod: the floor modifier. It holds the instance's parameter block (reference 0) and
// turns a flat base mesh into a floor of boards when the host evaluates it.
#pragma once

#include "host/geom/box3.h"
#include "host/mesh/mesh.h"
#include "host/params/paramblock2.h"
#include "host/scene/core_interface.h"
#include "host/scene/object.h"
#include "plankset/board_set.h"

namespace plankset {

constexpr Class_ID PLANKSET_CLASS_ID{0x45ec4b60, 0x53382645};

class PlanksetMod : public Modifier {
  public:
    // loading: the instance is being created to be filled from a scene file.
    explicit PlanksetMod(BOOL loading);
    ~PlanksetMod() override;

    // Animatable
    void DeleteThis() override { delete this; }
    void GetClassName(WStr& s) override;
#if HOST_API_LOCALIZED_NAMES
    void GetClassName(WStr& s, bool localized) override;
#endif
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return PLANKSET_CLASS_ID; }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int) override { return pblock; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int) override { return pblock; }
    IParamBlock2* GetParamBlockByID(BlockID id) override;

    // References
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return pblock; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // BaseObject
    CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;
    const wchar_t* GetObjectName() override;
#if HOST_API_LOCALIZED_NAMES
    const wchar_t* GetObjectName(bool localized) override;
#endif

    // The Center sub-object (level 1): the host's transform tools move, turn and scale
    // ModifierCenter.
    int NumSubObjTypes() override { return 1; }
    ISubObjType* GetSubObjType(int i) override;
    void ActivateSubobjSel(int level, XFormModes& modes) override;
    void Move(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Point3& val,
              BOOL localOrigin = FALSE) override;
    void Rotate(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Quat& val,
                BOOL localOrigin = FALSE) override;
    void Scale(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Point3& val,
               BOOL localOrigin = FALSE) override;
    void GetSubObjectCenters(SubObjAxisCallback* cb, TimeValue t, INode* node,
                             ModContext* mc) override;
    void GetSubObjectTMs(SubObjAxisCallback* cb, TimeValue t, INode* node, ModContext* mc) override;

    // Modifier
    void FreeCaches() override { cachedMesh.FreeAll(); }
    ChannelMask ChannelsUsed() override { return ALL_CHANNELS; }
    ChannelMask ChannelsChanged() override { return ALL_CHANNELS; }
    Class_ID InputType() override { return triObjectClassID; }
    void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) override;

    // The pattern generators: each lays flat boards over patternBox into boardMesh (fresh and
    // empty) and fills the board vectors it has values for.
    void BuildStandardPattern(Box3 patternBox, Mesh& boardMesh, std::vector<Point3>& centres,
                              std::vector<float>& rotations, std::vector<float>& tiltDirections,
                              std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
                              std::vector<float>& tiltExtents, std::vector<float>& uOffsets,
                              std::vector<float>& vOffsets);

    void BuildHerringbonePattern(Box3 patternBox, Mesh& boardMesh, std::vector<Point3>& centres,
                                 std::vector<float>& rotations, std::vector<float>& tiltDirections,
                                 std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
                                 std::vector<float>& tiltExtents);
    void BuildChevronPattern(Box3 patternBox, Mesh& boardMesh, std::vector<Point3>& centres,
                             std::vector<float>& rotations, std::vector<float>& tiltDirections,
                             std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
                             std::vector<float>& tiltExtents, std::vector<float>& uOffsets,
                             std::vector<float>& vOffsets);
    void BuildBasketWeavePattern(Box3 patternBox, Mesh& boardMesh, std::vector<Point3>& centres,
                                 std::vector<float>& rotations, std::vector<float>& uOffsets,
                                 std::vector<float>& vOffsets, std::vector<float>& tiltDirections,
                                 std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
                                 std::vector<float>& tiltExtents);
    void BuildHexagonPattern(Box3 patternBox, Mesh& boardMesh, std::vector<Point3>& centres,
                             std::vector<float>& rotations, std::vector<float>& uOffsets,
                             std::vector<float>& vOffsets, std::vector<float>& tiltDirections,
                             std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
                             std::vector<float>& tiltExtents);

    // Board finishing, run by the evaluation between the turn-back of the boards and board
    // mapping: clips boardMesh to the base in mesh (the flattened input), then welds, extrudes
    // and bevels; mesh holds the finished boards afterwards. s is Scale at the evaluation time.
    void FinishBoards(TimeValue t, ModContext& mc, ObjectState* os, INode* node, Mesh& mesh,
                      const Mesh& boardMesh, float s);

    // Board mapping: per-board texture coordinates in UVChannel, random flips and offsets, and
    // the tilt. directionRotation is the turn by +Direction, or null when Direction is 0.
    void MapBoards(Mesh& mesh, float uScale, float vScale, const std::vector<Point3>& centres,
                   const std::vector<float>& rotations, const std::vector<float>& tiltDirections,
                   const std::vector<float>& tiltAmounts, const std::vector<float>& tiltMins,
                   const std::vector<float>& tiltExtents, const std::vector<float>& uOffsets,
                   const std::vector<float>& vOffsets, const Matrix3* directionRotation);

    // Presets: writes the parameters to an INI file chosen in the host's save dialog, or sets
    // them from one chosen in the open dialog. Cancelled dialogs and failures change nothing.
    void SavePreset();
    void LoadPreset();

    // Process-wide: the host modifier applied to the base before clipping, created by the first
    // instance and never released.
    static Modifier* ClipVolumeModifier;
    // The Center sub-object's transform modes while an instance is being edited.
    static MoveModBoxCMode* CenterMoveMode;
    static RotateModBoxCMode* CenterRotateMode;
    static UScaleModBoxCMode* CenterUScaleMode;
    static NUScaleModBoxCMode* CenterNUScaleMode;
    static SquashModBoxCMode* CenterSquashMode;

    // Members, in declaration order.
    IParamBlock2* pblock = nullptr;
    // Copy of the last complete result, in object space; empty until the first one.
    Mesh cachedMesh;
    // The coplanarity test need not run (any more).
    bool inputChecked;
    // 0 once the user refused a base that is not flat: the input then passes unchanged.
    int inputAccepted;

    // The most boards a generator lays in one evaluation: the evaluation sets it far above
    // what the board-count warning lets through, so that only a layout the estimate cannot see
    // (one that never ends, or grows with a parameter the estimate does not read) meets it.
    static constexpr int kBoardCeiling = 1 << 22;
    int boardLimit = kBoardCeiling;
    // The limit never exceeds this; tests and the fuzzer lower it to keep accepted floors small.
    int boardCeiling = kBoardCeiling;

  protected:
    void SetReference(int, RefTargetHandle target) override {
        pblock = dynamic_cast<IParamBlock2*>(target);
    }
};

// True when the mesh is not accepted as flat: a face turned more than about 18 degrees away
// from face 0 (or normals that cannot be built).
bool HasNonCoplanarFaces(Mesh& mesh);
// Sets every vertex's z to 0.
void FlattenMesh(Mesh& mesh);

// The modifier's class descriptor, for code inside the library.
ClassDesc2* GetPlanksetModDesc();

}  // namespace plankset
