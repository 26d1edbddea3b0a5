// The 2D particle item: its script classes, sprites, animation and draw.
#include "hud/items/ParticleScorer.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Main/Debug/DebugOutput.h"
#include "World/ValueModifier.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerVars.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Script texts are cut at 511 characters.
constexpr int kText = 512;

// Mixes one 8-bit channel of two packed colours and leaves the result at its own bit position, so
// the four results can be ORed together. The clamp matters because a curve may push k outside
// 0..1, and an unclamped value would spill into the neighbouring channel. Mixing 0 and 255 at k
// 0.5 gives 127.5, cut to 127.
uint32_t MixChannel(uint32_t from, uint32_t to, int shift, float k) {
    const float a = float((from >> shift) & 0xFFu), b = float((to >> shift) & 0xFFu);
    const float v = (1.0f - k) * a + k * b;
    const int c = v <= 0 ? 0 : v >= 255.0f ? 255 : int(v);
    return uint32_t(c) << shift;
}

} // namespace

// cParticleScorerItemStep ---------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cParticleScorerItemStep, "cBaseScriptType") {
    SCRIPT_FIELD("Pivot", SCRIPT_KIND_V2D, Pivot);
    SCRIPT_FIELD("Pos", SCRIPT_KIND_V2D, Pos);
    SCRIPT_FIELD("Size", SCRIPT_KIND_V2D, Size);
    SCRIPT_FIELD("UVMin", SCRIPT_KIND_V2D, UVMin);
    SCRIPT_FIELD("UVMax", SCRIPT_KIND_V2D, UVMax);
    SCRIPT_FIELD("Rot", SCRIPT_KIND_ANGLE, Rot);
    SCRIPT_FIELD("Color", SCRIPT_KIND_COLOR, Color);
    SCRIPT_FIELD("Time", SCRIPT_KIND_FLOAT, Time);
}

cParticleScorerItemStep::cParticleScorerItemStep() {
    SetScriptClass(GetScriptClass());
}

// Time stays out because Animate copies a step into the running particle; taking the step's Time
// along would reset the particle's countdown.
void cParticleScorerItemStep::CopyStateFrom(const cParticleScorerItemStep& o) {
    std::memcpy(Pivot, o.Pivot, sizeof(Pivot));
    std::memcpy(Pos, o.Pos, sizeof(Pos));
    std::memcpy(Size, o.Size, sizeof(Size));
    std::memcpy(UVMin, o.UVMin, sizeof(UVMin));
    std::memcpy(UVMax, o.UVMax, sizeof(UVMax));
    Rot = o.Rot;
    Color = o.Color;
}

// cParticleScorerItem -------------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cParticleScorerItem, "cBaseScriptType") {
    SCRIPT_FIELD("Pivot", SCRIPT_KIND_V2D, Pivot);
    SCRIPT_FIELD("Pos", SCRIPT_KIND_V2D, Pos);
    SCRIPT_FIELD("Size", SCRIPT_KIND_V2D, Size);
    SCRIPT_FIELD("UVMin", SCRIPT_KIND_V2D, UVMin);
    SCRIPT_FIELD("UVMax", SCRIPT_KIND_V2D, UVMax);
    SCRIPT_FIELD("Rot", SCRIPT_KIND_ANGLE, Rot);
    SCRIPT_FIELD("Color", SCRIPT_KIND_COLOR, Color);
    SCRIPT_FIELD("Time", SCRIPT_KIND_FLOAT, Time);
    SCRIPT_ACCESSOR("Func", SCRIPT_KIND_STRING_ACCESSOR, &cParticleScorerItem::AccessFunc);
    SCRIPT_FIELD("OnRender", SCRIPT_KIND_CALLBACK, OnRender);
    SCRIPT_FIELD("OnEndStep", SCRIPT_KIND_CALLBACK, OnEndStep);
    SCRIPT_FIELD("oFrom", SCRIPT_KIND_EMBEDDED_RO, oFrom);
    SCRIPT_FIELD("oTo", SCRIPT_KIND_EMBEDDED_RO, oTo);
    SCRIPT_METHOD("SetIdx", &cParticleScorerItem::ScriptSetIdx);
    SCRIPT_METHOD("CopyFrom", &cParticleScorerItem::ScriptCopyFrom);
    SCRIPT_METHOD("CopyTo", &cParticleScorerItem::ScriptCopyTo);
}

