// The video item's requests, screen fill and fade; the achievement banner's
// queue, states and removal on a clock the test moves; the 2D particles'
// animation, removal, script classes and callbacks; the pad picture's quads,
// fades and members.
#include "../HudFixture.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Script/BaseScriptAccess.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "hud/ScorerSystem.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/AchievementBanner.h"
#include "hud/items/PadScorer.h"
#include "hud/items/ParticleScorer.h"
#include "hud/items/VideoScorer.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/Material.h"

#include <cmath>

namespace {

// Video ------------------------------------------------------------------------------------

struct VideoItemTest : HudFixture {
    // Goes through the layer's factory, as the game's own items do, so the kind name "Video" is
    // tested too. The result is null if the factory made nothing or another kind.
    cVideoScorer* Make() {
        cScorerItem* item = layer->NewItem("Movie", "Video", true, true);
        return dynamic_cast<cVideoScorer*>(item);
    }
    // Null when the variable does not exist or is not a string. The caller then checks only the
    // request the item itself keeps.
    static const char* Command() {
        cGvar* g = FindGvar("PlayVideo");
        return g && g->GetType() == GVAR_TYPE_STRING ? static_cast<cSGvar*>(g)->GetValue() : nullptr;
    }
};

// The first character of the request carries the way to play: '#' for Play, '$' for PlayLoop and
// '@' for PlayFrame, followed by the name unchanged. SetProperty answers 1 where it used the
// string and 0 where it refused, as when Play is read.
TEST_F(VideoItemTest, PlayPropertiesHandTheirRequestToThePlayer) {
    cVideoScorer* v = Make();
    ASSERT_NE(v, nullptr);
    // A new video item sits in the middle of the 640 x 480 virtual screen.
    EXPECT_EQ(v->x, 320);
    EXPECT_EQ(v->y, 240);
    const struct {
        const char* property;
        const char* name;
        const char* request;
    } cases[] = {
        {"Play", "Video/Legal.bik", "#Video/Legal.bik"},
        {"PlayLoop", "Video/Legal.bik", "$Video/Legal.bik"},
        {"PlayFrame", "Video/Still.bik", "@Video/Still.bik"},
        {"Play", "Video/A.bik", "#Video/A.bik"},
        // a second Play replaces the first
        {"Play", "Video/B.bik", "#Video/B.bik"},
    };
    for (const auto& c : cases) {
        const char* name = c.name;
        EXPECT_EQ(v->SetProperty(c.property, true, &name, nullptr, nullptr), 1) << c.property;
        EXPECT_EQ(v->request, c.request);
        if (const char* command = Command()) {
            EXPECT_STREQ(command, c.request);
        }
    }
    // Play is write-only; File reads back its name.
    const char* out = nullptr;
    EXPECT_EQ(v->SetProperty("Play", false, &out, nullptr, nullptr), 0);
    const char* file = "2D/white.alpha.tga";
    EXPECT_EQ(v->SetProperty("File", true, &file, nullptr, nullptr), 1);
    EXPECT_EQ(v->SetProperty("File", false, &out, nullptr, nullptr), 1);
    EXPECT_STREQ(out, "2D/white.alpha.tga");
    // "Color" packs as ARGB.
    float r = 255, g = 0, b = 16, a = 128;
    // Alpha goes into the top byte, then red, green and blue: 128, 255, 0, 16 gives 80, FF, 00, 10
    // in hexadecimal.
    EXPECT_TRUE(v->VectorProperty("Color", true, &r, &g, &b, &a));
    EXPECT_EQ(v->sprite->colour, 0x80FF0010u);
}

TEST_F(VideoItemTest, OutsideFillsTheVirtualScreenForTheAspect) {
    const float wide = 1.7777778f;
    const struct {
        float aspect;
        bool menu, eyefinity, endSlate;
        float sx, sy;
    } cases[] = {
        {wide, false, false, false, 640, 480},
        {2.3333333f, false, false, false, 640, 480 * 2.3333333f * 0.5625f},
        {1.3333334f, false, false, false, 640 * wide / 1.3333334f, 480},
        {2.3333333f, true, false, false, 640 * wide / 2.3333333f, 480},
        {1.3333334f, true, false, false, 640, 480 * 1.3333334f * 0.5625f},
        {2.3333333f, false, true, false, 640 * wide / 2.3333333f, 480},
        // the end slate keeps the plain screen, except on spanning displays
        {2.3333333f, false, false, true, 640, 480},
        {2.3333333f, false, true, true, 640 * wide / 2.3333333f, 480},
    };
    for (const auto& c : cases) {
        float sx = 0, sy = 0;
        VideoOutsideScale(c.aspect, c.menu, c.eyefinity, c.endSlate, &sx, &sy);
        EXPECT_FLOAT_EQ(sx, c.sx) << c.aspect << " menu " << c.menu;
        EXPECT_FLOAT_EQ(sy, c.sy) << c.aspect << " menu " << c.menu;
    }
    // Through the draw, at exactly 16:9: the scale is the whole virtual screen.
    cGvar* camera = FindGvar("CameraAspectRatio");
    // The item takes its aspect from this variable at draw time, so it is set before Render.
    ASSERT_NE(camera, nullptr);
    static_cast<cFGvar*>(camera)->SetValue(wide);
    cVideoScorer* v = Make();
    v->outside = true;
    v->Render(0);
    // Compared exactly, since at 16:9 neither side is stretched.
    EXPECT_EQ(v->sprite->scaleX, 640.0f);
    EXPECT_EQ(v->sprite->scaleY, 480.0f);
}

TEST_F(VideoItemTest, StaysInvisibleAfterAFinishedFadeOut) {
    cVideoScorer* v = Make();
    double seconds = 0.5;
    EXPECT_EQ(v->SetProperty("FadeOut", true, nullptr, &seconds, nullptr), 2);
    // Twenty steps of 0.1 s run well past the 0.5 s fade, which shows that the factor stops at 0
    // and does not swing back or start again.
    for (int i = 0; i < 20; ++i) {
        Step(0.1);
        v->Render(0);
    }
    // Starts at -1, which is not a fade factor, so a read that wrote nothing would fail the check
    // below.
    double factor = -1;
    EXPECT_EQ(v->SetProperty("FadeFactor", false, nullptr, &factor, nullptr), 2);
    EXPECT_EQ(factor, 0.0);
    // The sprite's own colour is kept; only the drawn alpha is faded.
    EXPECT_EQ(v->sprite->colour, 0xFFFFFFFFu);
}

// Achievement banner -----------------------------------------------------------------------

uint32_t g_mediaMs = 0;
// The banner times itself on this clock alone, so a test can land on the exact millisecond where a
// state changes.
uint32_t MediaClock() {
    return g_mediaMs;
}

struct BannerTest : HudFixture {
    // The queue outlives a single layer, so it is emptied before and after each test. The clock is
    // in place before the first number is queued because the slide is timed from that moment.
    void SetUp() override {
        HudFixture::SetUp();
        g_mediaMs = 100000;
        SetAchievementBannerClock(&MediaClock);
        ClearAchievementBannerQueue();
    }
    // The base goes first, so that a banner still in the layer is dropped while the test's clock
    // is installed. Only then are the clock and the queue reset.
    void TearDown() override {
        HudFixture::TearDown();
        SetAchievementBannerClock(nullptr);
        ClearAchievementBannerQueue();
    }
    // One frame at the clock moved by ms: the layer's update then its second pass.
    void Frame(uint32_t ms) {
        // The clock moves before anything is updated or drawn, so the states checked after a frame
        // belong to the new time. Step takes seconds, hence the division.
        g_mediaMs += ms;
        Step(ms / 1000.0);
        layer->Render(0);
    }
    // A zero ends the queue, so the count stops at the first one. The bound is needed for a full
    // queue, which has no zero in it.
    int Queued() const {
        int n = 0;
        while (n < kAchievementBannerQueue && AchievementBannerQueue()[n] != 0)
            ++n;
        return n;
    }
};

// State 1 slides in over 500 ms from y 480 to 420, state 2 holds, state 3 slides out over 500 ms
// and state 0 is idle. Both slides are eased by s(t) = 3t^2 - 2t^3, which gives 0.5 at the half
// and 0.1875 - 0.03125 = 0.15625 at the quarter.
TEST_F(BannerTest, ThreeUnlocksShowOneAfterAnotherWithTheirTiming) {
    QueueAchievementBanner(1);
    QueueAchievementBanner(2);
    QueueAchievementBanner(3);
    cUnlockAchievementScorer* b = GetAchievementBanner();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->outside);
    EXPECT_TRUE(b->persistent);
    // linked last in layer 0's top-level chain
    cScorerItem* last = layer->firstItem;
    while (last && last->next)
        last = last->next;
    EXPECT_EQ(last, b);
    // The first number went straight to the banner, so only 2 and 3 are waiting.
    EXPECT_EQ(Queued(), 2);
    EXPECT_STREQ(b->heading, "Achievement Unlocked!");
    EXPECT_STREQ(b->title, "");
    for (int trophy = 1; trophy <= 3; ++trophy) {
        ASSERT_EQ(GetAchievementBanner(), b);
        EXPECT_EQ(b->trophy, trophy);
        EXPECT_EQ(b->state, 1);
        // The next number starts in the very draw that ended the last one, so each round begins at
        // y 480 with no time lost between them.
        const uint32_t start = g_mediaMs;
        Frame(0);
        EXPECT_FLOAT_EQ(b->bannerY, 480.0f);
        Frame(250); // half way in: s(0.5) = 0.5
        EXPECT_FLOAT_EQ(b->bannerY, 450.0f);
        Frame(250);
        EXPECT_EQ(b->state, 2);
        EXPECT_FLOAT_EQ(b->bannerY, 420.0f);
        // The hold is counted from the frame that ended the slide in and lasts until more than
        // 8000 ms have passed: at exactly 8000 the state is still 2, and one millisecond later it
        // is 3.
        Frame(8000);
        EXPECT_EQ(b->state, 2);
        Frame(1);
        EXPECT_EQ(b->state, 3);
        Frame(125); // a quarter of the way out: s(0.25) = 0.15625
        EXPECT_FLOAT_EQ(b->bannerY, 420.0f + 60.0f * 0.15625f);
        Frame(375);
        // 250 + 250 + 8000 + 1 + 125 + 375 = 9001 ms for one trophy.
        EXPECT_EQ(g_mediaMs - start, 9001u);
        // out: the next entry starts at once, or the banner goes idle
        EXPECT_EQ(b->state, trophy < 3 ? 1 : 0);
    }
    // Idle: the item marks itself and the layer deletes it; the pointer clears.
    Frame(16);
    // Two frames are needed: the item is only marked in the first, and the layer removes marked
    // items in a later update.
    Frame(16);
    EXPECT_EQ(GetAchievementBanner(), nullptr);
    EXPECT_EQ(layer->GetItem("AchievementUnlocked"), nullptr);
    // A later unlock makes a new banner.
    QueueAchievementBanner(4);
    ASSERT_NE(GetAchievementBanner(), nullptr);
    EXPECT_EQ(GetAchievementBanner()->trophy, 4);
}

