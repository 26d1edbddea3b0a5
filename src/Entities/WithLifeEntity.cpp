// cWithLifeEntity: life check, damage and death chains, burning, collision
// damage, action class, updates and sight selection (see WithLifeEntity.h).
// The script members live in WithLifeEntityScript.cpp, the body pieces and
// the ragdoll hand-over in BodyPieces.cpp.
#include "Entities/WithLifeEntity.h"
#include "Entities/TriggerEntity.h"
#include "Entities/WithLifeActOwner.h"

#include "AI/Generic/AIObject/AIObject.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetGame.h"
#include "World/EntityList.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Clock steps at or below this count as no time, and Update and UpdateInactive stop early on them.
const float kMinStep = 0.000001f;

sWithLifeConfig& C() {
    return WithLifeConfig();
}

// A function-local static is built on first use, so the handle already exists when the console
// variable below binds to it during static initialisation.
cPy_Function& GeneralDamageHandle() {
    static cPy_Function handle;
    return handle;
}

const char* GeneralDamageGet(void* handle) {
    return static_cast<cPy_Function*>(handle)->GetName();
}
bool GeneralDamageSet(void* handle, const char* text) {
    return static_cast<cPy_Function*>(handle)->SetFunc(text);
}

cIGvar StdMaxLifeGvar("StdMaxLife", &C().StdMaxLife, 0, "Standard max life for characters and soon.");
cBoundFuncGvar OnGeneralDamageGvar("OnGeneralDamage", &GeneralDamageHandle(), &GeneralDamageGet, &GeneralDamageSet, 0,
                                   "Funci\xf3n callback de da\xf1o de prop\xf3sito general");
cIGvar DeferredRagdollCreateGvar("DeferredRagdollCreate", &C().DeferredRagdollCreate, 0,
                                 "Create ragdoll on entity activation");
cFGvar NoFXDamageGvar("NoFXDamage", &C().NoFXDamage, 0, "Timestamp for no effects damage.");
cFGvar SelSightRadiusOnGvar("SelSightRadiusOn", &C().SelSightRadiusOn, 0,
                            "Indicates the radius between entities to view the indicator");
cFGvar SelSightRadiusOffGvar("SelSightRadiusOff", &C().SelSightRadiusOff, 0,
                             "Indicates the radius between entities to hide the indicator");

cLinkNode* LivingLinkOf(cEntity* e) {
    return static_cast<cWithLifeEntity*>(e)->GetLivingLink();
}
float LifeOf(cEntity* e) {
    return float(static_cast<cWithLifeEntity*>(e)->GetLife());
}

// The world reaches living entities through its services; they are installed with the first one made.
void InstallLivingServices() {
    // Runs for each living entity made, but fills only the empty slots, so a service installed
    // earlier by other code is kept.
    sWorldServices& s = WorldServices();
    if (!s.livingLink)
        s.livingLink = &LivingLinkOf;
    if (!s.entityLife)
        s.entityLife = &LifeOf;
    InstallCollisionCapsuleOwnerHook();
}

bool AIOn(cEntity* e) {
    return e->GetAIChar() && ObjEntityConfig().AIActivated == 1;
}

// Null when there is no world or the entity names no list, so callers can test the result and skip
// the list's callbacks.
cEntityList* ListOf(cEntity* e) {
    const char* name = e->GetEntityListName();
    cWorld* world = GetWorld();
    return world && name && *name ? world->GetEntityList(name) : nullptr;
}

// Calls a class hook by name with the entity name and whatever the caller pushes after it.
template <typename Push> void CallClassHook(const std::string& function, const char* entity, Push push) {
    if (function.empty())
        return;
    // The function is looked up by name on each call. An empty name or one that cannot be resolved
    // skips the hook silently, and push is then not run.
    cPy_Function f;
    if (!f.SetFunc(function.c_str()))
        return;
    f.PushString(entity);
    push(f);
    f.Call(false);
}

} // namespace

sWithLifeConfig& WithLifeConfig() {
    static sWithLifeConfig config;
    config.OnGeneralDamage = &GeneralDamageHandle();
    return config;
}

