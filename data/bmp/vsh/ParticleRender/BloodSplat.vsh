// Blood drops: the diffuse map times the vertex colour, with a wet shine from
// the environment map (s2) looked up along the bump map's normal (s1).
//#include <Common>
//#include <Particle>
#ifdef VERTEX_SHADER
void mainVS() {
    ParticleVertex();
}
#endif
#ifdef PIXEL_SHADER
uniform sampler2D s1;
uniform sampler2D s2;
void mainPS() {
    vec4 t = texture(s0, vTex) * vColor;
    vec3 n = texture(s1, vTex).rgb * 2.0 - 1.0;
    vec3 shine = texture(s2, n.xy * 0.5 + 0.5).rgb;
    dx_FragColor = vec4(t.rgb + shine * t.a * 0.5, t.a);
}
#endif
