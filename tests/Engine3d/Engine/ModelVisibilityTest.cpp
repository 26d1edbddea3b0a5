// Model visibility, draw lists, fade and level of detail, and the model
// manager's lists: the visibility order, LOD selection, fade distances, the
// 32-node draw list, sorting, the active list and its limit.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "GvarTableCheck.h"
#include "ModelKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks how a model decides that it is visible, picks a detail level, fades and lists its nodes,
// and how the model manager fills, sorts and draws its lists. Tests on a single model write its
// fields through Placed and call CModelo directly, while ListFixture tests go through the manager
// in frame order: add, show, build the visible list, sort, update visibility, publish masks, draw.
// Camera matrices, the visibility variables, the engine switches and the manager hooks are shared
// by the whole process. A test that changes a switch or a hook therefore sets it back in its body
// before it ends.
const GvarRow kModelRows[] = {
    {"R_NodoR_Count", GVAR_TYPE_INT, 0, "0"},      {"R_SkipNodeVis", GVAR_TYPE_INT, 0, "0"},
    {"R_SkipAnimUP", GVAR_TYPE_INT, 0, "0"},       {"R_SkipAnimInterp", GVAR_TYPE_INT, 0, "0"},
    {"R_AnimInterpMult", GVAR_TYPE_FLOAT, 0, "1"}, {"R_ModelPortalVis", GVAR_TYPE_INT, 0, "1"},
    {"R_ModelViewDist", GVAR_TYPE_INT, 0, "1"},    {"R_SkipUpdateVis", GVAR_TYPE_INT, 0, "0"},
    {"R_UseMLOD", GVAR_TYPE_INT, 0, "1"},          {"R_DrawMLODMin", GVAR_TYPE_INT, 0, "0"},
    {"R_DistMLOD1", GVAR_TYPE_FLOAT, 0, "1"},      {"R_CoefMLODDefault", GVAR_TYPE_FLOAT, 0, "1"},
    {"R_LoadModelLODMin", GVAR_TYPE_INT, 0, "1"},  {"R_ShowModelLights", GVAR_TYPE_INT, 0, "0"},
    {"R_ModelLightVis", GVAR_TYPE_INT, 0, "1"},    {"R_LightLimit", GVAR_TYPE_INT, 0, "4"},
    {"R_DrawMLODMask", GVAR_TYPE_INT, 0, "0"},     {"R_DrawMLODPart", GVAR_TYPE_INT, 0, "0"},
    {"R_SortModels", GVAR_TYPE_INT, 0, "1"},       {"R_SortShow", GVAR_TYPE_INT, 0, "0"},
    {"R_SortInvert", GVAR_TYPE_INT, 0, "0"},
};

TEST(ModelSettings, DeclaredOnceWithTheirDefaults) {
    CheckGvarTable(kModelRows);
}

// The camera at the origin looking down +z with a 90-degree view.
void LookDownZ() {
    M4D view, projection;
    // 1.5707964 is half of pi, the 90 degrees in radians. The view matrix keeps its default value,
    // so a model at z 10 is in front and one at z -10 is behind.
    projection.SetPerspective(1.5707964f, 1.0f, 1.0f, 1000.0f);
    SetCameraMatrices(view, projection);
}

// Owns one model for the length of a scope. The pose is captured after the position is set,
// because the tests below read the placement through the pose as well. Keep it a local and do not
// copy it, since the destructor deletes the model.
struct Placed {
    CModelo* m;
    explicit Placed(V3D at, int nodes = 1) : m(MakeModel(MakeModelScene("vis.M3D", nodes))) {
        m->position = at;
        m->pose.Capture(m);
    }
    ~Placed() { delete m; }
};

