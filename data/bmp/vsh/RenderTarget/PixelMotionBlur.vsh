// Composite of the pixel motion blur: s0 velocities (alpha 1: object motion,
// else the camera's motion rebuilt from the linear depth s2 and the last
// view-projection), s1 the scene, s3 the distortion the particles drew
// (red and green around 0.5 shift the picture, scaled by DeformationScale,
// and add DeformationVelScale to the motion). The scene is averaged along
// the motion, 8 taps (HQ: 16), VelocityPower setting the reach. DEBUG shows
// the motion vectors.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex;
out vec2 vTex;
void PixelMotionBlurVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
uniform vec4 VelocityPower;
uniform vec4 DeformationScale;
uniform vec4 DeformationVelScale;
uniform vec4 DepthPlanes;
uniform vec4 matViewProjectionInv[4];
uniform vec4 CurrentViewProj[4];
uniform vec4 LastViewProj[4];
uniform vec4 VelocityScale;
void PixelMotionBlur_PS() {
    // Straight-line reads and selects rather than branches: a software
    // rasteriser runs every side of a branch anyway, and costs more when the
    // reads sit inside one. Each value is computed as the branches did.
    vec4 vel = texture(s0, vTex);
    float depth = texture(s2, vTex).r;
    vec4 dist = texture(s3, vTex);
    // The camera did not move (its two matrices are equal, as the engine
    // found before the draw; y of VelocityScale): its motion is not used.
    bool cameraStill = VelocityScale.y == 0.0;
    // This frame's screen point is the pixel's own; the last frame's comes
    // from the unprojected point, whose scale cancels in the division.
    vec2 ndc = vec2(vTex.x * 2.0 - 1.0, 1.0 - vTex.y * 2.0);
    vec4 w = TransformRowMajor(vec4(ndc, min(depth, 0.999999), 1.0), matViewProjectionInv);
    vec4 b = TransformRowMajor(w, LastViewProj);
    vec2 camera = (ndc - b.xy / (abs(b.w) > 1e-6 ? b.w : 1e-6)) * vec2(0.5, -0.5) * VelocityScale.x;
    camera = clamp(camera, vec2(-1.0), vec2(1.0));
    vec2 v = vel.a > 0.5 ? vel.rg * 2.0 - 1.0 : (cameraStill ? vec2(0.0) : camera);
    bool deform = DeformationScale.x != 0.0 || DeformationVelScale.x != 0.0;
    vec2 d = deform && dist.a > 0.0 ? dist.rg * 2.0 - 1.0 : vec2(0.0);
    vec2 uv = vTex + d * DeformationScale.x * 0.1;
    vec2 reach = (v + d * DeformationVelScale.x) * VelocityPower.x * 10.0;
#ifdef DEBUG
    dx_FragColor = vec4(0.5 + v * 0.5, length(d), 1.0);
#else
#ifdef HQ
    const int taps = 16;
#else
    const int taps = 8;
#endif
    vec4 centre = texture(s1, uv);
    // Less than half a texel of motion: nothing to spread.
    vec2 texels = reach * vec2(textureSize(s1, 0));
    bool still = dot(texels, texels) < 0.25;
    // The clamped sampler keeps the taps on the picture's edge. No taps
    // where nothing spreads: a loop is the one construct a software
    // rasteriser leaves early, once none of the pixels it runs together go on.
    vec2 step = reach / float(taps - 1);
    vec2 at = uv + reach * 0.5;
    vec3 sum = vec3(0.0);
    int n = still ? 0 : taps;
    for (int i = 0; i < n; ++i) {
        sum += texture(s1, at).rgb;
        at -= step;
    }
    dx_FragColor = still ? centre : vec4(sum / float(taps), centre.a);
#endif
}
#endif
