// The fixed pipeline: the material's texture times the vertex colour.
// SPRITE2D takes positions already on the screen (rows downwards); DECAL
// keeps the texture's alpha for blending over what lies beneath. DEPTH
// writes the post-projection depth alone, as the G-buffer's depth target
// holds it, for a frame without one.
// Levels.w 1: the level's own geometry, whose vertex alpha is the map's
// baked openness (1 open .. 0 closed), not an opacity: it darkens the
// colour instead.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 2) in vec4 inColor;
layout(location = 4) in vec2 inTex;
uniform vec4 World[4];
uniform vec4 WorldView[4];
uniform vec4 WorldViewProj[4];
uniform vec4 CameraPos;
uniform vec4 ShadowMap_ParamsVS;
uniform vec4 ClipPlane;
uniform vec4 EnableSkinning;
uniform vec4 Bones[3];
out vec4 vColor;
out vec2 vTex;
#ifdef DEPTH
out vec2 vDepth;
#endif
void vstest20() {
#ifdef SPRITE2D
    gl_Position = vec4(inPos.x, -inPos.y, inPos.z, 1.0);
#else
    gl_Position = TransformRowMajor(vec4(inPos.xyz, 1.0), WorldViewProj);
#endif
    vColor = inColor;
    vTex = inTex;
#ifdef DEPTH
    vDepth = gl_Position.zw;
#endif
}
#endif
#ifdef PIXEL_SHADER
in vec4 vColor;
in vec2 vTex;
#ifdef DEPTH
in vec2 vDepth;
#endif
uniform sampler2D s0;
uniform vec4 Camera;
uniform vec4 LightPos;
uniform vec4 LightColor;
uniform vec4 LightRange;
uniform vec4 LightMTr[4];
uniform vec4 Levels;
uniform vec4 LightAtt;
uniform vec4 DirVector;
uniform vec4 SpotLight_MatProjector[4];
uniform vec4 ShadowMap_Params;
uniform vec4 ShadowMap_Mat[4];
uniform vec4 ShadowMap_MatZoom;
void pstest20() {
#ifdef DEPTH
    dx_FragColor = vec4(vDepth.y != 0.0 ? vDepth.x / vDepth.y : 1.0, 0.0, 0.0, 1.0);
#else
    vec4 t = texture(s0, vTex);
    vec4 c = vec4(t.rgb * vColor.rgb, t.a);
#ifdef SPRITE2D
    // Forced blending (Levels.x) takes the opacity from the vertex colour too.
    if (Levels.x > 0.5)
        c.a *= vColor.a;
#else
    float openness = clamp(vColor.a, 0.0, 1.0);
    c.rgb *= mix(1.0, openness, Levels.w);
    c.a *= mix(vColor.a, 1.0, Levels.w);
#endif
    dx_FragColor = c;
#endif
}
#endif
