// The video item: properties, the play requests and the draw.
#include "hud/items/VideoScorer.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/VideoDecoding.h"
#include "Global/Gvar/Gvar.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/items/SpriteScorer.h"
#include "platform/video/VideoPlayer.h"

#include <climits>
#include <strings.h>

namespace {

// Shows the movie player's picture on a sprite loaded as a video texture, and turns property
// writes into sprite settings, fades and play requests. A play property stores its request and
// writes it to a string variable for the player, so no video is opened here directly. Render
// advances the fade, has the player decode the next frame and then draws, in that order. The
// destructor compares the stored request with the LastVideo variable to decide whether the running
// video is this item's to close.
constexpr uint32_t kVideoTexture = 0x100000;
constexpr float kWide = 1.7777778f;

bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// Converting NaN or an out-of-range double to int is undefined in C++, so NaN becomes 0 and large
// values stick at the int limits: 3.9 gives 3, 1e12 gives INT_MAX.
int ToInt(double v) {
    if (!(v == v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// The type is checked before the cast; a variable that is missing or of another type reads as
// false.
bool BoolGvar(const char* name) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_BOOL && static_cast<cBGvar*>(g)->GetValue();
}

float FloatGvar(const char* name, float fallback) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_FLOAT ? static_cast<cFGvar*>(g)->GetValue() : fallback;
}

const char* TextGvar(const char* name) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_STRING ? static_cast<cSGvar*>(g)->GetValue() : "";
}

// The request goes to the player's one-shot command, read on the next frame.
void SendRequest(const std::string& text) {
    cGvar* g = FindGvar("PlayVideo");
    // Without a writable string variable the request is dropped silently.
    if (g && g->GetType() == GVAR_TYPE_STRING && !g->IsReadOnly())
        static_cast<cSGvar*>(g)->SetValue(text.c_str());
}

} // namespace

void VideoOutsideScale(float aspect, bool menuView, bool eyefinity, bool endSlate, float* sx, float* sy) {
    *sx = 640.0f;
    *sy = 480.0f;
    if (endSlate && !eyefinity)
        return;
    // This case shrinks one axis so the whole picture stays visible. At aspect 1.3333 the height
    // becomes 480 * 1.3333 * 0.5625 = 360 and the width stays 640; 0.5625 is the reciprocal of
    // kWide.
    if (menuView || eyefinity) {
        if (aspect > kWide)
            *sx *= kWide / aspect;
        else if (aspect < kWide)
            *sy *= aspect * 0.5625f;
    } else {
        // The opposite choice enlarges one axis so the picture fills the view. At 1.3333 the width
        // becomes 640 * 1.7778 / 1.3333 = 853 and the height stays 480.
        if (aspect > kWide)
            *sy *= aspect * 0.5625f;
        else if (aspect < kWide)
            *sx *= kWide / aspect;
    }
}

cVideoScorer::cVideoScorer() {
    // SetProperty uses the sprite without a null test, so one must exist from construction on.
    LoadSprite(0x20, "2D/white.alpha.tga");
    x = 320;
    y = 240;
}

cVideoScorer::~cVideoScorer() {
    // A looping video this item asked for stops with it, rather than playing
    // on unseen (and heard) into the next level.
    if (!request.empty() && request == TextGvar("LastVideo") && VideoIsOpen())
        VideoClose(false);
    delete sprite;
}

// Builds a fresh sprite, so pivot, scale and colour set on the old one are not carried over.
void cVideoScorer::LoadSprite(uint32_t flags, const char* file) {
    delete sprite;
    sprite = new CSprite2D(file, nullptr, BlendingMode, flags | kVideoTexture);
    sprite->colour = 0xFFFFFFFFu;
}

