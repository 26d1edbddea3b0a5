// Model node entries and model instances: previous-frame matrices, opacity,
// LOD copies and skin matrices of the entries; the world matrix, the channel
// blending and the morph keys of the instances; the scene's settings.
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Fx/Engine/NodeFX.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "ModelKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

M4D Translation(float x) {
    M4D m;
    m.SetTranslation(V3D(x, 0, 0));
    return m;
}

void SetGvar(const char* name, int value) {
    static_cast<cIGvar*>(FindGvar(name))->SetValue(value);
}

TEST(ModelEntries, PreviousMatricesFollowTheMotionBlurFrame) {
    CNodoR e;
    MotionBlurFrameCounter = 10;
    e.SetMatrices(Translation(1), Translation(1)); // first set: previous = current
    EXPECT_EQ(e.previousWorld.m[12], 1.0f);
    e.SetMatrices(Translation(2), Translation(2)); // same frame: previous kept
    EXPECT_EQ(e.previousWorld.m[12], 1.0f);
    EXPECT_EQ(e.world.m[12], 2.0f);
    MotionBlurFrameCounter = 11;
    e.SetMatrices(Translation(3), Translation(3)); // next frame: previous = last current
    EXPECT_EQ(e.previousWorld.m[12], 2.0f);
    EXPECT_EQ(e.previousBindSpace.m[12], 2.0f);
    MotionBlurFrameCounter = 13;
    e.SetMatrices(Translation(4), Translation(4)); // skipped a frame: no motion
    EXPECT_EQ(e.previousWorld.m[12], 4.0f);
    EXPECT_EQ(e.lastSetFrame, 13);
    MotionBlurFrameCounter = 0;
}

TEST(ModelEntries, OpacityHidesAndInherits) {
    const int before = NodoRCount();
    {
        CEscena* s = MakeModelScene("op.M3D", 2);
        CNodo3D* parent = s->FindNode("part0");
        CNodo3D* child = s->FindNode("part1");
        child->SetParent(parent);
        child->flags |= NODO_INHERIT_VIS;
        parent->visibility = 0.5f;
        child->visibility = 0.5f;
        CModelo* m = MakeModel(s);
        EXPECT_EQ(NodoRCount(), before + 3);
        CNodoR* pe = m->GetEntry(parent->nodeIndex);
        CNodoR* ce = m->GetEntry(child->nodeIndex);
        EXPECT_EQ(ce->GetParentEntry(), pe);
        pe->UpdateOpacity();
        ce->UpdateOpacity();
        EXPECT_FLOAT_EQ(ce->opacity, 0.25f);
        ce->flags |= CNodoR::FLAG_HIDDEN;
        ce->UpdateOpacity();
        EXPECT_EQ(ce->opacity, 0.0f);
        SetGvar("R_SkipNodeVis", 1);
        ce->UpdateOpacity();
        EXPECT_EQ(ce->opacity, 1.0f);
        SetGvar("R_SkipNodeVis", 0);
        delete m;
    }
    EXPECT_EQ(NodoRCount(), before);
}

TEST(ModelEntries, LightCopiesAndLocalLights) {
    CEscena* s = MakeModelScene("lights.M3D", 0);
    CNodo3D* n = AddNamedNode(*s, "lamp", s->first);
    CLuz* light = new CLuz();
    n->object = light;
    light->SetNode(n);
    NumberNodes(s);
    s->properties = new CIniFile();
    s->properties->SetInt("Model", "LocalLights", 1);
    CModelo* m = MakeModel(s);
    CNodoR* e = m->GetEntry(n->nodeIndex);
    ASSERT_NE(e->objectCopy, nullptr);
    EXPECT_NE(e->objectCopy, light);
    EXPECT_EQ(static_cast<CLuz*>(e->objectCopy)->localLights, 1);
    EXPECT_TRUE(m->hasLights);
    m->SetLightsEnabled(0x1, true);
    EXPECT_EQ(m->CountLights(0x1), 1);
    EXPECT_EQ(m->CountLights(0x3), 0);
    m->SetLightsEnabled(0x1, false);
    delete m;
}

