// Fixed cameras (see FixedCamera.h).
#include "Entities/Camera/FixedCamera.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/ObjEntity.h"
#include "Entities/ScriptMemberAccess.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldGvars.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>

using EntityMembers::Is;

namespace {
constexpr double kToRad = 0.017453292519943295;
constexpr double kToDeg = 57.29577951308232;
constexpr float kPiF = 3.14159265358979f;
// Characters without the terminator, so a stored preset name fits a 256-byte buffer.
constexpr size_t kSectorPresetMax = 255;

// Unset: a quiet NaN with every bit set.
float Unset() {
    uint32_t bits = 0xFFFFFFFFu;
    float f;
    // The bits are copied because a pointer cast would break the aliasing rules. A NaN compares
    // unequal even to itself, so a field that is still unset has to be recognised with an isnan
    // test, not with ==.
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Script input passes through here before it reaches a float field: NaN and infinities are
// reported and refused, and the caller leaves the field as it was.
bool Finite(double v, const char* entity, const char* member) {
    if (std::isfinite(v))
        return true;
    DebugPrintf("WARNING : '%s' %s: bad number\n", entity, member);
    return false;
}

// NaN fails both comparisons and comes back unchanged, so callers have to rule out a zero divisor
// beforehand.
float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

V3D DrawnPosition(cEntity* e) {
    if (e->IsTypeHash(EntityType::Obj))
        return static_cast<cObjEntity*>(e)->GetDrawPosition();
    V3D p;
    e->GetPosition(&p);
    return p;
}

// A setting that scripts and the shell may keep as a bool, an integer or a float.
bool GvarOn(const char* name) {
    cGvar* g = FindGvar(name);
    // A missing variable takes the GVAR_TYPE_NONE route into the default and reads as off, as does
    // a variable of some other type.
    switch (g ? g->GetType() : GVAR_TYPE_NONE) {
    case GVAR_TYPE_INT:
        return static_cast<cIGvar*>(g)->GetValue() != 0;
    case GVAR_TYPE_BOOL:
        return static_cast<cBGvar*>(g)->GetValue();
    case GVAR_TYPE_FLOAT:
        return static_cast<cFGvar*>(g)->GetValue() != 0.0f;
    default:
        return false;
    }
}

// With angle set, the field holds radians while scripts read and write degrees.
struct FloatRow {
    const char* name;
    float* field;
    bool angle;
};

// Reads or writes one row of a float table; false when no row has the name.
bool AccessFloatRows(const FloatRow* rows, size_t count, const char* entity, const char* name, double* value, bool set,
                     bool* done) {
    // Two results leave this function: the return value says that the name belongs to the table,
    // and *done says whether the access worked. Callers return *done on a match, so a refused
    // number isn't offered to the base class as an unknown member.
    for (size_t i = 0; i < count; ++i) {
        const FloatRow& r = rows[i];
        if (!Is(name, r.name))
            continue;
        // Writing multiplies by the scale and reading divides by it: Fov = 90 is stored as about
        // 1.5708 and read back as 90, within float precision.
        const double scale = r.angle ? kToRad : 1.0;
        if (!set) {
            *value = *r.field / scale;
            *done = true;
        } else {
            *done = Finite(*value, entity, name);
            if (*done)
                *r.field = float(*value * scale);
        }
        return true;
    }
    return false;
}

// "Path", "PAng" or "PCurve" and exactly two digits: the point index, else -1.
int IndexedMember(const char* name, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0)
        return -1;
    // "Path07" gives 7, while "Path7" and "Path123" give -1, so these names reach points 0 to 99.
    // The tests run left to right and stop at the terminator, which keeps short names from being
    // read past their end.
    const char* d = name + n;
    if (d[0] < '0' || d[0] > '9' || d[1] < '0' || d[1] > '9' || d[2] != 0)
        return -1;
    return (d[0] - '0') * 10 + (d[1] - '0');
}

// Three numbers separated by commas; false when a comma is missing or a number is not finite.
bool ParseTriple(const std::string& text, V3D* out) {
    float v[3];
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        // The third number takes the rest of the text and needs no comma after it. strtod stops at
        // the first character that doesn't fit and yields 0 for a part without a number, so "1,,3"
        // parses as 1, 0, 3.
        const size_t comma = i < 2 ? text.find(',', from) : text.size();
        if (comma == std::string::npos)
            return false;
        const std::string part = text.substr(from, comma - from);
        v[i] = float(std::strtod(part.c_str(), nullptr));
        if (!std::isfinite(v[i]))
            return false;
        from = comma + 1;
    }
    *out = V3D(v[0], v[1], v[2]);
    return true;
}

// Two decimals survive, so 0.333 comes back from the text as 0.33. The largest float prints as 39
// digits; with sign and decimals three of them, two commas and the terminator take 132 bytes,
// which fit the buffer.
void AppendTriple(std::string* out, const V3D& v) {
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), "%0.2f,%0.2f,%0.2f", double(v.x), double(v.y), double(v.z));
    *out += buffer;
}
} // namespace

// Slow at both ends and fastest in the middle: 0.25 gives 0.125 and 0.75 gives 0.875. The two
// parabolas meet at 0.5 with the same slope, so there is no jerk halfway.
float EaseInOutQuad(float u) {
    return u < 0.5f ? 2.0f * u * u : 4.0f * u - 2.0f * u * u - 1.0f;
}

