// Trigger volumes: boxes and the point test, the box text, the per-step
// checks, the world's UpdateTriggers, handlers and fixed cameras (see
// TriggerEntity.h). The script members live in TriggerEntityScript.cpp.
#include "Entities/TriggerEntity.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Engine/Font2D.h"
#include "Entities/TriggerSlots.h"
#include "Entities/TriggerSound.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundEmitter.h"
#include "World/World.h"
#include "World/WorldGvars.h"
#include "World/WorldServices.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Box text holds degrees while the boxes store radians; these convert on the way in and out.
const float kDegToRad = 0.017453292519943295f;
const float kRadToDeg = 57.29577951308232f;

// V holds the live values and D the defaults of the console variables below. The strings are
// defined ahead of the variables that take their addresses, because objects in one source file are
// constructed in order of definition.
sTriggerConfig V;
sTriggerConfig D;
std::string g_calledFrom, g_calledFromDefault;
std::string g_debugShow, g_debugShowDefault;
std::string g_debugFlag, g_debugFlagDefault;

cFGvar TriggerCheckTimeGvar("TriggerCheckTime", &V.TriggerCheckTime, &D.TriggerCheckTime, 0,
                            "Time to check the triggers.");
cIGvar LockFixedCameraTriggerGvar("LockFixedCameraTrigger", &V.LockFixedCameraTrigger, &D.LockFixedCameraTrigger, 0,
                                  "0:use the triggering 1:lock the actual fixed camera.");
cSGvar CalledFromTriggerGvar("CalledFromTrigger", &g_calledFrom, &g_calledFromDefault, 0,
                             "if the string is not empty shows the 'function,entity' that call you");
cSGvar DebugTriggerShowGvar("DebugTriggerShow", &g_debugShow, &g_debugShowDefault, 0,
                            "Name of the trigger to be showed");
cSGvar DebugTriggerFlagGvar("DebugTriggerFlag", &g_debugFlag, &g_debugFlagDefault, 0,
                            "Prefix the trigger group to be showed");
cIGvar DebugTriggerBoxBlinkGvar("DebugTriggerBoxBlink", &V.DebugTriggerBoxBlink, &D.DebugTriggerBoxBlink, 0,
                                "Number of the trigger box to be showed");

// The two global lists; a node's element is its trigger.
cLinkNode& ChangedList() {
    static cLinkNode head;
    // The static initializer runs InitHead once, on the first call, so the head is ready before
    // anything links to it. The bool has no other use.
    static bool init = (head.InitHead(&head), true);
    (void)init;
    return head;
}
cLinkNode& EntityInsideList() {
    static cLinkNode head;
    static bool init = (head.InitHead(&head), true);
    (void)init;
    return head;
}
// The lock value seen by the last UpdateTriggers, kept to notice the change from 1 to 0.
int g_lastLock = 0;
// Backs the pointer returned by GetBoxesString and is shared by all triggers.
std::string g_boxesText;

cTriggerEntity* TriggerOf(const cLinkNode* node) {
    return static_cast<cTriggerEntity*>(node->element);
}

void LinkFront(cLinkNode* node, cLinkNode& head) {
    // A node already in this list keeps its place, so repeated calls cannot enter a trigger twice.
    // New nodes go to the front, which makes the newest the first visited.
    if (node->owner != &head)
        node->LinkAfter(&head);
}

