// Objects, modifiers and the pipeline records the host passes to a modifier's evaluation:
// BaseObject, Object, TriObject, Modifier, ObjectState, ModContext and INode.
#pragma once

#include "host/geom/box3.h"
#include "host/geom/matrix3.h"
#include "host/geom/quat.h"
#include "host/mesh/mesh.h"
#include "host/refs/interval.h"
#include "host/refs/reference.h"
#include "host/scene/core_interface.h"
#include "host/scene/subobject.h"

class CreateMouseCallBack;
class INode;
class ModContext;

using ChannelMask = DWORD;
constexpr ChannelMask ALL_CHANNELS = 0x23FF;

class BaseObject : public ReferenceTarget {
  public:
    virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }
    // Opening and closing the object's user interface in the command panel.
    virtual void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
        (void)ip, (void)flags, (void)prev;
    }
    virtual void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
        (void)ip, (void)flags, (void)next;
    }
    // The object's name; older hosts ask without the localised switch.
    virtual const wchar_t* GetObjectName() { return L""; }
    virtual const wchar_t* GetObjectName(bool localized) {
        (void)localized;
        return GetObjectName();
    }

    // Sub-object levels: their number and each level's type (level i + 1), null past the end.
    virtual int NumSubObjTypes() { return 0; }
    virtual ISubObjType* GetSubObjType(int i) {
        (void)i;
        return nullptr;
    }
    // The user entered level (0: the object itself); the object may set the modes for it.
    virtual void ActivateSubobjSel(int level, XFormModes& modes) { (void)level, (void)modes; }
    // One increment of the host's transform tools at the current sub-object level: partm is
    // the frame of the part, tmAxis that of the transform axis, val the increment.
    virtual void Move(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Point3& val,
                      BOOL localOrigin = FALSE) {
        (void)t, (void)partm, (void)tmAxis, (void)val, (void)localOrigin;
    }
    virtual void Rotate(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Quat& val,
                        BOOL localOrigin = FALSE) {
        (void)t, (void)partm, (void)tmAxis, (void)val, (void)localOrigin;
    }
    virtual void Scale(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Point3& val,
                       BOOL localOrigin = FALSE) {
        (void)t, (void)partm, (void)tmAxis, (void)val, (void)localOrigin;
    }
    // Where the gizmos of the current level are, reported to cb.
    virtual void GetSubObjectCenters(SubObjAxisCallback* cb, TimeValue t, INode* node,
                                     ModContext* mc) {
        (void)cb, (void)t, (void)node, (void)mc;
    }
    virtual void GetSubObjectTMs(SubObjAxisCallback* cb, TimeValue t, INode* node, ModContext* mc) {
        (void)cb, (void)t, (void)node, (void)mc;
    }
};

class Object : public BaseObject {};

// A triangle-mesh object.
class TriObject : public Object {
  public:
    Mesh mesh;
    Mesh& GetMesh() { return mesh; }
    Class_ID ClassID() override { return triObjectClassID; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
};

// The object flowing through the modifier stack.
class ObjectState {
  public:
    ObjectState() = default;
    explicit ObjectState(Object* o) : obj(o) {}
    Object* obj = nullptr;
};

// Per-application data of a modifier.
class LocalModData {
  public:
    virtual ~LocalModData() = default;
};

class ModContext {
  public:
    Matrix3* tm = nullptr;
    Box3* box = nullptr;
    LocalModData* localData = nullptr;
};

// A node of the scene: an object placed by a transform.
class INode {
  public:
    virtual ~INode() = default;
    // The object's transform at t.
    virtual Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) = 0;
    // The node's unique handle.
    virtual ULONG GetHandle() = 0;
};

class Modifier : public BaseObject {
  public:
    virtual ChannelMask ChannelsUsed() = 0;
    virtual ChannelMask ChannelsChanged() = 0;
    // The class of object the modifier takes as input.
    virtual Class_ID InputType() = 0;
    // Modifies os's object in place.
    virtual void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) = 0;
};
