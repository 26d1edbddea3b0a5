// The pickup item: respawn, sliding back, touching and taking, spin and
// bob, blinking, network sync and script members (see ItemEntity.h).
#include "Entities/ItemEntity.h"

#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/NetController.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetGame.h"
#include "Sound/SoundEmitter.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>

namespace {

// In centimetres, and compared squared with the distance that NeedsNetUpdate receives: 8000
// becomes 64,000,000.
float g_netItemDistAct = 8000.0f;
cFGvar NetItemDistActGvar("NetItemDistAct", &g_netItemDistAct, 0, "Distance in cm to actualize the item data.");
// NeedsNetUpdate adds this to a time-based number, so calls made at the same moment still
// alternate between sending and skipping.
int g_netCallCounter = 0;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// A null source gives an empty string, and text longer than the buffer is cut but still
// terminated.
void CopyText(char* to, const char* from) {
    std::snprintf(to, cItemEntity::TEXT_SIZE, "%s", from ? from : "");
}

// The bound lies just under the largest float, so a double that passes can be narrowed to float
// without becoming infinite. NaN fails the first test.
bool Finite(double v) {
    return std::isfinite(v) && std::fabs(v) < 3.4e38;
}

// An entity that does not know the member yields 0, so callers need no separate check for support.
float FloatMember(cEntity* e, const char* name) {
    double v = 0;
    return e->AccessFloat(name, &v, false) ? float(v) : 0.0f;
}

} // namespace

float& NetItemDistAct() {
    return g_netItemDistAct;
}

cEntity* MakeItemEntity(const char* name, float x, float y, float z) {
    return new cItemEntity(name, x, y, z);
}

// The spawn point doubles as the origin to which SetBackTime returns the item. The first-update
// flag starts true, so that a respawn time set before the first step shows or hides the model at
// once instead of leaving it to an effect.
cItemEntity::cItemEntity(const char* name, float x, float y, float z)
    : cObjEntity(name, x, y, z), m_respawnTime(0.0f), m_resend(5), m_owner{}, m_origin(x, y, z), m_backTime(0.0f),
      m_firstUpdate(true), m_targetTypes(0xFFFF), m_takeSound{}, m_takeSoundVol(0.0f), m_appearsIfFree(false),
      m_autoFace(false), m_onlyUser(false), m_onlyTakeActions(false), m_radius(1000.0f), m_blink(false),
      m_fadeInEffect(1), m_fadeOutEffect(1), m_spinSpeed(0.0f), m_floatingSpeed(0.0f), m_floatingAmplitude(0.0f) {
    SetCollisionMask(GetCollisionMask() | 0x04);
}

cItemEntity::~cItemEntity() {
    m_onTake.Clear();
    m_onReset.Clear();
    m_taker.Reset();
}

bool cItemEntity::IsTypeName(const char* typeName) const {
    return (typeName && Is(typeName, "Item")) || cObjEntity::IsTypeName(typeName);
}

// WriteNetData uses up one resend per call, so the budget grows with the connections: 3 of them
// give 15 writes. Each new change restarts the count instead of adding to it.
void cItemEntity::MarkResend() {
    m_resend = 5 * NetConnectedCount();
}

bool cItemEntity::IsNetEntity() const {
    return ::IsNetEntity(GetName());
}

// Moves made through this override are queued for the network, including the slide and the return
// to the origin.
void cItemEntity::SetPosition(const V3D& position) {
    MarkResend();
    cObjEntity::SetPosition(position);
}