// A decimal integer at the start of [from, to): blanks, sign, digits; the
// rest is ignored and values outside the int range are clamped.
int ReadInteger(const char* from, const char* to) {
    char buffer[64];
    size_t n = size_t(to - from);
    if (n >= sizeof(buffer))
        n = sizeof(buffer) - 1;
    // strtoll needs a terminator and the field has none of its own, so up to 63 characters are
    // copied. "12abc" reads 12 and a field without digits reads 0.
    std::memcpy(buffer, from, n);
    buffer[n] = 0;
    errno = 0;
    const long long v = std::strtoll(buffer, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

// Truncation toward zero, clamped to the int range (NaN reads 0).
int TruncInt(float f) {
    if (!(f == f))
        return 0;
    // The range is tested before the cast because converting a float that does not fit in an int
    // is undefined. As a float the upper limit is 2147483648, the first value that is too large.
    if (f >= 2147483647.0f)
        return INT_MAX;
    if (f <= -2147483648.0f)
        return INT_MIN;
    return int(f);
}

void Grow(V3D* lo, V3D* hi, const V3D& p) {
    V3DMin(lo, *lo, p);
    V3DMax(hi, *hi, p);
}

// The follow camera of a view, or null.
cEntity* FollowCameraOfView(cWorld* world, int view) {
    const char* name = world->GetCameraName(view);
    if (!name || !*name)
        return nullptr;
    // The name may belong to some other kind of entity, so the type is checked before the result
    // is used as a follow camera.
    cEntity* camera = world->FindEntity(name);
    return camera && camera->IsTypeHash(EntityType::FCam) ? camera : nullptr;
}

int Priority(cEntity* fixedCam) {
    int priority = 0;
    // A camera without a readable Priority counts as 0, the same as no camera.
    if (fixedCam && !fixedCam->AccessInt("Priority", &priority, false))
        priority = 0;
    return priority;
}

void ReselectFixedCameras() {
    cWorld* world = GetWorld();
    sWorldServices& s = WorldServices();
    if (!world || !s.followCamFixedCamera || !s.followCamSetFixedCameraByName)
        return;
    // Picks a fixed camera for each of the two views from the active triggers that their last
    // check found occupied by the slot of the same number. If there is no candidate, the follow
    // camera is left as it is.
    for (int view = 0; view < 2; ++view) {
        cEntity* follow = FollowCameraOfView(world, view);
        if (!follow)
            continue;
        cEntity* current = s.followCamFixedCamera(follow);
        cEntity* best = nullptr;
        for (cEntity* e = world->GetFirstEntity(); e; e = e->GetNextEntity()) {
            if (!e->IsActive() || !e->IsTypeHash(EntityType::Trigger))
                continue;
            cTriggerEntity* t = static_cast<cTriggerEntity*>(e);
            cEntity* fixed = t->GetFixedCamera();
            if (!fixed || !t->IsInside(view))
                continue;
            // The highest priority wins. On a tie the camera in use is preferred, otherwise the
            // first one found stays: with priorities 5, 5 (in use) and 3 nothing changes, which
            // stops the view flipping between equals.
            if (!best || Priority(fixed) > Priority(best) || (Priority(fixed) == Priority(best) && fixed == current))
                best = fixed;
        }
        if (best && best != current)
            s.followCamSetFixedCameraByName(follow, best->GetName());
    }
}

} // namespace

sTriggerConfig& TriggerConfig() {
    return V;
}

const char* CalledFromTrigger() {
    return g_calledFrom.c_str();
}

cEntity* MakeTriggerEntity(const char* name, float x, float y, float z) {
    return new cTriggerEntity(name, x, y, z);
}

bool SetTriggeredEntity(int index, cBaseScriptType* object) {
    return SetTriggeredEntitySlot(index, object);
}

cEntity* GetTriggeredEntity(int index) {
    return GetTriggeredEntitySlot(index);
}

cTriggerEntity::cTriggerEntity(const char* name, float x, float y, float z)
    : cEntity(name, x, y, z), m_boxCount(0), m_boxes(nullptr), m_prevInside{false, false}, m_inside{false, false},
      m_checkCountdown(0.0f), m_sound(nullptr), m_cameraInside(false),
      m_bMoveMainPos(false), m_clear{false, false, true, true, true, true, false}, m_cameraAngle(25.0f * kDegToRad) {
    // The nodes lead back to their trigger through element, which TriggerOf relies on. The
    // countdown starts at 0, so the first Update with a world makes a check at once.
    m_changedNode.element = this;
    m_entityInsideNode.element = this;
}

cTriggerEntity::~cTriggerEntity() {
    delete m_sound;
    delete[] m_boxes;
    m_fixedCam.Reset();
    // Both nodes must leave the global lists here, or UpdateTriggers and CheckEntityOnTriggers
    // would follow them into freed memory.
    m_changedNode.Unlink();
    m_entityInsideNode.Unlink();
}

bool cTriggerEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "Trigger")) || cEntity::IsTypeName(typeName);
}

// Boxes.

bool cTriggerEntity::SetBoxCount(int count) {
    sTriggerBox* boxes = nullptr;
    // A count of zero or less allocates nothing and simply removes the boxes.
    if (count > 0) {
        // Far beyond what the box text (2047 characters) or the "BoxNN" members can describe.
        if (count > MAX_BOXES) {
            DebugPrintf("ERROR : '%s' SetBoxCount(%d): too many boxes\n", GetName(), count);
            return false;
        }
        // The new array is obtained before the old one is deleted, so a failed allocation leaves
        // the trigger with its present boxes.
        boxes = new (std::nothrow) sTriggerBox[size_t(count)];
        if (!boxes) {
            DebugPrintf("ERROR : '%s' SetBoxCount(%d): out of memory\n", GetName(), count);
            return false;
        }
        std::memset(static_cast<void*>(boxes), 0, sizeof(sTriggerBox) * size_t(count));
    }
    delete[] m_boxes;
    m_boxes = boxes;
    m_boxCount = count > 0 ? count : 0;
    // Bounds and box radii are stale until UpdateBounds runs; callers fill the boxes first and
    // then call it.
    m_boundsMin = m_boundsMax = V3D();
    return true;
}