// A node effect that moves the node and counts its runs.
struct NudgeFX : INodeFX {
    int runs = 0;
    int Apply(M4D* matrix, CNodo3D*, CNodoR*) override {
        ++runs;
        matrix->m[13] += 5.0f;
        return 7;
    }
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
};

TEST(ModelEntries, TransformPathWithModelAnglesSkinAndEffect) {
    CEscena* s = MakeModelScene("path.M3D", 1);
    CNodo3D* n = s->FindNode("part0");
    n->position = V3D(0, 2, 0);
    n->flags |= NODO_EFFECT;
    CModelo* m = MakeModel(s);
    CNodoR* e = m->GetEntry(n->nodeIndex);

    // Kind 2 turns against the model's own angles.
    m->rotation = V3D(0, 0.6f, 0);
    EXPECT_EQ(e->GetModelAngles(), V3D(0, 0.6f, 0));
    s->first->UpdateTransform(nullptr);

    // The node effect runs on the instance's copy; a sub-model does not run it.
    NudgeFX* fx = new NudgeFX();
    e->nodeEffect = fx;
    n->UpdateTransform(e);
    EXPECT_EQ(fx->runs, 1);
    EXPECT_NEAR(e->world.m[13], 7.0f, 1e-5f);
    CModelo parent;
    m->lodParent = &parent;
    EXPECT_EQ(e->RunNodeEffect(&e->world), 0);
    m->lodParent = nullptr;

    // A skin slot replaces the matrix by the model's skin matrix.
    m->AllocSkinMatrices(1);
    EXPECT_EQ(m->AddSkinNode("part0"), 0);
    EXPECT_EQ(m->AddSkinNode("part0"), -1); // the set is full
    e->hasSkinSlot = 1;
    e->skinSlot = 0;
    m->skinMatrices[0] = Translation(42);
    n->UpdateTransform(e);
    EXPECT_EQ(e->world.m[12], 42.0f);
    delete m;
}

TEST(ModelEntries, LODSubModelCopiesItsTwin) {
    CEscena* top = MakeModelScene("top.M3D", 1);
    CEscena* low = MakeModelScene("low.M3D", 1);
    CNodo3D* twinNode = top->FindNode("part0");
    CNodo3D* lowNode = low->FindNode("part0");
    lowNode->lodTwinIndex = twinNode->nodeIndex;
    lowNode->flags |= NODO_XREF;
    lowNode->position = V3D(3, 4, 5);
    CModelo* parent = MakeModel(top);
    CModelo* sub = MakeModel(low);
    sub->lodParent = parent;
    CNodoR* e = sub->GetEntry(lowNode->nodeIndex);
    ASSERT_EQ(e->GetLODTwinEntry(), parent->GetEntry(twinNode->nodeIndex));
    low->first->UpdateTransform(nullptr);
    RenderFrameCounter() = 77;
    lowNode->UpdateTransform(e);
    EXPECT_V3D_NEAR(e->world.GetTranslation(), V3D(3, 4, 5), 1e-5f);
    EXPECT_EQ(e->matrixFrame, 77u);
    EXPECT_EQ(twinNode->position, V3D()); // given back
    RenderFrameCounter() = 0;
    sub->lodParent = nullptr;
    delete sub;
    delete parent;
}

TEST(ModelInstances, WorldMatrixAddsThePivotBeforeScaleAndRotation) {
    CModelo m;
    m.position = V3D(10, 20, 30);
    m.rotation = V3D(0, 1.5707963f, 0);
    m.scale = V3D(2, 2, 2);
    m.pivot = V3D(1, 0, 0);
    M4D w;
    m.GetWorldMatrix(&w);
    V3D p;
    TransformCoord(&p, V3D(), w);
    EXPECT_V3D_NEAR(p, V3D(10, 20, 28), 1e-4f);
}

