// The sprite item: properties, the draw with shadow, glow, bob, blink and
// fade, and the frame drawn as a free-form shape.
#include "hud/items/SpriteScorer.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "World/ValueModifier.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"

#include <climits>
#include <cmath>
#include <strings.h>

namespace {

// Holds one sprite and draws it in layers, driven by named properties. SetProperty and
// VectorProperty write either to the item or straight into the sprite, and the File property
// replaces the sprite through LoadSprite, which reads settings that must already be in place.
// Render then draws shadow, glow and picture in that order, sending them all through
// DrawByFrameRule so that the same frame check applies. Sprite fields changed for the shadow or
// the fade are put back afterwards, because the properties read the same fields.
bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// Truncation toward zero kept inside int (NaN gives 0).
int ToInt(double v) {
    if (!(v == v))
        return 0;
    // The limits are tested before the cast, since converting a double outside the range of int is
    // undefined behaviour.
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// Keeps the low eight bits, so values wrap and do not saturate: 300 becomes 44 and -1 becomes 255.
uint32_t Byte(double v) {
    return uint32_t(ToInt(v)) & 0xFFu;
}

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kInvPi = 0.3183098861837907;

} // namespace

// Alpha is the last argument but the highest byte: (255, 128, 0, 255) packs to 0xFFFF8000.
uint32_t PackScorerColor(float r, float g, float b, float a) {
    return Byte(a) << 24 | Byte(r) << 16 | Byte(g) << 8 | Byte(b);
}

// Loading a default picture first gives the item a sprite from the start, which the setters and
// property branches rely on when they dereference it without a test.
cSpriteScorer::cSpriteScorer() {
    LoadSprite(0x20, "2D/white.alpha.tga");
    x = 320;
    y = 240;
}

cSpriteScorer::~cSpriteScorer() {
    delete sprite;
}

// Frees the old sprite, so a pointer taken earlier from GetSprite must not be used after this.
// BlendingMode and Discardable are read here and affect a sprite only if set before it is loaded.
void cSpriteScorer::LoadSprite(uint32_t flags, const char* file) {
    delete sprite;
    sprite = new CSprite2D(file, nullptr, BlendingMode, flags | (Discardable ? 0x40000u : 0u));
    sprite->colour = 0xFFFFFFFFu;
    // The cached count belonged to the old sheet. Left in place, it would make FrameInSheet judge
    // the new one by the wrong number of frames.
    m_frameCount = -1;
}

void cSpriteScorer::SetSpritePivot(float px, float py) {
    sprite->pivotX = px;
    sprite->pivotY = py;
}

void cSpriteScorer::SetSpriteScale(float sx, float sy) {
    sprite->scaleX = sx;
    sprite->scaleY = sy;
}

void cSpriteScorer::SetSpriteColor(uint32_t colour) {
    sprite->colour = colour;
}

// Returns 1, 2 or 3 for the text, number or integer holder used. A name known here whose holder is
// null, or whose direction is not allowed, returns 0 and is not passed to the base class.
int cSpriteScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    auto num = [&](float& field) {
        if (!number)
            return 0;
        if (set)
            field = float(*number);
        else
            *number = field;
        return 2;
    };
    auto byteProp = [&](uint8_t& field) {
        if (!value)
            return 0;
        if (set)
            field = uint8_t(*value);
        else
            *value = field;
        return 3;
    };
    auto boolProp = [&](bool& field) {
        if (!value)
            return 0;
        if (set)
            field = *value != 0;
        else
            *value = field ? 1 : 0;
        return 3;
    };
    auto writeOnly = [&](bool holder) { return set && holder; };
    // Replaces one byte of the packed colour and keeps the other three, with the incoming value
    // cut to its low eight bits.
    auto colourByte = [&](int shift) {
        if (!value)
            return 0;
        if (set)
            sprite->colour = (sprite->colour & ~(0xFFu << shift)) | ((uint32_t(*value) & 0xFFu) << shift);
        else
            *value = int((sprite->colour >> shift) & 0xFFu);
        return 3;
    };