// A positive time means the item is absent, zero or less that it is present. Sound, visibility and
// resends happen only when the call crosses between the two, so UpdateTimers can pass the
// shrinking time here each step without repeating them.
void cItemEntity::SetRespawnTime(float t) {
    CModeloHandle& model = GetModel();
    if (t > 0.0f) {
        if (m_respawnTime <= 0.0f) {
            MarkResend();
            if (model.IsLoaded()) {
                // A fading hide leaves the model to its effect.
                const bool keep =
                    m_fadeOutEffect != 0 && !m_firstUpdate && (model.IsShown() || m_blink) && m_fadeOutEffect != 2;
                // Effects 0 and 2 hide at once. A blinking item counts as visible even in its
                // hidden phase, because Update may have just switched the model off.
                if (!keep)
                    model.Hide();
            }
            if (m_takeSoundVol > 0.0f && m_takeSound[0]) {
                V3D p;
                GetPosition(&p);
                if (CSoundSys* sound = GetSoundSys()) {
                    char key[SOUND_KEY_SIZE];
                    sound->GetSoundKey(m_takeSound, key, sizeof(key));
                    sound->PlayAtPosition(key, p, m_takeSoundVol);
                }
            }
        }
        // Stored after the crossing test above, which needs the old value.
        m_respawnTime = t;
    } else {
        if (m_respawnTime > 0.0f) {
            MarkResend();
            // With another fade-in effect the model is not shown here, except before the first
            // step has finished.
            if (model.IsLoaded() && (m_fadeInEffect == 0 || m_fadeInEffect == 2 || m_firstUpdate) && IsObjectVisible())
                model.Show();
        }
        m_respawnTime = 0.0f;
    }
    // Runs on countdown calls too, so the reference that OnTouch attached lasts only until the
    // next respawn time is set.
    m_taker.Reset();
}

// UpdateTimers passes the remaining time each step. The step that reaches zero sends the item home
// and calls OnReset; setting 0 while the timer runs does the same at once. With no timer running,
// zero or negative input just leaves 0.
void cItemEntity::SetBackTime(float t) {
    if (t > 0.0f) {
        m_backTime = t;
        return;
    }
    if (m_backTime > 0.0f) {
        SetPosition(m_origin);
        if (m_onReset.IsSet()) {
            m_onReset.PushString(GetName());
            m_onReset.Call(false);
        }
    }
    m_backTime = 0.0f;
}

// Builds a mask in which the bit number is the team number: "RB" gives 0x03 and admits teams 0 and
// 1. Null or empty text gives 0xFFFF, which OnTouch treats as no filter.
void cItemEntity::SetTargetTypes(const char* text) {
    if (!text || !*text) {
        m_targetTypes = 0xFFFF;
        return;
    }
    // Text made up only of unknown letters leaves the mask at 0, so no team passes.
    m_targetTypes = 0;
    bool warned = false;
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case 'R':
        case 'r':
            m_targetTypes |= 0x01;
            break;
        case 'B':
        case 'b':
            m_targetTypes |= 0x02;
            break;
        case 'G':
        case 'g':
            m_targetTypes |= 0x04;
            break;
        case 'N':
        case 'n':
            m_targetTypes |= 0x08;
            break;
        case 'K':
        case 'k':
            m_targetTypes |= 0x10;
            break;
        default:
            if (!warned)
                DebugPrintf("Warning : SetTgTypeMarker, some types are erroneus at '%s'.\n", text);
            warned = true;
            break;
        }
    }
}

// Touching and taking.

bool cItemEntity::TestSphereOverlap(cEntity* prober, const V3D& centre, float radius, const V3D* second) {
    (void)second;
    V3D p;
    GetPosition(&p);
    const V3D d = centre - p;
    const float reach = radius + m_radius;
    // Compares squares to avoid a root, and spheres that just meet count as overlapping. The
    // negated form also rejects a NaN distance.
    if (!(reach * reach >= d.LengthSq()))
        return false;
    cWorld* world = GetWorld();
    // In first-hit mode the overlap is reported without calling the prober's touch handler.
    const bool testOnly = world && world->GetFirstHit();
    if (prober && !testOnly) {
        const float length = d.Length();
        // Within one unit of the centre the direction is unreliable and the division could be by
        // zero, so straight up is used instead.
        const V3D direction = length <= 1.0f ? V3D(0.0f, 1.0f, 0.0f) : d * (1.0f / length);
        prober->OnTouch(this, p + direction * m_radius, direction);
    }
    return true;
}