// Undoes EaseInOutQuad on 0..1: 0.125 gives 0.25 and 0.875 gives 0.75. Outside that range a square
// root turns negative and the result is NaN, so callers check or build the argument within 0..1.
float EaseInOutQuadInverse(float a) {
    return a < 0.5f ? std::sqrt(a / 2.0f) : 1.0f - std::sqrt(0.5f - a / 2.0f);
}

// cFixedCameraEntity --------------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cFixedCameraEntity, "cEntity") {
    (void)scriptClass; // its names are served by its own access operations
}

// Angles are kept in radians: the start values are a 90 degree view, 180 degrees for MaxDownAngle
// and a full turn for both angular tolerances. The EF_ fields start as NaN to mark them as not
// given.
cFixedCameraEntity::cFixedCameraEntity(const char* name, float x, float y, float z)
    : cEntity(name, x, y, z), Fov(kPiF / 2.0f), MaxDownAngle(kPiF), AngXTolerance(2.0f * kPiF),
      AngYTolerance(2.0f * kPiF), EF_Fov(Unset()), EF_Pos(Unset(), Unset(), Unset()),
      EF_DeltaView(Unset(), Unset(), Unset()) {
    SetCollisionMask(32);
    const CameraVars& v = CamV();
    // The setting is read at construction, so it has to hold the map's value before the map's
    // cameras are made. Near and Far can still be overwritten through AccessFloat.
    const bool outdoor = ReadIntGvar("IsMapOutDoor") != 0;
    Near = outdoor ? v.OutWalkCamNear : v.WalkCamNear;
    Far = outdoor ? v.OutWalkCamFar : v.WalkCamFar;
}

cFixedCameraEntity::~cFixedCameraEntity() {
    m_followCam.Reset();
}

bool cFixedCameraEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "FxCm")) || cEntity::IsTypeName(typeName);
}

// Null drops the present reference and returns false. An empty or unknown name, or an entity of
// another type, also returns false but leaves the present reference attached, so false alone
// doesn't tell whether a follow camera is set.
bool cFixedCameraEntity::SetFollowCamera(const char* name) {
    if (!name) {
        m_followCam.Reset();
        return false;
    }
    cWorld* world = GetWorld();
    cEntity* e = *name && world ? world->FindEntity(name) : nullptr;
    if (!e || !e->IsTypeHash(EntityType::FCam))
        return false;
    e->AttachRef(&m_followCam);
    return true;
}

// Null clears the name, and a longer one is cut to the limit without a message.
void cFixedCameraEntity::SetSectorPreset(const char* name) {
    m_sectorPreset.assign(name ? name : "");
    if (m_sectorPreset.size() > kSectorPresetMax)
        m_sectorPreset.resize(kSectorPresetMax);
}

// There is no target at this level; cFixedViewCameraEntity supplies one, and GetView builds
// position and angles on whatever comes back here.
void cFixedCameraEntity::GetTargetPoint(V3D* out) {
    *out = V3D();
}

void cFixedCameraEntity::GetDeltaView(V3D* out, const V3D& target) {
    (void)target;
    *out = DeltaView;
}

// Yields the target of a walking character when that target is another walking character. A
// character that targets itself counts as having none, and *flag becomes true even when the result
// is null.
cEntity* cFixedCameraEntity::GetFollowedCharacter(cEntity* entity, bool* flag) {
    *flag = true;
    if (!entity || !entity->IsTypeHash(EntityType::WalkChar))
        return nullptr;
    sWalkCharCameraInputs in;
    sWorldServices& s = WorldServices();
    if (!s.walkCharCameraInputs || !s.walkCharCameraInputs(entity, &in))
        return nullptr;
    cEntity* t = in.targetEntity;
    return t && t != entity && t->IsTypeHash(EntityType::WalkChar) ? t : nullptr;
}

V3D cFixedCameraEntity::LookAngles(const V3D& p, const V3D& t) {
    V3D a;
    V3DToAngles(&a, t - p);
    return a;
}

// The delta is normally an offset to the direction from camera to target. bFixedDelta makes its
// yaw absolute and bFixedDeltaJump its pitch; roll comes from the delta alone. With a delta yaw of
// 10 degrees and a look yaw of 30, the result is 40, or 10 under bFixedDelta.
V3D cFixedCameraEntity::ComposeAngles(const V3D& delta, const V3D& lookAt) const {
    V3D a = delta;
    if (!bFixedDelta)
        a.y += lookAt.y;
    if (!bFixedDeltaJump)
        a.x += lookAt.x;
    return a;
}

void cFixedCameraEntity::GetView(FixedCameraView* out) {
    V3D t, p, a;
    // The target comes first because position, delta and look direction all derive from it.
    // Fetching it again in between could mix two different targets in one view.
    GetTargetPoint(&t);
    GetCameraPosition(&p, t);
    out->position = p;
    GetDeltaView(&a, t);
    out->angles = ComposeAngles(a, LookAngles(p, t));
    out->fov = Fov;
}

