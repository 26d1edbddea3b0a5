// The walking character's movement and floor over a physics level: a square
// floor of the level collision (500 x 500 at height 0) answering the world's
// queries as it does in the game. Settling, the step limits, jumps,
// landings, the floor queries, pushes, the speed limit, ghost time and the
// map resolution.
#include "PhysX/PhysicsLevelKit.h"

#include "Actions/ActCtrl.h"
#include "Actions/ActionTrack.h"
#include "Entities/Camera/CameraEntities.h"
#include "PhysX/DynamicElement.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "PhysX/WorldCollisionQueries.h"
#include "Sound/SndInterface.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "Global/Script/ScriptHooks.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

const float kMoveDt = 1.0f / 60.0f;
const unsigned kFloorMask = 1050;

class WalkOnFloor : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        saved = GetWorldQueryVars();
        savedWalk = WalkCharConfig();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        InstallWorldCollisionQueries();
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
        CookSquare("Lv/Map/Map3D_1.pxm", 500, 0);
        ASSERT_TRUE(GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Lv"));
        cls = Class("Hero", true);
    }
    void TearDown() override {
        delete world;
        SetWorld(nullptr);
        SetWorldLine3DTestHook(nullptr);
        SetWorldLine3DPhysicsTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        GetWorldQueryVars() = saved;
        WalkCharConfig() = savedWalk;
        WorldServices() = sWorldServices{};
        UnregisterActClasses();
        PhysicsLevel::TearDown();
    }
    // A class with an idle and, when asked, the fall's actions.
    cActClass* Class(const char* name, bool falls) {
        cActClass* c = RegisterActClass(name);
        c->DefAction = c->CreateAction("Relax");
        if (falls)
            for (const char* a : {"Fall", "FallInit", "FallEnd"})
                c->CreateAction(a);
        return c;
    }
    cWalkCharEntity* Walker(const char* name, float x, float y, float z, const char* cls = "Hero") {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
        w->SetActClass(cls);
        return w;
    }
    static float Y(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p.y;
    }
    // Where a standing character's root settles: the probe sphere's rest on the floor, raised.
    float Settled(const cWalkCharEntity* w, float sRadius) const {
        V3D contact;
        EXPECT_TRUE(WorldSphereTest(V3D(250, 300, 250), V3D(250, -300, 250), sRadius, &contact, kFloorMask));
        return contact.y + w->FloorDist - sRadius;
    }
    const char* Playing(cWalkCharEntity* w) { return w->GetActCtrl()->GetChannelActionName(0); }

    WorldQueryVars saved;
    sWalkCharConfig savedWalk;
    cWorld* world = nullptr;
    cActClass* cls = nullptr;
};

TEST_F(WalkOnFloor, AFallSettlesAtTheFloorDistanceAboveTheProbesRest) {
    struct Case {
        float floorDist, sRadius;
    } cases[] = {{128, 10}, {90, 20}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.floorDist) + " / " + std::to_string(k.sRadius));
        cls->SRadius = k.sRadius;
        cWalkCharEntity* w = Walker(k.floorDist == 128 ? "A" : "B", 250, 400, 250);
        w->FloorDist = k.floorDist;
        bool fell = false;
        for (int i = 0; i < 180; ++i) {
            w->MoveStep(kMoveDt);
            fell = fell || w->IsFalling();
        }
        EXPECT_TRUE(fell);
        EXPECT_FALSE(w->IsFalling());
        EXPECT_NEAR(Y(w), Settled(w, k.sRadius), 1.5f);
        EXPECT_STREQ(Playing(w), "FallEnd");
        // and it stays there
        const float y = Y(w);
        for (int i = 0; i < 30; ++i)
            w->MoveStep(kMoveDt);
        EXPECT_EQ(Y(w), y);
        w->Delete();
    }
}

