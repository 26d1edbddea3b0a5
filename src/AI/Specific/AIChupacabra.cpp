// The chupacabra (see AIChupacabra.h): the patrol chain, parry or vanish,
// hiding with the hook point, panic and stun, the fairy attack and the
// team-talk taunts.
#include "AI/Specific/AIChupacabra.h"

#include "AI/Generic/AICharStOrient.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/GameHelper.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One setting for the whole game, not one per chupacabra. It starts as false, and code outside
// this file reaches it through HasChupiKestrelPowersSetting().
cBGvar HasChupiKestrelPowersGvar("HasChupiKestrelPowers", false, 0, "If chupacabras has stolen the player powers");

// A null never matches, not even another null, so action and member names can be passed in without
// a check first.
bool Is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}
bool Contains(const char* text, const char* part) {
    return text && part && std::strstr(text, part) != nullptr;
}

// Gives an empty string instead of null when the entity has no action controller or nothing is
// named on channel 0, so callers can compare the result directly.
const char* Channel0(const cEntity* e) {
    const cActCtrl* ctrl = GetEntityActCtrl(e);
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

// Calls a script hook by name with one text argument. A hook that can't be bound is skipped
// quietly, and a null text goes out as an empty string.
void CallWithText(const char* hook, const char* text) {
    cPy_Function f;
    if (!f.SetFunc(hook))
        return;
    f.PushString(text ? text : "");
    f.Call(true);
}

// A script number cut to an integer: refused when not finite, clamped to the integer range.
bool ScriptNumberToInt(const char* who, const char* what, double value, int* out) {
    // NaN and infinity have to go before the clamp, because converting a double that doesn't fit
    // an int is undefined. On refusal *out keeps its old value.
    if (!std::isfinite(value)) {
        DebugPrintf("WARNING : '%s' %s: refused a number that is not finite\n", who, what);
        return false;
    }
    // Clamping comes before the cast, which then cuts toward zero: 2.9 gives 2, -2.9 gives -2, and
    // 1e12 gives INT_MAX.
    const double clamped = std::fmax(double(INT_MIN), std::fmin(double(INT_MAX), value));
    *out = int(clamped);
    return true;
}

} // namespace

cBGvar& HasChupiKestrelPowersSetting() {
    return HasChupiKestrelPowersGvar;
}

// The chat --------------------------------------------------------------------------------------------

cAIChupacabraChat::cAIChupacabraChat(const cAIChupacabra* owner) {
    if (!owner)
        return;
    // These limits are read once, when the chat is built, so a later change of the enemy
    // parameters doesn't reach an existing chat.
    levelOneThreshold = owner->GetEnemyParam("LEVEL_1_THRESHOLD");
    levelTwoThreshold = owner->GetEnemyParam("LEVEL_2_THRESHOLD");
    // Despite the name, Update uses these as the least time between two lines, so a larger value
    // means rarer chat. There is one entry per level, and level must stay within 0 to 2.
    frequency[0] = owner->GetEnemyParam("LEVEL_0_FRECUENCY");
    frequency[1] = owner->GetEnemyParam("LEVEL_1_FRECUENCY");
    frequency[2] = owner->GetEnemyParam("LEVEL_2_FRECUENCY");
}

// Time counts only while the chat is active, which Appear switches on at the end of the patrol
// chain. The level only climbs here. Both tests run in one call, so a step that passes both
// thresholds takes it from 0 straight to 2.
void cAIChupacabraChat::Update(float dt) {
    if (!active)
        return;
    timer += dt;
    if (level == 0 && timer > levelOneThreshold)
        level = 1;
    if (level == 1 && timer > levelTwoThreshold)
        level = 2;
    if (std::fabs(timer - lastChatTime) > frequency[level])
        PlayChat();
}

// The line's name is built from three numbers: level, proximity level and a random 0 to 3. Level 1
// with proximity 2 and a draw of 3 asks for CHUPACABRA_123, so the team-talk script must know
// every combination in use.
void cAIChupacabraChat::PlayChat() {
    lastChatTime = timer;
    char line[64];
    std::snprintf(line, sizeof line, "CHUPACABRA_%i%i%i", level, proximityLevel, (Rand() & 0x7FFF) % 4);
    CallWithText("TeamTalk.PlaySingleChat", line);
}

// The chupacabra ----------------------------------------------------------------------------------------

cAIChupacabra::cAIChupacabra(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // Until a patrol point supplies a better place, Appear puts the chupacabra back where it was
    // created.
    destination = EnemyEntityPosition(entity);
    chat = new cAIChupacabraChat(this);
    // Never a would-be attacker.
    canJoinAttacks = false;
}

