// The model handle over sample files: level-of-detail loading by the file
// template, the LOD group factor, animation adding, frame conversion, channel
// updates with root motion, module-group rolls and the checks on every index
// a script can hand in.
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/ModelHalo.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/animacion/AnimPlayer.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/TextureFrameAnim.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"
#include "ModelKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Both paths are relative to the working directory, which is where SetUp writes the samples.
const char* kHandleChest = "Models/Props/Chest/Chest.M3D";
const char* kHandleWalker = "Models/Chars/Walker/Walker.M3D";

// One text shared by every test in the process, so SetUp empties it. Being a function-local
// static, it is built on first use.
std::string& HandleLog() {
    static std::string text;
    return text;
}
// The channel is dropped, so a check on the log matches text from any debug channel. Messages are
// joined as they come, with nothing put between them.
void HandleSink(DebugChannel, const char* text, void*) {
    HandleLog() += text;
}

// Members are destroyed in reverse order, so reset goes before folder does. The visibility
// variables are copied into saved before a test body can change them.
struct HandleTest : ::testing::Test {
    LooseDataFolder folder;
    ManagerReset reset;
    ModelVisVars saved = GetModelVisVars();

    // The samples are written anew for each test because several tests overwrite the ini files.
    // The log is emptied before the sink goes in, so it holds only this test's messages.
    void SetUp() override {
        m3dw::WriteSampleData(".");
        HandleLog().clear();
        SetDebugSink(HandleSink, nullptr);
    }
    // The sink and the visibility variables are global to the process. Without this a lowered or
    // raised LOD minimum, or another default factor, would reach the next test.
    void TearDown() override {
        SetDebugSink(nullptr, nullptr);
        GetModelVisVars() = saved;
    }
    // The scene caches would otherwise outlive an ini rewritten within the same second.
    static void WriteText(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the caches go and before a model is loaded.
        std::ofstream(path) << text;
        // A cache that does not exist makes remove fail, and that result is ignored on purpose of
        // having none left either way.
        for (const char* cache : {"Models/Props/Chest/Chest.SM3", "Models/Chars/Walker/Walker.SM3",
                                  "Models/Chars/Walker/Walk.CM3"})
            std::remove(cache);
        // Fourteen is the highest LOD file number that a test here writes, so no copy keeps an old
        // cache.
        for (int i = 1; i <= 14; ++i)
            std::remove(("Models/Props/Chest/Chest.LOD" + std::to_string(i) + ".SM3").c_str());
    }
    // Searches everything logged since the last clear. A test that cares about one step must clear
    // the log just before it.
    static bool Logged(const char* fragment) { return HandleLog().find(fragment) != std::string::npos; }
    // The chest's ini replaced, and copies of the chest as LOD files 1..count.
    static void ChestWith(const std::string& modelSection, int lodFiles, const std::string& extra = "") {
        // The extra text follows the model section directly, so it can open further sections, but
        // modelSection must then end with a line break.
        WriteText("Models/Props/Chest/Chest.INI", "[Model]\n" + modelSection + extra);
        // The copies are byte for byte the same model, so only the file name tells one level from
        // another. LOD files from an earlier call are not deleted, so within a test their number
        // can only grow.
        const std::string bytes = FileBytes("Models/Props/Chest/Chest.M3D");
        for (int i = 1; i <= lodFiles; ++i)
            WriteFileBytes("Models/Props/Chest/Chest.LOD" + std::to_string(i) + ".M3D", bytes);
    }
};

// All fourteen LOD files exist in every case, so the number loaded depends on LOD_Num and the
// minimum and not on a file that can't be found.
TEST_F(HandleTest, LevelOfDetailFilesFollowTheMinimumAndTheCount) {
    struct Case {
        int lodNum, minimum;
        std::vector<int> files;
    };
    // With LOD_Num 3, a minimum of 1 loads files 1 to 3 and a minimum of 3 loads file 3 alone.
    // LOD_Num 0 loads none, and 14 stops at ten levels.
    const Case cases[] = {{3, 1, {1, 2, 3}}, {3, 3, {3}}, {0, 1, {}}, {14, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    for (const Case& c : cases) {
        ChestWith("LOD_Group=Default\nLOD_Num=" + std::to_string(c.lodNum) + "\n", 14);
        // The minimum has to be in place before Load, since the levels are picked while the model
        // loads.
        GetModelVisVars().R_LoadModelLODMin = c.minimum;
        CModeloHandle h;
        h.Load(kHandleChest);
        ASSERT_NE(h.GetModel(), nullptr);
        CModelo* m = h.GetModel();
        // An assert and not an expect, because the loop below indexes lods by the expected size.
        ASSERT_EQ(m->lodCount, int(c.files.size())) << "LOD_Num " << c.lodNum << " min " << c.minimum;
        for (size_t i = 0; i < c.files.size(); ++i) {
            ASSERT_NE(m->lods[i], nullptr);
            // The array is packed from index 0: with a minimum of 3, lods[0] is Chest.LOD3.M3D and
            // no empty entries stand before it.
            EXPECT_EQ(std::string(m->lods[i]->name.c_str()), "Chest.LOD" + std::to_string(c.files[i]) + ".M3D");
            EXPECT_FALSE(m->lods[i]->visible);
        }
        // Drops the model, so the next case loads it again with its own ini instead of finding
        // this one.
        h.Release(true);
    }
}

// The setters write the typed records in their order; the entity's selection
// and focus switch the model's own effects; a kind the model lacks is refused.
TEST_F(HandleTest, ModelEffectSettersWriteTheRecords) {
    // Four kinds are switched on for the model. Phantom is not among them, which is why SetPhantom
    // returns false further down.
    ChestWith("LOD_Num=0\n", 0, "[ModelFX]\nDisolve=YES\nGlow_A=YES\nSelected=YES\nFocus=YES\n");
    CModeloHandle h(kHandleChest);
    CModelo* m = h.GetModel();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(h.SetDisolve(true, 0.25f));
    // GetModelFX gives the record only while the kind is on, and null otherwise. The cast is
    // unchecked, so the kind asked for must match the record type.
    auto* d = static_cast<CModelFXDisolve*>(m->GetModelFX(MODELFX_DISOLVE));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Amount, 0.25f);
    // Off keeps the values for the next time the kind is on.
    EXPECT_TRUE(h.SetDisolve(false, 0.9f));
    EXPECT_EQ(m->GetModelFX(MODELFX_DISOLVE), nullptr);
    // Switching off does not free the record, so d can still be read. The 0.9 passed along with
    // false was not stored.
    EXPECT_EQ(d->Amount, 0.25f);
    CMaterial filter;
    // The record keeps this pointer and not a copy, so filter has to live until the model is
    // released at the end of the test.
    EXPECT_TRUE(h.SetGlowA(true, 0.5f, &filter));
    auto* g = static_cast<CModelFXGlow*>(m->GetModelFX(MODELFX_GLOW_A));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Amount, 0.5f);
    EXPECT_EQ(g->Material, &filter);
    EXPECT_FALSE(h.SetPhantom(true, 1.0f, 0, nullptr));

    const float params[4] = {1, 2, 3, 4};
    h.SetSelectionFX(true, 0x80FF0000u, 0.5f, nullptr, params);
    auto* s = static_cast<CModelFXSelected*>(m->GetModelFX(MODELFX_SELECTED));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Color, 0x80FF0000u);
    EXPECT_EQ(s->Angle, 0.5f);
    // The last of the four values is checked, which a copy that stopped short would miss.
    EXPECT_EQ(s->Params[3], 4.0f);
    h.SetSelectionFX(false, 0, 0.0f, nullptr, params);
    EXPECT_EQ(m->GetModelFX(MODELFX_SELECTED), nullptr);
    h.SetFocusFX(true);
    EXPECT_NE(m->GetModelFX(MODELFX_FOCUS), nullptr);
    h.Release(true);
}

