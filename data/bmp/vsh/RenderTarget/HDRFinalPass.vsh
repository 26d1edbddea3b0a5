// The shown picture: the scene (stage 0) scaled back by RenderMult.x; with
// TONEMAP, exposed by fExposure.x against the adapted luminance (stage 1)
// and compressed; the bloom (stage 2) added; with USE_LEVELS, raised to
// g_LevelsContrast.x, desaturated by g_LevelsColorShift.w and tinted by its
// rgb. The result always lies within 0 to 1.
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform vec4 RenderMult;
uniform vec4 fExposure;
uniform vec4 fGaussianScalar;
uniform vec4 g_LevelsColorShift;
uniform vec4 g_LevelsContrast;
void main() {
    vec4 scene = texture(s0, vTex);
    vec3 c = max(scene.rgb * RenderMult.x, 0.0);
#ifdef TONEMAP
#ifdef USE_LUMINANCE
    float adapted = max(texture(s1, vec2(0.5)).r, 0.0001);
#else
    float adapted = 0.5;
#endif
    c *= fExposure.x / adapted;
    c = c / (vec3(1.0) + c);
#endif
    c += texture(s2, vTex).rgb;
    c = clamp(c, 0.0, 1.0);
#ifdef USE_LEVELS
    // pow costs a software rasteriser dearly; a contrast of 1 leaves c as it is.
    if (g_LevelsContrast.x != 1.0)
        c = pow(c, vec3(max(g_LevelsContrast.x, 0.0001)));
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(c, vec3(grey), clamp(g_LevelsColorShift.w, 0.0, 1.0)) * g_LevelsColorShift.rgb;
#endif
    dx_FragColor = vec4(clamp(c, 0.0, 1.0), scene.a);
}
#endif
