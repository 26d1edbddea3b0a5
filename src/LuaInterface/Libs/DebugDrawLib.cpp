// DebugDraw library: argument letters are checked by the native-call frame,
// numbers from scripts are clamped before they become bytes or counts, and
// every shape goes to the debug drawing of the render layer.
#include "LuaInterface/Libs/DebugDrawLib.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/PortalLookup.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugDraw.h"
#include "Main/Debug/DebugOutput.h"
#include "Main/Debug/DebugVars.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Optional receiver of the 2D shapes: SpriteQuad and DrawCircle pass it their points and colour in
// addition to drawing. Null means there is none.
DebugDrawLibSink g_sink = nullptr;

// Reads the first three floats, so the array must hold at least three; a fourth is ignored.
V3D Vec(const float* v) {
    return V3D(v[0], v[1], v[2]);
}

uint8_t ToByte(float v) {
    // The test is written as a negation because each comparison with NaN is false. Limiting comes
    // before the cast, as converting a float outside the range of the byte is undefined. Fractions
    // are cut off: 254.9 gives 254.
    if (!(v > 0.0f))
        return 0; // also NaN
    return v >= 255.0f ? 255 : uint8_t(v);
}

int ClampCount(int n) {
    return std::clamp(n, 0, 31);
}

// Builds the matrix that carries a shape from its own space to the world: the rotation from angles
// in degrees, then the centre as translation. Shapes are therefore given around their own origin.
M4D Placement(const float* centre, const float* angles) {
    M4D m;
    m.SetIdentity();
    M4DFromEuler(&m, V3D(angles[0] * kDegToRad, angles[1] * kDegToRad, angles[2] * kDegToRad));
    m.SetTranslation(Vec(centre));
    return m;
}

int DrawSphere(lua_State* L) {
    float *centre = nullptr, *colour = nullptr;
    double radius = 0;
    int m = 10, n = 10;
    LuaReadArgs(L, "vdv|ii", &centre, &radius, &colour, &m, &n);
    // Both counts are optional and start at 10. A script value of 100 is passed on as 31, and -5
    // as 0.
    DrawDebugSphere(Vec(centre), float(radius), DebugDrawPackColour(colour), ClampCount(m), ClampCount(n));
    return 0;
}

int DrawTri(lua_State* L) {
    float *a = nullptr, *b = nullptr, *c = nullptr, *colour = nullptr;
    LuaReadArgs(L, "vvvv", &a, &b, &c, &colour);
    DrawDebugFilledTriangle(Vec(a), Vec(b), Vec(c), DebugDrawPackColour(colour));
    return 0;
}

int DrawBox(lua_State* L) {
    float *centre = nullptr, *angles = nullptr, *half = nullptr, *colour = nullptr;
    LuaReadArgs(L, "vvvv", &centre, &angles, &half, &colour);
    // The script gives half sizes: (1, 2, 3) makes a box of 2 by 4 by 6 around the centre.
    DrawWireBox(Placement(centre, angles), -Vec(half), Vec(half), DebugDrawPackColour(colour));
    return 0;
}

int DrawPlane(lua_State* L) {
    float *centre = nullptr, *angles = nullptr, *colour = nullptr;
    double width = 0, depth = 0;
    LuaReadArgs(L, "vvddv", &centre, &angles, &width, &depth, &colour);
    const M4D m = Placement(centre, angles);
    // Width and depth are full sizes here, unlike in DrawBox, and are halved: a width of 10 runs
    // from -5 to 5. The zero in y makes the box flat before it is rotated.
    const V3D half(float(width * 0.5), 0.0f, float(depth * 0.5));
    const uint32_t c = DebugDrawPackColour(colour);
    // The fill keeps the colour but takes a fixed alpha of 0x40, so 0xFFFF0000 is filled as
    // 0x40FF0000. The outline keeps the alpha from the script.
    DrawSolidBox(m, -half, half, (c & 0x00FFFFFFu) | 0x40000000u);
    DrawWireBox(m, -half, half, c);
    return 0;
}

void SpriteQuad(const sDebugSquare& s, uint32_t colour) {
    // The sink comes before the sprite test, so it receives the square even when there is no white
    // sprite to draw with. The corners go round the square in order.
    if (g_sink) {
        const float corners[4][2] = {
            {s.x, s.y}, {s.x + s.scaleX, s.y}, {s.x + s.scaleX, s.y + s.scaleY}, {s.x, s.y + s.scaleY}};
        g_sink(corners, 4, colour);
    }
    Draw2DRecord* sprite = GetWhiteSprite() ? GetWhiteSprite()->GetRecord() : nullptr;
    if (!sprite)
        return;
    // Works on a copy, so that the position, size and colour set here don't change the shared
    // white sprite.
    Draw2DRecord r = *sprite;
    r.x = s.x;
    r.y = s.y;
    r.sizeX = s.scaleX;
    r.sizeY = s.scaleY;
    r.colour = colour;
    r.DrawQuad();
}

