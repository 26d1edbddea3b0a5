// The walking character's script interface: member kinds and access rules,
// the "Weap_" and "InCtrl_" forwarding, methods with their letters, and the
// configuration variables with their texts.
#include "GvarTableCheck.h"
#include "Global/Script/BaseScriptAccess.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

// Gives every test one walking character, K, at the origin of the world that WorldTest provides. K
// gets no action class here, so it has no action controller, and tests that touch actions or
// falling must count on that.
class WalkCharScriptTest : public WorldTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the world used below belongs to it. The class is
        // installed before the entity is created, since the cast on the result relies on the
        // WalkChar type yielding a cWalkCharEntity.
        WorldTest::SetUp();
        InstallWalkCharClass();
        w = static_cast<cWalkCharEntity*>(world->CreateEntity("K", 0, 0, 0, EntityType::WalkChar));
    }
    cWalkCharEntity* w = nullptr;
};

// Looks up each name in the script class, compares its kind, then tries a read and a write on K
// and compares both outcomes with the row. The rows share one character, so a value written by one
// row is still there for the next.
TEST_F(WalkCharScriptTest, MemberKindsAndAccessRules) {
    enum { RW, RO, WO, NONE }; // NONE: write-only, and failing without an embedded actor
    // One expected member: its script name, the exact kind (which also tells a plain field from an
    // accessor), and which directions of access must succeed.
    struct Row {
        const char* name;
        int kind;
        int access;
    } rows[] = {
        {"iLastStepSurface", SCRIPT_KIND_INT_ACCESSOR, RW},
        {"UsrControl", SCRIPT_KIND_INT_ACCESSOR, RW},
        {"WorldCollisionMask", SCRIPT_KIND_INT, RW},
        {"isCrouch", SCRIPT_KIND_INT_ACCESSOR, RO},
        {"CameraCenterLeft", SCRIPT_KIND_BYTE_INT, RW},
        {"isStrafer", SCRIPT_KIND_BYTE_INT_RO, RO},
        {"CanFly", SCRIPT_KIND_INT_ACCESSOR, RO},
        {"EnableEmbeddedActor", SCRIPT_KIND_INT_ACCESSOR, NONE},
        {"SlidingAndFallingTime", SCRIPT_KIND_FLOAT_ACCESSOR, RO},
        {"FloorDist", SCRIPT_KIND_FLOAT_ACCESSOR, RW},
        {"ForcePlayerTestTime", SCRIPT_KIND_FLOAT, RW},
        {"PhyRadius", SCRIPT_KIND_FLOAT_ACCESSOR, RW},
        {"ExtraSufix", SCRIPT_KIND_STRING_ACCESSOR, RW},
        {"FuncDrawScorer", SCRIPT_KIND_CALLBACK, RW},
        {"WeaponSufix", SCRIPT_KIND_STRING_ACCESSOR, RO},
        {"ForceEndWalkAction", SCRIPT_KIND_STRING_ACCESSOR, WO},
        {"ExtraWalkAction", SCRIPT_KIND_STRING_ACCESSOR, WO},
        {"DispVel", SCRIPT_KIND_VECTOR_ACCESSOR, RO},
        {"ViewPos", SCRIPT_KIND_VECTOR_ACCESSOR, WO},
        {"RotateAng", SCRIPT_KIND_VECTOR_ACCESSOR, WO},
        {"ViewAng", SCRIPT_KIND_VECTOR_ACCESSOR, RW},
        {"QuakeAngFactor", SCRIPT_KIND_ANGLES, RW},
        {"owc", SCRIPT_KIND_OBJECT_ACCESSOR, RO},
        {"oNextWalkCharEntity", SCRIPT_KIND_OBJECT_ACCESSOR, RO},
        {"bIsFalling", SCRIPT_KIND_BOOL_ACCESSOR, RW},
        {"bDodgeActive", SCRIPT_KIND_BOOL, RW},
        {"bIsSprinting", SCRIPT_KIND_BOOL_ACCESSOR, RO},
        {"bisUsingWallCollisionMask", SCRIPT_KIND_BOOL_ACCESSOR, RO},
        {"MergeCollision", SCRIPT_KIND_METHOD, WO},
    };
    // The class description is shared and holds no character, which is why w is passed to each
    // access below. The parent name matters because names not found here are looked for in the
    // living entity.
    cBaseScriptAccess& cls = cWalkCharEntity::GetScriptClass();
    EXPECT_STREQ(cls.GetParentName(), "cWithLifeEntity");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        cBaseScriptValue* m = cls.FindMember(r.name);
        // A missing name ends the whole test, as the pointer is used right after; the trace names
        // the row that failed.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetKind(), r.kind);
        bool read = false, write = false;
        // The base kind picks the typed call, so several kinds share a case: a plain int and an
        // int accessor both go through AccessInt. In the scalar cases the write hands back the
        // variable used for the read.
        switch (m->GetBaseKind()) {
        case SCRIPT_BASE_INT: {
            int v = 0;
            read = m->AccessInt(w, &v, false);
            write = m->AccessInt(w, &v, true);
            break;
        }
        case SCRIPT_BASE_FLOAT: {
            double v = 0;
            read = m->AccessFloat(w, &v, false);
            write = m->AccessFloat(w, &v, true);
            break;
        }
        case SCRIPT_BASE_BOOL: {
            bool v = false;
            read = m->AccessBool(w, &v, false);
            write = m->AccessBool(w, &v, true);
            break;
        }
        case SCRIPT_BASE_VECTOR: {
            double x = 0, y = 0, z = 0;
            read = m->AccessVector(w, &x, &y, &z, nullptr, false);
            // The vector written has x = 1, so it is never the zero vector, even for write-only
            // members such as ViewPos.
            x = 1;
            write = m->AccessVector(w, &x, &y, &z, nullptr, true);
            break;
        }
        case SCRIPT_BASE_OBJECT: {
            cBaseScriptType* o = nullptr;
            read = m->AccessObject(w, &o, false);
            write = m->AccessObject(w, &o, true);
            break;
        }
        case SCRIPT_BASE_STRING: {
            // This continue belongs to the row loop, not the switch, so a callback row has its
            // kind checked but skips the two access expectations at the end.
            if (r.kind == SCRIPT_KIND_CALLBACK)
                continue; // needs the script interface's handle hooks
            const char* t = "";
            read = m->AccessString(w, &t, false);
            // The text is reset so that the write passes an empty string and not the pointer
            // obtained from the read, which may point into the member being written.
            t = "";
            write = m->AccessString(w, &t, true);
            break;
        }
        default:
            // A base kind without a case has no typed access to try, so the access column of such
            // a row is not compared.
            continue;
        }
        // Both directions are compared, so a refusal is tested as strictly as a success. RO
        // expects true then false, WO false then true, and NONE false twice.
        EXPECT_EQ(read, r.access == RW || r.access == RO);
        EXPECT_EQ(write, r.access == RW || r.access == WO);
    }
}

