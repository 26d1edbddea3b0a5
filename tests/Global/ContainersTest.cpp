// Engine lists and vectors: links at both ends, sorted insertion, growth.
#include "Global/Array/RntList.h"
#include "Global/Array/RntVector.h"
#include "Global/Name.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class T> std::vector<T> Items(const CRntDList<T>& list) {
    std::vector<T> out;
    const typename CRntDList<T>::Node* prev = nullptr;
    for (auto* n = list.GetFirst(); n; n = n->next) {
        EXPECT_EQ(n->prev, prev); // backward links agree with forward ones
        prev = n;
        out.push_back(n->value);
    }
    EXPECT_EQ(prev, list.GetLast());
    EXPECT_EQ(out.size(), list.GetCount());
    return out;
}

struct Keyed {
    int key;
    int id;
    bool operator==(const Keyed& o) const { return key == o.key && id == o.id; }
};

struct Scheduler {
    bool Later(Keyed a, Keyed b) { return b.key > a.key; }
};

} // namespace

TEST(CRntDList, PushPopAndPositionalInserts) {
    CRntDList<int> list;
    list.PopFront(); // empty: nothing
    list.PopBack();
    list.PushBack(2);
    list.PushFront(1);
    list.PushBack(4);
    list.InsertBefore(3, list.GetLast());
    list.InsertBefore(0, list.GetFirst());
    list.InsertAfter(5, list.GetLast());
    EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    list.PopFront();
    list.PopBack();
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4}));

    for (int fromBack = 0; fromBack < 2; ++fromBack) {
        CRntDList<int> one;
        one.PushBack(7);
        fromBack ? one.PopBack() : one.PopFront();
        EXPECT_EQ(one.GetCount(), 0u);
        EXPECT_EQ(one.GetFirst(), nullptr);
        EXPECT_EQ(one.GetLast(), nullptr);
        one.PushFront(8); // usable again after emptying
        EXPECT_EQ(Items(one), std::vector<int>{8});
    }
}

TEST(CRntDList, RemoveTakesTheFrontmostEqualValue) {
    int a = 1, b = 2;
    CRntDList<int*> list;
    for (int* p : {&a, &b, &a, &b, &a})
        list.PushBack(p);
    list.Remove(&b); // middle: nearest the front
    EXPECT_EQ(Items(list), (std::vector<int*>{&a, &a, &b, &a}));
    list.Remove(&a); // first node
    EXPECT_EQ(Items(list), (std::vector<int*>{&a, &b, &a}));
    list.Remove(&b);
    list.Remove(&b); // no longer present: nothing
    EXPECT_EQ(Items(list), (std::vector<int*>{&a, &a}));
    EXPECT_EQ(a, 1); // the list never owns what it points to
}

TEST(CRntSortedDList, OrdersByPredicateNewestEqualFirst) {
    Scheduler owner;
    CRntSortedDList<Keyed> list(new CBinaryPredicateFunctor<Keyed, Scheduler>(&owner, &Scheduler::Later));
    list.Insert({5, 0});
    list.Insert({1, 1});
    list.Insert({9, 2});
    list.Insert({5, 3});
    list.Insert({5, 4});
    list.Insert({0, 5});
    std::vector<int> ids;
    for (const Keyed& k : Items(list))
        ids.push_back(k.id);
    EXPECT_EQ(ids, (std::vector<int>{5, 1, 4, 3, 0, 2}));

    // The positional inserts of the base list leave a sorted list unchanged.
    CRntDList<Keyed>& base = list;
    base.PushBack({100, 9});
    base.PushFront({-1, 9});
    base.InsertAfter({3, 9}, list.GetFirst());
    base.InsertBefore({3, 9}, list.GetLast());
    EXPECT_EQ(list.GetCount(), 6u);
    list.Remove({5, 4});
    EXPECT_EQ(list.GetCount(), 5u);
}

TEST(CBinaryPredicateFunctor, NullOwnerIsFalse) {
    CBinaryPredicateFunctor<Keyed, Scheduler> none(nullptr, &Scheduler::Later);
    EXPECT_FALSE(none({1, 0}, {2, 0}));
    Scheduler s;
    CBinaryPredicateFunctor<Keyed, Scheduler> some(&s, &Scheduler::Later);
    EXPECT_TRUE(some.Call({1, 0}, {2, 0}));
}

TEST(CRntVector, GrowsByStepAndClearKeepsCapacity) {
    CRntVector<int> v;
    EXPECT_EQ(v.GetCapacity(), 10u);
    for (int i = 0; i < 10; ++i)
        v.PushBack(i);
    EXPECT_EQ(v.GetCapacity(), 10u);
    v.PushBack(10);
    EXPECT_EQ(v.GetCapacity(), 20u);
    EXPECT_EQ(v.GetCount(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(v.At(i), i);
    v.Clear();
    EXPECT_EQ(v.GetCount(), 0u);
    EXPECT_EQ(v.GetCapacity(), 20u);
    v.Reserve(15); // smaller than the capacity: nothing
    EXPECT_EQ(v.GetCapacity(), 20u);
}

TEST(CRntVector, AutoGrowAtZeroFillsNewElements) {
    CRntVector<int> v;
    v.SetAutoGrow(true);
    v.At(3) = 33;
    EXPECT_EQ(v.GetCount(), 4u);
    v.At(25) = 7;
    EXPECT_EQ(v.GetCapacity(), 30u);
    EXPECT_EQ(v.GetCount(), 26u);
    EXPECT_EQ(v.At(3), 33);
    for (unsigned i = 10; i < 25; ++i)
        EXPECT_EQ(v.GetData()[i], 0) << i;
    v.At(1); // a lower index never lowers the count
    EXPECT_EQ(v.GetCount(), 26u);
}

TEST(CRntVector, NamesSurviveGrowthAndAreFreed) {
    CRntVector<CName> names;
    for (int i = 0; i < 25; ++i) {
        CName n;
        n.Format("name%d", i);
        names.PushBack(n);
    }
    EXPECT_EQ(names.GetCapacity(), 30u);
    EXPECT_STREQ(names.At(0).c_str(), "name0");
    EXPECT_STREQ(names.At(24).c_str(), "name24");
    EXPECT_TRUE(names.At(27).IsNull()); // zero-filled slot reads as the null name
    // The sanitizer build reports a leak if the texts are not freed with the vector.
}