TEST(ModelVisibility, TestOrder) {
    LookDownZ();
    ModelVisVars& v = GetModelVisVars();
    // Each row differs from a neighbour in few fields, so the rows together fix the order: empty
    // bounds decide first, then the always-visible flag, then frustum and view distance. A view
    // distance of 0 means no limit, as the first row shows with a camera distance of 150.
    struct Case {
        const char* what;
        V3D at;
        bool empty, always;
        float viewDist, cameraDist;
        int useViewDist;
        bool visible;
    } cases[] = {
        {"in view", V3D(0, 0, 10), false, false, 0, 150, 1, true},
        {"behind the camera", V3D(0, 0, -10), false, false, 0, 10, 1, false},
        {"always visible wins over the frustum", V3D(0, 0, -10), false, true, 0, 10, 1, true},
        {"empty bounds win over always visible", V3D(0, 0, 10), true, true, 0, 10, 1, false},
        {"beyond the view distance", V3D(0, 0, 10), false, false, 100, 150, 1, false},
        {"view distance switched off", V3D(0, 0, 10), false, false, 100, 150, 0, true},
        {"within the view distance", V3D(0, 0, 10), false, false, 100, 50, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Placed p(c.at);
        p.m->emptyBounds = c.empty;
        p.m->alwaysVisible = c.always;
        p.m->viewDist = c.viewDist;
        // The distance is planted instead of measured. The model stands 10 units away while the
        // row may say 150, so a limit of 100 hides it although it is close and inside the frustum.
        p.m->managerEntry.distance = c.cameraDist;
        v.R_ModelViewDist = c.useViewDist;
        EXPECT_EQ(p.m->IsVisible(), c.visible);
    }
    // The last rows ran with both values of the switch; the checks below expect its default again.
    v.R_ModelViewDist = 1;

    // Portals: a model in no sector counts as visible, with and without the player switch.
    Placed player(V3D(0, 0, 10));
    player.m->playerModel = true;
    // The hook answers that the player's portal test failed, and the model must still count as
    // visible because it stands in no sector.
    GetModelManagerHooks().playerPortalTest = [] { return false; };
    EXPECT_TRUE(player.m->IsVisible());
    GetModelManagerHooks().playerPortalTest = nullptr;
    EXPECT_TRUE(player.m->IsVisible());

    // Skipping the test keeps the last answer.
    v.R_SkipUpdateVis = 1;
    Placed behind(V3D(0, 0, -10));
    // A real test would answer false for a model behind the camera, so the true below can come
    // from nowhere but this stored answer.
    behind.m->lastTest = 1;
    EXPECT_TRUE(behind.m->IsVisible());
    v.R_SkipUpdateVis = 0;
}

TEST(ModelVisibility, LevelOfDetailAndFade) {
    SetCameraMatrices(M4D(), M4D());
    // The braces matter: with round brackets this line would declare a function named p instead of
    // an object.
    Placed p{V3D()};
    CModelo* m = p.m;
    // The slots have to exist before SetLOD fills them; SetLOD returns the index it was given.
    m->AllocLODs(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m->SetLOD(i, MakeModel(MakeModelScene("lod.M3D", 1))), i);
    EXPECT_EQ(m->lods[0]->lodParent, m);
    // One level spans lodUnit times R_DistMLOD1, here 10 units. Distance 25 gives 2.5 and so level
    // 2, 35 gives level 3, and 5 stays at level 0, the model itself. R_DrawMLODMin then raises the
    // result: a minimum of 2 turns level 0 into 2, and a minimum of 7 is held at 3, the number of
    // sub-models.
    m->lodUnit = 10.0f;
    GetEngineSwitches().R_DistMLOD1 = 1.0f;
    ModelVisVars& v = GetModelVisVars();
    struct Case {
        float distance;
        int drawMin;
        int level;
    } cases[] = {{25, 0, 2}, {35, 0, 3}, {5, 0, 0}, {5, 2, 2}, {5, 7, 3}};
    for (const Case& c : cases) {
        // The pose is moved and not the model's own position, because the level is chosen from the
        // captured pose.
        m->pose.position = V3D(c.distance, 0, 0);
        v.R_DrawMLODMin = c.drawMin;
        m->SelectLOD();
        EXPECT_EQ(m->lodLevel, c.level) << c.distance << " " << c.drawMin;
    }
    v.R_DrawMLODMin = 0;
    GetEngineSwitches().R_UseMLOD = 0;
    m->SelectLOD();
    EXPECT_EQ(m->lodLevel, 0);
    GetEngineSwitches().R_UseMLOD = 1;

    // The chosen sub-model takes the parent's placement and state; drawing follows it.
    m->pose.position = V3D(25, 0, 0);
    m->viewDist = 500;
    m->lightSlotMask = 4;
    // lodLevel is still 0 from the check above and SelectLOD is not called again, so SyncLOD has
    // to work out the level for distance 25 itself.
    m->SyncLOD();
    // Level 0 is the parent, so level n lives in slot n - 1 and level 2 is lods[1].
    CModelo* sub = m->lods[1];
    EXPECT_EQ(sub->position, V3D(25, 0, 0));
    EXPECT_EQ(sub->viewDist, 500.0f);
    EXPECT_EQ(sub->lightSlotMask, 4u);
    EXPECT_EQ(sub->pose.position, V3D(25, 0, 0));

    // Fade: sub-models read their parent's camera distance.
    struct Fade {
        // The factor grows from 0 at the fade distance to 1 at the view distance and is clamped at
        // both ends. For 50, 100 and 75 it is (75 - 50) / (100 - 50) = 0.5. A fade distance of 0
        // turns fading off. When the view distance is not greater than the fade distance the
        // division has no usable range, so the result jumps straight from 0 to 1.
        float fadeDist, viewDist, distance, factor;
    } fades[] = {{50, 100, 75, 0.5f},
                 {50, 100, 40, 0},
                 {50, 100, 200, 1},
                 {0, 100, 75, 0},
                 // no fading range: inside the fade distance 0, beyond it 1
                 {50, 50, 40, 0},
                 {50, 50, 60, 1},
                 {50, 30, 60, 1}};
    for (const Fade& f : fades) {
        sub->fadeDist = f.fadeDist;
        sub->viewDist = f.viewDist;
        // Written to the parent's entry on purpose; the sub-model's own entry is left untouched,
        // so a factor read from there would not follow the table.
        m->managerEntry.distance = f.distance;
        EXPECT_FLOAT_EQ(sub->GetFadeFactor(), f.factor) << f.fadeDist << " " << f.viewDist << " " << f.distance;
    }
}

TEST(ModelVisibility, DrawListUpTo32Nodes) {
    {
        // 33 drawable nodes: no list, the scene's pass mask.
        Placed big(V3D(), 33);
        // Without a list the mask cannot be gathered from the drawn nodes, so the scene's value
        // 0x6 has to arrive in the pose unchanged.
        big.m->scene->passMask = 0x6;
        EXPECT_FALSE(big.m->useDrawList);
        big.m->Prepare(&big.m->pose);
        EXPECT_EQ(big.m->pose.drawList, nullptr);
        EXPECT_EQ(big.m->pose.drawListPassMask, 0x6u);
    }
    Placed p(V3D(), 4);
    CEscena* s = p.m->scene;
    // Each node gets a pass bit of its own, so a node that slips into the mask can be named from
    // the result: 0x101, for example, would mean that hidden part1 was counted.
    s->FindNode("part0")->passMask = 0x1;
    s->FindNode("part1")->flags |= NODO_HIDDEN;
    s->FindNode("part1")->passMask = 0x100;
    // This flag sits on the model's own entry for the node, reached through nodeIndex, and not on
    // the scene node as the hidden flag above does.
    p.m->GetEntry(s->FindNode("part2")->nodeIndex)->flags |= CNodoR::FLAG_DISABLED;
    s->FindNode("part2")->passMask = 0x200;
    s->FindNode("part3")->visibility = 0.4f; // below half: left out
    s->FindNode("part3")->passMask = 0x400;
    EXPECT_TRUE(p.m->useDrawList);
    // The counter runs on across tests, so the check compares it with its value just before the
    // two calls.
    const uint32_t before = GetModelFrameCounters().prepared;
    p.m->Prepare(&p.m->pose);
    p.m->Prepare(&p.m->pose); // once per capture
    EXPECT_EQ(GetModelFrameCounters().prepared, before + 1);
    ASSERT_EQ(p.m->pose.drawListCount, 1);
    EXPECT_EQ(p.m->pose.drawList[0], s->FindNode("part0")->nodeIndex);
    EXPECT_EQ(p.m->pose.drawListPassMask, 0x1u);
}

// Models in the manager's lists, owned by the test.
struct ListFixture : ::testing::Test {
    // Declared before the models so that it is destroyed after them: members go in reverse order,
    // and the models must be gone before the reset ends.
    ManagerReset reset;
    std::vector<std::unique_ptr<CModelo>> models;
    // Returns a borrowed pointer; the vector owns the model. The order of the calls matters,
    // because a shown model goes to the end of the active list. With show false the model is
    // managed but not active.
    CModelo* Add(V3D at, bool show = true) {
        CModelo* m = MakeModel(MakeModelScene("list.M3D", 1));
        m->position = at;
        models.emplace_back(m);
        AddToModelList(m, MODEL_LOAD_FULL);
        CModelo::SetVisible(m, show);
        return m;
    }
    // Hides and removes what is still managed before the vector deletes it, so the manager is not
    // left with pointers to dead models. A null managerEntry.model marks a model the test has
    // already taken out, which must not be removed twice.
    void TearDown() override {
        for (auto& m : models)
            if (m->managerEntry.model) {
                CModelo::SetVisible(m.get(), false);
                RemoveFromModelList(m.get());
            }
    }
};

TEST_F(ListFixture, ActiveListSwapsTheLastIntoAFreedSlot) {
    CModelo* a = Add(V3D());
    CModelo* b = Add(V3D());
    CModelo* c = Add(V3D());
    ASSERT_EQ(ActiveModelCount(), 3);
    // The active list goes from a, b, c to c, b: the last entry fills slot 0 and b does not move.
    // Both the slot and the moved model's activeIndex have to change together.
    CModelo::SetVisible(a, false);
    EXPECT_EQ(ActiveModelCount(), 2);
    EXPECT_EQ(ActiveModel(0), c);
    EXPECT_EQ(ActiveModel(1), b);
    EXPECT_EQ(c->managerEntry.activeIndex, 0);
    EXPECT_EQ(a->managerEntry.activeIndex, -1);
    CModelo::SetVisible(b, false); // callers hide a model before taking it out
    RemoveFromModelList(b);
    EXPECT_EQ(b->managerEntry.model, nullptr);
    // Hidden a is still managed, and the managed list keeps the order of adding even though the
    // active list was reshuffled.
    EXPECT_EQ(FirstManagedModel(), a);
    EXPECT_EQ(NextManagedModel(a), c);
}

TEST_F(ListFixture, EmptyBoundsWithoutLightsNeverListed) {
    CModelo* shown = Add(V3D());
    CModelo* empty = Add(V3D());
    empty->emptyBounds = true;
    BuildVisibleModelList();
    ASSERT_EQ(VisibleModelCount(), 1);
    EXPECT_EQ(VisibleModel(0), shown);
    EXPECT_EQ(empty->managerEntry.visibleIndex, -1);
}

// Follows one list through three modes: farthest first, inverted, and unsorted. The models are
// added as near, far, mid so that the order of adding matches neither sorted order.
TEST_F(ListFixture, SortingByDistanceInvertedAndOff) {
    SetCameraMatrices(M4D(), M4D());
    CModelo* near = Add(V3D(10, 0, 0));
    CModelo* far = Add(V3D(30, 0, 0));
    CModelo* mid = Add(V3D(20, 0, 0));
    ModelVisVars& v = GetModelVisVars();
    BuildVisibleModelList();
    SortVisibleModels();
    EXPECT_EQ(VisibleModel(0), far);
    EXPECT_EQ(VisibleModel(1), mid);
    EXPECT_EQ(VisibleModel(2), near);
    // Sorting also renews each model's index; near was built into slot 0 and ends in slot 2.
    EXPECT_EQ(near->managerEntry.visibleIndex, 2);
    EXPECT_FLOAT_EQ(mid->managerEntry.distance, 20.0f);

    v.R_SortInvert = 1;
    // No rebuild here: sorting works again on the list that is already built.
    SortVisibleModels();
    EXPECT_EQ(VisibleModel(0), near);
    v.R_SortInvert = 0;

    // Off: the active list's order, and the distances keep their last values.
    v.R_SortModels = 0;
    // With measuring on, mid would now read 90 and lead the list. It keeps 20, and the rebuilt
    // list shows the order of adding again.
    mid->position = V3D(90, 0, 0);
    BuildVisibleModelList();
    SortVisibleModels();
    EXPECT_EQ(VisibleModel(0), near);
    EXPECT_EQ(VisibleModel(1), far);
    EXPECT_FLOAT_EQ(mid->managerEntry.distance, 20.0f);
    v.R_SortModels = 1;
}

TEST_F(ListFixture, ActiveListRefusesBeyondItsSize) {
    LogCapture log;
    // These models are not in the fixture's vector, so TearDown does not see them. They die when
    // the test body ends, which is why the loop at the bottom takes them out of the manager
    // itself.
    std::vector<std::unique_ptr<CModelo>> many;
    for (int i = 0; i < MODEL_LIST_MAX + 1; ++i) {
        // Bare models without a scene are enough, since just the list slots are under test.
        CModelo* m = new CModelo();
        many.emplace_back(m);
        AddToModelList(m, 0);
        CModelo::SetVisible(m, true);
    }
    EXPECT_EQ(ActiveModelCount(), MODEL_LIST_MAX);
    EXPECT_EQ(many.back()->managerEntry.activeIndex, -1);
    EXPECT_TRUE(many.back()->visible); // shown, not drawn
    EXPECT_EQ(log.Count("Active model list full"), 1);
    BuildVisibleModelList();
    EXPECT_LE(VisibleModelCount(), MODEL_LIST_MAX);
    // Hiding one makes room again only for models shown afterwards.
    CModelo::SetVisible(many[0].get(), false);
    // The refused model is not moved up into the free slot.
    EXPECT_EQ(ActiveModelCount(), MODEL_LIST_MAX - 1);
    for (auto& m : many) {
        // Two models hold no slot at this point, the one hidden above and the refused one. Hiding
        // them must not lower the count, or it would not end at 0.
        CModelo::SetVisible(m.get(), false);
        RemoveFromModelList(m.get());
    }
    EXPECT_EQ(ActiveModelCount(), 0);
}

TEST_F(ListFixture, FramePassesDrawTheListedModelsInTheirPasses) {
    LookDownZ();
    CModelo* front = Add(V3D(0, 0, 10));
    CModelo* back = Add(V3D(0, 0, -10));
    CModelo* hidden = Add(V3D(0, 0, 20), false);
    // Both masks are set because the pose takes its mask from the listed nodes when a draw list is
    // in use and from the scene when it is not.
    front->scene->FindNode("part0")->passMask = RENDERPASS_SELFILUM;
    front->scene->passMask = RENDERPASS_SELFILUM;
    // The order counts: visibility is tested for the models in the built list, and the masks are
    // published from those answers.
    BuildVisibleModelList();
    SortVisibleModels();
    UpdateModelVisibility();
    PublishModelMasks();
    // Bit 0 of lastTest holds the answer. The model behind the camera fails here, so it adds
    // nothing to the pass bits and is not drawn.
    EXPECT_EQ(front->lastTest & 1, 1);
    EXPECT_EQ(back->lastTest & 1, 0);
    EXPECT_EQ(GetScenePassBits(1), uint32_t(RENDERPASS_SELFILUM));

    SetCurrentRenderPass(RENDERPASS_STANDARD);
    EXPECT_FALSE(TestModelPasses());
    SetCurrentRenderPass(RENDERPASS_SELFILUM);
    ASSERT_TRUE(TestModelPasses());
    CountingObject* drawn = static_cast<CountingObject*>(front->scene->FindNode("part0")->object);
    DrawVisibleModels(nullptr);
    EXPECT_EQ(drawn->renders, 1);
    EXPECT_TRUE(front->pose.changeFlags & POSE_DRAWN);
    EXPECT_FALSE(back->pose.changeFlags & POSE_DRAWN);
    EXPECT_FALSE(hidden->pose.changeFlags & POSE_DRAWN);

    // While the menu takes over, the lists are left alone.
    GetModelManagerHooks().menuTakesOver = [] { return true; };
    // Hiding front would normally leave it out of the next build. The pass test still answers
    // true, which shows that the old list and masks were kept.
    CModelo::SetVisible(front, false);
    BuildVisibleModelList();
    EXPECT_TRUE(TestModelPasses());
    GetModelManagerHooks().menuTakesOver = nullptr;
    SetCurrentRenderPass(0);
    // The hook, the current pass and the bits in slot 1 outlive the fixture's models, so they are
    // cleared by hand.
    SetScenePassBits(1, 0);
}

} // namespace