cAIChupacabra::~cAIChupacabra() {
    delete chat;
    chat = nullptr;
    OnFairyAttack.Clear();
}

// A null or empty name is ignored. Callers rely on this: GetStopDaggerAction may return null and
// HiddenAnim may be empty.
void cAIChupacabra::PlayOnce(const char* action, bool forced) {
    cActCtrl* ctrl = GetEntityActCtrl(GetEntity());
    if (ctrl && action && *action)
        ctrl->PlayAction(action, forced, 1.0f);
}

void cAIChupacabra::FacePlayer() {
    stOrientEntParams p;
    p.Set(GetPlayerEntity(), 3.0f);
    const char* desc = "ORIENT ENT CHAR STATE";
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    // A state that no controller takes still belongs to this method and must be deleted here. Once
    // ChangeState accepts it, it must not be touched.
    if (state && !(states && states->ChangeState(state)))
        delete state;
}

bool cAIChupacabra::OnActivate() {
    // The call names cAICharSpec directly, so any activation step that cAIEnemy adds is passed
    // over.
    if (!cAICharSpec::OnActivate())
        return false;
    if (GetPlayerEntity())
        FacePlayer();
    return true;
}

// Script members ------------------------------------------------------------------------------------------

bool cAIChupacabra::AccessBool(const char* name, bool* value, bool set) {
    struct Row {
        const char* name;
        bool* field;
    };
    // Each row ties a script name to the field it reads and writes. A new script-visible bool
    // needs only a row here; names not found go on to cAIEnemy.
    const Row rows[] = {{"bIsHidden", &bIsHidden},
                        {"CanHidde", &CanHidde},
                        {"bIsCatcheable", &bIsCatcheable},
                        {"ForcePanicMode", &ForcePanicMode},
                        {"CanExitFairyByTime", &CanExitFairyByTime}};
    for (const Row& r : rows)
        if (Is(name, r.name)) {
            if (set)
                *r.field = *value;
            else
                *value = *r.field;
            return true;
        }
    return cAIEnemy::AccessBool(name, value, set);
}

bool cAIChupacabra::AccessFloat(const char* name, double* value, bool set) {
    if (!Is(name, "hitCount"))
        return cAIEnemy::AccessFloat(name, value, set);
    if (!set) {
        *value = hitCount;
        return true;
    }
    // hitCount is an integer that scripts see as a number. Writing 3.8 stores 3, and a refused
    // value leaves the count alone and returns false.
    return ScriptNumberToInt(EntityName(), "hitCount", *value, &hitCount);
}

bool cAIChupacabra::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "HiddenAnim")) {
        // HiddenAnim can be set by scripts but not read back.
        if (!set)
            return false;
        const char* text = *value ? *value : "";
        const size_t length = std::strlen(text);
        if (length >= sizeof HiddenAnim)
            DebugPrintf("WARNING : '%s' HiddenAnim: %zu characters cut to %d\n", EntityName(), length,
                        int(sizeof HiddenAnim) - 1);
        // The name is copied into a fixed buffer, so the script's string needn't outlive the call.
        // Passing it through "%s" keeps a percent sign in it from being taken as a format.
        std::snprintf(HiddenAnim, sizeof HiddenAnim, "%s", text);
        return true;
    }
    if (Is(name, "OnFairyAttack")) {
        if (set)
            return OnFairyAttack.SetFunc(*value ? *value : "");
        *value = OnFairyAttack.GetName();
        return true;
    }
    // The bases' text members stay out of reach.
    return false;
}

bool cAIChupacabra::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!name || name[0] != 'o')
        return false;
    if (!Is(name, "oPatrolPoint"))
        return cAICharSpec::AccessObject(name, value, set);
    if (!set) {
        *value = m_patrolPoint.Get();
        return true;
    }
    cBaseScriptType* object = *value;
    // The patrol code casts this object to cHelperFPS, so other types are turned away here. Null
    // is refused too, which means a script can't clear the patrol point this way.
    if (!object || !Is(object->GetTypeName(), "HelperFPS")) {
        DebugPrintf("WARNING : '%s' oPatrolPoint: refused an object that is not a HelperFPS\n", EntityName());
        return false;
    }
    m_patrolPoint = object;
    return true;
}

// Script methods ----------------------------------------------------------------------------------------------

