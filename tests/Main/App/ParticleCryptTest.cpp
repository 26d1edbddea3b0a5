// The sample particles in the sample crypt. The sparks: the level loaded through the game's
// own level load (its world, physics scene and level collision), the sparks
// read from their file, and the collision motion asking the world's physics
// scene through the ray cast the game's wiring installs. Sparks thrown over
// the nave's flagstones bounce off them and never fall through.
#include "AppTestUtil.h"

#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/WorldDummies.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleFile.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointListHandles.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderFrame.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderModel.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "PhysX/PhysicsScene.h"
#include "LuaInterface/Libs/FXLib.h"
#include "LuaInterface/LuaMachine.h"
#include "World/World.h"
#include "platform/TempUserHome.h"
#include "platform/d3d9/Direct3D.h"
#include "SampleDataCopy.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(ParticlesInTheCrypt, SparksBounceOffTheNaveFloorAndStayAboveIt) {
    ResetAppState();
    TempUserHome home;
    // A copy of the sample data as the current folder, gone again however the test ends.
    struct Folder {
        fs::path game = fs::temp_directory_path() / ("duskmire-sparks-" + std::to_string(::getpid()));
        fs::path old = fs::current_path();
        Folder() {
            fs::remove_all(game);
            CopySampleData(DUSKMIRE_SAMPLE_DATA, game);
            fs::current_path(game);
        }
        ~Folder() {
            fs::current_path(old);
            fs::remove_all(game);
        }
    } folder;
    InstallLandedServices();
    CallRecorder rec;
    {
        TestApp app;
        SetApp(&app);
        ASSERT_TRUE(app.Init());
        app.LoadLevel("Levels/Crypt", false);
        ASSERT_STREQ(app.GetCurrentLevel(), "Levels/Crypt");
        ASSERT_NE(GetWorld(), nullptr);
        ASSERT_TRUE(ParticleSystem_IsStarted());
        // Straight down over the nave: the flagstones at 0.
        V3D point, normal;
        ASSERT_TRUE(PS::RaycastWorldClosest(6, V3D(0, 300, 0), V3D(0, -100, 0), &point, &normal));
        EXPECT_NEAR(point.y, 0.0f, 0.5f);
        EXPECT_NEAR(normal.y, 1.0f, 1e-3f);

        PS::CParticleSystem* s = new PS::CParticleSystem;
        ASSERT_TRUE(PS::ReadParticleSystemFile("FX/Sparks/Sparks.ps.xml", s));
        auto* batch = static_cast<PS::CParticleBatch*>(s->batches.At(0));
        ASSERT_NE(batch, nullptr);
        auto* sparks = dynamic_cast<PS::CParticleEmitterDynamic*>(batch->GetEmitter(0));
        ASSERT_NE(sparks, nullptr);
        ASSERT_EQ(sparks->GetMotionCount(), 2);
        sparks->SetTranslation(V3D(0, 150, 0));

        float lowest = 1e9f;
        int bounces = 0, trails = 0;
        // Age and vertical speed by identity (a slot taken again starts younger).
        std::map<uint32_t, std::pair<float, float>> last;
        for (int frame = 0; frame < 4 * 60; ++frame) {
            s->PreUpdate();
            s->Update(1.0f / 60, true);
            for (PS::PtrList::Node* n = sparks->GetParticles().First(); n; n = n->next) {
                auto* p = static_cast<PS::CParticleDynamic*>(n->value);
                lowest = std::min(lowest, p->Position.y);
                // Gravity only ever lowers the vertical speed: a rise is a bounce.
                auto seen = last.find(p->GetIdentity());
                if (seen != last.end() && p->Life > seen->second.first && p->Velocity.y > seen->second.second + 50)
                    ++bounces;
                last[p->GetIdentity()] = {p->Life, p->Velocity.y};
                if (p->TrailInfo && p->TrailInfo->count > 0)
                    ++trails;
            }
        }
        EXPECT_GT(bounces, 20) << "sparks bounce off the flagstones";
        EXPECT_GE(lowest, 0.0f) << "and none falls through them";
        EXPECT_GT(trails, 0) << "their trails are recorded";
        delete s;
        app.Shutdown();
        SetApp(nullptr);
    }
    // The level's scenes stay in the model manager's table.
    ReleaseAllModels(true);
    ResetAppServices();
}

