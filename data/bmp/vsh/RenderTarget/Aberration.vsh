// Aberration: the level's animated strip (frames on s1 and s2, blended by
// FramePhase) gives each pixel a shift; red and blue of the picture (s0) are
// read on either side of it, scaled by g_Value, green stays put. FrameTime
// adds a slow sway.
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform vec4 g_Value;
uniform vec4 FrameTime;
uniform vec4 FramePhase;
void mainPS() {
    vec4 strip = mix(texture(s1, vTex), texture(s2, vTex), clamp(FramePhase.x, 0.0, 1.0));
    vec2 shift = (strip.rg - 0.5 + vec2(sin(FrameTime.x), cos(FrameTime.x)) * 0.05) * g_Value.x * 0.02;
    vec4 base = texture(s0, vTex);
    float r = texture(s0, clamp(vTex + shift, vec2(0.0), vec2(1.0))).r;
    float b = texture(s0, clamp(vTex - shift, vec2(0.0), vec2(1.0))).b;
    dx_FragColor = vec4(r, base.g, b, base.a);
}
#endif
