// Particles lit by the sun without a light pass: the bump map's normal (s1),
// taken from the view into the world by matViewProjectionInv (the inverse
// view), against the direction to the sun in LightPos; the environment map
// (s2) tints the lit side.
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
    vec3 worldN = normalize(TransformRowMajor(vec4(n.x, n.y, -abs(n.z), 0.0), matViewProjectionInv).xyz + 1.0e-5);
    float lit = max(dot(worldN, normalize(LightPos.xyz + 1.0e-5)), 0.0);
    vec3 tint = texture(s2, vTex).rgb;
    dx_FragColor = vec4(t.rgb * (0.35 + 0.65 * lit * tint), t.a);
}
#endif
