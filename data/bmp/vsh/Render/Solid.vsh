// Vertex colours through the world-view-projection matrix; TINTED multiplies a tint in.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 2) in vec4 inColor;
uniform vec4 WorldViewProj[4];
out vec4 vColor;
void SolidVS() {
    gl_Position = TransformRowMajor(inPos, WorldViewProj);
    vColor = inColor;
}
#endif
#ifdef PIXEL_SHADER
in vec4 vColor;
uniform vec4 Tint;
void SolidPS() {
#ifdef TINTED
    dx_FragColor = vColor * Tint;
#else
    dx_FragColor = vColor;
#endif
}
#endif