// A halo switches the model's silhouette in red, and off again; a model
// without the silhouette effect keeps only the flag.
TEST_F(HandleTest, AHaloSwitchesTheRedSilhouetteWhenTheModelHasOne) {
    // The second pass still has an effects section, only without the silhouette, so it covers a
    // model that has effects but lacks this one.
    for (bool withSilhouette : {true, false}) {
        ChestWith("LOD_Num=0\n", 0, withSilhouette ? "[ModelFX]\nSilhouette=YES\n" : "[ModelFX]\nFocus=YES\n");
        CModeloHandle h(kHandleChest);
        CModelo* m = h.GetModel();
        ASSERT_NE(m, nullptr);
        SetModelHalo(&h, true);
        EXPECT_TRUE(GetModelHalo(&h));
        auto* s = static_cast<CModelFXSilhouette*>(m->GetModelFX(MODELFX_SILHOUETTE));
        if (withSilhouette) {
            ASSERT_NE(s, nullptr);
            // The compare is exact, so the top byte must be zero here, unlike the selection color
            // above, which carries 0x80 there.
            EXPECT_EQ(s->Color, 0xFF0000u);
            EXPECT_EQ(s->Material, nullptr);
        } else {
            EXPECT_EQ(s, nullptr);
        }
        SetModelHalo(&h, false);
        EXPECT_FALSE(GetModelHalo(&h));
        // Holds in both passes: the effect was switched off, or it was never there.
        EXPECT_EQ(m->GetModelFX(MODELFX_SILHOUETTE), nullptr);
        h.Release(true);
    }
}

// The factor is the group's value times LOD_Mult. The default group's value is set to 2 here, so
// it can be told from the 1 that an unknown group gives.
TEST_F(HandleTest, LodGroupFactor) {
    GetModelVisVars().R_CoefMLODDefault = 2.0f;
    struct Case {
        const char* model;
        float unit;
        bool warned;
    };
    // No group falls back to the default's 2 and warns. The default group with LOD_Mult 3 gives 2
    // * 3 = 6, and its lower-case name still matches, or the result would be 3. An unknown group
    // gives 1 without a warning, and a model without LOD_Num gets 2 without one.
    const Case cases[] = {{"LOD_Num=1\n", 2.0f, true},
                          {"LOD_Num=1\nLOD_Group=default\nLOD_Mult=3\n", 6.0f, false},
                          {"LOD_Num=1\nLOD_Group=Trees\n", 1.0f, false},
                          {"", 2.0f, false}};
    for (const Case& c : cases) {
        ChestWith(c.model, 1);
        // Removes the warning of the case before, which would otherwise count for this one.
        HandleLog().clear();
        CModeloHandle h(kHandleChest);
        ASSERT_NE(h.GetModel(), nullptr);
        EXPECT_FLOAT_EQ(h.GetModel()->lodUnit, c.unit) << c.model;
        EXPECT_EQ(Logged("Model without LOD group: Chest.M3D\n"), c.warned) << c.model;
        h.Release(true);
    }
}