// Number 1 leaves the queue at once, so 2 to 33 fill its 32 places and 34 finds no room. The
// entries already waiting keep their order.
TEST_F(BannerTest, TheThirtyThirdWaitingNumberIsDropped) {
    QueueAchievementBanner(1); // shown at once
    for (int n = 2; n <= 34; ++n)
        QueueAchievementBanner(n);
    EXPECT_EQ(Queued(), 32);
    EXPECT_EQ(AchievementBannerQueue()[0], 2);
    EXPECT_EQ(AchievementBannerQueue()[31], 33);
    EXPECT_EQ(GetAchievementBanner()->trophy, 1);
}

// Zero is turned away before a banner is made. A negative number does make one, but it stays idle
// at state 0 and the next frame marks it for removal.
TEST_F(BannerTest, ZeroAndNegativeNumbersShowNothing) {
    QueueAchievementBanner(0);
    EXPECT_EQ(GetAchievementBanner(), nullptr);
    QueueAchievementBanner(-5);
    cUnlockAchievementScorer* b = GetAchievementBanner();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state, 0);
    EXPECT_EQ(Queued(), 0);
    Frame(16);
    EXPECT_TRUE(b->IsMarked());
    // the next unlock shows, on a fresh item
    QueueAchievementBanner(2);
    ASSERT_NE(GetAchievementBanner(), nullptr);
    // A marked banner is about to go, so it must not be reused for the new number. From here on
    // the old pointer is only compared, never read.
    EXPECT_NE(GetAchievementBanner(), b);
    EXPECT_EQ(GetAchievementBanner()->state, 1);
    EXPECT_EQ(GetAchievementBanner()->trophy, 2);
    // The old item is due to be removed in this frame. That must not clear the pointer to the new
    // banner or disturb its state.
    Frame(16);
    EXPECT_EQ(GetAchievementBanner()->state, 1);
}

