// The aim display "Aim": reticle, scope, Dree's visor, hints and the symbols
// that point to dead squad members.
#include "hud/minigames/SquadDisplays.h"

#include "AI/Generic/AreaManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionFP.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/CameraState.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Language/Language.h"
#include "Global/Math/Matrix.h"
#include "Net/NetStatus.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WalkCharHudQueries.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/minigames/SquadDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Draws the aim display for the viewed player: hint text, then one of visor, scope or reticle,
// then markers for dead squad members. TargetColourTest runs before the drawing because it sets
// the reticle colour and the life fraction that the later steps read. This flag is lowered by
// Render and raised again by Visor, and its fall triggers one last VisorTargetRefresh that removes
// the highlights. The sprite sheets are shared between draws, so each user resets a sheet and sets
// pivot and colour before drawing with it.
bool g_squadVisorActive = false;

namespace {

constexpr float kPi = 3.14159265f;
const char* const kMembers[] = {"Tavish", "Dree", "Quorvin", "Ulvey", "Tessok", "Elbrin"};
// Runs parallel to kMembers: entry i is the symbol frame of member i, so both arrays must change
// together.
const int kMemberFrames[] = {28, 22, 6, 14, 42, 10};

// The caller owns the sprite; the destructor deletes all five made here.
CSprite2D* Sheet(const std::string& file, int mode, uint32_t flags) {
    auto* s = new CSprite2D(file.c_str(), nullptr, mode, flags);
    s->pivotX = s->pivotY = 0;
    s->scaleX = s->scaleY = 1;
    return s;
}

// NaN and values too large for an int give 0, since converting them is undefined. Fractions are
// cut toward zero: -3.7 gives -3.
int Trunc(float v) {
    return v == v && std::fabs(v) < 2147483520.0f ? int(v) : 0;
}

// A walking character by name with its life, or none.
cWalkCharEntity* Walker(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name) : nullptr;
    // The type hash is what makes the static cast valid; an entity of another type under this name
    // counts as absent.
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(e) : nullptr;
}

// The camera of the view: pitch and field of view (radians); false without one.
bool ViewCamera(int view, V3D* angles, float* fov) {
    cWorld* world = GetWorld();
    const char* name = world ? world->GetCameraName(view) : nullptr;
    cEntity* e = world && name && *name ? world->FindEntity(name) : nullptr;
    // On every false return the two outputs are left untouched, so callers must test the result
    // before using them.
    if (!e || !e->IsTypeHash(EntityType::Cam))
        return false;
    CModelCamera* camera = static_cast<cCamControl*>(e)->GetCamera();
    if (!camera)
        return false;
    *angles = camera->angles;
    *fov = camera->fov;
    return true;
}

// Pivot and colour are not restored here, so each caller sets them itself.
void Reset(CSprite2D* s) {
    s->scaleX = s->scaleY = 1;
    s->unitSize = 0;
    s->angle = 0;
    s->leftU = s->topV = 0;
    s->rightU = s->bottomV = 1;
}

} // namespace

cAimScorer::cAimScorer() {
    const SquadDisplayVars& v = GetSquadDisplayVars();
    reticleColour = PackSquadColour(v.AimNormalColor);
    aim = Sheet(v.AimSpritePath, 3, 0x10060);
    scope = Sheet(v.WeaponSniperPath, 3, 0x10020);
    visor = Sheet(v.WeaponDreeBg, 3, 0x10020);
    meter = Sheet(v.WeaponDreeMeter, 3, 0x10030);
    icons = Sheet(v.WeaponDreeIcons, 3, 0x10060);
    font = GetFontByName("MessageLittle");
}

cAimScorer::~cAimScorer() {
    delete aim;
    delete scope;
    delete visor;
    delete meter;
    delete icons;
    target.Reset();
    for (EntityRef& r : visorTargets)
        r.Reset();
}

int cAimScorer::SetProperty(const char* name, bool set, const char** text, double* number, int* value) {
    return cScorerItem::SetProperty(name, set, text, number, value);
}