// The player's rate and range are set by hand, so the expected times do not depend on what the
// sample animation holds.
TEST_F(HandleTest, AnimationsAddOnceAndConvertFrames) {
    WriteText("Models/Chars/Walker/Walker.INI", "[Model]\nAnimBaseFPS=30\n");
    CModeloHandle h(kHandleWalker);
    ASSERT_NE(h.GetModel(), nullptr);
    EXPECT_FLOAT_EQ(h.GetAnimBaseRate(), 30.0f);
    const int walk = h.AddAnimation("Models/Chars/Walker/Walk.M3D");
    ASSERT_GE(walk, 0);
    const int count = h.GetAnimationCount();
    // Adding the same file again returns the index it already has and leaves the count alone; it
    // logs an INFO line instead of failing.
    EXPECT_EQ(h.AddAnimation("Models/Chars/Walker/Walk.M3D"), walk);
    EXPECT_EQ(h.GetAnimationCount(), count);
    EXPECT_TRUE(Logged("INFO: Animation '"));
    EXPECT_EQ(h.FindAnimation(h.GetAnimationName(walk)), walk);

    // Rate 15, first frame 0, 11 frames, base rate 30.
    CAnimPlayer& p = h.GetModel()->GetAnimation(walk)->player;
    p.frameRate = 15.0f;
    p.SetRange(0, 11);
    float t = -1.0f;
    // Frame 10 counts at the base rate of 30, so it is frame 10 * 15 / 30 = 5 of this animation,
    // and 5 / 15 is a third of a second.
    EXPECT_TRUE(h.FrameToAnimationTime(walk, 10, &t));
    EXPECT_FLOAT_EQ(t, 5.0f / 15.0f);
    // Frame 40 becomes 20, past the last frame, 10. With a base rate set this is clamped to 10 /
    // 15 and still succeeds.
    EXPECT_TRUE(h.FrameToAnimationTime(walk, 40, &t));
    EXPECT_FLOAT_EQ(t, 10.0f / 15.0f);
    float duration = 0, rate = 0;
    int first = -1;
    EXPECT_TRUE(h.GetAnimationInfo(walk, &duration, &rate, &first));
    // Eleven frames span ten steps, so the duration is 10 / 15 and not 11 / 15.
    EXPECT_FLOAT_EQ(duration, 10.0f / 15.0f);

    // A very short blend is stored as no blend at all: 0.005 becomes 0, while 0.25 is kept.
    EXPECT_TRUE(h.SetAnimationBlendTime(walk, 0.005f));
    EXPECT_EQ(p.blendTime, 0.0f);
    EXPECT_TRUE(h.SetAnimationBlendTime(walk, 0.25f));
    EXPECT_FLOAT_EQ(p.blendTime, 0.25f);

    // Without a base rate the frame must lie inside the animation.
    h.Release(true);
    // The old model is released before the ini changes, so the next handle reads the ini without a
    // base rate.
    WriteText("Models/Chars/Walker/Walker.INI", "[Model]\n");
    CModeloHandle plain(kHandleWalker);
    const int a = plain.AddAnimation("Models/Chars/Walker/Walk.M3D");
    CAnimPlayer& q = plain.GetModel()->GetAnimation(a)->player;
    q.frameRate = 10.0f;
    // The range now starts at frame 5 and has 11 frames, so it ends at 15. Frame 7 is two steps
    // in, and 2 / 10 gives 0.2.
    q.SetRange(5, 11);
    EXPECT_TRUE(plain.FrameToAnimationTime(a, 7, &t));
    EXPECT_FLOAT_EQ(t, 0.2f);
    // Frame 20 lies past 15, so the call fails, yet it still writes the clamped time 10 / 10 = 1.
    EXPECT_FALSE(plain.FrameToAnimationTime(a, 20, &t));
    EXPECT_FLOAT_EQ(t, 1.0f);

    // A rate of zero fails instead of dividing by it.
    q.frameRate = 0.0f;
    // Set to a value no conversion gives, so the last check shows that the failed calls left it
    // alone.
    t = -1.0f;
    EXPECT_FALSE(plain.FrameToAnimationTime(a, 7, &t));
    EXPECT_FALSE(plain.GetAnimationInfo(a, &duration, &rate, &first));
    EXPECT_FLOAT_EQ(t, -1.0f);
}

TEST_F(HandleTest, ChannelUpdateGivesRootMotionTurnedByTheExtraRotation) {
    // Names the node whose motion is taken out as displacement. With the sample's own ini the
    // walker's root counts as still, as the stillness test shows.
    WriteText("Models/Chars/Walker/Walker.INI", "[Model]\nRootNode=Bip01\n");
    CModeloHandle h(kHandleWalker);
    const int walk = h.AddAnimation("Models/Chars/Walker/Walk.M3D");
    ASSERT_GE(walk, 0);
    ASSERT_TRUE(h.PlayAnimation(walk, 0));
    // Starting an animation through the handle switches off the model's automatic animating.
    EXPECT_FALSE(h.GetModel()->autoAnimate);
    EXPECT_FALSE(h.IsChannelDone(0));
    V3D root;
    // One entry for each of the four channels. Starting at -1 shows that the update writes a 0
    // even for channel 1, which plays nothing.
    int loops[4] = {-1, -1, -1, -1};
    h.UpdateAnimation(0.2f, &root, loops, false);
    const float moved = std::sqrt(root.x * root.x + root.y * root.y + root.z * root.z);
    EXPECT_GT(moved, 1.0f);
    EXPECT_EQ(loops[0], 0);
    EXPECT_EQ(loops[1], 0);
    float time = 0;
    EXPECT_TRUE(h.GetChannelTime(0, &time));
    EXPECT_NEAR(time, 0.2f, 1e-4f);
    // Nothing plays on channel 1, so it has no time to give.
    EXPECT_FALSE(h.GetChannelTime(1, &time));

    // The same step a quarter turn around Y keeps its length.
    h.SetChannelTime(0, 0.0f, false);
    h.SetExtraRotation(V3D(0, 1.5707964f, 0));
    V3D turned;
    h.UpdateAnimationChannel(0, 0.2f, &turned, nullptr, false);
    EXPECT_NEAR(std::sqrt(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z), moved, 1e-2f);

    // Weights approach their target at the rate; a rate of zero sets at once.
    EXPECT_TRUE(h.SetChannelWeight(1, 0.0f, 2.0f));
    h.UpdateAnimationChannel(1, 0.25f, nullptr, nullptr, false);
    float w = 0;
    EXPECT_TRUE(h.GetChannelWeight(1, &w));
    EXPECT_FLOAT_EQ(w, 0.5f);
    h.SetChannelWeight(1, 0.3f, 0.0f);
    h.GetChannelWeight(1, &w);
    EXPECT_FLOAT_EQ(w, 0.3f);

    h.StopAllAnimations();
    EXPECT_TRUE(h.IsChannelDone(0));
    // root still holds the motion from the first update, so reading zero proves that updating a
    // stopped channel writes the output and does not skip it.
    h.UpdateAnimationChannel(0, 0.1f, &root, loops, false);
    EXPECT_EQ(root.x, 0.0f);
    EXPECT_EQ(loops[0], 0);
}

// An animation whose root has no moving positions is reported still and gives no displacement
// (the action controller then skips sampling it); a walking root is neither, and a bad index is
// quietly not still.
TEST_F(HandleTest, RootStillnessAgreesWithTheDisplacement) {
    for (const bool walkingRoot : {false, true}) {
        // Declared before the handle, so it outlives it. The second pass needs a real load to see
        // the new root node.
        ManagerReset loadedAgain;
        if (walkingRoot)
            WriteText("Models/Chars/Walker/Walker.INI", "[Model]\nRootNode=Bip01\n");
        CModeloHandle h(kHandleWalker);
        const int walk = h.AddAnimation("Models/Chars/Walker/Walk.M3D");
        ASSERT_GE(walk, 0);
        // Drops what loading and adding logged; the log must then stay empty through the two bad
        // indices.
        HandleLog().clear();
        EXPECT_EQ(h.IsAnimationRootStill(walk), !walkingRoot);
        EXPECT_FALSE(h.IsAnimationRootStill(walk + 5));
        EXPECT_FALSE(h.IsAnimationRootStill(-1));
        EXPECT_EQ(HandleLog(), "");
        // At time 0 a walking root is not checked, since it has not moved yet. A still root must
        // give exactly zero at all three times.
        for (const float t : {0.0f, 0.2f, 0.5f}) {
            const V3D d = h.GetAnimationDisplacement(walk, t);
            const float moved = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (!walkingRoot) {
                EXPECT_EQ(moved, 0.0f) << t;
            } else if (t > 0.0f) {
                EXPECT_GT(moved, 1.0f) << t;
            }
        }
    }
}

