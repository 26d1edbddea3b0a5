// Scene nodes and scenes: counted links, searches, pruning, pose evaluation,
// transforms with node modifiers, drawing, bounds and scaling.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Quaternion.h"
#include "SceneKit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

cIGvar* Var(const char* name) {
    return static_cast<cIGvar*>(FindGvar(name));
}

TEST(SceneNodes, CountedLinksAndDetach) {
    int before = Var("R_Nodo3D_Count")->GetValue();
    {
        CEscena scene;
        CNodo3D* a = AddNamedNode(scene, "a");
        CNodo3D* b = AddNamedNode(scene, "b", a);
        CNodo3D* c = AddNamedNode(scene, "c", a);
        EXPECT_EQ(Var("R_Nodo3D_Count")->GetValue(), before + 3);
        // Head link + b's prev + two children.
        EXPECT_EQ(a->refCount, 4);
        EXPECT_EQ(b->refCount, 2);
        EXPECT_EQ(c->refCount, 1);
        EXPECT_EQ(c->SetParent(b), a);
        EXPECT_EQ(a->refCount, 3);
        EXPECT_EQ(b->refCount, 3);
        // Re-setting the same parent keeps the count.
        c->SetParent(b);
        EXPECT_EQ(b->refCount, 3);
        scene.RemoveNode(b);
        EXPECT_EQ(a->next, c);
        EXPECT_EQ(c->prev, a);
        EXPECT_EQ(b->prev, nullptr);
        EXPECT_EQ(b->next, nullptr);
        EXPECT_EQ(b->scene, nullptr);
        c->SetParent(nullptr);
        // Only b's own parent link to a is gone with it.
        EXPECT_EQ(b->refCount, 0);
        delete b;
        EXPECT_EQ(a->refCount, 2);
    }
    EXPECT_EQ(Var("R_Nodo3D_Count")->GetValue(), before);
}

TEST(SceneNodes, ObjectNodeReferenceKeptAcrossReset) {
    CNodo3D* node = new CNodo3D();
    CPortal* portal = new CPortal();
    portal->SetNode(node);
    EXPECT_EQ(node->refCount, 1);
    // The new count is taken before the old one is dropped: the node lives.
    portal->SetNode(node);
    EXPECT_EQ(node->refCount, 1);
    EXPECT_EQ(portal->GetNode(), node);
    node->SetObject(portal);
    node->SetObject(nullptr);
    EXPECT_EQ(node->object, portal);
    // The last holder deletes the node; the node deletes its object on the way.
    CPortal* other = new CPortal();
    other->SetNode(node);
    portal->SetNode(nullptr);
    EXPECT_EQ(node->refCount, 1);
    delete other; // node count 0: node deleted, and with it the first portal
}

TEST(SceneNodes, Searches) {
    CEscena scene;
    CNodo3D* root = AddNamedNode(scene, "Root");
    CNodo3D* cam = AddNamedNode(scene, "Cam01", root);
    CNodo3D* light = AddNamedNode(scene, "Lamp", root);
    CNodo3D* spot = AddNamedNode(scene, "Spot", light);
    cam->SetObject(new CCamara());
    light->SetObject(new CLuz());
    spot->SetObject(new CLuz());
    spot->id = 7;
    EXPECT_EQ(scene.FindNode("Lamp"), light);
    EXPECT_EQ(scene.FindNode("lamp"), nullptr);
    EXPECT_EQ(root->FindNode("Root", false), nullptr);
    EXPECT_EQ(root->FindNodeWild("Cam??", false), cam);
    EXPECT_EQ(spot->FindBackward("Root"), root);
    EXPECT_EQ(root->FindBackward("Spot"), nullptr);
    EXPECT_EQ(spot->FindBackward(nullptr), nullptr);
    EXPECT_EQ(root->FindLight("Spot"), static_cast<CLuz*>(spot->object));
    EXPECT_EQ(root->FindLight(nullptr), static_cast<CLuz*>(light->object));
    EXPECT_EQ(root->FindCamera(nullptr), static_cast<CCamara*>(cam->object));
    EXPECT_EQ(root->FindCamera("Lamp"), nullptr);
    EXPECT_EQ(scene.FindNodeById(7), spot);
    EXPECT_EQ(scene.NextNodeOfType(nullptr, OBJ3D_LUZ), light);
    EXPECT_EQ(scene.NextNodeOfType(light, OBJ3D_LUZ), spot);
    EXPECT_EQ(scene.NextNodeOfType(cam, 0), light);
    EXPECT_EQ(scene.CountNodes(), 4);
    EXPECT_EQ(scene.CountLights(), 2);
    EXPECT_EQ(spot->SetParentByName("Cam01"), light);
    EXPECT_EQ(spot->parent, cam);
    EXPECT_EQ(spot->SetParentByName("Nowhere"), cam);
    EXPECT_EQ(spot->parent, nullptr);
}