void cAimScorer::Render(int view) {
    // Cleared before the player test, so last frame's hint disappears unless Hint writes it again,
    // also when there is no player.
    SetNetStatusText("");
    cWalkCharEntity* player = SquadViewPlayer(view, true);
    if (!player)
        return;
    SquadDisplayVars& v = GetSquadDisplayVars();
    cScorer* l = GetScorerLayer(layer);
    const float now = l ? l->time : 0;
    Hint(player);
    TargetColourTest(player);
    // Limited to one run per AimTimeToTestTeamOrders of layer time, and made from player 0
    // whatever view is being drawn.
    if (now >= nextTraceTime) {
        nextTraceTime = now + v.AimTimeToTestTeamOrders;
        cWorld* world = GetWorld();
        cEntity* first = world ? world->GetPlayer(0) : nullptr;
        cAreaManager* manager = world ? world->GetAreaManager() : nullptr;
        if (manager && first && first->IsTypeHash(EntityType::WalkChar)) {
            auto* p0 = static_cast<cWalkCharEntity*>(first);
            V3D from, out;
            p0->GetAimPoint(&from);
            manager->ComputeOrderPoint(from, p0->GetViewAng(), &out);
        }
    }
    // The old state is needed after the drawing to notice the frame in which the visor went off.
    const bool visorBefore = g_squadVisorActive;
    g_squadVisorActive = false;
    cWeaponCtrl* weapons = player->GetWeaponCtrl();
    const bool zoomed = weapons && weapons->IsZoomed();
    // Tested before the plain zoom, so a zoomed Dree gets the visor and not the scope picture.
    if (!std::strcmp(player->GetName(), "Dree") && (zoomed || v.DreeVisorAllways)) {
        Visor(player, view);
    } else if (zoomed) {
        target.Reset();
        Reset(scope);
        scope->unitSize = 1;
        scope->scaleX = 860;
        scope->scaleY = 480;
        scope->pivotX = scope->pivotY = 0.5f;
        scope->colour = 0xFFFFFFFFu;
        SquadBlit(scope, "scope", 0, 320, 240);
    } else {
        Reticle(player, view);
    }
    // With the flag now false this pass switches the highlights off and leaves the target list
    // empty. It runs once, on the frame of the change.
    if (visorBefore && !g_squadVisorActive)
        VisorTargetRefresh();
    for (int i = 0; i < 6; ++i)
        DeadMember(kMembers[i], kMemberFrames[i]);
}

// Only the first matching hint is shown, in the order climb, use, melee, cure, and none while a
// button is down.
void cAimScorer::Hint(cWalkCharEntity* player) {
    if (WalkCharAnyButtonDown(player->GetControl()))
        return;
    SquadDisplayVars& v = GetSquadDisplayVars();
    cScorer* l = GetScorerLayer(layer);
    const float step = l ? l->step : 0;
    char key[128] = "";
    cEntity* usable = WalkCharUsableInFront(player);
    if (WalkCharClimbTest(player)) {
        std::snprintf(key, sizeof key, "Trigg_Climb");
    } else if (usable) {
        bool refused = false;
        // A usable entity keeps this branch even when no key comes of it, so the melee and cure
        // hints below stay hidden.
        if (!SquadUseKey(player, usable, key, int(sizeof key), &refused))
            key[0] = 0;
    } else if (v.MeleeCounterHint >= 0 && player->GetWeaponCtrl() &&
               player->GetWeaponCtrl()->CheckMeleeTarget(false, false)) {
        // The counter is a budget of display time: it shrinks only in frames that show the hint.
        // Starting at 5 with a step of 0.1, the hint lasts about 50 frames, then the test above
        // fails.
        v.MeleeCounterHint -= step;
        std::snprintf(key, sizeof key, "Trigg_Melee");
    } else if (v.CureTutorial == 1) {
        cWalkCharEntity* tessok = Walker("Tessok");
        // A dead Tessok gets a hint of its own, ahead of the others and without using up the cure
        // counter.
        if (tessok && tessok->GetLife() <= 0) {
            std::snprintf(key, sizeof key, "Hint_Tessok_Dead");
        } else if (v.CureCounterHint >= 0) {
            for (const char* name : {"Dree", "Ulvey", "Elbrin", "Quorvin"}) {
                cWalkCharEntity* w = Walker(name);
                if (w && w->GetLife() <= 0) {
                    v.CureCounterHint -= step;
                    std::snprintf(key, sizeof key, "Hint_Cure_Team_Member");
                    // Stopping at the first dead member takes the step off the counter once per
                    // frame, however many are dead.
                    break;
                }
            }
        }
    }
    const char* text = key[0] ? GetLanguageText(key, true) : nullptr;
    if (text)
        SetNetStatusText(text);
}