// The presented frame's pixels, kept for a later comparison.
struct Frame {
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    bool Take() {
        const uint32_t* p = nullptr;
        if (!GetMotorApp() || !GetMotorApp()->GetDevice() || !GetMotorApp()->GetDevice()->GetPresentedFrame(&w, &h, &p))
            return false;
        pixels.assign(p, p + size_t(w) * h);
        return w > 0 && h > 0;
    }
    int Channel(int x, int y, int shift) const {
        if (x < 0 || y < 0 || x >= int(w) || y >= int(h))
            return 0;
        return int(pixels[size_t(y) * w + size_t(x)] >> shift & 0xFF);
    }
    int Light(int x, int y) const { return Channel(x, y, 16) + Channel(x, y, 8) + Channel(x, y, 0); }
};

// Frames run without their pixels for as long as one lives; the pictures
// come from the frames after it.
struct PixelsHeld {
    PixelsHeld() { HoldFramePixels(true); }
    ~PixelsHeld() { HoldFramePixels(false); }
};

// The level's first seconds of game time before the systems start, in the
// frame driver's longest step and without their pixels: nothing is looked at
// until they have passed, and each OpenGL frame drawn costs the software
// rasterizer a whole picture. The last frames go at the tests' own step, and
// drawn, so its smoothing and the picture's history reach them again.
void Settle(TestApp& app, double seconds) {
    const double step = 1.0 / 15.0;
    {
        PixelsHeld held;
        for (int frame = 0; frame < int(std::lround((seconds - 3 * step) / 0.1)); ++frame) {
            app.clock += 0.1;
            app.RunFrame(true);
        }
    }
    for (int frame = 0; frame < 3; ++frame) {
        app.clock += step;
        app.RunFrame(true);
    }
}

// Pixels of a box round (x, y) brighter in after than in before by more than 30.
int BrighterAround(const Frame& before, const Frame& after, int x, int y, int radius) {
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            n += after.Light(x + dx, y + dy) > before.Light(x + dx, y + dy) + 30;
    return n;
}

