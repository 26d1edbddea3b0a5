// The player's status panel ("LifeBar"): the player's (or the companion's)
// life bar with its slide, shake, shine and heartbeat, the magic bars, the
// key rows, the travel book, the finger, the button glow, the gem medallion's
// phases, the number drawer and the boss bar, drawn from one routine each
// frame. It shows itself when something happens and slides out a few seconds
// later; almost everything it reads and writes is a setting
// (hud/settings/LifeBarSettings.h).
#pragma once

#include "LuaInterface/Functions/PyFunction.h"
#include "hud/core/ScorerItem.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CSprite2D;
class cEntity;

// One draw the panel asked for (the draw trace tests read).
struct sLifeBarDraw {
    int sprite;
    int frame;
    float x, y;
    float scaleX, scaleY;
    uint32_t colour;
    float u0, v0, u1, v1;
    float angle;
};

// Experience points flying from a defeated enemy to a life bar's counter:
// they rise for 1 s, then fly to the counter in 0.5 s.
struct sFlyingExperience {
    int value = 0;
    float x = 0, y = 0;
    float time = 1.5f;
    // A copy: the item may be deleted while the points fly.
    std::string itemName;
    // False once the points have arrived or their item (or HUD layer 0) is gone.
    bool Update();
};

class cLifeBarScorer : public cScorerItem {
public:
    // The sprites, in the trace's numbering.
    enum {
        SPR_HUD, SPR_HUD_GLOW, SPR_MG, SPR_MG_GLOW, SPR_BOSS_HEAD, SPR_WHITE, SPR_LIFE_NOISE, SPR_BOSS_NOISE,
        SPR_LIGHT_NOISE, SPR_DARK_NOISE, SPR_MIRELA, SPR_MIRELA_GLOW, SPR_MIRELA_WHITE, SPR_MIRELA_NOISE, SPR_FINGER,
        SPR_FINGER_GLOW, SPR_BUTTON_GLOW, SPR_COUNT
    };
    // Order of the shown values, previous targets and rates.
    enum { BAR_LIGHT, BAR_DARK, BAR_LIFE, BAR_BOSS, BAR_SPARE };

    cLifeBarScorer();
    ~cLifeBarScorer() override;

    // The script members (names exact); others go to the base.
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Render(int layer) override;
    bool VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w) override;

    // "ResetBossHead": false (nothing changed) for a text over 256 characters.
    bool ResetBossHead(const char* file);

    void DrawHud(float x0, float y0, cEntity* player);
    void DrawMagicBar(bool light, float k);
    void DrawKeys(float& x, float y, float k, int kind);
    void DrawLensIcon(float x, float y, int colour, float k);
    void DrawCylinderIcon(float x, float y, int colour, float k);
    void DrawTravelBook(float& x, float y, float k);
    void DrawButtonGlow(float y0);
    void DrawFinger(float y0);
    void DrawMedallionPhase1(float cx, float cy, int gemFrame, int glowFrame);
    void DrawMedallionPhase2(float cx, float cy, int gemFrame, int glowFrame);
    void DrawMedallionPhase3(float cx, float cy, int gemFrame, int glowFrame);
    // "AddEnemyExperience": at once with a burst, or as flying points from the
    // projected world point while the movement flag is set.
    void AddEnemyExperience(int amount, float x, float y, float z);
    void DrawExperience(float ox, float oy, float dt);
    void DrawWeapons(float k, float dt);
    void DrawColumn(float xr, float yr, float k, float y0, bool bookDrawn);
    void StartGems();
    void DrawGemsPhase(int phase, float y0);
    void DrawNumber(int value, float px, float py, float scale, bool centred, bool big, uint32_t rgb, float alpha,
                    bool highlight);

    CSprite2D* GetSprite(int which) const { return which >= 0 && which < SPR_COUNT ? m_sprites[which] : nullptr; }
    // The fade factor of the last frame (0..1).
    float GetFadeFactor() const { return m_k; }

    // State, in the order the panel keeps it.
    float shown[5] = {-1, -1, -1, -1, -1};
    float previous[5] = {-1, -1, -1, -1, -1};
    float rates[5] = {0.00001f, 0.00001f, 0, 0, 0};
    float lightPower, lightMax, darkPower, darkMax;
    float increaseDivisor;
    float playerLife = 0, playerMaxLife = 0;
    int shownAmmo[4];
    int lastAmmo[4];
    float bookGlow = 0, bookClock = 0;
    int16_t shineAlpha[4] = {127, 127, 127, 127};
    int finalLife = 0, finalLight = 0, finalDark = 0;
    bool effectFlag = false;
    bool scrollOnly = false;
    bool hideAllButBoss = false;
    bool shownOnce = false;
    bool trialEffect = false;
    float medallionSpin = 0;
    float experienceBurst = 0;
    bool showExperienceMovement = false;
    bool hideMagic = false;
    float experiencePos[2] = {0, 0};
    int experienceTotal = 0;
    float fade = -0.4f;
    float timeToHide = 0;
    float crystalCharged = 0;
    float fairyDead = 0;
    float lifeShake = 0;
    float bossShake = 0;
    float lightShineTimer = -1, darkShineTimer = -1;
    cPy_Function onDamage;
    // Newest first.
    std::list<sFlyingExperience> flying;
    // The trial line's y and its text's x of the last frame.
    float trialY = 0, trialTextX = 0;

