// Blobs: the canvas (s0) starts white and the blob particles darken it; the
// field 1 - red is a liquid surface where it passes g_Threshold. Its normal
// comes from the field's slope over g_KernelSize (texture units), flattened
// towards the view by g_NormalPlain; the surface takes g_Color lit by that
// normal plus the environment (s2, looked up by the reflected view
// direction turned to the world by matViewInv) tinted by g_ColorEnv. Elsewhere
// the scene (s1) shows.
//#include <Common>
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform vec4 g_Threshold;
uniform vec4 g_Color;
uniform vec4 g_ColorEnv;
uniform vec4 g_KernelSize;
uniform vec4 g_NormalPlain;
uniform vec4 RenderMult;
uniform vec4 matViewInv[4];
float Field(vec2 uv) {
    return 1.0 - texture(s0, clamp(uv, vec2(0.0), vec2(1.0))).r;
}
void Blobs() {
    vec4 scene = texture(s1, vTex);
    float f = Field(vTex);
    if (f <= g_Threshold.x) {
        dx_FragColor = scene;
        return;
    }
    vec2 k = g_KernelSize.xy;
    float dx = Field(vTex + vec2(k.x, 0.0)) - Field(vTex - vec2(k.x, 0.0));
    float dy = Field(vTex + vec2(0.0, k.y)) - Field(vTex - vec2(0.0, k.y));
    vec3 n = normalize(mix(vec3(-dx, dy, 0.25), vec3(0.0, 0.0, 1.0), clamp(g_NormalPlain.x, 0.0, 1.0)));
    vec3 r = reflect(vec3(0.0, 0.0, -1.0), n);
    vec3 world = normalize(TransformRowMajor(vec4(r, 0.0), matViewInv).xyz);
    vec3 env = texture(s2, world.xy * 0.5 + 0.5).rgb;
    float light = 0.35 + 0.65 * max(n.z, 0.0);
    vec3 colour = (g_Color.rgb * light + env * g_ColorEnv.rgb) * RenderMult.x;
    float edge = clamp((f - g_Threshold.x) * 8.0, 0.0, 1.0);
    dx_FragColor = vec4(mix(scene.rgb, colour, edge * max(g_Color.a, 0.0)), scene.a);
}
#endif