// The sparks' trail ribbons on OpenGL: sparks thrown over the nave's floor,
// held still once their trails have grown, drawn with the point trail
// renderer and without it. What the trail renderer adds lies along the
// trails, away from the spark heads the point renderer draws in both frames.
TEST(ParticlesInTheCrypt, SparksDrawTheirTrailRibbonsAlongTheirTrails) {
    ResetAppState();
    TempUserHome home;
    struct Folder {
        fs::path game = fs::temp_directory_path() / ("duskmire-trails-" + std::to_string(::getpid()));
        fs::path old = fs::current_path();
        Folder() {
            fs::remove_all(game);
            CopySampleData(DUSKMIRE_SAMPLE_DATA, game);
            // The lycan walks up the nave: on some draws it stands between the
            // camera and the sparks when the frames are taken.
            std::ofstream(game / "Levels/Crypt/Scripts/Level.lua", std::ios::app) << "init.cryptLycan = false\n";
            fs::current_path(game);
        }
        ~Folder() {
            fs::current_path(old);
            fs::remove_all(game);
        }
    } folder;
    InstallLandedServices();
    CallRecorder rec;
    {
        TestApp app;
        SetApp(&app);
        ASSERT_TRUE(app.Init());
        if (GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
            app.Shutdown();
            SetApp(nullptr);
            ReleaseAllModels(true);
            ResetAppServices();
            GTEST_SKIP() << "pixels on OpenGL only";
        }
        if (GetMotorApp()->deviceObjectsDeleted)
            GetMotorApp()->CreateDeviceObjects(0);
        GetMotorApp()->GetDevice()->SetKeepPresentedFrame(true);
        app.LoadLevel("Levels/Crypt", false);
        ASSERT_NE(GetWorld3D(), nullptr);
        // The emitter 20 over the nave's flagstones, the camera 160 from it,
        // above and looking down on it.
        const V3D at(0, 20, 0);
        const char* const camera =
            "Game.GetEntity('PlayerCam'):ForceCameraParams(0, 80, -150, 20, 0, 0, 60, 1000, 0, 0)";
        ASSERT_EQ(luaL_dostring(GetLuaState(), camera), 0) << lua_tostring(GetLuaState(), -1);
        if (!ParticleRender_HasBuffers()) {
            ASSERT_TRUE(ParticleRender_CreateBuffers());
        }
        GetParticleVars().ps_checkvisibility = 0;
        auto run = [&app](int frames) {
            for (int frame = 0; frame < frames; ++frame) {
                app.clock += 1.0 / 15.0;
                app.RunFrame(true);
            }
        };
        std::optional<PixelsHeld> held(std::in_place);
        run(30);
        IParticleSystem* ps = new IParticleSystem;
        ASSERT_TRUE(ps->ParseFromXML("FX/Sparks/Sparks.ps.xml"));
        if (!ps->GetInstance(0))
            ps->AddInstance();
        CParticleInstanceHandle* instance = ps->GetInstance(0);
        ASSERT_NE(instance, nullptr);
        instance->SetMatrix(M4D());
        delete instance;
        // The emitter placed, not the instance: the sparks then move in the
        // level's axes, where their collision asks the level's floor.
        auto* batch = static_cast<PS::CParticleBatch*>(ps->GetSystem()->batches.At(0));
        ASSERT_NE(batch, nullptr);
        auto* sparks = dynamic_cast<PS::CParticleEmitterDynamic*>(batch->GetEmitter(0));
        ASSERT_NE(sparks, nullptr);
        sparks->SetTranslation(at);
        ps->SetActive(true);
        // Two thirds of a second: trails of up to eight points, some bounced.
        run(8);
        held.reset();
        run(2);
        // The chest's burst shimmers the screen for a while; not here.
        ASSERT_EQ(luaL_dostring(GetLuaState(), "Game.Set('RT_AberrationValue', 0)"), 0);
        // Held still, the world too: both frames draw the same sparks, trails
        // and level, only drawn again.
        ps->SetUpdateEnabled(false);
        auto draw = [&app]() {
            for (int frame = 0; frame < 2; ++frame) {
                app.clock += 1.0 / 15.0;
                app.RunFrame(false);
            }
        };
        draw();
        auto* trails = static_cast<PS::CParticleRender*>(batch->renderers.At(1));
        ASSERT_EQ(trails->GetType(), PS::PARTICLE_RENDER_POINTTRAIL);
        Frame with;
        ASSERT_TRUE(with.Take());
        trails->SetActive(false);
        draw();
        Frame without;
        ASSERT_TRUE(without.Take());
        ASSERT_EQ(with.w, without.w);
        const M4D& vp = ParticleRender_Camera().viewProjection;
        auto pixel = [&](V3D p) {
            TransformCoordProjective(&p, p, vp);
            return std::make_pair(int((p.x + 1) * 0.5f * float(with.w)), int((1 - p.y) * 0.5f * float(with.h)));
        };
        // Pixels within 4 of a trail's segments; each trail's points past the
        // head's quad, with a place 10 pixels to either side of the trail.
        const int W = int(with.w), H = int(with.h);
        std::vector<char> near(size_t(W) * H, 0);
        auto stamp = [&](std::pair<int, int> c) {
            for (int y = std::max(0, c.second - 4); y <= std::min(H - 1, c.second + 4); ++y)
                for (int x = std::max(0, c.first - 4); x <= std::min(W - 1, c.first + 4); ++x)
                    near[size_t(y) * W + size_t(x)] = 1;
        };
        auto inside = [&](std::pair<int, int> c) {
            return c.first >= 2 && c.second >= 2 && c.first < W - 2 && c.second < H - 2;
        };
        const V3D eye = ParticleRender_Camera().position;
        std::vector<std::pair<int, int>> on, beside;
        for (PS::PtrList::Node* n = sparks->GetParticles().First(); n; n = n->next) {
            auto* p = static_cast<PS::CParticleDynamic*>(n->value);
            if (!p->TrailInfo)
                continue;
            const int count = std::min(p->TrailInfo->count, int(PS::CParticleDynamic_TrailInfo::kMaxPoints));
            std::vector<V3D> trail{p->Position};
            trail.insert(trail.end(), p->TrailInfo->points, p->TrailInfo->points + count);
            // A spark come close to the camera spreads its ribbon over the frame.
            bool close = false;
            for (const V3D& t : trail)
                close = close || (t - eye).Length() < 60;
            if (close)
                continue;
            for (size_t i = 1; i < trail.size(); ++i)
                for (int k = 0; k <= 16; ++k)
                    stamp(pixel(trail[i - 1] + (trail[i] - trail[i - 1]) * (float(k) / 16)));
            for (size_t i = 2; i + 1 < trail.size(); ++i) {
                const auto c = pixel(trail[i]), a = pixel(trail[i - 1]), b = pixel(trail[i + 1]);
                const float dx = float(b.first - a.first), dy = float(b.second - a.second);
                const float d = std::sqrt(dx * dx + dy * dy);
                if (!inside(c) || d < 4)
                    continue;
                on.push_back(c);
                for (int side : {-1, 1})
                    beside.push_back(
                        {c.first + int(float(side) * 10 * dy / d), c.second - int(float(side) * 10 * dx / d)});
            }
        }
        int along = 0, off = 0, clear = 0;
        for (const auto& c : on)
            along += BrighterAround(without, with, c.first, c.second, 1) > 0;
        for (const auto& c : beside)
            if (inside(c) && !near[size_t(c.second) * W + size_t(c.first)]) {
                ++clear;
                off += BrighterAround(without, with, c.first, c.second, 1) > 0;
            }
        std::printf("trails: %d of %zu points along them lit, %d of %d places beside them\n", along, on.size(), off,
                    clear);
        EXPECT_GT(on.size(), 30u);
        EXPECT_GT(along, int(on.size()) * 9 / 10) << "the ribbons along the trails";
        EXPECT_GT(clear, 30);
        // Beside them only a few places catch a glow or another spark's ribbon
        // (up to a tenth and more, with the sparks' random ways).
        EXPECT_LT(off, clear / 4) << "and not beside them";
        delete ps;
        GetParticleVars().ps_checkvisibility = 1;
        app.Shutdown();
        SetApp(nullptr);
    }
    ReleaseAllModels(true);
    ResetAppServices();
}

