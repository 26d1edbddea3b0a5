// Silhouette: FillVS/FillPS draw the chosen models flat in FillColor into the
// mask (alpha 1 where drawn; SKINNING bends them by Bones). The composite
// filters the mask with the 2x2 box (g_avSampleOffsets, g_avSampleWeights)
// and lays its colour over the scene (s1) by its coverage. DEBUG shows the
// mask alone. CameraPos, Alpha and DXTNORMAL are taken and not needed by the
// flat fill.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex;
layout(location = 14) in vec4 inWeights;
layout(location = 15) in vec4 inIndices;
uniform vec4 World[4];
uniform vec4 WorldViewProj[4];
#ifdef SKINNING
uniform vec4 Bones[114];
vec3 BoneApply(int b, vec4 p) {
    return vec3(dot(p, Bones[b * 3]), dot(p, Bones[b * 3 + 1]), dot(p, Bones[b * 3 + 2]));
}
#endif
out vec2 vTex;
out vec3 vWorld;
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
    vWorld = TransformRowMajor(pos, World).xyz;
    vTex = inTex;
}
void SilhouetteVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform vec4 CameraPos;
uniform vec4 FillColor;
uniform vec4 Alpha;
uniform vec4 g_RenderMult;
uniform vec4 g_avSampleOffsets[4];
uniform vec4 g_avSampleWeights[4];
void FillPS() {
    dx_FragColor = vec4(FillColor.rgb, 1.0);
}
void SilhouettePS() {
    vec4 m = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        m += texture(s0, vTex + g_avSampleOffsets[i].xy) * g_avSampleWeights[i];
#ifdef DEBUG
    dx_FragColor = vec4(m.rgb, 1.0);
#else
    vec4 scene = texture(s1, vTex);
    float cover = clamp(m.a, 0.0, 1.0);
    vec3 colour = cover > 0.0 ? m.rgb / cover : vec3(0.0);
    dx_FragColor = vec4(mix(scene.rgb, colour * g_RenderMult.x, cover * 0.75), scene.a);
#endif
}
#endif
