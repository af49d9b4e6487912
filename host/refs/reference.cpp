#include "host/refs/reference.h"

#include <algorithm>

// The reference system keeps, per target, the list of makers that reference it (a maker that
// holds the same target in two slots appears twice). A maker finds its own references through
// NumRefs/GetReference, so it never needs a list of its own.

ReferenceMaker::~ReferenceMaker() = default;

RefResult ReferenceMaker::ReplaceReference(int which, RefTargetHandle newTarget, BOOL deleteOld) {
    if (which < 0 || which >= NumRefs()) return REF_FAIL;
    ReferenceTarget* old = GetReference(which);
    if (old == newTarget) return REF_SUCCEED;
    if (newTarget) newTarget->AddDependent(this);
    SetReference(which, newTarget);
    if (old) {
        bool orphaned = old->RemoveDependent(this);
        // A target nobody references any more is deleted, unless the caller keeps it.
        if (orphaned && deleteOld && !old->deleting) {
            old->DeleteThis();
        } else if (!old->deleting) {
            old->ReferenceDeleted();
        }
    }
    return REF_SUCCEED;
}

RefResult ReferenceMaker::DeleteReference(int which) {
    return ReplaceReference(which, nullptr, TRUE);
}

RefResult ReferenceMaker::DeleteAllRefs() {
    for (int i = 0; i < NumRefs(); ++i) {
        if (GetReference(i)) DeleteReference(i);
    }
    return REF_SUCCEED;
}

namespace {
TargetDeletedObserver targetDeletedObserver = nullptr;
}

void SetTargetDeletedObserver(TargetDeletedObserver observer) { targetDeletedObserver = observer; }

ReferenceTarget::~ReferenceTarget() {
    deleting = true;
    if (targetDeletedObserver) targetDeletedObserver(this);
    // Makers still holding this target lose the reference and hear of the deletion.
    std::vector<ReferenceMaker*> holders = dependents;
    for (ReferenceMaker* m : holders) {
        PartID part = PART_ALL;
        m->NotifyRefChanged(FOREVER, this, part, REFMSG_TARGET_DELETED, TRUE);
        for (int i = 0; i < m->NumRefs(); ++i) {
            if (m->GetReference(i) == this) m->SetReference(i, nullptr);
        }
    }
    dependents.clear();
}

void ReferenceTarget::ReferenceDeleted() {
    // A target hears messages only through its own references: it hears of the lost
    // dependent as a message of its first one.
    for (int i = 0; i < NumRefs(); ++i) {
        if (ReferenceTarget* r = GetReference(i)) {
            PartID part = PART_ALL;
            NotifyRefChanged(FOREVER, r, part, REFMSG_REF_DELETED, FALSE);
            return;
        }
    }
}

void ReferenceTarget::AddDependent(ReferenceMaker* m) { dependents.push_back(m); }

bool ReferenceTarget::RemoveDependent(ReferenceMaker* m) {
    auto it = std::find(dependents.begin(), dependents.end(), m);
    if (it != dependents.end()) dependents.erase(it);
    return dependents.empty();
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partID,
                                            RefMessage message, SClass_ID sclass, BOOL propagate,
                                            RefTargetHandle hTarg) {
    (void)sclass;
    RefTargetHandle source = hTarg ? hTarg : this;
    // A dependent may drop its reference while it is being told; walk a copy.
    std::vector<ReferenceMaker*> holders = dependents;
    for (ReferenceMaker* m : holders) {
        PartID part = partID;
        RefResult r = m->NotifyRefChanged(changeInt, source, part, message, propagate);
        if (r == REF_SUCCEED && propagate) {
            if (auto* t = dynamic_cast<ReferenceTarget*>(m)) {
                t->NotifyDependents(changeInt, part, message, sclass, propagate, nullptr);
            }
        }
    }
    return REF_SUCCEED;
}

void ReferenceTarget::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    (void)from, (void)to, (void)remap;
}

int ReferenceTarget::DoEnumDependents(DependentEnumProc* dep) {
    if (!dep) return 0;
    // Depth first from this target; a maker reached along two paths is visited once.
    std::vector<ReferenceMaker*> visited;
    std::vector<ReferenceMaker*> pending{this};
    while (!pending.empty()) {
        ReferenceMaker* m = pending.back();
        pending.pop_back();
        if (std::find(visited.begin(), visited.end(), m) != visited.end()) continue;
        visited.push_back(m);
        int r = dep->proc(m);
        if (r == DEP_ENUM_HALT) return 1;
        if (r == DEP_ENUM_SKIP) continue;
        if (auto* t = dynamic_cast<ReferenceTarget*>(m)) {
            const auto& deps = t->dependents;
            for (auto it = deps.rbegin(); it != deps.rend(); ++it) pending.push_back(*it);
        }
    }
    return 0;
}

ReferenceTarget* RemapDir::CloneRef(ReferenceTarget* target) {
    if (!target) return nullptr;
    for (auto& e : entries) {
        if (e.first == target) return e.second;
    }
    ReferenceTarget* c = target->Clone(*this);
    AddEntry(target, c);
    return c;
}

void RemapDir::AddEntry(ReferenceTarget* original, ReferenceTarget* clone) {
    entries.emplace_back(original, clone);
}

RemapDir& NewRemapDir() {
    thread_local RemapDir dir;
    dir = RemapDir();
    return dir;
}
