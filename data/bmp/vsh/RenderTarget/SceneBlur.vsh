// The scene blur: DownScale2x2 averages the four texels g_avSampleOffsets
// name; GaussBlur5x5 sums the 13 weighted taps.
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform vec4 g_avSampleOffsets[13];
uniform vec4 g_avSampleWeights[13];
void DownScale2x2() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        sum += texture(s0, vTex + g_avSampleOffsets[i].xy);
    dx_FragColor = sum * 0.25;
}
void GaussBlur5x5() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 13; ++i)
        sum += g_avSampleWeights[i] * texture(s0, vTex + g_avSampleOffsets[i].xy);
    dx_FragColor = sum;
}
#endif
