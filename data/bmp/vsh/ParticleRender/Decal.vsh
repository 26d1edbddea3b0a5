// Projected decals: each pixel's scene point is rebuilt from the G-buffer
// depth (matViewProjectionInv) and projected through the decal's projector
// (matProjector) onto the part of the diffuse map TexCoord names (u0, v0,
// u1, v1). GREYALPHA takes the opacity from the map's grey; ALPHARAMP shows
// the map's alpha above 1 - the vertex alpha, for decals that dry away.
//#include <Common>
//#include <Particle>
#ifdef VERTEX_SHADER
void mainVS() {
    ParticleVertex();
}
#endif
#ifdef PIXEL_SHADER
uniform vec4 matViewProjectionInv[4];
uniform vec4 matProjector[4];
uniform vec4 TexCoord;
void mainPS() {
    vec2 uv = ScreenUV();
    float r = SceneDepth(uv);
    vec4 ndc = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, r, 1.0);
    vec4 world = TransformRowMajor(ndc, matViewProjectionInv);
    world /= world.w;
    vec4 p = TransformRowMajor(vec4(world.xyz, 1.0), matProjector);
    if (p.w <= 0.0)
        discard;
    vec2 q = p.xy / p.w * 0.5 + 0.5;
    if (q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0)
        discard;
    vec4 t = texture(s0, mix(TexCoord.xy, TexCoord.zw, q));
#if defined(GREYALPHA)
    t.a = dot(t.rgb, vec3(0.299, 0.587, 0.114));
#endif
#if defined(ALPHARAMP)
    dx_FragColor = vec4(t.rgb * vColor.rgb, t.a >= 1.0 - vColor.a ? 1.0 : 0.0);
#else
    dx_FragColor = t * vColor;
#endif
}
#endif
