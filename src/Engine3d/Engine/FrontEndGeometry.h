// Stateless services the game reaches through the front end: projections
// between the world and the 640 x 480 virtual screen through the current
// camera, the ray under a screen point, sub-viewports and clears given in
// virtual-screen pixels, 3D draw forwarders, axis-aligned boxes, point tests,
// look-ups in the world's sector list and wildcard matching of names.
#pragma once

#include "Engine3d/Render/CameraState.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CNodo3D;

void ScreenToWorldRay(float x, float y, V3D* origin, V3D* direction);
// ProjectToScreen and its two variants live with the camera state.

void SetViewportRect640(float x, float y, float width, float height);
void ResetViewport();
void ClearRect640(float x, float y, float width, float height, bool withColour, uint32_t colour);

void EngineDrawLine3D(const V3D& from, const V3D& to, uint32_t colour);
void EngineDrawTriangle3D(const V3D& a, const V3D& b, const V3D& c, uint32_t colour);
void EngineSetWorldMatrix(const M4D& matrix, int flag);

class CBox3D {
public:
    V3D min;
    V3D max;

    CBox3D& Clear();
    void ClearNoResult();
    void Set(const V3D& minimum, const V3D& maximum);
    void Merge(const CBox3D& other);
    // An empty overlap is not detected: the minimum may then exceed the maximum.
    void Intersect(const CBox3D& other);
    V3D Size() const;
    V3D GetCenter() const;
    // Touching boxes overlap.
    static bool Overlaps(const CBox3D& a, const CBox3D& b);
    static bool TouchesSphere(const V3D& point, float radius, const CBox3D& box);
};

bool PointInOrientedBox(const V3D& point, float margin, const M4D& matrix, const V3D& size);
bool PointInLocalBox(const V3D& point, float margin, const M4D& frame, const CBox3D& box);

int GetSectorCount();
int FindSectorByName(const char* name);
int FindSectorOfNode(const CNodo3D* node);

// A portal-clipping record's distance, as the shadow pass hands it.
struct sPortalClip {
    float distance = 0;
};
void SetPortalDistance(sPortalClip* record, float value, float unused = 0);

bool MatchWildcard(const char* pattern, const char* text, bool ignoreCase);
