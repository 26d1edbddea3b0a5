// The gauges over characters: colours by life ratio, the block gauge's
// value by action, the switches, and a gauge's size and visibility through
// a camera.
#include "../HudFixture.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/Screen2D.h"
#include "hud/items/StatusScorers.h"

#include <cmath>

namespace {

struct EnemyStatusTest : HudFixture {
    cEnemyStatusScorer* status = nullptr;
    void SetUp() override {
        HudFixture::SetUp();
        status = dynamic_cast<cEnemyStatusScorer*>(layer->NewItem("Gauges", "EnemyStatus", true, true));
        ASSERT_NE(status, nullptr);
        // a camera at the origin looking down +z
        SetVirtualScreenSize(640, 480);
        M4D view, projection;
        MatrixIdentity(&view);
        MatrixPerspectiveFov(&projection, 1.5707964f, 1.0f, 1.0f, 10000.0f);
        SetCameraMatrices(view, projection);
    }
};

TEST(EnemyGauge, ColourByRatioAndPoison) {
    const struct {
        float ratio;
        bool poisoned;
        uint32_t colour;
    } cases[] = {
        {0.8f, false, 0xFF00FF00u}, {0.75f, false, 0xFFFFFF00u}, {0.5f, false, 0xFFFF0000u},
        {0.25f, false, 0xFFFF0000u}, // t = 0: the blink starts at full red
        {0.9f, true, 0xFFFF00FFu},   {0.1f, true, 0xFFFF00FFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnemyGaugeColour(c.ratio, c.poisoned, 0), c.colour) << c.ratio;
    // the blink reaches black a quarter second in
    EXPECT_EQ(EnemyGaugeColour(0.2f, false, 0.25f), 0xFF000000u);
}

TEST(EnemyGauge, BlockValueByAction) {
    const struct {
        const char* action;
        float p, v;
    } cases[] = {
        {"WhipBlockComboDInit", 0.4f, 0.4f},      {"WhipFallBlockComboAInit", 1, 1},
        {"WhipBlockComboJInit", 0.36f, 0},        {"WhipBlockComboJInit", 1, 1},
        {"WhipBlockComboJInit", 0.68f, 0.5f},     {"WhipBlockComboALoop", 0, 1},
        {"WhipBlockComboUppercutL", 0.2f, 1},     {"Walk", 0.5f, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BlockGaugeValue(c.action, c.p), c.v, 1e-5f) << c.action << " " << c.p;
}

TEST_F(EnemyStatusTest, MembersSwitchAndGaugeShrinksWithDistanceAndHidesBehind) {
    int value = 1;
    EXPECT_EQ(status->AccessAny("bShowEnemies", true, nullptr, nullptr, &value), 3);
    EXPECT_EQ(status->bShowEnemies, 1);
    value = 0;
    status->AccessAny("bShowEnemies", true, nullptr, nullptr, &value);
    EXPECT_EQ(status->bShowEnemies, 0);
    EXPECT_STREQ(status->GetTypeName(), "cEnemyStatusScorer");
    // both off: nothing drawn (the sprite keeps its state)
    status->gauge->colour = 0x12345678u;
    status->Render(0);
    EXPECT_EQ(status->gauge->colour, 0x12345678u);

    EXPECT_TRUE(status->DrawWorldGauge(V3D(0, 0, 3000), 0, 0.5f, 0, 0.5f, 0xFF00FF00u));
    EXPECT_FLOAT_EQ(status->gauge->scaleX, 0.25f);
    EXPECT_EQ(status->gauge->colour, 0xFFFFFFFFu); // the outline last, in the colour's alpha
    EXPECT_TRUE(status->DrawWorldGauge(V3D(0, 0, 250), 0, 0.5f, 0, 1, 0xFF00FF00u));
    EXPECT_FLOAT_EQ(status->gauge->scaleX, 1);
    EXPECT_FALSE(status->DrawWorldGauge(V3D(0, 0, -100), 0, 0.5f, 0, 1, 0xFF00FF00u));
}

} // namespace