int cAIChupacabra::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool withNumber = Is(name, "MoveToPatrolPoint") || Is(name, "SetProximityLevel");
    const bool plain = Is(name, "OnAppear") || Is(name, "AttackPlayer") || Is(name, "OnCrazyEnd");
    if (!withNumber && !plain)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // A call whose arguments don't fit the expected pattern isn't an error yet: cAIEnemy gets a
    // chance to answer the same name.
    if (!in.Match(withNumber ? "f" : ""))
        return cAIEnemy::CallFunction(name, args, state);
    if (withNumber) {
        float number = 0.0f;
        int n = 0;
        if (!in.ReadFloat(&number) || !ScriptNumberToInt(EntityName(), name, number, &n))
            return 0;
        if (Is(name, "SetProximityLevel")) {
            chat->proximityLevel = n;
            return 0;
        }
        // Appear makes the last step itself when movingOn is set, so the loop makes only n - 1.
        // For n = 3 it advances twice and Appear once; for n of 1 or less only Appear advances.
        movingOn = true;
        // A chain ends: the steps stop there, however many were asked.
        for (int k = 1; k < n && m_patrolPoint.Get(); ++k) {
            auto* point = dynamic_cast<cHelperFPS*>(m_patrolPoint.Get());
            if (!point || !point->GetNextPatrolPoint())
                break;
            NextPatrolPoint();
        }
        Appear();
        return 0;
    }
    if (Is(name, "OnAppear")) {
        Appear();
    } else if (Is(name, "AttackPlayer")) {
        AttackPlayer();
    } else {
        // Only OnCrazyEnd gets here. It restores the life given by the action class, resumes the
        // hiding action if the chupacabra is hidden and may hide, and turns it to the player.
        cWalkCharEntity* w = GetWalkChar();
        const cActClass* cls = w ? w->GetActClass() : nullptr;
        if (w && cls)
            w->SetLife(int(cls->Life));
        if (bIsHidden && CanHidde)
            PlayOnce(HiddenAnim, true);
        if (GetPlayerEntity()) {
            if (!GetStateController())
                return ScriptPushResults(state, "i", -1);
            FacePlayer();
        }
    }
    return 0;
}

// The patrol chain ----------------------------------------------------------------------------------------------

void cAIChupacabra::NextPatrolPoint() {
    // Moves one point along the chain. At the end m_patrolPoint becomes null while destination
    // keeps its last value, so the chupacabra stays at the last place reached.
    auto* point = dynamic_cast<cHelperFPS*>(m_patrolPoint.Get());
    cHelperFPS* next = point ? point->GetNextPatrolPoint() : nullptr;
    m_patrolPoint = next;
    if (!next)
        return;
    const cWalkCharEntity* w = GetWalkChar();
    V3D floor = next->GetPosition();
    // The floor found under the point is preferred. If the probe finds none, the point's own
    // position serves.
    if (AIProbeFloorWithMask(6, next->GetPosition(), &floor, w ? w->GetRadius() : 0.0f, 5000.0f))
        destination = floor;
    else
        destination = next->GetPosition();
}

void cAIChupacabra::Appear() {
    cEntity* self = GetEntity();
    if (!self)
        return;
    // movingOn decides where it comes back. If set, it advances to the next point first; if clear,
    // as after Vanish, it reappears at the current destination.
    if (movingOn) {
        NextPatrolPoint();
        self->SetPosition(destination);
        auto* point = dynamic_cast<cHelperFPS*>(m_patrolPoint.Get());
        if (point)
            if (cWalkCharEntity* w = GetWalkChar()) {
                w->SetAngles(point->GetAngles());
                w->MoverSetDirection(point->GetAngles());
            }
        // A point with a successor is a stop on the way. The last one is the hiding place: from
        // there on it counts as hidden, which lets Think offer the hook, and its chat starts.
        if (point && point->GetNextPatrolPoint()) {
            PlayOnce("Appear", true);
        } else {
            bIsHidden = true;
            playerProximityNotice = true;
            if (CanHidde)
                PlayOnce(HiddenAnim, true);
            chat->active = true;
        }
        self->SetActive(true);
        return;
    }
    if (!m_patrolPoint.Get())
        return;
    self->SetPosition(destination);
    PlayOnce("Appear", true);
    self->SetActive(true);
}

void cAIChupacabra::AttackPlayer() {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetTargetEntity("Kestrel");
    PlayOnce("Attack0", true);
}

// Parry or vanish ----------------------------------------------------------------------------------------------

