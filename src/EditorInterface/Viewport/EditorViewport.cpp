// The editor view's frame: tags, picking, the multiple selection and links.
#include "EditorInterface/Viewport/EditorViewport.h"

#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Host/EditorView.h"
#include "EditorInterface/Host/GrassBuilder.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Screen2D.h"
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "Input/IDevice/InputActions.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerItem.h"

#include <cmath>
#include <cstring>

namespace {
// Set these switches to 1 to turn a tool on. Some code tests them for non-zero, but other places
// compare with exactly 1, such as the click on empty space at the end of EditorViewportUpdate.
cIGvar ManipulatorSelect("ManipulatorSelect", 0, 0, "Manipulator Select On/Off");
cIGvar ManipulatorTranslate("ManipulatorTranslate", 0, 0, "Manipulator Translate On/Off");
cIGvar ManipulatorRotate("ManipulatorRotate", 0, 0, "Manipulator Rotate On/Off");
cIGvar ManipulatorScale("ManipulatorScale", 0, 0, "Manipulator Scale On/Off");
cIGvar ManipulatorLink("ManipulatorLink", 0, 0, "Manipulator Link On/Off");
cIGvar SelectionMode("SelectionMode", 0, 0, "0 = can select with all manipulators 1 = only with select manipulator");
cIGvar FilterHelperSector("FilterHelperSector", 0, 0, "0:Show all helpers  other:Show Visible Sectors Helpers ");
cIGvar ShowHelperName("ShowHelperName", 1, 0, "Show Helper Name On/Off");
cIGvar HelpersInSelection("HelpersInSelection", 0, 0, "Editor Multiple Selection.");
cIGvar ShowAutogridPlane("ShowAutogridPlane", 0, 0, "Shows the autogrid helper plane");
// Backs EditorMultiSel, which is given its address. C++ code reads it through EditorMultiSelValue
// without going through the variable.
int g_multiSel = 0;
cIGvar EditorMultiSel("EditorMultiSel", &g_multiSel, GV_READONLY, "Editor Multiple Selection value.");
cFGvar MaxDistanceToShowTag("MaxDistanceToShowTag", 4000.0f, GV_PRG_CFG, "Max distance to show the editor helper");
cIGvar ShowTagDetail("ShowTagDetail", 3, GV_PRG_CFG, "0:None  1: Selected  2:All  [3]:All Filtered");
cIGvar AlphaDistanceTag("AlphaDistanceTag", 1, GV_PRG_CFG,
                        " 0: always paint tags opaque [1]: paint tags with alpha  ");

// Lives across frames, because a link is clicked in one frame and carried out in a later one. It
// holds plain pointers to helpers, which ForgetDeletedViewportHelpers must clear after deletions.
SViewportLinkState g_link;
CFont2D* g_tagFont = nullptr;

// Guards the index into an action's per-view values. With no world, or with a view outside 0 to 3,
// slot 0 is used: view 5 reads slot 0.
int ViewSlot() {
    const cWorld* world = GetWorld();
    const int view = world ? world->GetCurrentView() : 0;
    return view >= 0 && view < 4 ? view : 0;
}

// Looks the action up by name on each call and gives null for an unknown name, which LiveValue
// turns into 0.
const cInputAction* EditorAction(const char* name) {
    const int index = FindActionIndex(ACTIONSET_EDITORIN, name);
    return index >= 0 ? GetAction(ACTIONSET_EDITORIN, index) : nullptr;
}

float LiveValue(const char* action) {
    const cInputAction* a = EditorAction(action);
    return a ? a->current[ViewSlot()] : 0.0f;
}
bool LivePressed(const char* action) {
    return ActionJustPressed(EditorAction(action), ViewSlot());
}
bool LiveReleased(const char* action) {
    return ActionJustReleased(EditorAction(action), ViewSlot());
}
// On failure x and y stay untouched, so the caller has to provide its own fallback, as
// GetCursorHudPos does.
bool LiveCursorItem(float* x, float* y) {
    cScorer* layer = GetScorerLayer(0);
    if (!layer || !layer->cursorItem)
        return false;
    *x = layer->cursorItem->x;
    *y = layer->cursorItem->y;
    return true;
}
cEntity* CurrentCameraEntity() {
    cWorld* world = GetWorld();
    if (!world)
        return nullptr;
    const char* name = world->GetCameraName(world->GetCurrentView());
    return name && *name ? world->FindEntity(name) : nullptr;
}
bool LiveHasCamera() {
    return CurrentCameraEntity() != nullptr;
}

// Input goes through this table so that ViewportInput can hand it out and its functions can be
// replaced. Only cursorItem and hasCamera are tested for null before use; value, pressed and
// released must be set at all times.
SViewportInput g_input = {LiveValue, LivePressed, LiveReleased, LiveCursorItem, LiveHasCamera};

bool Held(const char* action) {
    return g_input.value(action) > 0.5f;
}

// Stretches x about the centre, 320, which itself never moves. A factor of 4/3 gives a scale of 1
// and leaves x alone; with 16/9 the scale is about 1.333, so 0 becomes about -106.7 and 640 about
// 746.7.
float CorrectX(float x) {
    return GetAspectFactor() * 0.75f * (x - 320.0f) + 320.0f;
}

// Places the current view's camera at a helper, looking straight ahead.
void PlaceCameraAt(CEditorHelper* helper) {
    cEntity* camera = CurrentCameraEntity();
    if (!camera)
        return;
    // The camera is set 200 units from the helper along z, not on it, and its angles are zeroed
    // below.
    const V3D at(helper->Pos()[0], helper->Pos()[1], helper->Pos()[2] - 200.0f);
    camera->SetPosition(at);
    double x = at.x, y = at.y, z = at.z;
    camera->AccessVector3("Pos", &x, &y, &z, true);
    double ax = 0, ay = 0, az = 0;
    camera->AccessVector3("Ang", &ax, &ay, &az, true);
}

// Link isn't counted, so with link alone no transform gizmo is updated and the autogrid plane is
// switched off.
bool AnyTool(const SViewportSettings& s) {
    return s.select || s.translate || s.rotate || s.scale;
}
} // namespace

