// The mini-game drawing kit: prompt places, ring strips, circle effects,
// the world anchor and its script native.
#include "../HudFixture.h"
#include "GvarTableCheck.h"

#include "Entities/Entity.h"
#include "Global/Timer.h"
#include "Input/IDevice/PcPad.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "hud/minigames/MiniGames.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks where the mini-game prompts stand, what the ring and circle-effect code draws, and how
// the world anchor's text is built and parsed. A trace callback copies every reported draw into a
// shared list, so the effect tests compare radii and colours instead of pixels. Effects move by
// world-clock time: a test advances the clock, calls UpdateCircleEffects, then looks at the list
// and the recorded rings. Pad state, level name, area prompt and anchor text are globals, which
// the fixture sets or puts back around the tests. The last test checks the settings' defaults and
// descriptions.
std::vector<sMiniGameDraw>& Draws() {
    static std::vector<sMiniGameDraw> draws;
    return draws;
}

// Returned by reference so that a test can change the level by assignment. The hook has no
// captures and reads the current value through this function at the time of the call.
const char*& Level() {
    static const char* level = "Levels/Crypt";
    return level;
}

struct KitTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        Draws().clear();
        SetMiniGameDrawTrace([](const sMiniGameDraw& d) { Draws().push_back(d); });
        Level() = "Levels/Crypt";
        GetHudShellHooks().levelPath = [] { return Level(); };
        // The pad state belongs to the whole process; TearDown puts it back for later tests.
        saved = GetPCPadConnected();
    }
    void TearDown() override {
        // Effects still alive at the end of a test are freed here, whichever way the test ended.
        FreeCircleEffects(&effects);
        SetMiniGameDrawTrace(nullptr);
        SetPCPadConnected(saved);
        MiniGameAreaPromptShown = false;
        ResetMiniGameCenter();
        HudFixture::TearDown();
    }
    // Returns copies, so the result stays valid when the draw list is cleared or grows afterwards.
    std::vector<sMiniGameDraw> Rings() const {
        std::vector<sMiniGameDraw> rings;
        for (const sMiniGameDraw& d : Draws())
            if (std::string(d.what) == "ring")
                rings.push_back(d);
        return rings;
    }
    // Effects take their step from this clock, so it must be advanced before each
    // UpdateCircleEffects call that is meant to move them.
    static void World(float dt) { GetWorldTimer()->Update(dt); }
    int Count() const {
        int n = 0;
        for (sCircleEffect* e = effects; e; e = e->next)
            ++n;
        return n;
    }

    // Head of the linked list. The kit gets its address because adding and expiring effects change
    // it; after an update that may expire an effect, go through the head and not an older pointer.
    sCircleEffect* effects = nullptr;
    int saved = 0;
};

TEST_F(KitTest, ButtonPlacesWithAndWithoutAPad) {
    const struct {
        int pad;
        bool area;
        const char* level;
        // Indices 0 to 3 have places of their own when a pad is connected; 4 and -1 fall back to
        // the screen centre. Without a pad the index makes no difference.
        int index;
        float x, y;
    } cases[] = {
        {1, false, "Levels/Crypt", 0, 150, 240},
        {1, false, "Levels/Crypt", 1, 320, 80},
        {1, false, "Levels/Crypt", 2, 320, 375},
        {1, false, "Levels/Crypt", 3, 490, 240},
        {1, false, "Levels/Crypt", 4, 320, 240},
        {1, false, "Levels/Crypt", -1, 320, 240},
        // With a pad the area prompt keeps the index's place.
        {1, true, "Levels/5_4_abbey_catacombs", 3, 490, 240},
        // Without one: the jump place, or the area place on the catacombs
        // while the area prompt shows (any case of the level name).
        {0, false, "Levels/Crypt", 0, 320, 375},
        {0, false, "Levels/Crypt", 4, 320, 375},
        {0, true, "Levels/Crypt", 3, 320, 375},
        {0, false, "Levels/5_4_abbey_catacombs", 0, 320, 375},
        {0, true, "LEVELS/5_4_Abbey_Catacombs", 0, 320, 80},
        {0, true, "Levels/5_4_abbey_catacombs", 7, 320, 80},
    };
    for (const auto& c : cases) {
        SetPCPadConnected(c.pad);
        MiniGameAreaPromptShown = c.area;
        Level() = c.level;
        // No place is negative, so -1 reveals a coordinate that was not written.
        float place[2] = {-1, -1};
        GetMiniGameButtonPos(place, c.index);
        EXPECT_EQ(place[0], c.x) << c.pad << c.area << c.level << c.index;
        EXPECT_EQ(place[1], c.y) << c.pad << c.area << c.level << c.index;
    }
    // The HUD frame clears the area prompt.
    MiniGameAreaPromptShown = true;
    // The flag lasts one HUD frame, so whoever wants the area place has to raise it again for the
    // next one.
    Step(0.02);
    EXPECT_FALSE(MiniGameAreaPromptShown);
}