// The particle editor's script calls on the fire just read (the system built
// last): its paths listed, its first emitter's birth rate halved.
void EditFireThroughTheFXLibrary(IParticleSystem* fire) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    LuaOpenFXLib(L);
    const char* const script =
        "local info = FX.PS_Edit_GetInfo()\n"
        "local emitter = '/ParticleBatch\\1831/ParticleEmitter\\1831'\n"
        "assert(info[emitter] == 'PARTICLE_EMITTER_DYNAMIC', 'the fire lists its emitter')\n"
        "local rate = tonumber(FX.PS_Edit_ValueChange(emitter, 'BirthRate'))\n"
        "FX.PS_Edit_ValueChange(emitter, 'BirthRate', tostring(rate / 2))\n"
        "return rate, tonumber(FX.PS_Edit_ValueChange(emitter, 'BirthRate'))\n";
    ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    const double before = lua_tonumber(L, -2), after = lua_tonumber(L, -1);
    lua_close(L);
    EXPECT_GT(before, 0.0);
    EXPECT_DOUBLE_EQ(after, before / 2);
    auto* batch = static_cast<PS::CParticleBatch*>(fire->GetSystem()->batches.At(0));
    auto* emitter = static_cast<PS::CParticleEmitterDynamic*>(batch->GetEmitter(0));
    EXPECT_FLOAT_EQ(emitter->BaseBirthRate, float(before / 2));
}