cWithLifeActOwner::cWithLifeActOwner(cWithLifeEntity* e) : m_e(e) {}
const char* cWithLifeActOwner::GetActOwnerName() const {
    return m_e->GetName();
}
CModeloHandle* cWithLifeActOwner::GetActModel() {
    return m_e->GetModelHandle();
}
float cWithLifeActOwner::GetActWorldTime() const {
    cWorld* world = GetWorld();
    // Without a world, the entity's own clock stands in for world time.
    return world ? world->GetTimer().GetTime() : m_e->GetClock().GetTime();
}
float cWithLifeActOwner::GetActClockTime() const {
    return m_e->GetClock().GetTime();
}
float cWithLifeActOwner::GetActClockSpeed() const {
    return m_e->GetClock().GetSpeed();
}
const char* cWithLifeActOwner::ValidateDefLoop(const char* name) {
    m_e->ValidateDefLoop(name);
    return name;
}
cBaseScriptType* cWithLifeActOwner::GetActScriptObject() {
    return m_e;
}
bool cWithLifeActOwner::IsActWalkChar() const {
    return m_e->IsTypeHash(EntityType::WalkChar);
}
V3D cWithLifeActOwner::GetActPosition() const {
    V3D p;
    m_e->GetPosition(&p);
    return p;
}
V3D cWithLifeActOwner::GetActAngles() const {
    return m_e->GetAngles();
}
bool cWithLifeActOwner::ActLineEntities(const V3D& from, const V3D& to, V3D* hit) {
    cWorld* world = GetWorld();
    cEntity* entity = nullptr;
    // The entity that was struck is dropped; the caller learns only whether something was hit and
    // where.
    return world && world->CheckLineEntities(m_e, 0xF00, from, to, hit, &entity);
}

// Walks the world's living list from its first entity through GetNextWithLife and clears both
// choice flags on each.
void ClearIndicatorFlags() {
    cWorld* world = GetWorld();
    for (cEntity* e = world ? world->GetFirstWithLifeEntity() : nullptr; e;
         e = static_cast<cWithLifeEntity*>(e)->GetNextWithLife()) {
        cArrowIndicator& arrow = static_cast<cWithLifeEntity*>(e)->GetArrowIndicator();
        arrow.firstChoice = arrow.secondChoice = false;
    }
}

// The caller takes ownership: SetActClass stores the result and the destructor deletes it.
cActCtrlOwner* cWithLifeEntity::MakeActOwner() {
    return new cWithLifeActOwner(this);
}

cEntity* MakeWithLifeEntity(const char* name, float x, float y, float z) {
    return new cWithLifeEntity(name, x, y, z);
}

// The owner pointer must be a cWithLifeEntity, because it is cast back unchecked. The constructor
// passes its own this to both sound tables.
static void LivingSoundMotion(void* owner, V3D* position, V3D* velocity) {
    const cWithLifeEntity* e = static_cast<const cWithLifeEntity*>(owner);
    e->GetPosition(position);
    *velocity = e->GetVelocity();
}

cWithLifeEntity::cWithLifeEntity(const char* name, float x, float y, float z)
    : cObjEntity(name, x, y, z), m_lastPieceLaunched(nullptr), m_actStep(0.0f), m_bCallOnObjActFunc(true),
      m_fireCountdown(0.0f), m_prevLife(0), m_mass(100.0f), m_actCtrl(nullptr), m_actCtrlSpeed(1.0f),
      m_life(C().StdMaxLife), m_invulnerable(false), m_intangible(false), m_damageSpeed(0.0f), m_woundSpeed(0.0f),
      m_bisSelectedSight(false), m_bisAutoSelected(false), m_fireAtenuationFactor(0.0f), m_fireDelayTime(0.0f),
      m_fireRemainTime(0.0f), m_prevBurnTime(0.0f), m_hit(this), m_bCheckOnTrigger(false), m_arrow(this), m_sdd(this, 1, &LivingSoundMotion), m_sdl(this, 1, &LivingSoundMotion),
      m_surfaceType(0) {
    // Life starts at StdMaxLife while m_prevLife starts at 0, so the first CheckLife reports no
    // damage and only records the starting life.
    InstallLivingServices();
    m_sdd.SetFourCC("sdd");
    m_sdl.SetFourCC("sdl");
    // StdMaxLife can be changed from outside, so a negative setting is raised to 0.
    if (m_life < 0)
        m_life = 0;
    SetCollisionMask(8);
    // GetNextWithLife reads the entity back from this element, so it is set before the node joins
    // the world's list.
    m_livingLink.element = this;
    m_ownedHelpers.InitHead(static_cast<cEntity*>(this));
    m_capsule.SetOwner(this);
    if (cWorld* world = GetWorld())
        world->LinkLiving(&m_livingLink);
}

