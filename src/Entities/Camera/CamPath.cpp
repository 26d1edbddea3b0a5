// The camera path (see CamPath.h).
#include "Entities/Camera/CamPath.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/Camera/CameraHooks.h"
#include "Entities/ScriptMemberAccess.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using EntityMembers::Is;

namespace {
constexpr double kToRad = 0.017453292519943295;
constexpr double kToDeg = 57.29577951308232;
constexpr unsigned kWorldMask = 0x40A;

bool Finite(double v, const char* owner, const char* member) {
    if (std::isfinite(v))
        return true;
    DebugPrintf("WARNING : '%s' %s: bad number\n", owner, member);
    return false;
}

// The easing of a segment by its two flags.
float Ease(float b, bool in, bool out) {
    // All four curves map 0 to 0 and 1 to 1, so segments meet without a jump. At b = 0.5 they give
    // 0.5 with both flags, 0.375 with in only, 0.625 with out only and 0.5 with none.
    if (in && out)
        return b * b * (3.0f - 2.0f * b);
    if (in)
        return b * b * (2.0f - b);
    if (out)
        return 1.0f - (1.0f - b) * (1.0f - b) * (1.0f + b);
    return b;
}

// Uniform between -q and q: a draw of 0 gives -q, the highest draw gives q.
float Spread(float q) {
    return (float(Rand() & 0x7FFF) / 32767.0f * 2.0f - 1.0f) * q;
}

void NoFades(sCameraWaypoint* w) {
    w->fadeIn = w->fadeOut = w->fadeInAngles = w->fadeOutAngles = false;
}

bool SegmentFree(const V3D& a, const V3D& b) {
    return !WorldLine3DTest(a, b, nullptr, nullptr, kWorldMask);
}
} // namespace

sCameraHooks& CameraHooks() {
    // Built at the first call and shared by all callers. A hook may be unset, so BuildPathAI tests
    // findPath3D before calling it.
    static sCameraHooks hooks;
    return hooks;
}

// sCameraWaypoint -----------------------------------------------------------------------

sCameraWaypoint::sCameraWaypoint() = default;

bool sCameraWaypoint::AccessBool(const char* name, bool* value, bool set) {
    // The two arrays are paired by index, so a new flag needs its name at the same position.
    bool* flags[] = {&fadeIn, &fadeOut, &fadeInAngles, &fadeOutAngles};
    const char* names[] = {"FadeIn", "FadeOut", "FadeInAng", "FadeOutAng"};
    for (int i = 0; i < 4; ++i)
        if (Is(name, names[i]))
            return EntityMembers::Field(flags[i], value, set);
    return cBaseScriptType::AccessBool(name, value, set);
}

// Serves the boolean members to scripts that use integers: reading gives 0 or 1, and any nonzero
// value written sets the flag. Names that AccessBool doesn't know go on to the base class.
bool sCameraWaypoint::AccessInt(const char* name, int* value, bool set) {
    bool flag = false;
    if (!set && AccessBool(name, &flag, false)) {
        *value = flag ? 1 : 0;
        return true;
    }
    flag = *value != 0;
    if (set && AccessBool(name, &flag, true))
        return true;
    return cBaseScriptType::AccessInt(name, value, set);
}

bool sCameraWaypoint::AccessFloat(const char* name, double* value, bool set) {
    struct Row {
        const char* name;
        float* field;
        bool angle;
    };
    const Row rows[] = {{"Near", &clipNear, false},
                        {"Far", &clipFar, false},
                        {"FOV", &fov, true},
                        {"Time", &time, false},
                        {"Quake", &quake, true}};
    for (const Row& r : rows) {
        if (!Is(name, r.name))
            continue;
        // Scripts see angles in degrees while the fields hold radians: writing 90 to FOV stores
        // about 1.5708, and reading divides by the same factor.
        const double scale = r.angle ? kToRad : 1.0;
        if (!set) {
            *value = *r.field / scale;
            return true;
        }
        if (!Finite(*value, "waypoint", name))
            return false;
        *r.field = float(*value * scale);
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool sCameraWaypoint::AccessString(const char* name, const char** value, bool set) {
    if (!Is(name, "TgtCam"))
        return cBaseScriptType::AccessString(name, value, set);
    if (!set) {
        *value = targetCamera;
        return true;
    }
    StrCopyN(targetCamera, *value ? *value : "", sizeof(targetCamera));
    // Done at once so that a script reading Pos or FOV right after setting TgtCam gets the values
    // of that camera.
    RefreshFromCamera();
    return true;
}

bool sCameraWaypoint::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "Pos"))
        return EntityMembers::VectorField("waypoint", name, &position, x, y, z, set);
    if (Is(name, "Ang")) {
        // The access works on a copy in degrees, and angles is written only after it has
        // succeeded, so a refused value leaves the waypoint as it was.
        V3D degrees = angles * float(kToDeg);
        if (!EntityMembers::VectorField("waypoint", name, &degrees, x, y, z, set))
            return false;
        if (set)
            angles = degrees * float(kToRad);
        return true;
    }
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

