// The G-buffer programs: the fill's material variants (MainVS, MainPS), the
// masked colours (MaskedPS), the depth clear and the debug views.
//
// What the four targets hold:
//   target 0 ("R_32F"): r = post-projection depth z/w in 0..1 (1 where nothing
//     was drawn); view distance = DepthPlanes.w / (DepthPlanes.z - r).
//   target 1 (colour):  rgb = surface colour (diffuse map x vertex colour);
//     a = ambient openness (1 open .. 0 closed): for the world mesh
//     (Levels2.z 1) its vertex alpha, the map's baked occlusion; 1 for
//     everything else, whose vertex alpha means other things, and under the
//     multitexture blend, which takes the alpha. The screen-space effect
//     multiplies into it.
//   target 2 (normal):  rgb = world normal * 0.5 + 0.5; a = gloss (0..1).
//   target 3 (extra):   rgb = specular colour; a = wetness (0 dry .. 1 wet).
// Constants arrive as vec4 registers; matrices row-major, one row a register.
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

#ifdef SKINNING
vec3 BoneApply(int b, vec4 p) {
    return vec3(dot(p, Bones[b * 3]), dot(p, Bones[b * 3 + 1]), dot(p, Bones[b * 3 + 2]));
}
#endif

void MainVS() {
    vec4 pos = vec4(inPos.xyz, 1.0);
    vec3 nrm = inNormal;
    if (dot(nrm, nrm) < 1e-6)
        nrm = vec3(0.0, 0.0, 1.0);
#ifdef SKINNING
    vec4 bi = inIndices;
    ivec4 idx = ivec4(bi + 0.5);
#ifdef SKINNING_ONE
    pos = vec4(BoneApply(idx.x, pos), 1.0);
    nrm = BoneApply(idx.x, vec4(nrm, 0.0));
#else
    vec4 w = inWeights;
    float rest = 1.0 - w.x - w.y - w.z;
    vec3 p = BoneApply(idx.x, pos) * w.x + BoneApply(idx.y, pos) * w.y + BoneApply(idx.z, pos) * w.z +
             BoneApply(idx.w, pos) * rest;
    vec3 n = BoneApply(idx.x, vec4(nrm, 0.0)) * w.x + BoneApply(idx.y, vec4(nrm, 0.0)) * w.y +
             BoneApply(idx.z, vec4(nrm, 0.0)) * w.z + BoneApply(idx.w, vec4(nrm, 0.0)) * rest;
    pos = vec4(p, 1.0);
    nrm = n;
#endif
#endif
    vec4 clip = TransformRowMajor(pos, WorldViewProj);
    gl_Position = clip;
    vec4 world = TransformRowMajor(pos, World);
    vWorld = world.xyz;
    vNormal = TransformRowMajor(vec4(nrm, 0.0), World).xyz;
    vDepth = clip.zw;
    vView = CameraPos.xyz - world.xyz;
    vDisolve = DisolveLevels.xy;
    vColor = inColor;
    vTex = inTex;
#ifdef VS_TEXCOORD2
    vTex2 = inTex2;
#else
    vTex2 = inTex;
#endif
}

void DebugVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vColor = inColor;
    vTex = inTex;
    vTex2 = inTex;
    vNormal = vec3(0.0, 0.0, 1.0);
    vWorld = vec3(0.0);
    vDepth = vec2(0.0, 1.0);
    vView = vec3(0.0);
    vDisolve = vec2(0.0);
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
uniform vec4 Levels;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform vec4 CameraPosPS;
uniform vec4 Levels2;
uniform vec4 DualMapLevels;
uniform vec4 WetUV;
uniform vec4 WetParams;
uniform vec4 WetParams2;
uniform vec4 DoubleFace_Sign;
uniform vec4 DepthPlanes;
#ifdef MULTITEXTURE_2
uniform sampler2D s3;
uniform sampler2D s4;
uniform sampler2D s5;
#endif
#ifdef WRINKLES
uniform sampler2D s3;
uniform sampler2D s4;
uniform sampler2D s8;
#endif
#ifdef ENVMAP
uniform samplerCube s9;
#endif
#ifdef DISOLVE
// The dissolve's noise "volume" is one picture: it is read across the
// world position folded onto a plane, so walls and floors both vary.
uniform sampler2D s10;
#endif
#ifdef SCATTERING
uniform sampler2D s11;
#endif
#ifdef WET
uniform sampler2D s13;
uniform sampler2D s14;
uniform sampler2D s15;
#endif
#ifdef WET_REFLECTION
uniform sampler2D s12;
#endif

// A tangent frame from the screen-space derivatives: no tangents needed in the mesh.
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
#ifdef DEBUGCOLOR
    diffuse = vec4(1.0);
#endif
#ifdef MULTITEXTURE_2
    {
        float blend = clamp(vColor.a, 0.0, 1.0);
        diffuse = mix(texture(s3, vTex2), diffuse, blend);
        normalTexel = mix(texture(s4, vTex2), normalTexel, blend);
        specular = mix(texture(s5, vTex2), specular, blend);
    }
