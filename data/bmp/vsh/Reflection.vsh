// The planar reflection. MainVS/MainPS draw the scene through the mirrored
// view: the diffuse map (s0) times "ColorMult" (the light at a model), and
// nothing on the far side of "ClipPlane" (a, b, c, d: world points with
// a x + b y + c z + d below 0 are dropped), so what lies under the water does
// not show in it. ClipPlaneVS/ClipPlanePS write alpha 1 where the G-buffer's
// depth (s0) puts the surface behind "ReflectionClipPlane", else 0.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 2) in vec4 inColor;
layout(location = 4) in vec2 inTex;
layout(location = 14) in vec4 inWeights;
layout(location = 15) in vec4 inIndices;
#ifdef SKINNING
uniform vec4 Bones[114];
#endif
uniform vec4 World[4];
uniform vec4 WorldView[4];
uniform vec4 WorldViewProj[4];
uniform vec4 DisolveLevels;
uniform vec4 ClipPlane;
out vec4 vColor;
out vec2 vTex;
out vec3 vWorld;
out vec2 vDisolve;

#ifdef SKINNING
vec3 BoneApply(int b, vec4 p) {
    return vec3(dot(p, Bones[b * 3]), dot(p, Bones[b * 3 + 1]), dot(p, Bones[b * 3 + 2]));
}
#endif

void MainVS() {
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
    vWorld = TransformRowMajor(pos, World).xyz;
    vColor = inColor;
    vTex = inTex;
#ifdef DISOLVE
    vDisolve = DisolveLevels.xy;
#else
    vDisolve = vec2(0.0);
#endif
}

out vec2 vQuad;
void ClipPlaneVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vQuad = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
in vec3 vWorld;
in vec2 vDisolve;
in vec2 vQuad;
uniform sampler2D s0;
#ifdef DISOLVE
// The dissolve's noise "volume" is one picture: it is read across the
// world position folded onto a plane, so walls and floors both vary.
uniform sampler2D s10;
#endif
uniform vec4 ClipPlane;
uniform vec4 ColorMult;
uniform vec4 DepthPlanes;
uniform vec4 matViewProjectionInv[4];
uniform vec4 ReflectionClipPlane;

void MainPS() {
    if (dot(vec4(vWorld, 1.0), ClipPlane) < 0.0)
        discard;
    vec4 t = texture(s0, vTex);
#ifdef ALPHATEST
    if (t.a < 0.5)
        discard;
#endif
#ifdef DISOLVE
    if (min(texture(s10, (vWorld.xz + vWorld.yy) * vDisolve.y).r, 0.999) < vDisolve.x) // level 1 leaves nothing
        discard;
#endif
    dx_FragColor = vec4(t.rgb * ColorMult.rgb, 1.0);
}

void ClipPlanePS() {
    float z = texture(s0, vQuad).r;
    vec4 w = TransformRowMajor(vec4(vQuad.x * 2.0 - 1.0, 1.0 - vQuad.y * 2.0, z, 1.0), matViewProjectionInv);
    vec3 p = w.xyz / w.w;
    float behind = dot(vec4(p, 1.0), ReflectionClipPlane) < 0.0 ? 1.0 : 0.0;
    dx_FragColor = vec4(0.0, 0.0, 0.0, behind);
}
#endif