// The player's root stands 128 above its floor dummy; the loader keeps that
// height in the scene and zeroes the node. A playing animation must leave the
// model where its still pose puts it, not a root's height lower.
TEST_F(HandleTest, APlayingAnimationKeepsTheModelWhereItsStillPoseStands) {
    CModeloHandle h("Models/Chars/Kestrel/Kestrel.m3d");
    ASSERT_NE(h.GetModel(), nullptr);
    const char* names[] = {"DC_Root", "DC_Floor", "DC_Whip1"};
    // Read before any animation is added, so these are the heights the model stands at by itself.
    V3D still[3];
    for (int i = 0; i < 3; ++i) {
        M4D m;
        ASSERT_TRUE(h.GetNodeMatrix(&m, h.FindNode(names[i]), nullptr)) << names[i];
        still[i] = m.GetTranslation();
    }
    // Makes sure the sample has the 128 gap. Without it the loop below could pass on a model that
    // has no height to lose.
    EXPECT_NEAR(still[0].y - still[1].y, 128.0f, 0.5f);
    // Both animations run on the same handle and channel, the second following the first, and both
    // are held to the same still pose.
    for (const char* file : {"Models/Chars/Kestrel/Relax.M3D", "Models/Chars/Kestrel/Walk.M3D"}) {
        const int a = h.AddAnimation(file);
        ASSERT_GE(a, 0) << file;
        ASSERT_TRUE(h.PlayAnimation(a, 0));
        h.UpdateAnimation(0.1f, nullptr, nullptr, false);
        // The allowed drift is 8 units, so a pose that lost the root's 128 would be far outside
        // it.
        for (int i = 0; i < 3; ++i) {
            M4D m;
            ASSERT_TRUE(h.GetNodeMatrix(&m, h.FindNode(names[i]), nullptr));
            // the idle breathes and the walk sways: a few units, never a root's height
            EXPECT_NEAR(m.GetTranslation().y, still[i].y, 8.0f) << file << " " << names[i];
        }
    }
}

// One call for each kind of index: node, animation, channel and morph. A bad one gives false, null
// or an empty string, and the log names the model.
TEST_F(HandleTest, BadIndicesAreLoggedAndFail) {
    CModeloHandle h(kHandleWalker);
    const int walk = h.AddAnimation("Models/Chars/Walker/Walk.M3D");
    HandleLog().clear();
    float f = 0;
    M4D m;
    // The count is one past the last node. The name comes back as an empty string and not as null.
    EXPECT_STREQ(h.GetNodeName(h.GetNodeCount()), "");
    EXPECT_FALSE(h.GetNodeMatrix(&m, -1, nullptr));
    EXPECT_FALSE(h.SetNodeModifier(999, 1, V3D(1, 0, 0)));
    EXPECT_EQ(h.AddNodeReference(999), nullptr);
    h.SetNodeVisible(999, false);
    EXPECT_FALSE(h.IsNodeVisible(999));
    EXPECT_FALSE(h.PlayAnimation(walk + 5, 0));
    // Channels run from 0 to 3, so 4 is the first bad one; the last check looks for this message.
    EXPECT_FALSE(h.PlayAnimation(walk, 4));
    EXPECT_FALSE(h.SetAnimationSpeed(-1, 2.0f));
    EXPECT_FALSE(h.FrameToAnimationTime(walk + 1, 0, &f));
    EXPECT_FALSE(h.GetChannelWeight(7, &f));
    EXPECT_FALSE(h.UpdateAnimationChannel(-1, 0.1f, nullptr, nullptr, false));
    EXPECT_FALSE(h.RunMorphCommand("Morph,9,Smile"));
    EXPECT_FALSE(h.RunMorphCommand("Blink"));
    EXPECT_FALSE(h.SetSkinIndex(0));
    EXPECT_TRUE(Logged("out of range in model 'Walker.M3D'"));
    EXPECT_TRUE(Logged("channel 4"));
}

TEST_F(HandleTest, SwitchesAndNodes) {
    CModeloHandle h(kHandleChest);
    ASSERT_NE(h.GetModel(), nullptr);
    EXPECT_TRUE(h.IsShown());
    h.Hide();
    EXPECT_FALSE(h.GetModel()->visible);
    h.Show();

    // Slots count from 1, and slot n is bit n - 1 of the mask. Slot 0 has no bit, so it is
    // ignored, and slot 1 gives mask 1.
    h.SetLightSlotExcluded(0, true);
    EXPECT_EQ(h.GetLightSlotMask(), 0u);
    EXPECT_FALSE(h.IsLightSlotExcluded(0));
    h.SetLightSlotExcluded(1, true);
    EXPECT_EQ(h.GetLightSlotMask(), 1u);
    EXPECT_TRUE(h.IsLightSlotExcluded(1));

    // Both searches ignore case, and the question mark stands for one character. A name that is
    // not found gives -1.
    const int lid = h.FindNode("LID");
    ASSERT_GE(lid, 0);
    EXPECT_EQ(h.FindNodeWildcard("l?d"), lid);
    EXPECT_EQ(h.FindNode("Missing"), -1);
    h.SetNodeVisible(lid, false);
    EXPECT_TRUE(h.GetModel()->GetEntry(lid)->flags & CNodoR::FLAG_HIDDEN);
    h.SetNodeDisabled(lid, true);
    EXPECT_TRUE(h.IsNodeDisabled(lid));

    // The number passed is not stored as it stands: 4 sets kind 2 and lands in rotations[1], while
    // rotations[0] stays zero.
    ASSERT_TRUE(h.SetNodeModifier(lid, 4, V3D(0, 0.5f, 0)));
    const sNodeModifier* mod = h.GetModel()->GetEntry(lid)->modifier;
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->kind, 2u);
    EXPECT_FLOAT_EQ(mod->rotations[1].y, 0.5f);
    EXPECT_FLOAT_EQ(mod->rotations[0].y, 0.0f);

    h.SetPivot(V3D(1, 2, 3), false);
    // The pivot is stored negated, so 2 reads back as -2.
    EXPECT_EQ(h.GetModel()->pivot.y, -2.0f);
    h.SetPosition(V3D(0, 0, 0));
    // The model has not been turned, so its own Z axis is the world's and the step of 10 shows up
    // whole in the position.
    h.MoveLocalZ(10.0f);
    EXPECT_NEAR(h.GetPosition().z, 10.0f, 1e-4f);
}