cParticleScorerItem::cParticleScorerItem(CSprite2D* s) : sprite(s) {
    SetScriptClass(GetScriptClass());
    // A step starts with Time 1, so without this both keys would sit at the same moment and leave
    // no span to animate over. With it, an untouched particle moves from oFrom at 1 to oTo at 0.
    oTo.Time = 0.0f;
}

bool cParticleScorerItem::AccessFunc(const char** value, bool set) {
    if (set)
        SetFunc(*value);
    else
        *value = Func;
    return true;
}

// Keeps at most 31 characters and turns null into empty text. Animate takes an empty Func as a
// plain linear mix.
void cParticleScorerItem::SetFunc(const char* text) {
    std::snprintf(Func, sizeof(Func), "%s", text ? text : "");
}

void cParticleScorerItem::SetIdx(int n) {
    if (!sprite)
        return;
    float tl[2] = {0, 0}, br[2] = {1, 1};
    int w = 0, h = 0;
    sprite->GetFrameUV(n, tl, br);
    sprite->GetFrameRect(n, &w, &h);
    // The current state and both steps must change together, because Animate rebuilds the current
    // state from the steps and would bring back the old frame. A frame of 64 by 32 pixels gives
    // Size 32, 16, which Corners doubles again.
    for (cParticleScorerItemStep* s : {static_cast<cParticleScorerItemStep*>(this), &oFrom, &oTo}) {
        s->UVMin[0] = tl[0];
        s->UVMin[1] = tl[1];
        s->UVMax[0] = br[0];
        s->UVMax[1] = br[1];
        s->Size[0] = float(w) * 0.5f;
        s->Size[1] = float(h) * 0.5f;
    }
}

int cParticleScorerItem::ScriptSetIdx(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n = 0;
    // The range test comes before the cast, since converting a non-finite or too large float to
    // int is undefined. Fractions are cut, so 2.9 selects frame 2; arguments that fail the test
    // are ignored.
    if (in.Match("f") && in.ReadFloat(&n) && std::isfinite(n) && std::fabs(n) < 1e9f)
        SetIdx(int(n));
    return 0;
}

// The particle's current state is the source and oFrom the destination. A script can set the
// particle's own fields, store them here, change them and store the end state with CopyTo. Key
// times are not carried over and have to be set on the steps.
int cParticleScorerItem::ScriptCopyFrom(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (cScriptArgs(args).Match(""))
        oFrom.CopyStateFrom(*this);
    return 0;
}

int cParticleScorerItem::ScriptCopyTo(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (cScriptArgs(args).Match(""))
        oTo.CopyStateFrom(*this);
    return 0;
}

// Time counts down, so oFrom.Time is normally the larger key. The particle holds oFrom until Time
// drops below that key, mixes towards oTo until oTo.Time, then settles on an end state. Time
// itself is left alone here; Step subtracts the frame step afterwards.
void cParticleScorerItem::Animate(float s) {
    if (OnRender.IsSet()) {
        // The callback gets the particle first and the frame step second. It replaces the whole
        // built-in animation, so OnEndStep is not called while OnRender is set.
        OnRender.PushObject(this);
        OnRender.PushFloat(s);
        OnRender.Call(false);
        return;
    }
    const float T = Time, Tf = oFrom.Time, Tt = oTo.Time;
    // The test of s against T catches the last frame: if this frame uses up the remaining time,
    // the end branch has to run now, before Step removes the particle. With T 0.01 and s 0.016 the
    // mix is skipped.
    if (T > Tt && s < T) {
        if (T >= Tf) {
            CopyStateFrom(oFrom);
            return;
        }
        // Here Time lies strictly between the two keys, so the divisor is positive. With keys 1
        // and 0 and Time 0.75, k is 0.25, a quarter of the way to oTo.
        float k = 1.0f - (T - Tt) / (Tf - Tt);
        // A curve result outside 0..1 overshoots position, size and rotation, while the colour
        // channels are clamped.
        if (Func[0])
            k = EvalModifierCurve(k, Func);
        const float j = 1.0f - k;
        auto mix = [&](float* out, const float* a, const float* b) {
            out[0] = k * b[0] + j * a[0];
            out[1] = k * b[1] + j * a[1];
        };
        mix(Pivot, oFrom.Pivot, oTo.Pivot);
        mix(Pos, oFrom.Pos, oTo.Pos);
        mix(Size, oFrom.Size, oTo.Size);
        mix(UVMin, oFrom.UVMin, oTo.UVMin);
        mix(UVMax, oFrom.UVMax, oTo.UVMax);
        // Angles are mixed as plain numbers, not along the shortest way round, so going from 0 to
        // two pi makes a full turn.
        Rot = k * oTo.Rot + j * oFrom.Rot;
        Color = MixChannel(oFrom.Color, oTo.Color, 24, k) | MixChannel(oFrom.Color, oTo.Color, 16, k) |
                MixChannel(oFrom.Color, oTo.Color, 8, k) | MixChannel(oFrom.Color, oTo.Color, 0, k);
        return;
    }
    // The curve's value at its end picks the final state. A curve that returns to 0 ends on oFrom,
    // which avoids a jump to oTo in the last frame.
    CopyStateFrom(EvalModifierCurve(1.0f, Func) >= 1.0f ? oTo : oFrom);
    if (OnEndStep.IsSet()) {
        // A one-shot call: the script sets it again for a further step.
        OnEndStep.PushObject(this);
        OnEndStep.Call(true);
    }
}

