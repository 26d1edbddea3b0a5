// The grass painter as the layers beneath the editor reach it: its tool
// window and the cursor and strokes the editor camera reports while the
// window is open. The editor installs the maker of its painter
// (SetGrassBuilderMaker); without one there is no painter.
#pragma once

class IGrassBuilder {
public:
    virtual ~IGrassBuilder() = default;
    virtual void ShowWindow() = 0;
    virtual void CloseWindow() = 0;
    virtual bool IsWindowOpen() const = 0;
    // The cursor in the 640 x 480 virtual screen, each frame while open.
    virtual void TrackCursor(int x, int y) = 0;
    // The paint control pressed, then held (erase while the erase control is held too).
    virtual void BeginPaint() = 0;
    virtual void PaintAt(int x, int y, bool erase) = 0;
};

using GrassBuilderMaker = IGrassBuilder* (*)();
void SetGrassBuilderMaker(GrassBuilderMaker maker);

// Made on first use (null without a maker); DestroyGrassBuilder deletes it
// (the editor's CloseAll), so the next use starts from the defaults.
IGrassBuilder* GetGrassBuilder();
bool HasGrassBuilder();
void DestroyGrassBuilder();
// The painter deleted some other way forgets itself here.
void ForgetGrassBuilder(IGrassBuilder* builder);