void cFixedCameraEntity::DrawViewPyramid(const V3D& target) {
    V3D p, a;
    GetCameraPosition(&p, target);
    GetDeltaView(&a, target);
    a = ComposeAngles(a, LookAngles(p, target));
    // Fov / 2 is the angle between the axis and a side face, so depth and half width are its
    // cosine and sine times 128. At 90 degrees both are about 90.5.
    const float d = 128.0f * std::cos(Fov / 2.0f);
    const float b = 128.0f * std::sin(Fov / 2.0f);
    const V3D local[4] = {V3D(b, b, d), V3D(b, -b, d), V3D(-b, -b, d), V3D(-b, b, d)};
    V3D c[4];
    for (int i = 0; i < 4; ++i) {
        // The corners are turned about the origin first and moved to the camera afterwards; the
        // other order would swing them around the world origin.
        V3DRotateEuler(&c[i], local[i], a);
        c[i] = c[i] + p;
    }
    const uint32_t fill[4] = {0x40FFFFFF, 0x40808080, 0x40FFFFFF, 0x40808080};
    for (int i = 0; i < 4; ++i) {
        DrawDebugLine(p, c[i], 0xFFFFFF);
        DrawDebugLine(c[i], c[(i + 1) % 4], 0);
        DrawDebugFilledTriangle(p, c[i], c[(i + 1) % 4], fill[i]);
    }
    // Two triangles close the far end of the pyramid, since the loop above covers the four sides.
    DrawDebugFilledTriangle(c[0], c[1], c[2], 0x40000000);
    DrawDebugFilledTriangle(c[0], c[2], c[3], 0x40000000);
}

bool cFixedCameraEntity::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "bFixedDelta"))
        return EntityMembers::Field(&bFixedDelta, value, set);
    if (Is(name, "bFixedDeltaJump"))
        return EntityMembers::Field(&bFixedDeltaJump, value, set);
    return cEntity::AccessBool(name, value, set);
}

bool cFixedCameraEntity::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "SoftSwitch"))
        return EntityMembers::Field(&SoftSwitch, value, set);
    if (Is(name, "Priority"))
        return EntityMembers::Field(&Priority, value, set);
    return cEntity::AccessInt(name, value, set);
}

bool cFixedCameraEntity::AccessFloat(const char* name, double* value, bool set) {
    // The table holds addresses of this object's own fields, so it is rebuilt on each call and
    // can't be made static.
    const FloatRow rows[] = {{"Near", &Near, false},
                             {"Far", &Far, false},
                             {"DispDistance", &DispDistance, false},
                             {"Fov", &Fov, true},
                             {"MaxDownAngle", &MaxDownAngle, true},
                             {"YSpeed", &YSpeed, false},
                             {"YLimit", &YLimit, false},
                             {"SwitchSpeed", &SwitchSpeed, false},
                             {"AngXTolerance", &AngXTolerance, true},
                             {"AngYTolerance", &AngYTolerance, true},
                             {"DistTolerance", &DistTolerance, false},
                             {"PulseFactor", &PulseFactor, false},
                             {"EF_Fov", &EF_Fov, true}};
    bool done = false;
    if (AccessFloatRows(rows, sizeof(rows) / sizeof(rows[0]), GetName(), name, value, set, &done))
        return done;
    return cEntity::AccessFloat(name, value, set);
}

bool cFixedCameraEntity::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "SectorPreset")) {
        if (set)
            SetSectorPreset(*value);
        else
            *value = m_sectorPreset.c_str();
        return true;
    }
    return cEntity::AccessString(name, value, set);
}

bool cFixedCameraEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "DeltaView") || Is(name, "EF_DeltaView")) {
        V3D* field = Is(name, "DeltaView") ? &DeltaView : &EF_DeltaView;
        // The access works on a copy in degrees, and the field in radians is written after the
        // value has been accepted, so a refused write changes nothing.
        V3D degrees = *field * float(kToDeg);
        if (!set)
            return EntityMembers::VectorField(GetName(), name, &degrees, x, y, z, false);
        if (!EntityMembers::VectorField(GetName(), name, &degrees, x, y, z, true))
            return false;
        *field = degrees * float(kToRad);
        return true;
    }
    if (Is(name, "Tolerance")) {
        // A combined view of the three fields that AccessFloat offers separately: two angles in
        // degrees and a distance, which isn't converted.
        V3D t(float(AngXTolerance * kToDeg), float(AngYTolerance * kToDeg), DistTolerance);
        if (!EntityMembers::VectorField(GetName(), name, &t, x, y, z, set))
            return false;
        if (set) {
            AngXTolerance = float(t.x * kToRad);
            AngYTolerance = float(t.y * kToRad);
            DistTolerance = t.z;
        }
        return true;
    }
    if (Is(name, "InterpolationRange")) {
        V3D r(InterpolationRange[0], InterpolationRange[1], 0.0f);
        // The range has two numbers but travels as a vector. On writing, keepZ stands in for the
        // third component, so the caller's z has no influence; on reading, z receives 0.
        double keepZ = 0.0;
        if (!EntityMembers::VectorField(GetName(), name, &r, x, y, set ? &keepZ : z, set))
            return false;
        if (set) {
            InterpolationRange[0] = r.x;
            InterpolationRange[1] = r.y;
        }
        return true;
    }
    return cEntity::AccessVector3(name, x, y, z, set);
}

// cFixedViewCameraEntity ----------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cFixedViewCameraEntity, "cFixedCameraEntity") {
    (void)scriptClass;
}

namespace {
// Indexed by the mode value, so the order has to follow the mode enumeration. ModeName and
// SetCameraMode both rely on it.
const char* const kModeNames[cFixedViewCameraEntity::MODES] = {"point", "line", "path", "dist", "distpath", "cylinder"};
}