// Returns a copy. Later changes to the variables don't reach it, so a caller that changes one in
// mid-frame must read again or patch its copy, and EditorViewportUpdate does both.
SViewportSettings ViewportSettings() {
    SViewportSettings s;
    s.select = ManipulatorSelect.GetValue();
    s.translate = ManipulatorTranslate.GetValue();
    s.rotate = ManipulatorRotate.GetValue();
    s.scale = ManipulatorScale.GetValue();
    s.link = ManipulatorLink.GetValue();
    s.selectionMode = SelectionMode.GetValue();
    s.filterHelperSector = FilterHelperSector.GetValue();
    s.showHelperName = ShowHelperName.GetValue();
    s.helpersInSelection = HelpersInSelection.GetValue();
    s.showAutogridPlane = ShowAutogridPlane.GetValue();
    s.maxDistanceToShowTag = MaxDistanceToShowTag.GetValue();
    s.showTagDetail = ShowTagDetail.GetValue();
    s.alphaDistanceTag = AlphaDistanceTag.GetValue();
    return s;
}

void SetHelpersInSelection(int value) {
    HelpersInSelection.SetValue(value);
}
void SetShowAutogridPlane(int value) {
    ShowAutogridPlane.SetValue(value);
}
int EditorMultiSelValue() {
    return g_multiSel;
}

SViewportLinkState& ViewportLinkState() {
    return g_link;
}
SViewportInput& ViewportInput() {
    return g_input;
}

bool ManipulatorTranslateOn() {
    return ManipulatorTranslate.GetValue() != 0;
}
bool ManipulatorRotateOn() {
    return ManipulatorRotate.GetValue() != 0;
}

CFont2D* GetEditorTagFont() {
    // The tag font is the debug style's glyphs under a style of its own, so
    // the tags' flag word and placement never touch the debug text. The
    // glyphs are taken again on every call: the debug style may have been
    // reloaded since.
    CFont2D* debug = GetDebugFontStyle();
    // Without glyphs there is nothing to wrap, so the debug style itself is returned. It may be
    // null, and callers must test for that.
    if (!debug || !debug->GetGlyphFont())
        return debug;
    if (!g_tagFont)
        g_tagFont = new CFont2D("EditorTags");
    // Wrapping is redone only when the debug style's glyph font is a different object from the one
    // already held.
    if (g_tagFont->GetGlyphFont() != debug->GetGlyphFont())
        g_tagFont->WrapFont(debug->GetGlyphFont());
    return g_tagFont;
}

