// The two elite vampires in the enemy arena: their action classes and
// behaviours, a model with the second vampire's hand nodes, a camera at
// (0, 300, -3000) looking along +z over the arena, and the "EliteVampA",
// "EliteVampB" and "Kestrel" script modules, whose hooks write their calls
// into `calls`. The arena centre is moved to the origin, where the player
// stands.
#pragma once

#include "AI/Specific/AIEliteVampA.h"
#include "AI/Specific/AIEliteVampB.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/Screen2D.h"
#include "Global/Math/Matrix.h"
#include "VampireArena.h"
#include "World/BezierModifier.h"

class EliteVampArena : public VampireArena {
protected:
    void SetUp() override {
        VampireArena::SetUp();
        Lua("local function record(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do parts[#parts + 1] = tostring(v) end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "EliteVampA = {}\nEliteVampB = {}\nKestrel = {}\n"
            "for _, n in ipairs({'LaunchWave1Morematic', 'LaunchWave2Morematic'}) do\n"
            "  EliteVampA[n] = record('EliteVampA', n) end\n"
            "for _, n in ipairs({'PutBoomerangInHand', 'DeleteBoomerangsInHand', 'UpdateAliveLycans',\n"
            "                    'TeleportToLycanPos', 'MakeLycanVulnerable', 'SetupOurMomentCam',\n"
            "                    'CloseIronMaiden', 'RestoreFreeCam'}) do\n"
            "  EliteVampB[n] = record('EliteVampB', n) end\n"
            "Kestrel.IgnoreUsrControl = record('Kestrel', 'IgnoreUsrControl')\n");
        Class("EliteVampB", {"Attack", "Attack0", "Attack1", "Attack2", "AttackBoomInit", "AttackBoom",
                             "AttackBoomEnd", "BlockBreaker", "BlockAttack", "Disappear", "Appear", "Appear2",
                             "HitHardFront", "HitCrazy", "WhipEvbCatchedInit", "FirstLeech", "LeechDisappear",
                             "LeechHit", "FinalHit", "IronMaidenDisappear", "IronMaidenAppear", "OpenIronMaiden"});
        Class("EliteVampA", {"Attack", "Attack0", "Attack1", "Attack2", "AttackAir", "AttackBat", "AttackDash",
                             "AttackBoomInit", "AttackBoom", "AttackBoomEnd", "AttackJumpBoomInit", "AttackJumpBoom",
                             "AttackJumpBoomEnd", "BlockBreaker", "BlockAttack", "Block", "BlockEnd", "HitCrazy",
                             "HitBoom", "HitSoftThrow", "WhipEvaCatchedInit"});
        RegisterActClass("EliteVampB")->Life = 1000;
        RegisterActClass("EliteVampA")->Life = 1000;
        cActClass* k = RegisterActClass("Kestrel");
        k->CreateAction("WhipHitHardFw")->AnmTotalTime = 10.0f;
        for (const char* b : {"EliteVampA", "EliteVampB"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        M4D left, right;
        left.SetTranslation(V3D(-30, 150, 0));
        right.SetTranslation(V3D(30, 150, 0));
        RegisterMemoryModel("Models/EliteVampB.m3d", {{"Root", M4D()},
                                                        {"Bip EliteVampireB L Hand", left},
                                                        {"Bip EliteVampireB R Hand", right}});
        Camera(V3D(0, 300, -3000), 0.0f);
        Place(player, 0, 0);
    }
    void TearDown() override {
        DestroyBezierModifierManager();
        ClearMemoryModels();
        VampireArena::TearDown();
    }
    // The camera at `at`, turned by yaw (0 looks along +z), 90 degrees high, 4:3.
    static void Camera(const V3D& at, float yaw) {
        SetVirtualScreenSize(640, 480);
        M4D camera, view, projection;
        MatrixRotationY(&camera, yaw);
        camera.SetTranslation(at);
        MatrixInverseAffine(&view, camera);
        MatrixPerspectiveFov(&projection, 1.5707964f, 640.0f / 480.0f, 1.0f, 100000.0f);
        SetCameraMatrices(view, projection);
    }
    cAIEliteVampB* VampB(float x, float z) {
        cAIEliteVampB* v = Enemy<cAIEliteVampB>("EVB", "EliteVampB", x, z);
        Place(v->GetEntity(), x, z);
        v->GetWalkChar()->SetLife(1000);
        v->GetWalkChar()->LoadModel("Models/EliteVampB.m3d", 1, 1, 1, 1, 0);
        v->arenaCentre = V3D(0, 0, 0);
        v->teleportStamp = -100.0f;
        v->catchStamp = -100.0f;
        return v;
    }
    cAIEliteVampA* VampA(float x, float z) {
        cAIEliteVampA* v = Enemy<cAIEliteVampA>("EVA", "EliteVampA", x, z);
        Place(v->GetEntity(), x, z);
        v->GetWalkChar()->SetLife(1000);
        return v;
    }
    // The stamp as if set `age` seconds ago.
    static void StampAged(const char* name, float age) {
        cTimer* t = GetWorldTimer();
        const float now = t->GetTime();
        t->SetTime(now - age);
        cAIStatisticsManager::GetInstance()->SetTimeStamp(name);
        t->SetTime(now);
    }
    // On the floor the line tests meet (a walker's position is its floor distance above it).
    static void Place(cEntity* e, float x, float z) {
        auto* w = dynamic_cast<cWalkCharEntity*>(e);
        e->SetPosition(V3D(x, w ? w->GetFloorDist() : 0.0f, z));
    }
    // Plays the action whether or not it already runs.
    static void Force(cWalkCharEntity* w, const char* action) {
        w->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        w->GetActCtrl()->PlayAction(action, true, 0.0f);
    }
    // The largest x (in steps of 10) at which a point of the line z = 0 at height y projects on screen.
    static float ScreenEdgeX(float y) {
        float x = 0.0f;
        ScreenPoint screen;
        float depth = 0.0f;
        while (x < 100000.0f && ProjectToScreen(V3D(x + 10.0f, y, 0.0f), &screen, &depth, true))
            x += 10.0f;
        return x;
    }
};