cFixedViewCameraEntity::cFixedViewCameraEntity(const char* name, float x, float y, float z)
    : cFixedCameraEntity(name, x, y, z) {
    // While the base constructors run, a virtual call can't reach this class's SetPosition, so the
    // grid entry is made here.
    UpdateInCollisionGrid();
}

cFixedViewCameraEntity::~cFixedViewCameraEntity() = default;

bool cFixedViewCameraEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "FixCam")) || cFixedCameraEntity::IsTypeName(typeName);
}

const char* cFixedViewCameraEntity::ModeName(int mode) {
    return mode >= 0 && mode < MODES ? kModeNames[mode] : "";
}

// Upper and lower case are equal. An unknown or null name is reported and leaves the present mode
// in force.
bool cFixedViewCameraEntity::SetCameraMode(const char* name) {
    for (int m = 0; m < MODES; ++m) {
        if (name && !strcasecmp(name, kModeNames[m])) {
            m_mode = m;
            // The entity moves to the middle of the camera line as it stands at this moment, so
            // both ends should be set before the mode. The view itself comes from the line, but
            // IsInSphere tests the entity's position.
            if (m == LINE)
                SetPosition((CameraStart + CameraEnd) * 0.5f);
            return true;
        }
    }
    DebugPrintf("WARNING : '%s' CameraMode: unknown mode '%s'\n", GetName(), name ? name : "");
    return false;
}

void cFixedViewCameraEntity::SetPosition(const V3D& position) {
    cEntity::SetPosition(position);
    // The grid goes by the entity's position, so the update has to follow the move.
    UpdateInCollisionGrid();
}

bool cFixedViewCameraEntity::SetPathCount(int n) {
    if (n < 0) {
        DebugPrintf("WARNING : '%s' nPath: %d refused\n", GetName(), n);
        return false;
    }
    // Every point is reset to its defaults, even when the count stays the same, so the count has
    // to be set before the points. Negative counts are refused above because they would turn into
    // huge sizes.
    m_path.assign(size_t(n), CameraPathPoint());
    return true;
}

bool cFixedViewCameraEntity::GetPathPoint(int i, V3D* out) const {
    if (i < 0 || i >= GetPathCount())
        return false;
    *out = m_path[size_t(i)].position;
    return true;
}

bool cFixedViewCameraEntity::SetPathPoint(int i, const V3D& p) {
    if (i < 0 || i >= GetPathCount() || !V3DIsFinite(p))
        return false;
    m_path[size_t(i)].position = p;
    return true;
}

bool cFixedViewCameraEntity::GetPathAngles(int i, V3D* out) const {
    if (i < 0 || i >= GetPathCount())
        return false;
    *out = m_path[size_t(i)].angles;
    return true;
}

// Takes radians, unlike the path text and the PAng members, whose callers convert from degrees
// before storing.
bool cFixedViewCameraEntity::SetPathAngles(int i, const V3D& a) {
    if (i < 0 || i >= GetPathCount() || !V3DIsFinite(a))
        return false;
    m_path[size_t(i)].angles = a;
    return true;
}

bool cFixedViewCameraEntity::GetPathCurve(int i, V3D* out) const {
    if (i < 0 || i >= GetPathCount())
        return false;
    *out = m_path[size_t(i)].curve;
    return true;
}

bool cFixedViewCameraEntity::SetPathCurve(int i, const V3D& c) {
    const int n = GetPathCount();
    if (i < 0 || i >= n || !V3DIsFinite(c))
        return false;
    V3D v = c;
    // x is the rounded share of the segment after the point, y that of the segment before it. The
    // end points have no join to round, so both are cleared; z is stored as given and limited
    // where GetDeltaView reads it.
    if (i == 0 || i == n - 1) {
        v.x = v.y = 0.0f;
    } else {
        // A segment is shared by the x of its first point and the y of its second, and their sum
        // may not exceed 1, or the two roundings in PathPosition would overlap. With 0.7 before
        // it, a requested y of 0.5 becomes 0.3.
        const float yMax = 1.0f - m_path[size_t(i - 1)].curve.x;
        v.y = v.y <= 0.0f ? 0.0f : (v.y > yMax ? yMax : v.y);
        const float xMax = 1.0f - m_path[size_t(i + 1)].curve.y;
        v.x = v.x <= 0.0f ? 0.0f : (v.x > xMax ? xMax : v.x);
    }
    m_path[size_t(i)].curve = v;
    return true;
}

