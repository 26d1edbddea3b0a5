// The editor's viewport: the helpers' name tags on the 640 x 480 screen,
// picking them, the multiple selection, linking, the move and turn gizmo,
// the volume box gizmo, and the small tools around them (the key bridge to
// the editor host, the host exchange, the map-warning highlight, the drag
// rectangle and the camera readout).
//
// The viewport, the key bridge and the host exchange run only while an
// editor host is set; the camera readout runs in tool mode with or without.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <string>

class CEditorHelper;
class CFont2D;

// The tools' switches and view settings.
struct SViewportSettings {
    int select, translate, rotate, scale, link;
    int selectionMode, filterHelperSector, showHelperName, helpersInSelection, showAutogridPlane;
    float maxDistanceToShowTag;
    int showTagDetail, alphaDistanceTag;
};
SViewportSettings ViewportSettings();
void SetHelpersInSelection(int value);
void SetShowAutogridPlane(int value);
int EditorMultiSelValue();

// The link tool and the per-frame counts.
struct SViewportLinkState {
    bool linkArmed = false;
    bool linkPending = false;
    CEditorHelper* linkTarget = nullptr;
    int hoverCount = 0;
    int selectionCount = 0;
    CEditorHelper* lastSelectedHelper = nullptr;
};
SViewportLinkState& ViewportLinkState();

// One frame of the editor view.
void EditorViewportUpdate();
// The HUD cursor item's position with the display's x correction; (320, 240) without one.
void GetCursorHudPos(float* x, float* y);
// Whether the point lies inside the view's side planes; x and y get the
// projected point, x corrected as k * 0.75 * (x - 320) + 320.
bool ProjectToHudInFront(const V3D& point, float* x, float* y);
void ShowTemplateHelpers(const char* type, bool show);
void ClearMultiSelection();
// The tag font (null when no font is loaded).
CFont2D* GetEditorTagFont();
// Camera-space point of the current view (the render camera's view matrix).
V3D ToCameraSpace(const V3D& point);
// The move and turn tools are on ("ManipulatorTranslate", "ManipulatorRotate").
bool ManipulatorTranslateOn();
bool ManipulatorRotateOn();

// The transform gizmo ---------------------------------------------------------------------------

struct SGizmoState {
    bool hitAxisX = false, hitAxisY = false, hitAxisZ = false;
    bool hitPlaneXY = false, hitPlaneXZ = false, hitPlaneYZ = false;
    bool dragX = false, dragY = false, dragZ = false;
    bool dragPlaneXY = false, dragPlaneXZ = false, dragPlaneYZ = false;
    bool hitArcTop = false, hitArcRight = false, hitArcFront = false;
    bool applyArcY = false, applyArcX = false, applyArcZ = false;
    bool moved = false;
    V3D turnDelta;
    float turnStartAngle = 0;
    V3D lastPlaneHit;
    V3D dragStart;

    bool Dragging() const { return dragX || dragY || dragZ || dragPlaneXY || dragPlaneXZ || dragPlaneYZ; }
    void ClearHitsAndDrags();
};
SGizmoState& GizmoState();

// Colours (ARGB).
enum : unsigned {
    GIZMO_X = 0xFFFF0000u,
    GIZMO_Y = 0xFF00FF00u,
    GIZMO_Z = 0xFF0000FFu,
    GIZMO_PICKED = 0xFFFFFF55u,
    GIZMO_PLANE_FILL = 0x75FFFF55u,
    GIZMO_SPHERE = 0x55FFFFFFu,
    GIZMO_ARC = 0xFFFF5555u,
};

struct SGizmoSizes {
    float length, square, head, halfWidth;
};
// The handle sizes for a helper at camera depth d in view mode viewMode.
SGizmoSizes GizmoSizes(float depth, int viewMode);