void cAimScorer::TargetColourTest(cWalkCharEntity* player) {
    SquadDisplayVars& v = GetSquadDisplayVars();
    cScorer* l = GetScorerLayer(layer);
    const float now = l ? l->time : 0;
    // Between two tests the reticle colour, the target reference and the life fraction keep their
    // last values.
    if (now < nextTargetTest)
        return;
    nextTargetTest = now + v.AimTimeToTestTeamOrders;
    reticleColour = PackSquadColour(v.AimNormalColor);
    cEntity* aimed = SquadAimedEntity(player, layer);
    // Dropped before each test, so the reference is held only while the latest test found a
    // hittable friendly target.
    target.Reset();
    if (SquadIsEnemyTarget(player, aimed)) {
        reticleColour = PackSquadColour(v.AimEnemyColor);
    } else if (cEntity* friendly = WalkCharFriendlyAimTarget(player)) {
        if (friendly->IsHittable()) {
            friendly->AttachRef(&target);
            // A hittable target of another team is still referenced, but the reticle keeps the
            // normal colour.
            if (friendly->GetTeam() == 1 || friendly->GetTeam() == 2)
                reticleColour = PackSquadColour(v.AimFriendColor);
        }
    }
    targetLife = 0;
    if (aimed && aimed->IsTypeHash(EntityType::WalkChar)) {
        auto* w = static_cast<cWalkCharEntity*>(aimed);
        const cActClass* c = w->GetActClass();
        // A maximum of zero would divide by zero, so the fraction then stays 0. With 45 of 60 life
        // left it is 0.75.
        if (c && c->Life > 0)
            targetLife = float(w->GetLife()) / float(c->Life);
    }
}

void cAimScorer::Reticle(cWalkCharEntity* player, int view) {
    const SquadDisplayVars& v = GetSquadDisplayVars();
    float x = v.AimScorerPos[0], y = v.AimScorerPos[1];
    cActionMove* action = WalkCharCurrentAction(player);
    cActionFP* fp = action ? action->GetActFP() : nullptr;
    bool shown = false;
    // The reticle sits at its fixed place when there is no first-person action, or when the action
    // allows shots and does not set bAnmCamAng.
    if (!fp || (fp->bCanShot && !fp->bAnmCamAng)) {
        shown = true;
    } else if (fp->bAlwaysShowAim) {
        V3D cam;
        float f = 0;
        CModeloHandle* model = player->GetModelHandle();
        if (model && ViewCamera(view, &cam, &f) && f > 0) {
            const V3D r = model->GetRotation();
            // Moves the reticle to where the model points instead of the camera. The angle between
            // them, as a share of the field of view, is spread over 640 units: 0.15 radians at a
            // field of 1.2 gives 80. The yaws differ by half a turn and the pitches by sign.
            // Without a camera or a positive field the fixed place is used.
            x += 640 * WrapAngle(r.y - cam.y - kPi) / f;
            y += 640 * WrapAngle(-r.x - cam.x) / f;
        }
        shown = true;
    }
    if (!shown || WalkCharAnyButtonDown(player->GetControl()))
        return;
    Reset(aim);
    aim->pivotX = aim->pivotY = 0.5f;
    aim->colour = reticleColour;
    SquadBlit(aim, "reticle", 48, x, y);
}