void cTriggerEntity::UpdateBounds() {
    if (m_boxCount <= 0)
        return;
    // Box 0's centre is a valid start for the bounds since it lies inside them; starting at the
    // origin would wrongly stretch them to include it.
    m_boundsMin = m_boundsMax = m_boxes[0].position;
    for (int i = 0; i < m_boxCount; ++i) {
        sTriggerBox& b = m_boxes[i];
        // Negative half sizes are made positive, because ContainsPoint compares absolute distances
        // with them.
        b.halfSize = V3D(std::fabs(b.halfSize.x), std::fabs(b.halfSize.y), std::fabs(b.halfSize.z));
        for (int c = 0; c < 8; ++c) {
            // The three bits of c choose the signs: c = 5 is +x, -y, +z. Corners are turned before
            // they are moved, so each box rotates about its own centre.
            const V3D corner((c & 1) ? b.halfSize.x : -b.halfSize.x, (c & 2) ? b.halfSize.y : -b.halfSize.y,
                             (c & 4) ? b.halfSize.z : -b.halfSize.z);
            V3D turned;
            V3DRotateEuler(&turned, corner, b.rotation);
            Grow(&m_boundsMin, &m_boundsMax, turned + b.position);
        }
        // The squared half diagonal, for the quick reject in ContainsPoint. Half sizes 3, 4, 12
        // give 169, a radius of 13.
        b.radius2 = b.halfSize.LengthSq();
    }
    // Directly: a trigger's own SetPosition would move the boxes. Boxes at the
    // float range's ends can overflow the centre; the entity then stays put.
    const V3D centre = (m_boundsMin + m_boundsMax) * 0.5f;
    // The entity's own position follows the middle of its boxes, so changing one box also moves
    // the trigger.
    if (V3DIsFinite(centre))
        cEntity::SetPosition(centre);
}

void cTriggerEntity::SetBoxPosition(int index, const V3D& position) {
    // An index out of range is ignored; the count has to be set with SetBoxCount first.
    if (index < 0 || index >= m_boxCount)
        return;
    m_boxes[index].position = position;
    // Recomputes the bounds over the whole array, so filling many boxes through these setters
    // costs a full pass each time. SetBoxesString writes the fields directly and calls it once.
    UpdateBounds();
}

void cTriggerEntity::SetBoxHalfSize(int index, const V3D& halfSize) {
    if (index < 0 || index >= m_boxCount)
        return;
    m_boxes[index].halfSize = halfSize;
    UpdateBounds();
}

void cTriggerEntity::SetBoxRotation(int index, const V3D& radians) {
    if (index < 0 || index >= m_boxCount)
        return;
    m_boxes[index].rotation = radians;
    UpdateBounds();
}

V3D cTriggerEntity::GetBoxPosition(int index) const {
    // An index out of range reads as a zero vector, which cannot be told from a box at the origin.
    return index >= 0 && index < m_boxCount ? m_boxes[index].position : V3D();
}

V3D cTriggerEntity::GetBoxHalfSize(int index) const {
    return index >= 0 && index < m_boxCount ? m_boxes[index].halfSize : V3D();
}

V3D cTriggerEntity::GetBoxRotation(int index) const {
    return index >= 0 && index < m_boxCount ? m_boxes[index].rotation : V3D();
}

// Works from cheap to costly: the bounds around the whole set, then a sphere around each box, then
// the exact test in the box's own frame. The first box that holds the point ends the search.
bool cTriggerEntity::ContainsPoint(const V3D& p) const {
    if (m_boxCount <= 0)
        return false;
    if (p.x < m_boundsMin.x || p.y < m_boundsMin.y || p.z < m_boundsMin.z || p.x > m_boundsMax.x ||
        p.y > m_boundsMax.y || p.z > m_boundsMax.z)
        return false;
    for (int i = 0; i < m_boxCount; ++i) {
        const sTriggerBox& b = m_boxes[i];
        const V3D d = p - b.position;
        // The comparison is strict, so a box of zero size contains nothing. Written as a negation
        // it also rejects NaN, which slips through the bounds test because its comparisons are
        // false.
        if (!(d.LengthSq() < b.radius2))
            continue;
        V3D local;
        // Undoes the placement in reverse order: the offset was removed above, now the rotation.
        // The box is then aligned with the axes and each axis is compared alone. Points on a face
        // count as inside.
        V3DRotateEulerInverse(&local, d, b.rotation);
        if (std::fabs(local.x) <= b.halfSize.x && std::fabs(local.y) <= b.halfSize.y &&
            std::fabs(local.z) <= b.halfSize.z)
            return true;
    }
    return false;
}

