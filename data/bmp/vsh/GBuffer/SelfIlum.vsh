// The self-illumination programs. With AMBIENT (inside the G-buffer fill)
// the pass writes the G-buffer's depth target alone: z/w as the G-buffer's
// MainPS does. Without it the glow is drawn over the lit picture: the
// diffuse map times "RenderMult".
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
uniform vec4 CameraPos;
out vec4 vColor;
out vec2 vTex;
out vec2 vDepth;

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
    vec4 clip = TransformRowMajor(pos, WorldViewProj);
    gl_Position = clip;
    vDepth = clip.zw;
    vColor = inColor;
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
in vec2 vDepth;
uniform sampler2D s0;
uniform vec4 RenderMult;
void MainPS() {
    vec4 t = texture(s0, vTex);
#ifdef ALPHATEST
    if (t.a < 0.5)
        discard;
#endif
#ifdef AMBIENT
    dx_FragColor = vec4(vDepth.y != 0.0 ? vDepth.x / vDepth.y : 1.0, 0.0, 0.0, 1.0);
#else
    dx_FragColor = vec4(t.rgb * vColor.rgb * RenderMult.rgb, 1.0);
#endif
}
#endif
