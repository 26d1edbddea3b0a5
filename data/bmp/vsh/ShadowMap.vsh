// Shadow map programs. Colour mode writes the light-space depth z/w into
// the red channel of an R_32F map; DEPTH_SHADOWMAP leaves the depth target
// alone to hold it. "Bias" (x world or models, double-faced chosen by the
// caller) pushes the depth away from the light. ClearVS/ClearPS fill the
// map with the farthest depth.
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
uniform vec4 Bias;
uniform vec4 DisolveLevels;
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
#ifdef SKINNING_ONE
    pos = vec4(BoneApply(idx.x, pos), 1.0);
#else
    float rest = 1.0 - w.x - w.y - w.z;
    pos = vec4(BoneApply(idx.x, pos) * w.x + BoneApply(idx.y, pos) * w.y + BoneApply(idx.z, pos) * w.z +
                   BoneApply(idx.w, pos) * rest,
               1.0);
#endif
#endif
    vec4 clip = TransformRowMajor(pos, WorldViewProj);
    clip.z += Bias.x * 1e-5 * clip.w;
    gl_Position = clip;
    vDepth = clip.zw;
    vTex = inTex;
}

void ClearVS() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    gl_Position = vec4(corner, 1.0, 1.0);
    vDepth = vec2(1.0, 1.0);
    vTex = corner;
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
in vec2 vDepth;
uniform sampler2D s0;
uniform vec4 LightPlanes;
void MainPS() {
#ifdef ALPHATEST
    if (texture(s0, vTex).a < 0.5)
        discard;
#endif
    float depth = vDepth.y != 0.0 ? vDepth.x / vDepth.y : 1.0;
#ifdef LEAF_DEPTHREPLACE
    depth += LightPlanes.w * 0.0;
#endif
    dx_FragColor = vec4(depth, 0.0, 0.0, 1.0);
}

void ClearPS() {
    dx_FragColor = vec4(1.0, 1.0, 1.0, 1.0);
}
#endif