void UpdateTransformGizmo(CEditorHelper* helper);
void UpdateGroupGizmo(CEditorHelper* helper);
void ApplyGizmoDrag(CEditorHelper* helper, const V3D& position, float size);
V3D PlaneDragDelta(CEditorHelper* helper, const V3D& a, const V3D& b, const V3D& c);
V3D ChooseFacingPoint(const V3D& p, const V3D& q, const V3D& origin);
V3D GetEditorCameraPosition();
float GizmoRotationStartAngle();
void ApplyGroupTransform(const M4D& turn, const M4D& pivot);
V3D GizmoMatrixToEuler(const M4D& m);
bool CursorNearScreenSegment(const V3D& a, const V3D& b, float tolerance);
bool CursorInScreenTriangle(const V3D& a, const V3D& b, const V3D& c);
bool IsSegmentNearSide(const V3D& a, const V3D& b, const V3D& centre);

// The volume box gizmo --------------------------------------------------------------------------

extern const int kBoxCorners[8][3];
extern const int kBoxFaceTriangles[6][2][3];
extern const int kBoxFaceOutlines[6][4];

struct SVolumeBoxState {
    V3D corners[8];
    bool hoverFace[6] = {};
    bool faceDragging[6] = {};
    int grabbedFace = -1;
    bool takeFarFace = false;
    int fillPulse = 0;
};
SVolumeBoxState& VolumeBoxState();

enum : unsigned {
    BOX_FILL = 0x75FF7800u,
    BOX_EDGE = 0xFFFFFFFFu,
    BOX_HOVER = 0x9555FF55u,
    BOX_GRABBED = 0x95FFFF55u,
};

void UpdateVolumeBoxGizmo(CEditorHelper* helper);
// Makes the extents symmetric about the box centre and moves Pos there.
void RecentreVolumeBox(CEditorHelper* helper);
void ComputeVolumeBoxCentre(CEditorHelper* helper, V3D* centre, V3D* half);
bool IsOriginInsideBoxFace(CEditorHelper* helper, int face);
void PickBoxFaceUnderCursor(int* nearFace, int* farFace);
void PickBoxFaceOrtho(int* nearFace, int* farFace, const V3D& position);

// The viewport tools ----------------------------------------------------------------------------

struct SRectangleSelection {
    float anchor[2] = {0, 0};
    float cursor[2] = {0, 0};
    int corner = 4;
    float pressPoint[2] = {0, 0};
};
SRectangleSelection& RectangleSelection();
float& WarningPulseRadius();

void EditorKeysToHost();
void SyncEditorHost();
void HighlightSelectedMapWarning();
void DrawEditorCameraReadout();
// The readout's clock text for a world time in seconds (" 01:02:05.50").
std::string EditorReadoutClock(float seconds);
void UpdateRectangleSelection();
void SelectHelpersInRectangle(int corner, const float anchor[2], const float cursor[2]);
void AddHelperToSelectionByRectangle(CEditorHelper* helper);
void DrawSelectionRectangle(int corner, const float anchor[2], const float cursor[2]);

// The console line executor the host's console lines go to (installed by the program).
void SetEditorConsoleLineRunner(void (*runner)(const char* line));
// Runs a console line through it (nothing when none is installed).
void RunEditorConsoleLine(const char* line);

// What the viewport reads of the outside world, replaceable by tests.
struct SViewportInput {
    // The "EditorIn" action's value; just pressed and just released.
    float (*value)(const char* action) = nullptr;
    bool (*pressed)(const char* action) = nullptr;
    bool (*released)(const char* action) = nullptr;
    // The HUD cursor item's raw position; false without one.
    bool (*cursorItem)(float* x, float* y) = nullptr;
    // Whether the current view has a camera entity.
    bool (*hasCamera)() = nullptr;
};
SViewportInput& ViewportInput();
// Whether a helper pointer still names a helper of the manager (a deleted
// one is dropped from the viewport's state the frame it goes).
void ForgetDeletedViewportHelpers();
