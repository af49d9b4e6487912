// ReferenceManager: keeps a plug-in's host references as a table of records instead of fixed
// member pointers, answers the host's reference operations from that table and hands every
// change message of a target to the callback stored in the target's record. RefPtr is the
// typed handle through which the plug-in holds one reference.
//
// Reference indices below fixedCount are fixed: index i is entry i of the table. Indices from
// fixedCount on name dynamic slots, each a run of consecutive entries whose length slotCounts
// keeps. fixedCount starts so high that every index a plug-in uses is fixed; only RemoveSlot
// lowers it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/refs/reference.h"
#include "host/refs/suspend.h"

namespace tombola {

// A change callback: a member function of its owner, called as owner.function(message,
// partID) with both passed on unchanged. Owned by the record it is given to.
class RefChangeCallback {
  public:
    virtual ~RefChangeCallback() = default;
    virtual RefResult Invoke(RefMessage& message, PartID& partID) = 0;
    // A copy bound to the same owner and function, on the heap.
    virtual RefChangeCallback* Copy() const = 0;
};

template <typename Owner>
class MemberRefChangeCallback final : public RefChangeCallback {
  public:
    using Function = RefResult (Owner::*)(RefMessage& message, PartID& partID);
    MemberRefChangeCallback(Owner* o, Function f) : owner(o), function(f) {}
    RefResult Invoke(RefMessage& message, PartID& partID) override {
        return (owner->*function)(message, partID);
    }
    RefChangeCallback* Copy() const override { return new MemberRefChangeCallback(*this); }

  private:
    Owner* owner;
    Function function;
};

// One managed reference.
class ReferenceRecord {
  public:
    static constexpr std::uint32_t kWeak = 1u;     // the target is not a real dependency
    static constexpr std::uint32_t kPersist = 2u;  // a weak target is saved with the scene

    ReferenceRecord() = default;
    ~ReferenceRecord() { delete callback; }
    ReferenceRecord(const ReferenceRecord&) = delete;
    ReferenceRecord& operator=(const ReferenceRecord&) = delete;

    void SetFlag(std::uint32_t mask) { flags |= mask; }
    void ClearFlag(std::uint32_t mask) { flags &= ~mask; }
    bool TestFlag(std::uint32_t mask) const { return (flags & mask) != 0; }
    void SetWeak(bool on) { on ? SetFlag(kWeak) : ClearFlag(kWeak); }
    void SetPersist(bool on) { on ? SetFlag(kPersist) : ClearFlag(kPersist); }
    bool IsWeak() const { return TestFlag(kWeak); }
    bool IsPersistent() const { return TestFlag(kPersist); }
    // Back to no flags, no target and no callback (the callback is not freed).
    void Init() {
        flags = 0;
        target = nullptr;
        callback = nullptr;
    }

    std::uint32_t flags = 0;
    ReferenceTarget* target = nullptr;
    RefChangeCallback* callback = nullptr;
};

// The record table's operations as the handles reach them. Never deleted through itself.
class IReferenceManager {
  public:
    // The target of the record at index; null without one.
    virtual ReferenceTarget* GetRecordTarget(std::size_t index) = 0;
    // Makes target the host reference at index; a null target also clears the record (or,
    // for a negative index, the host base's own reference).
    virtual void SetRecordTarget(int index, ReferenceTarget* target) = 0;
    // The table position of record, -1 when it is not in the table.
    virtual int FindRecord(ReferenceRecord* record) = 0;
    virtual bool HasRecord(std::size_t index) = 0;
    // Turns index into an empty dynamic slot.
    virtual bool RemoveSlot(std::size_t index) = 0;
    // A new record for fixed reference index, or for position position of dynamic slot
    // index - fixedCount (a negative position: the slot's end); takes ownership of callback
    // and makes target the host reference.
    virtual ReferenceRecord* CreateRecord(std::size_t index, int position,
                                          RefChangeCallback* callback, ReferenceTarget* target,
                                          bool weak, bool persist) = 0;
    // Deletes the record's host reference, takes it out of the table and frees it; false
    // when the record is not in the table.
    virtual bool ReleaseRecord(ReferenceRecord* record, std::size_t slotIndex) = 0;

  protected:
    ~IReferenceManager() = default;
};

// Base is the host class the plug-in derives from (it must offer MtlBase::BaseClone); N
// distinguishes instantiations and changes nothing in the behaviour.
template <typename Base, int N>
class ReferenceManager : public Base, public virtual IReferenceManager {
  public:
    ReferenceManager() = default;
    ~ReferenceManager() override {
        // The host clears the targets still held through SetReference; records that their
        // owners did not release stay allocated, as the table alone is freed here.
        this->DeleteAllRefs();
    }