// The altar's fire, smoke and sparks, its scorch, rays and ooze, and the beam
// from the altar to the lantern: loaded through IParticleSystem after the
// game's own level load, placed at the altar's dummy, switched on, and run
// by the game's frames. The fire's flames light the floor as deferred lights.
TEST(ParticlesInTheCrypt, TheAltarsFireSmokeAndSparksRunInTheGameFrame) {
    ResetAppState();
    TempUserHome home;
    struct Folder {
        fs::path game = fs::temp_directory_path() / ("duskmire-altar-" + std::to_string(::getpid()));
        fs::path old = fs::current_path();
        Folder() {
            fs::remove_all(game);
            CopySampleData(DUSKMIRE_SAMPLE_DATA, game);
            fs::current_path(game);
        }
        ~Folder() {
            fs::current_path(old);
            fs::remove_all(game);
        }
    } folder;
    InstallLandedServices();
    CallRecorder rec;
    {
        TestApp app;
        SetApp(&app);
        ASSERT_TRUE(app.Init());
        app.LoadLevel("Levels/Crypt", false);
        ASSERT_STREQ(app.GetCurrentLevel(), "Levels/Crypt");
        CMundo* world = GetWorld3D();
        ASSERT_NE(world, nullptr);
        CWorldDummy* altar = FindInNamedList(world->dummies, "DM_Altar", true, false);
        ASSERT_NE(altar, nullptr);
        const M4D at = altar->GetMatrix();
        const int before = ParticleSystem_ActiveCount();
        std::vector<IParticleSystem*> systems;
        const char* const names[] = {"FX/Fire/Fire.ps.xml",      "FX/Smoke/Smoke.ps.xml",   "FX/Sparks/Sparks.ps.xml",
                                     "FX/Scorch/Scorch.ps.xml",  "FX/Altar/Rays.ps.xml",    "FX/Altar/Ooze.ps.xml",
                                     "FX/Beam/Beam.ps.xml",      "FX/Rubble/Rubble.ps.xml"};
        for (const char* name : names) {
            IParticleSystem* ps = new IParticleSystem;
            ASSERT_TRUE(ps->ParseFromXML(name)) << name;
            if (std::string(name) == "FX/Fire/Fire.ps.xml")
                EditFireThroughTheFXLibrary(ps);
            CParticleInstanceHandle* instance = ps->GetInstance(0);
            if (!instance) {
                ps->AddInstance();
                instance = ps->GetInstance(0);
            }
            ASSERT_NE(instance, nullptr);
            // The beam's points run in the level's axes from the altar to the lantern.
            M4D place = at;
            if (std::string(name) == "FX/Beam/Beam.ps.xml") {
                place.SetIdentity();
                place.SetTranslation(at.GetTranslation());
            }
            instance->SetMatrix(place);
            delete instance;
            ps->SetActive(true);
            systems.push_back(ps);
        }
        EXPECT_TRUE(rec.Has("PS: ParseFromXML (FX/Fire/Fire.ps.xml)\n"));
        EXPECT_EQ(ParticleSystem_ActiveCount(), before + 8);
        const int lightsBefore = PS::CParticleRenderLighting::LightPassesDrawn();
        // The shared buffers and light come with the device objects; an app
        // started after another in this process may find them not made again.
        if (!ParticleRender_HasBuffers()) {
            ASSERT_TRUE(ParticleRender_CreateBuffers());
        }
        // The start camera faces away from the altar: every system is drawn.
        GetParticleVars().ps_checkvisibility = 0;
        for (int frame = 0; frame < 15; ++frame) {
            app.clock += 1.0 / 15.0;
            app.RunFrame(true);
        }
        // The rubble's stones: six instances of the model, shown at the live
        // particles, able to dissolve.
        auto* rubbleBatch = static_cast<PS::CParticleBatch*>(systems.back()->GetSystem()->batches.At(0));
        ASSERT_NE(rubbleBatch, nullptr);
        auto* rubble = dynamic_cast<PS::CParticleRenderModel*>(static_cast<PS::CParticleRender*>(rubbleBatch->renderers.At(0)));
        ASSERT_NE(rubble, nullptr);
        ASSERT_EQ(rubble->GetLoadedCount(), 6);
        int shown = 0;
        for (int i = 0; i < 6; ++i)
            shown += rubble->GetCachedModel(i)->visible ? 1 : 0;
        EXPECT_GT(shown, 0);
        EXPECT_NE(rubble->GetCachedModel(0)->FindModelFX(MODELFX_DISOLVE, false), nullptr);
        // The level's own effects may have started systems of theirs meanwhile.
        const int running = ParticleSystem_ActiveCount();
        for (IParticleSystem* ps : systems) {
            EXPECT_GT(ps->GetSystem()->liveParticles, 0) << ps->GetSystem()->GetName() << " runs in the game frame";
            delete ps;
        }
        EXPECT_GT(PS::CParticleRenderLighting::LightPassesDrawn(), lightsBefore) << "the fire lights the floor";
        GetParticleVars().ps_checkvisibility = 1;
        EXPECT_EQ(ParticleSystem_ActiveCount(), running - 8) << "each system made here is gone";
        app.Shutdown();
        SetApp(nullptr);
    }
    ReleaseAllModels(true);
    ResetAppServices();
}

