// The full-screen picture item a scene controller drives with its "Image…"
// commands. The HUD makes it; the program installs the maker.
#pragma once

class cSceneImageItem {
public:
    virtual ~cSceneImageItem() = default;
    virtual void Appear(float fadeTime, float panTime, const float start[4], const float end[4], bool dimmed,
                        float size) = 0;
    virtual void MixAndAppear(float fadeTime, float panTime, const float start[4], const float end[4],
                              float size) = 0;
    virtual void Disappear(float time) = 0;
    virtual void ShowImage() = 0;
    virtual void Hide() = 0;
    virtual void ShowEditorRectangles(const float rects[8]) = 0;
    // One step and draw, called by the HUD layer update.
    virtual void RenderImage(int layer) = 0;
};

typedef cSceneImageItem* (*SceneImageMaker)();
// Null (the default): scene controllers have no picture item.
void SetSceneImageMaker(SceneImageMaker maker);
SceneImageMaker GetSceneImageMaker();