TEST_F(WalkOnFloor, AStepDownIsEasedAndStandingStillSkipsTheProbe) {
    cWalkCharEntity* w = Walker("K", 250, 400, 250);
    for (int i = 0; i < 180; ++i)
        w->MoveStep(kMoveDt);
    const float y = Y(w);
    // Standing still: a raised character stays, the floor is not asked.
    w->LastMoveSq = 0.0f;
    w->MoveTo(V3D(250, y + 20, 250));
    w->UpdateGravity(0.02f);
    EXPECT_EQ(Y(w), y + 20);
    // A forced probe finds the floor 20 below: at most dt x CharMaxUpSpeed (10) a step.
    w->TestInFloorTimer = 1.0f;
    w->UpdateGravity(0.02f);
    EXPECT_NEAR(Y(w), y + 10, 0.01f);
    EXPECT_FALSE(w->IsFalling());
    // With a fast limit the bound is 0.8 x the probe (24 of the 30 below the feet);
    // without one the whole step is taken.
    WalkCharConfig().CharMaxUpSpeed = 100000.0f;
    w->cWithLifeEntity::SetVelocity(V3D()); // the last step's descent would deepen the probe
    w->MoveTo(V3D(250, y + 28, 250));
    w->UpdateGravity(0.02f);
    EXPECT_NEAR(Y(w), y + 4, 0.01f);
    WalkCharConfig().CharMaxUpSpeed = 0.0f;
    w->MoveTo(V3D(250, y + 28, 250));
    w->UpdateGravity(0.02f);
    EXPECT_NEAR(Y(w), y, 0.01f);
}

TEST_F(WalkOnFloor, AJumpRisesForItsTimeWithoutTestingTheFloor) {
    cWalkCharEntity* w = Walker("K", 250, 400, 250);
    for (int i = 0; i < 180; ++i)
        w->MoveStep(kMoveDt);
    w->FallVel = V3D(0, 1000, 0);
    w->SetVelocity(V3D(0, 1000, 0));
    ASSERT_TRUE(w->IsFalling());
    float t = 0.0f, top = Y(w);
    while (w->GetVelocity().y > 0.0f && t < 2.0f) {
        w->UpdateGravity(0.001f);
        t += 0.001f;
        EXPECT_TRUE(w->IsFalling());
        top = Y(w);
    }
    EXPECT_NEAR(t, 1000.0f / 2940.0f, 0.002f);
    EXPECT_GT(top, 150.0f);
    // A paused clock moves nothing and divides by nothing.
    const V3D before = w->GetVelocity();
    w->UpdateGravity(0.0f);
    EXPECT_EQ(w->GetVelocity(), before);
}

TEST_F(WalkOnFloor, LandingFromAHighFallPlaysItsEnd) {
    struct Case {
        const char* cls;
        bool highEnd, fallEnd;
        const char* plays;
    } cases[] = {{"H0", true, true, "FallHighEnd"}, {"H1", false, true, "FallEnd"}, {"H2", false, false, "Relax"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cls);
        cActClass* c = Class(k.cls, false);
        for (const char* a : {"Fall", "FallHigh"})
            c->CreateAction(a);
        if (k.highEnd)
            c->CreateAction("FallHighEnd");
        if (k.fallEnd)
            c->CreateAction("FallEnd");
        cWalkCharEntity* w = Walker(k.cls, 250, 400, 250, k.cls);
        w->SetFalling(true, true);
        ASSERT_TRUE(w->GetActCtrl()->SetDefLoop("FallHigh"));
        w->SetFalling(false, true);
        EXPECT_STREQ(Playing(w), k.plays);
        EXPECT_STREQ(w->GetActCtrl()->GetDefLoopName(), "Relax");
    }
}

TEST_F(WalkOnFloor, FloorQueriesAndTheVoid) {
    cWalkCharEntity* w = Walker("K", 250, 400, 250);
    bool floor = true, water = true;
    cEntity* object = w;
    // Inside the floor: blocked, both answers false.
    EXPECT_FALSE(w->TestCharPos(V3D(250, 5, 250), &floor, &water, true, &object));
    EXPECT_FALSE(floor);
    EXPECT_FALSE(water);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(w->TestCharPos(V3D(250, 100, 250), &floor, &water, true, &object));
    EXPECT_TRUE(floor);
    EXPECT_TRUE(w->TestCharPos(V3D(-400, 100, -400), &floor, &water, true, &object));
    EXPECT_FALSE(floor);
    V3D on;
    ASSERT_TRUE(w->GetOnFloorPos(250, 50, 250, 100, &on));
    EXPECT_NEAR(on.y, 128.0f, 0.5f);
    EXPECT_FALSE(w->GetOnFloorPos(250, 500, 250, 100, &on)); // 100 + 128 does not reach
    // Dropped onto the floor, or told of the void.
    ASSERT_TRUE(w->DropToFloor(false, 10000));
    EXPECT_NEAR(Y(w), 128.0f, 0.5f);
    EXPECT_EQ(w->GetVelocity(), V3D());
    w->PlaceAt(V3D(-400, 300, -400));
    EXPECT_EQ(w->PrevPos, V3D(-400, 300, -400));
    EXPECT_FALSE(w->DropToFloor(false, 10000));
    EXPECT_EQ(CountLogged("B R U T A L    E R R O R : K was created in an invalid position."), 1);
    EXPECT_FALSE(w->DropToFloor(false, 0.0f)); // no depth, no floor
}