private:
    void Put(int which, int frame, float px, float py);
    void TrackLife();
    void AdvanceShown(int bar, float target, float dt);
    void DrawPlayerBar(float ox, float oy, bool low, float dt, float t, float tPrev);
    void DrawCompanionBar(float px, float py, bool low, float dt, float t, float tPrev);
    void DrawBossBar(float k, float dt);
    void HeartBeat(float t, float tPrev);
    float LayerStep() const;
    float LayerTime() const;
    float LayerPrevTime() const;
    float FrameWidth(int which, int frame);

    CSprite2D* m_sprites[SPR_COUNT] = {};
    float m_k = 0;
    bool m_headTried = false;
    bool m_bossShown = false;
    float m_shakeX = 0, m_shakeY = 0;
    float m_lifeNoiseU = 0;
    float m_magicNoiseV[2] = {0, 0};
};

// Draws the panel asks for are appended here while set (null: none kept).
void SetLifeBarDrawTrace(std::vector<sLifeBarDraw>* trace);

// The front-end menu is on screen (open, opening or closing, or in its
// state 2), as its hook tells; false without a menu.
bool HudMenuActive();
// An x of the 640-wide HUD space mapped out to the sides of a display wider
// than 16:9 (unchanged in the menu, on Eyefinity, between 160 and 480).
float ScaleSideXForAspect(float x);

// The shared operations of the panel's drawing.
struct sPanelPoint {
    float x, y;
};
sPanelPoint SlidePanelPoint(sPanelPoint p, float k, bool leftSide);
void StepShineAlpha(int16_t& alpha, float shown, float target);
float WrapUnit(float a, float b);
void PlayHUDSound(const char* name, float volume, float second, bool flag);

// The state every life bar shares (positions scripts read, the travel book's
// sound flag, the magic bars' excess and shine places).
struct sLifeBarShared {
    float lastKey1[2] = {-1000, -1000};
    float lastKey2[2] = {-1000, -1000};
    float lastCylinder[2] = {-1000, -1000};
    float lastLens[2] = {-1000, -1000};
    bool bookSound = false;
    float excessHeight[2] = {0, 0};
    float excessTarget[2] = {0, 0};
    bool excessTargetSet[2] = {false, false};
    float shinePos[2][2] = {{0, 0}, {0, 0}};
    bool shinePosSet[2] = {false, false};
    float bossNoiseU = 0;
    // The combo shield lit (the experience reached the next combo).
    bool comboShown = false;
    // The flying points' rise curve, set on each new record.
    std::string riseCurve;
};
sLifeBarShared& LifeBarShared();