TEST(SceneNodes, PruneRemovesEmptyChainsOverSeveralPasses) {
    CEscena scene;
    CNodo3D* top = AddNamedNode(scene, "top");
    CNodo3D* mid = AddNamedNode(scene, "mid", top);
    AddNamedNode(scene, "leaf", mid);
    CNodo3D* bone = AddNamedNode(scene, "bone", top);
    CNodo3D* lamp = AddNamedNode(scene, "lamp");
    CNodo3D* held = AddNamedNode(scene, "held");
    for (CNodo3D* n = scene.first; n; n = n->next)
        n->flags |= NODO_HIDDEN;
    bone->flags |= NODO_BONE_USED;
    lamp->SetObject(new CLuz());
    held->AddRef(); // someone outside the list keeps it
    scene.PruneNodes(0, true);
    // top stays as bone's parent; mid goes once leaf has gone.
    EXPECT_EQ(scene.CountNodes(), 4);
    EXPECT_EQ(scene.FindNode("mid"), nullptr);
    EXPECT_EQ(scene.FindNode("leaf"), nullptr);
    EXPECT_NE(scene.FindNode("top"), nullptr);
    EXPECT_NE(scene.FindNode("lamp"), nullptr);
    held->DecRef();
    bone->flags &= ~uint32_t(NODO_BONE_USED);
    bone->flags &= ~uint32_t(NODO_HIDDEN);
    scene.PruneNodes(0, true); // bone is visible now: kept, and so is its parent
    EXPECT_EQ(scene.CountNodes(), 3);
    scene.PruneNodes(0, false);
    EXPECT_EQ(scene.CountNodes(), 1);
    EXPECT_EQ(scene.first, lamp);
    EXPECT_EQ(lamp->refCount, 1);
}

TEST(SceneNodes, RagdollBoneClearsNoTransUpTheChain) {
    CEscena scene;
    CNodo3D* hip = AddNamedNode(scene, "hip");
    CNodo3D* leg = AddNamedNode(scene, "leg", hip);
    CNodo3D* foot = AddNamedNode(scene, "foot", leg);
    CNodo3D* other = AddNamedNode(scene, "other", hip);
    hip->flags = leg->flags = foot->flags = other->flags = NODO_NO_TRANS;
    LogCapture log;
    foot->SetRagdollBone(2);
    EXPECT_EQ(foot->ragdollBone, 2);
    for (CNodo3D* n : {hip, leg, foot}) {
        EXPECT_EQ(n->neededByRagdoll, 1);
        EXPECT_EQ(n->flags & NODO_NO_TRANS, 0u);
    }
    EXPECT_EQ(other->flags, uint32_t(NODO_NO_TRANS));
    EXPECT_EQ(other->neededByRagdoll, 0);
    EXPECT_EQ(log.Count("WARN: Node with NODO_NO_TRANS needed for ragdoll: "), 3);
    EXPECT_EQ(log.Count("needed for ragdoll: leg\n"), 1);
}

// An animation scene whose one track moves node id 1 from `from` to `to` over
// two frames with a turn about y.
struct AnimatedScene {
    CEscena holder;
    sAnimInstance instance;
    AnimatedScene(const V3D& from, const V3D& to, float turn) {
        holder.animation = new CAnimacion();
        holder.animation->Init(1, 2, 0);
        CAnimNodo* t = holder.animation->GetTrack(0);
        t->Reset(2, 0, ANIMCH_POS | ANIMCH_ROT);
        t->Positions()[0] = from;
        t->Positions()[1] = to;
        V4D q1;
        QuatFromAxisAngle(&q1, V3D(0, 1, 0), turn);
        t->Rotations()[0] = V4D(0, 0, 0, 1);
        t->Rotations()[1] = q1;
        holder.animation->SetNodeTrack(1, 0);
        instance.scene = &holder;
    }
};