TEST_F(KitTest, RingStripsCoverTheCircleInThirds) {
    V3D p[kMiniGameRingStripVertices];
    float uv[2 * kMiniGameRingStripVertices];
    uint32_t c[kMiniGameRingStripVertices];
    const float kRad = 3.14159265f / 180;
    for (int k = 0; k < 3; ++k) {
        BuildMiniGameRingStrip(k, 100, 200, 10, 30, 0x11223344u, 0x55667788u, p, uv, c);
        // A strip has 31 pairs of vertices, 4 degrees apart, and so spans 120 degrees. Every fifth
        // pair is sampled, both ends included.
        for (int j = 0; j <= 30; j += 5) {
            // For example strip 1, pair 15 stands at 120 + 60 = 180 degrees.
            const float a = float(120 * k + 4 * j) * kRad;
            // Even vertices lie on the inner circle and odd ones on the outer, which is the order
            // a triangle strip needs to fill the band.
            EXPECT_NEAR(p[2 * j].x, 100 + 10 * std::cos(a), 1e-3) << k << " " << j;
            EXPECT_NEAR(p[2 * j].y, 200 + 10 * std::sin(a), 1e-3) << k << " " << j;
            EXPECT_NEAR(p[2 * j + 1].x, 100 + 30 * std::cos(a), 1e-3) << k << " " << j;
            EXPECT_NEAR(p[2 * j + 1].y, 200 + 30 * std::sin(a), 1e-3) << k << " " << j;
            EXPECT_EQ(c[2 * j], 0x11223344u);
            EXPECT_EQ(c[2 * j + 1], 0x55667788u);
            // There are two floats to a vertex, so pair j starts at uv[4 * j]. The outer vertex is
            // a quarter ahead of the inner: pair 5 has 1.25 and 1.5.
            EXPECT_FLOAT_EQ(uv[4 * j], j * 0.25f);
            EXPECT_FLOAT_EQ(uv[4 * j + 2], (j + 1) * 0.25f);
        }
    }
    // The last pair of the last strip closes the circle at the first.
    BuildMiniGameRingStrip(0, 0, 0, 10, 30, 0, 0, p, uv, c);
    // Copied, since the next build overwrites the array.
    const V3D first = p[0];
    BuildMiniGameRingStrip(2, 0, 0, 10, 30, 0, 0, p, uv, c);
    // Vertex 60 is the inner one of pair 30, at 240 + 120 = 360 degrees. A gap here would show as
    // a slit in the ring.
    EXPECT_NEAR(p[60].x, first.x, 1e-3);
    EXPECT_NEAR(p[60].y, first.y, 1e-3);
}

TEST_F(KitTest, CircleEffectLivesOneEighthOfASecondAtRateEight) {
    sCircleEffect* e = AddCircleEffect(&effects, 200, 100, 0, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->colour, 0x00FF00u);
    EXPECT_EQ(e->spriteFrame, 0);
    e->rate = 8;
    // A step adds 0.03 * 8 = 0.24, so four reach 0.96 and the fifth would pass 1, which ends the
    // effect.
    for (int i = 0; i < 4; ++i) {
        World(0.03f);
        UpdateCircleEffects(&effects, 0, nullptr);
    }
    ASSERT_EQ(Count(), 1);
    EXPECT_NEAR(effects->progress, 0.96f, 1e-4);
    World(0.03f);
    UpdateCircleEffects(&effects, 0, nullptr);
    EXPECT_EQ(Count(), 0);
    // The last step drew nothing.
    EXPECT_EQ(Rings().size(), 4u);
}