TEST(ModelInstances, NodeMatricesWithAndWithoutTheCache) {
    CEscena* s = MakeModelScene("chain.M3D", 2);
    CNodo3D* a = s->FindNode("part0");
    CNodo3D* b = s->FindNode("part1");
    b->SetParent(a);
    a->position = V3D(0, 2, 0);
    b->position = V3D(0, 0, 3);
    CModelo* m = MakeModel(s);
    m->position = V3D(5, 0, 0);
    M4D out;
    V3D offset(9, 9, 9);
    m->GetNodeMatrix(&out, b->nodeIndex, &offset, nullptr, false);
    EXPECT_V3D_NEAR(out.GetTranslation(), V3D(5, 2, 3), 1e-5f);
    EXPECT_EQ(offset, V3D()); // no channel moves the node

    // Prepared this frame: the cached matrix answers, even after the node moved.
    RenderFrameCounter() = 5;
    m->pose.Capture(m);
    m->Prepare(&m->pose);
    b->position = V3D(0, 0, 30);
    m->GetNodeMatrix(&out, b->nodeIndex, nullptr, &m->pose, true);
    EXPECT_V3D_NEAR(out.GetTranslation(), V3D(5, 2, 3), 1e-5f);
    m->GetNodeMatrix(&out, b->nodeIndex, nullptr, &m->pose, false);
    EXPECT_V3D_NEAR(out.GetTranslation(), V3D(5, 2, 30), 1e-5f);
    RenderFrameCounter() = 0;
    delete m;
}

// An animation scene moving the node of the given id from 0 along `way` over two frames.
CEscena* Moving(int nodeId, const V3D& way) {
    CEscena* s = new CEscena();
    s->animation = new CAnimacion();
    s->animation->Init(1, 2, 0);
    CAnimNodo* t = s->animation->GetTrack(0);
    t->Reset(2, 0, ANIMCH_POS);
    t->Positions()[0] = V3D();
    t->Positions()[1] = way;
    s->animation->SetNodeTrack(nodeId, 0);
    return s;
}

TEST(ModelInstances, NodeMotionComesFromTheHighestChannelThatDrivesTheNode) {
    CEscena* s = MakeModelScene("mover.M3D", 2);
    CNodo3D* moving = s->FindNode("part0");
    CNodo3D* still = s->FindNode("part1");
    CModelo* m = MakeModel(s);
    m->rotation = V3D(0, float(M_PI) / 2, 0); // +x turns to -z, +z to +x
    const int along = m->AddAnimation(Moving(moving->id, V3D(4, 0, 0)));
    const int up = m->AddAnimation(Moving(moving->id, V3D(0, 0, 3)));
    M4D out;
    V3D motion(9, 9, 9);
    m->GetNodeMatrix(&out, moving->nodeIndex, &motion, nullptr, false);
    EXPECT_EQ(motion, V3D()) << "nothing plays";

    m->PlayAnimation(along, 0);
    m->PlayAnimation(up, 1);
    m->GetNodeMatrix(&out, moving->nodeIndex, &motion, nullptr, false);
    // Channel 1 wins, turned into world orientation.
    EXPECT_V3D_NEAR(motion.Normalized(), V3D(1, 0, 0), 1e-5f);
    motion = V3D(9, 9, 9);
    m->GetNodeMatrix(&out, still->nodeIndex, &motion, nullptr, false);
    EXPECT_EQ(motion, V3D()) << "no channel has a track for it";

    m->PlayAnimation(-1, 1);
    m->GetNodeMatrix(&out, moving->nodeIndex, &motion, nullptr, false);
    EXPECT_V3D_NEAR(motion.Normalized(), V3D(0, 0, -1), 1e-5f); // channel 0 alone
    delete m;
}

// A model with three plain animations (blend time 0.12).
struct BlendFixture : ::testing::Test {
    CModelo* m = nullptr;
    int a = 0, b = 0, c = 0;
    void SetUp() override {
        m = MakeModel(MakeModelScene("blend.M3D", 1));
        a = m->AddAnimation(nullptr);
        b = m->AddAnimation(nullptr);
        c = m->AddAnimation(nullptr);
    }
    void TearDown() override { delete m; }
    sAnimInstance* I(int k) { return m->GetAnimation(k); }
};

