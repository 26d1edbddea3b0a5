// Shadow volume programs. MainVS works in the camera's view space: a vertex
// whose normal faces away from the light ("LightView": the light's position
// in view space, w the far distance) is pushed away from the light by the
// far distance, so the faces turned from the light close the volume behind
// the caster. The two-sided depth-fail stencil counts the volume's faces
// behind each pixel. MainPS writes nothing the stencil needs; DEBUG shows
// the volumes in a translucent colour, ALPHATEST cuts holes with s0.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 1) in vec3 inNormal;
layout(location = 4) in vec2 inTex;
layout(location = 14) in vec4 inWeights;
layout(location = 15) in vec4 inIndices;
#ifdef SKINNING
uniform vec4 Bones[114];
#endif
uniform vec4 LightView;
uniform vec4 matWorldView[4];
uniform vec4 matProj[4];
uniform vec4 matWorldViewProj[4];
out vec2 vTex;

#ifdef SKINNING
vec3 BoneApply(int b, vec4 p) {
    return vec3(dot(p, Bones[b * 3]), dot(p, Bones[b * 3 + 1]), dot(p, Bones[b * 3 + 2]));
}
#endif

void MainVS() {
    vec4 pos = vec4(inPos.xyz, 1.0);
    vec4 nrm = vec4(inNormal, 0.0);
#ifdef SKINNING
    vec4 bi = inIndices;
    ivec4 idx = ivec4(bi + 0.5);
    vec4 w = inWeights;
    float rest = 1.0 - w.x - w.y - w.z;
    pos = vec4(BoneApply(idx.x, pos) * w.x + BoneApply(idx.y, pos) * w.y + BoneApply(idx.z, pos) * w.z +
                   BoneApply(idx.w, pos) * rest,
               1.0);
    nrm = vec4(BoneApply(idx.x, nrm) * w.x + BoneApply(idx.y, nrm) * w.y + BoneApply(idx.z, nrm) * w.z +
                   BoneApply(idx.w, nrm) * rest,
               0.0);
#endif
    vec3 view = TransformRowMajor(pos, matWorldView).xyz;
    vec3 n = TransformRowMajor(nrm, matWorldView).xyz;
    vec3 away = view - LightView.xyz;
    if (dot(n, away) > 0.0)
        view += normalize(away) * LightView.w;
    gl_Position = TransformRowMajor(vec4(view, 1.0), matProj);
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
void MainPS() {
#ifdef ALPHATEST
    if (texture(s0, vTex).a < 0.5)
        discard;
#endif
#ifdef DEBUG
    dx_FragColor = vec4(0.2, 0.2, 0.9, 0.25);
#else
    dx_FragColor = vec4(0.0, 0.0, 0.0, 0.0);
#endif
}
#endif