cWithLifeEntity::~cWithLifeEntity() {
    // The controller is unregistered from the entity before it is destroyed, so nothing can reach
    // it through the entity in between.
    if (m_actCtrl) {
        SetEntityActCtrl(this, nullptr);
        cActCtrl::Destroy(m_actCtrl);
        m_actCtrl = nullptr;
    }
    // Deleted after the controller, which was constructed with a pointer to it.
    delete m_actOwner;
    m_bodyPieces.clear();
    m_livingLink.Unlink();
    // The helper points outlive their owner, without one.
    m_ownedHelpers.Clear();
}

bool cWithLifeEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "WithLife")) || cObjEntity::IsTypeName(typeName);
}

const cActClass* cWithLifeEntity::GetActClass() const {
    return m_actCtrl ? m_actCtrl->GetActClass() : nullptr;
}

cActionMove* cWithLifeEntity::FindActionByName(const char* name) const {
    const cActClass* c = GetActClass();
    return c && name ? c->FindAction(name) : nullptr;
}

const char* cWithLifeEntity::GetActClassName() const {
    const cActClass* c = GetActClass();
    return c ? c->GetName() : "";
}

// Life.

void cWithLifeEntity::SetLife(int value) {
    // An invulnerable entity ignores equal or lower values, but healing still gets through.
    // Nothing here caps life from above.
    if (m_invulnerable && value <= m_life)
        return;
    m_life = value < 0 ? 0 : value;
}

void cWithLifeEntity::CheckLife() {
    // Compares with the life seen at the last check, so losses from any source since then are
    // reported as one sum: 100 down to 80 and then 70 gives a single damage of 30. An entity whose
    // previous life was 0 is not reported, so it does not die twice.
    if (m_prevLife > 0 && m_prevLife > m_life) {
        const int damage = m_prevLife - m_life;
        cPy_Function& general = GeneralDamageHandle();
        if (general.IsSet()) {
            general.PushString(GetName());
            general.PushString(AttackerName());
            general.PushInt(damage);
            general.Call(false);
        }
        CallOnDamage(damage);
        // Life is read again after the damage handlers, so a handler that heals the entity above 0
        // prevents the death calls.
        if (m_life <= 0) {
            m_life = 0;
            CallOnDeath();
        }
    }
    // Stored after the handlers, so life they took or gave is not reported as a fresh change by
    // the next check.
    m_prevLife = m_life;
}

void cWithLifeEntity::CallOnDamage(int damage) {
    // L is the life up to which damage is already counted. If damage is 20 at life 80 and a
    // handler lowers life to 70, the next handlers get 30. If it heals to 90 instead, they get 10.
    int L = m_life;
    // Life taken inside a handler counts as more damage for the ones after it.
    auto takeMore = [&]() {
        damage += L - m_life;
        L = m_life;
    };
    // The AI hears of the damage twice: here with the amount before the class, entity and list
    // handlers run, and at the end with the final amount.
    if (AIOn(this))
        GetAIChar()->OnBeforeDamage(damage, AttackerName());
    if (const cActClass* c = GetActClass()) {
        if (c->OnDamage.IsSet()) {
            CallClassHook(c->OnDamage.GetName(), GetName(), [&](cPy_Function& f) {
                f.PushString(AttackerName());
                f.PushInt(damage);
            });
            takeMore();
        }
    }
    if (m_onDamage.IsSet()) {
        m_onDamage.PushString(GetName());
        m_onDamage.PushString(AttackerName());
        m_onDamage.PushInt(damage);
        m_onDamage.Call(false);
        takeMore();
    }
    if (cEntityList* list = ListOf(this))
        list->OnMemberDamage(this, damage, AttackerName());
    // Counts what the list's handlers took, too, so that the AI gets the full amount.
    damage += L - m_life;
    // A non-zero RemoveNow in the hit record withholds this last call; the AI has still had
    // OnBeforeDamage.
    if (m_hit.RemoveNow == 0 && AIOn(this))
        GetAIChar()->OnDamage(damage, AttackerName());
}