// Copies the view of the named camera into the waypoint. InterpolateWaypoints calls it at every
// update, so a moving camera is followed and a position set by script is overwritten while the
// camera can be found. If it can't, the last values stay. Time and fade flags are never touched.
void sCameraWaypoint::RefreshFromCamera() {
    cWorld* world = GetWorld();
    cEntity* e = targetCamera[0] && world ? world->FindEntity(targetCamera) : nullptr;
    // The type must be checked first, because the cast below is static and any entity could bear
    // the name.
    if (!e || !e->IsTypeHash(EntityType::Cam))
        return;
    cCamControl* cam = static_cast<cCamControl*>(e);
    CModelCamera* model = cam->GetCamera();
    if (cam->IsLockedOnModelCamera())
        model->GetCamera();
    clipNear = model->nearPlane;
    clipFar = model->farPlane;
    position = model->position;
    angles = model->angles;
    fov = model->fov;
    quake = 0.0f;
}

// cCamPathEntity ------------------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cCamPathEntity, "cCamControl") {
    (void)scriptClass; // its names are served by its own access operations
}

cCamPathEntity::cCamPathEntity(const char* name, float x, float y, float z) : cCamControl(name, x, y, z) {
    SetCapacity(DEFAULT_CAPACITY);
}

cCamPathEntity::~cCamPathEntity() {
    m_onEnd.Clear();
}

bool cCamPathEntity::IsTypeHash(uint32_t hash) const {
    return hash == kCamPathTypeHash || cCamControl::IsTypeHash(hash);
}

bool cCamPathEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "CamPath")) || cCamControl::IsTypeName(typeName);
}

// A change of size replaces every waypoint with a fresh one, so MaxCamPath must be set before the
// waypoints are filled, and pointers obtained through AccessObject must not be kept across it.
// Setting the present size keeps everything.
bool cCamPathEntity::SetCapacity(int n) {
    if (n < 0) {
        DebugPrintf("WARNING : '%s' MaxCamPath: %d refused\n", GetName(), n);
        return false;
    }
    if (n == GetCapacity())
        return true;
    m_waypoints.clear();
    for (int i = 0; i < n; ++i)
        m_waypoints.push_back(std::make_unique<sCameraWaypoint>());
    // Never more waypoints in use than there are.
    m_count = std::min(m_count, n);
    return true;
}

// Update and InterpolateWaypoints index by m_count without further checks, so it must never exceed
// the capacity. A path that needs more waypoints has to raise MaxCamPath first.
bool cCamPathEntity::SetCount(int n) {
    if (n < 0 || n > GetCapacity()) {
        DebugPrintf("WARNING : '%s' nWayPoint: %d refused (MaxCamPath %d)\n", GetName(), n, GetCapacity());
        return false;
    }
    m_count = n;
    return true;
}

// Update adds the timer's delta on top, so SetTime(2) with a delta of 0.02 shows the path at 2.02.
// A time past the end calls OnEnd from here.
void cCamPathEntity::SetTime(float t) {
    m_time = t;
    Update();
}

void cCamPathEntity::Update() {
    cTimer* timer = GetWorldTimer();
    m_time += timer ? timer->GetDelta() : 0.0f;
    if (m_count >= 2) {
        // s is the time at which segment i starts. With times 2 and 3 and m_time = 3, the first
        // segment gives b = 1.5 and is passed; the second gives (3 - 2) / 3, a third of the way
        // from waypoint 1 to 2. The time of the last waypoint is not used.
        float s = 0.0f;
        for (int i = 0; i + 1 < m_count; ++i) {
            sCameraWaypoint* w = m_waypoints[size_t(i)].get();
            // Skips segments without duration, which would divide by zero; the camera cuts
            // straight to the next one.
            if (w->time > 0.0f) {
                const float b = (m_time - s) / w->time;
                if (b >= 0.0f && b <= 1.0f) {
                    InterpolateWaypoints(w, m_waypoints[size_t(i + 1)].get(), b);
                    return;
                }
            }
            s += w->time;
        }
    }
    // Past the end: the camera rests on the last waypoint.
    if (m_count > 0) {
        sCameraWaypoint* last = m_waypoints[size_t(m_count - 1)].get();
        // Using the same waypoint on both sides gives exactly its view, plus its quake if it has
        // one.
        InterpolateWaypoints(last, last, 1.0f);
        if (m_onEnd.IsSet()) {
            m_onEnd.PushString(GetName());
            m_onEnd.Call(true);
        }
    }
    // Also reached with no waypoints at all, in which case OnEnd is not called.
    m_running = false;
}

