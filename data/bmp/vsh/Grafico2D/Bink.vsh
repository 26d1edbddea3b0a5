// The video shader: the frame's planes Y, Cr and Cb on samplers 1 to 3 (the
// player's binding order), converted to RGB (BT.601). MASK takes the
// record's colour and opacity (the player refuses videos with an alpha
// plane), FILTER blends in the material's texture, GRAYSCALE keeps the
// luminance only.
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
uniform vec4 Alpha;
uniform vec4 UVScale;
void MainPS() {
    vec2 uv = vTex * UVScale.xy;
    float y = 1.164 * (texture(s1, uv).r - 0.0625);
#ifdef GRAYSCALE
    vec3 rgb = vec3(y);
#else
    float v = texture(s2, uv).r - 0.5, u = texture(s3, uv).r - 0.5;
    vec3 rgb = vec3(y + 1.596 * v, y - 0.391 * u - 0.813 * v, y + 2.018 * u);
#endif
    float a = Alpha.a;
#ifdef MASK
    a *= vColor.a;
    rgb *= vColor.rgb;
#endif
#ifdef FILTER
    rgb *= texture(s0, vTex).rgb;
#endif
    dx_FragColor = vec4(clamp(rgb, 0.0, 1.0), a);
}
#endif
