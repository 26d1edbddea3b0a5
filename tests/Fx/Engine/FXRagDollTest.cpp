// The effect ragdoll's part set: the bounding radii of the part kinds, the
// 48-part limit whose refused part stays its owner's, and Clear.
#include "Fx/Engine/FXRagDoll.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FXRagDoll, PartKindsAndTheirBoundingRadii) {
    const M4D m;
    const cFXRagDollPartBox box(3, m, V3D(2, 2, 2));
    const cFXRagDollPartSphere sphere(-1, m, 0.75f);
    const cFXRagDollPartCapsule capsule(0, m, 0.5f, 2.0f);
    EXPECT_EQ(box.GetKind(), 1);
    EXPECT_EQ(sphere.GetKind(), 2);
    EXPECT_EQ(capsule.GetKind(), 3);
    EXPECT_FLOAT_EQ(box.GetRadius(), std::sqrt(3.0f));
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 0.75f);
    EXPECT_FLOAT_EQ(capsule.GetRadius(), 1.5f);
    EXPECT_EQ(box.node, 3);
}

TEST(FXRagDoll, AFullSetRefusesThe49thPartAndClearStartsAgain) {
    cFXRagDoll set;
    EXPECT_EQ(set.count, 0);
    EXPECT_FALSE(set.built);
    EXPECT_EQ(set.GetPart(0), nullptr);
    for (int i = 0; i < cFXRagDoll::kMaxParts; ++i)
        ASSERT_TRUE(set.AddPart(new cFXRagDollPartSphere(i, M4D(), 1)));
    cFXRagDollPart* extra = new cFXRagDollPartSphere(99, M4D(), 1);
    EXPECT_FALSE(set.AddPart(extra));
    delete extra; // refused, so still ours
    EXPECT_EQ(set.count, 48);
    EXPECT_EQ(set.GetPart(47)->node, 47);
    EXPECT_EQ(set.GetPart(48), nullptr);
    set.Clear();
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.GetPart(0), nullptr);
    ASSERT_TRUE(set.AddPart(new cFXRagDollPartBox(7, M4D(), V3D(1, 1, 1))));
    EXPECT_EQ(set.GetPart(0)->node, 7);
}
