// CGrassBuilder: the grass painter. While its tool window is open the editor
// camera reports the cursor; the painter finds the ground under it and, while
// the paint control is held, adds seeds on a grid inside a circular brush
// (or removes them) at a fixed interval. The seeds themselves are the grass
// map's; the painter only decides where they go.
#pragma once

#include "EditorInterface/Host/GrassBuilder.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"
#include "Global/Singleton.h"

#include <string>

class CSprite2D;
struct sGridPoint;

class CGrassBuilder : public cBaseScriptType, public ISingleton<CGrassBuilder>, public IGrassBuilder {
public:
    // Grids of more points than this are refused: a brush that large would
    // hold the frame for minutes.
    enum { MAX_GRID_SIDE = 256 };

    CGrassBuilder();
    ~CGrassBuilder() override;
    static CGrassBuilder* Get();

    const char* GetTypeName() const override { return "GrassBuilder"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void ShowWindow() override;
    void CloseWindow() override;
    bool IsWindowOpen() const override { return m_windowOpen; }
    void TrackCursor(int x, int y) override;
    void BeginPaint() override;
    void PaintAt(int x, int y, bool erase) override;

    // The tool's frame step: brush sphere, seed preview, mesh rebuilds, preset sprite.
    void Update();
    void DrawSeedPreview();
    void PaintSeeds();
    void EraseSeeds();
    bool IsPointHiddenFromCamera(const V3D& point) const;

    // Seed filters (true removes the seed).
    static bool AcceptAnySeed(const sGridPoint& seed);
    bool IsSeedOfCurrentPreset(const sGridPoint& seed) const;
    bool IsSeedInCameraSector(const sGridPoint& seed) const;
    bool IsSeedInvalid(const sGridPoint& seed) const;

    // Presets of the "Grass" shader type.
    static int FindPresetIndex(const char* name);
    static std::string GetPresetName(int index);
    static bool IsValidPreset(int index);
    std::string GetPresetDiffuseMap() const;
    void UpdatePresetSprite();
    // The two texture names UpdatePresetSprite makes; false when they cannot be formed.
    bool PresetSpriteNames(std::string* first, std::string* second) const;

    int GetMaterialPreset() const { return m_preset; }
    bool IsFilteredDeletion() const { return m_filteredDeletion; }
    bool IsCursorOnGround() const { return m_cursorOnGround; }
    const V3D& CursorPoint() const { return m_cursor; }
    float BrushRadius() const { return m_brushRadius; }
    int CellSize() const { return m_cellSize; }
    float Density() const { return m_density; }
    bool HasPresetSprite() const { return m_sprite != nullptr; }
    // Grid side n for the brush (0 when the brush is smaller than a cell); -1 when refused.
    int GridSide() const;

private:
    bool CastCursorRay(int x, int y, V3D* hit) const;
    bool CameraPosition(V3D* out) const;
    void Rebuild(float radius);
    // Calls f(point) for every grid point inside the brush.
    template <class F> void ForEachBrushPoint(int n, F f) const;

    bool m_windowOpen = false;
    bool m_cursorOnGround = false;
    V3D m_cursor;
    float m_brushRadius = 100.0f;
    int m_preset = 1;
    float m_previewInterval = 1.0f;
    float m_paintInterval = 0.5f;
    float m_previewTimer = 0.0f;
    float m_paintTimer = 0.0f;
    int m_cellSize = 50;
    float m_density = 0.5f;
    bool m_showSeedPoints = false;
    bool m_filteredDeletion = false;
    CSprite2D* m_sprite = nullptr;
};

// Makes CGrassBuilder the painter GetGrassBuilder hands out.
void InstallGrassBuilder();
