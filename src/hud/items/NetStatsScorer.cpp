// The network statistics item: per peer slot, bars of the last packet sizes
// and of the time between the last two receptions; the client's ping.
#include "hud/items/InfoScorers.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Net/Game/GameClient.h"
#include "Net/msgman.h"
#include "Net/transport.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"
#include "hud/settings/LoadingSettings.h"

namespace {

const int kSlots = 16;

// A missing layer gives a step of 0, so the bars stop shrinking but are still drawn.
float LayerStep(int index) {
    cScorer* l = GetScorerLayer(index);
    return l ? l->step : 0.0f;
}

// One sprite serves for all the bars, so each call sets everything that affects its placing. With
// a zero pivot x and y are the top left corner, and the scale carries the width and height.
void Bar(CSprite2D* white, float x, float y, float w, float h, uint32_t colour) {
    white->pivotX = white->pivotY = 0;
    white->unitSize = 1;
    white->angle = 0;
    white->scaleX = w;
    white->scaleY = h;
    white->colour = colour;
    white->DrawAt(x, y);
}

} // namespace

cNetStatsScorer::cNetStatsScorer() {
    white = new CSprite2D("2D/white.alpha.tga", nullptr, 3, 36);
}

cNetStatsScorer::~cNetStatsScorer() {
    delete white;
}

// A gap of 0.2 gives a height of 20 in dark red. A gap of 0.6 would give 60, so it is cut to 50
// and shown in bright red, marking that the true gap is longer than the bar.
float cNetStatsScorer::IntervalBar(float previous, float last, uint32_t* colour) {
    float f = (last - previous) * 100.0f;
    if (f > 50) {
        f = 50;
        *colour = 0xFFFF0000u;
    } else {
        *colour = 0xFF800000u;
    }
    return f;
}

// A length above 0 in the transport means "not yet seen". Setting it to 0 afterwards consumes the
// datagram, so one packet raises its bar once and then lets it shrink.
void cNetStatsScorer::TakeDatagrams(sNetTransport& t, float now) {
    // A datagram from a sender outside the peer table (slot -1) or beyond it
    // has no bar; its size is taken all the same so it is not seen again.
    if (t.lastReceiveLength > 0 && t.lastReceiveSlot >= 0 && t.lastReceiveSlot < kSlots) {
        const int i = t.lastReceiveSlot;
        lastReceivedSize[i] = t.lastReceiveLength;
        // Four bytes make one unit of height: a packet of 400 bytes starts a bar of 100, which
        // Render lowers by 5 per unit of step.
        receivedHeight[i] = float(t.lastReceiveLength) / 4.0f;
        // The old time must move over before it is overwritten, or IntervalBar would see a gap of
        // 0.
        previousReceive[i] = lastReceive[i];
        lastReceive[i] = now;
    }
    t.lastReceiveLength = 0;
    if (t.lastSendLength > 0 && t.lastSendSlot >= 0 && t.lastSendSlot < kSlots) {
        const int i = t.lastSendSlot;
        sentHeight[i] = float(t.lastSendLength) / 4.0f;
        lastSentSize[i] = t.lastSendLength;
    }
    t.lastSendLength = 0;
}

void cNetStatsScorer::Render(int layerIndex) {
    const LoadingSettings& s = GetLoadingSettings();
    const sHudShellHooks& shell = GetHudShellHooks();
    CFont2D* terminal = GetFontByName("Terminal8");
    // The ping has its own switch and is drawn before the ShowNetStatus test, so it can appear
    // without the bars.
    if (shell.networkMode && shell.networkMode() && s.ShowClientPing != 0 && terminal) {
        if (cNetConnection* client = GetClientConnection())
            terminal->PrintfShadowOn(s.ClientPingX, s.ClientPingY, "Ping : %04d", int(client->GetPing()));
    }
    if (s.ShowNetStatus == 0)
        return;
    const float dt = LayerStep(layerIndex);
    for (int i = 0; i < kSlots; ++i) {
        const float cx = x + 8.0f * float(i);
        // Sent sizes hang down from y and received sizes, below, stand up from it, so the two
        // share a column without covering each other.
        if (white && sentHeight[i] > 0)
            Bar(white, cx, y, 8, sentHeight[i], 0xFF0000FFu);
        if (white && receivedHeight[i] > 0)
            Bar(white, cx, y - receivedHeight[i], 8, receivedHeight[i], 0xFF00FF00u);
        uint32_t colour = 0;
        // The gap bar is centred on y, reaching f up and f down, and is 4 wide inside the 8 wide
        // column so that the size bars stay visible on both sides.
        const float f = IntervalBar(previousReceive[i], lastReceive[i], &colour);
        if (white)
            Bar(white, cx + 2.0f, y - f, 4, 2.0f * f, colour);
        sentHeight[i] -= 5.0f * dt;
        if (sentHeight[i] < 0)
            sentHeight[i] = 0;
        receivedHeight[i] -= 5.0f * dt;
        if (receivedHeight[i] < 0)
            receivedHeight[i] = 0;
        // The numbers vanish as soon as either bar has shrunk to 0. Each slot's pair sits 10 units
        // further from y than the one before, since the text is wider than a column: slot 3 prints
        // at x + 28, at y + 40 and y - 40.
        if (terminal && sentHeight[i] > 0 && receivedHeight[i] > 0) {
            terminal->PrintfShadowOn(cx + 4.0f, y + 10.0f * float(i + 1), "-%04d", lastSentSize[i]);
            terminal->PrintfShadowOn(cx + 4.0f, y - 10.0f * float(i + 1), "-%04d", lastReceivedSize[i]);
        }
    }
    // New datagrams are taken after drawing and shrinking, so a fresh bar is first drawn at its
    // full height in the next frame.
    const double now = shell.appTotalTime ? shell.appTotalTime() : 0.0;
    TakeDatagrams(NetCurrentTransport(), float(now));
}
