// Screen-space ambient occlusion. MainVS/MainPS (with SAMPLES12) compute the
// term at half size from the G-buffer's depth (s0, z/w) and normals (s1,
// rgb * 2 - 1): each tap that lies in front of the surface's tangent plane
// and near it darkens the pixel. g_avSampleOffsets holds six taps, one a
// register (xy); each is also taken mirrored, which gives the whole
// symmetric twelve-tap table. Taps off the screen or where nothing was drawn
// say nothing about the surface and are left out. The result is 1 open .. 0
// closed, in every channel. Upscale writes it (s0, linear) where the caller
// lets only alpha through.
// Quads arrive with rows running downwards.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex;
out vec2 vTex;
void MainVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vTex = inTex;
}
void DrawFullScreenQuad() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform vec4 g_Value;
uniform vec4 matViewProjectionInv[4];
uniform vec4 g_avSampleOffsets[6];
uniform vec4 g_aoScale;
uniform vec4 g_aoAngleScale;
uniform vec4 g_aoBias;
uniform vec4 g_aoIntensity;

vec3 WorldAt(vec2 uv) {
    float z = texture(s0, uv).r;
    vec4 w = TransformRowMajor(vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, z, 1.0), matViewProjectionInv);
    return w.xyz / w.w;
}

void MainPS() {
#ifdef SAMPLES12
    float z = texture(s0, vTex).r;
    if (z >= 1.0 || z <= 0.0) {
        dx_FragColor = vec4(1.0);
        return;
    }
    vec3 P = WorldAt(vTex);
    vec3 N = normalize(texture(s1, vTex).rgb * 2.0 - 1.0);
    float occlusion = 0.0;
    for (int i = 0; i < 12; ++i) {
        vec2 off = g_avSampleOffsets[i / 2].xy;
        vec2 uv = vTex + ((i % 2) == 0 ? off : -off);
        if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
            continue;
        float tz = texture(s0, uv).r;
        if (tz >= 1.0 || tz <= 0.0)
            continue;
        vec3 d = WorldAt(uv) - P;
        float dist = length(d);
        if (dist < 0.0001)
            continue;
        // In front of the tangent plane and within the reach of g_aoScale.
        float facing = max(dot(N, d / dist) - g_aoBias.x, 0.0);
        float reach = 1.0 / (1.0 + dist * dist * g_aoAngleScale.x * g_aoAngleScale.x * g_aoScale.x);
        occlusion += facing * reach;
    }
    float open = clamp(1.0 - occlusion / 12.0 * g_aoIntensity.x * 0.05 * g_Value.x, 0.0, 1.0);
    dx_FragColor = vec4(open);
#else
    dx_FragColor = vec4(1.0);
#endif
}

void Upscale() {
    dx_FragColor = vec4(texture(s0, vTex).r);
}
#endif
