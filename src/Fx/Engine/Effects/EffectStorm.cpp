/*
 * Drives lightning as a small state machine over the cycle's clock. StartCycle draws the lengths,
 * StartLightning picks a storm entity and a thunder, StepLightning flickers the light each frame,
 * and EndLightning starts the return to normal lighting. The sky light and global multipliers are
 * ramps that UpdateFrame advances and writes out, while the sky multiplier takes the flicker value
 * directly. Begin must run before End, since End writes back the values saved there.
 */
#include "Fx/Engine/Effects/EffectStorm.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Entities/ObjEntity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Global/Math/Random.h"
#include "LuaInterface/LuaMachine.h"
#include "Sound/SoundEmitter.h"

#include <cstdio>
#include <strings.h>

namespace Effects {
namespace {

float R01() {
    return float(Rand()) / 32767.0f;
}

int RandomStorm() {
    // The factor just below 4 keeps a draw of exactly 1 from giving storm 5, so the result stays
    // within 1 to 4.
    return 1 + int(3.9999f * R01());
}

} // namespace

float ValueBlend::Value() const {
    const float b = duration > 0 ? time / duration : 1.0f;
    const float v = from * (1 - b) + to * b;
    // Time may run past the duration, so the result is held between both ends. A ramp from 0.6 to
    // 1 over 0.3 seconds read at 0.6 would give 1.4 and is cut to 1.
    const float lo = from < to ? from : to, hi = from < to ? to : from;
    return v < lo ? lo : v > hi ? hi : v;
}

CEffectStorm::~CEffectStorm() {
    CEffectStorm::Release();
}

bool CEffectStorm::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    // Loads "LightningThunder00" to "LightningThunder06"; the last of the eight slots stays null.
    for (int i = 0; i < kSounds; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "LightningThunder0%d", i);
        sounds[i] = new sSoundEmitter;
        sounds[i]->SetSound(name);
    }
    return true;
}

void CEffectStorm::Release() {
    for (sSoundEmitter*& s : sounds) {
        if (s)
            s->Stop();
        delete s;
        s = nullptr;
    }
}

// Gives null when no live entity has the name or it is of another class, so callers test the
// result.
cObjEntity* CEffectStorm::StormEntity(int number) {
    char name[16];
    std::snprintf(name, sizeof(name), "Storm%d", number);
    return dynamic_cast<cObjEntity*>(FindLiveEntity(name));
}

void CEffectStorm::AllLightsOff() {
    for (int i = 1; i <= kStorms; ++i)
        if (cObjEntity* e = StormEntity(i))
            if (CModeloHandle* model = e->GetModelHandle())
                model->EnableLight(0, false);
}

bool CEffectStorm::Begin(const char* params) {
    CEffectBase::Begin(params);
    saved[0] = GetWorldVars().SkyMult;
    saved[1] = GetLightPassVars().R_SkyLightMultCustom;
    saved[2] = GetRenderCoreVars().R_GlobalMult;
    ambientChange = true;
    besieged = strcasecmp(LuaCurrentLevelName(), "Levels/1_1_besieged_village") == 0;
    // Starts from zeros, so values missing from the parameters count as 0. "2,3,5,10" means
    // lightning for 2 to 5 seconds and quiet for 5 to 15.
    cycle = StormCycle();
    if (params)
        std::sscanf(params, "%f,%f,%f,%f", &cycle.lightMin, &cycle.lightRange, &cycle.quietMin, &cycle.quietRange);
    // Until the first lightning sets them, the blends hold the values found.
    skyLight.Set(saved[1], saved[1], 0, 0);
    global.Set(saved[2], saved[2], 0, 0);
    StartCycle();
    high = false;
    lastSound = -1;
    return true;
}

bool CEffectStorm::End() {
    CEffectBase::End();
    GetWorldVars().SkyMult = saved[0];
    GetLightPassVars().R_SkyLightMultCustom = saved[1];
    GetRenderCoreVars().R_GlobalMult = saved[2];
    AllLightsOff();
    return true;
}

bool CEffectStorm::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    int n = 0;
    if (SplitEffectCommand(command, &wl, &arg) && arg && EffectCommandIs(command, wl, "AmbientChange") &&
        std::sscanf(arg, "%d", &n) == 1)
        ambientChange = n > 0;
    return true;
}