TEST_F(KitTest, CircleEffectRingsFollowTheAlphaCurve) {
    for (bool inverted : {false, true}) {
        // Both passes share one list, so the first effect must go or its ring would be counted in
        // the second.
        FreeCircleEffects(&effects);
        Draws().clear();
        sCircleEffect* e = AddCircleEffect(&effects, 300, 100, 0, 0);
        // The alpha given here does not survive: the curve's alpha replaces it, and the faded edge
        // gets 0.
        e->colour = 0xFF336699u;
        e->inverted = inverted;
        World(0.25f);
        UpdateCircleEffects(&effects, 0, nullptr);
        // With k = 0.75 * 0.75 * 1.25 = 0.703 the alpha is 179. The plain ring grows as k falls
        // and now spans about 24.8 to 39.7; the inverted one shrinks and spans about 45.2 to 80.3.
        const float p = 0.25f, k = (1 - p) * (1 - p) * (1 + p);
        const uint32_t a = uint32_t(int(k * 255)) << 24;
        const float f = inverted ? k : 1 - k;
        const std::vector<sMiniGameDraw> rings = Rings();
        // Asserted, because the inverted case goes on to read rings[1].
        ASSERT_EQ(rings.size(), inverted ? 2u : 1u);
        EXPECT_FLOAT_EQ(rings[0].x, 300);
        EXPECT_NEAR(rings[0].innerRadius, 10 + 50 * f, 1e-4);
        EXPECT_NEAR(rings[0].outerRadius, 10 + 100 * f, 1e-4);
        if (!inverted) {
            EXPECT_EQ(rings[0].innerColour, 0x336699u);
            EXPECT_EQ(rings[0].outerColour, a | 0x336699u);
        } else {
            EXPECT_EQ(rings[0].innerColour, a | 0x336699u);
            EXPECT_EQ(rings[0].outerColour, 0x336699u);
            // The thin rim inside, bright at its outer edge.
            EXPECT_NEAR(rings[1].innerRadius, rings[0].innerRadius - 5, 1e-4);
            EXPECT_NEAR(rings[1].outerRadius, rings[0].innerRadius, 1e-4);
            EXPECT_EQ(rings[1].innerColour, 0x336699u);
            EXPECT_EQ(rings[1].outerColour, a | 0x336699u);
        }
    }
}

TEST_F(KitTest, NoHUDFreezesEffectsWhichResumeWhereTheyWere) {
    sCircleEffect* e = AddCircleEffect(&effects, 320, 240, 0, 0);
    e->rate = 2;
    World(0.1f);
    UpdateCircleEffects(&effects, 0, nullptr);
    const float before = effects->progress;
    GetScorerVars().NoHUD = 1;
    // A whole second of world time passes while hidden, enough at rate 2 to finish the effect. It
    // must be neither counted now nor made up later.
    for (int i = 0; i < 10; ++i) {
        World(0.1f);
        UpdateCircleEffects(&effects, 0, nullptr);
    }
    ASSERT_EQ(Count(), 1);
    EXPECT_FLOAT_EQ(effects->progress, before);
    EXPECT_EQ(Rings().size(), 1u);
    GetScorerVars().NoHUD = 0;
    World(0.1f);
    UpdateCircleEffects(&effects, 0, nullptr);
    ASSERT_EQ(Count(), 1);
    // One more step of 0.1 s at rate 2 adds 0.2.
    EXPECT_NEAR(effects->progress, before + 0.2f, 1e-4);
}