    // IReferenceManager
    ReferenceTarget* GetRecordTarget(std::size_t index) override {
        if (index >= records.size() || !records[index]) return nullptr;
        return records[index]->target;
    }

    void SetRecordTarget(int index, ReferenceTarget* target) override {
        this->ReplaceReference(index, target, TRUE);
        if (target) return;
        if (index < 0) {
            Base::SetReference(index, nullptr);
        } else if (static_cast<std::size_t>(index) < records.size() && records[index]) {
            records[static_cast<std::size_t>(index)]->target = nullptr;
        }
    }

    int FindRecord(ReferenceRecord* record) override {
        const int n = static_cast<int>(records.size());
        for (int i = 0; i < n; ++i) {
            if (records[static_cast<std::size_t>(i)] == record) return i;
        }
        return -1;
    }

    bool HasRecord(std::size_t index) override {
        return index < records.size() && records[index] != nullptr;
    }

    bool RemoveSlot(std::size_t index) override {
        const std::size_t slots = slotCounts.size();
        if (index >= records.size()) {
            if (index > fixedCount && slots < index) {
                const std::uint64_t n = index - fixedCount - slots + 1;
                if (n < 0x7FFFFFFFu) records.insert(records.end(), n, nullptr);
            }
            if (index <= fixedCount && slots == 0) records.resize(index + 1, nullptr);
        }
        if (index < fixedCount) {
            // The fixed references from index on become slots of one entry each.
            const std::uint64_t end = std::min<std::uint64_t>(records.size(), fixedCount);
            if (end > index) slotCounts.insert(slotCounts.begin(), end - index, 1u);
            fixedCount = index;
        } else {
            while (slotCounts.size() < index - fixedCount + 1) slotCounts.push_back(1u);
        }
        const std::uint64_t s = index - fixedCount;
        if (s < slotCounts.size()) {
            const int entry = SlotEntryPosition(s, 0);
            if (entry >= 0 && static_cast<std::size_t>(entry) < records.size()) {
                records.erase(records.begin() + entry);
            }
        }
        slotCounts[s] = 0;
        return true;
    }

    ReferenceRecord* CreateRecord(std::size_t index, int position, RefChangeCallback* callback,
                                  ReferenceTarget* target, bool weak, bool persist) override {
        if (index < fixedCount) {
            InsertRecordAt(static_cast<int>(index), callback, weak, persist);
            this->ReplaceReference(static_cast<int>(index), target, TRUE);
            return records[index];
        }
        const std::uint64_t s = index - fixedCount;
        if (s < slotCounts.size()) {
            ++slotCounts[s];
        } else {
            slotCounts.resize(s + 1, 1u);  // each new slot starts with one entry
        }
        if (position < 0) position = static_cast<int>(slotCounts[s] - 1);
        const int entry = SlotEntryPosition(s, position);
        ReferenceRecord* record = InsertRecordAt(entry, callback, weak, persist);
        if (record && target) this->ReplaceReference(entry, target, TRUE);
        return record;
    }

    bool ReleaseRecord(ReferenceRecord* record, std::size_t slotIndex) override {
        const int i = static_cast<IReferenceManager*>(this)->FindRecord(record);
        if (i < 0) return false;
        // The host calls SetReference(i, null), which clears the record's target.
        if (record->target) this->DeleteReference(i);
        if (static_cast<std::uint64_t>(i) < fixedCount) {
            records[static_cast<std::size_t>(i)] = nullptr;  // later indices keep their place
        } else {
            records.erase(records.begin() + i);
        }
        delete record;
        if (slotIndex >= fixedCount && slotIndex - fixedCount < slotCounts.size()) {
            --slotCounts[slotIndex - fixedCount];
        }
        return true;
    }

    // Host reference operations
    int NumRefs() override { return static_cast<int>(records.size()); }

    RefTargetHandle GetReference(int i) override {
        if (i < 0 || static_cast<std::size_t>(i) >= records.size()) return nullptr;
        ReferenceRecord* r = records[static_cast<std::size_t>(i)];
        return r ? r->target : nullptr;
    }

    BOOL IsRealDependency(ReferenceTarget* target) override {
        const ReferenceRecord* r = RecordHolding(target);
        if (!r) return TRUE;
        return r->IsWeak() ? FALSE : TRUE;
    }

