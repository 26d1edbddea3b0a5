// Particles darkened in the sky light's shadow.
//#include <Common>
//#include <Particle>
//#include <ParticleShadow>
#ifdef VERTEX_SHADER
void mainVS() {
    ParticleVertex();
}
#endif
#ifdef PIXEL_SHADER
void mainPS() {
    vec4 t = texture(s0, vTex) * vColor;
    float lit = ShadowAt(vWorld, abs(vViewZ));
    dx_FragColor = vec4(t.rgb * mix(0.4, 1.0, lit), t.a);
}
#endif
