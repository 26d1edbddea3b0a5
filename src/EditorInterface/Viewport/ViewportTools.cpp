// The tools around the editor view: the key bridge, the host exchange, the
// map-warning highlight, the drag rectangle and the camera readout.
#include "AI/AIMapValidator.h"
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Screen2D.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldGvars.h"
#include "platform/window/ViewCoords.h"

#include <cmath>
#include <cstdio>

namespace {
// SyncEditorHost passes the selected helper to this setting's function when the host's
// bringToCameraKey request is set.
cPyGvar BringToCameraKeyCall("BringToCameraKeyCall", "", 0,
                             "Lua function to call when pressed the 'BringToCamera' button");
// Stricter than the key call above: the selected helper must also be part of the multiple
// selection, or the request is dropped without a call.
cPyGvar ContextMenuCall("ContextMenuCall", "", 0, "Lua function to call when the context menu has been called");

// Kept between calls: UpdateRectangleSelection writes anchor, cursor and corner while the button
// is held, and the closing pass after release reads them back.
SRectangleSelection g_rect;
float g_pulseRadius = 0.1f;
// Null until SetEditorConsoleLineRunner is called, and null again if that is given null. Both
// users test it, so lines that arrive meanwhile are dropped, not queued.
void (*g_consoleRunner)(const char*) = nullptr;

// Treats an analogue action value as a button: 0.5 itself still counts as up. This is a level, not
// an edge, so it stays true on every call while the key is down.
bool Held(const char* action) {
    return ViewportInput().value(action) > 0.5f;
}

// Asks HasInstance before GetInstance and gives null when there is no manager, so callers have to
// test the result.
CEditorHelperManager* Manager() {
    return CEditorHelperManager::HasInstance() ? CEditorHelperManager::GetInstance() : nullptr;
}

// Looks the camera up by name on each call, so no entity pointer is kept here. Null means no
// world, no camera name for the current view, or no entity found under that name.
cEntity* CurrentCamera() {
    cWorld* world = GetWorld();
    if (!world)
        return nullptr;
    const char* name = world->GetCameraName(world->GetCurrentView());
    return name && *name ? world->FindEntity(name) : nullptr;
}

// Calls the script function a setting names with the helper, when it names one.
void CallWithHelper(cPyGvar& setting, CEditorHelper* helper) {
    cPy_Function& function = setting.GetFunction();
    // Tested before the push, so no argument is left waiting on a function that will not be
    // called.
    if (!function.IsSet())
        return;
    function.PushObject(helper);
    function.Call(false);
}

// A helper's depth-and-visibility test of the tags, with the runaway restore.
bool RectangleCandidate(CEditorHelper* h, float limit) {
    const V3D pos(h->Pos()[0], h->Pos()[1], h->Pos()[2]);
    const float depth = ToCameraSpace(pos).z;
    if (depth < limit && h->bVisible)
        return true;
    // A highlighted helper beyond the limit stays a candidate even when not visible, so the
    // rectangle can still drop it from the selection. A depth exactly equal to the limit fails
    // both tests.
    if (depth > limit && h->IsHighlighted()) {
        SGizmoState& g = GizmoState();
        // With a gizmo move pending, a helper that ended up this deep goes back to where the drag
        // began. dragStart has to be copied out before it is reset below, and clearing moved keeps
        // the next highlighted helper of the same pass from being given this one's position.
        if (depth > 400000.0f && g.moved) {
            h->Shared().position[0] = g.dragStart.x;
            h->Shared().position[1] = g.dragStart.y;
            h->Shared().position[2] = g.dragStart.z;
            g.lastPlaneHit = g.dragStart = V3D();
            g.moved = false;
            g.ClearHitsAndDrags();
        }
        return true;
    }
    return false;
}
} // namespace

// Gives out the live state, not a copy, so a write through it changes the next rectangle pass.
SRectangleSelection& RectangleSelection() {
    return g_rect;
}
float& WarningPulseRadius() {
    return g_pulseRadius;
}
void SetEditorConsoleLineRunner(void (*runner)(const char* line)) {
    g_consoleRunner = runner;
}
// A null line is ignored, as is any line while no runner is set.
void RunEditorConsoleLine(const char* line) {
    if (g_consoleRunner && line)
        g_consoleRunner(line);
}

