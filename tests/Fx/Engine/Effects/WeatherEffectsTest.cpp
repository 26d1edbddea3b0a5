// The weather and scene effects through the effect system, as the crypt's
// script drives them: the rain's drops over a hand-made floor with its
// surfaces and a roof, the first-person rain it steers, its thunder and
// loops; the storm's cycles, lights and lighting values; the ambient grid's
// shifts and resets; the ground fog's samples; the scene depth of field's
// modes and its shared blend.
#include "../../../PhysX/MapCollisionQueryKit.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Fx/Engine/Spline.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/PostEffects.h"
#include "Engine3d/Render/RenderCore.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/ObjEntity.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectAmbient.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/Effects/EffectRain.h"
#include "Fx/Engine/Effects/EffectSceneDOF.h"
#include "Fx/Engine/Effects/EffectStorm.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundEmitter.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Effects;

namespace {

// The key is the effect type, a \xB7 byte and an instance name. The literal is split because a hex
// escape takes in each hex digit that follows: "\xB7Crypt" would read the C as part of the escape.
// The F of "FP_Rain" and the D of "Dust" need the same split.
const char* const kRain = "EFFECT_RAIN\xB7" "Crypt";
const char* const kFirstPerson = "EFFECT_PARTICLES\xB7" "FP_Rain";
const char* const kStorm = "EFFECT_STORM";
const char* const kAmbient = "EFFECT_AMBIENT\xB7" "Dust";
const char* const kFog = "EFFECT_FOG\xB7" "Ossuary";
const char* const kDof = "EFFECT_SCENEDOF";

// An entity that answers "AnimFrame" as a scene entity's animation does.
class SceneEntity : public cObjEntity {
public:
    SceneEntity(const char* name) : cObjEntity(name, 0, 0, 0) {}
    // Reads of "AnimFrame" are answered from the `frame` field; a write of it and any other name
    // go on to cObjEntity. The depth of field tests can so put the scene at any frame without a
    // playing animation.
    bool AccessInt(const char* name, int* value, bool set) override {
        if (!set && std::string(name) == "AnimFrame") {
            *value = frame;
            return true;
        }
        return cObjEntity::AccessInt(name, value, set);
    }
    int frame = 0;
};

// Base fixture of the tests below. It builds a real world, camera, collision floor and effect
// system for each test, and resets the global variables both before and after, since the effects
// write to them and a leftover value would change the next test's numbers.
class WeatherEffects : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests name their files relative to the data directory, so the working directory is
        // changed here and the old one kept for TearDown. A failed ASSERT in SetUp skips the test
        // body, but TearDown still runs, which is why it checks GetWorld3D() before using it.
        ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
        ASSERT_EQ(chdir(EFFECTS_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
        // Debug text of every channel is appended to `log`, which the tests search for the
        // messages they expect and print when a check fails. The sink holds a pointer to this
        // member, so TearDown detaches it before the fixture is destroyed.
        SetDebugSink(Keep, &log);
        RegisterEffectTypes();
        ASSERT_TRUE(ParticleSystem_Init());
        GetRainVars() = RainVars();
        GetSceneDOFVars() = SceneDOFVars();
        ResetSceneDOFBlend();
        AmbientBirthRate() = 1;
        world = new cWorld;
        // The world is made current before the camera is built: the camera's constructor takes no
        // world, yet SetCamera must then find "Cam" in this one by its name.
        SetWorld(world);
        camera = new cCamControl("Cam", 0, 0, 0); // the world deletes it
        ASSERT_EQ(world->SetCamera(0, "Cam"), 0);
        View(V3D(0, 100, 0));
        CreateWorld3D();
        ASSERT_NE(GetWorld3D(), nullptr);
        floor.grid.Setup(V3D(-2000, -500, -2000), V3D(2000, 1000, 2000), 2, 100.0f, V3D(-2000, 0, -2000),
                         V3D(2000, 0, 2000));
        // The 3D world borrows the address of a fixture member here. TearDown clears the pointer
        // before it releases the 3D world, so that the release does not touch a floor it does not
        // own.
        GetWorld3D()->mapCollision = &floor;
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
    }
    void TearDown() override {
        // The effects go first, while the entities, models and collision they refer to still
        // exist. The 3D world follows, then the entity world, whose global pointer is cleared
        // before the delete so that it does not name freed memory.
        CEffectSystem::DestroyInstance();
        if (GetWorld3D())
            GetWorld3D()->mapCollision = nullptr;
        ReleaseWorld3D();
        SetWorld(nullptr);
        delete world;
        // The sky and the rig stay shared in the model manager until released.
        ReleaseAllModels(true);
        ParticleSystem_CleanUp();
        XML::FlushXmlFileCache();
        UnmountPacks();
        SetDebugSink(nullptr, nullptr);
        GetRainVars() = RainVars();
        GetSceneDOFVars() = SceneDOFVars();
        ResetSceneDOFBlend();
        AmbientBirthRate() = 1;
        // From here on come the lighting, sky and post effect values that thunder, storm and depth
        // of field overwrite. A test that stops halfway at an ASSERT may leave its effect running,
        // so these are put back by hand and not left to the effects' own End.
        R_LightMult.SetValue(R_LightMult.GetDefault());
        GetWorldVars() = WorldVars();
        GetLightPassVars().R_SkyLightMultCustom = 1;
        GetRenderCoreVars().R_GlobalMult = 1;
        GetPostEffectVars() = PostEffectVars();
        // Drops the level name callback that the storm lighting test installs; empty services are
        // the state the other tests start from.
        LuaSetMachineServices(LuaMachineServices{});
        EXPECT_EQ(chdir(old), 0);
    }
    static void Keep(DebugChannel, const char* text, void* user) { static_cast<std::string*>(user)->append(text); }
    // The camera and the world's view position together, as the camera update keeps them.
    void View(const V3D& at) {
        camera->SetPosition(at);
        world->SetViewPosition(0, at);
    }
    // A floor quad of one surface number.
    void Floor(float x0, float z0, float x1, float z1, float y, int surface) {
        // Builds a collision mesh from the two corners given and adds it to the grid. The shared
        // helper is called as ::Floor because this member hides the global name. Later calls add
        // to earlier ones, so a test can lay several surfaces side by side or a roof above a
        // floor.
        CMallaTri m;
        for (const Tri& t : ::Floor(x0, z0, x1, z1, y)) {
            CornerRecord c[3];
            // Just the position is filled in below, so the rest of the record is zeroed first and
            // does not carry stack garbage into the mesh.
            std::memset(c, 0, sizeof(c));
            for (int k = 0; k < 3; ++k) {
                c[k].position[0] = t[size_t(k)].x;
                c[k].position[1] = t[size_t(k)].y;
                c[k].position[2] = t[size_t(k)].z;
            }
            // The surface number travels in the top byte of the triangle's flags: surface 3
            // becomes 0x03000000. The cast to unsigned comes before the shift, as numbers from 128
            // up would run into the sign bit of an int.
            m.AddTriangle(c[0], c[1], c[2], nullptr, uint32_t(surface) << 24);
        }
        meshes.push_back(std::make_unique<sCollisionMesh>());
        floor.AddMesh(meshes.back().get(), &m, nullptr);
    }
    // Begins an effect and finds it again by name as type T. It gives null when the name is not
    // live or belongs to another type, so callers check the result with ASSERT_NE; an ASSERT
    // cannot stand here, because it needs a function returning void. The pointer belongs to the
    // effect system.
    template <class T> T* Start(const char* key, const char* name, const char* params) {
        EXPECT_TRUE(fx->BeginEffect(key, name, params)) << key << " " << log;
        return dynamic_cast<T*>(fx->FindByName(name));
    }
    // The init text names two particle systems with '#' between them, the falling drops first and
    // the splashes second. The params are the disc's radius and the drops per second, so "800,150"
    // asks for 150 drops a second within 800 of the centre.
    CEffectRain* Rain(const char* params) {
        fx->InitEffect(kRain, 1, "FX/Crypt/RainDrop.ps.xml#FX/Crypt/RainSplash.ps.xml");
        return Start<CEffectRain>(kRain, "rain", params);
    }
    // A missing emitter counts as -1 and so cannot pass for an emitter that is merely empty.
    static int Count(CParticleEmitterHandle* h) { return h ? h->GetParticleCount() : -1; }

    std::string log;
    cWorld* world = nullptr;
    cCamControl* camera = nullptr;
    // Declared before `floor`, so destroyed after it: the grid's nodes refer to these meshes. Each
    // sits behind its own unique_ptr, which keeps its address fixed when the vector grows.
    std::vector<std::unique_ptr<sCollisionMesh>> meshes;
    CSuelo floor;
    CEffectSystem* fx = nullptr;
    char old[4096];
};

// ---- rain ----

TEST_F(WeatherEffects, RainMakesWholeDropsOfItsRateAndStepAndSteersTheFirstPersonRain) {
    Floor(-2000, -2000, 2000, 2000, 0, 3);
    fx->InitEffect(kFirstPerson, 1, "FX/Crypt/FP_Rain.ps.xml");
    auto* fp = Start<CEffectParticles>(kFirstPerson, "FP_Rain", nullptr);
    ASSERT_NE(fp, nullptr);
    // Emitter 0 of the first-person system draws the streaks and emitter 1 its drops. The test
    // owns both handles and uses them to see what the rain switches on and off in another effect.
    std::unique_ptr<CParticleEmitterHandle> streaks(fp->GetParticles()->GetDynamicEmitter(0, 0));
    std::unique_ptr<CParticleEmitterHandle> drops(fp->GetParticles()->GetDynamicEmitter(1, 0));
    ASSERT_TRUE(streaks && drops);
    // The drop count is the rate times the step, cut to a whole number and held to 100: 60 / 120
    // gives 0.5 and so none, 10000 * 0.1 gives 1000 and so 100, 40 * 0.1 gives 4.
    const struct {
        float rate, dt;
        int drops;
        bool firstPerson;
    } cases[] = {
        {60, 1.0f / 120, 0, false},  // half a drop truncates to none
        {10000, 0.1f, 100, true},    // a thousand asked, a hundred made
        {40, 0.1f, 4, true},         // four drops: the streaks only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        char params[64];
        std::snprintf(params, sizeof(params), "800,%g", double(c.rate));
        CEffectRain* rain = Rain(params);
        ASSERT_NE(rain, nullptr);
        rain->SetParam("SurfaceEmitter 3,0");
        // Drops are measured against this count, not from zero, so that particles already in the
        // emitter do not disturb the comparison.
        const int before = Count(rain->GetDropEmitter());
        fx->UpdateAll(c.dt);
        EXPECT_EQ(rain->GetLastDropCount(), c.drops);
        EXPECT_EQ(Count(rain->GetDropEmitter()) - before, c.drops);
        EXPECT_EQ(Count(rain->GetSplashEmitter(0)), c.drops) << "each drop splashes on the stone";
        // What a script reads of them: the live splashes, none for an emitter past the last.
        char answer[256] = {};
        fx->EffectGet(kRain, "rain", "SplashParticlesCount 0", answer);
        EXPECT_EQ(std::atoi(answer), c.drops);
        fx->EffectGet(kRain, "rain", "SplashParticlesCount 3", answer);
        EXPECT_STREQ(answer, "0");
        EXPECT_EQ(streaks->IsBirthEnabled(), c.firstPerson);
        // The two first-person emitters have different thresholds: the streaks run from the first
        // drop of a step, the drops from the fifth. The case with four drops tells them apart.
        EXPECT_EQ(drops->IsBirthEnabled(), c.drops >= 5);
        // No follow camera: the fixed rates.
        EXPECT_FLOAT_EQ(streaks->GetBirthRate(), 90);
        EXPECT_FLOAT_EQ(drops->GetBirthRate(), 8);
        fx->EndEffect(kRain, "rain");
        // Both systems are emptied after End, because the next case compares its splash count with
        // the drops of one step alone, and splashes left over from this case would add to it.
        rain->GetDropSystem()->ResetDynamicEmitters();
        rain->GetSplashSystem()->ResetDynamicEmitters();
    }
}

// Each drop leaves its own values on the drop seed the emitter copies: a
// place in the disc, a speed, size and life scaled by its distance out, a
// stretch and one of the two sprites.
TEST_F(WeatherEffects, RainDropsGiveTheSeedTheirPlaceSpeedSizeLookAndLife) {
    Floor(-2000, -2000, 2000, 2000, 0, 3);
    CEffectRain* rain = Rain("800,150"); // one drop in a step of 0.01
    ASSERT_NE(rain, nullptr);
    rain->SetParam("SurfaceEmitter 3,0");
    // The seed is the particle the emitter copies for each drop, so it keeps the values of the
    // last one made. With 150 * 0.01 = 1.5 cut to one drop a step, reading it after each update
    // sees every drop.
    std::unique_ptr<CParticleHandle> seed(rain->GetDropEmitter()->GetSeedParticle());
    ASSERT_TRUE(seed);
    bool sprites[3] = {};
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        fx->UpdateAll(0.01f);
        ASSERT_EQ(rain->GetLastDropCount(), 1);
        const auto* d = static_cast<const PS::CParticleDynamic*>(seed->Get());
        // The life is 0.3 plus the distance out, so the distance can be won back from it and the
        // other limits checked against it. A life of 0.8 gives s 0.5: at most 400 from the centre,
        // at least 640 high (the view's 100 plus 90 * 6), falling at 1425 to 1725, size 315 to
        // 405.
        const float s = d->LifeTime - 0.3f; // the drop's distance out, 0..1
        EXPECT_GE(s, -1e-5f);
        EXPECT_LE(s, 1 + 1e-5f);
        EXPECT_LE(std::hypot(d->Position.x, d->Position.z), 800 * s + 0.01f);
        EXPECT_GE(d->Position.y, 100 + 90 * (1 + 10 * s) - 0.01f);
        EXPECT_LE(std::fabs(d->Velocity.x), 80.0f);
        EXPECT_LE(std::fabs(d->Velocity.z), 80.0f);
        EXPECT_GE(-d->Velocity.y / (1 + s), 950 - 0.01f);
        EXPECT_LE(-d->Velocity.y / (1 + s), 1150 + 0.01f);
        EXPECT_GE(d->Size / (1 + s), 210 - 0.01f);
        EXPECT_LE(d->Size / (1 + s), 270 + 0.01f);
        EXPECT_GE(d->Scale.x, 0.4f);
        EXPECT_LE(d->Scale.x, 0.7f + 1e-6f);
        EXPECT_GE(d->Scale.y, 1.2f);
        EXPECT_LE(d->Scale.y, 1.3f + 1e-6f);
        // An ASSERT and not an EXPECT, because the number indexes the three-element array on the
        // next line. Element 0 stays false, as sprite 0 is not one the rain may choose.
        ASSERT_TRUE(d->SpriteIndex == 1 || d->SpriteIndex == 2) << int(d->SpriteIndex);
        sprites[d->SpriteIndex] = true;
    }
    EXPECT_TRUE(sprites[1] && sprites[2]) << "both sprites drawn";
}