void CEffectStorm::StartCycle() {
    // Both ends are measured from the cycle's start. With "2,3,5,10" and both draws 0.5, lightning
    // ends at 3.5 and the cycle at 13.5.
    cycle.lightEnd = cycle.lightMin + R01() * cycle.lightRange;
    cycle.cycleEnd = cycle.lightEnd + cycle.quietMin + R01() * cycle.quietRange;
    cycle.time = 0;
    // State 0 makes the next UpdateFrame start the lightning.
    cycle.state = 0;
}

void CEffectStorm::StartLightning() {
    flicker.minimum = 1;
    flicker.maximum = 8;
    flicker.step = 0.1f;
    flicker.remaining = cycle.lightEnd;
    // The flicker starts from its minimum, so the light never reads below it.
    flicker.blend.Set(flicker.minimum, flicker.minimum, 0, 0);
    storm = RandomStorm();
    if (cObjEntity* e = StormEntity(storm))
        if (CModeloHandle* model = e->GetModelHandle())
            model->EnableLight(0, true);
    if (ambientChange) {
        // Zero durations make both ramps jump at once, the sky light to 0 and the global
        // multiplier to 0.6.
        skyLight.Set(skyLight.Value(), 0, 0, 0);
        global.Set(1, 0.6f, 0, 0);
    }
    int index = int(6.99999f * R01());
    // Redraws until the thunder differs from the last one. Begin sets lastSound to -1, so its
    // first draw is accepted.
    while (index == lastSound)
        index = int(6.99999f * R01());
    lastSound = index;
    if (sSoundEmitter* s = sounds[index]) {
        s->params.volume = 0.7f;
        s->Play();
    }
}

void CEffectStorm::StepLightning(float dt) {
    LightningFlicker& f = flicker;
    f.remaining -= dt;
    if (f.remaining > 0) {
        // Within the last step the ramp is aimed at 1 again from its current value, over the time
        // left, to lead the flash out.
        if (f.remaining <= f.step)
            f.blend.Set(f.blend.Value(), 1, f.remaining, 0);
        f.blend.time += dt;
        // Each finished ramp starts another towards a random value from 1 to 8, beginning where
        // the last one stopped so the light does not jump.
        if (f.blend.time >= f.blend.duration)
            f.blend.Set(f.blend.Value(), f.minimum + R01() * (f.maximum - f.minimum), f.step, 0);
    }
    const float v = f.blend.Value();
    if (DrivesLighting())
        GetWorldVars().SkyMult = v;
    if (v > 4)
        high = true;
    // Once a flash has risen above 4 and dropped below it, the lightning moves to a newly drawn
    // storm, possibly the same one. The lights go off first, or the former storm's light would
    // stay lit.
    if (v < 4 && high) {
        storm = RandomStorm();
        AllLightsOff();
        high = false;
    }
    if (cObjEntity* e = StormEntity(storm))
        if (CModeloHandle* model = e->GetModelHandle()) {
            model->EnableLight(0, true);
            float rgb[3] = {1, 1, 1}, intensity = 0;
            // Reads the light's colour so that only the intensity changes. A flicker of 1 gives
            // intensity 0 and 8 gives 7.
            model->GetLightColor(0, rgb, &intensity);
            model->SetLightColor(0, rgb, v - 1);
        }
}

void CEffectStorm::EndLightning() {
    if (ambientChange)
        GetWorldVars().SkyMult = 1;
    AllLightsOff();
    if (ambientChange) {
        skyLight.Set(0, saved[1], 0.3f, 0);
        global.Set(0.6f, 1, 0.3f, 0);
    }
}

bool CEffectStorm::UpdateFrame(float dt) {
    cycle.time += dt;
    if (cycle.state == 0) {
        cycle.state = 1;
        StartLightning();
    }
    if (cycle.time < cycle.lightEnd) {
        StepLightning(dt);
    } else if (cycle.time >= cycle.cycleEnd) {
        StartCycle();
    } else if (cycle.state == 1) {
        // State 2 makes this run once per cycle; the remaining quiet frames only advance the
        // ramps.
        EndLightning();
        cycle.state = 2;
    }
    if (DrivesLighting()) {
        skyLight.time += dt;
        global.time += dt;
        GetLightPassVars().R_SkyLightMultCustom = skyLight.Value();
        GetRenderCoreVars().R_GlobalMult = global.Value();
    }
    return true;
}

} // namespace Effects
