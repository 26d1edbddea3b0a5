// Fill-rate test programs, from a flat colour to several dependent reads of
// the bound texture, so their times show the cost of pixel work per format.
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
uniform sampler2D s0;
void PS_0() {
    dx_FragColor = vec4(0.25, 0.5, 0.75, 1.0);
}
void PS_1() {
    dx_FragColor = vColor;
}
void PS_2() {
    dx_FragColor = texture(s0, vTex);
}
void PS_3() {
    dx_FragColor = texture(s0, vTex) * texture(s0, vTex.yx) * vColor;
}
void PS_4() {
    vec4 c = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        c += texture(s0, vTex + vec2(float(i) * 0.01, 0.0));
    dx_FragColor = c * 0.25;
}
#endif