TEST_F(BannerTest, NoHudHoldsTheBannerWhereItWas) {
    QueueAchievementBanner(1);
    cUnlockAchievementScorer* b = GetAchievementBanner();
    Frame(250);
    EXPECT_FLOAT_EQ(b->bannerY, 450.0f);
    // The ten seconds without a HUD are longer than a banner's whole run of 9001 ms. If the hidden
    // time counted, the banner would be finished by the time the HUD returns.
    GetScorerVars().NoHUD = 1;
    for (int i = 0; i < 10; ++i)
        Frame(1000);
    EXPECT_EQ(b->state, 1);
    GetScorerVars().NoHUD = 0;
    Frame(0);
    EXPECT_FLOAT_EQ(b->bannerY, 450.0f);
    // 250 ms were used before the HUD went and 250 ms now, which completes the 500 ms slide in.
    Frame(250);
    EXPECT_EQ(b->state, 2);
}

// Releasing the popup removes the item at once, without waiting for a frame, and the waiting
// number stays at the front of the queue.
TEST_F(BannerTest, LevelLoadDeletesTheBannerAndKeepsTheQueue) {
    QueueAchievementBanner(1);
    QueueAchievementBanner(2);
    ASSERT_NE(GetAchievementBanner(), nullptr);
    ReleaseAchievementPopup();
    EXPECT_EQ(GetAchievementBanner(), nullptr);
    // Checks the chain itself as well as the pointer, since a layer that still linked the deleted
    // item would walk into freed memory.
    for (cScorerItem* i = layer->firstItem; i; i = i->next)
        EXPECT_STRNE(i->name.c_str(), "AchievementUnlocked");
    EXPECT_EQ(AchievementBannerQueue()[0], 2);
    // the factory makes the kind but never links it
    cScorerItem* loose = layer->NewItem("Loose", "UnlockedAchievement", true, true);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(layer->GetItem("Loose"), nullptr);
    // The layer never linked this item and so will not delete it; that is left to the test.
    delete loose;
}

