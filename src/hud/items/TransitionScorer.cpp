// The full-screen picture transitions of scripted scenes.
#include "hud/items/TransitionScorer.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "Input/IDevice/InputActions.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"

#include <algorithm>
#include <strings.h>

namespace {

constexpr float kWide = 1.7777778f;
constexpr uint32_t kPictureFlags = 0x10020;

// One state for the whole program: the variables below are bound to its fields, so a change at the
// console acts on the next frame, and several transition items would share it.
TransitionVars V;

cBGvar PicActiveGvar("HUDFullScreenPicActive", &V.PicActive, 0, "HUDFullScreenPicActive");
cBGvar AppearGvar("HUDFullScreenPicAppearActive", &V.AppearActive, 0, "HUDFullScreenPicAppearActive");
cBGvar DisappearGvar("HUDFullScreenPicDisappearActive", &V.DisappearActive, 0, "HUDFullScreenPicDisappearActive");
cBGvar AuxDisappearGvar("HUDFullScreenAuxPicDisappearActive", &V.AuxDisappearActive, 0,
                        "HUDFullScreenAuxPicDisappearActive");
cBGvar PanGvar("HUDFullScreenPicPanActive", &V.PanActive, 0, "HUDFullScreenPicPanActive");
cBGvar ZoomGvar("HUDFullScreenPicZoomActive", &V.ZoomActive, 0, "HUDFullScreenPicZoomActive");
cBGvar ZoomInGvar("HUDFullScreenPicZoomIn", &V.ZoomIn, 0, "HUDFullScreenPicZoomIn");
cBGvar DebugGvar("HUDFullScreenPicDebugActive", &V.DebugActive, 0, "HUDFullScreenPicDebugActive");
cSGvar PathGvar("HUDFullScreenPicPath", &V.PicPath, nullptr, 0, "Imagen fullscreen para prueba");
cSGvar AuxPathGvar("HUDFullScreenAuxPicPath", &V.AuxPicPath, nullptr, 0, "Imagen fullscreen para prueba2");
cFGvar SizeGvar("HUDFullScreenPicSize", &V.PicSize, 0, "Principal image width");
cFGvar AuxSizeGvar("HUDFullScreenAuxPicSize", &V.AuxPicSize, 0, "Secondary image width");

bool Eyefinity() {
    cGvar* g = FindGvar("IsEyefinity");
    // The type is checked before the cast, as a variable of this name could be of another kind. A
    // missing one counts as off.
    return g && g->GetType() == GVAR_TYPE_BOOL && static_cast<cBGvar*>(g)->GetValue();
}

float CameraAspect() {
    cGvar* g = FindGvar("CameraAspectRatio");
    return g && g->GetType() == GVAR_TYPE_FLOAT ? static_cast<cFGvar*>(g)->GetValue() : kWide;
}

// Pictures advance and draw only in these action sets; in others Advance returns at once and fades
// and pans wait.
bool DrawingSet() {
    cInputActionSet* set = GetActionSet(GetCurrentActionSet());
    if (!set)
        return false;
    const char* n = set->name.c_str();
    return n && (!strcasecmp(n, "Inactive") || !strcasecmp(n, "Walk") || !strcasecmp(n, "EditorIn"));
}

void SetAlphaByte(CSprite2D* s, float alpha) {
    // Only the low byte is kept, so callers must stay within 0..255; 256 would turn into 0.
    if (s)
        s->colour = (s->colour & 0x00FFFFFFu) | (uint32_t(int(alpha)) & 0xFFu) << 24;
}

// Width guard: a width of 0 or less would make the scale infinite.
float Width(float size) {
    return size > 0 ? size : 1024.0f;
}

void ScaleFor(CSprite2D* s, float size, float aspectFix) {
    if (!s)
        return;
    // For a size of 1024 and no aspect fix, k is 1024 and the scale 480 / 1024 = 0.46875. A fix of
    // 0.5 halves k and so doubles the scale.
    const float k = 1048576.0f / Width(size) * aspectFix;
    float sx = 480.0f / k, sy = sx;
    const float w = s->rightU - s->leftU;
    // Dividing by the visible share of the width keeps the drawn width the same: a rectangle half
    // as wide as the picture gets 0.9375 instead of 0.46875. A zero width skips the division.
    if (w != 0) {
        sx /= w;
        sy /= w;
    }
    // A rectangle with its right edge left of its left edge gives a negative width; the scale is
    // kept positive.
    if (sx < 0 && sy < 0) {
        sx = -sx;
        sy = -sy;
    }
    s->scaleX = sx;
    s->scaleY = sy;
}

} // namespace

