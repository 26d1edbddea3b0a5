// Depth of field: the sharp scene (s0) blends towards the blurred quarter
// copy (s1) outside the sharp band. The near zone blurs below g_ZDistNear
// over g_ZRangeNear; the far zone above g_ZDistFar over g_ZRangeFar;
// g_Value scales both. Depth (s2) is z/w as the G-buffer keeps it.
// Quads arrive with rows running downwards.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex;
out vec2 vTex;
void mainVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform vec4 RenderMult;
uniform vec4 DepthPlanes;
uniform vec4 g_Value;
uniform vec4 g_ZDistFar;
uniform vec4 g_ZRangeFar;
uniform vec4 g_ZRangeFarInv;
uniform vec4 g_ZDistNear;
uniform vec4 g_ZRangeNear;
uniform vec4 g_ZRangeNearInv;
uniform vec4 g_avPixelSize;
void mainPS() {
    vec4 sharp = texture(s0, vTex);
    float z = texture(s2, vTex).r;
    float d = z >= 1.0 ? DepthPlanes.y : DepthPlanes.w / max(DepthPlanes.z - z, 1e-6);
    float far = clamp((d - g_ZDistFar.x) * g_ZRangeFarInv.x, 0.0, 1.0);
    float near = clamp((g_ZDistNear.x - d) * g_ZRangeNearInv.x, 0.0, 1.0);
    float amount = clamp(max(far, near) * g_Value.x * 4.0, 0.0, 1.0);
    // One linear tap of the blurred quarter copy: its blur is wide enough
    // that the magnification shows no steps.
    vec4 soft = texture(s1, vTex);
    dx_FragColor = vec4(mix(sharp.rgb, soft.rgb, amount), sharp.a);
}
#endif