TEST(NodeEvaluation, ChannelsWeightsAndSceneRoot) {
    AnimatedScene walk(V3D(0, 0, 0), V3D(10, 0, 0), 0.0f);
    AnimatedScene lift(V3D(0, 0, 0), V3D(0, 10, 0), 1.0f);
    CNodo3D node;
    node.id = 1;
    node.position = V3D(5, 5, 5);
    CModelPose pose;
    PublishPose(&pose);
    V3D p;
    V4D q;
    EXPECT_FALSE(node.EvaluatePose(&p, &q)); // no channel has an animation

    // One channel of weight 0.3 and no other: used unweighted.
    pose.samples[1].current = &walk.instance;
    pose.samples[1].currentFraction = 0.5f;
    pose.samples[1].weight = 0.3f;
    ASSERT_TRUE(node.EvaluatePose(&p, &q));
    EXPECT_V3D_NEAR(p, V3D(5, 0, 0), 1e-5f);

    // A lower channel under it: the upper one is laid over with its weight.
    pose.samples[0].current = &lift.instance;
    pose.samples[0].currentFrame = 1;
    ASSERT_TRUE(node.EvaluatePose(&p, &q));
    EXPECT_V3D_NEAR(p, V3D(1.5f, 7, 0), 1e-5f);

    // Channel 3 at full weight hides the others entirely.
    AnimatedScene still(V3D(-1, -1, -1), V3D(-1, -1, -1), 0.0f);
    pose.samples[3].current = &still.instance;
    pose.samples[3].weight = 1.0f;
    ASSERT_TRUE(node.EvaluatePose(&p, &q));
    EXPECT_V3D_NEAR(p, V3D(-1, -1, -1), 0.0f);
    EXPECT_NEAR(q.w, 1.0f, 1e-6f);

    // The scene root keeps its own position and takes the animated rotation.
    pose.samples[3] = sChannelSample();
    pose.samples[1] = sChannelSample();
    node.flags = NODO_SCENE_ROOT;
    node.UpdateTransform(nullptr);
    EXPECT_V3D_NEAR(node.world.GetTranslation(), V3D(5, 5, 5), 1e-5f);
    M4D turned;
    QuatToMatrix(&turned, lift.holder.animation->GetTrack(0)->Rotations()[1]);
    EXPECT_NEAR(node.world.m[0], turned.m[0], 1e-5f);
    EXPECT_NEAR(node.world.m[2], turned.m[2], 1e-5f);
    PublishPose(nullptr);
}

TEST(NodeEvaluation, BlendsAnimationsAandBWithSlerp2) {
    AnimatedScene a(V3D(0, 0, 0), V3D(0, 0, 0), 0.0f);
    AnimatedScene b(V3D(4, 0, 0), V3D(4, 0, 0), 0.0f);
    // B's rotation: 300 degrees about y; its short way from identity is −60.
    V4D far;
    QuatFromAxisAngle(&far, V3D(0, 1, 0), 5.235988f);
    b.holder.animation->GetTrack(0)->Rotations()[0] = far;
    b.holder.animation->GetTrack(0)->Rotations()[1] = far;
    CNodo3D node;
    node.id = 1;
    CModelPose pose;
    pose.samples[0].current = &a.instance;
    pose.samples[0].previous = &b.instance;
    pose.samples[0].blend = 0.25f;
    PublishPose(&pose);
    V3D p;
    V4D plain, longWay;
    ASSERT_TRUE(node.EvaluatePose(&p, &plain));
    EXPECT_V3D_NEAR(p, V3D(1, 0, 0), 1e-5f);
    node.flags = NODO_SLERP;
    ASSERT_TRUE(node.EvaluatePose(&p, &longWay));
    PublishPose(nullptr);
    // Plain slerp turns a quarter of −60 degrees; slerp2 keeps the short way
    // too here (the angles are too small for the long arc).
    V3D axis;
    float angle;
    QuatToAxisAngle(&axis, &angle, plain);
    EXPECT_NEAR(angle * axis.y, -0.2617994f, 1e-4f);
    EXPECT_NEAR(plain.w, longWay.w, 1e-5f);
    // Slerp2 itself: two large turns far apart with w of opposite signs keep
    // the long arc, where plain slerp takes the short one.
    V4D q1, q2, viaSlerp2, viaSlerp;
    QuatFromAxisAngle(&q1, V3D(0, 1, 0), 2.9670597f);                // 170 degrees
    QuatFromAxisAngle(&q2, V3D(0.7141428f, 0.7f, 0.0f), 3.3161256f); // 190 degrees
    Slerp2(&viaSlerp2, q1, q2, 0.5f);
    QuatSlerp(&viaSlerp, q1, q2, 0.5f);
    EXPECT_NEAR(viaSlerp.w, 0.0f, 1e-4f);
    EXPECT_GT(viaSlerp2.w, 0.1f);
}