// Goes through the character's own access methods by name, where the test above used the member
// objects directly. That adds the prefix handling, the fall-through to the parent and the refusal
// of bad numbers.
TEST_F(WalkCharScriptTest, TypedAccessForwardsThePrefixesAndOffersTheMembers) {
    // "InCtrl_" names reach the control state's members.
    int one = 1;
    // The prefix is stripped and the rest is looked up in the control state, so the write must
    // show up in the button's current value.
    ASSERT_TRUE(w->AccessInt("InCtrl_Jump", &one, true));
    EXPECT_EQ(w->GetControl().Button(sWalkCharControl::B_JUMP).now, 1);
    double walk = 0.75;
    ASSERT_TRUE(w->AccessFloat("InCtrl_Walk", &walk, true));
    EXPECT_EQ(w->GetControl().Walk, 0.75f);
    EXPECT_FALSE(w->AccessInt("InCtrl_PJump", &one, true)); // read-only there too
    // "Weap_" names reach the weapon controller.
    double recharge = 2.5;
    ASSERT_TRUE(w->AccessFloat("Weap_RechargeTime", &recharge, true));
    EXPECT_EQ(w->GetWeaponCtrl()->RechargeTime, 2.5f);
    double read = 0;
    // The free function finds the same weapon value under its bare name, without the prefix. 2.5
    // is exact in both float and double, so the comparison needs no tolerance.
    ASSERT_TRUE(ScriptAccessFloat(w, "RechargeTime", &read, false));
    EXPECT_EQ(read, 2.5);
    // A known prefix does not make an unknown name succeed: the access reports failure.
    EXPECT_FALSE(w->AccessFloat("Weap_Nothing", &read, false));
    // The members answer the typed access too; other names fall through to the living entity.
    int index = 2;
    // Writing this member does more than store a number: the world must then return K as player 2.
    ASSERT_TRUE(w->AccessInt("UsrControl", &index, true));
    EXPECT_EQ(world->GetPlayer(2), w);
    int life = 0;
    // Life is not among the walking character's own members but is still readable, while a name
    // unknown to the whole chain is refused.
    EXPECT_TRUE(w->AccessInt("Life", &life, false));
    EXPECT_FALSE(w->AccessInt("NoSuchMember", &life, false));
    // Text members: the extra prefix keeps 15 characters.
    const char* text = "Wave1Wave2Wave3Wave4";
    // The text has 20 characters, so the final Wave4 is cut off. The write still reports success:
    // text that is too long is shortened, not refused.
    ASSERT_TRUE(w->AccessString("ExtraSufix", &text, true));
    EXPECT_STREQ(w->GetExtraSufix(), "Wave1Wave2Wave3");
    // Non-finite numbers are refused with a log line.
    double nan = std::nan("");
    // The refusal must leave the old value in place, here the floor distance of 128.
    EXPECT_FALSE(w->AccessFloat("FloorDist", &nan, true));
    EXPECT_EQ(w->GetFloorDist(), 128.0f);
    double x = nan, y = 0, z = 0;
    // One bad component is enough to refuse the whole vector, although y and z are valid. Together
    // with FloorDist this makes the two warnings counted next.
    EXPECT_FALSE(w->AccessVector3("ViewAng", &x, &y, &z, true));
    EXPECT_GE(CountLines("WARNING : 'K' "), 2);
    // Angles are degrees to scripts.
    x = 0, y = 90, z = 0;
    // 90 degrees must be stored as pi / 2, about 1.5708 radians; the getter used below returns
    // radians.
    ASSERT_TRUE(w->AccessVector3("ViewAng", &x, &y, &z, true));
    EXPECT_NEAR(w->GetViewAng().y, 1.5707963f, 1e-6);
    // The control state is an object member; CollideEntity takes only the empty text.
    cBaseScriptType* owc = nullptr;
    ASSERT_TRUE(w->AccessObject("owc", &owc, false));
    // The address is compared, so scripts get the character's live control state and not a copy.
    EXPECT_EQ(owc, &w->GetControl());
    const char* someone = "Someone";
    EXPECT_FALSE(w->AccessString("CollideEntity", &someone, true));
    const char* empty = "";
    EXPECT_TRUE(w->AccessString("CollideEntity", &empty, true));
}

