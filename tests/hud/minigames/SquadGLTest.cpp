// The squad displays through OpenGL (EGL surfaceless) with the sample sheets
// over a grey clear: the reticle white at the screen's centre and red once
// an enemy is under it, a dead member's arrow at the left border, the
// shotgun panel's background and cartridges, and the team frames at their
// places. Skipped where no OpenGL context starts.
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "AI/Generic/AreaManager.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "Input/IDevice/InputActions.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WeaponType/WeaponType.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerVars.h"
#include "hud/minigames/SquadDisplays.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Start's device hook is a lambda without captures, so the device has to be reachable from
// namespace scope.
IDirect3DDevice9* g_squadDevice = nullptr;

// SetUp prepares only data and variables. Each test calls Start() itself and skips when it returns
// false, then builds its characters, renders with Frame() and probes single pixels by colour.
struct SquadGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    cWorld* world = nullptr;
    cActClass* cls = nullptr;

    static std::string Data() { return std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/"; }
    void SetUp() override {
        // This names RenderDataTest, so a SetUp in RenderCoreTest is bypassed; the frame and core
        // variables are reset by hand below.
        RenderDataTest::SetUp();
        // The target is relative to the working directory, and the quotes keep a source path with
        // spaces in one piece.
        const std::string cmd = "mkdir -p bmp && cp -r '" + Data() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
    }
    void TearDown() override {
        // Runs after a skipped test too, when world is still null and the delete does nothing. The
        // act classes are dropped only once the world that used them is gone.
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
        GetSquadDisplayVars() = SquadDisplayVars();
        SetCurrentActionSet(0);
        ShutdownScorerSystem();
        GetScorerVars() = ScorerVars();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    // Returns bool, so failures here are plain returns instead of ASSERTs. The copy comes first in
    // the condition, and without it no context is tried.
    bool Start() {
        const std::string copy = "mkdir -p 2D && cp -r '" + Data() + "2D/Veldane' '" + Data() + "2D/HUD' 2D/";
        if (std::system(copy.c_str()) != 0 || !UseGL(640, 480))
            return false;
        // Frame() reads the picture back after Present(), so the device is told to keep it.
        device->SetKeepPresentedFrame(true);
        Restore();
        g_squadDevice = device;
        GetTextureManagerHooks().device = [] { return g_squadDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        if (!InitScorerSystem())
            return false;
        InstallAreaManagerWorldServices();
        // The same world as SquadFixture builds: two weapon slots, types 0 to 3, action set 3 and
        // a 90 degree view along +z.
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cls = RegisterActClass("Squad");
        cls->DefAction = cls->CreateAction("Relax");
        cls->WeaponSlots = 2;
        world->SetWeaponTypeCount(4);
        SetCurrentActionSet(3);
        M4D view, projection;
        MatrixIdentity(&view);
        MatrixPerspectiveFov(&projection, 1.5707964f, 1.0f, 1.0f, 10000.0f);
        SetCameraMatrices(view, projection);
        return true;
    }
    cWalkCharEntity* Walker(const char* name, float x, float y, float z, int team) {
        auto* c = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
        c->SetActClass("Squad");
        c->GetArrowIndicator().TgType = team;
        return c;
    }
    cWalkCharEntity* Player(const char* name) {
        cWalkCharEntity* p = Walker(name, 0, 0, 0, 1);
        p->SetPlayerIndex(0);
        world->SetPlayerSlot(0, p);
        return p;
    }
    // Draws one item over a fresh clear and leaves the result in pixels, w and h. The clear colour
    // has 128 in each channel, which is what Grey() looks for. The vertex batch is ended before
    // the scene, and the read-back follows Present(). Earlier pixels are replaced on each call, so
    // a test probes one frame before asking for the next.
    void Frame(cScorerItem* item, float time) {
        GetScorerLayer(0)->time = time;
        GetScorerLayer(0)->step = 0.02f;
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1, 0));
        item->Render(0);
        EndVertexBatch();
        cache->EndScene();
        device->Present();
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        ASSERT_EQ(w, 640u);
    }
    // Pixels are 0xAARRGGBB in rows of w without padding: (320, 240) is index 240 * 640 + 320 =
    // 153920. Coordinates are not checked against the frame.
    int R(int x, int y) const { return (pixels[y * w + x] >> 16) & 0xFF; }
    int G(int x, int y) const { return (pixels[y * w + x] >> 8) & 0xFF; }
    int B(int x, int y) const { return pixels[y * w + x] & 0xFF; }
    // Accepts 125 to 131 in each channel, leaving room for rounding around the clear's 128.
    bool Grey(int x, int y) const {
        return std::abs(R(x, y) - 128) < 4 && std::abs(G(x, y) - 128) < 4 && std::abs(B(x, y) - 128) < 4;
    }
    bool White(int x, int y) const { return R(x, y) > 230 && G(x, y) > 230 && B(x, y) > 230; }
    bool Red(int x, int y) const { return R(x, y) > 230 && G(x, y) < 30 && B(x, y) < 30; }
};

