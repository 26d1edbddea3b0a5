// Ghost trail: BlendPS lays the scene over the trail by BlendAlpha, BlurPS
// spreads the trail with four weighted taps shifted by BlurOffset, PresentPS
// copies the trail out. The frame never runs these programs.
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex;
out vec2 vTex;
void mainVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform vec4 BlendAlpha;
uniform vec4 g_avSampleOffsets[4];
uniform vec4 g_avSampleWeights[4];
uniform vec4 BlurOffset;
void BlendPS() {
    dx_FragColor = vec4(texture(s0, vTex).rgb, BlendAlpha.x);
}
void BlurPS() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        sum += texture(s0, vTex + g_avSampleOffsets[i].xy + BlurOffset.xy) * g_avSampleWeights[i];
    dx_FragColor = sum;
}
void PresentPS() {
    dx_FragColor = texture(s0, vTex);
}
#endif
