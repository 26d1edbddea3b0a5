// The button mini-games' shared drawing: prompt places, rings, circle
// effects, the world anchor and the prompt shorthands.
#include "hud/minigames/MiniGameKit.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/CameraState.h"
#include "Entities/Entity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Math/Random.h"
#include "Global/Timer.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/PcPad.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerVars.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/PadPrompts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Places and draws the button prompts, rings and circle effects of the mini-games, and finds the
// world point they can be centred on. Circle effects form a linked list whose head belongs to the
// caller: they are added at the front, advanced and drawn by UpdateCircleEffects, which also
// deletes the finished ones, and FreeCircleEffects removes the rest. The centre is stored as text
// naming an entity and a node, and is resolved again at each query, so it follows the model. Small
// helpers read buttons, map layers to input slots and draw random numbers.
const uint32_t MiniGameButtonGlyphs[8] = {39, 42, 40, 41, 28, 31, 29, 30};

bool MiniGameAreaPromptShown = false;

namespace {

// The places lie around the screen centre at 320, 240: left, above, below and right.
const float kButtonPlaces[4][2] = {{150, 240}, {320, 80}, {320, 375}, {490, 240}};

MiniGameDrawTrace g_trace = nullptr;

// Effects advance by the world timer's real time and not by a layer's step. Without a timer they
// stand still.
float WorldRealStep() {
    cTimer* t = GetWorldTimer();
    return t ? t->GetRealTime() - t->GetPreviousRealTime() : 0.0f;
}

// The factor is clamped and moved to the top byte, so 0.5 gives 127, or 0x7F000000.
uint32_t Alpha(float k) {
    int a = int(k * 255.0f);
    a = a < 0 ? 0 : (a > 255 ? 255 : a);
    return uint32_t(a) << 24;
}

// A text argument cut to fit size bytes; false when the bytes left do not
// hold a text.
bool ReadCutText(cAbstractFile* args, char* out, int size) {
    out[0] = 0;
    int32_t length = 0;
    // The length comes from the data, so it is checked against the bytes left before anything is
    // read.
    if (args->ReadInt32(&length) != 4 || length < 0 || length > args->GetSize() - args->Tell())
        return false;
    const int kept = length < size - 1 ? length : size - 1;
    if (kept > 0 && args->Read(out, kept) != kept)
        return false;
    out[kept] = 0;
    // The part that was cut is skipped so that the next argument is read from its true start: a
    // 200-byte text in a 128-byte buffer keeps 127 bytes and skips 73.
    if (length > kept)
        args->Seek(args->Tell() + (length - kept));
    return args->Tell() <= args->GetSize();
}

// The constructor of this global registers the script function during static initialisation, with
// no explicit call needed.
struct Natives {
    Natives() { RegisterMiniGameNatives(); }
} g_natives;

} // namespace

void SetMiniGameDrawTrace(MiniGameDrawTrace trace) {
    g_trace = trace;
}

void TraceMiniGameDraw(const sMiniGameDraw& draw) {
    if (g_trace)
        g_trace(draw);
}

void GetMiniGameButtonPos(float out[2], int index) {
    if (GetPCPadConnected() == 0) {
        const char* level = GetHudShellHooks().levelPath ? GetHudShellHooks().levelPath() : nullptr;
        const bool catacombs = level && !strcasecmp(level, "Levels/5_4_abbey_catacombs");
        // Without a pad the requested index is ignored: prompts go below the centre, or above it
        // in this one level once the area prompt has been shown.
        index = MiniGameAreaPromptShown && catacombs ? 1 : 2;
    }
    if (index >= 0 && index < 4) {
        out[0] = kButtonPlaces[index][0];
        out[1] = kButtonPlaces[index][1];
    } else {
        out[0] = 320;
        out[1] = 240;
    }
}

void BuildMiniGameRingStrip(int k, float x, float y, float innerRadius, float outerRadius, uint32_t innerColour,
                            uint32_t outerColour, V3D* points, float* uvs, uint32_t* colours) {
    const float kDegToRad = 0.017453292f;
    for (int j = 0; j <= 30; ++j) {
        // Each strip covers 120 degrees in 30 steps of 4. Strip 1 runs from 120 to 240 degrees,
        // starting where strip 0 ends, so neighbouring strips meet without a gap. Inner and outer
        // points alternate, 62 in all, which the three arrays must have room for.
        const float a = float((30 * k + j) * 4) * kDegToRad;
        const float c = std::cos(a), s = std::sin(a);
        points[2 * j] = V3D(x + innerRadius * c, y + innerRadius * s, 0);
        points[2 * j + 1] = V3D(x + outerRadius * c, y + outerRadius * s, 0);
        colours[2 * j] = innerColour;
        colours[2 * j + 1] = outerColour;
        uvs[4 * j] = float(j) * 0.25f;
        uvs[4 * j + 1] = 0;
        uvs[4 * j + 2] = float(j + 1) * 0.25f;
        uvs[4 * j + 3] = 1;
    }
}