void cCamPathEntity::InterpolateWaypoints(sCameraWaypoint* from, sCameraWaypoint* to, float b) {
    to->RefreshFromCamera();
    from->RefreshFromCamera();
    // Position, planes, field of view and quake share one easing and the angles have their own,
    // both taken from the flags of the segment's first waypoint.
    const float a = Ease(b, from->fadeIn, from->fadeOut);
    const float e = Ease(b, from->fadeInAngles, from->fadeOutAngles);
    V3D d;
    // Wrapping the difference makes the camera turn the short way: from 350 to 10 degrees the 340
    // becomes -20, and halfway the angle is 10 - 10 = 0 instead of 180.
    V3DWrapAngles(&d, from->angles - to->angles);
    m_camera.angles = to->angles + d * (1.0f - e);
    m_camera.position = from->position * (1.0f - a) + to->position * a;
    m_camera.farPlane = from->clipFar * (1.0f - a) + to->clipFar * a;
    m_camera.nearPlane = from->clipNear * (1.0f - a) + to->clipNear * a;
    m_camera.fov = from->fov * (1.0f - a) + to->fov * a;
    const float q = from->quake * (1.0f - a) + to->quake * a;
    if (q != 0.0f) {
        // The shake goes into the camera only, never into the waypoints, so it is drawn anew at
        // each update and does not add up.
        m_camera.angles.x += Spread(q);
        m_camera.angles.y += Spread(q);
        m_camera.angles.z += Spread(q);
    }
    m_camera.GetCamera();
}

// Builds a flight from start to end: straight if the line is free, otherwise along the points of
// the path finder. Every duration is proportional to k. If no path is found it returns false with
// no waypoints in use, and the next Update clears m_running.
bool cCamPathEntity::BuildPathAI(const V3D& start, const V3D& startAngles, const V3D& end, const V3D& endAngles,
                                 float k) {
    (void)endAngles; // the flight ends looking along its last leg
    m_time = 0.0f;
    m_count = 0;
    m_running = true;
    if (SegmentFree(start, end)) {
        SetCapacity(3);
        m_count = 3;
        V3D r, g;
        V3DToAngles(&r, end - start);
        V3DWrapAngles(&g, startAngles - r);
        const float leg = (end - start).Length() * k;
        sCameraWaypoint* w0 = m_waypoints[0].get();
        sCameraWaypoint* w1 = m_waypoints[1].get();
        sCameraWaypoint* w2 = m_waypoints[2].get();
        for (sCameraWaypoint* w : {w0, w1, w2})
            NoFades(w);
        w0->position = start;
        w0->angles = startAngles;
        // A turn of one radian takes as long as 500 units of straight flight: with k = 0.002 that
        // is 1, and a leg of 1000 units takes 2.
        w0->time = k * g.Length() * 500.0f;
        // The first two waypoints share a place, so the camera turns towards the goal before it
        // moves.
        w1->position = start;
        // Banks by a tenth of the yaw it has to turn.
        w1->angles = V3D(r.x, r.y, 0.1f * g.y);
        w1->time = leg;
        w2->position = end;
        w2->angles = r;
        w2->time = leg;
        return true;
    }
    std::vector<V3D> points;
    const sCameraHooks& hooks = CameraHooks();
    if (!hooks.findPath3D || !hooks.findPath3D(start, end, &points))
        return false;
    // Room for the two waypoints at the start, the found points and the end: 4 points need 7. The
    // loop below relies on this and does not check the index.
    SetCapacity(int(points.size()) + 3);
    for (int i = 0; i < 2; ++i) {
        sCameraWaypoint* w = m_waypoints[size_t(i)].get();
        w->position = start;
        w->angles = startAngles;
        NoFades(w);
    }
    m_count = 2;
    points.push_back(end);
    for (const V3D& p : points) {
        // Drops a needless corner: if the waypoint before the last one sees p directly, the last
        // one is overwritten by p. With S, S, A in use and B visible from S, A gives way to B. The
        // test for more than 2 protects both start waypoints.
        if (m_count > 2 && SegmentFree(m_waypoints[size_t(m_count - 2)]->position, p))
            --m_count;
        sCameraWaypoint* cur = m_waypoints[size_t(m_count)].get();
        sCameraWaypoint* prev = m_waypoints[size_t(m_count - 1)].get();
        cur->position = p;
        NoFades(cur);
        V3D r;
        V3DToAngles(&r, p - prev->position);
        // The earlier waypoint looks along the leg that leaves it. The new one takes the same
        // angles until the next point replaces them, so the last keeps the direction of the final
        // leg.
        prev->angles = cur->angles = r;
        const float j = std::max(500.0f, std::min(5000.0f, (p - prev->position).Length()));
        // Long legs are flown faster: the divisor grows from 1 at 500 units to 2 at 5000, giving
        // times of 500 * k and 2500 * k. Shorter or longer legs count as 500 or 5000.
        prev->time = cur->time = j * k / ((j - 500.0f) * 0.00022222222f + 1.0f);
        // m_count has not grown yet, so m_count - 2 is the waypoint before prev; the roll is a
        // tenth of the yaw change between them.
        prev->angles.z = 0.1f * WrapAngle(m_waypoints[size_t(m_count - 2)]->angles.y - prev->angles.y);
        ++m_count;
    }
    V3D turn;
    // Has to wait for the loop, since the angles of waypoint 1 are settled only when its leg is.
    V3DWrapAngles(&turn, m_waypoints[0]->angles - m_waypoints[1]->angles);
    m_waypoints[0]->time = turn.Length() * k * 500.0f;
    return true;
}

