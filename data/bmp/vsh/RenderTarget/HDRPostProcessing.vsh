// The bloom. BrightPass keeps what lies above fBrightPassThreshold.x (after
// scaling back by RenderMult.x) and compresses it by fBrightPassOffset.x;
// GaussBlur5x5 and Bloom sum their weighted taps (g_avSampleOffsets,
// g_avSampleWeights); Debug shows a target as it is.
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
uniform sampler2D s0;
uniform vec4 fBrightPassThreshold;
uniform vec4 fBrightPassOffset;
uniform vec4 fBrightPassAlphaMult;
uniform vec4 RenderMult;
uniform vec4 tcDownSampleOffsets[16];
uniform vec4 g_avSampleOffsets[15];
uniform vec4 g_avSampleWeights[15];
void Debug() {
    dx_FragColor = texture(s0, vTex);
}
void BrightPass() {
    vec4 c = texture(s0, vTex);
    vec3 bright = max(c.rgb * RenderMult.x - vec3(fBrightPassThreshold.x), 0.0);
    bright = bright / (vec3(fBrightPassOffset.x) + bright + 0.0001);
    dx_FragColor = vec4(bright, clamp(c.a * fBrightPassAlphaMult.x, 0.0, 1.0));
}
void DownSample() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 16; ++i)
        sum += texture(s0, vTex + tcDownSampleOffsets[i].xy);
    dx_FragColor = sum / 16.0;
}
void GaussBlur5x5() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 13; ++i)
        sum += g_avSampleWeights[i] * texture(s0, vTex + g_avSampleOffsets[i].xy);
    dx_FragColor = sum;
}
void Bloom() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 15; ++i)
        sum += g_avSampleWeights[i] * texture(s0, vTex + g_avSampleOffsets[i].xy);
    dx_FragColor = vec4(sum.rgb, 1.0);
}
#endif
