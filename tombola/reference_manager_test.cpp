/*
 * Tests the reference table through a bare manager over a texture map, driving it both through the
 * IReferenceManager operations and through the host's own reference calls and messages. Most tests
 * create records with CreateRecord, check positions, flags and slot bookkeeping, then call
 * DeleteAllRefs so the host drops the targets before the manager is destroyed. The destructor of
 * Manager then frees the records that are left. Tests that end with no target held skip
 * DeleteAllRefs.
 */
#include "tombola/reference_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tombola/testing/map_fixture.h"

namespace tombola {
namespace {

using testing::FlatTexmap;

// A bare manager over a texture map, with a callback that records what reaches it.
class Manager : public ReferenceManager<Texmap, 0> {
  public:
    Manager() = default;
    // Releases the records that the test left, as an owner must.
    ~Manager() override {
        // Walks from the end because releasing a dynamic entry erases it and shifts every later
        // entry down, while lower positions keep their place. Slot index 0 lies below fixedCount
        // in every test here, so no slot length is changed. Records left with a target get their
        // host reference deleted first.
        for (std::size_t i = RecordCount(); i-- > 0;) {
            if (ReferenceRecord* r = RecordAt(i)) Records()->ReleaseRecord(r, 0);
        }
    }
    AColor EvalColor(ShadeContext&) override { return AColor(); }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(); }
    ReferenceTarget* Clone(RemapDir&) override { return new Manager(); }

    RefResult Record(RefMessage& message, PartID& partID) {
        heard.push_back({message, partID});
        return REF_SUCCEED;
    }
    // The heap callback is owned by whichever record it is passed to, and is freed with that
    // record.
    RefChangeCallback* Callback() {
        return new MemberRefChangeCallback<Manager>(this, &Manager::Record);
    }
    IReferenceManager* Records() { return this; }

    using ReferenceManager::FixedCount;
    using ReferenceManager::RecordCount;
    using ReferenceManager::SlotCount;
    using ReferenceManager::SlotLength;

