// Object entities over memory models: a lamp with two lights and a chest with a lid node.
#pragma once

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/ObjEntity.h"
#include "World/WorldTestUtil.h"

#include <string>

// Registers two models in memory before each test and clears them again before the world is torn
// down. MakeObj creates an entity at a position and loads a model only when one is named, so a
// null model gives an entity on which LoadModel was not called. Step advances the world's timer
// before the entity's own Update.
class ObjPartsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        M4D lid;
        lid.SetTranslation(V3D(0, 25, 30));
        RegisterMemoryModel("Models/Lamp2.m3d", {{"DC_Root", M4D()}, {"Light00", M4D()}, {"Light01", M4D()}});
        sRegisteredModelExtras extras;
        for (int i = 0; i < 2; ++i) {
            sModelLight light;
            light.node = "Light0" + std::to_string(i);
            // Light00 gets range 100 and Light01 gets 200, which tells the two apart.
            light.range = 100.0f * float(i + 1);
            light.intensity = 0.8f;
            extras.lights.push_back(light);
        }
        RegisterMemoryModelExtras("Models/Lamp2.m3d", extras);
        RegisterMemoryModel("Models/Box.m3d", {{"DC_Root", M4D()}, {"Lid", lid}});
    }
    void TearDown() override {
        ClearMemoryModels();
        WorldTest::TearDown();
    }
    void Step(cObjEntity* o, float dt) {
        world->GetTimer().Update(dt);
        o->Update();
    }
    cObjEntity* MakeObj(const char* name, const char* model, const V3D& at = V3D()) {
        cObjEntity* o = static_cast<cObjEntity*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::Obj));
        if (model)
            o->LoadModel(model, 1, 1, 1, 1, 0);
        return o;
    }
};