// Passes a touch through the item's filters and then hands it to the OnTake script. Nothing here
// removes the item; it goes away when something sets a positive respawn time.
void cItemEntity::OnTouch(cEntity* other, const V3D& contact, const V3D& push) {
    (void)contact;
    (void)push;
    cWorld* world = GetWorld();
    if (!other || !world)
        return;
    // Both flags are needed for this test. The current player is then refused only if it is
    // hittable and has an action controller that disallows taking.
    if (m_onlyUser && m_onlyTakeActions) {
        if (other != world->GetCurrentPlayer())
            return;
        cActCtrl* ctrl = other->IsHittable() ? GetEntityActCtrl(other) : nullptr;
        if (ctrl && !ctrl->ActionAllowsTake())
            return;
    }
    if (m_targetTypes != 0xFFFF) {
        if (!other->IsHittable())
            return;
        // The unsigned conversion makes negative teams wrap: -1 becomes 31 and is refused by the
        // limit of 16, while team 33 wraps to 1.
        const unsigned bit = unsigned(other->GetTeam()) % 32u;
        if (bit >= 16 || !(m_targetTypes & (1u << bit)))
            return;
    }
    if (IsQueuedForDeletion())
        return;
    // The same 0x11 mask selects candidates in the searches of UpdateTimers.
    if (!(other->GetCollisionMask() & 0x11))
        return;
    if (!m_onTake.IsSet())
        return;
    // Attached before the call so that the taker is already set while the script runs. The script
    // receives the item's name first, then the toucher's.
    other->AttachRef(&m_taker);
    m_onTake.PushString(GetName());
    m_onTake.PushString(other->GetName());
    m_onTake.Call(false);
}

void cItemEntity::TouchPlayerOnly() {
    cWorld* world = GetWorld();
    cEntity* player = world ? world->GetPlayer(0) : nullptr;
    if (!player)
        return;
    V3D item, at;
    GetPosition(&item);
    player->GetPosition(&at);
    float distance, reach;
    if (player->IsTypeHash(EntityType::WalkChar)) {
        const float lo = FloatMember(player, "LoCapsule"), hi = FloatMember(player, "HiCapsule");
        V3D probe = item;
        // Moves the probe point towards the player's height within the capsule's span, so height
        // differences inside it do not count. With the item at 100, a low end of 50 and a high end
        // of 20, a player at 140 is measured from 120, leaving 20.
        if (lo != hi)
            probe.y = std::fmin(std::fmax(at.y, item.y - lo), item.y + hi);
        distance = (at - probe).Length();
        reach = FloatMember(player, "VRadius") + m_radius;
    } else {
        distance = (at - item).Length();
        reach = m_radius;
    }
    // OnTouch ignores contact and push, so empty vectors are enough. A distance equal to the reach
    // does not touch.
    if (distance < reach)
        OnTouch(player, V3D(), V3D());
}

// Step.

