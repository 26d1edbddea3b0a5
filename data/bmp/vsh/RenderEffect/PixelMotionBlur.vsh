// Velocity pass of the pixel motion blur: each visible model is drawn again
// with this frame's and the last frame's transforms (and bone palettes); the
// pixel writes the screen motion (texture units, this frame minus the last)
// times VelocityScale, as 0.5 + v / 2 in red and green, with alpha 1 to mark
// object motion (the cleared alpha 0 leaves the camera's motion to the
// composite). SKINNING_ONE: one bone per vertex.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 14) in vec4 inWeights;
layout(location = 15) in vec4 inIndices;
uniform vec4 WorldViewProj[4];
uniform vec4 LastWorldViewProj[4];
#ifdef SKINNING
uniform vec4 Bones[114];
uniform vec4 LastBones[114];
vec3 BoneApply(int b, vec4 p) {
    return vec3(dot(p, Bones[b * 3]), dot(p, Bones[b * 3 + 1]), dot(p, Bones[b * 3 + 2]));
}
vec3 LastBoneApply(int b, vec4 p) {
    return vec3(dot(p, LastBones[b * 3]), dot(p, LastBones[b * 3 + 1]), dot(p, LastBones[b * 3 + 2]));
}
#endif
out vec4 vCur;
out vec4 vLast;
void MainVS() {
    vec4 pos = vec4(inPos.xyz, 1.0);
    vec4 last = pos;
#ifdef SKINNING
    vec4 bi = inIndices;
    ivec4 idx = ivec4(bi + 0.5);
#ifdef SKINNING_ONE
    pos = vec4(BoneApply(idx.x, pos), 1.0);
    last = vec4(LastBoneApply(idx.x, last), 1.0);
#else
    vec4 w = inWeights;
    float rest = 1.0 - w.x - w.y - w.z;
    vec4 p0 = pos;
    pos = vec4(BoneApply(idx.x, p0) * w.x + BoneApply(idx.y, p0) * w.y + BoneApply(idx.z, p0) * w.z +
                   BoneApply(idx.w, p0) * rest,
               1.0);
    last = vec4(LastBoneApply(idx.x, p0) * w.x + LastBoneApply(idx.y, p0) * w.y + LastBoneApply(idx.z, p0) * w.z +
                    LastBoneApply(idx.w, p0) * rest,
                1.0);
#endif
#endif
    vCur = TransformRowMajor(pos, WorldViewProj);
    vLast = TransformRowMajor(last, LastWorldViewProj);
    gl_Position = vCur;
}
#endif
#ifdef PIXEL_SHADER
in vec4 vCur;
in vec4 vLast;
uniform vec4 VelocityScale;
void MainPS() {
    vec2 a = vCur.xy / max(abs(vCur.w), 1e-4);
    vec2 b = vLast.xy / max(abs(vLast.w), 1e-4);
    vec2 v = (a - b) * vec2(0.5, -0.5) * VelocityScale.x;
    dx_FragColor = vec4(0.5 + 0.5 * clamp(v, vec2(-1.0), vec2(1.0)), 0.0, 1.0);
}
#endif
