// The scene blur: DownScale2x2 averages the 2 x 2 texels around the pixel;
// GaussBlur5x5 sums the 13 weighted taps of the 5 x 5 diamond, a quarter-size
// texel (two texels of the half-size copy it reads) apart. The taps are made
// from g_vTexelSize (x, y: one texel of the picture read) or as whole-texel
// offsets rather than read from a table, and a weight is one number: the
// software rasteriser pays for every vector of constants at every pixel.
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform vec4 g_vTexelSize;
uniform vec4 g_avSampleWeights[13];
const vec2 kBox2x2[4] = vec2[4](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5), vec2(0.5, 0.5));
void DownScale2x2() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        sum += texture(s0, vTex + kBox2x2[i] * g_vTexelSize.xy);
    dx_FragColor = sum * 0.25;
}
// In the order the weights come: column by column, from the left. An
// offset moves the filter's texels, not the place, which costs no sum.
void GaussBlur5x5() {
    vec4 sum = vec4(0.0);
    sum += g_avSampleWeights[0].x * textureOffset(s0, vTex, ivec2(-4, 0));
    sum += g_avSampleWeights[1].x * textureOffset(s0, vTex, ivec2(-2, -2));
    sum += g_avSampleWeights[2].x * textureOffset(s0, vTex, ivec2(-2, 0));
    sum += g_avSampleWeights[3].x * textureOffset(s0, vTex, ivec2(-2, 2));
    sum += g_avSampleWeights[4].x * textureOffset(s0, vTex, ivec2(0, -4));
    sum += g_avSampleWeights[5].x * textureOffset(s0, vTex, ivec2(0, -2));
    sum += g_avSampleWeights[6].x * texture(s0, vTex);
    sum += g_avSampleWeights[7].x * textureOffset(s0, vTex, ivec2(0, 2));
    sum += g_avSampleWeights[8].x * textureOffset(s0, vTex, ivec2(0, 4));
    sum += g_avSampleWeights[9].x * textureOffset(s0, vTex, ivec2(2, -2));
    sum += g_avSampleWeights[10].x * textureOffset(s0, vTex, ivec2(2, 0));
    sum += g_avSampleWeights[11].x * textureOffset(s0, vTex, ivec2(2, 2));
    sum += g_avSampleWeights[12].x * textureOffset(s0, vTex, ivec2(4, 0));
    dx_FragColor = sum;
}
#endif