// Stone (3) splashes from emitter 0, as mapped; surface 0 never splashes even
// when mapped; a floor of no mapped surface makes no drop; under a roof the
// first-person rain stops while the drops still fall around it.
TEST_F(WeatherEffects, RainSplashesByTheFloorsSurfaceAndTheRoofStopsTheFirstPersonRain) {
    // The half with positive x is surface 3; the other half is split by z into surface 0 and
    // surface 5. Mapping 3 and 0 but not 5 gives one area with drops and splashes, one with drops
    // alone and one with neither.
    Floor(0, -2000, 2000, 2000, 0, 3);
    Floor(-2000, -2000, 0, 0, 0, 0);
    Floor(-2000, 0, 0, 2000, 0, 5);
    Floor(-1900, -1900, -1700, -1700, 400, 3); // a roof, far from the camera for now
    fx->InitEffect(kFirstPerson, 1, "FX/Crypt/FP_Rain.ps.xml");
    auto* fp = Start<CEffectParticles>(kFirstPerson, "FP_Rain", nullptr);
    std::unique_ptr<CParticleEmitterHandle> streaks(fp->GetParticles()->GetDynamicEmitter(0, 0));
    CEffectRain* rain = Rain("800,10000");
    ASSERT_NE(rain, nullptr);
    rain->SetParam("SurfaceEmitter 3,0");
    rain->SetParam("SurfaceEmitter 0,0");
    // The map answers with the emitter number, and -1 stands for a surface that has none. The -1
    // of surface 5 is what keeps drops from being made over its quarter.
    EXPECT_EQ(rain->GetSurfaceEmitter(3), 0);
    EXPECT_EQ(rain->GetSurfaceEmitter(5), -1);
    int drops = 0;
    for (int i = 0; i < 5; ++i) {
        fx->UpdateAll(0.01f); // a hundred drops a step
        drops += rain->GetLastDropCount();
    }
    const int splashes = Count(rain->GetSplashEmitter(0));
    // Surfaces 0 and 3 make drops (half and a quarter of the disc); only 3 splashes.
    EXPECT_GT(drops, 250);
    // Five steps try 500 drops. If they spread evenly around the camera, about 375 land on mapped
    // surfaces and 250 of those splash. The limits lie well away from these figures because the
    // places are random.
    EXPECT_LT(drops, 500);
    EXPECT_GT(splashes, 100);
    EXPECT_LT(splashes, drops - 60);
    EXPECT_FALSE(rain->WasCovered());
    EXPECT_TRUE(streaks->IsBirthEnabled());

    // The roof spans -1900 to -1700 at height 400, so it covers a camera at (-1790, 100, -1820).
    // The disc of 800 reaches far beyond it, which is why drops go on; it also reaches past the
    // floor's edge at -2000, so the limit below is low.
    View(V3D(-1790, 100, -1820)); // under the roof
    fx->UpdateAll(0.01f);
    EXPECT_TRUE(rain->WasCovered());
    EXPECT_GT(rain->GetLastDropCount(), 10);
    EXPECT_FALSE(streaks->IsBirthEnabled());
}

