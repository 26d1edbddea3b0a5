// The script member tables of the walking character and of its control
// state: names in order, kinds and access.
#include "character/WalkChar/WalkCharEntity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Flattens a class's linked member table into "name:kind" strings such as "Jump:integer", which
// both tests compare with hand-written lists. The table links its latest member first, so for A,
// B, C the walk meets C, B, A; putting each at the front gives back A, B, C. A class with no
// members gives an empty vector.
std::vector<std::string> Members(const cBaseScriptAccess& cls) {
    std::vector<std::string> out;
    for (cBaseScriptValue* v = cls.GetFirstMember(); v; v = v->GetNext())
        out.insert(out.begin(), std::string(v->GetName()) + ":" + v->GetKindName()); // newest first
    return out;
}

} // namespace

// Compares whole vectors, so a member that is renamed, moved or given another kind fails just like
// a missing one. The second half then tries reads and writes through the script accessors on a
// fresh control state.
TEST(WalkCharMemberTablesTest, ControlStateHasItsSeventySixMembersInOrder) {
    std::vector<std::string> expected;
    // Appends to the captured list, so the order of the calls below is part of what is tested:
    // members of one kind must sit together in the table, integers first and functions last.
    auto add = [&](const char* kind, std::initializer_list<const char*> names) {
        for (const char* n : names)
            expected.push_back(std::string(n) + ":" + kind);
    };
    // 57 integers here, then 15 floats, one callback and three functions make the 76.
    add("integer", {"Lock", "Sprint", "LockUsrSprint", "ForceSwitchCharMenu", "BlockShot", "BlockReload",
                    "MainWeaponShoot", "SecondWeaponShoot", "Hit", "Jump", "Use", "Shot", "Reload", "AreaAttack",
                    "DirectionalAttack", "Grip", "Parry", "RangedAttack", "SpecialsInverted", "Special",
                    "SpecialPlus", "TakeSpecial", "TakeSpecialPlus", "sHit", "sJump", "sUse", "sShot", "DoubleTap",
                    "sAreaAttack", "sDirectionalAttack", "sRangedAttack", "sParry", "sGrip", "Shift", "UseFPS",
                    "SwitchChar", "OSide", "OMain", "ForceCenterCameraVal", "Crouch", "FreeCameraPress",
                    "DigitalUp", "DigitalDown", "DigitalLeft", "DigitalRight", "PJump", "PAreaAttack",
                    "PDirectionalAttack", "PGrip", "DigiMen", "ReloadMen", "LinkMen", "SwitchMen", "OSideMen",
                    "OMainMen", "CornerView", "ResetSlot"});
    add("float", {"TimeOMainPressed", "TimeOSidePressed", "TimeSwitchCharPressed", "TimeLinkPressed",
                  "TimeReloadPressed", "Walk", "Str", "HRot", "VRot", "MainWeaponTrigger", "SecondWeaponTrigger",
                  "UsrWalk", "UsrStr", "LShTimer", "WorldControlAng"});
    add("callback", {"OverrideControls"});
    add("function", {"isFlagPress", "ResetFlagPress", "ResetTakeSpecial"});
    // Checks the hand-written list, not the class: a name dropped by mistake here stops the test
    // before the comparison.
    ASSERT_EQ(expected.size(), 76u);
    EXPECT_EQ(Members(sWalkCharControl::GetScriptClass()), expected);

    // Read-only and write-only members refuse the other direction.
    sWalkCharControl c;
    // Serves both as the value to write and as the target of the reads. The accessors' last
    // argument is true for a write and false for a read.
    int i = 1;
    double f = 1.0;
    for (const char* name : {"PJump", "PAreaAttack", "PDirectionalAttack", "PGrip", "DigiMen", "ReloadMen", "LinkMen",
                             "SwitchMen", "OSideMen", "OMainMen"}) {
        // A refused write alone could also mean an unknown name; the read that succeeds next shows
        // that the member exists and bars only writing.
        EXPECT_FALSE(ScriptAccessInt(&c, name, &i, true)) << name;
        EXPECT_TRUE(ScriptAccessInt(&c, name, &i, false)) << name;
    }
    for (const char* name : {"MainWeaponTrigger", "SecondWeaponTrigger", "UsrWalk", "UsrStr", "LShTimer",
                             "WorldControlAng"}) {
        EXPECT_FALSE(ScriptAccessFloat(&c, name, &f, true)) << name;
        EXPECT_TRUE(ScriptAccessFloat(&c, name, &f, false)) << name;
    }
    EXPECT_FALSE(ScriptAccessInt(&c, "ResetSlot", &i, false));
    // The reads above may have changed i, so it is set again before the write that must succeed.
    i = 1;
    EXPECT_TRUE(ScriptAccessInt(&c, "ResetSlot", &i, true));
    // The write is also checked by value: 1 is accepted and 2 refused.
    i = 2;
    EXPECT_FALSE(ScriptAccessInt(&c, "ResetSlot", &i, true));
}

