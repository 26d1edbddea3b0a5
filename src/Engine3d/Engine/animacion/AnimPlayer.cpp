// Animation playback (see AnimPlayer.h).
//
// Two guards keep an update finite whatever the speed or step: a looping
// animation of a single frame holds that frame, and after a few wraps the
// remaining whole cycles are counted in one step, each adding the root
// motion of one cycle.
#include "Engine3d/Engine/animacion/AnimPlayer.h"

#include "Engine3d/Engine/animacion/Animacion.h"

#include <climits>
#include <cmath>

namespace {
// Wraps stepped one by one before the rest are counted at once.
constexpr int kSteppedWraps = 4;

// Integer part toward zero and the rest; false for times no track can hold.
bool SplitTime(float t, int* frame, float* fraction) {
    if (!(std::fabs(t) < 1.0e9f))
        return false;
    *frame = int(t);
    *fraction = t - float(*frame);
    return true;
}
} // namespace

void CAnimPlayer::SetTime(float t) {
    rootMotion = rootHeight = V3D();
    loops = 0;
    float last = float(firstFrame + frameCount - 1);
    if (t <= float(firstFrame))
        time = float(firstFrame);
    else if (t >= last)
        time = last;
    else
        time = t;
    SampleRoot(time, true);
    state = PLAYING;
}

V3D CAnimPlayer::SampleRoot(float t, bool force) {
    if (t == cachedTime && !force)
        return cachedRootPosition;
    V3D p;
    V4D q;
    int frame;
    float fraction;
    if (!rootTrack || !SplitTime(t, &frame, &fraction) || !rootTrack->SamplePosRot(&p, &q, frame, fraction))
        p = V3D();
    cachedRootPosition = p;
    cachedTime = t;
    return p;
}

bool CAnimPlayer::SampleRootPose(float t, V3D* position, V4D* rotation, bool subtractOffset) {
    *position = V3D();
    *rotation = V4D(0, 0, 0, 1);
    int frame;
    float fraction;
    if (!rootTrack || !SplitTime(t, &frame, &fraction))
        return false;
    V3D p;
    V4D q(0, 0, 0, 1);
    if (!rootTrack->SamplePosRot(&p, &q, frame, fraction))
        return false;
    *position = subtractOffset ? p - rootOffset : p;
    *rotation = q;
    return true;
}

bool CAnimPlayer::AdvanceSpan(float& from, float& to, float& target) {
    float first = float(firstFrame);
    float last = float(firstFrame + frameCount - 1);
    bool clamp = noLoop || last < from;
    while (from == last) {
        if (clamp) {
            to = last;
            target = last;
            state = STOPPED;
            return false;
        }
        if (last <= first) {
            // A single frame is both ends of the loop: hold it and keep playing.
            to = target = from = first;
            return false;
        }
        loops += 1;
        to = to - last + first;
        from = first;
        target = to;
    }
    if (to == from)
        return false;
    if (to > last)
        to = last;
    return true;
}

bool CAnimPlayer::Update(float dt, bool vertical) {
    rootMotion = V3D();
    loops = 0;
    if (state == STOPPED)
        return false;
    rootHeight = V3D();
    verticalMotion = vertical ? 1 : 0;
    float step = state == PLAYING ? dt * speed * frameRate : 0.0f;
    if (!std::isfinite(step))
        step = 0.0f;
    float target = time + step;
    float from = time;
    bool firstPass = true;
    float first = float(firstFrame), last = float(firstFrame + frameCount - 1);
    for (;;) {
        if (loops >= kSteppedWraps && !noLoop && from == last && last > first) {
            // Whole cycles left over: count them at once, keep one to step as usual.
            double cycle = double(last) - double(first);
            double ahead = double(target) - double(last);
            double whole = std::floor(ahead / cycle) - 1.0;
            if (whole >= 1.0) {
                double room = double(INT_MAX) - double(loops) - 2.0;
                double counted = whole < room ? whole : room;
                loops += int(counted);
                if (rootTrack) {
                    V3D d = SampleRoot(last, false) - SampleRoot(first, false);
                    float k = float(counted);
                    if (vertical)
                        rootMotion = rootMotion + k * d;
                    else {
                        rootMotion.x += k * d.x;
                        rootMotion.z += k * d.z;
                    }
                }
                target = float(double(last) + std::fmod(ahead, cycle) + cycle);
            }
        }
        float to = target;
        bool r = AdvanceSpan(from, to, target);
        if (!r && !firstPass)
            break;
        if (rootTrack) {
            V3D pf = SampleRoot(from, false);
            V3D pt = SampleRoot(to, false);
            V3D d = pt - pf;
            if (vertical) {
                rootMotion = rootMotion + d;
                rootHeight = V3D();
            } else {
                rootMotion.x += d.x;
                rootMotion.z += d.z;
                rootHeight = V3D(0.0f, pt.y, 0.0f);
            }
        }
        from = to;
        firstPass = false;
        if (!r && from == target)
            break;
    }
    time = target;
    return true;
}
