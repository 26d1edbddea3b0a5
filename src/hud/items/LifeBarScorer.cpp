// The life bar item: data, script interface, render entry, show and hide,
// the player's and the companion's life bars and the boss bar.
#include "hud/items/LifeBarScorer.h"

#include "Actions/ActClass.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/Material.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/SaveVars/SaveVars.h"
#include "Global/Script/ScriptHooks.h"
#include "Input/IDevice/InputActions.h"
#include "Main/Debug/DebugOutput.h"
#include "World/ValueModifier.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/settings/LifeBarSettings.h"
#include "hud/settings/TextSettings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Not owned. While it is null, Put records nothing.
std::vector<sLifeBarDraw>* g_trace = nullptr;

LifeBarSettings& S() {
    return GetLifeBarSettings();
}

const char* HudPathValue() {
    const char* p = HudPathVar();
    return p ? p : "";
}

// The type is checked before the cast, so a missing variable or one that is not a string gives an
// empty text.
const char* TextGvar(const char* name) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_STRING ? static_cast<cSGvar*>(g)->GetValue() : "";
}

// Division that answers 0 instead of dividing by nothing.
float Frac(float a, float b) {
    // A negative divisor also gives 0.
    return b > 0 ? a / b : 0;
}

// Keeps NaN and values beyond the int range away from the cast, which would be undefined for them.
int Trunc(float v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483647;
    if (v <= -2147483520.0f)
        return -2147483647;
    return int(v);
}

// The triangle wave |fmod(t * s, 2) - 1|.
float Wave(float t, float s) {
    return std::fabs(std::fmod(t * s, 2.0f) - 1.0f);
}

// Half transparent, with the red pulsing once per 0.8 time units: t = 0 gives 255, t = 0.2 about
// half, t = 0.4 gives 0. HeartBeat uses the same period.
uint32_t BlinkRed(float t) {
    return 0x7F000000u | uint32_t(Trunc(Wave(t, 2.5f) * 255.0f) & 0xFF) << 16;
}

// The alpha is cut to its low byte, not clamped.
uint32_t WithAlpha(uint32_t rgb, int alpha) {
    return uint32_t(alpha & 0xFF) << 24 | (rgb & 0x00FFFFFFu);
}

float Random01() {
    return float(Rand()) / 32767.0f;
}

// A sprite object can exist without a usable picture, so the whole chain down to a map with a real
// size is tested. A null sprite is allowed and counts as having none.
bool HasTexture(CSprite2D* s) {
    if (!s || !s->record || !s->record->material)
        return false;
    CMapaMat* map = s->record->material->maps[MAT_SLOT_DIFFUSE];
    int w = 0, h = 0;
    return map && map->GetSize(&w, &h) && w > 0 && h > 0;
}

void AnchorPos(cScorerPos& pos, float* x, float* y) {
    pos.GetPos(x, y);
}

// With a pivot of 0 and a scale of 1 the draw position is the frame's top left corner, which the
// layout sums in the drawers rely on. The caller owns the sprite.
CSprite2D* Atlas(const char* file, int mode) {
    auto* s = new CSprite2D(file, nullptr, mode, 0x10060);
    s->pivotX = s->pivotY = 0;
    s->scaleX = s->scaleY = 1;
    return s;
}

// A random texture edge gives the noise a different start for each life bar. onV chooses the
// vertical edge, used for the two magic bars.
CSprite2D* Noise(bool onV) {
    auto* s = new CSprite2D(GetLifeBarSettings().BarNoisePath.c_str(), nullptr, 2, 0x80034);
    s->Reset();
    if (onV)
        s->bottomV = Random01();
    else
        s->leftU = Random01();
    return s;
}

// Picked by index: 1 moves the bar noise vertically, 3 drives the companion's noise. The order
// therefore matters.
const char* kCurves[4] = {"qo", "iC", "iai", "os"};

} // namespace

// The vector stays the caller's and must outlive the tracing. Pass null before it is destroyed.
// Entries are appended and not cleared here.
void SetLifeBarDrawTrace(std::vector<sLifeBarDraw>* trace) {
    g_trace = trace;
}

// Created on the first call and kept until the program ends, so the combo latch and the boss noise
// offset outlive a single life bar.
sLifeBarShared& LifeBarShared() {
    static sLifeBarShared shared;
    return shared;
}

