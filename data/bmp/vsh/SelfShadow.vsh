// Self-shadow programs: the character model drawn a second time against the
// shadow map fitted to it. MainPS writes the shadow term (1 lit, 0 shadowed)
// into frame target 10, which the deferred lighting's SELFSHADOW variant
// multiplies in. s0 the diffuse map (alpha test), s1 the dissolve noise,
// s10 the shadow map.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex;
layout(location = 14) in vec4 inWeights;
layout(location = 15) in vec4 inIndices;
#ifdef SKINNING
uniform vec4 Bones[114];
#endif
uniform vec4 World[4];
uniform vec4 WorldViewProj[4];
uniform vec4 DisolveLevels;
out vec3 vWorld;
out vec2 vTex;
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
#ifdef VS_TEXCOORD
    vTex = inTex;
#else
    vTex = vec2(0.0);
#endif
#ifdef DISOLVE
    vDisolve = DisolveLevels.xy;
#else
    vDisolve = vec2(0.0, 1.0);
#endif
}
#endif
#ifdef PIXEL_SHADER
in vec3 vWorld;
in vec2 vTex;
in vec2 vDisolve;
uniform sampler2D s0;
// The dissolve's noise "volume" is one picture: it is read across the
// world position folded onto a plane, so walls and floors both vary.
uniform sampler2D s1;
uniform sampler2D s10;
uniform vec4 ShadowMap_Mat[4];
uniform vec4 ShadowMap_Size;
uniform vec4 ShadowMap_Params;

float Lit(vec2 uv, float z) {
    return z - ShadowMap_Params.x * 0.001 > texture(s10, uv).r ? 0.0 : 1.0;
}

void MainPS() {
#ifdef ALPHATEST
    if (texture(s0, vTex).a < 0.5)
        discard;
#endif
#ifdef DISOLVE
    if (min(texture(s1, (vWorld.xz + vWorld.yy) * vDisolve.y).r, 0.999) < vDisolve.x) // level 1 leaves nothing
        discard;
#endif
    vec4 p = TransformRowMajor(vec4(vWorld, 1.0), ShadowMap_Mat);
    float lit = 1.0;
    if (p.w > 0.0) {
        vec3 q = p.xyz / p.w;
        vec2 uv = vec2(q.x * 0.5 + 0.5, 0.5 - q.y * 0.5);
        if (uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0) {
#ifdef HQ_SHADOWMAP
            vec2 texel = ShadowMap_Size.z > 0.0 ? ShadowMap_Size.zw : vec2(1.0 / 1024.0);
            lit = 0.25 * (Lit(uv + vec2(-0.5, -0.5) * texel, q.z) + Lit(uv + vec2(0.5, -0.5) * texel, q.z) +
                          Lit(uv + vec2(-0.5, 0.5) * texel, q.z) + Lit(uv + vec2(0.5, 0.5) * texel, q.z));
#else
            lit = Lit(uv, q.z);
#endif
        }
    }
    dx_FragColor = vec4(lit, lit, lit, 1.0);
}
#endif
