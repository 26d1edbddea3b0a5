// Full-screen still pictures for scripted scenes: fade in, pan over the
// picture, blend into the next one, fade out. The scene controller owns one
// and forwards its "Image…" commands; the state lives in configuration
// variables so the console can inspect it.
#pragma once

#include "Entities/Camera/SceneImage.h"
#include "hud/core/ScorerItem.h"

#include <string>

class CSprite2D;

struct TransitionVars {
    bool PicActive = false;
    bool AppearActive = false;
    bool DisappearActive = false;
    bool AuxDisappearActive = false;
    bool PanActive = false;
    bool ZoomActive = false;
    bool ZoomIn = true;
    bool DebugActive = false;
    std::string PicPath;
    std::string AuxPicPath;
    float PicSize = 0;
    float AuxPicSize = 0;
};
TransitionVars& GetTransitionVars();

// The picture scale for a width in pixels (0.46875 for 1024); a width of 0
// or less counts as 1024.
float TransitionPictureScale(float width);

class cTransitionScorer : public cScorerItem, public cSceneImageItem {
public:
    cTransitionScorer();
    ~cTransitionScorer() override;

    void Appear(float fadeTime, float panTime, const float start[4], const float end[4], bool dimmed,
                float size) override;
    void MixAndAppear(float fadeTime, float panTime, const float start[4], const float end[4], float size) override;
    void Disappear(float time) override;
    void ShowImage() override;
    void Hide() override;
    void ShowEditorRectangles(const float rects[8]) override;
    void RenderImage(int layer) override { Render(layer); }

    // Steps by the application's frame time, then draws.
    void Render(int layer) override;
    // Steps 1 to 8 of a frame with an explicit frame step.
    void Advance(float step);

    CSprite2D* Main() const { return m_main; }
    CSprite2D* Aux() const { return m_aux; }
    CSprite2D* Bar(int i) const { return m_bars[i]; }
    CSprite2D* EditorRect(int i) const { return m_editor[i]; }
    float MainAlpha() const { return m_mainAlpha; }
    float FadeOutAlpha() const { return m_fadeAlpha; }

    // Both scales again from the sizes, the camera aspect and the rectangles.
    void RecomputeScales();
    void ClampMainRect();

private:
    void Reload(CSprite2D*& sprite, const std::string& path, float size);

    CSprite2D* m_main = nullptr;
    CSprite2D* m_aux = nullptr;
    CSprite2D* m_editor[2] = {nullptr, nullptr};
    CSprite2D* m_bars[2] = {nullptr, nullptr};
    float m_appearLeft = 0;
    float m_rate = 0;
    float m_fadeLeft = 0;
    float m_auxRate = 0;
    float m_mainAlpha = 0;
    float m_fadeAlpha = 0;
    float m_panLeft = 0;
    float m_panRate[4] = {0, 0, 0, 0};
    float m_zoomLeft = 0;
    float m_zoomRate = 0;
    double m_lastTime = -1;
};

// The maker the program installs for scene controllers.
cSceneImageItem* NewTransitionItem();