// Particles --------------------------------------------------------------------------------

int g_endSteps = 0;
int g_onRenders = 0;
// Starts at -1, a position the moving particle never has, so a callback that did not run can be
// told from one that read 0.
float g_endPos = -1;
// The particle whose position the end callback records. It is cleared before the fixture takes the
// layer down, because the particle goes with its item.
cParticleScorerItem* g_watched = nullptr;

// Reads the position from inside the callback because the particle is deleted in the same step;
// afterwards the test's pointer is no longer valid.
void EndStep(cAbstractFile*) {
    ++g_endSteps;
    if (g_watched)
        g_endPos = g_watched->Pos[0];
}

void OnRender(cAbstractFile*) {
    ++g_onRenders;
}

// Registers the two callbacks during static initialisation, before a test can name them. The
// entries are static because the registry is given their addresses. Scripts refer to these
// functions with a leading '!', which is not part of the registered name.
struct Natives {
    Natives() {
        static NativeScriptFuncEntry a, b;
        RegisterNativeScriptFunc(&a, "TestParticleEndStep", &EndStep);
        RegisterNativeScriptFunc(&b, "TestParticleOnRender", &OnRender);
    }
} g_natives;

// Each test starts with one empty particle item and one registered sprite, "spark".
struct ParticleTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        g_endSteps = g_onRenders = 0;
        g_endPos = -1;
        g_watched = nullptr;
        item = dynamic_cast<cParticleScorer*>(layer->NewItem("Sparks", "Particle", true, true));
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->AddSprite("spark", "2D/white.alpha.tga", "AddAlpha", 0, 0), nullptr);
    }
    void TearDown() override {
        g_watched = nullptr;
        HudFixture::TearDown();
    }
    // A particle that goes from x 0 to 100 and from opaque white to transparent red. The argument
    // sets only the particle's own countdown: oFrom.Time stays 1 and oTo.Time 0, so a longer life
    // means a wait before the movement.
    cParticleScorerItem* Moving(float time) {
        cParticleScorerItem* p = item->AddParticle("spark", time, false);
        p->oTo.Pos[0] = 100;
        p->oTo.Color = 0x00FF0000u;
        return p;
    }
    // Calls a script method without a Lua state, so only its effect on the object can be checked,
    // not a returned value.
    int Call(cBaseScriptType* o, const char* method, sArgCollection* args) {
        return ScriptCallFunction(o, method, args, nullptr);
    }
    cParticleScorer* item = nullptr;
};

