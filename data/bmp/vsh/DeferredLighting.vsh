// The deferred light programs: one light over the G-buffer, added to the lit
// picture. MainVS places the light's quad (identity WorldViewProj, clip
// space) or its volume; MainPS reads the G-buffer at the pixel:
//   s0 depth (z/w), s1 normal (rgb * 2 - 1, a gloss), s2 colour (rgb, a
//   ambient occlusion), s3 specular (rgb, a wetness); s4 the scattering ramp,
//   s5 the self-shadow picture, s7 the projector, s8/s9 the environment
//   light textures, s10 the shadow map.
// Constants arrive as vec4 registers; matrices row-major, one row a register.
// What is the same at every pixel is worked out once for the draw (LightDir,
// LightScales, AmbientDir, FixedLightSum, ShadowMap_Splits): the software
// rasteriser would do it again for each pixel.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
uniform vec4 WorldViewProj[4];
uniform vec4 LightViewProjInv[4];
uniform vec4 LightEye;
uniform vec4 LightSplitMat[16];
out vec4 vClip;
// The pixel's point on the near plane, homogeneous: linear in clip space, so
// it interpolates exactly; the surface is it plus depth x w x the inverse's
// third row.
out vec4 vNear;
// Each cascade's map position along the pixel's ray: origin + k x step,
// where the point is eye + k x ray; the steps interpolate as the ray does.
out vec4 vSplitStep[4];
flat out vec4 vSplitOrigin[4];
void MainVS() {
    vec4 clip = TransformRowMajor(vec4(inPos.xyz, 1.0), WorldViewProj);
    gl_Position = clip;
    vClip = clip;
    vec4 nearPoint = clip.x * LightViewProjInv[0] + clip.y * LightViewProjInv[1] + clip.w * LightViewProjInv[3];
    vNear = nearPoint;
    vec3 ray = nearPoint.xyz - LightEye.xyz * nearPoint.w;
    for (int s = 0; s < 4; ++s) {
        vSplitStep[s] = ray.x * LightSplitMat[s * 4] + ray.y * LightSplitMat[s * 4 + 1] +
                        ray.z * LightSplitMat[s * 4 + 2];
        vSplitOrigin[s] = LightEye.x * LightSplitMat[s * 4] + LightEye.y * LightSplitMat[s * 4 + 1] +
                          LightEye.z * LightSplitMat[s * 4 + 2] + LightSplitMat[s * 4 + 3];
    }
}
#endif
#ifdef PIXEL_SHADER
in vec4 vClip;
in vec4 vNear;
in vec4 vSplitStep[4];
flat in vec4 vSplitOrigin[4];
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
uniform sampler2D s4;
uniform sampler2D s5;
uniform sampler2D s7;
uniform sampler2D s8;
uniform sampler2D s9;
uniform sampler2D s10;
uniform vec4 CameraPos;
uniform vec4 CameraDir;
uniform vec4 DepthPlanes;
uniform vec4 matViewProjectionInv[4];
uniform vec4 LightMTr[4];
uniform vec4 LightPos;
uniform vec4 LightRange;
uniform vec4 Levels;
uniform vec4 LightColor;
uniform vec4 LightColorEnd;
uniform vec4 DirVector;
uniform vec4 LightAtt;
uniform vec4 AmbientDirVector;
uniform vec4 AmbientLightAtt;
uniform vec4 AmbientLightColor;
uniform vec4 FixedLightColor;
uniform vec4 FixedLightColorC;
uniform vec4 SpotLight_MatProjector[4];
uniform vec4 ShadowMap_Mat[4];
uniform vec4 ShadowMap_Size;
uniform vec4 ShadowMap_Params;
uniform vec4 ShadowMap_SplitDist;
uniform vec4 ProjUV;
uniform vec4 EnvDiffuseColor;
uniform vec4 EnvSpecularColor;
uniform vec4 EnvMult;
uniform vec4 FresnelInner;
uniform vec4 FresnelEdge;
uniform vec4 FresnelMult;
uniform vec4 LightDir;
uniform vec4 LightScales;
uniform vec4 AmbientDir;
uniform vec4 FixedLightSum;
uniform vec4 ShadowMap_Splits;

//#include <ShadowSplits>