void cWithLifeEntity::CallOnDeath() {
    if (m_actCtrl) {
        const cActClass* c = m_actCtrl->GetActClass();
        // The ragdoll starts before any death handler runs, so those handlers find it already
        // under way. The class must have a ragdoll, create its parts and be marked to die with it.
        if (c && c->hasRagdoll && c->CreateRagDollParts && c->UseRagdollToDie)
            m_actCtrl->StartDeathRagdoll();
        if (c)
            CallClassHook(c->OnDeath.GetName(), GetName(), [&](cPy_Function& f) { f.PushString(AttackerName()); });
    }
    if (m_onDeath.IsSet()) {
        m_onDeath.PushString(GetName());
        m_onDeath.PushString(AttackerName());
        m_onDeath.Call(false);
    }
    if (cEntityList* list = ListOf(this))
        list->OnMemberDeath(this, AttackerName());
    if (AIOn(this))
        GetAIChar()->OnDeath(AttackerName());
}

void cWithLifeEntity::CallOnCrazySwitch(bool on, int cause) {
    const cActClass* c = GetActClass();
    if (!c)
        return;
    // The hook receives the entity name, then 1 or 0 for the switch, then the cause unchanged.
    CallClassHook(c->OnCrazySwitch.GetName(), GetName(), [&](cPy_Function& f) {
        f.PushInt(on ? 1 : 0);
        f.PushInt(cause);
    });
}

// Burning.

void cWithLifeEntity::FireUpdate(float step) {
    // Returns before any timer moves, so an entity that cannot burn keeps its remaining fire time.
    if (!m_arrow.bCanBurn)
        return;
    // The delay must be positive because the period below divides by it, and a factor above -1
    // keeps k positive.
    if (m_fireRemainTime > 0.0f && m_fireDelayTime > 0.0f && m_fireAtenuationFactor > -1.0f) {
        // In network mode, a burning entity stops here, so its timers, life, fire handlers and
        // fire sound are not advanced by this step.
        if (NetworkMode())
            return;
        // k both shortens the fire and spaces out its damage. With 10 seconds left, a delay of 0.5
        // and a factor of 1, k is 2: the fire lasts 5 seconds and takes a point every second,
        // about 5 points in place of 20 at factor 0.
        const float k = m_fireAtenuationFactor + 1.0f;
        m_fireCountdown -= step;
        // Renewed on each burning step, so the damage that CheckLife reports later is credited to
        // whoever lit the fire, unless a player's hit in the same instant holds the record.
        m_hit.SetAttacker(m_pyromaniac.GetName());
        m_fireRemainTime -= k * step;
        if (!m_invulnerable) {
            cWorld* world = GetWorld();
            C().NoFXDamage = world ? world->GetTimer().GetTime() : 0.0f;
        }
        if (m_fireCountdown < 0.0f) {
            // Catch up in one go: a tiny delay must not loop once per point.
            const double period = double(k) * double(m_fireDelayTime);
            // One point is due per period passed. With a period of 1 and a countdown of -2.3, 3
            // points are taken and the countdown becomes 0.7.
            double points = std::ceil(-double(m_fireCountdown) / period);
            double countdown = double(m_fireCountdown) + points * period;
            // Rounding can leave the countdown just below zero; one more point and period bring it
            // back.
            if (countdown < 0.0) {
                points += 1.0;
                countdown += period;
            }
            // With extreme values the sum can overflow or lose precision, so the countdown then
            // restarts at one full period.
            if (!std::isfinite(countdown) || countdown > period)
                countdown = period;
            m_fireCountdown = float(countdown);
            // Limited to the life left, so the cast to int cannot overflow and life stops at 0. No
            // damage handler runs here; CheckLife finds the loss.
            const double lost = points < double(m_life) ? points : double(m_life);
            if (m_life > 0)
                m_life -= int(lost);
        }
    }
    // Comparing with the time left at the previous step finds the moment of catching fire, so the
    // handler runs once per fire and not on each burning step.
    if (m_prevBurnTime <= 0.0f && m_fireRemainTime > 0.0f && m_fireOn.IsSet()) {
        m_fireOn.PushObject(this);
        m_fireOn.PushFloat(m_fireRemainTime);
        m_fireOn.Call(false);
    }
    if (m_prevBurnTime > 0.0f && m_fireRemainTime <= 0.0f) {
        if (m_fireOff.IsSet()) {
            m_fireOff.PushObject(this);
            m_fireOff.Call(false);
        }
        // The last step usually overshoots below zero. Resetting it lets the fire sound's time
        // below start from 0 and not part of the way in.
        m_fireRemainTime = 0.0f;
    }
    m_prevBurnTime = m_fireRemainTime;
    // The first loop item is the fire sound: held while burning, fading out after.
    if (cSndInterface::Item* fire = m_sdl.SoundTableAt(0))
        fire->time = -m_fireRemainTime;
}

