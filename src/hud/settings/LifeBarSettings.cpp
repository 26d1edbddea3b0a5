// The player status display's settings.
#include "hud/settings/LifeBarSettings.h"

#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"

#include <cmath>

// Keeps one LifeBarSettings object for the whole program and ties named variables to its members,
// so a write by name and a read through GetLifeBarSettings meet in the same storage. The variables
// hold addresses into that object, which therefore has to exist before them and never move. String
// variables also point into a second object that keeps the defaults. The script callbacks are the
// exception: they live in their own variables outside the object, and the functions at the end
// hand them out.
LifeBarSettings& GetLifeBarSettings() {
    // Built on the first call, so code running during start-up gets a constructed object whichever
    // source file is initialised first. It is finished before the variables below are constructed,
    // so it is also destroyed after them.
    static LifeBarSettings settings;
    return settings;
}

void ResetLifeBarSettings() {
    // Assigns into the existing object instead of replacing it, so the addresses held by the
    // variables stay valid. It writes the members directly, and the script callbacks, which are
    // not members, keep their values.
    GetLifeBarSettings() = LifeBarSettings();
}

uint32_t PackSettingColor(const float rgba[4]) {
    // Clamping comes before the conversion because converting an out-of-range float to an integer
    // is undefined. The test is written as !(v > 0) so that a NaN, which fails every comparison,
    // also becomes 0.
    auto byte = [](float v) -> uint32_t {
        if (!(v > 0))
            return 0;
        if (v >= 255)
            return 255;
        return uint32_t(v);
    };
    // The input order is red, green, blue, alpha, but alpha goes in the top byte: {255, 128, 0,
    // 255} packs to 0xFFFF8000. Components are on a 0 to 255 scale, so a 1 means almost nothing,
    // not full strength.
    return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

namespace {
// Must stay above the variables: objects in one source file are initialised from top to bottom,
// and each variable below takes an address through S.
LifeBarSettings& S = GetLifeBarSettings();
// A second, separate object that supplies the default strings. It cannot be S, because S changes
// as the game runs and a default read from it would change too. Nothing here writes to it. Being a
// local static, it exists by the time the first string variable asks for it.
LifeBarSettings& D() {
    static LifeBarSettings defaults;
    return defaults;
}

// Uses one token as the published name, the member and the variable's own name, so the three
// cannot drift apart and a misspelt member fails to compile. LB_COLOR(StaminaColor, "Stamina
// color") becomes cVGvar StaminaColorGvar("StaminaColor", S.StaminaColor, 0, "Stamina color"). The
// array is passed without an ampersand since it already decays to a pointer to its first float.
#define LB_COLOR(name, text) cVGvar name##Gvar(#name, S.name, 0, text)

// The variable's class follows the member's type: cFGvar for float, cIGvar for int, cBGvar for
// bool, cSGvar for std::string and cVGvar for four floats. Changing a member's type in the header
// means changing the class here as well.
cFGvar SaveAreaPercGvar("SaveAreaPerc", &S.SaveAreaPerc, 0, "Number indicating the Light power");
// Several on/off values, such as this one and ScorerActive, are int and not bool, so they are
// published through cIGvar and can hold values other than 0 and 1.
cIGvar LifeBarScorerActiveGvar("LifeBarScorerActive", &S.LifeBarScorerActive, 0, "Life bar scorer is active");
cIGvar ScorerActiveGvar("ScorerActive", &S.ScorerActive, 0, "Scorer is active");
cFGvar ScorerTimeToDisappearGvar("ScorerTimeToDisappear", &S.ScorerTimeToDisappear, 0,
                                 "Time until the scorer is automaticaly hidden");
cIGvar ForceShowScorerGvar("ForceShowScorer", &S.ForceShowScorer, 0, "Force to show the player scorer");
cFGvar ScorerPlayerLifeBlinkPercentGvar("ScorerPlayerLifeBlinkPercent", &S.ScorerPlayerLifeBlinkPercent, 0,
                                        "Minimum percent for the life bar to begin to blink");
cFGvar LastDamageTimeStampGvar("LastDamageTimeStamp", &S.LastDamageTimeStamp, 0, "Last damage time stamp");
// A string variable takes two addresses: the live string in S and the untouched default in D().
// Both must name the same member, or the variable would be paired with another setting's default.
cSGvar SoundNameHeartBeatGvar("SoundNameHeartBeat", &S.SoundNameHeartBeat, &D().SoundNameHeartBeat, 0, "Sound name");
cFGvar SoundVolHeartBeatGvar("SoundVolHeartBeat", &S.SoundVolHeartBeat, 0, "Sound vol");
cFGvar SoundVolHeartBeatFadedGvar("SoundVolHeartBeatFaded", &S.SoundVolHeartBeatFaded, 0, "Sound vol faded");
cFGvar SoundTimeHeartBeatGvar("SoundTimeHeartBeat", &S.SoundTimeHeartBeat, 0,
                              "After this time heart beat sound voulme changes");
cFGvar KestrelPoisonedTimeLeftGvar("KestrelPoisonedTimeLeft", &S.KestrelPoisonedTimeLeft, 0,
                                   "Tiempo que resta a Kestrel de estar contaminado");
// The accented letters are written as single-byte hex escapes. Such an escape swallows every hex
// digit that follows it, so a reworded text must not put a digit or a letter from a to f directly
// after one.
cBGvar IsKestrelBurningGvar("IsKestrelBurning", &S.IsKestrelBurning, 0,
                            "Indica si Kestrel est\xE1 quem\xE1ndose (DLC2 Vizavo)");

cSGvar BarNoisePathGvar("BarNoisePath", &S.BarNoisePath, &D().BarNoisePath, 0, "HUD de las armas, la vida y la magia");
// The bar colours start as opaque black, which packs to 0xFF000000, and the shine colour as opaque
// white, 0xFFFFFFFF. The magic and boss groups below follow the same pattern.
LB_COLOR(LifeBarColor, "Life bar color");
LB_COLOR(LifeBarPoisonedColor, "Life bar poisoned color");
LB_COLOR(LifeBarBurntColor, "Life bar burnt color");
LB_COLOR(LifeBarIncrColor, "Life bar increment color");
LB_COLOR(LifeBarPoisonedIncrColor, "Life bar poisoned increment color");
LB_COLOR(LifeBarDecrColor, "Life bar decrement color");
LB_COLOR(LifeBarOverlayColor, "Life bar overlay color");
LB_COLOR(LifeBarShineColor, "Life bar shine color");
// Falling, rising and rising after an upgrade have separate speeds, all starting at 1, so changing
// one leaves the other two as they were.
cFGvar BarSpeedModifierGvar("BarSpeedModifier", &S.BarSpeedModifier, 0, "Bar Speed Modifier (decrementing)");
cFGvar BarSpeedModifierIncrGvar("BarSpeedModifierIncr", &S.BarSpeedModifierIncr, 0, "Bar Speed Modifier (incrementing)");
cFGvar BarSpeedModifierIncrGemsGvar("BarSpeedModifierIncrGems", &S.BarSpeedModifierIncrGems, 0,
                                    "Bar Speed Modifier (incrementing) when an upgrade is obtained");

cBGvar ScorerLightPowerOnGvar("ScorerLightPowerOn", &S.ScorerLightPowerOn, 0, "if Active the Light power");
cFGvar ScorerLightPowerGvar("ScorerLightPower", &S.ScorerLightPower, 0, "Number indicating the Light power");
cFGvar ScorerLightPowerMaxGvar("ScorerLightPowerMax", &S.ScorerLightPowerMax, 0,
                               "Number indicating the Light power boxes");
// An int beside float amounts: ScorerLightPower and its maximum can hold fractions, while this one
// cannot. It starts at -1, not 0, and so does its dark counterpart.
cIGvar ScorerLightPowerUseGvar("ScorerLightPowerUse", &S.ScorerLightPowerUse, 0,
                               "Number indicating the Light boxes in use");
cBGvar ScorerLightBlinkingGvar("ScorerLightBlinking", &S.ScorerLightBlinking, 0, "if Active the Hud Blinks");
cBGvar ScorerDarkPowerOnGvar("ScorerDarkPowerOn", &S.ScorerDarkPowerOn, 0, "if Active the Dark power");
cFGvar ScorerDarkPowerGvar("ScorerDarkPower", &S.ScorerDarkPower, 0, "Number indicating the Dark power");
cFGvar ScorerDarkPowerMaxGvar("ScorerDarkPowerMax", &S.ScorerDarkPowerMax, 0, "Number indicating the Dark power boxes");
cIGvar ScorerDarkPowerUseGvar("ScorerDarkPowerUse", &S.ScorerDarkPowerUse, 0, "Number indicating the Dark boxes in use");
LB_COLOR(LightMagicColor, "Light magic color");
LB_COLOR(LightMagicIncrColor, "Light magic increment color");
LB_COLOR(LightMagicDecrColor, "Light magic decrement color");
LB_COLOR(LightMagicOverlayColor, "Light magic overlay color");
LB_COLOR(LightMagicShineColor, "Light magic shine color");
LB_COLOR(DarkMagicColor, "Dark magic color");
LB_COLOR(DarkMagicIncrColor, "Dark magic increment color");
LB_COLOR(DarkMagicDecrColor, "Dark magic decrement color");
LB_COLOR(DarkMagicOverlayColor, "Dark magic overlay color");
LB_COLOR(DarkMagicShineColor, "Dark magic shine color");
LB_COLOR(StaminaColor, "Stamina color");
cIGvar MaxCrystalPiecesGvar("MaxCrystalPieces", &S.MaxCrystalPieces, 0, "Maximun crystal pieces");
// Starts at 0 against a maximum of 1000, unlike the light and dark power, which start at their
// maximum of 1.
cFGvar ScorerCrystalEnergyGvar("ScorerCrystalEnergy", &S.ScorerCrystalEnergy, 0, "Energy stored in the crystal");
cFGvar ScorerCrystalMaxEnergyGvar("ScorerCrystalMaxEnergy", &S.ScorerCrystalMaxEnergy, 0,
                                  "Maximum energy stored in the crystal");

cIGvar ScorerWeaponIdGvar("ScorerWeaponId", &S.ScorerWeaponId, 0, "The Id of the active weapon");
// Each array element gets its own name, with the digit equal to the index; the starting values are
// 5, 2, 4 and 5. A fifth weapon would need larger arrays in the header as well as new lines here
// and in the group below.
cIGvar ScorerWeapon0Gvar("ScorerWeapon0", &S.ScorerWeapon[0], 0, "Ammunition of weapon 0");
cIGvar ScorerWeapon1Gvar("ScorerWeapon1", &S.ScorerWeapon[1], 0, "Ammunition of weapon 1");
cIGvar ScorerWeapon2Gvar("ScorerWeapon2", &S.ScorerWeapon[2], 0, "Ammunition of weapon 2");
cIGvar ScorerWeapon3Gvar("ScorerWeapon3", &S.ScorerWeapon[3], 0, "Ammunition of weapon 3");
cBGvar ScorerWeapon0ActiveGvar("ScorerWeapon0Active", &S.ScorerWeaponActive[0], 0, "Is Weapon active?");
cBGvar ScorerWeapon1ActiveGvar("ScorerWeapon1Active", &S.ScorerWeaponActive[1], 0, "Is Weapon active?");
cBGvar ScorerWeapon2ActiveGvar("ScorerWeapon2Active", &S.ScorerWeaponActive[2], 0, "Is Weapon active?");
cBGvar ScorerWeapon3ActiveGvar("ScorerWeapon3Active", &S.ScorerWeaponActive[3], 0, "Is Weapon active?");
cBGvar DaggersCanBeUsedGvar("DaggersCanBeUsed", &S.DaggersCanBeUsed, 0, "Daggers Can Be Used?");
// Four floats like a colour, but holding a position, so it is declared directly. PackSettingColor
// is not meant for it.
cVGvar WeaponsNumbersPosGvar("WeaponsNumbersPos", S.WeaponsNumbersPos, 0, "Position of the weapons' numbers");

cSGvar ScorerBossNameGvar("ScorerBossName", &S.ScorerBossName, &D().ScorerBossName, 0, "Name of current boss");
// Life and maximum life both start at 0, so code that divides one by the other has to check the
// maximum first.
cIGvar ScorerBossLifeGvar("ScorerBossLife", &S.ScorerBossLife, 0, "Life of current boss (ScorerBossMaxLife>0)");
cIGvar ScorerBossMaxLifeGvar("ScorerBossMaxLife", &S.ScorerBossMaxLife, 0,
                             "Max Life of current boss (ScorerBossMaxLife>0)");
// An int used as a flag: 1 means invulnerable. ScorerBossBarMovement below is also an int, but it
// starts at 1, so the movement is on unless something turns it off.
cIGvar ScorerBossInvulnerableGvar("ScorerBossInvulnerable", &S.ScorerBossInvulnerable, 0,
                                  "1 if current boss is in an invulnerable state");
cFGvar ScorerBossRegenerationTimeGvar("ScorerBossRegenerationTime", &S.ScorerBossRegenerationTime, 0,
                                      "Boss life regeneration time");
cIGvar ScorerBossBarMovementGvar("ScorerBossBarMovement", &S.ScorerBossBarMovement, 0,
                                 "Activate/deactivate boss bar movement when appearing");
cSGvar HUDBossLifeGvar("HUDBossLife", &S.HUDBossLife, &D().HUDBossLife, 0, "Boss life bar sheet");
cSGvar HUDBossHeadGvar("HUDBossHead", &S.HUDBossHead, &D().HUDBossHead, 0, "Ruta a la textura de la cabeza del boss");
LB_COLOR(BossLifeBarColor, "Boss life bar color");
LB_COLOR(BossLifeBarIncrColor, "Boss life bar increment color");
LB_COLOR(BossLifeBarDecrColor, "Boss life bar decrement color");
LB_COLOR(BossLifeBarOverlayColor, "Boss life bar overlay color");
LB_COLOR(BossLifeBarShineColor, "Boss life bar shine color");

cBGvar MirelaScorerActiveGvar("MirelaScorerActive", &S.MirelaScorerActive, 0, "if Mirela is Active");
cBGvar MirelaShowScorerGvar("MirelaShowScorer", &S.MirelaShowScorer, 0, "if Mirela");
cBGvar MirelaLifeIncrInterpolationGvar("MirelaLifeIncrInterpolation", &S.MirelaLifeIncrInterpolation, 0,
                                       "if life increments with interpolation or not");
// Starts at 0.01, whereas BarSpeedModifier starts at 1. The two are separate settings, and a value
// suited to one bar cannot be assumed to suit the other.
cFGvar MirelaBarSpeedModifierGvar("MirelaBarSpeedModifier", &S.MirelaBarSpeedModifier, 0, "Mirela Bar Speed Modifier");
cSGvar MirelaHUDPathGvar("MirelaHUDPath", &S.MirelaHUDPath, &D().MirelaHUDPath, 0, "HUD de Mirela");
cSGvar MirelaBarNoisePathGvar("MirelaBarNoisePath", &S.MirelaBarNoisePath, &D().MirelaBarNoisePath, 0,
                              "Noise de sangre para la barra de vida de Mirela");
// Unlike the player's bar, all of this group starts as opaque white, including the overlay.
LB_COLOR(MirelaLifeBarOverlayColor, "Mirela Life bar overlay color");
LB_COLOR(MirelaShineColor, "Mirela Life bar shine color");
LB_COLOR(MirelaSeparatorColor, "Mirela Life bar separator color");
LB_COLOR(MirelaBlinkingColor, "Mirela Life bar blinking color");
LB_COLOR(MirelaLifeDrainColor, "Life Drain Color");
LB_COLOR(MirelaLifeFlyingDrainColor, "Life Flying Drain Color");
// The start position and the position are two independent pairs, each split into an X and a Y
// variable, so moving a point takes two writes.
cFGvar MirelaLifeStartPosXGvar("MirelaLifeStartPosX", &S.MirelaLifeStartPosX, 0, "Start X pos of Mirela Life Bar");
cFGvar MirelaLifeStartPosYGvar("MirelaLifeStartPosY", &S.MirelaLifeStartPosY, 0, "Start Y pos of Mirela Life Bar");
cFGvar MirelaLifePosXGvar("MirelaLifePosX", &S.MirelaLifePosX, 0, "X pos of Mirela Life Bar");
cFGvar MirelaLifePosYGvar("MirelaLifePosY", &S.MirelaLifePosY, 0, "Y pos of Mirela Life Bar");

// Has the same default sheet as ButtonGlowHUDPath further down, but its own storage: pointing one
// at another texture leaves the other unchanged.
cSGvar FingerHUDPathGvar("FingerHUDPath", &S.FingerHUDPath, &D().FingerHUDPath, 0,
                         "HUD de Duraruda del Libro de viaje (que contiene el dedo de santo)");
// Starts at -1, the value that keeps the book undrawn, so it stays hidden until something writes a
// time here.
cFGvar ScorerTravelBookGvar("ScorerTravelBook", &S.ScorerTravelBook, 0,
                            "Timer del libro de viaje hasta que se pone transparente. Con -1 no se dibuja");
cBGvar ShowButtonGlowGvar("ShowButtonGlow", &S.ShowButtonGlow, 0, "show button glow");
cBGvar ShowFingerGvar("ShowFinger", &S.ShowFinger, 0, "if a finger must be shown");
cBGvar RestartButtonGlowGvar("RestartButtonGlow", &S.RestartButtonGlow, 0, "restart show button glow");
cFGvar ButtonGlowPosXGvar("ButtonGlowPosX", &S.ButtonGlowPosX, 0, "X pos of button glow");
cFGvar ButtonGlowPosYGvar("ButtonGlowPosY", &S.ButtonGlowPosY, 0, "Y pos of button glow");
cFGvar FingerGlowTimerGvar("FingerGlowTimer", &S.FingerGlowTimer, 0, "");

// Declares three variables for one key kind, all at the same index of the three arrays. LB_KEYS(1,
// AKeys, "A Keys") publishes ScorerTotalAKeys, ScorerAKeys and ScorerUsedAKeys, bound to element
// 1. The text must be a string literal because it is joined to the one before it at compile time.
// The kind is used as an index unchecked, so it has to stay within 0 to 8.
#define LB_KEYS(kind, name, text)                                                                                      \
    cIGvar ScorerTotal##name##Gvar("ScorerTotal" #name, &S.ScorerTotalKeys[kind], 0, "Number of " text);              \
    cIGvar Scorer##name##Gvar("Scorer" #name, &S.ScorerKeys[kind], 0, "Number of Taken " text);                        \
    cIGvar ScorerUsed##name##Gvar("ScorerUsed" #name, &S.ScorerUsedKeys[kind], 0, "Number of Used " text)
// The names without a letter, such as ScorerKeys, reach element 0 only, although the C++ members
// of the same name are whole arrays.
LB_KEYS(0, Keys, "Keys");
LB_KEYS(1, AKeys, "A Keys");
LB_KEYS(2, BKeys, "B Keys");
LB_KEYS(3, CKeys, "C Keys");
LB_KEYS(4, ButcherKeys, "Butcher Keys");
LB_KEYS(5, ZuvozKeys, "Zuvoz Keys");
// Index 6 is skipped because that kind shows the first weapon's ammunition, so its elements in the
// key arrays have no name here.
LB_KEYS(7, KeyClocks, "KeyClocks");
LB_KEYS(8, RubikOrbes, "RubikOrbes");

// Shares index 8 with RubikOrbes, so both sets of names reach the same three counters: writing 2
// to ScorerTesserOrbes makes ScorerRubikOrbes read 2.
LB_KEYS(8, TesserOrbes, "TesserOrbes");

cIGvar NextComboExperienceGvar("NextComboExperience", &S.NextComboExperience, 0,
                               "Shows the experience needed to buy a new combo");
cFGvar ExpExplosionTimeGvar("ExpExplosionTime", &S.ExpExplosionTime, 0, "Experience 'explosion' time");
cSGvar SoundNameExpPointsGvar("SoundNameExpPoints", &S.SoundNameExpPoints, &D().SoundNameExpPoints, 0, "Sound name");
cSGvar SoundNameTutorialExpPointsGvar("SoundNameTutorialExpPoints", &S.SoundNameTutorialExpPoints,
                                      &D().SoundNameTutorialExpPoints, 0, "Sound name");
cFGvar SoundVolExpPointsGvar("SoundVolExpPoints", &S.SoundVolExpPoints, 0, "Sound vol");
cBGvar PlayTutorialExpPointsSoundGvar("PlayTutorialExpPointsSound", &S.PlayTutorialExpPointsSound, 0,
                                      "If true plays the tutorial experience points sound");
// The only variable here declared with flags other than 0.
cIGvar ShowExperienceMovementGvar("ShowExperienceMovement", &S.ShowExperienceMovement,
                                  GV_PRG_CFG | GV_COMMAND | GV_CONSOLE,
                                  "Shows gained experience movement towards the life bar");
cSGvar ScorerTrialTextGvar("ScorerTrialText", &S.ScorerTrialText, &D().ScorerTrialText, 0, "Trial text in first line");
cSGvar ScorerTrialText2ndLineGvar("ScorerTrialText2ndLine", &S.ScorerTrialText2ndLine, &D().ScorerTrialText2ndLine, 0,
                                  "Trial text in second line");
// Icon values are frame numbers and 0 is not below 0, so clearing an icon takes a negative value
// such as the default -1.
cIGvar ScorerTrialIconGvar("ScorerTrialIcon", &S.ScorerTrialIcon, 0, "Trial icon 1 in first line");
cIGvar ScorerTrialIcon2Gvar("ScorerTrialIcon2", &S.ScorerTrialIcon2, 0, "Trial icon 2 in first line");
cIGvar ScorerTrialIcon2ndLineGvar("ScorerTrialIcon2ndLine", &S.ScorerTrialIcon2ndLine, 0, "Trial icon in second line");
// These lines fix which index each colour has. Code that reads GemTaken or CylTaken by index
// depends on the same order, so reordering the indices here would light the wrong item.
cBGvar RedGemTakenGvar("RedGemTaken", &S.GemTaken[0], 0, "Red Gem is Taken");
cBGvar GreenGemTakenGvar("GreenGemTaken", &S.GemTaken[1], 0, "Green Gem is Taken");
cBGvar BlueGemTakenGvar("BlueGemTaken", &S.GemTaken[2], 0, "Blue Gem is Taken");
cBGvar RedCylTakenGvar("RedCylTaken", &S.CylTaken[0], 0, "Red Cylinder is Taken");
cBGvar GreenCylTakenGvar("GreenCylTaken", &S.CylTaken[1], 0, "Green Cylinder is Taken");
cBGvar BlueCylTakenGvar("BlueCylTaken", &S.CylTaken[2], 0, "Blue Cylinder is Taken");
cBGvar YellowCylTakenGvar("YellowCylTaken", &S.CylTaken[3], 0, "Yellow Cylinder is Taken");
cBGvar MagentaCylTakenGvar("MagentaCylTaken", &S.CylTaken[4], 0, "Magenta Cylinder is Taken");
cBGvar DrawKeyFairiesGvar("DrawKeyFairies", &S.DrawKeyFairies, 0, "Must draw key-fairies HUD");
cBGvar CrystalHUDDrawnGvar("CrystalHUDDrawn", &S.CrystalHUDDrawn, 0, "Crystal HUD is being drawn");
cIGvar GemNumberGvar("GemNumber", &S.GemNumber, 0, "N\xFAmero de gemas a dibujar");
// A string, whereas LBS_GemType further down is an int. They are separate members and writing one
// does not update the other; the same goes for GemNumber and LBS_NumGems.
cSGvar GemTypeGvar("GemType", &S.GemType, &D().GemType, 0, "Tipo de gema a dibujar");
cSGvar SoundNameFanfareGvar("SoundNameFanfare", &S.SoundNameFanfare, &D().SoundNameFanfare, 0, "Sound name");
cFGvar SoundVolFanfareGvar("SoundVolFanfare", &S.SoundVolFanfare, 0, "Sound vol");
cSGvar ButtonGlowHUDPathGvar("ButtonGlowHUDPath", &S.ButtonGlowHUDPath, &D().ButtonGlowHUDPath, 0,
                             "HUD del brillo del bot\xF3n");
cIGvar IsKestrelUsingStaminaGvar("IsKestrelUsingStamina", &S.IsKestrelUsingStamina, 0,
                                 "Indicates if Kestrel is using stamina");
cIGvar IsKestrelUsingPowerCrystalGvar("IsKestrelUsingPowerCrystal", &S.IsKestrelUsingPowerCrystal, 0,
                                      "Indicates if Kestrel is using power crystal");
cIGvar ChainModelInUseGvar("ChainModelInUse", &S.ChainModelInUse, 0, "Chain model in use");
cFGvar KestrelBlindDistanceGvar("KestrelBlindDistance", &S.KestrelBlindDistance, 0,
                                "Distance of the synchronized block's blinding");
cFGvar SyncBlockThresholdGvar("SyncBlockThreshold", &S.SyncBlockThreshold, 0,
                              "Time limit of a synchronized block");
cFGvar RapidCoverAvoidanceLimitGvar("RapidCoverAvoidanceLimit", &S.RapidCoverAvoidanceLimit, 0,
                                    "Tiempo umbral para considerar que este bloqueando en pulsaciones consecutivas");
cIGvar RideTutorialPassedGvar("RideTutorialPassed", &S.RideTutorialPassed, 0, "Riding tutorial passed");
// Callback variables take no address in S and keep the function themselves. They are hidden in
// this unnamed namespace, so other source files reach them only through the accessor functions at
// the end.
cPyGvar OnShieldRenderedCallbackGvar("OnShieldRenderedCallback", "", 0,
                                     "If exist a function will be called when the combo shield is rendered");
cPyGvar OnTrialRenderedCallbackGvar("OnTrialRenderedCallback", "", 0,
                                    "If exist a function will be called when the trial icon is rendered");
cPyGvar OnTrialRenderedCallback2Gvar("OnTrialRenderedCallback2", "", 0,
                                     "If exist a function will be called when the trial text is rendered");

cIGvar LBS_GemTypeGvar("LBS_GemType", &S.LBS_GemType, 0, "");
cIGvar LBS_NumGemsGvar("LBS_NumGems", &S.LBS_NumGems, 0, "");
cIGvar LBS_GemsPhaseGvar("LBS_GemsPhase", &S.LBS_GemsPhase, 0, "");
cFGvar LBS_GemGlowTimerGvar("LBS_GemGlowTimer", &S.LBS_GemGlowTimer, 0, "");
cSGvar SoundNameTravelBookGvar("SoundNameTravelBook", &S.SoundNameTravelBook, &D().SoundNameTravelBook, 0,
                               "Sound name");
cSGvar SoundNameGemLockGvar("SoundNameGemLock", &S.SoundNameGemLock, &D().SoundNameGemLock, 0, "Gem sound name");
cSGvar SoundNameGemLockAllGvar("SoundNameGemLockAll", &S.SoundNameGemLockAll, &D().SoundNameGemLockAll, 0,
                               "All gems sound name");
cFGvar SoundVolLockGvar("SoundVolLock", &S.SoundVolLock, 0, "Sound vol");

cPyGvar OnTravelBookRenderedCallbackGvar("OnTravelBookRenderedCallback", "", 0,
                                         "If exist a function will be called when the travel book is rendered");
cPyGvar OnGemRenderedCallbackGvar("OnGemRenderedCallback", "", 0,
                                  "If exist a function will be called when a new gem is rendered");
// The digit is the phase that OnAllGemsRenderedFunction is asked for, so renaming or reordering
// these three means checking its choices too.
cPyGvar OnAllGemsRenderedCallback0Gvar("OnAllGemsRenderedCallback0", "", 0,
                                       "Pre-callback for all gems in medallion effect");
cPyGvar OnAllGemsRenderedCallback1Gvar("OnAllGemsRenderedCallback1", "", 0,
                                       "First callback for all gems in medallion effect");
cPyGvar OnAllGemsRenderedCallback2Gvar("OnAllGemsRenderedCallback2", "", 0,
                                       "Second callback for all gems in medallion effect");
cPyGvar OnKeyRenderedCallbackGvar("OnKeyRenderedCallback", "", 0,
                                  "If exist a function will be called when each key is rendered");
} // namespace

// Returns a reference to the variable's own function object, not a copy. Unlike
// GetLifeBarSettings, it relies on an object constructed during this file's initialisation, so it
// must not be called from another file's static initialiser.
cPy_Function& OnTravelBookRenderedFunction() {
    return OnTravelBookRenderedCallbackGvar.GetFunction();
}

cPy_Function& OnGemRenderedFunction() {
    return OnGemRenderedCallbackGvar.GetFunction();
}

// Every int gives a result: 0 and below select the first callback, 1 the second and everything
// else the third, so -1 acts as 0 and 7 acts as 2.
cPy_Function& OnAllGemsRenderedFunction(int phase) {
    if (phase <= 0)
        return OnAllGemsRenderedCallback0Gvar.GetFunction();
    return phase == 1 ? OnAllGemsRenderedCallback1Gvar.GetFunction() : OnAllGemsRenderedCallback2Gvar.GetFunction();
}

cPy_Function& OnKeyRenderedFunction() {
    return OnKeyRenderedCallbackGvar.GetFunction();
}

cPy_Function& OnShieldRenderedFunction() {
    return OnShieldRenderedCallbackGvar.GetFunction();
}

// Only 1 selects the icon's callback. Any other value, 0 included, falls to the text's, so
// counting from 0 would pick the wrong one.
cPy_Function& OnTrialRenderedFunction(int which) {
    return which == 1 ? OnTrialRenderedCallbackGvar.GetFunction() : OnTrialRenderedCallback2Gvar.GetFunction();
}
