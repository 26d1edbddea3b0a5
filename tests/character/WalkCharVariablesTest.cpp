// Every configuration variable of the walking character, its control state
// and its weapons is declared once with its kind, flags and default, and
// every named native resolves through "!" and its name.
#include "GvarTableCheck.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "character/WalkChar/WeaponWhip.h"

TEST(WalkCharVariablesTest, AllFourTablesAreDeclaredOnce) {
    // Keeps the declarations of the whip's file in the test binary.
    EXPECT_EQ(WhipConfig().ColOffset, 20.0f);
    // The flag set shared by the rows for player options. Rows with other flags spell them out, so
    // a change here affects each row that names cfg.
    const int cfg = GV_PRG_CFG | GV_COMMAND | GV_CONSOLE;
    const int F = GVAR_TYPE_FLOAT, I = GVAR_TYPE_INT, S = GVAR_TYPE_STRING, P = GVAR_TYPE_FUNCTION;
    // A row holds the name, the kind, the flags and the default as text, whatever the kind.
    // Function variables have a null default, unlike string variables, whose default is a text.
    // When a variable's declaration changes, its row has to change with it.
    const GvarRow rows[] = {
        // Control and aiming.
        {"WeapHitClientResetTime", F, GV_PRG_CFG, "1"}, {"DoControlFile", I, GV_COMMAND, "0"},
        {"OnControlFileEnd", P, 0, nullptr}, {"TimeToHoldingToMenu", F, GV_COMMAND, "0.3"},
        {"InvertCharAxisControl", I, cfg, "0"}, {"AimBrake", I, cfg, "1"}, {"AimBrakeFollow", I, cfg, "1"},
        {"AimBrakeSpeed", I, cfg, "1"}, {"HoldCornerView", I, cfg, "1"}, {"AdvancedTeamOrders", I, 0, "1"},
        {"UseMovementSensor", I, 0, "1"}, {"UseUsrSideView", I, 0, "0"}, {"CrouckKeepPressed", I, cfg, "0"},
        {"DoubleTapTimeCheck", F, 0, "0.3"}, {"LastShootTolerance", F, 0, "0.25"},
        {"FirstShootTolerance", F, 0, "1.25"}, {"HitTolerance", F, 0, "0.001"}, {"ControlFaceSpeedX", F, 0, "2.5"},
        {"ControlFaceSpeedY", F, 0, "2.5"}, {"CamFallSpeedControl", F, 0, "3000"}, {"CamFallMaxControl", F, 0, "2"},
        {"TurnAccelTime", F, 0, "1.5"}, {"MaxTurnAccelSpeed", F, 0, "3"}, {"MinTurnAccelSpeed", F, 0, "1"},
        {"FullRotSpeed", F, cfg, "1"}, {"VRotSpeed", F, 0, "0.5"}, {"HRotSpeed", F, 0, "1"},
        {"VRotAccel", I, 0, "0"}, {"HRotAccel", I, 0, "1"},
        // Walking character.
        {"PhysXTestController", I, 0, "0"}, {"PadTurnSpeed", F, GV_PRG_CFG, "1"},
        {"WalkCameraCenter", F, GV_PRG_CFG, "120"}, {"PadAcurateLock", I, GV_PRG_CFG, "1"},
        {"AlwaysRun", I, GV_PRG_CFG, "1"}, {"CharGravFall", F, 0, "2940"}, {"CharGravFallAct", F, 0, "2940"},
        {"CharGravJmp", F, 0, "2940"}, {"CharGravJmpAct", F, 0, "2940"}, {"EnergyRechargeTime", F, 0, "15"},
        {"AbortSelectDistance", F, 0, "100"}, {"CharUsrPushSpeed", F, 0, "100"}, {"EnergyBarActive", I, 0, "1"},
        {"CharProcessReduction", F, 0, "2000"}, {"TimeToAbortSelectChar", F, 0, "30"},
        {"FallSoundVel", F, 0, "600"}, {"SndLoopCharNPCMul", F, 0, "1"}, {"FactorImpBody", F, 0, "0.25"},
        {"CornerZAng", F, 0, "0.1"}, {"KeepRunTime", F, 0, "0.25"}, {"GripRetestTime", F, 0, "1"},
        {"StopWalkTime", F, 0, "0.5"}, {"StopWalkSpeed", F, 0, "0.4"}, {"DodgeDashTime", F, 0, "0.5"},
        {"DeathZoneWhip", F, 0, "0.85"}, {"CharLockLostTarget", F, 0, "1"}, {"CharLockNearAngle", F, 0, "10"},
        {"CharLockFarAngle", F, 0, "0"}, {"CharLockDist", F, 0, "5000"}, {"CharLockNDist", F, 0, "200"},
        {"CharLockMinor", F, 0, "0"}, {"CharZoomFactor", F, 0, "0.5"}, {"CharZoomTime", F, 0, "0.25"},
        {"CharCrouchTime", F, 0, "0.5"}, {"CrouchWalkUp", I, 0, "1"}, {"CharLockDistV", F, 0, "0.5"},
        {"CharAimLockDistV", F, 0, "0"}, {"CharAimLooseTarget", F, 0, "0.25"}, {"Turn180Factor", F, 0, "0.8"},
        {"AidedAim", I, cfg, "1"}, {"CameraAimSwitchVel", F, 0, "2"}, {"UsrCharType", S, 0, "Kestrel"},
        {"JumpForceModifier", F, 0, "0.1"}, {"WalkMassAffect", F, 0, "200"},
        {"ShowWalkCharEntitiesDebugNames", I, 0, "0"}, {"CharMaxUpSpeed", F, 0, "500"},
        {"CrouchDownTolerance", F, 0, "8.5"}, {"StandUpTolerance", F, 0, "4"},
        {"XtraRelaxViewTestDist", F, 0, "500"}, {"OnDeathChar", P, 0, nullptr},
        {"IsKestrelTired", GVAR_TYPE_BOOL, 0, "false"}, {"OnBeforeDeathChar", P, 0, nullptr},
        // Balance and hanging.
        {"EquilibriumDistToSlide", F, 0, "50"}, {"EquilibriumGripPressFunc", S, 0, ""},
        {"CheckEquilibriumCallback", P, 0, nullptr}, {"CallAfterShakeFall", P, 0, nullptr},
        {"BlockSideHang", I, 0, "0"},
        // Weapons and whip.
        {"SwitchWeaponInTime", F, 0, "0.5"}, {"SwitchWeaponOnTime", F, 0, "0.5"}, {"ZoomPulseSpeed", F, 0, "0.5"},
        {"AutoReload", I, GV_PRG_CFG | GV_CONSOLE, "1"}, {"AutoSelectAndReload", I, GV_PRG_CFG | GV_CONSOLE, "1"},
        {"MovementPulseMultiplier", F, 0, "50"}, {"ShotPriority", I, 0, "21"}, {"ReduceShotRateInAI", I, 0, "0"},
        {"UsrWeaponConfig", S, GV_CONSOLE, "             "}, {"InfiniteAmmo", I, 0, "0"},
        {"WhipColOffset", F, 0, "20"}, {"WhipRadius", F, 0, "8"},
    };
    // The table is checked before the write further down, while WhipColOffset still has its
    // declared value of 20.
    CheckGvarTable(rows);
    // The whip reads its offset through the variable.
    cGvar* offset = FindGvar("WhipColOffset");
    // An assertion that stops the test, because the pointer is used right after it.
    ASSERT_NE(offset, nullptr);
    double v = 35.0;
    // The last argument selects writing. The value passes as a double for a float variable, so the
    // caller's variable must be a double as well.
    EXPECT_TRUE(offset->AccessFloat("Value", &v, true));
    // The new value shows up without any refresh call: the script variable and the configuration
    // field are one and the same storage, not two copies to be kept in step.
    EXPECT_EQ(WhipConfig().ColOffset, 35.0f);
    v = 20.0;
    // The configuration is shared by the whole test program, so the default goes back in; a later
    // test that reads the offset would otherwise see 35.
    offset->AccessFloat("Value", &v, true);
}