// An entry reads node=group,low,high. A module stays when the roll is above low and not above
// high, so ranges that touch, such as 0 to 50 and 50 to 100, never both hold one roll.
TEST_F(HandleTest, ModuleGroupRolls) {
    ChestWith("", 0, "[ModuleGroups]\nMaxGroupNumber=1\nLid=1,0,50\nLock=1,50,100\nBody=2,0,100\n");
    CModeloHandle h(kHandleChest);
    ASSERT_NE(h.GetModel(), nullptr);
    const int lid = h.FindNode("Lid"), lock = h.FindNode("Lock"), body = h.FindNode("Body");
    // One of the two group-1 modules stays after loading.
    EXPECT_NE(h.IsNodeDisabled(lid), h.IsNodeDisabled(lock));

    struct Case {
        int roll;
        bool lidOff, lockOff;
    };
    // The rolls sit on the border: 50 still belongs to Lid, and 51 is the first for Lock.
    for (const Case& c : {Case{1, false, true}, Case{50, false, true}, Case{51, true, false}, Case{100, true, false}}) {
        // Loading or the case before left one module disabled, so both are switched on again
        // before the roll.
        h.SetNodeDisabled(lid, false);
        h.SetNodeDisabled(lock, false);
        EXPECT_TRUE(h.ApplyModuleGroup(1, c.roll));
        EXPECT_EQ(h.IsNodeDisabled(lid), c.lidOff) << c.roll;
        EXPECT_EQ(h.IsNodeDisabled(lock), c.lockOff) << c.roll;
    }
    // A full range always stays; an empty group visits nothing.
    for (int roll : {1, 100}) {
        EXPECT_TRUE(h.ApplyModuleGroup(2, roll));
        EXPECT_FALSE(h.IsNodeDisabled(body));
    }
    // No entry names group 3, and a group without entries returns false.
    EXPECT_FALSE(h.ApplyModuleGroup(3, 10));
}

TEST_F(HandleTest, EmptyAndMalformedModuleRanges) {
    ChestWith("", 0, "[ModuleGroups]\nMaxGroupNumber=1\nLid=1,100,100\nLock=1,x\n");
    CModeloHandle h(kHandleChest);
    ASSERT_NE(h.GetModel(), nullptr);
    const int lid = h.FindNode("Lid");
    // The range 100..100 never holds a roll; the malformed entry ends the group with false.
    EXPECT_FALSE(h.ApplyModuleGroup(1, 100));
    // The false result undoes nothing: Lid, which comes before the malformed entry, stays
    // disabled.
    EXPECT_TRUE(h.IsNodeDisabled(lid));
}

TEST_F(HandleTest, ReleaseEmptiesTheHandleAndTheManager) {
    {
        CModeloHandle h(kHandleChest);
        ASSERT_TRUE(h.IsLoaded());
        EXPECT_NE(FirstManagedModel(), nullptr);
        h.Release(true);
        EXPECT_EQ(h.GetModel(), nullptr);
        EXPECT_TRUE(Logged("Release model: Chest.M3D\n"));
    }
    // Checked after the block, so the destructor has also run on a handle that was already
    // released.
    EXPECT_EQ(FirstManagedModel(), nullptr);
    EXPECT_EQ(LoadedSceneCount(), 0);
}

TEST_F(HandleTest, LightCopiesClampAndFollowTheBoxRules) {
    CModeloHandle h(kHandleChest);
    ASSERT_EQ(h.GetLightCount(), 1);
    // The setters on the handle work on this same copy, so the test can look at its raw fields
    // after each call.
    CLuz* light = h.GetLightCopy(0);
    ASSERT_NE(light, nullptr);
    char name[32] = "";
    EXPECT_TRUE(h.GetLightName(0, name, int(sizeof(name))));
    EXPECT_STRNE(name, "");

    // Pairs a setter with its getter through member pointers, so one loop covers all the clamped
    // values.
    struct Case {
        void (CModeloHandle::*set)(int, float);
        float (CModeloHandle::*get)(int) const;
        float in, out;
    };
    // The attenuation factors are held to 0 to 1. Distances and the bias have no such upper limit:
    // 500 stays 500, and infinity becomes the largest float.
    const Case cases[] = {
        {&CModeloHandle::SetLightAttStart, &CModeloHandle::GetLightAttStart, 1.5f, 1.0f},
        {&CModeloHandle::SetLightAttStart, &CModeloHandle::GetLightAttStart, -2.0f, 0.0f},
        {&CModeloHandle::SetLightDotAtt, &CModeloHandle::GetLightDotAtt, 0.25f, 0.25f},
        {&CModeloHandle::SetLightAmbientDotAtt, &CModeloHandle::GetLightAmbientDotAtt, 7.0f, 1.0f},
        {&CModeloHandle::SetLightAttDist, &CModeloHandle::GetLightAttDist, -1.0f, 0.0f},
        {&CModeloHandle::SetLightShadowAttDist, &CModeloHandle::GetLightShadowAttDist, 500.0f, 500.0f},
        {&CModeloHandle::SetLightShadowMapBias, &CModeloHandle::GetLightShadowMapBias, INFINITY, 3.4028235e38f},
    };
    for (const Case& c : cases) {
        (h.*c.set)(0, c.in);
        EXPECT_EQ((h.*c.get)(0), c.out) << c.in;
    }

    int id = 0;
    // Projection numbers are held to 1 to 100, so 0 becomes 1 and 250 becomes 100.
    for (const auto& p : {std::make_pair(0, 1), std::make_pair(250, 100), std::make_pair(42, 42)}) {
        h.SetLightProjection(0, true, p.first);
        EXPECT_TRUE(h.GetLightProjection(0, &id));
        EXPECT_EQ(id, p.second);
    }

    // Kinds: sky spot, box, spot, omni; no number clears the sky byte.
    h.SetLightKind(0, 3);
    EXPECT_EQ(h.GetLightKind(0), 3);
    h.SetLightKind(0, 2);
    EXPECT_EQ(h.GetLightKind(0), 2);
    EXPECT_EQ(light->kind, CLuz::KIND_OMNI);
    // The requested range of 50 is not taken over here. The range follows the box size instead,
    // and a box of (2, 0, 0) gives 1, half its length.
    h.SetLightRange(0, 5.0f, 50.0f);
    float start = -1, range = -1;
    h.GetLightRange(0, &start, &range);
    EXPECT_NE(range, 50.0f);
    h.SetLightBoxSize(0, V3D(2, 0, 0));
    h.GetLightRange(0, &start, &range);
    EXPECT_FLOAT_EQ(range, 1.0f);
    h.SetLightKind(0, 1);
    EXPECT_EQ(h.GetLightKind(0), 3);

    const float rgb[3] = {1.0f, 0.5f, 2.0f};
    // Colors are stored as bytes: 0.5 is 127.5, which rounds to 128, and 2.0 is clamped to 255.
    h.SetLightColor(0, rgb, 3.0f);
    EXPECT_EQ(light->tint.rgba[1], 128);
    EXPECT_EQ(light->tint.rgba[2], 255);

    h.EnableLight(0, false);
    EXPECT_FALSE(h.IsLightEnabled(0));
    // The byte holds the reverse of the switch: 1 means the light is off.
    EXPECT_EQ(light->spareByte3, 1);

    // Light numbers are checked like every other index.
    HandleLog().clear();
    // The chest has a single light, so 1 is the first bad number, and the message checked at the
    // end names it.
    EXPECT_EQ(h.GetLightCopy(1), nullptr);
    EXPECT_FALSE(h.IsLightEnabled(-1));
    h.SetLightAttStart(3, 0.5f);
    EXPECT_FALSE(h.CopyLight(0, 5));
    EXPECT_TRUE(Logged("light 1 out of range in model 'Chest.M3D'"));
}