// The shown values start from the current settings, so a new life bar does not animate towards
// them from zero.
cLifeBarScorer::cLifeBarScorer() {
    LifeBarSettings& s = S();
    lightPower = s.ScorerLightPower;
    lightMax = s.ScorerLightPowerMax;
    darkPower = s.ScorerDarkPower;
    darkMax = s.ScorerDarkPowerMax;
    increaseDivisor = s.BarSpeedModifierIncr;
    // Equal start values keep the first frame from seeing a fall in ammunition.
    for (int n = 0; n < 4; ++n)
        shownAmmo[n] = lastAmmo[n] = s.ScorerWeapon[n];

    const char* hud = HudPathValue();
    const char* mg = TextGvar("HUDmgPath");
    m_sprites[SPR_HUD] = Atlas(hud, 3);
    m_sprites[SPR_HUD_GLOW] = Atlas(hud, 2);
    m_sprites[SPR_MG] = Atlas(mg, 3);
    m_sprites[SPR_MG_GLOW] = Atlas(mg, 2);
    // Starts empty. DrawHud loads the picture when a boss is shown and its file name is known.
    m_sprites[SPR_BOSS_HEAD] = new CSprite2D;
    auto* white = new CSprite2D("2D/white.alpha.tga", nullptr, 3, 0x80024);
    white->Reset();
    m_sprites[SPR_WHITE] = white;
    m_sprites[SPR_LIFE_NOISE] = Noise(false);
    // Keeps the random start before DrawPlayerBar overwrites the sprite's edge with its own
    // running offset.
    m_lifeNoiseU = m_sprites[SPR_LIFE_NOISE]->leftU;
    m_sprites[SPR_BOSS_NOISE] = Noise(false);
    m_sprites[SPR_LIGHT_NOISE] = Noise(true);
    m_sprites[SPR_DARK_NOISE] = Noise(true);

    const sHudShellHooks& shell = GetHudShellHooks();
    const char* level = shell.levelPath ? shell.levelPath() : "";
    // These sprites are created only when the level path matches the pattern. Elsewhere
    // DrawCompanionBar stops at its HasTexture test.
    if (level && MatchWildcard("*dlc*", level, true)) {
        m_sprites[SPR_MIRELA] = Atlas(s.MirelaHUDPath.c_str(), 3);
        m_sprites[SPR_MIRELA_GLOW] = Atlas(s.MirelaHUDPath.c_str(), 2);
        auto* mw = new CSprite2D("2D/white.alpha.tga", nullptr, 3, 0x24);
        mw->Reset();
        m_sprites[SPR_MIRELA_WHITE] = mw;
        m_sprites[SPR_MIRELA_NOISE] = new CSprite2D(s.MirelaBarNoisePath.c_str(), nullptr, 3, 0x34);
        m_sprites[SPR_FINGER] = Atlas(s.FingerHUDPath.c_str(), 3);
        m_sprites[SPR_FINGER_GLOW] = Atlas(s.FingerHUDPath.c_str(), 2);
        m_sprites[SPR_FINGER_GLOW]->filterMask = 3;
        m_sprites[SPR_BUTTON_GLOW] = Atlas(mg, 2);
        m_sprites[SPR_BUTTON_GLOW]->filterMask = 3;
    }

    // A saved value takes precedence over the global variable. Text that does not start with a
    // number counts as 0 through atoi.
    if (const char* saved = GetSaveVarValue("ToGVar.gvExperience")) {
        experienceTotal = std::atoi(saved);
    } else if (cGvar* g = FindGvar("gvExperience")) {
        // A variable of another type is ignored, since the cast is valid only for an integer one.
        if (g->GetType() == GVAR_TYPE_INT)
            experienceTotal = static_cast<cIGvar*>(g)->GetValue();
    }
    // The settings outlive the item, so these flags could still be set from an earlier life bar.
    s.MirelaScorerActive = false;
    s.ShowFinger = false;
    s.ShowButtonGlow = false;
}

// Owns the sprites in m_sprites. Deleting a slot that was left null has no effect.
cLifeBarScorer::~cLifeBarScorer() {
    for (CSprite2D*& s : m_sprites) {
        delete s;
        s = nullptr;
    }
    S().LifeBarScorerActive = 0;
}

// The layer is looked up on each call. Without it the step is 0, so timers and bars stand still.
float cLifeBarScorer::LayerStep() const {
    cScorer* l = GetScorerLayer(layer);
    return l ? l->step : 0;
}

float cLifeBarScorer::LayerTime() const {
    cScorer* l = GetScorerLayer(layer);
    return l ? l->time : 0;
}

// Together with LayerTime this lets HeartBeat notice that a moment in its cycle was passed since
// the last frame.
float cLifeBarScorer::LayerPrevTime() const {
    cScorer* l = GetScorerLayer(layer);
    return l ? l->prevTime : 0;
}

// The width is unscaled, so callers multiply it by the sprite's scaleX. An unknown sprite or frame
// gives 0.
float cLifeBarScorer::FrameWidth(int which, int frame) {
    CSprite2D* s = GetSprite(which);
    int w = 0, h = 0;
    if (!s || !s->GetFrameRect(frame, &w, &h))
        return 0;
    return float(w);
}

// The trace copies the sprite's state just before the draw, so colour, scale and texture edges
// must be set before Put is called. A missing sprite is neither drawn nor recorded.
void cLifeBarScorer::Put(int which, int frame, float px, float py) {
    CSprite2D* s = GetSprite(which);
    if (!s)
        return;
    if (g_trace) {
        sLifeBarDraw d;
        d.sprite = which;
        d.frame = frame;
        d.x = px;
        d.y = py;
        d.scaleX = s->scaleX;
        d.scaleY = s->scaleY;
        d.colour = s->colour;
        d.u0 = s->leftU;
        d.v0 = s->topV;
        d.u1 = s->rightU;
        d.v1 = s->bottomV;
        d.angle = s->angle;
        g_trace->push_back(d);
    }
    s->DrawFrameAt(frame, px, py);
}

