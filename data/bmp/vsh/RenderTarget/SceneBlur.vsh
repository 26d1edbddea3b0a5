// The scene blur: DownScale2x2 averages the 2 x 2 texels around the pixel;
// GaussBlur5x5 sums the 13 weighted taps of the 5 x 5 diamond. The taps are
// made from g_vTexelSize (x, y: one texel of the picture read) rather than
// read from a table of offsets, and a weight is one number: the software
// rasteriser pays for every vector of constants at every pixel.
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform vec4 g_vTexelSize;
uniform vec4 g_avSampleWeights[13];
const vec2 kBox2x2[4] = vec2[4](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5), vec2(0.5, 0.5));
// In the order the weights come: column by column, from the left.
const vec2 kDiamond5x5[13] = vec2[13](vec2(-2.0, 0.0), vec2(-1.0, -1.0), vec2(-1.0, 0.0), vec2(-1.0, 1.0),
                                      vec2(0.0, -2.0), vec2(0.0, -1.0), vec2(0.0, 0.0), vec2(0.0, 1.0),
                                      vec2(0.0, 2.0), vec2(1.0, -1.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                      vec2(2.0, 0.0));
void DownScale2x2() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        sum += texture(s0, vTex + kBox2x2[i] * g_vTexelSize.xy);
    dx_FragColor = sum * 0.25;
}
void GaussBlur5x5() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 13; ++i)
        sum += g_avSampleWeights[i].x * texture(s0, vTex + kDiamond5x5[i] * g_vTexelSize.xy);
    dx_FragColor = sum;
}
#endif