    struct Heard {
        RefMessage message;
        PartID part;
    };
    std::vector<Heard> heard;
};

using ReferenceManagerTest = testing::MapFixture;

TEST_F(ReferenceManagerTest, AFreshMapHoldsItsBlockAsReferenceZero) {
    EXPECT_EQ(map->NumRefs(), 1);
    EXPECT_EQ(map->GetReference(0), pb);
    EXPECT_EQ(map->GetReference(1), nullptr);
    EXPECT_EQ(map->GetReference(-1), nullptr);
    EXPECT_EQ(map->IsRealDependency(pb), TRUE);
    EXPECT_EQ(map->ShouldPersistWeakRef(pb), TRUE);
    FlatTexmap stranger(AColor(0, 0, 0, 1));
    EXPECT_EQ(map->IsRealDependency(&stranger), TRUE);
    EXPECT_EQ(map->ShouldPersistWeakRef(&stranger), TRUE);
}

TEST(ReferenceManager, WeakAndPersistFlagsAnswerTheHostsQuestions) {
    Manager m;
    auto* real = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* weak = new FlatTexmap(AColor(0, 1, 0, 1));
    auto* weakSaved = new FlatTexmap(AColor(0, 0, 1, 1));
    // r0 asks for no weak flag, so only kPersist is set. The table then has three entries, so
    // index 3 and index 7 lie beyond it.
    ReferenceRecord* r0 = m.Records()->CreateRecord(0, 0, nullptr, real, false, true);
    m.Records()->CreateRecord(1, 0, nullptr, weak, true, false);
    m.Records()->CreateRecord(2, 0, nullptr, weakSaved, true, true);
    EXPECT_EQ(r0->flags, ReferenceRecord::kPersist);
    EXPECT_EQ(m.NumRefs(), 3);
    EXPECT_EQ(m.IsRealDependency(real), TRUE);
    EXPECT_EQ(m.IsRealDependency(weak), FALSE);
    EXPECT_EQ(m.ShouldPersistWeakRef(weak), FALSE);
    EXPECT_EQ(m.ShouldPersistWeakRef(weakSaved), TRUE);
    EXPECT_TRUE(m.Records()->HasRecord(2));
    EXPECT_FALSE(m.Records()->HasRecord(3));
    EXPECT_EQ(m.Records()->GetRecordTarget(1), weak);
    EXPECT_EQ(m.Records()->GetRecordTarget(7), nullptr);
    // Lets the host drop the three targets while the manager still answers SetReference, leaving
    // records with null targets for the destructor.
    m.DeleteAllRefs();
}

// A position without a record holds nothing: asking about a null target there must not
// reach for a record, and a clone passes the empty position on.
TEST(ReferenceManager, APositionWithoutARecordCountsAsNoRecord) {
    Manager from;
    auto* weak = new FlatTexmap(AColor(0, 1, 0, 1));
    // A fixed index past the table's end pads it with null entries, so position 0 holds no record:
    // NumRefs is 2.
    from.Records()->CreateRecord(1, 0, nullptr, weak, true, false);
    ASSERT_EQ(from.NumRefs(), 2);
    ASSERT_FALSE(from.Records()->HasRecord(0));
    // FindTargetIndex(nullptr) stops at the empty position 0. With no record there, both answers
    // fall back to TRUE.
    EXPECT_EQ(from.IsRealDependency(nullptr), TRUE);
    EXPECT_EQ(from.ShouldPersistWeakRef(nullptr), TRUE);

    Manager to;
    to.Records()->CreateRecord(1, 0, nullptr, nullptr, true, false);
    // Position 0 counts as a real dependency, so it goes through the remap, and the test expects
    // to's position 0 to stay null. Position 1 is weak and is shared.
    to.BaseClone(&from, &to, NewRemapDir());
    EXPECT_EQ(to.GetReference(0), nullptr);
    EXPECT_EQ(to.GetReference(1), weak);
    to.DeleteAllRefs();
    from.DeleteAllRefs();
}

TEST(ReferenceManager, MessagesReachTheRecordsCallbackUnchanged) {
    Manager m;
    auto* target = new FlatTexmap(AColor(1, 0, 0, 1));
    m.Records()->CreateRecord(0, 0, m.Callback(), target, false, true);
    // The host hands this message to m's NotifyRefChanged. That finds the target at position 0 and
    // invokes its record's callback with the part and message unchanged.
    target->NotifyDependents(FOREVER, 0x1234, REFMSG_CHANGE);
    ASSERT_EQ(m.heard.size(), 1u);
    EXPECT_EQ(m.heard[0].message, REFMSG_CHANGE);
    EXPECT_EQ(m.heard[0].part, 0x1234u);

    // From an object that no record holds: no callback, and still success.
    FlatTexmap stranger(AColor(0, 0, 0, 1));
    PartID part = PART_ALL;
    // The table holds no null entry here, so FindTargetIndex returns -1, no callback runs, and
    // REFMSG_CHANGE needs no further step.
    EXPECT_EQ(m.NotifyRefChanged(FOREVER, &stranger, part, REFMSG_CHANGE, TRUE), REF_SUCCEED);
    EXPECT_EQ(m.heard.size(), 1u);
    m.DeleteAllRefs();
}

TEST(ReferenceManager, ADeletedTargetLeavesItsRecordInPlace) {
    Manager m;
    auto* target = new FlatTexmap(AColor(1, 0, 0, 1));
    m.Records()->CreateRecord(0, 0, m.Callback(), target, false, true);
    // REFMSG_TARGET_DELETED first reaches the callback. Then the target is looked up again and
    // cleared in its record. No DeleteAllRefs follows, because nothing is held any more.
    target->DeleteThis();
    ASSERT_EQ(m.heard.size(), 1u);
    EXPECT_EQ(m.heard[0].message, REFMSG_TARGET_DELETED);
    EXPECT_EQ(m.NumRefs(), 1);
    EXPECT_EQ(m.GetReference(0), nullptr);
    EXPECT_TRUE(m.Records()->HasRecord(0));
}

TEST(ReferenceManager, ReleasingAHandleDeletesTheReferenceWithUndoSuspended) {
    class Witness : public FlatTexmap {
      public:
        explicit Witness(bool* s) : FlatTexmap(AColor(0, 0, 0, 1)), suspended(s) {}
        // Stores whether undo was suspended at the moment the host destroyed the Witness.
        ~Witness() override { *suspended = theHold.IsSuspended(); }
        bool* suspended;
    };
    Manager m;
    bool suspended = false;
    {
        // The record is created at fixed index 0 with a null target, not weak and persistent. The
        // target comes later through the host's ReplaceReference, which reaches the record via
        // SetReference.
        RefPtr<Texmap, 0> handle(m.Records(), m.Callback());
        m.ReplaceReference(0, new Witness(&suspended), TRUE);
        EXPECT_NE(handle.get(), nullptr);
        EXPECT_EQ(handle.get(), m.GetReference(0));
    }
    // The Witness must have been destroyed inside ReleaseRecord's DeleteReference, between Suspend
    // and Resume.
    EXPECT_TRUE(suspended);
    EXPECT_FALSE(theHold.IsSuspended());
    // The table keeps its length: reference numbers never move.
    EXPECT_EQ(m.NumRefs(), 1);
    EXPECT_EQ(m.GetReference(0), nullptr);
    EXPECT_FALSE(m.Records()->HasRecord(0));
}

TEST(ReferenceManager, ReleasingAnUnknownRecordFails) {
    Manager m;
    // Because the lookup fails first, ReleaseRecord returns false without deleting this stack
    // object.
    ReferenceRecord stray;
    EXPECT_EQ(m.Records()->FindRecord(&stray), -1);
    EXPECT_FALSE(m.Records()->ReleaseRecord(&stray, 0));
}

TEST(ReferenceManager, ANewRecordOnATakenFixedIndexMovesTheOthersUp) {
    Manager m;
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1));
    ReferenceRecord* first = m.Records()->CreateRecord(0, 0, nullptr, a, false, true);
    // InsertRecordAt finds position 0 taken and inserts a null entry there, so first moves to 1
    // and b is set on the new record at 0.
    ReferenceRecord* second = m.Records()->CreateRecord(0, 0, nullptr, b, false, true);
    EXPECT_EQ(m.NumRefs(), 2);
    EXPECT_EQ(m.Records()->FindRecord(second), 0);
    EXPECT_EQ(m.Records()->FindRecord(first), 1);
    EXPECT_EQ(m.GetReference(0), b);
    EXPECT_EQ(m.GetReference(1), a);
    m.DeleteAllRefs();
}

