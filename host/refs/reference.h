// The host's class framework and reference system: Animatable (flags, sub-anims, identity),
// ReferenceMaker (holds references to targets and hears their change messages) and
// ReferenceTarget (is referenced, notifies its dependents, is cloned). A target whose last
// dependent lets it go deletes itself through DeleteThis.
#pragma once

#include <new>
#include <vector>

#include "host/base/api_release.h"
#include "host/base/class_id.h"
#include "host/base/interface_id.h"
#include "host/base/win_types.h"
#include "host/base/wstr.h"
#include "host/refs/interval.h"

// Allocation through the host's heap.
class MaxHeapOperators {
  public:
    static void* operator new(std::size_t n) { return ::operator new(n); }
    static void* operator new(std::size_t n, const std::nothrow_t& nt) noexcept {
        return ::operator new(n, nt);
    }
    static void operator delete(void* p) noexcept { ::operator delete(p); }
    static void operator delete(void* p, const std::nothrow_t& nt) noexcept {
        ::operator delete(p, nt);
    }
};

using RefResult = int;
constexpr RefResult REF_FAIL = 0;
constexpr RefResult REF_SUCCEED = 1;
constexpr RefResult REF_DONTCARE = 2;
constexpr RefResult REF_STOP = 3;

using RefMessage = unsigned int;
constexpr RefMessage REFMSG_TARGET_DELETED = 0x20;
constexpr RefMessage REFMSG_CHANGE = 0x50;
// A parameter block changed the structure of a table (its length, or the texture in an entry);
// LastNotifyParamID names the table while it is sent.
constexpr RefMessage REFMSG_SUBANIM_STRUCTURE_CHANGED = 0x102;
// A dependent dropped its reference to the sender.
constexpr RefMessage REFMSG_REF_DELETED = 0x103;

using PartID = unsigned long;
constexpr PartID PART_GEOM = 0x2;
constexpr PartID PART_DISPLAY = 0x40;
constexpr PartID PART_ALL = 0xFFFFFFFFul;

constexpr SClass_ID NOTIFY_ALL = 0xFFFFFFFFu;

// Flags of Animatable's flag word.
constexpr DWORD A_OBJECT_REDUCED = 0x20;  // the host's "disabled" bit of a modifier
constexpr DWORD A_MOD_BEING_EDITED = 0x40;

class ReferenceTarget;
using RefTargetHandle = ReferenceTarget*;
class ReferenceMaker;

// Results of DependentEnumProc::proc.
constexpr int DEP_ENUM_CONTINUE = 0;
constexpr int DEP_ENUM_HALT = 1;
constexpr int DEP_ENUM_SKIP = 2;  // go on, but not into the dependents of this maker

// Visited by ReferenceTarget::DoEnumDependents once per maker.
class DependentEnumProc {
  public:
    virtual ~DependentEnumProc() = default;
    virtual int proc(ReferenceMaker* rmaker) = 0;
};
class RemapDir;
class IParamBlock2;
using BlockID = short;

class Animatable : public MaxHeapOperators {
  public:
    Animatable() = default;
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
    virtual ~Animatable() = default;

    // Deletes the object; the host calls this instead of delete.
    virtual void DeleteThis() { delete this; }

    virtual SClass_ID SuperClassID() { return 0; }
    virtual Class_ID ClassID() { return Class_ID(); }
    // The class's name. Releases with localised names also ask with the switch; that form
    // defaults to the plain one's answer.
    virtual void GetClassName(WStr& s) { s = WStr(); }
#if HOST_API_LOCALIZED_NAMES
    virtual void GetClassName(WStr& s, bool localized) {
        (void)localized;
        GetClassName(s);
    }
#else
  private:
    // The slot of the localised form, which this release lacks: the one name there is.
    virtual void ReservedGetClassNameLocalized(WStr& s, bool) { GetClassName(s); }

  public:
#endif

    // Frees data the object can rebuild.
    virtual void FreeCaches() {}

    // The interface of id that the object offers, or null.
    virtual BaseInterface* GetInterface(Interface_ID id) {
        (void)id;
        return nullptr;
    }

    virtual int NumSubs() { return 0; }
    virtual Animatable* SubAnim(int i) {
        (void)i;
        return nullptr;
    }

