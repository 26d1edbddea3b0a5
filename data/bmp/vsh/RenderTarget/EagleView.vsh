// Eagle view: the picture's luminance tinted by g_Color, with the edges of
// the screen darkened; g_Value blends it over the source.
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform vec4 g_Value;
uniform vec4 g_Color;
void mainPS() {
    vec4 base = texture(s0, vTex);
    float l = dot(base.rgb, vec3(0.299, 0.587, 0.114));
    vec2 c = vTex - 0.5;
    float vignette = clamp(1.0 - dot(c, c) * 2.0, 0.0, 1.0);
    vec3 tinted = l * g_Color.rgb * vignette;
    dx_FragColor = vec4(mix(base.rgb, tinted, clamp(g_Value.x, 0.0, 1.0)), base.a);
}
#endif