// Reads or writes one named property. The result tells which slot was used: 1 for text, 2 for
// number, 3 for value, and 0 for a refused access. Names not handled here go on to cScorerItem.
int cLifeBarScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    // Any non-zero value sets the flag, and reading gives back 1 or 0. Without an integer slot the
    // access is refused.
    auto flag = [&](bool& f) {
        if (!value)
            return 0;
        if (set)
            f = *value != 0;
        else
            *value = f ? 1 : 0;
        return 3;
    };
    auto integer = [&](int& f) {
        if (!value)
            return 0;
        if (set)
            f = *value;
        else
            *value = f;
        return 3;
    };
    // A write to a read-only number is refused before the field is touched.
    auto num = [&](float& f, bool writable) {
        if (!number || (set && !writable))
            return 0;
        if (set)
            f = float(*number);
        else
            *number = f;
        return 2;
    };
    if (!std::strcmp(p, "ShowScrollOnly"))
        return flag(scrollOnly);
    if (!std::strcmp(p, "ShowExperienceMovement"))
        return flag(showExperienceMovement);
    if (!std::strcmp(p, "HideMagicBars"))
        return flag(hideMagic);
    if (!std::strcmp(p, "HideAllButBossBar"))
        return flag(hideAllButBoss);
    if (!std::strcmp(p, "LaunchTrialEffect"))
        return flag(trialEffect);
    if (!std::strcmp(p, "PlayerFinalLife"))
        return integer(finalLife);
    if (!std::strcmp(p, "PlayerFinalLightMagic"))
        return integer(finalLight);
    if (!std::strcmp(p, "PlayerFinalDarkMagic"))
        return integer(finalDark);
    // Takes the 16-letter name plus one digit from 0 to 3 and nothing after it. The tests run from
    // left to right, so p[16] is read only when the prefix fits.
    if (!std::strncmp(p, "ScorerFakeWeapon", 16) && p[16] >= '0' && p[16] <= '3' && !p[17] && value) {
        const int n = p[16] - '0';
        // The shown count may not exceed the real one. With 5 in ScorerWeapon, writing 4 shows 4
        // while writing 7 changes nothing, yet both count as handled.
        if (!set)
            *value = shownAmmo[n];
        else if (*value <= S().ScorerWeapon[n])
            shownAmmo[n] = *value;
        return 3;
    }
    // Write only: a read goes on to the base class. The 3.0 starts the countdown that DrawWeapons
    // uses for the charging pictures.
    if (!std::strcmp(p, "CristalCharged") && set && value) {
        crystalCharged = *value ? 3.0f : 0.0f;
        return 3;
    }
    // 1.2 is the full length of the fairy's death animation in DrawWeapons, whose formulas depend
    // on this start value.
    if (!std::strcmp(p, "FairyDead") && set && value) {
        fairyDead = *value ? 1.2f : 0.0f;
        return 3;
    }
    // Writing -1 here or to LastBossLife makes DrawBossBar take the boss's current life afresh,
    // without an animation.
    if (!std::strcmp(p, "PrevBossLife"))
        return num(previous[BAR_BOSS], true);
    if (!std::strcmp(p, "LastBossLife"))
        return num(shown[BAR_BOSS], true);
    // The player's shown values can be read but not written. A write skips these tests and reaches
    // the base class.
    if (!set && !std::strcmp(p, "LastLife"))
        return num(shown[BAR_LIFE], false);
    if (!set && !std::strcmp(p, "LastLight"))
        return num(shown[BAR_LIGHT], false);
    if (!set && !std::strcmp(p, "LastDark"))
        return num(shown[BAR_DARK], false);
    if (!std::strcmp(p, "OnDamage") && text) {
        if (set)
            onDamage.SetFunc(*text);
        else
            *text = onDamage.GetName();
        return 1;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

// Swaps in an empty sprite and stores the name. The loading is left to DrawHud, which tries again
// because m_headTried is cleared. A null name is refused like one that is too long, and the old
// head then stays.
bool cLifeBarScorer::ResetBossHead(const char* file) {
    if (!file || std::strlen(file) > 256) {
        DebugPrintfCh(DEBUG_CH_SCRIPT, "ResetBossHead: the texture name is longer than 256 characters\n");
        return false;
    }
    delete m_sprites[SPR_BOSS_HEAD];
    m_sprites[SPR_BOSS_HEAD] = new CSprite2D;
    m_headTried = false;
    S().HUDBossHead = file;
    return true;
}

// The two methods known here need arguments and give 1 without them. If the arguments do not fit
// the expected types, the call goes on to the base class.
int cLifeBarScorer::CallFunction(const char* method, const sArgCollection* args, lua_State* state) {
    if (!method)
        return 0;
    const bool reset = !std::strcmp(method, "ResetBossHead");
    const bool experience = !std::strcmp(method, "AddEnemyExperience");
    if ((reset || experience) && !args)
        return 1;
    cScriptArgs in(args);
    if (reset && in.Match("s")) {
        // Larger than the 256 characters ResetBossHead accepts, with room for the closing zero.
        char file[260];
        if (in.ReadString(file, sizeof(file)))
            ResetBossHead(file);
        return 0;
    }
    if (experience && in.Match("ffff")) {
        float amount = 0, x = 0, y = 0, z = 0;
        // The amount comes first, followed by the world position where the points were earned.
        in.ReadFloat(&amount);
        in.ReadFloat(&x);
        in.ReadFloat(&y);
        in.ReadFloat(&z);
        // An amount that is no number or beyond the integer range adds nothing.
        if (amount == amount && std::fabs(amount) < 2147483520.0f)
            AddEnemyExperience(Trunc(amount), x, y, z);
        return 0;
    }
    return cScorerItem::CallFunction(method, args, state);
}

void cLifeBarScorer::Render(int) {
    // Leaves before LifeBarScorerActive is touched, so a hidden HUD keeps the flag's last value.
    if (GetScorerVars().NoHUD != 0)
        return;
    LifeBarSettings& s = S();
    // Cleared first and set again below, so the flag is 0 whenever the action set does not allow
    // the bar. A missing player still leaves it at 1.
    s.LifeBarScorerActive = 0;
    const int mode = GetCurrentActionSet();
    if (mode != 3 && !(mode == 2 && hideAllButBoss))
        return;
    cWorld* world = GetWorld();
    cEntity* player = world ? world->FindEntity(GetHudVars().PlayerCharName.c_str()) : nullptr;
    s.LifeBarScorerActive = 1;
    if (!player)
        return;
    // The margins are half the save area's share on a 640 by 480 screen: a share of 0.1 gives 32
    // and 24.
    DrawHud(s.SaveAreaPerc * 0.5f * 640.0f, s.SaveAreaPerc * 0.5f * 480.0f, player);
}

// Moves a shown value at its stored rate and stops it at the target. From 100 towards 60 at a rate
// of -80 it arrives after 0.5. The rate is not cleared, but the clamp holds the value there.
void cLifeBarScorer::AdvanceShown(int bar, float target, float dt) {
    float& v = shown[bar];
    v += rates[bar] * dt;
    if ((rates[bar] > 0 && v > target) || (rates[bar] < 0 && v < target))
        v = target;
}

// Compares the life with the previous frame and sets the rate that AdvanceShown uses later in the
// same frame. playerLife must be up to date before the call.
void cLifeBarScorer::TrackLife() {
    LifeBarSettings& s = S();
    const float target = playerLife;
    // -1 stands for not yet known. The bar then starts at the current life and does not fill up
    // from nothing.
    if (shown[BAR_LIFE] == -1)
        shown[BAR_LIFE] = target;
    if (previous[BAR_LIFE] == -1)
        previous[BAR_LIFE] = target;
    if (target == previous[BAR_LIFE])
        return;
    if (previous[BAR_LIFE] > target)
        lifeShake = 0.5f;
    float divisor;
    // With this flag, gains use increaseDivisor and losses BarSpeedModifier. Without it one speed
    // serves both directions, and the shake that was just started is cancelled.
    if (s.MirelaLifeIncrInterpolation) {
        divisor = shown[BAR_LIFE] < target ? increaseDivisor : s.BarSpeedModifier;
    } else {
        divisor = s.MirelaBarSpeedModifier;
        lifeShake = 0;
    }
    // The divisor is the time the whole change takes: 40 points over 2 give a rate of 20. With a
    // divisor of 0 the bar jumps straight to the target.
    rates[BAR_LIFE] = divisor != 0 ? (target - shown[BAR_LIFE]) / divisor : 0;
    if (divisor == 0)
        shown[BAR_LIFE] = target;
    previous[BAR_LIFE] = target;
    s.ScorerActive = 1;
    // The gem speed serves a single change of life, after which the normal speed returns.
    if (increaseDivisor == s.BarSpeedModifierIncrGems)
        increaseDivisor = s.BarSpeedModifierIncr;
}

void cLifeBarScorer::HeartBeat(float t, float tPrev) {
    LifeBarSettings& s = S();
    if (!(std::fmod(t, 0.8f) > 0.4f && std::fmod(tPrev, 0.8f) < 0.4f))
        return;
    cWorld* world = GetWorld();
    const float now = world ? world->GetTotalTime() : 0;
    // The faded volume applies once the last damage is longer ago than SoundTimeHeartBeat.
    const float volume = now - s.LastDamageTimeStamp > s.SoundTimeHeartBeat ? s.SoundVolHeartBeatFaded : s.SoundVolHeartBeat;
    PlayHUDSound(s.SoundNameHeartBeat.c_str(), volume, 0, false);
}

// The steps depend on their order: the fade must be settled before the panels are placed, and the
// life must be read and tracked before a bar is drawn.
void cLifeBarScorer::DrawHud(float x0, float y0, cEntity* player) {
    LifeBarSettings& s = S();
    const float dt = LayerStep();
    const float t = LayerTime();
    const float tPrev = LayerPrevTime();
    const char* playerName = GetHudVars().PlayerCharName.c_str();

    // 1. the companion
    s.MirelaScorerActive = !strcasecmp(playerName, "MirelaPlayer");
    // 2. the boss
    m_bossShown = !s.ScorerBossName.empty() || s.ScorerBossMaxLife > 0;
    // m_headTried limits the loading to one attempt, so a file that cannot be loaded is not opened
    // again on each frame. ResetBossHead allows a new attempt.
    if (m_bossShown && !m_headTried && !HasTexture(m_sprites[SPR_BOSS_HEAD]) && !s.HUDBossHead.empty()) {
        m_headTried = true;
        m_sprites[SPR_BOSS_HEAD]->Init(s.HUDBossHead.c_str(), nullptr, 3, 0x10020);
        m_sprites[SPR_BOSS_HEAD]->pivotX = m_sprites[SPR_BOSS_HEAD]->pivotY = 0;
    }
    // 3. ammunition: falls show at once, rises when a script says so
    for (int n = 0; n < 4; ++n) {
        // A fall from 5 to 3 shows 3 at once. A rise from 3 to 6 leaves 3 on screen until a script
        // writes ScorerFakeWeapon.
        if (s.ScorerWeapon[n] < lastAmmo[n])
            shownAmmo[n] = s.ScorerWeapon[n];
        lastAmmo[n] = s.ScorerWeapon[n];
    }
    // 4. show triggers, hide timer, keep-shown test and fade
    if (s.ForceShowScorer == 1) {
        // The request is consumed, so the timer is not refilled on each frame.
        s.ForceShowScorer = 0;
        s.ScorerActive = 1;
        timeToHide = s.ScorerTimeToDisappear;
    }
    const char* prefix = "";
    if (auto* walker = dynamic_cast<cWalkCharEntity*>(player))
        prefix = walker->GetActionPrefix();
    // While this holds the timer is refilled on each frame. Clearing shownOnce gives the panel one
    // more full period after the whip is put away.
    if (!std::strcmp(prefix ? prefix : "", "Whip") || s.MirelaShowScorer) {
        s.ScorerActive = 1;
        timeToHide = s.ScorerTimeToDisappear;
        shownOnce = false;
        s.MirelaShowScorer = false;
    } else if (!shownOnce) {
        shownOnce = true;
        timeToHide = s.ScorerTimeToDisappear;
    }
    timeToHide -= dt;
    if (timeToHide < 0) {
        timeToHide = 0;
        // The next frame refills the timer because shownOnce is false, but the panel stays hidden
        // until something sets ScorerActive.
        s.ScorerActive = 0;
        shownOnce = false;
        s.MirelaShowScorer = false;
    }
    // Reasons to keep the panel open. They are tested after the timer, so they undo a hiding
    // decided in this same frame.
    if ((s.LBS_GemsPhase >= 1 && s.LBS_NumGems == 5) || experienceBurst > 0 || m_bossShown ||
        GetTextSettings().ScorerStaminaLevel > 0 || s.ScorerLightPowerUse >= 1 || s.ScorerDarkPowerUse >= 1 ||
        s.KestrelPoisonedTimeLeft > 0 || s.ScorerLightPowerMax < s.ScorerLightPower ||
        s.ScorerDarkPowerMax < s.ScorerDarkPower || s.ShowFinger) {
        s.ScorerActive = 1;
        timeToHide = s.ScorerTimeToDisappear;
    }
    // fade is positive while showing, up to 0.08, and negative while hiding, down to -0.4. m_k is
    // the progress from 0 to 1 in both cases: 0.08 * 12.5 and -0.4 * -2.5 both give 1. Changing
    // direction starts again from 0.
    if (s.ScorerActive == 1) {
        fade = std::min(std::max(fade, 0.0f) + dt, 0.08f);
        m_k = fade * 12.5f;
    } else {
        fade = std::max(std::min(fade, 0.0f) - dt, -0.4f);
        m_k = fade * -2.5f;
    }
    if (hideAllButBoss)
        m_k = 1;
    const float k = m_k;

    // 5. the right-hand column
    float xr = ScaleScreenXForAspect(640.0f - x0);
    // The column moves down to leave room for the boss bar.
    const float yr = m_bossShown ? 80.0f : 25.0f;

    if (!hideAllButBoss) {
        const bool isPlayer = player && !strcasecmp(player->GetName(), playerName);
        if (isPlayer && s.ScorerTravelBook >= 0)
            DrawTravelBook(xr, yr + 5, k);
        else
            LifeBarShared().bookSound = false;
        // With scrollOnly the frame can end here, before the life is tracked and before the boss
        // bar is drawn.
        if (s.ShowButtonGlow)
            DrawButtonGlow(y0);
        else if (scrollOnly)
            return;
        // Has to come before the life is read: when a five-gem upgrade starts, the old life is
        // held from this very frame.
        StartGems();
        // the life values, held while a five-gem upgrade runs
        if (s.LBS_GemsPhase == 0 || (s.LBS_GemsPhase > 0 && s.LBS_NumGems < 5)) {
            if (auto* living = dynamic_cast<cWithLifeEntity*>(player)) {
                playerLife = float(living->GetLife());
                // Without an action class the maximum is 0, which switches off the low life
                // warning below.
                const cActClass* cls = living->GetActClass();
                playerMaxLife = cls ? float(cls->Life) : 0.0f;
            }
        } else {
            s.ScorerActive = 1;
        }
        // Must stand between reading the life and drawing the bars, which move by the rates set
        // here.
        TrackLife();
        m_shakeX = m_shakeY = 0;
        // The offset shrinks with the remaining time: at 0.5 it is at most 2 units either way. It
        // is kept in members so that the weapon panel shakes in step with the life bar.
        if (lifeShake > 0) {
            const float r1 = Random01(), r2 = Random01();
            m_shakeX = (8 * r2 - 4) * lifeShake;
            m_shakeY = (8 * r1 - 4) * lifeShake;
            lifeShake -= dt;
        }
        // The test on the maximum comes first and prevents a division by zero.
        const bool low = playerMaxLife > 0 && playerLife / playerMaxLife < s.ScorerPlayerLifeBlinkPercent;
        if (low) {
            // The fade was computed above, so this opens the panel from the next frame on.
            s.ScorerActive = 1;
            timeToHide = s.ScorerTimeToDisappear;
        }
        if (s.MirelaScorerActive) {
            float l, top, r, b;
            GetValidRect(&l, &top, &r, &b);
            const sPanelPoint p = SlidePanelPoint({l, top}, k, true);
            DrawCompanionBar(p.x + m_shakeX, p.y + m_shakeY, low, dt, t, tPrev);
        } else {
            float fx, fy;
            AnchorPos(LifeFramePos, &fx, &fy);
            const sPanelPoint o = SlidePanelPoint({fx, fy}, k, true);
            DrawPlayerBar(o.x + m_shakeX, o.y + m_shakeY, low, dt, t, tPrev);
            // Not called for the companion, so flying points and the burst stand still meanwhile.
            DrawExperience(o.x + m_shakeX, o.y + m_shakeY, dt);
        }
        if (isPlayer) {
            DrawColumn(xr, yr, k, y0, s.ScorerTravelBook >= 0);
            if (!s.MirelaScorerActive)
                DrawWeapons(k, dt);
        }
    }
    if (m_bossShown)
        DrawBossBar(k, dt);
}

// Drawn from back to front: dark background, coloured fill, noise, shine, the cover over unearned
// life, the frame, and last the warning head and the markers.
void cLifeBarScorer::DrawPlayerBar(float ox, float oy, bool low, float dt, float t, float tPrev) {
    LifeBarSettings& s = S();
    const float M = playerMaxLife;
    // Until a script gives the final life the current maximum is the full scale.
    const float F = finalLife > 0 ? float(finalLife) : M;
    float mx, my;
    AnchorPos(LifeBarMaskPos, &mx, &my);
    const float bx = ox + mx, by = oy + my;
    float ax, ay;

    CSprite2D* hud = m_sprites[SPR_HUD];
    CSprite2D* glow = m_sprites[SPR_HUD_GLOW];
    CSprite2D* white = m_sprites[SPR_WHITE];
    hud->colour = 0xFFFFFFFFu;
    AnchorPos(WeaponsGrayCirclePos, &ax, &ay);
    Put(SPR_HUD, WeaponsGrayCirclePos.BmpIdx, ox + ax, oy + ay);

    white->Reset();
    // With a unit size of 1 the scale is the bar's size directly, 126 by 11.5.
    white->unitSize = 1;
    white->scaleX = 126;
    white->scaleY = 11.5f;
    white->colour = low ? BlinkRed(t) : 0x7F000000u;
    Put(SPR_WHITE, 0, bx, by);

    // The value is advanced before it is measured, so the fill, the noise and the shine agree in
    // this frame.
    AdvanceShown(BAR_LIFE, playerLife, dt);
    const float sv = shown[BAR_LIFE];
    const float f = Frac(sv, F);

    // Poison wins over burning when both are set.
    const float* body = s.KestrelPoisonedTimeLeft > 0 ? s.LifeBarPoisonedColor
                        : s.IsKestrelBurning           ? s.LifeBarBurntColor
                                                       : s.LifeBarColor;
    // With a shown life of 60 and a full scale of 200, f is 0.3 and the fill 37.8 wide.
    white->scaleX = 126 * f;
    white->colour = PackSettingColor(body);
    Put(SPR_WHITE, 0, bx, by);

    CSprite2D* noise = m_sprites[SPR_LIFE_NOISE];
    // The offset drifts by 0.05 per time unit. The right edge lies f further on, so the visible
    // noise shrinks along with the fill.
    m_lifeNoiseU = WrapUnit(m_lifeNoiseU, 0.05f * dt);
    noise->colour = PackSettingColor(s.LifeBarOverlayColor);
    noise->scaleX = 0.98f;
    noise->scaleY = 0.6f;
    noise->leftU = m_lifeNoiseU;
    noise->rightU = m_lifeNoiseU + f;
    noise->topV = EvalModifierCurve(m_lifeNoiseU, kCurves[1]);
    noise->bottomV = noise->topV - 0.14f;
    Put(SPR_LIFE_NOISE, 0, bx, by);

    glow->colour = 0xC0FFFFFFu;
    AnchorPos(LifeShiningPos, &ax, &ay);
    Put(SPR_HUD_GLOW, LifeShiningPos.BmpIdx, ox + ax, oy + ay);

    // The hide frame covers what the player has not earned yet.
    const float earned = F > 0 ? std::min(std::max(M / F, 0.0f), 1.0f) : 1.0f;
    float tl[2], br[2];
    hud->GetFrameUV(LifeBarHidePos.BmpIdx, tl, br);
    AnchorPos(LifeBarHidePos, &ax, &ay);
    // Cuts off the earned part of the cover. With a maximum of 100 out of 200 the left texture
    // edge moves to the middle of the frame, and the draw below shifts right by half the width.
    hud->leftU = tl[0] + (br[0] - tl[0]) * earned;
    hud->topV = tl[1];
    hud->rightU = br[0];
    hud->bottomV = br[1];
    hud->colour = 0xFFFFFFFFu;
    if (earned < 1)
        Put(SPR_HUD, 0, ox + ax + FrameWidth(SPR_HUD, LifeBarHidePos.BmpIdx) * hud->scaleX * earned, oy + ay);
    // The full texture range must return before the next Put, since the frame and the head use
    // this same sprite.
    hud->leftU = hud->topV = 0;
    hud->rightU = hud->bottomV = 1;

    Put(SPR_HUD, LifeFramePos.BmpIdx, ox, oy);

    if (low) {
        hud->colour = BlinkRed(t);
        AnchorPos(LifeHeadPos, &ax, &ay);
        Put(SPR_HUD, LifeHeadPos.BmpIdx, ox + ax, oy + ay);
        hud->colour = 0xFFFFFFFFu;
        HeartBeat(t, tPrev);
    }

    // An empty bar has no end for the shine to sit on.
    if (sv > 0) {
        StepShineAlpha(shineAlpha[0], sv, playerLife);
        glow->colour = WithAlpha(PackSettingColor(s.LifeBarShineColor), shineAlpha[0]);
        // Places the shine's right edge 9 units beyond the end of the fill, whatever the frame's
        // width.
        Put(SPR_HUD_GLOW, 3, bx + (126 * f - FrameWidth(SPR_HUD_GLOW, 3) * glow->scaleX + 9), by - 8);
        glow->colour = 0xFFFFFFFFu;
    }
    // Marks the current maximum on a longer scale: 100 of 200 puts it at 63 - 5.5 = 57.5 from the
    // bar's left end.
    if (F > M)
        Put(SPR_HUD, 15, bx + 126 * Frac(M, F) - 5.5f, by - 3);
}

// Uses the same shown life and shine alpha as DrawPlayerBar, which is possible because DrawHud
// calls one or the other. Without the atlas it returns before the shown life is advanced.
void cLifeBarScorer::DrawCompanionBar(float px, float py, bool low, float dt, float t, float tPrev) {
    LifeBarSettings& s = S();
    if (!HasTexture(m_sprites[SPR_MIRELA]))
        return;
    const float M = playerMaxLife;
    CSprite2D* white = m_sprites[SPR_MIRELA_WHITE];
    white->Reset();
    white->unitSize = 1;
    white->scaleX = 130;
    white->scaleY = 12;
    if (low) {
        const float w = Wave(t, 2.5f);
        const float* c = s.MirelaBlinkingColor;
        // The colour pulses towards black while its opacity, c[3], stays constant.
        const float scaled[4] = {c[0] * w, c[1] * w, c[2] * w, c[3]};
        white->colour = PackSettingColor(scaled);
        HeartBeat(t, tPrev);
    } else {
        white->colour = 0x7F000000u;
    }
    Put(SPR_MIRELA_WHITE, 0, px + 2, py + 1);
    AdvanceShown(BAR_LIFE, playerLife, dt);
    const float sv = shown[BAR_LIFE];
    s.MirelaLifeStartPosX = px + 5;
    s.MirelaLifeStartPosY = py;
    CSprite2D* noise = m_sprites[SPR_MIRELA_NOISE];
    noise->colour = PackSettingColor(s.MirelaLifeBarOverlayColor);
    noise->unitSize = 1;
    noise->scaleX = 130;
    noise->scaleY = 13;
    noise->pivotX = noise->pivotY = 0;
    // The noise follows the layer time directly: horizontally it repeats after 100 time units,
    // vertically after 10.
    noise->leftU = EvalModifierCurve(std::fmod(0.01f * t, 1.0f), kCurves[3]);
    noise->rightU = noise->leftU + Frac(sv, M);
    noise->topV = std::fmod(0.1f * t, 1.0f);
    noise->bottomV = noise->topV + 1;
    Put(SPR_MIRELA_NOISE, 0, px + 5, py);
    m_sprites[SPR_MIRELA]->colour = 0xFFFFFFFFu;
    Put(SPR_MIRELA, 1, px - 33, py - 20);
    CSprite2D* glow = m_sprites[SPR_MIRELA_GLOW];
    glow->colour = WithAlpha(PackSettingColor(s.MirelaShineColor), 0xB1);
    Put(SPR_MIRELA_GLOW, 2, px, py - 1);
    // Shifts the separator left when the bar is nearly full. With a maximum of 100, a life of 100
    // gives -13.5, 99 gives -12.5, 98 gives -11.5, and 97 or less keeps -11.
    float e = -11;
    for (int i = 0; i < 4; ++i)
        if (playerLife + float(i) > M) {
            e = float(i) - 14.5f;
            break;
        }
    const float x = e + 130 * Frac(sv, M) + px, y = py - 8;
    // The separator's place is stored in the settings as well.
    s.MirelaLifePosX = x;
    s.MirelaLifePosY = y;
    StepShineAlpha(shineAlpha[0], sv, playerLife);
    glow->colour = WithAlpha(PackSettingColor(s.MirelaSeparatorColor), shineAlpha[0]);
    Put(SPR_MIRELA_GLOW, 3, x, y);
    glow->colour = 0xFFFFFFFFu;
}

// The life comes from the script values if they give a maximum, otherwise from the named entity,
// provided it can be hit. This bar empties towards the right, so positions are counted from its
// right end at q.x + 150.
void cLifeBarScorer::DrawBossBar(float kFade, float dt) {
    LifeBarSettings& s = S();
    float maximum = float(s.ScorerBossMaxLife), life = float(s.ScorerBossLife);
    if (maximum <= 0) {
        cWorld* world = GetWorld();
        cEntity* boss = world && !s.ScorerBossName.empty() ? world->FindEntity(s.ScorerBossName.c_str()) : nullptr;
        if (boss && boss->IsHittable()) {
            if (auto* living = dynamic_cast<cWithLifeEntity*>(boss)) {
                life = float(living->GetLife());
                const cActClass* cls = living->GetActClass();
                maximum = cls ? float(cls->Life) : 0.0f;
            }
        }
    }
    // Without the movement setting the bar ignores the panel's fade.
    const float k = s.ScorerBossBarMovement != 0 ? kFade : 1.0f;
    float fx, fy;
    AnchorPos(BossLifeFramePos, &fx, &fy);
    sPanelPoint q = SlidePanelPoint({fx, fy}, k, false);

    // -1 makes the bar start at the current life, so that a new boss causes neither a shake nor a
    // callback.
    if (shown[BAR_BOSS] == -1)
        shown[BAR_BOSS] = life;
    if (previous[BAR_BOSS] == -1)
        previous[BAR_BOSS] = life;
    if (life != previous[BAR_BOSS]) {
        if (previous[BAR_BOSS] > life)
            bossShake = 0.5f;
        // The script gets the old and the new share of life. The call has to come before previous
        // is overwritten.
        if (onDamage.IsSet()) {
            onDamage.PushFloat(Frac(previous[BAR_BOSS], maximum));
            onDamage.PushFloat(Frac(life, maximum));
            onDamage.Call(false);
        }
        // The regeneration time is how long the whole change takes, and 0.1 replaces a zero that
        // would divide. From 200 to 150 over 0.5 the rate is -100.
        const float T = s.ScorerBossRegenerationTime != 0 ? s.ScorerBossRegenerationTime : 0.1f;
        rates[BAR_BOSS] = (life - shown[BAR_BOSS]) / T;
        previous[BAR_BOSS] = life;
        s.ScorerActive = 1;
    }
    if (bossShake > 0) {
        // q is computed anew on each call, so the offsets do not add up from frame to frame.
        q.x += (8 * Random01() - 4) * bossShake;
        q.y += (8 * Random01() - 4) * bossShake;
        bossShake -= dt;
    }
    if (maximum <= 0)
        return;
    CSprite2D* white = m_sprites[SPR_WHITE];
    white->Reset();
    white->unitSize = 1;
    white->scaleX = 121;
    white->scaleY = 11.5f;
    white->colour = 0x7F000000u;
    Put(SPR_WHITE, 0, q.x + 29, q.y + 13);

    uint32_t overlay;
    float f;
    // An invulnerable boss has a gray bar. As long as the shown value still differs from the real
    // one it goes through the other branch, which lets the animation finish in gray.
    if (s.ScorerBossInvulnerable == 1 && shown[BAR_BOSS] == life) {
        f = Frac(life, maximum);
        white->colour = 0xFF7F7F7Fu;
        overlay = 0xFF7F7F7Fu;
    } else {
        AdvanceShown(BAR_BOSS, life, dt);
        f = Frac(shown[BAR_BOSS], maximum);
        white->colour = s.ScorerBossInvulnerable != 0 ? 0xFF7F7F7Fu : PackSettingColor(s.BossLifeBarColor);
        overlay = s.ScorerBossInvulnerable != 0 ? 0xFF7F7F7Fu : PackSettingColor(s.BossLifeBarOverlayColor);
    }
    white->scaleX = 121 * f;
    // Shifting by the missing part keeps the right end fixed: at f = 0.25 the fill is 30.25 wide
    // and starts 90.75 further right.
    Put(SPR_WHITE, 0, q.x + 29 + (1 - f) * 121, q.y + 13);

    const float shownFrac = Frac(shown[BAR_BOSS], maximum);
    sLifeBarShared& shared = LifeBarShared();
    // Runs backwards compared with the player's noise, matching the mirrored bar.
    shared.bossNoiseU = WrapUnit(shared.bossNoiseU, -0.05f * dt);
    CSprite2D* noise = m_sprites[SPR_BOSS_NOISE];
    noise->colour = overlay;
    // The pivot on the right edge anchors the noise at the bar's fixed end.
    noise->pivotX = 1;
    noise->pivotY = 0;
    noise->scaleX = 0.945f;
    noise->scaleY = 1;
    noise->leftU = shared.bossNoiseU - shownFrac;
    noise->rightU = noise->leftU + shownFrac;
    noise->topV = EvalModifierCurve(shared.bossNoiseU, kCurves[1]);
    noise->bottomV = noise->topV - 0.1f;
    Put(SPR_BOSS_NOISE, 0, q.x + 29 + 121, q.y + 13);

    CSprite2D* glow = m_sprites[SPR_HUD_GLOW];
    CSprite2D* hud = m_sprites[SPR_HUD];
    float ax, ay;
    AnchorPos(BossLifeShiningPos, &ax, &ay);
    glow->colour = 0xC0FFFFFFu;
    Put(SPR_HUD_GLOW, BossLifeShiningPos.BmpIdx, q.x + ax, q.y + ay);
    hud->colour = 0xFFFFFFFFu;
    Put(SPR_HUD, BossLifeFramePos.BmpIdx, q.x, q.y);

    if (shown[BAR_BOSS] > 0) {
        StepShineAlpha(shineAlpha[1], shown[BAR_BOSS], life);
        // The shine picture is made for a bar that ends on the right, so it is turned by half a
        // circle. The extra 15 and 20 in its position go with that turn, and the angle must return
        // to 0 for the next user of the glow atlas.
        glow->angle = 3.1415927f;
        glow->colour = WithAlpha(PackSettingColor(s.BossLifeBarShineColor), shineAlpha[1]);
        Put(SPR_HUD_GLOW, 3, q.x + 29 + 121 - 121 * shownFrac + 15, q.y + 13 + 20);
        glow->angle = 0;
        glow->colour = 0xFFFFFFFFu;
    }
    // Until the head picture is loaded, the bar is shown without it.
    if (HasTexture(m_sprites[SPR_BOSS_HEAD])) {
        m_sprites[SPR_BOSS_HEAD]->colour = 0xFFFFFFFFu;
        Put(SPR_BOSS_HEAD, 0, q.x + 145, q.y - 15);
    }
}