// Each "sdl" item fades in to its full volume while its time is negative (held at its
// length) and, once the time runs, fades out over its last fade-out seconds.
void cWithLifeEntity::LoopSoundFade(float step) {
    // Most entities fill no slot: their empty table is not walked every step.
    if (!m_sdl.HasItems())
        return;
    for (int i = 0; i < m_sdl.GetCount(); ++i) {
        cSndInterface::Item* item = m_sdl.SoundTableAt(i);
        if (!item)
            continue;
        item->emitter.params.loop = true;
        // T is the item's time, V its present volume and V0 its full volume; Fi and Fo are the
        // fade-in and fade-out times, and D is the length. N is kept in the item between steps and
        // counts down what is left to play.
        const float T = item->time, V = item->vol, V0 = item->vols[0];
        const float Fi = item->times[0], Fo = item->times[1], D = item->times[2];
        float& N = item->times[3];
        float volume;
        // The time has reached the item's length, so it is rewound and silenced.
        if (D - T <= 0.0f) {
            item->time = 0.0f;
            volume = 0.0f;
        } else {
            // While the time is negative, N is refilled to D and the sound is held. With T at 0, D
            // 5 and Fo 2, N then falls from 5, the volume stays full until N reaches 2, and after
            // that it drops by V0 / 2 per second.
            if (T < 0.0f)
                N = D;
            else
                N -= step;
            item->pitch = item->pitches[0];
            // A near-zero fade-in sets full volume at once, which avoids dividing by it. In the
            // fade-out, a zero Fo is replaced by the step, so the sound falls silent in a single
            // step.
            if (Fi <= 0.001f)
                volume = V0;
            else if (N - T > Fo)
                volume = std::min(V + step * V0 / Fi, V0);
            else
                volume = std::max(V - step * V0 / (Fo > 0.0f ? Fo : step), 0.0f);
        }
        m_sdl.SetVolume(item, volume);
    }
}

// Collision damage.

bool cWithLifeEntity::HasOnDeathHandler() const {
    return m_onDeath.IsSet();
}

void cWithLifeEntity::OnCollision(cWithLifeEntity* other, const void* contact) {
    // With another living entity, the speed of approach counts, so two moving together do not hurt
    // each other; against anything else, the entity's own speed is used.
    const V3D rel = other ? other->GetVelocity() - GetVelocity() : GetVelocity();
    const double v = double(rel.Length());
    if (contact && WorldServices().playBodyCollisionSound)
        WorldServices().playBodyCollisionSound(this, other, *static_cast<const V3D*>(contact));
    auto hurt = [v](cWithLifeEntity* who, float speed) {
        // In doubles and clamped: a huge speed must not overflow the life.
        double points = std::floor(v / double(speed));
        // Written as a negation so that NaN is turned away as well.
        if (!(points >= 0.0))
            return;
        if (points > double(INT_MAX))
            points = double(INT_MAX);
        const double life = double(who->m_life) - points;
        // Goes through SetLife, so an invulnerable entity is not hurt. The damage handlers follow
        // at the next CheckLife.
        who->SetLife(life < 0.0 ? 0 : int(life));
    };
    // An entity whose life was 0 at its last check, or has not been checked yet, takes no
    // collision damage.
    if (m_damageSpeed > 0.0f && v > m_damageSpeed && m_life > 0 && m_prevLife > 0)
        hurt(this, m_damageSpeed);
    // The wound threshold belongs to this entity but hurts the other one, at the same impact
    // speed.
    if (other && m_woundSpeed > 0.0f && v > m_woundSpeed && other->m_life > 0 && other->m_prevLife > 0)
        hurt(other, m_woundSpeed);
}

// Action class.

