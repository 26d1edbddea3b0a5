// Cameras: axes, view and projection matrices, node following and "CAM".
#include "Engine3d/Engine/Camara.h"

#include "Engine3d/Engine/Nodo3D.h"
#include "FileSys/FilePak/ChunkStream.h"

#include <cmath>
#include <cstring>

namespace {
// Floats are stored as their 32 raw bits. memcpy moves the bits unchanged, where a conversion
// would change the value and a pointer cast would break the aliasing rules.
float ReadFloat(cChunkStream* s) {
    int32_t v = s->ReadInt();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
} // namespace

// Nodes are taken through SetCountedNode because the destructor gives them up the same way; a
// plain pointer copy would be released without having been counted. eye, forward and up are not
// copied, as UpdateAxes derives them.
CCamara::CCamara(const CCamara& o) : IObjeto3D(OBJ3D_CAMARA) {
    SetCountedNode(&node, o.node);
    SetCountedNode(&secondNode, o.secondNode);
    angles = o.angles;
    position = o.position;
    target = o.target;
    nearPlane = o.nearPlane;
    farPlane = o.farPlane;
    secondNear = o.secondNear;
    secondFar = o.secondFar;
    fov = o.fov;
    aspect = o.aspect;
    secondAspect = o.secondAspect;
    zoomX = o.zoomX;
    zoomY = o.zoomY;
    mode = o.mode;
}

CCamara::~CCamara() {
    SetCountedNode(&node, nullptr);
    SetCountedNode(&secondNode, nullptr);
}

void CCamara::SetNode(CNodo3D* n) {
    SetCountedNode(&node, n);
}

// Turns about z by a.z, then x by a.x, then y by a.y; the order matters. Angles are radians.
// (0,0,1) with a.y of a quarter turn gives (1,0,0), and with a.x of a quarter turn (0,-1,0), so a
// positive a.x looks down.
V3D CCamara::RotateByAngles(const V3D& v, const V3D& a) {
    float cr = std::cos(a.z), sr = std::sin(a.z);
    float cp = std::cos(a.x), sp = std::sin(a.x);
    float cw = std::cos(a.y), sw = std::sin(a.y);
    float x1 = v.x * cr - v.y * sr;
    float y1 = v.y * cr + v.x * sr;
    float y2 = y1 * cp - v.z * sp;
    float z1 = v.z * cp + y1 * sp;
    return V3D(x1 * cw + z1 * sw, y2, z1 * cw - x1 * sw);
}

// The inverse of RotateByAngles for the forward axis, with no roll: (1,0,0) gives a y angle of a
// quarter turn. The length of d does not matter.
V3D CCamara::DirectionToAngles(const V3D& d) {
    return V3D(std::atan2(-d.y, std::sqrt(d.z * d.z + d.x * d.x)), std::atan2(d.x, d.z), 0.0f);
}

float CCamara::InverseSqrt(float x) {
    return 1.0f / std::sqrt(x);
}

// Takes off one turn at most: 7.0 becomes about 0.717, but 14.0 becomes about 7.717. Values within
// a turn either way keep their sign.
float CCamara::WrapAngle(float a) {
    const float turn = 6.2831855f;
    if (a > turn)
        return a - turn;
    if (a < -turn)
        return a + turn;
    return a;
}

void CCamara::UpdateAxes() {
    eye = position;
    forward = RotateByAngles(V3D(0, 0, 1), angles);
    up = RotateByAngles(V3D(0, 1, 0), angles);
}

void CCamara::SetAnglesFromTarget() {
    V3D d = target - position;
    angles = V3D(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)), std::atan2(d.x, d.z), 0.0f);
}

// Uses the forward axis of the last UpdateAxes, and eye follows position only at the next one.
void CCamara::MoveForward(float distance) {
    position = position + distance * forward;
}

void CCamara::MoveRelative(float side, float upward) {
    position = position + side * RotateByAngles(V3D(1, 0, 0), angles) + upward * up;
}