V3D ToCameraSpace(const V3D& point) {
    V3D out = point;
    M4DTransformPoint(&out, point, GetViewMatrix());
    return out;
}

void GetCursorHudPos(float* x, float* y) {
    float cx = 0, cy = 0;
    if (!g_input.cursorItem || !g_input.cursorItem(&cx, &cy)) {
        *x = 320.0f;
        *y = 240.0f;
        return;
    }
    *x = CorrectX(cx);
    *y = cy;
}

// Writes x and y whether or not the point is inside, since tags that fail the test may still be
// drawn there.
bool ProjectToHudInFront(const V3D& point, float* x, float* y) {
    ScreenPoint screen;
    float inverseDepth = 0.0f;
    const bool inside = ProjectToScreen(point, &screen, &inverseDepth, false);
    *x = CorrectX(screen.x);
    *y = screen.y;
    return inside;
}

void ClearMultiSelection() {
    if (!CEditorHelperManager::HasInstance())
        return;
    // The members' flags and HelpersInSelection are reset together; clearing just one would leave
    // the settings claiming a group that has no members, or the reverse.
    FOR_EACH_EDITOR_HELPER(CEditorHelperManager::GetInstance()->All(), h) h->SetInMultipleSelection(false);
    HelpersInSelection.SetValue(0);
}

void ShowTemplateHelpers(const char* type, bool show) {
    if (!type || !CEditorHelperManager::HasInstance())
        return;
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    FOR_EACH_EDITOR_HELPER(manager->All(), h) {
        if (std::strcmp(h->GetHelperType(), type) != 0)
            continue;
        // A helper about to be hidden first gives up its group membership and highlight. When the
        // last member leaves, HelpersInSelection drops to 0, and a lost highlight passes to the
        // helpers in Selection().
        if (!show) {
            if (h->IsInMultipleSelection()) {
                h->SetInMultipleSelection(false);
                if (manager->NumHelpersSelected() == 0)
                    HelpersInSelection.SetValue(0);
            }
            if (h->IsHighlighted()) {
                h->SetHighlighted(false);
                FOR_EACH_EDITOR_HELPER(manager->Selection(), m) m->SetHighlighted(true);
            }
        }
        h->SetVisible(show);
    }
}

// Compares addresses only and never follows the stored pointers, because after a deletion they may
// point at freed helpers. A pointer survives only if a living helper has the same address.
void ForgetDeletedViewportHelpers() {
    if (!CEditorHelperManager::HasInstance()) {
        g_link.linkTarget = nullptr;
        g_link.lastSelectedHelper = nullptr;
        return;
    }
    bool target = false, last = false;
    FOR_EACH_EDITOR_HELPER(CEditorHelperManager::GetInstance()->All(), h) {
        target = target || h == g_link.linkTarget;
        last = last || h == g_link.lastSelectedHelper;
    }
    // The pending flag goes with the target, so no link is carried out towards a helper that is
    // gone.
    if (!target) {
        g_link.linkTarget = nullptr;
        g_link.linkPending = false;
    }
    if (!last)
        g_link.lastSelectedHelper = nullptr;
}

namespace {
// Tag colour with alpha a.
unsigned WithAlpha(int a, unsigned rgb) {
    // Alpha is masked to eight bits and put in the top byte: alpha 200 with 0xFFFFFF gives
    // 0xC8FFFFFF.
    return (unsigned(a & 0xFF) << 24) | (rgb & 0xFFFFFFu);
}

// ToCameraSpace(point).z without the other two rows, for the per-helper walk.
float CameraDepth(const M4D& view, const V3D& p) {
    // Points are multiplied as row vectors, so depth comes from elements 2, 6, 10 and 14 and w
    // from 3, 7, 11 and 15. When w is nearly zero the division is skipped and the untransformed z
    // is returned.
    const float* m = view.m;
    const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    if (std::fabs(w) < 0.00001f)
        return p.z;
    return (p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]) / w;
}

void PrintTag(CFont2D* font, float x, float y, int mode, const char* text) {
    // The text is passed as an argument to "%s", so a percent sign in a helper's name is printed
    // and not read as a format.
    if (font)
        font->Printf(x, y, mode, "%s", text);
}