TEST_F(WeatherEffects, RainRefusesSurfaceNumbersOutsideItsMapAndCutsEntityNames) {
    CEffectRain* rain = Rain("800,100");
    ASSERT_NE(rain, nullptr);
    for (const char* command : {"SurfaceEmitter 16,1", "SurfaceEmitter -1,1", "SurfaceEmitter 400000,1"})
        rain->SetParam(command);
    // The map has 16 places, 0 to 15. The refused numbers include one just past the end, one below
    // zero and one far out; each place must still read -1, which shows that none of them was
    // written somewhere else in the map.
    for (int m = 0; m < 16; ++m)
        EXPECT_EQ(rain->GetSurfaceEmitter(m), -1) << m;
    EXPECT_NE(log.find("SurfaceEmitter surface 16 refused"), std::string::npos) << log;
    EXPECT_NE(log.find("SurfaceEmitter surface -1 refused"), std::string::npos) << log;
    rain->SetParam("SurfaceEmitter 15,2");
    EXPECT_EQ(rain->GetSurfaceEmitter(15), 2);
    // The name is kept in a fixed length: of 200 letters the first 127 stay. The command without a
    // name, further down, clears it instead of keeping the old one.
    rain->SetParam(("EntityName " + std::string(200, 'k')).c_str());
    EXPECT_EQ(std::string(rain->GetEntityName()), std::string(127, 'k'));
    rain->SetParam("EntityName");
    EXPECT_STREQ(rain->GetEntityName(), "");
}

// The zero "vDir" leaves the gravity to the oscillation; any other fixes it.
TEST_F(WeatherEffects, RainGravityOscillatesUntilADirectionIsGiven) {
    CEffectRain* rain = Rain("800,100");
    ASSERT_NE(rain, nullptr);
    PS::CParticleEmitterDynamic* drops = rain->GetDropEmitter()->Get();
    rain->SetParam("vDir (0,0,0)");
    EXPECT_TRUE(rain->IsOscillating());
    fx->UpdateAll(0.5f);
    // The oscillation runs on the effect's own FrameTime, so the expected values are worked out
    // from that and not from the step. The two axes use different speeds, cosine at 0.04 and sine
    // at 0.09: at a time of 0.5 they would give about 149.97 and 6.75.
    const float t = rain->FrameTime;
    EXPECT_NEAR(drops->Gravity.x, 150 * std::cos(0.04f * t), 1e-3f);
    EXPECT_NEAR(drops->Gravity.z, 150 * std::sin(0.09f * t), 1e-3f);
    rain->SetParam("vDir (10,-20,5)");
    EXPECT_FALSE(rain->IsOscillating());
    fx->UpdateAll(0.5f);
    EXPECT_FLOAT_EQ(drops->Gravity.x, 10);
    EXPECT_FLOAT_EQ(drops->Gravity.y, -20);
    EXPECT_FLOAT_EQ(drops->Gravity.z, 5);
    rain->SetParam("vDir"); // no vector: ignored
    EXPECT_FALSE(rain->IsOscillating());
}