bool cTriggerEntity::SetBoxesString(const char* text) {
    if (!text || !*text) {
        DebugPrintf("Error in cTriggerEntity::SetBoxesString:\n  invalid string\n");
        return false;
    }
    // The text must fit the working buffer with its terminator.
    const size_t length = std::strlen(text);
    if (length >= BOX_TEXT_CAPACITY) {
        DebugPrintf("Error in cTriggerEntity::SetBoxesString:\n  invalid string\n");
        return false;
    }
    // Boxes are separated by newlines, so two newlines mean three boxes.
    int count = 1;
    for (const char* c = text; *c; ++c)
        count += *c == '\n';
    if (!SetBoxCount(count))
        return false;
    char buffer[BOX_TEXT_CAPACITY];
    std::memcpy(buffer, text, length + 1);
    // One box is position#rotation#half size with three whole numbers each:
    // "0,50,0#0,90,0#100,50,20" is centred at (0, 50, 0), turned 90 degrees (about 1.571 radians)
    // about y, and 200 by 100 by 40 in full size.
    static const char kSeparators[9] = {',', ',', '#', ',', ',', '#', ',', ',', '\n'};
    const char* at = buffer;
    const char* end = buffer + length;
    for (int box = 0; box < count; ++box) {
        int values[9];
        for (int k = 0; k < 9; ++k) {
            const char* sep;
            // The last number of the last box has no newline after it and runs to the end of the
            // text.
            if (k == 8 && box == count - 1)
                sep = end;
            else {
                sep = std::strchr(at, kSeparators[k]);
                if (!sep) {
                    DebugPrintf("Error in cTriggerEntity::SetBoxesString:\n  invalid string: '%s'\n", text);
                    return false;
                }
            }
            values[k] = ReadInteger(at, sep);
            at = sep < end ? sep + 1 : end;
        }
        sTriggerBox& b = m_boxes[box];
        b.position = V3D(float(values[0]), float(values[1]), float(values[2]));
        b.rotation = V3D(float(values[3]) * kDegToRad, float(values[4]) * kDegToRad, float(values[5]) * kDegToRad);
        b.halfSize = V3D(float(values[6]), float(values[7]), float(values[8]));
    }
    // Called once after the last box, since the fields were written without the setters. It also
    // computes the radii that ContainsPoint needs.
    UpdateBounds();
    return true;
}

const char* cTriggerEntity::GetBoxesString() const {
    // The returned pointer is good until the next call on any trigger, because the buffer is
    // shared.
    g_boxesText.clear();
    char line[200];
    for (int i = 0; i < m_boxCount; ++i) {
        const sTriggerBox& b = m_boxes[i];
        // Fractions are dropped toward zero: 12.9 becomes 12 and -12.9 becomes -12. Nine numbers
        // of at most 11 characters plus separators fit well within the 200 bytes.
        std::snprintf(line, sizeof(line), "%d,%d,%d#%d,%d,%d#%d,%d,%d\n", TruncInt(b.position.x),
                      TruncInt(b.position.y), TruncInt(b.position.z), TruncInt(b.rotation.x * kRadToDeg),
                      TruncInt(b.rotation.y * kRadToDeg), TruncInt(b.rotation.z * kRadToDeg), TruncInt(b.halfSize.x),
                      TruncInt(b.halfSize.y), TruncInt(b.halfSize.z));
        g_boxesText += line;
    }
    // The final newline is removed because SetBoxesString would count it as the start of another
    // box.
    if (!g_boxesText.empty())
        g_boxesText.pop_back();
    return g_boxesText.c_str();
}

// Cameras and sound.

void cTriggerEntity::SetFixedCamera(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = world && name ? world->FindEntity(name) : nullptr;
    // An unknown name or another kind of entity leaves the earlier camera attached.
    if (e && e->IsTypeHash(EntityType::FxCm))
        e->AttachRef(&m_fixedCam);
}

