// FXAA. g_fxaaQualityRcpFrame.xy = one texel of the source (s0).
// INMENU: finds luma edges around each pixel and blends along them with a
// search of up to 12 steps each way and a sub-pixel blend (the menu's still
// pictures can afford it). INGAME: the short form for the running game, five
// unfiltered taps and no search (a software rasteriser pays for every tap
// and runs every branch of a block): where the cross around the pixel has
// enough contrast, the pixel blends towards its neighbour across the edge by
// how far it stands from the cross's mean, as the sub-pixel step does.
//#include <Common>
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform vec4 g_fxaaQualityRcpFrame;
const int kSteps = 12;
float Luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}
#ifdef INGAME
void FxaaPS() {
    ivec2 at = ivec2(vTex / g_fxaaQualityRcpFrame.xy);
    vec4 centre = texelFetch(s0, at, 0);
    vec3 n = texelFetchOffset(s0, at, 0, ivec2(0, -1)).rgb;
    vec3 so = texelFetchOffset(s0, at, 0, ivec2(0, 1)).rgb;
    vec3 e = texelFetchOffset(s0, at, 0, ivec2(1, 0)).rgb;
    vec3 w = texelFetchOffset(s0, at, 0, ivec2(-1, 0)).rgb;
    float lM = Luma(centre.rgb), lN = Luma(n), lS = Luma(so), lE = Luma(e), lW = Luma(w);
    float lMax = max(lM, max(max(lN, lS), max(lE, lW)));
    float lMin = min(lM, min(min(lN, lS), min(lE, lW)));
    float range = lMax - lMin;
    // The edge runs across the axis with the larger second difference; the
    // neighbour across it is the one further from the centre's luma.
    bool horizontal = abs(lN + lS - 2.0 * lM) >= abs(lW + lE - 2.0 * lM);
    vec3 across = horizontal ? (abs(lN - lM) >= abs(lS - lM) ? n : so) : (abs(lW - lM) >= abs(lE - lM) ? w : e);
    float sub = clamp(abs(0.25 * (lN + lS + lE + lW) - lM) / max(range, 1e-4), 0.0, 1.0);
    sub = smoothstep(0.0, 1.0, sub);
    float blend = range < max(0.0312, lMax * 0.125) ? 0.0 : sub * sub * 0.75;
    dx_FragColor = vec4(mix(centre.rgb, across, blend), centre.a);
}
#else
void FxaaPS() {
    vec2 px = g_fxaaQualityRcpFrame.xy;
    vec4 centre = texture(s0, vTex);
    float lM = Luma(centre.rgb);
    float lN = Luma(texture(s0, vTex + vec2(0.0, -px.y)).rgb);
    float lS = Luma(texture(s0, vTex + vec2(0.0, px.y)).rgb);
    float lE = Luma(texture(s0, vTex + vec2(px.x, 0.0)).rgb);
    float lW = Luma(texture(s0, vTex + vec2(-px.x, 0.0)).rgb);
    float lMax = max(lM, max(max(lN, lS), max(lE, lW)));
    float lMin = min(lM, min(min(lN, lS), min(lE, lW)));
    float range = lMax - lMin;
    if (range < max(0.0312, lMax * 0.125)) {
        dx_FragColor = centre;
        return;
    }
    float lNW = Luma(texture(s0, vTex + vec2(-px.x, -px.y)).rgb);
    float lNE = Luma(texture(s0, vTex + vec2(px.x, -px.y)).rgb);
    float lSW = Luma(texture(s0, vTex + vec2(-px.x, px.y)).rgb);
    float lSE = Luma(texture(s0, vTex + vec2(px.x, px.y)).rgb);
    float edgeH = abs(lNW + lNE - 2.0 * lN) + 2.0 * abs(lW + lE - 2.0 * lM) + abs(lSW + lSE - 2.0 * lS);
    float edgeV = abs(lNW + lSW - 2.0 * lW) + 2.0 * abs(lN + lS - 2.0 * lM) + abs(lNE + lSE - 2.0 * lE);
    bool horizontal = edgeH >= edgeV;
    float l1 = horizontal ? lN : lW;
    float l2 = horizontal ? lS : lE;
    bool steeper1 = abs(l1 - lM) >= abs(l2 - lM);
    float step = horizontal ? px.y : px.x;
    float lEdge = steeper1 ? l1 : l2;
    if (steeper1)
        step = -step;
    vec2 uv = vTex;
    if (horizontal)
        uv.y += step * 0.5;
    else
        uv.x += step * 0.5;
    vec2 dir = horizontal ? vec2(px.x, 0.0) : vec2(0.0, px.y);
    float lLocal = 0.5 * (lEdge + lM);
    float gradient = 0.25 * abs(lEdge - lM);
    vec2 a = uv - dir, b = uv + dir;
    float la = Luma(texture(s0, a).rgb) - lLocal, lb = Luma(texture(s0, b).rgb) - lLocal;
    bool doneA = abs(la) >= gradient, doneB = abs(lb) >= gradient;
    for (int i = 1; i < kSteps && !(doneA && doneB); ++i) {
        if (!doneA) {
            a -= dir;
            la = Luma(texture(s0, a).rgb) - lLocal;
            doneA = abs(la) >= gradient;
        }
        if (!doneB) {
            b += dir;
            lb = Luma(texture(s0, b).rgb) - lLocal;
            doneB = abs(lb) >= gradient;
        }
    }
    float dA = horizontal ? vTex.x - a.x : vTex.y - a.y;
    float dB = horizontal ? b.x - vTex.x : b.y - vTex.y;
    bool nearA = dA < dB;
    float span = dA + dB;
    float offset = 0.5 - min(dA, dB) / max(span, 1e-6);
    bool centreBelow = lM - lLocal < 0.0;
    bool correct = ((nearA ? la : lb) < 0.0) != centreBelow;
    float edgeBlend = correct ? offset : 0.0;
    float sub = clamp(abs((2.0 * (lN + lS + lE + lW) + lNW + lNE + lSW + lSE) / 12.0 - lM) / range, 0.0, 1.0);
    sub = smoothstep(0.0, 1.0, sub);
    float subBlend = sub * sub * 0.75;
    float blend = max(edgeBlend, subBlend);
    vec2 fin = vTex;
    if (horizontal)
        fin.y += blend * step;
    else
        fin.x += blend * step;
    dx_FragColor = vec4(texture(s0, fin).rgb, centre.a);
}
#endif
#endif
