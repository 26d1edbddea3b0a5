// Anchors: positions by alignment at 4:3 and 16:9, the used-this-frame list
// and its emptying by layer 0, script access, the bitmap path, and lookups
// before and after the name index.
#include "../HudFixture.h"

#include "Global/Gvar/Gvar.h"
#include "hud/core/ScorerPos.h"

#include <cstring>

namespace {

// The camera's aspect ratio and the used list are global, so each test starts with an empty list
// and gives the ratio back at its end.
struct ScorerPosTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        // A negative argument only reads, so this saves the ratio without changing it.
        cameraWas = Aspect(-1);
        EndScorerPosFrame();
    }
    void TearDown() override {
        Aspect(cameraWas);
        HudFixture::TearDown();
    }
    // Returns the value from before the call, whether or not it writes. The setting must be a
    // float variable, because the cast does not check its type.
    static float Aspect(float value) {
        auto* f = static_cast<cFGvar*>(FindGvar("CameraAspectRatio"));
        const float old = f->GetValue();
        if (value >= 0)
            f->SetValue(value);
        return old;
    }
    float cameraWas = 0;
};

TEST_F(ScorerPosTest, AlignmentCodesFollowTheValidRectangle) {
    ASSERT_NE(FindGvar("CameraAspectRatio"), nullptr);
    // The expected numbers below hold for a valid area of 1, where the edges at 4:3 are exactly 0,
    // 640 and 480.
    GetScorerVars().ValidViewArea = 1.0f;
    cScorerPos pos("Probe", 0, 0, 0, "", 0);
    // The local position is added to the aligned edge or centre: 320 + 5 = 325, or 747 - 10 = 737.
    // At 16:9 a height of 480 gives a width of about 853.3, which is 106.7 beyond each side of 640
    // and so -107 and 747. With no alignment the local position comes back unchanged at both
    // ratios.
    const struct {
        float aspect;
        int align;
        float localX, localY;
        float x, y;
    } cases[] = {
        {4.0f / 3.0f, cScorerPos::ALIGN_LEFT | cScorerPos::ALIGN_UP, 0, 0, 0, 0},
        {4.0f / 3.0f, cScorerPos::ALIGN_RIGHT | cScorerPos::ALIGN_DOWN, 0, 0, 640, 480},
        {4.0f / 3.0f, cScorerPos::ALIGN_CENTER, 5, -5, 325, 235},
        {4.0f / 3.0f, cScorerPos::ALIGN_X_NONE | cScorerPos::ALIGN_Y_NONE, 17, 23, 17, 23},
        // 16:9 reaches from -107 to 747; the centre floors (-107 + 747) / 2.
        {1.7777778f, cScorerPos::ALIGN_LEFT | cScorerPos::ALIGN_UP, 10, 10, -97, 10},
        {1.7777778f, cScorerPos::ALIGN_RIGHT | cScorerPos::ALIGN_Y_NONE, -10, 7, 737, 7},
        {1.7777778f, cScorerPos::ALIGN_CENTER | cScorerPos::ALIGN_DOWN, 0, 0, 320, 480},
        {1.7777778f, cScorerPos::ALIGN_X_NONE | cScorerPos::ALIGN_Y_NONE, 17, 23, 17, 23},
    };
    for (const auto& c : cases) {
        Aspect(c.aspect);
        pos.Align = c.align;
        pos.LocalPos[0] = c.localX;
        pos.LocalPos[1] = c.localY;
        // No row expects -1, so an output that GetPos failed to write cannot pass.
        float x = -1, y = -1;
        pos.GetPos(&x, &y);
        EXPECT_EQ(x, c.x) << c.aspect << " align " << c.align;
        EXPECT_EQ(y, c.y) << c.aspect << " align " << c.align;
    }
}

TEST_F(ScorerPosTest, UsedListHoldsEachAnchorOnceUntilLayerZeroUpdates) {
    float x, y;
    LifeBackPos.GetPos(&x, &y);
    // A repeated read must not link the anchor again: as the head already, it would become its own
    // successor and the list would never end.
    LifeBackPos.GetPos(&x, &y);
    EXPECT_EQ(FirstVisibleScorerPos(), &LifeBackPos);
    EXPECT_EQ(LifeBackPos.oNextUsed, nullptr);
    TurnStickPos.GetPos(&x, &y);
    // New anchors go in at the front, so the latest one read is the head and the earlier one
    // follows it.
    EXPECT_EQ(FirstVisibleScorerPos(), &TurnStickPos);
    EXPECT_EQ(TurnStickPos.oNextUsed, &LifeBackPos);

    Step(0.02, 1); // another layer leaves the list alone
    EXPECT_EQ(FirstVisibleScorerPos(), &TurnStickPos);
    Step(0.02, 0);
    EXPECT_EQ(FirstVisibleScorerPos(), nullptr);
    // Emptying also clears each anchor's own link. A leftover link would pull LifeBackPos back
    // into the list as soon as TurnStickPos was used again.
    EXPECT_EQ(TurnStickPos.oNextUsed, nullptr);
    LifeBackPos.GetPos(&x, &y);
    EXPECT_EQ(FirstVisibleScorerPos(), &LifeBackPos);
    EXPECT_EQ(LifeBackPos.oNextUsed, nullptr);
}

