// Radial blur: each pixel averages samples along the line towards Pivot
// (0..1, y down); g_Off and g_Scale set where the line starts and how far
// the samples spread; g_Value blends the result over the source and Color
// tints it by its alpha.
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform vec4 g_Value;
uniform vec4 g_Off;
uniform vec4 g_Scale;
uniform vec4 Pivot;
uniform vec4 Color;
void RadialBlur() {
    vec4 base = texture(s0, vTex);
    vec2 d = vTex - Pivot.xy;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 12; ++i) {
        float s = 1.0 - (g_Off.x + g_Scale.x * float(i)) * g_Value.x;
        sum += texture(s0, Pivot.xy + d * s).rgb;
    }
    vec3 blurred = mix(sum / 12.0, Color.rgb, clamp(Color.a, 0.0, 1.0));
    dx_FragColor = vec4(mix(base.rgb, blurred, clamp(g_Value.x, 0.0, 1.0)), base.a);
}
#endif