TEST_F(SquadGL, ReticleIsWhiteThenRedOnAnEnemy) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cWalkCharEntity* player = Player("Tavish");
    Walker("Raider", 0, 0, 300, 0);
    // The item is a local, so it is destroyed at the end of the test body, before TearDown deletes
    // the world and shuts the scorer system down.
    std::unique_ptr<cAimScorer> aim(new cAimScorer);
    Frame(aim.get(), 1);
    // Raider already stands straight ahead here, yet the reticle is white: the colour follows the
    // aim entity, the only thing changed before the second frame.
    EXPECT_TRUE(White(320, 240));
    EXPECT_TRUE(Grey(300, 240)); // outside the cross
    player->SetAimEntity("Raider");
    Frame(aim.get(), 2);
    EXPECT_TRUE(Red(320, 240)) << R(320, 240) << " " << G(320, 240) << " " << B(320, 240);
}

TEST_F(SquadGL, ADeadMembersArrowSitsAtTheLeftBorder) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    Player("Tavish");
    // With the 90 degree view, x -5000 at depth 1000 projects to -5, where -1 is the left edge.
    // The member is far outside the picture, and life 0 makes it a dead one.
    Walker("Quorvin", -5000, 0, 1000, 1)->SetLife(0);
    GetSquadDisplayVars().AimDeathGuyShowName = 0;
    std::unique_ptr<cAimScorer> aim(new cAimScorer);
    Frame(aim.get(), 1);
    const int x = int(ScaleScreenXForAspect(60) - 5);
    EXPECT_TRUE(White(x, 240)) << R(x, 240) << " " << G(x, 240) << " " << B(x, 240);
    EXPECT_TRUE(Grey(x + 20, 240));
    EXPECT_TRUE(Grey(320, 120));
}

TEST_F(SquadGL, ShotgunPanelShowsItsBackgroundAndCartridges) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cWalkCharEntity* p = Player("Tavish");
    world->GetWeaponType(2)->AmmoLoad = 6;
    cWeaponSlot* shotgun = p->GetWeaponCtrl()->GetSlot(1);
    ASSERT_TRUE(shotgun->SetType(2));
    shotgun->AmmoLoaded = 5;
    shotgun->SetAmmoSupply(12);
    std::unique_ptr<cAmmoScorer> ammo(new cAmmoScorer);
    Frame(ammo.get(), 1);
    float X = 0, Y = 0;
    // False picks the panel that shows slot 1, the slot armed above.
    ammo->PanelAnchor(false, &X, &Y);
    // the background (96 x 32 texels, drawn at half size) hangs above the anchor
    const int bx = int(X) + 40, by = int(Y) - 3;
    // The clear has equal channels of 128, so neither this limit nor the blue excess below can be
    // met by an undrawn background.
    EXPECT_LT(R(bx, by), 60) << R(bx, by) << " " << G(bx, by) << " " << B(bx, by);
    EXPECT_GT(B(bx, by), R(bx, by) + 20);
    // the first cartridge, brass, centred at (X + 9, Y - 14.5)
    const int cx = int(X + 9), cy = int(Y - 14.5f);
    EXPECT_GT(R(cx, cy), 180) << R(cx, cy) << " " << G(cx, cy) << " " << B(cx, cy);
    EXPECT_LT(B(cx, cy), 120);
    // The background covers 48 x 16 pixels, so 60 across and 40 up is clear of it.
    EXPECT_TRUE(Grey(int(X) + 60, int(Y) - 40));
}