// Guards the names that scripts and animation events use as plain text. Renaming a native or
// dropping its registration breaks no build, so only a lookup by name like this one shows it.
TEST(WalkCharVariablesTest, EveryNamedNativeIsBoundByItsName) {
    const char* const names[] = {
        "CheckUsrActAction", "CharTurn180EventRun", "CharTurnAction", "CharTurn180Event",
        "CharTurnEvent", "RestoreEquilibriumAndTurn", "FP_TurnEvent", "CharXtraAnim",
        "CheckEquilibrium", "RestoreEquilibrium", "EquilibriumHangFallEvent", "PreHit",
        "OverrideControls", "VazuruClimbWall", "HangRuneDamage", "HangShakeFallEvent",
        "HangJumpSwitchTrack", "BalanceEndTurnEvent", "VazuruHangEvent", "VazuruFallEvent",
        "VazuruStickyHang", "VazuruStopLoopEvent", "VazuruFarJumpInLine", "ConfirmAnmShot",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The registry holds the bare name, while a script function needs the "!" in front to
        // choose a native. Both ways are tried, so a failure tells whether the registration or the
        // prefix handling is at fault.
        EXPECT_NE(FindNativeScriptFunc(name), nullptr);
        // A new object for each name, so that a SetFunc that fails cannot pass the later check
        // with the name left from the round before.
        cPy_Function f;
        EXPECT_TRUE(f.SetFunc((std::string("!") + name).c_str()));
        // The stored name keeps its "!", so that the text read back can be handed to SetFunc again
        // and leads to the same native.
        EXPECT_STREQ(f.GetName(), (std::string("!") + name).c_str());
    }
}