void cTriggerEntity::SetSound(const char* name) {
    // Setting the same name again keeps the existing sound object and whatever state it has,
    // instead of starting over.
    if (m_sound && name && !std::strcmp(m_sound->GetSoundName(), name))
        return;
    delete m_sound;
    m_sound = new cTriggerSound;
    m_sound->SetSoundName(name);
}

// Step.

void cTriggerEntity::JoinChangedList() {
    LinkFront(&m_changedNode, ChangedList());
}

// An empty slot or an inactive entity does not stand in the way, so with one player only that one
// has to be inside. With both slots empty the answer is true.
bool cTriggerEntity::AllInside(bool previous) const {
    for (int slot = 0; slot < 2; ++slot) {
        cEntity* e = GetTriggeredEntitySlot(slot);
        if (e && e->IsActive() && !(previous ? m_prevInside[slot] : m_inside[slot]))
            return false;
    }
    return true;
}

void cTriggerEntity::Update() {
    cEntity::Update();
    cWorld* world = GetWorld();
    if (!world)
        return;
    const float step = world->GetTimer().GetDelta();
    // The sound follows the listener on each update, not just when the trigger check is due.
    if (m_sound) {
        m_sound->SetInside(ContainsPoint(SoundListenerPosition()));
        m_sound->Update(step);
    }
    const float speed = world->GetTimerSpeed();
    // Dividing by the timer speed makes the interval independent of it: a delta of 0.01 at speed
    // 0.5 takes off 0.02. At a speed near zero the division is skipped and the countdown stands
    // still.
    if (speed >= 0.00001f)
        m_checkCountdown -= step / speed;
    if (m_checkCountdown > 0.0f)
        return;
    m_checkCountdown = V.TriggerCheckTime;
    bool changed = false;
    for (int slot = 0; slot < 2; ++slot) {
        // The old flag is saved before the new test. The pair tells an entry (false, true) from an
        // exit (true, false), and an empty slot counts as outside.
        m_prevInside[slot] = m_inside[slot];
        cEntity* e = GetTriggeredEntitySlot(slot);
        V3D p;
        if (e)
            e->GetPosition(&p);
        m_inside[slot] = e ? ContainsPoint(p) : false;
        // OnEnter and OnExit are not fired here. The trigger joins the changed list, once even if
        // both slots changed, and UpdateTriggers fires them later.
        if (m_inside[slot] != m_prevInside[slot] && !changed) {
            changed = true;
            JoinChangedList();
        }
    }
    // Fires on the change from not all inside to all inside, so it does not repeat while they
    // stay. Unlike enter and exit, this handler runs right away, as do the two camera checks
    // below.
    if (m_handlers[ON_ALL_INSIDE].IsSet() && AllInside(false) && !AllInside(true))
        FireOnAllInside();
    CheckCameraView();
    CheckCameraInside();
    // Membership is renewed at each check, so a handler that was set or cleared since takes effect
    // here.
    if (IsActive() && m_handlers[ON_ENTITY_INSIDE].IsSet())
        LinkFront(&m_entityInsideNode, EntityInsideList());
    else
        m_entityInsideNode.Unlink();
}

void cTriggerEntity::UpdateInactive() {
    cEntity::UpdateInactive();
    // An inactive trigger does not reach the check in Update that would take it off the list, so
    // it is done here.
    m_entityInsideNode.Unlink();
}

void cTriggerEntity::SetActive(bool active) {
    if (active) {
        // Starting from "outside" makes an entity that already stands in the trigger count as
        // entering at the next check.
        m_inside[0] = m_inside[1] = false;
        m_prevInside[0] = m_prevInside[1] = false;
    } else {
        // With m_inside cleared and m_prevInside kept, CheckExit sees each occupant as just having
        // left and fires OnExit for it. m_prevInside is cleared after that, so the exit is not
        // reported twice. The handlers run before the base class marks the trigger inactive.
        m_inside[0] = m_inside[1] = false;
        CheckExit();
        m_prevInside[0] = m_prevInside[1] = false;
    }
    cEntity::SetActive(active);
}

void cTriggerEntity::SetPosition(const V3D& position) {
    // With the flag set, each box is centred on the new position, so offsets between boxes are not
    // kept. The base call comes last because SetBoxPosition moves the entity to the middle of the
    // bounds on its way.
    if (m_bMoveMainPos) {
        for (int i = 0; i < m_boxCount; ++i)
            SetBoxPosition(i, position);
    }
    cEntity::SetPosition(position);
}

void cTriggerEntity::CheckEnter() {
    for (int slot = 0; slot < 2; ++slot) {
        // Works from the flags that the last check stored and does not test positions again.
        if (m_inside[slot] && !m_prevInside[slot])
            FireOnEnter(slot);
    }
}