// Turns held keys into request flags. It sets flags and never clears them, so whoever handles a
// request must reset it, as SyncEditorHost does with bringToCameraKey; a key still down raises its
// flag again on the next call. If several tool keys are held, each flag is set but the last
// SetGizmoButtons call decides: with Translate and Scale down, that is the Scale one.
void EditorKeysToHost() {
    IEditorHost* host = GetEditorHost();
    if (!host)
        return;
    EditorHostRequests& r = host->Requests();
    // With Ctrl down, Select neither raises its flag nor touches the gizmo buttons.
    if (Held("Select") && !Held("Ctrl")) {
        r.selectKey = true;
        host->SetGizmoButtons(true, false, false, false, false);
    }
    if (Held("Translate")) {
        r.translateKey = true;
        host->SetGizmoButtons(false, true, false, false, false);
    }
    if (Held("Rotate")) {
        r.rotateKey = true;
        host->SetGizmoButtons(false, false, true, false, false);
    }
    if (Held("Scale")) {
        r.scaleKey = true;
        host->SetGizmoButtons(false, false, false, true, false);
    }
    if (Held("Link")) {
        r.linkKey = true;
        host->SetGizmoButtons(false, false, false, false, true);
    }
    // Pairs an action name with a pointer to the flag it raises, so a key that needs no gizmo
    // button is just one more row in the table.
    struct Plain {
        const char* action;
        bool EditorHostRequests::*flag;
    };
    static const Plain kPlain[] = {
        {"Delete", &EditorHostRequests::deleteKey},     {"Copy", &EditorHostRequests::copyKey},
        {"SelectOr", &EditorHostRequests::selectOrKey}, {"SelectXor", &EditorHostRequests::selectXorKey},
        {"New", &EditorHostRequests::newKey},           {"LookAt", &EditorHostRequests::lookAtKey},
        {"BringToCamera", &EditorHostRequests::bringToCameraKey},
    };
    for (const Plain& p : kPlain)
        if (Held(p.action))
            r.*p.flag = true;
}

// Carries pending work between the host and the helpers. Each request is used up here whether or
// not it could be served, so one made with nothing selected does not fire later on some other
// helper.
void SyncEditorHost() {
    IEditorHost* host = GetEditorHost();
    CEditorHelperManager* manager = Manager();
    if (!host || !manager)
        return;
    host->BeginFrameUpdate();
    // Has to stay ahead of the block below, which dereferences lastSelectedHelper for its name.
    ForgetDeletedViewportHelpers();
    SViewportLinkState& link = ViewportLinkState();
    // Works as a one-shot: clearing the pointer means the properties are sent once per recorded
    // selection, not on every call.
    if (link.lastSelectedHelper) {
        host->UpdateProperties(link.lastSelectedHelper->GetName());
        link.lastSelectedHelper = nullptr;
    }
    FOR_EACH_EDITOR_HELPER(manager->All(), h) h->Shared().FlushCalls();
    EditorHostRequests& r = host->Requests();
    if (r.bringToCameraKey) {
        if (CEditorHelper* selected = manager->GetSelectedHelper())
            CallWithHelper(BringToCameraKeyCall, selected);
        r.bringToCameraKey = false;
    }
    if (r.contextMenuRequest) {
        CEditorHelper* selected = manager->GetSelectedHelper();
        if (selected && selected->IsInMultipleSelection())
            CallWithHelper(ContextMenuCall, selected);
        r.contextMenuRequest = false;
    }
    // The flag is dropped before the runner is called, so a request raised while the line runs
    // survives until the next call.
    if (r.consoleLineRequest) {
        r.consoleLineRequest = false;
        // The last byte is overwritten with a terminator, so a text that fills the whole buffer
        // loses its final character instead of being read past the end.
        r.consoleLine[sizeof(r.consoleLine) - 1] = '\0';
        if (g_consoleRunner)
            g_consoleRunner(r.consoleLine);
    }
}

