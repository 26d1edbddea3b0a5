// Focus: FillVS/FillPS draw the focused models white into the mask; the
// composite keeps the scene (s1) sharp where the mask (s0) is set or near
// FocusPoint (w = radius) and blends elsewhere towards the blurred copy (s3)
// by g_Value. LastViewProj, jittered around CurrentViewProj, shifts the blur
// by a small screen offset. Depth (s2) is z/w.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex;
layout(location = 14) in vec4 inWeights;
layout(location = 15) in vec4 inIndices;
uniform vec4 WorldViewProj[4];
#ifdef SKINNING
uniform vec4 Bones[114];
vec3 BoneApply(int b, vec4 p) {
    return vec3(dot(p, Bones[b * 3]), dot(p, Bones[b * 3 + 1]), dot(p, Bones[b * 3 + 2]));
}
#endif
out vec2 vTex;
void FillVS() {
    vec4 pos = vec4(inPos.xyz, 1.0);
#ifdef SKINNING
    vec4 bi = inIndices;
    ivec4 idx = ivec4(bi + 0.5);
    vec4 w = inWeights;
    float rest = 1.0 - w.x - w.y - w.z;
    pos = vec4(BoneApply(idx.x, pos) * w.x + BoneApply(idx.y, pos) * w.y + BoneApply(idx.z, pos) * w.z +
                   BoneApply(idx.w, pos) * rest,
               1.0);
#endif
    gl_Position = TransformRowMajor(pos, WorldViewProj);
    vTex = inTex;
}
void FocusVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
uniform vec4 DepthPlanes;
uniform vec4 matViewProjectionInv[4];
uniform vec4 CurrentViewProj[4];
uniform vec4 LastViewProj[4];
uniform vec4 g_Value;
uniform vec4 FocusPoint;
uniform vec4 RenderMult;
void FillPS() {
    dx_FragColor = vec4(1.0);
}
void FocusPS() {
    float mask = texture(s0, vTex).r;
    vec4 sharp = texture(s1, vTex);
    float z = min(texture(s2, vTex).r, 0.999999);
    vec4 w = TransformRowMajor(vec4(vTex.x * 2.0 - 1.0, 1.0 - vTex.y * 2.0, z, 1.0), matViewProjectionInv);
    vec3 P = w.xyz / w.w;
    vec4 a = TransformRowMajor(vec4(P, 1.0), CurrentViewProj);
    vec4 b = TransformRowMajor(vec4(P, 1.0), LastViewProj);
    vec2 shift = (b.xy / max(b.w, 1e-4) - a.xy / max(a.w, 1e-4)) * vec2(0.5, -0.5);
    vec4 soft = texture(s3, vTex + clamp(shift, vec2(-0.02), vec2(0.02)));
    float nearPoint = FocusPoint.w > 0.0 ? clamp(1.0 - length(P - FocusPoint.xyz) / FocusPoint.w, 0.0, 1.0) : 0.0;
    float keep = max(mask, nearPoint);
    float amount = clamp(g_Value.x, 0.0, 1.0) * (1.0 - keep);
    dx_FragColor = vec4(mix(sharp.rgb, soft.rgb, amount), sharp.a);
}
#endif