// One line per point: curve triple, '!', angles in degrees, '|', position, as in
// "0.5,0.5,1!0,90,0|10,0,5". The first two parts may be left out, but a mark found anywhere in the
// text is then required on every line. A newline after the last point begins an empty line, which
// is refused.
bool cFixedViewCameraEntity::SetPath(const char* text) {
    if (!text || !*text) {
        DebugPrintf("Error in cFixedViewCameraEntity::SetPath:\n  invalid string\n");
        return false;
    }
    const std::string all(text);
    int n = 1;
    for (char c : all)
        n += c == '\n';
    // The old path is gone from here on. If a later line fails, the path keeps the new count, with
    // the points before that line filled in and the others at their defaults.
    SetPathCount(n);
    const bool curves = all.find('!') != std::string::npos;
    const bool angles = all.find('|') != std::string::npos;
    size_t lineStart = 0;
    for (int j = 0; j < n; ++j) {
        size_t lineEnd = all.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = all.size();
        const std::string line = all.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        size_t at = 0;
        V3D curve, angle, position;
        bool ok = true;
        if (curves) {
            const size_t mark = line.find('!', at);
            ok = mark != std::string::npos && ParseTriple(line.substr(at, mark - at), &curve);
            // Without a mark, npos + 1 wraps to 0, but ok is already false then and the later
            // steps don't use the offset.
            at = mark + 1;
        }
        if (ok && angles) {
            const size_t mark = line.find('|', at);
            ok = mark != std::string::npos && ParseTriple(line.substr(at, mark - at), &angle);
            at = mark + 1;
        }
        ok = ok && ParseTriple(line.substr(at), &position);
        if (!ok) {
            DebugPrintf("Error in cFixedViewCameraEntity::SetPath:\n  invalid string: '%s'\n", text);
            return false;
        }
        // Points are filled in order, so a curve is limited by its finished predecessor, while the
        // next point still has its default. Where two neighbours ask for too much, the earlier x
        // is kept and the later y is cut.
        if (curves)
            SetPathCurve(j, curve);
        m_path[size_t(j)].angles = angle * float(kToRad);
        m_path[size_t(j)].position = position;
    }
    return true;
}

// Writes all three triples for each point, in the form SetPath reads. An empty path gives an empty
// string, which SetPath refuses.
std::string cFixedViewCameraEntity::GetPathText() const {
    std::string text;
    for (size_t i = 0; i < m_path.size(); ++i) {
        if (i)
            text += '\n';
        AppendTriple(&text, m_path[i].curve);
        text += '!';
        AppendTriple(&text, m_path[i].angles * float(kToDeg));
        text += '|';
        AppendTriple(&text, m_path[i].position);
    }
    return text;
}

// Gives the point of the guide line nearest to the target and f, the share of the line left up to
// LineEnd: 1 at the start, 0 at the end. On a line from x = 0 to 100, a target at x = 25 gives q
// at 25 and f = 0.75.
void cFixedViewCameraEntity::ProjectOnLine(const V3D& target, V3D* q, float* f) const {
    const V3D d = LineEnd - LineStart;
    const float len2 = d.LengthSq();
    if (len2 <= 0.0f) {
        // Coinciding ends: the start of the line.
        *q = LineStart;
        *f = 1.0f;
        return;
    }
    // The clamp holds targets beyond either end at that end, which also keeps f within 0..1.
    const float s = Clamp01(V3DDot(target - LineStart, d) / len2);
    *q = LineStart + d * s;
    *f = (*q - LineEnd).Length() / std::sqrt(len2);
}

// Needs point i + 1 to exist and does not limit s.
V3D cFixedViewCameraEntity::Lerp(int i, float s) const {
    return m_path[size_t(i)].position * (1.0f - s) + m_path[size_t(i + 1)].position * s;
}

// Finds the path segment k and the place t within it, either from the clock or from the target's
// place along the guide line. With four points and f = 0.25, u is 0.875, g is 2.625, and the
// result is k = 2, t = 0.625. Fewer than two points give k = -1, which callers must test before
// indexing.
void cFixedViewCameraEntity::GetPathParameter(const V3D& target, V3D* point, float* t, int* k) {
    const int n = GetPathCount();
    if (n < 2) {
        *point = V3D();
        *t = -1.0f;
        *k = -1;
        return;
    }
    float u = 0.0f;
    // Both times have to be zero or more for the clock to drive the camera; the target is then
    // ignored here. Equal times would divide by zero, so h stays 0 and the path stands at its
    // start.
    if (TimeInit >= 0.0f && TimeEnd >= 0.0f) {
        float h = 0.0f;
        if (TimeEnd != TimeInit) {
            cTimer* timer = GetWorldTimer();
            const float now = timer ? timer->GetTime() : 0.0f;
            h = EaseInOutQuad(Clamp01((now - TimeInit) / (TimeEnd - TimeInit)));
        }
        *point = LineStart + (LineEnd - LineStart) * h;
        u = h;
    } else {
        float f = 1.0f;
        ProjectOnLine(target, point, &f);
        u = EaseInOutQuad(1.0f - f);
    }
    const float g = float(n - 1) * u;
    int seg = int(std::floor(g));
    // At the far end g equals n - 1, which is a point and not a segment. Stepping back gives the
    // last segment with t = 1, so k + 1 remains a valid index.
    if (seg >= n - 1)
        seg = n - 2;
    if (seg < 0)
        seg = 0;
    *k = seg;
    *t = g - float(seg);
}