void HighlightSelectedMapWarning() {
    IEditorHost* host = GetEditorHost();
    if (!host)
        return;
    // An index of -1 means no warning is selected. Any other index may still find nothing, hence
    // the null test after the lookup.
    const int index = host->GetSelectedMapWarning();
    if (index == -1)
        return;
    cAIMapValidator* validator = cAIMapValidator::GetInstance();
    const cAIMapValidator::sWarning* warning = validator ? validator->FindWarning(index) : nullptr;
    if (!warning)
        return;
    // Kind 2 relates two places, so both get a sphere and a line joins them; for other kinds
    // position2 is not used.
    if (warning->kind == 2) {
        DrawDebugSphere(warning->position, g_pulseRadius, 0x00CACAAAu, 5, 5);
        DrawDebugSphere(warning->position2, g_pulseRadius, 0x00CACAAAu, 5, 5);
        DrawDebugLine(warning->position, warning->position2, 0x00CACAAAu);
    } else {
        DrawDebugSphere(warning->position, g_pulseRadius, 0x00CAFEEEu, 5, 5);
    }
    // Grows per drawn highlight, not by time, so its speed follows the call rate. The radii run
    // 0.1, 5.1 and so on to 45.1; the next step, 50.1, passes the limit and starts again at 0.1.
    g_pulseRadius += 5.0f;
    if (g_pulseRadius > 50.0f)
        g_pulseRadius = 0.1f;
}

std::string EditorReadoutClock(float t) {
    char text[64];
    std::snprintf(text, sizeof(text), " %02i:%02i:%02i.%02i", int(t * 0.00027777778f), int(t * 0.016666668f) % 60,
                  int(t) % 60, int(t * 100.0f) % 100);
    return text;
}

void DrawEditorCameraReadout() {
    cEntity* camera = CurrentCamera();
    CFont2D* font = GetEditorTagFont();
    if (!camera || !font)
        return;
    font->effectBits = 0x20000;
    cTimer* timer = GetWorldTimer();
    // Without a world timer the clock reads zero and the rest of the readout is still drawn.
    const float t = timer ? timer->GetTime() : 0.0f;
    font->PrintfColor(0, 445, 0x20000, "%s", EditorReadoutClock(t).c_str());
    if (camera->IsTypeName("EditorCam")) {
        double speed = 0;
        // The speed line appears only if the camera has the property. The value is scaled for
        // display: a stored 5000 shows as 1.00.
        if (camera->AccessFloat("fVelocity", &speed, false))
            font->PrintfColor(100, 445, 0x20000, "Cam speed = %.02f", speed * 0.0002);
    }
    // GetWorld needs no test here, because CurrentCamera returns a camera only when there is a
    // world.
    const V3D p = GetWorld()->GetCurrentViewPosition();
    const int mode = FindGvar("KinematicMoveMode") ? int(ReadFloatGvar("KinematicMoveMode")) : 0;
    font->PrintfColor(0, 460, 0x20000, " X = %f Y = %f Z = %f   %i ", double(p.x), double(p.y), double(p.z), mode);
    // The type test is what makes the static_cast below valid, so the two must stay together.
    if (camera->IsTypeHash(EntityType::FCam)) {
        if (cEntity* fixed = static_cast<cFollowCamEntity*>(camera)->GetFixedCamera())
            font->PrintfColor(340, 460, 0x20000, "FixCam = %s", fixed->GetName());
    }
}

