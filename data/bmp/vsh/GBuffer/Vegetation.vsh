// The vegetation programs: grass blades, tree trunks and branches, and leaf
// cards drawn into the same four targets as the G-buffer's programs.
//
// A grass or leaf vertex holds the card's root, not its corner: the corner
// (x, y) rides in the texture coordinates and the colour carries the corner
// value (r), the size value (g), the card's random value (b) and the light or
// ambient-occlusion value (a). The vertex program spreads the corner along the
// camera's axes, so blades and leaves face the camera, and sways it with the
// wind. Constants arrive as vec4 registers; matrices row-major. FORWARD is
// the frame without a G-buffer: the surface colour goes to its one target.
//#include <Common>
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColor;
layout(location = 4) in vec2 inTex;
layout(location = 14) in vec4 inWeights;
layout(location = 15) in vec4 inIndices;
uniform vec4 World[4];
uniform vec4 WorldView[4];
uniform vec4 WorldViewProj[4];
uniform vec4 CameraPos;
uniform vec4 DisolveLevels;
uniform vec4 VegetationTime;
uniform vec4 VegetationvRight;
uniform vec4 VegetationvUp;
uniform vec4 VegetationvLook;
uniform vec4 VegetationWindImpulse;
uniform vec4 VegetationWindFactor;
uniform vec4 GrassVector;
uniform vec4 GrassVector2;
uniform vec4 GrassVector3;
uniform vec4 CharPos;
uniform vec4 CharDir;
#ifdef SKINNING
uniform vec4 Bones[114];
#endif
out vec4 vColor;
out vec2 vTex;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vDepth;
out vec3 vView;
out vec2 vDisolve;

#ifdef SKINNING
vec3 BoneApply(int b, vec4 p) {
    return vec3(dot(p, Bones[b * 3]), dot(p, Bones[b * 3 + 1]), dot(p, Bones[b * 3 + 2]));
}
#endif

// The vectors arrive in world space; a drawn model reads them in its own.
vec3 IntoModel(vec3 v) {
    vec3 r = vec3(dot(v, World[0].xyz), dot(v, World[1].xyz), dot(v, World[2].xyz));
    float l = length(r);
    return l > 1e-6 ? r * (length(v) / l) : v;
}

// Sway of a point of weight w (0 at the root, 1 at the tip): the steady lean
// along the wind, a slow wave, a sideways oscillation and a quick flutter,
// each scaled by its preset factor, the slow parts shifted by the place.
vec3 WindSway(vec3 root, float phase, float w) {
    vec3 wind = VegetationWindImpulse.xyz;
    float t = VegetationTime.x;
    float place = dot(root, vec3(0.0021, 0.0, 0.0017)) + phase * 6.2831853;
    vec3 side = vec3(-wind.z, 0.0, wind.x);
    vec3 s = wind * VegetationWindFactor.x;
    s += wind * VegetationWindFactor.y * sin(t * 1.3 + place);
    s += side * VegetationWindFactor.z * sin(t * 2.1 + place * 1.7);
    s += wind * VegetationWindFactor.w * 0.25 * sin(t * 9.0 + place * 5.0);
    return s * w;
}

#ifdef CHARMOV
// Pushed away from the character within a short reach, more while it moves.
vec3 CharacterPush(vec3 root, float height, float w) {
    vec3 d = root - CharPos.xyz;
    d.y = 0.0;
    float reach = max(height, 1.0) * 1.5 + 30.0;
    float dist = length(d);
    if (dist >= reach)
        return vec3(0.0);
    vec3 away = dist > 1e-3 ? d / dist : CharDir.xyz;
    float k = (1.0 - dist / reach) * (0.5 + 0.5 * clamp(CharPos.w, 0.0, 1.0));
    return (away + CharDir.xyz * 0.25) * height * 0.8 * k * w;
}
#endif