V3D cFixedViewCameraEntity::PathPosition(int k, float t) const {
    const int n = GetPathCount();
    // Just after a join, the position is a mix of a point on the previous segment and one on this
    // one. With x = y = 0.4 and t = 0, it is half of the previous segment at 0.8 and half of this
    // one at 0.2; at t = 0.4 the weight w reaches 0 and the straight run begins. For t >= 0, t <
    // xk implies xk > 0, so the division holds.
    if (k > 0) {
        const float xk = m_path[size_t(k)].curve.x, yk = m_path[size_t(k)].curve.y;
        if (t < xk) {
            const float s = (xk + t) / 2.0f;
            const float u = 1.0f + (t - yk) / 2.0f;
            const float w = (xk - s) / xk;
            return Lerp(k - 1, u) * w + Lerp(k, s) * (1.0f - w);
        }
    }
    // The mirror image before the next join; the last segment has none. At t = 1 it yields the
    // same half-and-half point that the branch above gives for the next segment at t = 0, so the
    // camera passes the join without a jump.
    if (k < n - 2) {
        const float x1 = m_path[size_t(k + 1)].curve.x, y1 = m_path[size_t(k + 1)].curve.y;
        if (t > 1.0f - y1) {
            const float s = (t + 1.0f - y1) / 2.0f;
            const float u = (t - 1.0f + x1) / 2.0f;
            const float w = (s - 1.0f + y1) / y1;
            return Lerp(k + 1, u) * w + Lerp(k, s) * (1.0f - w);
        }
    }
    return Lerp(k, t);
}

void cFixedViewCameraEntity::GetCameraPosition(V3D* out, const V3D& target) {
    V3D q;
    float f = 1.0f;
    // f couples the two lines: a target at LineStart puts weight 1 on CameraStart, one at LineEnd
    // puts it on CameraEnd. The path modes get their own parameter from GetPathParameter instead.
    ProjectOnLine(target, &q, &f);
    V3D p;
    switch (m_mode) {
    case POINT:
        cEntity::GetPosition(&p);
        break;
    case LINE:
        p = CameraStart * f + CameraEnd * (1.0f - f);
        break;
    case PATH:
    // PATH stays on the rounded path. DISTPATH takes the straight segments and adds the target's
    // offset from its guide point, so the camera also follows sideways and vertical movement.
    case DISTPATH: {
        V3D g;
        float t = 0.0f;
        int k = -1;
        GetPathParameter(target, &g, &t, &k);
        if (k < 0)
            p = V3D();
        else if (m_mode == PATH)
            p = PathPosition(k, t);
        else
            p = Lerp(k, t) + (target - g);
        break;
    }
    case DIST:
        // The offsets between matching ends of the two lines are blended and added to the target,
        // so the camera keeps that distance wherever the target goes.
        p = target + (CameraStart - LineStart) * f + (CameraEnd - LineEnd) * (1.0f - f);
        break;
    case CYLINDER: {
        // The camera circles the guide point q at height m.y, with the horizontal distance from q
        // to m as radius, on the target's side of q turned by YAngleDisp. With q at the origin,
        // the target at x = 3, z = 4 and a radius of 10, r is 2 and the camera stands at x = 6, z
        // = 8.
        const V3D m = CameraStart * f + CameraEnd * (1.0f - f);
        float a = target.x - q.x, o = target.z - q.z;
        if (YAngleDisp != 0.0f) {
            const float c = std::cos(YAngleDisp), s = std::sin(YAngleDisp);
            const float a2 = a * c - o * s;
            o = a * s + o * c;
            a = a2;
        }
        const float len = std::sqrt(a * a + o * o);
        if (len <= 0.0f) {
            // A target on the guide line: the camera stays at M.
            p = m;
        } else {
            const float r = std::sqrt((m.x - q.x) * (m.x - q.x) + (m.z - q.z) * (m.z - q.z)) / len;
            p = V3D(q.x + a * r, m.y, q.z + o * r);
        }
        break;
    }
    default:
        break;
    }
    // The value acts as the largest distance: with 100, a camera 400 away is pulled in along its
    // line of sight to 100. Values up to 50 switch this off.
    if (CameraMinDist > 50.0f) {
        const V3D d = p - target;
        const float len = d.Length();
        if (len > CameraMinDist)
            p = target + d * (CameraMinDist / len);
    }
    *out = p;
}

void cFixedViewCameraEntity::GetDeltaView(V3D* out, const V3D& target) {
    cFixedCameraEntity::GetDeltaView(out, target);
    if (m_mode == PATH || m_mode == DISTPATH) {
        V3D g;
        float t = 0.0f;
        int k = -1;
        GetPathParameter(target, &g, &t, &k);
        // Without a segment there are no point angles, and the plain DeltaView stands.
        if (k < 0)
            return;
        const int n = GetPathCount();
        float w = 0.0f;
        // The z of the nearer inner point decides how much the turn is eased. Both curves give 0.5
        // at t = 0.5, so changing from one point's z to the other's there causes no jump. The
        // first and last points' z are not used.
        if (t < 0.5f && k > 0)
            w = Clamp01(m_path[size_t(k)].curve.z);
        else if (t > 0.5f && k <= n - 3)
            w = Clamp01(m_path[size_t(k + 1)].curve.z);
        // At t = 0.25, z = 0 gives e = 0.25 and z = 1 gives 0.125. The angles are blended as plain
        // numbers: from 350 to 10 degrees the camera turns through 180, while 350 to 370 takes the
        // short way.
        const float e = t * (1.0f - w) + w * EaseInOutQuad(t);
        *out = *out + m_path[size_t(k)].angles * (1.0f - e) + m_path[size_t(k + 1)].angles * e;
    } else if (m_mode == CYLINDER && bFixedDelta) {
        V3D q;
        float f = 1.0f;
        ProjectOnLine(target, &q, &f);
        // Under bFixedDelta, ComposeAngles adds no look yaw, so the yaw from the target towards
        // the guide line is added here. Height is left out, as it has no part in yaw.
        const V3D v = V3D(q.x - target.x, 0.0f, q.z - target.z).Normalized();
        out->y += std::atan2(v.x, v.z);
    }
}

