// The FX library from Lua: results as true or none, the key the effect is
// addressed by, the waiting count, the frame time, empty names as no name.
#include "Fx/Engine/EffectSystem.h"
#include "LibTestMachine.h"
#include "LuaInterface/Libs/FXLib.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"

#include <filesystem>

namespace {

class FXLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaInstallFXLibrary();
        m.Start();
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        ASSERT_EQ(m.Run("KEY = 'EFFECT_PARTICLES\\183Rain'"), "");
    }
    void TearDown() override {
        CEffectSystem::DestroyInstance();
        m.Stop();
    }
    LibTestMachine m;
    CEffectSystem* fx = nullptr;
};

TEST_F(FXLibTest, ScriptsBeginQueryAndEndPooledEffects) {
    EXPECT_EQ(m.Eval("(FX.BeginEffect(KEY, 'rain'))"), "nil") << "no pool yet";
    EXPECT_EQ(m.Eval("(FX.PoolEffect(KEY))"), "nil");
    ASSERT_EQ(m.Run("FX.InitEffect(KEY, 2, 'Rain.ps.xml')"), "");
    EXPECT_EQ(m.Eval("(FX.PoolEffect(KEY))"), "2");
    // Yes is the script's own last argument, no is nil.
    EXPECT_EQ(m.Eval("(FX.BeginEffect(KEY, 'rain', 'go'))"), "go");
    EXPECT_EQ(m.Eval("(FX.IsEffect(KEY, 'rain')), (FX.IsEffect('EFFECT_PARTICLES', 'rain')), (FX.IsEffectID('rain'))"),
              "rain,nil,rain");
    EXPECT_EQ(m.Eval("(FX.IsEffect('effect_particles\\183Rain', 'rain'))"), "nil") << "the key's case counts";
    fx->UpdateAll(0.25f);
    EXPECT_EQ(m.Eval("(FX.GetEffectTime(KEY, 'rain'))"), "0.25");
    EXPECT_EQ(m.Eval("(FX.GetEffectTime(KEY, 'snow'))"), "nil");
    EXPECT_EQ(m.Eval("(FX.GetEffect(KEY, 'snow', 'BirthRate'))"), "") << "an empty answer when none is live";
    ASSERT_EQ(m.Run("FX.SetEffect(KEY, 'rain', 'BirthRate 0,0,5')"), "");
    auto* rain = dynamic_cast<Effects::CEffectCommandLog*>(fx->FindByName("rain"));
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->commands, std::vector<std::string>({"BirthRate 0,0,5"}));
    // An unnamed effect is the last one begun: an empty name addresses it.
    EXPECT_EQ(m.Eval("(FX.BeginEffect(KEY)) == KEY"), "true");
    EXPECT_EQ(m.Eval("(FX.IsEffectID(''))"), "");
    ASSERT_EQ(m.Run("FX.EndEffect(KEY, 'rain')"), "");
    EXPECT_EQ(m.Eval("(FX.IsEffectID('rain')), (FX.PoolEffect(KEY))"), "nil,1");
    ASSERT_EQ(m.Run("FX.EndEffect(KEY)"), "");
    EXPECT_EQ(m.Eval("(FX.PoolEffect(KEY))"), "2") << "no name: every live effect of the pool ends";
    ASSERT_EQ(m.Run("FX.CleanUpEffect(KEY)"), "");
    EXPECT_EQ(m.Eval("(FX.PoolEffect(KEY))"), "nil");
    EXPECT_TRUE(m.Logged("Effects CEffectSystem::BeginEffect - Effect not Initialized (EFFECT_PARTICLES"));
    for (const char* bad : {"FX.InitEffect(KEY)", "FX.SetEffect(KEY, 'rain')", "FX.GetEffectTime(KEY)"})
        EXPECT_NE(m.Run(bad), "") << bad;
}