void MainVS() {
    vec4 pos = vec4(inPos.xyz, 1.0);
    vec3 nrm = inNormal;
    vec2 uv = inTex;
    vec4 colour = vec4(1.0);
#if defined(GRASS) || defined(LEAF)
    {
        vec3 root = pos.xyz;
        vec2 corner = inTex;
        float random = inColor.b;
        float sizeValue = inColor.g;
        colour = vec4(vec3(clamp(inColor.a, 0.0, 1.0) * 0.5 + 0.5), 1.0);
        vec3 right = VegetationvRight.xyz;
        vec3 up = VegetationvUp.xyz;
        vec3 look = VegetationvLook.xyz;
#ifdef GRASS
        // Facing grass turns toward the camera by the facing strength; the
        // rest keeps a direction of its own from its random value.
        float angle = random * 6.2831853;
        vec3 own = vec3(cos(angle), 0.0, sin(angle));
        vec3 flatRight = normalize(vec3(right.x, 0.0, right.z) + vec3(1e-4, 0.0, 0.0));
        vec3 across = normalize(mix(own, flatRight, GrassVector.w) + vec3(1e-4, 0.0, 0.0));
        // Bending grass leans toward the camera (its up is the bent axis, given
        // head down); straight grass stands on the model's up.
        vec3 stem = GrassVector3.z > 0.5 ? -up : vec3(0.0, 1.0, 0.0);
        float scale = sizeValue * (1.0 + (random - 0.5) * GrassVector2.y);
        float dist = length(TransformRowMajor(vec4(root, 1.0), World).xyz - CameraPos.xyz);
        float fade = GrassVector3.y > 0.0 ? clamp((GrassVector3.x + GrassVector3.y - dist) / GrassVector3.y, 0.0, 1.0)
                                          : 1.0;
        float width = GrassVector.x * 0.5 * scale * fade;
        float height = GrassVector.y * scale * fade;
        // The corner table's y runs down the bent axis: 0 at the root, -1 at
        // the tip, which keeps the blade's triangles facing the camera under
        // the G-buffer's culling (as the leaf cards' table does).
        float rise = -corner.y;
        root.y += GrassVector2.x;
        pos.xyz = root + across * corner.x * width + stem * rise * height;
        pos.xyz += WindSway(root, random, rise * rise) * height * 0.3;
#ifdef CHARMOV
        pos.xyz += CharacterPush(root, height, rise);
#endif
        nrm = normalize(mix(vec3(0.0, 1.0, 0.0), -look, 0.5));
        float frames = max(GrassVector2.w, 1.0);
        float frame = floor(random * frames);
        float v = GrassVector.z > 0.5 ? rise : 1.0 - rise;
        uv = vec2((frame + corner.x * 0.5 + 0.5) / frames, v);
#else
        float scale = sizeValue * (1.0 + (random - 0.5) * GrassVector.z);
        vec2 size = GrassVector.xy * 0.5 * scale;
        pos.xyz = root + right * corner.x * size.x + up * corner.y * size.y;
        float reach = max(max(size.x, size.y), 1.0);
        pos.xyz += WindSway(root, random, 1.0) * reach * 0.3;
        nrm = -look;
        float frames = max(GrassVector.w, 1.0);
        float frame = floor(random * frames);
        float top = GrassVector2.x > 0.5 ? 0.0 : 1.0;
        uv = vec2((frame + corner.x * 0.5 + 0.5) / frames, (top - corner.y) / (1.0 + top));
#endif
    }
#endif
#ifdef TREE
    {
        // Branches sway by their height above the model's origin.
        float w = max(pos.y, 0.0) * 0.01;
        pos.xyz += WindSway(pos.xyz, 0.0, w * w);
#ifdef CHARMOV
        pos.xyz += CharacterPush(pos.xyz, 50.0, min(w, 1.0));
#endif
    }
#endif
    if (dot(nrm, nrm) < 1e-6)
        nrm = vec3(0.0, 1.0, 0.0);
#ifdef SKINNING
    {
        vec4 bi = inIndices;
        ivec4 idx = ivec4(bi + 0.5);
        vec4 w = inWeights;
        float rest = 1.0 - w.x - w.y - w.z;
        vec3 p = BoneApply(idx.x, pos) * w.x + BoneApply(idx.y, pos) * w.y + BoneApply(idx.z, pos) * w.z +
                 BoneApply(idx.w, pos) * rest;
        vec3 n = BoneApply(idx.x, vec4(nrm, 0.0)) * w.x + BoneApply(idx.y, vec4(nrm, 0.0)) * w.y +
                 BoneApply(idx.z, vec4(nrm, 0.0)) * w.z + BoneApply(idx.w, vec4(nrm, 0.0)) * rest;
        pos = vec4(p, 1.0);
        nrm = n;
    }
#endif
    vec4 clip = TransformRowMajor(pos, WorldViewProj);
    gl_Position = clip;
    vec4 world = TransformRowMajor(pos, World);
    vWorld = world.xyz;
    vNormal = TransformRowMajor(vec4(nrm, 0.0), World).xyz;
    vDepth = clip.zw;
    vView = CameraPos.xyz - world.xyz;
    vDisolve = DisolveLevels.xy;
    vColor = colour;
#ifdef DEBUGCOLOR
    vColor = inColor;
#endif
    vTex = uv;
}
#endif

