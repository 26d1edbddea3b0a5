/*
 * Keeps strips of points with a colour and a life, reads and writes them as XML, and turns a strip
 * into a rigid shard with its own matrix. A point is a pool or heap record owned by its list, so
 * points enter through NewPoint and leave through ClearPoints. Named parameters share one lookup:
 * the virtual GetParamRows supplies the table and the virtual SetField or GetField moves the
 * bytes, so glass only extends those three. For glass, points are added first, then
 * SetUpFromPoints makes those of a large enough shard relative to its centre.
 */
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"

#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Random.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace PS {

namespace {

constexpr float kByteToUnit = 0.003921569f;

// Tries the pool first and falls back to the heap when the pool's blocks are too small or Alloc
// gives nothing. A pool at its ceiling gets no heap fallback, so the result can be null.
CParticlePointList_Point* TakePoint() {
    VMemPool& pool = ParticlePoolAt(PSPOOL_PointListPoint);
    void* block = pool.BlockBytes() >= sizeof(CParticlePointList_Point) ? pool.Alloc() : nullptr;
    const bool heap = block == nullptr;
    if (!block && !pool.AtCeiling())
        block = MEM_ALLOC(sizeof(CParticlePointList_Point), MEMORY_TYPE_PS_vMemAlloc);
    if (!block)
        return nullptr;
    CParticlePointList_Point* point = new (block) CParticlePointList_Point;
    // Set after construction, because the member's initialiser has just put it back to false.
    point->fromHeap = heap;
    return point;
}

// The record's own flag picks the allocator it returns to. No destructor is run, so a point must
// hold plain data only.
void GivePoint(CParticlePointList_Point* point) {
    if (!point)
        return;
    if (point->fromHeap)
        MemFree(point);
    else
        ParticlePoolAt(PSPOOL_PointListPoint).Free(point);
}

// A channel times 255, truncated; out-of-range values cannot overflow the int.
uint32_t ChannelWord(float c) {
    // For example 0.5 gives 127.5 and so 127. The negated test also catches NaN, which fails every
    // comparison and becomes 0; the upper limit is the largest float below 2^31, so the conversion
    // to int is always defined.
    float v = c * 255.0f;
    if (!(v > -2147483648.0f))
        v = 0.0f;
    if (v > 2147483520.0f)
        v = 2147483520.0f;
    return uint32_t(int32_t(v));
}

// Handler for one "Point" element; data is the particle that ReadXML put in the table. The point
// is built on the stack and copied in by AddPoint, and only its position comes from the XML.
int ReadPoint(XML::Element& element, void* data) {
    CParticlePointList* p = static_cast<CParticlePointList*>(data);
    CParticlePointList_Point point;
    const char* text = element.GetAttribute("Position", nullptr);
    if (text && *text)
        ParseV3D(&point.Position, text);
    p->AddPoint(point);
    static const XML::HandlerEntry none[1] = {};
    return element.ParseChildren(none, nullptr);
}

// Type names reported by GetParameterInfo. They tell a caller how many bytes the untyped value
// pointer of SetParameter and GetParameter has to cover.
const char kFloat[] = "float", kDword[] = "DWORD", kV3D[] = "V3D", kQuat[] = "FX4Float", kMatrix[] = "D3DXMATRIX",
           kBool[] = "bool", kInt[] = "int";

} // namespace

// The size functions go with the Construct functions below, which build in place: the caller
// supplies a suitably aligned block of at least this many bytes and keeps charge of its memory.
size_t PointListParticleBytes() {
    return sizeof(CParticlePointList);
}
size_t GlassParticleBytes() {
    return sizeof(CParticleGlass);
}
CParticle* ConstructPointListParticle(void* block) {
    return new (block) CParticlePointList;
}
CParticle* ConstructGlassParticle(void* block) {
    return new (block) CParticleGlass;
}

// Point list ---------------------------------------------------------------------