// With thunder on and heavy rain: flashes of one to three a burst, short gaps
// inside a burst and long ones between, a thunder for each flash but the
// burst's third, never the same one twice running; the flash lights the
// vertex lighting and the sky, and both go back when the rain thins.
TEST_F(WeatherEffects, RainThunderFlashesInBurstsWithTheirGapsAndASilentThird) {
    Floor(-2000, -2000, 2000, 2000, 0, 3);
    GetRainVars().RainThunders = 1;
    CEffectRain* rain = Rain("800,1000"); // twenty drops a step
    ASSERT_NE(rain, nullptr);
    // The 8000 steps of 0.02 cover 160 seconds, enough for a good number of bursts even with the
    // longest gaps of 18 seconds.
    const float dt = 0.02f;
    float time = 0, lastFlash = -1;
    int shortRun = 0, flashes = 0, silent = 0, bursts = 0;
    float previousLevel = rain->GetFlashLevel();
    bool lit = false;
    for (int i = 0; i < 8000; ++i) {
        const int thunderBefore = rain->GetLastThunder();
        fx->UpdateAll(dt);
        time += dt;
        const float level = rain->GetFlashLevel();
        // Flashes are found from outside by the level rising more than 0.1 over the previous step;
        // a level that fades or holds does not count.
        if (level > previousLevel + 0.1f) { // a new flash
            ++flashes;
            if (lastFlash >= 0) {
                const float gap = time - lastFlash;
                // A flash is noticed at the end of a step, so its measured time can be late by up
                // to one; the limits get a margin of one or two steps. The gaps fall in three
                // ranges: up to 0.5 inside a burst, then 1 to 2.5 or 6 to 18 seconds between
                // bursts.
                const bool inBurst = gap < 0.5f + 2 * dt;
                EXPECT_TRUE(inBurst || (gap > 1 - dt && gap < 2.5f + 2 * dt) || (gap > 6 - dt && gap < 18 + 2 * dt))
                    << gap;
                // Counts short gaps in a row, and a long gap sets it back to zero. Three flashes
                // have two gaps between them, so a third short gap would mean a fourth flash.
                shortRun = inBurst ? shortRun + 1 : 0;
                if (!inBurst)
                    ++bursts;
                EXPECT_LE(shortRun, 2) << "at most three flashes a burst";
            }
            lastFlash = time;
            // The burst count stands at 2 after the third flash, the silent one, so the last
            // thunder must be the one from before the update. For the other flashes a changed
            // number is enough to prove a new thunder, because the same one does not come twice
            // running.
            if (rain->GetBurstCount() == 2) {
                EXPECT_EQ(rain->GetLastThunder(), thunderBefore) << "the third flash is silent";
                ++silent;
            } else {
                EXPECT_NE(rain->GetLastThunder(), thunderBefore) << "a new thunder";
            }
            EXPECT_GT(R_LightMult.GetValue(), 5.0f);
            // The sky colour is packed with its strength in the top byte and a fixed tint in the
            // lower 24 bits. The casts make the shift unsigned, so the strength compares as 0 to
            // 255.
            EXPECT_GE(uint32_t(GetWorldVars().SkyBurnColor) >> 24, 150u);
            EXPECT_EQ(uint32_t(GetWorldVars().SkyBurnColor) & 0xFFFFFFu, 0xFFF5DCu);
            lit = true;
        }
        previousLevel = level;
    }
    EXPECT_TRUE(lit);
    EXPECT_GT(flashes, 10);
    EXPECT_GT(silent, 0);
    EXPECT_GT(bursts, 5);
    // Thin rain: the lighting goes back at once.
    rain->SetParam("ThunderLighting");
    fx->EndEffect(kRain, "rain");
    // Begun again with 50 drops a second: a step of 0.1 makes 5, where the rain above made 20 a
    // step.
    rain = Rain("800,50");
    fx->UpdateAll(0.1f);
    EXPECT_EQ(GetWorldVars().SkyBurnColor, 0);
    EXPECT_FLOAT_EQ(R_LightMult.GetValue(), 1.0f);
}

// The loops follow the rain level E (smoothing weight 1: E is the nearness of
// the step's nearest drop); the background loop takes the rest.
TEST_F(WeatherEffects, RainLoopsFollowTheRainLevel) {
    Floor(-2000, -2000, 2000, 2000, 0, 3);
    GetRainVars().RainSoundVol = 0.5f;
    GetRainVars().BackRainSoundVol = 0.8f;
    CEffectRain* rain = Rain("800,10000");
    ASSERT_NE(rain, nullptr);
    EXPECT_FLOAT_EQ(rain->GetSound(CEffectRain::RAIN_LOOP)->params.volume, 0);
    EXPECT_TRUE(rain->GetSound(CEffectRain::RAIN_LOOP)->params.loop);
    EXPECT_FALSE(rain->GetSound(CEffectRain::THUNDER1)->params.loop);
    fx->UpdateAll(0.01f);
    const float e = rain->GetRainLevel();
    EXPECT_GT(e, 0.3f); // a hundred drops: the nearest is close
    EXPECT_LE(e, 1.0f);
    // The two loops share the level between them. With an E of 0.9 the rain loop would play at 0.9
    // * 0.5 = 0.45 and the background loop at 0.1 * 0.8 = 0.08.
    EXPECT_FLOAT_EQ(rain->GetSound(CEffectRain::RAIN_LOOP)->params.volume, e * 0.5f);
    EXPECT_FLOAT_EQ(rain->GetSound(CEffectRain::BACK_LOOP)->params.volume, (1 - e) * 0.8f);
    // No drops (out of the area): the level stays where it was.
    rain->SetParam("EmitterPoint (5000,0,5000),10");
    fx->UpdateAll(0.01f);
    EXPECT_EQ(rain->GetLastDropCount(), 0);
    EXPECT_FLOAT_EQ(rain->GetRainLevel(), e);
    EXPECT_STREQ(rain->GetSound(CEffectRain::STORM1)->GetName(), "Storm1");
    EXPECT_STREQ(rain->GetSound(CEffectRain::BACK_LOOP)->GetName(), "BackRain");
}

// ---- storm ----

class StormEffects : public WeatherEffects {
protected:
    void SetUp() override {
        WeatherEffects::SetUp();
        sRegisteredModelExtras lamp;
        lamp.lights.resize(1);
        // The light hangs on a node by name, so this must match the node registered for the model
        // just below. Both registrations come before LoadModel, which finds the model in memory
        // under that path.
        lamp.lights[0].node = "Lamp";
        RegisterMemoryModel("Test/StormLamp.M3D", {{"Lamp", M4D()}});
        RegisterMemoryModelExtras("Test/StormLamp.M3D", lamp);
        for (int i = 1; i <= 4; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "Storm%d", i);
            // The storm reaches its lamps through entities named "Storm1" to "Storm4". Their
            // lights are switched off at once, so each light that LightsOn() counts later was
            // switched on by the storm.
            auto* e = new cObjEntity(name, 0, 1000, 0);
            e->LoadModel("Test/StormLamp.M3D", 0, 0, 0, 0, 0);
            lamps[i - 1] = e->GetModelHandle();
            lamps[i - 1]->EnableLight(0, false);
        }
        fx->InitEffect(kStorm, 1, nullptr);
    }
    void TearDown() override {
        // The base goes first, as it deletes the entities and releases the models; the registered
        // memory models are cleared once nothing uses them.
        WeatherEffects::TearDown();
        ClearMemoryModels();
    }
    int LightsOn() const {
        int n = 0;
        for (CModeloHandle* m : lamps)
            n += m->IsLightEnabled(0) ? 1 : 0;
        return n;
    }
    // Borrowed from the entities, so not valid after the world is deleted. Index 0 is "Storm1";
    // GetStormNumber() counts from 1, hence the `- 1` where a lamp is looked up.
    CModeloHandle* lamps[4] = {};
};

