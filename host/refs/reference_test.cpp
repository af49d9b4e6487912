/*
 * Exercises the reference system through Node, a target that is also a maker with a fixed number
 * of slots; it records what it hears, and it counts deaths and clones through counters the caller
 * owns. The tests cover how ReplaceReference moves dependencies and deletes orphaned targets, how
 * a dying target clears the slots that held it, how NotifyDependents reaches its dependents and
 * passes messages on, and how RemapDir clones a shared target once per clone operation. They also
 * check Interval's bounds and intersection, and the nesting of SuspendAll scopes and of the hold's
 * suspend count. Stack nodes are referenced with FALSE and released before they go out of scope;
 * heap nodes die when their last dependent lets go, or through DeleteThis where a test keeps them.
 */
#include "host/refs/reference.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "host/refs/interval.h"
#include "host/refs/suspend.h"

namespace {

// What a node heard from one of its targets.
struct Heard {
    RefTargetHandle from;
    RefMessage message;
    // NotifyDependents gives each dependent its own copy of the part and passes on whatever the
    // dependent leaves in it.
    PartID part;
    BOOL propagate;
};

// A target that is also a maker with a fixed number of reference slots. It counts its own
// destruction in *deaths, records every message it hears and answers them with `answer`.
class Node : public ReferenceTarget {
  public:
    // The node starts with `slots` empty reference slots; a null counter is simply not counted,
    // and a clone shares the counters of its original.
    explicit Node(int slots = 0, int* deathCounter = nullptr, int* cloneCounter = nullptr)
        : refs(static_cast<std::size_t>(slots), nullptr),
          deaths(deathCounter),
          clones(cloneCounter) {}
    // Like every maker of the host, a node lets its targets go before it is destroyed.
    ~Node() override {
        // DeleteAllRefs deletes any target for which this node was the last dependent, so freeing
        // one node can free a whole chain; stack targets must therefore be released with FALSE
        // before the node dies.
        DeleteAllRefs();
        // The death is counted after the references are dropped, so targets freed by the cascade
        // are counted before this node.
        if (deaths) ++*deaths;
    }

    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override { return refs[static_cast<std::size_t>(i)]; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override {
        heard.push_back({hTarget, message, partID, propagate});
        // The hook runs while the sender is still walking its dependents, which lets a test drop
        // references in the middle of a notification.
        if (onMessage) onMessage(this, message);
        // NotifyDependents passes a propagating message on through this node only when this answer
        // is REF_SUCCEED.
        return answer;
    }
    // A clone with the same slots; shared targets stay shared through remap.
    ReferenceTarget* Clone(RemapDir& remap) override {
        if (clones) ++*clones;
        auto* copy = new Node(NumRefs(), deaths, clones);
        // remap clones a target held in two slots only once, so the copy holds one clone in both;
        // the new node's slots start empty, so ReplaceReference releases nothing.
        for (int i = 0; i < NumRefs(); ++i) copy->ReplaceReference(i, remap.CloneRef(refs[i]));
        BaseClone(this, copy, remap);
        return copy;
    }

    std::vector<Heard> heard;
    RefResult answer = REF_SUCCEED;
    void (*onMessage)(Node* self, RefMessage message) = nullptr;

  protected:
    void SetReference(int i, RefTargetHandle target) override {
        refs[static_cast<std::size_t>(i)] = target;
    }

  private:
    std::vector<RefTargetHandle> refs;
    int* deaths;
    int* clones;
};

// ---------------------------------------------------------------------------------------------
// Dependents and lifetime

TEST(References, ReplaceReferenceMovesTheDependency) {
    int deaths = 0;
    Node maker(2);
    auto* a = new Node(0, &deaths);
    auto* b = new Node(0, &deaths);

    EXPECT_EQ(maker.ReplaceReference(0, a), REF_SUCCEED);
    EXPECT_EQ(maker.GetReference(0), a);
    EXPECT_EQ(a->Dependents(), std::vector<ReferenceMaker*>{&maker});

    // Keep a alive through a second maker so that the switch below does not delete it.
    Node keeper(1);
    keeper.ReplaceReference(0, a);
    EXPECT_EQ(a->Dependents(), (std::vector<ReferenceMaker*>{&maker, &keeper}));

    // a is not orphaned, since keeper still lists it, so switching maker to b leaves a alive.
    maker.ReplaceReference(0, b);
    EXPECT_EQ(maker.GetReference(0), b);
    EXPECT_EQ(a->Dependents(), std::vector<ReferenceMaker*>{&keeper});
    EXPECT_EQ(b->Dependents(), std::vector<ReferenceMaker*>{&maker});
    EXPECT_EQ(deaths, 0);

    // Replacing a reference by itself changes nothing.
    maker.ReplaceReference(0, b);
    // ReplaceReference returns early when given the same target, so maker is not listed twice.
    EXPECT_EQ(b->Dependents(), std::vector<ReferenceMaker*>{&maker});

    // DeleteReference deletes the old target, and b had no other dependent.
    EXPECT_EQ(maker.DeleteReference(0), REF_SUCCEED);
    EXPECT_EQ(maker.GetReference(0), nullptr);
    EXPECT_EQ(deaths, 1) << "b lost its last dependent";
    keeper.DeleteAllRefs();
    EXPECT_EQ(deaths, 2) << "a lost its last dependent";
}

TEST(References, ReferenceOutsideTheSlotsFails) {
    Node maker(1);
    Node target;
    // The index is checked against NumRefs before any dependency is recorded.
    EXPECT_EQ(maker.ReplaceReference(1, &target, FALSE), REF_FAIL);
    EXPECT_EQ(maker.ReplaceReference(-1, &target, FALSE), REF_FAIL);
    EXPECT_TRUE(target.Dependents().empty());
}

TEST(References, TargetHeldInTwoSlotsLivesUntilBothDropIt) {
    int deaths = 0;
    Node maker(2);
    auto* shared = new Node(0, &deaths);
    maker.ReplaceReference(0, shared);
    maker.ReplaceReference(1, shared);
    // Each slot adds its own entry, so maker is listed twice.
    EXPECT_EQ(shared->Dependents().size(), 2u);

    // Only one of the two entries is removed, so shared is not orphaned.
    maker.DeleteReference(0);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(shared->Dependents(), std::vector<ReferenceMaker*>{&maker});
    EXPECT_EQ(maker.GetReference(1), shared);

    maker.DeleteReference(1);
    EXPECT_EQ(deaths, 1);
}

TEST(References, DeleteAllRefsReleasesEverySlot) {
    int deaths = 0;
    auto* a = new Node(0, &deaths);
    auto* b = new Node(0, &deaths);
    Node other(1);
    other.ReplaceReference(0, b);
    {
        Node maker(3);
        maker.ReplaceReference(0, a);
        maker.ReplaceReference(2, b);  // slot 1 stays empty
        // The empty slot is skipped, and a dies as it loses its only dependent.
        EXPECT_EQ(maker.DeleteAllRefs(), REF_SUCCEED);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(maker.GetReference(i), nullptr);
        EXPECT_EQ(deaths, 1) << "a is gone, b is still held by the other maker";
        EXPECT_EQ(b->Dependents(), std::vector<ReferenceMaker*>{&other});
    }
    // The scoped maker's destructor found only empty slots; releasing b now orphans it.
    other.DeleteAllRefs();
    EXPECT_EQ(deaths, 2);
}

TEST(References, DeleteOldFalseKeepsTheOrphan) {
    int deaths = 0;
    Node maker(1);
    auto* a = new Node(0, &deaths);
    auto* b = new Node(0, &deaths);
    maker.ReplaceReference(0, a);
    // a is orphaned, but deleteOld is FALSE, so it is only told of the lost dependent, and it has
    // no reference through which to hear of it.
    maker.ReplaceReference(0, b, FALSE);
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(a->Dependents().empty());
    maker.ReplaceReference(0, nullptr, FALSE);
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(b->Dependents().empty());
    // The caller kept them, so the caller deletes them.
    a->DeleteThis();
    b->DeleteThis();
    EXPECT_EQ(deaths, 2);
}

TEST(References, ReleaseCascadesThroughAChain) {
    // maker -> middle -> leaf: dropping middle deletes it, and its destructor drops the leaf.
    int deaths = 0;
    Node maker(1);
    auto* middle = new Node(1, &deaths);
    auto* leaf = new Node(0, &deaths);
    middle->ReplaceReference(0, leaf);
    maker.ReplaceReference(0, middle);
    // middle dies as an orphan, its destructor drops leaf, and leaf is orphaned in turn, so both
    // deaths are counted.
    maker.DeleteReference(0);
    EXPECT_EQ(deaths, 2);
}

TEST(References, DeletedTargetClearsTheSlotsThatHeldIt) {
    int deaths = 0;
    Node maker(2);
    Node other(1);
    auto* target = new Node(0, &deaths);
    maker.ReplaceReference(1, target);
    other.ReplaceReference(0, target);

    // ~Node counts the death first; then the target's destructor tells each dependent and clears
    // every slot that held it.
    target->DeleteThis();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(maker.GetReference(1), nullptr);
    EXPECT_EQ(other.GetReference(0), nullptr);
    for (Node* m : {&maker, &other}) {
        ASSERT_EQ(m->heard.size(), 1u);
        EXPECT_EQ(m->heard[0].from, target);
        EXPECT_EQ(m->heard[0].message, REFMSG_TARGET_DELETED);
    }
    // Nothing dangles: dropping the (now empty) references is harmless.
    EXPECT_EQ(maker.DeleteAllRefs(), REF_SUCCEED);
}

TEST(References, MakerMayDropTheDyingTargetWhileHearingOfIt) {
    // A maker that lets go of a target on REFMSG_TARGET_DELETED must not delete it twice.
    int deaths = 0;
    Node maker(1);
    maker.onMessage = [](Node* self, RefMessage message) {
        // The dying target's deleting flag keeps ReplaceReference from deleting it again or
        // sending it REFMSG_REF_DELETED; the destructor walks a copy of its dependents, so this
        // removal does not disturb the walk.
        if (message == REFMSG_TARGET_DELETED) self->DeleteReference(0);
    };
    auto* target = new Node(0, &deaths);
    maker.ReplaceReference(0, target);
    target->DeleteThis();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(maker.GetReference(0), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Notification

TEST(References, NotifyDependentsReachesEveryDependent) {
    Node target;
    Node a(1), b(1), c(2);
    a.ReplaceReference(0, &target, FALSE);
    b.ReplaceReference(0, &target, FALSE);
    // c leaves slot 0 empty; FALSE keeps the stack target from ever being deleted.
    c.ReplaceReference(1, &target, FALSE);

    // With the default arguments the message propagates and names the sending target as its
    // source.
    EXPECT_EQ(target.NotifyDependents(FOREVER, PART_DISPLAY, REFMSG_CHANGE), REF_SUCCEED);
    for (Node* m : {&a, &b, &c}) {
        ASSERT_EQ(m->heard.size(), 1u);
        EXPECT_EQ(m->heard[0].from, &target);
        EXPECT_EQ(m->heard[0].message, REFMSG_CHANGE);
        EXPECT_EQ(m->heard[0].part, PART_DISPLAY);
        EXPECT_TRUE(m->heard[0].propagate);
    }
    // Each node's last slot is the one that holds target, and it is released before the stack
    // nodes are destroyed.
    for (Node* m : {&a, &b, &c}) m->ReplaceReference(m->NumRefs() - 1, nullptr, FALSE);
}

TEST(References, NotifyDependentsNamesTheGivenTarget) {
    Node target, stand(0);
    Node maker(1);
    maker.ReplaceReference(0, &target, FALSE);
    // When hTarg is given, dependents hear it as the source even though target is the sender;
    // stand is never referenced.
    target.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, TRUE, &stand);
    ASSERT_EQ(maker.heard.size(), 1u);
    EXPECT_EQ(maker.heard[0].from, &stand);
    maker.ReplaceReference(0, nullptr, FALSE);
}

// leaf <- middle <- top: top hears the message through middle only when middle answers
// REF_SUCCEED and the message propagates.
struct PropagationCase {
    RefResult middleAnswer;
    BOOL propagate;
    bool topHears;
};

class Propagation : public testing::TestWithParam<PropagationCase> {};

TEST_P(Propagation, PassesThroughAMakerThatIsATarget) {
    const PropagationCase& c = GetParam();
    Node leaf;
    Node middle(1);
    Node top(1);
    middle.ReplaceReference(0, &leaf, FALSE);
    top.ReplaceReference(0, &middle, FALSE);
    // Only the middle's answer and the propagate switch vary; the leaf always reaches the middle.
    middle.answer = c.middleAnswer;

    // A passed-on message is sent with no hTarg, so the middle becomes its source, and the part is
    // whatever the middle left in it.
    leaf.NotifyDependents(FOREVER, PART_DISPLAY, REFMSG_CHANGE, NOTIFY_ALL, c.propagate);
    ASSERT_EQ(middle.heard.size(), 1u);
    EXPECT_EQ(middle.heard[0].propagate, c.propagate);
    if (c.topHears) {
        ASSERT_EQ(top.heard.size(), 1u);
        EXPECT_EQ(top.heard[0].from, &middle) << "a passed-on message comes from the middle";
        EXPECT_EQ(top.heard[0].message, REFMSG_CHANGE);
        EXPECT_EQ(top.heard[0].part, PART_DISPLAY);
    } else {
        EXPECT_TRUE(top.heard.empty());
    }
    // Both references are released with FALSE before the stack nodes are destroyed.
    top.ReplaceReference(0, nullptr, FALSE);
    middle.ReplaceReference(0, nullptr, FALSE);
}

// REF_STOP, REF_DONTCARE and REF_FAIL all stop the message, since only REF_SUCCEED passes it on.
INSTANTIATE_TEST_SUITE_P(References, Propagation,
                         testing::Values(PropagationCase{REF_SUCCEED, TRUE, true},
                                         PropagationCase{REF_SUCCEED, FALSE, false},
                                         PropagationCase{REF_STOP, TRUE, false},
                                         PropagationCase{REF_DONTCARE, TRUE, false},
                                         PropagationCase{REF_FAIL, TRUE, false}));

TEST(References, DependentMayDropItsReferenceWhileBeingTold) {
    Node target;
    Node leaving(1), staying(1);
    leaving.onMessage = [](Node* self, RefMessage message) {
        // Dropping the reference mid-notification removes this node from the live list;
        // NotifyDependents walks a copy of that list.
        if (message == REFMSG_CHANGE) self->ReplaceReference(0, nullptr, FALSE);
    };
    leaving.ReplaceReference(0, &target, FALSE);
    staying.ReplaceReference(0, &target, FALSE);

    target.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(leaving.heard.size(), 1u);
    EXPECT_EQ(staying.heard.size(), 1u) << "the dependent after the leaving one is still told";
    EXPECT_EQ(target.Dependents(), std::vector<ReferenceMaker*>{&staying});
    staying.ReplaceReference(0, nullptr, FALSE);
}

// ---------------------------------------------------------------------------------------------
// Cloning

TEST(References, CloneRefClonesEachTargetOnce) {
    int deaths = 0, clones = 0;
    Node original(3);
    auto* shared = new Node(0, &deaths, &clones);
    auto* single = new Node(0, &deaths, &clones);
    original.ReplaceReference(0, shared);
    original.ReplaceReference(1, shared);
    original.ReplaceReference(2, single);

    RemapDir& remap = NewRemapDir();
    // original has no counters, so only the clones of shared and single are counted.
    auto* copy = static_cast<Node*>(original.Clone(remap));
    EXPECT_EQ(clones, 2) << "the shared target is cloned once, not per slot";
    EXPECT_NE(copy->GetReference(0), shared);
    EXPECT_EQ(copy->GetReference(0), copy->GetReference(1)) << "the clone shares it too";
    EXPECT_NE(copy->GetReference(2), single);
    EXPECT_NE(copy->GetReference(2), nullptr);
    // A target that is already in the directory is returned without being cloned again.
    EXPECT_EQ(remap.CloneRef(shared), copy->GetReference(0));
    EXPECT_EQ(remap.CloneRef(nullptr), nullptr);
    EXPECT_EQ(clones, 2);

    // A new clone operation starts with an empty directory.
    RemapDir& again = NewRemapDir();
    ReferenceTarget* second = again.CloneRef(shared);
    EXPECT_EQ(clones, 3);
    EXPECT_NE(second, copy->GetReference(0));
    // second has no dependents, so it is deleted directly.
    second->DeleteThis();

    // copy's destructor releases the shared clone from both of its slots and then the single
    // clone, deleting both; copy itself has no death counter.
    copy->DeleteThis();
    EXPECT_EQ(deaths, 3) << "the two clones of the copy and the separate clone";
    // original's release orphans both shared and single.
    original.DeleteAllRefs();
    EXPECT_EQ(deaths, 5);
}

TEST(References, AddEntryNamesAnExistingClone) {
    int clones = 0;
    Node original(0, nullptr, &clones);
    Node already;
    RemapDir remap;
    // CloneRef finds this entry and never calls Clone.
    remap.AddEntry(&original, &already);
    EXPECT_EQ(remap.CloneRef(&original), &already);
    EXPECT_EQ(clones, 0);
}

// ---------------------------------------------------------------------------------------------
// Interval

TEST(IntervalTest, ForeverNeverAndInstants) {
    EXPECT_TRUE(FOREVER.InInterval(INT_MIN));
    EXPECT_TRUE(FOREVER.InInterval(0));
    EXPECT_TRUE(FOREVER.InInterval(INT_MAX));
    EXPECT_FALSE(FOREVER.Empty());
    EXPECT_TRUE(NEVER.Empty());
    // INT_MIN + 1, the empty marker's own value, is also outside NEVER.
    for (TimeValue t : {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX}) EXPECT_FALSE(NEVER.InInterval(t));
    EXPECT_EQ(Interval(), NEVER);

    Interval i;
    i.SetInfinite();
    EXPECT_EQ(i, FOREVER);
    i.SetInstant(160);
    EXPECT_TRUE(i.InInterval(160));
    EXPECT_FALSE(i.InInterval(159));
    EXPECT_FALSE(i.InInterval(161));
    i.SetEmpty();
    EXPECT_EQ(i, NEVER);
}

TEST(IntervalTest, BothEndsAreInside) {
    Interval i(-10, 20);
    EXPECT_EQ(i.Start(), -10);
    EXPECT_EQ(i.End(), 20);
    EXPECT_TRUE(i.InInterval(-10));
    EXPECT_TRUE(i.InInterval(20));
    EXPECT_FALSE(i.InInterval(-11));
    EXPECT_FALSE(i.InInterval(21));
}

TEST(IntervalTest, Intersection) {
    struct Case {
        Interval a, b, expected;
    };
    const Case cases[] = {
        {Interval(0, 10), Interval(5, 20), Interval(5, 10)},
        {Interval(0, 10), Interval(2, 3), Interval(2, 3)},
        {Interval(0, 10), Interval(10, 20), Interval(10, 10)},  // touching ends share an instant
        {Interval(0, 10), Interval(11, 20), NEVER},             // disjoint
        {Interval(0, 10), FOREVER, Interval(0, 10)},
        {FOREVER, FOREVER, FOREVER},
        {Interval(0, 10), NEVER, NEVER},
        {NEVER, FOREVER, NEVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.a.Start() << "," << c.a.End() << "] & ["
                                        << c.b.Start() << "," << c.b.End() << "]");
        EXPECT_EQ(c.a & c.b, c.expected);
        // Intersection is checked in both orders and also through &=.
        EXPECT_EQ(c.b & c.a, c.expected);
        Interval narrowed = c.a;
        narrowed &= c.b;
        EXPECT_EQ(narrowed, c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// SuspendAll and theHold

TEST(SuspendAllTest, EachSwitchHasItsOwnFlag) {
    for (unsigned bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE(bit);
        // Only the switch at `bit` is on, so the innermost flags should be that bit alone.
        bool s[8] = {};
        s[bit] = true;
        SuspendAll scope(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
        EXPECT_EQ(SuspendAll::InnermostFlags(), 1u << bit);
    }
    // Each loop's scope has closed, so no flags remain.
    EXPECT_EQ(SuspendAll::InnermostFlags(), 0u);
}

TEST(SuspendAllTest, NestedScopesRestoreTheOuterFlags) {
    // Earlier tests must leave no scope open and the global hold running.
    ASSERT_EQ(SuspendAll::OpenScopes(), 0);
    ASSERT_FALSE(theHold.IsSuspended());
    {
        SuspendAll outer(true, true, true, true, true, true, true, false);
        EXPECT_EQ(SuspendAll::OpenScopes(), 1);
        // The eighth switch is off, so bits 0 to 6 are set.
        EXPECT_EQ(SuspendAll::InnermostFlags(), 0x7Fu);
        EXPECT_EQ(theHold.SuspendCount(), 1);
        {
            // Every switch but the hold: the hold stays suspended once, by the outer scope.
            SuspendAll inner(false, true, true, true, true, true, true, true);
            EXPECT_EQ(SuspendAll::OpenScopes(), 2);
            // The first switch is off, so bits 1 to 7 are set.
            EXPECT_EQ(SuspendAll::InnermostFlags(), 0xFEu);
            EXPECT_EQ(theHold.SuspendCount(), 1);
            {
                // The test expects switches left out to be off, so only bit 0 is set.
                SuspendAll innermost(true);
                EXPECT_EQ(SuspendAll::InnermostFlags(), 0x01u);
                // The hold's suspends nest: this scope suspends it again on top of the outer
                // scope.
                EXPECT_EQ(theHold.SuspendCount(), 2);
            }
            EXPECT_EQ(SuspendAll::InnermostFlags(), 0xFEu);
            EXPECT_EQ(theHold.SuspendCount(), 1);
        }
        EXPECT_EQ(SuspendAll::OpenScopes(), 1);
        EXPECT_EQ(SuspendAll::InnermostFlags(), 0x7Fu);
        EXPECT_EQ(theHold.SuspendCount(), 1);
    }
    EXPECT_EQ(SuspendAll::OpenScopes(), 0);
    EXPECT_EQ(SuspendAll::InnermostFlags(), 0u);
    EXPECT_FALSE(theHold.IsSuspended());
}

TEST(SuspendAllTest, AllSwitchesOffSuspendsNothing) {
    // A scope with every switch off still counts as open.
    SuspendAll scope(false, false, false, false, false, false, false, false);
    EXPECT_EQ(SuspendAll::OpenScopes(), 1);
    EXPECT_EQ(SuspendAll::InnermostFlags(), 0u);
    EXPECT_FALSE(theHold.IsSuspended());
}

TEST(HoldTest, SuspendNestsAndResumeStopsAtZero) {
    // A local hold, separate from theHold, so its count starts at zero.
    Hold hold;
    hold.Suspend();
    hold.Suspend();
    hold.Resume();
    EXPECT_TRUE(hold.IsSuspended());
    hold.Resume();
    EXPECT_FALSE(hold.IsSuspended());
    hold.Resume();  // one resume too many
    // The extra Resume leaves the count at zero, not below it.
    EXPECT_EQ(hold.SuspendCount(), 0);
    hold.Suspend();
    EXPECT_TRUE(hold.IsSuspended()) << "an extra resume must not bank a suspend";
}

}  // namespace
