// The two-layer ground materials into the G-buffer (targets as in
// GBuffer/GBuffer): a base layer (s0 diffuse, s1 normal, s2 specular) and a
// second layer (s3, s4, s5: snow, moss or the ice surface) that lies where
// the surface faces "AccumVector" and the vertex colour's red allows it.
// "vSnowAccumStartStop": xy the facing range over which the layer comes in on
// the base, zw the same on the base's detail (its normal map);
// "vSnowNormalFactor": how much the layer flattens the normals (plain, base,
// detail). MOSS breaks the edge with the noise volume (s6, "MossParams");
// ICE adds the environment cube (s6) by the ice mask (s7), a fake depth
// ("IceParams") and, with ICE_REFLECTION, the planar reflection (s12).
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColor;
layout(location = 4) in vec2 inTex;
layout(location = 5) in vec2 inTex2;
layout(location = 14) in vec4 inWeights;
layout(location = 15) in vec4 inIndices;
uniform vec4 World[4];
uniform vec4 WorldView[4];
uniform vec4 WorldViewProj[4];
uniform vec4 CameraPos;
uniform vec4 DisolveLevels;
#ifdef SKINNING
uniform vec4 Bones[114];
#endif
out vec4 vColor;
out vec2 vTex;
out vec2 vTex2;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vDepth;
out vec3 vView;
out vec2 vDisolve;
out vec4 vClip;

#ifdef SKINNING
vec3 BoneApply(int b, vec4 p) {
    return vec3(dot(p, Bones[b * 3]), dot(p, Bones[b * 3 + 1]), dot(p, Bones[b * 3 + 2]));
}
#endif

void MainVS() {
    vec4 pos = vec4(inPos.xyz, 1.0);
    vec3 nrm = inNormal;
    if (dot(nrm, nrm) < 1e-6)
        nrm = vec3(0.0, 1.0, 0.0);
#ifdef SKINNING
    vec4 bi = inIndices;
    ivec4 idx = ivec4(bi + 0.5);
    vec4 w = inWeights;
    float rest = 1.0 - w.x - w.y - w.z;
    vec3 p = BoneApply(idx.x, pos) * w.x + BoneApply(idx.y, pos) * w.y + BoneApply(idx.z, pos) * w.z +
             BoneApply(idx.w, pos) * rest;
    vec3 n = BoneApply(idx.x, vec4(nrm, 0.0)) * w.x + BoneApply(idx.y, vec4(nrm, 0.0)) * w.y +
             BoneApply(idx.z, vec4(nrm, 0.0)) * w.z + BoneApply(idx.w, vec4(nrm, 0.0)) * rest;
    pos = vec4(p, 1.0);
    nrm = n;
#endif
    vec4 clip = TransformRowMajor(pos, WorldViewProj);
    gl_Position = clip;
    vClip = clip;
    vec4 world = TransformRowMajor(pos, World);
    vWorld = world.xyz;
    vNormal = TransformRowMajor(vec4(nrm, 0.0), World).xyz;
    vDepth = clip.zw;
    vView = CameraPos.xyz - world.xyz;
#ifdef DISOLVE
    vDisolve = DisolveLevels.xy;
#else
    vDisolve = vec2(0.0);
#endif
    vColor = inColor;
    vTex = inTex;
#ifdef VS_TEXCOORD2
    vTex2 = inTex2;
#else
    vTex2 = inTex;
#endif
}
#endif

#ifdef PIXEL_SHADER
layout(location = 1) out vec4 dx_FragData1;
layout(location = 2) out vec4 dx_FragData2;
layout(location = 3) out vec4 dx_FragData3;
in vec4 vColor;
in vec2 vTex;
in vec2 vTex2;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vDepth;
in vec3 vView;
in vec2 vDisolve;
in vec4 vClip;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
uniform sampler2D s4;
uniform sampler2D s5;
#ifdef MOSS
uniform sampler3D s6;
#endif
#ifdef ICE
uniform samplerCube s6;
uniform sampler2D s7;
#endif
#ifdef ICE_REFLECTION
uniform sampler2D s12;
#endif
#ifdef DISOLVE
// The dissolve's noise "volume" is one picture: it is read across the
// world position folded onto a plane, so walls and floors both vary.
uniform sampler2D s10;
#endif
uniform vec4 CameraPosPS;
uniform vec4 Levels2;
uniform vec4 fDetailRepeatRate;
uniform vec4 AccumVector;
uniform vec4 vSnowAccumStartStop;
uniform vec4 vSnowNormalFactor;
uniform vec4 MossParams;
uniform vec4 IceEnvColor;
uniform vec4 IceParams;
uniform vec4 DoubleFace_Sign;

vec3 PerturbNormal(vec3 n, vec3 mapped, vec2 uv) {
    vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
    vec2 du1 = dFdx(uv), du2 = dFdy(uv);
    vec3 t = dp1 * du2.y - dp2 * du1.y;
    vec3 b = dp2 * du1.x - dp1 * du2.x;
    float lt = dot(t, t), lb = dot(b, b);
    if (lt < 1e-12 || lb < 1e-12)
        return n;
    mat3 tbn = mat3(normalize(t), normalize(b), n);
    return normalize(tbn * mapped);
}

