// Binding animation scenes to model scenes: track compaction with node ids,
// the root offset and morph flag, and the node map's parent-name rule.
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Engine/animacion/AnimationBinding.h"
#include "SceneKit.h"

namespace {

CNodo3D* Node(CEscena& s, const char* name, int id, CNodo3D* parent = nullptr) {
    CNodo3D* n = AddNamedNode(s, name, parent);
    n->id = id;
    return n;
}

// Tracks with a position channel where `moving` says so, empty elsewhere.
void Tracks(CEscena& s, std::initializer_list<bool> moving) {
    s.animation = new CAnimacion();
    s.animation->Init(int(moving.size()), 2, 0);
    int i = 0;
    for (bool m : moving) {
        if (m) {
            CAnimNodo* t = s.animation->GetTrack(i);
            t->Reset(2, 0, ANIMCH_POS);
            t->Positions()[0] = V3D(float(i), 0, 0);
            t->Positions()[1] = V3D(float(i) + 1, 0, 0);
        }
        ++i;
    }
}

TEST(AnimationBinding, CompactionMovesTracksAndNodeIdsTogether) {
    CEscena s;
    CNodo3D* empty0 = Node(s, "e0", 0);
    CNodo3D* a = Node(s, "a", 1);
    Node(s, "e2", 2);
    CNodo3D* b = Node(s, "b", 3);
    Tracks(s, {false, true, false, true});
    CompactAnimationTracks(&s);
    ASSERT_EQ(s.animation->TrackCount(), 2);
    EXPECT_EQ(a->id, 0);
    EXPECT_EQ(b->id, 1);
    EXPECT_EQ(empty0->id, 3);
    EXPECT_EQ(s.animation->GetTrack(0)->Positions()[0].x, 1.0f);
    EXPECT_EQ(s.animation->GetTrack(1)->Positions()[0].x, 3.0f);

    // A moving track that no node carries: the swap happens, no id changes.
    CEscena lone;
    CNodo3D* first = Node(lone, "first", 0);
    Tracks(lone, {false, false, true});
    CompactAnimationTracks(&lone);
    EXPECT_EQ(lone.animation->TrackCount(), 1);
    EXPECT_EQ(first->id, 2);
}

TEST(AnimationBinding, RootOffsetOrMorph) {
    CEscena model, anim, morph;
    Node(model, "Root", 0)->position = V3D(10, 0, 0);
    Node(anim, "Root", 0)->position = V3D(50, 50, 50);
    Tracks(anim, {true});
    ASSERT_TRUE(SetAnimationRootOffset(&model, &anim, "Root"));
    EXPECT_V3D_NEAR(anim.animation->rootOffset, V3D(10, 0, 0), 0.0f);
    EXPECT_V3D_NEAR(anim.animation->GetTrack(0)->Positions()[1], V3D(11, 0, 0), 0.0f);
    EXPECT_EQ(anim.animation->morph, 0);

    // A scene root that the loader zeroed is lined up by its file position.
    CEscena loaded, walk;
    CNodo3D* root = Node(loaded, "Root", 0);
    root->flags |= NODO_SCENE_ROOT;
    loaded.rootOffset = V3D(0, 128, 0);
    Node(walk, "Root", 0);
    Tracks(walk, {true});
    walk.animation->GetTrack(0)->Positions()[0] = V3D(0, 128, 0);
    ASSERT_TRUE(SetAnimationRootOffset(&loaded, &walk, "Root"));
    EXPECT_V3D_NEAR(walk.animation->rootOffset, V3D(), 0.0f);

    Node(morph, "Face", 0);
    Tracks(morph, {true});
    ASSERT_TRUE(SetAnimationRootOffset(&model, &morph, "Root"));
    EXPECT_EQ(morph.animation->morph, 1);
    EXPECT_V3D_NEAR(morph.animation->rootOffset, V3D(), 0.0f);

    EXPECT_FALSE(SetAnimationRootOffset(&model, &anim, nullptr));
    CEscena noRoot;
    Node(noRoot, "Other", 0);
    EXPECT_FALSE(SetAnimationRootOffset(&noRoot, &anim, "Root"));
}

TEST(AnimationBinding, NodeMapChoosesByParentNames) {
    CEscena model;
    CNodo3D* l = Node(model, "L", 0);
    CNodo3D* r = Node(model, "R", 1);
    Node(model, "hand", 2, l);
    Node(model, "hand", 5, r);
    Node(model, "top", 3);

    CEscena anim;
    CNodo3D* al = Node(anim, "L", 0);
    CNodo3D* ar = Node(anim, "R", 1);
    CNodo3D* x = Node(anim, "X", 2);
    Node(anim, "top", 3, x); // has a parent where the model's has none: skipped
    Node(anim, "hand", 4, al);
    Node(anim, "hand", 5, ar);
    Node(anim, "top", 6);
    Tracks(anim, {true, true, true, true, true, true, true});
    BuildAnimationNodeMap(&model, &anim);
    EXPECT_EQ(anim.animation->nodeMap, (std::vector<uint16_t>{1, 2, 5, 7, 0, 6}));

    // One hand only in the animation: both model hands take it.
    CEscena single;
    CNodo3D* sl = Node(single, "L", 0);
    Node(single, "hand", 1, sl);
    Tracks(single, {true, true});
    BuildAnimationNodeMap(&model, &single);
    EXPECT_EQ(single.animation->nodeMap, (std::vector<uint16_t>{1, 0, 2, 0, 0, 2}));
}

} // namespace