void cWithLifeEntity::SetActClass(const char* name) {
    if (m_actCtrl) {
        const cActClass* c = m_actCtrl->GetActClass();
        // Setting the class it already has changes nothing: the controller, its running actions
        // and the life are kept.
        if (c && name && c->Name == name)
            return;
        // The ragdoll is let go and the controller unregistered while the controller still exists;
        // only then is it destroyed.
        m_actCtrl->DetachRagdoll();
        SetEntityActCtrl(this, nullptr);
        cActCtrl::Destroy(m_actCtrl);
        m_actCtrl = nullptr;
    }
    // A null or empty name only removes the old class. The life stays as it was, and so does the
    // model.
    if (!name || !*name)
        return;
    cActClass* c = FindActClass(name);
    if (!c) {
        DebugPrintf("WARNING : '%s': no action class '%s'\n", GetName(), name);
        return;
    }
    // Made once and reused by each later controller, since it depends on the entity and not on the
    // class.
    if (!m_actOwner)
        m_actOwner = MakeActOwner();
    // A model that is already loaded is kept, and its scale is then left alone too.
    if (c->GetModelFilePath()[0] && !GetModelHandle()->IsLoaded()) {
        CModeloHandle* model = GetModelHandle();
        if (c->GetModelPreset()[0])
            model->LoadWithFlags(c->GetModelFilePath(), c->GetModelPreset());
        // Covers both a class without a preset and a preset load that produced no model.
        if (!model->GetModel())
            model->Load(c->GetModelFilePath());
        model->SetScale(V3D(c->ModelSize, c->ModelSize, c->ModelSize));
    }
    // Adds only animations the model does not yet have by name, so setting classes that share
    // animations does not load them twice.
    if (CModeloHandle* model = GetModelHandle())
        for (cActionMove* a = c->GetFirstAction(); a; a = a->next)
            if (model->IsLoaded() && a->GetAnimFile()[0] && model->FindAnimation(a->GetAnmName()) < 0)
                model->AddAnimation(a->GetAnimFile());
    m_actCtrl = new cActCtrl(m_actOwner, c);
    SetEntityActCtrl(this, m_actCtrl);
    if (c->VisibleSlotTime > 0.0f && std::isfinite(c->VisibleSlotTime))
        GetSlotController().Reset(c->VisibleSlotTime);
    m_capsule.SetRadius(c->Radius);
    m_capsule.SetHiCapsule(c->HiCapsule);
    m_capsule.SetLoCapsule(c->LoCapsule);
    m_bCheckOnTrigger = c->CheckOnTrigger;
    bool ragdollNow = false;
    // With deferral on, an inactive entity gets no ragdoll here, and its ragdoll callback below is
    // skipped as well.
    if (C().DeferredRagdollCreate == 0 || IsActive()) {
        CreateRagdoll(false);
        ragdollNow = true;
    }
    // Both are set together, so changing from a class with 200 life to one with 50 is not reported
    // as 150 damage.
    m_life = m_prevLife = c->Life < 0 ? 0 : c->Life;
    // Runs once the controller, capsule and life are in place, so the hook can change them. Life
    // it takes counts as damage at the next check.
    CallClassHook(c->OnCreate.GetName(), GetName(), [](cPy_Function&) {});
    // Called after OnCreate, so the class hook comes before the ragdoll callback although the
    // ragdoll already exists.
    if (ragdollNow)
        CallOnCreateRagDoll();
}

// Update.

void cWithLifeEntity::Update() {
    ClockTick();
    const float dt = GetClock().GetDelta();
    // Added before the early return, so steps too small to act on are saved up and reach the
    // action controller with the next full step.
    m_actStep += dt;
    if (dt <= kMinStep)
        return;
    m_sdd.Update(dt);
    m_sdl.Update(dt);
    // Comes before the actions advance, so a death found here has run its handlers and started its
    // ragdoll when the controller is updated.
    CheckLife();
    cObjEntity::Update();
    if (m_actStep > 0.0f) {
        if (m_actCtrl)
            m_actCtrl->Update(m_actStep * m_actCtrlSpeed);
        m_actStep = 0.0f;
    }
    m_arrow.Update();
    UpdateSelectedSight();
}

void cWithLifeEntity::UpdateInactive() {
    ClockTick();
    const float dt = GetClock().GetDelta();
    if (dt <= kMinStep)
        return;
    m_sdd.StopAll();
    m_sdl.StopAll();
    // Fire keeps burning while the entity is inactive. Update has no such call, because there the
    // fire is driven from UpdateTimers.
    FireUpdate(dt);
    CheckLife();
    cObjEntity::UpdateInactive();
    // An inactive entity is no candidate for selection, so this call is what tells the script that
    // a selected one has been lost.
    UpdateSelectedSight();
}

void cWithLifeEntity::UpdateTimers(float step) {
    FireUpdate(step);
    LoopSoundFade(step);
    UpdateInCollisionGrid();
    cObjEntity::UpdateTimers(step);
}