// Two placements of one scene each own their light copy; the scene's light
// belongs to neither.
TEST_F(HandleTest, ALightCopyIsTheInstanceLightOfItsOwnModelOnly) {
    CModeloHandle a(kHandleChest), b(kHandleChest);
    CLuz* copyA = a.GetLightCopy(0);
    CLuz* copyB = b.GetLightCopy(0);
    ASSERT_NE(copyA, nullptr);
    ASSERT_NE(copyB, nullptr);
    ASSERT_NE(copyA->node, nullptr);
    EXPECT_TRUE(copyA->IsInstanceLightOf(a.GetModel()));
    EXPECT_FALSE(copyA->IsInstanceLightOf(b.GetModel()));
    EXPECT_TRUE(copyB->IsInstanceLightOf(b.GetModel()));
    // The copy's node belongs to the scene, and its object is the light that both placements were
    // copied from.
    CLuz* sceneLight = static_cast<CLuz*>(copyA->node->object);
    ASSERT_NE(sceneLight, copyA);
    EXPECT_FALSE(sceneLight->IsInstanceLightOf(a.GetModel()));
    EXPECT_FALSE(copyA->IsInstanceLightOf(nullptr));
}

TEST_F(HandleTest, NodeCameraPose) {
    CModeloHandle h(kHandleChest);
    // The sevens are marks: a camera that is not found must leave all the outputs untouched.
    V3D position(7, 7, 7), angles(7, 7, 7);
    float fov = 7.0f;
    EXPECT_FALSE(h.GetNodeCameraPose("NoCamera", &position, &angles, &fov, false));
    EXPECT_EQ(position.x, 7.0f);
    EXPECT_EQ(fov, 7.0f);
    ASSERT_TRUE(h.GetNodeCameraPose("DC_Camera", &position, &angles, &fov, false));
    M4D m;
    h.GetNodeMatrix(&m, h.FindNode("DC_Camera"), nullptr);
    EXPECT_NEAR(position.y, m.GetTranslation().y, 1e-3f);
    EXPECT_GT(fov, 0.0f);
    // The limit lies just above pi, so the angle has to be in radians; a usual view in degrees
    // would fail.
    EXPECT_LT(fov, 3.2f);
}

TEST_F(HandleTest, PresetsStopAtTheCapacity) {
    // Only sections that start with Preset: count, so Other is skipped. Winter has no lines of its
    // own and still counts.
    WriteText("Models/Props/Chest/Chest.INI", "[Model]\n[Preset:Winter]\n[Other]\n[Preset:Summer]\nTexturePath=summer/"
                                              "\n[Preset:Night]\nTexturePath=night/\n");
    CName names[2];
    // The array holds two names, so the third preset is not written. It is logged as left out, and
    // the total in the log is 2 as well.
    EXPECT_EQ(ReadModelPresets(kHandleChest, names, 2), 2);
    EXPECT_STREQ(names[0].c_str(), "Winter");
    EXPECT_STREQ(names[1].c_str(), "Summer");
    EXPECT_TRUE(Logged("'Night' left out"));
    EXPECT_TRUE(Logged("Model Presets (Models/Props/Chest/Chest.M3D): 2\n"));
    CName one[8];
    // A model that does not exist gives no presets and no failure to handle.
    EXPECT_EQ(ReadModelPresets("Models/None/None.M3D", one, 8), 0);
}

} // namespace