// 1 lit, 0 in shadow: the map holds the caster's depth in the light's view.
// The sky light's strip holds one square per cascade, the nearest on top:
// the cascade is the nearest split whose far distance reaches the point's
// view distance; beyond the last one nothing is shadowed. The near point
// is at the near plane's view distance, so the surface is eye + k x ray
// with k = viewDist / (near x its w), and its place in a cascade one
// multiply-add.
float ShadowAt(vec3 world, float viewDist) {
#if defined(NORMAL_SHADOWMAP)
    vec4 p = TransformRowMajor(vec4(world, 1.0), ShadowMap_Mat);
    float row = 0.0, rows = 1.0;
#elif defined(SPLIT_SHADOWMAP)
    // The strip's squares: ShadowMap_Size.y / x, rounded, 1 to 4. The
    // cascade is selected, not indexed: the software rasteriser reads an
    // array at an index that differs between pixels one lane at a time.
    int n = int(ShadowMap_Splits.x);
    bool hit = false;
    vec4 origin = vec4(0.0), slope = vec4(0.0);
    float row = 0.0;
    for (int s = 0; s < kSplits; ++s) {
        bool here = s < n && viewDist <= ShadowMap_SplitDist[s];
        origin = here ? vSplitOrigin[s] : origin;
        slope = here ? vSplitStep[s] : slope;
        row = here ? float(n - 1 - s) : row;
        hit = hit || here;
    }
    if (!hit)
        return 1.0;
    vec4 p = origin + viewDist / (DepthPlanes.x * vNear.w) * slope;
    float rows = ShadowMap_Splits.x;
#else
    vec4 p = vec4(0.0, 0.0, 0.0, 1.0);
    float row = 0.0, rows = 1.0;
#endif
#if defined(NORMAL_SHADOWMAP) || defined(SPLIT_SHADOWMAP)
    if (p.w <= 0.0)
        return 1.0;
    vec3 q = p.xyz / p.w;
    vec2 uv = vec2(q.x * 0.5 + 0.5, 0.5 - q.y * 0.5);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
        return 1.0;
    uv.y = (row + uv.y) / rows;
    float stored = texture(s10, uv).r;
    return q.z - LightScales.w > stored ? 0.0 : 1.0;
#else
    return 1.0;
#endif
}

vec3 Decal(sampler2D s, vec3 n) {
    return texture(s, n.xz * 0.5 + 0.5).rgb;
}