// "0.5,0,5,0": half a second of lightning, five quiet, one step to restart;
// one thunder a lightning, never the same twice; the flicker keeps to 1..8
// and the lamp's intensity to 0..7; the lights go out in the quiet.
TEST_F(StormEffects, CyclesOfHalfASecondOfLightningAndFiveQuiet) {
    auto* storm = Start<CEffectStorm>(kStorm, "storm", "0.5,0,5,0");
    ASSERT_NE(storm, nullptr);
    const float dt = 0.05f;
    std::vector<float> starts;
    int lastSound = -1, lightningSteps = 0;
    float time = 0;
    for (int i = 0; i < 600; ++i) {
        const int before = storm->GetCycle().state;
        fx->UpdateAll(dt);
        time += dt;
        const StormCycle& c = storm->GetCycle();
        // A lightning starts either on a step that found the cycle in state 0, its restart, or on
        // one that entered state 1 from another state. The state is read before the update because
        // the restart passes within one step.
        if (before == 0 || (before != 1 && c.state == 1)) {
            starts.push_back(time);
            EXPECT_NE(storm->GetLastSound(), lastSound) << "a new thunder each lightning";
            lastSound = storm->GetLastSound();
        }
        // The step in which the lightning runs out can still be in state 1 with its light already
        // ended; the time check leaves that step out of the flicker and lamp limits.
        if (c.state == 1 && c.time < c.lightEnd) {
            ++lightningSteps;
            const float v = storm->GetFlicker().blend.Value();
            EXPECT_GE(v, 1.0f);
            EXPECT_LE(v, 8.0f);
            CModeloHandle* lamp = lamps[storm->GetStormNumber() - 1];
            float rgb[3], intensity = -1;
            lamp->GetLightColor(0, rgb, &intensity);
            EXPECT_GE(intensity, 0.0f);
            EXPECT_LE(intensity, 7.0f);
            EXPECT_TRUE(lamp->IsLightEnabled(0));
        }
        if (c.state == 2) {
            EXPECT_EQ(LightsOn(), 0) << time;
        }
    }
    ASSERT_GE(starts.size(), 5u);
    // A cycle is 0.5 of lightning, 5 of quiet and one step of 0.05 to restart, so 5.55 seconds,
    // give or take a step. The 600 steps cover 30 seconds, which holds at least five starts. Each
    // lightning should last about 0.5 / 0.05 = 10 steps.
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], 5.5f + dt, dt + 1e-3f) << i;
    EXPECT_NEAR(float(lightningSteps) / float(starts.size()), 0.5f / dt, 1.5f);
    fx->EndEffect(kStorm, "storm");
    EXPECT_EQ(LightsOn(), 0);
}

// The lighting values as the level and "AmbientChange" decide; End puts the
// three values of Begin back in every case.
TEST_F(StormEffects, LightingFollowsTheLevelAndAmbientChangeAndEndRestoresIt) {
    // Static so that the lambda below can read it without a capture; the loop then changes the
    // level name for each case without installing the services again.
    static const char* level = "";
    LuaMachineServices services{};
    services.currentLevelName = [] { return level; };
    LuaSetMachineServices(services);
    // `drives` says whether the flicker takes over the three lighting values, `skyToOne` whether
    // SkyMult still ends at 1. The village level drives nothing yet sets SkyMult to 1, while
    // "AmbientChange 0" leaves that alone too, so the two need separate columns.
    const struct {
        const char* level;
        const char* command;
        bool drives, skyToOne;
    } cases[] = {
        {"Levels/Crypt", nullptr, true, true},
        {"LEVELS/1_1_Besieged_Village", nullptr, false, true},
        {"Levels/Crypt", "AmbientChange 0", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        level = c.level;
        // Three values that differ from each other and from 1, so a restored value cannot be
        // mistaken for a default or for one of the other two.
        GetWorldVars().SkyMult = 0.9f;
        GetLightPassVars().R_SkyLightMultCustom = 0.8f;
        GetRenderCoreVars().R_GlobalMult = 1.1f;
        auto* storm = Start<CEffectStorm>(kStorm, "storm", "0.5,0,1,0");
        ASSERT_NE(storm, nullptr);
        if (c.command)
            storm->SetParam(c.command);
        bool sawDark = false, sawFlickerSky = false;
        // Fifteen steps are 0.75 seconds: past the half second of lightning, but well before the
        // quiet of one second is over, so state 2 is sure at the end.
        for (int i = 0; i < 15; ++i) { // lightning, then into the quiet
            fx->UpdateAll(0.05f);
            if (storm->GetCycle().state == 1) {
                sawDark |= GetRenderCoreVars().R_GlobalMult < 0.7f;
                sawFlickerSky |= GetWorldVars().SkyMult >= 1.0f && GetWorldVars().SkyMult != 0.9f;
            }
        }
        EXPECT_EQ(storm->GetCycle().state, 2);
        EXPECT_EQ(sawDark, c.drives);
        EXPECT_EQ(sawFlickerSky, c.drives);
        if (!c.drives) {
            EXPECT_FLOAT_EQ(GetRenderCoreVars().R_GlobalMult, 1.1f);
            EXPECT_FLOAT_EQ(GetLightPassVars().R_SkyLightMultCustom, 0.8f);
        } else {
            // The quiet fades both back over 0.3 s.
            EXPECT_NEAR(GetRenderCoreVars().R_GlobalMult, 1.0f, 1e-4f);
            EXPECT_NEAR(GetLightPassVars().R_SkyLightMultCustom, 0.8f, 1e-4f);
        }
        EXPECT_FLOAT_EQ(GetWorldVars().SkyMult, c.skyToOne ? 1.0f : 0.9f);
        fx->EndEffect(kStorm, "storm");
        EXPECT_FLOAT_EQ(GetWorldVars().SkyMult, 0.9f);
        EXPECT_FLOAT_EQ(GetLightPassVars().R_SkyLightMultCustom, 0.8f);
        // The quiet had taken this one to 1 and not to its old value, so in the driven case the
        // 1.1 can come from End alone.
        EXPECT_FLOAT_EQ(GetRenderCoreVars().R_GlobalMult, 1.1f);
    }
}

// ---- ambient grid and fog ----

class AmbientEffects : public WeatherEffects {
protected:
    // The first number is the cell size, 100 here, and the fourth switches the visibility test,
    // which is off by default so that the grid tests do not depend on lines of sight.
    CEffectAmbient* Ambient(const char* params = "100,50,0,0") {
        fx->InitEffect(kAmbient, 1, "FX/Crypt/AmbientDust.ps.xml");
        return Start<CEffectAmbient>(kAmbient, "dust", params);
    }
    // Reads a row's x positions in column order, so a comparison with a list checks both the
    // places and the order of the cells.
    static std::vector<float> Xs(CEffectAmbient* a, int row) {
        std::vector<float> xs;
        for (int j = 0; j < CEffectAmbient::kSide; ++j)
            xs.push_back(a->GetCell(row, j)->GetTranslation().x);
        return xs;
    }
};

TEST_F(AmbientEffects, TheGridShiftsOneColumnAndJumpsWithoutShifting) {
    // With cells of 100 the camera at 50 stands in cell 0, and the 11 columns lie at -500 to 500
    // around it, column 5 being the middle.
    View(V3D(50, 0, 50));
    CEffectAmbient* a = Ambient();
    ASSERT_NE(a, nullptr);
    fx->UpdateAll(0.1f); // the reset and pre-simulation
    EXPECT_EQ(a->GetResetCountdown(), 0);
    std::vector<CParticleInstanceHandle*> column0, column1;
    for (int i = 0; i < 11; ++i) {
        column0.push_back(a->GetCell(i, 0));
        column1.push_back(a->GetCell(i, 1));
    }
    // One cell further: the columns must now cover -400 to 600. The grid gets there by moving the
    // column at -500 to 600 and renumbering the rest, which the saved handles reveal; the other
    // cells keep their place in the world and so their particles.
    View(V3D(150, 0, 50));
    fx->UpdateAll(0.1f);
    const std::vector<float> want = {-400, -300, -200, -100, 0, 100, 200, 300, 400, 500, 600};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(Xs(a, i), want) << i;
        EXPECT_EQ(a->GetCell(i, 10), column0[size_t(i)]) << "the lowest column moves to the highest";
        EXPECT_EQ(a->GetCell(i, 0), column1[size_t(i)]);
        EXPECT_FLOAT_EQ(a->GetCell(i, 5)->GetTranslation().z, float(i - 5) * 100);
    }
    // Eleven cells at once: nothing moves, all stand around the new cell.
    std::vector<CParticleInstanceHandle*> before;
    for (int k = 0; k < CEffectAmbient::kCells; ++k)
        before.push_back(a->GetCell(k / 11, k % 11));
    // From x 150 to 1250 is cell 1 to cell 12, a jump as wide as the grid, so no column could be
    // kept. The handles stay at their indices and just the positions change, with column 0 at (12
    // - 5) * 100 = 700.
    View(V3D(150 + 1100, 0, 50));
    fx->UpdateAll(0.1f);
    for (int k = 0; k < CEffectAmbient::kCells; ++k)
        EXPECT_EQ(a->GetCell(k / 11, k % 11), before[size_t(k)]) << k;
    EXPECT_FLOAT_EQ(a->GetCell(0, 0)->GetTranslation().x, float(12 - 5) * 100);
}