TEST(NodeTransform, NoTransKeepsMatrixAndObject) {
    CEscena scene;
    CNodo3D* n = AddNamedNode(scene, "n");
    CountingObject* obj = new CountingObject();
    n->SetObject(obj);
    n->position = V3D(1, 2, 3);
    n->UpdateTransform(nullptr);
    EXPECT_EQ(obj->updates, 1);
    n->flags = NODO_NO_TRANS;
    n->position = V3D(9, 9, 9);
    n->UpdateTransform(nullptr);
    EXPECT_V3D_NEAR(n->world.GetTranslation(), V3D(1, 2, 3), 0.0f);
    EXPECT_EQ(obj->updates, 1);
}

TEST(NodeTransform, ModifierKinds) {
    V4D rest, q1, q2;
    QuatFromAxisAngle(&rest, V3D(1, 0, 0), 0.5f);
    struct Case {
        uint32_t kind;
        bool skip;
    } cases[] = {{1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {6, false}, {3, true}};
    for (const Case& c : cases) {
        CEscena scene;
        CNodo3D* parent = AddNamedNode(scene, "parent");
        CNodo3D* n = AddNamedNode(scene, "n", parent);
        parent->position = V3D(10, 0, 0);
        QuatFromAxisAngle(&parent->rotation, V3D(0, 0, 1), 0.3f);
        n->position = V3D(0, 2, 0);
        QuatFromAxisAngle(&n->rotation, V3D(0, 1, 0), 0.7f);
        n->restWorldRotation = rest;
        CNodoR entry;
        entry.SetNode(n);
        sNodeModifier* m = entry.SetModifierKind(c.kind);
        m->rotations[0].SetAngles(0.2f, 0, 0);
        m->rotations[1].SetAngles(0, 0, 0.4f);
        m->rotations[0].GetQuaternion(&q1);
        m->rotations[1].GetQuaternion(&q2);
        static_cast<cIGvar*>(FindGvar("R_SkipNodeRot"))->SetValue(c.skip ? 1 : 0);
        parent->UpdateTransform(nullptr);
        n->UpdateTransform(&entry);

        M4D local, plain;
        QuatToMatrix(&local, n->rotation);
        MatrixTranslate(&local, n->position);
        MatrixMultiply(&plain, local, parent->world);
        V3D t = plain.GetTranslation();
        M4D want = plain, r;
        V4D q;
        if (!c.skip) {
            switch (c.kind) {
            case 1:
                QuatMultiply(&q, q1, n->rotation);
                QuatMultiply(&q, q, q2);
                QuatToMatrix(&local, q);
                MatrixTranslate(&local, n->position);
                MatrixMultiply(&want, local, parent->world);
                break;
            case 2: // the model's angles are 0: the first rotation becomes identity
                QuatToMatrix(&r, q2);
                MatrixTranslate(&r, t);
                want.SetTranslation(V3D());
                MatrixMultiplyInto(&want, want, r);
                break;
            case 3:
                QuatMultiply(&q, rest, q2);
                QuatToMatrix(&want, q);
                MatrixTranslate(&want, t);
                break;
            case 4: {
                V4D rc(-rest.x, -rest.y, -rest.z, rest.w);
                QuatMultiply(&q, rest, q1);
                QuatMultiply(&q, q, rc);
                QuatToMatrix(&r, q);
                MatrixMultiplyInto(&want, r, plain);
                break;
            }
            case 5: { // Euler angles of W plus (−a0, a1, a2), negated and turned back
                V3D e = plain.GetEuler() + V3D(-0.2f, 0, 0);
                QuatFromEuler(&q, -e.x, -e.y, -e.z);
                QuatToMatrix(&want, q);
                MatrixTranslate(&want, t);
                break;
            }
            default:
                break;
            }
        }
        SCOPED_TRACE(c.kind);
        EXPECT_M4D_NEAR(n->world, want, 1e-5f);
        EXPECT_M4D_NEAR(entry.world, want, 1e-5f);
        M4D bind;
        MatrixMultiply(&bind, n->bindInverse, want);
        EXPECT_M4D_NEAR(entry.bindSpace, bind, 1e-5f);
    }
    static_cast<cIGvar*>(FindGvar("R_SkipNodeRot"))->SetValue(0);
}

TEST(NodeTransform, KindFiveWithoutAnglesKeepsTheRotation) {
    CNodo3D n;
    QuatFromAxisAngle(&n.rotation, V3D(0.3f, 0.9f, 0.1f).Normalized(), 1.2f);
    CNodoR entry;
    entry.SetModifierKind(5);
    M4D before;
    QuatToMatrix(&before, n.rotation);
    n.UpdateTransform(&entry);
    EXPECT_M4D_NEAR(n.world, before, 1e-5f);
}

TEST(NodeDraw, FiltersAndSceneOrders) {
    CEscena scene;
    CNodo3D* nodes[4];
    CountingObject* objs[4];
    for (int i = 0; i < 4; ++i) {
        nodes[i] = AddNamedNode(scene, "n");
        objs[i] = new CountingObject();
        nodes[i]->SetObject(objs[i]);
        nodes[i]->passMask = 0x2;
    }
    CurrentPassMask = 0x2;
    struct Case {
        uint32_t flags;
        uint32_t shadowPass;
        bool drawn;
    } cases[] = {{0, 0, true},
                 {NODO_HIDDEN, 0, false},
                 {NODO_NO_RENDER, 0, false},
                 {NODO_NO_CAST_SHADOWS, 0, true},
                 {NODO_NO_CAST_SHADOWS, 1, false}};
    for (const Case& c : cases) {
        nodes[0]->flags = c.flags;
        ShadowCasterPass = c.shadowPass;
        int before = objs[0]->renders;
        nodes[0]->Render(nullptr);
        EXPECT_EQ(objs[0]->renders - before, c.drawn ? 1 : 0) << c.flags << " " << c.shadowPass;
    }
    nodes[0]->flags = 0;
    ShadowCasterPass = 0;

    // Entries: disabled, faint, unused ones stop the walk.
    CNodoR table[4];
    for (int i = 0; i < 4; ++i)
        table[i].SetNode(nodes[i]);
    table[1].flags = CNodoR::FLAG_DISABLED;
    nodes[2]->visibility = 0.4f;
    nodes[3]->flags = NODO_UNUSED;
    CModelPose pose;
    pose.nodeTable = table;
    pose.nodeCount = 4;
    scene.UpdateTransforms(&pose);
    EXPECT_EQ(objs[2]->updates, 1);
    EXPECT_EQ(objs[3]->updates, 0);
    EXPECT_FLOAT_EQ(table[2].opacity, 0.4f);
    scene.Render(&pose);
    EXPECT_EQ(objs[0]->renders, 3);
    EXPECT_EQ(objs[1]->renders, 0);
    EXPECT_EQ(objs[2]->renders, 0);
    EXPECT_EQ(objs[3]->renders, 0);
    EXPECT_EQ(objs[0]->lastEntry, &table[0]);
    EXPECT_EQ(GetPublishedPose(), nullptr);
    // A draw list names the entries and their order; the pass still filters.
    const int list[] = {3, 0};
    pose.drawList = list;
    pose.drawListCount = 2;
    nodes[3]->flags = 0;
    scene.Render(&pose);
    EXPECT_EQ(objs[3]->renders, 1);
    EXPECT_EQ(objs[0]->renders, 4);
    CurrentPassMask = 0x4;
    scene.Render(&pose);
    EXPECT_EQ(objs[0]->renders, 4);
    CurrentPassMask = 0;
}

CMallaTri* Box(const V3D& lo, const V3D& hi) {
    CMallaTri* m = new CMallaTri();
    m->SetVertexCount(2);
    m->SetVertex(0, lo);
    m->SetVertex(1, hi);
    m->SetTriangleCount(12);
    for (int t = 0; t < 12; ++t) {
        m->SetTriangleVertices(t, 0, 1, 0);
        m->SetTriangleNormals(t, V3D(0, 1, 0), V3D(0, 1, 0), V3D(0, 1, 0));
    }
    return m;
}

TEST(SceneBounds, VisibleAndHiddenMeshes) {
    CEscena scene;
    CNodo3D* root = AddNamedNode(scene, "root");
    root->position = V3D(100, 0, 0);
    CNodo3D* a = AddNamedNode(scene, "a", root);
    a->SetObject(Box(V3D(-1, -1, -1), V3D(1, 1, 1)));
    CNodo3D* b = AddNamedNode(scene, "b");
    b->SetObject(Box(V3D(0, 0, 0), V3D(2, 5, 2)));
    b->flags = NODO_HIDDEN;
    scene.ComputeBounds();
    EXPECT_V3D_NEAR(scene.bounds.min, V3D(0, -1, -1), 0.0f);
    EXPECT_V3D_NEAR(scene.bounds.max, V3D(101, 5, 2), 0.0f);
    EXPECT_V3D_NEAR(scene.visibleBounds.min, V3D(99, -1, -1), 0.0f);
    EXPECT_EQ(scene.CountTriangles(), 24);
    a->flags = NODO_NO_RENDER;
    scene.ComputeBounds();
    EXPECT_V3D_NEAR(scene.visibleBounds.min, V3D(), 0.0f);
    EXPECT_V3D_NEAR(scene.visibleBounds.max, V3D(), 0.0f);
    EXPECT_V3D_NEAR(scene.bounds.max, V3D(101, 5, 2), 0.0f);
}

TEST(SceneBounds, Scaling) {
    CEscena scene;
    CNodo3D* a = AddNamedNode(scene, "a");
    a->position = V3D(1, 2, 3);
    a->SetObject(Box(V3D(-1, -1, -1), V3D(1, 1, 1)));
    CNodo3D* l = AddNamedNode(scene, "l");
    CLuz* light = new CLuz();
    light->localPosition = V3D(1, 1, 1);
    light->localDirection = V3D(0, 0, 1);
    light->attenuationStart = 3;
    light->range = 30;
    l->SetObject(light);
    scene.animation = new CAnimacion();
    scene.animation->Init(1, 1, 0);
    scene.animation->GetTrack(0)->Reset(1, 0, ANIMCH_POS);
    scene.animation->GetTrack(0)->Positions()[0] = V3D(1, 1, 1);
    scene.Scale(V3D(1, 1, 1));
    EXPECT_V3D_NEAR(a->position, V3D(1, 2, 3), 0.0f);
    EXPECT_EQ(light->range, 30.0f);
    EXPECT_V3D_NEAR(scene.animation->GetTrack(0)->Positions()[0], V3D(1, 1, 1), 0.0f);
    scene.Scale(V3D(2, 3, 4));
    EXPECT_V3D_NEAR(a->position, V3D(2, 6, 12), 0.0f);
    EXPECT_V3D_NEAR(static_cast<CMallaTri*>(a->object)->GetVertex(1), V3D(2, 3, 4), 0.0f);
    EXPECT_V3D_NEAR(light->localPosition, V3D(2, 3, 4), 0.0f);
    EXPECT_V3D_NEAR(light->localDirection, V3D(0, 0, 4), 0.0f);
    EXPECT_FLOAT_EQ(light->attenuationStart, 9.0f);
    EXPECT_FLOAT_EQ(light->range, 90.0f);
    EXPECT_V3D_NEAR(scene.animation->GetTrack(0)->Positions()[0], V3D(2, 3, 4), 0.0f);
}

// The scene's top-level list: references the list holds, removal of the
// first node, deleting from an empty scene, updates in list order and the
// device objects of the nodes' objects.
TEST(SceneNodeList, AddRemoveDeleteAndTheNodeObjects) {
    CEscena scene;
    scene.DeleteAllNodes(); // empty: nothing happens
    EXPECT_EQ(scene.first, nullptr);
    CNodo3D* a = new CNodo3D();
    CNodo3D* b = new CNodo3D();
    scene.AddNode(a);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(a->scene, &scene);
    scene.AddNode(b);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    struct Device : CountingObject {
        int restored = 0, invalidated = 0;
        void RestoreDeviceObjects() override { ++restored; }
        void InvalidateDeviceObjects() override { ++invalidated; }
    };
    Device* obj = new Device;
    b->SetObject(obj);
    EXPECT_EQ(scene.RestoreNodeObjects(), 0); // no device mesh among them
    scene.InvalidateNodeObjects();
    EXPECT_EQ(obj->restored, 1);
    EXPECT_EQ(obj->invalidated, 1);
    UpdateSceneNodeTransforms(&scene);
    EXPECT_EQ(obj->updates, 1);

    scene.RemoveNode(a);
    EXPECT_EQ(scene.first, b);
    EXPECT_EQ(a->scene, nullptr);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(a->refCount, 0);
    delete a;
    scene.DeleteAllNodes();
    EXPECT_EQ(scene.first, nullptr);
}

// Nodes share blocks with the nodes made beside them: one deleted alone, a
// block's worth made again into the gaps, and the scene deleted whole must
// leave every live node as it was.
TEST(SceneNodeList, NodesDeletedAloneAndMadeAgainKeepTheOthers) {
    int before = Var("R_Nodo3D_Count")->GetValue();
    {
        CEscena scene;
        std::vector<CNodo3D*> nodes;
        char name[32];
        for (int i = 0; i < 300; ++i) {
            std::snprintf(name, sizeof(name), "n%d", i);
            nodes.push_back(AddNamedNode(scene, name));
            nodes.back()->position = V3D(float(i), 0.0f, 0.0f);
        }
        for (int i = 0; i < 300; i += 3) {
            scene.RemoveNode(nodes[size_t(i)]);
            delete nodes[size_t(i)];
            nodes[size_t(i)] = nullptr;
        }
        for (int i = 0; i < 150; ++i) {
            std::snprintf(name, sizeof(name), "m%d", i);
            nodes.push_back(AddNamedNode(scene, name));
            nodes.back()->position = V3D(float(1000 + i), 0.0f, 0.0f);
        }
        EXPECT_EQ(Var("R_Nodo3D_Count")->GetValue(), before + 350);
        // the list holds the survivors in their order, then the new nodes
        CNodo3D* n = scene.first;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i])
                continue;
            ASSERT_EQ(n, nodes[i]);
            if (i < 300)
                std::snprintf(name, sizeof(name), "n%d", int(i));
            else
                std::snprintf(name, sizeof(name), "m%d", int(i) - 300);
            EXPECT_STREQ(n->GetName(), name);
            EXPECT_EQ(n->position.x, i < 300 ? float(i) : float(1000 + int(i) - 300));
            n = n->next;
        }
        EXPECT_EQ(n, nullptr);
    }
    EXPECT_EQ(Var("R_Nodo3D_Count")->GetValue(), before);
}