TEST_F(KitTest, MiniGameCenterFailsAndLeavesTheOutputs) {
    struct Plain : cEntity {
        using cEntity::cEntity;
    };
    // Living, but without a model.
    struct Living : cEntity {
        using cEntity::cEntity;
        // Claims to be living, so that the lookup is not turned away by type and fails for want of
        // a model instead.
        bool IsTypeHash(uint32_t hash) const override {
            return hash == EntityType::WithLife || cEntity::IsTypeHash(hash);
        }
    };
    cWorld* world = new cWorld;
    // The entities below are not handed the world, so it has to be the current one before they are
    // made.
    SetWorld(world);
    new Plain("Rock", 1, 2, 3);
    new Living("Guard", 10, 20, 30);
    // The values fail at different points: no text, no prefix, no node part, an unknown entity,
    // empty names, an entity that is not living, and a living one without a model.
    for (const char* value : {"", "Guard#Head", "ENTITY=Guard", "ENTITY=NoSuchEntity#Head", "ENTITY=#",
                              "ENTITY=Rock#Head", "ENTITY=Guard#Head"}) {
        GetMiniGameVars().CenterNodeMiniGame = value;
        // Filled beforehand, so that a failed call which still wrote something would show. Inside
        // the loop this name hides the cWorld pointer.
        V3D world(1, 2, 3);
        float screen[2] = {7, 8};
        EXPECT_FALSE(GetMiniGameCenter(&world, screen)) << value;
        EXPECT_EQ(world.x, 1);
        EXPECT_EQ(world.z, 3);
        EXPECT_EQ(screen[0], 7);
        EXPECT_EQ(screen[1], 8);
        // Both outputs may be null on these failing paths.
        EXPECT_FALSE(GetMiniGameCenter(nullptr, nullptr)) << value;
    }
    // The global is cleared first, so it never points at a deleted world.
    SetWorld(nullptr);
    delete world;
}

TEST_F(KitTest, SetMinGameNodeThroughAScriptHandle) {
    cPy_Function f;
    ASSERT_TRUE(f.SetFunc("!SetMinGameNode"));
    f.PushString("Guard");
    f.PushString("Bip01 Head");
    f.Call(false);
    EXPECT_EQ(GetMiniGameVars().CenterNodeMiniGame, "ENTITY=Guard#Bip01 Head");
    // Other arguments than two texts change nothing.
    ResetMiniGameCenter();
    // The three refused forms are one text, a number with a text, and two texts with an extra
    // number. A call must also use up its arguments, or the two-text call further down would
    // arrive with too many.
    f.PushString("Guard");
    f.Call(false);
    f.PushInt(5);
    f.PushString("Head");
    f.Call(false);
    f.PushString("Guard");
    f.PushString("Head");
    f.PushInt(1);
    f.Call(false);
    EXPECT_EQ(GetMiniGameVars().CenterNodeMiniGame, "");
    // Long texts are cut to their buffers.
    const std::string longName(300, 'a');
    f.PushString(longName.c_str());
    f.PushString("b");
    f.Call(false);
    // Of the 300 characters 127 are kept, and the node still follows intact after the separator.
    EXPECT_EQ(GetMiniGameVars().CenterNodeMiniGame, "ENTITY=" + std::string(127, 'a') + "#b");
    ResetMiniGameCenter();
    EXPECT_EQ(GetMiniGameVars().CenterNodeMiniGame, "");
}

} // namespace

namespace {

TEST(MiniGameVarsTest, SettingsAndTheirTexts) {
    const GvarRow rows[] = {
        {"HUDmgPath", GVAR_TYPE_STRING, 0, "2D/HUD/HUDpcmg.alpha.tga"},
        {"PressGameType", GVAR_TYPE_INT, 0, "0"},
        {"TurnStickScorerStatus", GVAR_TYPE_INT, 0, "0"},
        {"CenterNodeMiniGame", GVAR_TYPE_STRING, 0, ""},
    };
    CheckGvarTable(rows);
    // The descriptions are compared character by character, double space and dots included, so
    // tidying one in the settings table breaks this test.
    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"HUDmgPath", "Bitmap for the HUD in mg"},
        {"PressGameType", "0 = Moment Game,  1=Speed Game"},
        {"TurnStickScorerStatus", "Status of the turn the stick scorer..."},
        {"CenterNodeMiniGame", "ENTITY=<entidad>#<nodo>"},
    };
    for (const auto& t : texts) {
        cGvar* var = FindGvar(t.name);
        // Stops before the null pointer would be used, and names the missing setting.
        ASSERT_NE(var, nullptr) << t.name;
        EXPECT_STREQ(var->GetDescriptor(), t.text);
    }
}

} // namespace