CParticlePointList::~CParticlePointList() {
    // The list holds untyped pointers, so the records have to be handed back here; glass relies on
    // this destructor too.
    ClearPoints();
}

CParticlePointList_Point* CParticlePointList::NewPoint() {
    CParticlePointList_Point* point = TakePoint();
    // A record that could not be linked has no owner, so it goes straight back instead of leaking.
    if (point && !Points.Append(point)) {
        GivePoint(point);
        return nullptr;
    }
    return point;
}

CParticlePointList_Point* CParticlePointList::AddPoint(const CParticlePointList_Point& source) {
    CParticlePointList_Point* point = NewPoint();
    if (point) {
        // Copied field by field on purpose: assigning the whole record would also copy the
        // source's fromHeap, and GivePoint would later return the block to the wrong allocator.
        point->Position = source.Position;
        point->u = source.u;
        point->v = source.v;
    }
    return point;
}

// Records go first, while the nodes that lead to them still exist; Clear then empties the list.
// GivePoint touches only the record, so stepping to the next node stays valid.
void CParticlePointList::ClearPoints() {
    for (PtrList::Node* n = Points.First(); n; n = n->next)
        GivePoint(static_cast<CParticlePointList_Point*>(n->value));
    Points.Clear();
}

// Alpha is taken from w and lands in the top byte: (1, 0.5, 0, 1) packs to 0xFFFF7F00. Channels
// are expected within 0 to 1, since the words are combined without a mask.
uint32_t CParticlePointList::PackColor(const V4D& c) {
    return (ChannelWord(c.w) << 24) | (ChannelWord(c.x) << 16) | (ChannelWord(c.y) << 8) | ChannelWord(c.z);
}

V4D CParticlePointList::UnpackColor(uint32_t argb) {
    return V4D(float((argb >> 16) & 0xFF) * kByteToUnit, float((argb >> 8) & 0xFF) * kByteToUnit,
               float(argb & 0xFF) * kByteToUnit, float((argb >> 24) & 0xFF) * kByteToUnit);
}

const CParticle::ParamRow* CParticlePointList::GetParamRows(int* count) const {
    static const ParamRow rows[] = {
        {"Life", kFloat, F_Life},
        {"LifeTime", kFloat, F_LifeTime},
        {"DWORDColor", kDword, F_DWORDColor},
    };
    *count = 3;
    return rows;
}

// Goes through the virtual table, so a glass shard answers 12 here and a plain point list 3.
int CParticlePointList::GetParameterCount() const {
    int n = 0;
    GetParamRows(&n);
    return n;
}

// An index out of range leaves both buffers untouched. Either buffer may be null; one that is
// given needs room for kParameterNameSize characters, and longer text is cut and still terminated.
void CParticlePointList::GetParameterInfo(int index, char* name, char* typeName) const {
    int n = 0;
    const ParamRow* rows = GetParamRows(&n);
    if (index < 0 || index >= n)
        return;
    if (name)
        std::snprintf(name, kParameterNameSize, "%s", rows[index].name);
    if (typeName)
        std::snprintf(typeName, kParameterNameSize, "%s", rows[index].type);
}

// An unknown name or a null value is ignored without a report. The bytes are copied as they are,
// so value must point to the type listed in the row.
void CParticlePointList::SetParameter(const char* name, const void* value) {
    int n = 0;
    const ParamRow* rows = GetParamRows(&n);
    const ParamRow* row = FindRow(rows, n, name);
    if (row && value)
        SetField(row->field, value);
}

void CParticlePointList::GetParameter(const char* name, void* value) const {
    int n = 0;
    const ParamRow* rows = GetParamRows(&n);
    const ParamRow* row = FindRow(rows, n, name);
    if (row && value)
        GetField(row->field, value);
}