#endif
#ifdef WRINKLES
    {
        vec4 mask = texture(s8, uv) * DualMapLevels;
        float k = clamp(mask.r + mask.g + mask.b + mask.a, 0.0, 1.0);
        diffuse = mix(diffuse, texture(s3, uv), k);
        normalTexel = mix(normalTexel, texture(s4, uv), k);
    }
#endif
#ifdef ALPHATEST
    if (diffuse.a < 0.5)
        discard;
#endif
#ifdef DISOLVE
    {
        // Level 0 keeps every pixel, 1 none; the noise decides the order.
        float noise = texture(s10, (vWorld.xz + vWorld.yy) * vDisolve.y).r;
        if (min(noise, 0.999) < vDisolve.x)
            discard;
    }
#endif
    n = PerturbNormal(n, DecodeNormal(normalTexel), uv);
    vec3 colour = diffuse.rgb * vColor.rgb;
    vec3 shine = specular.rgb;
    float gloss = specular.a;
    float wet = 0.0;
#ifdef ENVMAP
    {
        vec3 r = reflect(-normalize(vView), n);
        shine += texture(s9, r).rgb * Levels.x * 0.1;
    }
#endif
#ifdef SCATTERING
    colour = mix(colour, colour * texture(s11, uv).rgb, Levels.z * 0.25);
#endif
#ifdef SUBSURFACE
    colour *= 1.0 + Levels.w * 0.1;
#endif
#ifdef TRANSLUCENCY
    if (!gl_FrontFacing)
        colour *= 0.8;
#endif
#ifdef WET
    {
        float up = clamp(n.y, 0.0, 1.0);
        vec2 wuv = vWorld.xz * 0.01;
        float puddle = texture(s13, wuv + WetUV.xy * 0.001).r;
        float ripple = texture(s14, wuv * 3.0 + WetUV.zw).r;
        float streak = texture(s15, vec2(vWorld.x, vWorld.y) * 0.01 + WetUV.xy * 0.01).r;
        wet = clamp(WetParams.x + puddle * up * WetParams.y + streak * (1.0 - up) * WetParams2.x, 0.0, 1.0);
        colour *= mix(1.0, WetParams2.y + 0.5, wet);
        gloss = mix(gloss, 1.0, wet * WetParams2.z);
        n = normalize(mix(n, vec3(0.0, 1.0, 0.0), wet * up * ripple * 0.25));
#ifdef WET_REFLECTION
        colour += texture(s12, uv).rgb * wet * WetParams2.w * 0.1;
#endif
    }
#endif
    float depth = vDepth.y != 0.0 ? vDepth.x / vDepth.y : 1.0;
    dx_FragColor = vec4(depth, 0.0, 0.0, 1.0);
#ifdef MULTITEXTURE_2
    float openness = 1.0;
#else
    float openness = mix(1.0, clamp(vColor.a, 0.0, 1.0), Levels2.z);
#endif
    dx_FragData1 = vec4(colour, openness);
    dx_FragData2 = vec4(n * 0.5 + 0.5, gloss);
    dx_FragData3 = vec4(shine, wet);
}

void MaskedPS() {
    vec4 c = vec4(Levels.rgb, 1.0);
#ifdef MASKED_CHECKER
    vec2 cell = floor(vTex * 8.0);
    float k = mod(cell.x + cell.y, 2.0);
    c = vec4(vec3(0.25 + 0.5 * k), 1.0);
#endif
#ifdef MASKED_MIPMAP
    vec2 d = max(abs(dFdx(vTex)), abs(dFdy(vTex))) * max(Levels.r, 1.0);
    float lod = clamp(log2(max(max(d.x, d.y), 1e-6)), 0.0, 7.0);
    c = vec4(lod / 7.0, 1.0 - lod / 7.0, 0.0, 1.0);
#endif
    dx_FragColor = c;
    dx_FragData1 = c;
    dx_FragData2 = c;
    dx_FragData3 = c;
}

void DepthClearPS() {
    dx_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
    dx_FragData1 = vec4(0.0);
    dx_FragData2 = vec4(0.5, 0.5, 0.5, 0.0);
    dx_FragData3 = vec4(0.0);
}

void DebugPS() {
    dx_FragColor = vec4(texture(s0, vTex).rgb, 1.0);
}

void DebugPS_Depth() {
    float z = texture(s0, vTex).r;
    float distance = DepthPlanes.w / max(DepthPlanes.z - z, 1e-6);
    float shade = z >= 1.0 ? 1.0 : clamp(distance / max(DepthPlanes.y, 1e-6), 0.0, 1.0);
    dx_FragColor = vec4(vec3(shade), 1.0);
}

void DebugPS_Normal() {
    dx_FragColor = vec4(texture(s0, vTex).rgb, 1.0);
}

void DebugPS_Alpha() {
    dx_FragColor = vec4(vec3(texture(s0, vTex).a), 1.0);
}
#endif