// The script methods over the same queries: numbers that are not finite are
// refused with a log line and change nothing.
TEST_F(WalkOnFloor, FloorScriptMethodsRefuseNumbersThatAreNotFinite) {
    cWalkCharEntity* w = Walker("K", 250, 300, 250);
    auto call = [&](const char* method, std::vector<float> values) {
        sArgCollection args{};
        cScriptArgsWriter writer(&args);
        for (float v : values)
            writer.WriteFloat(v);
        return w->CallFunction(method, &args, nullptr);
    };
    const float inf = INFINITY, nan = NAN;
    struct Case {
        const char* method;
        std::vector<float> values;
    } cases[] = {{"TeleportTo", {inf, 0, 0}},
                 {"GetOnFloorPos", {250, nan, 250, 100}},
                 {"TestCharPos", {250, 100, -inf}},
                 {"SetOnFloor", {0, nan}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method);
        EXPECT_EQ(call(k.method, k.values), 0);
        EXPECT_EQ(CountLogged(std::string("WARNING : 'K' ") + k.method + ": bad number argument"), 1);
        EXPECT_EQ(Y(w), 300.0f);
    }
    // A depth of 0 finds no floor; a real one drops the character onto it.
    call("SetOnFloor", {0, 0});
    EXPECT_EQ(Y(w), 300.0f);
    call("SetOnFloor", {0, 1000});
    EXPECT_NEAR(Y(w), 128.0f, 0.5f);
    call("TeleportTo", {100, 400, 100});
    EXPECT_EQ(w->PrevPos, V3D(100, 400, 100));
    EXPECT_EQ(Y(w), 400.0f);
}

TEST_F(WalkOnFloor, PushesAreTakenOnceAndOnlyWhereAllowed) {
    cWalkCharEntity* player = Walker("P", 100, 300, 100);
    player->SetPlayerIndex(0);
    cWalkCharEntity* npc = Walker("N", 200, 300, 100);
    EXPECT_FALSE(player->RequestPush(V3D(100, 0, 0)));
    EXPECT_TRUE(npc->RequestPush(V3D(100, 0, 0)));
    EXPECT_FALSE(npc->RequestPush(V3D(100, 0, 0))); // one a step
    npc->ApplyPush(0.5f);
    V3D p;
    npc->GetPosition(&p);
    EXPECT_EQ(p, V3D(250, 300, 100));
    npc->ApplyPush(0.5f); // applied once
    npc->GetPosition(&p);
    EXPECT_EQ(p.x, 250.0f);
    npc->bPushed = 0;
    cls->FindAction("Relax")->CanBePushed = 0;
    EXPECT_FALSE(npc->RequestPush(V3D(100, 0, 0)));
}

TEST_F(WalkOnFloor, TheSpeedLimitClampsUnlessTheActionSkipsIt) {
    cActionMove* relax = cls->FindAction("Relax");
    relax->IgnoreFloor = 1;
    relax->IgnoreCollision = 1;
    cWalkCharEntity* w = Walker("K", 100, 300, 100);
    ASSERT_TRUE(w->RequestPush(V3D(15000, 0, 0)));
    w->MoveStep(0.01f);
    V3D p;
    w->GetPosition(&p);
    EXPECT_NEAR(p.x, 100 + 140, 0.01f);
    EXPECT_NEAR(w->GetVelocity().x, 14000, 0.5f);
    EXPECT_EQ(CountLogged("Character K, was trying to run at 535.71"), 1);
    EXPECT_EQ(CountLogged("(Fixed)"), 1);
    // "SkipFixSpeed" on the running action's frame leaves the movement.
    cActionTrack* skip = relax->GetTracks().AddTrack("SkipFixSpeed");
    skip->Resize(1);
    skip->SetKey(0, 0);
    skip->SetKey(1, 1000);
    skip->GetItem(0)->Info = "1";
    ASSERT_TRUE(w->RequestPush(V3D(15000, 0, 0)));
    w->MoveStep(0.01f);
    w->GetPosition(&p);
    EXPECT_NEAR(p.x, 240 + 150, 0.01f);
    EXPECT_EQ(CountLogged("(Ignored)"), 1);
    // A paused clock gives no velocity at all.
    const V3D v = w->GetVelocity();
    w->MoveStep(0.0f);
    EXPECT_EQ(w->GetVelocity(), v);
}

