// The common particle program: the diffuse map times the vertex colour.
// DUDV writes distortion offsets instead (red and green around one half,
// scaled by the deformation strength in SoftZDistance, faded where the
// particle meets the scene); SOFTZ fades the particle over SoftZDistance in
// front of the scene; SOFTZSHADOW does too and darkens what lies behind
// (drawn multiplied).
//#include <Common>
//#include <Particle>
#ifdef VERTEX_SHADER
void mainVS() {
    ParticleVertex();
}
#endif
#ifdef PIXEL_SHADER
void mainPS() {
    vec4 t = texture(s0, vTex);
#if defined(DUDV)
    float strength = t.a * vColor.a;
#if !defined(SCORER)
    strength *= clamp((SceneDistance(ScreenUV()) - abs(vViewZ)) / 50.0, 0.0, 1.0);
#endif
    vec2 offset = (t.rg - 0.5) * strength * min(SoftZDistance.x, 4.0);
    dx_FragColor = vec4(0.5 + offset, 0.0, strength);
#else
    vec4 c = t * vColor;
#if defined(SOFTZ) || defined(SOFTZSHADOW)
    c.a *= SoftFade();
#endif
#if defined(SOFTZSHADOW)
    c.rgb = mix(vec3(1.0), c.rgb, c.a);
#endif
    dx_FragColor = c;
#endif
}
#endif