// A short name is kept beside its neighbours' names, a long one in a block of
// its own: every rename between the two, by the node or by its plain named
// base, through its own text, and to no name, gives the name asked for and
// leaves the neighbours' names as they were.
TEST(SceneNodeList, RenamesBetweenShortAndLongNamesKeepEveryName) {
    const std::string longName = "a name far longer than any short name's room";
    struct Step {
        const char* text; // null: no name; "@" the long name, "+n" the current name from its n-th byte
        bool byBase;
        const char* expect;
    };
    const Step steps[] = {
        {"short", false, "short"},
        {"@", false, nullptr},
        {"tiny", false, "tiny"},
        {"exactly15bytes.", false, "exactly15bytes."},
        {"exactly16bytes..", false, "exactly16bytes.."},
        {"+7", false, "16bytes.."},
        {"+2", true, "bytes.."},
        {"@", true, nullptr},
        {"+40", false, "room"},
        {nullptr, false, nullptr},
        {"back", true, "back"},
        {"", false, ""},
        {"again", false, "again"},
    };
    CEscena scene;
    CNodo3D* left = AddNamedNode(scene, "left");
    CNodo3D* node = AddNamedNode(scene, "node");
    CNodo3D* right = AddNamedNode(scene, "right");
    CNodo3D alone; // not from a run of slots: its names are blocks of their own
    for (const Step& step : steps) {
        for (CNodo3D* n : {node, &alone}) {
            std::string text;
            const char* asked = step.text;
            if (asked && asked[0] == '@')
                asked = longName.c_str();
            else if (asked && asked[0] == '+')
                asked = n->GetName() + std::atoi(asked + 1);
            const std::string expect = step.expect ? step.expect : asked ? asked : "";
            if (step.byBase)
                static_cast<CObjNombre*>(n)->SetName(asked);
            else
                n->SetName(asked);
            if (!step.text) {
                EXPECT_EQ(n->GetName(), nullptr);
            } else {
                ASSERT_NE(n->GetName(), nullptr);
                EXPECT_EQ(std::string(n->GetName()), expect);
            }
        }
        EXPECT_STREQ(left->GetName(), "left");
        EXPECT_STREQ(right->GetName(), "right");
    }
}

} // namespace
