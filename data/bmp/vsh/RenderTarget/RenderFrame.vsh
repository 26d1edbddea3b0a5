// The render frame's full-screen copies. Quads arrive with rows running
// downwards. Copy samples stage 0, CopyColor multiplies the vertex colour in
// (the cross-fade's alpha), CopyDesaturate turns the picture on stage 1 grey
// under the alpha of the mask on stage 0 (the book scene's page). CopySharpen
// sharpens against the four neighbours (CopySharpenValues: 1/width,
// 1/height, strength) and passes each channel through the gamma ramp on
// stage 1 at row CopyRampValues.x (IDENTITY_RAMP: a ramp that changes
// nothing, computed instead of read).
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 2) in vec4 inColor;
layout(location = 4) in vec2 inTex;
uniform vec4 CopySharpenValues;
out vec4 vColor;
out vec2 vTex;
void DrawFullScreenQuad() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vColor = inColor;
    vTex = inTex;
}
void CopySharpenVS() {
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
    vColor = inColor;
    vTex = inTex + CopySharpenValues.xy * 0.0;
}
#endif
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform vec4 CopySharpenValues;
uniform vec4 CopyRampValues;
void Copy() {
    dx_FragColor = texture(s0, vTex);
}
void CopyColor() {
    dx_FragColor = texture(s0, vTex) * vColor;
}
void CopyDesaturate() {
    float mask = texture(s0, vTex).a;
    vec4 c = texture(s1, vTex);
    dx_FragColor = vec4(vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114))), mask);
}
void CopySharpenPS() {
    // The neighbours as texel offsets: the same texels as stepping the
    // coordinate by CopySharpenValues.xy, without the per-pixel sums.
    vec4 c = texture(s0, vTex);
    vec4 n = textureOffset(s0, vTex, ivec2(1, 0)) + textureOffset(s0, vTex, ivec2(-1, 0)) +
             textureOffset(s0, vTex, ivec2(0, 1)) + textureOffset(s0, vTex, ivec2(0, -1));
    float s = CopySharpenValues.z;
    vec3 sharp = clamp(c.rgb * (1.0 + s) - n.rgb * 0.25 * s, 0.0, 1.0);
#ifdef IDENTITY_RAMP
    // Point sampling a 256-texel identity ramp reads texel floor(x * 256).
    vec3 ramped = min(floor(sharp * 256.0), 255.0) / 255.0;
#else
    float row = CopyRampValues.x;
    vec3 ramped = vec3(texture(s1, vec2(sharp.r, row)).r, texture(s1, vec2(sharp.g, row)).g,
                       texture(s1, vec2(sharp.b, row)).b);
#endif
    dx_FragColor = vec4(ramped, c.a);
}
#endif
