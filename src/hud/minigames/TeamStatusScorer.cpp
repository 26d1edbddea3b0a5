// The team status "TeamStatus": whether each squad half can take orders and
// whether it follows the player or holds a place; fades out while both follow.
#include "hud/minigames/SquadDisplays.h"

#include "AI/Generic/AreaManager.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "World/World.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/minigames/SquadDraw.h"

#include <cmath>

// Draws an icon for each squad half and, for a half that can take orders, a second mark for
// following or holding. SquadHalfFollows translates the area manager's main and second halves into
// alpha and omega, because either one may be the main half. All draws share one sheet, so the
// pivot is set again before each kind of draw. visibleTime runs down every frame and sets the
// opacity; a half that takes orders but holds refills it after the opacity is computed, so the
// refill shows from the next frame.
void SquadHalfFollows(bool mainAlpha, bool mainFollows, bool secondFollows, bool* alpha, bool* omega) {
    *alpha = mainAlpha ? mainFollows : secondFollows;
    *omega = mainAlpha ? secondFollows : mainFollows;
}

cTeamStatusScorer::cTeamStatusScorer() {
    const SquadDisplayVars& v = GetSquadDisplayVars();
    visibleTime = v.ScorerTeamInactivityTime;
    sheet = new CSprite2D(v.TeamStatusSpritePath.c_str(), nullptr, 3, 0x10060);
}

cTeamStatusScorer::~cTeamStatusScorer() {
    delete sheet;
}

int cTeamStatusScorer::SetProperty(const char* name, bool set, const char** text, double* number, int* value) {
    return cScorerItem::SetProperty(name, set, text, number, value);
}

void cTeamStatusScorer::Render(int view) {
    if (!SquadViewPlayer(view, true))
        return;
    cWorld* world = GetWorld();
    cAreaManager* m = world ? world->GetAreaManager() : nullptr;
    if (!m)
        return;
    const SquadDisplayVars& v = GetSquadDisplayVars();
    const bool a = m->AlphaCanOrders(), b = m->OmegaCanOrders();
    bool switchSecond = false, switchActual = false;
    m->AccessBool("bCallonSwitchSecond", &switchSecond, false);
    m->AccessBool("bCallonSwitchActual", &switchActual, false);
    // A half follows only while its call-on switch is on and it has no target; a target counts as
    // holding even with the switch on.
    const bool secondFollows = switchSecond && !m->GetSecondTarget();
    const bool mainFollows = switchActual && !m->GetMainTarget();
    bool alphaFollows = false, omegaFollows = false;
    SquadHalfFollows(m->IsMainAlpha(), mainFollows, secondFollows, &alphaFollows, &omegaFollows);
    cScorer* l = GetScorerLayer(layer);
    visibleTime -= l ? l->step : 0;
    // The last unit of visibleTime is the fade: 3 gives 255, 0.5 gives int(127.5) = 127, and
    // anything below 0 gives 0. Without a layer nothing is subtracted and the fade stands still.
    alpha = visibleTime < 0 ? 0 : visibleTime < 1 ? int(visibleTime * 255) : 255;
    sheet->scaleX = sheet->scaleY = 1;
    sheet->leftU = sheet->topV = 0;
    sheet->rightU = sheet->bottomV = 1;
    sheet->colour = uint32_t(alpha & 0xFF) << 24 | 0xFFFFFFu;
    const float ax = ScaleScreenXForAspect(localX) + v.TeamStatusScorerPos[0];
    const float ay = localY + v.TeamStatusScorerPos[1];
    sheet->pivotX = sheet->pivotY = 0;
    SquadBlit(sheet, "alpha", a ? 4 : 2, ax, ay);
    bool restart = false;
    if (a) {
        sheet->pivotX = sheet->pivotY = 0.5f;
        if (alphaFollows) {
            SquadBlit(sheet, "alphaOrder", 15, ax + v.TeamStatusFollowPos[0], ay + v.TeamStatusFollowPos[1]);
        } else {
            SquadBlit(sheet, "alphaOrder", m->TeamAbleToOrderWalking("Alpha") ? 44 : 19, ax + v.TeamStatusStopPos[0],
                      ay + v.TeamStatusStopPos[1]);
            // Only noted here, because omega must still be drawn; the refill happens in omega's
            // holding branch or at the end.
            restart = true;
        }
    }
    const float ox = ax + v.TeamStatusOmegaDistance, oy = ay;
    // Alpha's order mark may have left the pivot at the centre, and omega's icon is placed by its
    // corner.
    sheet->pivotX = sheet->pivotY = 0;
    SquadBlit(sheet, "omega", b ? 5 : 17, ox, oy);
    if (b) {
        sheet->pivotX = sheet->pivotY = 0.5f;
        if (!omegaFollows) {
            SquadBlit(sheet, "omegaOrder", m->TeamAbleToOrderWalking("Omega") ? 44 : 19, ox + v.TeamStatusStopPos[0],
                      oy + v.TeamStatusStopPos[1]);
            visibleTime = v.ScorerTeamInactivityTime;
            return;
        }
        SquadBlit(sheet, "omegaOrder", 15, ox + v.TeamStatusFollowPos[0], oy + v.TeamStatusFollowPos[1]);
    }
    if (restart)
        visibleTime = v.ScorerTeamInactivityTime;
}
