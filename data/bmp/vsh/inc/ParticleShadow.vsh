// The particle programs' shadow test against the shadow-map effect's strip
// of SPLIT_SHADOWMAP_<n> cascades (the nearest on top) on s10.
#ifdef PIXEL_SHADER
uniform vec4 ShadowMap_Mat[4];
uniform vec4 ShadowMap_Size;
uniform vec4 ShadowMap_Params;
uniform vec4 ShadowMap_SplitDist;
uniform vec4 ShadowMap_MatSplit[16];
#if defined(SPLIT_SHADOWMAP_1)
const int kCascades = 1;
#elif defined(SPLIT_SHADOWMAP_2)
const int kCascades = 2;
#elif defined(SPLIT_SHADOWMAP_4)
const int kCascades = 4;
#else
const int kCascades = 3;
#endif

// 1 lit, 0 in shadow; nothing is shadowed past the last split or without a map.
float ShadowAt(vec3 world, float viewDist) {
    if (ShadowMap_Size.x <= 0.0)
        return 1.0;
    int split = -1;
    for (int s = 3; s >= 0; --s)
        if (s < kCascades && split < 0 && viewDist <= ShadowMap_SplitDist[s])
            split = s;
    if (split < 0)
        return 1.0;
    vec4 p = TransformRowMajor(vec4(world, 1.0), vec4[4](ShadowMap_MatSplit[split * 4], ShadowMap_MatSplit[split * 4 + 1],
                                                        ShadowMap_MatSplit[split * 4 + 2], ShadowMap_MatSplit[split * 4 + 3]));
    if (p.w <= 0.0)
        return 1.0;
    vec3 q = p.xyz / p.w;
    vec2 uv = vec2(q.x * 0.5 + 0.5, 0.5 - q.y * 0.5);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
        return 1.0;
    uv.y = (float(kCascades - 1 - split) + uv.y) / float(kCascades);
    return q.z - ShadowMap_Params.x * 0.001 > texture(s10, uv).r ? 0.0 : 1.0;
}
#endif