// The lantern at "DM_Lantern", a pane's shards and the HUD's ember, run by
// the game's frames. On OpenGL the camera is held on the lantern from the
// nave and the frames show, against the same view before the systems start,
// the lantern's flare round its projected place, each shard where it hangs
// and the ember at its place on the screen; carried behind the nave's wall,
// the lantern shows no flare. The recording device checks the particles only.
TEST(ParticlesInTheCrypt, LanternFlareGlassShardsAndHudEmberShowInTheGameFrame) {
    ResetAppState();
    TempUserHome home;
    struct Folder {
        fs::path game = fs::temp_directory_path() / ("duskmire-glass-" + std::to_string(::getpid()));
        fs::path old = fs::current_path();
        Folder() {
            fs::remove_all(game);
            CopySampleData(DUSKMIRE_SAMPLE_DATA, game);
            fs::current_path(game);
        }
        ~Folder() {
            fs::current_path(old);
            fs::remove_all(game);
        }
    } folder;
    InstallLandedServices();
    CallRecorder rec;
    {
        TestApp app;
        SetApp(&app);
        ASSERT_TRUE(app.Init());
        const bool onGL = GetDirect3DBackend().kind == RENDER_BACKEND_GL;
        // An app started after another in this process finds the device
        // objects its predecessor's shutdown released.
        if (GetMotorApp()->deviceObjectsDeleted)
            GetMotorApp()->CreateDeviceObjects(0);
        if (onGL)
            GetMotorApp()->GetDevice()->SetKeepPresentedFrame(true);
        app.LoadLevel("Levels/Crypt", false);
        CMundo* world = GetWorld3D();
        ASSERT_NE(world, nullptr);
        CWorldDummy* lantern = FindInNamedList(world->dummies, "DM_Lantern", true, false);
        ASSERT_NE(lantern, nullptr);
        const V3D light = lantern->GetMatrix().GetTranslation();
        // The camera 850 away across the nave, level with the lantern.
        const V3D eye(light.x + 600, light.y, light.z - 600);
        char line[256];
        std::snprintf(line, sizeof(line),
                      "Game.GetEntity('PlayerCam'):ForceCameraParams(%f, %f, %f, 0, -45, 0, 60, 1000, 0, 0)", eye.x,
                      eye.y, eye.z);
        ASSERT_EQ(luaL_dostring(GetLuaState(), line), 0) << lua_tostring(GetLuaState(), -1);
        if (!ParticleRender_HasBuffers()) {
            ASSERT_TRUE(ParticleRender_CreateBuffers());
        }
        GetParticleVars().ps_checkvisibility = 0;
        auto run = [&app](int frames) {
            for (int frame = 0; frame < frames; ++frame) {
                app.clock += 1.0 / 15.0;
                app.RunFrame(true);
            }
        };
        Settle(app, 3.0);
        Frame bare;
        ASSERT_TRUE(!onGL || bare.Take());

        std::vector<IParticleSystem*> systems;
        const char* const names[] = {"FX/Lantern/Lantern.ps.xml", "FX/Glass/Glass.ps.xml", "FX/HUD/Ember.ps.xml"};
        const M4D at = lantern->GetMatrix();
        for (int i = 0; i < 3; ++i) {
            IParticleSystem* ps = new IParticleSystem;
            ASSERT_TRUE(ps->ParseFromXML(names[i])) << names[i];
            if (!ps->GetInstance(0))
                ps->AddInstance();
            CParticleInstanceHandle* instance = ps->GetInstance(0);
            ASSERT_NE(instance, nullptr);
            instance->SetMatrix(i == 0 ? at : M4D());
            delete instance;
            ps->SetActive(true);
            systems.push_back(ps);
        }
        // Three shards of a pane hung between the camera and the lantern, off
        // to its left, facing the camera, built as the glass effect builds them.
        CParticleGlassEmitterHandle* pane = systems[1]->GetGlassEmitter(0, 0);
        ASSERT_NE(pane, nullptr);
        // A light gravity: the shards fall, and stay in view over the frames run.
        pane->SetGravity(V3D(0, -98, 0));
        const V3D across(0.7071f, 0, 0.7071f);
        std::vector<V3D> centres;
        std::vector<PS::CParticleGlass*> shards;
        for (int k = 0; k < 3; ++k) {
            CParticleGlassHandle* shard = pane->EmitParticle();
            ASSERT_NE(shard, nullptr);
            const V3D corner(light.x + 300 - 140 * across.x + 45 * float(k) * across.x, light.y - 30 + 30 * float(k),
                             light.z - 300 - 140 * across.z + 45 * float(k) * across.z);
            const float corners[4][2] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}};
            for (const auto& c : corners) {
                PS::CParticlePointList_Point p;
                p.Position = V3D(corner.x + c[0] * across.x, corner.y + c[1], corner.z + c[0] * across.z);
                p.u = c[0] / 30;
                p.v = c[1] / 30;
                shard->AddPoint(p);
            }
            shard->SetUpFromPoints();
            shard->SetVelocity(V3D(0, -5, 0));
            shard->SetLifeTime(10);
            centres.push_back(V3D(corner.x + 15 * across.x, corner.y + 15, corner.z + 15 * across.z));
            shards.push_back(shard->Get());
            delete shard;
        }
        delete pane;
        const float startY = shards[0]->Position.y;
        std::vector<V3D> starts;
        for (PS::CParticleGlass* g : shards)
            starts.push_back(g->Position);
        {
            PixelsHeld held;
            run(12);
        }
        run(3);
        // The shards fall under the pane's gravity: each is looked for where it is now.
        for (size_t k = 0; k < centres.size(); ++k)
            centres[k] = centres[k] + (shards[k]->Position - starts[k]);
        EXPECT_LT(shards[0]->Position.y, startY) << "the shards fall at their fixed steps";
        EXPECT_GT(shards[0]->Life, 0.5f);
        for (IParticleSystem* ps : systems)
            EXPECT_GT(ps->GetSystem()->liveParticles, 0) << ps->GetSystem()->GetName() << " runs in the game frame";
        Frame lit;
        if (onGL) {
            ASSERT_TRUE(lit.Take());
            ASSERT_EQ(lit.w, bare.w);
            const M4D& vp = ParticleRender_Camera().viewProjection;
            auto pixel = [&](V3D p) {
                TransformCoordProjective(&p, p, vp);
                return std::make_pair(int((p.x + 1) * 0.5f * float(lit.w)), int((1 - p.y) * 0.5f * float(lit.h)));
            };
            // The flare's light four ways round the lantern's projected place,
            // past the reach of the lantern's own glow: 4 when it shows.
            const auto flare = pixel(light);
            auto ring = [&](const Frame& after) {
                const int r = int(after.h) / 12;
                int sides = 0;
                for (const auto& d :
                     {std::make_pair(r, 0), std::make_pair(-r, 0), std::make_pair(0, r), std::make_pair(0, -r)})
                    sides += BrighterAround(bare, after, flare.first + d.first, flare.second + d.second, 3) > 40;
                return sides;
            };
            EXPECT_EQ(ring(lit), 4) << "the flare round the lantern at (" << flare.first << ", " << flare.second << ")";
            for (size_t k = 0; k < centres.size(); ++k) {
                const auto shard = pixel(centres[k]);
                EXPECT_GT(BrighterAround(bare, lit, shard.first, shard.second, 3), 40)
                    << "shard " << k << " at (" << shard.first << ", " << shard.second << ")";
            }
            // The ember's first particle stands at (0.8, -0.8) of the screen.
            const int ex = int(0.9f * float(lit.w)), ey = int(0.1f * float(lit.h));
            EXPECT_GT(BrighterAround(bare, lit, ex, ey, 4), 60) << "the ember at (" << ex << ", " << ey << ")";
            // The lantern carried on along the camera's line through it, past the
            // nave's north wall: the wall hides it and its flare goes.
            M4D behind = at;
            behind.SetTranslation(V3D(eye.x + 1.5f * (light.x - eye.x), light.y, eye.z + 1.5f * (light.z - eye.z)));
            CParticleInstanceHandle* instance = systems[0]->GetInstance(0);
            ASSERT_NE(instance, nullptr);
            instance->SetMatrix(behind);
            delete instance;
            // The flare reads the occlusion its last frame asked for: gone two frames on.
            run(4);
            Frame hidden;
            ASSERT_TRUE(hidden.Take());
            EXPECT_EQ(ring(hidden), 0) << "the flare behind the wall";
        }
        for (IParticleSystem* ps : systems)
            delete ps;
        GetParticleVars().ps_checkvisibility = 1;
        app.Shutdown();
        SetApp(nullptr);
    }
    ReleaseAllModels(true);
    ResetAppServices();
}

} // namespace
