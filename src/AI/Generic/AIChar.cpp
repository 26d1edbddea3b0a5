/*
 * Runs a character's AI: it builds the states the component tree asks for, keeps a cached eye
 * point and direction, and answers scripts and view tests. A stored step leads through
 * PeriodicTick to Think, which refreshes the eye about every tenth of a second and matches a
 * collision flag to whether the character flies. The eye comes from a model node when the action
 * class names one, otherwise from the entity's position and facing. View tests work from the live
 * entity and the last node read, not from the cached eye. The state controller belongs to the
 * component tree, so the pointer kept here is checked against the tree before use.
 */
#include "AI/Generic/AIChar.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AICharStChaseDoAction.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AStar.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

int g_showOrientAI = 0;
cIGvar ShowOrientAIGvar("ShowOrientAI", &g_showOrientAI, GV_COMMAND, "0 = No Show, 1 = Show orient AI");
int g_showVisionAI = 0;
cIGvar ShowVisionAIGvar("ShowVisionAI", &g_showVisionAI, GV_COMMAND, "0 = No Show, 1 = Show vision AI");
cFGvar MarginShirkCharAIGvar("MarginShirkCharAI", 500.0f, GV_COMMAND, "Margin to detect characters to shirk.\n");

// Marks a point that was never found. IsSetPoint takes a point as set as soon as one coordinate
// differs from -FLT_MAX, so the origin is a valid point.
const V3D kUnset(-FLT_MAX, -FLT_MAX, -FLT_MAX);
// Zero rotation looks down negative Z; the directions computed from angles or from the node matrix
// start from this vector.
const V3D kForward(0.0f, 0.0f, -1.0f);

bool IsSetPoint(const V3D& p) {
    return p.x != -FLT_MAX || p.y != -FLT_MAX || p.z != -FLT_MAX;
}

bool IsZero(const V3D& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Turns Euler angles into a direction: they are wrapped first, then applied to kForward. Zero
// angles give (0, 0, -1).
V3D Turned(const V3D& angles) {
    V3D wrapped, out;
    V3DWrapAngles(&wrapped, angles);
    V3DRotateEuler(&out, kForward, wrapped);
    return out;
}

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

V3D ModelAngles(cEntity* entity) {
    CModeloHandle* model = entity ? entity->GetModelHandle() : nullptr;
    return model ? model->GetRotation() : V3D();
}

// The type test must come before the cast, since only entities with life have an action
// controller. Null covers a missing entity and a wrong kind alike.
const cActCtrl* ActCtrlOf(const cEntity* entity) {
    if (!entity || !entity->IsTypeHash(EntityType::WithLife))
        return nullptr;
    return static_cast<const cWithLifeEntity*>(entity)->GetActCtrl();
}

} // namespace

// Returns a reference, so a caller can change the setting as well as read it; the console variable
// shares the same integer.
int& ShowOrientAIValue() {
    return g_showOrientAI;
}

int& ShowVisionAIValue() {
    return g_showVisionAI;
}

float MarginShirkCharAIValue() {
    return MarginShirkCharAIGvar.GetValue();
}

// The character.

