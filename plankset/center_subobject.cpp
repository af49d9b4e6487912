// The Center sub-object: the host's transform tools move, turn and scale ModifierCenter, the
// frame the pattern is laid in. Every operation reads and writes the matrix at time 0.
#include "plankset/center_subobject.h"

#include "plankset/library.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"
#include "plankset/resources/resource.h"

namespace plankset {
namespace {

// The type is named once per process, on the first request.
bool centerNamed = false;

Matrix3 ReadCenter(IParamBlock2* pb) { return pb->GetMatrix3(ModifierCenter, 0, 0); }

}  // namespace

XFormModes CenterTransformModes() {
    // The non-uniform scale mode serves as the plain scale mode.
    return XFormModes(PlanksetMod::CenterMoveMode, PlanksetMod::CenterRotateMode,
                      PlanksetMod::CenterNUScaleMode, PlanksetMod::CenterUScaleMode,
                      PlanksetMod::CenterSquashMode, nullptr);
}

ISubObjType* PlanksetMod::GetSubObjType(int i) {
    if (!centerNamed) {
        centerNamed = true;
        const wchar_t* name = LoadResString(IDS_CENTER);
        CenterSubObjType.SetName(name ? name : L"");
    }
    return i == 0 ? &CenterSubObjType : nullptr;
}

void PlanksetMod::ActivateSubobjSel(int level, XFormModes& modes) {
    if (level == 1) modes = CenterTransformModes();
    NotifyDependents(FOREVER, PART_DISPLAY, REFMSG_CHANGE);
}

void PlanksetMod::Move(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Point3& val,
                       BOOL localOrigin) {
    (void)t, (void)localOrigin;
    if (!pblock) return;
    const Matrix3 M = partm * Inverse(tmAxis);
    const Matrix3 D = M * TransMatrix(val) * Inverse(M);
    Matrix3 C = ReadCenter(pblock);
    C.Translate(D.GetTrans());
    pblock->SetValue(ModifierCenter, 0, C, 0);
}

void PlanksetMod::Rotate(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Quat& val,
                         BOOL localOrigin) {
    (void)t, (void)localOrigin;
    if (!pblock) return;
    const Matrix3 M = partm * Inverse(tmAxis);
    const Matrix3 N = Inverse(M);
    Matrix3 Q;
    val.MakeMatrix(Q, false);
    const Matrix3 R = M * Q * N;
    Matrix3 C = ReadCenter(pblock);
    // The centre turns about its own origin and does not move.
    const Point3 p = C.GetTrans();
    C = C * R;
    C.SetTrans(p);
    pblock->SetValue(ModifierCenter, 0, C, 0);
}

void PlanksetMod::Scale(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Point3& val,
                        BOOL localOrigin) {
    (void)t, (void)localOrigin;
    if (!pblock) return;
    Matrix3 C = ReadCenter(pblock);
    const Point3 s = (tmAxis * Inverse(partm)).VectorTransform(val);
    C.Scale(s, false);
    pblock->SetValue(ModifierCenter, 0, C, 0);
}

void PlanksetMod::GetSubObjectCenters(SubObjAxisCallback* cb, TimeValue t, INode* node,
                                      ModContext* mc) {
    (void)mc;
    if (!cb || !node || !pblock) return;
    const Matrix3 W = ReadCenter(pblock) * node->GetObjectTM(t, nullptr);
    cb->Center(W.GetTrans(), 0);
}

void PlanksetMod::GetSubObjectTMs(SubObjAxisCallback* cb, TimeValue t, INode* node,
                                  ModContext* mc) {
    (void)mc;
    if (!cb || !node || !pblock) return;
    cb->TM(ReadCenter(pblock) * node->GetObjectTM(t, nullptr), 0);
}

}  // namespace plankset