// The first source that applies wins: player 0, then the test position on the guide line, then the
// named test entity if it is hittable, and last the world's view position.
void cFixedViewCameraEntity::GetTargetPoint(V3D* out) {
    cWorld* world = GetWorld();
    if (cEntity* player = world ? world->GetPlayer(0) : nullptr) {
        *out = DrawnPosition(player);
        return;
    }
    const CameraVars& v = CamV();
    if (v.TestFixedCameraPos >= 0.0f && v.TestFixedCameraPos <= 1.0f) {
        // Here 1 means LineStart and 0 means LineEnd. The inverse cancels the easing in
        // GetPathParameter, so unless the clock drives it, a value of 0.25 puts the camera at 0.75
        // of the path.
        const float b = EaseInOutQuadInverse(v.TestFixedCameraPos);
        *out = LineEnd * (1.0f - b) + LineStart * b;
        return;
    }
    cEntity* test =
        world && !v.TestFixedCameraChar.empty() ? world->FindEntity(v.TestFixedCameraChar.c_str()) : nullptr;
    if (test && test->IsHittable()) {
        *out = DrawnPosition(test);
        return;
    }
    *out = world ? world->GetViewPosition(0) : V3D();
}

// The target's place along the guide line from 0 to 1, without easing and regardless of TimeInit
// and TimeEnd. Modes without a path report 1, and a line of no length reports 0.
float cFixedViewCameraEntity::GetPathProgress() {
    if (m_mode != PATH && m_mode != DISTPATH)
        return 1.0f;
    V3D t, q;
    GetTargetPoint(&t);
    float f = 1.0f;
    ProjectOnLine(t, &q, &f);
    const float len = (LineEnd - LineStart).Length();
    return len > 0.0f ? (q - LineStart).Length() / len : 0.0f;
}

bool cFixedViewCameraEntity::IsInSphere(const V3D& centre, float radius) const {
    V3D p;
    // Tests the entity's own position, which can differ from the point GetCameraPosition computes
    // for the view. A distance equal to the radius counts as inside.
    cEntity::GetPosition(&p);
    return (p - centre).LengthSq() <= radius * radius;
}

bool cFixedViewCameraEntity::TestSphereOverlap(cEntity* prober, const V3D& centre, float radius, const V3D* second) {
    (void)prober;
    (void)second;
    return IsInSphere(centre, radius);
}

void cFixedViewCameraEntity::DrawViewPyramid(const V3D& target) {
    const float keep = CameraMinDist;
    // GetCameraPosition reads this field, so clearing it for the call draws the pyramid at the
    // position before the distance limit. It has to be restored afterwards, or the live view would
    // lose its limit.
    CameraMinDist = 0.0f;
    cFixedCameraEntity::DrawViewPyramid(target);
    CameraMinDist = keep;
}

void cFixedViewCameraEntity::DebugRender() {
    const int n = GetPathCount();
    V3D target;
    GetTargetPoint(&target);
    switch (m_mode) {
    case LINE:
    case DIST:
        DrawDebugLine(CameraStart, CameraEnd, 0xFF0000);
        DrawDebugLine(LineStart, LineEnd, 0x0000FF);
        DrawDebugLine(CameraStart, LineStart, 0x00FF00);
        DrawDebugLine(CameraEnd, LineEnd, 0xFFFF00);
        break;
    case PATH:
    case DISTPATH: {
        const V3D box(4.0f, 4.0f, 4.0f);
        for (int i = 0; i < n; ++i) {
            const CameraPathPoint& pt = m_path[size_t(i)];
            DrawDebugBox(pt.position - box, pt.position + box, 0xFFFFFF);
            // A single point would give 0 / 0, hence the test. The inverse easing finds where on
            // the guide line the target brings the camera to this point: for point 1 of 5, s is
            // 0.25 and the place is about 0.35 of the line.
            const float s = n > 1 ? float(i) / float(n - 1) : 0.0f;
            const V3D onLine = LineStart + (LineEnd - LineStart) * EaseInOutQuadInverse(s);
            const uint32_t green = 0x00FF00, yellow = 0xFFFF00;
            DrawDebugLine(pt.position, onLine, s < 0.5f ? green : yellow);
            if (i + 1 >= n)
                continue;
            const CameraPathPoint& next = m_path[size_t(i + 1)];
            const bool straight = pt.curve == V3D() && next.curve == V3D();
            // The straight connection is drawn where the camera really runs along it: DISTPATH
            // ignores the roundings, and PATH does so between points without any curve.
            if (m_mode == DISTPATH || straight)
                DrawDebugLine(pt.position, next.position, 0xFFFFFF);
            // The two small diagonals mark the limits of the roundings on this segment: up to x
            // after its first point, and from 1 - y before its second.
            if (pt.curve.x > 0.0f) {
                const V3D r = Lerp(i, pt.curve.x);
                DrawDebugLine(r - box, r + box, 0x00FFFF);
            }
            if (next.curve.y > 0.0f) {
                const V3D r = Lerp(i, 1.0f - next.curve.y);
                DrawDebugLine(r - box, r + box, 0xFF00FF);
            }
            if (m_mode == PATH) {
                V3D prev = PathPosition(i, 0.0f);
                for (int step = 1; step <= 20; ++step) {
                    const V3D cur = PathPosition(i, float(step) / 20.0f);
                    DrawDebugLine(prev, cur, step & 1 ? 0xFF0000 : 0x800000);
                    prev = cur;
                }
            }
        }
        DrawDebugLine(LineStart, LineEnd, 0x0000FF);
        break;
    }
    case CYLINDER: {
        V3D q;
        float f = 1.0f;
        ProjectOnLine(target, &q, &f);
        V3D p;
        GetCameraPosition(&p, target);
        const V3D r = p - q;
        V3D prev = p;
        for (int step = 1; step <= 20; ++step) {
            V3D turned;
            // Steps of 18 degrees, so 20 of them close the circle on which the camera can stand
            // for this guide point.
            RotateAroundY(&turned, r, float(step) * kPiF / 10.0f);
            const V3D cur = q + turned;
            DrawDebugLine(prev, cur, 0x00FFFF);
            prev = cur;
        }
        break;
    }
    default:
        break;
    }
    if (m_mode != DIST && m_mode != DISTPATH) {
        DrawViewPyramid(target);
        V3D q;
        float f = 1.0f;
        ProjectOnLine(target, &q, &f);
        const V3D half(5.0f, 5.0f, 5.0f);
        DrawDebugBox(q - half, q + half, 0xFFFFFF);
    }
    cEntity::DebugRender();
}