TEST_F(HandleTest, SkinPointersMeshPartsAndDrawNow) {
    CModeloHandle h(kHandleChest);
    ASSERT_NE(h.GetModel(), nullptr);
    // Two slots make 0 and 1 valid, so 2 and -1 are the nearest bad indices.
    h.AllocSkinMatrices(2);
    M4D m;
    m.m[12] = 7.0f;
    // Cleared by hand, so the 1 below can only come from SetSkinMatrix marking the pose as
    // changed.
    h.GetModel()->pose.dirty = 0;
    ASSERT_TRUE(h.SetSkinMatrix(1, m));
    EXPECT_EQ(h.GetModel()->pose.dirty, 1);
    ASSERT_NE(h.GetNodeMatrixPtr(1), nullptr);
    EXPECT_FLOAT_EQ(h.GetNodeMatrixPtr(1)->m[12], 7.0f);
    EXPECT_EQ(h.GetSkinMatrix2Ptr(1), h.GetModel()->skinMatricesCopy + 1);
    HandleLog().clear();
    EXPECT_FALSE(h.SetSkinMatrix(2, m));
    EXPECT_EQ(h.GetNodeMatrixPtr(-1), nullptr);
    EXPECT_EQ(h.GetSkinMatrix2Ptr(2), nullptr);
    EXPECT_TRUE(Logged("skin slot 2 out of range in model 'Chest.M3D'"));

    std::vector<int> parts(size_t(h.GetNodeCount()), -1);
    // Passing null only asks for the count, so a caller can size its array first and call again to
    // fill it.
    EXPECT_EQ(h.GetMeshPartCounts(nullptr), h.GetNodeCount());
    EXPECT_EQ(h.GetMeshPartCounts(parts.data()), h.GetNodeCount());
    int meshes = 0;
    // The array was filled with -1, so an entry the call did not write would fail here. Nodes that
    // are no mesh give 0.
    for (int n : parts) {
        EXPECT_GE(n, 0);
        meshes += n > 0;
    }
    EXPECT_GT(meshes, 0);

    h.Hide();
    // All three fields are set against what drawing needs, to show that DrawNow leaves the model
    // hidden and alwaysVisible as it was, and sets lastTest to 0.
    h.GetModel()->lastTest = 1;
    h.GetModel()->alwaysVisible = true;
    h.DrawNow(0);
    EXPECT_FALSE(h.GetModel()->visible);
    EXPECT_EQ(h.GetModel()->lastTest, 0);
    EXPECT_TRUE(h.GetModel()->alwaysVisible);
    EXPECT_FALSE(h.SetMaterialEffectFrame("NoSuchMaterial", 3));
    EXPECT_FALSE(h.HasActiveParam9());

    // An animated texture on a mesh material takes the frame, found by the material's name in any case.
    CMapaMat* map = nullptr;
    CMaterial* material = nullptr;
    // Both loops stop as soon as a map is found, so material is still the one that owns it. A map
    // that is not null therefore means material is not null either.
    for (int i = 0; i < h.GetNodeCount() && !map; ++i) {
        CNodoR* e = h.GetModel()->GetEntry(i);
        // The type is checked first because the cast to a mesh below is unchecked.
        if (!e->node || e->node->GetObjectType() != OBJ3D_MALLAD3D)
            continue;
        material = static_cast<CMallaD3D*>(e->node->object)->material;
        for (int slot = 0; material && slot < MAT_SLOT_COUNT && !map; ++slot)
            map = material->maps[slot];
    }
    ASSERT_NE(map, nullptr);
    CTextureFrameAnim anim;
    anim.frameCount = 8;
    anim.Start();
    // Starts between two frames, so the checks show that setting frame 3 also drops the fraction
    // and pauses the animation.
    anim.SetFrame(5.5f);
    map->animation = &anim;
    std::string upper = material->GetName();
    for (char& c : upper)
        c = char(toupper(c));
    EXPECT_TRUE(h.SetMaterialEffectFrame(upper.c_str(), 3));
    // anim is a local and the map belongs to the model, so the pointer has to be taken out before
    // anim is destroyed.
    map->animation = nullptr;
    EXPECT_EQ(anim.frame, 3);
    EXPECT_EQ(anim.position, 3.0f);
    EXPECT_EQ(anim.state, FRAMEANIM_PAUSA);
}

// The light operations the first-person flashlight sets: what its shadow
// falls on (clamped), the shadow switch over it, and sector tracking, which
// forgets the fixed sector.
TEST_F(HandleTest, ALightsShadowCastShadowSwitchAndSectorTracking) {
    CModeloHandle h(kHandleChest);
    CLuz* light = h.GetLightCopy(0);
    ASSERT_NE(light, nullptr);
    struct Case {
        int cast;
        bool shadow;
        // The cast value is held to 0 to 3, so 9 becomes 3 and -2 becomes 0. With the shadow
        // switched off the result is 0, whatever was set before.
        int expected;
    } cases[] = {{3, true, 3}, {1, true, 1}, {3, false, 0}, {9, true, 3}, {-2, true, 0}};
    for (const Case& k : cases) {
        // The cast goes in before the switch, since switching the shadow off has to override it.
        h.SetLightShadowCast(0, k.cast);
        h.SetLightShadow(0, k.shadow);
        EXPECT_EQ(light->castsShadow, k.expected) << k.cast << " " << k.shadow;
    }
    // A sector set by hand, so the -1 below shows that tracking dropped it.
    light->sector = 7;
    h.SetLightSectorTracking(0, true);
    EXPECT_EQ(light->multiSector, 1);
    EXPECT_EQ(light->sector, -1);
    h.SetLightSectorTracking(0, false);
    EXPECT_EQ(light->multiSector, 0);
}

TEST_F(HandleTest, LightGroupsPairsTextAndSlots) {
    CModeloHandle h(kHandleChest);
    CLuz* light = h.GetLightCopy(0);
    ASSERT_NE(light, nullptr);

    CModeloHandle::sEnvironment env;
    env.enabled = true;
    // Both counts are held to 1 to 100, so 0 reads back as 1 and 250 as 100.
    env.diffuseCount = 0;
    env.specularCount = 250;
    env.diffuse[0] = 0.5f;
    h.SetLightEnvironment(0, env);
    CModeloHandle::sEnvironment back;
    ASSERT_TRUE(h.GetLightEnvironment(0, &back));
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.diffuseCount, 1);
    EXPECT_EQ(back.specularCount, 100);
    EXPECT_EQ(light->environment.diffuse.rgba[0], 128);
    EXPECT_EQ(light->environment.diffuse.intensity, 1.0f);

    const float a[2] = {3, 4}, b[2] = {5, 6};
    h.SetLightRenderPairA(0, a);
    h.SetLightRenderPairB(0, b);
    // The two pairs lie one after the other in a single array: A fills entries 0 and 1, B fills 2
    // and 3.
    EXPECT_EQ(light->renderValues[1], 4.0f);
    EXPECT_EQ(light->renderValues[2], 5.0f);
    EXPECT_FALSE(h.GetLightRenderPairA(0, nullptr));

    light->sector = 7;
    h.SetLightMultiSector(0, true);
    int sector = 0;
    EXPECT_TRUE(h.GetLightMultiSector(0, &sector));
    EXPECT_EQ(sector, -1);

    const float grey[3] = {0.2f, 0.2f, 0.2f};
    h.SetLightAmbient(0, grey, 0.5f);
    float rgb[3] = {}, intensity = 0;
    h.GetLightAmbient(0, rgb, &intensity);
    // Stored as a byte: 0.2 * 255 = 51, so it reads back as 51 / 255.
    EXPECT_NEAR(rgb[0], 51.0f / 255.0f, 1e-6f);
    EXPECT_EQ(intensity, 0.5f);

    h.SetLightText(0, "Torch");
    char text[8] = "";
    EXPECT_TRUE(h.GetLightText(0, text, int(sizeof(text))));
    EXPECT_STREQ(text, "Torch");

    ClearLightSlots();
    EXPECT_TRUE(h.AssignLightSlot(4, "Chest light"));
    EXPECT_EQ(GetLightSlotLight(4), light);
    HandleLog().clear();
    EXPECT_FALSE(h.AssignLightSlot(33, "x"));
    EXPECT_TRUE(Logged("slot 33 out of range"));
    // The slots are global and hold pointers to lights. They are emptied before the handle goes,
    // so none is left pointing at its copy.
    ClearLightSlots();
}

