// The animated armour drawn through OpenGL (EGL, surfaceless): its shield
// shows beside its body while the shield holds and is gone from the picture
// once it breaks (the shield's node hidden). In this light the whole figure
// draws in one deep red, so the shield is told by the figure's area. Skipped
// where no OpenGL context starts.
#include "AI/Specific/AIAnimArmour.h"
#include "BossArena.h"
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A dark floor 6000 by 6000 (file axes: z up).
m3dw::Scene ArmourHallFloor() {
    m3dw::Scene s;
    s.sceneName = "hall.max";
    m3dw::Material grey;
    grey.name = "Plaster";
    m3dw::Map g;
    g.bitmap = "rgb_grey.tga";
    grey.maps.push_back(g);
    s.materials = {grey};
    m3dw::Object o;
    o.name = "floor";
    o.kind = "Geometria";
    const float e = 3000;
    o.mesh.material = 0;
    o.mesh.vertices = {{-e, -e, 0}, {e, -e, 0}, {e, e, 0}, {-e, e, 0}};
    o.mesh.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    o.mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    o.mesh.uvFaces = {{0, 1, 2}, {0, 2, 3}};
    o.mesh.vertexColors.values = {{0.3f, 0.3f, 0.3f}};
    o.mesh.vertexColors.faces = {{0, 0, 0}, {0, 0, 0}};
    s.objects.push_back(o);
    return s;
}

class AIAnimArmourGL : public BossArena {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        oldCwd = cwd;
        char tmpl[] = "/tmp/armourglXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr); // no pack: loose mode
        const std::string data = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/";
        ASSERT_EQ(std::system(("mkdir -p Levels/Hall/Map && cp -r '" + data + "bmp' .").c_str()), 0);
        ASSERT_TRUE(m3dw::WriteFile(ArmourHallFloor(), m3dw::Options(), "Levels/Hall/Map/Map3D.m3d"));
        for (const std::string& f : m3dw::WriteSampleData("."))
            ASSERT_FALSE(f.empty());
        SetLevelBoundingBox(V3D(-3000, -100, -3000), V3D(3000, 1500, 3000));
        InstallMaterialTextureHooks();
        BossArena::SetUp();
    }
    void TearDown() override {
        SetMaterialTextureHooks(MaterialTextureHooks());
        SetActiveCamera(nullptr);
        SetActiveCameraWorldHook(nullptr);
        BossArena::TearDown();
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
        setenv("DUSKMIRE_RENDER", "recording", 1);
        UnmountPacks();
        FlushDiskPathCache();
        if (chdir(oldCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot restore the folder";
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << dir;
    }
    struct Picture {
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> pixels;
        // The figure draws deep red in this light (its shield as its body); the floor and the clear colour do not.
        int FigurePixels() const {
            int n = 0;
            for (uint32_t c : pixels) {
                const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                n += r > 40 && g * 4 < r && b * 4 < r;
            }
            return n;
        }
    };
    Picture Frame() {
        GetRenderVars().R_DrawFrame = 1;
        RenderEngineFrame();
        Picture p;
        const uint32_t* pixels = nullptr;
        if (GetMotorApp()->GetDevice()->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
            p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
        return p;
    }
    std::string oldCwd, dir;
    CModelCamera camera;
};

TEST_F(AIAnimArmourGL, TheShieldShowsUntilItBreaks) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    GetMotorApp()->GetDevice()->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Hall");
    ASSERT_TRUE(LevelInitEngine3D(false));
    LoadingScreenActive() = false;
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    RegisterActClass("AnimArmour")->Life = 1000;
    cAIBehaviourManager::GetInstance()->CreateAIBehav("AnimArmour");
    Param("AnimArmour", "ShieldLife", 100);
    cAIAnimArmour* armour = Enemy<cAIAnimArmour>("Armour", "AnimArmour", 0, 0);
    cWalkCharEntity* w = armour->GetWalkChar();
    w->SetPosition(V3D(0, 100, 0));
    w->SetActive(true);
    w->LoadModel("Models/Chars/AnimArmour/AnimArmour.M3D", 1, 1, 1, 1, 0);
    ASSERT_TRUE(w->GetModel().IsLoaded());
    // From before and behind it at its middle's height, level.
    auto look = [&](float side) {
        camera.position = V3D(0, 200, 700.0f * side);
        camera.target = V3D(0, 200, 0);
        camera.angles = V3D(0.0f, side > 0 ? 3.14159265f : 0.0f, 0.0f);
        SetActiveCamera(&camera);
        Steps(1);
        const Picture p = Frame();
        EXPECT_FALSE(p.pixels.empty());
        return p.FigurePixels();
    };
    look(1.0f); // the first frame sets the renderer up
    const int front = look(1.0f), back = look(-1.0f);
    EXPECT_GT(front, 500) << "the armour in the picture";

    armour->SetShieldLife(0.0f);
    // The shield stands out beside the body, front and back: its part of the figure is gone.
    EXPECT_GT(front - look(1.0f), 60);
    EXPECT_GT(back - look(-1.0f), 60);

    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace
