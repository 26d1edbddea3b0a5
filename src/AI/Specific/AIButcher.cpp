/*
 * Runs the butcher boss, whose fight turns on three pieces of armour, a helmet, and things he
 * picks up to throw, drink or eat. Attack turns either send him to a smart object or start an
 * attack, and the assigned smart data then decides which attacks are offered. Damage drives the
 * rest: it knocks armour off, makes him want ham to win back life, and at a life threshold sends
 * him to put on the helmet. Scripts report the key moments of the actions through CallFunction,
 * which moves the ham, armour and stun state on.
 */
#include "AI/Specific/AIButcher.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A null on either side is no match, not even against another null, so action names can be passed
// in unchecked.
bool Is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}
bool Contains(const char* text, const char* part) {
    return text && std::strstr(text, part) != nullptr;
}

// A per-cent share of a life: percent x life / 100, so whole shares stay whole
// (x 0.01 in single precision makes 40 % of 1000 come out as 399).
float Share(float percent, float life) {
    return life * percent / 100.0f;
}

// Covers the start, hold and end of a block, so callers treat the whole sequence as blocking.
bool Blocking(const char* action) {
    return EnemyNameIsOneOf(action, {"Block", "BlockInit", "BlockEnd"});
}

// Armour codes: model piece, carried node, pick action.
struct sArmour {
    int piece;
    const char* node;
    const char* pick;
};
// The index is the armour code kept in iWornArmour and iMissingArmour. It isn't the piece number:
// code 0 is model piece 2 and code 2 is piece 0.
const sArmour kArmour[3] = {{2, "CH_Butcher_Armadura_C2", "PickCauldronLeft"},
                            {1, "CH_Butcher_Armadura_B2", "PickCauldronCenter"},
                            {0, "CH_Butcher_Armadura_A2", "PickCauldronRight"}};

// While this object's data is assigned, IsAtHelmetScenePoint holds, and chasing, attack turns and
// dropping the assignment are all refused.
const char* const kHelmetScene = "Smart_oButcherBeforeScene";

// Calls a script function with the entity as its one argument, and does nothing if the function
// can't be set.
void CallWithEntity(const char* function, cEntity* entity) {
    cPy_Function f;
    if (!f.SetFunc(function))
        return;
    f.PushObject(entity);
    f.Call(false);
}

CSmartObject* FindSmartObject(const char* name) {
    CSmartObjectManager* manager = CSmartObjectManager::Existing();
    return manager ? manager->FindSmartObject(name) : nullptr;
}

// Gives null for null data as well as for data of another type, so an unassigned butcher needs no
// separate test.
CSmartObject* ObjectOf(cBaseScriptType* data) {
    auto* d = dynamic_cast<CSmartData*>(data);
    return d ? d->oSmartObject : nullptr;
}

// The horizontal unit vector from a to b (zero when they share a spot).
V3D FlatDirection(const V3D& a, const V3D& b) {
    V3D d(b.x - a.x, 0.0f, b.z - a.z);
    // Height is left out, so points 3 apart in x and 4 in z give (0.6, 0, 0.8) whatever their y.
    // The length test below avoids a division by zero.
    const float l = std::sqrt(d.x * d.x + d.z * d.z);
    return l > 0.0f ? V3D(d.x / l, 0.0f, d.z / l) : V3D();
}

} // namespace

cAIButcher::cAIButcher(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space stands for "no attack chosen"; EvaluateAttackChoice compares against exactly
    // this text.
    GetDoActionParams()->action = " ";
    attackBackRange = 250000.0f;
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = false;
    attackBackChance = GetEnemyParam("AttackBackProb");
    attackBackPeriod = GetEnemyParam("AttackBackFreq");
    // ChooseAttack uses this action when the player has been jumping a lot, and
    // EvaluateAttackChoice counts it among the attacks that must finish first.
    jumpAction = "Attack1";
    obstacleProbeUp = -100.0f;
    reactWithSmartData = true;
    // All three pieces are worn from the start, oldest first.
    iMissingCount = 0;
    // The counts must be zero before WearCode runs, as it appends at iWornCount and refuses a
    // fourth piece. From here on the worn and missing counts add up to three.
    iWornCount = 0;
    for (int code = 0; code < 3; ++code)
        WearCode(code);
    // With nothing missing, this index lies outside the missing list, so PutOnArmourPiece does
    // nothing with it. BeginAttackTurn sets a real one when he heads for a cauldron.
    iArmourIndex = 2;
}

cAIButcher::~cAIButcher() {
    // Scheduled calls made for this object are removed so that none is left pointing at it after
    // it is gone.
    EnemyRemoveScheduledCalls(this);
}

// The life that all percentage thresholds are taken from. It falls back to 100 when there is no
// walking character or action class.
int cAIButcher::FullLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Life : 100;
}

// An assignment alone isn't enough, because the data is already assigned while he is still walking
// to the object; it must also have been picked.
bool cAIButcher::IsCarrying(const char* model) const {
    cBaseScriptType* data = GetAssignedSmartData();
    return data && IsAssignedSmartObjectPicked() && Is(EnemySmartObjectModel(data), model);
}

bool cAIButcher::IsAtHelmetScenePoint() const {
    const CSmartObject* o = ObjectOf(GetAssignedSmartData());
    return o && o->Name == kHelmetScene;
}

// Script members and methods ------------------------------------------------------------------------

bool cAIButcher::AccessBool(const char* name, bool* value, bool set) {
    if (!Is(name, "bWithHelmet") || !value)
        return cAIEnemy::AccessBool(name, value, set);
    // Setting the member from a script changes the flag alone. The script call and the attack
    // table values belong to PutOnHelmet and are not touched.
    if (set)
        bWithHelmet = *value;
    else
        *value = bWithHelmet;
    return true;
}

int cAIButcher::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kNone[] = {
        "SetAttack0", "OnCrazyEnd",    "CrazyReposition",     "OnAfterThrowSmartObject", "OnDeleteSmartObject",
        "OnEatJam",   "OnAfterEatJam", "OnPushCauldronPiece", "OnCauldronCrash",         "RecoverFromCatchLose"};
    // Holds the argument types a name expects: null means the name isn't handled here, and an
    // empty text means it takes no arguments.
    const char* letters = nullptr;
    for (const char* m : kNone)
        letters = Is(name, m) ? "" : letters;
    if (Is(name, "OnButcherHitted"))
        letters = "sfs";
    else if (Is(name, "ModMyDamage"))
        letters = "of";
    else if (Is(name, "RenderJam"))
        letters = "o";
    if (!letters)
        return cAIEnemy::CallFunction(name, args, state);
    // Without an argument collection a known name just answers 1 and nothing is run.
    if (!args)
        return 1;
    cScriptArgs in(args);
    // A known name with other argument types is passed to the base class, so a new method needs
    // its letters set above as well as a branch below.
    if (!in.Match(letters))
        return cAIEnemy::CallFunction(name, args, state);
    if (Is(name, "SetAttack0")) {
        SetAttack0();
    } else if (Is(name, "OnCrazyEnd")) {
        bStunnedByWhip = false;
    } else if (Is(name, "OnButcherHitted")) {
        char attacker[128], hit[64];
        float unused = 0.0f;
        // The float is read just to reach the third argument, and the hit is handled if all three
        // reads succeed.
        if (in.ReadString(attacker, sizeof(attacker)) && in.ReadFloat(&unused) && in.ReadString(hit, sizeof(hit)))
            OnButcherHitted(attacker, hit);
    } else if (Is(name, "CrazyReposition")) {
        CrazyReposition();
    } else if (Is(name, "OnAfterThrowSmartObject")) {
        // After a throw the action goes back to the blank value, so that a fresh one can be
        // chosen, and the attack is counted. If the attack state has already ended, his place as
        // attacker is released instead.
        if (cAICharStChaseDoActionEnt* s = EnemyChaseDoAction(this)) {
            stChaseDoActionParams record;
            s->GetParams(&record);
            record.sAction = " ";
            EnemyApplyRecord(this, s, record);
            cAITeamManager::GetInstance()->CountAttack(this);
        } else {
            cAITeamManager::GetInstance()->ReleaseAttacker(this);
        }
    } else if (Is(name, "OnDeleteSmartObject")) {
        // The object is fetched before the assignment is cleared, since the assignment is the way
        // to it.
        CSmartObject* object = ObjectOf(GetAssignedSmartData());
        if (object) {
            if (CSmartObjectManager* manager = CSmartObjectManager::Existing())
                manager->ReturnSmartObject(object);
            ClearAssignment();
        }
    } else if (Is(name, "OnEatJam")) {
        EatHam();
    } else if (Is(name, "OnAfterEatJam")) {
        // OnDamage ignores new reasons to eat while this is set, so clearing it lets a later hit
        // ask for ham again.
        bEatingRequested = false;
    } else if (Is(name, "OnPushCauldronPiece")) {
        PutOnArmourPiece();
    } else if (Is(name, "OnCauldronCrash")) {
        CauldronCrash();
    } else if (Is(name, "ModMyDamage")) {
        cBaseScriptType* object = nullptr;
        float damage = 0.0f;
        in.ReadObject(&object);
        in.ReadFloat(&damage);
        // Converting a NaN or infinite float to int is undefined, and ModifyDamage does that
        // conversion, so such values become 0. An unread value is 0 too.
        if (!std::isfinite(damage))
            damage = 0.0f;
        return ScriptPushResults(state, "i", ModifyDamage(dynamic_cast<cEntity*>(object), damage));
    } else if (Is(name, "RecoverFromCatchLose")) {
        // The flag is up just for the length of the SetSpecialState call, so code run by that call
        // can tell this recovery from an ordinary end.
        bRecoveringFromCatch = true;
        SetSpecialState(false, 0);
        bRecoveringFromCatch = false;
        bStunnedByWhip = false;
    } else {
        // RenderJam is the one name left here. It answers -1 if the argument isn't an object
        // entity and 0 once the ham is drawn.
        cBaseScriptType* object = nullptr;
        in.ReadObject(&object);
        auto* ham = dynamic_cast<cObjEntity*>(object);
        if (!ham)
            return ScriptPushResults(state, "i", -1);
        RenderHam(ham);
        return ScriptPushResults(state, "i", 0);
    }
    return 0;
}

// Activation and states -------------------------------------------------------------------------------

bool cAIButcher::OnActivate() {
    // Calls cAIChar's activation directly, not cAIEnemy's, and the boss setup below depends on its
    // success.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    SetBossName(EntityName());
    // Starting the clock here means the first shove in OnGoToOrientThink comes more than a second
    // after activation.
    cAIStatisticsManager::GetInstance()->SetTimeStamp("PlayerPushedByButcher");
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

void cAIButcher::OnDeath(const char* attacker) {
    SetBossName("");
    cAIEnemy::OnDeath(attacker);
}

cAIComponent* cAIButcher::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The parameters are cast without a check, so a caller that passes this description must
    // supply an stChaseParams.
    if (desc && *desc && parameters && cAICharStChaseButcher::IsClassDesc(*desc))
        return new cAICharStChaseButcher(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIButcher::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    // The base part has already run by now; the chase state itself is not entered on the way to
    // the helmet scene, which would break off that walk.
    if (!target || IsAtHelmetScenePoint())
        return false;
    // The low 15 bits of Rand give a number from 0 to 1, so the third argument below lies between
    // 1000 and 1500; a draw of 16384 gives about 1250.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    stChaseParams p;
    p.Set(target, 0.0f, 1000.0f + 500.0f * r, 1.0f, 3.0f, true);
    return EnterRequestedState("CHASE ENEMY STATE CHAR", &p);
}

// Picking things up -----------------------------------------------------------------------------------

bool cAIButcher::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn() || !GetTargetEntity() || IsAtHelmetScenePoint())
        return false;
    const char* running = GetChannel0Action();
    // He looks for something on about half the turns, or on every eligible turn when he wants ham.
    // Empty hands, no helmet and no block, throw or hit in progress are required.
    if (!GetAssignedSmartData() && (bWantsHam || Rand() % 2 == 0) && !Blocking(running) && !bWithHelmet &&
        !Contains(running, "Throw") && !Contains(running, "Hit")) {
        cBaseScriptType* choice = bWantsHam ? FindHam() : nullptr;
        CSmartData* cauldron = nullptr;
        if (!choice) {
            CSmartObjectManager* manager = CSmartObjectManager::Existing();
            // Holds at most one bottle, one knife and one cauldron, so each kind found has the
            // same chance however many lie around. It is also the fallback when wanted ham isn't
            // found.
            CSmartData* found[3];
            int count = 0;
            if (manager) {
                const char* bottle = Rand() % 2 == 0 ? "butcherbotella" : "butcherbotellab";
                if (CSmartData* d = manager->FindNearestSmartData(this, bottle, 300.0f, 10000.0f, false, true))
                    found[count++] = d;
                const char* knife = Rand() % 2 == 0 ? "butcherknife" : "butcherknifeb";
                if (CSmartData* d = manager->FindNearestSmartData(this, knife, 0.0f, 10000.0f, false, true))
                    found[count++] = d;
                // A cauldron is a candidate only while a piece is missing, because it serves to
                // replace one.
                if (iMissingCount > 0)
                    if (CSmartData* d =
                            manager->FindNearestSmartData(this, "butchercauldronb", 0.0f, 10000.0f, false, true))
                        found[count++] = cauldron = d;
            }
            if (count > 0)
                choice = found[unsigned(Rand()) % unsigned(count)];
        }
        if (choice) {
            PlayAction("Relax");
            GoToSmartData(choice, 1.0f, true);
            // The wish is dropped whatever was chosen, even if he settled for a bottle because
            // there was no ham.
            bWantsHam = false;
            if (choice == cauldron && iMissingCount > 0) {
                // This is a position in the missing list, not a code. With codes 0 and 2 missing,
                // position 1 means code 2 and the action "PickCauldronRight". CauldronCrash and
                // PutOnArmourPiece use it later; pieces lost meanwhile are appended, so the
                // position stays good.
                iArmourIndex = int(unsigned(Rand()) % unsigned(iMissingCount));
                cauldron->PickAction = kArmour[iMissingArmour[iArmourIndex]].pick;
            }
            return false;
        }
    }
    return StartChaseDoAction();
}

cBaseScriptType* cAIButcher::FindHam() const {
    CSmartObjectManager* manager = CSmartObjectManager::Existing();
    if (!manager)
        return nullptr;
    const CSmartObject* preferred = manager->FindSmartObject("Smart_o34");
    const cWorld* world = GetWorld();
    // The preferred ham is passed over if it is picked or if its named owner exists in the world.
    // Otherwise, or when it has no data for him, the nearest other ham is searched for.
    if (preferred && !(world && *preferred->GetOwnerName() && world->FindEntity(preferred->GetOwnerName())) &&
        !preferred->IsPicked())
        if (CSmartData* d = preferred->FindSmartDataForEnemy(const_cast<cAIButcher*>(this)))
            return d;
    return manager->FindNearestSmartData(const_cast<cAIButcher*>(this), "butcherjamon", 0.0f, 10000.0f, false, false);
}

// True while he walks to an object he hasn't picked up, or one whose animation set he already has
// as his suffix. Tiredness, striking back and blocking check it so that they don't interrupt the
// pickup.
bool cAIButcher::IsGoingToUnpickedSmartData() {
    if (!FindSubComponent("GO TO ORIENT CHAR STATE", false, 15))
        return false;
    auto* data = dynamic_cast<CSmartData*>(GetAssignedSmartData());
    const cWalkCharEntity* w = GetWalkChar();
    const bool matchesSet = data && w && !data->AnimSet.empty() && data->AnimSet == w->GetExtraSufix();
    return !IsAssignedSmartObjectPicked() || matchesSet;
}

bool cAIButcher::TiredReaction() {
    return IsGoingToUnpickedSmartData() ? false : cAIEnemy::TiredReaction();
}

bool cAIButcher::AttackBack() {
    return IsGoingToUnpickedSmartData() ? false : cAIEnemy::AttackBack();
}

void cAIButcher::DropSmartData() {
    if (!GetAssignedSmartData())
        return;
    if (IsAtHelmetScenePoint()) {
        // The walk to the helmet scene is never given up.
        ResetApproachTime();
        return;
    }
    ReleaseSmartData();
    LeaveEngagement();
}

void cAIButcher::BeforeSmartDataAction() {
    // This is where the helmet goes on after OnDamage has sent him to the scene; at other objects
    // nothing extra happens.
    if (IsAtHelmetScenePoint())
        PutOnHelmet();
}

// Shoves the player out of its way.
void cAIButcher::OnGoToOrientThink() {
    cWalkCharEntity* player = dynamic_cast<cWalkCharEntity*>(GetPlayerEntity());
    cWalkCharEntity* w = GetWalkChar();
    if (!player)
        return;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    const char* playerAction = player->GetActCtrl() ? player->GetActCtrl()->GetChannelActionName(0) : nullptr;
    // He shoves when the player is nearer than half the player's radius, within the view angle and
    // not in the whip jump, and at most once a second.
    if (w && GetDistanceTo(player) < 0.5f * player->GetRadius() && IsInModelViewAngleXZ(player, float(M_PI) / 2.0f) &&
        !Contains(playerAction, "WhipBlockSommerJump") &&
        GetWorldTime() - stats->GetTimeStamp("PlayerPushedByButcher") > 1.0f) {
        V3D me, them;
        w->GetPosition(&me);
        player->GetPosition(&them);
        V3D angles = w->GetLogicAngles();
        // The direction runs from the player to him, half a turn from where he should look,
        // because models face against their angle. CrazyReposition gets the same result by
        // subtracting pi.
        angles.y = std::atan2(me.x - them.x, me.z - them.z);
        w->SetLogicAngles(angles);
        PlayAction("SmartAttack");
        stats->SetTimeStamp("PlayerPushedByButcher");
    }
    cAIEnemy::OnGoToOrientThink();
}

// The attack choice -----------------------------------------------------------------------------------

void cAIButcher::WriteRow(const char* action, float maximum) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow r;
    r.action = action;
    r.maximum = maximum;
    r.setVertical = false;
    r.setApproach = false;
    EnemyAttackRow(&record, r);
    EnemyApplyRecord(this, state, record);
}

void cAIButcher::SetAttack0() {
    WriteRow("Attack0", 100000.0f);
}

void cAIButcher::EvaluateAttackChoice() {
    // Cleared first, so each early return below leaves no decision waiting.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // Without a clear line to the target it chooses afresh.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    const char* running = GetChannel0Action();
    if (!(record->action == " ") ||
        EnemyNameIsOneOf(running, {"Attack", "Attack0", "Attack1", "Attack3", "BlockAttack", "AttackFail",
                                   "AttackFailSoft", "BottleDrink", "BottleThrow", "KnifeThrow", "AttackBack", "Taunt",
                                   jumpAction.c_str(), "JamEat", "JamThrow", "JamEatCam"}))
        return;
    decisionPending = true;
    // Here the flag tells whether he has nothing in hand to use, not where the player stands.
    // Carried ham counts once eating is requested or its stage reaches 3; at stage 1 with no
    // request he fights as if empty-handed.
    playerNotCovering =
        !IsCarryingBottle() && !IsCarryingKnife() && ((!bEatingRequested && iHamStage < 3) || !IsCarryingHam());
}

void cAIButcher::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    const float ratio = cAIStatisticsManager::GetInstance()->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime"));
    // The parameter is a percentage and the ratio a fraction: with 40, a recent ratio of 0.5 beats
    // 0.4 and brings the jump attack.
    if (GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f < ratio) {
        WriteRow(jumpAction.c_str(), 200.0f);
        return;
    }
    switch (RandomNoRepeat(0, 3, EnemyBehaviourKey(this))) {
    case 0:
        WriteRow("Attack", 200.0f);
        break;
    case 1:
        WriteRow("Attack1", 100000.0f);
        break;
    default:
        WriteRow("Attack3", 150.0f);
        break;
    }
}

// Chooses what to do with the thing in hand; with nothing usable in hand the current action is
// left alone.
void cAIButcher::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    if (IsCarryingBottle()) {
        // With NumDrinkBottle at 2 he drinks twice, as the count goes from 0 to 2, and then throws
        // the bottle and starts the count again.
        if (GetEnemyParam("NumDrinkBottle") > float(iBottleDrinks)) {
            ++iBottleDrinks;
            WriteRow("BottleDrink", 500.0f);
        } else {
            iBottleDrinks = 0;
            WriteRow("BottleThrow", 700.0f);
        }
    } else if ((bEatingRequested || iHamStage > 2) && IsCarryingHam()) {
        // Eating moves the ham on by one stage per JamEat. Past stage 2 there is nothing left to
        // eat, so it is thrown and the stage goes back to 0 for the next ham.
        if (iHamStage > 2) {
            iHamStage = 0;
            WriteRow("JamThrow", 700.0f);
        } else {
            ++iHamStage;
            WriteRow("JamEat", 100000.0f);
        }
    } else if (IsCarryingKnife()) {
        WriteRow("KnifeThrow", 700.0f);
    }
}

bool cAIButcher::IsChaseTargetInReach(cAIComponent* chaseState) {
    auto* chase = dynamic_cast<cAICharStChase*>(chaseState);
    const cWalkCharEntity* w = GetWalkChar();
    cEntity* target = chase ? chase->GetTargetEntity() : nullptr;
    // Even when close, he must have been in a direct chase for a while and be a candidate to
    // attack, with no block or attack under way.
    return chase && w && target && candidate && !IsBlocking() && !bIsAttacking && chase->IsDirectMode() &&
           GetDistanceTo(target) < w->GetRadius() && chase->GetTimeInState() > 2.0f && !Blocking(GetChannel0Action());
}

bool cAIButcher::CanAttackNow() {
    return !Blocking(GetChannel0Action()) && cAIEnemy::CanAttackNow();
}

// Damage, helmet and ham --------------------------------------------------------------------------------

void cAIButcher::OnDamage(int damage, const char* attacker) {
    CancelBlindnessOnHit();
    cWalkCharEntity* w = GetWalkChar();
    if (!w || bWithHelmet) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    const float full = float(FullLife());
    const float helmet = Share(GetEnemyParam("WithHelmetThresholdPerc"), full);
    // Life is lifted back to the threshold, so one heavy hit can't carry him past the helmet
    // stage. With full life 1000 and a threshold of 30, a drop to 250 is set back to 300.
    if (helmet > float(w->GetLife())) {
        w->SetLife(std::max(w->GetLife(), int(helmet)));
        w->SetInvulnerable(true);
        SetBossInvulnerable(1);
        const CSmartObject* scene = FindSmartObject(kHelmetScene);
        CSmartData* point = scene ? scene->GetSmartDataAt(0) : nullptr;
        if (point) {
            PlayAction("Relax");
            // What he carries is found through the assigned smart data, so it is dropped before
            // the helmet point is assigned.
            DropCarried();
            GoToSmartData(point, 1.0f, true);
        } else {
            // Without a scene or a point to walk to, the helmet goes on at once so that the fight
            // still moves on.
            PutOnHelmet();
        }
        return;
    }
    const int reaction = w->GetHitRecord().Reaction;
    // Of reactions 1 to 3, those at or above ReactionReleaseJam knock the ham away; with a setting
    // of 2, a reaction of 1 lets him keep it.
    if (IsCarryingHam() && reaction >= 1 && reaction <= 3 && float(reaction) >= GetEnemyParam("ReactionReleaseJam")) {
        DropCarried();
        iHamStage = 0;
        return;
    }
    if (!bEatingRequested && iHamStage < 3 && !IsCarryingKnife() && !IsCarryingBottle()) {
        const float lo = Share(GetEnemyParam("EatJamMinThresholdPerc"), full);
        const float hi = Share(GetEnemyParam("EatJamMaxThresholdPerc"), full);
        const float life = float(w->GetLife());
        if (hi > life) {
            const int n = int(GetEnemyParam("ProbNumHitsEatJamPerc"));
            // Between the two thresholds about one hit in n starts the eating and the others end
            // here. At or below the lower one, or with n not above 0, it starts at once.
            if (life > lo && n > 0 && Rand() % unsigned(n) != 0)
                return;
            const float step = Share(GetEnemyParam("EatJamPercRestore"), full);
            // Without a restore step the stages are simply advanced as far as they go.
            int k = step > 0.0f ? int(std::min(std::floor((hi - life) / step), 3.0f)) : 3;
            k = std::max(1, std::min(k, 3));
            // The stage moves k - 1 steps here and one more when JamEat is chosen, so EatHam sees
            // a difference of k. With full life 1000, upper threshold 50, restore 10 and life 280,
            // (500 - 280) / 100 gives k = 2, and 200 life comes back.
            iPreviousHamStage = iHamStage;
            iHamStage = iHamStage + k - 1;
            if (iHamStage == 0 && !IsCarryingHam()) {
                // Makes BeginAttackTurn look for ham before anything else.
                bWantsHam = true;
                bHamEatenUp = false;
            }
            bEatingRequested = true;
            RequestAttack();
            return;
        }
    }
    cAIEnemy::OnDamage(damage, attacker);
}

void cAIButcher::PutOnHelmet() {
    CallWithEntity("Butcher.OnWithHelmet", GetEntity());
    bIgnoredByBerserkFairy = true;
    bWithHelmet = true;
    // The row lies in the shared table, so the new values stay there after this call. If there is
    // no "Butcher" row, the helmet goes on with the attack timing unchanged.
    if (cAIAttackParamsTable::sEntry* row = cAIAttackParamsTable::GetInstance()->Find("Butcher")) {
        row->MaxSequenceOfAttacks = int(GetEnemyParam("WithHelmetMaxSeqAttacks"));
        row->TimeToWaitUntilNextAttack = GetEnemyParam("WithHelmetTimeWaitNextAttack");
    }
}

void cAIButcher::DropCarried() {
    const char* running = GetChannel0Action();
    if (Contains(running, "Bottle") || Contains(running, "Knife") || Contains(running, "Ham"))
        return;
    if (IsCarryingBottle())
        CallWithEntity("Butcher.CreateBottle", GetEntity());
    if (IsCarryingKnife())
        CallWithEntity("Butcher.CreateKnife", GetEntity());
    if (IsCarryingHam())
        CallWithEntity("Butcher.CreateJam", GetEntity());
}

void cAIButcher::EatHam() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w || !IsCarryingHam())
        return;
    const CSmartObject* object = ObjectOf(GetAssignedSmartData());
    const cWorld* world = GetWorld();
    cEntity* ham = object && world ? world->FindEntity(object->GetObjectEntityName()) : nullptr;
    // The ham is drawn before a JamEatCam action resets the stage below, so the model shows the
    // stage reached up to now.
    if (auto* o = dynamic_cast<cObjEntity*>(ham))
        RenderHam(o);
    if (iHamStage > 2)
        bHamEatenUp = true;
    if (Is(GetChannel0Action(), "JamEatCam"))
        iHamStage = 1;
    const int full = FullLife();
    const int per = int(Share(GetEnemyParam("EatJamPercRestore"), float(full)));
    // Restores one share for each stage gained since the request and stops at full life: at 950 of
    // 1000, a gain of 200 gives 1000.
    w->SetLife(std::min(full, w->GetLife() + per * (iHamStage - iPreviousHamStage)));
}

void cAIButcher::RenderHam(cObjEntity* ham) {
    if (!ham)
        return;
    auto show = [ham](const char* node, bool on) { ham->SetNodeVisibleByName(node, on); };
    // Each stage hides all earlier pieces, as one request can skip stages. At stage 0 the bare
    // bone is kept for ham already eaten up, and fresh ham is left as it is.
    if (iHamStage == 1) {
        show("OB_Butcher_Jamon_Piece_00", false);
        show("OB_Butcher_Jamon_Piece_01", true);
    } else if (iHamStage == 2) {
        show("OB_Butcher_Jamon_Piece_00", false);
        show("OB_Butcher_Jamon_Piece_01", false);
        show("OB_Butcher_Jamon_Piece_02", true);
    } else if (iHamStage == 3 || (iHamStage == 0 && bHamEatenUp)) {
        show("OB_Butcher_Jamon_Piece_00", false);
        show("OB_Butcher_Jamon_Piece_01", false);
        show("OB_Butcher_Jamon_Piece_02", false);
        show("OB_Butcher_Jamon_Piece_03", true);
    }
}

void cAIButcher::HelmetTaunt(float step) {
    if (!bWithHelmet || bIsCrazy || cAITeamManager::GetInstance()->IsStopped())
        return;
    // The timer keeps growing while he does something else, so an overdue taunt comes as soon as
    // he runs. It stands still while he is crazy or the team is stopped.
    fHelmetTauntTimer += step;
    if (EnemyNameIsOneOf(GetChannel0Action(), {"Run", "RunInit", "RunEnd"}) &&
        fHelmetTauntTimer >= GetEnemyParam("TauntWithHelmetTime")) {
        fHelmetTauntTimer = 0.0f;
        if (cWalkCharEntity* w = GetWalkChar())
            if (w->GetActCtrl())
                w->GetActCtrl()->PlayAction("Taunt", false, 1.0f);
    }
}

bool cAIButcher::Think(float step) {
    if (!cAIEnemy::Think(step))
        return false;
    HelmetTaunt(step);
    return true;
}

void cAIButcher::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    if (bWithHelmet) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Not reaction with Helmet\n");
        return;
    }
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
}

bool cAIButcher::StartBlock(int sector, float time) {
    const char* running = GetChannel0Action();
    // Using a carried object or walking to one takes priority over a block. The partial match on
    // "JamEat" also covers "JamEatCam".
    if (EnemyNameIsOneOf(running, {"BottleDrink", "BottleThrow", "KnifeThrow", "JamThrow"}) ||
        Contains(running, "JamEat") || IsGoingToUnpickedSmartData()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Cancel blocking with Butcher special cons\n");
        return false;
    }
    if (sector == AI_SECTOR_BACK) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Cancel blocking because of back direction\n");
        return false;
    }
    return cAIEnemy::StartBlock(sector, time);
}

bool cAIButcher::CanGoCrazy(int kind) {
    if (kind == 5 || kind == 2) {
        const cWalkCharEntity* w = GetWalkChar();
        // With the helmet on and invulnerable, he can go crazy without asking the base class,
        // provided no crazy state is set yet.
        if (bWithHelmet && w && w->IsInvulnerable() && iCrazyState == -1) {
            DebugPrintfCh(DEBUG_CH_AI_TRACE, "%s goes crazy with its helmet on\n", EntityName());
            return true;
        }
        auto* data = dynamic_cast<CSmartData*>(GetAssignedSmartData());
        // Refuses when his suffix already matches the object's animation set, which means the
        // pickup has begun and would be cut short.
        if (data && w && !data->AnimSet.empty() && data->AnimSet == w->GetExtraSufix()) {
            DebugPrintfCh(DEBUG_CH_AI_TRACE,
                          "%s no se puede poner en crazy pq esta empezando a coger un smart object\n", EntityName());
            return false;
        }
    }
    return cAIEnemy::CanGoCrazy(kind);
}

void cAIButcher::OnButcherHitted(const char* attacker, const char* hitType) {
    const cWorld* world = GetWorld();
    auto* hitter = dynamic_cast<cWalkCharEntity*>(world && attacker ? world->FindEntity(attacker) : nullptr);
    // The helmeted butcher is stunned just by a whip hit from a walking character that is falling
    // at that moment; other hits are ignored.
    if (!hitter || !bWithHelmet || !hitter->IsFalling() || !Is(hitType, "Whip"))
        return;
    bStunnedByWhip = true;
    // The move has to come before the special state, because CrazyReposition does nothing while
    // bIsCrazy is set.
    CrazyReposition();
    StartSpecialStateFor(GetEnemyParam("WithHelmetTimeCrazyByPlayer"), 0);
}

void cAIButcher::CrazyReposition() {
    const cWorld* world = GetWorld();
    cEntity* butcherSpot = world ? world->FindEntity("oCrazyButcher") : nullptr;
    cEntity* kestrelSpot = world ? world->FindEntity("oCrazyKestrel") : nullptr;
    cEntity* self = GetEntity();
    cEntity* player = GetPlayerEntity();
    // Both marker entities must exist before anyone is moved, so he and the player are not left
    // half placed.
    if (bIsCrazy || !butcherSpot || !kestrelSpot || !self)
        return;
    V3D a, b;
    butcherSpot->GetPosition(&a);
    kestrelSpot->GetPosition(&b);
    V3D floorA = a, floorB = b;
    // If no floor is found, the marker's own position is used, whatever the probe may have
    // written.
    if (!AIProbeFloorForEntity(self, a, &floorA, 0.0f, 5000.0f))
        floorA = a;
    if (player && !AIProbeFloorForEntity(player, b, &floorB, 0.0f, 5000.0f))
        floorB = b;
    auto place = [](cEntity* e, const V3D& at, const V3D& other) {
        e->SetPosition(at);
        const V3D d = FlatDirection(at, other);
        // The half turn makes each of them face the other, since models look against their angle.
        if (auto* o = dynamic_cast<cObjEntity*>(e))
            o->SetAngles(V3D(0.0f, std::atan2(d.x, d.z) - 3.1416f, 0.0f));
    };
    place(self, floorA, floorB);
    if (player)
        place(player, floorB, floorA);
}