// The result names the slot that was used: 1 text, 2 number, 3 integer. 0 means the slot was null
// or the direction, read or write, is not supported.
int cVideoScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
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
    auto flag = [&](uint8_t& field) {
        if (!value)
            return 0;
        if (set)
            field = *value != 0 ? 1 : 0;
        else
            *value = field ? 1 : 0;
        return 3;
    };
    auto play = [&](const char* prefix) {
        if (!set || !text)
            return 0;
        // The prefix goes in front of the name, so Play with "a.bik" requests "#a.bik". The member
        // keeps the text for the destructor's comparison.
        request = std::string(prefix) + (*text ? *text : "");
        SendRequest(request);
        return 1;
    };
    if (Is(p, "FixPosition")) {
        if (!value)
            return 0;
        if (set)
            FixPosition = uint8_t(*value) != 0;
        else
            *value = FixPosition ? 1 : 0;
        return 3;
    }
    if (Is(p, "ScaleX"))
        return num(sprite->scaleX);
    if (Is(p, "ScaleY"))
        return num(sprite->scaleY);
    if (Is(p, "PivotX"))
        return num(sprite->pivotX);
    if (Is(p, "PivotY"))
        return num(sprite->pivotY);
    if (Is(p, "WideScale"))
        return flag(sprite->aspectCorrection);
    if (Is(p, "Unit"))
        return flag(sprite->unitSize);
    if (Is(p, "BlendingMode")) {
        if (!set || !value)
            return 0;
        // The sprite takes the mode when it is built, so a new value shows only after the next
        // LoadSprite.
        BlendingMode = uint8_t(*value);
        return 3;
    }
    if (Is(p, "File")) {
        if (!text)
            return 0;
        if (!set) {
            *text = File.c_str() ? File.c_str() : "";
            return 1;
        }
        const std::string file = *text ? *text : "";
        LoadSprite(0x20, file.c_str());
        File = file.c_str();
        return 1;
    }
    if (Is(p, "Play"))
        return play("#");
    if (Is(p, "PlayLoop"))
        return play("$");
    if (Is(p, "PlayFrame"))
        return play("@");
    if (Is(p, "ShaderFilterMask")) {
        if (!value)
            return 0;
        if (set)
            sprite->filterMask = uint32_t(*value);
        else
            *value = int(sprite->filterMask);
        return 3;
    }
    if (Is(p, "FadeOut") || Is(p, "FadeIn")) {
        if (!set || !number)
            return 0;
        if (Is(p, "FadeOut"))
            fade.FadeOut(float(*number));
        else
            fade.FadeIn(float(*number));
        return 2;
    }
    if (Is(p, "FadeFactor")) {
        if (set || !number)
            return 0;
        *number = fade.factor;
        return 2;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

bool cVideoScorer::VectorProperty(const char* p, bool set, float* vx, float* vy, float* vz, float* vw) {
    if (!p)
        return false;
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
    if (Is(p, "Color")) {
        if (set) {
            sprite->colour = PackScorerColor(*vx, *vy, *vz, *vw);
        } else {
            *vx = float((sprite->colour >> 16) & 0xFF);
            *vy = float((sprite->colour >> 8) & 0xFF);
            *vz = float(sprite->colour & 0xFF);
            *vw = float(sprite->colour >> 24);
        }
        return true;
    }
    if (Is(p, "Pivot"))
        return pair(sprite->pivotX, sprite->pivotY);
    if (Is(p, "Scale"))
        return pair(sprite->scaleX, sprite->scaleY);
    return cScorerItem::VectorProperty(p, set, vx, vy, vz, vw);
}

void cVideoScorer::Render(int layerIndex) {
    if (!sprite)
        return;
    const cScorer* owner = GetScorerLayer(layerIndex);
    float px = x, py = y;
    // Shifts the draw point by pivot times size: a pivot of 0.5 and a width of 200 move it 100
    // units.
    if (FixPosition) {
        px += sprite->pivotX * w;
        py += sprite->pivotY * h;
    }
    // Kept and put back after the draw; otherwise each frame would fade the already faded alpha
    // again.
    const uint32_t colour = sprite->colour;
    fade.Update(owner ? owner->step : 0.0f);
    if (fade.factor != 1.0f) {
        const uint32_t alpha = uint32_t(ToInt(fade.factor * float(colour >> 24))) & 0xFFu;
        sprite->colour = (colour & 0x00FFFFFFu) | alpha << 24;
    }
    // This overwrites the sprite's own scale on every draw, so ScaleX and ScaleY set as properties
    // do not last while outside is on.
    if (outside) {
        const bool endSlate = !strcasecmp(TextGvar("LastVideo"), "#Video/DVYR1_PC_End_Slate.bik");
        VideoOutsideScale(FloatGvar("CameraAspectRatio", kWide), ScorerMenuView(), BoolGvar("IsEyefinity"), endSlate,
                          &sprite->scaleX, &sprite->scaleY);
    }
    // The player decodes the open video's next frame; the video-texture
    // sprite's shader binds and samples its planes (nothing without a video).
    NextVideoFrame();
    sprite->DrawAt(px, py);
    sprite->colour = colour;
}
