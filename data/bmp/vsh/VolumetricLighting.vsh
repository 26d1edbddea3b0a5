// Volumetric light: the light scattered in the air between the camera and
// the G-buffer's surface, inside one depth slice ("LightPlanes": near and
// far view distances). MainPS marches the view ray through the slice and
// adds light colour x "Value" x the lit share of the samples (attenuation,
// spot cone, shadow map) x the length marched relative to the light's
// range. HQ_0..HQ_3: 4, 8, 16 or 32 samples; without HQ one sample a slice,
// the slice count giving the quality.
//   s0 depth (z/w), s7 the projector, s10 the shadow map.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
uniform vec4 WorldViewProj[4];
uniform vec4 VolumeViewProjInv[4];
uniform vec4 VolumeEye;
uniform vec4 VolumeSplitMat[16];
out vec4 vClip;
// The near plane's point of the pixel, homogeneous: linear in clip space, so
// it interpolates exactly, and the ray from the eye follows from it.
out vec4 vNear;
// Each cascade's map position along the ray: origin + k * step, where the
// point is eye + k * ray. The steps interpolate as the ray does.
out vec4 vSplitStep[4];
flat out vec4 vSplitOrigin[4];
void MainVS() {
    vec4 clip = TransformRowMajor(vec4(inPos.xyz, 1.0), WorldViewProj);
    gl_Position = clip;
    vClip = clip;
    vec4 nearPoint = clip.x * VolumeViewProjInv[0] + clip.y * VolumeViewProjInv[1] + clip.w * VolumeViewProjInv[3];
    vNear = nearPoint;
    vec3 ray = nearPoint.xyz - VolumeEye.xyz * nearPoint.w;
    for (int s = 0; s < 4; ++s) {
        vSplitStep[s] = ray.x * VolumeSplitMat[s * 4] + ray.y * VolumeSplitMat[s * 4 + 1] +
                        ray.z * VolumeSplitMat[s * 4 + 2];
        vSplitOrigin[s] = VolumeEye.x * VolumeSplitMat[s * 4] + VolumeEye.y * VolumeSplitMat[s * 4 + 1] +
                          VolumeEye.z * VolumeSplitMat[s * 4 + 2] + VolumeSplitMat[s * 4 + 3];
    }
}
#endif
#ifdef PIXEL_SHADER
in vec4 vClip;
in vec4 vNear;
in vec4 vSplitStep[4];
flat in vec4 vSplitOrigin[4];
uniform sampler2D s0;
uniform sampler2D s7;
uniform sampler2D s10;
uniform vec4 CameraPos;
uniform vec4 CameraDir; // unit length
uniform vec4 DepthPlanes;
uniform vec4 matViewProjectionInv[4];
uniform vec4 LightMTr[4];
uniform vec4 LightPos;
uniform vec4 LightRange;
uniform vec4 LightColor;
uniform vec4 LightColorEnd;
uniform vec4 LightAtt;
uniform vec4 DirVector;
uniform vec4 SpotLight_MatProjector[4];
uniform vec4 ShadowMap_Mat[4];
uniform vec4 ShadowMap_Size;
uniform vec4 ShadowMap_Params;
uniform vec4 ShadowMap_SplitDist;
uniform vec4 ProjUV;
uniform vec4 LightPlanes;
uniform vec4 Value;

#if defined(HQ_3)
const int kSamples = 32;
#elif defined(HQ_2)
const int kSamples = 16;
#elif defined(HQ_1)
const int kSamples = 8;
#elif defined(HQ_0)
const int kSamples = 4;
#else
const int kSamples = 1;
#endif

//#include <ShadowSplits>

