// The model-effect programs: scene geometry drawn again over the lit picture.
// Vertex variants: SKINNING, PERPIXEL (normal and view direction for the rim
// terms), UVMODIFIER (scroll and scale), EXTRUDE (the phantom's offset copy),
// BLEND_SPIDERBRIDGE (fades in near the character's position).
// Pixel variants: BLEND (tinted, blended by its alpha), GLOW (the glow map's
// glow component added), GLOW_FLICK, BURN, PHANTOM (inner and edge colours
// by the view angle), SELECTED (a rim highlight), BOOKPAPERMASK (alpha only).
// BLEND_DECAL: drawn in the G-buffer's decal step, where only the surface
// colour target (the second output) takes writes; it gets the decal's colour.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColor;
layout(location = 4) in vec2 inTex;
layout(location = 14) in vec4 inWeights;
layout(location = 15) in vec4 inIndices;
#if defined(EXTRUDE) || defined(BLEND_SPIDERBRIDGE)
uniform vec4 VSParams1;
#endif
#ifdef SKINNING
uniform vec4 Bones[114];
#endif
uniform vec4 World[4];
uniform vec4 WorldView[4];
uniform vec4 WorldViewProj[4];
uniform vec4 CameraPos;
#ifdef UVMODIFIER
uniform vec4 UVModifier;
#endif
out vec4 vColor;
out vec2 vTex;
out vec3 vNormal;
out vec3 vView;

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
    vec4 w = inWeights;
    float rest = 1.0 - w.x - w.y - w.z;
    pos = vec4(BoneApply(idx.x, pos) * w.x + BoneApply(idx.y, pos) * w.y + BoneApply(idx.z, pos) * w.z +
                   BoneApply(idx.w, pos) * rest,
               1.0);
    nrm = BoneApply(idx.x, vec4(nrm, 0.0));
#endif
#ifdef EXTRUDE
    pos.xyz += VSParams1.xyz;
#endif
    gl_Position = TransformRowMajor(pos, WorldViewProj);
    vColor = inColor;
    vTex = inTex;
#ifdef UVMODIFIER
    vTex = inTex * UVModifier.zw + UVModifier.xy;
#endif
#ifdef BLEND_SPIDERBRIDGE
    // Local position against the character's (already in this model's space).
    float d = length(pos.xyz - VSParams1.xyz);
    vColor.a *= clamp(1.0 - d / max(VSParams1.w, 0.001), 0.0, 1.0);
#endif
    vec3 worldPos = TransformRowMajor(pos, World).xyz;
    vNormal = normalize(TransformRowMajor(vec4(nrm, 0.0), World).xyz);
    vView = CameraPos.xyz - worldPos;
}
#endif
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
in vec3 vNormal;
in vec3 vView;
uniform sampler2D s0;
#ifdef USE_BUMP
uniform sampler2D s1;
#endif
uniform vec4 RenderMult;
uniform vec4 Alpha;
uniform vec4 Color;
uniform vec4 Params1;
uniform vec4 Params2;
#ifdef BLEND_DECAL
layout(location = 1) out vec4 dx_FragData1;
#endif

// 0 facing the camera, 1 at the silhouette.
float Rim() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(vView);
    return 1.0 - abs(dot(n, v));
}

void MainPS() {
    vec4 t = texture(s0, vTex);
#ifdef ALPHATEST
    if (t.a < 0.5)
        discard;
#endif
#if defined(BOOKPAPERMASK)
    dx_FragColor = vec4(0.0, 0.0, 0.0, t.a * RenderMult.a);
#elif defined(BLEND)
    vec4 c = t * Color;
#ifdef BLEND_VERTEXCOLORMULT
    c *= vColor;
#else
    c.a *= vColor.a;
#endif
    dx_FragColor = vec4(c.rgb * RenderMult.rgb, c.a);
#ifdef BLEND_DECAL
    // The surface colour is the picture's own, before the frame's light scale.
    dx_FragData1 = c;
#endif
#elif defined(GLOW)
    float g = dot(t, Color) * Alpha.x;
#ifdef GLOW_FLICK
    g *= 1.0 - Params1.z * (0.5 + 0.5 * sin(Params1.x * 6.2831853 + Params1.y * gl_FragCoord.x)) * Params1.w;
#endif
    dx_FragColor = vec4(t.rgb * g * RenderMult.rgb, 1.0);
#elif defined(BURN)
    dx_FragColor = vec4(Color.rgb * RenderMult.rgb, clamp(Alpha.x * (1.0 - t.a * 0.5), 0.0, 1.0));
#elif defined(PHANTOM)
    float f = Rim();
#ifdef USE_BUMP
    f = clamp(f + (texture(s1, vTex).g - 0.5) * 0.2, 0.0, 1.0);
#endif
    vec3 inner = Params1.rgb * pow(1.0 - f, Params1.w);
    vec3 edge = Params2.rgb * pow(f, Params2.w);
    dx_FragColor = vec4((Color.rgb * t.rgb + inner + edge) * RenderMult.rgb, clamp(Alpha.x * Color.a, 0.0, 1.0));
#elif defined(SELECTED)
    float f = pow(Rim(), Params2.y * 0.125 + 0.5);
    float pulse = 0.5 + 0.5 * sin(Params1.x * Params2.z + Params1.z * gl_FragCoord.x * 0.01);
    float s = clamp(f * Params2.x * (0.5 + 0.5 * pulse) * max(Params1.y, 0.25), 0.0, 1.0);
    dx_FragColor = vec4(Color.rgb * s * RenderMult.rgb, s * 0.5);
#else
    dx_FragColor = vec4(t.rgb * RenderMult.rgb, t.a);
#endif
}
#endif
