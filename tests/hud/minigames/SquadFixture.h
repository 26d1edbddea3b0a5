// A world for the squad displays: walking characters of one class with two
// weapon slots and four weapon types, player 0 in the "Walk" action set, a
// camera at the origin looking down +z and the displays' draws recorded.
#pragma once

#include "../HudFixture.h"

#include "AI/Generic/AreaManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/Screen2D.h"
#include "Entities/Camera/CameraEntities.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Language/Language.h"
#include "Input/IDevice/InputActions.h"
#include "Net/NetStatus.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WeaponType/WeaponType.h"
#include "hud/minigames/SquadDisplays.h"

#include <string>
#include <vector>

namespace squad_test {

// A static inside an inline function is one object for the whole program, so all sources that
// include this header share a single log.
inline std::vector<sSquadDraw>& Draws() {
    static std::vector<sSquadDraw> draws;
    return draws;
}
inline void Record(const sSquadDraw& d) {
    Draws().push_back(d);
}

// Tests read the log through Of() after rendering. SetUp registers the "Squad" class that Walker
// names, so characters can only be made once it has run.
struct SquadFixture : HudFixture {
    cWorld* world = nullptr;
    cActClass* cls = nullptr;

    void SetUp() override {
        HudFixture::SetUp();
        InstallAreaManagerWorldServices();
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        RegisterCameraEntities();
        cls = RegisterActClass("Squad");
        cls->DefAction = cls->CreateAction("Relax");
        cls->WeaponSlots = 2;
        ASSERT_TRUE(world->SetWeaponTypeCount(4));
        ASSERT_TRUE(SetCurrentActionSet(3));
        // The log is emptied before the trace goes in, so a test never starts with draws left by
        // an earlier one.
        Draws().clear();
        SetSquadDrawTrace(&Record);
        GetRenderVars().CameraAspectRatio = RenderVars().CameraAspectRatio; // others leave theirs
        SetVirtualScreenSize(640, 480);
        M4D view, projection;
        MatrixIdentity(&view);
        // The field of view is 90 degrees at aspect 1: a point whose x equals its z, such as (300,
        // 0, 300), falls on the view's edge.
        MatrixPerspectiveFov(&projection, 1.5707964f, 1.0f, 1.0f, 10000.0f);
        SetCameraMatrices(view, projection);
    }
    void TearDown() override {
        SetSquadDrawTrace(nullptr);
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
        GetSquadDisplayVars() = SquadDisplayVars();
        SetCurrentActionSet(0);
        SetNetStatusText("");
        HudFixture::TearDown();
    }
    cWalkCharEntity* Walker(const char* name, float x = 0, float y = 0, float z = 0, int team = 1) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
        w->SetActClass("Squad");
        w->GetArrowIndicator().TgType = team;
        return w;
    }
    // The index on the character and the slot in the world are set as a pair. A test that changes
    // players undoes both, with index -1 and a null slot.
    cWalkCharEntity* Player(const char* name) {
        cWalkCharEntity* w = Walker(name);
        w->SetPlayerIndex(0);
        world->SetPlayerSlot(0, w);
        return w;
    }
    // Weapon type index with its name, icon and clip size.
    cWeaponType* Weapon(int index, const char* name, int clip) {
        // AmmoLoad is the clip size of the type; the rounds actually loaded belong to the slot and
        // come from Arm. SetUp makes four types, so index runs from 0 to 3.
        cWeaponType* t = world->GetWeaponType(index);
        t->Name = name;
        t->AmmoLoad = clip;
        return t;
    }
    void Arm(cWalkCharEntity* w, int slot, int type, int loaded, int reserve) {
        cWeaponSlot* s = w->GetWeaponCtrl()->GetSlot(slot);
        ASSERT_NE(s, nullptr);
        // The type is set first, so the counts given by the caller are the last values written.
        ASSERT_TRUE(s->SetType(type));
        s->AmmoLoaded = loaded;
        s->SetAmmoSupply(reserve);
    }
    // The view's camera with pitch, yaw and field of view.
    CModelCamera* Camera(float pitch, float yaw, float fov) {
        cEntity* e = world->CreateEntity("SquadCam", 0, 0, 0, EntityType::Cam);
        // EXPECT rather than ASSERT, because gtest's fatal checks need a function returning void.
        EXPECT_EQ(world->SetCamera(0, "SquadCam"), 0);
        CModelCamera* c = static_cast<cCamControl*>(e)->GetCamera();
        c->angles = V3D(pitch, yaw, 0);
        c->fov = fov;
        return c;
    }
    void Language(const char* table) {
        // The table is copied because cFileMem gets a non-const pointer, which a literal cannot
        // give. Each entry is key, tab, text, newline.
        std::string text = table;
        cFileMem file(&text[0], int(text.size()), 0);
        ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
        ASSERT_TRUE(LoadLanguageFile("SquadTest", &file));
    }
    // The layer clock and step the next render reads.
    void Clock(float time, float step) {
        layer->time = time;
        layer->step = step;
    }
    // Returns copies in drawing order, so a result outlives the next Draws().clear().
    std::vector<sSquadDraw> Of(const char* what) const {
        std::vector<sSquadDraw> out;
        for (const sSquadDraw& d : Draws())
            if (d.what == what)
                out.push_back(d);
        return out;
    }
};

} // namespace squad_test