TransitionVars& GetTransitionVars() {
    return V;
}

// Gives the same result as ScaleFor for the whole picture without an aspect fix.
float TransitionPictureScale(float width) {
    return 480.0f * Width(width) / 1048576.0f;
}

cTransitionScorer::cTransitionScorer() {
    Reload(m_main, V.PicPath, 1024);
    Reload(m_aux, V.AuxPicPath, 1024);
    // Black bars that follow the main picture's alpha and are drawn only in Eyefinity mode.
    for (CSprite2D*& bar : m_bars) {
        bar = new CSprite2D("2D/White.alpha.tga", nullptr, 3, 0x20);
        bar->colour = 0xFF000000u;
        bar->unitSize = 1;
        bar->aspectCorrection = 0;
        bar->scaleX = 320;
        bar->scaleY = 480;
    }
}

cTransitionScorer::~cTransitionScorer() {
    delete m_main;
    delete m_aux;
    for (CSprite2D* s : m_editor)
        delete s;
    for (CSprite2D* s : m_bars)
        delete s;
}

void cTransitionScorer::Reload(CSprite2D*& sprite, const std::string& path, float size) {
    // The old sprite is deleted, so pointers taken from Main() or Aux() before this call are no
    // longer valid. Its rectangle is lost too and must be read beforehand if it is needed.
    delete sprite;
    sprite = new CSprite2D(path.c_str(), nullptr, 3, kPictureFlags);
    sprite->Reset();
    sprite->scaleX = sprite->scaleY = TransitionPictureScale(size);
    SetAlphaByte(sprite, 255);
}

void cTransitionScorer::RecomputeScales() {
    float fix = 1.0f;
    const float aspect = CameraAspect();
    // Only views wider than 16:9 enlarge the picture; menu views and Eyefinity keep the plain
    // scale.
    if (!ScorerMenuView() && !Eyefinity() && aspect > kWide)
        fix = kWide / aspect;
    ScaleFor(m_main, V.PicSize, fix);
    ScaleFor(m_aux, V.AuxPicSize, fix);
}

void cTransitionScorer::ClampMainRect() {
    for (float* c : {&m_main->leftU, &m_main->topV, &m_main->rightU, &m_main->bottomV})
        *c = std::min(1.0f, std::max(0.0f, *c));
}

void cTransitionScorer::Appear(float t, float p, const float s[4], const float e[4], bool dimmed, float size) {
    V.PicSize = V.AuxPicSize = size;
    V.DebugActive = false;
    Reload(m_main, V.PicPath, size);
    // Keeps the division for the rate below from dividing by zero.
    if (t == 0)
        t = 0.01f;
    m_appearLeft = t;
    // A dimmed start begins at 64 but uses the full rate, so it is opaque early: with t = 2 the
    // rate is 127.5 a second and 255 is reached after about 1.5 seconds.
    m_mainAlpha = dimmed ? 64.0f : 0.0f;
    m_rate = 255.0f / t;
    V.PicActive = V.AppearActive = true;
    bool any = false;
    for (int i = 0; i < 4; ++i)
        any = any || s[i] != 0 || e[i] != 0;
    // Two rectangles of only zeros mean no pan: the picture keeps the rectangle and scale Reload
    // gave it.
    if (!any)
        return;
    V.PanActive = true;
    m_panLeft = p;
    // Change of each edge per second: a left edge going from 0 to 0.2 in 4 seconds moves by 0.05.
    // A pan time of 0 leaves the picture at its start rectangle.
    for (int i = 0; i < 4; ++i)
        m_panRate[i] = p != 0 ? (e[i] - s[i]) / p : 0.0f;
    m_main->leftU = s[0];
    m_main->topV = s[1];
    m_main->rightU = s[2];
    m_main->bottomV = s[3];
    RecomputeScales();
}