    if (Is(p, "FixPosition"))
        return boolProp(FixPosition);
    if (Is(p, "SkipRender")) {
        if (!writeOnly(value != nullptr))
            return 0;
        SkipRender = *value != 0;
        return 3;
    }
    if (Is(p, "JumpFX"))
        return num(JumpFX);
    if (Is(p, "ShadowScaleX"))
        return num(ShadowScaleX);
    if (Is(p, "ShadowScaleY"))
        return num(ShadowScaleY);
    if (Is(p, "ShadowX"))
        return num(ShadowX);
    if (Is(p, "ShadowY"))
        return num(ShadowY);
    if (Is(p, "ShadowZ"))
        return num(ShadowZ);
    if (Is(p, "ScaleX"))
        return num(sprite->scaleX);
    if (Is(p, "ScaleY"))
        return num(sprite->scaleY);
    if (Is(p, "PivotX"))
        return num(sprite->pivotX);
    if (Is(p, "PivotY"))
        return num(sprite->pivotY);
    if (Is(p, "Angle")) {
        if (!number)
            return 0;
        // Scripts use degrees and the sprite holds radians: 90 is stored as about 1.5708, and
        // reading converts it back.
        if (set)
            sprite->angle = float(*number * kDegToRad);
        else
            *number = double(sprite->angle) * 180.0 * kInvPi;
        return 2;
    }
    if (Is(p, "FadeOut")) {
        if (!writeOnly(number != nullptr))
            return 0;
        // The frame is remembered while something is still visible, so a later change of
        // SpriteIndex does not swap the picture in the middle of the fade. When the item is
        // already fully faded, the earlier remembered frame stays.
        if (fade.factor > 0)
            fadeOutFrame = SpriteIndex;
        fade.FadeOut(float(*number));
        return 2;
    }
    if (Is(p, "FadeIn")) {
        if (!writeOnly(number != nullptr))
            return 0;
        fade.FadeIn(float(*number));
        return 2;
    }
    if (Is(p, "FadeFactor")) {
        if (set || !number)
            return 0;
        *number = fade.factor;
        return 2;
    }
    if (Is(p, "WideScale") || Is(p, "Unit")) {
        uint8_t& flag = Is(p, "Unit") ? sprite->unitSize : sprite->aspectCorrection;
        if (!value)
            return 0;
        if (set)
            flag = *value != 0 ? 1 : 0;
        else
            *value = flag ? 1 : 0;
        return 3;
    }
    if (Is(p, "IsMultiSprite")) {
        if (!value)
            return 0;
        // Goes through the virtual setter so that a derived item can react to the change. The
        // value is cut to a byte first, so 256 counts as false.
        if (set)
            SetMultiSprite(uint8_t(*value) != 0);
        else
            *value = IsMultiSprite ? 1 : 0;
        return 3;
    }
    if (Is(p, "SpriteIndex")) {
        if (!value)
            return 0;
        // Also a virtual call, and the index wraps at 256: 257 selects frame 1. Whether the sheet
        // has that frame is checked only when it is used.
        if (set)
            SetSpriteIndex(uint8_t(*value));
        else
            *value = SpriteIndex;
        return 3;
    }
    if (Is(p, "SubSprites")) {
        if (set || !value)
            return 0;
        *value = SubSprites;
        return 3;
    }
    if (Is(p, "HighRes")) {
        if (!value)
            return 0;
        if (set)
            HighRes = uint8_t(*value) != 0;
        else
            *value = HighRes ? 1 : 0;
        return 3;
    }
    if (Is(p, "BlendingMode")) {
        if (!writeOnly(value != nullptr))
            return 0;
        // Stored for the next LoadSprite; the sprite now loaded keeps the mode it was built with.
        BlendingMode = uint8_t(*value);
        return 3;
    }
    if (Is(p, "BlinkFactorizer")) {
        if (!text)
            return 0;
        if (set) {
            // Once this has been written the blink stays on, because nothing here clears hasBlink
            // again. Reading hands out the item's own buffer, which is good until the string next
            // changes.
            BlinkFactorizer = *text ? *text : "";
            hasBlink = true;
        } else {
            *text = hasBlink ? BlinkFactorizer.c_str() : "";
        }
        return 1;
    }
    if (Is(p, "File")) {
        if (!text)
            return 0;
        if (!set) {
            *text = File.c_str() ? File.c_str() : "";
            return 1;
        }
        // The name is copied first: the text may be this item's own.
        const std::string file = *text ? *text : "";
        // HighRes and IsMultiSprite must be set before File, as they decide the flags of this
        // load. With both on, the flags are 0x10060.
        uint32_t flags = 0x20u | (HighRes ? 0x10000u : 0u);
        if (IsMultiSprite)
            flags |= 0x40u;
        LoadSprite(flags, file.c_str());
        if (IsMultiSprite) {
            const int count = sprite->GetFrameCount();
            // The count is limited before the cast, so a sheet of 300 frames reports 255 where a
            // plain cast would report 44.
            SubSprites = uint8_t(count < 0 ? 0 : count > 255 ? 255 : count);
        }
        File = file.c_str();
        return 1;
    }
    if (Is(p, "Red"))
        return colourByte(16);
    if (Is(p, "Green"))
        return colourByte(8);
    if (Is(p, "Blue"))
        return colourByte(0);
    if (Is(p, "Alpha")) {
        if (!value)
            return 0;
        // No mask is needed, because the shift by 24 pushes the higher bits out: 256 gives alpha
        // 0.
        if (set)
            sprite->colour = (sprite->colour & 0x00FFFFFFu) | (uint32_t(*value) << 24);
        else
            *value = int(sprite->colour >> 24);
        return 3;
    }
    if (Is(p, "Mirror"))
        return byteProp(Mirror);
    if (Is(p, "Rotate"))
        return byteProp(Rotate);
    if (Is(p, "Discardable")) {
        if (!value)
            return 0;
        // A negative value means off here, unlike the other switches, which take any nonzero value
        // as on. LoadSprite reads the result at the next load.
        if (set)
            Discardable = *value > 0;
        else
            *value = Discardable ? 1 : 0;
        return 3;
    }
    if (Is(p, "ShaderFilterMask")) {
        if (!value)
            return 0;
        if (set)
            sprite->filterMask = uint32_t(*value);
        else
            *value = int(sprite->filterMask);
        return 3;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

bool cSpriteScorer::VectorProperty(const char* p, bool set, float* vx, float* vy, float* vz, float* vw) {
    if (!p)
        return false;
    auto colour = [&](uint32_t& c) {
        if (set) {
            c = PackScorerColor(*vx, *vy, *vz, *vw);
        } else {
            *vx = float((c >> 16) & 0xFF);
            *vy = float((c >> 8) & 0xFF);
            *vz = float(c & 0xFF);
            *vw = float(c >> 24);
        }
        return true;
    };
    auto pair = [&](float& a, float& b) {
        if (set) {
            a = *vx;
            b = *vy;
        } else {
            *vx = a;
            *vy = b;
        }
        return true;
    };
    if (Is(p, "Color"))
        return colour(sprite->colour);
    if (Is(p, "GlowColor"))
        return colour(GlowColor);
    if (Is(p, "Pivot"))
        return pair(sprite->pivotX, sprite->pivotY);
    // Read only. A frame the sheet lacks reports 0 by 0, and aspectCorrection halves both sides,
    // so a 64 by 32 frame reads as 32 by 16.
    if (Is(p, "BmpDim")) {
        if (set)
            return false;
        int w = 0, h = 0;
        if (FrameInSheet(SpriteIndex))
            sprite->GetFrameRect(SpriteIndex, &w, &h);
        const float f = sprite->aspectCorrection ? 0.5f : 1.0f;
        *vx = float(w) * f;
        *vy = float(h) * f;
        return true;
    }
    if (Is(p, "Scale"))
        return pair(sprite->scaleX, sprite->scaleY);
    return cScorerItem::VectorProperty(p, set, vx, vy, vz, vw);
}

// With a count of 5, frames 0 to 4 are accepted. The count is fetched on first use and kept until
// LoadSprite resets it.
bool cSpriteScorer::FrameInSheet(int frame) {
    if (m_frameCount < 0)
        m_frameCount = sprite ? sprite->GetFrameCount() : 0;
    // Without a frame table every frame is the whole texture.
    return frame == 0 || m_frameCount == 0 || (frame > 0 && frame < m_frameCount);
}

// Rotate and Mirror take effect only in the multi-sprite case; a single picture is drawn without
// them.
void cSpriteScorer::DrawByFrameRule(CSprite2D* s, int frame, float px, float py) {
    if (!IsMultiSprite) {
        s->DrawAt(px, py);
        return;
    }
    // A frame the sheet does not have draws nothing.
    if (FrameInSheet(frame))
        s->DrawFrameEx(frame, px, py, Rotate, Mirror);
}

void cSpriteScorer::Render(int layerIndex) {
    // Leaving here also skips fade.Update below, so a fade stands still while SkipRender is set.
    if (SkipRender || !sprite)
        return;
    const cScorer* owner = GetScorerLayer(layerIndex);
    // Without a layer both time and step are 0, so the bob and blink hold one position and the
    // fade gets no time.
    const float now = owner ? owner->time : 0.0f;
    const float step = owner ? owner->step : 0.0f;

    float px = ScaleScreenXForWideEdges(x);
    float py = y;
    // Moves the draw point by the pivot's share of the item's size. With pivotX 0.5 and w 100 the
    // point lies 50 to the right of x.
    if (FixPosition) {
        px += sprite->pivotX * w;
        py += sprite->pivotY * h;
    }
    // Swings up and down by JumpFX, one cycle in about 0.63 of a time unit. It alters the common
    // draw point, so shadow and glow move with the picture.
    if (JumpFX != 0)
        py -= std::sin(10.0f * now) * JumpFX;

    // ShadowZ serves as the shadow's opacity: 128 gives the colour 0x80000000, a half-transparent
    // black. ShadowScaleX and ShadowScaleY replace the sprite's scale and do not multiply it.
    if ((ShadowX != 0 || ShadowY != 0) && ShadowZ > 0) {
        const uint32_t colour = sprite->colour;
        const float sx = sprite->scaleX, sy = sprite->scaleY;
        sprite->colour = uint32_t(ToInt(ShadowZ)) << 24;
        sprite->scaleX = ShadowScaleX;
        sprite->scaleY = ShadowScaleY;
        DrawByFrameRule(sprite, SpriteIndex, px + ShadowX, py + ShadowY);
        // Colour and scale go back before the glow copies them from the sprite and the picture is
        // drawn.
        sprite->colour = colour;
        sprite->scaleX = sx;
        sprite->scaleY = sy;
    }

    if (GlowColor != 0) {
        // A temporary sprite that lives for this block, built with the same flag rule as File.
        // Geometry and orientation are taken from the sprite so the glow lines up with the
        // picture; filterMask and colour are set separately.
        CSprite2D glow(*sprite, 2, 0x20u | (HighRes ? 0x10000u : 0u) | (IsMultiSprite ? 0x40u : 0u));
        glow.x = sprite->x;
        glow.y = sprite->y;
        glow.pivotX = sprite->pivotX;
        glow.pivotY = sprite->pivotY;
        glow.scaleX = sprite->scaleX;
        glow.scaleY = sprite->scaleY;
        glow.angle = sprite->angle;
        glow.aspectCorrection = sprite->aspectCorrection;
        glow.unitSize = sprite->unitSize;
        glow.sizeX = sprite->sizeX;
        glow.sizeY = sprite->sizeY;
        glow.leftU = sprite->leftU;
        glow.topV = sprite->topV;
        glow.rightU = sprite->rightU;
        glow.bottomV = sprite->bottomV;
        glow.orientation = sprite->orientation;
        glow.mirror = sprite->mirror;
        glow.frame = sprite->frame;
        glow.filterMask = 3;
        glow.colour = GlowColor;
        // Four copies shifted by 4 to the left, right, top and bottom, then one in place, form a
        // border around the picture that is drawn later.
        const float offsets[5][2] = {{-4, 0}, {4, 0}, {0, -4}, {0, 4}, {0, 0}};
        for (const auto& o : offsets)
            DrawByFrameRule(&glow, SpriteIndex, px + o[0], py + o[1]);
    }

    if (hasBlink) {
        // The triangle wave runs from 0.5 down to 0 and back in 5 time units, and the named curve
        // shapes it.
        const float s = std::fmod(0.4f * now, 2.0f);
        const float wave = std::fabs(s - 1.0f) * 0.5f;
        const float a = EvalModifierCurve(wave, BlinkFactorizer.c_str());
        const float b = EvalModifierCurve(wave, BlinkFactorizer.c_str());
        px += a - 0.5f;
        py += b - 0.5f;
        // A curve value of 0.5 gives alpha 223 and a value of 1 gives 255. This replaces the
        // item's alpha and stays after the draw, because the copy restored at the end is taken
        // after this step.
        const uint32_t alpha = uint32_t(191 + ToInt(64.0f * a)) & 0xFFu;
        sprite->colour = (sprite->colour & 0x00FFFFFFu) | alpha << 24;
    }

    // Advances the fade once per Render call, before its factor and timer are read.
    fade.Update(step);
    const uint32_t colour = sprite->colour;
    int frame = SpriteIndex;
    if (fade.factor != 1.0f) {
        if (fade.timer > 0)
            frame = fadeOutFrame;
        // Fading multiplies the current alpha: a factor of 0.5 on 255 gives 127. The unfaded
        // colour is restored after the draw, otherwise the factor would be applied again on the
        // next frame.
        const uint32_t alpha = uint32_t(ToInt(fade.factor * float(colour >> 24))) & 0xFFu;
        sprite->colour = (colour & 0x00FFFFFFu) | alpha << 24;
    }
    DrawByFrameRule(sprite, frame, px, py);
    sprite->colour = colour;
}

void cSpriteScorer::DrawFramePrimitive(const V3D* points, const uint32_t* colours, int count, int kind) {
    // The texture corners are one quad's.
    if (!sprite || count != 4 || !FrameInSheet(SpriteIndex))
        return;
    float tl[2], br[2];
    sprite->GetFrameUV(SpriteIndex, tl, br);
    // The corners run top left, top right, bottom right, bottom left, so the caller's four points
    // and colours must follow the same order.
    const float uv[8] = {tl[0], tl[1], br[0], tl[1], br[0], br[1], tl[0], br[1]};
    sprite->x = x;
    sprite->y = y;
    const uint8_t unit = sprite->unitSize;
    // unitSize is forced on for this draw alone and then restored. The sprite's x and y, in
    // contrast, keep the item's position.
    sprite->unitSize = 1;
    sprite->Draw(points, uv, colours, count, kind);
    sprite->unitSize = unit;
}
