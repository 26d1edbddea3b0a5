// Distance and height fog over the scene (s0) from the G-buffer's depth (s2,
// z/w; view distance = DepthPlanes.w / (DepthPlanes.z - z)). The amount grows
// from VFogDistance over VFogRange, scaled by VFogDensity; below VFogHorizon
// (plus VFogOffset of the range) the horizon colour takes over. The sky
// (depth 1) lies at the far plane. Kept to a few operations a pixel: a
// software rasteriser pays for every one.
// Quads arrive with rows running downwards.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex;
out vec2 vTex;
void mainVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vTex = inTex;
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s2;
uniform vec4 RenderMult;
uniform vec4 DepthPlanes;
uniform vec4 VFogDistance;
uniform vec4 VFogDistanceInv;
uniform vec4 VFogRange;
uniform vec4 VFogRangeInv;
uniform vec4 VFogDensity;
uniform vec4 VFogHorizon;
uniform vec4 VFogOffset;
uniform vec4 VFogColor;
uniform vec4 VFogHorizonColor;
uniform vec4 matViewProjectionInv[4];
uniform vec4 CameraPos;
void mainPS() {
    vec4 scene = texture(s0, vTex);
    float z = min(texture(s2, vTex).r, 0.999999);
    // The distance is the view depth (the sky's is the far plane's); only the
    // height needs the world point, so only its y and w are reconstructed.
    float dist = DepthPlanes.w / max(DepthPlanes.z - z, 1e-6);
    vec4 ndc = vec4(vTex.x * 2.0 - 1.0, 1.0 - vTex.y * 2.0, z, 1.0);
    float y = dot(ndc, vec4(matViewProjectionInv[0].y, matViewProjectionInv[1].y, matViewProjectionInv[2].y,
                            matViewProjectionInv[3].y));
    float w = dot(ndc, vec4(matViewProjectionInv[0].w, matViewProjectionInv[1].w, matViewProjectionInv[2].w,
                            matViewProjectionInv[3].w));
    float amount = clamp((dist - VFogDistance.x + VFogRange.x) * VFogRangeInv.x * VFogDensity.x * 2.0, 0.0, 1.0);
    float below = clamp((VFogHorizon.x - y / w) * VFogRangeInv.x + VFogOffset.x, 0.0, 1.0);
    vec3 fog = mix(VFogColor.rgb, VFogHorizonColor.rgb, below) * (1.0 / max(RenderMult.x, 1e-4));
    dx_FragColor = vec4(mix(scene.rgb, fog, amount), scene.a);
}
#endif
