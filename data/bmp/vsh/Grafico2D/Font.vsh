// Text with effects: glyphs are filled in white into an off-screen target
// (CLEAR empties the text's rectangle first, FILL draws the glyphs), then the
// target (sampler 1) is composed back: COPY in the text colour, DARKNESS the
// glyphs in the text colour over a blurred black shadow of their alpha (25
// taps, strength Levels.w), BURN and SHINE additive glows of strength
// Levels.w. The target covers the screen: vTex is the screen fraction.
// Rect is the text's rectangle in screen fractions.
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform vec4 Levels;
uniform vec4 Rect;
uniform vec4 Color;
uniform vec4 g_avSampleOffsets[25];
uniform vec4 g_avSampleWeights[25];
void MainPS() {
#ifdef CLEAR
    dx_FragColor = vec4(0.0);
#endif
#ifdef FILL
    float a = texture(s0, vTex).a * vColor.a;
    dx_FragColor = vec4(1.0, 1.0, 1.0, a);
#endif
#ifdef COPY
    vec4 t = texture(s1, vTex);
    dx_FragColor = vec4(Color.rgb * t.rgb, Color.a * t.a);
#endif
#ifdef DARKNESS
    float sum = 0.0;
    for (int i = 0; i < 25; ++i)
        sum += texture(s1, vTex - Levels.xy + g_avSampleOffsets[i].xy).a * g_avSampleWeights[i].a;
    float shadow = clamp(sum * Levels.w, 0.0, 1.0) * Color.a;
    float glyph = texture(s1, vTex).a * Color.a;
    // the glyph over its shadow: one pass under source-alpha blending
    float a = glyph + shadow * (1.0 - glyph);
    dx_FragColor = vec4(a > 0.0 ? Color.rgb * glyph / a : vec3(0.0), a);
#endif
#ifdef BURN
    float g = texture(s1, vTex - Levels.xy).a;
    dx_FragColor = vec4(1.0, 0.45, 0.1, g * Levels.w);
#endif
#ifdef SHINE
    float g = texture(s1, vTex).a;
    dx_FragColor = vec4(1.0, 1.0, 0.9, g * Levels.w);
#endif
}
#endif