int8_t cWithLifeEntity::OnLogicSlot(float step) {
    if (m_bCheckOnTrigger)
        CheckEntityOnTriggers(this);
    // Each channel with an action that has a slot handler calls it with the entity, the step, the
    // progress through the action and the action's own parameter. Progress is time over length:
    // 0.5 seconds into a 2 second action gives 0.25.
    if (m_actCtrl && m_bCallOnObjActFunc) {
        for (int i = 0; i < cActCtrl::NUM_CHANNELS; ++i) {
            const cActChannel* ch = m_actCtrl->GetChannel(i);
            cActionMove* action = ch ? ch->action : nullptr;
            if (!action || !action->OnObjSlot.IsSet())
                continue;
            // How far through its action the channel is; an action without length is at its start.
            const float length = action->AnmTotalTime;
            action->OnObjSlot.PushObject(this);
            action->OnObjSlot.PushFloat(step);
            action->OnObjSlot.PushFloat(length > 0.0f ? ch->time / length : 0.0f);
            action->OnObjSlot.PushFloat(action->OnObjSlotParam);
            action->OnObjSlot.Call(false);
            // The call may have ended this entity's controller.
            if (!m_actCtrl)
                break;
        }
    }
    return cObjEntity::OnLogicSlot(step);
}

bool cWithLifeEntity::Delete() {
    const bool result = cObjEntity::Delete();
    // The ragdoll is detached only when the base class accepted the deletion; a refused one leaves
    // it attached.
    if (result && m_actCtrl)
        m_actCtrl->DetachRagdoll();
    return result;
}

// Selection.

void cWithLifeEntity::SetAutoSelected(bool on) {
    // The handler hears only of changes, so callers may set the same state on every step.
    if (on == m_bisAutoSelected)
        return;
    m_bisAutoSelected = on;
    if (m_onAutoSelected.IsSet()) {
        m_onAutoSelected.PushObject(this);
        m_onAutoSelected.PushInt(on ? 1 : 0);
        m_onAutoSelected.Call(false);
    }
}

void cWithLifeEntity::UpdateSelectedSight() {
    cWorld* world = GetWorld();
    cEntity* player = world ? world->GetPlayer(0) : nullptr;
    // Without a handler there is nobody to tell, so the distance is not measured.
    const bool candidate = IsActive() && m_arrow.bArrowCanUse && player && m_onSelectedSight.IsSet();
    bool selected = false;
    if (candidate) {
        V3D mine, theirs;
        GetPosition(&mine);
        player->GetPosition(&theirs);
        const float d = (theirs - mine).Length();
        // Two radii keep the indicator from flickering at the edge. With 300 for on and 400 for
        // off, the entity is selected once the player is within 300 and stays so until the player
        // is beyond 400.
        selected = d <= (m_bisSelectedSight ? C().SelSightRadiusOff : C().SelSightRadiusOn);
    }
    if (selected == m_bisSelectedSight)
        return;
    // Stored before the call, so the handler already finds the new state on the entity.
    m_bisSelectedSight = selected;
    m_onSelectedSight.PushObject(this);
    m_onSelectedSight.PushInt(selected ? 1 : 0);
    m_onSelectedSight.Call(false);
}

// Geometry.

bool cWithLifeEntity::GetBoundingBox(V3D* min, V3D* max) const {
    V3D p;
    GetPosition(&p);
    // The box is a cube around the position built from the capsule's radius alone; its upper and
    // lower reach are not included. The absolute value keeps min below max for a negative radius.
    const float r = std::fabs(m_capsule.VRadius);
    *min = p - V3D(r, r, r);
    *max = p + V3D(r, r, r);
    return true;
}

bool cWithLifeEntity::CollideSegment(const V3D& start, V3D* end) {
    return m_capsule.ClipSegment(start, end);
}

bool cWithLifeEntity::TestSphereOverlap(cEntity* prober, const V3D& centre, float radius, const V3D* second) {
    return m_capsule.TouchTest(prober, centre, radius, second);
}

bool cWithLifeEntity::GetSphereOverlapBounds(V3D* min, V3D* max) const {
    m_capsule.TouchBounds(min, max);
    return true;
}