TEST_F(ScorerPosTest, ScriptMembers) {
    cScorerPos pos("Probe", 3, 4, 0, "HUDmgPath", 9);
    const char* text = "LEFT";
    EXPECT_TRUE(pos.AccessString("AlignX", &text, true));
    text = "down";
    EXPECT_TRUE(pos.AccessString("AlignY", &text, true));
    // Words are matched without regard to case, and setting one axis keeps the bits of the other.
    EXPECT_EQ(pos.Align, cScorerPos::ALIGN_LEFT | cScorerPos::ALIGN_DOWN);
    EXPECT_TRUE(pos.AccessString("AlignX", &text, false));
    EXPECT_STREQ(text, "left");
    EXPECT_TRUE(pos.AccessString("AlignY", &text, false));
    EXPECT_STREQ(text, "down");
    text = "middle"; // any other word is the centre
    EXPECT_TRUE(pos.AccessString("AlignX", &text, true));
    // The centre has no bits of its own on the X axis, so only the vertical part is left.
    EXPECT_EQ(pos.Align, cScorerPos::ALIGN_DOWN);
    text = "Renamed";
    // The name can be read but not set; the read below still gives the old one.
    EXPECT_FALSE(pos.AccessString("Name", &text, true));
    EXPECT_TRUE(pos.AccessString("Name", &text, false));
    EXPECT_STREQ(text, "Probe");

    int value = 0;
    EXPECT_TRUE(pos.AccessInt("BmpIdx", &value, false));
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(pos.AccessInt("Missing", &value, false));

    // "LocalPos" reads leave the used list alone; "Pos" enters it.
    double x = 0, y = 0, z = 0, w = 0;
    EXPECT_TRUE(pos.AccessVector4("LocalPos", &x, &y, &z, &w, false));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(FirstVisibleScorerPos(), nullptr);
    EXPECT_TRUE(pos.AccessVector4("Pos", &x, &y, &z, &w, false));
    EXPECT_EQ(FirstVisibleScorerPos(), &pos);
    // "Pos" is worked out from the alignment and the local position, so a write is refused; a
    // script moves an anchor through "LocalPos".
    EXPECT_FALSE(pos.AccessVector4("Pos", &x, &y, &z, &w, true));
    x = 11;
    y = 12;
    EXPECT_TRUE(pos.AccessVector4("LocalPos", &x, &y, &z, &w, true));
    EXPECT_EQ(pos.LocalPos[1], 12);

    cBaseScriptType* next = nullptr;
    EXPECT_TRUE(pos.AccessObject("oNext", &next, false));
    EXPECT_EQ(next, pos.oNext);
    EXPECT_FALSE(pos.AccessObject("oNext", &next, true));
    // Reading "Pos" put this local anchor on the global list. It has to be emptied while pos still
    // exists, or the list would point at a dead object.
    EndScorerPosFrame();
}

TEST_F(ScorerPosTest, DeclaredAnchorsAndTheirSheets) {
    // The count covers the declared anchors, so adding or removing one means changing this number.
    EXPECT_EQ(ScorerPosCount(), 73);
    EXPECT_EQ(FocusScorerPos.LocalPos[0], 40);
    EXPECT_EQ(FocusScorerPos.Align, cScorerPos::ALIGN_LEFT);
    EXPECT_EQ(FocusScorerPos.BmpIdx, 1);
    ASSERT_NE(FocusScorerPos.GetBmpPath(), nullptr);
    EXPECT_STREQ(FocusScorerPos.GetBmpPath(), "2D/HUD/HUD2.alpha.tga");
    EXPECT_EQ(LifeHeadPos.BmpIdx, 104);
    // GetBmpFile gives the name of the setting that holds the path, while GetBmpPath gives the
    // path itself, or null where there is none.
    EXPECT_STREQ(LifeHeadPos.GetBmpFile(), "HUDmgPath");
    EXPECT_EQ(LifeBarMaskPos.GetBmpPath(), nullptr);
    LifeBarMaskPos.SetBmpFile("ValidViewArea"); // not a text setting
    EXPECT_EQ(LifeBarMaskPos.GetBmpPath(), nullptr);
    LifeBarMaskPos.SetBmpFile("");
}

TEST_F(ScorerPosTest, LookupsBeforeAndAfterTheIndexFindTheLastOfTwins) {
    cScorerPos first("Twin", 0, 0, 0, "", 1);
    cScorerPos second("TWIN", 0, 0, 0, "", 2);
    // The names differ only in case and count as the same; before the index is built, the anchor
    // constructed last is found.
    EXPECT_EQ(FindScorerPos("twin"), &second);
    EXPECT_EQ(FindScorerPos("TurnStick"), &TurnStickPos);
    BuildScorerPosIndex();
    // The message names the older spelling: the newer twin is already in the table when the older
    // one is refused, so the result is the same as before the index.
    EXPECT_TRUE(Logged("CHashTable3: Symbol already defined: 'Twin'"));
    EXPECT_EQ(FindScorerPos("twin"), &second);
    EXPECT_EQ(FindScorerPos("turnstick"), &TurnStickPos);
    EXPECT_EQ(FindScorerPos("Nowhere"), nullptr);
    EXPECT_EQ(FindScorerPos(nullptr), nullptr);
    ReleaseScorerPosIndex();
    // Releasing the index also leaves the walk over all anchors without a first one, until the
    // next build.
    EXPECT_EQ(FirstScorerPos(), nullptr);
    BuildScorerPosIndex(); // the game builds once; a rebuild finds them again
    EXPECT_EQ(FindScorerPos("TurnStick"), &TurnStickPos);
    ReleaseScorerPosIndex();
    BuildScorerPosIndex();
}

} // namespace