TEST_F(BlendFixture, ChannelBlending) {
    sAnimChannel& ch = m->channels[0];
    m->PlayAnimation(a, 0);
    EXPECT_EQ(ch.current, I(a));
    EXPECT_EQ(ch.previous, nullptr);
    EXPECT_EQ(ch.blendWeight, 0.0f);

    // Replaying the current animation changes nothing, not even its frame.
    I(a)->player.time = 7.0f;
    m->PlayAnimation(a, 0);
    EXPECT_EQ(I(a)->player.time, 7.0f);

    // C current, A blending out at 0.3: B makes C the one blending out, at 0.7.
    ch.current = I(c);
    ch.previous = I(a);
    ch.blendWeight = 0.3f;
    m->PlayAnimation(b, 0);
    EXPECT_EQ(ch.current, I(b));
    EXPECT_EQ(ch.previous, I(c));
    EXPECT_FLOAT_EQ(ch.blendWeight, 0.7f);

    // At 0.6, A stays the one blending out and C is dropped at once.
    ch.current = I(c);
    ch.previous = I(a);
    ch.blendWeight = 0.6f;
    m->PlayAnimation(b, 0);
    EXPECT_EQ(ch.current, I(b));
    EXPECT_EQ(ch.previous, I(a));
    EXPECT_FLOAT_EQ(ch.blendWeight, 0.6f);

    // The blend runs out over the blend time.
    m->UpdateChannelBlend(0, 0.12f * 0.6f + 0.001f);
    EXPECT_EQ(ch.previous, nullptr);
    EXPECT_EQ(ch.blendWeight, 0.0f);

    // Interpolation off: the switch is immediate.
    GetModelBlendVars().R_SkipAnimInterp = 1;
    m->PlayAnimation(c, 0);
    EXPECT_EQ(ch.current, I(c));
    EXPECT_EQ(ch.previous, nullptr);
    EXPECT_EQ(ch.blendWeight, 0.0f);
    GetModelBlendVars().R_SkipAnimInterp = 0;

    m->StopChannel(0);
    EXPECT_EQ(m->GetChannelState(0), CAnimPlayer::STOPPED);
    EXPECT_EQ(m->GetChannelState(3), CAnimPlayer::STOPPED); // empty channel
}

// A morph animation scene of `frames` frames, counted by the test.
CEscena* MorphScene(const char* name, int frames) {
    CEscena* s = new CEscena();
    s->animation = new CAnimacion();
    s->animation->SetName(name);
    s->animation->morph = 1;
    s->animation->frameCount = frames;
    return s;
}

TEST(ModelMorph, KeysFromDefaultsAndIni) {
    CEscena* scene = MakeModelScene("face.M3D", 1);
    scene->properties = new CIniFile();
    scene->properties->SetString("Morphing:Talk", "00_Data", "2 1 50 -4 40 100");
    scene->properties->SetString("Morphing:Talk", "00_Tag", "AA");
    scene->properties->SetString("Morphing:Talk", "01_Data", "3 0 10 0 0 100");
    CModelo* m = MakeModel(scene);
    CEscena* talk = MorphScene("Talk", 4);
    CEscena* empty = MorphScene("Empty", 0);
    int t = m->AddAnimation(talk);
    int e = m->AddAnimation(empty);
    sMorphKey* keys = MorphKeysOf(m->GetAnimation(t));
    ASSERT_NE(keys, nullptr);
    // Bounds from the ini stay within the ten keys; an unset tag takes the one before.
    EXPECT_EQ(keys[0].frame, 2);
    EXPECT_EQ(keys[0].lower, 0);
    EXPECT_EQ(keys[0].upper, 9);
    EXPECT_EQ(keys[1].tag, keys[0].tag);
    EXPECT_EQ(keys[5].frame, 1); // default: i mod frames
    EXPECT_EQ(keys[9].lower, 0);
    // No frames: every default key sits at frame 0.
    sMorphKey* none = MorphKeysOf(m->GetAnimation(e));
    for (int k = 0; k < MORPH_KEYS; ++k) {
        EXPECT_EQ(none[k].frame, 0);
        EXPECT_EQ(none[k].upper, 0);
    }

    m->PlayAnimation(t, 0);
    m->GetAnimation(t)->player.blendTime = 0.5f;
    EXPECT_FALSE(m->SetMorphKey(0, "ZZ"));
    EXPECT_EQ(m->GetAnimation(t)->player.blendTime, 0.5f);
    EXPECT_TRUE(m->SetMorphKey(0, "AA"));
    EXPECT_FLOAT_EQ(m->GetAnimation(t)->player.blendTime, 0.08f);
    EXPECT_EQ(m->GetAnimation(t)->repeatsLeft, 2);

    // Stepping the keys never leaves the table, even with an empty animation.
    SRand(5);
    for (int ch : {0, 1}) {
        m->PlayAnimation(ch == 0 ? t : e, ch);
        for (int i = 0; i < 200; ++i) {
            m->channels[ch].previous = nullptr;
            m->UpdateChannelBlend(ch, 0.01f);
            ASSERT_LT(m->channels[ch].current->morphKey, MORPH_KEYS);
        }
    }
    delete m;
}