cAIChar::cAIChar(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIMove(entity, creator, behaviourName), m_eyePoint(kUnset), m_eyeDir(), m_nodePoint(kUnset), m_nodeDir(),
      m_thinkTimer(0.0f), m_eyeFromNode(false), m_vertRot(true), m_horizRot(true), m_vel(true), m_str(true),
      m_maxVelRot(-1.0f), m_controller(nullptr), m_entityBound(true), m_ignoreAnimRot(false), m_frozen(false) {
    EnsureStateController();
}

// The kept pointer counts only while the tree search returns that same component. Otherwise a new
// controller is requested and added to the tree, so calling this again with a live controller
// changes nothing.
void cAIChar::EnsureStateController() {
    if (m_controller && FindSubComponent("STATE CONTROLLER", true, 15) == m_controller)
        return;
    const char* desc = "STATE CONTROLLER";
    m_controller = RequestComponent(&desc, nullptr);
    if (m_controller)
        AddLastSubComp(m_controller);
}

cAIStateController* cAIChar::GetStateController() const {
    // The tree owns the controller: ask it, so a removed one is never used.
    cAIComponent* found = const_cast<cAIChar*>(this)->FindSubComponent("STATE CONTROLLER", true, 15);
    // The found pointer is compared before the cast, so a different component answering the same
    // description gives null.
    return found == m_controller ? static_cast<cAIStateController*>(m_controller) : nullptr;
}

cWalkCharEntity* cAIChar::GetWalkChar() const {
    cEntity* entity = GetEntity();
    return entity && entity->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(entity) : nullptr;
}

// Maps a description to a new component, null when none fits. The parameters pointer is untyped
// and the description alone decides which record it is cast to, so the two must match. A caller
// that fails to attach the result has to delete it.
cAIComponent* cAIChar::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (!desc || !*desc)
        return nullptr;
    // The is-a answers of each class, so a general description gives the
    // first class that answers it.
    static const char* const kController[] = {"STATE CONTROLLER", "AI COMPONENT"};
    static const char* const kStatic[] = {"STATIC STATE", "MOV STATE", "STATE", "AI COMPONENT"};
    // Both lists hold "AI COMPONENT", so the order of the loops matters: that request gives a
    // controller, while "STATE" or "MOV STATE" gives the static state.
    for (const char* d : kController)
        if (Is(*desc, d))
            return new cAIStateController(GetEntity(), this);
    for (const char* d : kStatic)
        if (Is(*desc, d))
            return new cAICharStStatic(GetEntity(), this);
    // The states below copy a record: a request without one makes nothing.
    if (!parameters)
        return nullptr;
    // This state and the "ORIENT ENT CHAR STATE" one are always tied to this AI; the go-to and
    // chase states take the owner passed in.
    if (Is(*desc, "GO TO ORIENT CHAR STATE"))
        return new cAICharStGoToOrient(GetEntity(), this, *static_cast<stGoToOrientParams*>(parameters));
    if (Is(*desc, "GO TO CHAR STATE"))
        return new cAICharStGoTo(GetEntity(), owner, *static_cast<stGoToParams*>(parameters));
    if (Is(*desc, "CHASE DO ACTION ENT CHAR STATE"))
        return new cAICharStChaseDoActionEnt(GetEntity(), owner, *static_cast<stChaseDoActionParams*>(parameters));
    if (Is(*desc, "CHASE CHAR STATE"))
        return new cAICharStChase(GetEntity(), owner, *static_cast<stChaseParams*>(parameters));
    if (Is(*desc, "ORIENT ENT CHAR STATE"))
        return new cAICharStOrientEnt(GetEntity(), this, *static_cast<stOrientEntParams*>(parameters));
    return nullptr;
}

cAIComponent* cAIChar::CreateComponent(const char** desc, void* parameters) {
    return CreateState(desc, parameters, this);
}

// Same choice of class as CreateComponent, but the owner is the requester's parent or creator.
// With no requester the owner is null, and states that ignore the owner are unaffected.
cAIComponent* cAIChar::CreateComponentFor(const char** desc, void* parameters, cAIComponent* requester) {
    cAIComponent* owner = requester ? requester->GetParentOrCreator() : nullptr;
    return CreateState(desc, parameters, owner);
}

// Gives a controller that reports having no state a static one, so the character falls back to
// standing by. Other events, and children that are not controllers, return false.
bool cAIChar::OnChildEvent(int event, cAIComponent* child) {
    const char* controllerDesc = "STATE CONTROLLER";
    if (event != EVENT_NO_STATE || !child || !child->IsThisYourDesc(&controllerDesc))
        return false;
    const char* desc = "STATIC STATE";
    if (cAIComponent* state = child->RequestComponent(&desc, nullptr))
        if (!static_cast<cAIStateController*>(child)->ChangeState(state))
            delete state;
    return true;
}

bool cAIChar::OnActivate() {
    if (!cAI::OnActivate())
        return false;
    OnEntitySet(GetEntity(), true);
    // Fills the eye cache now, since Think may not refresh it until a tenth of a second has
    // passed.
    UpdateVision();
    // Starts the timer at a random point between 0 and 0.1, so characters activated together do
    // not all refresh their vision in the same step. A masked value of 16384 gives about 0.05,
    // leaving half the interval to wait.
    m_thinkTimer = float(Rand() & 0x7FFF) / 32767.0f * 0.1f;
    return true;
}

// With bind false this does nothing; the entity is not released.
void cAIChar::OnEntitySet(cEntity* entity, bool bind) {
    if (bind)
        SetEntity(entity, true);
}

bool cAIChar::SetInHelper() {
    SetInHelperFlag(true);
    return true;
}

bool cAIChar::PeriodicTick() {
    // Without a live controller the tick reports false and Think is skipped, so neither vision nor
    // flags are updated.
    if (!cAIComponent::PeriodicTick() || !GetStateController())
        return false;
    Think(lastStepTime);
    return true;
}