void DrawSelectionRectangle(int corner, const float anchor[2], const float cursor[2]) {
    // The corner code says where the cursor lies from the anchor: 1 is added when it is to the
    // left, 2 when it is above. The value 4, stored once a drag has ended, is turned away here.
    if (corner < 0 || corner > 3)
        return;
    // With anchor (100, 200) and cursor (60, 260) the corner is 1, so left is the cursor's 60, top
    // the anchor's 200, and the size 40 by 60.
    const float left = corner == 0 || corner == 2 ? anchor[0] : cursor[0];
    const float top = corner == 0 || corner == 1 ? anchor[1] : cursor[1];
    const float w = std::fabs(cursor[0] - anchor[0]);
    const float h = std::fabs(cursor[1] - anchor[1]);
    CSprite2D sprite("2D/white.alpha.tga", 0);
    if (!sprite.GetRecord())
        return;
    // Each bar is x, y, width, height: top, bottom, left and right edge, one unit thick.
    const float bars[4][4] = {{left, top, w, 1}, {left, top + h, w, 1}, {left, top, 1, h}, {left + w, top, 1, h}};
    // Sized in screen units, whatever the picture's own size.
    sprite.unitSize = 1;
    for (const auto& b : bars) {
        sprite.scaleX = b[2];
        sprite.scaleY = b[3];
        sprite.DrawAt(b[0], b[1]);
    }
}

void AddHelperToSelectionByRectangle(CEditorHelper* helper) {
    CEditorHelperManager* manager = Manager();
    // selectionToggle records whether the helper was selected when the button went down. With Alt
    // held, such helpers are taken out and the others are added, and since the record is not
    // flipped here, repeated passes over the same helper give the same result.
    if (Held("Alt") && helper->selectionToggle) {
        if (helper->IsInMultipleSelection()) {
            helper->SetInMultipleSelection(false);
            // The manager must not keep as its selected helper one that has just left the multiple
            // selection.
            if (manager && manager->GetSelectedHelper() == helper)
                manager->SetHelperSelected(nullptr);
        }
        return;
    }
    helper->SetInMultipleSelection(true);
    SetHelpersInSelection(1);
    // Added without Alt, the helper counts as selected from now on, so pressing Alt later in the
    // same drag takes it out again.
    if (!Held("Alt"))
        helper->selectionToggle = true;
}

void SelectHelpersInRectangle(int corner, const float anchor[2], const float cursor[2]) {
    CEditorHelperManager* manager = Manager();
    if (!manager)
        return;
    float ix = 0, iy = 0;
    // cursorItem is an optional callback, so it is tested before the call.
    const bool item = ViewportInput().cursorItem && ViewportInput().cursorItem(&ix, &iy);
    if (ViewportInput().pressed("Click1") && item) {
        g_rect.pressPoint[0] = ix;
        g_rect.pressPoint[1] = iy;
    }
    // Nothing is selected while the cursor is still exactly at the press point, which keeps a
    // plain click from acting as a rectangle.
    if (item && ix == g_rect.pressPoint[0] && iy == g_rect.pressPoint[1])
        return;
    const float limit = ViewportSettings().maxDistanceToShowTag;
    const bool modifier = Held("Alt") || Held("Ctrl");
    // The corner code tells which of the two points is the low end on each axis, by the same rule
    // as in DrawSelectionRectangle.
    const float minX = corner == 0 || corner == 2 ? anchor[0] : cursor[0];
    const float maxX = corner == 0 || corner == 2 ? cursor[0] : anchor[0];
    const float minY = corner == 0 || corner == 1 ? anchor[1] : cursor[1];
    const float maxY = corner == 0 || corner == 1 ? cursor[1] : anchor[1];
    FOR_EACH_EDITOR_HELPER(manager->All(), h) {
        if (!RectangleCandidate(h, limit))
            continue;
        float fx = 0, fy = 0;
        ProjectToHudInFront(V3D(h->Pos()[0], h->Pos()[1], h->Pos()[2]), &fx, &fy);
        // Coordinates are cut to whole units and the comparison is strict, so a helper on the
        // border is outside: with minX 60, a projected 60.9 becomes 60 and fails.
        const float x = float(int(fx)), y = float(int(fy));
        if (x > minX && x < maxX && y > minY && y < maxY) {
            AddHelperToSelectionByRectangle(h);
        } else {
            // Without Alt or Ctrl the rectangle replaces the selection, so helpers outside it are
            // dropped outright.
            if (!modifier)
                h->SetInMultipleSelection(false);
            else
                h->SetInMultipleSelectionToggled(false);
            if (manager->GetSelectedHelper() == h)
                manager->SelectLastOfMultipleSelection();
        }
    }
    // Run after the loop because the passes above may have cleared the selected helper or left one
    // outside the multiple selection.
    CEditorHelper* selected = manager->GetSelectedHelper();
    if (!selected || !selected->IsInMultipleSelection())
        manager->SelectLastOfMultipleSelection();
}