// Gives corner offsets from Pos, turned about the pivot; Pos itself is applied by Step through the
// sprite. Pivot 0.5 with Size 10 spans -10 to 10 before rotation, and Pivot 1 spans 0 to 20. The
// texture corners below must keep the same order as these offsets.
void cParticleScorerItem::Corners(float out[8], float uv[8]) const {
    const float px = Pivot[0], py = Pivot[1], w2 = 2.0f * Size[0], h2 = 2.0f * Size[1];
    const float c[8] = {w2 * px, h2 * py, w2 * (px - 1), h2 * py, w2 * px, h2 * (py - 1), w2 * (px - 1), h2 * (py - 1)};
    const float cs = std::cos(Rot), sn = std::sin(Rot);
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = c[2 * i] * cs - c[2 * i + 1] * sn;
        out[2 * i + 1] = c[2 * i] * sn + c[2 * i + 1] * cs;
    }
    const float t[8] = {UVMax[0], UVMax[1], UVMin[0], UVMax[1], UVMax[0], UVMin[1], UVMin[0], UVMin[1]};
    std::memcpy(uv, t, sizeof(t));
}

// cParticleScorer ------------------------------------------------------------------------

int ParticleBlendMode(const char* name) {
    // The position in this table is the mode number returned, so reordering changes blending. The
    // loop bound has to match the number of names.
    static const char* const kNames[] = {"None", "AddOne", "AddAlpha", "Blend", "InvBlend", "Filter", "PreMul"};
    for (int i = 0; i < 7; ++i)
        if (name && !strcasecmp(name, kNames[i]))
            return i;
    return -1;
}

cParticleScorer::cParticleScorer() = default;

// The next pointer is read before each delete. Particles only borrow their sprites, which are
// freed once from the sprite list.
cParticleScorer::~cParticleScorer() {
    while (head) {
        cParticleScorerItem* n = head->next;
        delete head;
        head = n;
    }
    for (auto& s : sprites)
        delete s.second;
}

// A linear search that ignores letter case, so names differing only in case count as duplicates in
// AddSprite. The returned sprite still belongs to this item.
CSprite2D* cParticleScorer::FindSprite(const char* spriteName) const {
    for (const auto& s : sprites)
        if (spriteName && !strcasecmp(s.first.c_str(), spriteName))
            return s.second;
    return nullptr;
}

CSprite2D* cParticleScorer::AddSprite(const char* spriteName, const char* file, const char* blend, int i1, int i2) {
    int mode = ParticleBlendMode(blend);
    // An unknown or null blend name makes i1 the mode number, while i1 still sets its load flag.
    // An unknown name with i1 3 and i2 0 gives mode 3 and flags 0x34.
    if (mode < 0)
        mode = i1;
    const uint32_t flags = 0x24u | (i1 ? 0x10u : 0u) | (i2 ? 0x40u : 0u);
    if (FindSprite(spriteName)) {
        DebugPrintf("CHashTable: Symbol already defined: '%s'\n", spriteName);
        return nullptr;
    }
    CSprite2D* s = new CSprite2D(file, nullptr, mode, flags);
    s->scaleX = s->scaleY = 1;
    s->pivotX = s->pivotY = 0.5f;
    sprites.emplace_back(spriteName ? spriteName : "", s);
    return s;
}

