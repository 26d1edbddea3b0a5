// Reduction buffer: the particles drawn into the small canvas (s0, filtered)
// are added to the scene (s1); Offset moves the canvas lookup by the
// difference of the two half-texel offsets; RenderMult scales the canvas to
// the frame's light level.
#ifdef PIXEL_SHADER
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform vec4 Offset;
uniform vec4 RenderMult;
void ReductionBuffer() {
    vec4 scene = texture(s1, vTex);
    vec3 canvas = texture(s0, vTex + Offset.xy).rgb;
    dx_FragColor = vec4(scene.rgb + canvas * RenderMult.x, scene.a);
}
#endif
