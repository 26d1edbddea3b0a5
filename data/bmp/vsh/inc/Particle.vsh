// Shared by the particle programs. Vertices arrive in world space (SCORER:
// on the screen, x and y in -1..1 with rows downwards, at the front; SCORER_Z
// keeps their depth); the renderers pack colours at 1 / ColorMult, which
// gives them back here, and ColorMult.w is the renderer's Alpha. Samplers: s0
// the material's diffuse map, s1 and s2 its other maps, s10 the G-buffer
// depth (z/w; view distance = DepthPlanes.w / (DepthPlanes.z - r)) or the
// shadow map, s11 the shadow map's second texture.
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 2) in vec4 inColor;
layout(location = 4) in vec2 inTex;
uniform vec4 World[4];
uniform vec4 View[4];
uniform vec4 WorldView[4];
uniform vec4 WorldViewProj[4];
uniform vec4 CameraPos;
uniform vec4 ColorMult;
out vec4 vColor;
out vec2 vTex;
out vec4 vClip;
out vec3 vWorld;
out float vViewZ;

void ParticleVertex() {
    vec4 pos = vec4(inPos.xyz, 1.0);
#if defined(SCORER_Z)
    vec4 clip = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
#elif defined(SCORER)
    vec4 clip = vec4(inPos.x, -inPos.y, 0.0, 1.0);
#else
    vec4 clip = TransformRowMajor(pos, WorldViewProj);
#endif
    gl_Position = clip;
    vClip = clip;
    vec4 world = TransformRowMajor(pos, World);
    vWorld = world.xyz;
    vViewZ = TransformRowMajor(world, View).z;
    vColor = vec4(inColor.rgb * ColorMult.rgb, inColor.a * ColorMult.a);
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
in vec4 vClip;
in vec3 vWorld;
in float vViewZ;
uniform sampler2D s0;
uniform sampler2D s10;
uniform vec4 DepthPlanes;
uniform vec4 SoftZDistance;

vec2 ScreenUV() {
    vec2 ndc = vClip.xy / vClip.w;
    return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
}

float SceneDepth(vec2 uv) {
    return texture(s10, uv).r;
}

// The view distance of the scene behind the pixel; far away where nothing was drawn.
float SceneDistance(vec2 uv) {
    float r = SceneDepth(uv);
    if (r >= 1.0 || DepthPlanes.z - r <= 0.0)
        return 1.0e6;
    return DepthPlanes.w / (DepthPlanes.z - r);
}

// 1 far in front of the scene, down to 0 where the particle meets it.
float SoftFade() {
    float gap = SceneDistance(ScreenUV()) - abs(vViewZ);
    return clamp(gap / max(SoftZDistance.x, 0.001), 0.0, 1.0);
}
#endif