TEST_F(AmbientEffects, ZeroBirthRateFreezesTheGridAndResetPositionCountsDown) {
    View(V3D(50, 0, 50));
    CEffectAmbient* a = Ambient();
    ASSERT_NE(a, nullptr);
    fx->UpdateAll(0.1f);
    const float base = a->GetBaseBirthRate();
    EXPECT_GT(base, 0);
    AmbientBirthRate() = 0;
    // The camera goes on to cell 3 while the rate is zero, yet the grid must not follow: its last
    // cell stays 0 and its corner at -500. Once the rate is 2 the next update catches up.
    View(V3D(350, 0, 50));
    fx->UpdateAll(0.1f);
    EXPECT_FLOAT_EQ(a->GetLastCell().x, 0) << "no placement at all";
    EXPECT_FLOAT_EQ(a->GetCell(0, 0)->GetTranslation().x, -500);
    AmbientBirthRate() = 2;
    fx->UpdateAll(0.1f);
    EXPECT_FLOAT_EQ(a->GetLastCell().x, 3);
    std::unique_ptr<CParticleEmitterHandle> e(a->GetSystem()->GetDynamicEmitter(0, 0));
    // The global rate multiplies the base read at the start and does not replace it, nor does it
    // build up from one update to the next.
    EXPECT_FLOAT_EQ(e->GetBirthRate(), base * 2);

    // "ResetPosition": three updates count down without shifting, the fourth resets.
    ASSERT_TRUE(fx->EffectSet(kAmbient, "dust", "ResetPosition"));
    EXPECT_EQ(a->GetResetCountdown(), 4);
    CParticleInstanceHandle* corner = a->GetCell(0, 0);
    // The camera goes to 450, 550 and 650, entering a new cell each time, which would normally
    // recycle a column. The same handle in the corner shows that the countdown holds the shift
    // back.
    for (int expected : {3, 2, 1}) {
        View(V3D(350 + 100.0f * float(4 - expected), 0, 50));
        fx->UpdateAll(0.1f);
        EXPECT_EQ(a->GetResetCountdown(), expected);
        EXPECT_EQ(a->GetCell(0, 0), corner) << "no shift while counting";
    }
    fx->UpdateAll(0.1f);
    EXPECT_EQ(a->GetResetCountdown(), 0);
    EXPECT_GT(a->GetSystem()->GetActiveParticleCount(), 0) << "pre-simulated";
    a->SetParam("ResetPositionNow"); // the whole text must match
    EXPECT_EQ(a->GetResetCountdown(), 0);
}

TEST_F(AmbientEffects, ACellSizeOfZeroOrLessFailsBegin) {
    fx->InitEffect(kAmbient, 1, "FX/Crypt/AmbientDust.ps.xml");
    // A zero size could not divide the world into cells and a negative one would mirror the grid;
    // the empty text gives no size at all and is refused in the same way.
    for (const char* params : {"0,50,30,1", "-100,50,30,1", ""})
        EXPECT_FALSE(fx->BeginEffect(kAmbient, "dust", params)) << params;
    EXPECT_NE(log.find("CEffectAmbient::Begin - cell size"), std::string::npos) << log;
    EXPECT_FALSE(fx->IsEffectLive("dust"));
}

// The visibility test switches off the cells whose point cannot see the camera.
TEST_F(AmbientEffects, CellsBehindAWallAreSwitchedOff) {
    // The hook stands in for the world's line test and reports a hit when the line starts beyond x
    // 250, so the tested lines have to start at the cell and end at the camera. It is global, and
    // is taken out right after the one update that needs it.
    SetWorldLine3DTestHook([](const V3D& a, const V3D&, V3D* point, sWorldLineHit*, unsigned mask) {
        *point = a;
        return mask == 2 && a.x > 250; // a wall beyond x 250
    });
    View(V3D(50, 0, 50));
    CEffectAmbient* a = Ambient("100,50,0,1");
    ASSERT_NE(a, nullptr);
    fx->UpdateAll(0.1f);
    SetWorldLine3DTestHook(nullptr);
    // Row 5 is the middle row with its columns at -500 to 500. The cells at 300, 400 and 500,
    // columns 8 to 10, start beyond the wall and must be off; the one at 200 is the last to stay
    // on.
    for (int j = 0; j < 11; ++j)
        EXPECT_EQ(a->GetCell(5, j)->IsEnabled(), float(j - 5) * 100 <= 250) << j;
    // The wall gone, the same cells (nothing moved) see the camera again.
    fx->UpdateAll(0.1f);
    for (int j = 0; j < 11; ++j)
        EXPECT_TRUE(a->GetCell(5, j)->IsEnabled()) << j;
}