// Calls methods with a string of argument letters, one for each value. Most calls build on the
// state left by those before them, so their order matters.
TEST_F(WalkCharScriptTest, MethodsCheckTheirLetters) {
    auto* other = static_cast<cWalkCharEntity*>(world->CreateEntity("O", 0, 0, 0, EntityType::WalkChar));
    // The flag 0x1000 is 4096, a bit outside the default mask of 1050. Merging with O therefore
    // gives 1050 + 4096 = 5146, while an unknown name or K itself adds nothing and leaves 1050.
    other->SetMoveCollisionFlags(0x1000, 0);
    struct Case {
        const char* name;
        const char* expect;
    } cases[] = {{"O", "5146.000000"}, {"Nobody", "1050.000000"}, {"K", "1050.000000"}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // The return value 1 goes with the single number pushed as a result, which is compared as
        // text with six decimals.
        EXPECT_EQ(Call(w, "MergeCollision", "s", {t.name}), 1);
        EXPECT_EQ(PushedResults(), std::vector<std::string>{t.expect});
    }
    // Wrong letters change nothing.
    EXPECT_EQ(Call(w, "SetCollisionEnvironment", "ii", {"0", "0"}), 0);
    // The accepted call below returns 0 as well, so the return value cannot tell a refusal; only
    // the unchanged mask does.
    EXPECT_EQ(w->GetWorldCollisionMask(), 1050);
    EXPECT_EQ(Call(w, "SetCollisionEnvironment", "iii", {"0", "0", "0"}), 0);
    // 1050 is 1024 + 16 + 8 + 2. Three zeros take out the 16, which leaves 1034.
    EXPECT_EQ(w->GetWorldCollisionMask(), 1034);
    Call(w, "SetCollisionEnvironment", "iiii", {"1", "0", "0", "1"});
    // With four numbers the 16 is back and the 1024 is gone: 16 + 8 + 2 = 26.
    EXPECT_EQ(w->GetWorldCollisionMask(), 26);
    // This method takes no arguments, so the call with one letter must leave the mask at 26 and
    // only the empty one clears the move flags.
    Call(w, "SetNoneCollisionMask", "i", {"1"});
    EXPECT_EQ(w->GetWorldCollisionMask(), 26);
    Call(w, "SetNoneCollisionMask", "");
    EXPECT_EQ(w->GetMoveCollisionFlags(), 0);
    // without an action controller the fall state stays
    Call(w, "SetFalling", "ii", {"1", "1"});
    EXPECT_FALSE(w->IsFalling());
    Call(w, "TeleportTo", "fff", {"10", "20", "30"});
    V3D p;
    w->GetPosition(&p);
    EXPECT_EQ(p.y, 20.0f);
    // A teleport also moves the previous position, so the next step does not see the jump as
    // movement.
    EXPECT_EQ(w->PrevPos.z, 30.0f);
    Call(w, "AddShotData", "fffffff", {"1", "2", "3", "0", "0", "1", "5"});
    Call(w, "AddShotData", "ffffff", {"1", "2", "3", "0", "0", "1"});
    // The two calls differ only in the last number, and together they must leave a single shot.
    EXPECT_EQ(w->ShotCount, 1);
    // Walk is made non-zero first, as otherwise the reset would have nothing to show.
    w->GetControl().Walk = 1.0f;
    Call(w, "ResetControl", "");
    EXPECT_EQ(w->GetControl().Walk, 0.0f);
    // Methods of later steps exist already.
    for (const char* m : {"ClimbCheck", "GetViewTarget", "TestCharPos", "GetOnFloorPos", "ApplyShotsForces"})
        EXPECT_NE(w->CallFunction(m, nullptr, nullptr), 0) << m;
}