// Returns false for a field it does not know, which is how the glass override learns that it has
// to handle the field itself. Copying with memcpy puts no alignment demand on the caller's buffer.
bool CParticlePointList::SetField(int field, const void* value) {
    switch (field) {
    case F_Life:
        std::memcpy(&Life, value, sizeof(float));
        return true;
    case F_LifeTime:
        std::memcpy(&LifeTime, value, sizeof(float));
        return true;
    case F_DWORDColor: {
        uint32_t word;
        std::memcpy(&word, value, sizeof(word));
        SetColor(UnpackColor(word));
        return true;
    }
    default:
        return false;
    }
}

bool CParticlePointList::GetField(int field, void* value) const {
    switch (field) {
    case F_Life:
        std::memcpy(value, &Life, sizeof(float));
        return true;
    case F_LifeTime:
        std::memcpy(value, &LifeTime, sizeof(float));
        return true;
    case F_DWORDColor: {
        const uint32_t word = PackColor(Color);
        std::memcpy(value, &word, sizeof(word));
        return true;
    }
    default:
        return false;
    }
}

// Accepts both kinds because glass derives from this class, which keeps the cast below valid.
// Points are appended to those already here, so clear first if an exact copy is wanted. Glass
// overrides this with an empty body.
void CParticlePointList::CopyFrom(const CParticle& source) {
    if (source.GetType() != PARTICLE_POINTLIST && source.GetType() != PARTICLE_GLASS)
        return;
    const CParticlePointList& s = static_cast<const CParticlePointList&>(source);
    for (PtrList::Node* n = s.Points.First(); n; n = n->next)
        AddPoint(*static_cast<const CParticlePointList_Point*>(n->value));
    Life = s.Life;
    LifeTime = s.LifeTime;
    SetColor(s.GetColor());
    SetStarted(s.IsStarted());
}

void CParticlePointList::WriteAttributes(XML::Writer& w) const {
    char text[XML_VALUE_TEXT_SIZE];
    FormatV4D(Color, text);
    w.WriteAttribute("Color", text);
}

// A seed is read into the emitter's own seed, so it goes out without a kind; a
// live strip is made from its "Type" when read, so it keeps it. The life
// values go out with both (a trail's life span is its seed's "LifeTime"), and
// a strip's points with it, so a stored particle reads back whole.
void CParticlePointList::WriteXML(const char* name, XML::Writer& w) const {
    w.BeginElement(name);
    if (!name || std::strcmp(name, "ParticleSeed") != 0)
        w.WriteAttribute("Type", GetTypeName());
    w.WriteAttributeFloat("Life", Life);
    w.WriteAttributeFloat("LifeTime", LifeTime);
    // Named with its class because glass inherits WriteXML but overrides WriteAttributes with an
    // empty body; a virtual call would lose the colour of a shard.
    CParticlePointList::WriteAttributes(w);
    if (!Points.First()) {
        w.CloseStartTag(1);
        w.EndElement(0);
        return;
    }
    w.CloseStartTag(0);
    // Only the position is stored, so u and v come back as 0 when the point is read.
    for (PtrList::Node* n = Points.First(); n; n = n->next) {
        const V3D& at = static_cast<const CParticlePointList_Point*>(n->value)->Position;
        w.BeginElement("Point");
        w.WriteAttributeV3D("Position", at.x, at.y, at.z);
        w.CloseStartTag(1);
        w.EndElement(0);
    }
    w.EndElement(0);
}

// A missing "Life" or "LifeTime" reads as 0 and replaces the value held before.
void CParticlePointList::ReadAttributes(XML::Element& e) {
    Life = e.GetAttributeFloat("Life", nullptr, 0.0f);
    LifeTime = e.GetAttributeFloat("LifeTime", nullptr, 0.0f);
    ParseV4D(&Color, e.GetAttribute("Color", nullptr));
}

void CParticlePointList::ReadXML(XML::Element& e) {
    CParticlePointList::ReadAttributes(e);
    // One handler plus a zeroed entry that ends the table, as ParseChildren is given no count.
    // Points read are added to those already in the list.
    XML::HandlerEntry table[2] = {};
    table[0].Set("Point", ReadPoint, this);
    e.ParseChildren(table, this);
}

// Glass ----------------------------------------------------------------------------