#ifdef PIXEL_SHADER
#ifndef FORWARD
layout(location = 1) out vec4 dx_FragData1;
layout(location = 2) out vec4 dx_FragData2;
layout(location = 3) out vec4 dx_FragData3;
#endif
in vec4 vColor;
in vec2 vTex;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vDepth;
in vec3 vView;
in vec2 vDisolve;
uniform vec4 CameraPosPS;
uniform vec4 Levels;
uniform vec4 WetUV;
uniform vec4 WetParams;
uniform vec4 WetParams2;
uniform vec4 DoubleFace_Sign;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
#ifdef DISOLVE
// The dissolve's noise "volume" is one picture: it is read across the
// world position folded onto a plane, so walls and floors both vary.
uniform sampler2D s10;
#endif
#ifdef WET
uniform sampler2D s13;
uniform sampler2D s14;
uniform sampler2D s15;
#endif
#ifdef WET_REFLECTION
uniform sampler2D s12;
#endif

void MainPS() {
    vec3 n = normalize(vNormal);
#ifdef DOUBLEFACE
#ifdef DOUBLEFACE_SIGN
    if (!gl_FrontFacing)
        n *= DoubleFace_Sign.x;
#endif
#endif
    vec4 diffuse = texture(s0, vTex);
    vec4 specular = texture(s2, vTex);
#ifdef DEBUGCOLOR
    diffuse = vec4(1.0);
#endif
#ifdef ALPHATEST
    if (diffuse.a < 0.5)
        discard;
#endif
#ifdef DISOLVE
    {
        float noise = texture(s10, (vWorld.xz + vWorld.yy) * vDisolve.y).r;
        if (min(noise, 0.999) < vDisolve.x)
            discard;
    }
#endif
    vec3 colour = diffuse.rgb * vColor.rgb;
    // Light through thin leaves and blades: the subsurface level lifts the colour.
    colour *= 1.0 + Levels.w * 0.1;
    colour *= 1.0 - clamp(Levels.x, 0.0, 1.0) * 0.5;
    vec3 shine = specular.rgb;
    float gloss = specular.a;
    float wet = 0.0;
#ifdef WET
    {
        float up = clamp(n.y, 0.0, 1.0);
        vec2 wuv = vWorld.xz * 0.01;
        float puddle = texture(s13, wuv + WetUV.xy * 0.001).r;
        float streak = texture(s15, vWorld.xy * 0.01 + WetUV.xy * 0.01).r;
        wet = clamp(WetParams.x + puddle * up * WetParams.y + streak * (1.0 - up) * WetParams2.x, 0.0, 1.0);
        wet *= 0.5 + 0.5 * texture(s14, wuv * 3.0 + WetUV.zw).r;
        colour *= mix(1.0, WetParams2.y + 0.5, wet);
        gloss = mix(gloss, 1.0, wet * WetParams2.z);
#ifdef WET_REFLECTION
        colour += texture(s12, vTex).rgb * wet * WetParams2.w * 0.1;
#endif
    }
#endif
#ifdef FORWARD
    dx_FragColor = vec4(colour, 1.0);
#else
    float depth = vDepth.y != 0.0 ? vDepth.x / vDepth.y : 1.0;
    dx_FragColor = vec4(depth, 0.0, 0.0, 1.0);
    dx_FragData1 = vec4(colour, 1.0);
    dx_FragData2 = vec4(n * 0.5 + 0.5, gloss);
    dx_FragData3 = vec4(shine, wet);
#endif
}
#endif
