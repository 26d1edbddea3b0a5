// Distance and height fog over the scene (s0) from the G-buffer's depth (s2,
// z/w; view distance = DepthPlanes.w / (DepthPlanes.z - z)). The amount starts
// at VFogDistance and is whole at VFogDistance + VFogRange, its whole being
// twice VFogDensity (at most 1); below VFogHorizon
// (plus VFogOffset of the range) the horizon colour takes over. The sky
// (depth 1) gets the full amount.
// Quads arrive with rows running downwards.
// The depth's point back in the world is linear in z for a pixel: its z = 0
// part, linear over the quad, is made at the corners (the quad's w is 1, so
// it interpolates exactly) and the pixel adds z times the matrix's third row.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex;
out vec2 vTex;
out vec4 vNear;
uniform vec4 matViewProjectionInv[4];
void mainVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vTex = inTex;
    vNear = TransformRowMajor(vec4(inTex.x * 2.0 - 1.0, 1.0 - inTex.y * 2.0, 0.0, 1.0), matViewProjectionInv);
}
#endif
#ifdef PIXEL_SHADER
in vec2 vTex;
in vec4 vNear;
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
    float z = texture(s2, vTex).r;
    vec4 w = vNear + min(z, 0.999999) * matViewProjectionInv[2];
    float invW = 1.0 / w.w;
    vec3 toPixel = w.xyz * invW - CameraPos.xyz;
    float dist = z >= 1.0 ? DepthPlanes.y : sqrt(dot(toPixel, toPixel));
    float amount = clamp((dist - VFogDistance.x) * VFogRangeInv.x, 0.0, 1.0) * clamp(2.0 * VFogDensity.x, 0.0, 1.0);
    float below = clamp((VFogHorizon.x - w.y * invW) * VFogRangeInv.x + VFogOffset.x, 0.0, 1.0);
    vec3 fog = mix(VFogColor.rgb, VFogHorizonColor.rgb, below) * (1.0 / max(RenderMult.x, 1e-4));
    dx_FragColor = vec4(mix(scene.rgb, fog, amount), scene.a);
}
#endif