TEST_F(WeatherEffects, FogSamplesOnlyWholeSamplesOverMappedFloors) {
    Floor(-2000, -2000, 2000, 2000, 0, 4);
    fx->InitEffect(kFog, 1, "FX/Crypt/GroundFog.ps.xml");
    // The second number is the samples per second and the third the puffs for each sample. A step
    // of 1 / 60 asks for 30 / 60 = 0.5 samples, and one of 0.51 for 15.3, of which 15 are made.
    auto* fog = Start<CEffectFOG>(kFog, "fog", "300,30,2");
    ASSERT_NE(fog, nullptr);
    ASSERT_GE(fog->GetEmitterCount(), 1);
    fx->UpdateAll(1.0f / 60);
    EXPECT_EQ(fog->GetLastPuffs(), 0) << "half a sample truncates to none";
    fx->UpdateAll(0.5f);
    EXPECT_EQ(fog->GetLastPuffs(), 0) << "no surface mapped";
    // SetParam returns true although the number is refused: the command itself was recognised, and
    // the refusal shows in the log alone.
    EXPECT_TRUE(fog->SetParam("SurfaceEmitter 16,0"));
    EXPECT_NE(log.find("SurfaceEmitter surface 16 refused"), std::string::npos);
    fog->SetParam("SurfaceEmitter 4,0");
    fx->UpdateAll(0.51f);
    EXPECT_EQ(fog->GetLastPuffs(), 30) << "15 samples, two puffs each";
    EXPECT_EQ(fog->GetEmitter(0)->GetParticleCount(), 30);
    fog->SetParam("SurfaceEmitter 4,7"); // no such emitter
    fx->UpdateAll(0.5f);
    EXPECT_EQ(fog->GetLastPuffs(), 0);
}

// ---- scene depth of field ----

class SceneDOFEffects : public WeatherEffects {
protected:
    void SetUp() override {
        WeatherEffects::SetUp();
        // Created before Begin, which looks the entity up by this name. The tests set its `frame`
        // directly and keep the pointer while the world owns the lookup.
        scene = new SceneEntity("DofScene");
        fx->InitEffect(kDof, 1, nullptr);
    }
    SceneEntity* scene = nullptr;
};

TEST_F(SceneDOFEffects, ModeOneInterpolatesOverTheFramesAndModeZeroEnds) {
    SceneDOFVars& v = GetSceneDOFVars();
    v.SceneDOFMode = 1;
    v.SceneDOFInitNear = 100, v.SceneDOFEndNear = 300;
    v.SceneDOFInitFar = 1000, v.SceneDOFEndFar = 2000;
    v.SceneDOFInitValue = 0.2f, v.SceneDOFEndValue = 1.0f;
    v.SceneDOFMult = 0.5f;
    // The phase is the frame's share of the way from init to end, held to 0..1. With init equal to
    // end there is no way to divide, so it jumps from 0 to 1 at that frame; with the two reversed
    // it still works, as (150 - 200) / (100 - 200) is 0.5.
    const struct {
        int init, end, frame;
        float phase;
    } cases[] = {{100, 200, 150, 0.5f}, {100, 200, 50, 0}, {100, 200, 250, 1},
                 {100, 100, 99, 0},     {100, 100, 100, 1}, {200, 100, 150, 0.5f}};
    // The first word alone names the entity. No model is loaded on it, so the missing master node
    // is logged, yet Begin succeeds: mode 1 needs the frame and not the nodes.
    ASSERT_NE(Start<CEffectSceneDOF>(kDof, "dof", "DofScene trailing words"), nullptr);
    EXPECT_NE(log.find("Node Not Found (DF_DOF_MASTER)"), std::string::npos) << log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        v.SceneDOFInitFrame = c.init;
        v.SceneDOFEndFrame = c.end;
        scene->frame = c.frame;
        EXPECT_FLOAT_EQ(SceneDOFPhase(c.frame, c.init, c.end), c.phase);
        fx->UpdateAll(0.02f);
        const PostEffectVars& pv = GetPostEffectVars();
        // At frame 150 the phase is 0.5, giving near 200, far 1500 and a value of (0.2 + 0.4) *
        // 0.5 = 0.3. SceneDOFMult scales the value but not the two distances.
        EXPECT_FLOAT_EQ(pv.RT_DOFNearDist, 100 + 200 * c.phase);
        EXPECT_FLOAT_EQ(pv.RT_DOFFarDist, 1000 + 1000 * c.phase);
        EXPECT_FLOAT_EQ(pv.RT_DOFValue, (0.2f + 0.8f * c.phase) * 0.5f);
    }
    v.SceneDOFMode = 0;
    fx->UpdateAll(0.02f);
    EXPECT_FALSE(fx->IsEffectLive("dof"));
    EXPECT_FLOAT_EQ(GetPostEffectVars().RT_DOFValue, 0);
}

// Mode 2 computes nothing and so scales nothing; the blend of SceneDOFMult2
// runs over its time from its first frame's value, then stops at its end.
TEST_F(SceneDOFEffects, ModeTwoLeavesTheValuesAndTheSecondMultiplierBlends) {
    SceneDOFVars& v = GetSceneDOFVars();
    v.SceneDOFMode = 1;
    // Equal at both ends, so the value is 0.8 at any phase and each change seen below comes from
    // the second multiplier.
    v.SceneDOFInitValue = v.SceneDOFEndValue = 0.8f;
    ASSERT_NE(Start<CEffectSceneDOF>(kDof, "dof", "DofScene"), nullptr);
    v.SceneDOFMult2End = 0;
    v.SceneDOFMult2Time = 2;
    // The first step's 0.25 is not counted, since that frame records the start value of 1. After
    // it 1.0 of 2 seconds gives 0.5, 1.5 gives 0.25 and 2.0 gives 0; the last step shows that the
    // blend does not run past its end.
    const struct {
        float dt, mult2, value;
    } steps[] = {{0.25f, 1.0f, 0.8f}, {1.0f, 0.5f, 0.4f}, {0.5f, 0.25f, 0.2f}, {0.5f, 0, 0}, {0.5f, 0, 0}};
    for (const auto& s : steps) {
        fx->UpdateAll(s.dt);
        EXPECT_FLOAT_EQ(v.SceneDOFMult2, s.mult2);
        EXPECT_FLOAT_EQ(GetPostEffectVars().RT_DOFValue, s.value);
    }
    // The finished blend clears its own time, or the next update would start it again. The -1 in
    // both shared fields marks that no blend is running.
    EXPECT_FLOAT_EQ(v.SceneDOFMult2Time, 0);
    float time = 0, start = 0;
    GetSceneDOFBlend(&time, &start);
    EXPECT_EQ(time, -1);
    EXPECT_EQ(start, -1);

    v.SceneDOFMult2 = 0.5f;
    v.SceneDOFMode = 2;
    GetPostEffectVars().RT_DOFValue = 0.6f;
    GetPostEffectVars().RT_DOFNearDist = 123;
    // Several updates, because a value scaled in place would shrink each time: 0.6 halved five
    // times is about 0.019.
    for (int i = 0; i < 5; ++i)
        fx->UpdateAll(0.02f);
    EXPECT_FLOAT_EQ(GetPostEffectVars().RT_DOFValue, 0.6f);
    EXPECT_FLOAT_EQ(GetPostEffectVars().RT_DOFNearDist, 123);
}