bool cAIChar::Think(float step) {
    cAI::Think(step);
    cEntity* entity = GetEntity();
    cAIObject* ai = entity ? entity->GetAIChar() : nullptr;
    // Prefers the step of the AI object attached to the entity and uses the argument only when
    // there is none.
    m_thinkTimer += ai ? ai->GetStep() : step;
    if (m_thinkTimer >= 0.1f) {
        // The timer restarts from zero and drops the excess. With steps of 0.03 the refresh comes
        // on the fourth, at 0.12, and the next again needs four.
        m_thinkTimer = 0.0f;
        UpdateVision();
    }
    UpdateEntityFlags();
    return true;
}

bool cAIChar::UpdateWithStep(float step) {
    // Stored before the update runs, because PeriodicTick takes its step from lastStepTime and not
    // from an argument.
    lastStepTime = step;
    return RunUpdate();
}

// Runs an update after resetting the count, with whatever step was stored last.
bool cAIChar::RestartUpdate() {
    ResetUpdateCount();
    return RunUpdate();
}

// The step is ignored: the restarted update uses the earlier lastStepTime. SetStep is the call
// that stores a new one.
void cAIChar::ResetForStep(float step) {
    (void)step;
    RestartUpdate();
}

void cAIChar::SetStep(float step) {
    UpdateWithStep(step);
}

// Keeps bit 0x20 set for a walker and clear for a flyer, and calls the setter only when the bit is
// wrong. A flyer with flags 0x21 is given 0x01; one with 0x01 is left alone.
void cAIChar::UpdateEntityFlags() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    const int flags = w->GetMoveCollisionFlags();
    const bool fly = CanFly();
    if (fly && (flags & 0x20))
        w->SetMoveCollisionFlags(flags & ~0x20, 0);
    else if (!fly && !(flags & 0x20))
        w->SetMoveCollisionFlags(flags, 0x20);
}

V3D cAIChar::GetVisionPoint() const {
    // The node serves only when the vision mode is not 0 and both its direction and its point were
    // read; otherwise the view starts at the entity's position.
    if (GetVisionMode() != 0 && !IsZero(m_nodeDir) && IsSetPoint(m_nodePoint))
        return m_nodePoint;
    return GetEntityPosition();
}

float cAIChar::GetShirkMargin() const {
    return MarginShirkCharAIValue();
}

// Calls the handler when the AI is enabled, at least one of the two flags is true and the current
// slot holds nothing. No memory is kept, so each such call raises the event again while the slot
// stays empty.
void cAIChar::CheckAmmo(bool first, bool second) {
    if (!IsEnabled() || !(first || second))
        return;
    cWalkCharEntity* w = GetWalkChar();
    if (!w || w->GetCurrentSlotAmmo() > 0)
        return;
    CallHandler(cAIBehaviour::ON_WITHOUT_AMMO);
}

// Uses the angles the AI wants, which the model may not have reached yet. Without a walking
// character it falls back to a default vector of angles.
V3D cAIChar::GetFacingDirection() const {
    cWalkCharEntity* w = GetWalkChar();
    return Turned(w ? w->AIWantedAngles : V3D());
}

// Mode 0 or an unread node gives the wanted facing, mode 3 the model's rotation with its
// modifiers, and any other mode the node's direction. Mode 3 also needs a valid node, although it
// does not use the node's direction.
V3D cAIChar::GetViewDirection() const {
    const int mode = GetVisionMode();
    if (mode == 0 || IsZero(m_nodeDir) || !IsSetPoint(m_nodePoint))
        return GetFacingDirection();
    if (mode == 3)
        return GetModelViewDirection();
    return m_nodeDir;
}

V3D cAIChar::GetModelViewDirection() const {
    V3D angles = ModelAngles(GetEntity());
    if (const cActCtrl* ctrl = ActCtrlOf(GetEntity()))
        for (int i = 0; i < 6; ++i) {
            V3D offset;
            // An unset offset holds -FLT_MAX in each coordinate and would ruin the sum, so it is
            // skipped.
            if (ctrl->GetModifierOutput(i, &offset) && IsSetPoint(offset))
                angles = angles + offset;
        }
    return Turned(angles);
}

void cAIChar::ReadVisionNode() {
    // Cleared first, so that each early return below leaves the node marked as unread instead of
    // keeping an old position.
    m_nodePoint = kUnset;
    m_nodeDir = V3D();
    cWithLifeEntity* living = GetWalkChar();
    const cActClass* c = living ? living->GetActClass() : nullptr;
    // A negative node index means the action class names no vision node.
    if (!c || c->AI_NodeVision < 0)
        return;
    CModeloHandle* model = living->GetModelHandle();
    M4D m;
    if (!model || !model->GetNodeMatrix(&m, c->AI_NodeVision, nullptr))
        return;
    // The offset is added along the world axes; it does not turn with the node.
    m_nodePoint = m.GetTranslation() + c->AI_OffsetNodeVision;
    M4DTransformVector(&m_nodeDir, kForward, m);
}

