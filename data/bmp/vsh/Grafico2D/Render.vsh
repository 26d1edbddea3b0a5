// Draws render-frame target 11 (sampler 1) on the 2D layer. FILTER crops the
// width to the camera's aspect: u = xAdjust.x + u * xAdjust.y.
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
uniform sampler2D s1;
uniform vec4 Levels;
uniform vec4 xAdjust;
void MainPS() {
    vec2 uv = vTex;
#ifdef FILTER
    uv.x = xAdjust.x + uv.x * xAdjust.y;
#endif
    vec4 t = texture(s1, uv);
    vec4 c = vec4(t.rgb * vColor.rgb, 1.0);
    if (Levels.x > 0.5)
        c.a = vColor.a;
    dx_FragColor = c;
}
#endif