const char* cAIChupacabra::GetStopDaggerAction() const {
    // Successive parries walk through these actions in a ring: StopDagger2 is followed by
    // StopDagger3, and StopDagger4 by StopDagger. Any other running action starts the ring afresh.
    static const char* const kChain[] = {"StopDagger", "StopDagger1", "StopDagger2", "StopDagger3", "StopDagger4"};
    const char* running = GetChannel0Action();
    if (!Contains(running, "StopDagger"))
        return kChain[0];
    for (int i = 0; i < 5; ++i)
        if (Is(running, kChain[i]))
            return kChain[(i + 1) % 5];
    // Reached when the running name contains StopDagger but isn't in the ring. PlayOnce ignores
    // the null, so that action simply runs on.
    return nullptr;
}

void cAIChupacabra::Vanish() {
    // Clearing movingOn makes the next Appear return to the same place. Think sets it instead when
    // the player comes too near, so that retreat leads to the next point.
    movingOn = false;
    PlayOnce("Disappear", true);
}

void cAIChupacabra::ReactToPlayerAction(const char* action) {
    // A dagger action is parried unless it is a Crazy one, or the chupacabra is already
    // disappearing, catchable or held in panic. In all other cases it vanishes, unless it is
    // hidden.
    if (Contains(action, "Dagger") && !Contains(action, "Crazy") && !Is(GetChannel0Action(), "Disappear") &&
        !catchable && !ForcePanicMode) {
        PlayOnce(GetStopDaggerAction(), true);
        return;
    }
    if (!bIsHidden)
        Vanish();
}

void cAIChupacabra::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    (void)time;
    (void)point;
    (void)dodgeValue;
    (void)extra;
    cWorld* world = GetWorld();
    // With no attacker found, the action name is empty. That can't match a dagger, so the reaction
    // is to vanish.
    cEntity* from = world && attacker && *attacker ? world->FindEntity(attacker) : nullptr;
    ReactToPlayerAction(Channel0(from));
}

void cAIChupacabra::OnDamage(int damage, const char* attacker) {
    (void)damage;
    (void)attacker;
    // A hit gets an animated answer only; this override takes off no life. Hidden, it plays a
    // random PanicHit variant. In the open it parries a dagger hit and vanishes from other kinds.
    if (bIsHidden) {
        DoRandomActionVariant("PanicHit");
        return;
    }
    cWalkCharEntity* w = GetWalkChar();
    if (w && Is(w->GetHitRecord().Type.c_str(), "Dagger"))
        PlayOnce(GetStopDaggerAction(), true);
    else
        Vanish();
}

// Catchable and hooked ------------------------------------------------------------------------------------------

void cAIChupacabra::SetCatchable(bool on) {
    // Think calls this every step, so the early return makes the script hooks run once per change,
    // not once per step.
    if (on == catchable)
        return;
    const char* running = GetChannel0Action();
    if (on) {
        CallWithText("Chupacabra.MakeCatcheable", EntityName());
        if (!Is(running, "PanicLoop"))
            PlayOnce("PanicLoop", false);
    } else {
        CallWithText("Chupacabra.MakeUncatcheable", EntityName());
        // Forced panic keeps its loop even when the chupacabra stops being catchable.
        if (!Is(running, HiddenAnim) && !ForcePanicMode)
            PlayOnce(HiddenAnim, false);
    }
    catchable = on;
}

void cAIChupacabra::SetHooked(bool on) {
    CallWithText(on ? "Actions.HookOn" : "Actions.HookOff", EntityName());
    hooked = on;
}

// The step ------------------------------------------------------------------------------------------------------