// Step 6j: the host's requests that name a helper, its idle call, the count.
void HelperRequests(IEditorHost* host, CEditorHelperManager* manager, CEditorHelper* d) {
    EditorHostRequests& r = host->Requests();
    const char* name = d->GetName();
    // Each request is served once: the first helper with the right name clears the flag. If no
    // walked helper matches, the request stays set for the next frame. The buffer size bounds the
    // comparison.
    if (r.focusRequest && std::strncmp(r.focusName, name, sizeof(r.focusName)) == 0) {
        DebugPrintf("Editor: camera to %s\n", LogText(name).c_str());
        PlaceCameraAt(d);
        r.focusRequest = false;
    }
    if (r.confirmBRequest && std::strncmp(r.confirmBName, name, sizeof(r.confirmBName)) == 0) {
        r.confirmBRequest = false;
        // Takes the helper out of the group. If it was the active one, the last remaining member
        // becomes active and the host is told to show its properties; a result of -1 skips that.
        d->SetInMultipleSelection(false);
        if (manager->GetSelectedHelper() == d && manager->SelectLastOfMultipleSelection() != -1 &&
            manager->GetSelectedHelper())
            host->UpdateProperties(manager->GetSelectedHelper()->GetName());
    }
    if (r.confirmARequest && std::strncmp(r.confirmAName, name, sizeof(r.confirmAName)) == 0) {
        r.confirmARequest = false;
        // The helper selected so far joins the group before the new one becomes active. With A
        // selected and B requested, both end up as members and B is the active one.
        if (CEditorHelper* k = manager->GetSelectedHelper())
            k->SetInMultipleSelection(true);
        d->SetInMultipleSelection(true);
        manager->SetHelperSelected(d);
    }
    if (d->OnIdle.IsSet()) {
        d->OnIdle.PushObject(d);
        d->OnIdle.Call(false);
    }
    // Counting comes after the requests, so a change they made to this helper's membership is
    // already in this frame's total.
    if (d->IsInMultipleSelection())
        g_link.selectionCount += 1;
}
} // namespace

