// Blood stains: the diffuse map's red is the opacity, tinted by the vertex
// colour (SCORER: on the screen).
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
    dx_FragColor = vec4(vColor.rgb, t.r * t.a * vColor.a);
}
#endif