// The countdown reads 1, 0.75 and 0.5 at the first three steps, and the position uses it before
// the step is taken off, giving 0, 25 and 50. The fourth step brings it from 0.25 to 0, so the
// particle jumps to oTo at 100 and never shows 75.
TEST_F(ParticleTest, MovesLinearlyOverASecondAndEndsAtTheEndState) {
    cParticleScorerItem* p = Moving(1.0f);
    p->OnEndStep.SetFunc("!TestParticleEndStep");
    g_watched = p;
    const float expected[] = {0, 25, 50};
    for (float x : expected) {
        item->Step(0.25f, true);
        EXPECT_FLOAT_EQ(p->Pos[0], x);
    }
    // colour channels blend and truncate: at k = 0.5 alpha 127, red 255
    EXPECT_EQ(p->Color, 0x7FFF7F7Fu);
    EXPECT_EQ(item->Count(), 1);
    // the last frame shows oTo, calls OnEndStep once, then the particle goes
    item->Step(0.25f, true);
    EXPECT_EQ(g_endSteps, 1);
    EXPECT_EQ(g_endPos, 100.0f);
    EXPECT_EQ(item->Count(), 0);
}

// A life of 2 lies above oFrom.Time, which is 1. The countdown at the six steps is 2, 1.75, 1.5,
// 1.25, 1 and 0.75, so the particle rests at the start for five of them and is a quarter of the
// way along at the sixth.
TEST_F(ParticleTest, WaitsAtTheStartStateAboveItsTime) {
    cParticleScorerItem* p = Moving(2.0f);
    p->OnEndStep.SetFunc("!TestParticleEndStep");
    const float expected[] = {0, 0, 0, 0, 0, 25};
    for (float x : expected) {
        item->Step(0.25f, false);
        EXPECT_FLOAT_EQ(p->Pos[0], x);
    }
    EXPECT_EQ(g_endSteps, 0);
    // OnEndStep is a one-shot: it fires once even while the step stays over
    p->oFrom.Time = 3.0f;
    // The countdown now stands at 0.5, below the new end time of 0.6, so the movement is over
    // while the particle still has time to live. That keeps it in the list for two more steps,
    // enough to show that the callback is not called again.
    p->oTo.Time = 0.6f;
    item->Step(0.05f, false);
    EXPECT_EQ(g_endSteps, 1);
    item->Step(0.05f, false);
    EXPECT_EQ(g_endSteps, 1);
    EXPECT_FALSE(p->OnEndStep.IsSet());
}

// With OnRender set, the step calls it and leaves the position alone, so x stays 7. The countdown
// still runs, from 1 to 0.5 in two steps, so such a particle still ages.
TEST_F(ParticleTest, OnRenderReplacesTheAnimation) {
    cParticleScorerItem* p = Moving(1.0f);
    p->OnRender.SetFunc("!TestParticleOnRender");
    p->Pos[0] = 7;
    item->Step(0.25f, true);
    item->Step(0.25f, true);
    EXPECT_EQ(g_onRenders, 2);
    EXPECT_EQ(p->Pos[0], 7.0f);
    EXPECT_FLOAT_EQ(p->Time, 0.5f);
}

TEST_F(ParticleTest, NoHudKeepsTheirTime) {
    cParticleScorerItem* p = Moving(1.0f);
    // the layer's update draws the item
    GetScorerVars().NoHUD = 1;
    // Runs through the layer instead of calling the item's Step directly, because the test is
    // about the whole item being passed over while the HUD is off.
    Step(0.1);
    EXPECT_EQ(p->Time, 1.0f);
    GetScorerVars().NoHUD = 0;
    Step(0.1);
    EXPECT_NEAR(p->Time, 0.9f, 1e-5);
}

// The last argument chooses the end of the list: true appends, false puts the particle in front.
// Adding a, b and c with true, false, true gives b, a, c. Sprite names are found without regard to
// case.
TEST_F(ParticleTest, ListOrderAndUnregisteredSprites) {
    cParticleScorerItem* a = item->AddParticle("spark", 1, true); // empty list: the head
    EXPECT_EQ(item->head, a);
    cParticleScorerItem* b = item->AddParticle("spark", 1, false);
    cParticleScorerItem* c = item->AddParticle("SPARK", 1, true);
    EXPECT_EQ(item->head, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->sprite, a->sprite);
    // A name never registered: no sprite, SetIdx does nothing, it still moves.
    cParticleScorerItem* ghost = item->AddParticle("nothing", 1, false);
    EXPECT_EQ(ghost->sprite, nullptr);
    ghost->Size[0] = 3;
    ghost->SetIdx(2);
    EXPECT_EQ(ghost->Size[0], 3.0f);
    ghost->oTo.Pos[1] = 40;
    ghost->OnEndStep.SetFunc("!TestParticleEndStep");
    // All four particles live for 1 s, so these steps empty the list, yet the counter reaches only
    // 1 because the ghost alone has a callback.
    for (int i = 0; i < 4; ++i)
        item->Step(0.25f, true);
    EXPECT_EQ(g_endSteps, 1);
    EXPECT_EQ(item->Count(), 0);
}