// List order is draw order: a prepended particle is drawn before the others, an appended one after
// them. An unknown sprite name still gives a particle that animates and expires but draws nothing.
// The list owns the result until Step removes it.
cParticleScorerItem* cParticleScorer::AddParticle(const char* spriteName, float time, bool append) {
    auto* p = new cParticleScorerItem(FindSprite(spriteName));
    // The steps keep their own times. With time 3 and an untouched oFrom.Time of 1, the particle
    // holds its start state until 2 have elapsed.
    p->Time = time;
    if (append && head) {
        cParticleScorerItem* last = head;
        while (last->next)
            last = last->next;
        last->next = p;
    } else {
        p->next = head;
        head = p;
    }
    return p;
}

int cParticleScorer::Count() const {
    int n = 0;
    for (const cParticleScorerItem* p = head; p; p = p->next)
        ++n;
    return n;
}

int cParticleScorer::CallFunction(const char* method, const sArgCollection* args, lua_State* state) {
    if (!method)
        return 0;
    // Method names must match in letter case, unlike sprite and blend names; other methods go to
    // the base class.
    const bool addSprite = !std::strcmp(method, "AddSprite"), addParticle = !std::strcmp(method, "AddParticle");
    if (!addSprite && !addParticle)
        return cScorerItem::CallFunction(method, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    const char* letters = in.GetLetters();
    if (addSprite) {
        char spriteName[kText], file[kText], blend[kText];
        int i1 = 0, i2 = 0;
        if (in.Match("sssii") && in.ReadString(spriteName, kText) && in.ReadString(file, kText) &&
            in.ReadString(blend, kText) && in.ReadInt(&i1) && in.ReadInt(&i2))
            AddSprite(spriteName, file, blend, i1, i2);
        return 0;
    }
    if (std::strcmp(letters, "sf") != 0 && std::strcmp(letters, "sfi") != 0)
        return 0;
    char spriteName[kText];
    float time = 0;
    int append = 0;
    // For "sf" the third letter is the terminator, so no integer is read and the particle is
    // prepended.
    if (!in.ReadString(spriteName, kText) || !in.ReadFloat(&time) || (letters[2] && !in.ReadInt(&append)))
        return 0;
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(AddParticle(spriteName, time, append != 0)));
}

void cParticleScorer::Step(float s, bool draw) {
    // Removal waits for a second pass, so the end callback can raise Time and keep its particle
    // alive.
    for (cParticleScorerItem* p = head; p; p = p->next) {
        p->Animate(s);
        if (draw && p->sprite) {
            CSprite2D* sp = p->sprite;
            float c[8], uv[8];
            p->Corners(c, uv);
            // Two triangles of the strip's corners (0 1 2, 1 3 2), so that
            // particles batch with one another.
            static const int kOrder[6] = {0, 1, 2, 1, 3, 2};
            V3D points[6];
            float uvs[12];
            uint32_t colours[6];
            for (int i = 0; i < 6; ++i) {
                const int k = kOrder[i];
                points[i] = V3D(c[2 * k], c[2 * k + 1], 0);
                uvs[2 * i] = uv[2 * k];
                uvs[2 * i + 1] = uv[2 * k + 1];
                colours[i] = p->Color;
            }
            // Particles share sprites, and the corners already include size, pivot and rotation.
            // The sprite's own pivot and scale are neutralised for this draw and put back
            // afterwards.
            const float pivotX = sp->pivotX, pivotY = sp->pivotY, scaleX = sp->scaleX, scaleY = sp->scaleY;
            const uint8_t unit = sp->unitSize;
            sp->pivotX = sp->pivotY = 0;
            sp->scaleX = sp->scaleY = 1;
            sp->unitSize = 1;
            sp->x = ScaleScreenXForWideEdges(p->Pos[0]);
            sp->y = p->Pos[1];
            sp->Draw(points, uvs, colours, 6, 4);
            sp->pivotX = pivotX;
            sp->pivotY = pivotY;
            sp->scaleX = scaleX;
            sp->scaleY = scaleY;
            sp->unitSize = unit;
        }
        p->Time -= s;
    }
    // Walking the links rather than the particles removes the head and later entries the same way.
    // After a removal the link stays put, so neighbouring expired particles are caught too.
    for (cParticleScorerItem** link = &head; *link;) {
        cParticleScorerItem* p = *link;
        if (p->Time <= 0) {
            *link = p->next;
            delete p;
        } else {
            link = &p->next;
        }
    }
}

void cParticleScorer::Render(int layerIndex) {
    // Returning before Step also pauses the particles: while the HUD is off they neither move nor
    // age.
    if (GetScorerVars().NoHUD != 0)
        return;
    const cScorer* owner = GetScorerLayer(layerIndex);
    Step(owner ? owner->step : 0.0f, true);
}