TEST_F(WalkOnFloor, ExtrapolationLeadsTheViewOfACharacterWithoutAFollowCamera) {
    cWalkCharEntity* w = Walker("K", 250, 128, 250);
    RegisterCameraEntities();
    cEntity* cam = world->CreateEntity("FC", 0, 0, 0, EntityType::FCam);
    ASSERT_NE(cam, nullptr);
    const int saved = ObjEntityConfig().ActiveExtrapolation;
    ObjEntityConfig().ActiveExtrapolation = 1;
    w->SetJustViewAng(V3D(0, 1, 0));
    w->ViewAngVel = V3D(0, 2, 0);
    w->UpdateTimers(kMoveDt);
    const float period = w->GetSlotController().GetCurrentPeriod();
    EXPECT_NEAR(w->ViewAngEnd.y, 1 + 2 * period, 1e-5f);
    w->SetFollowCamera(cam); // a player's camera: no lead
    const float start = w->GetViewAng().y;
    w->UpdateTimers(kMoveDt);
    EXPECT_EQ(w->ViewAngEnd.y, start);
    w->SetFollowCamera(nullptr);
    ObjEntityConfig().ActiveExtrapolation = saved;
}

// The AI steers by the wanted angles: they follow the view the control turns
// (plus the displacement turn) at once, while the body may lag behind.
TEST_F(WalkOnFloor, WantedAnglesFollowTheTurnTheControlAsksFor) {
    cWalkCharEntity* w = Walker("K", 250, 128, 250);
    w->SetViewAng(V3D(0.1f, 0.5f, 0));
    EXPECT_EQ(w->AIWantedAngles, V3D(0.1f, 0.5f, 0));
    w->DisplAng = 0.25f;
    w->GetControl().HRot = -1.5f;
    w->MoveStep(kMoveDt);
    const V3D view = w->GetViewAng();
    EXPECT_NEAR(view.y, 0.5f - 2 * 1.5f * kMoveDt, 1e-5f);
    EXPECT_NEAR(w->AIWantedAngles.y, view.y + 0.25f, 1e-5f);
    EXPECT_EQ(w->AIWantedAngles.x, view.x);
}

TEST_F(WalkOnFloor, GhostTimeLastsWhileInsideAnother) {
    cWalkCharEntity* w = Walker("K", 250, 128, 250);
    cWalkCharEntity* other = Walker("O", 260, 128, 250);
    w->SetGhostTime(0.1f);
    EXPECT_TRUE(w->IgnoresCollision());
    w->UpdateGhostTime(0.2f);
    EXPECT_FLOAT_EQ(w->GetGhostTime(), 0.25f);
    other->MoveTo(V3D(450, 128, 450));
    w->UpdateGhostTime(0.3f);
    EXPECT_EQ(w->GetGhostTime(), 0.0f);
    EXPECT_FALSE(w->IgnoresCollision());
}

TEST_F(WalkOnFloor, TheFloorStopsAMoveThroughItUnlessTheClassIsHuge) {
    // Pushed straight down through the floor in one step, gravity off.
    cls->FindAction("Relax")->IgnoreFloor = 1;
    cWalkCharEntity* w = Walker("K", 250, 100, 250);
    ASSERT_TRUE(w->RequestPush(V3D(0, -12000, 0)));
    w->MoveStep(0.01f);
    EXPECT_GT(Y(w), 50.0f);
    cActClass* huge = Class("Huge", false);
    huge->HugeChar = 1;
    huge->FindAction("Relax")->IgnoreFloor = 1;
    cWalkCharEntity* h = Walker("H", 100, 100, 100, "Huge");
    ASSERT_TRUE(h->RequestPush(V3D(0, -12000, 0)));
    h->MoveStep(0.01f);
    EXPECT_NEAR(Y(h), -20.0f, 0.01f);
}