// Script members --------------------------------------------------------------------------

bool cCamPathEntity::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "nWayPoint")) {
        if (set)
            return SetCount(*value);
        *value = m_count;
        return true;
    }
    if (Is(name, "MaxCamPath")) {
        if (set)
            return SetCapacity(*value);
        *value = GetCapacity();
        return true;
    }
    return cCamControl::AccessInt(name, value, set);
}

bool cCamPathEntity::AccessFloat(const char* name, double* value, bool set) {
    if (Is(name, "Time")) {
        if (!set) {
            *value = m_time;
            return true;
        }
        if (!Finite(*value, GetName(), name))
            return false;
        SetTime(float(*value));
        return true;
    }
    return cCamControl::AccessFloat(name, value, set);
}

bool cCamPathEntity::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "OnEnd")) {
        // The function can only be set; reading it back is refused.
        if (!set)
            return false;
        m_onEnd.SetFunc(*value ? *value : "");
        return true;
    }
    return cCamControl::AccessString(name, value, set);
}

bool cCamPathEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (name[0] >= '0' && name[0] <= '9') {
        char* end = nullptr;
        const long i = std::strtol(name, &end, 10);
        // The whole name must be a number, so "3x" is refused. The limit is the capacity and not
        // the count, which lets scripts fill waypoints before raising nWayPoint. The entity keeps
        // ownership of what it hands out.
        if (*end == 0 && !set && i < long(GetCapacity())) {
            *value = m_waypoints[size_t(i)].get();
            return true;
        }
        return false;
    }
    return cCamControl::AccessObject(name, value, set);
}

int cCamPathEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "CreatePathAI"))
        return cCamControl::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // Start, start angles, end, end angles in degrees, then the time factor. All 13 are read and
    // checked before BuildPathAI runs, so a bad number leaves the present path untouched.
    float v[13];
    if (!in.Match("fffffffffffff"))
        return 0;
    for (float& f : v)
        if (!in.ReadFloat(&f) || !Finite(f, GetName(), name))
            return 0;
    const float toRad = float(kToRad);
    const bool ok = BuildPathAI(V3D(v[0], v[1], v[2]), V3D(v[3], v[4], v[5]) * toRad, V3D(v[6], v[7], v[8]),
                                V3D(v[9], v[10], v[11]) * toRad, v[12]);
    return ScriptPushResults(state, "b", int(ok));
}

void RegisterCameraPath() {
    cWorld::RegisterEntityClass(kCamPathTypeHash, [](const char* name, float x, float y, float z) -> cEntity* {
        return new cCamPathEntity(name, x, y, z);
    });
}