vec3 DecodeNormal(vec4 texel) {
    vec3 v = texel.rgb * 2.0 - 1.0;
#ifdef DXTNORMAL
    // Packed for block compression: x in alpha, y in green; z is rebuilt from them.
    v.x = texel.a * 2.0 - 1.0;
    v.z = sqrt(max(0.0, 1.0 - dot(v.xy, v.xy)));
#endif
    return dot(v, v) > 1e-6 ? normalize(v) : vec3(0.0, 0.0, 1.0);
}

float Ramp(vec2 startStop, float x) {
    float a = min(startStop.x, startStop.y), b = max(startStop.x, startStop.y);
    if (b - a < 1e-4)
        return x >= a ? 1.0 : 0.0;
    return clamp((x - a) / (b - a), 0.0, 1.0);
}

void MainPS() {
    vec2 uv = vTex;
    vec3 n = normalize(vNormal);
#ifdef DOUBLEFACE
#ifdef DOUBLEFACE_SIGN
    if (!gl_FrontFacing)
        n *= DoubleFace_Sign.x;
#endif
#endif
#ifdef PARALLAX
    {
        vec3 view = normalize(vView);
        float h = texture(s1, uv).a;
        uv += (h - 0.5) * Levels2.x * view.xy;
    }
#endif
    vec4 diffuse = texture(s0, uv);
    vec4 normalTexel = texture(s1, uv);
    vec4 specular = texture(s2, uv);
    float detail = max(fDetailRepeatRate.x, 0.0001);
    vec2 uv2 = vTex2 * detail;
    vec4 diffuse2 = texture(s3, uv2);
    vec4 normal2 = texture(s4, uv2);
    vec4 specular2 = texture(s5, uv2);
#ifdef ALPHATEST
    if (diffuse.a < 0.5)
        discard;
#endif
#ifdef DISOLVE
    if (min(texture(s10, (vWorld.xz + vWorld.yy) * vDisolve.y).r, 0.999) < vDisolve.x) // level 1 leaves nothing
        discard;
#endif
    vec3 accum = dot(AccumVector.xyz, AccumVector.xyz) > 1e-6 ? normalize(AccumVector.xyz) : vec3(0.0, 1.0, 0.0);
    vec3 detailed = PerturbNormal(n, DecodeNormal(normalTexel), uv);
    // The layer comes in on the plain surface and on its detail by their own ranges.
    float onBase = Ramp(vSnowAccumStartStop.xy, dot(n, accum));
    float onRock = Ramp(vSnowAccumStartStop.zw, dot(detailed, accum));
    float k = clamp(min(onBase, onRock) * clamp(vColor.r, 0.0, 1.0), 0.0, 1.0);
#ifdef MOSS
    k = clamp(k + (texture(s6, vWorld * MossParams.y).r - 0.5) * MossParams.x, 0.0, 1.0);
#endif
#if defined(SNOW) || defined(MOSS)
    vec3 flat2 = PerturbNormal(n, DecodeNormal(normal2), uv2);
    vec3 layerNormal = normalize(mix(mix(detailed, n, vSnowNormalFactor.y), flat2, vSnowNormalFactor.z));
    vec3 outN = normalize(mix(detailed, mix(layerNormal, accum, vSnowNormalFactor.x), k));
    vec3 colour = mix(diffuse.rgb * vColor.rgb, diffuse2.rgb, k);
    vec3 shine = mix(specular.rgb, specular2.rgb, k);
    float gloss = mix(specular.a, specular2.a, k);
#elif defined(ICE)
#ifdef ICE_WORLDUV
    vec2 iceUV = vWorld.xz * 0.01 * detail;
#else
    vec2 iceUV = uv2;
#endif
    float mask = texture(s7, uv).r * k;
    vec3 iceN = PerturbNormal(n, DecodeNormal(texture(s4, iceUV)), iceUV);
    vec3 outN = normalize(mix(detailed, iceN, mask));
    vec3 eye = normalize(vView);
    // The base seen through the ice: shifted by the depth and darkened step by step.
    vec2 deep = uv - eye.xz * IceParams.x;
    vec3 below = texture(s0, deep).rgb * vColor.rgb * clamp(IceParams.y + IceParams.z, 0.0, 1.0);
    vec3 iceColour = mix(below, texture(s3, iceUV).rgb, 0.5);
    iceColour += texture(s6, reflect(-eye, outN)).rgb * IceEnvColor.rgb;
#ifdef ICE_REFLECTION
    vec2 suv = vec2(vClip.x / vClip.w * 0.5 + 0.5, 0.5 - vClip.y / vClip.w * 0.5);
    iceColour += texture(s12, clamp(suv + outN.xz * 0.02, vec2(0.0), vec2(1.0))).rgb * IceEnvColor.a;
#endif
    vec3 colour = mix(diffuse.rgb * vColor.rgb, iceColour, mask);
    vec3 shine = mix(specular.rgb, vec3(1.0), mask);
    float gloss = mix(specular.a, 1.0, mask);
#else
    vec3 outN = detailed;
    vec3 colour = diffuse.rgb * vColor.rgb;
    vec3 shine = specular.rgb;
    float gloss = specular.a;
#endif
#ifdef DEBUGCOLOR
    colour = vec3(0.2, 0.6, 1.0);
#endif
    float depth = vDepth.y != 0.0 ? vDepth.x / vDepth.y : 1.0;
    dx_FragColor = vec4(depth, 0.0, 0.0, 1.0);
    dx_FragData1 = vec4(colour, 1.0);
    dx_FragData2 = vec4(outN * 0.5 + 0.5, gloss);
    dx_FragData3 = vec4(shine, 0.0);
}
#endif