// Serves both directions: with the flag up it highlights team 0 characters and collects their body
// parts, with the flag down it only undoes the highlight.
void cAimScorer::VisorTargetRefresh() {
    for (EntityRef& r : visorTargets)
        r.Reset();
    visorTargetCount = 0;
    cWorld* world = GetWorld();
    for (cEntity* e = world ? world->GetFirstWalkCharEntity() : nullptr; e;
         e = static_cast<cWalkCharEntity*>(e)->GetNextWalkCharEntity()) {
        auto* w = static_cast<cWalkCharEntity*>(e);
        // Dead characters are skipped only while the visor is on. When it goes off they must be
        // visited too, or one that died while highlighted would stay so.
        if ((g_squadVisorActive && w->GetLife() <= 0) || !w->GetActClass() || w->GetTeam() != 0)
            continue;
        if (CModeloHandle* model = w->GetModelHandle()) {
            const float params[4] = {1.0f, 8.0f, 2.0f, 2.5f};
            model->SetSelected(g_squadVisorActive, 0xFF79825Fu, 0, nullptr, params);
        }
        cActCtrl* ctrl = w->GetActCtrl();
        // Null while the visor is off, which ends the loop below at once and leaves the count at
        // 0.
        cRagdollContainer* ragdoll = g_squadVisorActive && ctrl ? ctrl->GetRagdoll() : nullptr;
        // The limit of 32 counts parts over all characters together, so those late in the list may
        // get no markers.
        for (int i = 0; ragdoll && i < ragdoll->GetCount() && visorTargetCount < 32; ++i) {
            cEntity* body = ragdoll->GetPart(i);
            // a body's target flag: it takes hits
            if (body && body->IsHittable())
                body->AttachRef(&visorTargets[visorTargetCount++]);
        }
    }
}

void cAimScorer::Visor(cWalkCharEntity* player, int view) {
    (void)player;
    const SquadDisplayVars& v = GetSquadDisplayVars();
    // Must be raised before the refresh below, which reads it to choose between highlighting and
    // clearing.
    g_squadVisorActive = true;
    cWorld* world = GetWorld();
    const float worldTime = world ? world->GetTimer().GetTime() : 0;
    // Rebuilds the list about ten times per second of world time; the frames between reuse the
    // references.
    if (worldTime >= nextVisorRefresh) {
        VisorTargetRefresh();
        nextVisorRefresh = worldTime + 0.1f;
    }
    V3D cam;
    float f = 0;
    if (!ViewCamera(view, &cam, &f))
        return;
    const float p = cam.x;
    Reset(visor);
    visor->unitSize = 1;
    visor->scaleX = 430;
    visor->scaleY = 240;
    visor->colour = 0xFFFFFFFFu;
    // Each pivot puts one corner of a 430 by 240 quarter on the screen centre, so the four
    // together span 860 by 480, the size of the scope.
    const float pivots[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        visor->pivotX = pivots[i][0];
        visor->pivotY = pivots[i][1];
        SquadBlit(visor, "visor", 0, 320, 240, 0, i);
    }
    Reset(meter);
    // Slides the texture window with the pitch while its height stays 1: a pitch of 0.2 gives -0.3
    // to 0.7.
    meter->topV = -1.5f * p;
    meter->bottomV = 1 - 1.5f * p;
    meter->pivotX = meter->pivotY = 0.5f;
    meter->colour = 0xFFFFFFFFu;
    SquadBlit(meter, "meter", 0, 30, 240);
    const uint32_t green = 0x00798261u;
    char text[64];
    std::snprintf(text, sizeof text, "%d\xBA", Trunc(p * -180 / kPi));
    SquadPrint(font, "MessageLittle", "pitch", 80, 235, 19, text, 0xC0000000u | green, 1);
    SquadBlit(meter, "meter", 0, 610, 240, 0, 1);
    const float degrees = f * 180 / kPi;
    // A field of 75 degrees counts as x1, so 30 degrees gives 2.5. The label cuts that to x2,
    // while the marker size below uses the full value.
    const float zoom = degrees != 0 ? 75 / degrees : 0;
    std::snprintf(text, sizeof text, "x%d", Trunc(zoom));
    SquadPrint(font, "MessageLittle", "zoom", 535, 235, 19, text, 0xFF000000u | green, 1);
    SquadPrint(font, "MessageLittle", "zoomLabel", 545, 235, 19, "Zoom", 0xC0000000u | green, 0);
    const float lx = v.AimDreeLifeBarPos[0], ly = v.AimDreeLifeBarPos[1];
    const int fill = Trunc(v.AimDreeLifeBarPos[2]), back = Trunc(v.AimDreeLifeBarPos[3]);
    Reset(icons);
    icons->pivotX = icons->pivotY = 0;
    icons->colour = 0xFFFFFFFFu;
    SquadBlit(icons, "lifeBack", back, lx, ly);
    float uv0[2] = {0, 0}, uv1[2] = {1, 1};
    icons->GetFrameUV(fill, uv0, uv1);
    icons->leftU = uv0[0];
    icons->topV = uv0[1];
    // Fills the bar by moving the frame's right texture edge: a frame from 0.25 to 0.5 at life
    // 0.75 ends at 0.4375. The clamp keeps life above the maximum from reaching into the
    // neighbouring frame.
    icons->rightU = uv0[0] + (uv1[0] - uv0[0]) * std::min(std::max(targetLife, 0.0f), 1.0f);
    icons->bottomV = uv1[1];
    SquadBlit(icons, "lifeFill", 0, lx, ly);
    Reset(icons);
    icons->pivotX = icons->pivotY = 0.5f;
    cScorer* l = GetScorerLayer(layer);
    const float t = l ? l->time : 0;
    for (int i = 0; i < visorTargetCount; ++i) {
        cEntity* body = visorTargets[i].Get();
        // A body can vanish or go inactive after the list was built, so each reference is checked
        // again in every frame.
        if (!body || !body->IsActive())
            continue;
        V3D at;
        body->GetPosition(&at);
        ScreenPoint sp;
        float depth = 0;
        if (!ProjectToScreen(at, &sp, &depth, true))
            continue;
        // The marker grows with depth times zoom and stops at full size: depth 0.0002 at zoom 3
        // gives 0.6.
        const float s = std::min(1.0f, depth * zoom * 1000);
        icons->scaleX = icons->scaleY = s;
        icons->angle = 0;
        SquadBlit(icons, "visorTarget", 1, sp.x, sp.y);
        // Swings between 0.5 and 0 once per second of layer time: 2.0 gives 0.5, 2.5 gives 0, 2.75
        // gives 0.25.
        icons->angle = std::fabs(t - std::floor(t) - 0.5f);
        SquadBlit(icons, "visorTargetTurn", 2, sp.x, sp.y);
    }
    Reset(icons);
}