    // Parameter blocks of the object.
    virtual int NumParamBlocks() { return 0; }
    virtual IParamBlock2* GetParamBlock(int i) {
        (void)i;
        return nullptr;
    }
    virtual IParamBlock2* GetParamBlockByID(BlockID id) {
        (void)id;
        return nullptr;
    }

    void SetAFlag(DWORD mask) { aflag |= mask; }
    void ClearAFlag(DWORD mask) { aflag &= ~mask; }
    bool TestAFlag(DWORD mask) const { return (aflag & mask) != 0; }

  private:
    DWORD aflag = 0;
};

class ReferenceMaker : public Animatable {
  public:
    ~ReferenceMaker() override;

    virtual int NumRefs() { return 0; }
    virtual RefTargetHandle GetReference(int i) {
        (void)i;
        return nullptr;
    }
    // Makes target the reference i (or drops it when target is null); releases what it held,
    // which deletes itself when deleteOld is true and this was its last dependent.
    RefResult ReplaceReference(int which, RefTargetHandle newTarget, BOOL deleteOld = TRUE);
    // Drops reference i.
    RefResult DeleteReference(int which);
    // Drops every reference the maker holds.
    RefResult DeleteAllRefs();

    // Whether the reference to target is a real dependency (the maker depends on it) rather
    // than a weak one; a weak target is shared, not cloned, when the maker is cloned.
    virtual BOOL IsRealDependency(ReferenceTarget* target) {
        (void)target;
        return TRUE;
    }
    // Whether a weak reference to target is saved with the scene.
    virtual BOOL ShouldPersistWeakRef(RefTargetHandle target) {
        (void)target;
        return FALSE;
    }

    // Called for every message that a referenced target sends to its dependents.
    virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                       PartID& partID, RefMessage message, BOOL propagate) = 0;

  protected:
    // Stores the reference; called by the reference system only.
    virtual void SetReference(int i, RefTargetHandle target) {
        (void)i;
        (void)target;
    }
    friend class ReferenceTarget;
    friend class ClassDesc2;
};

class ReferenceTarget : public ReferenceMaker {
  public:
    ~ReferenceTarget() override;

    // Sends message to every dependent; with propagate, a dependent that is itself a target
    // passes it on to its own dependents when it answers REF_SUCCEED.
    RefResult NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                               SClass_ID sclass = NOTIFY_ALL, BOOL propagate = TRUE,
                               RefTargetHandle hTarg = nullptr);
    // The makers that hold a reference to this target, in the order they took it.
    const std::vector<ReferenceMaker*>& Dependents() const { return dependents; }

    // A copy of the target; remap keeps shared sub-references shared.
    virtual ReferenceTarget* Clone(RemapDir& remap) {
        (void)remap;
        return nullptr;
    }
    // Copies the host-level state of from into to after a Clone.
    void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap);
    // Calls dep->proc on this target, then on every maker that depends on it, directly or
    // through other targets, each maker once; stops at DEP_ENUM_HALT. Returns 1 when halted.
    int DoEnumDependents(DependentEnumProc* dep);

  private:
    friend class ReferenceMaker;
    // A dependent dropped its reference and the target lives on: the target hears
    // REFMSG_REF_DELETED.
    void ReferenceDeleted();
    void AddDependent(ReferenceMaker* m);
    // Removes one dependency of m; returns true when no dependent is left.
    bool RemoveDependent(ReferenceMaker* m);

    std::vector<ReferenceMaker*> dependents;
    bool deleting = false;
};

// Called with every target as its destruction begins (the script engine forgets its wrappers
// this way); null for none.
using TargetDeletedObserver = void (*)(ReferenceTarget* target);
void SetTargetDeletedObserver(TargetDeletedObserver observer);

// The clone directory: each target is cloned once within one clone operation.
class RemapDir {
  public:
    // The clone of target (made on first request), or null for null.
    ReferenceTarget* CloneRef(ReferenceTarget* target);
    void AddEntry(ReferenceTarget* original, ReferenceTarget* clone);

  private:
    std::vector<std::pair<ReferenceTarget*, ReferenceTarget*>> entries;
};

// A RemapDir for one clone operation.
RemapDir& NewRemapDir();
