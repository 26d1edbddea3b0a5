// The grass painter as the editor camera drives it: the cursor it follows
// and the strokes it paints.
//
// Minimal until the painter is built: CGrassBuilder keeps the calls it gets
// and paints no grass.
#pragma once

class IGrassBuilder {
public:
    virtual ~IGrassBuilder() = default;
    virtual bool IsEnabled() const = 0;
    virtual void TrackCursor(int x, int y) = 0;
    virtual void PaintAt(int x, int y, bool erase) = 0;
    virtual void BeginPaint() = 0;
};

class CGrassBuilder : public IGrassBuilder {
public:
    bool IsEnabled() const override { return enabled; }
    void TrackCursor(int x, int y) override {
        cursorX = x;
        cursorY = y;
    }
    void PaintAt(int x, int y, bool erase) override {
        ++paints;
        lastErase = erase;
        cursorX = x;
        cursorY = y;
    }
    void BeginPaint() override { ++strokes; }

    bool enabled = false;
    int cursorX = 0, cursorY = 0;
    int paints = 0, strokes = 0;
    bool lastErase = false;
};

// Made on first use; DestroyGrassBuilder deletes it (the editor's CloseAll).
CGrassBuilder* GetGrassBuilder();
bool HasGrassBuilder();
void DestroyGrassBuilder();