TEST(ReferenceManager, DynamicSlotsKeepTheirEntriesInSlotOrder) {
    Manager m;
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1));
    m.Records()->CreateRecord(0, 0, nullptr, a, false, true);
    m.Records()->CreateRecord(1, 0, nullptr, b, false, true);
    // Index 2 becomes the first dynamic slot, empty.
    EXPECT_TRUE(m.Records()->RemoveSlot(2));
    EXPECT_EQ(m.FixedCount(), 2u);
    ASSERT_EQ(m.SlotCount(), 1u);
    EXPECT_EQ(m.SlotLength(0), 0u);
    EXPECT_EQ(m.NumRefs(), 2);

    // Slot 1 (index 3) is created with one entry after slot 0's (none).
    auto* c = new FlatTexmap(AColor(0, 0, 1, 1));
    auto* d = new FlatTexmap(AColor(1, 1, 0, 1));
    // Slot 1 is new, so slotCounts becomes [0, 1]. Position -1 becomes 0, which is entry 2 + 0 + 0
    // = 2, and the table grows by one null entry to hold it.
    ReferenceRecord* inSlot1 = m.Records()->CreateRecord(3, -1, nullptr, c, false, true);
    EXPECT_EQ(m.SlotCount(), 2u);
    EXPECT_EQ(m.Records()->FindRecord(inSlot1), 2);
    // An entry of slot 0 goes before it.
    ReferenceRecord* inSlot0 = m.Records()->CreateRecord(2, -1, nullptr, d, false, true);
    EXPECT_EQ(m.SlotLength(0), 1u);
    EXPECT_EQ(m.Records()->FindRecord(inSlot0), 2);
    EXPECT_EQ(m.Records()->FindRecord(inSlot1), 3);
    EXPECT_EQ(m.GetReference(2), d);
    EXPECT_EQ(m.GetReference(3), c);

    // Releasing a dynamic entry closes the gap.
    EXPECT_TRUE(m.Records()->ReleaseRecord(inSlot0, 2));
    EXPECT_EQ(m.SlotLength(0), 0u);
    EXPECT_EQ(m.NumRefs(), 3);
    EXPECT_EQ(m.GetReference(2), c);
    m.DeleteAllRefs();
}