void MainPS() {
#ifdef SKY_LIGHT
    vec2 ndc = vClip.xy; // its quad is in clip space, w 1
#else
    vec2 ndc = vClip.xy / vClip.w;
#endif
    vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    float depth = texture(s0, uv).r;
#ifdef DEBUG
    dx_FragColor = vec4(LightColor.rgb * 0.25, 1.0);
    return;
#endif
    if (depth >= 1.0) {
        dx_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    // The surface from the pixel's near point and its depth, as the inverse matrix would make it.
#ifdef SKY_LIGHT
    vec4 w = vNear + depth * matViewProjectionInv[2];
#else
    vec4 w = vNear + (depth * vClip.w) * matViewProjectionInv[2];
#endif
    vec3 P = w.xyz / w.w;
    vec4 nTex = texture(s1, uv);
    vec3 N = normalize(nTex.rgb * 2.0 - 1.0);
    vec4 albedo = texture(s2, uv);
    vec3 specCol = texture(s3, uv).rgb;
    float ao = albedo.a;
    vec3 V = normalize(CameraPos.xyz - P);

    vec3 L = vec3(0.0, 1.0, 0.0);
    float att = 1.0;
    vec3 colour = LightColor.rgb;
#if defined(SKY_LIGHT)
    L = LightDir.xyz;
#elif defined(BOX_LIGHT)
    // The box's axes are the rows of its world matrix; LightRange holds its half sizes.
    vec3 d = P - LightPos.xyz;
    vec3 local = vec3(dot(d, normalize(LightMTr[0].xyz)), dot(d, normalize(LightMTr[1].xyz)),
                      dot(d, normalize(LightMTr[2].xyz)));
    vec3 edge = clamp((LightRange.xyz - abs(local)) / max(LightRange.xyz * 0.2, vec3(1.0)), 0.0, 1.0);
    att = edge.x * edge.y * edge.z;
    L = DirVector.w > 0.0 ? -DirVector.xyz : normalize(LightMTr[1].xyz);
#else
    vec3 toLight = LightPos.xyz - P;
    float dist = length(toLight);
    L = toLight / max(dist, 0.0001);
    float range = max(LightRange.y, 0.0001);
    float start = min(LightRange.x, range * 0.999);
    att = clamp((range - dist) / (range - start), 0.0, 1.0);
    att *= att;
#ifdef COLOREND
    colour = mix(LightColor.rgb, LightColorEnd.rgb, clamp(dist / range, 0.0, 1.0));
#endif
#endif
#if defined(SPOT_LIGHT) || defined(PROJECT_LIGHT)
    vec4 sp = TransformRowMajor(vec4(P, 1.0), SpotLight_MatProjector);
    vec2 st = sp.w > 0.0 ? sp.xy / sp.w : vec2(2.0);
#endif
#ifdef SPOT_LIGHT
    float r = length(st);
    float cone = sp.w > 0.0 ? clamp((1.0 - r) / 0.25, 0.0, 1.0) : 0.0;
#ifdef OVERSHOOT
    cone = sp.w > 0.0 ? 1.0 : 0.0;
#endif
    att *= cone;
#endif
#ifdef PROJECT_LIGHT
    vec2 puv = vec2(st.x * 0.5 + 0.5, 0.5 - st.y * 0.5) * ProjUV.zw + ProjUV.xy;
    colour *= texture(s7, puv).rgb;
#endif
    float ndl = dot(N, L);
    float diffuse = max(ndl, 0.0);
#ifdef SCATTERING
    // A soft wrap past the terminator, from the scattering ramp.
    diffuse = max(diffuse, texture(s4, vec2(ndl * 0.5 + 0.5, 0.5)).g * 0.15);
#endif
    float dotAtt = LightAtt.x > 0.0 ? mix(1.0, diffuse, LightAtt.x) : 1.0;
    vec3 H = normalize(L + V);
    float gloss = max(1.0, nTex.a * 64.0);
    float specular = pow(max(dot(N, H), 0.0), gloss) * LightScales.z * step(0.0, ndl);
    float shadow = 1.0;
#if defined(NORMAL_SHADOWMAP) || defined(SPLIT_SHADOWMAP)
    // The view distance from the stored depth (DepthPlanes.w / (DepthPlanes.z - z/w)).
    shadow = ShadowAt(P, DepthPlanes.z - depth > 0.0 ? DepthPlanes.w / (DepthPlanes.z - depth) : 1.0e6);
#endif
#ifdef SELFSHADOW
    shadow *= texture(s5, uv).r;
#endif
    float aoDirect = mix(1.0, ao, LightScales.y);
    float aoAmbient = mix(1.0, ao, LightScales.x);
    vec3 lit = vec3(0.0);
#if !defined(SKY_LIGHT) || defined(DIRECT_LIGHT)
    lit += (albedo.rgb * diffuse + specCol * specular) * colour * att * shadow * aoDirect * dotAtt;
#endif
#ifdef SKY_AMBIENT
    float up = AmbientDirVector.w > 0.0 ? dot(N, AmbientDir.xyz) : 1.0;
    float amb = mix(1.0, up * 0.5 + 0.5, AmbientDir.w);
    lit += albedo.rgb * AmbientLightColor.rgb * amb * aoAmbient;
#endif
    // The fixed colours light every surface alike: the light's ambient share.
    lit += albedo.rgb * FixedLightSum.rgb * att * aoAmbient;
#ifdef ENV
    lit += albedo.rgb * EnvDiffuseColor.rgb * Decal(s8, N) * (EnvMult.x + EnvMult.y) * aoAmbient;
    lit += specCol * EnvSpecularColor.rgb * Decal(s9, reflect(-V, N)) * (EnvMult.z + EnvMult.w) * aoAmbient;
#endif
#ifdef FRESNEL
    float f = 1.0 - max(dot(N, V), 0.0);
    float fe = pow(f, 1.0 + FresnelEdge.w * 15.0);
    float fi = pow(1.0 - f, 1.0 + FresnelInner.w * 15.0);
    lit += albedo.rgb * (FresnelInner.rgb * fi * (FresnelMult.x + FresnelMult.y) +
                         FresnelEdge.rgb * fe * (FresnelMult.z + FresnelMult.w)) * att * aoAmbient;
#endif
    dx_FragColor = vec4(lit, 1.0);
}
#endif