int DrawScuare(lua_State* L) {
    float *pos = nullptr, *size = nullptr, *colour = nullptr;
    LuaReadArgs(L, "vvv", &pos, &size, &colour);
    const sDebugSquare s =
        DebugDrawSquarePlacement(pos[0], pos[1], size[0], size[1], GetRenderVars().PhysicalAspectRatio);
    SpriteQuad(s, DebugDrawPackColour(colour));
    return 0;
}

int DrawCircle(lua_State* L) {
    float *centre = nullptr, *colour = nullptr;
    // These values stay when the script leaves out the optional angles, which gives a full turn.
    // The 60 points are 30 pairs, one point on each radius.
    float r1 = 0, r2 = 0, start = 0, end = 360;
    LuaReadArgs(L, "vffv|ff", &centre, &r1, &r2, &colour, &start, &end);
    float strip[60][2];
    DebugDrawCircleStrip(centre[0], centre[1], r1, r2, start, end, strip);
    const uint32_t c = DebugDrawPackColour(colour);
    if (g_sink)
        g_sink(strip, 60, c);
    Draw2DRecord* sprite = GetWhiteSprite() ? GetWhiteSprite()->GetRecord() : nullptr;
    if (!sprite)
        return 0;
    V3D points[60];
    for (int i = 0; i < 60; ++i)
        points[i] = V3D(strip[i][0], strip[i][1], 0);
    Draw2DRecord r = *sprite;
    r.colour = c;
    // As in SpriteQuad, a copy of the white sprite's record is used, so the shared colour stays as
    // it was.
    r.Draw(points, nullptr, nullptr, 60, 3);
    return 0;
}

int DrawText(lua_State* L) {
    float x = 0, y = 0;
    const char* text = "";
    const char* flags = "s";
    const char* style = "Terminal8";
    LuaReadArgs(L, "ffs|ss", &x, &y, &text, &flags, &style);
    CFont2D* font = GetFontByName(style);
    if (!font)
        return 0; // an unknown style draws nothing
    // "c" wins over "r" if both are present. Given flags replace the default "s" completely: "c"
    // alone has no shadow, "cs" has both. The text goes through "%s" so that percent signs in it
    // aren't read as formats.
    const int align = std::strchr(flags, 'c') ? 4 : std::strchr(flags, 'r') ? 1 : 0;
    if (std::strchr(flags, 's'))
        font->PrintfTwoColorsShadow(x, y, align, 0xFFFFFF, "%s", text);
    else
        font->PrintfTwoColors(x, y, align, 0xFFFFFF, "%s", text);
    return 0;
}

int DrawText3D(lua_State* L) {
    float x = 0, y = 0, z = 0;
    const char* text = "";
    const char* style = "Terminal8";
    LuaReadArgs(L, "fffs|s", &x, &y, &z, &text, &style);
    CFont2D* font = GetFontByName(style);
    if (!font)
        return 0;
    font->printFlags = 4;
    font->Printf3D(V3D(x, y, z), 1, "%s", text);
    return 0;
}

int DrawPortal(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    CPortal* portal = FindPortalByName(name);
    if (!portal || !portal->GetNode())
        return 0;
    // the alpha pulses with the world time: 0 on the half second, 128 on the second
    const float t = GetWorldTime();
    // One cycle lasts a second: at time 0 the phase is 0 and alpha 128, at 0.25 they are 64 and
    // 64, at 0.5 they are 128 and 0. Infinite or NaN times are replaced by phase 0, because
    // converting NaN to an integer is undefined.
    const float phase = std::isfinite(t) ? std::fmod(std::fabs(t) * 256.0f, 256.0f) : 0.0f;
    const uint32_t alpha = uint32_t(std::min(128.0f, std::fabs(phase - 128.0f)));
    const uint32_t colour = (alpha << 24) | (portal->open ? 0x0000FFu : 0xFF0000u);
    const V3D half(portal->width / 2, 0, portal->height / 2);
    const V3D low(-half.x, 0, -half.z);
    // The box is flat in the node's own space, and the node's world matrix places it, so it
    // follows the portal's position and rotation.
    DrawSolidBox(portal->GetNode()->world, low, half, colour);
    DrawWireBox(portal->GetNode()->world, low, half, colour);
    return 0;
}