void cTransitionScorer::MixAndAppear(float t, float p, const float s[4], const float e[4], float size) {
    V.DebugActive = false;
    V.PicSize = V.AuxPicSize = size;
    // Read before the Reload below deletes the sprite. The auxiliary picture takes over this
    // rectangle, so the blend starts from the same cut-out.
    const float rect[4] = {m_main->leftU, m_main->topV, m_main->rightU, m_main->bottomV};
    Reload(m_main, V.PicPath, size);
    Reload(m_aux, V.AuxPicPath, size);
    if (t == 0)
        t = 0.01f;
    m_aux->leftU = rect[0];
    m_aux->topV = rect[1];
    m_aux->rightU = rect[2];
    m_aux->bottomV = rect[3];
    // Needed here for the auxiliary picture, because Appear returns before its own call when there
    // is no pan.
    RecomputeScales();
    // The auxiliary picture fades 2.5 times as long as t and lies beneath the new one. With t = 1
    // the new picture is opaque after about 0.75 seconds, while the other is gone only after 2.5.
    m_fadeLeft = 2.5f * t;
    m_fadeAlpha = 255.0f;
    m_auxRate = 255.0f / (2.5f * t);
    V.AuxDisappearActive = true;
    Appear(t, p, s, e, true, size);
}

void cTransitionScorer::Disappear(float t) {
    m_fadeLeft = t;
    // Starts from the alpha the fade-in has reached, so a picture only half faded in does not jump
    // to full first.
    m_fadeAlpha = m_mainAlpha;
    m_rate = t > 0 ? m_mainAlpha / t : m_mainAlpha * 100.0f;
    V.DisappearActive = true;
    V.DebugActive = false;
}

void cTransitionScorer::ShowImage() {
    V.PicActive = true;
    Reload(m_main, V.PicPath, 1024);
    Reload(m_aux, V.AuxPicPath, 1024);
    ClampMainRect();
}

void cTransitionScorer::Hide() {
    // The sprites stay allocated and are only reset, since later calls and Advance use m_main and
    // m_aux without a null check.
    V.PicActive = V.AppearActive = V.DisappearActive = V.AuxDisappearActive = false;
    V.PanActive = V.ZoomActive = V.ZoomIn = V.DebugActive = false;
    V.PicPath.clear();
    V.AuxPicPath.clear();
    m_main->Reset();
    m_aux->Reset();
    for (CSprite2D* s : m_editor)
        if (s)
            s->Reset();
}

void cTransitionScorer::ShowEditorRectangles(const float r[8]) {
    const uint32_t colours[2] = {0x76000000u, 0xA8000000u};
    for (int i = 0; i < 2; ++i) {
        // Each sprite is made on the first call and then kept; later calls only move its
        // rectangle. The array r holds left, top, right and bottom of the first rectangle, then
        // the same for the second.
        if (!m_editor[i]) {
            m_editor[i] = new CSprite2D(V.PicPath.c_str(), nullptr, 3, kPictureFlags);
            const CSprite2D* match = i == 0 ? m_main : m_aux;
            m_editor[i]->colour = match->colour | 0xFF000000u;
        }
        CSprite2D* s = m_editor[i];
        s->leftU = r[4 * i];
        s->topV = r[4 * i + 1];
        s->rightU = r[4 * i + 2];
        s->bottomV = r[4 * i + 3];
        s->colour = colours[i];
        s->scaleX = s->scaleY = 0.46875f;
    }
    V.DebugActive = true;
}