CParticleGlass::CParticleGlass() {
    // Starts the shard somewhere within its first step: a Rand() of 0 gives the full 0.05 and
    // 32767 gives 0, so shards made together do not all begin at the same step time.
    StepTime = StepLength * (1.0f - float(Rand()) / 32767.0f);
}

// Calls the base reader by name, since this class's own ReadAttributes is empty. No handler is
// registered, so child elements add no points.
void CParticleGlass::ReadXML(XML::Element& e) {
    CParticlePointList::ReadAttributes(e);
    static const XML::HandlerEntry none[1] = {};
    e.ParseChildren(none, nullptr);
}

V3D CParticleGlass::LocalToWorld(const V3D& point) const {
    V3D out;
    TransformCoordProjective(&out, point, Matrix);
    return out;
}

// Inverts Matrix on each call. A matrix that cannot be inverted gives the point back unchanged.
V3D CParticleGlass::WorldToLocal(const V3D& point) const {
    M4D inverse;
    if (MatrixInverseAffine(&inverse, Matrix) < 0)
        return point;
    V3D out;
    TransformCoordProjective(&out, point, inverse);
    return out;
}

// Has to run after Position or RotationQuaternionIPS changes, or the two conversions above keep
// using the old placement. The rotation matrix has no translation of its own, so the additions
// leave exactly Position there.
void CParticleGlass::UpdateMatrix() {
    QuaternionToMatrix(&Matrix, RotationQuaternionIPS);
    Matrix.m[12] += Position.x;
    Matrix.m[13] += Position.y;
    Matrix.m[14] += Position.z;
}