bool cFixedViewCameraEntity::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "nPath")) {
        if (set)
            return SetPathCount(*value);
        *value = GetPathCount();
        return true;
    }
    return cFixedCameraEntity::AccessInt(name, value, set);
}

bool cFixedViewCameraEntity::AccessFloat(const char* name, double* value, bool set) {
    const FloatRow rows[] = {{"TimeInit", &TimeInit, false},
                             {"TimeEnd", &TimeEnd, false},
                             {"CameraMinDist", &CameraMinDist, false},
                             {"YAngleDisp", &YAngleDisp, true}};
    bool done = false;
    if (AccessFloatRows(rows, sizeof(rows) / sizeof(rows[0]), GetName(), name, value, set, &done))
        return done;
    return cFixedCameraEntity::AccessFloat(name, value, set);
}

bool cFixedViewCameraEntity::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "CameraMode")) {
        if (set)
            return SetCameraMode(*value);
        *value = ModeName(m_mode);
        return true;
    }
    if (Is(name, "Path") || Is(name, "EF_Path")) {
        if (!set) {
            // The caller gets a pointer into this member, since a local string would be gone on
            // return. It stays valid until Path or EF_Path is read again.
            m_pathText = GetPathText();
            *value = m_pathText.c_str();
            return true;
        }
        // With the setting off, the write is accepted and dropped, so the ordinary path stays.
        // With it on, EF_Path replaces the same points that Path fills, and whichever is written
        // last counts.
        if (Is(name, "EF_Path") && !GvarOn("IsEyefinity"))
            return true;
        return SetPath(*value);
    }
    return cFixedCameraEntity::AccessString(name, value, set);
}

bool cFixedViewCameraEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    struct Row {
        const char* name;
        V3D* field;
    };
    const Row rows[] = {{"LineStart", &LineStart},
                        {"LineEnd", &LineEnd},
                        {"CameraStart", &CameraStart},
                        {"CameraEnd", &CameraEnd},
                        {"EF_Pos", &EF_Pos}};
    for (const Row& r : rows)
        if (Is(name, r.name))
            return EntityMembers::VectorField(GetName(), name, r.field, x, y, z, set);
    const char* const prefixes[] = {"Path", "PAng", "PCurve"};
    for (int kind = 0; kind < 3; ++kind) {
        const int i = IndexedMember(name, prefixes[kind]);
        if (i < 0)
            continue;
        // The name has the right form but no point behind it, so it fails here with a message and
        // isn't passed on to the base class. nPath or a path text has to come first.
        if (i >= GetPathCount()) {
            DebugPrintf("WARNING : '%s' %s: no such point (%d points)\n", GetName(), name, GetPathCount());
            return false;
        }
        CameraPathPoint& pt = m_path[size_t(i)];
        // Works on a copy, with angles in degrees, so a refused write leaves the point as it was.
        // Curves are stored through SetPathCurve, which may limit them against the neighbours'
        // present values; the result can therefore depend on the order of the writes.
        V3D v = kind == 0 ? pt.position : kind == 1 ? pt.angles * float(kToDeg) : pt.curve;
        if (!EntityMembers::VectorField(GetName(), name, &v, x, y, z, set))
            return false;
        if (!set)
            return true;
        if (kind == 0)
            pt.position = v;
        else if (kind == 1)
            pt.angles = v * float(kToRad);
        else
            SetPathCurve(i, v);
        return true;
    }
    return cFixedCameraEntity::AccessVector3(name, x, y, z, set);
}

// Factory rows ---------------------------------------------------------------------------

namespace {
cEntity* MakeFixedView(const char* name, float x, float y, float z) {
    // The new entity is handed to the caller, and nothing here keeps a pointer to it.
    return new cFixedViewCameraEntity(name, x, y, z);
}
} // namespace

// Has to run before the world is asked to create an entity of the FixCam type.
void RegisterFixedCameras() {
    cWorld::RegisterEntityClass(EntityType::FixCam, &MakeFixedView);
}