void cItemEntity::UpdateTimers(float step) {
    // One of three modes runs per step: a network entity follows its controller's position, an
    // owned item waits for its owner, and a free item slides, counts its timers down and looks for
    // takers.
    cWorld* world = GetWorld();
    V3D position;
    GetPosition(&position);
    if (IsNetEntity()) {
        cNetController* net = GetNetController();
        if (net && net->position != position) {
            cObjEntity::SetPosition(net->position);
            MarkResend();
        }
    } else if (m_owner[0]) {
        // The item is released once its owner is found inactive; free behaviour resumes on the
        // next step.
        cEntity* owner = world ? world->FindEntity(m_owner) : nullptr;
        if (owner && !owner->IsActive())
            m_owner[0] = 0;
    } else {
        V3D velocity = GetVelocity();
        // Sliding is allowed only while the back timer runs, so an item that has left its place is
        // always due to return.
        if (m_backTime <= 0.0f) {
            if (velocity != V3D())
                SetVelocity(V3D());
        } else if (velocity != V3D()) {
            // Damps the velocity, then uses it as the displacement of this step. With a step of
            // 0.1, a speed of 10 drops to 9.5 and the item moves 9.5 units.
            velocity = velocity - velocity * (step * 0.5f);
            const V3D target = position + velocity;
            MarkResend();
            V3D hitPoint;
            sWorldLineHit hit;
            if (!V3DIsFinite(target)) {
                SetVelocity(V3D());
            } else if (!WorldLine3DTest(position, target, &hitPoint, &hit, 0x40A)) {
                SetPosition(target);
                // Below a squared length of 200, about 14.1 units per step, the item makes this
                // last move and stops. If the line is blocked, it stops where it is.
                SetVelocity(velocity.LengthSq() < 200.0f ? V3D() : velocity);
            } else {
                SetVelocity(V3D());
            }
        }
        SetBackTime(m_backTime - step);
        if (m_respawnTime > 0.0f) {
            const float t = m_respawnTime - step;
            cEntity* found = nullptr;
            // The slide or the return to the origin may have moved the item, so the free-space
            // test needs the position again.
            GetPosition(&position);
            // If the place is occupied when the time runs out, the item stays absent and tries
            // again after 1 more unit. As the time never reached zero, the take sound is not
            // repeated.
            if (m_appearsIfFree && t <= 0.0f && world &&
                world->FindEntitiesInBox(this, 0x11, position, V3D(m_radius, m_radius, m_radius), &found, true))
                SetRespawnTime(1.0f);
            else
                SetRespawnTime(t);
        } else if (m_onlyUser) {
            TouchPlayerOnly();
        } else if (world) {
            // Every overlapping candidate touches the item.
            struct Toucher : IParamFunctor<cEntity*> {
                cItemEntity* item;
                void Call(cEntity* e) override {
                    V3D p, q;
                    item->GetPosition(&p);
                    e->GetPosition(&q);
                    const V3D d = q - p;
                    const float length = d.Length();
                    const V3D direction = length <= 1.0f ? V3D(0.0f, 1.0f, 0.0f) : d * (1.0f / length);
                    item->OnTouch(e, p + direction * item->GetRadius(), direction);
                }
            } toucher;
            toucher.item = this;
            world->ForEntitiesInSphere(0x11, position, m_radius, nullptr, &toucher, true, 0);
        }
    }
    UpdateInCollisionGrid();
    cObjEntity::UpdateTimers(step);
    // Cleared last, so respawn changes made during the first step still count as initial setup.
    m_firstUpdate = false;
}

void cItemEntity::PlaceModel(float time) {
    // The base places the model first, because the spin and bob below overwrite its result. Only
    // the model moves; the touch position stays level.
    cObjEntity::PlaceModel(time);
    CModeloHandle& model = GetModel();
    if (!model.IsLoaded())
        return;
    const float clock = GetClock().GetTime();
    V3D angles = GetDrawAngles();
    // Computed from the clock rather than accumulated, so frame rate does not affect it: speed 2
    // at time 3 adds 6 radians.
    angles.y += m_spinSpeed * clock;
    V3D p = GetDrawPosition();
    p.y += std::sin(clock * m_floatingSpeed) * m_floatingAmplitude;
    model.SetRotation(angles);
    model.SetPosition(p);
}