void DrawMiniGameRing(float x, float y, float innerRadius, float outerRadius, uint32_t innerColour,
                      uint32_t outerColour) {
    sMiniGameDraw d;
    d.what = "ring";
    d.frame = -1;
    d.x = x;
    d.y = y;
    d.innerRadius = innerRadius;
    d.outerRadius = outerRadius;
    d.innerColour = innerColour;
    d.outerColour = outerColour;
    // The trace comes before the sprite test, so a ring is reported even when there is no sprite
    // to draw it with.
    TraceMiniGameDraw(d);
    CSprite2D* white = GetWhiteSprite();
    if (!white)
        return;
    // The strips carry screen places: the sprite adds nothing to them.
    const float sx = white->x, sy = white->y, px = white->pivotX, py = white->pivotY;
    const float scx = white->scaleX, scy = white->scaleY, angle = white->angle;
    const uint8_t unit = white->unitSize;
    white->x = white->y = 0;
    white->pivotX = white->pivotY = 0;
    white->scaleX = white->scaleY = 1;
    white->angle = 0;
    white->unitSize = 1;
    V3D points[kMiniGameRingStripVertices];
    float uvs[2 * kMiniGameRingStripVertices];
    uint32_t colours[kMiniGameRingStripVertices];
    for (int k = 0; k < kMiniGameRingStrips; ++k) {
        BuildMiniGameRingStrip(k, x, y, innerRadius, outerRadius, innerColour, outerColour, points, uvs, colours);
        white->Draw(points, uvs, colours, kMiniGameRingStripVertices, 5);
    }
    // The sprite is not this function's own, so its placement is put back for whoever uses it
    // next.
    white->x = sx;
    white->y = sy;
    white->pivotX = px;
    white->pivotY = py;
    white->scaleX = scx;
    white->scaleY = scy;
    white->angle = angle;
    white->unitSize = unit;
}

// The list keeps ownership. The caller may adjust the returned effect but must not hold on to it,
// since UpdateCircleEffects deletes it once it is done.
sCircleEffect* AddCircleEffect(sCircleEffect** head, float x, float y, int, int spriteFrame) {
    if (!head)
        return nullptr;
    sCircleEffect* e = new sCircleEffect;
    e->next = *head;
    *head = e;
    e->x = x;
    e->y = y;
    e->spriteFrame = spriteFrame;
    e->colour = 0x00FF00;
    return e;
}

void DrawCircleEffect(sCircleEffect* e, int, CSprite2D* sprite) {
    if (!e)
        return;
    e->progress += WorldRealStep() * e->rate;
    // The effect is only marked here, because the caller is still walking the list;
    // UpdateCircleEffects unlinks it afterwards.
    if (e->progress >= 1) {
        e->done = 1;
        return;
    }
    const float p = e->progress;
    // The factor falls from 1 to 0 over the effect's life, quickly at first: halfway it is 0.25 *
    // 1.5 = 0.375.
    const float k = (1 - p) * (1 - p) * (1 + p);
    const uint32_t alpha = Alpha(k);
    if (e->spriteFrame > 0 && sprite) {
        sprite->colour = alpha | 0xFFFFFFu;
        sprite->pivotX = sprite->pivotY = 0.5f;
        sprite->scaleX = sprite->scaleY = 1;
        sprite->DrawFrameAt(e->spriteFrame, e->x, e->y);
    }
    // A normal ring grows outwards and an inverted one shrinks to its base radius. Halfway, a base
    // of 10 with a growth of 40 gives a normal ring a radius of 35.
    const float f = e->inverted ? k : 1 - k;
    const float x = ScaleScreenXForWideEdges(e->x);
    const float r1 = e->baseRadius + e->innerGrowth * f;
    const float r2 = e->baseRadius + e->outerGrowth * f;
    const uint32_t rgb = e->colour & 0xFFFFFFu;
    if (!e->inverted) {
        // The colour without alpha is fully transparent, so the ring fades in from its inner edge
        // to its outer one.
        DrawMiniGameRing(x, e->y, r1, r2, rgb, rgb | alpha);
    } else {
        DrawMiniGameRing(x, e->y, r1, r2, rgb | alpha, rgb);
        // The inverted ring is strongest at its inner edge, and this band of 5 units softens that
        // edge towards the centre.
        DrawMiniGameRing(x, e->y, r1 - 5, r1, rgb, rgb | alpha);
    }
}

