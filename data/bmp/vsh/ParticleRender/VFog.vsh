// Fog volumes: the thicker the stretch of fog between the particle and the
// scene behind it (from the G-buffer depth), the more opaque.
//#include <Common>
//#include <Particle>
#ifdef VERTEX_SHADER
out float vFogZ;
void mainVS() {
    ParticleVertex();
    vFogZ = TransformRowMajor(vec4(inPos.xyz, 1.0), WorldView).z;
}
#endif
#ifdef PIXEL_SHADER
in float vFogZ;
uniform vec4 matViewProjectionInv[4];
void mainPS() {
    vec4 t = texture(s0, vTex) * vColor;
    float depth = SceneDistance(ScreenUV()) - abs(vFogZ);
    float thickness = clamp(depth / 200.0, 0.0, 1.0);
    dx_FragColor = vec4(t.rgb, t.a * thickness);
}
#endif