// A ragdoll reads its nodes from the animation and then drives them: a
// driven node takes its body's pose (its children ride along), half-way
// through the blend the node lies between both, and switching the ragdoll
// off gives the animation back.
TEST_F(HandleTest, RagdollBodiesDriveTheirNodes) {
    CModeloHandle h(kHandleWalker);
    ASSERT_NE(h.GetModel(), nullptr);
    // Away from the origin, so a matrix that left out the model's own position would not match.
    h.SetPosition(V3D(10, 0, 20));
    const int pelvis = h.FindNode("Bip01 Pelvis"), spine = h.FindNode("Bip01 Spine");
    ASSERT_GE(pelvis, 0);
    ASSERT_GE(spine, 0);
    h.AllocRagdollNodes(2);
    ASSERT_EQ(h.AddRagdollNode("Bip01 Pelvis"), 0);
    EXPECT_EQ(h.AddRagdollNode("No such bone"), -1); // keeps its slot, drives nothing
    h.SetRagdollNodeDriven(0, true);
    ASSERT_TRUE(h.ComputeRagdollNodeMatrices());
    // Taken as a copy, because the slot is overwritten below with the body's pose.
    const M4D animated = *h.GetRagdollNodeMatrix(0);
    M4D pelvisBefore, spineBefore, relative;
    h.GetNodeMatrix(&pelvisBefore, pelvis, nullptr);
    h.GetNodeMatrix(&spineBefore, spine, nullptr);
    EXPECT_NEAR((animated.GetTranslation() - pelvisBefore.GetTranslation()).Length(), 0.0f, 1e-3f);
    M4D inverse;
    ASSERT_TRUE(M4DInverseAffine(&inverse, pelvisBefore));
    // The spine as seen from the pelvis. Multiplying it by the body's pose later gives the place
    // the spine must have if it rides along.
    M4DMultiply(spineBefore, &relative, inverse);

    M4D body;
    body.SetPositionAndEuler(V3D(300, 15, -40), V3D(0.4f, 1.2f, 0.0f));
    // Filling the slot is not enough: the node keeps its animated pose until SetRagdollSkinning is
    // switched on.
    h.SetRagdollNodeMatrix(0, body);
    M4D m;
    h.GetNodeMatrix(&m, pelvis, nullptr);
    EXPECT_NEAR((m.GetTranslation() - pelvisBefore.GetTranslation()).Length(), 0.0f, 1e-3f); // not yet driven

    h.SetRagdollSkinning(true);
    h.GetNodeMatrix(&m, pelvis, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], body.m[i], 1e-4f) << i;
    M4D spineNow, spineExpected;
    h.GetNodeMatrix(&spineNow, spine, nullptr);
    M4DMultiply(relative, &spineExpected, body);
    EXPECT_NEAR((spineNow.GetTranslation() - spineExpected.GetTranslation()).Length(), 0.0f, 1e-3f);
    // the cached matrices the frame draws with follow too
    h.GetModel()->GetNodeMatrix(&m, pelvis, nullptr, nullptr, true);
    EXPECT_NEAR((m.GetTranslation() - body.GetTranslation()).Length(), 0.0f, 1e-3f);
    // the ragdoll still reads the animation underneath
    ASSERT_TRUE(h.ComputeRagdollNodeMatrices());
    EXPECT_NEAR((h.GetRagdollNodeMatrix(0)->GetTranslation() - animated.GetTranslation()).Length(), 0.0f, 1e-3f);

    // The test mixes the two poses itself and hands the result in, as a blend would. The slot must
    // be set again anyway, since computing has just filled it with the animated pose.
    M4D half;
    M4DInterpolate(&half, animated, body, 0.5f);
    h.SetRagdollNodeMatrix(0, half);
    h.GetNodeMatrix(&m, pelvis, nullptr);
    const V3D mid = (animated.GetTranslation() + body.GetTranslation()) * 0.5f;
    EXPECT_NEAR((m.GetTranslation() - mid).Length(), 0.0f, 1e-3f);

    h.SetRagdollSkinning(false);
    h.GetNodeMatrix(&m, pelvis, nullptr);
    EXPECT_NEAR((m.GetTranslation() - pelvisBefore.GetTranslation()).Length(), 0.0f, 1e-3f);
}

namespace {

// Ragdoll slots whose chains share their upper nodes (and a slot repeated,
// a missing bone) read the same matrices as posing each node on its own,
// mid-walk and off the origin.
TEST_F(HandleTest, RagdollSlotsSharingChainsReadEachNodesOwnPose) {
    CModeloHandle h(kHandleWalker);
    ASSERT_NE(h.GetModel(), nullptr);
    h.SetPosition(V3D(-40, 5, 75));
    const int walk = h.AddAnimation("Models/Chars/Walker/Walk.M3D");
    ASSERT_GE(walk, 0);
    ASSERT_TRUE(h.PlayAnimation(walk, 0));
    h.UpdateAnimation(0.37f);
    // The head comes before the nodes above it and again at the end, so the result may not depend
    // on the order of the slots or on a node being asked for once.
    const char* bones[] = {"Bip01 Head", "Bip01 Pelvis", "No such bone", "Bip01 Spine", "Bip01", "Bip01 Head"};
    h.AllocRagdollNodes(6);
    // The missing bone still takes its slot, so slot i stays in step with bones[i] in the loop
    // below.
    for (const char* b : bones)
        h.AddRagdollNode(b);
    ASSERT_TRUE(h.ComputeRagdollNodeMatrices());
    for (int i = 0; i < 6; ++i) {
        M4D own;
        const int node = h.FindNode(bones[i]);
        // A slot without a node must read as the identity. The others are compared with a pose
        // worked out for that node alone, not taken from the cached matrices.
        if (node < 0)
            own.SetIdentity();
        else
            h.GetModel()->GetNodeMatrix(&own, node, nullptr, nullptr, false);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(h.GetRagdollNodeMatrix(i)->m[k], own.m[k], 1e-4f) << bones[i] << " " << k;
    }
}

} // namespace