// A falling character under another is pushed straight down, clear of it,
// into the floor: the move is refused and the step ends where it began.
TEST_F(WalkOnFloor, AMovePushedIntoTheFloorReturnsToItsStart) {
    cls->FindAction("Relax")->IgnoreFloor = 1;
    cWalkCharEntity* w = Walker("K", 250, 70, 250);
    cWalkCharEntity* above = Walker("O", 250, 130, 250);
    w->SetFalling(true, false);
    ASSERT_TRUE(w->IsFalling());
    ASSERT_TRUE(w->RequestPush(V3D(100, 0, 0)));
    w->MoveStep(0.01f);
    V3D p;
    w->GetPosition(&p);
    EXPECT_EQ(p, V3D(250, 70, 250));
    EXPECT_EQ(w->GetVelocity(), V3D());
    EXPECT_EQ(w->CollideEntity.Get(), above);
}

// The first entry of the sound list in loop mode 1 follows the stick speed at
// most one blend time per unit, its pitch and volume between their bounds;
// without a follow camera the volume takes the NPC multiplier. In flight the
// blend is the speed over FlySpeed. A paused step changes nothing.
TEST_F(WalkOnFloor, TheLoopSoundBlendsPitchAndVolumeBetweenItsBounds) {
    WalkCharConfig().SndLoopCharNPCMul = 0.5f;
    cls->FlySpeed = 400.0f;
    cWalkCharEntity* w = Walker("K", 250, 128, 250);
    cEntity* cam = world->CreateEntity("Eye", 0, 0, 0, EntityType::Obj);
    cSndInterface& list = w->GetSoundList();
    double v = 0;
    const char* key = "walkloop";
    ASSERT_TRUE(list.AccessString("sdd00_name", &key, true));
    cSndInterface::Item* item = list.SoundTableAt(0);
    ASSERT_NE(item, nullptr);
    int mode = 1;
    ASSERT_TRUE(list.AccessInt("sdd00_int0", &mode, true));
    const std::pair<const char*, double> fields[] = {{"sdd00_time0", 0.5}, {"sdd00_pitch0", -2}, {"sdd00_pitch1", 4},
                                                     {"sdd00_vol0", 0.2}, {"sdd00_vol1", 1.0}};
    for (const auto& f : fields) {
        v = f.second;
        ASSERT_TRUE(list.AccessFloat(f.first, &v, true)) << f.first;
    }
    struct Case {
        const char* what;
        float stick, dt;
        bool camera;
        float blend, pitch, vol;
    } cases[] = {
        {"half way by the blend time", 1.0f, 0.25f, false, 0.5f, 1.0f, 0.3f},
        {"paused", 1.0f, 0.0f, false, 0.5f, 1.0f, 0.3f},
        {"capped at the stick speed", 1.0f, 1.0f, false, 1.0f, 4.0f, 0.5f},
        {"the player's own at full volume", 1.0f, 0.0f, true, 1.0f, 4.0f, 1.0f},
        {"back down", 0.0f, 0.1f, true, 0.8f, 2.8f, 0.84f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        w->StickSpeed = k.stick;
        w->SetFollowCamera(k.camera ? cam : nullptr);
        w->UpdateLoopSound(k.dt);
        EXPECT_NEAR(item->times[1], k.blend, 1e-5f);
        EXPECT_NEAR(item->pitch, k.pitch, 1e-4f);
        EXPECT_NEAR(item->vol, k.vol, 1e-5f);
    }
    // In flight: the speed over FlySpeed, clamped, without the multiplier.
    w->SetFollowCamera(nullptr);
    const std::pair<float, float> flights[] = {{100.0f, 0.25f}, {800.0f, 1.0f}};
    for (const auto& f : flights) {
        w->SetVelocity(V3D(f.first, 0, 0));
        w->UpdateMoveSound(kMoveDt);
        EXPECT_NEAR(item->times[1], f.second, 1e-5f) << f.first;
        EXPECT_NEAR(item->vol, 0.2f + 0.8f * f.second, 1e-5f) << f.first;
    }
    // Another loop mode: left alone.
    mode = 0;
    ASSERT_TRUE(list.AccessInt("sdd00_int0", &mode, true));
    w->StickSpeed = 0.0f;
    w->UpdateLoopSound(1.0f);
    EXPECT_NEAR(item->times[1], 1.0f, 1e-5f);
}

// A character on a kinematic slab rides it up and down at the slab's own top:
// the slab's actor reaches each new pose only in the next simulation, and
// the floor following makes up that lag instead of leaving the rider behind.
TEST_F(WalkOnFloor, ARiderKeepsToTheTopOfAKinematicSlabThatRisesAndSinks) {
    RegisterDynamicElementClass();
    auto* slab = static_cast<cPxDynamicElement*>(world->CreateEntity("Slab", 100, 100, 100, EntityType::PxDynamicElement));
    ASSERT_NE(slab, nullptr);
    const float p[] = {0, 0, 0, 200, 0, 0, 200, 0, 200, 0, 0, 200};
    const NxU32 t[] = {0, 2, 1, 0, 3, 2};
    NxTriangleMeshDesc desc;
    desc.numVertices = 4, desc.numTriangles = 2;
    desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
    desc.points = p, desc.triangles = t;
    ASSERT_TRUE(slab->CreateMeshShapeFromDesc(desc, "Slab"));
    // standing on it from the start (a fall's end is told by the full update, not the movement step)
    cWalkCharEntity* w = Walker("Rider", 200, 100.0f + 128.0f, 200);
    cPhysicsScene* scene = world->GetPhysicsScene();
    auto step = [&](float rise) {
        V3D at;
        slab->GetPosition(&at);
        slab->MoveTo(at + V3D(0, rise, 0));
        w->MoveStep(kMoveDt);
        scene->Simulate(kMoveDt);
        scene->FetchSimulation();
    };
    for (int i = 0; i < 120; ++i)
        step(0.0f);
    // The root stands FloorDist above the probe sphere's rest on the slab.
    const float onTop = 100.0f + w->FloorDist;
    ASSERT_FALSE(w->IsFalling());
    ASSERT_NEAR(Y(w), onTop, 1.5f);
    EXPECT_EQ(w->PlatformLink.Platform.Get(), slab);
    const float offset = Y(w) - 100.0f;
    for (int i = 0; i < 40; ++i)
        step(3.0f);
    EXPECT_EQ(w->PlatformLink.Platform.Get(), slab);
    EXPECT_NEAR(w->GetActCtrl()->GetPlatformDisp().y, 3.0f, 0.01f);
    EXPECT_NEAR(Y(w) - Y(slab), offset, 0.5f);
    for (int i = 0; i < 60; ++i)
        step(-3.0f);
    EXPECT_FALSE(w->IsFalling());
    EXPECT_NEAR(Y(w) - Y(slab), offset, 0.5f);
    // Once the slab stops, its actor catches up and nothing is made up any more.
    for (int i = 0; i < 5; ++i)
        step(0.0f);
    EXPECT_EQ(w->GetActCtrl()->GetPlatformDisp(), V3D());
    EXPECT_NEAR(Y(w) - Y(slab), offset, 0.5f);
}

// The class model is posed for an action's hit check with the action's
// absolute-root-motion flag, and for the displacement measure always with it.
TEST_F(WalkOnFloor, TheClassModelIsPosedWithTheActionsRootMotionFlag) {
    MakeFolders("Models/Test/Posed.M3D");
    ASSERT_TRUE(m3dw::WriteFile(m3dw::SampleModel(), m3dw::Options(), "Models/Test/Posed.M3D"));
    ASSERT_TRUE(m3dw::WriteFile(m3dw::SampleAnimation(0, 50), m3dw::Options(), "Models/Test/Swing.M3D"));
    cActClass* c = RegisterActClass("Posed");
    ASSERT_TRUE(c->SetModelFilePath("Models/Test/Posed.M3D"));
    cActionMove* swing = c->CreateAction("Swing");
    ASSERT_TRUE(swing->SetAnimFile("Models/Test/Swing.M3D"));
    CModelo* model = c->GetModel().GetModel();
    ASSERT_NE(model, nullptr);
    // the instance keeps the flag of its last advance
    const CAnimPlayer& player = model->animations[swing->animation]->player;
    for (int absolute : {1, 0}) {
        swing->AnimAbsMove = uint8_t(absolute);
        swing->AddHitCheck(0.4f, 1, 2, 3, 4, 5);
        EXPECT_EQ(player.verticalMotion, absolute);
    }
    swing->GetDisplacementAt(0.4f);
    EXPECT_EQ(player.verticalMotion, 1);
    // the loaded scenes go with the class
    UnregisterActClasses();
    ReleaseAllModels(true);
}

} // namespace