void cAimScorer::DeadMember(const char* name, int frame) {
    const SquadDisplayVars& v = GetSquadDisplayVars();
    cWalkCharEntity* w = Walker(name);
    if (!w || w->GetLife() > 0)
        return;
    // A setting of 2 replaces the member's own symbol with one common frame; 0 leaves only the
    // edge arrow, as the return further down shows.
    if (v.AimDeathGuyShowName == 2)
        frame = 7;
    V3D at;
    w->GetPosition(&at);
    ScreenPoint sp;
    // Behind the camera there is no screen point to place a symbol from.
    if (!ProjectToScreen(at, &sp, nullptr, true) && !IsInFrontOfCamera(at))
        return;
    // Only the horizontal borders depend on the screen's aspect; the vertical ones are used as
    // they are.
    const float L = ScaleScreenXForAspect(v.AimDeathGuyBorder[0]), R = ScaleScreenXForAspect(v.AimDeathGuyBorder[1]);
    const float T = v.AimDeathGuyBorder[2], B = v.AimDeathGuyBorder[3];
    // Clamping hands back the border value itself, so the exact comparisons below hold whenever
    // the point lies on or beyond a border. In a corner the left or right arrow wins.
    const float x = std::min(std::max(sp.x, L), R), y = std::min(std::max(sp.y, T), B);
    const float d = v.AimDeathGuyArrowDisp;
    Reset(aim);
    aim->pivotX = aim->pivotY = 0.5f;
    aim->colour = 0xFFFFFFFFu;
    if (x == L)
        SquadBlit(aim, "arrow", 5, x - d, y, 3);
    else if (x == R)
        SquadBlit(aim, "arrow", 5, x + d, y, 1);
    else if (y == B)
        SquadBlit(aim, "arrow", 5, x, y + d, 2);
    else if (y == T)
        SquadBlit(aim, "arrow", 5, x, y - d, 0);
    if (!v.AimDeathGuyShowName)
        return;
    int fw = 0, fh = 0;
    aim->GetFrameRect(frame, &fw, &fh);
    const float w2 = float(fw) / 2, h2 = float(fh) / 2;
    aim->pivotX = aim->pivotY = 0;
    // The offset grows with the position, which keeps the symbol inside the border. With a frame
    // 64 wide and R at 640 it is 0 at x 0, 16 at x 320 and 32 at x 640.
    const float sx = x - 0.5f * w2 * (1 + (x - R / 2) / (R / 2));
    const float sy = y - 0.5f * h2 * (1 + (y - B / 2) / (B / 2));
    SquadBlit(aim, "symbol", frame, sx, sy);
}
