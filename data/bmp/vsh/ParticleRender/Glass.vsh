// Glass shards: the diffuse map times the vertex colour with the material's
// environment map (s1) added by the screen position, as a reflection.
//#include <Common>
//#include <Particle>
#ifdef VERTEX_SHADER
void mainVS() {
    ParticleVertex();
}
#endif
#ifdef PIXEL_SHADER
uniform sampler2D s1;
void mainPS() {
    vec4 t = texture(s0, vTex) * vColor;
    vec3 env = texture(s1, ScreenUV() + (vTex - 0.5) * 0.1).rgb;
    dx_FragColor = vec4(t.rgb + env * t.a, t.a);
}
#endif