// Runs one frame of the view. Deletions, a pending link and the rectangle selection are settled
// first; then one walk over the visible helpers does picking, drawing, gizmos and host requests;
// last, the group is tidied and its size published. The walk needs the earlier steps done, as it
// uses the selection they leave.
void EditorViewportUpdate() {
    IEditorHost* host = GetEditorHost();
    if (!host || !CEditorHelperManager::HasInstance())
        return;
    // While the grass builder's window is open the whole update is skipped, so host requests stay
    // waiting and the selection isn't touched.
    if (HasGrassBuilder())
        if (IGrassBuilder* grass = GetGrassBuilder())
            if (grass->IsWindowOpen())
                return;
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    EditorHostRequests& requests = host->Requests();
    // Starts each frame at 0 and is set when the cursor is over a tag. The click on empty space at
    // the end relies on this reset.
    requests.cursorKind = 0;
    HighlightSelectedMapWarning();
    // Flagged helpers are deleted before any helper pointer is fetched for the frame. A changed
    // count shows that some went, and only then are the link pointers checked.
    const int before = manager->NumHelpers();
    manager->DeleteFlaggedHelpers();
    if (manager->NumHelpers() != before)
        ForgetDeletedViewportHelpers();
    EditorKeysToHost();

    SViewportSettings s = ViewportSettings();
    if (s.link && manager->GetSelectedHelper()) {
        CEditorHelper* selected = manager->GetSelectedHelper();
        // A click on a tag in one frame only records the target; OnLink runs here in the next,
        // with the selected helper and then the target. If that click also selected the target,
        // the two are the same and no link is made. The pending flag is dropped either way.
        if (g_link.linkPending && g_link.linkTarget && selected != g_link.linkTarget && selected->OnLink.IsSet()) {
            selected->OnLink.PushObject(selected);
            selected->OnLink.PushObject(g_link.linkTarget);
            selected->OnLink.Call(false);
        }
        g_link.linkPending = false;
        g_link.linkArmed = true;
    }

    // Runs before the settings are read again below, since both OnLink and this step may change
    // the variables.
    UpdateRectangleSelection();
    float cursorX = 0, cursorY = 0;
    GetCursorHudPos(&cursorX, &cursorY);
    // Without a camera the walk can't take place. Requests and idle calls then wait too, and the
    // counts keep their last values because they are zeroed only after this test.
    if (!g_input.hasCamera || !g_input.hasCamera())
        return;
    g_link.hoverCount = 0;
    g_link.selectionCount = 0;
    s = ViewportSettings();
    const int viewMode = EditorViewMode();
    const bool click1Released = g_input.released("Click1");
    const bool ctrl = Held("Ctrl");
    const bool shift = Held("Shift");
    CFont2D* font = GetEditorTagFont();
    SGizmoState& gizmo = GizmoState();
    // A one-line tag is one line high: tags whose line the cursor is not on
    // are not measured.
    float lineHeight = 0;
    // Measures a single letter to learn the height of a line. Without a font the height stays 0
    // and the cursor test below allows only its one unit of slack.
    if (font) {
        float size[2] = {0, 0};
        font->printFlags = 4;
        font->PrintfBox(nullptr, size, 320, 240, "%s", "W");
        lineHeight = size[1];
    }

    const M4D& view = GetViewMatrix();
    FOR_EACH_EDITOR_HELPER(manager->Visible(), d) {
        const V3D pos(d->Pos()[0], d->Pos()[1], d->Pos()[2]);
        const float depth = CameraDepth(view, pos);
        const float limit = s.maxDistanceToShowTag;
        const bool highlighted = d->IsHighlighted();
        // A non-zero view mode ignores distance. Otherwise a tag must be nearer than the limit,
        // except that a highlighted one also shows beyond it: with a limit of 4000 and a depth of
        // 5000, only a highlighted helper is visible.
        bool visible = (viewMode != 0 && d->bVisible) || (depth < limit && d->bVisible) || (depth > limit && highlighted);
        int alpha = 255;
        int textMode = 11;
        if (font)
            font->effectBits = 0x20000;
        if (s.alphaDistanceTag) {
            // Kept in float until bounded: a helper far beyond the limit is no int.
            const float faded = limit != 0.0f ? 255.0f - depth / limit * 255.0f : 255.0f;
            // Written as a negated comparison so that a NaN also gives 0. At depth 1000 with a
            // limit of 4000, faded is 191.25 and alpha 191, which is under 200 and so clears the
            // effect bits. A negative depth would exceed 255 and is capped.
            alpha = !(faded > 0.0f) ? 0 : faded > 255.0f ? 255 : int(faded);
            textMode = 27;
            if (alpha < 200 && font)
                font->effectBits = 0;
        }
        if (depth > 400000.0f && highlighted && gizmo.moved) {
            // A drag ran away beyond the far plane: the selection goes back to where it began.
            const V3D back = gizmo.dragStart - pos;
            FOR_EACH_EDITOR_HELPER(manager->Selection(), m) {
                const float by[3] = {back.x, back.y, back.z};
                // The others move by the same offset, which keeps the group's shape. This helper
                // is left out because it is put on the exact start position below; moving it here
                // too would be wasted.
                if (m != d)
                    m->MovePos(by);
            }
            const float start[3] = {gizmo.dragStart.x, gizmo.dragStart.y, gizmo.dragStart.z};
            std::memcpy(d->Shared().position, start, sizeof(start));
            gizmo.lastPlaneHit = V3D();
            gizmo.dragStart = V3D();
            // The drag state is wiped along with the positions, so the gizmo doesn't carry on from
            // the runaway hit points.
            gizmo.moved = false;
            gizmo.ClearHitsAndDrags();
            visible = true;
        }
        // A helper outside any sector, or in one that isn't visible, is dropped. This comes after
        // the distance test, so it hides highlighted helpers as well.
        if (visible && s.filterHelperSector) {
            const int sector = GetSectorAt(pos);
            if (sector < 0 || !IsSectorVisible(sector))
                visible = false;
        }
        if (visible) {
            float fx = 0, fy = 0;
            const bool projected = ProjectToHudInFront(pos, &fx, &fy);
            const int x = int(fx), y = int(fy);
            // Only from detail level 3 on does a failed projection suppress a tag, and even then a
            // highlighted helper keeps its tag.
            const bool inFront = projected || s.showTagDetail < 3 || highlighted;
            if (font)
                font->printFlags = 4;
            unsigned colour = WithAlpha(alpha, 0xFFFFFF);
            bool hoveredPickable = false;
            bool snapped = false;
            // A cheap test before the costly one. With a line height of 12, the cursor must be
            // within 7 units of the tag's y. Names with a line break are taller than one line, so
            // they go straight to IsTagHitAt.
            const bool onLine = std::fabs(cursorY - fy) < lineHeight * 0.5f + 1.0f || std::strchr(d->GetName(), '\n');
            if (onLine && d->IsTagHitAt(fx, fy, cursorX, cursorY)) {
                requests.cursorKind = 2;
                g_link.hoverCount += 1;
                // Only the first tag hit in walk order reacts, so one click on overlapping tags
                // can't select several helpers.
                if (g_link.hoverCount == 1) {
                    CEditorHelper* k = manager->GetSelectedHelper();
                    if (s.link && k && k->OnIsLinkable.IsSet()) {
                        k->OnIsLinkable.PushObject(k);
                        k->OnIsLinkable.PushObject(d);
                        if (k->OnIsLinkable.Call(false) == 0)
                            requests.cursorKind = 0;
                    }
                    // Just records the target. The callback waits for the next frame, when the
                    // link step at the top picks it up.
                    if (click1Released && g_link.linkArmed) {
                        g_link.linkTarget = d;
                        g_link.linkPending = true;
                    }
                    const bool selectFree = s.select && !gizmo.moved;
                    // In mode 1 only the select tool picks; in the others any transform tool does
                    // too. The select tool itself doesn't pick while the gizmo has moved, so
                    // ending a drag over a tag isn't taken as a selection by it.
                    const bool mayPick = s.selectionMode == 1 ? selectFree
                                                              : selectFree || s.translate || s.rotate || s.scale;
                    // Shift-click with the translate tool moves the selected helper onto the
                    // clicked one. The snapped flag then keeps the same click from also changing
                    // the selection.
                    if (s.translate && k && k != d && s.helpersInSelection == 1 && click1Released && shift) {
                        std::memcpy(k->Shared().position, d->Pos(), 3 * sizeof(float));
                        snapped = true;
                    }
                    if (!snapped && mayPick) {
                        requests.cursorKind = 2;
                        colour = 0xFFFF0000u;
                        hoveredPickable = true;
                        bool plain = true;
                        const bool multi = manager->NumHelpersSelected() > 0;
                        // The first Ctrl-click forms the group: the helper selected so far and the
                        // clicked one both join, and the clicked one becomes active.
                        if (k && k != d && !multi) {
                            if (click1Released && ctrl) {
                                k->SetInMultipleSelection(true);
                                d->SetInMultipleSelection(true);
                                k->selectionToggle = true;
                                d->selectionToggle = true;
                                manager->SetHelperSelected(d);
                                HelpersInSelection.SetValue(1);
                                // The snapshot is patched along with the variable, because the
                                // drawing code below still reads s in this frame.
                                s.helpersInSelection = 1;
                                plain = false;
                            }
                        } else if (k && multi && click1Released && ctrl) {
                            plain = false;
                            if (d->IsInMultipleSelection()) {
                                d->SetInMultipleSelection(false);
                                d->selectionToggle = false;
                                // If the active helper leaves the group, each helper in
                                // Selection() is made active in turn, so the last one visited
                                // keeps the role.
                                if (k == d)
                                    FOR_EACH_EDITOR_HELPER(manager->Selection(), m) manager->SetHelperSelected(m);
                            } else {
                                d->SetInMultipleSelection(true);
                                d->selectionToggle = true;
                                manager->SetHelperSelected(d);
                            }
                        }
                        if (plain && click1Released && (s.select || s.rotate || s.translate || s.scale || s.link)) {
                            // A plain click on a member keeps the group and only changes which
                            // helper is active; a plain click on an outsider dissolves the group
                            // first.
                            if (!d->IsInMultipleSelection()) {
                                ClearMultiSelection();
                                s.helpersInSelection = 0;
                            }
                            if (manager->GetSelectedHelper() != d) {
                                host->ClearProperties();
                                manager->SetHelperSelected(d);
                            }
                        }
                    }
                }
            }
            (void)snapped;
            // Read again because the click above may have changed the selection; the value taken
            // at the top of the loop can be out of date by now.
            const bool isHighlighted = d->IsHighlighted();
            const bool member = d->IsInMultipleSelection();
            if (isHighlighted)
                colour = 0xFFFFFF00u;
            // Later colours win: white, then red for a pickable tag under the cursor, yellow for a
            // highlighted one, and for group members cyan if active, else blue. Only white and the
            // member colours carry the faded alpha.
            if (member)
                colour = WithAlpha(alpha, manager->GetSelectedHelper() == d ? 0x00FFFF : 0x0000FF);
            if (font)
                font->colour = colour;
            const bool activeMember = member && s.helpersInSelection;
            const bool showName = !activeMember && s.showHelperName;
            if (s.showTagDetail >= 2 || (s.showTagDetail == 1 && (isHighlighted || hoveredPickable))) {
                if (inFront) {
                    int drawn = 0;
                    if (d->OnDrawHelper.IsSet()) {
                        d->OnDrawHelper.PushObject(d);
                        d->OnDrawHelper.PushInt(isHighlighted ? 1 : 0);
                        d->OnDrawHelper.PushFloat(depth);
                        drawn = d->OnDrawHelper.Call(false);
                    }
                    // A non-zero result from OnDrawHelper means the name isn't printed over what
                    // the script drew. With no callback set, drawn stays 0 and the name appears.
                    if (drawn == 0 && showName)
                        PrintTag(font, float(x), float(y), textMode, d->GetName());
                }
            } else if (inFront && showName) {
                // At detail level 0, and at 1 for the rest, this branch draws the tags. A
                // highlighted or hovered helper gets two lines, its name 5 units above the point
                // and its type 5 below.
                if (isHighlighted || hoveredPickable) {
                    PrintTag(font, float(x), float(y - 5), textMode, d->GetName());
                    PrintTag(font, float(x), float(y + 5), textMode, d->GetHelperType());
                } else {
                    PrintTag(font, float(x), float(y), textMode, d->GetName());
                }
            }
            // Group members were left out of showName above, so their names are printed here and
            // not twice. The group gizmo is updated only for a highlighted member.
            if (activeMember) {
                if (s.showHelperName)
                    PrintTag(font, float(x), float(y), textMode, d->GetName());
                if (isHighlighted)
                    UpdateGroupGizmo(d);
            }
            if (isHighlighted) {
                // The look-at key is used up by the first highlighted helper, so the camera isn't
                // moved again by the next one.
                if (requests.lookAtKey) {
                    PlaceCameraAt(d);
                    requests.lookAtKey = false;
                }
                g_link.lastSelectedHelper = d;
                if (AnyTool(s)) {
                    UpdateTransformGizmo(d);
                    // The autogrid plane belongs to translating, so it is turned off whenever
                    // another tool is the one in use.
                    if (s.translate != 1)
                        ShowAutogridPlane.SetValue(0);
                } else {
                    ShowAutogridPlane.SetValue(0);
                }
            }
        }
        // Stands outside the visibility block, so helpers hidden by distance or sector still get
        // their idle call, answer requests and are counted.
        HelperRequests(host, manager, d);
    }

    CEditorHelper* selected = manager->GetSelectedHelper();
    // Keeps the active helper inside the group: if one other helper is a member and the selected
    // one isn't, it joins and the count goes from 1 to 2.
    if (g_link.selectionCount >= 1 && selected && !selected->IsInMultipleSelection()) {
        selected->SetInMultipleSelection(true);
        g_link.selectionCount += 1;
    }
    // A group of one is no group, so the flag of a lone selected member is removed. The count
    // published below is still 1 in that frame.
    if (g_link.selectionCount == 1 && selected)
        selected->SetInMultipleSelection(false);
    EditorMultiSel.SetValue(g_link.selectionCount);
    // The plain int is written directly as well, because EditorMultiSelValue reads it and not the
    // variable.
    g_multiSel = g_link.selectionCount;

    // Pressing the button over nothing dissolves the group, while picking acts on release. Holding
    // Ctrl prevents this, so a miss while adding members doesn't lose the group.
    if (ManipulatorSelect.GetValue() == 1 && !ctrl && g_input.pressed("Click1") && requests.cursorKind == 0)
        ClearMultiSelection();
}
