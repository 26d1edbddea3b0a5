// God rays. FillVS/FillPS draw the shining geometry in its own picture's
// colour (s0; white when it has none) into the occlusion target, so a night
// sky gives faint rays and a bright one strong rays; OccluderPS is the white
// of a screen-space occluder quad; DownSample averages four texels (tcDownSampleOffsets);
// GaussBlur5x5 sums 13 weighted taps; RadialBlur smears towards the sun
// (RadialBlurParams: sun x, y in 0..1 y down, strength, length), a weighted
// mean of its taps times the strength; FinalPass
// adds the rays (s0) to the scene (s1). MENU keeps the scene's alpha.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex;
uniform vec4 World[4];
uniform vec4 WorldViewProj[4];
uniform vec4 CameraPos;
out vec2 vTex;
void FillVS() {
    gl_Position = TransformRowMajor(vec4(inPos.xyz, 1.0), WorldViewProj);
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform vec4 tcDownSampleOffsets[4];
uniform vec4 g_avSampleOffsets[13];
uniform vec4 g_avSampleWeights[13];
uniform vec4 RadialBlurParams;
void FillPS() {
    dx_FragColor = vec4(texture(s0, vTex).rgb, 1.0);
}
void OccluderPS() {
    dx_FragColor = vec4(1.0);
}
void DownSample() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        sum += texture(s0, vTex + tcDownSampleOffsets[i].xy);
    dx_FragColor = sum * 0.25;
}
void GaussBlur5x5() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 13; ++i)
        sum += g_avSampleWeights[i] * texture(s0, vTex + g_avSampleOffsets[i].xy);
    dx_FragColor = sum;
}
void RadialBlur() {
#ifdef HQ
    const int kTaps = 48;
#else
    const int kTaps = 12;
#endif
    vec2 towards = (RadialBlurParams.xy - vTex) * RadialBlurParams.w;
    vec2 uv = vTex;
    vec3 sum = vec3(0.0);
    float decay = 1.0;
    float weight = 0.0;
    for (int i = 0; i < kTaps; ++i) {
        sum += texture(s0, uv).rgb * decay;
        weight += decay;
        uv += towards;
        decay *= 0.96;
    }
    // A weighted mean: wholly shining taps give the shiner's colour times the
    // strength, whatever the tap count (the high-quality variant included).
    dx_FragColor = vec4(sum * RadialBlurParams.z / weight, 1.0);
}
void FinalPass() {
    vec4 scene = texture(s1, vTex);
    vec3 rays = texture(s0, vTex).rgb;
#ifdef MENU
    dx_FragColor = vec4(scene.rgb + rays, scene.a);
#else
    dx_FragColor = vec4(scene.rgb + rays, 1.0);
#endif
}
#endif