// Mode 3 on the sample rig at frame 50 of its focus animation: the near and
// far depths along "MainCam"'s view, the master's visibility track read from
// the file for the value (9 of 255 falls under 0.04 and gives 0), a close node within 5 of the
// master giving no near depth; without "MainCam" the values stay, logged once.
TEST_F(SceneDOFEffects, ModeThreeMeasuresTheRigsNodesAlongTheMainCamerasView) {
    scene->LoadModel("Models/FX/DofRig/DofRig.M3D", 0, 0, 0, 0, 0);
    CModeloHandle* model = scene->GetModelHandle();
    ASSERT_TRUE(model && model->IsLoaded()) << log;
    const int focus = model->AddAnimation("Models/FX/DofRig/Focus.M3D");
    ASSERT_GE(focus, 0) << log;
    ASSERT_TRUE(model->PlayAnimation(focus, 0));
    CModelo* m = model->GetModel();
    sAnimInstance* playing = m->channels[0].current;
    ASSERT_TRUE(playing && playing->scene && playing->scene->animation);
    // The animation time is set directly, in frames, and the updates in this test do not move it,
    // so the expected depths and the visibility byte belong to the same frame.
    playing->player.time = 50;
    const int master = model->FindNode("DF_DOF_MASTER"), close = model->FindNode("DF_DOF_Close");
    ASSERT_GE(master, 0);
    CAnimNodo* masterTrack = playing->scene->animation->GetNodeTrack(m->GetEntry(master)->node->id);
    ASSERT_NE(masterTrack, nullptr);
    // The file's ramp of visibility bytes, 0 at frame 0 to 198 at frame 99: 100 at frame 50.
    ASSERT_NE(masterTrack->Visibility(), nullptr) << "the scene file carries the master's visibility";
    ASSERT_EQ(masterTrack->frameCount, 100);

    auto* cam = new cCamControl("MainCam", 0, 0, 0);
    // The eye is 2000 behind the origin with zero angles and so looks along +z, the view that
    // `depth` is given further down.
    cam->GetCamera()->position = V3D(0, 100, -2000);
    cam->GetCamera()->angles = V3D();
    // Takes the node's animated place from the model at the current animation time, the same
    // source the effect must use; the matrix of the rest pose would give other depths.
    auto node = [&](int index) {
        M4D mm;
        uint8_t unused = 0;
        EXPECT_TRUE(model->GetNodeAnimMatrix(&mm, index, true, 0, nullptr, false, &unused));
        return mm.GetTranslation();
    };
    auto depth = [&](const V3D& p) {
        const float eye[3] = {0, 100, -2000}, view[3] = {0, 0, 1}, at[3] = {p.x, p.y, p.z};
        return PlaneDistance(eye, view, at);
    };
    SceneDOFVars& v = GetSceneDOFVars();
    v.SceneDOFMode = 3;
    ASSERT_NE(Start<CEffectSceneDOF>(kDof, "dof", "DofScene"), nullptr);
    EXPECT_EQ(log.find("Node Not Found"), std::string::npos) << log;
    fx->UpdateAll(0.02f);
    const PostEffectVars& pv = GetPostEffectVars();
    const float nearDepth = depth(node(close)), farDepth = depth(node(model->FindNode("DF_DOF_Far")));
    ASSERT_GT(nearDepth, 0);
    EXPECT_FLOAT_EQ(pv.RT_DOFNearDist, nearDepth);
    EXPECT_FLOAT_EQ(pv.RT_DOFFarDist, farDepth);
    EXPECT_FLOAT_EQ(pv.RT_DOFValue, 100.0f / 255);
    uint8_t sampled = 0;
    // Between frames 50 and 51 the bytes are 100 and 102, so half way gives 101. The time goes
    // back to 50 afterwards for the checks that follow.
    playing->player.time = 50.5f;
    M4D unusedMatrix;
    EXPECT_TRUE(model->GetNodeAnimMatrix(&unusedMatrix, master, true, 0, nullptr, false, &sampled));
    EXPECT_EQ(sampled, 101) << "linear between frames";
    playing->player.time = 50;

    // Overwrites the loaded track for all 100 frames, so the result does not depend on the frame.
    // The rig is shared through the model manager, which is released in TearDown.
    std::fill(masterTrack->Visibility(), masterTrack->Visibility() + 100, uint8_t(9));
    fx->UpdateAll(0.02f);
    EXPECT_FLOAT_EQ(pv.RT_DOFValue, 0) << "9/255 is below 0.04";

    std::fill(masterTrack->Visibility(), masterTrack->Visibility() + 100, uint8_t(255));
    fx->UpdateAll(0.02f);
    EXPECT_FLOAT_EQ(pv.RT_DOFValue, 1);
    // A node within 5 of the master, or behind the eye, gives no depth.
    const V3D eye(0, 100, -2000), ahead(0, 0, 1), centre(0, 100, 0);
    EXPECT_FLOAT_EQ(SceneDOFNodeDepth(eye, ahead, V3D(4, 100, 0), centre), 0);
    // This node is 6 from the centre and so outside the limit of 5; its depth is measured from the
    // eye, 2000 + 6. The node at 4 is inside and gives 0.
    EXPECT_FLOAT_EQ(SceneDOFNodeDepth(eye, ahead, V3D(0, 100, 6), centre), 2006);
    EXPECT_FLOAT_EQ(SceneDOFNodeDepth(eye, ahead, V3D(0, 100, -2500), centre), 0);

    // No "MainCam": the last values stay (not scaled again), one line a Begin.
    v.SceneDOFMult2 = 0.5f;
    cam->Delete();
    // Emptied so that the count below covers just the three updates without the camera.
    log.clear();
    for (int i = 0; i < 3; ++i)
        fx->UpdateAll(0.02f);
    EXPECT_FLOAT_EQ(pv.RT_DOFValue, 1);
    EXPECT_FLOAT_EQ(pv.RT_DOFFarDist, farDepth);
    size_t lines = 0;
    for (size_t at = log.find("MainCam missing"); at != std::string::npos; at = log.find("MainCam missing", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
}

TEST_F(SceneDOFEffects, BeginNeedsItsEntityAndTheLogFollowsSceneDOFLog) {
    EXPECT_FALSE(fx->BeginEffect(kDof, "dof", "Nobody"));
    EXPECT_NE(log.find("Effects CEffectSceneDOF::Begin - Entity Not Found (Nobody)"), std::string::npos);
    SceneDOFVars& v = GetSceneDOFVars();
    v.SceneDOFMode = 1;
    v.SceneDOFInitValue = v.SceneDOFEndValue = 0.5f;
    v.SceneDOFEndFrame = 10;
    scene->frame = 5;
    ASSERT_NE(Start<CEffectSceneDOF>(kDof, "dof", "DofScene"), nullptr);
    // The log level adds up: 1 writes the values, 2 adds the camera's position, 3 the frame and
    // phase. Each line is looked for at its own level and at the one below, where it must be
    // missing. Frame 5 of 0 to 10 gives the phase of 0.50.
    const struct {
        int level;
        const char* line;
        bool shown;
    } rows[] = {{0, "Value:", false},      {1, "Value:0.50 Near:0.00 Far:0.00", true},
                {1, " PosCam:", false},    {2, " PosCam:(", true},
                {2, "Frame:5 Phase:0.50", false}, {3, "Frame:5 Phase:0.50", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        v.SceneDOFLog = r.level;
        // Cleared for each row, as a line written at an earlier level would otherwise still be
        // found.
        log.clear();
        fx->UpdateAll(0.02f);
        EXPECT_EQ(log.find(r.line) != std::string::npos, r.shown) << log;
    }
    // The entity goes while the effect is live. The next update must look it up by name again,
    // fail, log that and end the effect, and not go on with the old pointer.
    scene->Delete();
    fx->UpdateAll(0.02f);
    EXPECT_FALSE(fx->IsEffectLive("dof"));
    EXPECT_NE(log.find("UpdateFrame - Entity Not Found (DofScene)"), std::string::npos);
}

} // namespace