// Blend names are matched without regard to case, and an unknown one gives -1. Registering a
// sprite under a name that differs only in case counts as a duplicate: the call returns null and
// the first sprite stays.
TEST_F(ParticleTest, SpritesTakeTheirBlendByName) {
    const struct {
        const char* name;
        int mode;
    } names[] = {{"None", 0},     {"addone", 1}, {"AddAlpha", 2}, {"blend", 3},
                 {"InvBlend", 4}, {"FILTER", 5}, {"PreMul", 6},   {"Glow", -1}};
    for (const auto& n : names)
        EXPECT_EQ(ParticleBlendMode(n.name), n.mode) << n.name;
    // A registered name stays; the second sprite is reported and discarded.
    CSprite2D* first = item->FindSprite("spark");
    EXPECT_EQ(item->AddSprite("Spark", "2D/white.alpha.tga", "Blend", 0, 0), nullptr);
    EXPECT_EQ(item->FindSprite("spark"), first);
    EXPECT_TRUE(Logged("CHashTable: Symbol already defined: 'Spark'"));
    CSprite2D* blend = item->AddSprite("b", "2D/white.alpha.tga", "blend", 0, 0);
    CSprite2D* glow = item->AddSprite("g", "2D/white.alpha.tga", "Glow", 2, 0);
    CSprite2D* alpha = item->AddSprite("a", "2D/white.alpha.tga", "AddAlpha", 0, 0);
    ASSERT_TRUE(blend && glow && alpha);
    EXPECT_EQ(blend->scaleX, 1.0f);
    EXPECT_EQ(blend->pivotX, 0.5f);
    // "Glow" with i1 = 2 draws as "AddAlpha" does, not as "Blend"
    auto pair = [](CSprite2D* s) {
        const CMaterial* m = s->GetRecord() ? s->GetRecord()->material : nullptr;
        return m ? std::make_pair(m->srcBlend, m->dstBlend) : std::make_pair(-1, -1);
    };
    // This check against the table also proves that the materials were found. A sprite without one
    // gives (-1, -1), and two such pairs would be equal to each other in the next check.
    EXPECT_EQ(pair(blend), std::make_pair(SpriteBlendPairs[3][0], SpriteBlendPairs[3][1]));
    EXPECT_EQ(pair(glow), pair(alpha));
    EXPECT_NE(pair(glow), pair(blend));
}