void cTriggerEntity::CheckExit() {
    for (int slot = 0; slot < 2; ++slot) {
        if (!m_inside[slot] && m_prevInside[slot])
            FireOnExit(slot);
    }
}

void cTriggerEntity::CheckCameraInside() {
    if (!m_handlers[ON_ENTER_CAM].IsSet() && !m_handlers[ON_EXIT_CAM].IsSet()) {
        // With neither handler set the state is forgotten, so an OnEnterCam handler added while
        // the camera is already inside still gets its event.
        m_cameraInside = false;
        return;
    }
    cWorld* world = GetWorld();
    const bool inside = world && ContainsPoint(world->GetViewPosition(0));
    // Only a crossing fires; a camera that stays in or out does nothing.
    if (inside == m_cameraInside)
        return;
    m_cameraInside = inside;
    if (inside)
        FireOnEnterCam();
    else
        FireOnExitCam();
}

void cTriggerEntity::CheckCameraView() {
    // This test has no memory: the event fires again at each check for as long as the conditions
    // hold.
    if (!m_handlers[ON_CAMERA_VIEW].IsSet())
        return;
    cWorld* world = GetWorld();
    cEntity* player = world ? world->GetPlayer(0) : nullptr;
    if (!player || !player->IsTypeHash(EntityType::WalkChar))
        return;
    V3D p;
    player->GetPosition(&p);
    if (!ContainsPoint(p))
        return;
    double vx = 0, vy = 0, vz = 0;
    // Without readable view angles both are taken as 0, whatever a failed read may have stored.
    if (!player->AccessVector3("ViewAng", &vx, &vy, &vz, false))
        vx = vy = 0;
    V3D w;
    V3DRotateXY(&w, V3D(0.0f, 0.0f, 1.0f), float(vx), float(vy));
    const V3D u = (p - m_cameraPoint).Normalized();
    // Both vectors have unit length, so their dot product is the cosine of the angle between them,
    // and a larger cosine means a smaller angle. The default of 25 degrees needs at least about
    // 0.906.
    if (V3DDot(u, w) >= std::cos(m_cameraAngle))
        FireOnCameraView();
}

// Handlers.

void cTriggerEntity::BeginCall(int which, const char* event) {
    // Handlers are run as BeginCall, then the pushed arguments, then EndCall. In between,
    // CalledFromTrigger returns "event,trigger,function"; longer texts are cut at 511 characters.
    char text[512];
    std::snprintf(text, sizeof(text), "%s,%s,%s", event, GetName(), m_handlers[which].GetName());
    g_calledFrom = text;
}

void cTriggerEntity::EndCall(int which) {
    // Each event has its own m_clear entry, set in the constructor, which is handed to Call.
    m_handlers[which].Call(m_clear[which]);
    g_calledFrom.clear();
}

void cTriggerEntity::FireOnEnter(int slot) {
    cPy_Function& f = m_handlers[ON_ENTER];
    if (!f.IsSet())
        return;
    BeginCall(ON_ENTER, "OnEnter");
    f.PushString(GetName());
    f.PushInt(slot);
    f.PushString(m_extraData.c_str() ? m_extraData.c_str() : "");
    EndCall(ON_ENTER);
    // Switches only between fixed cameras of the same priority; reselection handles the rest.
    sWorldServices& s = WorldServices();
    cWorld* world = GetWorld();
    cEntity* fixed = m_fixedCam.Get();
    if (!fixed || V.LockFixedCameraTrigger != 0 || !world || !s.followCamFixedCamera || !s.followCamSetFixedCamera)
        return;
    // The slot number doubles as the view number, so each player's entry affects that player's
    // camera.
    cEntity* follow = FollowCameraOfView(world, slot);
    if (!follow)
        return;
    cEntity* current = s.followCamFixedCamera(follow);
    // ReselectFixedCameras favours the camera in use on a tie, so without this switch walking into
    // a trigger of equal priority would not change the view.
    if (current && current != fixed && Priority(current) == Priority(fixed))
        s.followCamSetFixedCamera(follow, fixed);
}

void cTriggerEntity::FireOnExit(int slot) {
    cPy_Function& f = m_handlers[ON_EXIT];
    if (!f.IsSet())
        return;
    BeginCall(ON_EXIT, "OnExit");
    f.PushString(GetName());
    f.PushInt(slot);
    f.PushString(m_extraData.c_str() ? m_extraData.c_str() : "");
    EndCall(ON_EXIT);
}

