// Enumerating the dependents of a target.
#include <gtest/gtest.h>

#include <vector>

#include "host/refs/reference.h"

namespace {

// A target that can also hold references to other targets.
class Node : public ReferenceTarget {
  public:
    explicit Node(int i) : id(i) {}
    // Releasing here takes this node out of its targets' dependent lists before it is gone.
    ~Node() override { Release(); }
    // Drops every reference without deleting the targets (they live on the stack here).
    void Release() {
        for (int i = 0; i < NumRefs(); ++i) ReplaceReference(i, nullptr, FALSE);
    }
    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override { return refs[static_cast<std::size_t>(i)]; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    void Refer(Node* t) {
        // The slot is added empty so that ReplaceReference, which rejects an index at or past
        // NumRefs, can fill it and record this node as t's dependent.
        refs.push_back(nullptr);
        ReplaceReference(NumRefs() - 1, t, FALSE);
    }
    int id;

  protected:
    void SetReference(int i, RefTargetHandle t) override { refs[static_cast<std::size_t>(i)] = t; }

  private:
    std::vector<ReferenceTarget*> refs;
};

class Collect : public DependentEnumProc {
  public:
    // Records every visit, including the one that halts or skips.
    int proc(ReferenceMaker* m) override {
        const int id = static_cast<Node*>(m)->id;
        seen.push_back(id);
        if (id == haltAt) return DEP_ENUM_HALT;
        if (id == skipAt) return DEP_ENUM_SKIP;
        return DEP_ENUM_CONTINUE;
    }
    std::vector<int> seen;
    int haltAt = -1;
    int skipAt = -1;
};

// 1 is referenced by 2 and 3, both referenced by 4 (a diamond); 5 references 3.
struct Diamond {
    Node n1{1}, n2{2}, n3{3}, n4{4}, n5{5};
    Diamond() {
        n2.Refer(&n1);
        n3.Refer(&n1);
        n4.Refer(&n2);
        n4.Refer(&n3);
        n5.Refer(&n3);
    }
    ~Diamond() {
        // Every reference is dropped before any member is destroyed, so no node is destroyed while
        // another still lists it.
        for (Node* n : {&n5, &n4, &n3, &n2}) n->Release();
    }
};

TEST(DoEnumDependents, VisitsTheTargetThenEachDependentOnce) {
    Diamond d;
    Collect c;
    EXPECT_EQ(d.n1.DoEnumDependents(&c), 0);
    // The walk is depth first and takes dependents in the order they referred: 1, then 2 and its
    // dependent 4, then 3, whose 4 was already visited, then 5.
    EXPECT_EQ(c.seen, (std::vector<int>{1, 2, 4, 3, 5}));
}

TEST(DoEnumDependents, HaltAndSkip) {
    Diamond d;
    Collect halt;
    halt.haltAt = 2;
    EXPECT_EQ(d.n1.DoEnumDependents(&halt), 1);
    EXPECT_EQ(halt.seen, (std::vector<int>{1, 2}));
    Collect skip;
    skip.skipAt = 3;
    d.n1.DoEnumDependents(&skip);
    // Skipping 3 keeps 5, which is reached only through 3, from being visited; 4 was already
    // reached through 2.
    EXPECT_EQ(skip.seen, (std::vector<int>{1, 2, 4, 3}));
}

}  // namespace
