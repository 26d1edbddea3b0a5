// The settings of the player status display (the life bar item): what it
// shows and how, the values gameplay writes for it (life state, magic,
// ammunition, boss life, collected keys, the gem medallion) and the values it
// writes back for scripts. Every variable has flags 0 and starts at its
// default at every run; scripts and the console reach them by name
// (declared in LifeBarSettings.cpp). HUDPath, PlayerCharName and HUDmgPath
// are the HUD's own settings.
#pragma once

#include <cstdint>
#include <string>

class cPy_Function;

struct LifeBarSettings {
    // visibility, life state and heartbeat
    float SaveAreaPerc = 0.1f;
    int LifeBarScorerActive = 0;
    int ScorerActive = 0;
    float ScorerTimeToDisappear = 5;
    int ForceShowScorer = 0;
    float ScorerPlayerLifeBlinkPercent = 0.25f;
    float LastDamageTimeStamp = 0;
    std::string SoundNameHeartBeat;
    float SoundVolHeartBeat = 1;
    float SoundVolHeartBeatFaded = 0.4f;
    float SoundTimeHeartBeat = 10;
    float KestrelPoisonedTimeLeft = 0;
    bool IsKestrelBurning = false;
    // sheets, life bar look and bar speeds
    std::string BarNoisePath = "2D/HUD/HUDNoise.bmp";
    float LifeBarColor[4] = {0, 0, 0, 255};
    float LifeBarPoisonedColor[4] = {0, 0, 0, 255};
    float LifeBarBurntColor[4] = {0, 0, 0, 255};
    float LifeBarIncrColor[4] = {0, 0, 0, 255};
    float LifeBarPoisonedIncrColor[4] = {0, 0, 0, 255};
    float LifeBarDecrColor[4] = {0, 0, 0, 255};
    float LifeBarOverlayColor[4] = {0, 0, 0, 255};
    float LifeBarShineColor[4] = {255, 255, 255, 255};
    float BarSpeedModifier = 1;
    float BarSpeedModifierIncr = 1;
    float BarSpeedModifierIncrGems = 1;
    // light and dark magic
    bool ScorerLightPowerOn = true;
    float ScorerLightPower = 1;
    float ScorerLightPowerMax = 1;
    int ScorerLightPowerUse = -1;
    bool ScorerLightBlinking = false;
    bool ScorerDarkPowerOn = true;
    float ScorerDarkPower = 1;
    float ScorerDarkPowerMax = 1;
    int ScorerDarkPowerUse = -1;
    float LightMagicColor[4] = {0, 0, 0, 255};
    float LightMagicIncrColor[4] = {0, 0, 0, 255};
    float LightMagicDecrColor[4] = {0, 0, 0, 255};
    float LightMagicOverlayColor[4] = {0, 0, 0, 255};
    float LightMagicShineColor[4] = {255, 255, 255, 255};
    float DarkMagicColor[4] = {0, 0, 0, 255};
    float DarkMagicIncrColor[4] = {0, 0, 0, 255};
    float DarkMagicDecrColor[4] = {0, 0, 0, 255};
    float DarkMagicOverlayColor[4] = {0, 0, 0, 255};
    float DarkMagicShineColor[4] = {255, 255, 255, 255};
    float StaminaColor[4] = {0, 0, 0, 255};
    int MaxCrystalPieces = 3;
    float ScorerCrystalEnergy = 0;
    float ScorerCrystalMaxEnergy = 1000;
    // secondary weapons
    int ScorerWeaponId = 0;
    int ScorerWeapon[4] = {5, 2, 4, 5};
    bool ScorerWeaponActive[4] = {true, true, true, true};
    bool DaggersCanBeUsed = true;
    float WeaponsNumbersPos[4] = {0, 0, 0, 0};
    // boss bar
    std::string ScorerBossName;
    int ScorerBossLife = 0;
    int ScorerBossMaxLife = 0;
    int ScorerBossInvulnerable = 0;
    float ScorerBossRegenerationTime = 1;
    int ScorerBossBarMovement = 1;
    std::string HUDBossLife = "2D/HUD/HUDBossLife.alpha.tga";
    std::string HUDBossHead;
    float BossLifeBarColor[4] = {0, 0, 0, 255};
    float BossLifeBarIncrColor[4] = {0, 0, 0, 255};
    float BossLifeBarDecrColor[4] = {0, 0, 0, 255};
    float BossLifeBarOverlayColor[4] = {0, 0, 0, 255};
    float BossLifeBarShineColor[4] = {255, 255, 255, 255};
    // companion bar
    bool MirelaScorerActive = false;
    bool MirelaShowScorer = false;
    bool MirelaLifeIncrInterpolation = true;
    float MirelaBarSpeedModifier = 0.01f;
    std::string MirelaHUDPath = "2D/HUD/MirelaHUD.alpha.tga";
    std::string MirelaBarNoisePath = "2D/HUD/sangre.bmp";
    float MirelaLifeBarOverlayColor[4] = {255, 255, 255, 255};
    float MirelaShineColor[4] = {255, 255, 255, 255};
    float MirelaSeparatorColor[4] = {255, 255, 255, 255};
    float MirelaBlinkingColor[4] = {255, 255, 255, 255};
    float MirelaLifeDrainColor[4] = {255, 255, 255, 255};
    float MirelaLifeFlyingDrainColor[4] = {255, 255, 255, 255};
    float MirelaLifeStartPosX = 0, MirelaLifeStartPosY = 0;
    float MirelaLifePosX = 0, MirelaLifePosY = 0;
    // what the drawing operations read: the finger, the travel book, the
    // button glow, the key rows and the gem medallion
    std::string FingerHUDPath = "2D/Menu/BOOK_Duraruda.alpha.tga";
    float ScorerTravelBook = -1;
    bool ShowButtonGlow = false;
    bool ShowFinger = false;
    bool RestartButtonGlow = false;
    float ButtonGlowPosX = 0, ButtonGlowPosY = 0;
    float FingerGlowTimer = 4;
    // per key kind 0..8 (kind 6 counts the first weapon's ammunition instead)
    int ScorerTotalKeys[9] = {};
    int ScorerKeys[9] = {};
    int ScorerUsedKeys[9] = {};
    int LBS_GemType = 0;
    int LBS_NumGems = 0;
    int LBS_GemsPhase = 0;
    float LBS_GemGlowTimer = 3;
    // experience and the combo shield
    int NextComboExperience = 0;
    float ExpExplosionTime = 0.3f;
    std::string SoundNameExpPoints;
    std::string SoundNameTutorialExpPoints;
    float SoundVolExpPoints = 1;
    bool PlayTutorialExpPointsSound = false;
    int ShowExperienceMovement = 0;
    // trial lines (icons are frames of the mini-game sheet; below 0 none)
    std::string ScorerTrialText;
    std::string ScorerTrialText2ndLine;
    int ScorerTrialIcon = -1;
    int ScorerTrialIcon2 = -1;
    int ScorerTrialIcon2ndLine = -1;
    // collectibles: gems red, green, blue; cylinders red, green, blue, yellow, magenta
    bool GemTaken[3] = {false, false, false};
    bool CylTaken[5] = {false, false, false, false, false};
    bool DrawKeyFairies = false;
    bool CrystalHUDDrawn = false;
    // the gem medallion's request
    int GemNumber = 0;
    std::string GemType;
    std::string SoundNameFanfare = "Fanfare_01";
    float SoundVolFanfare = 1;
    std::string ButtonGlowHUDPath = "2D/Menu/BOOK_Duraruda.alpha.tga";
    // gameplay values declared here that enemy behaviour reads
    int IsKestrelUsingStamina = 0;
    int IsKestrelUsingPowerCrystal = 0;
    int ChainModelInUse = 1;
    float KestrelBlindDistance = 500;
    float SyncBlockThreshold = 0.3f;
    float RapidCoverAvoidanceLimit = 0.6f;
    int RideTutorialPassed = 0;
    std::string SoundNameTravelBook;
    std::string SoundNameGemLock;
    std::string SoundNameGemLockAll;
    float SoundVolLock = 1;
};
LifeBarSettings& GetLifeBarSettings();
// Every value back to its default (tests).
void ResetLifeBarSettings();

// The script-function settings the drawing operations call.
cPy_Function& OnTravelBookRenderedFunction();
cPy_Function& OnGemRenderedFunction();
// Phase 0..2 of the medallion.
cPy_Function& OnAllGemsRenderedFunction(int phase);
cPy_Function& OnKeyRenderedFunction();
cPy_Function& OnShieldRenderedFunction();
// 1: the icon's call, 2: the text's.
cPy_Function& OnTrialRenderedFunction(int which);

// A colour setting packed as ARGB: each component truncated toward zero and
// kept inside its byte (a component outside 0..255 is clamped, so it never
// spills into its neighbour).
uint32_t PackSettingColor(const float rgba[4]);
