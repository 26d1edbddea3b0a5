// Particles lit by the nearest light (LightPos, LightColor, LightRange) with
// the environment map (s1) as a tint and the bump map (s2) as their relief,
// in the light's shadow where the shadow-map effect has a map bound.
//#include <Common>
//#include <Particle>
//#include <ParticleShadow>
#ifdef VERTEX_SHADER
void mainVS() {
    ParticleVertex();
}
#endif
#ifdef PIXEL_SHADER
uniform sampler2D s1;
uniform sampler2D s2;
uniform vec4 LightPos;
uniform vec4 LightColor;
uniform vec4 LightRange;
void mainPS() {
    vec4 t = texture(s0, vTex) * vColor;
    vec3 tint = texture(s1, vTex).rgb;
    float relief = texture(s2, vTex).b;
    vec3 toLight = LightPos.xyz - vWorld;
    float fall = 1.0 - clamp(length(toLight) / max(LightRange.x, 0.001), 0.0, 1.0);
    float lit = fall * ShadowAt(vWorld, abs(vViewZ)) * mix(1.0, relief, 0.5);
    dx_FragColor = vec4(t.rgb * (0.25 + LightColor.rgb * tint * lit), t.a);
}
#endif