// Checks type, flags and default text of the variables in one table and the descriptions in
// another. A changed default or flag in the configuration has to be changed here too.
TEST_F(WalkCharScriptTest, ConfigurationVariablesWithTheirTexts) {
    const int cfg = GV_PRG_CFG | GV_COMMAND | GV_CONSOLE;
    // Each row holds name, type, flags and default as text. The function variables have a null
    // default because there is no text to compare.
    const GvarRow rows[] = {
        {"PhysXTestController", GVAR_TYPE_INT, 0, "0"},
        {"PadTurnSpeed", GVAR_TYPE_FLOAT, GV_PRG_CFG, "1"},
        {"WalkCameraCenter", GVAR_TYPE_FLOAT, GV_PRG_CFG, "120"},
        {"PadAcurateLock", GVAR_TYPE_INT, GV_PRG_CFG, "1"},
        {"AlwaysRun", GVAR_TYPE_INT, GV_PRG_CFG, "1"},
        {"CharGravFall", GVAR_TYPE_FLOAT, 0, "2940"},
        {"CharGravJmpAct", GVAR_TYPE_FLOAT, 0, "2940"},
        {"EnergyRechargeTime", GVAR_TYPE_FLOAT, 0, "15"},
        {"EnergyBarActive", GVAR_TYPE_INT, 0, "1"},
        {"CharProcessReduction", GVAR_TYPE_FLOAT, 0, "2000"},
        {"StopWalkSpeed", GVAR_TYPE_FLOAT, 0, "0.4"},
        {"CharLockNearAngle", GVAR_TYPE_FLOAT, 0, "10"},
        {"CharLockFarAngle", GVAR_TYPE_FLOAT, 0, "0"},
        {"CharLockDist", GVAR_TYPE_FLOAT, 0, "5000"},
        {"CharLockNDist", GVAR_TYPE_FLOAT, 0, "200"},
        {"CharLockMinor", GVAR_TYPE_FLOAT, 0, "0"},
        {"CharLockDistV", GVAR_TYPE_FLOAT, 0, "0.5"},
        {"CharAimLockDistV", GVAR_TYPE_FLOAT, 0, "0"},
        {"AidedAim", GVAR_TYPE_INT, cfg, "1"},
        {"UsrCharType", GVAR_TYPE_STRING, 0, "Kestrel"},
        {"CrouchDownTolerance", GVAR_TYPE_FLOAT, 0, "8.5"},
        {"OnDeathChar", GVAR_TYPE_FUNCTION, 0, nullptr},
        {"OnBeforeDeathChar", GVAR_TYPE_FUNCTION, 0, nullptr},
        {"IsKestrelTired", GVAR_TYPE_BOOL, 0, "false"},
        {"TimeToHoldingToMenu", GVAR_TYPE_FLOAT, GV_COMMAND, "0.3"},
        {"InvertCharAxisControl", GVAR_TYPE_INT, cfg, "0"},
        {"AdvancedTeamOrders", GVAR_TYPE_INT, 0, "1"},
        {"CrouckKeepPressed", GVAR_TYPE_INT, cfg, "0"},
        {"FirstShootTolerance", GVAR_TYPE_FLOAT, 0, "1.25"},
        {"HitTolerance", GVAR_TYPE_FLOAT, 0, "0.001"},
        {"FullRotSpeed", GVAR_TYPE_FLOAT, cfg, "1"},
        {"HRotAccel", GVAR_TYPE_INT, 0, "1"},
        {"FPSCamDist", GVAR_TYPE_FLOAT, 0, "20"},
        {"ArrowActiveRadius", GVAR_TYPE_FLOAT, 0, "200"},
        {"ArrowDeactivationRadius", GVAR_TYPE_FLOAT, 0, "400"},
    };
    CheckGvarTable(rows);
    // Descriptions are compared byte for byte, so spelling and trailing newlines count. The two
    // escaped bytes are the UTF-8 form of the inverted question mark. Some names, such as
    // WalkMassAffect, appear only in this table.
    const std::pair<const char*, const char*> texts[] = {
        {"PadTurnSpeed", "Aditional rotation for pad controllers.\n"},
        {"InvertCharAxisControl", "0 : do noting, 1: read  2:write"},
        {"TimeToHoldingToMenu", "Time to keep pressing the key to open de in game menu."},
        {"CharLockMinor", "Lock enemy Minor distance 360 (every weapon)\n"},
        {"CharAimLooseTarget", "if PadAimMode == 1 is the loose target angle(radians)\n"},
        {"WalkMassAffect", "Jump force modifier"},
        {"ShowWalkCharEntitiesDebugNames", "Shows the entities names for all 'WalkChar' entities"},
        {"IsKestrelTired", "\xC2\xBFIs Kestrel Tired?"},
        {"OnBeforeDeathChar", "Called every Death Character before any other death function"},
        {"FPSCamDist", "Camera distance for Firs Person mode switch"},
    };
    for (const auto& t : texts) {
        cGvar* var = FindGvar(t.first);
        // Stops at a missing variable, naming it, before its descriptor is read through the
        // pointer.
        ASSERT_NE(var, nullptr) << t.first;
        EXPECT_STREQ(var->GetDescriptor(), t.second) << t.first;
    }
    // The HUD's debug view mode is not ours: read by name only.
    EXPECT_EQ(FindGvar("CShow"), nullptr);
}

} // namespace