TEST_F(SquadGL, TeamFramesSitAtTheirPlaces) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    // Both halves must be able to take orders; with state 0 a half gets its grey frame instead of
    // the coloured one probed here.
    cls->MainOrderState = cls->SideOrderState = 1;
    Player("Tavish");
    world->CreateEntityList("Alpha");
    world->CreateEntityList("Omega");
    ASSERT_TRUE(Walker("Dree", 0, 0, 0, 1)->SetEntityList("Alpha"));
    ASSERT_TRUE(Walker("Quorvin", 0, 0, 0, 1)->SetEntityList("Omega"));
    std::unique_ptr<cTeamStatusScorer> team(new cTeamStatusScorer);
    team->localX = 100;
    team->localY = 100;
    Frame(team.get(), 1);
    const int ax = int(ScaleScreenXForAspect(100));
    // Alpha available (blue) from the base, Omega available (orange) 36 to the right
    EXPECT_GT(B(ax + 4, 104), 200) << R(ax + 4, 104) << " " << G(ax + 4, 104) << " " << B(ax + 4, 104);
    EXPECT_LT(R(ax + 4, 104), 100);
    // Omega starts 36 to the right, so ax + 40 is 4 pixels into its frame, the same offset as the
    // Alpha probe at ax + 4.
    EXPECT_GT(R(ax + 40, 104), 200) << R(ax + 40, 104) << " " << G(ax + 40, 104) << " " << B(ax + 40, 104);
    EXPECT_LT(B(ax + 40, 104), 100);
    EXPECT_TRUE(Grey(ax - 10, 104));
}

// The trace callback captures nothing, so its draws are collected in this static, which the test
// empties before each frame.
std::vector<sSquadDraw>& Traced() {
    static std::vector<sSquadDraw> draws;
    return draws;
}

// The weapon display lays the clip out by the sample's 12-pixel cartridge
// frame: 30 to a 180-pixel row, the 31st a frame's height higher.
TEST_F(SquadGL, WeaponClipRowsFollowTheCartridgeFrame) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cWalkCharEntity* p = Player("Tavish");
    cWeaponType* type = world->GetWeaponType(3);
    type->Name = "Machinegun";
    cWeaponSlot* slot = p->GetWeaponCtrl()->GetSlot(0);
    ASSERT_TRUE(slot->SetType(3));
    slot->SetAmmoSupply(7);
    std::unique_ptr<cWeaponScorer> weapon(new cWeaponScorer);
    SetSquadDrawTrace([](const sSquadDraw& d) { Traced().push_back(d); });
    // An empty clip, exactly one full row, and one round more with only part of the clip loaded.
    const struct {
        int clip, loaded;
    } cases[] = {{0, 0}, {30, 30}, {31, 20}};
    for (const auto& c : cases) {
        type->AmmoLoad = c.clip;
        slot->AmmoLoaded = c.loaded;
        Traced().clear();
        Frame(weapon.get(), 1);
        std::vector<sSquadDraw> rounds;
        std::string reserve, name;
        for (const sSquadDraw& d : Traced()) {
            if (d.what == "cartridge")
                rounds.push_back(d);
            else if (d.what == "reserve")
                reserve = d.text;
            else if (d.what == "weaponName")
                name = d.text;
        }
        ASSERT_EQ(rounds.size(), size_t(c.clip)) << c.clip;
        EXPECT_EQ(reserve, "007") << c.clip;
        EXPECT_EQ(name, "Machinegun") << c.clip;
        // The empty clip has no element 29. With a step of 6, half the frame, the 30th cartridge
        // lies at 10 + 174 = 184.
        if (c.clip >= 30) {
            EXPECT_FLOAT_EQ(rounds[29].x, 10 + 29 * 6);
            EXPECT_FLOAT_EQ(rounds[29].y, 430);
        }
        if (c.clip == 31) {
            EXPECT_FLOAT_EQ(rounds[30].x, 10);
            EXPECT_FLOAT_EQ(rounds[30].y, 430 - 16);
            // With 20 loaded, indices 0 to 19 are opaque and index 20 is the first spent one, at
            // 255 / 5 = 51.
            EXPECT_EQ(rounds[19].colour >> 24, 255u);
            EXPECT_EQ(rounds[20].colour >> 24, 51u); // not loaded: a fifth of the alpha
        }
    }
    // TearDown in this fixture does not remove the trace, so the test takes it off itself.
    SetSquadDrawTrace(nullptr);
    // the reticle in the middle of the screen, the icon at the bottom left
    EXPECT_TRUE(White(320, 240));
}

} // namespace