    BOOL ShouldPersistWeakRef(RefTargetHandle target) override {
        const ReferenceRecord* r = RecordHolding(target);
        if (!r) return TRUE;
        return r->IsPersistent() ? TRUE : FALSE;
    }

    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override {
        (void)changeInt, (void)propagate;
        int i = FindTargetIndex(hTarget);
        if (i >= 0) {
            ReferenceRecord* r = records[static_cast<std::size_t>(i)];
            if (r && r->callback) r->callback->Invoke(message, partID);
        }
        if (message == REFMSG_TARGET_DELETED && hTarget) {
            // The callback may have changed the table: look again.
            i = FindTargetIndex(hTarget);
            if (i >= 0) {
                records[static_cast<std::size_t>(i)]->target = nullptr;  // the record stays
            } else {
                Base::SetReference(-1, nullptr);
            }
        }
        return REF_SUCCEED;
    }

    void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override {
        if (!from || !to || from == to) return;
        // Weak targets are shared with the clone; real dependencies are cloned.
        for (int i = 0; i < from->NumRefs(); ++i) {
            ReferenceTarget* r = from->GetReference(i);
            if (from->IsRealDependency(r)) r = remap.CloneRef(r);
            to->ReplaceReference(i, r, TRUE);
        }
        Base::BaseClone(from, to, remap);
    }

  protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i < 0) {
            Base::SetReference(i, target);
        } else if (static_cast<std::size_t>(i) < records.size() && records[i]) {
            records[static_cast<std::size_t>(i)]->target = target;
        }
    }

    // Table state, for tests of the bookkeeping.
    std::size_t RecordCount() const { return records.size(); }
    std::size_t SlotCount() const { return slotCounts.size(); }
    std::uint64_t SlotLength(std::size_t s) const { return slotCounts[s]; }
    std::uint64_t FixedCount() const { return fixedCount; }
    ReferenceRecord* RecordAt(std::size_t i) const { return records[i]; }

  private:
    // The first position whose record holds target (an entry without a record holds null);
    // -1 when none does.
    int FindTargetIndex(ReferenceTarget* target) const {
        const int n = static_cast<int>(records.size());
        for (int i = 0; i < n; ++i) {
            const ReferenceRecord* r = records[static_cast<std::size_t>(i)];
            if ((r ? r->target : nullptr) == target) return i;
        }
        return -1;
    }

    // The record at the first position that holds target, or null when none does. A position
    // without a record holds a null target but has no record to answer for it.
    const ReferenceRecord* RecordHolding(ReferenceTarget* target) const {
        const int i = FindTargetIndex(target);
        return i < 0 ? nullptr : records[static_cast<std::size_t>(i)];
    }

    // The table position of position p of dynamic slot s, in 32 bits; -1 for a slot that does
    // not exist.
    int SlotEntryPosition(std::uint64_t s, int p) const {
        if (s >= slotCounts.size()) return -1;
        std::uint32_t entry = static_cast<std::uint32_t>(fixedCount);
        for (std::uint64_t k = 0; k < s; ++k) entry += static_cast<std::uint32_t>(slotCounts[k]);
        return static_cast<int>(entry + static_cast<std::uint32_t>(p));
    }

    // Puts a new record at position (negative: the end), reusing a null entry there or moving
    // the entry there and all after it up by one.
    ReferenceRecord* InsertRecordAt(int position, RefChangeCallback* callback, bool weak,
                                    bool persist) {
        if (position < 0) position = static_cast<int>(records.size());
        const auto at = static_cast<std::size_t>(position);
        while (at >= records.size()) records.push_back(nullptr);
        if (records[at]) records.insert(records.begin() + position, nullptr);
        auto* record = new ReferenceRecord();
        record->SetWeak(weak);
        record->SetPersist(persist);
        record->callback = callback;
        records[at] = record;
        return record;
    }

    std::vector<ReferenceRecord*> records;
    std::vector<std::uint64_t> slotCounts;
    std::uint64_t fixedCount = 0x7FFFFFFFu;
};

// The typed handle of reference N of a manager: creates its record when constructed and
// releases it, with the host's undo recording suspended, when destroyed. Not copyable.
template <typename T, int N>
class RefPtr {
  public:
    RefPtr(IReferenceManager* m, RefChangeCallback* callback)
        : manager(m),
          record(m->CreateRecord(static_cast<std::size_t>(N), 0, callback, nullptr, false, true)) {}
    virtual ~RefPtr() {
        // Releasing the reference must leave nothing in the undo stack.
        theHold.Suspend();
        manager->ReleaseRecord(record, static_cast<std::size_t>(N));
        record = nullptr;
        theHold.Resume();
    }
    RefPtr(const RefPtr&) = delete;
    RefPtr& operator=(const RefPtr&) = delete;

    // The target, read from the record directly. Only a T is ever made reference N.
    T* get() const { return static_cast<T*>(record->target); }
    T* operator->() const { return static_cast<T*>(record->target); }
    operator T*() const { return static_cast<T*>(record->target); }

  private:
    IReferenceManager* manager;
    ReferenceRecord* record;
};

}  // namespace tombola