bool cWithLifeEntity::HitSelectionBox(const V3D& start, const V3D& end, V3D* point) const {
    const cActClass* c = GetActClass();
    // SelectionBox holds half sizes, and a box with a zero or negative side cannot be selected.
    if (c && c->SelectionBox.x > 0.0f && c->SelectionBox.y > 0.0f && c->SelectionBox.z > 0.0f) {
        V3D p;
        GetPosition(&p);
        p.y += c->SelectionYDisp;
        float t = 0.0f;
        // Both ends are moved into the box's frame. Shifting does not alter the fraction t, so it
        // applies directly to the original segment below.
        if (SegmentHitsBox(start - p, end - p, c->SelectionBox, &t)) {
            *point = start + (end - start) * t;
            return true;
        }
    }
    *point = end;
    return false;
}

cWithLifeEntity* cWithLifeEntity::GetNextWithLife() const {
    const cLinkNode* n = m_livingLink.next;
    // An unlinked node points at itself, and a node without an element ends the walk.
    if (n == &m_livingLink || !n->element)
        return nullptr;
    return static_cast<cWithLifeEntity*>(n->element);
}

int cWithLifeEntity::GetAnimPoseParam() const {
    const cActClass* c = GetActClass();
    return c ? c->PretransformChan : 0;
}

V3D cWithLifeEntity::GetSoundPosition() const {
    const cActClass* c = GetActClass();
    M4D node;
    // The class's sound node is tried first, then its displacement turned by the camera angles,
    // and last the base class position. A node whose matrix cannot be had falls through to the
    // next choice.
    if (c && c->SoundNode >= 0 &&
        const_cast<cWithLifeEntity*>(this)->GetModel().GetNodeMatrix(&node, c->SoundNode, nullptr))
        return node.GetTranslation();
    if (c && c->SoundDisp != V3D()) {
        V3D turned;
        V3DRotateEuler(&turned, c->SoundDisp, GetCameraAngles());
        return GetCameraPosition() + turned;
    }
    return cObjEntity::GetSoundPosition();
}

void cWithLifeEntity::MoveTo(const V3D& position) {
    cObjEntity::MoveTo(position);
    // Done after the move, so the collision grid files the entity under its new position at once.
    UpdateInCollisionGrid();
}

void cWithLifeEntity::DebugRender() {
    V3D p;
    GetPosition(&p);
    const cActClass* c = m_actCtrl ? GetActClass() : nullptr;
    if (c && c->SelectionBox.x > 0.0f && c->SelectionBox.y > 0.0f && c->SelectionBox.z > 0.0f) {
        const V3D centre(p.x, p.y + c->SelectionYDisp, p.z);
        DrawDebugBox(centre - c->SelectionBox, centre + c->SelectionBox, 0xFF0000);
    }
    // The capsule lies along z: a quarter turn about x stands it up over its span.
    const float hi = m_capsule.HiCapsule, lo = m_capsule.LoCapsule;
    // The centre works out at p.y + (hi - lo) / 2. With hi 100 and lo 60 it lies 20 above the
    // position and the length is 160, so the shape spans from 60 below to 100 above.
    M4D capsule;
    capsule.SetPositionAndEuler(V3D(p.x, p.y - ((hi + lo) * 0.5f - hi), p.z), V3D(1.5707963f, 0.0f, 0.0f));
    DrawWireCapsule(capsule, hi + lo, m_capsule.VRadius, 0x80);
    DrawWireSphere(p, m_capsule.VRadius, 10, 10, 0xFF);
    cObjEntity::DebugRender();
}

void InstallCollisionCapsuleOwnerHook() {
    sCollisionCapsuleHooks& capsule = CollisionCapsuleHooks();
    // Only empty hooks are filled, so repeated calls from the constructor do nothing and a hook
    // set elsewhere stays.
    if (!capsule.ownerPosition)
        capsule.ownerPosition = [](const cEntity* owner) {
            V3D p;
            owner->GetPosition(&p);
            return p;
        };
    // A query that stops at its first hit only tests; the others tell the prober what it touched.
    if (!capsule.queryNotifies)
        capsule.queryNotifies = [] {
            const cWorld* world = GetWorld();
            // Without a world there is no first-hit mode, so the prober is told.
            return !(world && world->GetFirstHit());
        };
    if (!capsule.collide)
        capsule.collide = [](cEntity* other, cEntity* owner, const V3D& point, const V3D& normal) {
            // The probing entity gets the touch, with the capsule's owner as the thing it touched.
            other->OnTouch(owner, point, normal);
        };
}