void CParticleGlass::SetUpFromPoints() {
    // Start inside out at the float limits, so the first point replaces both corners.
    V3D lo(3.4028235e38f, 3.4028235e38f, 3.4028235e38f), hi(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    float outline = 0;
    const CParticlePointList_Point* previous = nullptr;
    for (PtrList::Node* n = Points.First(); n; n = n->next) {
        const CParticlePointList_Point* p = static_cast<const CParticlePointList_Point*>(n->value);
        const V3D& a = p->Position;
        lo = V3D(std::fmin(lo.x, a.x), std::fmin(lo.y, a.y), std::fmin(lo.z, a.z));
        hi = V3D(std::fmax(hi.x, a.x), std::fmax(hi.y, a.y), std::fmax(hi.z, a.z));
        if (previous) {
            const V3D d(a.x - previous->Position.x, a.y - previous->Position.y, a.z - previous->Position.z);
            // Sums the open strip; the gap from last point back to first is not counted. A square
            // of side 1.5 measures 4.5 and is rejected, one of side 2 measures 6 and is kept.
            outline += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        previous = p;
    }
    if (Points.Count() < 2 || outline < 5.0f) {
        // A Life of 1000 against a LifeTime of 999.999 marks the shard as expired. Its points,
        // position and matrix stay as they were.
        Life = kEndlessLife;
        LifeTime = 999.999f;
        return;
    }
    // The middle of the bounding box, not the average of the points, so crowded points on one side
    // do not shift it.
    const V3D centre(lo.x + (hi.x - lo.x) * 0.5f, lo.y + (hi.y - lo.y) * 0.5f, lo.z + (hi.z - lo.z) * 0.5f);
    // Previous and current state start out equal, so the shard has no movement between them before
    // its first step.
    PreviousPosition = CurrentPosition = Position = centre;
    RotationAngles = V3D(0, 0, 0);
    EulerToQuaternion(&CurrentRotation, 0, 0, 0);
    PreviousRotation = CurrentRotation;
    for (PtrList::Node* n = Points.First(); n; n = n->next) {
        V3D& p = static_cast<CParticlePointList_Point*>(n->value)->Position;
        const V3D d(p.x - centre.x, p.y - centre.y, p.z - centre.z);
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0) {
            // Shortens the offset by 0.1 whatever its length: (3, 4, 0) has length 5, k is 0.02,
            // and the result (2.94, 3.92, 0) has length 4.9. A point on the centre has no
            // direction and would divide by zero, hence the other branch.
            const float k = 0.1f / length;
            p = V3D(d.x - d.x * k, d.y - d.y * k, d.z - d.z * k);
        } else {
            p = V3D(0, 0, 0);
        }
    }
    // The points are now local, so the matrix has to carry the centre. For the same reason this
    // method suits one run per set of points: a second would take local points for world ones.
    UpdateMatrix();
}

// Replaces the base table instead of extending it, so the three shared rows are repeated here.
const CParticle::ParamRow* CParticleGlass::GetParamRows(int* count) const {
    static const ParamRow rows[] = {
        {"Life", kFloat, F_Life},
        {"LifeTime", kFloat, F_LifeTime},
        {"DWORDColor", kDword, F_DWORDColor},
        {"Position", kV3D, F_Position},
        {"Velocity", kV3D, F_Velocity},
        {"Acceleration", kV3D, F_Acceleration},
        {"AngularVelocity", kV3D, F_AngularVelocity},
        {"RotationQuaternionIPS", kQuat, F_RotationQuaternionIPS},
        {"Matrix", kMatrix, F_Matrix},
        {"Physics", kBool, F_Physics},
        {"Level", kInt, F_Level},
        {"Fade", kFloat, F_Fade},
    };
    *count = 12;
    return rows;
}

// Writes the field alone: a new position or rotation does not reach Matrix until UpdateMatrix
// runs, and that call overwrites a matrix set here.
bool CParticleGlass::SetField(int field, const void* value) {
    if (CParticlePointList::SetField(field, value))
        return true;
    switch (field) {
    case F_Position: std::memcpy(&Position, value, sizeof(V3D)); return true;
    case F_Velocity: std::memcpy(&Velocity, value, sizeof(V3D)); return true;
    case F_Acceleration: std::memcpy(&Acceleration, value, sizeof(V3D)); return true;
    case F_AngularVelocity: std::memcpy(&AngularVelocity, value, sizeof(V3D)); return true;
    case F_RotationQuaternionIPS: std::memcpy(&RotationQuaternionIPS, value, sizeof(V4D)); return true;
    case F_Matrix: std::memcpy(Matrix.m, value, sizeof(Matrix.m)); return true;
    case F_Physics: {
        // Read as a byte and compared with 0, so any non-zero value becomes a proper true.
        uint8_t b;
        std::memcpy(&b, value, 1);
        Physics = b != 0;
        return true;
    }
    case F_Level: std::memcpy(&Level, value, sizeof(Level)); return true;
    case F_Fade: std::memcpy(&Fade, value, sizeof(Fade)); return true;
    default: return false;
    }
}

bool CParticleGlass::GetField(int field, void* value) const {
    if (CParticlePointList::GetField(field, value))
        return true;
    switch (field) {
    case F_Position: std::memcpy(value, &Position, sizeof(V3D)); return true;
    case F_Velocity: std::memcpy(value, &Velocity, sizeof(V3D)); return true;
    case F_Acceleration: std::memcpy(value, &Acceleration, sizeof(V3D)); return true;
    case F_AngularVelocity: std::memcpy(value, &AngularVelocity, sizeof(V3D)); return true;
    case F_RotationQuaternionIPS: std::memcpy(value, &RotationQuaternionIPS, sizeof(V4D)); return true;
    case F_Matrix: std::memcpy(value, Matrix.m, sizeof(Matrix.m)); return true;
    case F_Physics: {
        // Exactly one byte is written, 0 or 1; a caller with a wider variable has to clear the
        // rest itself.
        const uint8_t b = Physics ? 1 : 0;
        std::memcpy(value, &b, 1);
        return true;
    }
    case F_Level: std::memcpy(value, &Level, sizeof(Level)); return true;
    case F_Fade: std::memcpy(value, &Fade, sizeof(Fade)); return true;
    default: return false;
    }
}

} // namespace PS