// Meant to be called repeatedly: the first call with the button held sets the anchor, later ones
// draw and select, and the first one after release selects a last time and resets the state.
void UpdateRectangleSelection() {
    IEditorHost* host = GetEditorHost();
    CEditorHelperManager* manager = Manager();
    if (!host || !manager)
        return;
    EditorHostRequests& r = host->Requests();
    const SViewportInput& in = ViewportInput();
    float ix = 0, iy = 0;
    const bool item = in.cursorItem && in.cursorItem(&ix, &iy);
    if (in.pressed("Click1")) {
        // Snapshot taken at the press, before any pass changes the selection; the Alt handling in
        // AddHelperToSelectionByRectangle depends on it.
        FOR_EACH_EDITOR_HELPER(manager->All(), h) h->selectionToggle = h->IsInMultipleSelection();
        if (item) {
            g_rect.pressPoint[0] = ix;
            g_rect.pressPoint[1] = iy;
        }
    }
    // Losing the cursor item or getting an input reset request ends the drag just as releasing the
    // button does, since control then falls through to the closing pass.
    if (Held("Click1") && ViewportSettings().select && item && !r.inputResetRequest) {
        if (r.rectangleActive) {
            GetCursorHudPos(&g_rect.cursor[0], &g_rect.cursor[1]);
            const bool left = g_rect.cursor[0] <= g_rect.anchor[0];
            const bool above = g_rect.cursor[1] <= g_rect.anchor[1];
            // A cursor left of and above the anchor gives 1 + 2 = 3; one to the right and below
            // gives 0.
            g_rect.corner = (left ? 1 : 0) + (above ? 2 : 0);
            DrawSelectionRectangle(g_rect.corner, g_rect.anchor, g_rect.cursor);
            SelectHelpersInRectangle(g_rect.corner, g_rect.anchor, g_rect.cursor);
        } else if (!Held("Ctrl")) {
            float view[2] = {0, 0};
            CursorPosToView(view);
            // Rescales x about the centre 320: at an aspect factor of 1.0, a view x of 420 becomes
            // 0.75 * 100 + 320 = 395.
            g_rect.anchor[0] = GetAspectFactor() * 0.75f * (view[0] - 320.0f) + 320.0f;
            g_rect.anchor[1] = view[1];
            CEditorHelper* selected = manager->GetSelectedHelper();
            // If the selected helper belongs to the multiple selection, no rectangle starts and
            // the group is kept; the anchor then follows the cursor on each call while the button
            // is down.
            if (!(selected && selected->IsInMultipleSelection())) {
                ClearMultiSelection();
                r.rectangleActive = true;
            }
        } else {
            // With Ctrl the current selection is not cleared first, and the rectangle starts empty
            // with both points equal.
            GetCursorHudPos(&g_rect.anchor[0], &g_rect.anchor[1]);
            g_rect.cursor[0] = g_rect.anchor[0];
            g_rect.cursor[1] = g_rect.anchor[1];
            r.rectangleActive = true;
        }
        return;
    }
    if (r.rectangleActive) {
        // Uses the points stored by the last call with the button held, so the result matches the
        // rectangle last drawn.
        SelectHelpersInRectangle(g_rect.corner, g_rect.anchor, g_rect.cursor);
        g_rect.cursor[0] = g_rect.cursor[1] = 0;
        g_rect.corner = 4;
        r.rectangleActive = false;
    }
    if (r.inputResetRequest) {
        ResetActionStates(ACTIONSET_EDITORIN);
        ActionsClearAll();
        r.inputResetRequest = false;
    }
}