// An entry is "name:kind"; one ending in a bare colon has only its name and position checked.
TEST(WalkCharMemberTablesTest, CharacterHasItsHundredAndNineMembersInOrder) {
    // Vectors are held as three or four floats: their kind is not compared.
    const char* const expected[] = {
        "iLastStepSurface:integer", "JumpCounter:integer", "UsrControl:integer", "ComboStatus:integer",
        "WorldCollisionMask:integer", "WallCollisionMask:integer", "IgnoreUsrControl:integer",
        "DisableControl:integer", "isFalling:integer", "isWalking:integer", "isCrouch:integer",
        "CameraCenterLeft:integer", "AutoSelect:integer", "isStrafer:integer", "CanFly:integer",
        "ActionPriority:integer", "EnableEmbeddedActor:integer", "SlidingAndFallingTime:float",
        "TimeToCheckClimb:float", "RechargeTime:float", "TimeToExtraRelax:float", "FloorDist:float",
        "FlyFric:float", "YModelDisp:float", "JustYModelDisp:float", "ForcePlayerTestTime:float",
        "TestInFloorTimer:float", "LastFallTime:float", "GhostTime:float", "RunningTime:float",
        "TimePushingStick:float", "DisplAng:float", "PhyRadius:float", "ExtraSufix:string",
        "FuncDrawScorer:callback", "AbortSelectFunc:callback", "OutSelectFunc:callback", "WeaponType:string",
        "WeaponSufixPart:string", "WeaponSufix:string", "CollideEntity:string", "RagdollContainer:string",
        "TgtEntity:string", "AimEntity:string", "AutoSelectedEntity:string", "SelectedEntity:string",
        "BlockEnemy:string", "ForceEndWalkAction:string", "FPSEntity:string", "ExtraWalkAction:string", "DispVel:",
        "ViewPos:", "JustViewPos:", "RotateAng:", "ViewAng:", "JustViewAng:", "QuakePosFactor:", "QuakeAngFactor:",
        "DodgeFakePos:", "owc:object", "oPlatformLinker:object", "oLineLinker:object", "oWhip:object",
        "oWeapCtrl:object", "oFPSEntity:object", "oLinkedEntity:object", "oSelectedEntity:object", "oAutoSelectedEntity:object",
        "oNextWalkCharEntity:object", "bIsFalling:bool", "bIsWalking:bool", "bCharUseDisp:bool",
        "LocalTimerSpeed:float", "bDoAnimCrouch:bool", "bCheckFPSVisible:bool", "bCallFallEvent:bool",
        "bCallOnSwitchFall:bool", "bUsedAirAttack:bool", "bEquilibriumMode:bool", "bCheckRelaxStatus:bool",
        "b90GradesDodge:bool", "bUseDodgeFakePos:bool", "bDodgeActive:bool", "bPerformTurnAnm:bool",
        "bIsCrouch:bool", "bIsSprinting:bool", "bIsFlying:bool", "bisUsingWallCollisionMask:bool",
        "DeactivateWallCollisionMask:function", "SetFalling:function", "SetCollisionEnvironment:function",
        "SetNoneCollisionMask:function", "MarkPrevPos:function", "ApplyShotsForces:function",
        "ApplyExplosionForces:function", "ResetControl:function", "AddExplosionData:function",
        "AddShotData:function", "CallPreHit:function", "ClimbCheck:function", "GetViewTarget:function",
        "SetFallUsrMoveInactive:function", "UpdateLastStepSurface:function", "CheckAndCallSurfaceChange:function",
        "TeleportTo:function", "GetOnFloorPos:function", "TestCharPos:function", "SetOnFloor:function",
        "MergeCollision:function",
    };
    // Ties the array's length to the count asserted below, at compile time.
    static_assert(sizeof(expected) / sizeof(expected[0]) == 109, "the character's table");
    std::vector<std::string> actual = Members(cWalkCharEntity::GetScriptClass());
    // Must stop the test on a mismatch: the loop runs over actual but indexes expected, and a
    // longer table would read past the array's end.
    ASSERT_EQ(actual.size(), 109u);
    for (size_t i = 0; i < actual.size(); ++i) {
        std::string want = expected[i];
        // Cuts the kind off the actual entry but keeps the colon: "ViewPos:" plus any kind becomes
        // "ViewPos:", equal to the expected text.
        if (want.back() == ':')
            actual[i] = actual[i].substr(0, actual[i].find(':') + 1);
        // Goes on after a failure, so two swapped members are both reported with their positions.
        EXPECT_EQ(actual[i], want) << "member " << i;
    }
}