void cTransitionScorer::Render(int) {
    double (*total)() = GetHudShellHooks().appTotalTime;
    const double now = total ? total() : 0.0;
    // The first call has no earlier time and steps by 0. Without a clock hook now stays 0, so
    // nothing moves.
    float step = m_lastTime < 0 ? 0.0f : float(now - m_lastTime);
    m_lastTime = now;
    // A long pause between frames advances the transition by at most a tenth of a second, and a
    // clock running backwards by nothing. m_lastTime is updated even while Advance is idle, so no
    // time piles up.
    step = std::min(0.1f, std::max(0.0f, step));
    Advance(step);
}

void cTransitionScorer::Advance(float step) {
    if (!DrawingSet())
        return;
    auto mainAndBars = [&](float a) {
        SetAlphaByte(m_main, a);
        SetAlphaByte(m_bars[0], a);
        SetAlphaByte(m_bars[1], a);
    };
    if (V.AppearActive) {
        if (m_appearLeft > 0) {
            m_mainAlpha = std::min(255.0f, m_mainAlpha + step * m_rate);
            mainAndBars(m_mainAlpha);
            m_appearLeft -= step;
        }
        // Also runs in the frame that uses up the time, so the fade ends at exactly 255 whatever
        // rounding the steps left.
        if (m_appearLeft <= 0) {
            m_mainAlpha = 255;
            mainAndBars(255);
            m_appearLeft = 0;
            V.AppearActive = false;
        }
    }
    if (V.DisappearActive) {
        if (m_fadeLeft > 0) {
            m_fadeAlpha = std::max(0.0f, m_fadeAlpha - step * m_rate);
            mainAndBars(m_fadeAlpha);
            m_fadeLeft -= step;
        }
        if (m_fadeLeft <= 0) {
            m_fadeAlpha = 0;
            mainAndBars(0);
            // Clearing PicActive here already keeps the picture out of this frame's drawing below.
            V.DisappearActive = V.PicActive = false;
        }
    }
    if (V.AuxDisappearActive) {
        if (m_fadeLeft > 0) {
            m_fadeAlpha = std::max(0.0f, m_fadeAlpha - step * m_auxRate);
            SetAlphaByte(m_aux, m_fadeAlpha);
            m_fadeLeft -= step;
        }
        if (m_fadeLeft <= 0) {
            m_fadeAlpha = 0;
            SetAlphaByte(m_aux, 0);
            V.AuxDisappearActive = false;
        }
    }
    if (V.PanActive && m_panLeft > 0) {
        m_main->leftU += m_panRate[0] * step;
        m_main->topV += m_panRate[1] * step;
        m_main->rightU += m_panRate[2] * step;
        m_main->bottomV += m_panRate[3] * step;
        // The last step may carry the pan slightly past its end, so the edges are kept inside the
        // picture. The scales follow because the visible width may have changed.
        ClampMainRect();
        RecomputeScales();
        m_panLeft -= step;
    }
    if (V.ZoomActive) {
        if (m_zoomLeft > 0) {
            // Zooming in moves all four edges inwards by d, so the visible width shrinks by 2d and
            // RecomputeScales enlarges the picture to match.
            const float d = m_zoomRate * step * (V.ZoomIn ? 1.0f : -1.0f);
            m_main->leftU += d;
            m_main->topV += d;
            m_main->rightU -= d;
            m_main->bottomV -= d;
        }
        ClampMainRect();
        RecomputeScales();
        if (m_zoomLeft > 0)
            m_zoomLeft -= step;
    }
    if (V.PicActive) {
        const float x = ScaleScreenXForAspect(0);
        // Drawn first, so that the main picture covers it as it fades in.
        m_aux->DrawAt(x, 0);
        m_main->DrawAt(x, 0);
        if (Eyefinity()) {
            m_bars[0]->DrawAt(450, 0);
            m_bars[1]->DrawAt(-100, 0);
        }
    }
    if (V.DebugActive)
        for (CSprite2D* s : m_editor)
            if (s)
                s->DrawAt(ScaleScreenXForAspect(s->leftU * 640.0f), s->topV * 480.0f);
}

cSceneImageItem* NewTransitionItem() {
    return new cTransitionScorer;
}
