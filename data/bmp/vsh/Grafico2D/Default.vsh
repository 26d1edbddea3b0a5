// The 2D sprite shader. Positions arrive on the screen with rows running
// downwards. Filters (one define per bit of the record's filter mask): BLUR
// and GLOW use the 25-tap table, ALPHALUMINANCE makes the alpha the
// luminance, DESATURATE turns the colour grey. Its vertex stage is shared by
// the other 2D shaders.
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 2) in vec4 inColor;
layout(location = 4) in vec2 inTex;
uniform vec4 g_avTexMinMax;
out vec4 vColor;
out vec2 vTex;
out vec4 vTexMinMax;
void MainVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vColor = inColor;
    vTex = inTex;
    vTexMinMax = g_avTexMinMax;
}
#endif
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
in vec4 vTexMinMax;
uniform sampler2D s0;
uniform vec4 Levels;
uniform vec4 g_avSampleOffsets[25];
uniform vec4 g_avSampleWeights[25];
vec4 Blurred() {
    vec2 lo = min(vTexMinMax.xy, vTexMinMax.zw), hi = max(vTexMinMax.xy, vTexMinMax.zw);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 25; ++i)
        sum += texture(s0, clamp(vTex + g_avSampleOffsets[i].xy, lo, hi)) * g_avSampleWeights[i];
    return sum;
}
void MainPS() {
    vec4 t = texture(s0, vTex);
#ifdef FILTER_BLUR
    t = Blurred();
#endif
#ifdef FILTER_GLOW
    t.rgb += Blurred().rgb;
#endif
#ifdef FILTER_ALPHALUMINANCE
    t.a = dot(t.rgb, vec3(0.299, 0.587, 0.114));
#endif
#ifdef FILTER_DESATURATE
    t.rgb = vec3(dot(t.rgb, vec3(0.299, 0.587, 0.114)));
#endif
    vec4 c = vec4(t.rgb * vColor.rgb, t.a);
    if (Levels.x > 0.5)
        c.a *= vColor.a;
    dx_FragColor = c;
}
#endif