// 1 lit, 0 in shadow. The sky light's strip holds one square per cascade,
// the nearest on top: a point of air reads the nearest split whose far
// distance reaches its view distance, as the lit surfaces do; beyond the
// last one nothing is shadowed. The point is eye + k * ray, viewDist away.
float ShadowAt(vec3 world, float k, float viewDist, int n) {
#if defined(NORMAL_SHADOWMAP)
    vec4 p = TransformRowMajor(vec4(world, 1.0), ShadowMap_Mat);
    float row = 0.0, rows = 1.0;
#elif defined(SPLIT_SHADOWMAP)
    // Selected, not indexed: the software rasteriser reads an array at an
    // index that differs between pixels one lane at a time.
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
    vec4 p = origin + k * slope;
    float rows = float(n);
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
    return q.z - ShadowMap_Params.x * 0.001 > texture(s10, uv).r ? 0.0 : 1.0;
#else
    return 1.0;
#endif
}

// The lit share of one point of air, with its colour.
vec3 LightAt(vec3 P, float k, float viewDist, int n) {
    vec3 colour = LightColor.rgb;
    float att = 1.0;
#if defined(SKY_LIGHT)
#if !defined(DIRECT_LIGHT)
    att = 0.0;
#endif
#elif defined(BOX_LIGHT)
    vec3 d = P - LightPos.xyz;
    vec3 local = vec3(dot(d, normalize(LightMTr[0].xyz)), dot(d, normalize(LightMTr[1].xyz)),
                      dot(d, normalize(LightMTr[2].xyz)));
    vec3 edge = clamp((LightRange.xyz - abs(local)) / max(LightRange.xyz * 0.2, vec3(1.0)), 0.0, 1.0);
    att = edge.x * edge.y * edge.z;
#else
    float dist = length(LightPos.xyz - P);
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
#ifdef OVERSHOOT
    att *= sp.w > 0.0 ? 1.0 : 0.0;
#else
    att *= sp.w > 0.0 ? clamp((1.0 - length(st)) / 0.25, 0.0, 1.0) : 0.0;
#endif
#endif
#ifdef PROJECT_LIGHT
    colour *= texture(s7, vec2(st.x * 0.5 + 0.5, 0.5 - st.y * 0.5) * ProjUV.zw + ProjUV.xy).rgb;
#endif
    return colour * att * ShadowAt(P, k, viewDist, n);
}

void MainPS() {
    vec2 ndc = vClip.xy / vClip.w;
    vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
#ifdef DEBUG
    dx_FragColor = vec4(LightColor.rgb * 0.1, 1.0);
    return;
#endif
    float depth = texture(s0, uv).r;
    // The surface unprojected from the pixel's near point and its depth.
    vec4 w = vNear + (min(depth, 0.999999) * vClip.w) * matViewProjectionInv[2];
    vec3 surface = w.xyz / w.w;
    float surfaceDist = length(surface - CameraPos.xyz);
    vec3 ray = vNear.xyz - CameraPos.xyz * vNear.w;
    float invLen = inversesqrt(max(dot(ray, ray), 1e-30));
    // The slice planes are view depths; along the ray they are further.
    float alongTrue = dot(ray, CameraDir.xyz) * invLen;
    float along = max(alongTrue, 0.05);
    float t0 = max(LightPlanes.x, 0.0) / along;
    float t1 = min(LightPlanes.y / along, surfaceDist);
    if (t1 <= t0) {
        dx_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    int n = int(clamp(floor(ShadowMap_Size.y / max(ShadowMap_Size.x, 1.0) + 0.5), 1.0, 4.0));
    vec3 sum = vec3(0.0);
    float stepLen = (t1 - t0) / float(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        float t = t0 + stepLen * (float(i) + 0.5);
        float k = t * invLen;
        sum += LightAt(CameraPos.xyz + ray * k, k, t * alongTrue, n);
    }
    float range = max(max(LightRange.y, LightRange.x), 1.0);
    dx_FragColor = vec4(sum / float(kSamples) * Value.x * clamp((t1 - t0) / range, 0.0, 1.0), 1.0);
}
#endif