TEST(ModelInstances, SettingsFromTheSceneIni) {
    // No ini: every default, sky shadows on.
    CModelo* plain = MakeModel(MakeModelScene("plain.M3D", 1));
    EXPECT_TRUE(plain->skyShadows);
    EXPECT_TRUE(plain->dynamicLighting);
    EXPECT_TRUE(plain->portalTest);
    EXPECT_EQ(plain->stencilDist, 4000.0f);
    EXPECT_FALSE(plain->emptyBounds);
    delete plain;

    // Bounds that are a point: empty, and no dynamic lighting.
    LogCapture log;
    CEscena* point = MakeModelScene("point.M3D", 1);
    point->visibleBounds.min = point->visibleBounds.max = V3D(1, 2, 3);
    CModelo* p = MakeModel(point, "point.M3D");
    EXPECT_TRUE(p->emptyBounds);
    EXPECT_FALSE(p->dynamicLighting);
    EXPECT_EQ(log.Count("INFO: Model with empty render BBox: point.M3D"), 1);
    delete p;

    CEscena* s = MakeModelScene("walker.M3D", 2);
    s->FindNode("part1")->flags |= NODO_BONE;
    s->properties = new CIniFile();
    CIniFile* ini = s->properties;
    ini->SetString("Model", "ModelGroup", "character");
    ini->SetString("Model", "UsePortalVis", "no");
    ini->SetString("Model", "SkyShadows", "no");
    ini->SetFloat("Model", "ViewDist", 300.0f, 1);
    ini->SetString("Model", "VSphereNode", "nowhere");
    ini->SetString("ModelFX", "Glow_A", "yes");
    CModelo* w = MakeModel(s, "walker.M3D");
    EXPECT_EQ(w->modelGroup, uint32_t(MODEL_GROUP_CHARACTER));
    EXPECT_TRUE(w->selfShadow);
    EXPECT_FALSE(w->portalTest);
    EXPECT_FALSE(w->skyShadows);
    EXPECT_EQ(w->viewDist, 300.0f);
    EXPECT_EQ(w->visibilityNode, nullptr);
    EXPECT_EQ(log.Count("MODEL: VSphereNode not found: (nowhere) [walker.M3D]"), 1);
    ASSERT_NE(w->modelFX, nullptr);
    EXPECT_EQ(w->GetModelFX(6), nullptr); // held but off
    EXPECT_NE(w->SetModelFXEnabled(6, true), nullptr);
    EXPECT_NE(w->GetModelFX(6), nullptr);
    EXPECT_EQ(w->SetModelFXEnabled(10, true), nullptr);
    EXPECT_EQ(log.Count("ModelFX: FX not found. (walker.M3D) (Selected)"), 1);
    delete w;
}

TEST(ModelInstances, SkinMatricesCoverEveryNodeIndex) {
    // More than 512 nodes: the node-matrix table follows the model's size.
    CEscena* s = MakeModelScene("big.M3D", 600);
    CModelo* m = MakeModel(s);
    CNodo3D* last = s->FindNode("part599");
    last->position = V3D(0, 9, 0);
    m->AllocSkinMatrices(2);
    EXPECT_EQ(m->AddSkinNode("part599"), 0);
    EXPECT_EQ(m->AddSkinNode("missing"), -1);
    m->UpdateSkinMatrices();
    EXPECT_EQ(last->nodeIndex, 600);
    EXPECT_NEAR(m->GetSkinMatrix(0)->m[13], 9.0f, 1e-5f);
    EXPECT_EQ(m->GetSkinMatrix(5), nullptr);
    delete m;
}

} // namespace