// Sets point, direction and source flag together, so the three always describe the same reading.
// ReadVisionNode must run first because both branches depend on its result.
void cAIChar::UpdateVision() {
    ReadVisionNode();
    if (IsSetPoint(m_nodePoint) && !IsZero(m_nodeDir)) {
        m_eyePoint = m_nodePoint;
        m_eyeDir = m_nodeDir;
        m_eyeFromNode = true;
    } else {
        m_eyePoint = GetEntityPosition();
        // With the node unread, GetViewDirection comes down to the wanted facing, so this does not
        // depend on the vision mode.
        m_eyeDir = GetViewDirection().Normalized();
        m_eyeFromNode = false;
    }
}

// An enabled AI answers from the cache, which can lag by the refresh interval; a disabled one
// gives the entity's present position and reports no node. The fromNode pointer may be null.
V3D cAIChar::GetEyePoint(bool* fromNode) const {
    if (IsEnabled()) {
        if (fromNode)
            *fromNode = m_eyeFromNode;
        return m_eyePoint;
    }
    if (fromNode)
        *fromNode = false;
    return GetEntityPosition();
}

V3D cAIChar::GetEyeDirection(bool* fromNode) const {
    if (IsEnabled()) {
        if (fromNode)
            *fromNode = m_eyeFromNode;
        return m_eyeDir;
    }
    if (fromNode)
        *fromNode = false;
    // Worked out on the spot for a disabled AI. It may still follow the last node read, although
    // fromNode says false.
    return GetViewDirection().Normalized();
}

// The angle is the full width of the cone, so half of it is allowed on each side: 2.0 accepts a
// target less than 1.0 off the view line. The limit itself is outside, and so is a null target.
bool cAIChar::IsInViewAngle(const cEntity* target, float angle) const {
    if (!target)
        return false;
    V3D p;
    target->GetPosition(&p);
    return AngleBetweenV3D(GetViewDirection(), p - GetVisionPoint()) < angle * 0.5f;
}

bool cAIChar::IsInViewAngleXZ(const cEntity* target, float angle) const {
    if (!target)
        return false;
    V3D p;
    target->GetPosition(&p);
    V3D view = GetViewDirection(), to = p - GetVisionPoint();
    // Both vectors are flattened, so a target high above or below passes if its heading fits.
    view.y = 0.0f;
    to.y = 0.0f;
    return AngleBetweenV3D(view, to) < angle * 0.5f;
}

bool cAIChar::IsInModelViewAngleXZ(const cEntity* target, float angle) const {
    if (!target)
        return false;
    V3D p;
    target->GetPosition(&p);
    // Uses the model's plain rotation, without the modifier offsets that GetModelViewDirection
    // adds and whatever the vision mode. The starting point still follows the mode.
    V3D view = Turned(ModelAngles(GetEntity())), to = p - GetVisionPoint();
    view.y = 0.0f;
    to.y = 0.0f;
    return AngleBetweenV3D(view, to) < angle * 0.5f;
}

// While channel 0 plays "Relax" the answer is -1, the same value the constructor sets. The stored
// limit is kept and returns once another action plays.
float cAIChar::GetMaxVelRot() const {
    const cActCtrl* ctrl = ActCtrlOf(GetEntity());
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    if (channel && channel->action && Is(channel->action->GetName(), "Relax"))
        return -1.0f;
    return m_maxVelRot;
}

bool cAIChar::IsNearGraph() const {
    cEntity* entity = GetEntity();
    // Flyers are looked up on the CAStar graph and the others on the CAStar2D one. A missing
    // search object counts as not near.
    CAStarSup* search = CanFly() ? static_cast<CAStarSup*>(CAStar::GetInstance()) : CAStar2D::GetInstance();
    return search && search->IsEntityOnItsGraph(entity);
}

V3D cAIChar::GetMoveObjective() {
    cAIComponent* found = FindSubComponent("MOV STATE", false, 15);
    // The move interface is separate from the component class, so it takes a dynamic cast. Nothing
    // found, or a component without the interface, gives the unset point, which callers must test
    // for.
    if (auto* mover = dynamic_cast<IAIMoveObjective*>(found))
        return mover->GetMoveObjective();
    return kUnset;
}

// Script members.