void cItemEntity::Update() {
    cObjEntity::Update();
    cWorld* world = GetWorld();
    CModeloHandle& model = GetModel();
    if (!world)
        return;
    if (m_autoFace) {
        V3D p;
        GetPosition(&p);
        const V3D camera = world->GetCurrentViewPosition();
        // Replaces the rotation with pure yaw along the horizontal line from camera to item,
        // dropping pitch, roll and spin.
        model.SetRotation(V3D(0.0f, std::atan2(p.x - camera.x, p.z - camera.z), 0.0f));
    }
    const float speed = world->GetTimerSpeed();
    // The speed limit keeps the division below away from zero, so blinking pauses when the timer
    // is nearly stopped.
    if (m_blink && IsPresent() && speed >= 0.00001f) {
        // Counts fifths of a unit and hides on even counts. At speed 1, time 2.5 gives 12 and
        // hides the model, while 2.7 gives 13 and shows it.
        const double n = std::trunc(double(world->GetTimer().GetTime()) / speed * 5.0);
        const bool even = std::fmod(std::fabs(n), 2.0) < 1.0;
        if (even) {
            if (model.IsShown())
                model.Hide();
        } else if (!model.IsShown() && IsObjectVisible()) {
            model.Show();
        }
    }
}

void cItemEntity::DebugRender() {
    V3D p;
    GetPosition(&p);
    DrawDebugSphere(p, m_radius, 0x00FF00, 10, 10);
}

// Network sync.

void cItemEntity::WriteNetData(float distanceSq, cAbstractFile* stream, bool force) {
    (void)distanceSq;
    cNetController* net = GetNetController();
    if (net) {
        // The full-precision bit carries the item's presence here; ReadNetData decodes it the same
        // way, so both must change together.
        const uint8_t mask = cNetController::POSITION | (IsPresent() ? cNetController::FULL_PRECISION : 0);
        net->Write(mask, *this, stream, force || m_resend <= 0);
    }
    // Counted down even without a controller, so pending resends still run out.
    if (m_resend > 0)
        --m_resend;
}

bool cItemEntity::NeedsNetUpdate(float distanceSq) {
    if (m_resend > 0)
        return true;
    if (g_netItemDistAct * g_netItemDistAct <= distanceSq)
        return false;
    double (*appTime)() = WorldServices().appTime;
    // Adds ten times the application time to the call count and sends on odd results. At time 1.5,
    // count 7 gives 22 and skips, and the next call gives 23 and sends.
    const double sum = double(g_netCallCounter) + 10.0 * (appTime ? appTime() : 0.0);
    ++g_netCallCounter;
    // The remainder keeps the value within the integer range before the conversion.
    const long long v = (long long)std::trunc(std::fmod(sum, 1e15));
    return (v & 1) != 0;
}

void cItemEntity::ReadNetData(cAbstractFile* stream, int value) {
    (void)value;
    cNetController* net = GetNetController();
    if (!net || !net->Read(stream))
        return;
    // An absent item gets a long time as a marker. The network branch of UpdateTimers does not
    // count it down, so the item waits for a message that says it is present.
    SetRespawnTime((net->flags & cNetController::FULL_PRECISION) ? 0.0f : 3600.0f);
}

// Script members.

bool cItemEntity::AccessBool(const char* name, bool* value, bool set) {
    struct Flag {
        const char* name;
        bool* field;
    };
    const Flag flags[] = {{"bBlink", &m_blink},
                          {"bAutoFace", &m_autoFace},
                          {"bAppearsIfFree", &m_appearsIfFree},
                          {"bOnlyUser", &m_onlyUser},
                          {"bOnlyTakeActions", &m_onlyTakeActions}};
    for (const Flag& f : flags) {
        if (Is(name, f.name)) {
            if (set)
                *f.field = *value;
            else
                *value = *f.field;
            return true;
        }
    }
    return cObjEntity::AccessBool(name, value, set);
}

