// Water (WAVES), glass (GLASS) and mist (MIST) over the lit picture.
// Samplers: s2/s3 the bump strip's frame and the next ("FramePhase" blends
// them; mist: s2 its map, s3 the deformation map), s5 the environment cube,
// s6 foam, s7 falls, s8 the copy of the lit picture (refraction), s9 the
// G-buffer depth (z/w; view distance = DepthPlanes.w / (DepthPlanes.z - r)),
// s10 the shadow map (NORMAL_SHADOWMAP one square map, SPLIT_SHADOWMAP the
// sky light's strip of cascades, nearest on top), s12 the planar reflection
// (REFLECTION). Water blends "shallowColor" to "deepColor" over the depth
// behind it ("GradientDist" holds 1 / distance), glass tints the bent picture
// by "deepColor"; both add the reflection by a Fresnel term. Mist is blended
// by the caller with "Alpha", fading where the scene lies close behind it.
// In the sky light's shadow the water's own colour and the mist keep only
// the ambient share, and the highlight goes; the refracted picture is lit
// already.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 2) in vec4 inColor;
layout(location = 4) in vec2 inTex;
uniform vec4 World[4];
uniform vec4 WorldView[4];
uniform vec4 WorldViewProj[4];
uniform vec4 CameraPos;
uniform vec4 WaveDuDv;
uniform vec4 FrameTime;
uniform vec4 BumpSpeed;
uniform vec4 BumpScale;
out vec4 vColor;
out vec2 vTex;
out vec2 vTex2;
out vec3 vWorld;
out vec4 vClip;
out float vViewZ;

void MainVS() {
    vec4 pos = vec4(inPos.xyz, 1.0);
    vec4 clip = TransformRowMajor(pos, WorldViewProj);
    gl_Position = clip;
    vClip = clip;
    vWorld = TransformRowMajor(pos, World).xyz;
    vViewZ = TransformRowMajor(pos, WorldView).z;
    vColor = inColor;
    vec2 scale = vec2(WaveDuDv.z == 0.0 ? 1.0 : WaveDuDv.z, WaveDuDv.w == 0.0 ? 1.0 : WaveDuDv.w);
    vTex = inTex * scale + WaveDuDv.xy;
#if defined(WAVES) || defined(MIST)
    vec2 s2 = vec2(BumpScale.x == 0.0 ? 1.0 : BumpScale.x, BumpScale.y == 0.0 ? 1.0 : BumpScale.y);
    vTex2 = inTex * s2 + FrameTime.x * BumpSpeed.xy;
#else
    vTex2 = vTex;
#endif
}
#endif
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
in vec2 vTex2;
in vec3 vWorld;
in vec4 vClip;
in float vViewZ;
uniform sampler2D s2;
uniform sampler2D s3;
uniform samplerCube s5;
uniform sampler2D s6;
uniform sampler2D s7;
uniform sampler2D s8;
uniform sampler2D s9;
uniform sampler2D s10;
uniform sampler2D s12;
uniform vec4 CameraPosPS;
uniform vec4 DepthPlanes;
uniform vec4 RenderMult;
uniform vec4 LightPos;
uniform vec4 FramePhase;
uniform vec4 deepColor;
uniform vec4 shallowColor;
uniform vec4 reflectionColor;
uniform vec4 reflectionGloss;
uniform vec4 envColor;
uniform vec4 Fresnel;
uniform vec4 RippleScale;
uniform vec4 DeformationScale;
uniform vec4 NormalScale;
uniform vec4 Alpha;
uniform vec4 GradientDist;
uniform vec4 ShadowMap_Mat[4];
uniform vec4 ShadowMap_Size;
uniform vec4 ShadowMap_Params;
uniform vec4 ShadowMap_SplitDist;
uniform vec4 ShadowMap_MatSplit[16];

// What a point in the light's shadow keeps of the light on it.
const float kShadowAmbient = 0.5;

vec2 ScreenUV() {
    vec2 ndc = vClip.xy / vClip.w;
    return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
}

// The view distance of the scene behind the surface; far away where nothing was drawn.
float SceneDistance(vec2 uv) {
    float r = texture(s9, uv).r;
    if (r >= 1.0 || DepthPlanes.z - r <= 0.0)
        return 1.0e6;
    return DepthPlanes.w / (DepthPlanes.z - r);
}

