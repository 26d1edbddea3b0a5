// The script member tables of the walking character's control state: names
// in order, kinds and access.
#include "character/WalkChar/WalkCharControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Members(const cBaseScriptAccess& cls) {
    std::vector<std::string> out;
    for (cBaseScriptValue* v = cls.GetFirstMember(); v; v = v->GetNext())
        out.insert(out.begin(), std::string(v->GetName()) + ":" + v->GetKindName()); // newest first
    return out;
}

} // namespace

TEST(WalkCharMemberTablesTest, ControlStateHasItsSeventySixMembersInOrder) {
    std::vector<std::string> expected;
    auto add = [&](const char* kind, std::initializer_list<const char*> names) {
        for (const char* n : names)
            expected.push_back(std::string(n) + ":" + kind);
    };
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
    ASSERT_EQ(expected.size(), 76u);
    EXPECT_EQ(Members(sWalkCharControl::GetScriptClass()), expected);

    // Read-only and write-only members refuse the other direction.
    sWalkCharControl c;
    int i = 1;
    double f = 1.0;
    for (const char* name : {"PJump", "PAreaAttack", "PDirectionalAttack", "PGrip", "DigiMen", "ReloadMen", "LinkMen",
                             "SwitchMen", "OSideMen", "OMainMen"}) {
        EXPECT_FALSE(ScriptAccessInt(&c, name, &i, true)) << name;
        EXPECT_TRUE(ScriptAccessInt(&c, name, &i, false)) << name;
    }
    for (const char* name : {"MainWeaponTrigger", "SecondWeaponTrigger", "UsrWalk", "UsrStr", "LShTimer",
                             "WorldControlAng"}) {
        EXPECT_FALSE(ScriptAccessFloat(&c, name, &f, true)) << name;
        EXPECT_TRUE(ScriptAccessFloat(&c, name, &f, false)) << name;
    }
    EXPECT_FALSE(ScriptAccessInt(&c, "ResetSlot", &i, false));
    i = 1;
    EXPECT_TRUE(ScriptAccessInt(&c, "ResetSlot", &i, true));
    i = 2;
    EXPECT_FALSE(ScriptAccessInt(&c, "ResetSlot", &i, true));
}
