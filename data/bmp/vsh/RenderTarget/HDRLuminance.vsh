// Measuring the scene's brightness. GreyScaleDownSample turns four source
// texels (tcLumOffsets) into luminance, scaled back by RenderMult.x;
// DownSample averages nine texels (tcDSOffsets) of the chain; DirectLum
// takes this frame's value (stage 1), AdaptedLum moves last frame's value
// (stage 0) toward it by Elapsed.x; both keep the result within
// MinMaxLuminance.xy. LuminanceDisplay shows a chain target in grey.
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform vec4 tcLumOffsets[4];
uniform vec4 RenderMult;
uniform vec4 tcDSOffsets[9];
uniform vec4 Elapsed;
uniform vec4 MinMaxLuminance;
const vec3 kLumWeights = vec3(0.2125, 0.7154, 0.0721);
void LuminanceDisplay() {
    dx_FragColor = vec4(vec3(texture(s0, vTex).r), 1.0);
}
void GreyScaleDownSample() {
    float sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += dot(texture(s0, vTex + tcLumOffsets[i].xy).rgb, kLumWeights);
    dx_FragColor = vec4(sum * 0.25 * RenderMult.x, 0.0, 0.0, 1.0);
}
void DownSample() {
    float sum = 0.0;
    for (int i = 0; i < 9; ++i)
        sum += texture(s0, vTex + tcDSOffsets[i].xy).r;
    dx_FragColor = vec4(sum / 9.0, 0.0, 0.0, 1.0);
}
void AdaptedLum() {
    float previous = texture(s0, vec2(0.5)).r;
    float current = texture(s1, vec2(0.5)).r;
    float adapted = previous + (current - previous) * Elapsed.x;
    dx_FragColor = vec4(clamp(adapted, MinMaxLuminance.x, MinMaxLuminance.y), 0.0, 0.0, 1.0);
}
void DirectLum() {
    float current = texture(s1, vec2(0.5)).r;
    dx_FragColor = vec4(clamp(current, MinMaxLuminance.x, MinMaxLuminance.y), 0.0, 0.0, 1.0);
}
#endif