// Armour ------------------------------------------------------------------------------------------------

void cAIButcher::WearCode(int code) {
    if (code < 0 || code > 2 || iWornCount >= 3)
        return;
    if (cWalkCharEntity* w = GetWalkChar()) {
        w->AddBodyPiece(kArmour[code].piece);
        w->SetNodeVisibleByName(kArmour[code].node, false);
    }
    iWornArmour[iWornCount++] = code;
}

// An index outside the missing list puts nothing on.
void cAIButcher::PutOnArmourPiece() {
    if (iArmourIndex < 0 || iArmourIndex >= iMissingCount || iWornCount >= 3)
        return;
    WearCode(iMissingArmour[iArmourIndex]);
    // The last entry fills the gap, as the order of missing pieces doesn't matter. With 0, 1 and 2
    // missing, putting on position 0 leaves 2 and 1. WearCode must read the code before it is
    // overwritten.
    iMissingArmour[iArmourIndex] = iMissingArmour[iMissingCount - 1];
    --iMissingCount;
}

// Moves the piece worn longest to the end of the missing list and shifts the others down, which
// keeps the worn list in order of age. It changes the lists alone; the model is the caller's task.
bool cAIButcher::TakeOffArmourPiece() {
    if (iWornCount <= 0 || iMissingCount >= 3)
        return false;
    iMissingArmour[iMissingCount++] = iWornArmour[0];
    for (int i = 1; i < iWornCount; ++i)
        iWornArmour[i - 1] = iWornArmour[i];
    --iWornCount;
    return true;
}

void cAIButcher::KnockOffArmour(int count) {
    cWalkCharEntity* w = GetWalkChar();
    V3D v;
    // The pieces fly level towards the player. With no player or no walking character the vector
    // stays zero.
    if (cEntity* player = GetPlayerEntity())
        if (w) {
            V3D me, them;
            w->GetPosition(&me);
            player->GetPosition(&them);
            const V3D d = FlatDirection(me, them);
            v = V3D(20000.0f * d.x, 0.0f, 20000.0f * d.z);
        }
    while (iWornCount > 0 && count > 0) {
        if (w)
            w->LaunchBodyPieceId(kArmour[iWornArmour[0]].piece, v);
        TakeOffArmourPiece();
        --count;
    }
}

// Returns the damage truncated but not reduced; the armour is worn down as a side effect, and by
// hits from the front alone.
int cAIButcher::ModifyDamage(cEntity* attacker, float damage) {
    const int result = int(damage);
    if (!attacker)
        return result;
    V3D at;
    attacker->GetPosition(&at);
    if (GetSectorOfPoint(at) != AI_SECTOR_FRONT)
        return result;
    // More pieces worn means faster wear. With 50 per cent, 40 damage and three pieces, 20 x 3 =
    // 60 is added; at 50 life per piece, one falls off and 10 is carried over to the next hit.
    iArmourDamage += int(Share(GetEnemyParam("PercPieceCauldronProtect"), float(result))) * iWornCount;
    const int perPiece = int(GetEnemyParam("LifePieceCauldron"));
    // A piece that takes no damage to knock off knocks none off.
    if (perPiece <= 0)
        return result;
    const int n = std::min(iArmourDamage / perPiece, iWornCount);
    iArmourDamage %= perPiece;
    KnockOffArmour(n);
    return result;
}

void cAIButcher::CauldronCrash() {
    const CSmartObject* object = ObjectOf(GetAssignedSmartData());
    const cWorld* world = GetWorld();
    auto* entity =
        dynamic_cast<cObjEntity*>(object && world ? world->FindEntity(object->GetObjectEntityName()) : nullptr);
    if (!entity)
        return;
    // The cauldron's part disappears from the object and the matching carried piece appears on
    // him. WearCode hides that copy again when the piece goes on.
    entity->SetNodeVisibleByName("DC_Root", false);
    if (iArmourIndex >= 0 && iArmourIndex < iMissingCount)
        if (cWalkCharEntity* w = GetWalkChar())
            w->SetNodeVisibleByName(kArmour[iMissingArmour[iArmourIndex]].node, true);
}

// The chase ----------------------------------------------------------------------------------------------

bool cAICharStChaseButcher::ChaseStep() {
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    strafeTimer += Step();
    // Once a period the sideways movement is ended and an idle pose is played, in steps where the
    // base chase has nothing to do.
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        strafeSide = 0;
        PlayRelaxCombat();
    }
    return true;
}

void cAICharStChaseButcher::PlayRelaxCombat() {
    // Cleared before the checks below, so it takes effect even when a taunt is running and the
    // pose is skipped.
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    cWalkCharEntity* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    if (!w || !w->GetActCtrl() || Is(EnemyChannel0(w), "Taunt"))
        return;
    EnemyPlayIdlePose(this, Rand() % 2 ? "RelaxCombat0" : "RelaxCombat");
}