TEST(ReferenceManager, SlotsMadeOnTheWayHoldOneEmptyEntryEach) {
    Manager m;
    m.Records()->CreateRecord(0, 0, nullptr, new FlatTexmap(AColor(1, 0, 0, 1)), false, true);
    m.Records()->CreateRecord(1, 0, nullptr, new FlatTexmap(AColor(0, 1, 0, 1)), false, true);
    EXPECT_TRUE(m.Records()->RemoveSlot(2));
    // Slot 3 (index 5) lies beyond the table: slots 1 and 2 are made on the way, each with one
    // entry that holds no record and no target; slot 3 itself is emptied.
    EXPECT_TRUE(m.Records()->RemoveSlot(5));
    ASSERT_EQ(m.SlotCount(), 4u);
    EXPECT_EQ(m.SlotLength(0), 0u);
    EXPECT_EQ(m.SlotLength(1), 1u);
    EXPECT_EQ(m.SlotLength(2), 1u);
    EXPECT_EQ(m.SlotLength(3), 0u);
    ASSERT_EQ(m.RecordCount(), 4u);
    EXPECT_EQ(m.NumRefs(), 4);
    for (int i : {2, 3}) {
        EXPECT_FALSE(m.Records()->HasRecord(static_cast<std::size_t>(i))) << i;
        EXPECT_EQ(m.GetReference(i), nullptr) << i;
        EXPECT_EQ(m.Records()->GetRecordTarget(static_cast<std::size_t>(i)), nullptr) << i;
    }
    // A record for slot 1 takes the empty entry in place rather than pushing the others up.
    auto* c = new FlatTexmap(AColor(0, 0, 1, 1));
    // Slot 1 starts at entry 2 + 0 = 2. That entry is null, so InsertRecordAt reuses it and the
    // table length stays 4.
    ReferenceRecord* r = m.Records()->CreateRecord(3, 0, nullptr, c, false, true);
    EXPECT_EQ(m.Records()->FindRecord(r), 2);
    EXPECT_EQ(m.GetReference(2), c);
    EXPECT_EQ(m.RecordCount(), 4u);
    m.DeleteAllRefs();
}

TEST(ReferenceManager, SetRecordTargetReplacesAndClears) {
    Manager m;
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1));
    m.Records()->CreateRecord(0, 0, nullptr, a, false, true);
    m.Records()->SetRecordTarget(0, b);  // a, no longer referenced, is deleted by the host
    EXPECT_EQ(m.GetReference(0), b);
    // After the host call, the record's target is also cleared directly; the record itself stays.
    // Nothing is held afterwards, so the test ends without DeleteAllRefs.
    m.Records()->SetRecordTarget(0, nullptr);
    EXPECT_EQ(m.GetReference(0), nullptr);
    EXPECT_TRUE(m.Records()->HasRecord(0));
}

TEST(ReferenceManager, BaseCloneClonesRealTargetsAndSharesWeakOnes) {
    Manager from;
    Manager to;
    auto* real = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* weak = new FlatTexmap(AColor(0, 1, 0, 1));
    from.Records()->CreateRecord(0, 0, nullptr, real, false, true);
    from.Records()->CreateRecord(1, 0, nullptr, weak, true, false);
    // to gets records with the same flags but no targets, so BaseClone's ReplaceReference calls
    // have records to land on.
    to.Records()->CreateRecord(0, 0, nullptr, nullptr, false, true);
    to.Records()->CreateRecord(1, 0, nullptr, nullptr, true, false);

    // With the same object, or a null one, nothing happens.
    to.BaseClone(&to, &to, NewRemapDir());
    to.BaseClone(nullptr, &to, NewRemapDir());
    EXPECT_EQ(to.GetReference(0), nullptr);

    // from's real target goes through the remap and comes back as another object; the weak one is
    // passed over as it is.
    to.BaseClone(&from, &to, NewRemapDir());
    EXPECT_NE(to.GetReference(0), nullptr);
    EXPECT_NE(to.GetReference(0), real);
    EXPECT_EQ(to.GetReference(1), weak);
    to.DeleteAllRefs();
    from.DeleteAllRefs();
}

TEST(ReferenceManager, CallbacksCopyAndForward) {
    Manager m;
    MemberRefChangeCallback<Manager> onStack(&m, &Manager::Record);
    // The copy is bound to the same m and function. No record owns it, so the test deletes it.
    RefChangeCallback* copy = onStack.Copy();
    RefMessage message = 0x77;
    PartID part = 5;
    copy->Invoke(message, part);
    onStack.Invoke(message, part);
    delete copy;
    ASSERT_EQ(m.heard.size(), 2u);
    EXPECT_EQ(m.heard[1].message, 0x77u);
    EXPECT_EQ(m.heard[1].part, 5u);
}

}  // namespace
}  // namespace tombola