void cTriggerEntity::FireOnAllInside() {
    cPy_Function& f = m_handlers[ON_ALL_INSIDE];
    if (!f.IsSet())
        return;
    if (WorldServices().forEachAITeamMember) {
        // Members are collected first and tested afterwards. The lambda captures nothing, so it
        // can be passed as a plain callback, and the vector travels through the user pointer.
        std::vector<cEntity*> squad;
        WorldServices().forEachAITeamMember(
            "SQUAD", [](cEntity* member, void* user) { static_cast<std::vector<cEntity*>*>(user)->push_back(member); },
            &squad);
        for (cEntity* member : squad) {
            if (!member || !member->IsActive())
                continue;
            V3D p;
            member->GetPosition(&p);
            // One active squad member outside is enough to hold the event back; inactive ones are
            // not considered.
            if (!ContainsPoint(p))
                return;
        }
    }
    BeginCall(ON_ALL_INSIDE, "OnAllInside");
    f.PushString(GetName());
    EndCall(ON_ALL_INSIDE);
}

void cTriggerEntity::FireOnCameraView() {
    cPy_Function& f = m_handlers[ON_CAMERA_VIEW];
    if (!f.IsSet())
        return;
    BeginCall(ON_CAMERA_VIEW, "OnCameraView");
    f.PushString(GetName());
    EndCall(ON_CAMERA_VIEW);
}

void cTriggerEntity::FireOnEnterCam() {
    cPy_Function& f = m_handlers[ON_ENTER_CAM];
    if (!f.IsSet())
        return;
    BeginCall(ON_ENTER_CAM, "OnEnterCam");
    f.PushString(GetName());
    // The slot is fixed at 0 because CheckCameraInside looks at view 0 alone.
    f.PushInt(0);
    f.PushString(m_extraData.c_str() ? m_extraData.c_str() : "");
    EndCall(ON_ENTER_CAM);
}

void cTriggerEntity::FireOnExitCam() {
    cPy_Function& f = m_handlers[ON_EXIT_CAM];
    if (!f.IsSet())
        return;
    BeginCall(ON_EXIT_CAM, "OnExitCam");
    f.PushString(GetName());
    f.PushInt(0);
    f.PushString(m_extraData.c_str() ? m_extraData.c_str() : "");
    EndCall(ON_EXIT_CAM);
}

void cTriggerEntity::FireOnEntityInside(cEntity* entity) {
    cPy_Function& f = m_handlers[ON_ENTITY_INSIDE];
    if (!f.IsSet())
        return;
    BeginCall(ON_ENTITY_INSIDE, "OnEntityInside");
    // This handler gets the two objects themselves, where the other events pass the trigger's
    // name.
    f.PushObject(this);
    f.PushObject(entity);
    EndCall(ON_ENTITY_INSIDE);
}

// Debug display.

void cTriggerEntity::DebugRender() {
    // A full name takes precedence and must match exactly; the group prefix is looked at only when
    // no name is given.
    if (!g_debugShow.empty()) {
        if (g_debugShow != GetName())
            return;
    } else if (!g_debugFlag.empty() && std::strncmp(GetName(), g_debugFlag.c_str(), g_debugFlag.size()) != 0) {
        return;
    }
    // The colour shows the state: inactive, active with a slot inside, or active and empty.
    uint32_t colour = 0xC0C0C0;
    if (IsActive())
        colour = m_inside[0] || m_inside[1] ? 0xFFFF00 : 0xFF0000;
    const bool labels = g_debugShow.empty() && ReadIntGvar("CShow") == 9;
    DrawDebug(colour, labels, V.DebugTriggerBoxBlink);
}

