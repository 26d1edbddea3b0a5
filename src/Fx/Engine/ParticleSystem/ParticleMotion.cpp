/*
 * Drives the generic side of motions and randomizers from small tables: a kind lists its editable
 * fields through Values, and the bases rebuild that table on the stack for each call that counts,
 * describes, reads, sets or clones them by name. The parse functions turn a type name into a
 * number and the factories turn the number into a new object, which the caller owns. Clone runs
 * through the same factories, so a kind without a case there can't be cloned. The ray-cast hook at
 * the end is one shared setting, to be installed before motions can hit anything.
 */
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRandomizeKinds.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace PS {

namespace {

// Bytes to copy for a value of this type. "float", "int" and any unrecognised name share the 4 at
// the end; a "bool" would get 4 here too, so the setter and getter deal with it before they ask
// for a size.
size_t ValueSize(const char* type) {
    if (std::strcmp(type, "V2D") == 0)
        return 2 * sizeof(float);
    if (std::strcmp(type, "V3D") == 0)
        return 3 * sizeof(float);
    if (std::strcmp(type, "FXColor") == 0)
        return 4 * sizeof(float);
    return 4;
}

// Case matters here, and the first of two rows with the same name wins. A null name skips the loop
// and gives -1.
int FindValue(const ParticleValueRef* rows, int count, const char* name) {
    for (int i = 0; name && i < count; ++i)
        if (std::strcmp(rows[i].name, name) == 0)
            return i;
    return -1;
}

// Leaves the start tag open so the caller can still add attributes; the caller then has to close
// the tag and end the element itself.
void WriteTyped(const char* name, const char* typeName, XML::Writer& writer) {
    writer.BeginElement(name);
    writer.WriteAttribute("Type", typeName);
}

// The table holds one blank entry, so no child name is matched to a handler.
void SkipChildren(XML::Element& element) {
    static const XML::HandlerEntry none[1] = {};
    element.ParseChildren(none, nullptr);
}

// The names in number order; the empty rows have no class.
const char* const kMotionNames[] = {
    "",
    "",
    "PARTICLE_MOTION_VECTOR",
    "PARTICLE_MOTION_COLLISION",
    "PARTICLE_MOTION_CHAOS",
    "PARTICLE_MOTION_LEAF",
    "PARTICLE_MOTION_WIND",
    "PARTICLE_MOTION_ROTATIONDAMP",
    "PARTICLE_MOTION_SIZEDAMP",
    "PARTICLE_MOTION_SPEEDDAMP",
    "PARTICLE_MOTION_STICKYBEFORE",
    "PARTICLE_MOTION_VERTEXBEFORE",
    "PARTICLE_MOTION_HELIX",
    "PARTICLE_MOTION_ATTRACTOR",
    "",
    "PARTICLE_MOTION_VERTEXAFTER",
    "PARTICLE_MOTION_STICKYAFTER",
    "PARTICLE_MOTION_BEZIER",
    "PARTICLE_MOTION_BSPLINE",
    "PARTICLE_MOTION_TRAIL",
    "PARTICLE_MOTION_PHYSICS",
    "PARTICLE_MOTION_SPEEDSCALE",
};

// The position in the table is the number handed to CreateParticleRandomize, so a new name belongs
// at the index equal to its constant. Inserting a row in the middle would shift the kinds after
// it.
const char* const kRandomizeNames[] = {
    "",
    "PARTICLE_RANDOMIZE_SIZE",
    "PARTICLE_RANDOMIZE_SIZESPEED",
    "PARTICLE_RANDOMIZE_ROTATION",
    "PARTICLE_RANDOMIZE_ROTATIONSPEED",
    "PARTICLE_RANDOMIZE_LIFE",
    "PARTICLE_RANDOMIZE_LIFETIME",
    "PARTICLE_RANDOMIZE_SCALEX",
    "PARTICLE_RANDOMIZE_SCALEY",
    "PARTICLE_RANDOMIZE_COLOR",
    "PARTICLE_RANDOMIZE_SPRITEINDEX",
    "PARTICLE_RANDOMIZE_SPRITEINDEXMIN",
    "PARTICLE_RANDOMIZE_SPRITEINDEXMAX",
    "PARTICLE_RANDOMIZE_MODELVERTEX",
    "PARTICLE_RANDOMIZE_MODELEXTRUDER",
    "PARTICLE_RANDOMIZE_PHYSICS",
    "PARTICLE_RANDOMIZE_PHYSX",
    "PARTICLE_RANDOMIZE_LIGHTING",
    "PARTICLE_RANDOMIZE_FLOOR",
    "PARTICLE_RANDOMIZE_PERLINNOISE",
};

// Gives the index of the matching row, so "particle_motion_helix" yields 12 from the motion table.
// The search starts at 1 because 0 means no match, which is also the answer for a null or empty
// name.
int ParseName(const char* const* names, int count, const char* name) {
    if (!name || !*name)
        return 0;
    for (int i = 1; i < count; ++i)
        if (*names[i] && strcasecmp(names[i], name) == 0)
            return i;
    return 0;
}

} // namespace

// Editable values ----------------------------------------------------------------

void ParticleValueInfo(const ParticleValueRef* rows, int count, int index, char* name, char* typeName) {
    // An index out of range leaves both buffers untouched, so the caller can't count on finding an
    // empty string in them.
    if (index < 0 || index >= count)
        return;
    // Either buffer may be null when the caller wants only the other. A name too long for the
    // buffer is cut short but still terminated.
    if (name)
        std::snprintf(name, PSI::IParticle::kParameterNameSize, "%s", rows[index].name);
    if (typeName)
        std::snprintf(typeName, PSI::IParticle::kParameterNameSize, "%s", rows[index].type);
}

// The pointer carries no size: value must reach as many bytes as the row's type takes, for example
// 12 for a "V3D".
void ParticleValueSet(const ParticleValueRef* rows, int count, const char* name, const void* value) {
    const int i = FindValue(rows, count, name);
    if (i < 0 || !value)
        return;
    // Any nonzero byte becomes true. The general copy below would write 4 bytes into a bool field
    // and spill over whatever follows it.
    if (std::strcmp(rows[i].type, "bool") == 0) {
        *static_cast<bool*>(rows[i].field) = *static_cast<const uint8_t*>(value) != 0;
        return;
    }
    std::memcpy(rows[i].field, value, ValueSize(rows[i].type));
}

// An unknown name leaves the caller's memory as it was, so a default put there beforehand
// survives.
void ParticleValueGet(const ParticleValueRef* rows, int count, const char* name, void* value) {
    const int i = FindValue(rows, count, name);
    if (i < 0 || !value)
        return;
    if (std::strcmp(rows[i].type, "bool") == 0) {
        *static_cast<uint8_t*>(value) = *static_cast<const bool*>(rows[i].field) ? 1 : 0;
        return;
    }
    std::memcpy(value, rows[i].field, ValueSize(rows[i].type));
}

void ParticleValueCopy(const ParticleValueRef* from, int fromCount, const ParticleValueRef* to, int toCount) {
    for (int i = 0; i < fromCount; ++i) {
        // Sixteen bytes fit the largest type, the four floats of an "FXColor". A larger value type
        // would need a larger buffer as well as a new size in ValueSize.
        alignas(float) uint8_t buffer[16] = {};
        ParticleValueGet(from, fromCount, from[i].name, buffer);
        // A name that to doesn't list is skipped. The bytes are written by the type of the row in
        // to, so rows that share a name must share a type as well.
        ParticleValueSet(to, toCount, from[i].name, buffer);
    }
}

// Motion base --------------------------------------------------------------------

int CParticleMotion::GetParameterCount() const {
    // Values isn't told the size of the array, so a kind may fill at most kMaxValues rows, 8 for
    // motions. One that needs more has to raise the constant first.
    ParticleValueRef rows[kMaxValues];
    return Values(rows);
}

void CParticleMotion::GetParameterInfo(int index, char* name, char* typeName) const {
    ParticleValueRef rows[kMaxValues];
    ParticleValueInfo(rows, Values(rows), index, name, typeName);
}

void CParticleMotion::SetParameter(const char* name, const void* value) {
    // The rows point into this object, so setting through the table changes the field directly. No
    // kind is told of the change.
    ParticleValueRef rows[kMaxValues];
    ParticleValueSet(rows, Values(rows), name, value);
}

void CParticleMotion::GetParameter(const char* name, void* value) const {
    ParticleValueRef rows[kMaxValues];
    ParticleValueGet(rows, Values(rows), name, value);
}

void CParticleMotion::WriteXML(const char* name, XML::Writer& writer) {
    // The order is fixed: attributes can only be added between the opening of the element and
    // CloseStartTag.
    WriteTyped(name, GetTypeName(), writer);
    WriteAttributes(writer);
    writer.CloseStartTag(0);
    writer.EndElement(0);
}

// A kind that keeps data in child elements has to override this method, as the Bezier motion does,
// because the children are passed over here.
void CParticleMotion::ReadXML(XML::Element& element) {
    ReadAttributes(element);
    SkipChildren(element);
}

// The caller owns the copy. A field is carried over only if Values lists it, so a new setting that
// clones should keep needs a row there.
CParticleMotion* CParticleMotion::Clone() const {
    CParticleMotion* made = CreateParticleMotion(GetType());
    if (!made)
        return nullptr;
    ParticleValueRef from[kMaxValues], to[kMaxValues];
    // Both tables come from the same class, so the names match row for row and the copy finds a
    // target for each one.
    ParticleValueCopy(from, Values(from), to, made->Values(to));
    return made;
}

// Randomizer base ----------------------------------------------------------------

int CParticleRandomize::GetParameterCount() const {
    // The same rule as for motions, but with room for only 4 rows.
    ParticleValueRef rows[kMaxValues];
    return Values(rows);
}

void CParticleRandomize::GetParameterInfo(int index, char* name, char* typeName) const {
    ParticleValueRef rows[kMaxValues];
    ParticleValueInfo(rows, Values(rows), index, name, typeName);
}

void CParticleRandomize::SetParameter(const char* name, const void* value) {
    ParticleValueRef rows[kMaxValues];
    ParticleValueSet(rows, Values(rows), name, value);
}

void CParticleRandomize::GetParameter(const char* name, void* value) const {
    ParticleValueRef rows[kMaxValues];
    ParticleValueGet(rows, Values(rows), name, value);
}

void CParticleRandomize::WriteXML(const char* name, XML::Writer& writer) {
    WriteTyped(name, GetTypeName(), writer);
    WriteAttributes(writer);
    writer.CloseStartTag(0);
    writer.EndElement(0);
}

// Attributes are taken before the children are parsed past, as in the motion base.
void CParticleRandomize::ReadXML(XML::Element& element) {
    ReadAttributes(element);
    SkipChildren(element);
}

// Works like the motion's Clone: null when the factory doesn't know the type, otherwise a new
// object for the caller to delete.
CParticleRandomize* CParticleRandomize::Clone() const {
    CParticleRandomize* made = CreateParticleRandomize(GetType());
    if (!made)
        return nullptr;
    ParticleValueRef from[kMaxValues], to[kMaxValues];
    ParticleValueCopy(from, Values(from), to, made->Values(to));
    return made;
}

// Factories ----------------------------------------------------------------------

int ParseParticleMotionType(const char* name) {
    return ParseName(kMotionNames, int(sizeof(kMotionNames) / sizeof(kMotionNames[0])), name);
}

int ParseParticleRandomizeType(const char* name) {
    return ParseName(kRandomizeNames, int(sizeof(kRandomizeNames) / sizeof(kRandomizeNames[0])), name);
}

// The result belongs to the caller, who can hand it to DeleteParticleMotion. A new kind needs a
// case here as well as its row in kMotionNames, or its name would parse to a number that creates
// nothing.
CParticleMotion* CreateParticleMotion(int type) {
    switch (type) {
    case PARTICLE_MOTION_VECTOR:
        return new CParticleMotionVector;
    case PARTICLE_MOTION_COLLISION:
        return new CParticleMotionCollision;
    case PARTICLE_MOTION_CHAOS:
        return new CParticleMotionChaos;
    case PARTICLE_MOTION_LEAF:
        return new CParticleMotionLeaf;
    case PARTICLE_MOTION_WIND:
        return new CParticleMotionWind;
    case PARTICLE_MOTION_ROTATIONDAMP:
        return new CParticleMotionRotationDamp;
    case PARTICLE_MOTION_SIZEDAMP:
        return new CParticleMotionSizeDamp;
    case PARTICLE_MOTION_SPEEDDAMP:
        return new CParticleMotionSpeedDamp;
    case PARTICLE_MOTION_STICKYBEFORE:
        return new CParticleMotionStickyBefore;
    case PARTICLE_MOTION_VERTEXBEFORE:
        return new CParticleMotionVertexBefore;
    case PARTICLE_MOTION_HELIX:
        return new CParticleMotionHelix;
    case PARTICLE_MOTION_ATTRACTOR:
        return new CParticleMotionAttractor;
    case PARTICLE_MOTION_VERTEXAFTER:
        return new CParticleMotionVertexAfter;
    case PARTICLE_MOTION_STICKYAFTER:
        return new CParticleMotionStickyAfter;
    case PARTICLE_MOTION_BEZIER:
        return new CParticleMotionBezier;
    case PARTICLE_MOTION_BSPLINE:
        return new CParticleMotionBSpline;
    case PARTICLE_MOTION_TRAIL:
        return new CParticleMotionTrail;
    case PARTICLE_MOTION_PHYSICS:
        return new CParticleMotionPhysics;
    case PARTICLE_MOTION_SPEEDSCALE:
        return new CParticleMotionSpeedScale;
    default:
        // Reached by 0, the answer of a failed parse, so callers can chain the two calls and test
        // just this result.
        return nullptr;
    }
}

CParticleRandomize* CreateParticleRandomize(int type) {
    switch (type) {
    case PARTICLE_RANDOMIZE_SIZE:
        return new CParticleRandomizeSize;
    case PARTICLE_RANDOMIZE_SIZESPEED:
        return new CParticleRandomizeSizeSpeed;
    case PARTICLE_RANDOMIZE_ROTATION:
        return new CParticleRandomizeRotation;
    case PARTICLE_RANDOMIZE_ROTATIONSPEED:
        return new CParticleRandomizeRotationSpeed;
    case PARTICLE_RANDOMIZE_LIFE:
        return new CParticleRandomizeLife;
    case PARTICLE_RANDOMIZE_LIFETIME:
        return new CParticleRandomizeLifeTime;
    case PARTICLE_RANDOMIZE_SCALEX:
        return new CParticleRandomizeScaleX;
    case PARTICLE_RANDOMIZE_SCALEY:
        return new CParticleRandomizeScaleY;
    case PARTICLE_RANDOMIZE_COLOR:
        return new CParticleRandomizeColor;
    case PARTICLE_RANDOMIZE_SPRITEINDEX:
        return new CParticleRandomizeSpriteIndex;
    case PARTICLE_RANDOMIZE_SPRITEINDEXMIN:
        return new CParticleRandomizeSpriteIndexMin;
    case PARTICLE_RANDOMIZE_SPRITEINDEXMAX:
        return new CParticleRandomizeSpriteIndexMax;
    case PARTICLE_RANDOMIZE_MODELVERTEX:
        return new CParticleRandomizeModelVertex;
    case PARTICLE_RANDOMIZE_MODELEXTRUDER:
        return new CParticleRandomizeModelExtruder;
    case PARTICLE_RANDOMIZE_PHYSICS:
        return new CParticleRandomizePhysics;
    case PARTICLE_RANDOMIZE_PHYSX:
        return new CParticleRandomizePhysX;
    case PARTICLE_RANDOMIZE_LIGHTING:
        return new CParticleRandomizeLighting;
    case PARTICLE_RANDOMIZE_FLOOR:
        return new CParticleRandomizeFloor;
    case PARTICLE_RANDOMIZE_PERLINNOISE:
        return new CParticleRandomizePerlinNoise;
    default:
        return nullptr;
    }
}

// Null is allowed, and the virtual destructor lets the base pointer delete the full kind.
void DeleteParticleMotion(CParticleMotion* motion) {
    delete motion;
}

void DeleteParticleRandomize(CParticleRandomize* randomizer) {
    delete randomizer;
}

// The world ----------------------------------------------------------------------

ParticleWorldHooks& GetParticleWorldHooks() {
    // Built on the first call, so other static initialisers may use it. Callers get a reference
    // and install a ray cast by assigning to it.
    static ParticleWorldHooks hooks;
    return hooks;
}

bool RaycastWorldClosest(uint32_t groups, const V3D& from, const V3D& to, V3D* point, V3D* normal) {
    const ParticleWorldHooks& hooks = GetParticleWorldHooks();
    if (!hooks.raycast)
        return false;
    // A segment this short has no usable direction, so the hook isn't asked. Ends 0.00005 apart on
    // each axis count as no hit, while 0.0002 on a single axis is enough to cast.
    constexpr float kSame = 0.0001f;
    if (std::fabs(from.x - to.x) < kSame && std::fabs(from.y - to.y) < kSame && std::fabs(from.z - to.z) < kSame)
        return false;
    // Locals mean the hook gets real pointers even when the caller passes null, and the caller's
    // outputs stay unchanged on a miss.
    V3D p, n;
    if (!hooks.raycast(groups, from, to, &p, &n))
        return false;
    if (point)
        *point = p;
    if (normal)
        *normal = n;
    return true;
}

} // namespace PS