bool cAIChar::AccessBool(const char* name, bool* value, bool set) {
    // Names that do not start with 'b' are refused at once and never reach the base class.
    if (!name || name[0] != 'b')
        return false;
    if (Is(name, "bIgnoreAnimRot")) {
        if (set)
            m_ignoreAnimRot = *value;
        else
            *value = m_ignoreAnimRot;
        return true;
    }
    // Read-only here: a write is passed on to the base class.
    if (Is(name, "bIsAssocNearGraph") && !set) {
        *value = IsNearGraph();
        return true;
    }
    // Pairs a script name with its getter and setter, so a further plain switch needs just one row
    // in the table.
    struct Flag {
        const char* name;
        bool (cAIChar::*get)() const;
        void (cAIChar::*put)(bool);
    };
    static const Flag kFlags[] = {
        {"bEnableVel", &cAIChar::GetEnableVel, &cAIChar::SetEnableVel},
        {"bEnableVertRot", &cAIChar::GetEnableVertRot, &cAIChar::SetEnableVertRot},
        {"bEnableHorizRot", &cAIChar::GetEnableHorizRot, &cAIChar::SetEnableHorizRot},
        {"bEnableStr", &cAIChar::GetEnableStr, &cAIChar::SetEnableStr},
    };
    for (const Flag& f : kFlags)
        if (Is(name, f.name)) {
            if (set)
                (this->*f.put)(*value);
            else
                *value = (this->*f.get)();
            return true;
        }
    // One name for two switches: a write sets both, a read is true only if both are on. With
    // horizontal on and vertical off it reads false, and writing that false back turns horizontal
    // off too.
    if (Is(name, "bEnableRot")) {
        if (set) {
            SetEnableHorizRot(*value);
            SetEnableVertRot(*value);
        } else {
            *value = GetEnableHorizRot() && GetEnableVertRot();
        }
        return true;
    }
    return cAIMove::AccessBool(name, value, set);
}

bool cAIChar::AccessFloat(const char* name, double* value, bool set) {
    if (name && Is(name, "MaxVelRot")) {
        if (set)
            m_maxVelRot = float(*value);
        else
            *value = GetMaxVelRot();
        // Goes through GetMaxVelRot, so a script that wrote 3 reads -1 while "Relax" plays and 3
        // afterwards.
        return true;
    }
    return cAIMove::AccessFloat(name, value, set);
}

bool cAIChar::AccessString(const char* name, const char** value, bool set) {
    if (name && Is(name, "NameBehav")) {
        cAIBehaviour* behaviour = GetBehaviour();
        if (!behaviour)
            return false;
        // Passed on under the behaviour's own member name, so a write is accepted but renames
        // nothing. An AI whose behaviour is gone returns false.
        return behaviour->AccessString("Name", value, set);
    }
    return cAIMove::AccessString(name, value, set);
}

bool cAIChar::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (name && Is(name, "GetVectorOrient")) {
        // The direction is computed on each read, so there is nothing to write to.
        if (set)
            return false;
        const V3D v = GetViewDirection();
        *x = v.x;
        *y = v.y;
        *z = v.z;
        return true;
    }
    return cAIMove::AccessVector3(name, x, y, z, set);
}

bool cAIChar::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!name || name[0] != 'o')
        return false;
    // True even when the behaviour is gone; the script then receives null.
    if (Is(name, "oBehav") && !set) {
        *value = GetBehaviour();
        return true;
    }
    return cAIMove::AccessObject(name, value, set);
}

void cAIChar::DebugDraw() {
    cEntity* entity = GetEntity();
    // This drawing uses the live vision point and view direction, while the one below uses the
    // cached eye, so with both on the two can be compared.
    if (entity && g_showOrientAI != 0) {
        const V3D p = GetVisionPoint();
        DebugDrawSphere(p, 10.0f, 0xFF0000u, 10, 10);
        DrawLine3D(p, p + GetViewDirection() * (20.0f * AIEntitySize(entity)), 0x00FF00u);
    }
    if (entity && g_showVisionAI != 0) {
        const V3D eye = GetEyePoint();
        const float size = AIEntitySize(entity);
        DebugDrawSphere(eye, 10.0f, 0xFFFF00u, 10, 10);
        DrawLine3D(eye, eye + GetEyeDirection() * (2.0f * size), 0x0000FFu);
        DrawLine3D(m_nodePoint, m_nodePoint + m_nodeDir * (10.0f * size), 0xFF0000u);
    }
    cAIMove::DebugDraw();
}

// Registers the maker of default AIs for walking characters; characters that need one rely on this
// having been called. The AI is made without a creator, and the description serves as the
// behaviour name.
void InstallWalkCharDefaultAI() {
    SetWalkCharDefaultAIMaker([](cWalkCharEntity* character, const char* description) -> cAIObject* {
        return new cAIChar(character, nullptr, description);
    });
}
