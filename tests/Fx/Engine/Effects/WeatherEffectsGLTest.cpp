// The rain as the player sees it, drawn on OpenGL (EGL surfaceless): drops
// around a cloud entity fall across a dark view and light pixels over the
// floor, none where a roof covers the floor. Skipped where no OpenGL context
// starts.
#include "../../../PhysX/MapCollisionQueryKit.h"
#include "EffectsGLFixture.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Mundo.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/ObjEntity.h"
#include "Fx/Engine/Effects/EffectRain.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "World/World.h"

#include <cstdlib>
#include <memory>
#include <vector>

using namespace Effects;

namespace {

struct RainGL : EffectsGLTest {
    cWorld* world = nullptr;
    std::vector<std::unique_ptr<sCollisionMesh>> meshes; // outlive the grid's nodes
    CSuelo floor;

    bool Start() {
        if (!StartEffects())
            return false;
        // Looking along +z; the world scaled by 1/2000 onto the view.
        projection.m[0] = projection.m[5] = 1.0f / 2000;
        projection.m[10] = 1e-4f;
        projection.SetTranslation(V3D(0, 0, 0.5f));
        world = new cWorld;
        SetWorld(world);
        CreateWorld3D();
        floor.grid.Setup(V3D(-2000, -2500, -2000), V3D(2000, 0, 2000), 2, 100.0f, V3D(-2000, 0, -2000),
                         V3D(2000, 0, 2000));
        if (GetWorld3D())
            GetWorld3D()->mapCollision = &floor;
        return GetWorld3D() != nullptr;
    }
    void ReleaseScene() override {
        if (GetWorld3D())
            GetWorld3D()->mapCollision = nullptr;
        ReleaseWorld3D();
        delete world;
        world = nullptr;
        SetWorld(nullptr);
    }
    void Floor(float x0, float z0, float x1, float z1, float y, int surface) {
        CMallaTri m;
        for (const Tri& t : ::Floor(x0, z0, x1, z1, y)) {
            CornerRecord c[3];
            std::memset(c, 0, sizeof(c));
            for (int k = 0; k < 3; ++k) {
                c[k].position[0] = t[size_t(k)].x;
                c[k].position[1] = t[size_t(k)].y;
                c[k].position[2] = t[size_t(k)].z;
            }
            m.AddTriangle(c[0], c[1], c[2], nullptr, uint32_t(surface) << 24);
        }
        meshes.push_back(std::make_unique<sCollisionMesh>());
        floor.AddMesh(meshes.back().get(), &m, nullptr);
    }
    // Lit pixels of the presented frame in columns [x0, x1).
    int LitIn(uint32_t x0, uint32_t x1) {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        if (!device->GetPresentedFrame(&w, &h, &pixels))
            return -1;
        int lit = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = x0; x < x1 && x < w; ++x)
                lit += (pixels[y * w + x] & 0xFFFFFFu) > 0x101010u ? 1 : 0;
        return lit;
    }
};

} // namespace

// The cloud at x 0 (screen column 32) rains over a disc of 600 (columns 22 to
// 42); a roof 300 above the floor over x 150 and beyond keeps the drops off
// that side, so columns from 40 on stay dark.
TEST_F(RainGL, DropsLightTheDiscAndNoneFallOverTheRoof) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    const std::string copy = "mkdir -p FX/Crypt FX/Sparks && cp '" + SourceData() + "FX/Crypt/RainDrop.ps.xml' '" +
                             SourceData() + "FX/Crypt/RainSplash.ps.xml' '" + SourceData() + "FX/Crypt/raindrop.alpha.tga' FX/Crypt/ && cp '" + SourceData() +
                             "FX/Sparks/spark.tga' FX/Sparks/";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    Floor(-2000, -2000, 2000, 2000, -2000, 1);
    Floor(150, -2000, 2000, 2000, -1700, 1);
    new cCamControl("Cam", 0, 0, -3000); // the world deletes it
    ASSERT_EQ(world->SetCamera(0, "Cam"), 0);
    world->SetViewPosition(0, V3D(0, 0, -3000));
    world->CreateEntity("Cloud", 0, -1800, 0, EntityType::Obj);
    const char* key = "EFFECT_RAIN\xB7" "GL";
    fx->InitEffect(key, 1, "FX/Crypt/RainDrop.ps.xml#FX/Crypt/RainSplash.ps.xml");
    ASSERT_TRUE(fx->BeginEffect(key, "rain", "600,2000")) << log;
    auto* rain = dynamic_cast<CEffectRain*>(fx->FindByName("rain"));
    ASSERT_NE(rain, nullptr);
    rain->SetParam("EntityName Cloud");
    rain->SetParam("vDir (0,-200,0)");

    Frame(0.02f);
    int drops = rain->GetLastDropCount();
    for (int i = 0; i < 4; ++i) {
        Frame(0.02f);
        drops += rain->GetLastDropCount();
    }
    ASSERT_GT(drops, 40) << log;
    EXPECT_GT(LitIn(22, 33), 20) << "drops over the open floor\n" << log;
    EXPECT_EQ(LitIn(40, 64), 0) << "none over the roof";
    EXPECT_EQ(LitIn(0, 18), 0) << "none outside the disc";
}