void cTriggerEntity::DrawDebug(uint32_t colour, bool labels, int blinkBox) {
    cWorld* world = GetWorld();
    const float now = world ? world->GetTimer().GetTime() : 0.0f;
    bool labelling = labels;
    for (int i = 0; i < m_boxCount; ++i) {
        const sTriggerBox& b = m_boxes[i];
        M4D m;
        m.SetPositionAndEuler(b.position, b.rotation);
        const V3D lo = -b.halfSize;
        // The fill is a quarter opaque so that the scene stays visible through it; the wire box is
        // fully opaque.
        uint32_t fill = (colour & 0xFFFFFF) | 0x40000000u;
        if (i == blinkBox) {
            // A triangle wave: the remainder runs from 0 to 254, shifting by 127 and taking the
            // absolute value gives 127 down to 0 and up again, and adding 64 keeps alpha between
            // 64 and 191. One cycle takes 255/512 of a time unit.
            const int alpha = std::abs((TruncInt(now * 512.0f) % 255) - 127) + 64;
            fill = 0xFFFF00u | (uint32_t(alpha) << 24);
        }
        DrawSolidBox(m, lo, b.halfSize, fill);
        DrawWireBox(m, lo, b.halfSize, colour | 0xFF000000u);
        // A negative blinkBox labels each box; otherwise the label goes to the blinking one alone.
        if (labelling && (blinkBox < 0 || blinkBox == i)) {
            if (CFont2D* font = GetFontByName("Terminal8"))
                font->Printf3D(b.position, 0, "%s (%d)", GetName(), i);
            if (blinkBox == i)
                labelling = false;
        }
        if (m_handlers[ON_CAMERA_VIEW].IsSet())
            DrawDebugLine(b.position, m_cameraPoint, colour | 0xFF000000u);
    }
    // Halves each colour channel at once. The mask removes the bit that the shift pushes into the
    // next channel: 0xFF0000 becomes 0x7F8000 and then 0x7F0000.
    const uint32_t halved = ((colour >> 1) & 0x7F7F7F) | 0xFF000000u;
    DrawDebugBox(m_boundsMin, m_boundsMax, halved);
}

// The world's calls.

void ResetTriggerLists() {
    // Takes the first node off until the head stands alone. The triggers themselves are not
    // deleted.
    while (ChangedList().IsLinked())
        ChangedList().next->Unlink();
    while (EntityInsideList().IsLinked())
        EntityInsideList().next->Unlink();
    V.LockFixedCameraTrigger = 0;
    // Cleared together with the lock, so the next UpdateTriggers does not mistake the reset for a
    // release.
    g_lastLock = 0;
    ResetTriggerSoundClock();
}

void UpdateTriggers() {
    const int lock = V.LockFixedCameraTrigger;
    // While the lock was on, camera changes were held back, so its release makes up for them even
    // if no trigger changed in this step.
    if (g_lastLock == 1 && lock == 0)
        ReselectFixedCameras();
    g_lastLock = lock;
    cLinkNode& list = ChangedList();
    if (list.IsEmpty())
        return;
    // A handler may delete or move triggers: collect the list first.
    std::vector<cTriggerEntity*> changed;
    for (cLinkNode* n = list.next; n != &list; n = n->next)
        changed.push_back(TriggerOf(n));
    // The list is emptied before any handler runs, so a trigger that joins it again from a handler
    // waits for the next call.
    while (list.IsLinked())
        list.next->Unlink();
    // Sized once and not grown later, because AttachRef is given the address of each element and a
    // reallocation would move them.
    std::vector<EntityRef> refs(changed.size());
    for (size_t i = 0; i < changed.size(); ++i)
        changed[i]->AttachRef(&refs[i]);
    // Exits are handled for the whole list before any entry, so going from one trigger to another
    // in the same step runs OnExit first. Each reference is asked again in both passes, since a
    // handler may have deleted the trigger.
    for (EntityRef& r : refs)
        if (cEntity* e = r.Get())
            static_cast<cTriggerEntity*>(e)->CheckExit();
    for (EntityRef& r : refs)
        if (cEntity* e = r.Get())
            static_cast<cTriggerEntity*>(e)->CheckEnter();
    // The lock is read afresh because a handler may have changed it.
    if (V.LockFixedCameraTrigger == 0)
        ReselectFixedCameras();
}

bool CheckEntityOnTriggers(cEntity* entity) {
    if (!entity)
        return false;
    bool hit = false;
    bool checking = true;
    V3D p;
    // The position is read once, so a handler that moves the entity does not alter which triggers
    // are tested after it.
    entity->GetPosition(&p);
    cLinkNode& list = EntityInsideList();
    for (cLinkNode* n = list.next; n != &list && checking;) {
        cTriggerEntity* t = TriggerOf(n);
        // The next node is taken before the handler runs, since the handler may unlink the current
        // one.
        n = n->next;
        // The list is renewed only at checks, so activity and handler are tested again for
        // triggers that have changed since.
        if (t->IsActive() && t->GetHandler(cTriggerEntity::ON_ENTITY_INSIDE).IsSet() && t->ContainsPoint(p)) {
            t->FireOnEntityInside(entity);
            hit = true;
        }
        // Read after each trigger, so a handler can end the walk by clearing the entity's flag. If
        // the member cannot be read, the walk ends as well.
        if (!entity->AccessBool("bCheckOnTrigger", &checking, false))
            checking = false;
    }
    return hit;
}