void UpdateCircleEffects(sCircleEffect** head, int layer, CSprite2D* sprite) {
    if (!head)
        return;
    // Progress moves only while drawing, so effects pause when the HUD is hidden and continue when
    // it returns.
    if (GetScorerVars().NoHUD == 0)
        for (sCircleEffect* e = *head; e; e = e->next)
            DrawCircleEffect(e, layer, sprite);
    // Walking by the address of the link lets the first effect be removed in the same way as a
    // later one.
    for (sCircleEffect** link = head; *link;) {
        sCircleEffect* e = *link;
        if (e->done) {
            *link = e->next;
            delete e;
        } else {
            link = &e->next;
        }
    }
    // DrawCircleEffect may have left the pivot at the middle, so the shared sprite is returned to
    // neutral values.
    if (sprite) {
        sprite->mirror = 0;
        sprite->orientation = 0;
        sprite->pivotX = sprite->pivotY = 0;
    }
}

void FreeCircleEffects(sCircleEffect** head) {
    if (!head)
        return;
    while (sCircleEffect* e = *head) {
        *head = e->next;
        delete e;
    }
}

void SetMinGameNode(const char* entity, const char* node) {
    char text[300];
    // The text has the form "ENTITY=guard#hand", which GetMiniGameCenter takes apart again. A null
    // name becomes an empty one, and anything beyond 299 characters is cut.
    std::snprintf(text, sizeof(text), "ENTITY=%s#%s", entity ? entity : "", node ? node : "");
    GetMiniGameVars().CenterNodeMiniGame = text;
}

// Arguments that do not parse leave the current centre unchanged.
void SetMinGameNodeNative(cAbstractFile* args) {
    char entity[128], node[128];
    if (!args || !ReadCutText(args, entity, sizeof(entity)) || !ReadCutText(args, node, sizeof(node)))
        return;
    // Two texts and nothing after them.
    if (args->Tell() != args->GetSize())
        return;
    SetMinGameNode(entity, node);
}

void ResetMiniGameCenter() {
    GetMiniGameVars().CenterNodeMiniGame = GetMiniGameVars().CenterNodeMiniGameDefault;
}

bool GetMiniGameCenter(V3D* world, float screen[2]) {
    const std::string& value = GetMiniGameVars().CenterNodeMiniGame;
    if (value.compare(0, 7, "ENTITY=") != 0)
        return false;
    char rest[256];
    // A local copy is needed because the '#' is overwritten to split the entity's name from the
    // node's.
    std::snprintf(rest, sizeof(rest), "%s", value.c_str() + 7);
    char* hash = std::strchr(rest, '#');
    if (!hash)
        return false;
    *hash = 0;
    cWorld* w = GetWorld();
    cEntity* e = w ? w->FindEntity(rest) : nullptr;
    if (!e || !e->IsTypeHash(EntityType::WithLife))
        return false;
    CModeloHandle* model = e->GetModelHandle();
    const int node = model ? model->FindNode(hash + 1) : -1;
    M4D m;
    // Without a model the node is -1, so the first test also keeps a null model from being used.
    if (node < 0 || !model->GetNodeMatrix(&m, node, nullptr))
        return false;
    const V3D p = m.GetTranslation();
    ScreenPoint s;
    float inverseDepth = 0;
    ProjectToScreen(p, &s, &inverseDepth, true);
    // Either output may be null, and both are written only once every lookup has succeeded.
    if (world)
        *world = p;
    if (screen) {
        screen[0] = s.x;
        screen[1] = s.y;
    }
    return true;
}

void ShowMiniGameButtonFast(void*, const float place[2], int index, float alpha) {
    // Only the four buttons have glyphs here.
    if (index < 0 || index > 3 || !place)
        return;
    // The index is checked against the first four entries of the glyph table, and the caller's
    // place is used as given.
    CPadScorerManager::GetInstance()->DrawButtonFast(int(MiniGameButtonGlyphs[index]), place, alpha);
}

void ShowMiniGameButtonSlow(void*, const float place[2], int index, float alpha) {
    if (index < 0 || index > 3 || !place)
        return;
    CPadScorerManager::GetInstance()->DrawButtonSlow(int(MiniGameButtonGlyphs[index]), place, alpha);
}

void RegisterMiniGameNatives() {
    // The entry is static because its address is handed to the registration and must outlive this
    // call. The lookup makes a repeated call do nothing.
    static NativeScriptFuncEntry entry;
    if (!FindNativeScriptFunc("SetMinGameNode"))
        RegisterNativeScriptFunc(&entry, "SetMinGameNode", SetMinGameNodeNative);
}

bool MiniGameHeld(const char* set, const char* action, int slot) {
    float v = 0;
    // Actions deliver a number, and more than half counts as held.
    return action && GetActionValue(set, action, slot, &v) && v > 0.5f;
}

// Layers outside 0 to 3 use the first slot.
int MiniGameSlot(int layer) {
    return layer < 0 || layer > 3 ? 0 : layer;
}

float MiniGameUniform(float lo, float hi) {
    // The random value is cut to 15 bits and divided by its maximum, so both ends can occur: 0
    // gives lo and 32767 gives hi.
    return lo + float(Rand() & 0x7FFF) / 32767.0f * (hi - lo);
}
