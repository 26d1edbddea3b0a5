// Falling water: the bump map's normal (s1) turned by matViewProjectionInv
// (the camera levelled to the horizon) and lit by the sun (LightPos), with
// the environment map (s2) as the sheen.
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
uniform vec4 matViewProjectionInv[4];
uniform vec4 LightPos;
void mainPS() {
    vec4 t = texture(s0, vTex) * vColor;
    vec3 n = texture(s1, vTex).rgb * 2.0 - 1.0;
    vec3 worldN = normalize(TransformRowMajor(vec4(n, 0.0), matViewProjectionInv).xyz + 1.0e-5);
    float lit = max(dot(worldN, normalize(LightPos.xyz + 1.0e-5)), 0.0);
    vec3 sheen = texture(s2, worldN.xy * 0.5 + 0.5).rgb;
    dx_FragColor = vec4(t.rgb * (0.5 + 0.5 * lit) + sheen * lit * t.a * 0.3, t.a);
}
#endif