// 1 lit, 0 in shadow. The cascade is the nearest split whose far distance
// reaches the point's view distance; beyond the last one nothing is shadowed.
float ShadowAt(vec3 world, float viewDist) {
#if defined(NORMAL_SHADOWMAP)
    vec4 p = TransformRowMajor(vec4(world, 1.0), ShadowMap_Mat);
    float row = 0.0, rows = 1.0;
#elif defined(SPLIT_SHADOWMAP)
    int n = int(clamp(floor(ShadowMap_Size.y / max(ShadowMap_Size.x, 1.0) + 0.5), 1.0, 4.0));
    int split = -1;
    for (int s = 3; s >= 0; --s)
        if (s < n && split < 0 && viewDist <= ShadowMap_SplitDist[s])
            split = s;
    if (split < 0)
        return 1.0;
    vec4 p = TransformRowMajor(vec4(world, 1.0), vec4[4](ShadowMap_MatSplit[split * 4], ShadowMap_MatSplit[split * 4 + 1],
                                                        ShadowMap_MatSplit[split * 4 + 2], ShadowMap_MatSplit[split * 4 + 3]));
    float row = float(n - 1 - split), rows = float(n);
#endif
#if defined(NORMAL_SHADOWMAP) || defined(SPLIT_SHADOWMAP)
    if (p.w <= 0.0)
        return 1.0;
    vec3 q = p.xyz / p.w;
    vec2 uv = vec2(q.x * 0.5 + 0.5, 0.5 - q.y * 0.5);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
        return 1.0;
    uv.y = (row + uv.y) / rows;
    return q.z - ShadowMap_Params.x * 0.001 > texture(s10, uv).r ? 0.0 : 1.0;
#else
    return 1.0;
#endif
}

void MainPS() {
    float lit = ShadowAt(vWorld, abs(vViewZ));
    float shade = mix(kShadowAmbient, 1.0, lit);
#ifdef DEBUGCOLOR
    dx_FragColor = vec4(0.0, 1.0, 1.0, 1.0);
#elif defined(MIST)
    vec2 bend = (texture(s3, vTex2).rg * 2.0 - 1.0) * DeformationScale.x * 0.1;
    vec4 mist = texture(s2, vTex + bend);
    float depth = SceneDistance(ScreenUV()) - abs(vViewZ);
    float fade = clamp(depth * GradientDist.x, 0.0, 1.0);
    float a = mist.a * Alpha.x * fade;
#ifdef VCOLOR_MASK
    a *= vColor.a;
#endif
    dx_FragColor = vec4(mist.rgb * deepColor.rgb * RenderMult.rgb * shade, a);
#else
#ifdef WAVES
    vec3 b = mix(texture(s2, vTex2).rgb, texture(s3, vTex2).rgb, FramePhase.x) * 2.0 - 1.0;
#else
    vec3 b = texture(s2, vTex).rgb * 2.0 - 1.0;
#endif
    vec2 bend = b.xy * NormalScale.x;
    vec3 n = normalize(vec3(bend.x, 1.0, bend.y));
    vec2 uv = ScreenUV();
    vec2 refractUV = clamp(uv + bend * DeformationScale.x * 0.1, vec2(0.0), vec2(1.0));
    vec3 refracted = texture(s8, refractUV).rgb;
    vec3 eye = normalize(CameraPosPS.xyz - vWorld);
    float facing = clamp(dot(eye, n), 0.0, 1.0);
#ifdef WAVES
    float depth = SceneDistance(uv) - abs(vViewZ);
    float deep = clamp(depth * GradientDist.x, 0.0, 1.0);
    vec3 water = mix(shallowColor.rgb, deepColor.rgb, deep) * shade;
    vec3 colour = mix(refracted, water, deep * deepColor.a + (1.0 - deep) * shallowColor.a);
    colour += texture(s6, vTex).rgb * (1.0 - deep) * RippleScale.x * 0.01;
    colour += texture(s7, vTex).rgb * RippleScale.y * 0.01;
    float fresnel = clamp(Fresnel.x + pow(1.0 - facing, max(Fresnel.y, 0.001)), 0.0, 1.0);
#else
    vec3 colour = refracted * mix(vec3(1.0), deepColor.rgb, deepColor.a);
    float fresnel = clamp(pow(1.0 - facing, 5.0) * 0.8 + 0.2, 0.0, 1.0);
#endif
    vec3 env = texture(s5, reflect(-eye, n)).rgb * envColor.rgb;
#ifdef REFLECTION
    vec3 mirrored = texture(s12, clamp(uv + bend * 0.05, vec2(0.0), vec2(1.0))).rgb;
    env = mirrored * RenderMult.rgb + env;
#endif
    vec3 toLight = normalize(LightPos.xyz - vWorld);
    float gloss = pow(clamp(dot(reflect(-toLight, n), eye), 0.0, 1.0), max(reflectionGloss.x, 1.0)) * lit;
    colour = mix(colour, env * reflectionColor.rgb, fresnel * reflectionColor.a) + gloss * reflectionColor.rgb;
    float a = 1.0;
#ifdef VCOLOR_MASK
    colour = mix(refracted, colour, vColor.a);
#endif
    dx_FragColor = vec4(colour, a);
#endif
}
#endif