M4D* CCamara::BuildViewRotation(M4D* out, const V3D& fwd, const V3D& upVector) {
    V3D z = fwd.Normalized();
    // The forward axis is kept and the up vector loses its part along it: forward (0,0,1) with up
    // (0,1,1) gives (0,1,0). The two must not be zero or parallel, or no perpendicular part is
    // left to normalize.
    V3D y = (upVector - V3DDot(z, upVector) * z).Normalized();
    V3D x;
    V3DCross(&x, y, z);
    out->Set(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, 0, 0, 0, 1);
    return out;
}

M4D* CCamara::GetViewMatrix(M4D* out) {
    // In target mode the angles are overwritten from position and target before the axes are built
    // from them, so angles set by hand do not last.
    if (mode == MODE_TARGET)
        SetAnglesFromTarget();
    UpdateAxes();
    BuildViewRotation(out, forward, up);
    const float* m = out->m;
    // The translation is minus the eye measured along the axes, which brings the eye to the
    // origin. Unrotated with the eye at (0,0,-5), m[14] is 5: the world origin lies 5 ahead.
    out->m[12] = -(eye.x * m[0] + eye.y * m[4] + eye.z * m[8]);
    out->m[13] = -(eye.x * m[1] + eye.y * m[5] + eye.z * m[9]);
    out->m[14] = -(eye.x * m[2] + eye.y * m[6] + eye.z * m[10]);
    return out;
}

bool CCamara::GetProjection(M4D* out) const {
    float s = std::sin(fov * 0.5f);
    // Guards the divisions below by the depth range and the sine; on false the matrix is left
    // untouched.
    if (std::fabs(farPlane - nearPlane) < 0.01f || std::fabs(s) < 0.01f)
        return false;
    float t = std::cos(fov * 0.5f) / s;
    std::memset(out->m, 0, sizeof out->m);
    out->m[0] = t / (aspect * secondAspect) * 1.7777778f * zoomX;
    out->m[5] = t * 1.3333333f * zoomY;
    // Depth runs from 0 at the near plane to 1 at the far one. With near 1 and far 101 the terms
    // are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101, divided by w = 101.
    out->m[10] = farPlane / (farPlane - nearPlane);
    out->m[11] = 1.0f;
    out->m[14] = -nearPlane * farPlane / (farPlane - nearPlane);
    return true;
}

void CCamara::Update(CNodoR*) {
    if (!node || !node->GetChannelTrack(0))
        return;
    // The node writes the field of view only where its track has one.
    node->GetAnimatedFov(&fov);
    position = node->world.GetTranslation();
    UpdateAxes();
}

bool CCamara::Save(cChunkStream* s, sChunkContext*) {
    s->BeginUnsizedChunk("CAM");
    s->WriteInt(1);
    // Load reads these back by position, so the order here and the indices there must change
    // together. The nodes are not written.
    const float values[16] = {angles.x,  angles.y, angles.z, position.x,  position.y, position.z,
                              target.x,  target.y, target.z, nearPlane,   farPlane,   secondNear,
                              secondFar, fov,      aspect,   secondAspect};
    for (float v : values)
        s->WriteFloat(v);
    s->WriteInt(mode);
    s->EndChunk("CAM");
    return s->GetStatus() == 0;
}

bool CCamara::Load(cChunkStream* s, sChunkContext* context) {
    SetNode(context ? context->node : nullptr);
    s->ReadChunkHeader("CAM");
    s->ReadInt();
    float v[16];
    for (float& f : v)
        f = ReadFloat(s);
    int32_t m = s->ReadInt();
    // The values are read into locals and the status is checked once, so a failed read leaves the
    // fields as they were; the node has already been replaced by then.
    if (s->GetStatus() != 0)
        return false;
    angles = V3D(v[0], v[1], v[2]);
    position = V3D(v[3], v[4], v[5]);
    target = V3D(v[6], v[7], v[8]);
    nearPlane = v[9];
    farPlane = v[10];
    secondNear = v[11];
    secondFar = v[12];
    fov = v[13];
    aspect = v[14];
    secondAspect = v[15];
    mode = m;
    return true;
}