bool cAIChupacabra::Think(float step) {
    if (!IsEnabled())
        return false;
    if (cEntity* player = GetPlayerEntity()) {
        // The limit is cut to an integer and must be exceeded: with HitsToCatch at 3.7 it becomes
        // 3, and the fourth hit starts the special state. The count then begins again from zero.
        if (float(hitCount) > float(int(GetEnemyParam("HitsToCatch")))) {
            StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
            hitCount = 0;
        }
        if ((catchable || ForcePanicMode) && !bIsCrazy && !Is(GetChannel0Action(), "PanicLoop"))
            PlayOnce("PanicLoop", true);
        const float d = (EnemyEntityPosition(player) - EnemyEntityPosition(GetEntity())).Length();
        if (bIsHidden) {
            const float hookDistance = GetEnemyParam("HookDistance");
            // hooked remembers the last answer, so the hook scripts run only when the player
            // crosses HookDistance. Exactly at that distance the hook is on.
            if (!hooked && d <= hookDistance)
                SetHooked(true);
            else if (hooked && d > hookDistance)
                SetHooked(false);
        }
        int selected = 0;
        if (GetEntity())
            GetEntity()->AccessInt("Selected", &selected, false);
        // Only the value 2 makes it catchable. selected starts at 0, so an entity that supplies no
        // value leaves it uncatchable.
        SetCatchable(selected == 2);
        const auto* point = dynamic_cast<const cHelperFPS*>(m_patrolPoint.Get());
        const bool more = point && point->GetNextPatrolPoint();
        // The distance that scares it off depends on the chain: SecureThreshold while there is
        // another point to flee to, FrightenedDistance when there is none.
        const float vanishDistance = GetEnemyParam(more ? "SecureThreshold" : "FrightenedDistance");
        if (d < vanishDistance && !bIsHidden) {
            movingOn = true;
            PlayOnce("Disappear", true);
        }
        // The chat clock stands still while the chupacabra is catchable, forced into panic or in a
        // special state, so those periods don't raise the chat level.
        if (!catchable && !ForcePanicMode && iCrazyState == -1)
            chat->Update(step);
    }
    UpdateArea(step);
    // The ordinary character step runs only outside a special state. While crazy, the code below
    // takes its place.
    if (!bIsCrazy)
        return cAICharSpec::Think(step);

    specialElapsed += step;
    if (!IsEnabled())
        return true;
    cWalkCharEntity* w = GetWalkChar();
    // The time limit ends the special state only for a living character. State 1 is held past the
    // limit until CanExitFairyByTime allows it to go.
    if (specialElapsed > fMaxTimeCrazy && w && w->GetLife() > 0) {
        if (!(iCrazyState == 1 && !CanExitFairyByTime)) {
            SetSpecialState(false, 0);
            return true;
        }
    }
    const std::string relax = std::string(w ? w->GetActionPrefix() : "") + "Relax";
    // Finding the prefixed Relax action while still crazy means the special action has been
    // replaced, so its effect and action are started again.
    if (relax == GetChannel0Action()) {
        const int kind = iCrazyState;
        cPy_Function f;
        if (f.SetFunc("FXDamage.StartCrazyFX")) {
            f.PushString(EntityName());
            f.PushInt(kind);
            f.Call(true);
        }
        PlayOnce(SpecialStateName(kind), true);
        // Kind 2 gets a random clock speed from 0.7 to 1.3, so several characters in this state
        // don't move in step.
        if (kind == 2 && w)
            w->GetClock().SetSpeed(0.7f + RandRange(0.0f, 0.6f));
    }
    // The action is read again because the block above may just have changed it.
    const char* a = GetChannel0Action();
    if (!Contains(a, "Crazy") && !Contains(a, "Blind"))
        CallWithText("FXDamage.StopCrazyFX", EntityName());
    return true;
}

// Fairies, relax and crazy ---------------------------------------------------------------------------------------

void cAIChupacabra::FairyAttack(int ignored) {
    (void)ignored;
    cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    // Without a FairyAttack action in its class, the chupacabra keeps its state and its place
    // among the candidates, but the script callback and the proximity notice still follow.
    if (cls && cls->FindAction("FairyAttack")) {
        const char* desc = "STATIC STATE";
        cAIComponent* state = CreateState(&desc, nullptr, this);
        cAIStateController* states = GetStateController();
        if (state && !(states && states->ChangeState(state)))
            delete state;
        canJoinAttacks = false;
        if (cAITeamManager* teams = cAITeamManager::GetInstance())
            teams->RemoveCandidate(this);
        PlayOnce("FairyAttack", false);
    }
    if (OnFairyAttack.IsSet()) {
        OnFairyAttack.PushObject(GetEntity());
        OnFairyAttack.Call(true);
    }
    playerProximityNotice = true;
}

void cAIChupacabra::RelaxOrCrazy(int ignored) {
    (void)ignored;
    fairyPoints = 0.0f;
    // While crazy it goes back to the Crazy action and stops here, so it is neither offered as an
    // attacker nor sent to chase or return.
    if (bIsCrazy) {
        PlayOnce("Crazy", false);
        return;
    }
    PlayOnce("Relax", true);
    canJoinAttacks = true;
    if (cAITeamManager* teams = cAITeamManager::GetInstance()) {
        teams->AddCandidate(this, false);
        teams->RemoveAttacker(this);
    }
    // Inside its own trigger area it takes up the chase; outside it heads back to its area. With
    // no area set, neither is started.
    if (IsInOwnTriggerArea())
        StartChase();
    else if (area)
        SetAreaState(AREA_RETURN);
}