TEST_F(ParticleTest, ScriptMethodsAndMembers) {
    sArgCollection args{};
    {
        cScriptArgsWriter w(&args);
        w.WriteString("spark");
        w.WriteFloat(2.0f);
        w.WriteInt(1);
    }
    // The arguments must match in number and type: sprite name, life in seconds, and whether to
    // append.
    EXPECT_EQ(Call(item, "AddParticle", &args), 0); // no state: nothing pushed
    ASSERT_EQ(item->Count(), 1);
    cParticleScorerItem* p = item->head;
    EXPECT_EQ(p->Time, 2.0f);
    // Another signature does nothing.
    sArgCollection wrong{};
    cScriptArgsWriter(&wrong).WriteString("spark");
    Call(item, "AddParticle", &wrong);
    Call(item, "AddSprite", &wrong);
    EXPECT_EQ(item->Count(), 1);
    EXPECT_EQ(item->sprites.size(), 1u);

    // "Rot" in degrees, stored in radians.
    double deg = 90;
    EXPECT_TRUE(ScriptAccessFloat(p, "Rot", &deg, true));
    EXPECT_FLOAT_EQ(p->Rot, 1.5707964f);
    deg = 0;
    EXPECT_TRUE(ScriptAccessFloat(p, "Rot", &deg, false));
    EXPECT_NEAR(deg, 90.0, 1e-4);
    // The steps are embedded and cannot be replaced.
    cBaseScriptType* from = nullptr;
    EXPECT_TRUE(ScriptAccessObject(p, "oFrom", &from, false));
    EXPECT_EQ(from, &p->oFrom);
    // Reading gives the address of the step inside the particle, and writing is refused, so a
    // script can change a step's members but not swap the step for another.
    EXPECT_FALSE(ScriptAccessObject(p, "oFrom", &from, true));
    double t = 5;
    // t starts at 5 so that reading the default end time of 0 shows as a change.
    EXPECT_TRUE(ScriptAccessFloat(&p->oTo, "Time", &t, false));
    EXPECT_EQ(t, 0.0);
    // "Func" keeps 31 characters.
    const char* curve = "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq";
    EXPECT_TRUE(ScriptAccessString(p, "Func", &curve, true));
    EXPECT_EQ(std::strlen(p->Func), 31u);
    // CopyFrom and CopyTo take the state but not the time.
    p->Pos[0] = 12;
    p->Color = 0x11223344u;
    p->Time = 9;
    sArgCollection none{};
    Call(p, "CopyFrom", &none);
    Call(p, "CopyTo", &none);
    EXPECT_EQ(p->oFrom.Pos[0], 12.0f);
    EXPECT_EQ(p->oTo.Color, 0x11223344u);
    // The particle's own time is 9 by now, so the 1 left in oFrom shows that the copy passed over
    // the time.
    EXPECT_EQ(p->oFrom.Time, 1.0f);
    // With arguments they do nothing.
    p->Pos[0] = 13;
    // Passes the arguments left from AddParticle. The position was first changed to 13, so a copy
    // that did happen would show in oFrom.
    Call(p, "CopyFrom", &args);
    EXPECT_EQ(p->oFrom.Pos[0], 12.0f);
}

// Pad picture ------------------------------------------------------------------------------

struct PadTest : HudFixture {
    // Both conditions for drawing are set here, the switch and action set 3, so a test that
    // expects no quads has to turn one of them off.
    void SetUp() override {
        HudFixture::SetUp();
        pad = dynamic_cast<cPadScorer*>(layer->NewItem("Pad", "Pad", true, true));
        ASSERT_NE(pad, nullptr);
        ShowScorerPad() = true;
        ASSERT_TRUE(SetCurrentActionSet(3));
    }
    // The switch and the actions' values are global and outlive the layer, so they are put back
    // for the next test.
    void TearDown() override {
        ShowScorerPad() = false;
        ActionsClearAll();
        HudFixture::TearDown();
    }
    // Writes the action's current value directly, with no device behind it. The value stays until
    // a test changes it or TearDown clears it.
    static void Press(const char* action, float value) {
        cInputAction* a = FindAction("Walk", action);
        ASSERT_NE(a, nullptr) << action;
        a->current[0] = value;
    }
    // Builds the pad's quads without drawing them. Each call counts as a frame: the buttons' fade
    // timers move on by dt, and a dt of 0 looks at the present state without changing it.
    std::vector<sPadQuad> Quads(float dt) {
        std::vector<sPadQuad> q;
        pad->BuildQuads(0, dt, &q);
        return q;
    }
    // Returns the first quad that uses this frame, or null. The pointer leads into the caller's
    // vector and is good only as long as that vector lives.
    static const sPadQuad* Find(const std::vector<sPadQuad>& quads, int frame) {
        for (const sPadQuad& q : quads)
            if (q.frame == frame)
                return &q;
        return nullptr;
    }
    cPadScorer* pad = nullptr;
};

// The switch and the action set are turned off one at a time, so each is shown to be enough on its
// own to hide the pad.
TEST_F(PadTest, DrawnOnlyInTheWalkSetWhileSwitchedOn) {
    EXPECT_FALSE(Quads(0).empty());
    ShowScorerPad() = false;
    EXPECT_TRUE(Quads(0).empty());
    ShowScorerPad() = true;
    ASSERT_TRUE(SetCurrentActionSet(0));
    EXPECT_TRUE(Quads(0).empty());
    cGvar* g = FindGvar("ShowScorerPad");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetType(), GVAR_TYPE_BOOL);
}