int AddLine(lua_State* L) {
    float *from = nullptr, *to = nullptr;
    LuaReadArgs(L, "vv", &from, &to);
    GetDebugLinesBuffer()->AddLine(Vec(from), Vec(to), 0x800000);
    return 0;
}

int InitLines(lua_State* L) {
    int count = 0;
    LuaReadArgs(L, "i", &count);
    // The warning comes before the clamp so that it shows the number the script asked for: 300 is
    // reported as 300 and then becomes 255.
    if (count < 0 || count > 255) {
        DebugPrintf("WARNING : DebugDraw.InitLines: %d lines is outside 0 to 255; clamped\n", count);
        count = std::clamp(count, 0, 255);
    }
    GetDebugLinesBuffer()->Init(count);
    if (cGvar* show = FindGvar("CShow"))
        if (show->GetType() == GVAR_TYPE_INT)
            static_cast<cIGvar*>(show)->SetValue(11);
    return 0;
}

int DrawLink(lua_State* L) {
    float *from = nullptr, *to = nullptr, *c1 = nullptr, *c2 = nullptr;
    bool f1 = false, f2 = false;
    double arrowL = GetDebugLineArrowL(), arrowH = GetDebugLineArrowH();
    LuaReadArgs(L, "vvbbvv|dd", &from, &to, &f1, &f2, &c1, &c2, &arrowL, &arrowH);
    return 0; // the debug-drawing output of links draws nothing
}

int NewPrimitive(lua_State* L) {
    const char* type = "";
    LuaReadArgs(L, "s", &type);
    // the debug primitive service hands out none yet, so scripts get nil
    NewDebugPrimitive(type);
    lua_pushnil(L);
    return 1;
}

const luaL_Reg kDebugDrawFunctions[] = {
    {"DrawSphere", DrawSphere},     {"DrawTri", DrawTri},       {"DrawBox", DrawBox},     {"DrawPlane", DrawPlane},
    {"DrawScuare", DrawScuare},     {"DrawCircle", DrawCircle}, {"DrawText", DrawText},   {"DrawText3D", DrawText3D},
    {"DrawPortal", DrawPortal},     {"AddLine", AddLine},       {"InitLines", InitLines}, {"DrawLink", DrawLink},
    {"NewPrimitive", NewPrimitive}, {nullptr, nullptr},
};

} // namespace

// Expects four components from 0 to 255, not 0 to 1, with alpha last in the array but in the top
// byte of the result: {255, 128, 0, 64} becomes 0x40FF8000.
uint32_t DebugDrawPackColour(const float* c) {
    return uint32_t(ToByte(c[3])) << 24 | uint32_t(ToByte(c[0])) << 16 | uint32_t(ToByte(c[1])) << 8 | ToByte(c[2]);
}

sDebugSquare DebugDrawSquarePlacement(float x, float y, float width, float height, float physicalAspect) {
    // Squeezes x around the middle, 320, to suit the screen shape. At 16:9 the factor is 0.75, so
    // x 0 moves to 80, 640 to 560, and a width of 100 becomes 75. At 4:3 it is about 1. An aspect
    // of zero or below gives 1, which also avoids dividing by zero.
    const float a = physicalAspect > 0.0f ? 1.3333334f / physicalAspect : 1.0f;
    return {320.0f - 320.0f * a + a * x, y, width * a, height};
}

void DebugDrawCircleStrip(float cx, float cy, float r1, float r2, float start, float end, float out[60][2]) {
    for (int i = 0; i < 30; ++i) {
        // Dividing by 29 and not 30 puts the last of the 30 pairs exactly on the end angle. For 0
        // to 360 the step is about 12.4 degrees and the last pair meets the first, closing the
        // ring.
        const float angle = (start + (end - start) * float(i) / 29.0f) * kDegToRad;
        const float c = std::cos(angle), s = std::sin(angle);
        // Even entries lie on r1 and odd ones on r2, so the points alternate between the two
        // circles as a strip needs. A radius of 0 puts its points on the centre and gives a filled
        // disc or sector.
        out[2 * i][0] = cx + r1 * c;
        out[2 * i][1] = cy + r1 * s;
        out[2 * i + 1][0] = cx + r2 * c;
        out[2 * i + 1][1] = cy + r2 * s;
    }
}

// Replaces the earlier sink; passing null turns it off, since both users test the pointer before
// calling it.
void SetDebugDrawLibSink(DebugDrawLibSink sink) {
    g_sink = sink;
}

void LuaOpenDebugDrawLib(lua_State* state) {
    LuaOpenLibrary(state, "DebugDraw", kDebugDrawFunctions);
}

void LuaInstallDebugDrawLibrary() {
    LuaSetLibraryOpener(LUA_LIB_DebugDraw, LuaOpenDebugDrawLib);
}