TEST_F(FXLibTest, NumbersNodesHitsAndBadCounts) {
    EXPECT_EQ(m.Eval("FX.MODELEFFECT_PHANTOM, FX.MODELEFFECT_DISOLVE, FX.MODELEFFECT_FOCUS, FX.MODELEFFECT_SELECTED"),
              "1,2,11,12");
    // No world, no entity, no model: nothing.
    for (const char* call : {"FX.GetNodePosition('Chest', 'Lid')", "FX.GetNodeMatrix('Chest', 'Lid')",
                             "FX.GetNodeEuler('Chest', 'Lid')",
                             "FX.GetNodePositionDirection(0, 'Chest', 'Lid', V3D(0,0,0), V3D(0,0,0))",
                             "FX.ToNodeCoords('Chest', 'Lid', V3D(0,0,0), V3D(0,0,0))",
                             "FX.GetLastWeapInfo()"})
        EXPECT_EQ(m.Eval(std::string("(") + call + ")"), "nil") << call;
    // A count of 0 or less adds nothing; the pool itself is made.
    ASSERT_EQ(m.Run("FX.InitEffect(KEY, -3)"), "");
    EXPECT_EQ(m.Eval("(FX.PoolEffect(KEY))"), "0");
    EXPECT_EQ(m.Eval("(FX.BeginEffect(KEY, 'x'))"), "nil");
    EXPECT_TRUE(m.Logged("Effects CEffectSystem::BeginEffect - Out of Pool (EFFECT_PARTICLES"));
}

// The editor's calls on the system built last, through a borrowing handle
// each: its listing, a read and a change, and a save name outside the data
// folder refused. The view tests answer with the last argument or nothing.
TEST_F(FXLibTest, ParticleEditingAndViewTests) {
    delete new PS::CParticleSystem; // none to borrow: an empty list
    EXPECT_EQ(m.Eval("(next(FX.PS_Edit_GetInfo()))"), "nil");
    auto* system = new PS::CParticleSystem;
    system->AddBatch();
    system->AddInstance();
    ASSERT_EQ(m.Run("INFO = FX.PS_Edit_GetInfo()\n"
                    "COUNT = 0 for k, v in pairs(INFO) do COUNT = COUNT + 1 end"),
              "");
    EXPECT_EQ(m.Eval("COUNT, INFO['/ParticleBatch\\1831'], INFO['/ParticleInstance\\1831']"), "2,,");
    EXPECT_EQ(m.Eval("(FX.PS_Edit_ValueChange('/ParticleBatch\\1831', 'Active'))"), "1");
    EXPECT_EQ(m.Eval("(FX.PS_Edit_ValueChange('/ParticleBatch\\1831', 'Active', '0'))"), "nil");
    EXPECT_EQ(m.Eval("(FX.PS_Edit_ValueChange('/ParticleBatch\\1831', 'Active'))"), "0");
    EXPECT_EQ(m.Eval("(FX.PS_Edit_ValueChange('/ParticleBatch\\1839', 'Active'))"), "") << "no such object";
    ASSERT_EQ(m.Run("FX.PS_Edit_SaveToXML('../escaped.ps.xml')"), "");
    EXPECT_FALSE(std::filesystem::exists("../escaped.ps.xml"));
    delete system;

    M4D projection;
    MatrixPerspectiveFov(&projection, 1.5707964f, 1, 1, 100);
    const sFrustum saved = CurrentFrustum;
    ASSERT_TRUE(BuildFrustum(&CurrentFrustum, M4D(), projection));
    EXPECT_EQ(m.Eval("(FX.CheckSphereVisibility(V3D(0, 0, 10), 1))"), "1");
    EXPECT_EQ(m.Eval("(FX.CheckSphereVisibility(V3D(0, 0, -10), 1))"), "nil");
    EXPECT_EQ(m.Eval("FX.CheckLineVisibility(V3D(0, 0, -5), V3D(0, 0, 10)) ~= nil"), "true");
    EXPECT_EQ(m.Eval("(FX.CheckLineVisibility(V3D(0, 0, -5), V3D(1, 1, -10)))"), "nil");
    CurrentFrustum = saved;
}

} // namespace