bool cItemEntity::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "FadeInEffect") || Is(name, "FadeOutEffect")) {
        int& field = name[4] == 'I' ? m_fadeInEffect : m_fadeOutEffect;
        if (set)
            field = *value;
        else
            *value = field;
        return true;
    }
    // The integer views of the flags: their names without the leading "b".
    static const char* const kFlags[] = {"Blink", "AutoFace", "AppearsIfFree", "OnlyUser", "OnlyTakeActions"};
    for (const char* f : kFlags) {
        if (Is(name, f)) {
            char full[32];
            std::snprintf(full, sizeof(full), "b%s", f);
            bool b = *value != 0;
            // Goes through AccessBool so that both views share one field: "Blink" reads and writes
            // "bBlink".
            AccessBool(full, &b, set);
            if (!set)
                *value = b ? 1 : 0;
            return true;
        }
    }
    return cObjEntity::AccessInt(name, value, set);
}

bool cItemEntity::AccessFloat(const char* name, double* value, bool set) {
    struct Field {
        const char* name;
        float* field;
    };
    const Field fields[] = {{"TakeSoundVol", &m_takeSoundVol},
                            {"Radius", &m_radius},
                            {"SpinSpeed", &m_spinSpeed},
                            {"FloatingSpeed", &m_floatingSpeed},
                            {"FloatingAmplitude", &m_floatingAmplitude},
                            {"rTime", &m_respawnTime},
                            {"BackTime", &m_backTime}};
    for (const Field& f : fields) {
        if (!Is(name, f.name))
            continue;
        if (!set) {
            *value = *f.field;
            return true;
        }
        // Checked on writes only; a rejected value leaves the field unchanged.
        if (!Finite(*value)) {
            DebugPrintf("WARNING : '%s' %s: bad number\n", GetName(), name);
            return false;
        }
        // The two timers must go through their setters, since a plain store would skip the hiding,
        // sound, resends and return. Writing 0 to rTime thus makes an absent item appear.
        if (f.field == &m_respawnTime)
            SetRespawnTime(float(*value));
        else if (f.field == &m_backTime)
            SetBackTime(float(*value));
        else
            *f.field = float(*value);
        return true;
    }
    return cObjEntity::AccessFloat(name, value, set);
}

bool cItemEntity::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "OnTake") || Is(name, "OnReset")) {
        // The third letter separates OnTake from OnReset.
        cPy_Function& f = name[2] == 'T' ? m_onTake : m_onReset;
        if (set)
            f.SetFunc(*value);
        else
            *value = f.GetName();
        return true;
    }
    if (Is(name, "Owner")) {
        if (set) {
            CopyText(m_owner, *value);
            // A present item is made absent when its owner is set. The timer stands still while it
            // is owned, so the item reappears about 1 unit after its release.
            if (IsPresent())
                SetRespawnTime(1.0f);
        } else {
            *value = m_owner;
        }
        return true;
    }
    // Write-only, because only the mask is kept and not the text.
    if (Is(name, "TgTypeMarker")) {
        if (!set)
            return false;
        SetTargetTypes(*value);
        return true;
    }
    if (Is(name, "TakeSound")) {
        if (set)
            CopyText(m_takeSound, *value);
        else
            *value = m_takeSound;
        return true;
    }
    return cObjEntity::AccessString(name, value, set);
}

bool cItemEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    const bool origin = Is(name, "Origin");
    if (!origin && !Is(name, "Vel"))
        return cObjEntity::AccessVector3(name, x, y, z, set);
    if (set) {
        // All three components are checked before anything is stored, so a bad vector never leaves
        // a partial change.
        if (!Finite(*x) || !Finite(*y) || !Finite(*z)) {
            DebugPrintf("WARNING : '%s' %s: bad vector\n", GetName(), name);
            return false;
        }
        const V3D v{float(*x), float(*y), float(*z)};
        // A new origin does not move the item; it changes where the back timer returns it. A
        // velocity lasts only while that timer runs, as UpdateTimers clears it otherwise.
        if (origin)
            m_origin = v;
        else
            SetVelocity(v);
    } else {
        const V3D v = origin ? m_origin : GetVelocity();
        *x = v.x;
        *y = v.y;
        *z = v.z;
    }
    return true;
}
