// Blob fields: each particle adds its falloff to the blobs canvas (the
// canvas's composition thresholds the sum into surfaces).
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
    dx_FragColor = vec4(t.rgb * vColor.rgb, t.a * vColor.a);
}
#endif