TEST_F(PadTest, SizeScalesEveryPart) {
    pad->x = 300;
    pad->y = 200;
    // A new pad has size 0. Its quads are still built, but with all corners on the centre.
    for (const sPadQuad& q : Quads(0))
        for (float c : q.corners)
            EXPECT_EQ(c, 0.0f) << q.frame;
    // At size 32 the cross and the buttons sit at their stored offsets: PosCross has x -60, which
    // puts the cross at 300 - 60 = 240.
    pad->w = pad->h = 32;
    const std::vector<sPadQuad> quads = Quads(0);
    const sPadQuad* right = Find(quads, 30);
    ASSERT_NE(right, nullptr);
    EXPECT_FLOAT_EQ(right->cx, 370);
    EXPECT_FLOAT_EQ(right->cy, 200);
    EXPECT_FLOAT_EQ(right->corners[2] - right->corners[0], 16);
    const sPadQuad* cross = Find(quads, 5);
    ASSERT_NE(cross, nullptr);
    EXPECT_FLOAT_EQ(cross->cx, 240);
    // the right stick's offset is not scaled
    const sPadQuad* rightCap = Find(quads, 66);
    ASSERT_NE(rightCap, nullptr);
    EXPECT_FLOAT_EQ(rightCap->cx, 320);
    // an upright cap at rest: grey 192, corners at +-12
    EXPECT_EQ(rightCap->colour, 0xFFC0C0C0u);
    EXPECT_NEAR(rightCap->corners[6], 12.0f, 1e-4);
}

TEST_F(PadTest, ReleasedButtonFadesFromOffToOutOverTimeOut) {
    pad->w = pad->h = 32;
    // The quads live in a temporary vector, so the colour is copied out in the same expression.
    // Each call also moves the fade on by dt, which makes the order of the checks below part of
    // the test.
    auto colour = [&](float dt) { return Find(Quads(dt), 30)->colour; };
    EXPECT_EQ(colour(0), pad->btnOut); // timers start at 0
    Press("RangedAttack", 1);
    // Pressing winds the button's timer up to TimeOut and shows btnOn however long the frame was.
    // On release the timer runs down from there, so the fade begins at btnOff and ends at btnOut,
    // where it stays. Half way, alpha is (255 + 64) / 2 = 159.5, cut to 159 or 0x9F.
    EXPECT_EQ(colour(0.1f), pad->btnOn);
    Press("RangedAttack", 0);
    EXPECT_EQ(colour(0), pad->btnOff);
    // half of TimeOut: halfway between 0xFF404040 and 0x40404040
    EXPECT_EQ(colour(0.25f), 0x9F404040u);
    EXPECT_EQ(colour(0.25f), pad->btnOut);
    EXPECT_EQ(colour(0.25f), pad->btnOut);
    Press("RangedAttack", 1);
    EXPECT_EQ(colour(0.1f), pad->btnOn);
}

// The two kinds of button have different thresholds: a trigger lights with a light pull of 0.06,
// while a shoulder button at exactly 0.5 does not count as pressed. Its timer is still 0, so it
// shows btnOut and not btnOff.
TEST_F(PadTest, TriggerLightsAtSixHundredthsAndShoulderNotAtHalf) {
    Press("Grip", 0.06f);
    Press("SpecialPlus", 0.5f);
    const std::vector<sPadQuad> quads = Quads(0.1f);
    EXPECT_EQ(Find(quads, 12)->colour, pad->btnOn);
    EXPECT_EQ(Find(quads, 4)->colour, pad->btnOut);
}

TEST_F(PadTest, MembersPackColoursAndReadOffsets) {
    float r = 255, g = 0, b = 0, a = 128;
    EXPECT_TRUE(pad->VectorProperty("btnOn", true, &r, &g, &b, &a));
    EXPECT_EQ(pad->btnOn, 0x80FF0000u);
    float x = 0, y = 0, z = 5, w = 0;
    // An offset has only x and y. Reading it sets z to 0 as well, which is why z starts at 5 here.
    EXPECT_TRUE(pad->VectorProperty("PosCross", false, &x, &y, &z, &w));
    EXPECT_EQ(x, -60.0f);
    EXPECT_EQ(z, 0.0f);
    bool on = true;
    EXPECT_TRUE(pad->AccessBool("bShowCross", &on, false));
    EXPECT_TRUE(on);
    on = false;
    EXPECT_TRUE(pad->AccessBool("bShowCross", &on, true));
    // Switching a part off leaves its quad out of the list altogether, rather than making it
    // transparent.
    EXPECT_EQ(Find(Quads(0), 5), nullptr);
    double timeOut = 2;
    EXPECT_TRUE(pad->AccessFloat("TimeOut", &timeOut, true));
    EXPECT_EQ(pad->TimeOut, 2.0f);
}

} // namespace
